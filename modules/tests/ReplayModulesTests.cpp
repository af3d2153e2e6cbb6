// The replay, highlights and rewind modules: the playback speed curve, where the steps seek, the
// highlights handed out, and the rewind sounds' pitch and levels.
#include <gtest/gtest.h>

#include <memory>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cameralib/tests/CameraTreeSupport.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/elements/RaceStepController.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "challenges/PhysicsSimulation.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "gamelib/play/HighlightsManager.h"
#include "gamelib/tests/RaceElementTestSupport.h"
#include "modules/replay/ReplayModules.h"
#include "gamelibs/input/InputItem.h"
#include "kiv/files/PCFileSystem.h"
#include "kiv/tests/LogCapture.h"
#include "replay/ReplayController.h"
#include "replay/ReplayModeLogic.h"
#include "replay/ReplayStreamFile.h"
#include "modules/replay/ZazirSfxHelper.h"
#include "sound/library/ZL_Sound.h"
#include "sound/tests/SoundTestSupport.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace replay_modules_tests {

TEST(ReplayPlaybackTest, TheSpeedCurveRunsFromZeroToOneAndAHalf) {
  struct Case {
    float setting;
    float speed;
  } cases[] = {{1.0f, 1.5f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {2.0f, 1.5f}, {-1.0f, 0.0f}, {0.1f, 0.24f}};
  for (const Case& c : cases) EXPECT_NEAR(ReplayPlayback::SpeedOfSetting(c.setting), c.speed, 1e-5f) << c.setting;
}

// The target is one past a key frame, never the key frame itself, so with key frames 30 apart the
// results are 1, 31, 61 and so on. From 100, 60 frames back is 40, its key frame is 30 and the
// seek goes to 31.
TEST(ReplayPlaybackTest, AStepBackLandsOnAKeyFrameAndJustPastOneGoesAnIntervalFurther) {
  struct Case {
    KIV::uint32 current, frames;
    bool seeks;
    KIV::uint32 target;
  } cases[] = {
      {0, 60, false, 0},    // at frame 0: nothing
      {100, 60, true, 31},  // lands on 40: the key frame 30, then its next frame
      {93, 60, true, 1},    // lands on 33, just past key frame 30: one interval further back
      {61, 60, true, 1},    // lands on 1
      {30, 60, true, 1},    // more than there is: the start
  };
  for (const Case& c : cases) {
    KIV::uint32 target = 0;
    EXPECT_EQ(ReplayPlayback::StepBackTarget(c.current, c.frames, 30, target), c.seeks) << c.current;
    // The target counts only when a seek is reported. At frame 0 the function returns false, and
    // what it leaves in the variable is not part of the contract.
    if (c.seeks) {
      EXPECT_EQ(target, c.target) << c.current;
    }
  }
  // One second at a step of 1/60 s is 60 frames. A step of zero length gives 0 frames, so a race
  // whose clock has no step yet cannot cause a division by zero.
  EXPECT_EQ(ReplayPlayback::FramesOfSeconds(1.0f, 1.0f / 60.0f), 60u);
  EXPECT_EQ(ReplayPlayback::FramesOfSeconds(1.0f, 0.0f), 0u);
}

TEST(ReplayPlaybackTest, AStepForwardSeeksTheFrameAfterTheNextKeyFrameAndStaysInsideTheRecording) {
  // 100 + 60 lands on 160. The next key frame is 180, and the seek goes to the frame after it,
  // 181.
  EXPECT_EQ(ReplayPlayback::StepForwardTarget(100, 60, 600, 30), 181u);
  // Near the end: limited to the last interval, never past the recording.
  EXPECT_EQ(ReplayPlayback::StepForwardTarget(560, 60, 610, 30), 601u);
  // The limits agree with holding the landing to one interval before the end, then the result to
  // the last frame. 590 + 60 is held to 570, whose next key frame 600 gives 601, cut to 600. In
  // the same way 620 of 610 is held to 580 and gives 601.
  EXPECT_EQ(ReplayPlayback::StepForwardTarget(590, 60, 600, 30), 600u);
  // A recording shorter than one key frame interval has no later key frame to go to, so the step
  // ends on its last frame.
  EXPECT_EQ(ReplayPlayback::StepForwardTarget(10, 60, 20, 30), 20u);
}

class ReplayModulesTest : public elementtest::ElementRaceTest {};

// The replay module has no clock of its own: its calls act on the step controller's time scale and
// on the race's pause, so both are checked after each call.
TEST_F(ReplayModulesTest, PlayForwardSetsTheSpeedOfItsSettingAndPlayRunsAtNormalSpeed) {
  Make({{elementtest::kHuman, 0}});
  VCRStepController vcr(m_race.get());
  ReplayModule replay(&vcr);
  replay.PlayForward(1.0f);
  EXPECT_FLOAT_EQ(vcr.GetTimeScale(), 1.5f);
  replay.PlayForward(0.5f);
  EXPECT_FLOAT_EQ(vcr.GetTimeScale(), 1.0f);
  // A setting of 0 asks for speed 0, but the controller holds the time scale at its minimum. The
  // race then runs very slowly and is not paused; stopping it takes Pause().
  replay.PlayForward(0.0f);
  EXPECT_FLOAT_EQ(vcr.GetTimeScale(), VCRStepController::kMinTimeScale);
  EXPECT_FALSE(m_race->IsPaused());
  replay.Pause();
  EXPECT_TRUE(m_race->IsPaused());
  EXPECT_TRUE(replay.IsPaused());
  // Play() undoes two things here: the pause, and the minimum time scale left by PlayForward(0),
  // which goes back to 1.
  replay.Play();
  EXPECT_TRUE(replay.IsPlaying());
  EXPECT_FLOAT_EQ(vcr.GetTimeScale(), 1.0f);
  EXPECT_FALSE(m_race->IsPaused());
  replay.Stop();
  EXPECT_FALSE(replay.IsPlaying());
}

// A paused replay and the paused highlights hold the race as its own pause does: the clock stands, the presentation goes on, so the bikes keep their pause look and
// photo mode's camera fading follows the camera over the still picture.
TEST_F(ReplayModulesTest, APausedReplayHoldsTheRaceInTheInRacePauseWhereThePresentationGoesOn) {
  Make({{elementtest::kHuman, 0}});
  VCRStepController vcr(m_race.get());
  // IsPaused() alone would also hold for a pause that freezes the picture. The two columns tell
  // them apart: presentation still on, scheduled frames off.
  const auto heldInRace = [this]() {
    return m_race->IsPaused() && m_race->IsPauseColumnOn(CAbsRace::kPresentation) &&
           !m_race->IsPauseColumnOn(CAbsRace::kScheduledFrame);
  };
  ReplayModule replay(&vcr);
  replay.Pause();
  EXPECT_TRUE(heldInRace()) << "the replay's pause";
  replay.Play();
  EXPECT_FALSE(m_race->IsPaused());

  // The highlights list is null here, and the pause works all the same, because pausing needs just
  // the step controller.
  HighlightsModule highlights(&vcr, nullptr);
  ASSERT_TRUE(highlights.PauseHighlights());
  EXPECT_TRUE(heldInRace()) << "the highlights' pause";
  // The replay module ends a pause that the highlights module made. Both act on the same race
  // through the same controller, so neither owns the pause.
  replay.Play();
  EXPECT_FALSE(m_race->IsPaused());
}

TEST_F(ReplayModulesTest, TheRewindEasesTowardItsTargetAndStopsThereWhenInactive) {
  Make({{elementtest::kHuman, 0}});
  VCRStepController vcr(m_race.get());
  RewindModule rewind(&vcr);
  EXPECT_FALSE(rewind.IsSpeedChanging());  // 0.5 and 0.5 at construction
  // The sign of the speed gives the direction and its size is the setting of the speed curve. At
  // -1 the time scale therefore becomes that of setting 1, which is 1.5, and not a negative
  // number.
  rewind.SetRewindSpeed(-1.0f, 0.5f);
  EXPECT_TRUE(rewind.IsSpeedChanging());
  // The count bounds the loop, so a speed that never arrives fails the checks below instead of
  // hanging the test. It has to arrive within 20 steps, a third of a second.
  for (int i = 0; i < 20 && rewind.IsSpeedChanging(); ++i) rewind.Update(0.0f, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(rewind.GetCurrentSpeed(), -1.0f);
  EXPECT_FLOAT_EQ(vcr.GetTimeScale(), ReplayPlayback::SpeedOfSetting(1.0f));
}

// The race cameras as the race view manager loads them: "Cameras" with "Game Cameras" and "Replay".
TEST_F(ReplayModulesTest, TheReplayCamerasStepOnlyWhileTheyAreShownAndBothModulesSeeTheSameOne) {
  Make({{elementtest::kHuman, 0}});
  VCRStepController vcr(m_race.get());
  ReplayModule replay(&vcr);
  RewindModule rewind(&vcr);
  EXPECT_EQ(replay.GetCurrentCamera(), nullptr) << "the race has no cameras";
  // Nothing is checked after this call; it is made to show that a step with no camera manager in
  // the race is simply ignored.
  replay.NextCamera();

  cameralib::CZL_CameraMng manager;
  cameratree::TreeBuilder tree(manager);
  cameralib::CZL_CameraSet& cameras = tree.AddSet(manager, "Cameras");
  cameralib::CZL_CameraSet& game = tree.AddSet(cameras, "Game Cameras");
  tree.AddCamera(game, "CAM_3RD_PERS");
  cameralib::CZL_CameraSet& replaySet = tree.AddSet(cameras, "Replay");
  cameratree::RecordingCamera& a = tree.AddCamera(replaySet, "REPLAY_A");
  cameratree::RecordingCamera& b = tree.AddCamera(replaySet, "REPLAY_B");
  // The race keeps a plain pointer to this local manager, and the fixture's race outlives the test
  // body. That is why the pointer is taken back at the end.
  m_race->SetRaceCameraManager(&manager);
  cameralib::SZL_CameraData& context = manager.GetCameraData();
  // Changing a camera takes two steps: SetNextCamera marks the child as pending and
  // ApplyPendingCamera makes it the shown one. The checks on GetPendingIndex below look between
  // the two.
  const auto show = [&context](cameralib::CZL_CameraSet& set, cameralib::CZL_Camera& child) {
    set.SetNextCamera(&child);
    set.ApplyPendingCamera(context);
  };
  // The set is found by its place in the tree, before it or its parent shows anything.
  EXPECT_EQ(ReplayPlayback::FindReplayCameraSet(m_race.get()), &replaySet);
  EXPECT_EQ(replay.GetCurrentCamera(), nullptr) << "the replay set shows no camera yet";

  show(manager, cameras);
  show(cameras, game);
  // The replay set has REPLAY_A as its own camera while its parent shows the game cameras.
  // GetCurrentCamera reports it anyway; the step is what depends on the parent showing the replay
  // set.
  show(replaySet, a);
  EXPECT_EQ(replay.GetCurrentCamera(), &a);
  EXPECT_EQ(rewind.GetCurrentCamera(), &a);
  replay.NextCamera();
  EXPECT_EQ(replaySet.GetPendingIndex(), 0u) << "the game cameras are shown: no step";

  show(cameras, replaySet);
  replay.NextCamera();
  EXPECT_EQ(replaySet.GetPendingIndex(), 1u);
  // NextCamera leaves the new camera pending, so REPLAY_B is current only after this call. The
  // step came from the replay module and is read through the rewind module, as both look at the
  // one set in the race.
  replaySet.ApplyPendingCamera(context);
  EXPECT_EQ(rewind.GetCurrentCamera(), &b);
  rewind.NextCamera();
  EXPECT_EQ(replaySet.GetPendingIndex(), 0u) << "past the last: the first again";
  m_race->SetRaceCameraManager(nullptr);
}

TEST(HighlightsModuleTest, ANewHighlightIsReportedUntilTakenAndNothingIsReadWithoutTheRacesList) {
  // With neither controller nor list, each query answers false or null. The second module below
  // has a list and still no controller, which is enough for reporting highlights.
  HighlightsModule without(nullptr, nullptr);
  EXPECT_FALSE(without.HasNewHighlight());
  EXPECT_EQ(without.TakeCurrentHighlight(), nullptr);
  EXPECT_FALSE(without.PlayHighlights(1.0f));
  EXPECT_FALSE(without.PauseHighlights());

  HighlightsManager highlights;
  HighlightsModule module(nullptr, &highlights);
  EXPECT_FALSE(module.HasNewHighlight());
  HighlightEvent jump;
  jump.EventTypeID = CObjectId("BigJump");
  jump.Score = 10;
  highlights.Events.PushBack(jump);  // as the race stores a detected one
  EXPECT_TRUE(module.HasNewHighlight());
  const HighlightEvent* taken = module.TakeCurrentHighlight();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->EventTypeID, CObjectId("BigJump"));
  EXPECT_FALSE(module.HasNewHighlight());
  HighlightEvent crash;
  crash.EventTypeID = CObjectId("Crash");
  crash.StartTime = 30.0f;
  // The later event scores 5 against the 10 of the one already taken. It is reported all the same,
  // so a lower score does not hide a new highlight.
  crash.Score = 5;
  highlights.Events.PushBack(crash);
  EXPECT_TRUE(module.HasNewHighlight());
}

TEST(ZazirSfxHelperTest, PitchVolumesAndLevelsFollowTheRewindSpeed) {
  ZazirSfxHelperSettings settings;
  settings.MinPitch = 0.5f;
  settings.NormalPitch = 1.0f;
  settings.MaxPitch = 2.0f;
  settings.MovePitchShift = 0.2f;
  settings.LoopAttenuatorMinSpeed = 0.2f;
  settings.LoopAttenuatorNormalSpeed = 0.6f;
  settings.LoopAttenuatorMaxSpeed = 1.4f;  // clamped to 1
  settings.EngineVolume = 0.5f;
  settings.ZazirSfxVolume = 1.0f;
  settings.DecreaseEngineSoundFactor = 1.0f;
  // The three numbers are the lowest, normal and highest speed. Pitch runs in two straight parts
  // that meet at the normal speed, so the slope may differ below and above it.
  ZazirSfxHelper helper(settings, 0.0f, 1.0f, 2.0f);
  EXPECT_FLOAT_EQ(helper.PitchOf(1.0f), 1.0f);
  // Halfway from the normal speed 1 to the highest 2, the pitch is halfway from 1 to 2, so 1.5.
  // Below normal, speed 0.5 is halfway from 0 to 1 and gives 0.5 + 0.5 * 0.5 = 0.75.
  EXPECT_FLOAT_EQ(helper.PitchOf(1.5f), 1.5f);
  EXPECT_FLOAT_EQ(helper.PitchOf(0.5f), 0.75f);
  EXPECT_FLOAT_EQ(helper.PitchOf(9.0f), 2.0f);  // clamped to the maximum speed
  // The shift is added in full at the highest speed, 1 + 0.2, taken off in full at the lowest, 1 -
  // 0.2, and is zero at the normal speed.
  EXPECT_FLOAT_EQ(helper.MovePitchFactorOf(2.0f), 1.2f);
  EXPECT_FLOAT_EQ(helper.MovePitchFactorOf(0.0f), 0.8f);
  EXPECT_FLOAT_EQ(helper.MovePitchFactorOf(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(helper.LoopTargetOf(2.0f), 1.0f);
  // The speed's place between lowest and highest: (1 - 0) / (2 - 0) = 0.5. The normal speed plays
  // no part in it.
  EXPECT_FLOAT_EQ(helper.NormalisedSpeed(1.0f), 0.5f);
  // Without its sounds the helper changes nothing.
  helper.Update(1.0f, 0.5f);
  EXPECT_FLOAT_EQ(helper.GetLevel(), 0.0f);
  EXPECT_FLOAT_EQ(helper.GetGlobalPitch(), 1.0f);
  // Speeds out of order are replaced by the game's.
  ZazirSfxHelper odd(settings, 1.0f, 1.0f, 1.0f);
  // Three equal speeds leave a range of zero, which cannot be divided by. With the replacement
  // range, 1.5 lies at or above the top and normalises to 1.
  EXPECT_FLOAT_EQ(odd.NormalisedSpeed(1.5f), 1.0f);
}

}  // namespace replay_modules_tests

namespace replay_modules_tests {

// These tests copy sample files to relative paths, because the code under test opens them by
// relative names such as "data/ReplaySettings.xml".
class ShippedFilesTest : public xmltest::XmlFolderTest {};

TEST_F(ShippedFilesTest, TheShippedRewindSettingsAndPageActionsAreRead) {
  namespace fs = std::filesystem;
  const fs::path data = ZEPH_SAMPLE_DATA;
  fs::copy(data / ".." / "Sfx" / "ZazirSfxSoundSettings.xml", "ZazirSfxSoundSettings.xml");
  fs::copy(data / "ReplayActions.xml", "ReplayActions.xml");
  fs::copy(data / "RewindActions.xml", "RewindActions.xml");
  // The copied files are XML text, so text parsing is switched on before the first of them is
  // read.
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  ZazirSfxHelperSettings* settings = ZazirSfxHelper::ReadSettings("ZazirSfxSoundSettings.xml");
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(settings->Enabled);
  EXPECT_EQ(settings->EngineChannelId, CObjectId("Engine"));
  EXPECT_FLOAT_EQ(settings->ZazirSfxVolume, 0.8f);
  EXPECT_FLOAT_EQ(settings->DecreaseEngineSoundFactor, 2.0f);
  // The settings belong to the caller once read, and go back through the helper's own function.
  // The action lists below follow the same pattern with ReadActions and FreeActions.
  ZazirSfxHelper::DestroySettings(settings);
  for (const char* file : {"ReplayActions.xml", "RewindActions.xml"}) {
    Input::InputItemContainer* actions = ReplayPlayback::ReadActions(file);
    ASSERT_NE(actions, nullptr) << file;
    // The bound is a minimum, so adding an action to a file does not break the test.
    EXPECT_GE(actions->m_InputItems.Count(), 3) << file;
    ReplayPlayback::FreeActions(actions);
  }
}

// With the shipped replay settings the race records and can be rewound.
TEST_F(ShippedFilesTest, WhileRewindingTheRiderHasNoControl) {
  namespace fs = std::filesystem;
  fs::create_directories("data");
  fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "ReplaySettings.xml", "data/ReplaySettings.xml");
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  // The settings are made outside the inner block and deleted after it, so the race that was given
  // them is gone first. Inside the block the rewind module goes before the controller, and the
  // controller before the race, by reverse order of declaration.
  CAbsRaceSettings* settings = racetest::MakeSettings({{elementtest::kHuman, 0}, {elementtest::kAI, 1}});
  {
    racetest::TestRace race;
    race.Init(settings, nullptr);
    race.Start("TRK_Test", true);
    VCRStepController vcr(&race);
    ASSERT_NE(vcr.GetRewindMode(), nullptr);
    RewindModule rewind(&vcr);
    CZL_BaseVehicle* rider = race.GetVehicleManager()->FindFirstLocalVehicle();
    ASSERT_NE(rider, nullptr);
    rewind.SetRewindActive(true);
    EXPECT_TRUE(rewind.IsActive());
    EXPECT_TRUE(race.IsRewinding());
    EXPECT_FALSE(rider->IsInputEnabled());
    EXPECT_TRUE(race.GetVehicleManager()->GetItem(1)->IsInputEnabled()) << "only the local rider";
    PhysicsSimulation* physics = race.GetVehicleManager()->GetPhysicsSimulation();
    ASSERT_NE(physics, nullptr);
    EXPECT_TRUE(physics->GetStabilityFlag()) << "up while the rewind runs";
    // Switching off acts in two stages. The rewinding state ends and the rider's control returns
    // at once, while the stability flag stays up until the speed has eased back to normal play.
    rewind.SetRewindActive(false);
    EXPECT_FALSE(race.IsRewinding());
    EXPECT_TRUE(rider->IsInputEnabled());
    EXPECT_FLOAT_EQ(rewind.GetCurrentSpeed(), 0.0f);
    // The race speeds up again toward normal play; the rewind has ended only once it is there.
    ASSERT_TRUE(rewind.IsSpeedChanging());
    rewind.Update(0.0f, 1.0f / 60.0f);
    EXPECT_TRUE(physics->GetStabilityFlag());
    for (int i = 0; i < 60 && rewind.IsSpeedChanging(); ++i) rewind.Update(0.0f, 1.0f / 60.0f);
    ASSERT_FALSE(rewind.IsSpeedChanging());
    // The loop ends with the speed at its target. One further update is given before the flag is
    // expected to be down, as the module ends the rewind in Update and not in SetRewindActive.
    rewind.Update(0.0f, 1.0f / 60.0f);
    EXPECT_FALSE(physics->GetStabilityFlag());
  }
  racetest::DeleteSettings(settings);
}

// The race machine raises its one state-change event with the names of the states: with the shipped
// settings the recording ends as the race enters "Finished", its stream closed by the end mark, and
// goes on through every other change of state.
TEST_F(ShippedFilesTest, TheRecordingEndsAsTheRaceEntersItsFinishedState) {
  namespace fs = std::filesystem;
  fs::create_directories("data");
  fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "ReplaySettings.xml", "data/ReplaySettings.xml");
  ASSERT_NE(KIV::g_pPCFileSystem, nullptr);
  // The drive is mapped before the controller starts recording, so that paths on it lead into the
  // test's folder. The mapping sits in the global file system and is removed at the end, after the
  // block has destroyed the controller and its stream.
  ASSERT_TRUE(KIV::g_pPCFileSystem->MapDrive("cache:\\", fs::current_path().string().c_str()));
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  CAbsRaceSettings* settings = racetest::MakeSettings({{elementtest::kHuman, 0}, {elementtest::kAI, 1}});
  {
    racetest::TestRace race;
    race.Init(settings, nullptr);
    race.Start("TRK_Test", true);
    RaceState::Config before, game, finished;
    before.Name = CObjectId("BeforeSemaphore");
    game.Name = CObjectId("Game");
    finished.Name = CObjectId("Finished");
    RaceFsm::Config config;
    // The configuration holds pointers to the three local states, which are declared before the
    // machine and so outlive it. The names are what the stop condition compares.
    for (RaceState::Config* state : {&before, &game, &finished}) config.State.PushBack(state);
    RaceFsm fsm;
    fsm.Init(&config, &race);
    VCRStepController vcr(&race);
    vcr.StartRecording();
    vcr.BeginRecording();
    ASSERT_TRUE(vcr.IsRecording());
    // The pointer is taken while recording and read again after the stop, so it relies on the
    // controller keeping the stream file object when the recording ends.
    const Replay::ReplayStreamFile* stream = vcr.GetReplayMode()->GetMainController()->GetStreamFile();
    ASSERT_NE(stream, nullptr) << "the shipped replay is streamed";
    ASSERT_TRUE(stream->IsRecording());
    for (const char* state : {"BeforeSemaphore", "Game"}) {
      fsm.SetStateByName(CObjectId(state));
      EXPECT_TRUE(vcr.IsRecording()) << state;
    }
    fsm.SetStateByName(CObjectId("Finished"));
    EXPECT_FALSE(vcr.IsRecording());
    EXPECT_TRUE(stream->IsEndMarked());
    fsm.Release(&race);
  }
  racetest::DeleteSettings(settings);
  KIV::g_pPCFileSystem->UnmapDrive("cache:\\");
}

// A stop condition that no change of the race's state can match (a path below the event, which the
// race machine never raises, or a filter that does not read) is reported with the file and field.
TEST_F(ShippedFilesTest, AStopConditionThatNoStateChangeMatchesIsReported) {
  namespace fs = std::filesystem;
  std::ifstream file(fs::path(ZEPH_SAMPLE_DATA) / "ReplaySettings.xml");
  // The extra parentheses around the first argument keep the line from being read as a function
  // declaration.
  const std::string shipped((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string field = "StopRecordingCondition=\"[newState=Finished]\"";
  // Without this check a changed sample file would make find() return npos below, and replace()
  // would throw instead of naming the cause.
  ASSERT_NE(shipped.find(field), std::string::npos);
  fs::create_directories("data");
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  CAbsRaceSettings* settings = racetest::MakeSettings({{elementtest::kHuman, 0}});
  struct Case {
    const char* condition;
    bool reported;
  };
  // The last three conditions are malformed filters: no closing bracket, no equals sign, nothing
  // between the brackets. An empty condition means that none was set and is not reported.
  for (const Case& c : {Case{"[newState=Finished]", false}, Case{"", false}, Case{"/Finished", true},
                        Case{"[newState=Finished", true}, Case{"[newState Finished]", true}, Case{"[]", true}}) {
    SCOPED_TRACE(c.condition);
    // Each turn starts from the untouched text, since the replacement removes the very field the
    // next turn has to find.
    std::string text = shipped;
    text.replace(text.find(field), field.size(), std::string("StopRecordingCondition=\"") + c.condition + "\"");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the controller below reads it.
    std::ofstream("data/ReplaySettings.xml", std::ios::trunc) << text;
    racetest::TestRace race;
    race.Init(settings, nullptr);
    // The capture starts before the controller is made, because the report is printed while the
    // controller reads its settings.
    kivtest::LogCapture log("/LIBS/replayPlay");
    {
      VCRStepController vcr(&race);
      EXPECT_NE(vcr.GetReplayMode(), nullptr) << "the race is recorded all the same";
    }
    const std::string printed = log.Take();
    // The comparison works both ways: a bad condition has to be reported, and a good or empty one
    // must not be.
    EXPECT_EQ(printed.find("StopRecordingCondition \"" + std::string(c.condition) + "\"") != std::string::npos, c.reported)
        << printed;
    if (c.reported) {
      EXPECT_NE(printed.find("ReplaySettings.xml"), std::string::npos) << printed;
    }
  }
  racetest::DeleteSettings(settings);
}

}  // namespace replay_modules_tests

namespace replay_modules_tests {

// The rewind with its sound effects: a sound library with the five effects and settings naming it.
class RewindSoundTest : public soundtest::SoundLibTest {};

TEST_F(RewindSoundTest, OnceTheStoppedRewindHasSlowedDownTheRaceIsPausedAndTheMoveSoundsStop) {
  namespace fs = std::filesystem;
  // The library's path has to match the SfxSoundLib value written below, or the rewind would find
  // no sounds.
  Pack("Sfx/Zazir", {"zazir_effect_loop", "zazir_effect_in", "zazir_effect_out", "zazir_effect_move_forward",
                     "zazir_effect_move_backward"});
  ASSERT_TRUE(MakeImage("Sfx/ZazirSfxSoundSettings.xml",
                        "<ZazirSfxSoundSettings Enabled=\"true\" SfxSoundLib=\"Sfx\\Zazir.xml\" "
                        "EngineChannelId=\"Engine\" ZazirSfxChannelId=\"SoundFX\"/>"));
  fs::create_directories("data");
  std::ifstream shipped(fs::path(ZEPH_SAMPLE_DATA) / "ReplaySettings.xml");
  const std::string replaySettings((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(MakeImage("data/ReplaySettings.xml", replaySettings));
  CAbsRaceSettings* settings = racetest::MakeSettings({{elementtest::kHuman, 0}, {elementtest::kAI, 1}});
  {
    racetest::TestRace race;
    race.Init(settings, nullptr);
    race.Start("TRK_Test", true);
    VCRStepController vcr(&race);
    ASSERT_NE(vcr.GetRewindMode(), nullptr);
    // The module reads the sound settings and opens the library while it is made, so both have to
    // exist by now.
    RewindModule rewind(&vcr);
    ZazirSfxHelper* sfx = rewind.GetSfx();
    ASSERT_NE(sfx, nullptr);
    CZL_Sound* backward = sfx->GetSound(ZazirSfxHelper::kMoveBackward);
    CZL_Sound* forward = sfx->GetSound(ZazirSfxHelper::kMoveForward);
    ASSERT_NE(backward, nullptr);
    ASSERT_NE(forward, nullptr);

    rewind.SetRewindActive(true);
    rewind.SetRewindSpeed(-1.0f, 0.5f);
    for (int i = 0; i < 10; ++i) rewind.Update(0.0f, 1.0f / 60.0f);
    EXPECT_TRUE(backward->IsPlaying()) << "running backward";
    EXPECT_FALSE(forward->IsPlaying());
    EXPECT_FALSE(race.IsPaused());
    EXPECT_GT(vcr.GetTimeScale(), 0.5f);

    // This leaves the rewind active and sends its speed toward 0. The race is paused when the
    // speed arrives, not by this call, which is what the loop waits for.
    rewind.StopRewind(0.5f);
    int frames = 0;
    while (!race.IsPaused() && frames < 100) {
      rewind.Update(0.0f, 1.0f / 60.0f);
      ++frames;
    }
    ASSERT_TRUE(race.IsPaused()) << "the speed reached its target of 0";
    EXPECT_GT(frames, 3) << "the speed eases down first";
    EXPECT_FLOAT_EQ(rewind.GetCurrentSpeed(), 0.0f);
    // The speed setting reaches 0, but the time scale stops at the controller's minimum, as with
    // PlayForward(0). The standstill itself comes from the pause.
    EXPECT_FLOAT_EQ(vcr.GetTimeScale(), VCRStepController::kMinTimeScale);
    EXPECT_FALSE(backward->IsPlaying());
    EXPECT_FALSE(forward->IsPlaying());
    EXPECT_TRUE(sfx->GetSound(ZazirSfxHelper::kLoop)->IsPlaying()) << "the loop runs for the whole rewind";
    rewind.SetRewindActive(false);
  }
  racetest::DeleteSettings(settings);
}

}  // namespace replay_modules_tests
