#pragma once
// Physics::CollisionInfo: one collision as a physics object reports it and as the collision
// observers receive it.
#include "genericlib/math/GVector.h"
#include "physics/terrain/MaterialsCatalog.h"

namespace Physics {

class Object;

// The material of no surface: the empty name, index 64, no bit.
inline CollisionLib::Material NoCollisionMaterial() {
  CollisionLib::Material material;
  material.index = 64;
  return material;
}

struct CollisionInfo {
  KIV::GVector3 localContactPoint;  // in the frame of ownObject
  KIV::GVector3 contactPoint;       // world
  KIV::GVector3 contactVelocity;
  KIV::GVector3 contactNormal;  // world, from ownObject towards otherObject
  float impulse = 0.0f;
  KIV::uint32 collisionFlags = 0;
  CollisionLib::Material contactMaterial = NoCollisionMaterial();
  Object* otherObject = nullptr;  // not owned
  Object* ownObject = nullptr;    // not owned

  void Set(const KIV::GVector3& local, const KIV::GVector3& point, const KIV::GVector3& velocity,
           const KIV::GVector3& normal, float impulseValue, KIV::uint32 flags, const CollisionLib::Material& material,
           Object* own, Object* other) {
    localContactPoint = local;
    contactPoint = point;
    contactVelocity = velocity;
    contactNormal = normal;
    impulse = impulseValue;
    collisionFlags = flags;
    contactMaterial = material;
    ownObject = own;
    otherObject = other;
  }
};

}  // namespace Physics
