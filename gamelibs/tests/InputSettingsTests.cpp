// Global input settings and their "Apply" action, the assignment helper, and the QA cheat list.
#include <gtest/gtest.h>

#include "gamelibs/input/CheatInputList.h"
#include "gamelibs/input/GlobalSettings.h"
#include "gamelibs/input/InputAssignmentHelper.h"
#include "gamelibs/input/InputItem.h"
#include "gamelibs/tests/InputTestSupport.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/MetadataRegistry.h"
#include "xmllib/tests/XmlTestSupport.h"

using inputtest::KeyboardInput;

TEST(InputGlobalSettingsTest, DefaultsAndApplyToEveryWheel) {
  auto* created = static_cast<Input::GlobalSettings*>(Input::GlobalSettings::GetMetadata()->CreateInstance());
  ASSERT_NE(created, nullptr);
  EXPECT_FALSE(created->m_bWheelFullRangeSteering);
  EXPECT_EQ(created->m_iFullRangeSteeringDegrees, 200);
  EXPECT_TRUE(created->m_bCombinePedals);
  // The counterpart of CreateInstance: the instancer that made the object also destroys it.
  Input::GlobalSettings::GetMetadata()->GetInstancer()->Destroy(created);
  EXPECT_EQ(Input::GlobalSettingsManager::GetMetadata()->CreateInstance(), nullptr) << "made by its owner";

  KIV::CInputManager input;
  Input::GlobalSettingsManager manager(&input);
  // All three values differ from the defaults checked above, so a setting that Apply failed to
  // pass on would be noticed.
  manager.m_Settings.m_bWheelFullRangeSteering = true;
  manager.m_Settings.m_iFullRangeSteeringDegrees = 900;
  manager.m_Settings.m_bCombinePedals = false;
  // The action is found by name in the class metadata and invoked on the object, which also tests
  // that Apply is registered and not just callable from C++.
  const KIV::Metadata::Action* apply = Input::GlobalSettingsManager::GetMetadata()->GetAction("Apply");
  ASSERT_NE(apply, nullptr);
  EXPECT_TRUE(apply->Invoke(&manager));
  for (int index = 0; index < 4; ++index) {
    const KIV::CInputManager::SWheelConfig config = input.GetWheelConfig(index);
    // Tells a wheel that Apply reached from one that still has an untouched configuration.
    EXPECT_TRUE(config.m_bSet) << index;
    EXPECT_TRUE(config.m_bFullRangeSteering);
    EXPECT_EQ(config.m_iFullRangeDegrees, 900);
    EXPECT_FALSE(config.m_bCombinePedals);
  }
  Input::GlobalSettingsManager unbound;
  unbound.Apply();  // no manager: nothing to do, no crash
}

TEST(InputAssignmentHelperTest, RelativeToTheRestValue) {
  InputAssignmentHelper helper;
  // The rest values become buttons 0, 1 and 2, in this order.
  for (KIV::int32 rest : {0, 255, 100}) {
    InputAssignmentHelper::ButtonConfig button;
    button.m_iRestValue = rest;
    helper.m_aButtons.PushBack(button);
  }
  // The result is the distance from the rest value in either direction: |200 - 255| = 55 for
  // button 1 and |130 - 100| = 30 for button 2. Indices outside the array, 5 and -1, give the raw
  // value back unchanged.
  struct Case {
    int button;
    KIV::int32 raw, expected;
  } cases[] = {{0, 40, 40}, {1, 200, 55}, {2, 130, 30}, {5, 77, 77}, {-1, 12, 12}};
  for (const Case& c : cases) EXPECT_EQ(helper.GetRelativeValue(c.button, c.raw), c.expected) << c.button;
}

// Both items fire the same action on the same target, so its counter adds up the presses of A and
// B. They differ in the key and in the first delay of 1 s on B.
constexpr const char* kCheats =
    "<InputItemContainer>"
    "<InputItems ClassID=\"MetaActionInputItem\" ActionMap=\"Keys\" CommandName=\"A\""
    " ObjectsQuery=\"Tests.Cheat\" ActionName=\"Fire\"/>"
    "<InputItems ClassID=\"MetaActionInputItem\" ActionMap=\"Keys\" CommandName=\"B\" FirstDelay=\"1\""
    " ObjectsQuery=\"Tests.Cheat\" ActionName=\"Fire\"/>"
    "</InputItemContainer>";

class CheatInputListTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    // QA mode is kept outside the fixture, so it is reset before and after each test to keep one
    // test from deciding the mode of the next.
    ResetOfficialQAModeForTests();
    KIV::MetadataRegistry::AddEntry("Tests.Cheat", &m_target, inputtest::ActionTarget::GetMetadata());
  }
  void TearDown() override {
    // The list goes first, while the target named by its items is still registered and the input
    // manager it was given still exists.
    m_list.Clear();
    KIV::MetadataRegistry::RemoveEntry("Tests.Cheat");
    ResetOfficialQAModeForTests();
    xmltest::XmlFolderTest::TearDown();
  }
  void Press(const char* key, int frames) {
    m_keys.Set(key, 128);
    for (int i = 0; i < frames; ++i) {
      // Updates just the input manager; the returned parameters are dropped, since the list builds
      // its own from the manager passed to Load.
      m_keys.Frame(0.1f);
      m_list.Update();
    }
    // One more frame with the key up, so that the next call counts as a new press.
    m_keys.Set(key, 0);
    m_keys.Frame(0.1f);
    m_list.Update();
  }

  KeyboardInput m_keys;
  inputtest::ActionTarget m_target;
  CheatInputList m_list;
};

TEST_F(CheatInputListTest, FiresOncePerPressInQaMode) {
  // This file switches QA mode on and has to exist before Load, which otherwise leaves the list
  // empty.
  Write("data/OfficQA.qaf", "[CONFIG]\n");
  ASSERT_TRUE(MakeImage("Data/Cheats.xml", kCheats));
  m_list.Update();  // before Load: nothing held, nothing done
  m_list.Load("Data\\Cheats.xml", &m_keys.m_input);
  ASSERT_NE(m_list.GetContainer(), nullptr);
  EXPECT_EQ(m_list.GetInputManager(), &m_keys.m_input);
  // The key is held for 30 frames, 3 s of input time, which would bring many repeats if the list
  // passed on the frame time.
  Press("A", 30);
  EXPECT_EQ(m_target.fired, 1) << "frame time 0: never repeats";
  Press("A", 1);
  EXPECT_EQ(m_target.fired, 2);
  // A first delay never runs down at frame time 0: only the first press counts.
  Press("B", 5);
  Press("B", 5);
  // Two presses of A and the first press of B.
  EXPECT_EQ(m_target.fired, 3);
}

TEST_F(CheatInputListTest, NothingOutsideQaModeOrWithoutTheFile) {
  ASSERT_TRUE(MakeImage("Data/Cheats.xml", kCheats));
  // The cheat file exists here, so it is the mode alone that keeps the list empty.
  m_list.Load("Data\\Cheats.xml", &m_keys.m_input);
  EXPECT_EQ(m_list.GetContainer(), nullptr);
  EXPECT_EQ(m_list.GetInputManager(), nullptr);
  Press("A", 1);
  EXPECT_EQ(m_target.fired, 0);

  // Reset before the QA file appears, so that the loads below see QA mode on and fail because of
  // the cheat file itself.
  ResetOfficialQAModeForTests();
  Write("data/OfficQA.qaf", "[CONFIG]\n");
  m_list.Load("Data\\Missing.xml", &m_keys.m_input);
  EXPECT_EQ(m_list.GetContainer(), nullptr);
  Press("A", 1);
  EXPECT_EQ(m_target.fired, 0);
  // Cut off inside a tag: a file that exists but does not parse also leaves no container.
  Write("Data/Broken.xml", "<InputItemContainer><InputItems");
  m_list.Load("Data\\Broken.xml", &m_keys.m_input);
  EXPECT_EQ(m_list.GetContainer(), nullptr);
}
