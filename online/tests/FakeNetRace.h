#pragma once
// The online race's side of the in-race network manager, as a test (or the fuzz target) needs it:
// a real race (CRace) of the settings' riders, whose records and remote-result hooks the manager
// uses, and around it the race state and flags, the extra time, and the calls and notifications the
// manager made, kept to be read back.
#include <memory>
#include <vector>

#include "ai/AIManager.h"
#include "genericlib/IObject.h"
#include "genericlib/math/GVector.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "online/race/NetRaceAccess.h"

namespace NetRaceTest {

class FakeNetRace : public IObject, public ONLINE::INetRaceOnlineAccess {
 public:
  // The settings' riders need distinct participant keys (they name the riders to the race's hooks).
  explicit FakeNetRace(CAbsRaceSettings& settings) : race(std::make_unique<CRace>()) {
    race->Init(&settings, nullptr);
    // The race makes vehicles for its first "NumVehicles" participants; the others are phantoms.
    for (int i = 0; i < settings.Partecipant.Count() && race->VehicleData[i] != nullptr; ++i) {
      CAbsVehicleResults* record = race->VehicleData[i]->Results;
      record->fDistanceFromEnd = 999999.0f;
      record->fRealDistanceFromEnd = 999999.0f;
      results.push_back(record);
    }
  }
  CAbsVehicleResults& Results(int vehicle) { return *results[static_cast<size_t>(vehicle)]; }

  IObject* GetRaceObject() override { return this; }
  int GetRaceState() override { return state; }
  bool GetFlag(RaceFlag flag) override { return flags[flag]; }
  int GetVehicleCount() override { return static_cast<int>(results.size()); }
  int GetLapCount() override { return laps; }
  CAbsVehicleResults* GetResults(int vehicle) override {
    return vehicle >= 0 && vehicle < GetVehicleCount() ? results[static_cast<size_t>(vehicle)] : nullptr;
  }
  float GetInitialDistanceFromEnd() override { return 5000.0f; }
  bool IsLapValid(int) override { return true; }
  bool GetVehiclePosition(int vehicle, KIV::GVector3& out) override {
    out.SetComponents(static_cast<float>(vehicle), 0.0f, 0.0f);
    return true;
  }
  void RefreshDistances(int) override {}
  bool IsInExtraTime() override { return extraTime; }
  bool HasExtraTimeCountdownRun() override { return extraTime; }
  void StartExtraTimeCountdown() override {
    extraTime = true;
    ++extraTimeStarts;
  }
  void FreezeStandingsScore(int) override {}
  void SetResultsComplete() override { ++resultsComplete; }
  int GetCurrentFinishLap() override { return finishLap; }
  void SetCurrentFinishLap(int value) override { finishLap = value; }
  void MarkFinished(int vehicle) override { finished.push_back(vehicle); }
  bool ApplyRemoteLap(int vehicle, const CRace::RemoteLapResult& result) override {
    if (!race->OnRemoteLapResult(race->VehicleData[vehicle]->ParticipantHash, result)) return false;
    if (result.lap >= 0) remoteLaps.push_back({vehicle, result.lap + 1});
    return true;
  }
  bool ApplyRemoteSector(int vehicle, const CRace::RemoteSectorResult& result) override {
    if (!race->OnRemoteSectorResult(race->VehicleData[vehicle]->ParticipantHash, result)) return false;
    remoteCheckpoints.push_back({vehicle, result.sector});
    return true;
  }
  void SelectFinisherCameras(int) override {}
  void DeactivateVehicle(int vehicle) override { deactivated.push_back(vehicle); }
  void SetVehicleCollisions(int vehicle, bool collide) override { collisions.push_back({vehicle, collide ? 1 : 0}); }
  void SetLocalHalted(bool halted) override { localHalted = halted; }
  void TakeIntoBox(int vehicle) override { boxed.push_back(vehicle); }
  void BringBackOnTrack(int vehicle, int mode) override { backOnTrack.push_back({vehicle, mode}); }
  bool IsInStartSequence() override { return false; }
  void BeginRaceProper() override { ++raceProper; }
  const SemaphoreRaceState* GetSemaphoreState() override { return lights; }
  CZL_AIManager* GetAIManager() override { return &ai; }
  void SetStartTimes(KIV::uint32 initialEnd, KIV::uint32 lightsOut) override {
    initialTime = initialEnd;
    lightsOutTime = lightsOut;
    ++startTimesSet;
  }

  float GetMaxRaceExtraTime() override { return maxExtraTime; }
  void SetAIDriving(int vehicle, bool drivenHere) override { aiDriving.push_back({vehicle, drivenHere ? 1 : 0}); }
  void NotifyResultsTakenOver(int vehicle, int code) override { takenOver.push_back({vehicle, code}); }
  // No vehicles, track or phantom register: the replicated riders make no copies and no phantoms.
  void AddPhantom(Phantom*) override {}
  void RemovePhantom(Phantom*) override {}
  bool GetGridPose(int, KIV::GVector3&, KIV::GQuaternion&) override { return false; }
  const CZL_SampledSpline* GetMainSpline() override { return nullptr; }
  CollisionLib::Terrain* GetTerrain() override { return nullptr; }
  float GetFixedTimeStep() override { return 1.0f / 60.0f; }
  CZL_BaseVehicle* GetVehicle(int) override { return nullptr; }
  // Whether the rider's AI drives him here, after the last switch (-1: never switched).
  int DrivenHere(int vehicle) const {
    int last = -1;
    for (const auto& [v, here] : aiDriving) {
      if (v == vehicle) last = here;
    }
    return last;
  }

  void OnNotify(IObject*, int, int) override {}
  void Notify(int code, int value) override {
    notes.push_back({code, value});
    IObject::Notify(code, value);
  }
  bool Saw(int code) const {
    for (const auto& note : notes) {
      if (note.first == code) return true;
    }
    return false;
  }

  std::unique_ptr<CRace> race;
  std::vector<CAbsVehicleResults*> results;  // the race's records
  int state = ERaceState_RaceStarted;
  bool flags[4] = {false, false, true, false};
  int laps = 3;
  int finishLap = 3;
  bool extraTime = false;
  int extraTimeStarts = 0;
  int resultsComplete = 0;
  int raceProper = 0;
  bool localHalted = false;
  std::vector<int> finished;
  std::vector<int> deactivated;
  std::vector<int> boxed;
  std::vector<std::pair<int, int>> remoteLaps;
  std::vector<std::pair<int, int>> remoteCheckpoints;
  std::vector<std::pair<int, int>> collisions;
  std::vector<std::pair<int, int>> backOnTrack;
  std::vector<std::pair<int, int>> notes;
  const SemaphoreRaceState* lights = nullptr;
  CZL_AIManager ai{static_cast<KIV::int32>(0)};
  float maxExtraTime = -1.0f;
  std::vector<std::pair<int, int>> aiDriving;
  std::vector<std::pair<int, int>> takenOver;
  KIV::uint32 initialTime = 0;
  KIV::uint32 lightsOutTime = 0;
  int startTimesSet = 0;
};

}  // namespace NetRaceTest
