#pragma once
// A small race for tests and benchmarks: the abstract race with its pure operations filled in, made
// the current race while it lives; settings built in code; and a recorder of everything a race tells
// (notifications, life-cycle calls and the events under "Race"); a race camera for the graphic manager.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/graphics/GraphicsManagerServices.h"
#include "gamelib/track/Markers.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/Subscriber.h"
#include "vehicle/VehicleCfg.h"

namespace racetest {

class TestRace : public CAbsRace {
 public:
  TestRace() { SetCurrentRace(this); }
  ~TestRace() override {
    if (GetCurrentRace() == this) SetCurrentRace(nullptr);
  }
  void RequestRestart() override {}
  void OnWorldLoaded() override {}
  void GetSemaphoreInfo(float& startTime, int& phase, int& clockSeconds) const override {
    startTime = m_semaphoreStart;
    phase = m_semaphorePhase;
    clockSeconds = m_semaphoreClock;
  }
  void SetSemaphoreInfo(float startTime, int phase, int clockSeconds) override {
    m_semaphoreStart = startTime;
    m_semaphorePhase = phase;
    m_semaphoreClock = clockSeconds;
  }
  void ApplyPendingRestart() override {}
  void LoadStartingGridAndFinishLines() override {}
  void LoadJumps() override {}
  void LoadChangeZones() override {}
  void LoadHoleShotZones() override {}
  void LoadIgnorePaceNotesZones() override {}
  void LoadAutodriveZones() override {}
  void ProcessVehicleInput(int) override {}

  // A machine without states, for the elements a test puts in it; the race frees it.
  RaceFsm& BareFsm() {
    if (m_pRaceFsm == nullptr) m_pRaceFsm = MemNew<RaceFsm>();
    return *m_pRaceFsm;
  }
  // The semaphore element for the snapshot, as the race states would find it.
  void SetSemaphoreElement(RaceState* element) { m_pSemaphoreState = element; }
  // The session as the race's Init finds it by name.
  void SetSessionElement(SessionRaceElement* session) { m_pSessionElement = session; }
  // The track's markers, by section name (not owned).
  const MarkerSection* FindMarkerSection(const char* name) const override {
    return m_pMarkers != nullptr ? m_pMarkers->FindSection(CObjectId(name)) : nullptr;
  }
  const Markers* m_pMarkers = nullptr;

  float m_semaphoreStart = 0.0f;
  int m_semaphorePhase = 0;
  int m_semaphoreClock = 0;
};

// One participant's flags and player index.
struct Rider {
  KIV::uint8 flags;
  int playerIndex = -1;
};

// Settings of the riders (engine allocator, as the reader makes them), "NumVehicles" = their count.
inline CAbsRaceSettings* MakeSettings(const std::vector<Rider>& riders) {
  auto* settings = MemNew<CAbsRaceSettings>();
  for (size_t i = 0; i < riders.size(); ++i) {
    auto* cfg = MemNew<CVehicleCfg>();
    cfg->Flags = riders[i].flags;
    cfg->PlayerIndex = riders[i].playerIndex;
    const std::string pilot = "PIL_" + std::to_string(i);
    cfg->Pilot = CObjectId(pilot.c_str());
    cfg->ParticipantHash = ParticipantId::ParticipantIdFromId(CObjectId(pilot.c_str()));
    settings->Partecipant.PushBack(cfg);
  }
  settings->NumVehicles = static_cast<int>(riders.size());
  return settings;
}

inline void DeleteSettings(CAbsRaceSettings* settings) { MemDelete(settings); }

// A file of the test data folder ($ZEPH_TEST_DATA, else "data"), or "".
inline std::string ReadTestFile(const char* name) {
  const char* folder = std::getenv("ZEPH_TEST_DATA");
  std::ifstream in(std::string(folder != nullptr ? folder : "data") + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything a race tells, as texts in the order it came: "N217" (a notification), "L:End" (a life-
// cycle call), "E:Race/LifeTime/End" (an event).
class RaceRecorder : public IObject, public RaceLifeCycleEventsObserver {
 public:
  explicit RaceRecorder(CAbsRace& race) : m_subscription(this) {
    race.AddObserver(this);
    m_subscription.Subscribe(&race.GetLifeCyclePublisher());
    m_handler.Bind(this, &RaceRecorder::OnEvent);
    m_handler.Subscribe("Race");
  }

  void OnNotify(IObject*, int code, int argument) override {
    log.push_back("N" + std::to_string(code));
    lastArgument = argument;
  }
  void OnNotifyPointer(IObject*, int code, const void* argument) override {
    log.push_back("N" + std::to_string(code));
    lastPointer = argument;
  }
  void OnRaceStateReset() override { log.push_back("L:StateReset"); }
  void OnSemaphoreStart() override { log.push_back("L:Semaphore"); }
  void OnRaceStart() override { log.push_back("L:Start"); }
  void OnRaceStep() override { ++steps; }
  void OnRaceFrame() override { ++frames; }
  void OnRaceEnd() override { log.push_back("L:End"); }
  void OnRaceRestart() override { log.push_back("L:Restart"); }
  void OnRacePaused() override { log.push_back("L:Paused"); }
  void OnRaceResumed() override { log.push_back("L:Resumed"); }
  void OnRaceDestroyed() override { log.push_back("L:Destroyed"); }

  void OnEvent(EventRegistry::EventNode* node) {
    static const char* const kPaths[] = {"Race/LifeTime/Reset",     "Race/LifeTime/Start",
                                         "Race/LifeTime/PreEnd",    "Race/LifeTime/End",
                                         "Race/LifeTime/Restart",   "Race/LifeTime/Destroy",
                                         "Race/Vehicle/EndLap",     "Race/Vehicle/PostEndLap",
                                         "Race/Vehicle/PassedCheckpoint",
                                         "Race/Vehicle/Overtake",
                                         "Race/LapTimesUpdated",
                                         "Race/HoleShot",
                                         "Race/Vehicle/PreFinished",
                                         "Race/Vehicle/Finished",
                                         "Race/Session/Vehicle/EndLap",
                                         "Race/Session/Vehicle/PostEndLap",
                                         "Race/Session/End",
                                         "Race/Session/Restart",
                                         "Race/Session/EndRaceTimerStart",
                                         "Race/Session/EndRaceTimerEnd",
                                         "Race/Session/Vehicle/BestLapUpdated",
                                         "Race/Session/BestLapUpdated",
                                         "Race/Session/LapRecordUpdated",
                                         "Race/Session/TimeSkipped",
                                         "Race/Session/TimeExpired",
                                         "Race/Session/MotoXRaceTimeExpired",
                                         "Race/ResultGenerator/LapTimeGenerated",
                                         "Race/RollingStartingGridFinished",
                                         "Race/LoadStartingGrid",
                                         "Race/FSM/StateChanged",
                                         "Race/Camera/TrackPreview",
                                         "Race/Semaphore/Phases",
                                         "Race/Semaphore/End",
                                         "Race/YellowFlag",
                                         "Race/GreenFlag",
                                         "Race/BlueFlag",
                                         "Race/Chequered",
                                         "Race/Vehicle/ChequeredFlag",
                                         "Race/Flags/ChequeredFlagRaised",
                                         "Race/Flags/ChequeredFlagLowered"};
    for (const char* path : kPaths) {
      if (node != nullptr && node->PathId == CObjectId(path)) {
        log.push_back(std::string("E:") + path);
        return;
      }
    }
    log.push_back("E:?");
  }

  // The entries that start with prefix, in order.
  std::vector<std::string> Only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& entry : log) {
      if (entry.rfind(prefix, 0) == 0) out.push_back(entry);
    }
    return out;
  }
  int CountOf(const std::string& entry) const {
    int n = 0;
    for (const std::string& e : log) n += e == entry ? 1 : 0;
    return n;
  }

  std::vector<std::string> log;
  int lastArgument = 0;
  const void* lastPointer = nullptr;
  int steps = 0;
  int frames = 0;

 private:
  SubscriberHelper<RaceLifeCycleEventsObserver> m_subscription;
  RegistryMethodHandlerMultiple<RaceRecorder> m_handler;
};

// Race camera 0 for the vehicle graphic manager: it follows one vehicle, its camera kind is the test's.
class FollowingCamera : public GraphicsManagerServices::IGraphicsManagerAccess {
 public:
  bool HasRaceCamera(CAbsRace&) override { return true; }
  CZL_BaseVehicle* GetFollowedVehicle(CAbsRace&) override { return followed; }
  int GetCameraKind(CAbsRace&) override { return kind; }
  CZL_BaseVehicle* followed = nullptr;
  int kind = 0;
};

}  // namespace racetest
