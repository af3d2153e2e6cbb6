// Input automata: timed sequences across buttons, time-outs, failures and re-arming, read from XML.
#include <gtest/gtest.h>

#include <string>

#include "gamelibs/input/Automa.h"
#include "gamelibs/tests/InputTestSupport.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "xmllib/tests/XmlTestSupport.h"

using inputtest::KeyboardInput;

namespace {

// Counts the two end-of-sequence callbacks, so a test can tell a sequence that never ended (0 and
// 0) from one that ended twice.
class CountingAutoma : public Input::Automa {
 public:
  void OnComplete() override { ++completed; }
  void OnFail() override { ++failed; }
  int completed = 0;
  int failed = 0;
};

// A container with buttons on the given keys and one automaton expecting A down, then B down
// (within 0.3 s).
class Rig {
 public:
  // The order of the buttons passed in is the order in the container, which
  // OneFrameMatchesInAnyButtonOrder relies on. An empty list leaves the container with an
  // automaton but no source of events. Bind comes last, once the buttons and the automaton are in
  // place.
  explicit Rig(std::initializer_list<const char*> buttons) {
    for (const char* key : buttons) {
      Input::AutomaContainer::AutomaContainerInputItem button;
      button.m_ActionMap = "Keys";
      button.m_CommandName = CObjectId(key);
      button.m_Name = key;
      m_container.m_InputButton.PushBack(button);
    }
    // The container frees its automata, so this one comes from the engine allocator with placement
    // new instead of an ordinary new or a member object.
    void* block = KIV::IAllocator::Instance()->Allocate(sizeof(CountingAutoma), "", 0, "", KIV::kAllocObject);
    m_automa = new (block) CountingAutoma;
    m_automa->m_InputEvents.PushBack({CObjectId("A"), Input::Automa::Down, 0.5f});
    m_automa->m_InputEvents.PushBack({CObjectId("B"), Input::Automa::Down, 0.3f});
    m_container.m_Automa.PushBack(m_automa);  // the container frees it
    m_container.Bind();
  }
  // One frame of 0.1 s with the keys named in `held` pressed and the others released.
  void Frame(const std::string& held) {
    // The keys are single letters, so a substring search is enough: "AB" presses A and B and
    // releases C. A key named in two successive calls stays held and gives no second press.
    for (const char* key : {"A", "B", "C"}) m_keys.Set(key, held.find(key) != std::string::npos ? 128 : 0);
    m_container.Update(m_keys.Frame(0.1f));
  }

  KeyboardInput m_keys;
  Input::AutomaContainer m_container;
  // Points at the object the container owns; valid only as long as m_container lives.
  CountingAutoma* m_automa = nullptr;
};

}  // namespace

TEST(AutomaTest, CompletesWithinTheDelayAndFailsPastIt) {
  struct Case {
    int framesBetween;  // frames of 0.1 s between A's press and B's press
    // With the 0.3 s limit on B, 1 and 2 frames give gaps of 0.1 s and 0.2 s and complete, while 4
    // frames give 0.4 s and fail. A gap of 3 frames would land on the limit itself and is left
    // out.
    bool completes;
  } cases[] = {{1, true}, {2, true}, {4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.framesBetween);
    Rig rig({"A", "B"});
    rig.Frame("A");
    // Starts at 1 because the frame above already counts: for framesBetween = 4 it adds three
    // frames, and B goes down in the fourth frame after A's press.
    for (int i = 1; i < c.framesBetween; ++i) rig.Frame("A");
    // A stays held while B goes down; letting go of A would record a release, which the sequence
    // does not expect.
    rig.Frame("AB");
    EXPECT_EQ(rig.m_automa->completed, c.completes ? 1 : 0);
    EXPECT_EQ(rig.m_automa->failed, c.completes ? 0 : 1);
    EXPECT_TRUE(rig.m_automa->IsFinished());
    rig.Frame("");  // finished automata ignore the releases
    EXPECT_EQ(rig.m_automa->completed + rig.m_automa->failed, 1);
  }
}

TEST(AutomaTest, UnexpectedButtonOrReleaseFails) {
  Rig rig({"A", "B", "C"});
  Input::AutomaContainer& container = rig.m_container;
  CountingAutoma* automa = rig.m_automa;
  const auto Frame = [&rig](const char* held) { rig.Frame(held); };
  Frame("A");
  // A is still held, so the press of C is the only new event, and it is not the B the automaton
  // waits for.
  Frame("AC");
  EXPECT_EQ(automa->failed, 1);
  EXPECT_EQ(automa->GetStep(), Input::Automa::kFailedStep);
  Frame("AB");
  EXPECT_EQ(automa->completed, 0) << "a failed automaton ignores events until reset";

  // Reset rewinds the step to 0 but leaves the counters of CountingAutoma alone, so the failure
  // counts below go on from 1.
  container.Reset();
  EXPECT_EQ(automa->GetStep(), 0u);
  Frame("");  // A was held across the reset: its release records nothing
  EXPECT_EQ(automa->failed, 1);
  Frame("A");
  Frame("");  // A's release is not the B down the sequence expects
  EXPECT_EQ(automa->failed, 2);
}

TEST(AutomaTest, OneFrameMatchesInAnyButtonOrder) {
  for (bool bFirst : {false, true}) {
    SCOPED_TRACE(bFirst);
    Rig rig(bFirst ? std::initializer_list<const char*>{"B", "A"} : std::initializer_list<const char*>{"A", "B"});
    // Both presses fall into the same frame. With the buttons listed as B, A, the press of B may
    // be met first, yet the sequence A, B must still complete.
    rig.Frame("AB");
    EXPECT_EQ(rig.m_automa->completed, 1);
    EXPECT_EQ(rig.m_automa->failed, 0);
  }
}

TEST(AutomaTest, WithoutButtonsOnlyTimesOut) {
  Rig rig({});
  CountingAutoma* automa = rig.m_automa;
  const auto Frame = [&rig](const char* held) { rig.Frame(held); };
  // No button can record an event here, so the step is set by hand to get an automaton that waits
  // for B with its time limit running.
  automa->m_uStep = 1;  // as if A had been accepted at time 0
  automa->m_fLastTime = 0.0f;
  // Three frames amount to 0.3 s, which is not past the limit of 0.3 s, so the automaton still
  // waits; the two frames after the loop take it over.
  for (int i = 0; i < 3; ++i) Frame("AB");
  EXPECT_EQ(automa->failed, 0);
  EXPECT_EQ(automa->GetStep(), 1u) << "nothing recorded, nothing processed";
  Frame("");
  Frame("");
  EXPECT_EQ(automa->failed, 1) << "clock 0.4 > 0.3";
}

using AutomaXmlTest = xmltest::XmlFolderTest;

// Reads a whole container from XML and then plays it. Unlike the sequence in Rig, this one lists
// A's release as an event of its own, so letting go of A moves it forward instead of failing it.
TEST_F(AutomaXmlTest, ContainerReadsButtonsAndAutomata) {
  CZL_XmlDoc* doc = Build("Data/Tricks.xml",
                          "<AutomaContainer>"
                          "<InputButton Name=\"Left\" ActionMap=\"Keys\" CommandName=\"A\"/>"
                          "<InputButton Name=\"Right\" ActionMap=\"Keys\" CommandName=\"B\"/>"
                          "<Automa ClassID=\"Automa\" Name=\"Whip\">"
                          "<InputEvents CommandName=\"A\" Type=\"Down\" MaxDelay=\"1\"/>"
                          "<InputEvents CommandName=\"A\" Type=\"Up\" MaxDelay=\"0.5\"/>"
                          "<InputEvents CommandName=\"B\" Type=\"Down\" MaxDelay=\"0.5\"/>"
                          "</Automa>"
                          "</AutomaContainer>",
                          true);
  ASSERT_NE(doc, nullptr);
  XmlMetadataReader reader;
  auto* container = static_cast<Input::AutomaContainer*>(
      reader.ReadElement(doc->GetRoot(), nullptr, Input::AutomaContainer::GetMetadata()));
  ASSERT_NE(container, nullptr);
  ASSERT_EQ(container->m_InputButton.Count(), 2);
  ASSERT_EQ(container->m_Automa.Count(), 1);
  Input::Automa* automa = container->m_Automa[0];
  ASSERT_NE(automa, nullptr);
  EXPECT_EQ(automa->m_Name, CObjectId("Whip"));
  ASSERT_EQ(automa->m_InputEvents.Count(), 3);
  EXPECT_EQ(automa->m_InputEvents[1].m_Type, Input::Automa::Up);
  EXPECT_FLOAT_EQ(automa->m_InputEvents[2].m_fMaxDelay, 0.5f);
  EXPECT_STREQ(container->m_InputButton[1].m_Name.c_str(), "Right");

  container->Bind();
  KeyboardInput keys;
  const auto frame = [&](KIV::int32 a, KIV::int32 b) {
    keys.Set("A", a);
    keys.Set("B", b);
    container->Update(keys.Frame(0.1f));
  };
  frame(128, 0);
  frame(0, 0);
  frame(0, 128);
  // Three events accepted in three frames: the step equals the number of events, which is the
  // completed state.
  EXPECT_EQ(automa->GetStep(), 3u);
  EXPECT_FALSE(automa->IsFailed());
  // The reader made the container from its metadata, so it is destroyed through the instancer of
  // the same metadata.
  Input::AutomaContainer::GetMetadata()->GetInstancer()->Destroy(container);
}
