/*
 * Manages a vehicle part that has its own physics body and a joint to the vehicle. Two flags hold
 * its state: enabled means the body is in the world, and attached means it is jointed there or,
 * when not enabled, stowed with the vehicle. With both flags clear the part is gone until Restore.
 * The breakable and detachable settings decide which changes are allowed. Network blocks carry the
 * flags with pose and velocities, and reading one replays the same state changes before it writes
 * the motion.
 */
#include "physics/vehicle/DetachablePart.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Action.h"
#include "net/BitStream.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/data/Terrain.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/world/World.h"

namespace Physics {

using namespace physics_math;

namespace {

// Passing a zero position gives a pure rotation, which other methods use to turn a body-frame
// offset into world axes.
KIV::GMatrix PartPose(const KIV::GVector3& position, const KIV::GQuaternion& orientation) {
  KIV::GMatrix pose;
  orientation.ToMatrix(pose);
  for (int c = 0; c < 3; ++c) {
    pose.m[c][3] = 0.0f;
    // Indexes from x, so it relies on x, y and z lying next to each other in the vector.
    pose.m[3][c] = (&position.x)[c];
  }
  pose.m[3][3] = 1.0f;
  return pose;
}

// Sends the exact bit pattern, so the full form loses no precision.
void PartWriteReal(NET::BitStream& stream, float value) { stream.WriteUInt32(std::bit_cast<std::uint32_t>(value)); }

bool PartFinite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

DetachablePart::DetachablePart(Object* vehicleObject, DetachablePartProperties* properties, World* world,
                               PublisherHelper<DetachablePartObserver>* publisher)
    : m_vehicleObject(vehicleObject), m_properties(properties), m_publisher(publisher), m_world(world) {
  m_savedOrientation = KIV::GQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
  // Each early return leaves a part without body or joint, a state that Place and Release accept.
  if (properties == nullptr) return;
  m_id = properties->physics.id;
  m_detectCollision = properties->detectCollision;
  m_breakable = properties->breakable;
  m_detachable = properties->detachable;
  m_drag = properties->dragProperties;
  if (world == nullptr) return;
  ObjectProperties& physics = properties->physics;
  if (physics.shape == nullptr && physics.collisionShapeProperties != nullptr) {
    // The shape is stored in the properties, so another part built from the same record reuses it.
    physics.shape = world->CreateCollisionShape(*physics.collisionShapeProperties, -10000.0f);
  }
  // Friction and restitution from the world's material table replace those in the record. The
  // index is checked against 64 before it is used on the table.
  if (physics.material != nullptr && world->GetMaterialPhysics() != nullptr && physics.material->index < 64) {
    const MaterialPhysicsProperties& material = world->GetMaterialPhysics()[physics.material->index];
    physics.friction = material.friction;
    physics.restitution = material.restitution;
  }
  // The body is only created here; Enable puts it into the world.
  if (physics.shape != nullptr) m_body = world->CreateObject(physics, nullptr);
  if (m_body != nullptr && vehicleObject != nullptr && properties->constraint != nullptr) {
    // The joint needs both bodies, so a part without a shape never gets one.
    m_joint = world->CreateConstraint(vehicleObject, m_body, *properties->constraint);
  }
}

DetachablePart::~DetachablePart() { Release(); }

const CObjectId& DetachablePart::GetId() const { return m_id; }

// Gives the part the vehicle's velocities and orientation and moves it so that both joint anchors
// coincide, which lets the joint start without stretch. It does not touch the world or the flags.
int DetachablePart::Place() {
  if (m_body == nullptr || m_vehicleObject == nullptr) return 0;
  KIV::GVector3 v, w, position;
  KIV::GQuaternion orientation;
  m_vehicleObject->GetLinearVelocity(v);
  m_vehicleObject->GetAngularVelocity(w);
  m_body->SetLinearVelocity(v);
  m_body->SetAngularVelocity(w);
  m_vehicleObject->GetTransform(position, orientation);
  KIV::GVector3 offset;
  if (const auto* joint = dynamic_cast<const JointConstraintProperties*>(m_properties->constraint)) {
    // Both bodies share one orientation, so the difference of the pivots is the whole offset. With
    // pivots (0, 1, 2) on the vehicle and (0, 0.2, 0) on the part, the part stands at (0, 0.8, 2)
    // in the vehicle's axes.
    offset = joint->pivotInA - joint->pivotInB;
  }
  m_body->SetTransform(position + FromRows(PartPose({}, orientation), offset), orientation);
  m_body->CopyFollower(*m_vehicleObject);
  m_body->SetMaterial(m_vehicleObject->GetMaterial());
  m_body->Activate();
  return 1;
}

// Returns 1 when something changed. A breakable part ends up as a live body held by its joint; one
// that is detachable but not breakable is taken out of the world and stowed.
int DetachablePart::Attach() {
  if (IsDormant()) return 0;
  int result = 0;
  if (m_enabled && !m_attached) {
    Place();
    m_world->AddConstraint(*m_joint);
    SetAttachedCollision();
    result = 1;
    m_attached = true;
  }
  // Also reached right after the block above, so the joint just added is removed again here. Both
  // flags then read as stowed.
  if (m_detachable && !m_breakable && m_enabled) {
    m_world->RemoveObject(*m_body);
    m_world->RemoveConstraint(*m_joint);
    m_enabled = false;
    m_attached = true;
    result = 1;
  }
  return result;
}

// Returns 1 for a part that is already loose too, in which case it only wakes the body. The
// attached collision filter stays in force until CheckSeparation finds enough distance.
int DetachablePart::Detach() {
  if (IsDormant() || !m_detachable || !m_enabled) return 0;
  if (m_attached) {
    m_world->RemoveConstraint(*m_joint);
    // Cleared before the observers are told, so one that queries the part finds it loose. The body
    // is used again after the call, so an observer must not release the part.
    m_attached = false;
    if (m_publisher != nullptr) {
      const CObjectId id = m_id;
      m_publisher->Notify([&id](DetachablePartObserver& observer) { observer.OnPartDetached(id); });
    }
  }
  m_body->Activate();
  return 1;
}

int DetachablePart::Enable() {
  if (IsDormant() || !(m_breakable || m_detachable)) return 0;
  int result = 0;
  // Only a stowed part enters the world; one taken away by Remove has attached clear and is passed
  // over.
  if (!m_enabled && m_attached) {
    Place();
    uint16_t group = 0, mask = 0;
    m_world->ComputeCollisionFilter(*m_body, group, mask);
    // The body goes in first with its computed group, then SetAttachedCollision replaces the mask
    // given here with kAttachedMask.
    m_world->AddObjectWithFilter(*m_body, group, 2, true);
    SetAttachedCollision();
    m_enabled = true;
    // Attach adds the joint only to a part that is enabled and not attached, so the flag has to be
    // cleared before the call.
    m_attached = false;
    result = Attach();
  }
  if (m_detachable && !m_breakable) return Detach();
  return result;
}

void DetachablePart::Disable() {
  if (!m_enabled) return;
  if (m_body != nullptr) m_world->RemoveObject(*m_body);
  // A loose part has already lost its joint in Detach, so the joint is removed only while
  // attached.
  if (m_joint != nullptr && m_attached) m_world->RemoveConstraint(*m_joint);
  m_enabled = false;
  // Disabling always leads to the stowed state, even for a part that was loose, so a later Enable
  // can bring it back.
  m_attached = true;
}

// Applies only to parts that are both breakable and detachable. Clearing attached after Disable
// keeps Enable and Attach from bringing the part back.
void DetachablePart::Remove() {
  if (!(m_breakable && m_detachable)) return;
  if (m_enabled) Disable();
  m_attached = false;
}

// Turns a removed part into a stowed one. The body does not enter the world until Enable.
void DetachablePart::Restore() {
  if (!m_enabled && !m_attached) m_attached = true;
}

void DetachablePart::Release() {
  // The world must let go of the body and joint before they are deleted, so it has to outlive an
  // enabled part.
  if (m_enabled) Disable();
  // The joint goes before the body it was created on. The pointers are cleared afterwards, so the
  // destructor can run after an explicit Release.
  if (m_joint != nullptr) MemDelete(m_joint);
  if (m_body != nullptr) MemDelete(m_body);
  m_joint = nullptr;
  m_body = nullptr;
}

float DetachablePart::GetStretch() const {
  if (IsDormant() || !m_enabled || !m_attached || m_vehicleObject == nullptr) return 0.0f;
  const auto* joint = dynamic_cast<const JointConstraintProperties*>(m_properties->constraint);
  if (joint == nullptr) return 0.0f;
  // The anchors on the bodies' own poses, where the joint holds them: the drawn pose of a vehicle
  // stands off its body by the model's origin offset.
  KIV::GVector3 pa, pb;
  KIV::GQuaternion qa, qb;
  m_vehicleObject->GetTransform(pa, qa);
  m_body->GetTransform(pb, qb);
  const KIV::GVector3 anchorA = pa + FromRows(PartPose({}, qa), joint->pivotInA);
  const KIV::GVector3 anchorB = pb + FromRows(PartPose({}, qb), joint->pivotInB);
  // Zero while the anchors meet, as after Place; if the part is pulled 5 cm away from its anchor
  // the result is 0.05.
  return std::sqrt(LengthSquared(anchorA - anchorB));
}

void DetachablePart::SetAttachedCollision() {
  if (m_body == nullptr || m_world == nullptr) return;
  m_world->SetObjectFilter(*m_body, m_body->GetFilterGroup(), kAttachedMask);
  // This bit marks the part as still filtered against its vehicle. WritePartBlock sends its
  // inverse, so it must change together with the filter mask.
  m_body->SetBehaviourMask(m_body->GetBehaviourMask() | g_collisionCategoryDetachablePart.mask);
}

void DetachablePart::SetFreeCollision() {
  if (m_body == nullptr || m_world == nullptr) return;
  m_world->SetObjectFilter(*m_body, m_body->GetFilterGroup(), kFreeMask);
  m_body->SetBehaviourMask(m_body->GetBehaviourMask() & ~g_collisionCategoryDetachablePart.mask);
}

float DetachablePart::GetRelativeSpin() const {
  // Written as a negated comparison, so an angle that is not a number also gives zero. A joint
  // exists only with both bodies, so they need no check of their own.
  if (!m_detectCollision || !m_enabled || !m_attached || m_joint == nullptr || !(m_joint->GetAngle() > 0.0f)) {
    return 0.0f;
  }
  KIV::GVector3 a, b;
  m_body->GetAngularVelocity(a);
  m_vehicleObject->GetAngularVelocity(b);
  return std::sqrt(LengthSquared(a - b));
}

// Without a body both outputs keep the values the caller gave them.
void DetachablePart::GetTransform(KIV::GVector3& position, KIV::GQuaternion& orientation) const {
  if (m_body != nullptr) m_body->GetTransform(position, orientation);
}

KIV::GMatrix DetachablePart::GetBodyPose() const {
  KIV::GMatrix pose = KIV::GMatrix::IDENTITY;
  if (m_body != nullptr) m_body->GetMatrix(pose);
  return pose;
}

// Adds a force that grows with the square of the vehicle's speed. The weight splits it between
// drag against the motion and a push along an axis fixed in the part. At 20 m/s with weight 0.25,
// coefficient 0.5 and a unit axis, the square is 400, giving 150 against the motion and 50 along
// the axis.
void DetachablePart::ApplyDrag() {
  if (!(m_drag.dragCoefficient > 0.0f) || !m_enabled || !m_attached || m_body == nullptr) return;
  KIV::GVector3 v;
  m_vehicleObject->GetLinearVelocity(v);
  const float s = std::sqrt(LengthSquared(v));
  // The factor 3.6 turns m/s into km/h, so 20 m/s is compared as 72.
  if (s * 3.6f <= m_drag.minSpeedKmH) return;
  KIV::GVector3 force = v * (-s * (1.0f - m_drag.fictitiousWeight));
  if (m_drag.fictitiousWeight > 0.0f) {
    KIV::GVector3 position;
    KIV::GQuaternion orientation;
    m_body->GetTransform(position, orientation);
    force = force + FromRows(PartPose({}, orientation), m_drag.fictitiousAxis) * (s * s * m_drag.fictitiousWeight);
  }
  m_body->ApplyCentralForce(force * m_drag.dragCoefficient);
}

// Has to be called repeatedly while a part is loose. Once the free mask is set the early return
// skips the distance test.
void DetachablePart::CheckSeparation() {
  if (!m_enabled || m_attached || m_body == nullptr || m_body->GetFilterMask() == kFreeMask) return;
  KIV::GVector3 a, b;
  KIV::GQuaternion qa, qb;
  m_body->GetTransform(a, qa);
  m_vehicleObject->GetTransform(b, qb);
  // Compares squares to avoid a square root.
  if (LengthSquared(a - b) > kSeparationDistance * kSeparationDistance) SetFreeCollision();
}

void DetachablePart::GetRelativePose(const KIV::GMatrix& vehicleInverse, KIV::GVector3& position,
                                     KIV::GQuaternion& orientation) const {
  KIV::GVector3 p;
  KIV::GQuaternion q;
  GetTransform(p, q);
  KIV::GMatrix relative;
  // Multiplying by the vehicle's inverse expresses the part's pose in the vehicle's frame.
  // ReadPartBlock undoes this with the receiving vehicle's transform.
  PartPose(p, q).Multiply(relative, vehicleInverse);
  position = Row(relative, 3);
  orientation = relative.ToQuaternion();
}

void DetachablePart::WriteNetState(const KIV::GMatrix& vehicleInverse, NET::BitStream& stream) const {
  WritePartBlock(vehicleInverse, stream, false);
}

void DetachablePart::WriteCompactNetState(const KIV::GMatrix& vehicleInverse, NET::BitStream& stream) const {
  WritePartBlock(vehicleInverse, stream, true);
}

// The order and widths of the fields must match ReadPartBlock exactly, as the stream carries no
// markers. A part that is not enabled costs a single bit.
void DetachablePart::WritePartBlock(const KIV::GMatrix& vehicleInverse, NET::BitStream& stream, bool compact) const {
  stream.WriteBit(m_enabled);
  if (!m_enabled) return;
  stream.WriteBit(m_attached);
  KIV::GVector3 p, w, v;
  KIV::GQuaternion q;
  if (m_attached) {
    // An attached part is sent relative to the vehicle, so it lands in the right place on the
    // receiver's vehicle even if that stands elsewhere. A loose part is sent in world coordinates.
    GetRelativePose(vehicleInverse, p, q);
  } else {
    GetTransform(p, q);
  }
  m_body->GetAngularVelocity(w);
  m_body->GetLinearVelocity(v);
  if (compact) {
    // Pose and velocities take 232 bits here against 416 in the full form. For x and z, 24 bits
    // over 40000 m make steps of about 2.4 mm.
    stream.WriteQuantizedFloat(p.x, -20000.0f, 20000.0f, 24);
    stream.WriteQuantizedFloat(p.y, -10000.0f, 10000.0f, 24);
    stream.WriteQuantizedFloat(p.z, -20000.0f, 20000.0f, 24);
    for (float value : {q.x, q.y, q.z, q.w}) stream.WriteQuantizedFloat(value, -1.0f, 1.0f, 16);
    for (float value : {w.x, w.y, w.z}) stream.WriteQuantizedFloat(value, -200.0f, 200.0f, 16);
    for (float value : {v.x, v.y, v.z}) stream.WriteQuantizedFloat(value, -100.0f, 100.0f, 16);
  } else {
    for (float value : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, w.x, w.y, w.z, v.x, v.y, v.z}) PartWriteReal(stream, value);
  }
  if (!m_attached) {
    stream.WriteBit((m_body->GetBehaviourMask() & g_collisionCategoryDetachablePart.mask) == 0);
    const CollisionLib::Material* material = m_body->GetMaterial();
    stream.WriteUInt32(material != nullptr ? material->index : 64u);
  }
}

void DetachablePart::ReadNetState(const KIV::GMatrix& vehicleTransform, NET::BitStream& stream) {
  ReadPartBlock(vehicleTransform, stream, false);
}

void DetachablePart::ReadCompactNetState(const KIV::GMatrix& vehicleTransform, NET::BitStream& stream) {
  ReadPartBlock(vehicleTransform, stream, true);
}

// Reads and checks the whole block before changing the part, so a failed read leaves its state as
// it was.
void DetachablePart::ReadPartBlock(const KIV::GMatrix& vehicleTransform, NET::BitStream& stream, bool compact) {
  const bool enabled = stream.ReadBit();
  // These defaults also stand for a part that is not enabled, so the checks below pass without
  // further data.
  bool attached = true, freeCollision = false;
  KIV::GVector3 p, w, v;
  KIV::GQuaternion q{0.0f, 0.0f, 0.0f, 1.0f};
  KIV::uint32 materialIndex = 64;
  if (enabled) {
    attached = stream.ReadBit();
    if (compact) {
      p.x = stream.ReadQuantizedFloat(-20000.0f, 20000.0f, 24);
      p.y = stream.ReadQuantizedFloat(-10000.0f, 10000.0f, 24);
      p.z = stream.ReadQuantizedFloat(-20000.0f, 20000.0f, 24);
      q.x = stream.ReadQuantizedFloat(-1.0f, 1.0f, 16);
      q.y = stream.ReadQuantizedFloat(-1.0f, 1.0f, 16);
      q.z = stream.ReadQuantizedFloat(-1.0f, 1.0f, 16);
      q.w = stream.ReadQuantizedFloat(-1.0f, 1.0f, 16);
      // Braces evaluate their elements from left to right, which keeps the reads in stream order.
      // Function arguments in parentheses would not guarantee that.
      w = {stream.ReadQuantizedFloat(-200.0f, 200.0f, 16), stream.ReadQuantizedFloat(-200.0f, 200.0f, 16),
           stream.ReadQuantizedFloat(-200.0f, 200.0f, 16)};
      v = {stream.ReadQuantizedFloat(-100.0f, 100.0f, 16), stream.ReadQuantizedFloat(-100.0f, 100.0f, 16),
           stream.ReadQuantizedFloat(-100.0f, 100.0f, 16)};
    } else {
      float values[13];
      for (float& value : values) value = stream.ReadFloat();
      p = {values[0], values[1], values[2]};
      q = {values[3], values[4], values[5], values[6]};
      w = {values[7], values[8], values[9]};
      v = {values[10], values[11], values[12]};
    }
    if (!attached) {
      freeCollision = stream.ReadBit();
      materialIndex = stream.ReadUInt32();
    }
  }
  // A material beyond the table or a value that is not finite fails the read (the vehicle then
  // restores its snapshot).
  const CollisionLib::MaterialsCatalog* catalog = CollisionLib::MaterialsCatalog::GetInstance();
  const bool materialKnown = attached || materialIndex < 64;
  if (!materialKnown || !PartFinite(p) || !PartFinite(w) || !PartFinite(v) || !std::isfinite(q.x) ||
      !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) {
    stream.MarkFailed();
  }
  if (stream.HasFailed()) return;
  // Starts from the stowed state whatever the part was doing before, so Enable below can put it in
  // again. A block that says not enabled ends here.
  if (m_enabled) Disable();
  if (!enabled || IsDormant()) return;
  Enable();
  if (attached) {
    Attach();
    KIV::GMatrix world;
    // Turns the relative pose back into a world pose with this side's vehicle transform.
    PartPose(p, q).Multiply(world, vehicleTransform);
    p = Row(world, 3);
    q = world.ToQuaternion();
  } else {
    // For a part that is both breakable and detachable, Enable has just added the joint, so this
    // removes it and tells the observers as a live break does.
    Detach();
    if (freeCollision) {
      SetFreeCollision();
    } else {
      SetAttachedCollision();
    }
    const CollisionLib::Material* material = nullptr;
    for (const CollisionLib::Material& m : catalog->GetMaterials()) {
      if (m.index == materialIndex) material = &m;
    }
    // Replaces the vehicle's material, which Place gave the body during Enable.
    m_body->SetMaterial(material);
  }
  // Pose and velocities are written last, because Place, called from Enable, has set them from the
  // vehicle.
  m_body->SetTransform(p, q);
  m_body->SetLinearVelocity(v);
  m_body->SetAngularVelocity(w);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Built by hand: the class carries the five actions data and scripts call by name.
KIV::Metadata::Class* DetachablePart::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using E = DetachablePart;
  // Data and scripts find the actions by these strings, so renaming one breaks its callers even
  // though the code still compiles.
  static KIV::Metadata::ActionImpl<E> s_enable("Enable", &E::Enable);
  static KIV::Metadata::ActionImpl<E> s_disable("Disable", &E::Disable);
  static KIV::Metadata::ActionImpl<E> s_attach("Attach", &E::Attach);
  static KIV::Metadata::ActionImpl<E> s_detach("Detach", &E::Detach);
  static KIV::Metadata::ActionImpl<E> s_place("Place", &E::Place);
  static const KIV::Metadata::Action* const s_actionList[] = {&s_enable, &s_disable, &s_attach, &s_detach, &s_place};
  // The count must match the list above.
  static KIV::Metadata::ActionContainer<E> s_actions(s_actionList, 5);
  static KIV::Metadata::Class s_class(sizeof(E), nullptr, 0, "DetachablePart", nullptr, 0, nullptr, nullptr,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[6];
  if (build.First()) {
    ClassProperties c(s_properties, 6, "DetachablePart");
    c.Add<CObjectId>("Id", PHYSICS_MEMBER(E, m_id));
    c.Add<GBool>("Enabled", PHYSICS_MEMBER(E, m_enabled));
    c.Add<GBool>("Attached", PHYSICS_MEMBER(E, m_attached));
    c.Add<DragProperties>("DragSetting", PHYSICS_MEMBER(E, m_drag));
    c.Add<GBool>("Breakable", PHYSICS_MEMBER(E, m_breakable));
    c.Add<GBool>("Detachable", PHYSICS_MEMBER(E, m_detachable));
    // Passes the number of properties actually added, so the array size is an upper limit.
    s_class.SetProperties(s_properties, c.Count());
  }
  return &s_class;
}

#pragma GCC diagnostic pop

}  // namespace Physics
