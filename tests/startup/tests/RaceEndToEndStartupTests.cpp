// A whole quick race on the sample track: an offline race of 22 riders with the sample configuration's
// lap session of 3 laps, race-time ranking, starting grid and result generator; the grid places the
// riders on the markers file's grid in the settings' order and the test rides them along the main line
// (no simulation) over the game's play side; laps and checkpoints come from the checkpoints file. The
// human is the fastest: his finish ends the race and the generator completes the computer riders' laps. The results and
// everything the race tells are checked, and a second run tells the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIManager.h"
#include "db/XmlColumns.h"
#include "gamelib/AbsRace/Race.h"
#include "gamedata/events/Opponents.h"
#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/elements/ResultGenerator.h"
#include "gamelib/elements/StartingGridRaceElement.h"
#include "gamelib/elements/states/SemaphoreRaceState.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelib/track/Markers.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "physics/splines/SampledSpline.h"
#include "tests/startup/tests/KinematicRace.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/ZL_XmlDoc.h"

namespace race_end_to_end {

constexpr int kRiders = 22;
constexpr const char kScheduler[] = "Data/RaceSchedulerConfiguration.xml";

struct RiderResult {
  int iLap;
  float fBestLap;
  float fRaceTime;
  float fPartialLapTime[3];
  bool bFinish;
  bool bCompleted;
  int iPos;
  bool operator==(const RiderResult& o) const {
    return iLap == o.iLap && fBestLap == o.fBestLap && fRaceTime == o.fRaceTime && bFinish == o.bFinish &&
           bCompleted == o.bCompleted && iPos == o.iPos && fPartialLapTime[0] == o.fPartialLapTime[0] &&
           fPartialLapTime[1] == o.fPartialLapTime[1] && fPartialLapTime[2] == o.fPartialLapTime[2];
  }
};

// The computer riders' generated laps: 20 s a sector.
class SectorTimes : public IResultGenerator {
 public:
  void GenerateTimes(float, const CObjectId&, float out[3]) override { out[0] = out[1] = out[2] = 20.0f; }
};

// The race's state changes (228 with the old race state), the lights' phases with the race time at
// their end, and the simulated time of the results notification (236).
class StateWatch : public IObject {
 public:
  explicit StateWatch(CRace& race) : m_race(race) {
    race.AddObserver(this);
    m_phases.Subscribe("Race/Semaphore/Phases");
    m_phases.Bind(this, &StateWatch::OnPhase);
    m_end.Subscribe("Race/Semaphore/End");
    m_end.Bind(this, &StateWatch::OnEnd);
  }
  ~StateWatch() override { m_race.RemoveObserver(this); }
  void OnNotify(IObject*, int code, int argument) override {
    if (code == 228 && (states.empty() || states.back() != argument)) states.push_back(argument);
    if (code == 236) resultsAt.push_back(m_race.GetSimulatedTime());
  }
  void OnPhase(SemaphoreRaceState::SemaphoreEventParams& params) { phases.push_back(params.m_iSemaphorePhase); }
  void OnEnd() { raceTimeAtEnd.push_back(m_race.RaceTime); }

  std::vector<int> states;  // each change once (the race tells a change again through SetRaceState)
  std::vector<int> phases;
  std::vector<float> raceTimeAtEnd;
  std::vector<float> resultsAt;

 private:
  CRace& m_race;
  RegistryMethodHandler<StateWatch, SemaphoreRaceState::SemaphoreEventParams> m_phases;
  RegistryMethodHandler<StateWatch, void> m_end;
};

struct RaceRun {
  std::vector<std::string> log;
  std::vector<int> states;
  std::vector<int> phases;
  std::vector<float> raceTimeAtEnd;
  std::vector<float> resultsAt;
  float finishedAt = 0.0f;
  std::vector<RiderResult> results;
  std::vector<int> finishOrder;  // vehicle indexes in standings order
  std::vector<KIV::GVector3> grid;
  std::vector<KIV::GVector3> markers;
  float raceTime = 0.0f;
  bool weather = false;
  WeatherStatus weatherAtStart;
  WeatherStatus weatherAtEnd;
  struct Overtake {
    float raceTime;
    int by;
    int of;
  };
  std::vector<Overtake> overtakes;
  int humanOvertakes = 0;  // as his results count them
  float firstChequeredToGo = -1.0f;  // the least distance to the end when the first chequered zone started
  int ridersNearTheEnd = 0;          // within 200 m of the end when the race ended
};

// The play side's overtakes, with the race time.
class OvertakeWatch {
 public:
  OvertakeWatch(const CRace& race, std::vector<RaceRun::Overtake>& out) : m_race(race), m_out(out) {
    m_handler.Bind(this, &OvertakeWatch::On);
    m_handler.Subscribe("Race/Vehicle/Overtake", CAbsRace::VehiclePairEventParams::GetMetadata());
  }
  void On(CAbsRace::VehiclePairEventParams& params) {
    m_out.push_back({m_race.RaceTime, params.m_iVehicleIndex, params.secondVehicleIndex});
  }

 private:
  const CRace& m_race;
  std::vector<RaceRun::Overtake>& m_out;
  RegistryMethodHandler<OvertakeWatch, CAbsRace::VehiclePairEventParams> m_handler;
};

class RaceEndToEndTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (int i = 0; i < 4; ++i) m_slots[i] = &m_splines[i];
    ASSERT_EQ(CZL_SampledSpline::LoadPackage("Data\\Tracks\\SampleTrack\\SampleTrack.buf", m_slots, 4, &m_links), 4);
    ASSERT_TRUE(LoadUpdateScheduler(kScheduler));
    // The AI manager's pass, whose clock (the seed of the riders' random draws, the lights' among them)
    // is fixed, as under the game's fixed step.
    CZL_AIManager::SetSeedClock([]() -> KIV::int64 { return 1000000; });
  }
  void TearDown() override {
    CZL_AIManager::SetSeedClock(nullptr);
    ResetUpdateScheduler();
    GameImagesTest::TearDown();
  }

  // The riders' speeds: the human (rider 0) is the fastest, so his finish ends the race.
  static std::vector<float> Speeds() {
    std::vector<float> speeds(kRiders);
    for (int i = 0; i < kRiders; ++i) speeds[i] = i == 0 ? 26.0f : 20.0f + 0.25f * static_cast<float>(i);
    return speeds;
  }

  RaceRun RunRace() {
    RaceRun run;
    std::vector<racetest::Rider> riders(kRiders, racetest::Rider{CVehicleCfg::kFlagAI});
    riders[0] = {CVehicleCfg::kFlagHuman, 0};
    CAbsRaceSettings* settings = racetest::MakeSettings(riders);
    settings->Track = CObjectId("SampleTrack");
    settings->MaxRaceTime = -1.0f;
    settings->MaxRaceExtraTime = -1.0f;
    settings->GameMode = CObjectId("QuickRace");
    settings->Weather = CObjectId("Rain");
    racetest::AddLapSession(*settings, 3);
    // The grid in reverse: rider i on slot 22 - i.
    auto* grid = MemNew<StartingGridRaceElement::Settings>();
    grid->Id = CObjectId("StartingGrid");
    for (int i = 0; i < kRiders; ++i) {
      StartingGridRaceElement::StartingOrderEntry entry;
      entry.Participant = settings->Partecipant[i]->ParticipantHash.GetId();
      entry.Position = kRiders - i;
      grid->StartingOrder.PushBack(entry);
    }
    settings->AddRaceElement(grid);
    racetest::LoadedRaceConfigs configs;
    EXPECT_TRUE(configs.IsLoaded());
    startuptest::KinematicPhysics physics;
    {
      CRace race;
      race.MakeCurrent();
      EXPECT_TRUE(race.Init(settings, nullptr));
      // As the race construction's loading step: every vehicle owns its components.
      for (CZL_BaseVehicle* vehicle : race.GetVehicleManager()->GetVehicles()) vehicle->AttachComponents();
      SectorTimes times;
      auto* generator = dynamic_cast<ResultGenerator*>(race.GetRaceFsm()->GetElements().FindElement(CObjectId("ResultGenerator")));
      EXPECT_NE(generator, nullptr);
      if (generator != nullptr) generator->SetGenerator(&times);
      ResourceManagement::SceneFileTable files;
      EXPECT_TRUE(files.AddLabel("BufFile", "buf"));
      EXPECT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
      race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
      CZL_XmlElement* root = nullptr;
      CZL_XmlDoc* doc = DB::OpenXmlDocument("Data\\Tracks\\SampleTrack\\SampleTrack_checkpoints.xml", &root);
      EXPECT_NE(doc, nullptr);
      if (doc != nullptr) race.GetCheckpoints().Load(root);
      DB::CloseXmlDocument(doc);
      std::vector<float> checkpoints;
      if (const Checkpoints::TrackEntry* entry = race.GetCheckpoints().TrackEntries.Find(settings->Track)) {
        if (const Checkpoints::Segment* segment = race.GetCheckpoints().Segments.Find(entry->Segment1)) {
          for (const Checkpoints::Checkpoint& c : segment->Checkpoints) checkpoints.push_back(c.Distance);
        }
      }
      EXPECT_EQ(checkpoints, (std::vector<float>{300.0f, 550.0f}));

      racetest::RaceRecorder recorder(race);
      StateWatch watch(race);
      OvertakeWatch overtakes(race, run.overtakes);
      race.Start("SampleTrack", true);
      race.ResetStateMachine();
      if (const MarkerSection* grid = race.FindMarkerSection("StartingGrid")) {
        for (const Marker& m : grid->Point) run.markers.push_back(m.Position);
      }
      std::vector<startuptest::LineRider> bikes(kRiders);
      for (int i = 0; i < kRiders; ++i) {
        bikes[i].speed = Speeds()[i];
        const CZL_PhysicsComponent* body = race.VehicleData[i]->Vehicle->GetPhysicsComponent();
        EXPECT_NE(body, nullptr);
        if (body == nullptr) return run;
        run.grid.push_back(body->GetStartPosition());
      }
      run.weather = race.GetRaceFsm()->GetElements().FindElement(CObjectId("Weather")) != nullptr;
      run.weatherAtStart = race.GetWeatherStatus();
      const CZL_PlayManager* play = CZL_PlayManager::Existing(*race.GetVehicleManager());
      EXPECT_NE(play, nullptr);
      EXPECT_EQ(play != nullptr ? play->GetFinishLineCount() : 0, 1);

      const float step = 1.0f / 60.0f;
      size_t told = 0;
      for (int frame = 0; frame < 60 * 60 * 10 && !race.EndRace; ++frame) {
        if (race.RaceStarted) {
          for (int i = 0; i < kRiders; ++i) bikes[i].Ride(m_splines[0], *race.VehicleData[i]->Vehicle->GetPhysicsComponent(), step);
        }
        race.Update(step, step, 0.0f);
        race.RunScheduledFrame();
        for (; told < recorder.log.size(); ++told) {
          if (recorder.log[told] != "E:Race/Chequered" || run.firstChequeredToGo >= 0.0f) continue;
          run.firstChequeredToGo = 1.0e9f;
          for (int i = 0; i < kRiders; ++i) {
            if (const CZL_PlayComponent* p = CZL_PlayComponent::Of(*race.VehicleData[i]->Vehicle)) {
              run.firstChequeredToGo = std::min(run.firstChequeredToGo, p->RealDistanceFromFinishLine);
            }
          }
        }
      }
      EXPECT_TRUE(race.EndRace);
      for (int i = 0; i < kRiders; ++i) {
        const CZL_PlayComponent* p = CZL_PlayComponent::Of(*race.VehicleData[i]->Vehicle);
        run.ridersNearTheEnd += p != nullptr && p->RealDistanceFromFinishLine < 200.0f ? 1 : 0;
      }
      race.Update(step, step, 0.0f);  // the race states see the end
      race.RunScheduledFrame();
      const RaceState* state = race.GetCurrentRaceState();
      EXPECT_EQ(state != nullptr ? state->GetName() : CObjectId(), CObjectId("Finished"));
      run.finishedAt = race.GetSimulatedTime();
      // The results are told three seconds after the finish.
      for (int frame = 0; frame < 60 * 4; ++frame) {
        race.Update(step, step, 0.0f);
        race.RunScheduledFrame();
      }
      run.states = watch.states;
      run.phases = watch.phases;
      run.raceTimeAtEnd = watch.raceTimeAtEnd;
      run.resultsAt = watch.resultsAt;
      run.raceTime = race.RaceTime;
      run.weatherAtEnd = race.GetWeatherStatus();
      for (int i = 0; i < kRiders; ++i) {
        const CAbsVehicleResults& r = *race.VehicleData[i]->Results;
        run.results.push_back({r.iLap, r.fBestLap, r.fRaceTime, {r.fPartialLapTime[0], r.fPartialLapTime[1], r.fPartialLapTime[2]},
                               r.bFinish, r.m_bFinishedOnTrack, r.iPos});
      }
      SessionRaceElement* session = race.GetSessionElement();
      EXPECT_NE(session, nullptr);
      for (int p = 0; session != nullptr && p < kRiders; ++p) run.finishOrder.push_back(session->GetStandingsEntry(p)->Index);
      run.log = recorder.log;
      run.humanOvertakes = race.VehicleData[0]->Results->iNOfOvertakes;
    }
    racetest::DeleteSettings(settings);
    return run;
  }

  CZL_SampledSpline m_splines[4];
  CZL_SampledSpline* m_slots[4];
  CZL_SplineLinkTable m_links;
};

// The entries of the log that belong to the race's story, without the per-step noise.
std::vector<std::string> Story(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (const std::string& e : log) {
    if (e == "N228" || e == "N205" || e == "N209" || e == "N204" || e == "N236") continue;
    // The trackside flag zones and the overtakes are told beside the race's own story.
    if (e == "E:Race/YellowFlag" || e == "E:Race/GreenFlag" || e == "E:Race/BlueFlag" || e == "E:Race/Chequered" ||
        e == "E:Race/Vehicle/Overtake") {
      continue;
    }
    out.push_back(e);
  }
  return out;
}

int Count(const std::vector<std::string>& log, const std::string& entry) {
  int n = 0;
  for (const std::string& e : log) n += e == entry ? 1 : 0;
  return n;
}

TEST_F(RaceEndToEndTest, TwentyTwoRidersRideThreeLapsTwiceTheSame) {
  if (IsSkipped() || HasFatalFailure()) return;
  const RaceRun run = RunRace();
  ASSERT_EQ(run.results.size(), static_cast<size_t>(kRiders));

  // Every rider stood on the grid marker of its slot.
  ASSERT_EQ(run.markers.size(), static_cast<size_t>(kRiders));
  for (int i = 0; i < kRiders; ++i) {
    EXPECT_FLOAT_EQ(run.grid[i].x, run.markers[kRiders - 1 - i].x) << i;
    EXPECT_FLOAT_EQ(run.grid[i].z, run.markers[kRiders - 1 - i].z) << i;
  }

  // Everyone ends classified after three laps, the human first; the order is the race time's.
  const float lap = 1008.0f;  // about: the loop's length
  for (int i = 0; i < kRiders; ++i) {
    SCOPED_TRACE(i);
    const RiderResult& r = run.results[i];
    EXPECT_EQ(r.iLap, 3);
    EXPECT_TRUE(r.bFinish);
    EXPECT_TRUE(r.bCompleted);
    EXPECT_EQ(run.finishOrder[r.iPos], i);
    if (i == 0) {
      EXPECT_EQ(r.iPos, 0);
      EXPECT_NEAR(r.fBestLap, lap / Speeds()[0], 0.5f);
    } else {
      EXPECT_GT(r.fRaceTime, run.results[0].fRaceTime);
    }
  }
  for (int p = 1; p < kRiders; ++p) {
    EXPECT_LE(run.results[run.finishOrder[p - 1]].fRaceTime, run.results[run.finishOrder[p]].fRaceTime) << p;
  }

  // The machine's states in order, the lights' four phases after the first, their end in the step
  // the clock starts, and the results three seconds after the finish.
  EXPECT_EQ(run.states, (std::vector<int>{ERaceState_BeforeSemaphore, ERaceState_SemaphoreCounting,
                                          ERaceState_RaceStarted, ERaceState_RaceFinished}));
  EXPECT_EQ(run.phases, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(run.raceTimeAtEnd, std::vector<float>{0.0f});
  ASSERT_EQ(run.resultsAt.size(), 1u);
  EXPECT_NEAR(run.resultsAt[0] - run.finishedAt, 3.0f, 1.5f / 60.0f);

  // What the race told, in order: the grid, the reset of the start, the states (the machine's reset
  // enters "TrackPreview"; this race has no cameras to present the track with, so the presentation
  // ends at the first step, and "BeforeSemaphore" moves on to the lights at once), the lights, "Game"
  // and the start.
  const std::vector<std::string> story = Story(run.log);
  ASSERT_GE(story.size(), 20u);
  const std::vector<std::string> expectedHead = {
      "E:Race/LoadStartingGrid", "E:Race/LifeTime/Reset",   "N232",  // the session's finish lap
      "E:Race/FSM/StateChanged", "L:StateReset",            "E:Race/FSM/StateChanged",
      "E:Race/FSM/StateChanged", "L:Semaphore",             "E:Race/Camera/TrackPreview",
      "E:Race/Semaphore/Phases", "E:Race/Semaphore/Phases", "E:Race/Semaphore/Phases",
      "E:Race/Semaphore/Phases", "E:Race/FSM/StateChanged", "L:Start",
      "E:Race/LifeTime/Start",   "E:Race/Semaphore/End"};
  EXPECT_EQ(std::vector<std::string>(story.begin(), story.begin() + 17), expectedHead);
  // The human's third lap: counted, he finishes (his play component records its lap times) and the
  // race ends at once: the result generator hears the end first and completes every computer rider's
  // lap, each then finished; the rest of the race hears the end after it, and the lap's end last.
  const std::vector<std::string> humanFinish = {"N206", "N203", "E:Race/Session/Vehicle/EndLap", "E:Race/LapTimesUpdated",
                                                "E:Race/Vehicle/PreFinished", "N201", "E:Race/Vehicle/Finished"};
  std::vector<std::string> expectedEnd = humanFinish;
  for (int i = 1; i < kRiders; ++i) {
    for (const char* e : {"E:Race/ResultGenerator/LapTimeGenerated", "E:Race/LapTimesUpdated", "E:Race/Vehicle/PreFinished",
                          "N201", "E:Race/Vehicle/Finished"}) {
      expectedEnd.push_back(e);
    }
  }
  for (const char* e : {"E:Race/LifeTime/PreEnd", "N200", "N241", "N242", "N219", "L:End", "E:Race/Session/End",
                        "E:Race/LifeTime/End", "E:Race/Vehicle/EndLap", "E:Race/Session/Vehicle/PostEndLap",
                        "E:Race/Vehicle/PostEndLap",
                        // the chequered flag goes up once the leader has nothing left to ride, told
                        // for his vehicle first
                        "E:Race/Vehicle/ChequeredFlag", "E:Race/Flags/ChequeredFlagRaised", "E:Race/FSM/StateChanged"}) {
    expectedEnd.push_back(e);
  }
  ASSERT_GE(story.size(), expectedEnd.size());
  EXPECT_EQ(std::vector<std::string>(story.end() - static_cast<long>(expectedEnd.size()), story.end()), expectedEnd);
  EXPECT_EQ(Count(run.log, "N201"), kRiders);
  // Each rider's chequered zone starts 200 m before the end and ends at his finish, which freezes him
  // (flag 0x100: no zone again); riders still farther away when the human's finish ends the race
  // (their laps completed by the result generator) get none.
  EXPECT_GT(run.ridersNearTheEnd, 1);
  EXPECT_LT(run.ridersNearTheEnd, kRiders);
  EXPECT_EQ(Count(run.log, "E:Race/Chequered"), 2 * run.ridersNearTheEnd);
  EXPECT_GT(run.firstChequeredToGo, 199.0f);
  EXPECT_LT(run.firstChequeredToGo, 200.0f);
  EXPECT_EQ(Count(run.log, "E:Race/YellowFlag"), 0) << "nobody falls";

  // The race's weather is the rain of the first session: the track gets wetter lap after lap.
  EXPECT_TRUE(run.weather);
  EXPECT_FLOAT_EQ(run.weatherAtStart.TrackWet, 0.2f);
  EXPECT_FLOAT_EQ(run.weatherAtStart.Cloudiness, 0.8f);
  EXPECT_GT(run.weatherAtEnd.TrackWet, run.weatherAtStart.TrackWet);
  EXPECT_FLOAT_EQ(run.weatherAtEnd.Cloudiness, 1.0f) << "the final status at the end";

  // Overtakes: in the first steps the standings, which began in the riders' order, take the grid's
  // (reversed: rider i on slot 22 - i), each rider ahead on the grid told passing each one behind;
  // from then on only the human, fastest and starting last, passes anyone: each computer rider once,
  // the slowest first, the fastest (who led until then) last, all counted in his results.
  std::vector<int> passedByTheHuman;
  for (const RaceRun::Overtake& o : run.overtakes) {
    if (o.raceTime < 1.0f) {
      EXPECT_TRUE(o.of == 0 || o.by > o.of) << o.by << " passed " << o.of;
      continue;
    }
    EXPECT_EQ(o.by, 0) << "passed " << o.of << " at " << o.raceTime;
    passedByTheHuman.push_back(o.of);
  }
  ASSERT_GE(passedByTheHuman.size(), 19u);
  EXPECT_TRUE(std::is_sorted(passedByTheHuman.begin(), passedByTheHuman.end()));
  EXPECT_EQ(std::adjacent_find(passedByTheHuman.begin(), passedByTheHuman.end()), passedByTheHuman.end());
  EXPECT_EQ(passedByTheHuman.back(), kRiders - 1);
  EXPECT_EQ(run.humanOvertakes, static_cast<int>(passedByTheHuman.size()));
  EXPECT_EQ(Count(run.log, "E:Race/Vehicle/Overtake"), static_cast<int>(run.overtakes.size()));

  // Three checkpoints a lap, each told as a block.
  const std::vector<std::string> checkpointBlock = {"N208", "E:Race/Vehicle/PassedCheckpoint"};
  EXPECT_NE(std::search(story.begin(), story.end(), checkpointBlock.begin(), checkpointBlock.end()), story.end());
  EXPECT_EQ(Count(run.log, "E:Race/Vehicle/PassedCheckpoint"), Count(run.log, "N208"));

  const RaceRun again = RunRace();
  EXPECT_EQ(again.log, run.log);
  EXPECT_EQ(again.resultsAt, run.resultsAt);
  EXPECT_EQ(again.results, run.results);
  EXPECT_EQ(again.raceTime, run.raceTime);
}

}  // namespace race_end_to_end
