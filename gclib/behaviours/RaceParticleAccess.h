#pragma once
// GCLib::RaceParticleAccess: what the terrain particle behaviours read of the current race: the
// position of its first camera manager's current camera, and the terrain triangle under the track
// spline's sample nearest to a point. Without a current race it answers like no race.
#include "gclib/behaviours/ParticleSystemBehaviours.h"

namespace GCLib {

class RaceParticleAccess : public GameLib::ParticleRaceAccess {
 public:
  bool GetCameraPosition(KIV::GVector3& out) const override;
  int FindNearestTrackTriangle(const KIV::GVector3& point, KIV::GVector3& seat) const override;
  // Installs the program's one access (done at start-up, with the race's camera access).
  static void Install();
};

}  // namespace GCLib
