/*
 * Answers the terrain particles' questions from the current race, which is looked up again on
 * every call, so no race pointer is kept between calls. Both queries work down a chain of objects
 * that may be absent, and any gap ends in false or -1. The out parameters are written only on
 * success. Install must run before the particles can reach this object.
 */
#include "gclib/behaviours/RaceParticleAccess.h"

#include <cmath>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/world/GameWorld.h"
#include "kiv/render/Camera.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/Terrain.h"

namespace GCLib {

bool RaceParticleAccess::GetCameraPosition(KIV::GVector3& out) const {
  CAbsRace* race = GetCurrentRace();
  if (race == nullptr) return false;
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  KIV::GVector3 position;
  if (cameras == nullptr || !cameras->GetCurrentCameraPosition(*race, position)) {
    // The race's cameras are not up yet: the world's first camera stands in.
    KIV::CCamera* camera = race->GetWorld() != nullptr ? race->GetWorld()->GetCurrentCamera(0) : nullptr;
    if (camera == nullptr) return false;
    const float* m = camera->GetWorldMatrix();
    position = KIV::GVector3{m[12], m[13], m[14]};
  }
  // A NaN or infinite coordinate counts as no camera, so callers that got true can compute
  // distances with the result.
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) return false;
  out = position;
  return true;
}

int RaceParticleAccess::FindNearestTrackTriangle(const KIV::GVector3& point, KIV::GVector3& seat) const {
  CAbsRace* race = GetCurrentRace();
  if (race == nullptr) return -1;
  auto* terrain = static_cast<CollisionLib::Terrain*>(race->GetTerrain());
  const CZL_BaseVehicleManager* vehicles = race->GetVehicleManager();
  const auto* play = vehicles != nullptr ? dynamic_cast<const CZL_PlayManager*>(vehicles->GetPlayManager()) : nullptr;
  const CZL_SampledSpline* spline = play != nullptr ? play->GetSpline(0) : nullptr;
  if (terrain == nullptr || spline == nullptr) return -1;
  const CZL_SplineInfo* sample = spline->FindNearestSample(point);
  if (sample == nullptr) return -1;
  // The follower serves this one query: it is seated at the sample's x and z, asked for its
  // triangle, and deleted before returning. The seat must therefore be copied out first.
  CollisionLib::TerrainFollower* follower = terrain->CreateFollowerAt(sample->Point.x, sample->Point.z);
  if (follower == nullptr) return -1;
  const int triangle = follower->Locate(sample->Point) ? follower->GetTriangleIndex() : -1;
  if (triangle >= 0) seat = follower->GetPosition();
  delete follower;
  return triangle;
}

void RaceParticleAccess::Install() {
  // Static, so the installed pointer stays valid after this returns; a second call installs the
  // same object.
  static RaceParticleAccess s_access;
  GameLib::ParticleRaceAccess::Install(&s_access);
}

}  // namespace GCLib
