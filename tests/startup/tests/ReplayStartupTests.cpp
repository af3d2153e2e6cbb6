// The replay of a 22-rider quick race on the sample track, under the race's VCR step controller at a
// fixed step: nothing is recorded before or during the lights; a rewind during the race scrubs both
// ways and the race resumes with every rider where the rewind buffer had him; the settings' stop
// condition ends the recording streamed to "cache:\\replay.bin"; played back, every rider stands
// exactly where the live race had him at every sample frame, and stepping backward reaches frame 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "gamelib/elements/RaceFsm.h"
#include "gamelib/elements/RaceStepController.h"
#include "gamelib/play/HighlightsManager.h"
#include "gamelib/play/PlayManager.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/Singleton.h"
#include "kiv/files/PCFileSystem.h"
#include "net/BitStream.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/reflection/VehicleObservers.h"
#include "replay/RaceRecordables.h"
#include "replay/ReplayController.h"
#include "replay/ReplayElement.h"
#include "replay/ReplayModeLogic.h"
#include "modules/replay/ReplayModules.h"
#include "replay/RewindModeLogic.h"
#include "replay/VehicleReplay.h"
#include "tests/startup/tests/AIRaceFixture.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/damage/DamageablePart.h"

namespace replay_startup {

namespace fs = std::filesystem;
using ai_race::kRiders;
using ai_race::kStep;
using Positions = std::vector<KIV::GVector3>;

int ReplayedRiders(CZL_BaseVehicleManager& vehicles) {
  int count = 0;
  for (CZL_BaseVehicle* vehicle : vehicles.GetVehicles()) {
    const CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent();
    if (physics != nullptr && (physics->m_uiFlags & CZL_PhysicsComponent::kFlagReplayed) != 0) ++count;
  }
  return count;
}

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

// The race machine's announcement of its change to "Finished" (the shipped replay settings' stop
// condition), without the finished state's own elements running.
void AnnounceFinished() {
  RaceFsm::RaceFsmEventParams params;
  params.newState = CObjectId("Finished");
  params.prevState = CObjectId("Game");
  EventRegistry::GetInstance()->RaiseEvent("Race/FSM/StateChanged", RaceFsm::RaceFsmEventParams::GetMetadata(), &params);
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

// The sample track's 22-rider quick race under a VCR step controller: body(race, vehicles, vcr) once
// the vehicles are made, before the race starts (body starts it with StartRace).
void RunSampleRace(const std::function<void(CRace&, CZL_BaseVehicleManager&, VCRStepController&)>& body) {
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
    EXPECT_TRUE(race.Init(settings, nullptr));
    CZL_BaseVehicleManager& vehicles = *race.GetVehicleManager();
    EXPECT_EQ(vehicles.GetVehicleCount(), kRiders);
    if (vehicles.GetVehicleCount() != kRiders) return;
    for (int i = 0; i < kRiders; ++i) vehicles.GetItem(i)->AttachComponents();
    ResourceManagement::SceneFileTable files;
    EXPECT_TRUE(files.AddLabel("BufFile", "buf"));
    EXPECT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);

    VCRStepController vcr(&race);
    body(race, vehicles, vcr);
  }
  racetest::DeleteSettings(settings);
}

// The start lights, the riders' AI taking over the human.
void StartRace(CRace& race, CZL_BaseVehicleManager& vehicles) {
  race.Start("SampleTrack", true);
  race.ResetStateMachine();
  for (int i = 0; i < kRiders; ++i) {
    if (!vehicles.GetItem(i)->GetConfig()->IsLocalHuman()) continue;
    auto* human = dynamic_cast<CZL_AIComponent*>(vehicles.GetItem(i)->GetAIComponent());
    if (human == nullptr) continue;
    human->TakeOverByAI();
    human->ResumeDriving();
  }

}

// The sample settings record the riders compressed; the raw form (the same settings with compression
// off) plays every rider back exactly where the live race had him.
class ReplayRaceFormTest : public ReplayRaceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReplayRaceFormTest, ARecordedRaceRewindsResumesAndPlaysBackWhereEveryRiderWas) {
  const bool raw = GetParam();
  RunSampleRace([&](CRace& race, CZL_BaseVehicleManager& vehicles, VCRStepController& vcr) {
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

    StartRace(race, vehicles);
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
    AnnounceFinished();
    EXPECT_FALSE(vcr.IsRecording()) << "recording ended at the stop condition";
    const KIV::uint32 last = replay->GetLastFrame();
    frame();
    EXPECT_EQ(replay->GetLastFrame(), last);
    EXPECT_TRUE(fs::exists(m_cache / "replay.bin"));

    // Played back: every sample frame of the riders' element puts every rider where he was.
    vcr.StartReplay(1, false);
    EXPECT_TRUE(race.Replay);
    EXPECT_EQ(ReplayedRiders(vehicles), kRiders) << "every rider is marked as replayed";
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

    // The highlights the race's detectors stored play as a reel: each clip jumps the replay to its
    // marker, where the highlight's full sample puts every rider where he was.
    CZL_PlayManager* play = CZL_PlayManager::OfRace(race);
    ASSERT_NE(play, nullptr);
    HighlightsManager& highlights = play->GetHighlights();
    EXPECT_EQ(highlights.GetReplaySource(), replay);
    ASSERT_GT(highlights.GetEventCount(), 0) << "the detectors stored highlights";
    vcr.StartReplay(2, false);
    highlights.StartPlayback(vehicles.GetVehicles());
    const KIV::int32 marker = highlights.GetEvent(0)->MarkerId;
    EXPECT_GT(marker, 0);
    // A paused replay shows the frame sought by playing it: the controller stands one past it.
    EXPECT_GE(main.GetCurrentFrame(), static_cast<KIV::uint32>(marker)) << "the reel's first clip";
    EXPECT_LE(main.GetCurrentFrame(), static_cast<KIV::uint32>(marker) + 1) << "the reel's first clip";

    // Restarted, the race records again and no rider is replayed any more.
    race.Restart(true);
    EXPECT_FALSE(race.Replay);
    EXPECT_EQ(ReplayedRiders(vehicles), 0);
  });
}


// A replay shows the bikes as they were recorded, damage included, but the race's bikes come back
// from it as the race left them: the player's bent fork is bent again after a replay watched from
// the start (when it was straight), and still bent when the race starts over. (The startup race has
// no graphic bikes to size damage zones from, so the fork is bent by name, as a stored damage is.)
// The replay's start shows the fork straight in any race, also one whose highlights hold no sample
// of its first seconds (here they are released): it used to show the live bent fork there.
TEST_F(ReplayRaceTest, ABikeDamagedInTheRaceIsDamagedAgainOnceItsReplayIsLeft) {
  RunSampleRace([&](CRace& race, CZL_BaseVehicleManager& vehicles, VCRStepController& vcr) {
    ReplayModeLogic* replay = vcr.GetReplayMode();
    ASSERT_NE(replay, nullptr);
    auto* damage = dynamic_cast<DamageComponent*>(vehicles.GetItem(0)->GetDamageComponent());
    ASSERT_NE(damage, nullptr) << "the player's bike carries the damage model";
    StartRace(race, vehicles);
    auto frame = [&]() {
      race.Update(kStep, kStep, 0.0f);
      bool complete = true;
      vcr.DoStep(&complete);
    };
    for (int f = 0; f < 1200 && race.IsInStartSequence(); ++f) frame();
    ASSERT_FALSE(race.IsInStartSequence());
    // The race's start read the damage settings into the bike's parts.
    DamageablePart* fork = damage->FindPart(CObjectId("Front Fork"));
    ASSERT_NE(fork, nullptr);
    for (int f = 0; f < 120; ++f) frame();
    EXPECT_FLOAT_EQ(fork->GetDamage(), 0.0f);
    damage->SetPartDamage(CObjectId("Front Fork"), 0.4f, false);
    for (int f = 0; f < 240; ++f) frame();
    ASSERT_FLOAT_EQ(fork->GetDamage(), 0.4f);
    ASSERT_TRUE(damage->IsDamaged(0.0f));
    HighlightsManager& highlights = CZL_PlayManager::OfRace(race)->GetHighlights();
    for (int i = 0; i < highlights.GetEventCount(); ++i) {
      replay->ReleaseHighlight(static_cast<KIV::uint32>(highlights.GetEvent(static_cast<unsigned>(i))->MarkerId));
    }
    AnnounceFinished();
    frame();

    // Without a replay, leaving one changes nothing.
    vcr.LeaveReplay();
    EXPECT_FALSE(vcr.HoldsLiveDamage());
    EXPECT_FLOAT_EQ(fork->GetDamage(), 0.4f);

    vcr.StartReplay(1, false);
    EXPECT_TRUE(vcr.HoldsLiveDamage());
    float lowestShown = 1.0f;
    for (int f = 0; f < 90; ++f) {
      frame();
      lowestShown = std::min(lowestShown, fork->GetDamage());
    }
    EXPECT_TRUE(vcr.IsPlayingBack());
    // The replay's first seconds show the fork as it was then.
    EXPECT_FLOAT_EQ(lowestShown, 0.0f) << "the replay shows the recorded damage";

    vcr.LeaveReplay();
    EXPECT_FALSE(vcr.IsPlayingBack());
    EXPECT_FALSE(vcr.HoldsLiveDamage());
    EXPECT_FLOAT_EQ(fork->GetDamage(), 0.4f) << "the race's bike is bent again";
    EXPECT_TRUE(damage->IsDamaged(0.0f));
    for (int f = 0; f < 30; ++f) frame();
    EXPECT_FLOAT_EQ(fork->GetDamage(), 0.4f) << "the left replay shows nothing more";

    // Watched again and the race restarted from it: the restart goes on with the live bike.
    vcr.StartReplay(1, false);
    for (int f = 0; f < 60; ++f) frame();
    race.Restart(true);
    EXPECT_FALSE(vcr.HoldsLiveDamage());
    EXPECT_FLOAT_EQ(fork->GetDamage(), 0.4f);
  });
}

// The replay shows the race's clock and every rider's laps and times as they were recorded, but the
// race comes back from it as it left it: what reads them after the replay (the session's end, the
// statistics) read the replay's frame (a player who had finished showed lap 0, not finished).
TEST_F(ReplayRaceTest, TheRaceComesBackFromItsReplayWithItsOwnClockLapsAndTimes) {
  RunSampleRace([&](CRace& race, CZL_BaseVehicleManager& vehicles, VCRStepController& vcr) {
    StartRace(race, vehicles);
    auto frame = [&]() {
      race.Update(kStep, kStep, 0.0f);
      bool complete = true;
      vcr.DoStep(&complete);
    };
    for (int f = 0; f < 1200 && race.IsInStartSequence(); ++f) frame();
    ASSERT_FALSE(race.IsInStartSequence());
    for (int f = 0; f < 900; ++f) frame();
    AnnounceFinished();
    frame();
    struct Timing {
      float raceTime, lapTime;
      int lap;
      bool finish;
    };
    const auto timings = [&]() {
      std::vector<Timing> all;
      for (int i = 0; i < kRiders; ++i) {
        const CAbsVehicleResults* r = race.GetVehicleData(i)->Results;
        all.push_back({r->fRaceTime, r->fLapTime, r->iLap, r->bFinish});
      }
      return all;
    };
    const float raceTime = race.RaceTime;
    const std::vector<Timing> before = timings();
    ASSERT_GT(before[0].raceTime, 10.0f);

    vcr.StartReplay(1, false);
    for (int f = 0; f < 120; ++f) frame();
    ASSERT_TRUE(vcr.IsPlayingBack());
    EXPECT_LT(race.RaceTime, raceTime - 5.0f) << "the replay shows its own frame's clock";
    EXPECT_LT(race.GetVehicleData(0)->Results->fRaceTime, before[0].raceTime - 5.0f);

    vcr.LeaveReplay();
    EXPECT_FLOAT_EQ(race.RaceTime, raceTime);
    const std::vector<Timing> after = timings();
    for (int i = 0; i < kRiders; ++i) {
      SCOPED_TRACE("rider " + std::to_string(i));
      EXPECT_FLOAT_EQ(after[i].raceTime, before[i].raceTime);
      EXPECT_FLOAT_EQ(after[i].lapTime, before[i].lapTime);
      EXPECT_EQ(after[i].lap, before[i].lap);
      EXPECT_EQ(after[i].finish, before[i].finish);
    }
    // Left again, nothing is read back twice; a restart goes on from the race's own start.
    vcr.LeaveReplay();
    EXPECT_FLOAT_EQ(race.RaceTime, raceTime);
    vcr.StartReplay(1, false);
    for (int f = 0; f < 60; ++f) frame();
    race.Restart(true);
    EXPECT_LT(race.RaceTime, 1.0f) << "the restarted race's clock is not the kept one";
  });
}

// A race whose replay file cannot be written (a folder in its place) counts its frames but keeps no
// replay: the replay module reports none to play and does not enter one (the results used to offer
// the frames counted, and "Rec" switched the race to playing back nothing).
TEST_F(ReplayRaceTest, ARaceWhoseReplayFileCannotBeWrittenHasNoReplayToOfferOrEnter) {
  fs::create_directories(m_cache / "replay.bin");
  RunSampleRace([&](CRace& race, CZL_BaseVehicleManager& vehicles, VCRStepController& vcr) {
    ReplayModeLogic* replay = vcr.GetReplayMode();
    ASSERT_NE(replay, nullptr);
    ReplayModule module(&vcr);
    StartRace(race, vehicles);
    auto frame = [&]() {
      race.Update(kStep, kStep, 0.0f);
      bool complete = true;
      vcr.DoStep(&complete);
    };
    for (int f = 0; f < 1200 && race.IsInStartSequence(); ++f) frame();
    ASSERT_FALSE(race.IsInStartSequence());
    for (int f = 0; f < 240; ++f) frame();
    AnnounceFinished();
    frame();
    ASSERT_GT(vcr.GetLastFrame(), 200u) << "the race's frames were counted";
    EXPECT_FALSE(module.IsReady()) << "nothing was kept to play";
    EXPECT_EQ(module.GetFrameCount(), 0u) << "no replay is reported";
    module.EnterReplay();
    EXPECT_FALSE(vcr.IsPlayingBack());
    EXPECT_FALSE(race.Replay) << "the race is not switched to a replay";
  });
}

// Every contact of one bike's body with another bike's, at the frame the replay's main controller
// stands at (recording or playing).
class BikeContacts : public Physics::VehicleCollisionsObserver {
 public:
  struct Contact {
    KIV::uint32 frame;
    int bike, other;
    float impulse;
  };
  BikeContacts(CZL_BaseVehicleManager& vehicles, int bike, const Replay::ReplayController& main,
               std::vector<Contact>& out)
      : m_vehicles(vehicles), m_bike(bike), m_main(main), m_out(out) {
    vehicles.GetItem(bike)->GetPhysicsComponent()->SubscribeObjectObserver(m_subscription);
  }
  void OnCollision(const Physics::CollisionInfo& collision) override {
    for (int i = 0; i < m_vehicles.GetVehicleCount(); ++i) {
      const CZL_PhysicsComponent* other = m_vehicles.GetItem(i)->GetPhysicsComponent();
      if (i == m_bike || other == nullptr || other->GetPhysicsObject() != collision.otherObject) continue;
      m_out.push_back({m_main.GetCurrentFrame(), m_bike, i, collision.impulse});
    }
  }

 private:
  CZL_BaseVehicleManager& m_vehicles;
  const int m_bike;
  const Replay::ReplayController& m_main;
  std::vector<Contact>& m_out;
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_subscription{this};
};

float HorizontalDistance(const KIV::GVector3& a, const KIV::GVector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The nearest other bike's distance from one.
float NearestOther(CZL_BaseVehicleManager& vehicles, int bike) {
  const KIV::GVector3 here = vehicles.GetItem(bike)->GetPhysicsComponent()->m_reference.m_position;
  float nearest = 1e9f;
  for (int i = 0; i < vehicles.GetVehicleCount(); ++i) {
    if (i != bike) nearest = std::min(nearest, HorizontalDistance(here, vehicles.GetItem(i)->GetPhysicsComponent()->m_reference.m_position));
  }
  return nearest;
}

// A rider put back on the track collides with no other bike until the space around him is free: put
// back at rest in the thick of the field, one metre inside the border (as his AI's recovery puts
// him), in the line the riders behind him ride, they come by him untouched. The replay puts every bike
// where its record has it: it shows them riding through him, and no contact between bikes that the
// race never had; once it is left every bike meets the others again as the race left it.
TEST_F(ReplayRaceTest, TheFieldRidesThroughARiderPutBackInTheReplayAsInTheRace) {
  RunSampleRace([&](CRace& race, CZL_BaseVehicleManager& vehicles, VCRStepController& vcr) {
    ReplayModeLogic* replay = vcr.GetReplayMode();
    ASSERT_NE(replay, nullptr);
    const Replay::ReplayController& main = *replay->GetMainController();
    std::vector<BikeContacts::Contact> raceContacts, replayContacts;
    std::vector<std::unique_ptr<BikeContacts>> observers;
    auto observe = [&](std::vector<BikeContacts::Contact>& into) {
      observers.clear();
      for (int i = 0; i < kRiders; ++i) observers.push_back(std::make_unique<BikeContacts>(vehicles, i, main, into));
    };
    StartRace(race, vehicles);
    auto frame = [&]() {
      race.Update(kStep, kStep, 0.0f);
      bool complete = true;
      vcr.DoStep(&complete);
    };
    for (int f = 0; f < 1200 && race.IsInStartSequence(); ++f) frame();
    ASSERT_FALSE(race.IsInStartSequence());
    observe(raceContacts);
    for (int f = 0; f < 240; ++f) frame();

    // The rider with the most others about him.
    auto at = [&vehicles](int i) { return vehicles.GetItem(i)->GetPhysicsComponent()->m_reference.m_position; };
    int rider = -1, crowd = -1;
    for (int i = 0; i < kRiders; ++i) {
      int near = 0;
      for (int j = 0; j < kRiders; ++j) near += j != i && HorizontalDistance(at(i), at(j)) < 8.0f;
      if (near > crowd) {
        crowd = near;
        rider = i;
      }
    }
    CZL_PhysicsComponent& bike = *vehicles.GetItem(rider)->GetPhysicsComponent();
    ASSERT_TRUE(bike.CollidesWithVehicles());
    ASSERT_TRUE(bike.RespawnVehicleOnSpline(false, 0, nullptr, nullptr));
    EXPECT_FALSE(bike.CollidesWithVehicles()) << "put back, he collides with no other bike";
    const KIV::uint32 putBack = main.GetCurrentFrame();
    float nearestInRace = 1e9f;
    int frames = 0;
    for (; frames < 1200 && !bike.CollidesWithVehicles(); ++frames) {
      frame();
      nearestInRace = std::min(nearestInRace, NearestOther(vehicles, rider));
    }
    const KIV::uint32 solid = main.GetCurrentFrame();
    ASSERT_LT(frames, 1200) << "the space about him frees";
    // The put-back finds him a place no bike stands on; the riders behind come by him close, as the
    // thick of the field rides (how close is a draw's: through him or alongside).
    EXPECT_LT(nearestInRace, 1.5f) << "the riders behind came by him";
    for (int f = 0; f < 120; ++f) frame();
    AnnounceFinished();
    frame();
    auto his = [&](const BikeContacts::Contact& c) { return (c.bike == rider || c.other == rider) && c.frame >= putBack && c.frame < solid; };
    auto hardest = [](const std::vector<BikeContacts::Contact>& contacts) {
      float most = 0.0f;
      for (const BikeContacts::Contact& c : contacts) most = std::max(most, c.impulse);
      return most;
    };
    EXPECT_EQ(std::count_if(raceContacts.begin(), raceContacts.end(), his), 0) << "no bike touched him while he was untouchable";
    EXPECT_GT(raceContacts.size(), 0u) << "the field's bikes rub in the race";
    std::vector<bool> meets;
    for (int i = 0; i < kRiders; ++i) meets.push_back(vehicles.GetItem(i)->GetPhysicsComponent()->CollidesWithVehicles());

    observe(replayContacts);
    vcr.StartReplay(1, false);
    float nearestInReplay = 1e9f;
    for (int f = 0; f < 4000 && vcr.IsPlayingBack() && !vcr.HasReplayEnded(); ++f) {
      frame();
      const KIV::uint32 played = main.GetCurrentFrame() - 1;
      if (played > putBack && played < solid) nearestInReplay = std::min(nearestInReplay, NearestOther(vehicles, rider));
    }
    EXPECT_GT(main.GetCurrentFrame(), solid + 60) << "the replay plays past the put-back";
    EXPECT_NEAR(nearestInReplay, nearestInRace, 0.1f) << "the replay shows the riders behind coming by him as they did";
    EXPECT_EQ(std::count_if(replayContacts.begin(), replayContacts.end(), his), 0) << "the replay throws no bike into him";
    EXPECT_LE(hardest(replayContacts), hardest(raceContacts)) << "no contact in the replay is harder than the race's hardest";

    vcr.LeaveReplay();
    observers.clear();
    for (int i = 0; i < kRiders; ++i) {
      EXPECT_EQ(vehicles.GetItem(i)->GetPhysicsComponent()->CollidesWithVehicles(), meets[i]) << "rider " << i;
    }
  });
}

// The replay file of a race depends on nothing but the race: two processes write the same bytes. The
// test runs itself twice as a child (ZEPH_REPLAY_DUMP names where the child copies its file).
// The rewind as the in-race page drives it through its module: the speed eases up to full speed
// backward, the riders go back through the buffer, and easing the target to 0 stops the rewind on a
// paused race at the slowest playback speed.
TEST_F(ReplayRaceTest, TheRewindModuleScrubsBackAndComesToRestOnAPausedRace) {
  RunSampleRace([&](CRace& race, CZL_BaseVehicleManager& vehicles, VCRStepController& vcr) {
    RewindModule rewindModule(&vcr);
    RewindModeLogic* rewind = vcr.GetRewindMode();
    ASSERT_NE(rewind, nullptr);
    StartRace(race, vehicles);
    auto frame = [&]() {
      race.Update(kStep, kStep, 0.0f);
      bool complete = true;
      vcr.DoStep(&complete);
      rewindModule.Update(0.0f, kStep);
    };
    int lightFrames = 0;
    while (race.IsInStartSequence() && lightFrames < 1200) {
      frame();
      ++lightFrames;
    }
    EXPECT_FALSE(rewindModule.CanRewind()) << "nothing recorded during the lights";
    for (int f = 0; f < 300; ++f) frame();
    ASSERT_TRUE(rewindModule.CanRewind());
    EXPECT_GT(rewindModule.GetRewindableFrames(), 250u);
    // Racing, the race stands at the present: the end of the recorded span.
    const KIV::uint32 present = rewindModule.GetRewindableFrames();
    const KIV::uint32 span = rewindModule.GetRecordedFrames();
    EXPECT_GE(present + 2, span);

    const Positions before = RiderPositions(vehicles);
    rewindModule.SetRewindActive(true);
    EXPECT_TRUE(race.IsRewinding());
    EXPECT_FLOAT_EQ(rewindModule.GetCurrentSpeed(), 0.0f);
    rewindModule.SetRewindSpeed(-1.0f, 0.5f);
    frame();
    const KIV::uint32 start = rewind->GetCurrentFrame();
    for (int f = 0; f < 60; ++f) frame();
    EXPECT_NEAR(rewindModule.GetCurrentSpeed(), -1.0f, 0.01f);
    EXPECT_FLOAT_EQ(vcr.GetTimeScale(), VCRStepController::kMaxTimeScale) << "full speed backward";
    EXPECT_LT(rewind->GetCurrentFrame() + 30, start) << "the riders go back through the buffer";
    // The rewind page's cursor follows the race back through a span that keeps its length.
    EXPECT_LT(rewindModule.GetRewindableFrames() + 30, present);
    EXPECT_EQ(rewindModule.GetRecordedFrames(), span);
    EXPECT_FALSE(SamePositions(RiderPositions(vehicles), before));

    rewindModule.StopRewind(0.5f);
    for (int f = 0; f < 30 && !race.IsPaused(); ++f) frame();
    EXPECT_TRUE(race.IsPaused()) << "the rewind comes to rest on a paused race";
    EXPECT_FLOAT_EQ(rewindModule.GetCurrentSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(vcr.GetTimeScale(), VCRStepController::kMinTimeScale);
    EXPECT_FALSE(rewindModule.IsSpeedChanging());

    rewindModule.SetRewindActive(false);
    EXPECT_FALSE(race.IsRewinding());
    EXPECT_FALSE(rewindModule.IsActive());
  });
}

// A rewind taken up again at the very start of what was recorded leaves nothing before the race to
// wind back through: the next rewind waits until the race has recorded again, and the race rides on.
TEST_F(ReplayRaceTest, ARewindTakenUpAtTheStartOfItsSpanOffersNoneUntilTheRaceRecordsAgain) {
  RunSampleRace([&](CRace& race, CZL_BaseVehicleManager& vehicles, VCRStepController& vcr) {
    RewindModule rewindModule(&vcr);
    StartRace(race, vehicles);
    auto frame = [&]() {
      race.Update(kStep, kStep, 0.0f);
      bool complete = true;
      vcr.DoStep(&complete);
      rewindModule.Update(0.0f, kStep);
    };
    for (int f = 0; f < 1200 && race.IsInStartSequence(); ++f) frame();
    for (int f = 0; f < 120; ++f) frame();
    ASSERT_TRUE(rewindModule.CanRewind());
    rewindModule.SetRewindActive(true);
    rewindModule.SetRewindSpeed(-1.0f, 1.0f);
    for (int f = 0; f < 400 && rewindModule.GetRewindableFrames() > 0; ++f) frame();
    EXPECT_EQ(rewindModule.GetRewindableFrames(), 0u) << "wound back to the start of the span";
    rewindModule.SetRewindSpeed(0.5f, 1.0f);
    rewindModule.SetRewindActive(false);
    frame();
    EXPECT_FALSE(race.IsRewinding());
    EXPECT_FALSE(rewindModule.CanRewind()) << "nothing recorded before the race's frame";
    const float at = race.RaceTime;
    for (int f = 0; f < 60; ++f) frame();
    EXPECT_TRUE(rewindModule.CanRewind()) << "a second recorded again";
    EXPECT_GT(race.RaceTime, at + 0.9f) << "the race rides on";
  });
}

TEST_F(ReplayRaceTest, TwoRunsInSeparateProcessesWriteTheSameReplayFile) {
  if (const char* dump = std::getenv("ZEPH_REPLAY_DUMP")) {
    RunSampleRace([&](CRace& race, CZL_BaseVehicleManager& vehicles, VCRStepController& vcr) {
      StartRace(race, vehicles);
      for (int f = 0; f < 1200 && (race.IsInStartSequence() || f < 600); ++f) {
        race.Update(kStep, kStep, 0.0f);
        bool complete = true;
        vcr.DoStep(&complete);
      }
      AnnounceFinished();
      EXPECT_FALSE(vcr.IsRecording());
    });
    std::error_code ec;
    fs::copy_file(m_cache / "replay.bin", dump, fs::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << ec.message();
    return;
  }
  char self[4096] = {};
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
  ASSERT_GT(length, 0);
  std::string files[2];
  for (int run = 0; run < 2; ++run) {
    const fs::path out = m_cache / ("run" + std::to_string(run) + ".bin");
    // The child runs the one test whatever shard of the suite this run is.
    const std::string command = "env -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS -u GTEST_OUTPUT ZEPH_REPLAY_DUMP='" +
                                out.string() + "' '" + std::string(self) +
                                "' --gtest_filter=ReplayRaceTest.TwoRunsInSeparateProcessesWriteTheSameReplayFile"
                                " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "run " << run;
    std::ifstream in(out, std::ios::binary);
    files[run].assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_GT(files[0].size(), 10000u);
  EXPECT_TRUE(files[0] == files[1]) << "the two runs' replay files differ";
}

INSTANTIATE_TEST_SUITE_P(Forms, ReplayRaceFormTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Raw" : "Compressed"; });

}  // namespace replay_startup
