#pragma once
// The challenge ghost's neighbour in subsystem 14: the capture of a vehicle's frame of state with
// what the body does not know (the race distance), the ghost's lap tracking on the main track spline
// and its drawn trajectory. With nothing installed a frame is captured from the vehicle's body alone,
// lap tracking is skipped (the gap keeps its value) and no trajectory is made.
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

namespace RaceServices {

class IRaceChallengesAccess {
 public:
  virtual ~IRaceChallengesAccess() = default;
  // Position, orientation, the three control flags and the race distance of the vehicle.
  virtual void CaptureGhostFrame(SinglePlayerGhostState& frame, CZL_BaseVehicle& vehicle) = 0;
  // The ghost's trajectory builder (owned by the caller, deleted with DestroyTrajectoryBuilder); it
  // builds the drawn trajectory of a run on the race's track (the track's terrain), and is handed
  // to the ghost, which tells its observers.
  virtual void* CreateTrajectoryBuilder(Phantom& ghost) = 0;
  virtual void BuildTrajectory(void* builder, const replay::VehicleReplay<SinglePlayerGhostState>& run,
                               void* track) = 0;
  virtual void SetTrajectory(Phantom& ghost, void* builder) = 0;
  virtual void DestroyTrajectoryBuilder(void* builder) = 0;
  // Lap tracking: starts on the spline at the position; follows the ghost's state; the ghost's
  // distance along the spline.
  virtual void InitLapTracking(Phantom& ghost, const CZL_SampledSpline& spline, const KIV::GVector3& position) = 0;
  virtual void UpdateLapTracking(Phantom& ghost) = 0;
  virtual float GetLapTrackingDistance(Phantom& ghost) = 0;
};

IRaceChallengesAccess* GetRaceChallengesAccess();
void SetRaceChallengesAccess(IRaceChallengesAccess* access);

}  // namespace RaceServices
