/*
 * Answers the race's ghost calls with the program's own side, unless a derived side is in place. A
 * derived side remembers the one it replaced, and destroying the newest puts that one back. The
 * trajectory builder travels between the calls as a void pointer.
 */
#include "challenges/ChallengeRaceSide.h"

#include "challenges/Phantom.h"
#include "challenges/PhantomTrajectory.h"
#include "genericlib/MemoryHelpers.h"
#include "physics/terrain/Terrain.h"

namespace {
ChallengeRaceSide* g_pInPlace = nullptr;
}  // namespace

ChallengeRaceSide& ChallengeRaceSide::Current() {
  // The tag picks the constructor that leaves g_pInPlace alone, so the program's side never
  // registers itself as a replacement.
  static ChallengeRaceSide s_program{ProgramSide{}};
  return g_pInPlace != nullptr ? *g_pInPlace : s_program;
}

ChallengeRaceSide::ChallengeRaceSide() : m_pReplaced(g_pInPlace) { g_pInPlace = this; }

ChallengeRaceSide::~ChallengeRaceSide() {
  if (g_pInPlace == this) g_pInPlace = m_pReplaced;
}

void ChallengeRaceSide::CaptureGhostFrame(SinglePlayerGhostState& frame, CZL_BaseVehicle& vehicle) {
  frame.CaptureFrom(vehicle);
}

void* ChallengeRaceSide::CreateTrajectoryBuilder(Phantom&) { return MemNew<PhantomTrajectory>(); }

void ChallengeRaceSide::BuildTrajectory(void* builder, const replay::VehicleReplay<SinglePlayerGhostState>& run,
                                        void* track) {
  if (builder == nullptr) return;
  // The casts are unchecked: builder must be a PhantomTrajectory and track a CollisionLib::Terrain
  // or null.
  static_cast<PhantomTrajectory*>(builder)->Build(run, static_cast<CollisionLib::Terrain*>(track));
}

void ChallengeRaceSide::SetTrajectory(Phantom& ghost, void* builder) {
  ghost.SetTrajectory(static_cast<const PhantomTrajectory*>(builder));
}

void ChallengeRaceSide::DestroyTrajectoryBuilder(void* builder) {
  MemDelete(static_cast<PhantomTrajectory*>(builder));
}

void ChallengeRaceSide::InitLapTracking(Phantom& ghost, const CZL_SampledSpline& spline, const KIV::GVector3& position) {
  ghost.Init(&spline, position, 0.0f);
}

void ChallengeRaceSide::UpdateLapTracking(Phantom& ghost) {
  // Without a state the tracker is not moved.
  if (const Phantom::State* state = ghost.GetState()) ghost.Update(state->Position);
}

float ChallengeRaceSide::GetLapTrackingDistance(Phantom& ghost) { return ghost.GetDistanceToMark(); }
