#pragma once
// What the in-race network manager asks of its neighbours that are not built yet, one small
// interface each:
// - INetRaceOnlineAccess: the online race that creates the manager (its results records, vehicles,
//   race state and flags, extra time, the events and notifications it raises). The race hands it to
//   the manager's constructor; with none the manager keeps its entries but touches no race;
// - INetRaceReplicationAccess: the replicated riders and phantoms (their synchronised objects, the
//   remote phantom table);
// - INetRaceAIMigrationAccess: handing AI riders to another peer.
// The last two are installed once by their owners; with nothing installed their steps are skipped.
#include <memory>

#include "gamelib/AbsRace/Race.h"
#include "kiv/core/Types.h"

namespace KIV {
struct GVector3;
}

class CAbsVehicleResults;
class CZL_AIManager;
class IObject;
class SemaphoreRaceState;
class Synchronizable;
struct SynchronizableKey;

namespace ONLINE {

struct NetAIOwnershipTable;

class INetRaceOnlineAccess {
 public:
  // Flags of the race the manager tests ("EndRace", "EndRaceInBox", "RaceStarted", "ChequeredFlag").
  enum RaceFlag { kEndRace, kEndRaceInBox, kRaceStarted, kChequeredFlagShown };

  virtual ~INetRaceOnlineAccess() = default;
  // The race as a notifier: the manager observes it and raises the race's notifications on it.
  virtual IObject* GetRaceObject() = 0;
  virtual int GetRaceState() = 0;  // the race's EOldRaceState
  virtual bool GetFlag(RaceFlag flag) = 0;
  virtual int GetVehicleCount() = 0;
  virtual int GetLapCount() = 0;
  // The participant's results record, or null.
  virtual CAbsVehicleResults* GetResults(int vehicle) = 0;
  virtual float GetInitialDistanceFromEnd() = 0;
  // The vehicle data's "ValidLap" of its last lap.
  virtual bool IsLapValid(int vehicle) = 0;
  virtual bool GetVehiclePosition(int vehicle, KIV::GVector3& out) = 0;
  // Copies the vehicle's distances to the end from its play data into its results record.
  virtual void RefreshDistances(int vehicle) = 0;

  virtual bool IsInExtraTime() = 0;
  virtual bool HasExtraTimeCountdownRun() = 0;
  virtual void StartExtraTimeCountdown() = 0;
  virtual void FreezeStandingsScore(int vehicle) = 0;
  // Results are complete: the race may close.
  virtual void SetResultsComplete() = 0;

  virtual int GetCurrentFinishLap() = 0;
  virtual void SetCurrentFinishLap(int laps) = 0;
  // The participant finished the race distance.
  virtual void MarkFinished(int vehicle) = 0;
  // The race's hooks for another peer's lap and checkpoint of the vehicle's participant
  // (CRace::OnRemoteLapResult, CRace::OnRemoteSectorResult): they write the rider's record and raise
  // the remote end-of-lap and checkpoint events. False when the race ignores the rider.
  virtual bool ApplyRemoteLap(int vehicle, const CRace::RemoteLapResult& result) = 0;
  virtual bool ApplyRemoteSector(int vehicle, const CRace::RemoteSectorResult& result) = 0;
  virtual void SelectFinisherCameras(int vehicle) = 0;

  virtual void DeactivateVehicle(int vehicle) = 0;
  virtual void SetVehicleCollisions(int vehicle, bool collide) = 0;
  // The local rider's input and the rumble, stopped while paused.
  virtual void SetLocalHalted(bool halted) = 0;
  // The AI component takes the rider into the box, respectively brings him back (mode 0 before the
  // start, 1 for a computer rider, 2 for a human one).
  virtual void TakeIntoBox(int vehicle) = 0;
  virtual void BringBackOnTrack(int vehicle, int mode) = 0;
  // The start sequence is running.
  virtual bool IsInStartSequence() = 0;
  // The race proper begins: prediction copies resynchronised, race state "Game".
  virtual void BeginRaceProper() = 0;
  // The race's start lights and AI manager, or null.
  virtual const SemaphoreRaceState* GetSemaphoreState() = 0;
  virtual CZL_AIManager* GetAIManager() = 0;
  // The agreed end of the lights' initial phase and lights-out time (session ms).
  virtual void SetStartTimes(KIV::uint32 initialEnd, KIV::uint32 lightsOut) = 0;
};

class INetRaceReplicationAccess {
 public:
  virtual ~INetRaceReplicationAccess() = default;
  // The replicated object of an entry: a replicated vehicle when the online set-up chose real
  // vehicles (the race settings' byte for it), a phantom otherwise (bound to the real vehicle for the
  // local player). Null: not replicated.
  virtual std::unique_ptr<Synchronizable> CreateObject(const SynchronizableKey& key, KIV::uint64 owner, int vehicle,
                                                       bool localPlayer) = 0;
  virtual void SizePhantoms(int count) = 0;
  virtual void EnablePhantom(int vehicle, bool enabled) = 0;
  virtual void HidePhantom(int vehicle, int milliseconds) = 0;
  virtual void PlacePhantomsOnGrid() = 0;
  virtual void AdvancePhantoms(float dt) = 0;
  // The phantom's position of a participant beyond the race's vehicles; false without phantom.
  virtual bool GetPhantomPosition(int vehicle, KIV::GVector3& out) = 0;
};

class INetRaceAIMigrationAccess {
 public:
  virtual ~INetRaceAIMigrationAccess() = default;
  virtual void Enable() = 0;
  virtual void Update(float dt) = 0;
  // The AI riders the leaving player replicated get new owners.
  virtual void ReassignFrom(KIV::uint64 playerId) = 0;
  virtual void ApplyOwnership(const NetAIOwnershipTable& table, KIV::uint64 sender) = 0;
};

INetRaceReplicationAccess* GetNetRaceReplicationAccess();
void SetNetRaceReplicationAccess(INetRaceReplicationAccess* access);
INetRaceAIMigrationAccess* GetNetRaceAIMigrationAccess();
void SetNetRaceAIMigrationAccess(INetRaceAIMigrationAccess* access);

}  // namespace ONLINE
