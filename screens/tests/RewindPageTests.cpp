// The rewind page's controller over a rewind module of the test's own: the page opens winding back,
// scrubs both ways as strong as its input (never past the ends of the span), holds, and hands the
// race back counting the rewind only when it was taken away from the present; once handed back it
// ignores every input. Its analog input sends nothing within the dead zone.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "flow/menu/MenuInterfaces.h"
#include "gamelibs/input/InputItem.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "modules/ModuleInterfaces.h"
#include "screens/race/RewindController.h"

namespace rewind_page_tests {

using Calls = std::vector<std::string>;

class LabelSink : public IFSMTransitionHandler {
 public:
  void PostLabel(const char* label) override { sent.push_back("post " + std::string(label)); }
  void ProcessLabel(const char* label) override { sent.push_back(label); }
  void SendAction(const char* action) override { sent.push_back("action " + std::string(action)); }
  Calls sent;
};

std::string Speed(float target, float fade) {
  char text[64];
  std::snprintf(text, sizeof(text), "speed %.3f fade %.3f", static_cast<double>(target), static_cast<double>(fade));
  return text;
}

class FakeRewind : public IRewindModule {
 public:
  ~FakeRewind() override {
    // The items are the test's own.
    items.m_InputItems.Clear();
  }
  void StopRewind(float smoothing) override { calls.push_back(Speed(0.0f, smoothing)); }
  void SetRewindActive(bool on) override { calls.push_back(on ? "active" : "inactive"); }
  bool CanRewind() const override { return true; }
  int GetRewindsUsed() const override { return used; }
  void CountRewind() override {
    ++used;
    calls.push_back("count");
  }
  void RestartRecording() override {}
  void SetRewindSpeed(float target, float smoothing) override { calls.push_back(Speed(target, smoothing)); }
  void Update(float, float) override {}
  bool IsSpeedChanging() const override { return false; }
  cameralib::CZL_Camera* GetCurrentCamera() override { return nullptr; }
  void NextCamera() override { calls.push_back("next camera"); }
  Input::InputItemContainer* GetActionsData() const override { return withItems ? &items : nullptr; }
  KIV::uint32 GetRecordedFrames() const override { return 1000; }
  KIV::uint32 GetRewindableFrames() const override { return position; }

  Calls calls;
  int used = 0;
  KIV::uint32 position = 1000;
  bool withItems = false;
  mutable Input::InputItemContainer items;
};

class RewindPageTest : public ::testing::Test {
 protected:
  RewindController& Open(IRewindModule* rewind) {
    ViewControllerCreationArgs args;
    args.actionSink = &m_sink;
    m_page = std::make_unique<RewindController>(args);
    m_page->SetRewindModule(rewind);
    m_page->OnEnter();
    m_rewind.calls.clear();
    return *m_page;
  }
  // Where the race stands in the span (frames of 1000), read by the page's next frame.
  void StandAt(KIV::uint32 position) {
    m_rewind.position = position;
    m_page->Update(1.0f / 60.0f);
    m_rewind.calls.clear();
  }
  void Act(const char* name, int strength = 0) {
    KIV::GVariant argument;
    argument.SetInt(strength);
    m_page->OnAction(ViewController::ActionName(name), argument);
  }
  void Reflected(const char* action) {
    const KIV::Metadata::Action* found = RewindController::GetMetadata()->GetAction(action);
    ASSERT_NE(found, nullptr) << action;
    EXPECT_TRUE(found->Invoke(m_page.get()));
  }

  LabelSink m_sink;
  FakeRewind m_rewind;
  std::unique_ptr<RewindController> m_page;
};

TEST_F(RewindPageTest, ThePageOpensWindingBackAtTheOpeningSpeed) {
  ViewControllerCreationArgs args;
  args.actionSink = &m_sink;
  m_rewind.position = 990;
  RewindController page(args);
  page.SetRewindModule(&m_rewind);
  EXPECT_FLOAT_EQ(page.GetPercentage(), 0.99f) << "the present, at the span's end";
  page.OnEnter();
  EXPECT_EQ(m_rewind.calls, Calls{Speed(-0.5f, 0.1f)});
  EXPECT_FLOAT_EQ(page.GetCurrentSpeed(), -0.5f);
}

TEST_F(RewindPageTest, ScrubbingFollowsTheInputsStrengthAndStopsShortOfTheEnds) {
  struct Case {
    KIV::uint32 position;
    const char* action;
    int strength;
    Calls expected;
  };
  const Case cases[] = {
      {500, "BACKWARD", 127, {Speed(-1.0f, 0.05f)}},
      {500, "FORWARD", 127, {Speed(1.0f, 0.05f)}},
      {500, "FORWARD", 32, {Speed(32.0f / 127.0f, 0.05f)}},
      {500, "BACKWARD", 500, {Speed(-1.0f, 0.05f)}},  // an argument past the range counts as full
      {21, "BACKWARD", 127, {Speed(-1.0f, 0.05f)}},
      {20, "BACKWARD", 127, {}},  // within 2 % of the start
      {979, "FORWARD", 127, {Speed(1.0f, 0.05f)}},
      {980, "FORWARD", 127, {}},  // within 2 % of the present
      {980, "BACKWARD", 64, {Speed(-64.0f / 127.0f, 0.05f)}},
      {500, "PAUSE", 0, {Speed(0.0f, 0.5f)}},
      {500, "CHANGE_CAMERA", 0, {"next camera"}},
  };
  for (const Case& c : cases) {
    Open(&m_rewind);
    StandAt(c.position);
    Act(c.action, c.strength);
    EXPECT_EQ(m_rewind.calls, c.expected) << c.action << " at " << c.position;
  }
}

TEST_F(RewindPageTest, TheRewindStopsByItselfAtEitherEnd) {
  RewindController& page = Open(&m_rewind);
  // Opened winding back: at the start of the span it comes to rest.
  StandAt(10);
  EXPECT_FLOAT_EQ(page.GetPercentage(), 0.01f);
  m_page->Update(1.0f / 60.0f);
  EXPECT_EQ(m_rewind.calls, Calls{Speed(0.0f, 1.0f)});
  EXPECT_FLOAT_EQ(page.GetCurrentSpeed(), 0.0f);
  m_rewind.calls.clear();
  // Winding forward into the present.
  StandAt(500);
  Act("FORWARD", 127);
  m_rewind.calls.clear();
  m_rewind.position = 995;
  m_page->Update(1.0f / 60.0f);
  EXPECT_TRUE(m_rewind.calls.empty()) << "the page learns where the race stands at the end of its frame";
  m_page->Update(1.0f / 60.0f);
  EXPECT_EQ(m_rewind.calls, Calls{Speed(0.0f, 1.0f)});
  m_rewind.calls.clear();
  // At rest nothing more is asked.
  m_page->Update(1.0f / 60.0f);
  EXPECT_TRUE(m_rewind.calls.empty());
}

TEST_F(RewindPageTest, BackToTheGameCountsTheRewindOnlyAwayFromThePresent) {
  struct Case {
    KIV::uint32 position;
    bool counted;
  };
  for (const Case c : {Case{500, true}, Case{979, true}, Case{980, false}, Case{1000, false}}) {
    m_rewind.used = 0;
    RewindController& page = Open(&m_rewind);
    StandAt(c.position);
    Act("BACK_TO_GAME");
    Calls expected = {Speed(0.5f, 0.1f), "inactive"};
    if (c.counted) expected.insert(expected.begin(), "count");
    EXPECT_EQ(m_rewind.calls, expected) << "at " << c.position;
    EXPECT_EQ(m_rewind.used, c.counted ? 1 : 0);
    EXPECT_TRUE(page.IsExiting());
    EXPECT_TRUE(m_sink.sent.empty()) << "the page's own action leaves the page to its state";
    // Handed back, the page takes no more input and no longer follows the race.
    m_rewind.calls.clear();
    Act("FORWARD", 127);
    Act("BACK_TO_GAME");
    m_rewind.position = 10;
    m_page->Update(1.0f / 60.0f);
    EXPECT_TRUE(m_rewind.calls.empty());
  }
}

TEST_F(RewindPageTest, TheReflectedActionsRunThePagesOwn) {
  Open(&m_rewind);
  StandAt(400);
  Reflected("Pause");
  Reflected("ChangeCam");
  Reflected("Backward");
  Reflected("Forward");
  Reflected("EnableExit");
  EXPECT_EQ(m_rewind.calls, (Calls{Speed(0.0f, 0.5f), "next camera"}));
  m_rewind.calls.clear();
  Reflected("Exit");
  EXPECT_EQ(m_rewind.calls, (Calls{"count", Speed(0.5f, 0.1f), "inactive"}));
  EXPECT_EQ(m_sink.sent, Calls{"BACK"});
}

TEST_F(RewindPageTest, APageWithoutARewindStillGoesBack) {
  RewindController& page = Open(nullptr);
  Act("BACKWARD", 127);
  page.Update(1.0f / 60.0f);
  Reflected("Exit");
  EXPECT_EQ(m_sink.sent, Calls{"BACK"});
  EXPECT_TRUE(m_rewind.calls.empty());
}

// The analog items of the rewind's actions drive the scrub: their output, as strong as it is, winds
// back (below zero) or forth; an output within the dead zone sends nothing.
TEST_F(RewindPageTest, TheAnalogInputScrubsOutsideItsDeadZone) {
  struct Case {
    float output;
    Calls expected;
  };
  const Case cases[] = {
      {1.0f, {Speed(1.0f, 0.05f)}},
      {0.5f, {Speed(63.0f / 127.0f, 0.05f)}},
      {-1.0f, {Speed(-1.0f, 0.05f)}},
      {-0.25f, {Speed(-31.0f / 127.0f, 0.05f)}},
      {0.0001f, {}},
      {-0.0001f, {}},
      {0.0f, {}},
  };
  for (const Case& c : cases) {
    Input::AnalogicInputItem axis;
    Input::ImpulsiveInputItem button;  // not an analog item: never read as one
    m_rewind.withItems = true;
    m_rewind.items.m_InputItems.Clear();
    m_rewind.items.m_InputItems.PushBack(&button);
    m_rewind.items.m_InputItems.PushBack(&axis);
    Open(&m_rewind);
    StandAt(500);
    // Without an input manager the item keeps the output it has.
    axis.m_fOutput = c.output;
    m_page->Update(1.0f / 60.0f);
    EXPECT_EQ(m_rewind.calls, c.expected) << "output " << c.output;
    m_page.reset();
    m_rewind.items.m_InputItems.Clear();
  }
  m_rewind.withItems = false;
}

}  // namespace rewind_page_tests
