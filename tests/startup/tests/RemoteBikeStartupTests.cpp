// A rider replicated with his real bike on the sample track: the owner's machine predicts his bike
// in a prediction world and sends records a few times a second; the receiving machine's copy of the
// bike, ridden by nothing but what arrives, follows him on the track, placed where the predictions
// say he is by the time a record arrives. A record no sender could have made leaves the copy where
// it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ai/AIComponent.h"
#include "challenges/Phantom.h"
#include "challenges/PhantomsRegister.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/track/Markers.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "online/race/CRaceOnline.h"
#include "online/race/NetRaceMng.h"
#include "online/sync/PredictionWorld.h"
#include "online/sync/SyncVehicle.h"
#include "online/sync/Synchronizer.h"
#include "tests/startup/tests/AIRaceFixture.h"

namespace {

using ai_race::kStep;

constexpr KIV::uint64 kOwner = 0x51;
constexpr int kSender = 0;
constexpr int kCopy = 1;
// Frames between the owner's records and the record's way to the other machine.
constexpr int kPeriod = 12;
constexpr int kLatency = 4;

using Bytes = std::vector<KIV::uint8>;

float Distance(const KIV::GVector3& a, const KIV::GVector3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool OnTrack(const CZL_BaseVehicle& rider) {
  const auto* play = dynamic_cast<const CZL_PlayComponent*>(rider.GetPlayComponent());
  return play != nullptr && play->GetRightMargin() > 0.0f && play->GetLeftMargin() > 0.0f;
}

// Hands a record (after its object header) to the receiving bike.
bool Deliver(SyncVehicle& receiver, Bytes batch, KIV::int32 frame) {
  NET::BitStream in;
  in.SetBuffer(batch.data(), static_cast<KIV::uint32>(batch.size()));
  KIV::uint8 owner[8];
  in.ReadBytes(owner, sizeof(owner));
  in.ReadUInt8();
  return receiver.Read(in, frame);
}

class RemoteBikeTest : public ai_race::AIRaceFixture {
 protected:
  struct Run {
    int records = 0;
    int corrections = 0;
    float worstGap = 0.0f;      // copy to rider, after the first record
    float worstForecast = 0.0f; // the last predicted state to where the rider was by then
    int offTrackFrames = 0;
    int framesFollowed = 0;
    float riddenDistance = 0.0f;  // the copy's race distance since the first record
    float riderDistance = 0.0f;   // the rider's, over the same frames
    std::string refusalLog;
    int firstWrite = -1;
    size_t largestRecord = 0;  // bytes, with the object header
    std::vector<KIV::uint32> firstFrames;  // of the first record's predicted states
  };

  // Three AI riders without vehicle collisions (the copy rides through the rider it copies); the
  // second one's AI is switched to remote driving once the lights are out, and from then on he is
  // the first one's copy on the other machine.
  Run RideCopy(int frames, bool tamper = false) {
    Run run;
    std::vector<racetest::Rider> riders(3, racetest::Rider{CVehicleCfg::kFlagAI});
    CAbsRaceSettings* settings = racetest::MakeSettings(riders);
    for (int i = 0; i < 3; ++i) {
      settings->Partecipant[i]->Vehicle = CObjectId("MX250");
      settings->Partecipant[i]->PhysicsVehicleProperties = CObjectId("MX250");
    }
    settings->Track = CObjectId("SampleTrack");
    settings->GameMode = CObjectId("QuickRace");
    settings->Category = CObjectId("MX2");
    settings->UseLowFreqWorld = false;
    settings->AllowVehicleCollision = false;
    racetest::AddLapSession(*settings, 2);

    PredictionWorld world;
    // The budgets are measured on a clock that never moves: every fill completes, in any build.
    world.SetClock([] { return KIV::int64{0}; });
    EXPECT_TRUE(world.Create(&m_map, kStep, false, false));
    std::unique_ptr<SyncVehicle> sender;
    std::unique_ptr<SyncVehicle> receiver;
    std::vector<std::pair<int, Bytes>> inFlight;
    std::vector<std::pair<int, KIV::GVector3>> forecasts;  // frame, predicted position
    std::vector<KIV::GVector3> track;                      // the rider's position by frame
    int lightsOut = -1;
    float copyFrom = 0.0f;
    float riderFrom = 0.0f;

    // The replicated vehicles observe the bikes' physics: they go before the race's vehicles do.
    m_BeforeTeardown = [&] {
      sender.reset();
      receiver.reset();
    };
    RideWith(settings, frames, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
      CZL_BaseVehicle& rider = *vehicles.GetItem(kSender);
      CZL_BaseVehicle& copy = *vehicles.GetItem(kCopy);
      track.push_back(rider.GetPhysicsComponent()->m_reference.m_position);
      if (lightsOut < 0 && race.RaceTime > 0.0f) {
        lightsOut = frame;
        sender = std::make_unique<SyncVehicle>(SynchronizableKey{kOwner, 0}, kOwner, &rider, &world);
        sender->SetOwnedLocally(true);
        sender->Start();
        receiver = std::make_unique<SyncVehicle>(SynchronizableKey{kOwner, 0}, kOwner, &copy, nullptr);
        receiver->SetOwnedLocally(false);
        if (auto* ai = dynamic_cast<CZL_AIComponent*>(copy.GetAIComponent())) ai->SetRemoteDriving();
      }
      if (lightsOut < 0) return true;
      const KIV::int32 f = frame;
      world.SetFrameBudget(PredictionWorld::kBudgetMicroseconds);
      if ((frame - lightsOut) % kPeriod == 0) {
        NET::BitStream batch;
        if (sender->Write(batch, f)) {
          ++run.records;
          if (run.firstWrite < 0) {
            run.firstWrite = frame;
            for (int i = 4; i < 8; ++i) run.firstFrames.push_back(sender->GetState(i).m_Frame);
          }
          Bytes bytes(batch.GetData(), batch.GetData() + batch.GetByteLength());
          run.largestRecord = std::max(run.largestRecord, bytes.size());
          if (tamper && run.records == 20) {
            // Cut short: the record claims more bits than the batch holds.
            Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
            inFlight.push_back({frame + kLatency, cut});
          } else if (tamper && run.records == 21) {
            // The friction value before the physics state: a NaN (bytes 9, 10 are the length).
            Bytes nan = bytes;
            nan[11] |= 0x7F;
            nan[12] = 0xFF;
            nan[13] = 0xFF;
            nan[14] = 0xFF;
            inFlight.push_back({frame + kLatency, nan});
          } else {
            inFlight.push_back({frame + kLatency, bytes});
          }
          forecasts.push_back({static_cast<int>(sender->GetState(7).m_Frame), sender->GetState(7).m_Position});
        }
      }
      for (auto it = inFlight.begin(); it != inFlight.end();) {
        if (it->first != frame) {
          ++it;
          continue;
        }
        const KIV::GVector3 before = copy.GetPhysicsComponent()->m_reference.m_position;
        const bool refusedHere = tamper && (run.records == 20 || run.records == 21) && run.refusalLog.empty();
        if (refusedHere) {
          setenv("ZEPH_LOG", "/GAME/ONLINE/RACE", 1);
          KIV::LogContext::ReloadFilter();
          testing::internal::CaptureStderr();
        }
        if (Deliver(*receiver, it->second, f)) {
          receiver->Update(f, kStep);
          ++run.corrections;
        }
        if (refusedHere) {
          run.refusalLog = testing::internal::GetCapturedStderr();
          unsetenv("ZEPH_LOG");
          KIV::LogContext::ReloadFilter();
          const KIV::GVector3 after = copy.GetPhysicsComponent()->m_reference.m_position;
          EXPECT_EQ(after.x, before.x);
          EXPECT_EQ(after.z, before.z);
        }
        it = inFlight.erase(it);
      }
      receiver->Apply(f, kStep);
      if (run.corrections > 0) {
        const KIV::GVector3& here = copy.GetPhysicsComponent()->m_reference.m_position;
        EXPECT_TRUE(std::isfinite(here.x) && std::isfinite(here.y) && std::isfinite(here.z));
        run.worstGap = std::max(run.worstGap, Distance(here, rider.GetPhysicsComponent()->m_reference.m_position));
        if (!OnTrack(copy)) ++run.offTrackFrames;
        ++run.framesFollowed;
        if (run.framesFollowed == 1) {
          copyFrom = ai_race::RaceDistance(copy);
          riderFrom = ai_race::RaceDistance(rider);
        }
        run.riddenDistance = ai_race::RaceDistance(copy) - copyFrom;
        run.riderDistance = ai_race::RaceDistance(rider) - riderFrom;
      }
      return true;
    });
    for (const auto& [frame, predicted] : forecasts) {
      if (frame >= 0 && frame < static_cast<int>(track.size())) {
        run.worstForecast = std::max(run.worstForecast, Distance(predicted, track[static_cast<size_t>(frame)]));
      }
    }
    racetest::DeleteSettings(settings);
    return run;
  }
};

TEST_F(RemoteBikeTest, TheCopyOnTheOtherMachineFollowsTheRiderOnTheTrack) {
  if (IsSkipped() || HasFatalFailure()) return;
  const Run run = RideCopy(60 * 4 + 600);
  // Ten seconds of riding after the lights: a record every 0.2 s, each four states over half a
  // second that foresee where the rider is half a second on.
  EXPECT_GE(run.records, 45);
  // A record fits a state batch with the batch's id and frame number.
  EXPECT_LE(run.largestRecord + 4, Synchronizer::kMaxBatchBytes);
  // At 60 Hz the four states lie 10 frames apart from the frame the record was written in.
  const auto s0 = static_cast<KIV::uint32>(run.firstWrite);
  EXPECT_EQ(run.firstFrames, (std::vector<KIV::uint32>{s0, s0 + 10, s0 + 20, s0 + 30}));
  EXPECT_GE(run.corrections, run.records - 1);  // the last may still be on its way
  EXPECT_LT(run.worstForecast, 1.5f);
  ASSERT_GT(run.framesFollowed, 300);
  // The copy rides with the rider, on the track, all the way: placed where the predictions put him
  // by the time a record arrives (the record's own pose, four frames old, would leave it most of a
  // metre behind).
  EXPECT_LT(run.worstGap, 0.4f);
  EXPECT_EQ(run.offTrackFrames, 0);
  // Its own race counts the same way along the track as the rider's.
  EXPECT_GT(run.riddenDistance, 30.0f);
  EXPECT_NEAR(run.riddenDistance, run.riderDistance, 0.5f);
}

TEST_F(RemoteBikeTest, RecordsNoSenderCouldMakeLeaveTheCopyWhereItWas) {
  if (IsSkipped() || HasFatalFailure()) return;
  const Run run = RideCopy(60 * 4 + 300, true);
  EXPECT_NE(run.refusalLog.find("refused"), std::string::npos) << run.refusalLog;
  // The two bad records were refused; the copy still follows on the next ones.
  EXPECT_GE(run.corrections, run.records - 3);
  EXPECT_LE(run.corrections, run.records - 2);
  EXPECT_LT(run.worstGap, 0.4f);
  EXPECT_EQ(run.offTrackFrames, 0);
}

// Re-simulation is bounded by time. On a clock that moves 0.7 ms at every reading the 9 ms of a
// frame give 13 steps, so the owner's four states (30 steps) take three frames, nothing is sent
// meanwhile, and the record then holds the four states 10 frames apart from the frame the fill
// started in. At 1 ms a reading a frame's 9 steps never reach a second state: each fill is dropped
// and the rider sends nothing.
TEST_F(RemoteBikeTest, AFillBoundedByTheClockSpansFramesOrSendsNothing) {
  if (IsSkipped() || HasFatalFailure()) return;
  struct Case {
    KIV::int64 tick;  // microseconds per clock reading
    int firstAfter;   // frames from the first try to the first record, -1: none
  };
  for (const Case& c : {Case{700, 2}, Case{1000, -1}}) {
    SCOPED_TRACE(c.tick);
    std::vector<racetest::Rider> riders(2, racetest::Rider{CVehicleCfg::kFlagAI});
    CAbsRaceSettings* settings = racetest::MakeSettings(riders);
    for (int i = 0; i < 2; ++i) {
      settings->Partecipant[i]->Vehicle = CObjectId("MX250");
      settings->Partecipant[i]->PhysicsVehicleProperties = CObjectId("MX250");
    }
    settings->Track = CObjectId("SampleTrack");
    settings->GameMode = CObjectId("QuickRace");
    settings->Category = CObjectId("MX2");
    settings->UseLowFreqWorld = false;
    racetest::AddLapSession(*settings, 1);
    PredictionWorld world;
    KIV::int64 now = 0;
    world.SetClock([&now, &c] { return now += c.tick; });
    ASSERT_TRUE(world.Create(&m_map, kStep, false, false));
    std::unique_ptr<SyncVehicle> sender;
    std::vector<int> written;
    int firstTry = -1;
    std::vector<KIV::uint32> frames;
    int bufferCount = -1;
    m_BeforeTeardown = [&] {
      if (sender != nullptr) bufferCount = sender->GetBuffer().m_Count;
      sender.reset();
    };
    RideWith(settings, 60 * 4 + 120, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
      if (race.RaceTime <= 0.5f) return true;
      if (sender == nullptr) {
        sender = std::make_unique<SyncVehicle>(SynchronizableKey{kOwner, 0}, kOwner, vehicles.GetItem(kSender), &world);
        sender->SetOwnedLocally(true);
        sender->Start();
        firstTry = frame;
      }
      world.SetFrameBudget(PredictionWorld::kBudgetMicroseconds);
      NET::BitStream batch;
      if (sender->Write(batch, frame)) {
        written.push_back(frame);
        if (frames.empty()) {
          for (int i = 4; i < 8; ++i) frames.push_back(sender->GetState(i).m_Frame);
        }
      }
      EXPECT_GE(world.GetFrameBudget(), 0);
      return written.size() < 2;
    });
    racetest::DeleteSettings(settings);
    ASSERT_GE(firstTry, 0);
    if (c.firstAfter < 0) {
      EXPECT_TRUE(written.empty());
      EXPECT_LT(bufferCount, 2);
      continue;
    }
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0] - firstTry, c.firstAfter);
    const auto s0 = static_cast<KIV::uint32>(firstTry);
    EXPECT_EQ(frames, (std::vector<KIV::uint32>{s0, s0 + 10, s0 + 20, s0 + 30}));
    // The next fill starts afresh once a record went out, and takes its frames again.
    EXPECT_EQ(written[1] - written[0], c.firstAfter + 1);
  }
}

// An online race on the sample track, its last two riders ridden on other machines and shown as
// phantoms: once the race is set up they stand on their own places of the starting grid, shown,
// upright and apart, and the manager's prediction world stands on the race's terrain.
TEST_F(RemoteBikeTest, AnOnlineRaceShowsTheOtherMachinesRidersAsPhantomsOnTheirGridPlaces) {
  std::vector<racetest::Rider> riders = {{CVehicleCfg::kFlagHuman, 0},
                                         {CVehicleCfg::kFlagAI},
                                         {CVehicleCfg::kFlagAI},
                                         {CVehicleCfg::kFlagAI}};
  CAbsRaceSettings* settings = racetest::MakeSettings(riders);
  for (int i = 0; i < 4; ++i) {
    CVehicleCfg& cfg = *settings->Partecipant[i];
    cfg.Vehicle = CObjectId("MX250");
    cfg.PhysicsVehicleProperties = CObjectId("MX250");
    cfg.m_PlayerInfo.m_ParticipantKey = 0x100u + static_cast<KIV::uint64>(i);
    cfg.m_PlayerInfo.m_bComputerControlled = i > 0;
    cfg.m_PlayerInfo.LocalPlayer = i == 0;
  }
  settings->NumVehicles = 2;  // the others are phantoms
  settings->RaceType = EOnlineQuickRace;
  settings->Track = CObjectId("SampleTrack");
  settings->GameMode = CObjectId("QuickRace");
  settings->Category = CObjectId("MX2");
  settings->UseLowFreqWorld = false;
  racetest::AddLapSession(*settings, 2);
  {
    racetest::LoadedRaceConfigs configs;
    CRaceOnline race;
    race.MakeCurrent();
    race.SetTerrain(static_cast<CollisionLib::Terrain*>(&m_map));
    ASSERT_TRUE(race.Init(settings, nullptr));
    CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
    ASSERT_NE(vehicles, nullptr);
    ASSERT_EQ(vehicles->GetVehicleCount(), 2);
    for (int i = 0; i < 2; ++i) vehicles->GetItem(i)->AttachComponents();
    ResourceManagement::SceneFileTable files;
    ASSERT_TRUE(files.AddLabel("BufFile", "buf"));
    ASSERT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
    race.Start("SampleTrack", true);
    race.ResetStateMachine();
    ASSERT_TRUE(race.CreateNetworkManager(static_cast<ONLINE::OnlineSessionBase*>(nullptr)));
    race.SetUp();

    const MarkerSection* grid = race.FindMarkerSection("StartingGrid");
    ASSERT_NE(grid, nullptr);
    ASSERT_GE(grid->Point.Count(), 4);
    const PhantomsRegister* shown = race.GetPhantomRegistry();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->GetCount(), 2) << "the two riders of other machines";
    std::vector<KIV::GVector3> places;
    for (int p = 0; p < 2; ++p) {
      SCOPED_TRACE(p);
      const Phantom* phantom = shown->GetAt(p);
      ASSERT_NE(phantom, nullptr);
      EXPECT_TRUE(phantom->IsEnabled);
      const Phantom::State& pose = *phantom->GetState();
      const KIV::GVector3& place = grid->Point[2 + p].Position;
      const float flat = std::hypot(pose.Position.x - place.x, pose.Position.z - place.z);
      EXPECT_LT(flat, 1.5f) << "on his own grid place";
      EXPECT_LT(std::fabs(pose.Position.y - place.y), 2.0f);
      const KIV::GQuaternion& q = pose.Orientation;
      EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-3f);
      // Upright: the pose's up axis (row 1 of its rotation) points up.
      KIV::GMatrix rotation;
      q.ToMatrix(rotation);
      EXPECT_GT(rotation.m[1][1], 0.9f);
      places.push_back(pose.Position);
    }
    EXPECT_GT(Distance(places[0], places[1]), 1.0f) << "side by side, not on one another";
    const PredictionWorld& world = race.GetNetworkManager()->GetPredictionWorld();
    EXPECT_TRUE(world.IsCreated());
    EXPECT_FLOAT_EQ(world.GetTimeStep(), GetLogicPeriod());
  }
  racetest::DeleteSettings(settings);
}

}  // namespace
