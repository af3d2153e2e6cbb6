// The replay viewer's page controller over a replay module of the test's own: the play state each
// action leaves and what it asks of the module, toggling a speed off by pressing it again, the exit
// that leaves the replay playing and goes back, and a page without a replay that still goes back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/macro/MacroController.h"
#include "flow/menu/MenuInterfaces.h"
#include "modules/ModuleInterfaces.h"
#include "modules/services/MusicGame.h"
#include "screens/race/ReplayController.h"
#include "sound/game/ZL_SoundManager.h"

namespace replay_page_tests {

using Calls = std::vector<std::string>;

class LabelSink : public IFSMTransitionHandler {
 public:
  void PostLabel(const char* label) override { sent.push_back("post " + std::string(label)); }
  void ProcessLabel(const char* label) override { sent.push_back(label); }
  void SendAction(const char* action) override { sent.push_back("action " + std::string(action)); }
  Calls sent;
};

class FakeReplay : public IReplayModule {
 public:
  void Play() override {
    calls.push_back("play");
    playing = true;
    paused = false;
  }
  void Pause() override {
    calls.push_back("pause");
    paused = true;
  }
  void Stop() override { calls.push_back("stop"); }
  void PlayBackward(float s) override { calls.push_back("backward " + std::to_string(s).substr(0, 4)); }
  void PlayForward(float s) override { calls.push_back("forward " + std::to_string(s).substr(0, 4)); }
  void StepBack(float) override {}
  void StepForward(float) override {}
  void Restart() override {
    calls.push_back("restart");
    playing = true;
  }
  void EnterReplay() override {}
  bool IsAtEnd() const override { return false; }
  bool IsPaused() const override { return paused; }
  bool IsPlaying() const override { return playing; }
  KIV::uint32 GetFrameCount() const override { return 3000; }
  KIV::uint32 GetCurrentFrame() const override { return frame; }
  bool IsReady() const override { return ready; }
  cameralib::CZL_Camera* GetCurrentCamera() override { return nullptr; }
  void NextCamera() override { calls.push_back("next camera"); }

  Calls calls;
  bool playing = true;
  bool paused = false;
  bool ready = true;
  KIV::uint32 frame = 1;
};

class ReplayPageTest : public ::testing::Test {
 protected:
  ReplayController& Open(IReplayModule* replay, CMacroController* macro = nullptr) {
    ViewControllerCreationArgs args;
    args.actionSink = &m_sink;
    args.macroController = macro;
    m_page = std::make_unique<ReplayController>(args);
    m_page->SetReplayModule(replay);
    m_page->OnEnter();
    return *m_page;
  }
  void Act(const char* name) { m_page->OnAction(ViewController::ActionName(name), KIV::GVariant()); }

  LabelSink m_sink;
  std::unique_ptr<ReplayController> m_page;
};

TEST_F(ReplayPageTest, EachSpeedActionSetsItsStateAndASecondPressPauses) {
  struct Case {
    const char* action;
    int state;
    const char* call;
  };
  const Case cases[] = {
      {"BACKWARD", ReplayController::kPlayingBackward, "backward 1.00"},
      {"FORWARD", ReplayController::kFastForward, "forward 1.00"},
      {"SLOW_MOTION", ReplayController::kSlowMotion, "forward 0.15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    FakeReplay replay;
    ReplayController& page = Open(&replay);
    EXPECT_EQ(page.GetPlayState(), ReplayController::kPlaying) << "a playing replay shows as playing";
    Act(c.action);
    EXPECT_EQ(page.GetPlayState(), c.state);
    Act(c.action);
    EXPECT_EQ(page.GetPlayState(), ReplayController::kPaused);
    EXPECT_EQ(replay.calls, (Calls{c.call, "pause"}));
  }
}

TEST_F(ReplayPageTest, PlayPausePausesABackwardPlayAndPlaysAPausedOne) {
  FakeReplay replay;
  ReplayController& page = Open(&replay);
  Act("BACKWARD");
  Act("PLAY_PAUSE");
  EXPECT_EQ(page.GetPlayState(), ReplayController::kPaused);
  Act("PLAY_PAUSE");
  EXPECT_EQ(page.GetPlayState(), ReplayController::kPlaying);
  Act("RESTART_REPLAY");
  Act("CHANGE_CAMERA");
  EXPECT_EQ(replay.calls, (Calls{"backward 1.00", "pause", "play", "restart", "next camera"}));
  EXPECT_TRUE(m_sink.sent.empty()) << "none of these leaves the page";
}

TEST_F(ReplayPageTest, TheExitLeavesTheReplayPlayingAndGoesBackEvenWithoutAReplay) {
  FakeReplay replay;
  replay.playing = false;
  ReplayController& page = Open(&replay);
  EXPECT_EQ(page.GetPlayState(), ReplayController::kPaused) << "a replay not playing shows as paused";
  Act("EXIT");
  EXPECT_EQ(replay.calls, Calls{"play"});
  EXPECT_EQ(page.GetPlayState(), ReplayController::kPlaying);
  EXPECT_EQ(m_sink.sent, Calls{"BACK"});

  // A race that records nothing: every action but the exit does nothing.
  m_sink.sent.clear();
  ReplayController& inert = Open(nullptr);
  Act("PLAY_PAUSE");
  Act("CHANGE_CAMERA");
  EXPECT_EQ(inert.GetPlayState(), ReplayController::kPlaying);
  EXPECT_TRUE(m_sink.sent.empty());
  Act("EXIT");
  EXPECT_EQ(m_sink.sent, Calls{"BACK"});
}

// A race whose recording could not be kept has a replay module with nothing in it: no action plays
// it (playing would run the live race on behind the page), and the exit still goes back.
TEST_F(ReplayPageTest, AReplayThatWasNotRecordedIsNeverPlayedAndTheExitGoesBack) {
  for (const char* action : {"PLAY_PAUSE", "FORWARD", "BACKWARD", "SLOW_MOTION", "RESTART_REPLAY", "EXIT"}) {
    SCOPED_TRACE(action);
    m_sink.sent.clear();
    FakeReplay replay;
    replay.playing = false;
    replay.paused = true;
    replay.ready = false;
    ReplayController& page = Open(&replay);
    Act(action);
    EXPECT_TRUE(replay.calls.empty());
    EXPECT_EQ(page.GetPlayState(), ReplayController::kPaused);
    EXPECT_EQ(m_sink.sent, std::string(action) == "EXIT" ? Calls{"BACK"} : Calls{});
  }
}

// Leaving the replay gives the player back what he heard before it: the track's ambience of the
// race, or the music a state's tag chose over the results, whatever the menu music module would
// resume (a track of its own, stopped earlier in the menus).
TEST_F(ReplayPageTest, TheExitKeepsWhatThePlayerHeardBeforeTheReplay) {
  struct Case {
    const char* name;
    int track;      // the music track heard before the replay, -1 none
    bool ambience;  // the race's ambient sounds wanted
  };
  const Case cases[] = {
      {"the race's ambience", -1, true},
      {"a tag's music over the results", 2, false},
      {"silence", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The game's sound manager, which the page resets.
    ASSERT_EQ(CZL_SoundManager::FindInstance(), nullptr);
    CZL_SoundManager& sounds = *CZL_SoundManager::GetInstance();
    MusicGame music(&sounds);
    CMacroController macro(nullptr);
    macro.AddModule(&music);
    // The menus' own track, stopped before the race: the module would resume it.
    music.Play(0);
    music.Stop();
    ASSERT_EQ(music.GetResumeTrack(), 0);
    sounds.SetAmbienceTrack(c.track);
    if (c.ambience) sounds.SetAmbientSoundsActive(true);
    FakeReplay replay;
    Open(&replay, &macro);
    Act("EXIT");
    EXPECT_EQ(m_sink.sent, Calls{"BACK"});
    EXPECT_EQ(sounds.GetAmbienceTrack(), c.track);
    EXPECT_EQ(sounds.AreAmbientSoundsWanted(), c.ambience);
    m_sink.sent.clear();
    m_page.reset();
    macro.RemoveModule(&music);
    CZL_SoundManager::DestroyInstance();
  }
}

}  // namespace replay_page_tests
