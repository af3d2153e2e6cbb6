// "QuickRace" on the sample track over the real play side: the game's play manager, play components,
// flags and AI components, with 22 physics vehicles that the test rides along the main line (their
// physics components placed frame by frame, no simulation). Laps, checkpoints, standings, the
// chequered flag, the wrong-way flag with its respawn and the black flag, and a shortcut across the
// infield all come from the riders' positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIManager.h"
#include "db/XmlColumns.h"
#include "gamedata/events/Opponents.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/elements/ResultGenerator.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/play/flags/CutTrackDetector.h"
#include "gamelib/play/flags/FlagAI.h"
#include "gamelib/play/flags/PenaltyFlags.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/raceelements/RaceFlag.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "physics/splines/SampledSpline.h"
#include "replay/ReplayModeLogic.h"
#include "replay/tests/HighlightReplaySupport.h"
#include "tests/startup/tests/KinematicRace.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/ZL_XmlDoc.h"

namespace quick_race {

constexpr int kRiders = 22;
constexpr float kStep = 1.0f / 60.0f;

// The computer riders' generated laps when the race ends before they finish.
class SectorTimes : public IResultGenerator {
 public:
  void GenerateTimes(float, const CObjectId&, float out[3]) override { out[0] = out[1] = out[2] = 30.0f; }
};

// The events of vehicles and flags in the order they came, with the vehicle and the race time.
class EventLog {
 public:
  struct Entry {
    std::string path;
    int vehicle;
    float raceTime;
  };
  explicit EventLog(const CRace& race) : m_race(race) {
    for (const char* path : {"Race/Vehicle/Flags/WrongWayFlagRaised", "Race/Vehicle/Flags/WrongWayFlagLowered",
                             "Race/Vehicle/Flags/WrongWayRespawned", "Race/Vehicle/Flags/BlackFlagRaised",
                             "Race/Vehicle/Flags/BlackAndWhiteFlagRaised", "Race/Vehicle/ChequeredFlag",
                             "Race/Vehicle/PassedCheckpoint", "Race/Vehicle/Finished"}) {
      auto listener = std::make_unique<Listener>(this, path);
      listener->handler.Subscribe(path, CAbsRace::VehicleEventParams::GetMetadata());
      m_listeners.push_back(std::move(listener));
    }
    m_cut.Bind(this, &EventLog::OnCut);
    m_cut.Subscribe("Race/Vehicle/CutTrack", CutTrackDetector::TrackCutEventParams::GetMetadata());
    m_endLap.Bind(this, &EventLog::OnEndLap);
    m_endLap.Subscribe("Race/Vehicle/EndLap", CAbsRace::EndLapEventParams::GetMetadata());
    m_sessionEndLap.Bind(this, &EventLog::OnSessionEndLap);
    m_sessionEndLap.Subscribe("Race/Session/Vehicle/EndLap", CAbsRace::EndLapEventParams::GetMetadata());
    m_chequered.Bind(this, &EventLog::OnChequered);
    m_chequered.Subscribe("Race/Flags/ChequeredFlagRaised");
    m_checkpoint.Bind(this, &EventLog::OnCheckpoint);
    m_checkpoint.Subscribe("Race/Vehicle/PassedCheckpoint", CAbsRace::CheckpointEventParams::GetMetadata());
  }
  int Count(const std::string& path, int vehicle = -1) const {
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const Entry& e) {
      return e.path == path && (vehicle < 0 || e.vehicle == vehicle);
    }));
  }
  // The place of the first entry of the path (for the vehicle), or -1.
  int First(const std::string& path, int vehicle = -1) const {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].path == path && (vehicle < 0 || entries[i].vehicle == vehicle)) return static_cast<int>(i);
    }
    return -1;
  }

  std::vector<Entry> entries;
  std::vector<float> cutSeverities;
  struct Lap {
    int vehicle;
    bool valid;
  };
  std::vector<Lap> sessionLaps;  // the session's ends of laps, with whether each lap counts
  struct Split {
    int vehicle;
    int checkpoint;
    float lapTime;
  };
  std::vector<Split> splits;  // every checkpoint passed, the finish line included

 private:
  struct Listener {
    Listener(EventLog* log, const char* path) : log(log), path(path) { handler.Bind(this, &Listener::On); }
    void On(CAbsRace::VehicleEventParams& params) {
      log->entries.push_back({path, params.m_iVehicleIndex, log->m_race.RaceTime});
    }
    EventLog* log;
    std::string path;
    RegistryMethodHandler<Listener, CAbsRace::VehicleEventParams> handler;
  };
  void OnCut(CutTrackDetector::TrackCutEventParams& params) {
    entries.push_back({"Race/Vehicle/CutTrack", params.m_iVehicleIndex, m_race.RaceTime});
    cutSeverities.push_back(params.m_fCutSeverity);
  }
  void OnEndLap(CAbsRace::EndLapEventParams& params) {
    entries.push_back({"Race/Vehicle/EndLap", params.m_iVehicleIndex, m_race.RaceTime});
  }
  void OnSessionEndLap(CAbsRace::EndLapEventParams& params) {
    sessionLaps.push_back({params.m_iVehicleIndex, params.lapValid});
  }
  void OnChequered() { entries.push_back({"Race/Flags/ChequeredFlagRaised", -1, m_race.RaceTime}); }
  void OnCheckpoint(CAbsRace::CheckpointEventParams& params) {
    splits.push_back({params.m_iVehicleIndex, params.checkpoint, params.checkpointLapTime});
  }

  const CRace& m_race;
  std::vector<std::unique_ptr<Listener>> m_listeners;
  RegistryMethodHandler<EventLog, CutTrackDetector::TrackCutEventParams> m_cut;
  RegistryMethodHandler<EventLog, CAbsRace::EndLapEventParams> m_endLap;
  RegistryMethodHandler<EventLog, CAbsRace::EndLapEventParams> m_sessionEndLap;
  RegistryMethodHandler<EventLog, void> m_chequered;
  RegistryMethodHandler<EventLog, CAbsRace::CheckpointEventParams> m_checkpoint;
};

// A rider the test moves along the main line: its distance from its start sample, its speed (negative:
// backwards), and, while a script holds it, a straight path of its own.
struct Rider {
  int from = 0;
  float travelled = 0.0f;
  float speed = 0.0f;
  KIV::GVector3 placed;
  bool ownPath = false;
  // For every time the race put the rider somewhere else: how its heading lay along the line there.
  std::vector<float> respawnHeadings;
};

class QuickRaceTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(LoadUpdateScheduler("Data/RaceSchedulerConfiguration.xml"));
    for (int i = 0; i < 4; ++i) m_slots[i] = &m_splines[i];
    ASSERT_EQ(CZL_SampledSpline::LoadPackage("Data\\Tracks\\SampleTrack\\SampleTrack.buf", m_slots, 4, &m_links), 4);
  }
  void TearDown() override {
    CZL_AIManager::SetSeedClock(nullptr);
    ResetUpdateScheduler();
    GameImagesTest::TearDown();
  }

  const CZL_SampledSpline& Line() const { return m_splines[0]; }

  // The quick race of 22 riders (rider 0 the human) and 3 laps, on the game's configurations; the
  // script runs before every frame once the race has started, and the race runs until it ends or
  // for `seconds` of race time. `configure` may change the loaded configurations first, `prepare`
  // the race before its first frame.
  void RunRace(const std::vector<float>& speeds, float seconds,
               const std::function<void(CRace&, std::vector<Rider>&, int frame)>& script,
               const std::function<void(CRace&, EventLog&, std::vector<Rider>&)>& check,
               const std::function<void(RaceConfSet&)>& configure = nullptr,
               const std::function<void(CRace&)>& prepare = nullptr) {
    std::vector<racetest::Rider> entrants(kRiders, racetest::Rider{CVehicleCfg::kFlagAI});
    entrants[0] = {CVehicleCfg::kFlagHuman, 0};
    CAbsRaceSettings* settings = racetest::MakeSettings(entrants);
    settings->Track = CObjectId("SampleTrack");
    settings->GameMode = CObjectId("QuickRace");
    settings->MaxRaceTime = -1.0f;
    settings->MaxRaceExtraTime = -1.0f;
    racetest::AddLapSession(*settings, 3);
    racetest::LoadedRaceConfigs configs;
    ASSERT_TRUE(configs.IsLoaded());
    if (configure) configure(*RaceConfigManager::GetInstance()->GetSet());
    startuptest::KinematicPhysics physics;
    {
      CRace race;
      race.MakeCurrent();
      ASSERT_TRUE(race.Init(settings, nullptr));
      // As the race construction's loading step: every vehicle owns its components.
      for (CZL_BaseVehicle* vehicle : race.GetVehicleManager()->GetVehicles()) vehicle->AttachComponents();
      SectorTimes times;
      if (auto* generator = dynamic_cast<ResultGenerator*>(race.GetRaceFsm()->GetElements().FindElement(CObjectId("ResultGenerator")))) {
        generator->SetGenerator(&times);
      }
      ResourceManagement::SceneFileTable files;
      ASSERT_TRUE(files.AddLabel("BufFile", "buf"));
      ASSERT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
      race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
      CZL_XmlElement* root = nullptr;
      CZL_XmlDoc* doc = DB::OpenXmlDocument("Data\\Tracks\\SampleTrack\\SampleTrack_checkpoints.xml", &root);
      ASSERT_NE(doc, nullptr);
      race.GetCheckpoints().Load(root);
      DB::CloseXmlDocument(doc);
      EventLog log(race);
      race.Start("SampleTrack", true);
      race.ResetStateMachine();
      if (prepare) prepare(race);

      std::vector<Rider> riders(kRiders);
      for (int i = 0; i < kRiders; ++i) {
        ASSERT_NE(race.VehicleData[i]->Vehicle->GetPhysicsComponent(), nullptr);
        riders[i].speed = speeds[i];
      }
      bool started = false;
      for (int frame = 0; frame < static_cast<int>(seconds / kStep) && !race.EndRace; ++frame) {
        if (race.RaceStarted) {
          if (!started) {
            started = true;
            // Each rider sets off from the main-line sample by its grid place.
            for (int i = 0; i < kRiders; ++i) {
              riders[i].placed = Body(race, i).m_reference.m_position;
              riders[i].from = Line().IndexOf(Line().FindNearestSample(riders[i].placed));
            }
          }
          Resync(race, riders);
          if (script) script(race, riders, frame);
          for (int i = 0; i < kRiders; ++i) Ride(race, riders[i], i);
        }
        race.Update(kStep, kStep, 0.0f);
        race.RunScheduledFrame();
      }
      check(race, log, riders);
    }
    racetest::DeleteSettings(settings);
  }

  static CZL_PhysicsComponent& Body(CRace& race, int i) { return *race.VehicleData[i]->Vehicle->GetPhysicsComponent(); }

  // A rider the race put somewhere else (a respawn) rides on from there.
  void Resync(CRace& race, std::vector<Rider>& riders) const {
    for (int i = 0; i < kRiders; ++i) {
      Rider& r = riders[i];
      if (r.ownPath) continue;
      KIV::GVector3 moved;
      Body(race, i).m_reference.m_position.Subtract(r.placed, moved);
      if (moved.Length() < 2.0f) continue;
      const CZL_SplineInfo* sample = Line().FindNearestSample(Body(race, i).m_reference.m_position);
      r.respawnHeadings.push_back(Body(race, i).m_reference.GetAxis(2).Dot(sample->GetTangent(Line())));
      r.from = Line().IndexOf(sample);
      r.travelled = 0.0f;
      r.placed = Body(race, i).m_reference.m_position;
    }
  }

  // One frame of the rider along the main line, facing the way it rides (on past its finish).
  void Ride(CRace& race, Rider& r, int i) const {
    CZL_PhysicsComponent& body = Body(race, i);
    if (r.ownPath) return;
    r.travelled += r.speed * kStep;
    r.placed = startuptest::RideAlong(Line(), body, r.from, r.travelled, r.speed);
  }

  CZL_SampledSpline m_splines[4];
  CZL_SampledSpline* m_slots[4];
  CZL_SplineLinkTable m_links;
};

// Speeds in metres a second: the fastest computer rider leads; one slow rider is lapped.
std::vector<float> FieldSpeeds() {
  std::vector<float> speeds(kRiders);
  for (int i = 0; i < kRiders; ++i) speeds[i] = 18.0f + 0.25f * static_cast<float>((i * 7) % kRiders);
  speeds[0] = 19.0f;   // the human
  speeds[5] = 26.0f;   // the leader
  speeds[9] = 14.0f;   // lapped before the leader's finish
  return speeds;
}

TEST_F(QuickRaceTest, TheLeadersLastLapRaisesTheChequeredFlagAndEveryRidersNextPassFinishesIt) {
  if (IsSkipped() || HasFatalFailure()) return;
  const std::vector<float> speeds = FieldSpeeds();
  std::vector<int> standings;   // the play manager's, 70 s into the race
  std::vector<float> progress;  // how far each rider was along the line then
  RunRace(
      speeds, 400.0f,
      [&](CRace& race, std::vector<Rider>& riders, int) {
        if (!standings.empty() || race.RaceTime < 70.0f) return;
        const CZL_PlayManager* play = CZL_PlayManager::Existing(*race.GetVehicleManager());
        ASSERT_NE(play, nullptr);
        ASSERT_EQ(play->GetStandingsCount(), kRiders);
        for (int p = 0; p < kRiders; ++p) standings.push_back(play->GetStanding(p).VehicleIndex);
        for (const Rider& r : riders) progress.push_back(static_cast<float>(r.from) + r.travelled);
      },
      [&](CRace& race, EventLog& log, std::vector<Rider>&) {
        EXPECT_TRUE(race.EndRace);
        // The standings follow the riders' positions alone.
        ASSERT_EQ(standings.size(), static_cast<size_t>(kRiders));
        for (int p = 1; p < kRiders; ++p) {
          EXPECT_GT(progress[standings[p - 1]], progress[standings[p]]) << "place " << p;
        }
        // Three laps of the leader.
        const CAbsVehicleResults& leader = *race.VehicleData[5]->Results;
        EXPECT_TRUE(leader.bFinish);
        EXPECT_TRUE(leader.m_bFinishedOnTrack);
        EXPECT_EQ(leader.iLap, 3);
        EXPECT_EQ(leader.iPos, 0);
        EXPECT_EQ(log.Count("Race/Vehicle/EndLap", 5), 3);
        // Each lap through the track's two checkpoints and the line, which the race tells as the third.
        EXPECT_EQ(log.Count("Race/Vehicle/PassedCheckpoint", 5), 3 * 3);
        // The lap's three splits as the split model counts them: checkpoints 0 and 1, then the line
        // as split 2, each with the time the lap had taken there.
        std::vector<int> leaderSplits;
        for (const EventLog::Split& split : log.splits) {
          if (split.vehicle != 5) continue;
          leaderSplits.push_back(split.checkpoint);
          EXPECT_GT(split.lapTime, 0.0f) << "split " << split.checkpoint;
        }
        EXPECT_EQ(leaderSplits, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
        EXPECT_NEAR(leader.fBestLap, Line().Length / speeds[5], 0.5f);
        // The flag goes up at the leader's finish, before anyone else's: its vehicle event first,
        // then the race's.
        ASSERT_EQ(log.Count("Race/Flags/ChequeredFlagRaised"), 1);
        ASSERT_EQ(log.Count("Race/Vehicle/ChequeredFlag"), 1);
        EXPECT_EQ(log.entries[log.First("Race/Vehicle/ChequeredFlag")].vehicle, 5);
        EXPECT_EQ(log.First("Race/Vehicle/Finished"), log.First("Race/Vehicle/Finished", 5));
        EXPECT_GT(log.First("Race/Vehicle/ChequeredFlag"), log.First("Race/Vehicle/Finished", 5));
        EXPECT_LT(log.First("Race/Vehicle/ChequeredFlag"), log.First("Race/Flags/ChequeredFlagRaised"));
        EXPECT_LT(log.entries[log.First("Race/Flags/ChequeredFlagRaised")].raceTime,
                  log.entries[log.First("Race/Vehicle/Finished", 5)].raceTime + 0.1f);
        auto* chequered = dynamic_cast<ChequeredFlag*>(race.GetRaceFsm()->GetElements().FindElement(CObjectId("ChequeredFlag")));
        ASSERT_NE(chequered, nullptr);
        EXPECT_TRUE(chequered->IsRaised());
        // After it every rider finishes at its next pass of the line: the lapped one a lap short.
        const CAbsVehicleResults& lapped = *race.VehicleData[9]->Results;
        EXPECT_TRUE(lapped.bFinish);
        EXPECT_TRUE(lapped.m_bFinishedOnTrack);
        EXPECT_EQ(lapped.iLap, 2);
        EXPECT_EQ(lapped.iPos, kRiders - 1) << "a lap down is last";
        // Each other finish on the track takes the next place; the human's finish ends the race
        // and finishes the riders still out.
        int onTrack = 0;
        for (const EventLog::Entry& e : log.entries) {
          if (e.path != "Race/Vehicle/Finished" || e.vehicle == 9) continue;
          if (!race.VehicleData[e.vehicle]->Results->m_bFinishedOnTrack) continue;
          EXPECT_EQ(race.VehicleData[e.vehicle]->Results->iPos, onTrack++) << e.vehicle;
        }
        EXPECT_GT(onTrack, kRiders / 2);
        const float humanFinish = log.entries[log.First("Race/Vehicle/Finished", 0)].raceTime;
        for (int i = 0; i < kRiders; ++i) {
          SCOPED_TRACE(i);
          const CAbsVehicleResults& r = *race.VehicleData[i]->Results;
          EXPECT_TRUE(r.bFinish);
          if (!r.m_bFinishedOnTrack) {
            EXPECT_EQ(log.entries[log.First("Race/Vehicle/Finished", i)].raceTime, humanFinish);
          }
        }
      });
}

}  // namespace quick_race

namespace quick_race {

// The human turns round 25 s into the race and rides back along the line at 35 m/s for 3 s.
TEST_F(QuickRaceTest, AHumanRidingBackwardsIsFlaggedRespawnedFacingTheTrackAndBlackFlagged) {
  if (IsSkipped() || HasFatalFailure()) return;
  std::vector<float> speeds = FieldSpeeds();
  float turnedAt = -1.0f;
  RunRace(
      speeds, 60.0f,
      [&](CRace& race, std::vector<Rider>& riders, int) {
        if (turnedAt < 0.0f && race.RaceTime >= 25.0f) {
          turnedAt = race.RaceTime;
          riders[0].speed = -35.0f;
        } else if (turnedAt >= 0.0f && riders[0].speed < 0.0f && race.RaceTime >= turnedAt + 3.0f) {
          riders[0].speed = speeds[0];
        }
      },
      [&](CRace& race, EventLog& log, std::vector<Rider>& riders) {
        // Raised after 2 s the wrong way, respawned 30 m on, lowered: in that order, once each.
        const char* const story[] = {"Race/Vehicle/Flags/WrongWayFlagRaised", "Race/Vehicle/Flags/WrongWayRespawned",
                                     "Race/Vehicle/Flags/WrongWayFlagLowered"};
        int previous = -1;
        for (const char* path : story) {
          SCOPED_TRACE(path);
          EXPECT_EQ(log.Count(path, 0), 1);
          EXPECT_GT(log.First(path, 0), previous);
          previous = log.First(path, 0);
        }
        const float raisedAt = log.entries[log.First("Race/Vehicle/Flags/WrongWayFlagRaised", 0)].raceTime;
        EXPECT_NEAR(raisedAt - turnedAt, 2.0f, 0.1f);
        EXPECT_LT(log.entries[log.First("Race/Vehicle/Flags/WrongWayRespawned", 0)].raceTime, turnedAt + 3.0f);
        // The AI put the rider back where it turned, facing along the track.
        ASSERT_EQ(riders[0].respawnHeadings.size(), 1u);
        EXPECT_GT(riders[0].respawnHeadings[0], 0.9f);
        // The respawn raised the black flag: marked in the results, no more collisions with riders.
        EXPECT_EQ(log.Count("Race/Vehicle/Flags/BlackFlagRaised", 0), 1);
        EXPECT_TRUE(race.VehicleData[0]->Results->bBlackFlag);
        EXPECT_FALSE(Body(race, 0).m_enableCollisionsBetweenVehicles);
        // Nobody else was flagged; the computer riders rode on.
        EXPECT_EQ(log.Count("Race/Vehicle/Flags/WrongWayFlagRaised"), 1);
        for (int i = 1; i < kRiders; ++i) EXPECT_TRUE(riders[i].respawnHeadings.empty()) << i;
        EXPECT_FALSE(race.VehicleData[0]->Results->bFinish);
      });
}

// With "EndRaceWhenRaised" and no delay, the black flag finishes the rider it is raised for, once.
TEST_F(QuickRaceTest, ABlackFlagThatEndsTheRaceFinishesTheRiderOnce) {
  if (IsSkipped() || HasFatalFailure()) return;
  std::vector<float> speeds = FieldSpeeds();
  float turnedAt = -1.0f;
  RunRace(
      speeds, 60.0f,
      [&](CRace& race, std::vector<Rider>& riders, int) {
        if (turnedAt < 0.0f && race.RaceTime >= 25.0f) {
          turnedAt = race.RaceTime;
          riders[0].speed = -35.0f;
        } else if (turnedAt >= 0.0f && riders[0].speed < 0.0f && race.RaceTime >= turnedAt + 3.0f) {
          riders[0].speed = speeds[0];
        }
      },
      [&](CRace& race, EventLog& log, std::vector<Rider>&) {
        ASSERT_EQ(log.Count("Race/Vehicle/Flags/BlackFlagRaised", 0), 1);
        EXPECT_EQ(log.Count("Race/Vehicle/Finished", 0), 1);
        EXPECT_GT(log.First("Race/Vehicle/Finished", 0), log.First("Race/Vehicle/Flags/BlackFlagRaised", 0));
        EXPECT_TRUE(race.VehicleData[0]->Results->bFinish);
        EXPECT_FALSE(race.VehicleData[0]->Results->m_bFinishedOnTrack);
        // The human's finish ends the quick race.
        EXPECT_TRUE(race.EndRace);
      },
      [](RaceConfSet& set) {
        for (RaceConfig& config : set.Configs) {
          if (config.Mode != CObjectId("QuickRace")) continue;
          for (PlayElement::Params* params : config.PlayElement) {
            if (params == nullptr || params->GetClassID() != BlackFlag::Params::StaticClassID()) continue;
            auto* black = static_cast<BlackFlag::Params*>(params);
            black->EndRaceWhenRaised = true;
            black->EndRaceDelay = 0.0f;
          }
        }
      });
}

// The human leaves the track at the end of the start straight on its first lap and rides straight
// across the infield to the far straight, 130 m instead of the 204 m of the bend.
TEST_F(QuickRaceTest, AShortcutAcrossTheInfieldIsACutAndRaisesTheBlackAndWhiteFlag) {
  if (IsSkipped() || HasFatalFailure()) return;
  std::vector<float> speeds = FieldSpeeds();
  const KIV::GVector3 leave{150.0f, 0.0f, -65.0f};
  const KIV::GVector3 rejoin{150.0f, 0.0f, 65.0f};
  int stage = 0;  // 0 on the line, 1 across the infield, 2 back on the line
  float across = 0.0f;
  RunRace(
      speeds, 110.0f,
      [&](CRace& race, std::vector<Rider>& riders, int) {
        Rider& human = riders[0];
        CZL_PhysicsComponent& body = Body(race, 0);
        const KIV::GVector3 at = body.m_reference.m_position;
        if (stage == 0 && race.RaceTime > 0.5f && std::fabs(at.x - leave.x) < 1.0f && at.z < 0.0f) {
          stage = 1;
          human.ownPath = true;
        }
        if (stage == 1) {
          across += speeds[0] * kStep;
          const float t = std::min(across / 130.0f, 1.0f);
          const KIV::GVector3 to{leave.x, 0.0f, leave.z + (rejoin.z - leave.z) * t};
          startuptest::PlaceFacing(body, to, rejoin);
          body.m_fSpeed = speeds[0];
          human.placed = to;
          if (t >= 1.0f) {
            stage = 2;
            human.ownPath = false;
            human.from = Line().IndexOf(Line().FindNearestSample(to));
            human.travelled = 0.0f;
          }
        }
      },
      [&](CRace& race, EventLog& log, std::vector<Rider>& riders) {
        ASSERT_EQ(stage, 2);
        // One cut, told when the rider is back on the track, with the time it gained.
        ASSERT_EQ(log.Count("Race/Vehicle/CutTrack"), 1);
        EXPECT_EQ(log.Count("Race/Vehicle/CutTrack", 0), 1);
        ASSERT_EQ(log.cutSeverities.size(), 1u);
        EXPECT_GT(log.cutSeverities[0], 0.5f);
        EXPECT_EQ(race.VehicleData[0]->Results->iNOfCuts, 1);
        // The black-and-white flag rises at the cut; the black flag waits for more cuts.
        EXPECT_EQ(log.Count("Race/Vehicle/Flags/BlackAndWhiteFlagRaised", 0), 1);
        EXPECT_EQ(log.Count("Race/Vehicle/Flags/BlackFlagRaised"), 0);
        // The lap of the cut counts for nothing, and only that lap: the next counts again.
        std::vector<bool> human;
        for (const EventLog::Lap& lap : log.sessionLaps) {
          if (lap.vehicle == 0) human.push_back(lap.valid);
        }
        ASSERT_EQ(human.size(), 2u);
        EXPECT_FALSE(human[0]);
        EXPECT_TRUE(human[1]);
        EXPECT_TRUE(riders[0].respawnHeadings.empty()) << "the rider rejoins on its own";
      },
      [](RaceConfSet& set) { startuptest::SwitchOffAutomaticRespawn(set); });
}

// The race's highlights, kept by a replay mode that records every race frame from the start on: the
// human's hole shot, overtakes and the human's finish are stored; a highlights race then plays them as a reel,
// one "Race/Highlights/Changed" per clip and its fade announced once, each clip jumping the replay
// to its marker.
class ReelLog {
 public:
  ReelLog() {
    m_handler.Bind(this, &ReelLog::OnEvent);
    m_handler.Subscribe("Race/Highlights");
  }
  void OnEvent(EventRegistry::EventNode* node) {
    if (node->PathId == CObjectId("Race/Highlights/Changed")) text += "C";
    if (node->PathId == CObjectId("Race/Highlights/StartFade")) text += "F";
  }
  std::string text;

 private:
  RegistryMethodHandlerMultiple<ReelLog> m_handler;
};

TEST_F(QuickRaceTest, TheRaceKeepsItsHighlightsAndAHighlightsRacePlaysThemAsAReel) {
  if (IsSkipped() || HasFatalFailure()) return;
  std::unique_ptr<replaytest::HighlightReplay> replay;
  HighlightsManager* highlights = nullptr;
  RunRace(
      FieldSpeeds(), 400.0f,
      // The replay records a frame before each race step, as the race's step controller has it.
      [&](CRace&, std::vector<Rider>&, int) { replay->Step(); },
      [&](CRace& race, EventLog&, std::vector<Rider>&) {
        ASSERT_NE(highlights, nullptr);
        std::vector<std::string> kinds;
        for (int i = 0; i < highlights->GetEventCount(); ++i) {
          const HighlightEvent& e = *highlights->GetEvent(unsigned(i));
          for (const char* kind : {"Start", "HoleShot", "Overtake", "Finish"}) {
            if (e.EventTypeID == CObjectId(kind)) kinds.push_back(kind);
          }
          if (e.EventTypeID == CObjectId("Start") || e.EventTypeID == CObjectId("HoleShot")) {
            EXPECT_EQ(e.VehicleIndex_Target, 0) << "the human's";
          }
        }
        // (No start: the race starts in the step whose vehicle update fires the start detector, before
        // the replay took its first frame, so the replay has no sample to keep for it.)
        for (const char* kind : {"HoleShot", "Overtake", "Finish"}) {
          EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
        }
        bool humanFinish = false;
        std::vector<int> markers;
        for (int i = 0; i < highlights->GetEventCount(); ++i) {
          const HighlightEvent& e = *highlights->GetEvent(unsigned(i));
          humanFinish = humanFinish || (e.EventTypeID == CObjectId("Finish") && e.VehicleIndex_Target == 0);
          markers.push_back(e.MarkerId);
        }
        EXPECT_TRUE(humanFinish);
        // Every event's marker is a state the replay keeps.
        const std::vector<int> kept = replay->Markers();
        for (int marker : markers) EXPECT_TRUE(std::binary_search(kept.begin(), kept.end(), marker)) << marker;

        // The highlights race: the reel plays every clip once, the replay running on frame by frame
        // from each clip's marker.
        CZL_PlayManager* play = CZL_PlayManager::Existing(*race.GetVehicleManager());
        play->SetPlayHighlights(true);
        replay->StartPlayback();
        ReelLog reel;
        const KIV::CGrowableArray<CZL_BaseVehicle*>& vehicles = race.GetVehicleManager()->GetVehicles();
        const int clips = highlights->GetEventCount();
        highlights->StartPlayback(vehicles);
        std::vector<int> jumps{static_cast<int>(replay->CurrentFrame())};
        for (int frame = 0; frame < 60 * 60 * 10 && highlights->PlayHighlightCounter < clips; ++frame) {
          replay->Step();
          const KIV::uint32 before = replay->CurrentFrame();
          highlights->UpdatePlayback(vehicles);
          if (replay->CurrentFrame() != before && highlights->PlayHighlightCounter < clips) {
            jumps.push_back(static_cast<int>(replay->CurrentFrame()));
          }
        }
        EXPECT_EQ(highlights->PlayHighlightCounter, clips);
        EXPECT_EQ(std::count(reel.text.begin(), reel.text.end(), 'C'), clips);
        EXPECT_EQ(std::count(reel.text.begin(), reel.text.end(), 'F'), clips) << reel.text;
        EXPECT_EQ(reel.text.find("FF"), std::string::npos) << "one fade per clip";
        EXPECT_EQ(jumps, markers) << "each clip starts at its marker";
        play->SetPlayHighlights(false);
        replay.reset();
        EXPECT_EQ(highlights->GetReplaySource(), nullptr) << "the replay mode went with the race's recording";
      },
      nullptr,
      [&](CRace& race) {
        CZL_PlayManager* play = CZL_PlayManager::Existing(*race.GetVehicleManager());
        ASSERT_NE(play, nullptr);
        highlights = &play->GetHighlights();
        // Made with the race, the replay mode becomes its highlights' replay source.
        replay = std::make_unique<replaytest::HighlightReplay>(&race);
        ASSERT_EQ(highlights->GetReplaySource(), &replay->Mode());
        replay->StartRecording();
      });
}

}  // namespace quick_race
