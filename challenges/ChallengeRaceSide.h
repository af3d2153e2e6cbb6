#pragma once
// The challenges' side of a challenge race: the ghost recorder and player of a challenge race capture
// their frames, build the ghost's drawn trajectory on the race's terrain and track its laps here.
// Main thread only.
namespace KIV {
struct GVector3;
}
class CZL_BaseVehicle;
class CZL_SampledSpline;
class Phantom;
class SinglePlayerGhostState;
namespace replay {
template <class T>
class VehicleReplay;
}

class ChallengeRaceSide {
 public:
  virtual ~ChallengeRaceSide();
  // The side the race calls: the latest derived side still alive, else the program's own.
  static ChallengeRaceSide& Current();

  // Position, orientation, the three control flags and the race distance of the vehicle
  // (SinglePlayerGhostState::CaptureFrom).
  virtual void CaptureGhostFrame(SinglePlayerGhostState& frame, CZL_BaseVehicle& vehicle);
  // The ghost's trajectory builder (owned by the caller, deleted with DestroyTrajectoryBuilder): a
  // PhantomTrajectory with the program's sampling configuration. It builds the drawn trajectory of a
  // run on the race's terrain (or, with none, along the recorded heights) and is handed to the ghost,
  // which tells its observers.
  virtual void* CreateTrajectoryBuilder(Phantom& ghost);
  virtual void BuildTrajectory(void* builder, const replay::VehicleReplay<SinglePlayerGhostState>& run, void* track);
  virtual void SetTrajectory(Phantom& ghost, void* builder);
  virtual void DestroyTrajectoryBuilder(void* builder);
  // The ghost's own lap tracker: starts on the spline at the position (the mark is the spline's end,
  // the finish line); follows the ghost's state; the ghost's distance along the spline.
  virtual void InitLapTracking(Phantom& ghost, const CZL_SampledSpline& spline, const KIV::GVector3& position);
  virtual void UpdateLapTracking(Phantom& ghost);
  virtual float GetLapTrackingDistance(Phantom& ghost);

 protected:
  // A derived side (a test that scripts its ghost's frames) answers in place of the program's own
  // for as long as it lives.
  ChallengeRaceSide();

 private:
  struct ProgramSide {};
  explicit ChallengeRaceSide(ProgramSide) {}
  ChallengeRaceSide(const ChallengeRaceSide&) = delete;
  ChallengeRaceSide& operator=(const ChallengeRaceSide&) = delete;

  ChallengeRaceSide* m_pReplaced = nullptr;
};
