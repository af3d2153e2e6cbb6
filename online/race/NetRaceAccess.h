#pragma once
// What the in-race network manager asks of the online race that creates it (INetRaceOnlineAccess:
// its results records, vehicles, race state and flags, extra time, the events and notifications it
// raises). The race hands it to the manager's constructor; with none the manager keeps its entries
// but touches no race.
// The race answers with its vehicles, terrain, grid and phantom register for the replicated riders
// (the manager's prediction world, replicated objects and remote phantom table) and for the AI
// riders' hand-over.
#include <memory>

#include "gamelib/AbsRace/Race.h"
#include "kiv/core/Types.h"

namespace KIV {
struct GVector3;
struct GQuaternion;
}  // namespace KIV

class CAbsVehicleResults;
class CZL_BaseVehicle;
class CZL_SampledSpline;
class Phantom;
namespace CollisionLib {
class Terrain;
}
class CZL_AIManager;
class IObject;
class SemaphoreRaceState;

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

  // The race's events are program-wide: a manager takes those of its race only while it is the
  // current one (one race runs at a time; several peers share a test process).
  virtual bool IsCurrentRace() const { return true; }

  // For the AI riders' hand-over.
  // "MaxRaceExtraTime": the settings' extra time until its countdown starts, then what is left.
  virtual float GetMaxRaceExtraTime() = 0;
  // The rider's AI drives him on this machine (true) or follows another machine's state (false).
  virtual void SetAIDriving(int vehicle, bool drivenHere) = 0;
  // A rider taken over here carries the result another machine reported: the race raises the
  // notification (201: he finished, with his vehicle data, and his physics vehicle's flag 0x100
  // set; 203: he closed more laps).
  virtual void NotifyResultsTakenOver(int vehicle, int code) = 0;

  // For the phantoms of other machines' riders.
  // The race's phantom register shows the rider (not owned) until it is removed.
  virtual void AddPhantom(Phantom* phantom) = 0;
  virtual void RemovePhantom(Phantom* phantom) = 0;
  // The pose of the participant's place on the race's "StartingGrid", the first race vehicle's centre
  // offset applied; false without one.
  virtual bool GetGridPose(int participant, KIV::GVector3& position, KIV::GQuaternion& orientation) = 0;
  // The track's main spline (the phantoms count their laps along it), or null.
  virtual const CZL_SampledSpline* GetMainSpline() = 0;
  // The race's terrain and fixed step, for the prediction world.
  virtual CollisionLib::Terrain* GetTerrain() = 0;
  virtual float GetFixedTimeStep() = 0;
  // The race vehicle of a participant (its physics, graphics and AI), or null.
  virtual CZL_BaseVehicle* GetVehicle(int vehicle) = 0;
};

}  // namespace ONLINE
