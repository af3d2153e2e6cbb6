#pragma once
// Physics::ObjectProperties: the description of a physics object (a vehicle's body, a detachable
// part): identity, collision filter and behaviours, material, mass and damping, and its shape. Beside
// the keys it carries the resolved material and the collision shape built from the description,
// which the vehicle catalog manages.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "physics/data/CollisionShapeProperties.h"

namespace CollisionLib {
struct Material;
}

namespace Physics {

class ObjectProperties {
 public:
  ObjectProperties() = default;
  // A copy has every value, the shape description and built shape included, but does not own them:
  // they stay the original's. A move hands the ownership over.
  ObjectProperties(const ObjectProperties& other) { CopyFrom(other); }
  ObjectProperties(ObjectProperties&& other) noexcept;
  ObjectProperties& operator=(const ObjectProperties& other);
  ObjectProperties& operator=(ObjectProperties&& other) noexcept;
  // Deletes the shape description and built shape it owns.
  ~ObjectProperties() { Release(); }

  // Deletes the built shape (when owned) and forgets it.
  void ReleaseShape();
  // Deletes the shape description (when owned) and forgets it.
  void ReleaseShapeProperties();
  bool OwnsShapes() const { return m_owner; }

  static KIV::Metadata::Class* GetMetadata();

  CObjectId id;
  CObjectId type;
  KIV::int32 collisionShapeType = 0;
  KIV::int32 collisionGroupType = 0;
  KIV::uint64 collisionBehaviourType = 0;  // a mask of collision behaviour bits
  CObjectId materialId;
  float mass = 0.0f;
  KIV::GVector3 inertia;
  float friction = 0.0f;
  float restitution = 0.0f;
  float linearDamping = 0.0f;
  float angularDamping = 0.5f;
  CollisionShapeProperties* collisionShapeProperties = nullptr;  // owned
  KIV::GVector3 graphicOriginOffset;

  const CollisionLib::Material* material = nullptr;  // resolved from materialId, not owned
  CollisionShape* shape = nullptr;                   // built from the description, owned

 private:
  void CopyFrom(const ObjectProperties& other);
  void Release();

  bool m_owner = true;
};

}  // namespace Physics
