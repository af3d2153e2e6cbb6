#pragma once
// The challenges' side of the race: the ghost recorder and player of a challenge race capture their
// frames, build the ghost's drawn trajectory on the race's terrain and track its laps here. Installed
// once at start-up; tests that ride scripted riders install their own in its place.
#include "gamelib/race/ChallengesAccess.h"

class ChallengeRaceSide : public RaceServices::IRaceChallengesAccess {
 public:
  static ChallengeRaceSide& Instance();
  // The race's challenges access points here.
  static void Install();

  // The vehicle's frame (SinglePlayerGhostState::CaptureFrom).
  void CaptureGhostFrame(SinglePlayerGhostState& frame, CZL_BaseVehicle& vehicle) override;
  // The builder is a PhantomTrajectory with the program's sampling configuration; the track is the
  // race's terrain (or null: the trajectory follows the recorded heights).
  void* CreateTrajectoryBuilder(Phantom& ghost) override;
  void BuildTrajectory(void* builder, const replay::VehicleReplay<SinglePlayerGhostState>& run, void* track) override;
  void SetTrajectory(Phantom& ghost, void* builder) override;
  void DestroyTrajectoryBuilder(void* builder) override;
  // The ghost's own lap tracker; the mark is the spline's end, the finish line.
  void InitLapTracking(Phantom& ghost, const CZL_SampledSpline& spline, const KIV::GVector3& position) override;
  void UpdateLapTracking(Phantom& ghost) override;
  float GetLapTrackingDistance(Phantom& ghost) override;
};
