// Input items: impulsive timing, analog values and their filter, meta-actions, containers read from XML.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "gamelibs/input/InputItem.h"
#include "gamelibs/tests/InputTestSupport.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/MetadataRegistry.h"
#include "xmllib/tests/XmlTestSupport.h"

using inputtest::EventLog;
using inputtest::KeyboardInput;

namespace {

// One frame of a press script: how long it lasts, the key state during it, the events expected.
struct Step {
  float dt;
  // Raw key state, set before the update of the same frame, so the events of a step answer to its
  // own state. The scripts use 128 for a fully held key and 0 for a released one.
  KIV::int32 state;
  // Letters in the order EventLog appends them; an empty text means the frame must stay silent.
  const char* events;
};

// Plays the whole script on one item, so its timers and pressed state carry over from step to
// step. The item is left with pointers to the local log, so a caller may still read the item
// afterwards but must not update it again.
void RunScript(Input::ImpulsiveInputItem& item, const std::vector<Step>& steps) {
  KeyboardInput keys;
  EventLog log;
  log.Attach(item);
  for (size_t i = 0; i < steps.size(); ++i) {
    keys.Set("A", steps[i].state);
    item.Update(keys.Frame(steps[i].dt));
    // Take empties the log, so each comparison covers one frame and a late or doubled event shows
    // up at its own index.
    EXPECT_EQ(log.Take(), steps[i].events) << "frame " << i;
  }
}

// Binds the item to action A of the map that KeyboardInput creates. The other settings keep their
// defaults, so a test changes just those it is about.
Input::ImpulsiveInputItem ItemOnA() {
  Input::ImpulsiveInputItem item;
  item.m_ActionMap = "Keys";
  item.m_CommandName = CObjectId("A");
  return item;
}

}  // namespace

TEST(ImpulsiveInputItemTest, DefaultsFireAboveThresholdThenRepeatAndRelease) {
  Input::ImpulsiveInputItem item = ItemOnA();
  // The frame lengths add up to whole delays: 0.25 + 0.25 gives the first repeat, 0.05 + 0.05 the
  // next one, and a single frame of 0.1 the last. The silent frames in between show that no repeat
  // comes early.
  RunScript(item, {{0.05f, 64, ""},  // the threshold itself is not a press
                   {0.05f, 65, "D"},
                   {0.25f, 128, ""},
                   {0.25f, 128, "R"},  // 0.5 s held
                   {0.05f, 128, ""},
                   {0.05f, 128, "R"},  // then every 0.1 s
                   {0.1f, 128, "R"},
                   {0.05f, 0, "U"},
                   {0.05f, 0, ""}});
}

TEST(ImpulsiveInputItemTest, WithoutRepetitionOneDownPerPress) {
  Input::ImpulsiveInputItem item = ItemOnA();
  item.m_bEnableRepetition = false;
  // The key is held 2 s past the press, far beyond the 0.5 s after which the default item repeats,
  // and stays silent. The last step shows that a release makes the item ready for a new down
  // event.
  RunScript(item, {{0.1f, 128, "D"}, {1.0f, 128, ""}, {1.0f, 128, ""}, {0.1f, 0, "U"}, {0.1f, 128, "D"}});
}

// The first-delay timer runs only while held: a press after a release waits out what was left.
TEST(ImpulsiveInputItemTest, FirstDelayCarriesOverARelease) {
  Input::ImpulsiveInputItem item = ItemOnA();
  item.m_fFirstDelay = 1.0f;
  item.m_bEnableRepetition = false;
  // The zero-length first frame fires at once and uses up none of the 1 s delay. One held frame
  // leaves 0.75 s, the release frame of 0.5 s takes nothing off, and three held frames of 0.25 s
  // bring the timer to 0. Quarters are exact in float, so the timer ends on 0 without rounding.
  RunScript(item, {{0.0f, 128, "D"},
                   {0.25f, 128, ""},
                   {0.5f, 0, "U"},  // released with 0.75 s left on the timer
                   {0.25f, 128, ""},
                   {0.25f, 128, ""},
                   {0.25f, 128, "D"},  // held for the 0.75 s
                   {0.0f, 0, "U"}});
}

TEST(ImpulsiveInputItemTest, MissingMapOrCommandDoesNothing) {
  for (const char* map : {"NoSuchMap", ""}) {
    Input::ImpulsiveInputItem item = ItemOnA();
    item.m_ActionMap = map;
    // With a valid map this script would give a down event, a repeat and an up event.
    RunScript(item, {{0.1f, 128, ""}, {1.0f, 128, ""}, {0.1f, 0, ""}});
    EXPECT_EQ(item.GetActionMapIndex(), -1);
  }
  // Here the map exists and just the command is unknown, so the two lookups are tested apart.
  Input::ImpulsiveInputItem item = ItemOnA();
  item.m_CommandName = CObjectId("NOT_IN_MAP");
  RunScript(item, {{0.1f, 128, ""}, {0.1f, 0, ""}});
  // Without a manager the item does nothing at all.
  Input::ImpulsiveInputItem unbound = ItemOnA();
  // These parameters do not come from KeyboardInput::Frame, which is what fills in the input
  // manager.
  Input::InputUpdateParams none;
  unbound.Update(&none);
  EXPECT_EQ(unbound.GetState(), Input::ImpulsiveInputItem::kIdle);
}

TEST(AnalogicInputItemTest, IncrementalValuesAndClamping) {
  struct Case {
    const char* name;
    // A min above max, as in the pair 1 and -1, switches clamping off; the range 0 to 10 switches
    // it on.
    float speed, min, max;
    bool incremental;
    const char* positive;  // key held at 128
    std::vector<float> values;
  } cases[] = {
      {"defaults grow by one", 1.0f, 1.0f, -1.0f, true, "UP", {1, 2, 3, 4}},
      {"speed two", 2.0f, 1.0f, -1.0f, true, "UP", {2, 4, 6, 8}},
      {"clamped to 0..10", 2.0f, 0.0f, 10.0f, true, "UP", {2, 4, 6, 8, 10, 10, 10}},
      {"defaults never clamp", 2.0f, 1.0f, -1.0f, true, "UP", {2, 4, 6, 8, 10, 12, 14}},
      {"negative command", 1.0f, -2.0f, 5.0f, true, "DOWN", {-1, -2, -2}},
      {"absolute", 3.0f, 1.0f, -1.0f, false, "UP", {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyboardInput keys;
    // A new item for each case, because an incremental value keeps growing from whatever the item
    // already holds.
    Input::AnalogicInputItem item;
    item.m_ActionMap = "Keys";
    item.m_PositiveCmd = CObjectId("UP");
    item.m_NegativeCmd = CObjectId("DOWN");
    item.m_fSpeed = c.speed;
    item.m_fMin = c.min;
    item.m_fMax = c.max;
    item.m_bIncremental = c.incremental;
    // Set once before the loop: the key stays held through all frames of the case.
    keys.Set(c.positive, 128);
    for (float expected : c.values) {
      // The step is speed times key state per update and does not depend on the frame time: speed
      // 2 gives 2, 4, 6 although each frame lasts 0.1 s. In absolute mode the speed plays no part,
      // so speed 3 still gives 1.
      item.Update(keys.Frame(0.1f));
      EXPECT_FLOAT_EQ(item.m_fValue, expected);
      EXPECT_FLOAT_EQ(item.GetOutput(), expected) << "no filter by default";
    }
  }
}

TEST(AnalogicInputItemTest, HalfStateAndBothCommandsCancel) {
  KeyboardInput keys;
  Input::AnalogicInputItem item;
  item.m_ActionMap = "Keys";
  item.m_PositiveCmd = CObjectId("UP");
  item.m_NegativeCmd = CObjectId("DOWN");
  // In absolute mode the value is worked out anew in each update. An incremental item would keep
  // the 0.5 of the first frame, and the cancelled second frame would not bring it back to 0.
  item.m_bIncremental = false;
  keys.Set("UP", 64);
  item.Update(keys.Frame(0.1f));
  EXPECT_FLOAT_EQ(item.m_fValue, 0.5f);
  // UP is still at 64, so the two commands give 64/128 - 64/128 = 0.
  keys.Set("DOWN", 64);
  item.Update(keys.Frame(0.1f));
  EXPECT_FLOAT_EQ(item.m_fValue, 0.0f);
}

// With a halving time the output closes half of the remaining gap every halving time.
TEST(AnalogicInputItemTest, FilterHalvesTheGapPerHalvingTime) {
  KeyboardInput keys;
  Input::AnalogicInputItem item;
  item.m_ActionMap = "Keys";
  item.m_PositiveCmd = CObjectId("UP");
  item.m_bIncremental = false;
  item.m_fFilterHalvingTime = 0.2f;
  // An update with the key up comes first, so that the press below is a step from 0 to 1 with a
  // known starting output.
  item.Update(keys.Frame(0.05f));
  EXPECT_FLOAT_EQ(item.GetOutput(), 0.0f);
  keys.Set("UP", 128);
  std::vector<float> gaps;
  for (int frame = 0; frame < 24; ++frame) {
    item.Update(keys.Frame(0.05f));
    // The filter acts on the output alone; the value itself reaches its target in the first held
    // frame.
    EXPECT_FLOAT_EQ(item.m_fValue, 1.0f);
    gaps.push_back(1.0f - item.GetOutput());
  }
  // 0.2 s is four frames; compare once the input ramp of the first frame has passed.
  for (int frame = 4; frame + 4 < 24; ++frame) {
    // Frames 4 to 19 are each compared with the one four frames later, so the halving is checked
    // all along the curve and not just from its start.
    EXPECT_NEAR(gaps[frame + 4], gaps[frame] * 0.5f, 2e-4f) << "frame " << frame;
  }
  // Guards the loop above against passing for nothing: with an output already at 1 every gap would
  // be 0, and 0 is also half of 0.
  EXPECT_GT(gaps[4], 0.1f);
}

TEST(AnalogicInputItemTest, ResetToInitialValueJumpsBack) {
  KeyboardInput keys;
  Input::AnalogicInputItem item;
  item.m_ActionMap = "Keys";
  item.m_PositiveCmd = CObjectId("UP");
  // The value held when the first update runs is the one that a later reset returns to.
  item.m_fValue = 5.0f;
  item.m_fFilterHalvingTime = 0.3f;
  item.ResetToInitialValue();  // before the first update: the value stays
  EXPECT_FLOAT_EQ(item.m_fValue, 5.0f);
  keys.Set("UP", 128);
  // Speed is 1 and nothing clamps by default, so three updates take the value from 5 to 8 while
  // the filtered output lags behind.
  for (int i = 0; i < 3; ++i) item.Update(keys.Frame(0.1f));
  EXPECT_FLOAT_EQ(item.m_fValue, 8.0f);
  EXPECT_LT(item.GetOutput(), 8.0f) << "smoothed";
  item.ResetToInitialValue();
  EXPECT_FLOAT_EQ(item.m_fValue, 5.0f);
  EXPECT_FLOAT_EQ(item.GetOutput(), 5.0f);
  // The filter has to go back as well; if it kept its old state, the next update would smooth from
  // there and the output would drift away from 5.
  EXPECT_FLOAT_EQ(item.m_Filter.GetValue(), 5.0f);
}

// A registered target and a meta-action item on key A that fires it.
class MetaActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry is given the address of a fixture member under the same name that the item's
    // query uses. TearDown has to remove the entry before the fixture goes away, or the registry
    // would keep a dangling pointer.
    KIV::MetadataRegistry::AddEntry("Tests.InputTarget", &m_target, inputtest::ActionTarget::GetMetadata());
    m_item.m_ActionMap = "Keys";
    m_item.m_CommandName = CObjectId("A");
    m_item.m_ObjectsQuery = "Tests.InputTarget";
    m_item.m_ActionName = "Fire";
  }
  void TearDown() override { KIV::MetadataRegistry::RemoveEntry("Tests.InputTarget"); }

  // Leaves the key down on return, so calls in a row make one longer press. With seconds equal to
  // dt it runs exactly one update, because the loop compares before each step.
  void Hold(float seconds, float dt = 0.1f) {
    m_keys.Set("A", 128);
    for (float t = 0.0f; t < seconds; t += dt) m_item.Update(m_keys.Frame(dt));
  }
  void Release() {
    m_keys.Set("A", 0);
    // A single update with the key up. Calling this again with no press in between gives no second
    // up event.
    m_item.Update(m_keys.Frame(0.1f));
  }

  KeyboardInput m_keys;
  inputtest::ActionTarget m_target;
  Input::MetaActionInputItem m_item;
};

TEST_F(MetaActionTest, RunsOnPressAndItsRepeats) {
  Hold(0.1f);
  EXPECT_EQ(m_target.fired, 1);
  // Continues the press of the first Hold, for about 0.7 s in all, which passes the 0.5 s of the
  // first repeat. The check below asks for at least two runs, since sums of 0.1 are not exact in
  // float and the number of repeats may vary.
  Hold(0.6f);
  EXPECT_GE(m_target.fired, 2) << "repeats are down events too";
  const int fired = m_target.fired;
  Release();
  // By default the up event runs no action.
  EXPECT_EQ(m_target.fired, fired);
}

TEST_F(MetaActionTest, DoActionOnUpRunsOnlyAtRelease) {
  m_item.m_bDoActionOnUp = true;
  // Long enough for the press and several repeats, none of which may run the action in this mode.
  Hold(1.5f);
  EXPECT_EQ(m_target.fired, 0);
  Release();
  EXPECT_EQ(m_target.fired, 1);
  // The key is already up, so there is no second up event and the count stays at 1.
  Release();
  EXPECT_EQ(m_target.fired, 1);
}

// A context object given with its class takes the action instead of the query's objects.
TEST_F(MetaActionTest, ContextObjectTakesTheAction) {
  inputtest::ActionTarget context;
  m_keys.Set("A", 128);
  // A copy, so that the context set below does not stay in the parameters that m_keys reuses for
  // later frames.
  Input::InputUpdateParams params = *m_keys.Frame(0.1f);
  params.m_pContext = &context;
  params.m_pContextClass = inputtest::ActionTarget::GetMetadata();
  m_item.Update(&params);
  EXPECT_EQ(context.fired, 1);
  // The registered target matches the query and would have been fired without the context.
  EXPECT_EQ(m_target.fired, 0);
}

TEST(InputItemReflectionTest, ClassIdentifiersAndNames) {
  // The class identifier is the 64-bit hash of the plain class name without its namespace, the
  // same text that XML gives in ClassID.
  EXPECT_EQ(Input::MetaActionInputItem::StaticClassID().ToUInt64(), KIV::Hash64("MetaActionInputItem"));
  EXPECT_STREQ(Input::InputItemContainer::GetMetadata()->GetName(), "InputItemContainer");
  EXPECT_EQ(Input::InputItem::GetMetadata()->CreateInstance(), nullptr) << "the base is abstract";
  EXPECT_TRUE(Input::MetaActionInputItem::GetMetadata()->IsA(Input::ImpulsiveInputItem::GetMetadata()));
}

using InputItemXmlTest = xmltest::XmlFolderTest;

// Items of every kind come from XML by class name; unknown classes leave no item behind.
TEST_F(InputItemXmlTest, ContainerReadsItemsByClassAndUpdatesThemInOrder) {
  // The numbers are chosen so that a value left at its default is noticed: threshold 10 instead of
  // 64, repetition off, and a start value of 1 for the analog item. The attribute has to be
  // spelled Thereshold, as the member is.
  CZL_XmlDoc* doc = Build("Data/Items.xml",
                          "<InputItemContainer>"
                          "<InputItems ClassID=\"AnalogicInputItem\" ActionMap=\"Keys\" PositiveCmd=\"UP\""
                          " Speed=\"3\" Min=\"0\" Max=\"7\" Value=\"1\" Incremental=\"true\"/>"
                          "<InputItems ClassID=\"ImpulsiveInputItem\" ActionMap=\"Keys\" CommandName=\"B\""
                          " Thereshold=\"10\" EnableRepetition=\"false\" FirstRepetitionDelay=\"2\""
                          " NthRepetitionDelay=\"0.5\" FirstDelay=\"0.25\"/>"
                          "<InputItems ClassID=\"MetaActionInputItem\" ActionMap=\"Keys\" CommandName=\"A\""
                          " DoActionOnUp=\"true\" ObjectsQuery=\"Tests.X\" ActionName=\"Go\"/>"
                          "</InputItemContainer>",
                          true);
  ASSERT_NE(doc, nullptr);
  XmlMetadataReader reader;
  auto* container = static_cast<Input::InputItemContainer*>(
      reader.ReadElement(doc->GetRoot(), nullptr, Input::InputItemContainer::GetMetadata()));
  ASSERT_NE(container, nullptr);
  ASSERT_EQ(container->m_InputItems.Count(), 3);
  // The casts check the real type of each slot and also that the document order was kept.
  auto* analog = dynamic_cast<Input::AnalogicInputItem*>(container->m_InputItems[0]);
  auto* impulsive = dynamic_cast<Input::ImpulsiveInputItem*>(container->m_InputItems[1]);
  auto* meta = dynamic_cast<Input::MetaActionInputItem*>(container->m_InputItems[2]);
  ASSERT_NE(analog, nullptr);
  ASSERT_NE(impulsive, nullptr);
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(analog->m_PositiveCmd, CObjectId("UP"));
  EXPECT_FLOAT_EQ(analog->m_fSpeed, 3.0f);
  EXPECT_EQ(impulsive->m_iThereshold, 10);
  EXPECT_FALSE(impulsive->m_bEnableRepetition);
  EXPECT_FLOAT_EQ(impulsive->m_fFirstRepetitionDelay, 2.0f);
  EXPECT_FLOAT_EQ(impulsive->m_fNthRepetitionDelay, 0.5f);
  EXPECT_FLOAT_EQ(impulsive->m_fFirstDelay, 0.25f);
  EXPECT_TRUE(meta->m_bDoActionOnUp);
  EXPECT_STREQ(meta->m_ActionName.c_str(), "Go");
  EXPECT_STREQ(meta->m_ObjectsQuery.c_str(), "Tests.X");

  KeyboardInput keys;
  keys.Set("UP", 128);
  // Just above the threshold of 10 read from the file; under the default of 64 this would not
  // count as a press.
  keys.Set("B", 11);
  container->Update(keys.Frame(0.1f));
  container->Update(keys.Frame(0.1f));
  container->Update(keys.Frame(0.1f));
  EXPECT_FLOAT_EQ(analog->m_fValue, 7.0f) << "1 + 3 + 3, clamped at 7";
  // FirstDelay is 0.25, but it does not hold back the first press.
  EXPECT_EQ(impulsive->GetState(), Input::ImpulsiveInputItem::kPressed);
  // Made through the metadata, so it is given back to the instancer of the same class rather than
  // deleted.
  Input::InputItemContainer::GetMetadata()->GetInstancer()->Destroy(container);
}

TEST_F(InputItemXmlTest, UnknownAndAbstractClassesGiveNoItem) {
  CZL_XmlDoc* doc = Build("Data/Odd.xml",
                          "<InputItemContainer>"
                          "<InputItems ClassID=\"NoSuchItem\" ActionMap=\"Keys\"/>"
                          "<InputItems ClassID=\"InputItem\"/>"
                          "<InputItems ClassID=\"ImpulsiveInputItem\" CommandName=\"A\" ActionMap=\"Keys\"/>"
                          "</InputItemContainer>",
                          true);
  ASSERT_NE(doc, nullptr);
  XmlMetadataReader reader;
  Input::InputItemContainer container;
  // Here the object is passed in and gets filled, so nothing has to be destroyed at the end.
  ASSERT_NE(reader.ReadElement(doc->GetRoot(), &container, Input::InputItemContainer::GetMetadata()), nullptr);
  KeyboardInput keys;
  keys.Set("A", 128);
  container.Update(keys.Frame(0.1f));  // null slots are skipped
  int made = 0;
  // Counts the filled slots instead of the array length, because an element that gave no item may
  // still take up a null slot.
  for (Input::InputItem* item : container.m_InputItems) made += item != nullptr ? 1 : 0;
  EXPECT_EQ(made, 1);
}
