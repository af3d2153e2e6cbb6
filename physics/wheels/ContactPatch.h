#pragma once
// Physics::ContactPatch: where a tyre meets the ground (point with and without the bump displacement,
// normal, terrain record, water) and how the wheel moves over it (the wheel's axes and velocities
// projected onto the contact plane). The wheel that owns the patch observes it.
#include "genericlib/math/GVector.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Physics {

class Object;
class Terrain;
class World;

class ContactPatchObserver {
 public:
  virtual void OnTerrainChanged(const Terrain* terrain) = 0;
  virtual void OnContactChanged() = 0;
  virtual ~ContactPatchObserver() = default;
};

class ContactPatch {
 public:
  // Replaces the terrain record; the observer hears of a change.
  void SetTerrain(const Terrain* terrain);
  // The surface state laid on the track; the observer hears of a change.
  void SetWetPercentage(float percentage);
  void SetRubberPercentage(float percentage);
  // The water over the ground: depth = waterHeight - groundHeight, immersion the depth per maximum
  // level. Without water both become 0. A maximum level of 0 or less changes nothing.
  void UpdateWater(bool hasWater, float waterHeight, float groundHeight);
  // The terrain's bump displacement of the contact point, and its normal when the terrain asks.
  void ApplyBumps(const KIV::GVector3& forward, float speed);
  void BlendNormal(const KIV::GVector3& target, float factor);
  // The wheel's forward axis and velocity projected onto the contact plane.
  void UpdateVelocities(const KIV::GVector3& direction, const KIV::GVector3& velocity);
  void SetRelativeVelocity(const KIV::GVector3& v);

  static KIV::Metadata::Class* GetMetadata();

  KIV::GVector3 m_positionBump;
  KIV::GVector3 m_positionNoBump;
  KIV::GVector3 m_normal{0.0f, 1.0f, 0.0f};
  float m_rubberPercentage = 0.0f;
  float m_wetPercentage = 0.0f;
  ContactPatchObserver* m_observer = nullptr;  // the owning wheel
  const Terrain* m_terrain = nullptr;
  float m_width = 0.1f;
  float m_waterHeight = 0.0f;
  float m_waterImmersion = 0.0f;
  KIV::GVector3 m_groundRelativeVelocity;
  KIV::GVector3 m_direction;
  KIV::GVector3 m_side;
  KIV::GVector3 m_groundPlaneVelocity;
  float m_speed = 0.0f;
  float m_longitudinalSpeed = 0.0f;
  float m_sideSpeed = 0.0f;
  float m_longitudinalRelativeSpeed = 0.0f;
  float m_sideRelativeSpeed = 0.0f;
  float m_maxWaterLevel = 1.0f;
  Object* m_hitObject = nullptr;  // the object the ground ray hit; null after a terrain contact
  World* m_world = nullptr;
};

}  // namespace Physics
