#pragma once
// GameData::RaceEvent: the working set of one race session. It holds the data the session's
// container hands down (results, player choice, participants, options, seed), the vehicle
// configuration of every participant who races and of those who are only simulated, the session's
// participants with their riders, the grid order and the disciplinary-flag settings. Before a race
// the game mode fills the race's settings from it; around the race it keeps the session results and
// the vehicles' results in step.
#include "gamelib/play/PlayElement.h"
#include "gamelib/race/ParticipantId.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CAbsRaceSettings;
class CVehicleCfg;

namespace GameData {

class EventResult;
class Options;
class ParticipantsList;
class PlayerChoice;
class RaceEventBehaviour;
class RaceOptions;
class RaceResult;

// A participant with its vehicle configuration (owned by the race event unless it lends them).
struct VehicleEntry {
  ParticipantId m_Id = GetEmptyParticipant();
  CVehicleCfg* m_pConfig = nullptr;
};
using VehicleEntries = KIV::CGrowableArray<VehicleEntry>;

struct SessionParticipant {
  ParticipantId m_Id = GetEmptyParticipant();
  CObjectId m_RiderId;
};

// What the behaviours receive.
struct RaceEventData {
  static constexpr int kMaxSimulated = 32;

  KIV::int32 RandomSeed = -1;
  EventResult* ExtraResults = nullptr;
  RaceResult* Results = nullptr;
  PlayerChoice* m_pPlayerChoice = nullptr;
  ParticipantsList* AllParticipantsList = nullptr;
  RaceOptions* m_pRaceOptions = nullptr;
  Options* m_pOptions = nullptr;
  VehicleEntries RacingVehicles;
  VehicleEntries OtherVehicles;
  KIV::CGrowableArray<CVehicleCfg*> SimulatedVehicles;
  KIV::CGrowableArray<SessionParticipant> SessionParticipants;
  KIV::CGrowableArray<ParticipantId> GridOrder;
  CAbsRaceSettings* RaceSettings = nullptr;
  CObjectId m_Id;
};

class RaceEvent {
 public:
  RaceEvent() = default;
  RaceEvent(const RaceEvent&) = delete;
  RaceEvent& operator=(const RaceEvent&) = delete;
  virtual ~RaceEvent();

  // Empties the vehicle and participant lists (deleting the configurations, or keeping them in
  // ReleasedVehicles when the race event lends them) and unlinks the shared data.
  void Reset();

  CVehicleCfg* FindVehicleConfiguration(const ParticipantId& participant) const;
  // Both grid-slot fields of the participant's configuration; false when it has none.
  bool SetGridSlot(const ParticipantId& participant, KIV::int32 slot);
  SessionParticipant* FindSessionParticipant(const ParticipantId& participant);
  void ReserveSessionParticipants(int count);
  // Empties the racing and the session participant lists (the racing configurations released as by
  // Reset) and makes room for count session participants; the rest stays.
  void EmptyRacingAndSessionLists(int count);
  // A configuration for the participant, filled by its vehicle information, with the grid slot of
  // its index; nothing when it races already. False without memory.
  bool AddRacingVehicle(const ParticipantId& participant);
  // The participant and its rider, and its results item; false when the results hold it already.
  bool AddSessionParticipant(const ParticipantId& participant);
  // The grid order, and each listed participant's configuration gets its index as grid slot.
  void SetStartingOrder(const KIV::CGrowableArray<ParticipantId>& ids);

  // Before a session: results into the racing vehicles, configurations for the simulated riders,
  // the behaviours' (or the simulated riders') results, the flag settings, results in grid order.
  void Prepare();
  // The race's settings from the container's, with every racing configuration's set-up, realism and
  // flag settings.
  bool FillRaceSettings(CAbsRaceSettings& settings);
  void NotifyAfterSimulation();
  // The running race's results (of the filtered participants only, with a filter) into the results
  // record, then the extra results merged in.
  bool FillResultsFromRace(const KIV::CGrowableArray<ParticipantId>* filter);
  void TakeSimulatedResults();
  bool ResetResults();

  // The simulated riders' configurations.
  void CreateSimulatedVehicle(const CObjectId& riderKey);
  void PrepareSimulatedVehicles();
  void ResetSimulatedVehicles();

  RaceEventData& GetData() { return m_Data; }
  const RaceEventData& GetData() const { return m_Data; }

  RaceEventData m_Data;
  bool OwnsVehicles = true;
  KIV::CGrowableArray<PlayElement::Settings*> FlagSettings;  // owned
  KIV::CGrowableArray<CVehicleCfg*> ReleasedVehicles;
  bool m_bPrepared = false;  // cleared by Reset
  RaceEventBehaviour* BehaviourChain = nullptr;

 private:
  // Deletes the configuration, or keeps it among the released ones.
  void ReleaseVehicle(CVehicleCfg* config);
  void ReleaseEntries(VehicleEntries& entries);
  void DestroyFlagSettings();
  // The configuration and its entry among the racing, then the other vehicles.
  VehicleEntry* FindVehicleEntry(const ParticipantId& participant);
};

// What the online race flow keeps of the current race event.
class RaceEventHandle {
 public:
  explicit RaceEventHandle(RaceEvent* raceEvent = nullptr) : m_pRaceEvent(raceEvent) {}
  void Set(RaceEvent* raceEvent) { m_pRaceEvent = raceEvent; }
  RaceEvent* Get() const { return m_pRaceEvent; }
  // Each false without a race event.
  bool FillResultsFromRace() { return m_pRaceEvent != nullptr && m_pRaceEvent->FillResultsFromRace(nullptr); }
  bool FillResultsFromRace(const KIV::CGrowableArray<ParticipantId>& filter) {
    return m_pRaceEvent != nullptr && m_pRaceEvent->FillResultsFromRace(&filter);
  }
  bool ResetResults() { return m_pRaceEvent != nullptr && m_pRaceEvent->ResetResults(); }

 private:
  RaceEvent* m_pRaceEvent;
};

}  // namespace GameData
