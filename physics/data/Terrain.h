#pragma once
// Physics::Terrain: how the track's material of one index brakes, roughens and dirties a vehicle;
// Physics::MaterialPhysicsProperties: the friction and restitution of a material for contacts
// between bodies and the track. The resource manager holds 64 of each, indexed by the material's
// index in the materials catalogue.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "physics/terrain/MaterialsCatalog.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class TerrainBumpFunction;

namespace Physics {

class Terrain {
 public:
  static constexpr int kDirtTypeLength = 64;

  Terrain() { material.index = 64; }

  static KIV::Metadata::Class* GetMetadata();

  CollisionLib::Material material;  // a copy of the catalogue's record; index 64: none
  float leanThreshold = 2.0f;
  float friction = 0.0f;
  float cutFriction = 0.0f;
  float frictionMinSpeed = 5.0f;   // m/s
  float frictionMaxSpeed = 10.0f;  // m/s
  TerrainBumpFunction* bumpGenerator = nullptr;  // not owned
  float bumpGeneratorMultiplier = 1.0f;
  bool bumpGeneratorNormalBlending = false;
  float bumpGeneratorNormalBlendFactor = 0.9f;
  float bumpGeneratorNormalOffset = 0.1f;
  float bumpGeneratorNormalMultiplier = 0.0f;
  float bumpIntensity = 0.0f;
  float bumpLength = 1.0f;
  float maxDirtPercentage = 1.0f;  // fraction
  float timeToMaxDirtMultiplier = 1.0f;
  char dirtType[kDirtTypeLength] = {};
  float forceFeedbackFriction = 1.0f;
  float speedWithHighestRumble = 1.0f;
};

struct MaterialPhysicsProperties {
  CObjectId id;
  float friction = 0.0f;
  float restitution = 0.0f;

  static KIV::Metadata::Class* GetMetadata();
};

// The root record of the material physics file.
struct MaterialPhysicsArray {
  KIV::CGrowableArray<MaterialPhysicsProperties> materialProperties;

  static KIV::Metadata::Class* GetMetadata();
};

}  // namespace Physics
