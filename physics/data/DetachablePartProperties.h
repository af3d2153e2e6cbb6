#pragma once
// The records of a vehicle's detachable parts in the vehicle catalog: the part's body, its joint to
// the vehicle and the drag it feels.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "physics/data/ConstraintProperties.h"
#include "physics/data/ObjectProperties.h"

namespace Physics {

struct DragProperties {
  float dragCoefficient = 0.0f;
  float minSpeedKmH = 0.0f;
  float fictitiousWeight = 0.0f;  // 0..1
  KIV::GVector3 fictitiousAxis;   // part frame

  static KIV::Metadata::Class* GetMetadata();
};

class DetachablePartProperties {
 public:
  DetachablePartProperties() = default;
  // A copy has every value but owns neither the constraint record nor the physics record's shapes:
  // they stay the original's (the fall shape works on such copies). A move hands them over.
  DetachablePartProperties(const DetachablePartProperties& other);
  DetachablePartProperties(DetachablePartProperties&& other) noexcept;
  DetachablePartProperties& operator=(const DetachablePartProperties&) = delete;
  DetachablePartProperties& operator=(DetachablePartProperties&&) = delete;
  // Destroys and frees the constraint record it owns.
  ~DetachablePartProperties();

  static KIV::Metadata::Class* GetMetadata();

  CObjectId id;
  bool detectCollision = false;
  bool breakable = false;
  bool detachable = false;
  ObjectProperties physics;
  ConstraintProperties* constraint = nullptr;  // owned
  DragProperties dragProperties;

 private:
  bool m_ownsConstraint = true;
};

}  // namespace Physics
