// The replay of a 22-rider quick race on the sample track, under the race's VCR step controller at a
// fixed step: nothing is recorded before or during the lights; a rewind during the race scrubs both
// ways and the race resumes with every rider where the rewind buffer had him; the settings' stop
// condition ends the recording streamed to "cache:\\replay.bin"; played back, every rider stands
// exactly where the live race had him at every sample frame, and stepping backward reaches frame 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "gamelib/elements/RaceStepController.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/Singleton.h"
#include "kiv/files/PCFileSystem.h"
#include "net/BitStream.h"
#include "replay/RaceRecordables.h"
#include "replay/ReplayController.h"
#include "replay/ReplayElement.h"
#include "replay/ReplayModeLogic.h"
#include "replay/RewindModeLogic.h"
#include "replay/VehicleReplay.h"
#include "tests/startup/tests/AIRaceFixture.h"

namespace replay_startup {

namespace fs = std::filesystem;
using ai_race::kRiders;
using ai_race::kStep;
using Positions = std::vector<KIV::GVector3>;

Positions RiderPositions(CZL_BaseVehicleManager& vehicles) {
  Positions out;
  for (int i = 0; i < vehicles.GetVehicleCount(); ++i) {
    const CZL_PhysicsComponent* bike = vehicles.GetItem(i)->GetPhysicsComponent();
    out.push_back(bike != nullptr ? bike->m_reference.m_position : KIV::GVector3{});
  }
  return out;
}

// What a compressed sample keeps of a position: each coordinate quantised to 16 bits over the track's
// range and read back.
Positions Quantised(const Positions& in) {
  Positions out;
  for (const KIV::GVector3& p : in) {
    NET::BitStream s;
    s.WriteQuantizedFloat(p.x, -4000.0f, 4000.0f, 16);
    s.WriteQuantizedFloat(p.y, -500.0f, 500.0f, 16);
    s.WriteQuantizedFloat(p.z, -4000.0f, 4000.0f, 16);
    NET::BitStream r = NET::BitStream::BitStreamOnBuffer(s.GetData(), s.GetByteLength());
    KIV::GVector3 q;
    q.x = r.ReadQuantizedFloat(-4000.0f, 4000.0f, 16);
    q.y = r.ReadQuantizedFloat(-500.0f, 500.0f, 16);
    q.z = r.ReadQuantizedFloat(-4000.0f, 4000.0f, 16);
    out.push_back(q);
  }
  return out;
}

// Bit for bit.
bool SamePositions(const Positions& a, const Positions& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::memcmp(&a[i].x, &b[i].x, 3 * sizeof(float)) != 0) return false;
  }
  return true;
}

class ReplayRaceTest : public ai_race::AIRaceFixture {
 protected:
  void SetUp() override {
    AIRaceFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_cache = fs::temp_directory_path() / ("zeph_replay_" + std::to_string(::getpid()));
    fs::create_directories(m_cache);
    ASSERT_TRUE(KIV::g_pPCFileSystem->MapDrive("cache:\\", m_cache.string().c_str()));
  }
  void TearDown() override {
    if (KIV::g_pPCFileSystem != nullptr) KIV::g_pPCFileSystem->UnmapDrive("cache:\\");
    std::error_code ec;
    fs::remove_all(m_cache, ec);
    AIRaceFixture::TearDown();
  }
  fs::path m_cache;
};

// The sample settings record the riders compressed; the raw form (the same settings with compression
// off) plays every rider back exactly where the live race had him.
class ReplayRaceFormTest : public ReplayRaceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReplayRaceFormTest, ARecordedRaceRewindsResumesAndPlaysBackWhereEveryRiderWas) {
  const bool raw = GetParam();
  std::vector<racetest::Rider> riders(kRiders, racetest::Rider{CVehicleCfg::kFlagAI});
  riders[0] = {CVehicleCfg::kFlagHuman, 0};
  CAbsRaceSettings* settings = racetest::MakeSettings(riders);
  for (int i = 0; i < kRiders; ++i) {
    settings->Partecipant[i]->Vehicle = CObjectId("MX250");
    settings->Partecipant[i]->PhysicsVehicleProperties = CObjectId("MX250");
  }
  settings->Track = CObjectId("SampleTrack");
  settings->GameMode = CObjectId("QuickRace");
  settings->Category = CObjectId("MX2");
  settings->UseLowFreqWorld = false;
  racetest::AddLapSession(*settings, 3);
  racetest::LoadedRaceConfigs configs;
  {
    CRace race;
    race.MakeCurrent();
    ASSERT_TRUE(race.Init(settings, nullptr));
    CZL_BaseVehicleManager& vehicles = *race.GetVehicleManager();
    ASSERT_EQ(vehicles.GetVehicleCount(), kRiders);
    for (int i = 0; i < kRiders; ++i) vehicles.GetItem(i)->AttachComponents();
    ResourceManagement::SceneFileTable files;
    ASSERT_TRUE(files.AddLabel("BufFile", "buf"));
    ASSERT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);

    VCRStepController vcr(&race);
    ReplayModeLogic* replay = vcr.GetReplayMode();
    RewindModeLogic* rewind = vcr.GetRewindMode();
    ASSERT_NE(replay, nullptr) << "the sample replay settings make the replay mode";
    ASSERT_NE(rewind, nullptr);
    ASSERT_NE(replay->GetMainController(), nullptr);
    ASSERT_NE(rewind->GetController(), nullptr);
    ASSERT_FALSE(replay->GetMainController()->GetElements().IsEmpty());
    auto* riders = dynamic_cast<Replay::BaseVehicleManagerReplay*>(replay->GetMainController()->GetElements()[0]->GetRecordable());
    ASSERT_NE(riders, nullptr);
    EXPECT_TRUE(riders->PositionOnly);
    EXPECT_TRUE(riders->UseCompression);
    if (raw) riders->UseCompression = false;

    race.Start("SampleTrack", true);
    race.ResetStateMachine();
    for (int i = 0; i < kRiders; ++i) {
      if (!vehicles.GetItem(i)->GetConfig()->IsLocalHuman()) continue;
      auto* human = dynamic_cast<CZL_AIComponent*>(vehicles.GetItem(i)->GetAIComponent());
      ASSERT_NE(human, nullptr);
      human->TakeOverByAI();
      human->ResumeDriving();
    }

    // Where every rider stood when the replay took frame f (the state a sample of frame f holds).
    std::map<KIV::uint32, Positions> live;
    auto frame = [&]() {
      if ((vcr.GetModeWord() & kReplayRecording) != 0) live[replay->GetMainController()->GetCurrentFrame()] = RiderPositions(vehicles);
      race.Update(kStep, kStep, 0.0f);
      bool complete = true;
      vcr.DoStep(&complete);
    };

    // The lights: nothing recorded.
    int lightFrames = 0;
    while (race.IsInStartSequence() && lightFrames < 1200) {
      frame();
      ++lightFrames;
    }
    ASSERT_LT(lightFrames, 1200) << "the race starts";
    EXPECT_EQ(replay->GetMainController()->GetLastFrame(), 0u) << "no replay frame before or during the lights";
    EXPECT_EQ(rewind->GetController()->GetLastFrame(), 0u) << "no rewind frame before or during the lights";
    EXPECT_TRUE(vcr.IsRecording());
    EXPECT_TRUE(replay->GetMainController()->IsReady()) << "the stream file is open for the recording";

    for (int f = 0; f < 300; ++f) frame();
    const KIV::uint32 before = replay->GetMainController()->GetLastFrame();
    EXPECT_GE(before, 299u);
    EXPECT_EQ(rewind->GetController()->GetLastFrame(), before) << "the rewind keeps the same frames";

    // A rewind: back for 90 frames, forward for 30, resume.
    rewind->RequestRewind();
    frame();
    EXPECT_TRUE(rewind->IsRewinding());
    EXPECT_TRUE(race.IsRewinding());
    rewind->PlayBackward();
    KIV::uint32 lowest = rewind->GetCurrentFrame();
    for (int f = 0; f < 90; ++f) {
      frame();
      lowest = std::min(lowest, rewind->GetCurrentFrame());
    }
    EXPECT_LT(lowest, before - 80) << "scrubbing backward";
    const KIV::uint32 scrubbed = rewind->GetCurrentFrame();
    rewind->PlayForward();
    for (int f = 0; f < 30; ++f) frame();
    EXPECT_GT(rewind->GetCurrentFrame(), scrubbed + 20) << "scrubbing forward";
    EXPECT_EQ(replay->GetMainController()->GetLastFrame(), before) << "the replay stands still while rewinding";
    rewind->RequestResume();
    // The resume, as the step controller's frame begins it: the race is where the buffer had it.
    rewind->Step(replay->GetCurrentFrame());
    ASSERT_FALSE(rewind->IsRewinding());
    ASSERT_TRUE(rewind->IsResumed());
    // The frame resumed at was recorded again as the race now stands.
    const KIV::uint32 resumedAt = rewind->GetCurrentFrame() - 1;
    ASSERT_TRUE(live.count(resumedAt));
    EXPECT_TRUE(SamePositions(RiderPositions(vehicles), live[resumedAt])) << "every rider at the recorded full state";
    EXPECT_FALSE(race.IsRewinding());
    frame();
    EXPECT_FALSE(rewind->IsResumed());
    EXPECT_LT(replay->GetMainController()->GetLastFrame(), before) << "the replay is cut back to the rewind's frame";
    // (The resume above ran outside a frame, so the rewind has one frame more than in the game.)
    EXPECT_LE(replay->GetMainController()->GetLastFrame(), resumedAt + 1);

    for (int f = 0; f < 150; ++f) frame();
    // The race reaches the settings' stop condition.
    EventRegistry::GetInstance()->RaiseEvent("Race/FSM/StateChanged/Finished", nullptr, nullptr);
    EXPECT_FALSE(vcr.IsRecording()) << "recording ended at the stop condition";
    const KIV::uint32 last = replay->GetLastFrame();
    frame();
    EXPECT_EQ(replay->GetLastFrame(), last);
    EXPECT_TRUE(fs::exists(m_cache / "replay.bin"));

    // Played back: every sample frame of the riders' element puts every rider where he was.
    vcr.StartReplay(1, false);
    EXPECT_TRUE(race.Replay);
    Replay::ReplayController& main = *replay->GetMainController();
    int checked = 0, mismatched = 0;
    for (int f = 0; f < static_cast<int>(last) + 10 && replay->HasMoreFrames(); ++f) {
      replay->Step();
      const KIV::uint32 played = main.GetCurrentFrame() - 1;
      if (played % 2 == 1 && live.count(played)) {
        ++checked;
        const Positions expected = raw ? live[played] : Quantised(live[played]);
        // A highlight's full sample of the same frame puts the riders at their exact places.
        const Positions now = RiderPositions(vehicles);
        if (!SamePositions(now, expected) && !SamePositions(now, live[played])) ++mismatched;
      }
      race.RunScheduledFrame();
      replay->RecordInterpolationFrame();
    }
    EXPECT_GT(checked, 150);
    EXPECT_EQ(mismatched, 0) << "of " << checked << " sample frames";
    EXPECT_FALSE(replay->HasMoreFrames());

    // Backward to the first frame.
    replay->PlayBackward();
    KIV::uint32 earliest = replay->GetCurrentFrame();
    for (int f = 0; f < static_cast<int>(last) + 10; ++f) {
      bool complete = true;
      vcr.DoStep(&complete);
      earliest = std::min(earliest, replay->GetCurrentFrame());
      if (!replay->IsPlayingBackward()) break;
    }
    EXPECT_LE(earliest, 2u) << "stepping backward reaches the start";
  }
  racetest::DeleteSettings(settings);
}

INSTANTIATE_TEST_SUITE_P(Forms, ReplayRaceFormTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Raw" : "Compressed"; });

}  // namespace replay_startup
