#pragma once
// Physics::Object: a body of a physics world, as the vehicle model, the collidable objects and the
// race code see it. The rigid-body world's objects implement the operations; this base keeps the
// object's id, its reflected collision values and its collision observers, and otherwise answers
// identity, zero or nothing, so that code running without a rigid-body world keeps working.
#include <cstdint>

#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"
#include "physics/reflection/VehicleObservers.h"

namespace CollisionLib {
struct Material;
}
class CIReference;
class CDeformableCollidableObj3d;

namespace Physics {

class CollisionShape;
class ObjectProperties;
struct CollisionInfo;

// A scaled instance of a shape (a collidable object placed at a size): the axis flags choose the
// long axis of capsules (0x200 x, 0x400 y, 0x10 z) and cylinders (0x20 x, 0x80 y, 0x100 z).
struct ScaledShapeInstance {
  uint32_t axisFlags = 0;
  CollisionShape* unscaledShape = nullptr;
  CollisionShape* instanceShape = nullptr;
  KIV::GVector3 scale{1.0f, 1.0f, 1.0f};
  KIV::GVector3 size{1.0f, 1.0f, 1.0f};
};

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  virtual void GetMatrix(KIV::GMatrix& out) const { out = KIV::GMatrix::IDENTITY; }
  virtual void GetTransform(KIV::GVector3& position, KIV::GQuaternion& rotation) const;
  virtual void GetLinearVelocity(KIV::GVector3& out) const { out = {}; }
  virtual void GetAngularVelocity(KIV::GVector3& out) const { out = {}; }
  virtual uint32_t GetUserValue() const { return 0; }
  virtual uint32_t GetShapeType() const { return m_shapeType; }
  virtual uint32_t GetCollisionGroupType() const { return m_collisionGroupType; }
  virtual uint64_t GetBehaviourMask() const { return m_behaviourMask; }
  virtual void GetLocalBounds(KIV::GVector3& min, KIV::GVector3& max) const { min = max = {}; }
  virtual void GetGroundNormal(KIV::GVector3& out) const { out = {}; }
  virtual void GetGroundPosition(KIV::GVector3& out) const { out = {}; }
  virtual int GetFollowerTriangle() const { return 0; }
  virtual void GetGraphicOffset(KIV::GVector3& out) const { out = {}; }
  virtual float GetInverseMass() const { return 0.0f; }
  virtual float GetFriction() const { return 0.0f; }
  virtual float GetRestitution() const { return 0.0f; }

  // The base ignores the offset: only bodies with a graphic frame use it.
  virtual void ApplyPropertiesWithOffset(const ObjectProperties& properties, const KIV::GVector3& offset);
  virtual void ApplyProperties(const ObjectProperties&) {}
  virtual void SetTransform(const KIV::GVector3&, const KIV::GQuaternion&) {}
  virtual void SetGraphicTransform(const KIV::GVector3&, const KIV::GQuaternion&) {}
  virtual void SetUserValue(uint32_t) {}
  virtual void SetGraphicOffset(const KIV::GVector3&) {}
  virtual void SetLinearVelocity(const KIV::GVector3&) {}
  virtual void SetAngularVelocity(const KIV::GVector3&) {}
  virtual void SetLinearDamping(float) {}
  virtual void SetAngularDamping(float) {}
  virtual void MakeDynamic() {}
  virtual void MakeKinematic() {}
  virtual void SetGravity(const KIV::GVector3&) {}
  virtual void SetShapeType(uint32_t type) { m_shapeType = type; }
  virtual void SetCollisionGroupType(uint32_t type) { m_collisionGroupType = type; }
  virtual void SetBehaviourMask(uint64_t mask) { m_behaviourMask = mask; }
  virtual void SetFollowerTriangle(int) {}
  virtual void CopyFollower(const Object&) {}
  virtual bool HasFollowerTriangle() const { return false; }
  virtual void PullState() {}
  virtual void PushState() {}
  virtual void PushForces() {}
  virtual void Activate() {}
  virtual void Reset() {}
  virtual void SetScale(const ScaledShapeInstance&) {}
  virtual void SetFilterGroup(uint16_t) {}
  virtual void SetFilterMask(uint16_t) {}
  virtual uint16_t GetFilterGroup() const { return 0; }
  virtual uint16_t GetFilterMask() const { return 0; }
  virtual PublisherHelper<VehicleCollisionsObserver>& GetObserverPublisher() { return m_observers; }
  virtual bool IsStatic() const { return false; }
  virtual bool IsKinematic() const { return false; }
  virtual bool IsActive() const { return false; }
  virtual void AllowSleep() {}
  virtual void ApplyCentralForce(const KIV::GVector3&) {}
  virtual void ApplyForce(const KIV::GVector3&, const KIV::GVector3&) {}
  // The collision material of the body's contacts (the rigid-body object keeps it in its contact
  // record); none in the base.
  virtual void SetMaterial(const CollisionLib::Material*) {}
  virtual const CollisionLib::Material* GetMaterial() const { return nullptr; }
  virtual bool HasMaterial() const { return false; }

  const CObjectId& GetId() const { return m_id; }
  void SetId(const CObjectId& id) { m_id = id; }
  // The track object drawn for the body (not owned), or null.
  void SetUserObject(CDeformableCollidableObj3d* object) { m_userObject = object; }
  CDeformableCollidableObj3d* GetUserObject() const { return m_userObject; }
  // The rigid-body state another integrator keeps (the vehicle's), or null.
  CIReference* GetRigidBodyState() const { return m_state; }
  // The engine's flag word of the object; the vehicle graphics watch bit 0x200 (kFlagGraphicOpaque)
  // and switch the bike's diffuse alpha with it.
  static constexpr uint32_t kFlagGraphicOpaque = 0x200;
  uint32_t GetFlagWord() const { return m_flagWord; }
  void SetFlagWord(uint32_t flags) { m_flagWord = flags; }
  // Tells every collision observer of the object, in subscription order.
  void NotifyObservers(const CollisionInfo& collision);

 protected:
  CObjectId m_id;
  uint32_t m_shapeType = 0;
  uint32_t m_collisionGroupType = 0;
  uint64_t m_behaviourMask = 0;
  uint32_t m_flagWord = 0;
  CIReference* m_state = nullptr;  // not owned
  CDeformableCollidableObj3d* m_userObject = nullptr;

 private:
  PublisherHelper<VehicleCollisionsObserver> m_observers;
};

}  // namespace Physics
