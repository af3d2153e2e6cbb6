// The game's flow states on their own: each is driven as its menu machine drives it (Enter, then one
// Tick per update) and the labels it raises are recorded.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "flow/macro/MacroController.h"
#include "flow/states/InitPhaseStates.h"
#include "flow/states/PlayerSelectorState.h"
#include "flow/states/StateServices.h"
#include "flow/states/TaskPollingState.h"
#include "flow/states/VideoState.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"
#include "kiv/meta/GVariant.h"
#include "kiv/video/VideoManager.h"
#include "screens/common/CommonHelpers.h"

namespace flow_states_tests {

class LabelRecorder : public IFSMTransitionHandler {
 public:
  void PostLabel(const char* label) override { labels.push_back(std::string("post ") + label); }
  void ProcessLabel(const char* label) override { labels.push_back(label); }
  void SendAction(const char*) override {}
  std::vector<std::string> labels;
};

class FlagTask : public IMacroControllerTask {
 public:
  void GetState(KIV::GVariant& state) override {
    ++polls;
    state.SetBool(done);
  }
  bool done = false;
  int polls = 0;
};

TEST(TaskPollingStateTest, PollsItsTaskEveryUpdateAndCompletesOncePerEntry) {
  CMacroController controller(nullptr);
  FlagTask task;
  controller.AddTask(0, &task);
  LabelRecorder machine;
  TaskPollingState state(&machine, "Waiting", &controller);
  state.Enter();
  for (int i = 0; i < 3; ++i) state.Tick();
  EXPECT_GE(task.polls, 1);
  EXPECT_TRUE(machine.labels.empty()) << "not done yet";
  task.done = true;
  for (int i = 0; i < 3; ++i) state.Tick();
  EXPECT_EQ(machine.labels, std::vector<std::string>{"TASK_COMPLETE"}) << "once, although it stays active";
  EXPECT_TRUE(state.IsCompleted());

  // Left and entered again: the task is polled anew and completes once more.
  state.Leave();
  for (int i = 0; i < 3; ++i) state.Tick();
  EXPECT_EQ(state.GetPhase(), State::kPhaseDone) << "a left task state finishes leaving";
  machine.labels.clear();
  task.done = false;
  state.Enter();
  state.Tick();
  state.Tick();
  EXPECT_TRUE(machine.labels.empty());
  task.done = true;
  for (int i = 0; i < 3; ++i) state.Tick();
  EXPECT_EQ(machine.labels, std::vector<std::string>{"TASK_COMPLETE"});

  // Without a task owner there is nothing to wait for: it completes at its first update, once.
  LabelRecorder lonely;
  TaskPollingState orphan(&lonely, "Orphan", nullptr);
  orphan.Enter();
  orphan.Tick();
  EXPECT_TRUE(lonely.labels.empty()) << "still entering";
  for (int i = 0; i < 3; ++i) orphan.Tick();
  EXPECT_EQ(lonely.labels, std::vector<std::string>{"TASK_COMPLETE"});
}

// A player-selection service that writes its calls and reports the last player selected.
class RecordingSelection : public MenuStates::IPlayerSelectionService, public MenuStates::IPlayerSelectionAccess {
 public:
  void SelectPlayer(KIV::uint32 player) override {
    calls.push_back("select " + std::to_string(player));
    selected = player;
  }
  void ApplyPlayer(KIV::uint32 player) override { calls.push_back("apply " + std::to_string(player)); }
  KIV::uint32 GetSelectedPlayer() override { return selected; }
  IPlayerSelectionService* FindService(CMacroController* controller) override {
    return controller != nullptr ? this : nullptr;
  }
  std::vector<std::string> calls;
  KIV::uint32 selected = 0;
};

TEST(PlayerSelectorStateTest, SelectsItsPlayerPassesItsListsAndNamesThePlayerInItsLabel) {
  CMacroController controller(nullptr);
  RecordingSelection service;
  MenuStates::SetPlayerSelectionAccess(&service);
  LabelRecorder machine;
  PlayerSelectorState state(&machine, "Choose", &controller);
  state.SetCurrentPlayer(2);
  state.AddPlayer(1);
  state.RemovePlayer(4);
  for (unsigned int i = 0; i < 9; ++i) state.AddPlayer(10 + i);
  EXPECT_EQ(state.GetAddCount(), 8) << "values past the eighth are ignored";
  state.Enter();
  EXPECT_EQ(service.calls, (std::vector<std::string>{"select 2", "apply 1", "apply 10", "apply 11", "apply 12",
                                                      "apply 13", "apply 14", "apply 15", "apply 16", "apply 4"}));
  EXPECT_EQ(machine.labels, (std::vector<std::string>{"PROCEED_PLAYER2", "PROCEED"}));

  // Without the service (no macro controller holds it) the state only proceeds.
  LabelRecorder alone;
  PlayerSelectorState orphan(&alone, "Alone", nullptr);
  orphan.SetCurrentPlayer(1);
  orphan.Enter();
  EXPECT_EQ(alone.labels, std::vector<std::string>{"PROCEED"});
  MenuStates::SetPlayerSelectionAccess(nullptr);
}

KIV::int64 g_now = 0;
KIV::int64 FakeClock() { return g_now; }

// The post-legals pause reads the game's microsecond clock (the engine's frame clock in a fixed-step
// run); a clock near the top of a 32-bit counter does not wrap the wait.
TEST(InitPhasePostLegalsTest, SendsItsLabelOnceFiveSecondsAfterItsEntry) {
  for (KIV::int64 start : {KIV::int64{1000}, KIV::int64{0xFFFFF000LL}}) {
    SCOPED_TRACE(start);
    g_now = start;
    SetFixedTimeSource(&FakeClock);
    LabelRecorder machine;
    InitPhasePostLegals state(&machine, "PostLegals", nullptr);
    state.Enter();
    g_now = start + 4999999;
    state.Tick();
    EXPECT_TRUE(machine.labels.empty());
    g_now = start + 5000000;
    state.Tick();
    g_now = start + 9000000;
    state.Tick();
    state.Tick();
    EXPECT_EQ(machine.labels, std::vector<std::string>{"INIT_PHASE_POST_LEGALS"});
    SetFixedTimeSource(nullptr);
  }
}

TEST(InitPhaseStatesTest, PreIntroAndPostIntroLeaveAtTheirEntry) {
  LabelRecorder machine;
  InitPhasePreIntro preIntro(&machine, "PreIntro", nullptr);
  InitPhasePostIntro postIntro(&machine, "PostIntro", nullptr);
  preIntro.Enter();
  postIntro.Enter();
  EXPECT_EQ(machine.labels, (std::vector<std::string>{"INIT_PHASE_PRE_INTRO", "PROCEED"}));
  EXPECT_EQ(AsInitPhaseController(nullptr), nullptr);
  CMacroController other(nullptr);
  EXPECT_EQ(AsInitPhaseController(&other), nullptr) << "only the start-up controller counts";
}

// A video list whose file cannot be found leaves with the exit transition at the first update.
TEST(VideoStateTest, AMissingVideoLeavesWithTheExitTransition) {
  LabelRecorder machine;
  VideoState state(&machine, "Legals", nullptr);
  state.SetMovieList(KIV::TString<char>("NoSuchVideo"));
  state.SetExitTransition(KIV::TString<char>("LEGALS_DONE"));
  state.SetSkipTransition(KIV::TString<char>("LEGALS_SKIPPED"));
  state.Enter();
  EXPECT_TRUE(state.HasNoVideo());
  EXPECT_TRUE(machine.labels.empty()) << "nothing at the entry";
  state.Tick();
  state.Tick();
  EXPECT_EQ(machine.labels, std::vector<std::string>{"LEGALS_DONE"});
  EXPECT_NE(state.GetPlayer(), nullptr);
  state.Leave();
  state.Tick();  // the exit is asked for
  state.Tick();  // and run
  EXPECT_EQ(state.GetPlayer(), nullptr) << "the exit lets go of the player";
}

TEST(VideoStateTest, OverLongMovieNamesAreLeftOut) {
  LabelRecorder machine;
  VideoState state(&machine, "Videos", nullptr);
  state.SetMovieList(KIV::TString<char>(std::string(31, 'm').c_str()));
  state.SetMovieList(KIV::TString<char>(std::string(32, 'm').c_str()));
  state.SetMovieList(KIV::TString<char>(""));
  EXPECT_EQ(state.GetMovieList().Count(), 1);
}

TEST(VideoStateTest, TheVideoIsLetterBoxedIntoItsTarget) {
  struct Case {
    float width, height;
    bool halve;
    float left, top, right, bottom;
  };
  const Case cases[] = {
      {1280, 720, false, 0.0f, 0.0f, 1.0f, 1.0f},        // 16:9: the full target
      {1024, 768, false, 0.0f, 0.125f, 1.0f, 0.875f},    // 4:3: bars above and below
      {2560, 720, false, 0.25f, 0.0f, 0.75f, 1.0f},      // wider target: bars at the sides
      {2560, 720, true, 0.0f, 0.0f, 1.0f, 1.0f},         // a halved target counts as 16:9
      {0, 720, false, 0.0f, 0.0f, 1.0f, 1.0f},           // no usable target: the full rectangle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    float out[4];
    ComputeVideoRectangle(1280, 720, c.width, c.height, c.halve, out);
    EXPECT_NEAR(out[0], c.left, 1e-5f);
    EXPECT_NEAR(out[1], c.top, 1e-5f);
    EXPECT_NEAR(out[2], c.right, 1e-5f);
    EXPECT_NEAR(out[3], c.bottom, 1e-5f);
  }
}

}  // namespace flow_states_tests

namespace flow_states_tests {

// A video played from a temporary game folder, skipped with "MENU_ACCEPT" of the keyboard's
// "FLINX_MENU_SCRIPT" map.
class VideoSkipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zeph_video_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(m_root);
    std::filesystem::create_directories("movies");
    std::ofstream("movies/Hold.WMV") << "frames 60\n";
    ASSERT_TRUE(m_input.RegisterDeviceKind(KIV::kInputDeviceKindKeyboard));
    const int map = m_input.CreateActionMap("FLINX_MENU_SCRIPT", 4);
    ASSERT_GE(map, 0);
    ASSERT_TRUE(m_input.AddAction(map, "MENU_ACCEPT", {"KEY_RETURN"}));
    m_input.Update(0.0f);
    VideoState::SetInputSource(&m_input);
  }
  void TearDown() override {
    VideoState::SetInputSource(nullptr);
    std::filesystem::current_path(m_previous);
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }
  void Press(bool down) {
    const KIV::SInputData* key = KIV::FindInputDataByName("KEY_RETURN", KIV::kInputDeviceTypeKeyboard);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(m_input.SetInputState(4, key->m_iCode, down ? KIV::kInputFullValue : 0));
    m_input.Update(0.0f);
  }
  std::string m_root;
  std::filesystem::path m_previous;
  KIV::CInputManager m_input;
};

// The start's intro video as shipped, skipped from a pad through the shipped menu script: its skip
// action named an action the script does not declare, so no press could ever skip it.
TEST_F(VideoSkipTest, TheShippedIntroVideoIsSkippedByAPadsConfirmButton) {
  std::ifstream scriptFile(std::string(ZEPH_SAMPLE_DATA) + "/JoyMenuScript.qdl", std::ios::binary);
  const std::string script((std::istreambuf_iterator<char>(scriptFile)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(script.empty());
  ASSERT_TRUE(m_input.RegisterDeviceKind(KIV::kInputDeviceKindPad));
  ASSERT_TRUE(m_input.ConnectPad(0));
  ASSERT_GE(m_input.ReloadActionMapText("FLINX_MENU_SCRIPT", script.data(), script.size(), 0, "JoyMenuScript.qdl"), 0)
      << m_input.GetMapFileRefusal();
  TiXmlDocument machineFile((std::string(ZEPH_SAMPLE_DATA) + "/FSM/InitPhaseFSM.xml").c_str());
  ASSERT_TRUE(machineFile.LoadFile());
  const TiXmlElement* intro = nullptr;
  for (const TiXmlElement* fsm = machineFile.RootElement()->FirstChildElement("FSM"); fsm != nullptr;
       fsm = fsm->NextSiblingElement("FSM")) {
    for (const TiXmlElement* e = fsm->FirstChildElement("State"); e != nullptr; e = e->NextSiblingElement("State")) {
      if (e->Attribute("Name") != nullptr && std::string(e->Attribute("Name")) == "IntroVideo") intro = e;
    }
  }
  ASSERT_NE(intro, nullptr);
  const auto value = [&](const char* property) {
    const TiXmlElement* e = intro->FirstChildElement(property);
    return KIV::TString<char>(e != nullptr && e->Attribute("Value") != nullptr ? e->Attribute("Value") : "");
  };
  std::ofstream(std::string("movies/") + value("MovieList").c_str() + ".WMV") << "frames 60\n";
  LabelRecorder machine;
  VideoState state(&machine, "IntroVideo", nullptr);
  state.SetMovieList(value("MovieList"));
  state.SetExitTransition(value("ExitTransition"));
  state.SetSkipTransition(value("SkipTransition"));
  state.SetSkipAction(value("SkipAction"));
  state.Enter();
  ASSERT_FALSE(state.HasNoVideo());
  state.Tick();
  EXPECT_TRUE(machine.labels.empty());
  const KIV::SInputData* a = KIV::FindInputDataByName("PAD_A", KIV::kInputDeviceTypePad);
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(m_input.SetInputState(0, a->m_iCode, KIV::kInputFullValue));
  m_input.Update(0.0f);
  state.Tick();
  EXPECT_EQ(machine.labels, std::vector<std::string>{value("SkipTransition").c_str()});
}

TEST_F(VideoSkipTest, AButtonHeldAtTheStartDoesNotSkipUntilPressedAgain) {
  LabelRecorder machine;
  VideoState state(&machine, "Legals", nullptr);
  state.SetMovieList(KIV::TString<char>("Hold"));
  state.SetExitTransition(KIV::TString<char>("VIDEO_DONE"));
  state.SetSkipTransition(KIV::TString<char>("VIDEO_SKIPPED"));
  state.SetSkipAction(KIV::TString<char>("MENU_ACCEPT"));
  Press(true);  // held from the previous screen
  state.Enter();
  ASSERT_FALSE(state.HasNoVideo());
  EXPECT_TRUE(state.IsSkipHeld());
  for (int i = 0; i < 5; ++i) state.Tick();
  EXPECT_TRUE(machine.labels.empty()) << "a held button does not skip";
  Press(false);
  state.Tick();
  EXPECT_TRUE(machine.labels.empty());
  Press(true);
  state.Tick();
  EXPECT_EQ(machine.labels, std::vector<std::string>{"VIDEO_SKIPPED"});
}

TEST_F(VideoSkipTest, AVideoThatEndsLeavesWithTheExitTransitionAndALoopDoesNot) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop);
    LabelRecorder machine;
    VideoState state(&machine, "Legals", nullptr);
    state.SetMovieList(KIV::TString<char>("Hold"));
    state.SetExitTransition(KIV::TString<char>("VIDEO_DONE"));
    state.SetLoop(loop);
    state.Enter();
    for (int frame = 0; frame < 70; ++frame) {
      KIV::CVideoManager::Instance().AdvanceFrame();
      state.Tick();
    }
    EXPECT_EQ(machine.labels, loop ? std::vector<std::string>{} : std::vector<std::string>{"VIDEO_DONE"});
  }
}

}  // namespace flow_states_tests
