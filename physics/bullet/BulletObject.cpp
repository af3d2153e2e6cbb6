/*
 * Carries one object's motion into and out of its Bullet rigid body. The body is built from the
 * properties' shape together with a motion state that holds the pose and the drawing matrix.
 * PushState loads the linked CIReference and its forces into the body, and PullState reads the
 * result back after the step. A contact record hung on the body ties it to its terrain follower
 * and triangle hint. Because bodies can share a shape, scaling consults use counts to choose
 * between rebuilding a shape in place and giving this body its own. BulletWorld and StillAabbs are
 * told of changes that affect what they keep.
 */
#include "physics/bullet/BulletObject.h"

#include <LinearMath/btTransformUtil.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "physics/bullet/BulletShapes.h"
#include "physics/bullet/BulletWorld.h"
#include "physics/bullet/StillAabbs.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/data/ObjectProperties.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/AdjMapFollower.h"
#include "physics/vehicle/CIReference.h"
#include "physics/vehicle/VectorMath.h"

namespace Physics {

using namespace physics_math;

namespace {

// Reset gives this margin to the shape of a body that is not static; a static one gets zero.
constexpr float kDynamicMargin = 0.04f;

// The offset sits in the fourth row, the layout that the matrix conversions below also use.
KIV::GMatrix Translation(const KIV::GVector3& offset) {
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  m.m[3][0] = offset.x;
  m.m[3][1] = offset.y;
  m.m[3][2] = offset.z;
  return m;
}

btVector3 Mul(const btVector3& a, const btVector3& b) { return btVector3(a.x() * b.x(), a.y() * b.y(), a.z() * b.z()); }

bool Shares(uint64_t mask, const CollisionCategory& category) { return (mask & category.mask) != 0; }

// How many objects' bodies use each shape, so that resizing one body never resizes another that
// shares its shape. Objects are made and scaled on the loading thread too; nothing here runs per step.
class ShapeUsers {
 public:
  // Null stands for no shape, so the same call enters, leaves or swaps. An entry goes when its
  // count reaches zero, so a later shape allocated at the same address starts from nothing.
  void Move(const btCollisionShape* from, const btCollisionShape* to) {
    if (from == to) return;
    std::lock_guard<std::mutex> hold(m_lock);
    if (from != nullptr) {
      auto it = m_counts.find(from);
      if (it != m_counts.end() && --it->second <= 0) m_counts.erase(it);
    }
    if (to != nullptr) ++m_counts[to];
  }
  int Count(const btCollisionShape* shape) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_counts.find(shape);
    // A shape that was never entered counts as zero users.
    return it != m_counts.end() ? it->second : 0;
  }

 private:
  std::mutex m_lock;
  std::unordered_map<const btCollisionShape*, int> m_counts;
};

// Never destroyed: objects of static lifetime may still leave it at exit.
ShapeUsers& Users() {
  static ShapeUsers* s_users = new ShapeUsers();
  return *s_users;
}

}  // namespace

// Bullet keeps the basis axes in columns and this matrix keeps them in rows, so the 3x3 part is
// transposed: basis[0][1] lands in m[1][0]. The origin goes to row 3.
KIV::GMatrix MatrixFromTransform(const btTransform& transform) {
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  const btMatrix3x3& basis = transform.getBasis();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m.m[r][c] = basis[c][r];
    m.m[r][3] = 0.0f;
  }
  const btVector3& o = transform.getOrigin();
  m.m[3][0] = o.x();
  m.m[3][1] = o.y();
  m.m[3][2] = o.z();
  m.m[3][3] = 1.0f;
  return m;
}

// The inverse of MatrixFromTransform: the rows become columns again. The fourth column is ignored,
// and any scale in the rows would end up in the basis.
btTransform TransformFromMatrix(const KIV::GMatrix& m) {
  btMatrix3x3 basis(m.m[0][0], m.m[1][0], m.m[2][0], m.m[0][1], m.m[1][1], m.m[2][1], m.m[0][2], m.m[1][2],
                    m.m[2][2]);
  return btTransform(basis, btVector3(m.m[3][0], m.m[3][1], m.m[3][2]));
}

// The user pointer is cast unchecked, so it must be null or a ContactRecord, as CreateBody sets
// it.
ContactRecord* GetContactRecord(const btCollisionObject* body) {
  return body != nullptr ? static_cast<ContactRecord*>(body->getUserPointer()) : nullptr;
}

// ---- MotionState ----

MotionState::MotionState(const KIV::GVector3& offset)
    : m_offset(offset), m_offsetMatrix(Translation(offset)), m_renderMatrix(KIV::GMatrix::IDENTITY) {
  m_physicsTransform.setIdentity();
}

// Stores the stepped pose and marks the drawing matrix as out of date instead of rebuilding it
// here. A pending interpolation is dropped, since it would overwrite the newer pose.
void MotionState::setWorldTransform(const btTransform& transform) {
  m_physicsTransform = transform;
  m_interpolationKept = false;
  m_rendered = Rendered::kPhysics;
}

// Works out the deferred pose by carrying the start transform along the kept velocities for the
// kept time. Clearing the flag marks m_physicsTransform as up to date.
void MotionState::MakeInterpolatedTransform() const {
  btTransformUtil::integrateTransform(m_interpolationFrom, m_interpolationLinear, m_interpolationAngular,
                                      m_interpolationTime, m_physicsTransform);
  m_interpolationKept = false;
}

// Sets the physics side and hands back the matrix, so callers need not convert it again. They must
// set m_rendered themselves, because the drawing matrix is untouched here.
KIV::GMatrix MotionState::PlacePhysics(const KIV::GVector3& position, const KIV::GQuaternion& rotation) {
  KIV::GMatrix pose;
  rotation.ToMatrix(pose);
  pose.m[3][0] = position.x;
  pose.m[3][1] = position.y;
  pose.m[3][2] = position.z;
  pose.m[3][3] = 1.0f;
  m_physicsTransform = TransformFromMatrix(pose);
  m_interpolationKept = false;
  return pose;
}

void MotionState::SetPose(const KIV::GVector3& position, const KIV::GQuaternion& rotation) {
  const KIV::GMatrix pose = PlacePhysics(position, rotation);
  m_offsetMatrix.Multiply(m_renderMatrix, pose);
  m_rendered = Rendered::kMade;
}

// Puts off the offset multiplication that SetPose does at once: a step that moves the body
// replaces this pose through setWorldTransform, and the product would be wasted.
void MotionState::SetPoseBeforeStep(const KIV::GVector3& position, const KIV::GQuaternion& rotation) {
  m_keptPose = PlacePhysics(position, rotation);
  m_rendered = Rendered::kKeptPose;
}

// A kept pose is used as it was given, which saves converting the transform back. The result is
// not stored; Settle does that.
KIV::GMatrix MotionState::MakeRenderMatrix() const {
  const KIV::GMatrix pose = m_rendered == Rendered::kKeptPose ? m_keptPose : MatrixFromTransform(GetPhysicsTransform());
  KIV::GMatrix render;
  m_offsetMatrix.Multiply(render, pose);
  return render;
}

// Fixes the drawing matrix under the present offset and pose. A second call does nothing until the
// pose changes again.
void MotionState::Settle() {
  if (m_rendered != Rendered::kMade) {
    m_renderMatrix = MakeRenderMatrix();
    m_rendered = Rendered::kMade;
  }
}

void MotionState::SetOffset(const KIV::GVector3& offset) {
  Settle();  // a kept pose or a stepped transform was placed under the old offset
  // The settled drawing matrix still carries the old offset; the new one shows from the next pose
  // or step.
  m_offset = offset;
  m_offsetMatrix = Translation(offset);
}

// ---- BulletObject ----

BulletObject::BulletObject(const ObjectProperties& properties, CollisionLib::Terrain* terrain, CIReference* state) {
  // The state is borrowed: the destructor leaves it alone. The follower created below belongs to
  // this object and is deleted there.
  m_state = state;
  if (terrain != nullptr) {
    m_contact.follower = terrain->CreateFollower();
    if (auto* adj = dynamic_cast<CZL_AdjMapFollower*>(m_contact.follower)) adj->SetSmoothing(false);
  }
  CreateBody(properties);
}

BulletObject::~BulletObject() {
  // The use count is given up first, while the body can still name its shape.
  if (m_body != nullptr) Users().Move(m_body->getCollisionShape(), nullptr);
  delete m_motionState;
  delete m_body;
  m_ownShapes.clear();  // after the body that may use one
  delete m_contact.follower;
}

// The inertia given is per unit of mass: mass 10 with (0.1, 0.2, 0.1) gives (1, 2, 1). All zeros
// with a positive mass asks the shape for its own inertia instead. A mass of zero makes the body
// static in the library.
void BulletObject::SetInertia(float mass, const KIV::GVector3& inertia) {
  btVector3 local = ToBt(inertia) * mass;
  if (mass > 0.0f && inertia.x == 0.0f && inertia.y == 0.0f && inertia.z == 0.0f &&
      m_body->getCollisionShape() != nullptr) {
    m_body->getCollisionShape()->calculateLocalInertia(mass, local);
  }
  m_body->setMassProps(mass, local);
  m_body->updateInertiaTensor();
  // Only a body that ends up moving needs its stand-in compared again: the comparison that saw it
  // moving already keeps comparing until it finds every body still.
  if (!m_body->isStaticObject()) BulletWorld::NoteStandInBodiesChanged();
}

void BulletObject::CreateBody(const ObjectProperties& properties) {
  auto* shape = static_cast<BulletCollisionShape*>(properties.shape);
  // Without a shape there is no body or motion state, which is why the other methods test for
  // null.
  if (shape == nullptr || shape->GetShape() == nullptr) return;
  m_motionState = new MotionState(properties.graphicOriginOffset);
  btVector3 inertia = ToBt(properties.inertia) * properties.mass;
  if (properties.mass > 0.0f && inertia.isZero()) shape->GetShape()->calculateLocalInertia(properties.mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(properties.mass, m_motionState, shape->GetShape(), inertia);
  info.m_linearDamping = properties.linearDamping;
  info.m_angularDamping = properties.angularDamping;
  // Zero friction or restitution means not set, so the library's default stays in the construction
  // info.
  if (properties.friction != 0.0f) info.m_friction = properties.friction;
  if (properties.restitution != 0.0f) info.m_restitution = properties.restitution;
  m_body = new btRigidBody(info);
  // Counted before ApplyProperties runs, so that its UseShape finds the old shape entered and
  // moves from it correctly.
  Users().Move(nullptr, shape->GetShape());
  m_contact.triangleHint = -1;
  m_contact.owner = this;
  // The body now points into this object, so the object must stay at its address while the body
  // lives.
  m_body->setUserPointer(&m_contact);
  ApplyProperties(properties);
  // Last, because it clears motion and sets the shape margin by whether the finished body is
  // static.
  Reset();
}

void BulletObject::ApplyProperties(const ObjectProperties& properties) {
  // The identifiers, categories and material are taken even when there is no body.
  m_id = properties.id;
  m_shapeType = uint32_t(properties.collisionShapeType);
  m_collisionGroupType = uint32_t(properties.collisionGroupType);
  m_behaviourMask = properties.collisionBehaviourType;
  m_contact.material = properties.material;
  if (m_body == nullptr) return;
  m_body->setDamping(properties.linearDamping, properties.angularDamping);
  // 0.5 is the library's own default, so zero gives the same friction here as in CreateBody.
  m_body->setFriction(properties.friction != 0.0f ? properties.friction : 0.5f);
  m_body->setRestitution(properties.restitution);
  if (auto* shape = static_cast<BulletCollisionShape*>(properties.shape); shape != nullptr && shape->GetShape()) {
    UseShape(shape->GetShape());
  }
  // Must follow the shape change: with a zero inertia the tensor is computed from the shape the
  // body has now.
  SetInertia(properties.mass, properties.inertia);
  if (m_motionState != nullptr) m_motionState->SetOffset(properties.graphicOriginOffset);
  int flags = m_body->getCollisionFlags();
  // A trigger still has its contacts detected but is not pushed apart. The other branch clears the
  // flag, so a body that stops being a trigger turns solid again.
  if (Shares(m_behaviourMask, g_collisionCategoryTrigger)) {
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  } else {
    flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  }
  m_body->setCollisionFlags(flags);
}

void BulletObject::ApplyPropertiesWithOffset(const ObjectProperties& properties, const KIV::GVector3& offset) {
  ApplyProperties(properties);
  // After ApplyProperties, which sets the offset from the properties; the other order would lose
  // this one.
  if (m_motionState != nullptr) m_motionState->SetOffset(offset);
}

void BulletObject::GetMatrix(KIV::GMatrix& out) const {
  if (m_motionState != nullptr) {
    m_motionState->GetRenderMatrix(out);
  } else {
    out = KIV::GMatrix::IDENTITY;
  }
}

void BulletObject::GetTransform(KIV::GVector3& position, KIV::GQuaternion& rotation) const {
  // This is the body's own pose without the graphic offset, unlike GetMatrix, which includes it.
  if (m_body == nullptr) return Object::GetTransform(position, rotation);
  const btTransform& t = m_body->getWorldTransform();
  position = FromBt(t.getOrigin());
  btQuaternion q;
  t.getBasis().getRotation(q);
  rotation = FromBt(q);
}

void BulletObject::GetLinearVelocity(KIV::GVector3& out) const {
  out = m_body != nullptr ? FromBt(m_body->getLinearVelocity()) : KIV::GVector3{};
}

void BulletObject::GetAngularVelocity(KIV::GVector3& out) const {
  out = m_body != nullptr ? FromBt(m_body->getAngularVelocity()) : KIV::GVector3{};
}

// Bounds in the body's own frame, with two margins taken off each side: at a margin of 0.04 each
// face moves in by 0.08. With no body or an unusable shape both corners are zero.
void BulletObject::GetLocalBounds(KIV::GVector3& min, KIV::GVector3& max) const {
  min = max = {};
  if (m_body == nullptr || !IsUsableShape(m_body->getCollisionShape())) return;
  const btCollisionShape* shape = m_body->getCollisionShape();
  btTransform identity;
  identity.setIdentity();
  btVector3 lo, hi;
  shape->getAabb(identity, lo, hi);
  const btScalar twice = 2.0f * shape->getMargin();
  min = FromBt(lo + btVector3(twice, twice, twice));
  max = FromBt(hi - btVector3(twice, twice, twice));
}

void BulletObject::GetGroundNormal(KIV::GVector3& out) const {
  out = m_contact.follower != nullptr ? m_contact.follower->GetNormal() : KIV::GVector3{};
}

void BulletObject::GetGroundPosition(KIV::GVector3& out) const {
  out = m_contact.follower != nullptr ? m_contact.follower->GetPosition() : KIV::GVector3{};
}

// -1 means no triangle, the same value the triangle hint uses.
int BulletObject::GetFollowerTriangle() const {
  return m_contact.follower != nullptr ? m_contact.follower->GetTriangleIndex() : -1;
}

void BulletObject::GetGraphicOffset(KIV::GVector3& out) const {
  out = m_motionState != nullptr ? m_motionState->GetOffset() : KIV::GVector3{};
}

// Static bodies also report zero, so zero does not tell a missing body from an immovable one.
float BulletObject::GetInverseMass() const { return m_body != nullptr ? m_body->getInvMass() : 0.0f; }
float BulletObject::GetFriction() const { return m_body != nullptr ? m_body->getFriction() : 0.0f; }
float BulletObject::GetRestitution() const { return m_body != nullptr ? m_body->getRestitution() : 0.0f; }

// Moves the body and its drawing matrix but not the linked state: the next PushState puts the body
// back at the state's pose.
void BulletObject::SetTransform(const KIV::GVector3& position, const KIV::GQuaternion& rotation) {
  if (m_motionState == nullptr || m_body == nullptr) return;
  m_motionState->SetPose(position, rotation);
  PlaceBody();
}

// Copies the motion state's pose to the body; both must exist.
void BulletObject::PlaceBody() {
  const btTransform pose = m_motionState->GetPhysicsTransform();
  if (m_body->isKinematicObject()) {
    // The library derives a kinematic body's velocity from the change between its interpolation
    // transform and its new pose. Making them equal first gives zero, so a jump of 10 units is not
    // read as a speed of 10.
    m_body->setInterpolationWorldTransform(pose);
    m_body->saveKinematicState(1.0f);
  }
  m_body->setCenterOfMassTransform(pose);
  if (m_contact.standIns > 0) BulletWorld::NoteStandInBodiesChanged();
}

// Touches the motion state alone: GetMatrix shows the new pose while GetTransform still reports
// the body's.
void BulletObject::SetGraphicTransform(const KIV::GVector3& position, const KIV::GQuaternion& rotation) {
  if (m_motionState != nullptr) m_motionState->SetPose(position, rotation);
}

void BulletObject::SetGraphicOffset(const KIV::GVector3& offset) {
  if (m_motionState != nullptr) m_motionState->SetOffset(offset);
}

void BulletObject::SetLinearVelocity(const KIV::GVector3& v) {
  if (m_body != nullptr) m_body->setLinearVelocity(ToBt(v));
}

void BulletObject::SetAngularVelocity(const KIV::GVector3& v) {
  if (m_body != nullptr) m_body->setAngularVelocity(ToBt(v));
}

void BulletObject::SetLinearDamping(float damping) {
  // The library sets both dampings in one call, so the other one is passed back unchanged.
  if (m_body != nullptr) m_body->setDamping(damping, m_body->getAngularDamping());
}

void BulletObject::SetAngularDamping(float damping) {
  if (m_body != nullptr) m_body->setDamping(m_body->getLinearDamping(), damping);
}

void BulletObject::MakeDynamic() {
  if (m_body == nullptr) return;
  m_body->setCollisionFlags(m_body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
  // Forced, because the library's ordinary setter refuses to leave DISABLE_DEACTIVATION, the state
  // MakeKinematic sets.
  m_body->forceActivationState(WANTS_DEACTIVATION);
  if (btBroadphaseProxy* proxy = m_body->getBroadphaseHandle()) {
    // The library's default group and a mask of all bits, replacing whatever filters were set
    // before. The proxy exists only while the body is in a world.
    proxy->m_collisionFilterGroup = 1;
    proxy->m_collisionFilterMask = -1;
    BulletWorld::NoteBodyFiltersChanged();
  }
}

void BulletObject::MakeKinematic() {
  if (m_body == nullptr) return;
  m_body->setCollisionFlags(m_body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  BulletWorld::NoteStandInBodiesChanged();
  // Keeps the body from falling asleep, so poses set from outside continue to take effect.
  m_body->setActivationState(DISABLE_DEACTIVATION);
  // The library sets no transform on a kinematic body: its matrix stays what it is now.
  if (m_motionState != nullptr) m_motionState->Settle();
}

// The library gives a moving body the world's gravity when it is added to a world, so a value of
// its own has to be set after that.
void BulletObject::SetGravity(const KIV::GVector3& acceleration) {
  if (m_body != nullptr) m_body->setGravity(ToBt(acceleration));
}

void BulletObject::SetFollowerTriangle(int index) {
  if (m_contact.follower == nullptr) return;
  // A different triangle makes the follower's position stale, so it is reset before the hint is
  // stored. In the two categories tested below the follower is then placed at once; otherwise the
  // hint just waits.
  if (m_contact.follower->GetTriangleIndex() != index) m_contact.follower->Reset();
  m_contact.triangleHint = index;
  if (Shares(m_behaviourMask, g_collisionCategoryYelder) || Shares(m_behaviourMask, g_collisionCategoryBender)) {
    SnapFollower();
  }
}

void BulletObject::SnapFollower() {
  CollisionLib::TerrainFollower* follower = m_contact.follower;
  // Nothing to do without a hint, or when the follower already stands on the hinted triangle.
  if (follower == nullptr || m_contact.triangleHint == -1 ||
      follower->GetTriangleIndex() == m_contact.triangleHint) {
    return;
  }
  if (auto* adj = dynamic_cast<CZL_AdjMapFollower*>(follower)) {
    const CZL_AdjMap* map = adj->GetMap();
    if (map == nullptr || m_contact.triangleHint < 0 || m_contact.triangleHint >= map->GetTriangleCount()) return;
    const CZL_StcTriangle& t = map->GetTriangle(m_contact.triangleHint);
    // The start point is the mean of the three corners in x and z, with the height taken from the
    // triangle itself: corners at x 0, 3 and 6 give x = 3. The point therefore lies inside the
    // triangle.
    float x = 0.0f, z = 0.0f;
    for (uint32_t v : t.vertices) {
      x += map->GetVertex(v).x / 3.0f;
      z += map->GetVertex(v).z / 3.0f;
    }
    follower->Initalize({x, t.HeightAt(x, z), z}, m_contact.triangleHint);
  } else if (m_body != nullptr) {
    // Other kinds of follower start from the body's present position.
    follower->Initalize(FromBt(m_body->getWorldTransform().getOrigin()), m_contact.triangleHint);
  }
}

void BulletObject::CopyFollower(const Object& other) {
  const auto* source = dynamic_cast<const BulletObject*>(&other);
  if (source == nullptr || m_contact.follower == nullptr || source->m_contact.follower == nullptr) return;
  m_contact.follower->CopyFrom(*source->m_contact.follower);
  // A copied follower that is off the terrain has no current triangle to offer, so the source's
  // hint is carried over instead.
  m_contact.triangleHint = m_contact.follower->IsOnTerrain() ? m_contact.follower->GetTriangleIndex()
                                                             : source->m_contact.triangleHint;
}

void BulletObject::PushState() {
  if (m_state == nullptr || m_body == nullptr) return;
  // Velocities go in before PlaceBody, because placing the body copies its current velocities into
  // the library's interpolation state.
  m_body->setLinearVelocity(ToBt(m_state->m_linearVelocity));
  m_body->setAngularVelocity(ToBt(m_state->m_angularVelocity));
  if (m_motionState != nullptr) {
    m_motionState->SetPoseBeforeStep(m_state->m_position, m_state->m_orientation);
    PlaceBody();
  }
  PushForces();
}

// Hands the state's gathered force and torque to the body and empties them, so each amount is used
// once. Clearing the body first also drops whatever ApplyForce or ApplyCentralForce had added
// before this call.
void BulletObject::PushForces() {
  if (m_state == nullptr || m_body == nullptr) return;
  m_body->clearForces();
  m_body->applyCentralForce(ToBt(m_state->m_force));  // the library multiplies by the linear factor
  m_body->applyTorque(ToBt(m_state->m_torque));       // and the angular factor
  // Kept for PullState, which works out the accelerations from them after the state's own sums are
  // zeroed.
  m_lastForce = m_state->m_force;
  m_lastTorque = m_state->m_torque;
  m_state->m_force = {};
  m_state->m_torque = {};
}

void BulletObject::PullState() {
  if (m_state == nullptr || m_body == nullptr) return;
  const btTransform& t = m_body->getWorldTransform();
  m_state->m_position = FromBt(t.getOrigin());
  btQuaternion q;
  t.getBasis().getRotation(q);
  m_state->m_orientation = FromBt(q);
  // The order counts: the pose comes from the new orientation, the world inertia from the pose,
  // and the angular acceleration below from that inertia.
  m_state->UpdatePoseFromOrientation();
  m_state->m_linearVelocity = FromBt(m_body->getLinearVelocity());
  m_state->m_angularVelocity = FromBt(m_body->getAngularVelocity());
  m_state->UpdateInertiaTensor();
  m_state->m_force = {};
  m_state->m_torque = {};
  // Acceleration from the pushed force alone: 500 with an inverse mass of 0.005 gives 2.5. Contact
  // forces and gravity that the library adds itself are not part of it.
  m_state->SetLinearAcceleration(m_lastForce * m_state->m_inverseMass);
  m_state->SetAngularAcceleration(m_state->ApplyWorldInverseInertia(m_lastTorque));
  // The pose, its translation row and the world inertia are already those of the pulled orientation
  // and position: no Refresh to build them a second time.
}

void BulletObject::Activate() {
  // True wakes the body even if it is static or kinematic, which the library would otherwise skip.
  if (m_body != nullptr) m_body->activate(true);
}

// Brings the body to rest and forgets its ground, but leaves its position, mass and filters as
// they are.
void BulletObject::Reset() {
  if (m_body == nullptr) return;
  m_body->setLinearVelocity(btVector3(0, 0, 0));
  m_body->setAngularVelocity(btVector3(0, 0, 0));
  m_body->setAngularFactor(btVector3(1, 1, 1));
  m_body->clearForces();
  // A body set never to sleep, such as a kinematic one, keeps that state.
  if (m_body->getActivationState() != DISABLE_DEACTIVATION) m_body->setActivationState(WANTS_DEACTIVATION);
  if (m_contact.follower != nullptr) m_contact.follower->Reset();
  m_contact.triangleHint = -1;
  m_lastForce = {};
  m_lastTorque = {};
  if (btCollisionShape* shape = m_body->getCollisionShape()) {
    // The margin belongs to the shape, so it also applies to other bodies that use the same shape.
    shape->setMargin(m_body->isStaticObject() ? 0.0f : kDynamicMargin);
  }
}

namespace {

// The library shape rebuilt as T(args) at its own address, only ever for a shape no other body uses
// (or this body's own); the caller notes the change for the kept boxes.
template <class T, class... Args>
void RebuildInPlace(btCollisionShape* shape, const Args&... args) {
  // T must be the shape's exact type. The address stays the same, so body pointers and use counts
  // remain valid, but margin and scaling return to what the constructor gives.
  T* typed = static_cast<T*>(shape);
  typed->~T();
  new (typed) T(args...);
}

}  // namespace

void BulletObject::UseShape(btCollisionShape* shape) {
  // The count moves first, while the body still reports its old shape.
  Users().Move(m_body->getCollisionShape(), shape);
  m_body->setCollisionShape(shape);
}

bool BulletObject::SharedWithOthers(const btCollisionShape* shape) const {
  // This body's own use is left out: a count of 2 that includes it means shared, a count of 1 that
  // is its own does not. A single user that is some other body also means shared.
  return Users().Count(shape) > (m_body->getCollisionShape() == shape ? 1 : 0);
}

// There is at most one shape of each type here, because ShapeToResize adds one only when this
// search fails.
btCollisionShape* BulletObject::OwnShape(int shapeType) const {
  for (const auto& own : m_ownShapes) {
    if (own->getShapeType() == shapeType) return own.get();
  }
  return nullptr;
}

template <class T, class... Args>
BulletObject::ResizeTarget BulletObject::ShapeToResize(btCollisionShape* shape, const Args&... args) {
  if (!SharedWithOthers(shape)) return {shape, false};
  // Another body keeps the shape as it is: this body resizes a shape of its own of that kind.
  if (btCollisionShape* own = OwnShape(shape->getShapeType())) return {own, false};
  // The flag tells the caller that the shape was just built with these arguments and needs no
  // rebuild.
  return {m_ownShapes.emplace_back(new T(args...)).get(), true};
}

template <class T, class... Args>
void BulletObject::ResizeShape(btCollisionShape* shape, const Args&... args) {
  const ResizeTarget target = ShapeToResize<T>(shape, args...);
  if (!target.made) RebuildInPlace<T>(target.shape, args...);
  StillAabbs::NoteShapesChanged();
  UseShape(target.shape);
}

// Fits the body's shape to an instance by the type of the unscaled shape. Dimensions are worked
// out from the instance's size and scale each time, so a repeated call does not scale them twice.
// Types without a case keep their shape.
void BulletObject::SetScale(const ScaledShapeInstance& instance) {
  auto* unscaled = static_cast<BulletCollisionShape*>(instance.unscaledShape);
  if (m_body == nullptr || unscaled == nullptr || unscaled->GetShape() == nullptr) return;
  btCollisionShape* base = unscaled->GetShape();
  const btVector3 s = Mul(ToBt(instance.size), ToBt(instance.scale));
  const uint32_t flags = instance.axisFlags;
  switch (base->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btCollisionShape* current = m_body->getCollisionShape();
      // Read before the resize, since rebuilding resets the margin to the library's default. A
      // body that was not a box until now gets zero.
      const btScalar margin =
          current != nullptr && current->getShapeType() == BOX_SHAPE_PROXYTYPE ? current->getMargin() : 0.0f;
      // The library takes half extents: size 2 at scale 1.5 is 3 across, so 1.5 here.
      ResizeShape<btBoxShape>(base, s * 0.5f);
      m_body->getCollisionShape()->setMargin(margin);
      break;
    }
    case CONVEX_HULL_SHAPE_PROXYTYPE: {
      auto* instanceShape = static_cast<BulletCollisionShape*>(instance.instanceShape);
      btCollisionShape* hull = instanceShape != nullptr ? instanceShape->GetShape() : nullptr;
      if (hull == nullptr) break;
      btCollisionShape* scaled = hull;
      if (hull->getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE) {
        // Without arguments a newly made hull is empty; the points are copied in below.
        const ResizeTarget target = ShapeToResize<btConvexHullShape>(hull);
        scaled = target.shape;
        if (scaled != hull) {
          // The same points and margin in a hull of this body's own, scaled alone.
          if (!target.made) RebuildInPlace<btConvexHullShape>(scaled);
          const auto* shared = static_cast<const btConvexHullShape*>(hull);
          auto* copy = static_cast<btConvexHullShape*>(scaled);
          // False puts off the bounds, which are then computed once after the last point.
          for (int i = 0; i < shared->getNumPoints(); ++i) copy->addPoint(shared->getUnscaledPoints()[i], false);
          copy->recalcLocalAabb();
          copy->setMargin(shared->getMargin());
        }
      }
      // On its own copy, or on the instance's hull whatever shape the body had before.
      if (scaled != hull || m_body->getCollisionShape() != scaled) {
        UseShape(scaled);
        StillAabbs::NoteShapesChanged();
      }
      // Local scaling replaces the previous value and works from the unscaled points, so it does
      // not build up.
      scaled->setLocalScaling(ToBt(instance.scale));
      break;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      // For s = (2, 1, 2) the radius is 1 and the sphere sinks by 1 - 0.6 = 0.4 along the body's
      // own y axis. For a tall s = (1, 2, 1) the shift would be 0.5 - 1.2 = -0.7, so the second
      // rule gives radius 2 and shift 1.
      btScalar r = btMax(s.x(), s.z()) * 0.5f;
      btScalar o = r - 0.6f * s.y();
      if (o < 0.0f) {
        r = s.y();
        o = s.y() * 0.5f;
      }
      // The sphere's margin is its radius: the kept boxes see the change through the margin.
      btCollisionShape* sphere = ShapeToResize<btSphereShape>(base, r).shape;
      static_cast<btSphereShape*>(sphere)->setUnscaledRadius(r);
      UseShape(sphere);
      btTransform t = m_body->getWorldTransform();
      // The shift is taken from the body's present pose, so the body should be placed before this
      // call.
      t.setOrigin(t.getOrigin() - t.getBasis().getColumn(1) * o);
      m_body->setWorldTransform(t);
      if (m_contact.standIns > 0) BulletWorld::NoteStandInBodiesChanged();
      break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      // A negative radius marks that no axis flag was set; the unscaled shape is then used as it
      // is.
      btScalar radius = -1.0f, height = 0.0f;
      if (flags & 0x200) {
        radius = btMax(s.y(), s.z()) * 0.5f;
        height = s.x() - 2.0f * radius;
      } else if (flags & 0x400) {
        radius = btMax(s.x(), s.z()) * 0.5f;
        // The library's capsule height leaves out the round ends: s = (0.5, 2, 0.5) gives radius
        // 0.25 and height 1.5.
        height = s.y() - 2.0f * radius;
      } else if (flags & 0x10) {
        radius = btMax(s.x(), s.y()) * 0.5f;
        height = s.z() - 2.0f * radius;
      }
      // The capsule keeps its own long axis; the flags say which instance axis is long.
      if (radius >= 0.0f) {
        // An instance shorter than its two round ends gives a negative height, which is raised to
        // zero and leaves a plain sphere.
        ResizeShape<btCapsuleShape>(base, radius, btMax(height, btScalar(0)));
      } else {
        UseShape(base);
      }
      break;
    }
    case CONE_SHAPE_PROXYTYPE:
      ResizeShape<btConeShape>(base, btMax(s.x(), s.z()) * 0.5f, s.y());
      break;
    case CYLINDER_SHAPE_PROXYTYPE: {
      // Stays zero when no axis flag matches, which selects the unscaled shape below. With 0x80, s
      // = (1, 3, 1.2) gives r = 0.6 and half extents (0.6, 1.5, 0.6).
      btVector3 half(0, 0, 0);
      if (flags & 0x20) {
        const btScalar r = btMax(s.y(), s.z()) * 0.5f;
        half = btVector3(s.x() * 0.5f, r, r);
      } else if (flags & 0x80) {
        const btScalar r = btMax(s.x(), s.z()) * 0.5f;
        half = btVector3(r, s.y() * 0.5f, r);
      } else if (flags & 0x100) {
        const btScalar r = btMax(s.x(), s.y()) * 0.5f;
        half = btVector3(r, r, s.z() * 0.5f);
      }
      if (!half.isZero()) {
        ResizeShape<btCylinderShape>(base, half);
      } else {
        UseShape(base);
      }
      break;
    }
    case SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE: {
      auto* own = static_cast<BulletCollisionShape*>(instance.instanceShape);
      if (own == nullptr || own->GetShape() == nullptr ||
          own->GetShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        break;
      }
      auto* mesh = static_cast<btBvhTriangleMeshShape*>(own->GetShape());
      // A scale within 0.001 of one uses the instance's mesh directly; otherwise a scaled wrapper
      // refers to that mesh, which must outlive it.
      if ((ToBt(instance.scale) - btVector3(1, 1, 1)).length() > 0.001f) {
        ResizeShape<btScaledBvhTriangleMeshShape>(base, mesh, ToBt(instance.scale));
      } else {
        UseShape(mesh);
      }
      break;
    }
    default:
      break;
  }
  // The mass stays, recovered from its inverse (0.01 gives 100), but the inertia is taken afresh
  // from the new shape and replaces the one set from the properties. Static bodies have no inverse
  // mass and are skipped.
  if (m_body->getInvMass() > 0.0f) {
    const btScalar mass = 1.0f / m_body->getInvMass();
    btVector3 inertia(0, 0, 0);
    m_body->getCollisionShape()->calculateLocalInertia(mass, inertia);
    m_body->setMassProps(mass, inertia);
    m_body->updateInertiaTensor();
  }
}

void BulletObject::SetFilterGroup(uint16_t group) {
  // The filters live in the broadphase proxy, so a body outside a world ignores the call, and the
  // getters below then return zero.
  if (m_body != nullptr && m_body->getBroadphaseHandle() != nullptr) {
    m_body->getBroadphaseHandle()->m_collisionFilterGroup = int(group);
    BulletWorld::NoteBodyFiltersChanged();
  }
}

void BulletObject::SetFilterMask(uint16_t mask) {
  if (m_body != nullptr && m_body->getBroadphaseHandle() != nullptr) {
    m_body->getBroadphaseHandle()->m_collisionFilterMask = int(mask);
    BulletWorld::NoteBodyFiltersChanged();
  }
}

uint16_t BulletObject::GetFilterGroup() const {
  return m_body != nullptr && m_body->getBroadphaseHandle() != nullptr
             ? uint16_t(m_body->getBroadphaseHandle()->m_collisionFilterGroup)
             : 0;
}

uint16_t BulletObject::GetFilterMask() const {
  // The cut to 16 bits turns the all-bits mask of MakeDynamic into 65535.
  return m_body != nullptr && m_body->getBroadphaseHandle() != nullptr
             ? uint16_t(m_body->getBroadphaseHandle()->m_collisionFilterMask)
             : 0;
}

bool BulletObject::IsStatic() const { return m_body != nullptr && m_body->isStaticObject(); }
bool BulletObject::IsKinematic() const { return m_body != nullptr && m_body->isKinematicObject(); }

bool BulletObject::IsActive() const {
  if (m_body == nullptr || m_body->getBroadphaseHandle() == nullptr) return false;
  const int state = m_body->getActivationState();
  // A body that merely wants to sleep still counts as active; one outside a world does not.
  return state != ISLAND_SLEEPING && state != DISABLE_SIMULATION;
}

void BulletObject::AllowSleep() {
  // The library ignores this request while the state is DISABLE_DEACTIVATION, so a body made
  // kinematic stays awake.
  if (m_body != nullptr) m_body->setActivationState(WANTS_DEACTIVATION);
}

void BulletObject::ApplyCentralForce(const KIV::GVector3& force) {
  if (m_body != nullptr) m_body->applyCentralForce(ToBt(force));
}

void BulletObject::ApplyForce(const KIV::GVector3& force, const KIV::GVector3& relativePosition) {
  // The position is measured from the centre of mass along the world axes; an offset push adds
  // torque as well.
  if (m_body != nullptr) m_body->applyForce(ToBt(force), ToBt(relativePosition));
}

}  // namespace Physics
