// Six riders of the road-racing team ("TEAM_TARVEX" on the road bike) in a race of the road-racing
// class on the sample track, on the real race objects: the components configuration gives them the
// road-racing play and AI components, the class data their pit and warm-up programme, the sample
// track's paddock road its pit boxes. In a race they wait on the grid, ride off after the lights and
// lap the circuit with the automatic respawn on; in a qualifying session they ride out of their box,
// down the pit lane and onto the racing line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ai/AIConfig.h"
#include "ai/TarvexAIComponent.h"
#include "ai/TarvexAIFSM.h"
#include "app/ZL_App.h"
#include "challenges/RacePhysicsAccess.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/TarvexPlayComponent.h"
#include "gamelib/playelements/Respawn.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/track/Markers.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/Singleton.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "screens/common/CommonHelpers.h"
#include "tests/startup/tests/SampleTrackTest.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace tarvex_race {

constexpr int kRiders = 6;
constexpr float kStep = 1.0f / 60.0f;

const char* StateName(CZL_BaseVehicle& vehicle) { return startuptest::AIStateName(vehicle, TarvexAIFSM::kStateNames); }

CZL_PlayComponent* Play(CZL_BaseVehicle& vehicle) { return dynamic_cast<CZL_PlayComponent*>(vehicle.GetPlayComponent()); }

class TarvexRaceTest : public startuptest::SampleTrackTest {
 protected:
  void SetUp() override {
    SampleTrackTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    LoadAIData("Tarvex");
  }
  // Riders of the road-racing team on the road bike, in a session of the mode on the sample track.
  static CAbsRaceSettings* TeamSettings(int count, const char* mode) {
    std::vector<racetest::Rider> riders(count, racetest::Rider{CVehicleCfg::kFlagAI});
    CAbsRaceSettings* settings = racetest::MakeSettings(riders);
    for (int i = 0; i < count; ++i) {
      settings->Partecipant[i]->Vehicle = CObjectId("VEH_STRADA_600");
      settings->Partecipant[i]->PhysicsVehicleProperties = CObjectId("STRADA600");
      settings->Partecipant[i]->Team = CObjectId("TEAM_TARVEX");
    }
    settings->Track = CObjectId("SampleTrack");
    settings->GameMode = CObjectId(mode);
    settings->Category = CObjectId("Tarvex");
    settings->UseLowFreqWorld = false;
    return settings;
  }
  // The race built from the settings, on the sample track's data (the markers changed by edit first,
  // when given), started.
  static void StartOnSampleTrack(CRace& race, CAbsRaceSettings* settings, int count, void (*edit)(Markers&) = nullptr) {
    race.MakeCurrent();
    ASSERT_TRUE(race.Init(settings, nullptr));
    CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
    ASSERT_NE(vehicles, nullptr);
    ASSERT_EQ(vehicles->GetVehicleCount(), count);
    for (int i = 0; i < count; ++i) {
      CZL_PhysicsComponent* bike = vehicles->GetItem(i)->GetPhysicsComponent();
      ASSERT_NE(bike, nullptr) << i;
      vehicles->GetItem(i)->AttachComponents();
      EXPECT_NE(dynamic_cast<TarvexAIComponent*>(vehicles->GetItem(i)->GetAIComponent()), nullptr) << i;
      EXPECT_NE(dynamic_cast<TarvexPlayComponent*>(vehicles->GetItem(i)->GetPlayComponent()), nullptr) << i;
    }
    ResourceManagement::SceneFileTable files;
    EXPECT_TRUE(files.AddLabel("BufFile", "buf"));
    EXPECT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
    if (edit != nullptr) {
      ASSERT_NE(race.GetMarkers(), nullptr);
      edit(*race.GetMarkers());
      race.GetMarkers()->ComputeTransformations();
    }
    race.Start("SampleTrack", true);
    race.ResetStateMachine();
  }
};

TEST_F(TarvexRaceTest, SixTeamRidersGetTheRoadRacingComponentsAndBoxesAndRideAcrossTheLineAfterTheLights) {
  if (IsSkipped() || HasFatalFailure()) return;
  CAbsRaceSettings* settings = TeamSettings(kRiders, "QuickRace");
  racetest::AddLapSession(*settings, 1);
  racetest::LoadedRaceConfigs configs;
  std::vector<std::vector<std::string>> states(kRiders);
  std::vector<int> crossed(kRiders, -1), lapped(kRiders, -1);
  std::vector<float> onGrid, atLights, startDistance, zoneTime(kRiders, 0.0f);
  int lightsOut = -1;
  {
    CRace race;
    StartOnSampleTrack(race, settings, kRiders);
    if (HasFatalFailure()) {
      racetest::DeleteSettings(settings);
      return;
    }
    CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
    for (int i = 0; i < kRiders; ++i) {
      SCOPED_TRACE(i);
      const auto* ai = dynamic_cast<const TarvexAIComponent*>(vehicles->GetItem(i)->GetAIComponent());
      ASSERT_NE(ai, nullptr);
      // The class data, not the defaults.
      ASSERT_NE(ai->GetParams(), nullptr);
      EXPECT_FLOAT_EQ(ai->GetParams()->QualifyingBehaviour.PitlaneSpeed, 16.6f);
      EXPECT_FLOAT_EQ(ai->GetParams()->WarmUpLapBehaviour.StartTimeOffsetBetweenRiders, 1.5f);
      // The first box of the paddock road, entry and exit.
      const CZL_SampledSpline* in = ai->ChooseBoxEntry(false);
      ASSERT_NE(in, nullptr);
      EXPECT_STREQ(in->Name, "AISplinePitIn1");
      const CZL_SampledSpline* out = ai->ChooseBoxExit(false);
      ASSERT_NE(out, nullptr);
      EXPECT_STREQ(out->Name, "AISplinePitOut1");
    }
    for (int frame = 0; frame < 60 * 150 && std::count(lapped.begin(), lapped.end(), -1) > 0; ++frame) {
      race.Update(kStep, kStep, 0.0f);
      race.RunScheduledFrame();
      if (frame == 0) {
        for (int i = 0; i < kRiders; ++i) {
          CZL_PlayComponent* play = Play(*vehicles->GetItem(i));
          ASSERT_NE(play, nullptr) << i;
          onGrid.push_back(play->DistanceFromFinishLine);
          startDistance.push_back(play->StartPosDistanceFromFinish);
        }
      }
      if (race.RaceTime > 0.0f && lightsOut < 0) {
        lightsOut = frame;
        for (int i = 0; i < kRiders; ++i) atLights.push_back(Play(*vehicles->GetItem(i))->DistanceFromFinishLine);
      }
      for (int i = 0; i < kRiders; ++i) {
        if (lapped[i] >= 0) continue;
        const std::string name = StateName(*vehicles->GetItem(i));
        if (states[i].empty() || states[i].back() != name) states[i].push_back(name);
        // The automatic respawn's clock of the zone behind the start never runs.
        const auto* respawn = dynamic_cast<const Respawn*>(Play(*vehicles->GetItem(i))->FindPlayElement(CObjectId("Respawn")));
        ASSERT_NE(respawn, nullptr) << i;
        zoneTime[i] = std::max(zoneTime[i], respawn->m_fTimeInForbiddenZone);
        const int lap = Play(*vehicles->GetItem(i))->GetLap();
        if (lap >= 0 && crossed[i] < 0) crossed[i] = frame;
        if (lap >= 1) lapped[i] = frame;
      }
    }
  }
  racetest::DeleteSettings(settings);
  ASSERT_GE(lightsOut, 60) << "the lights take their time";
  ASSERT_EQ(onGrid.size(), size_t(kRiders));
  ASSERT_EQ(atLights.size(), size_t(kRiders));
  for (int i = 0; i < kRiders; ++i) {
    SCOPED_TRACE(i);
    std::string trail;
    for (const std::string& s : states[i]) trail += s + " ";
    // The grid's own measure: the start lies just before the line, where the rider stands.
    EXPECT_GT(onGrid[i], 5.0f) << "the grid lies before the line";
    EXPECT_NEAR(startDistance[i], onGrid[i], 1.0f);
    EXPECT_NEAR(atLights[i], onGrid[i], 0.5f) << "held on the grid until the lights";
    // Off the grid at the lights, across the line within a few seconds, round the whole first lap
    // with the automatic respawn on: no rider is ever in the zone behind the start (a fall on the
    // way may still respawn one).
    EXPECT_GT(crossed[i], lightsOut);
    EXPECT_LT(crossed[i] - lightsOut, 60 * 6);
    EXPECT_GT(lapped[i], crossed[i] + 60 * 20) << "a lap of the circuit";
    EXPECT_EQ(zoneTime[i], 0.0f);
    ASSERT_GE(states[i].size(), 2u) << trail;
    EXPECT_EQ(states[i][0], "OnStartGrid") << trail;
    EXPECT_EQ(states[i][1], "FollowRacingLine") << trail;
  }
}


// A qualifying session: the weekend behaviour sends every computer rider to its box, where each
// waits its own time, rides out onto the paddock road and down the pit lane onto the racing line.
// The box stands beside the pit lane; the bike is put on the ground there, not where a walk over the
// terrain from the grid would stop. The box exit merges gently enough for a bike at walking pace:
// a sharp one tipped them over onto the infield's edge, off the ground.
TEST_F(TarvexRaceTest, FourTeamRidersWaitInTheirBoxAndRideDownThePitLaneOntoTheRacingLine) {
  if (IsSkipped() || HasFatalFailure()) return;
  constexpr int kQualifiers = 4;
  CAbsRaceSettings* settings = TeamSettings(kQualifiers, "QualifyingSession");
  auto* session = MemNew<TimedSessionRaceElement::Settings>();
  session->Id = CObjectId("RaceSession");
  session->SessionTime = 1800.0f;
  settings->AddRaceElement(session);
  racetest::LoadedRaceConfigs configs;
  std::vector<std::vector<std::string>> states(kQualifiers);
  std::vector<float> leftBox(kQualifiers, -1.0f), onRoad(kQualifiers, -1.0f), onLine(kQualifiers, -1.0f),
      offBox(kQualifiers, 1e9f), aboveBox(kQualifiers, 1e9f), lowest(kQualifiers, 1e9f);
  std::vector<std::string> lineName(kQualifiers);
  {
    CRace race;
    StartOnSampleTrack(race, settings, kQualifiers);
    if (HasFatalFailure()) {
      racetest::DeleteSettings(settings);
      return;
    }
    CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
    for (int frame = 0; frame < 60 * 75 && std::count(onLine.begin(), onLine.end(), -1.0f) > 0; ++frame) {
      race.Update(kStep, kStep, 0.0f);
      race.RunScheduledFrame();
      const float t = float(frame) * kStep;
      for (int i = 0; i < kQualifiers; ++i) {
        CZL_BaseVehicle& vehicle = *vehicles->GetItem(i);
        const std::string name = StateName(vehicle);
        const bool entered = states[i].empty() || states[i].back() != name;
        if (entered && onLine[i] < 0.0f) states[i].push_back(name);
        if (entered && name == "ExitBox") {
          // Where the box exit begins, on the ground.
          leftBox[i] = t;
          const auto* ai = dynamic_cast<const TarvexAIComponent*>(vehicle.GetAIComponent());
          const CZL_SampledSpline* exit = ai != nullptr ? ai->GetFollower().GetSpline() : nullptr;
          ASSERT_NE(exit, nullptr) << i;
          const KIV::GVector3& box = exit->Sample[0].Point;
          const KIV::GVector3& at = vehicle.GetPhysicsComponent()->m_reference.m_position;
          offBox[i] = std::hypot(at.x - box.x, at.z - box.z);
          aboveBox[i] = std::fabs(at.y - box.y);
        }
        if (entered && name == "ExitPit") onRoad[i] = t;
        if (leftBox[i] >= 0.0f && onLine[i] < 0.0f) {
          lowest[i] = std::min(lowest[i], vehicle.GetPhysicsComponent()->m_reference.m_position.y);
        }
        if (entered && name == "FollowRacingLine" && onRoad[i] >= 0.0f) {
          onLine[i] = t;
          const auto* ai = dynamic_cast<const TarvexAIComponent*>(vehicle.GetAIComponent());
          const CZL_SampledSpline* line = ai != nullptr ? ai->GetFollower().GetSpline() : nullptr;
          lineName[i] = line != nullptr ? line->Name : "";
        }
      }
    }
  }
  racetest::DeleteSettings(settings);
  std::vector<float> exits;
  for (int i = 0; i < kQualifiers; ++i) {
    SCOPED_TRACE(i);
    std::string trail;
    for (const std::string& s : states[i]) trail += s + " ";
    ASSERT_GE(states[i].size(), 4u) << trail;
    EXPECT_EQ(states[i][0], "InBox") << trail;
    EXPECT_EQ(states[i][1], "ExitBox") << trail;
    EXPECT_EQ(states[i][2], "ExitPit") << trail;
    EXPECT_EQ(states[i].back(), "FollowRacingLine") << trail;
    // Avoiding another bike on the way is fine; being put back on the track is not.
    EXPECT_EQ(std::count(states[i].begin(), states[i].end(), "Recover"), 0) << trail;
    EXPECT_EQ(std::count(states[i].begin(), states[i].end(), "WaitToRespawn"), 0) << trail;
    // The class data's wait in the box: 8 to 30 s.
    EXPECT_GE(leftBox[i], 8.0f);
    EXPECT_LE(leftBox[i], 30.5f);
    EXPECT_LT(offBox[i], 1.0f) << "out of its own box";
    EXPECT_LT(aboveBox[i], 2.0f) << "on the ground at the box";
    EXPECT_GT(onRoad[i], leftBox[i]);
    // Down the pit lane at its limit and onto the main line, never off the ground on the way (the
    // sample terrain lies between -1 and 3 m).
    EXPECT_GT(onLine[i], onRoad[i]);
    EXPECT_LT(onLine[i] - onRoad[i], 15.0f);
    EXPECT_EQ(lineName[i], "AIGuidanceSpline");
    EXPECT_GT(lowest[i], -2.0f);
    exits.push_back(leftBox[i]);
  }
  std::sort(exits.begin(), exits.end());
  EXPECT_EQ(std::adjacent_find(exits.begin(), exits.end()), exits.end()) << "one after another";
}

// The whole qualifying try on the road bike: out of the box, a lap of the circuit, into the pit lane once
// the try's laps are done, parked in the box and out again after the wait. The session's laps per try
// and box waits are made short so the try fits in a few simulated minutes. At their speed alone on the
// circuit the riders run wide on the bends and may be put back on the track on the way: that is counted
// and reported, not failed.
class ParkingListener {
 public:
  ParkingListener() {
    m_handler.Subscribe("Race/Vehicle/PitParkingFinished", CAbsRace::VehicleEventParams::GetMetadata());
    m_handler.Bind(this, &ParkingListener::OnParked);
  }
  ~ParkingListener() { m_handler.Bind(nullptr, &ParkingListener::OnParked); }
  void OnParked(CAbsRace::VehicleEventParams& params) { parked.push_back(params.m_iVehicleIndex); }
  std::vector<int> parked;

 private:
  RegistryMethodHandler<ParkingListener, CAbsRace::VehicleEventParams> m_handler;
};

// The riders take the pit lane only in the half lap before the finish line. The sample track's pit lane
// lies on the far straight, more than half a lap after the line, so the line is put just past the pit
// lane's exit on that straight.
void MoveFinishLineBehindThePitLane(Markers& markers) {
  for (int i = 0; i < markers.Section.Count(); ++i) {
    MarkerSection& section = markers.Section[i];
    if (section.ID != CObjectId("FinishLines") || section.Point.IsEmpty()) continue;
    section.Point[0].Position = {-70.0f, 0.0f, 65.0f};
    section.Point[0].Direction = {-1.0f, 0.0f, 0.0f};
  }
}

TEST_F(TarvexRaceTest, FourTeamRidersRideAQualifyingTryAndComeBackToTheirBox) {
  if (IsSkipped() || HasFatalFailure()) return;
  constexpr int kQualifiers = 4;
  constexpr float kMinWait = 2.0f, kMaxWait = 6.0f;
  CAbsRaceSettings* settings = TeamSettings(kQualifiers, "QualifyingSession");
  auto* session = MemNew<TimedSessionRaceElement::Settings>();
  session->Id = CObjectId("RaceSession");
  session->SessionTime = 1800.0f;
  settings->AddRaceElement(session);
  racetest::LoadedRaceConfigs configs;
  ParkingListener parking;
  struct Try {
    std::vector<std::string> states;
    std::vector<float> entered;  // when each state of the trail began
    int lapAtPitEntry = -1, lapsAtBoxExit = -100, parkedBeforeBox = -1;
    float boxWait = 0.0f, secondExit = -1.0f;
    std::string boxEntry, secondBoxExit;
  };
  std::vector<Try> tries(kQualifiers);
  {
    CRace race;
    StartOnSampleTrack(race, settings, kQualifiers, MoveFinishLineBehindThePitLane);
    if (HasFatalFailure()) {
      racetest::DeleteSettings(settings);
      return;
    }
    // The track's data is read at the start: the session's own try goes over it.
    AI_Parameters* params = AIConfig::Instance()->GetParams();
    ASSERT_NE(params, nullptr);
    params->QualifyingBehaviour.MinLapsPerTry = params->QualifyingBehaviour.MaxLapsPerTry = 1;
    params->QualifyingBehaviour.MinWaitInPit = kMinWait;
    params->QualifyingBehaviour.MaxWaitInPit = kMaxWait;
    CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
    for (int i = 0; i < kQualifiers; ++i) {
      const auto* ai = dynamic_cast<const TarvexAIComponent*>(vehicles->GetItem(i)->GetAIComponent());
      ASSERT_NE(ai, nullptr) << i;
      ASSERT_EQ(ai->GetParams(), params) << i;
    }
    auto done = [&](const Try& t) { return t.secondExit >= 0.0f; };
    for (int frame = 0; frame < 60 * 420 && !std::all_of(tries.begin(), tries.end(), done); ++frame) {
      race.Update(kStep, kStep, 0.0f);
      race.RunScheduledFrame();
      const float t = float(frame) * kStep;
      for (int i = 0; i < kQualifiers; ++i) {
        Try& k = tries[i];
        if (done(k)) continue;
        CZL_BaseVehicle& vehicle = *vehicles->GetItem(i);
        const std::string name = StateName(vehicle);
        if (!k.states.empty() && k.states.back() == name) continue;
        k.states.push_back(name);
        k.entered.push_back(t);
        const auto* ai = dynamic_cast<const TarvexAIComponent*>(vehicle.GetAIComponent());
        const CZL_PlayComponent* play = Play(vehicle);
        ASSERT_NE(ai, nullptr);
        ASSERT_NE(play, nullptr);
        const CZL_SampledSpline* spline = ai->GetFollower().GetSpline();
        const std::string on = spline != nullptr ? spline->Name : "";
        const bool back = k.lapAtPitEntry >= 0;
        if (name == "ExitBox" && !back) k.lapsAtBoxExit = play->OnExitPitLapsDone;
        if (name == "EnterPit" && !back) k.lapAtPitEntry = play->GetHighestLap();
        if (name == "EnterBox" && back && k.boxEntry.empty()) k.boxEntry = on;
        if (name == "InBox" && back) {
          k.parkedBeforeBox = int(std::count(parking.parked.begin(), parking.parked.end(), i));
          k.boxWait = t;
        }
        if (name == "ExitBox" && back && k.boxWait > 0.0f) {
          k.boxWait = t - k.boxWait;
          k.secondExit = t;
          k.secondBoxExit = on;
        }
      }
    }
  }
  racetest::DeleteSettings(settings);
  for (int i = 0; i < kQualifiers; ++i) {
    SCOPED_TRACE(i);
    const Try& k = tries[i];
    std::string trail;
    for (size_t s = 0; s < k.states.size(); ++s) {
      char at[32];
      std::snprintf(at, sizeof at, "@%.1f ", double(k.entered[s]));
      trail += k.states[s] + at;
    }
    const auto recoveries = std::count(k.states.begin(), k.states.end(), "Recover");
    std::printf("qualifier %d: %d recoveries, back out of the box at %.1f s\n", i, int(recoveries), double(k.secondExit));
    RecordProperty("recoveries_" + std::to_string(i), int(recoveries));
    // The try's states in their order; avoiding, overtaking and recoveries may come in between.
    const std::vector<std::string> order = {"InBox",   "ExitBox",  "ExitPit", "FollowRacingLine",
                                            "EnterPit", "EnterBox", "InBox",   "ExitBox"};
    size_t next = 0;
    for (const std::string& s : k.states) {
      if (next < order.size() && s == order[next]) ++next;
    }
    EXPECT_EQ(next, order.size()) << trail;
    EXPECT_EQ(std::count(k.states.begin(), k.states.end(), "WaitToRespawn"), 0) << trail;
    // Into the pit lane only once the try's lap is done since leaving the box.
    EXPECT_EQ(k.lapAtPitEntry, k.lapsAtBoxExit + 2) << trail;
    // Into a box off the paddock road, parked (the event, once), then out by that box's own exit
    // after the wait.
    ASSERT_EQ(k.boxEntry.rfind("AISplinePitIn", 0), 0u) << k.boxEntry;
    EXPECT_EQ(k.secondBoxExit, "AISplinePitOut" + k.boxEntry.substr(13));
    EXPECT_EQ(k.parkedBeforeBox, 1) << trail;
    EXPECT_GE(k.boxWait, kMinWait - kStep) << trail;
    EXPECT_LE(k.boxWait, kMaxWait + 0.5f) << trail;
  }
  EXPECT_EQ(parking.parked.size(), size_t(kQualifiers)) << "one parking each";
}

}  // namespace tarvex_race
