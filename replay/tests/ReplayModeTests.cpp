// The replay mode and the rewind mode over a race of no vehicles and a test recordable whose pose
// names the frame it was recorded at (x = frame): the state word, the frame the modes answer, key
// frames, re-simulation, the display blend, streamed playback, and the rewind's start, re-alignment
// and resume frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "gamelib/UpdateScheduler.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/files/PCFileSystem.h"
#include "replay/ReplayController.h"
#include "replay/ReplayElement.h"
#include "replay/ReplayModeLogic.h"
#include "replay/ReplaySettings.h"
#include "replay/RewindModeLogic.h"
#include "replay/tests/ReplayTestSupport.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace replay_mode_tests {

namespace fs = std::filesystem;
using replaytest::PoseReplay;

// A controller record of one constant-rate element over a pose recordable.
Replay::ReplayControllerProperties* ControllerRecord(Replay::ControllerPropertiesMode mode, int keyFrames, int states) {
  // The caller puts the record into the settings, which TearDown hands to DeleteReplaySettings, so
  // nothing is freed here.
  auto* controller = MemNew<Replay::ReplayControllerProperties>();
  controller->Mode = mode;
  controller->FrameRate = 60;
  controller->MaxSlotCount = 20;
  controller->ReplayElementMaxLength = 600;
  controller->MaxReplayElements = 2;
  controller->KeyFrameInterval = keyFrames;
  auto* element = MemNew<Replay::ConstantFrameRateElementProperties>();
  element->FrameInterval = 1;
  // With a frame interval of 1 the element takes one state a frame, so this count is also the
  // number of frames the buffer spans: 60 states keep the last 60 frames. Older ones give way
  // because the element is overwritable.
  element->MaxStateCount = states;
  element->Overwritable = true;
  // The first argument grows with the state count (1200 states give 48000, 2 states give 80), so a
  // test that changes the count needs no other change here.
  auto* pose = MemNew<PoseReplay>(states * 40, 32);
  pose->SetInterpolate(true);
  element->RecordableObject = pose;
  controller->ReplayElementProperties.PushBack(element);
  return controller;
}

// Builds one record per controller mode. Only the main record's length varies by test. A key frame
// interval of 30 puts the key frames at 1, 31, 61, 91 and so on, and the expected frames in the
// tests below rest on that grid.
Replay::ReplaySettings* Settings(bool useHdd, bool rewindControllers, int mainStates) {
  auto* settings = MemNew<Replay::ReplaySettings>();
  settings->UseHDD = useHdd;
  settings->StreamFileSize = 1 << 20;
  settings->ReplayControllerProperties.PushBack(ControllerRecord(Replay::FullReplay, 30, mainStates));
  // Two states are one pair to blend between, and each frame is a key frame.
  settings->ReplayControllerProperties.PushBack(ControllerRecord(Replay::ForwardInterpolation, 1, 2));
  settings->ReplayControllerProperties.PushBack(ControllerRecord(Replay::RaceRewind, 30, 600));
  // These back the replay's front rewind controller, so a test that calls GetFrontRewindController
  // has to ask for them.
  if (rewindControllers) settings->ReplayControllerProperties.PushBack(ControllerRecord(Replay::ReplayRewind, 30, 600));
  return settings;
}

// The cast is unchecked. It holds because ControllerRecord gives every controller exactly one
// element, and that element records a PoseReplay.
PoseReplay& PoseOf(Replay::ReplayController& controller) {
  return *static_cast<PoseReplay*>(controller.GetElements()[0]->GetRecordable());
}

class ReplayModeTest : public ::testing::Test {
 protected:
  // Both modes get the same race, state word and settings, so a bit set through one is seen by the
  // other. Call it once per test: a second call would overwrite m_settings, and TearDown deletes
  // only the last.
  void Make(bool useHdd, bool rewindControllers, int mainStates = 1200) {
    m_settings = Settings(useHdd, rewindControllers, mainStates);
    m_replay = std::make_unique<ReplayModeLogic>(&m_race, &m_word, *m_settings);
    m_rewind = std::make_unique<RewindModeLogic>(&m_race, &m_word, *m_settings);
  }
  void TearDown() override {
    // The modes were built on a reference to the settings, so they have to go before the settings
    // do.
    m_rewind.reset();
    m_replay.reset();
    Replay::DeleteReplaySettings(m_settings);
  }
  // Records frames 1 to n, the pose showing each frame's number.
  void Record(KIV::uint32 n) {
    m_replay->StartRecording();
    m_replay->BeginRecording();
    PoseReplay& pose = PoseOf(*m_replay->GetMainController());
    for (KIV::uint32 f = 1; f <= n; ++f) {
      // The pose must be set before Step, which records the live pose and moves on to the next
      // frame. The other way round, each frame would carry its predecessor's number. After n steps
      // the last frame is n and the current one n + 1.
      pose.ShowFrame(m_replay->GetMainController()->GetCurrentFrame());
      m_replay->Step();
    }
  }
  Replay::ReplayController& Main() { return *m_replay->GetMainController(); }

  racetest::TestRace m_race;
  // The one state word of both modes. The rewind tests set and clear its recording bit by hand.
  KIV::uint32 m_word = 0;
  Replay::ReplaySettings* m_settings = nullptr;
  std::unique_ptr<ReplayModeLogic> m_replay;
  std::unique_ptr<RewindModeLogic> m_rewind;
};

TEST_F(ReplayModeTest, TheStateWordMovesFromPendingToRunning) {
  Make(false, true);
  m_replay->StartRecording();
  EXPECT_EQ(m_word, unsigned(kReplayRecordPending));
  EXPECT_TRUE(m_replay->IsRecording());
  m_replay->BeginPlayback();
  EXPECT_EQ(m_word, unsigned(kReplayRecordPending)) << "nothing without its pending bit";
  m_replay->BeginRecording();
  EXPECT_EQ(m_word, unsigned(kReplayRecording));
  // Starting playback replaces the recording bit rather than joining it, hence the comparison with
  // the whole word. IsPlaying already holds while playback is pending, but not while it runs
  // backward.
  m_replay->StartPlayback();
  EXPECT_EQ(m_word, unsigned(kReplayPlayPending));
  EXPECT_TRUE(m_replay->IsPlaying());
  m_replay->BeginPlayback();
  m_replay->PlayBackward();
  EXPECT_EQ(m_word, unsigned(kReplayPlayingBackward));
  EXPECT_FALSE(m_replay->IsPlaying());
  m_replay->PlayForward();
  m_replay->StopPlayback();
  EXPECT_EQ(m_word, 0u);
}

TEST_F(ReplayModeTest, WhilePlayingTheFrameIsTheFrontRewindControllers) {
  Make(false, true);
  Record(100);
  EXPECT_EQ(m_replay->GetCurrentFrame(), 101u);
  EXPECT_EQ(m_replay->GetLastFrame(), 100u);
  m_replay->StartPlayback();
  m_replay->BeginPlayback();
  for (int i = 0; i < 10; ++i) m_replay->Step();
  EXPECT_EQ(Main().GetCurrentFrame(), 11u);
  // Only the front rewind controller moves to 5. The main one stays at 11, where ten steps from
  // frame 1 took it, and the two different numbers show which controller answers.
  m_replay->GetFrontRewindController()->Seek(5);
  EXPECT_EQ(m_replay->GetCurrentFrame(), 5u);
  m_replay->StopPlayback();
  EXPECT_EQ(m_replay->GetCurrentFrame(), 11u) << "stopped: the main controller's";
}

// Played forward, the race clock shows each frame's replayed time (the recording's first-frame time
// plus a step a frame), wherever the race's own clock stood when the replay began, also after a seek;
// a new recording forgets the old one's time.
TEST_F(ReplayModeTest, PlayingForwardRunsTheRaceClockWithTheReplayedFrames) {
  Make(false, true);
  const double step = static_cast<double>(GetSchedulerTimes().timeStep);
  m_replay->StartRecording();
  m_replay->BeginRecording();
  for (KIV::uint32 f = 1; f <= 100; ++f) {
    // Frame f gets the time 4 + (f - 1) steps. The sum is made in double and narrowed once, so
    // rounding errors don't pile up over the frames.
    m_race.RaceTime = static_cast<float>(4.0 + static_cast<double>(f - 1) * step);
    m_replay->Step();
  }
  m_race.RaceTime = 322.75f;  // the race's end
  m_replay->StartPlayback();
  m_replay->BeginPlayback();
  for (int i = 0; i < 60; ++i) {
    // Read before Step, which plays this frame and then leaves the controller on the next.
    const KIV::uint32 f = Main().GetCurrentFrame();
    m_replay->Step();
    EXPECT_FLOAT_EQ(m_race.RaceTime, static_cast<float>(4.0 + static_cast<double>(f - 1) * step)) << "frame " << f;
  }
  // Guards the loop above: had playback stuck at one frame, each clock comparison would still have
  // passed.
  EXPECT_GT(Main().GetCurrentFrame(), 55u);
  m_replay->Seek(80);
  m_replay->Step();
  EXPECT_FLOAT_EQ(m_race.RaceTime, static_cast<float>(4.0 + 79.0 * step)) << "after a seek";

  // The new recording is started but never stepped, so it holds no first-frame time. The
  // comparison below is exact because the clock must not be touched at all.
  m_replay->StartRecording();
  m_race.RaceTime = 7.0f;
  m_replay->StartPlayback();
  m_replay->BeginPlayback();
  m_replay->Step();
  EXPECT_EQ(m_race.RaceTime, 7.0f) << "nothing recorded: the clock is left as it is";
}

TEST_F(ReplayModeTest, SeekingToAKeyFrameGoesToTheKeyFrameAtOrBefore) {
  Make(false, false);
  Record(100);
  m_replay->StartPlayback();
  // Each pair is the frame sought and the frame reached, 1 + 30 * ((f - 1) / 30) in whole numbers:
  // 45 gives 1 + 30 * 1 = 31, while 30 gives 1 + 30 * 0 = 1.
  const KIV::uint32 cases[][2] = {{1, 1}, {45, 31}, {31, 31}, {30, 1}, {61, 61}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    m_replay->SeekToKeyFrame(c[0]);
    EXPECT_EQ(Main().GetCurrentFrame(), c[1]);
  }
}

TEST_F(ReplayModeTest, ResimulationRecordsFromTheKeyFrameToTheNextAndStepsTheRace) {
  Make(false, true);
  Record(100);
  Replay::ReplayController* front = m_replay->GetFrontRewindController();
  ASSERT_TRUE(front->IsReady());
  // Only the difference counts: going from key frame 31 to key frame 61 takes 30 race steps.
  const KIV::int32 steps = m_race.ActualFrameCount;
  EXPECT_EQ(m_replay->Resimulate(front, 45), 31u);
  EXPECT_EQ(front->GetFirstFrame(), 31u);
  EXPECT_EQ(front->GetLastFrame(), 61u) << "the end moves up to the next key frame";
  EXPECT_EQ(front->GetCurrentFrame(), 61u);
  EXPECT_EQ(m_race.ActualFrameCount - steps, 30);
  EXPECT_EQ(m_replay->Resimulate(front, 1), 1u) << "frame 1 has no key frame before it";
}

TEST_F(ReplayModeTest, TheDisplayBlendWaitsForMoreThan300InterpolatedFrames) {
  Make(false, false);
  Record(400);
  m_replay->StartPlayback();
  m_replay->BeginPlayback();
  PoseReplay& interpolated = PoseOf(*m_replay->GetInterpolationController());
  // One displayed frame: the step plays a frame, then the interpolation controller records the
  // pose that results.
  auto frame = [&] {
    m_replay->Step();
    m_replay->RecordInterpolationFrame();
  };
  for (int i = 0; i < 5; ++i) frame();
  // Rules out missing alignment as the reason why the first blend does nothing, which leaves the
  // frame count.
  ASSERT_TRUE(m_replay->IsAligned());
  EXPECT_LE(m_replay->GetInterpolationController()->GetLastFrame(), 300u);
  m_replay->Interpolate(0.5f);
  EXPECT_EQ(interpolated.m_blends, 0);
  // Together with the first five this makes about 305 interpolated frames, just over the limit and
  // still inside the 400 recorded.
  for (int i = 0; i < 300; ++i) frame();
  EXPECT_GT(m_replay->GetInterpolationController()->GetLastFrame(), 300u);
  m_replay->Interpolate(0.5f);
  EXPECT_EQ(interpolated.m_blends, 1);
}

TEST_F(ReplayModeTest, PlayingBackwardInMemoryStepsThroughEveryFrameToTheStart) {
  Make(false, true);
  Record(200);
  m_replay->StartPlayback();
  // Comes between StartPlayback and BeginPlayback. The rewind mode has not been stepped in this
  // test, so it has no frames of its own to add.
  m_replay->TakeOverRecordings(m_rewind.get());
  m_replay->BeginPlayback();
  for (int i = 0; i < 150; ++i) m_replay->Step();
  m_replay->PlayBackward();
  // The largest value, so the first step's counter always replaces it.
  KIV::uint32 earliest = ~0u;
  // The bound ends the loop even if the start is never reached. About 150 backward steps should
  // do.
  for (int i = 0; i < 400 && m_replay->IsPlayingBackward(); ++i) {
    m_replay->Step();
    earliest = std::min(earliest, PoseOf(Main()).m_live.counter);
    // Turning forward at the start is also what ends the loop, since IsPlayingBackward then turns
    // false.
    if (!m_replay->HasEarlierFrames()) m_replay->PlayForward();
  }
  EXPECT_LE(earliest, 2u);
}

class StreamedReplayModeTest : public ReplayModeTest {
 protected:
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    ASSERT_NE(KIV::g_pPCFileSystem, nullptr);
    // The process id keeps test runs in parallel processes out of each other's folder.
    m_cache = fs::temp_directory_path() / ("zeph_replay_mode_" + std::to_string(::getpid()));
    fs::create_directories(m_cache);
    ASSERT_TRUE(KIV::g_pPCFileSystem->MapDrive("cache:\\", m_cache.string().c_str()));
  }
  void TearDown() override {
    // The modes go first, while the cache drive is still mapped. Only then is the drive unmapped
    // and its folder removed.
    ReplayModeTest::TearDown();
    KIV::g_pPCFileSystem->UnmapDrive("cache:\\");
    std::error_code ec;
    // The overload with an error code doesn't throw, so a failed removal can't break the teardown.
    fs::remove_all(m_cache, ec);
  }
  fs::path m_cache;
};

TEST_F(StreamedReplayModeTest, StreamedPlaybackSwitchesTheStreamToFrameOneFirst) {
  // The main buffer keeps the last 60 frames: frame 1 is only in the stream file.
  Make(true, true, 60);
  Record(200);
  // Makes sure the test has a point: if frame 1 were still in memory, the stream would not be
  // needed.
  EXPECT_GT(Main().GetElements()[0]->GetFirst(), 1u);
  EXPECT_EQ(m_replay->SaveStreamState(), 0);
  PoseReplay& pose = PoseOf(Main());
  // Recording left the live pose at 200. Setting it to 0 means that the 1 expected below can only
  // come from playback.
  pose.ShowFrame(0);
  m_replay->StartPlayback();
  m_replay->BeginPlayback();
  EXPECT_EQ(Main().GetCurrentFrame(), 1u);
  m_replay->Step();
  EXPECT_EQ(pose.m_live.counter, 1u) << "frame 1 comes back from the stream";
  for (int i = 0; i < 150; ++i) m_replay->Step();
  // The first step showed frame 1, and 150 more make 151. A skipped or repeated frame would give
  // another number.
  EXPECT_EQ(pose.m_live.counter, 151u);
}

// ---- the rewind -------------------------------------------------------------------------------

class RewindModeTest : public ReplayModeTest {
 protected:
  void SetUp() override {
    Make(false, true);
    m_rewind->Restart();
    // The replay mode is never started in these tests, so the bit is set here. Without it the
    // rewind's Step records nothing.
    m_word |= kReplayRecording;
  }
  // The rewind records frames from..to, its pose naming each frame.
  void RecordRewind(KIV::uint32 from, KIV::uint32 to) {
    // Lets the buffer begin after frame 1. The key frames keep to the grid 1, 31, 61, so a buffer
    // from 40 has its first one at 61.
    if (from > 1) Controller().RestartAt(from);
    for (KIV::uint32 f = from; f <= to; ++f) {
      Pose().ShowFrame(f);
      m_rewind->Step(f);
    }
  }
  Replay::ReplayController& Controller() { return *m_rewind->GetController(); }
  PoseReplay& Pose() { return PoseOf(Controller()); }
};

TEST_F(RewindModeTest, ARewindByFramesStartsAtTheKeyFrameMovedBackWithinTheBuffer) {
  struct Case {
    KIV::uint32 frame, start;
  };
  // A request for 100 frames comes down to 90, three whole key frame intervals. From 500 the key
  // frame is 481, and 90 back is 391. From 50 it is 31, and 90 back would fall before the buffer,
  // so the start is held at 1.
  const Case cases[] = {{500, 391}, {50, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    m_rewind->Restart();
    RecordRewind(1, c.frame - 1);
    m_rewind->RequestRewindBy(100);
    EXPECT_EQ(m_rewind->GetRewindOffset(), 90u);
    EXPECT_TRUE(m_rewind->Step(c.frame));
    EXPECT_EQ(Pose().m_live.counter, c.start) << "the rewind shows its start frame first";
    EXPECT_TRUE(m_race.IsRewinding());
  }
}

TEST_F(RewindModeTest, AChangeOfDirectionNeverRealignsBeforeTheBuffer) {
  struct Case {
    KIV::uint32 first, rewindAt, lo;
  };
  // The lowest frame allowed is the key frame at or before rewindAt: 1 for frame 2, and 61 for
  // frame 70. In the second case the key frame before that, 31, lies outside a buffer that starts
  // at 40.
  const Case cases[] = {{1, 2, 1}, {40, 70, 61}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    m_rewind->Restart();
    RecordRewind(c.first, c.rewindAt + 30);
    m_rewind->RequestRewind();
    m_rewind->Step(c.rewindAt);
    // Several turns in a row before the next step, so that a realignment on each turn would add up
    // and run past the buffer's start.
    m_rewind->PlayBackward();
    m_rewind->PlayForward();
    m_rewind->PlayBackward();
    EXPECT_TRUE(m_rewind->Step(c.rewindAt));
    EXPECT_EQ(Pose().m_live.counter, c.lo);
    // The controller may stand one frame below the buffer's first. Adding 1 on the left avoids
    // subtracting from an unsigned frame number.
    EXPECT_GE(Controller().GetCurrentFrame() + 1, Controller().GetFirstFrame());
  }
}

TEST_F(RewindModeTest, AResumeFromFrame100RecordsAgainFrom91EitherWay) {
  for (bool backward : {true, false}) {
    SCOPED_TRACE(backward);
    m_rewind->Restart();
    RecordRewind(1, 200);
    m_rewind->RequestRewind();
    m_rewind->Step(201);
    // The seek differs by direction, 102 backward and 100 forward, yet both count as a resume from
    // frame 100. The key frame at or before it is 1 + 30 * 3 = 91.
    Controller().Seek(backward ? 102 : 100);
    if (backward) m_rewind->PlayBackward();
    // The request alone changes nothing yet. The next Step carries it out and returns false, as
    // the rewind is then over.
    m_rewind->RequestResume();
    EXPECT_FALSE(m_rewind->Step(201));
    EXPECT_FALSE(m_rewind->IsRewinding());
    EXPECT_FALSE(m_race.IsRewinding());
    ASSERT_TRUE(m_rewind->IsResumed());
    EXPECT_EQ(m_rewind->GetCurrentFrame() - 1, 91u) << "recording resumed at 91";
    EXPECT_EQ(Controller().GetLastFrame(), 91u) << "the frames after it are gone";
    // No bit other than the recording one may be left in the shared word.
    EXPECT_EQ(m_word & ~unsigned(kReplayRecording), 0u);
  }
}

TEST_F(RewindModeTest, ThePositionCountsFromTheBufferStartAndStopsAtZeroBelowIt) {
  RecordRewind(40, 100);
  m_rewind->RequestRewind();
  m_rewind->Step(101);
  Controller().Seek(70);
  // Frame 70 less the buffer's first frame, 40.
  EXPECT_EQ(m_rewind->GetRewindPosition(), 30u);
  // Backward play steps the controller down to one frame below the buffer's first.
  m_rewind->PlayBackward();
  for (int i = 0; i < 100; ++i) {
    m_rewind->Step(101);
    // Checked at each step because 39 - 40 would wrap round to a huge unsigned number, which this
    // comparison would catch.
    ASSERT_LE(m_rewind->GetRewindPosition(), m_rewind->GetBufferedFrames()) << "step " << i;
  }
  // Confirms that the loop did reach the frame below the buffer, without which the zero below
  // would prove little.
  ASSERT_LT(Controller().GetCurrentFrame(), Controller().GetFirstFrame());
  EXPECT_EQ(m_rewind->GetRewindPosition(), 0u);
}

TEST_F(RewindModeTest, RequestsWhileRewindingAreIgnoredAndAutomaticRewindsAreNotCounted) {
  RecordRewind(1, 100);
  m_rewind->RequestRewindBy(60);
  // RequestRewindBy makes the rewind an automatic one, so the count stays at 0.
  m_rewind->CountRewind();
  EXPECT_EQ(m_rewind->GetRewindCount(), 0u);
  m_rewind->Step(101);
  m_rewind->RequestRewindBy(30);
  EXPECT_EQ(m_rewind->GetRewindOffset(), 60u) << "ignored while rewinding";
  // The automatic rewind plays back to the present and resumes by itself.
  for (int i = 0; i < 200 && m_rewind->IsRewinding(); ++i) m_rewind->Step(101);
  EXPECT_FALSE(m_rewind->IsRewinding());
  EXPECT_FALSE(m_rewind->IsResumed()) << "an automatic rewind cuts nothing";
  EXPECT_EQ(Controller().GetLastFrame(), 100u);
  // A plain request has no offset, so it begins at the last recorded frame, 100, and not at the
  // place the automatic rewind started from.
  m_rewind->RequestRewind();
  m_rewind->Step(101);
  EXPECT_EQ(Pose().m_live.counter, 100u) << "after an automatic rewind the next starts at the buffer's end";
}

TEST_F(RewindModeTest, OnlyAStepThatRecordedOffersItsController) {
  // The replay may copy the rewind's samples only in a step in which the rewind recorded the live
  // state: never while it rewinds, after the step that ended a rewind by itself or while the race is
  // not recorded.
  RecordRewind(1, 100);
  // The last step recorded frame 100, so the controller is on offer.
  EXPECT_EQ(m_rewind->GetRecordedThisStep(), &Controller());
  m_rewind->RequestRewindBy(60);
  EXPECT_TRUE(m_rewind->Step(101));
  EXPECT_EQ(m_rewind->GetRecordedThisStep(), nullptr) << "rewinding";
  for (int i = 0; i < 200 && m_rewind->IsRewinding(); ++i) m_rewind->Step(101);
  ASSERT_FALSE(m_rewind->IsRewinding());
  EXPECT_EQ(m_rewind->GetRecordedThisStep(), nullptr) << "an automatic rewind's last step records nothing";
  m_rewind->Restart();
  RecordRewind(1, 3);
  // With the recording bit cleared, Step returns false just as in a normal recording step, so its
  // result can't tell the two apart. GetRecordedThisStep can.
  m_word &= ~unsigned(kReplayRecording);
  EXPECT_FALSE(m_rewind->Step(4));
  EXPECT_EQ(m_rewind->GetRecordedThisStep(), nullptr) << "the race is not recorded";
}

}  // namespace replay_mode_tests
