#pragma once
// Physics::BulletObject: the rigid body behind a physics object, its motion state (the render matrix
// of its graphics) and its contact record (the terrain follower the terrain collision walks with).
#include <LinearMath/btMotionState.h>
#include <LinearMath/btTransform.h>

#include <memory>
#include <vector>

#include "genericlib/math/GMatrix.h"
#include "physics/world/Object.h"

class btCollisionShape;
class btRigidBody;

namespace CollisionLib {
class Terrain;
class TerrainFollower;
}  // namespace CollisionLib

namespace Physics {

class BulletCollisionShape;

ATTRIBUTE_ALIGNED16(class) MotionState : public btMotionState {
 public:
  BT_DECLARE_ALIGNED_ALLOCATOR();
  explicit MotionState(const KIV::GVector3& offset);

  void getWorldTransform(btTransform& out) const override { out = GetPhysicsTransform(); }
  void setWorldTransform(const btTransform& transform) override;
  // What the library's motion-state pass sets, kept as its inputs: the transform integrated from
  // `from` with these velocities over `time`, made by the same library function only when read (the
  // bikes' transforms are hardly ever read before the next step places them again).
  void SetInterpolatedTransform(const btTransform& from, const btVector3& linear, const btVector3& angular,
                                btScalar time) {
    m_interpolationFrom = from;
    m_interpolationLinear = linear;
    m_interpolationAngular = angular;
    m_interpolationTime = time;
    m_interpolationKept = true;
    m_rendered = Rendered::kPhysics;
  }

  // Places the graphics (and the physics transform) at a pose.
  void SetPose(const KIV::GVector3& position, const KIV::GQuaternion& rotation);
  // The same ahead of a step, which moves most such bodies again: the graphics pose is only kept.
  // Neither it nor a transform the step sets is rendered until read: the bikes, most of the bodies
  // stepped, are hardly ever read, so a read pays one matrix product instead of every step, and the
  // product is not kept: a body the step leaves asleep pays it on each read until placed or settled.
  void SetPoseBeforeStep(const KIV::GVector3& position, const KIV::GQuaternion& rotation);
  // Makes and keeps the render matrix of a kept pose or stepped transform (the same product a read
  // makes), for a body the step stops moving, such as one made kinematic.
  void Settle();
  void SetOffset(const KIV::GVector3& offset);
  const KIV::GVector3& GetOffset() const { return m_offset; }
  // Inline while made: most reads are of bodies placed directly.
  void GetRenderMatrix(KIV::GMatrix& out) const {
    if (m_rendered == Rendered::kMade) {
      out = m_renderMatrix;
    } else {
      out = MakeRenderMatrix();
    }
  }
  const btTransform& GetPhysicsTransform() const {
    if (m_interpolationKept) MakeInterpolatedTransform();
    return m_physicsTransform;
  }

 private:
  void MakeInterpolatedTransform() const;
  // The offset times the kept pose or the physics transform's matrix.
  KIV::GMatrix MakeRenderMatrix() const;

  // The physics transform at the pose; the pose as an engine matrix.
  KIV::GMatrix PlacePhysics(const KIV::GVector3& position, const KIV::GQuaternion& rotation);

  // Where the render matrix stands: made, m_offsetMatrix x m_keptPose, or m_offsetMatrix x the
  // physics transform as an engine matrix.
  enum class Rendered : uint8_t { kMade, kKeptPose, kPhysics };

  KIV::GVector3 m_offset;
  KIV::GMatrix m_offsetMatrix;
  KIV::GMatrix m_renderMatrix;  // while kMade
  KIV::GMatrix m_keptPose;
  Rendered m_rendered = Rendered::kMade;
  mutable bool m_interpolationKept = false;  // m_physicsTransform is to be made from the inputs below
  mutable btTransform m_physicsTransform;
  btTransform m_interpolationFrom;
  btVector3 m_interpolationLinear, m_interpolationAngular;
  btScalar m_interpolationTime = 0.0f;
};

// What a body's user pointer designates: the terrain collision reads follower and hint, the world
// owner and material.
struct ContactRecord {
  CollisionLib::TerrainFollower* follower = nullptr;
  int32_t triangleHint = -1;
  Object* owner = nullptr;
  const CollisionLib::Material* material = nullptr;
  int32_t standIns = 0;  // stand-ins of the body in ragdolls' worlds, which follow its placements
};

// The record of a body, or null (bodies of other code carry none).
ContactRecord* GetContactRecord(const btCollisionObject* body);

class BulletObject : public Object {
 public:
  // terrain must exist; state may be null (the body is then integrated by the library alone).
  // Check IsValid: properties without a built shape give no body.
  BulletObject(const ObjectProperties& properties, CollisionLib::Terrain* terrain, CIReference* state);
  ~BulletObject() override;
  bool IsValid() const { return m_body != nullptr; }

  void GetMatrix(KIV::GMatrix& out) const override;
  void GetTransform(KIV::GVector3& position, KIV::GQuaternion& rotation) const override;
  void GetLinearVelocity(KIV::GVector3& out) const override;
  void GetAngularVelocity(KIV::GVector3& out) const override;
  uint32_t GetUserValue() const override { return m_userValue; }
  void GetLocalBounds(KIV::GVector3& min, KIV::GVector3& max) const override;
  void GetGroundNormal(KIV::GVector3& out) const override;
  void GetGroundPosition(KIV::GVector3& out) const override;
  int GetFollowerTriangle() const override;
  void GetGraphicOffset(KIV::GVector3& out) const override;
  float GetInverseMass() const override;
  float GetFriction() const override;
  float GetRestitution() const override;
  void ApplyPropertiesWithOffset(const ObjectProperties& properties, const KIV::GVector3& offset) override;
  void ApplyProperties(const ObjectProperties& properties) override;
  void SetTransform(const KIV::GVector3& position, const KIV::GQuaternion& rotation) override;
  void SetGraphicTransform(const KIV::GVector3& position, const KIV::GQuaternion& rotation) override;
  void SetUserValue(uint32_t value) override { m_userValue = value; }
  void SetGraphicOffset(const KIV::GVector3& offset) override;
  void SetLinearVelocity(const KIV::GVector3& v) override;
  void SetAngularVelocity(const KIV::GVector3& v) override;
  void SetLinearDamping(float damping) override;
  void SetAngularDamping(float damping) override;
  void MakeDynamic() override;
  void MakeKinematic() override;
  void SetGravity(const KIV::GVector3& acceleration) override;
  void SetFollowerTriangle(int index) override;
  void CopyFollower(const Object& other) override;
  bool HasFollowerTriangle() const override { return m_contact.triangleHint != -1; }
  void PullState() override;
  void PushState() override;
  void PushForces() override;
  void Activate() override;
  void Reset() override;
  void SetScale(const ScaledShapeInstance& instance) override;
  void SetFilterGroup(uint16_t group) override;
  void SetFilterMask(uint16_t mask) override;
  uint16_t GetFilterGroup() const override;
  uint16_t GetFilterMask() const override;
  bool IsStatic() const override;
  bool IsKinematic() const override;
  bool IsActive() const override;
  void AllowSleep() override;
  void ApplyCentralForce(const KIV::GVector3& force) override;
  void ApplyForce(const KIV::GVector3& force, const KIV::GVector3& relativePosition) override;
  void SetMaterial(const CollisionLib::Material* material) override { m_contact.material = material; }
  const CollisionLib::Material* GetMaterial() const override { return m_contact.material; }
  bool HasMaterial() const override { return m_contact.material != nullptr; }

  btRigidBody* GetBody() const { return m_body; }
  ContactRecord& GetContactRecord() { return m_contact; }
  const KIV::GVector3& GetLastPushedForce() const { return m_lastForce; }
  const KIV::GVector3& GetLastPushedTorque() const { return m_lastTorque; }

 private:
  void CreateBody(const ObjectProperties& properties);
  void SnapFollower();
  // The body at its motion state's physics transform.
  void PlaceBody();
  void SetInertia(float mass, const KIV::GVector3& inertia);
  // The body takes the shape, which counts it among its users.
  void UseShape(btCollisionShape* shape);
  bool SharedWithOthers(const btCollisionShape* shape) const;
  btCollisionShape* OwnShape(int shapeType) const;
  // The shape this body resizes for `shape`: `shape` itself while no other body uses it, else this
  // body's own shape of its kind, `made` as T(args) when it had none yet.
  struct ResizeTarget {
    btCollisionShape* shape;
    bool made;
  };
  template <class T, class... Args>
  ResizeTarget ShapeToResize(btCollisionShape* shape, const Args&... args);
  // The shape to resize rebuilt as T(args) (or just made so); the body takes it.
  template <class T, class... Args>
  void ResizeShape(btCollisionShape* shape, const Args&... args);

  btRigidBody* m_body = nullptr;
  // Shapes made for this body alone, at most one of each kind: the ones it resized while another
  // body used the shape it was given.
  std::vector<std::unique_ptr<btCollisionShape>> m_ownShapes;
  MotionState* m_motionState = nullptr;
  ContactRecord m_contact;
  uint32_t m_userValue = 0;
  KIV::GVector3 m_lastForce;
  KIV::GVector3 m_lastTorque;
};

// Conversions between the engine's and the library's forms (the engine's rotation rows are the
// library's basis columns; quaternions are the same numbers).
inline btVector3 ToBt(const KIV::GVector3& v) { return btVector3(v.x, v.y, v.z); }
inline KIV::GVector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const KIV::GQuaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline KIV::GQuaternion FromBt(const btQuaternion& q) { return KIV::GQuaternion{q.x(), q.y(), q.z(), q.w()}; }
// The transform as an engine matrix: rows the basis columns, fourth row the origin.
KIV::GMatrix MatrixFromTransform(const btTransform& transform);
btTransform TransformFromMatrix(const KIV::GMatrix& matrix);

}  // namespace Physics
