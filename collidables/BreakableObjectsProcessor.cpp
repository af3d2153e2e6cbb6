/*
 * Swaps a breakable object for loose part bodies when the vehicle hits it, and puts everything
 * back on a reset. The constructor turns group descriptions into instance ranges and a pool size;
 * AddObject then appends the part instances, and Initialize makes the pool's bodies and records
 * where each part sits in its model. OnVehicleCollision leads to Break, which picks a copy and a
 * block of slots and lets SetUpPart place each part; Update wakes the bodies afterwards. An
 * instance stores its slot and the slot's userValue stores its instance, so both have to change
 * together.
 */
#include "collidables/BreakableObjectsProcessor.h"

#include <algorithm>
#include <cstddef>

#include "collidables/CollidableMath.h"
#include "collidables/DynamicObjectsProcessor.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "gamelibs/objects/DeformableCollidableObj3dManager.h"
#include "gamelibs/objects/ObjectProperties.h"
#include "genericlib/math/NumericRoutines.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/world/Object.h"
#include "physics/world/World.h"

namespace breakable_objects {

KIV::LogContext g_breakableLog("/GAME/Physics/Collidables/Breakable");

KIV::GVector3 Plus(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The world matrix of a breakable object: an instance's transform lies in its model's frame.
KIV::GMatrix WorldMatrix(const CDeformableCollidableObj3d& object) {
  // Without an instance or a model there is no outer frame to apply, so the current transform is
  // the result.
  if (!object.IsInstanced() || object.GetObject3d() == nullptr) return object.GetCurrentTransform();
  KIV::GMatrix world;
  object.GetCurrentTransform().Multiply(world, WorldMatrixOf(object.GetObject3d()));
  return world;
}

}  // namespace breakable_objects

using namespace breakable_objects;
using collidables_math::Mul;
using collidables_math::Rotate;
using collidables_math::Sub;

// The hash sits in a function-local static and is computed on first use. The metadata global at
// the end of the file needs it while globals are still being initialized, when the order between
// source files is not fixed.
KIV::uint64 BreakableObjectsProcessor::StaticClassID() {
  static const KIV::uint64 s_id = KIV::Hash64("BreakableObjectsProcessor");
  return s_id;
}

const KIV::uint64& BreakableObjectsProcessor::GetClassID() const {
  static const KIV::uint64 s_id = StaticClassID();
  return s_id;
}

namespace {
KIV::CGrowableArray<BreakableObjectsProcessor::GroupDescription> DescribeGroups(
    const CDeformableCollidableObj3dManager& set) {
  KIV::CGrowableArray<BreakableObjectsProcessor::GroupDescription> groups;
  for (int i = 0; i < set.GetGroupCount(); ++i) {
    // The cast lets GetGroup be called on a const set; the record is only read. A null record
    // still yields an entry of zeros, because objects name their group by index and a skipped
    // entry would shift the later ones.
    const DeformableGroupRecord* record = const_cast<CDeformableCollidableObj3dManager&>(set).GetGroup(i);
    BreakableObjectsProcessor::GroupDescription d;
    if (record != nullptr) {
      d.partsPerCopy = record->m_pieceCount;
      d.partObjects = record->m_members.Count();
    }
    groups.PushBack(d);
  }
  return groups;
}
}  // namespace

// Both constructors end in Build, which replaces the configured pool size with one that fits the
// groups.
BreakableObjectsProcessor::BreakableObjectsProcessor(const CDeformableCollidableObj3dManager& objectSet,
                                                     const BreakableObjectsSettings& settings)
    : CollidableObjectsPoolProcessor(CObjectId("BreakableObjects"), settings.poolSize, 0.0f, 1000.0f, 0u),
      m_partSettings(settings) {
  KIV::CGrowableArray<GroupDescription> groups = DescribeGroups(objectSet);
  Build(groups);
  groups.Free();
}

BreakableObjectsProcessor::BreakableObjectsProcessor(const KIV::CGrowableArray<GroupDescription>& groups,
                                                     const BreakableObjectsSettings& settings)
    : CollidableObjectsPoolProcessor(CObjectId("BreakableObjects"), settings.poolSize, 0.0f, 1000.0f, 0u),
      m_partSettings(settings) {
  Build(groups);
}

// Lays the groups end to end over the instance list. Descriptions of 4 parts with 12 objects and 3
// parts with 6 objects give 3 and 2 copies, the ranges 0 to 12 and 12 to 18 (end excluded), and a
// largest copy of 4 parts. AddObject has to be called in this same order, group after group and
// copy after copy.
void BreakableObjectsProcessor::Build(const KIV::CGrowableArray<GroupDescription>& groups) {
  KIV::int32 running = 0;
  for (const GroupDescription& d : groups) {
    PartGroup group;
    group.partsPerCopy = d.partsPerCopy > 0 ? d.partsPerCopy : 0;
    group.copies = group.partsPerCopy > 0 ? d.partObjects / group.partsPerCopy : 0;
    // A group with fewer parts than one copy has nothing to show: it never breaks.
    if (group.copies > 0 && group.partsPerCopy > m_maxParts) m_maxParts = group.partsPerCopy;
    group.firstInstance = running;
    group.endInstance = running + group.copies * group.partsPerCopy;
    running += group.copies * group.partsPerCopy;
    group.templates.Reserve(group.partsPerCopy);
    group.copyList.Reserve(group.copies);
    m_groups.PushBack(std::move(group));
  }
  // The pool: whole blocks of one copy, at least one block, never more bodies than parts.
  if (m_maxParts <= 0 || running <= 0) {
    m_poolSize = 0;
  } else {
    // A setting of zero or less means one block. The 64-bit sum keeps the rounding of a very large
    // setting from overflowing. With a largest copy of 4 and 18 parts in total, a setting of 10
    // becomes 12; a setting of 30 becomes 32, exceeds 18 and is cut to 16.
    KIV::int64 pool = m_poolSize > 0 ? m_poolSize : m_maxParts;
    pool = (pool + m_maxParts - 1) / m_maxParts * m_maxParts;
    if (pool > running) pool = std::max<KIV::int64>(running / m_maxParts * m_maxParts, m_maxParts);
    m_poolSize = static_cast<KIV::int32>(pool);
  }
  m_configuredPoolSize = m_poolSize;
  m_activeObjects.Reserve(m_poolSize);
  const int blocks = m_maxParts > 0 ? m_poolSize / m_maxParts : 0;
  m_slotOwners.Resize(blocks);
  // SetOwner releases whatever non-null pointer it finds, so the entries have to start as null.
  for (CDeformableCollidableObj3d*& owner : m_slotOwners) owner = nullptr;
}

// Gives back the references taken by SetOwner and RegisterObject and frees the state that hangs on
// the instances.
BreakableObjectsProcessor::~BreakableObjectsProcessor() {
  for (CDeformableCollidableObj3d* owner : m_slotOwners) {
    if (owner != nullptr) owner->Release();
  }
  m_slotOwners.Free();
  for (auto& [key, object] : m_registered) object->Release();
  m_registered.clear();
  for (PartGroup& group : m_groups) {
    group.copyList.Free();
    group.order.Free();
    group.templates.Free();
  }
  m_groups.Free();
  for (ObjectInstance& instance : m_elements) ObjectInstanceOps::ReleaseState(instance);
}

// The states are released while m_elements still lists the instances that lead to them; the base
// is cleared after that.
void BreakableObjectsProcessor::Clear() {
  for (ObjectInstance& instance : m_elements) ObjectInstanceOps::ReleaseState(instance);
  CollidableObjectsPoolProcessor::Clear();
}

// The new owner gains its reference before the old one loses its own, so setting the same object
// again cannot drop its last reference in between.
void BreakableObjectsProcessor::SetOwner(int block, CDeformableCollidableObj3d* owner) {
  if (block < 0 || block >= m_slotOwners.Count()) return;
  if (owner != nullptr) owner->AddRef();
  if (m_slotOwners[block] != nullptr) m_slotOwners[block]->Release();
  m_slotOwners[block] = owner;
}

// The group index is stored as an unsigned key, so a negative index becomes a large key. Such an
// object is still kept and released here, but Break refuses it.
void BreakableObjectsProcessor::RegisterObject(CDeformableCollidableObj3d* object) {
  if (object == nullptr) return;
  const KIV::uint32 key = static_cast<KIV::uint32>(object->GetGroupIndex());
  // Several objects of one model share its group; each is kept once.
  auto range = m_registered.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == object) return;
  }
  object->AddRef();
  m_registered.emplace(key, object);
}

void BreakableObjectsProcessor::AddObject(CDeformableCollidableObj3d* object, ObjectTable& table) {
  if (object == nullptr) return;
  const Physics::ObjectProperties* entry = table.Find(CollidableIdOf(*object));
  // A part without a shape still takes its place, so that the groups' instance ranges stay right;
  // it gets no body.
  if (entry != nullptr && entry->shape != nullptr && UsesPooledShape(*entry)) m_shapeClasses[GetShapeClass(*entry)] = true;
  KIV::GVector3 scale, position;
  KIV::GQuaternion rotation;
  SplitMatrix(*object, scale, rotation, position);
  position.y -= kWaitingDepth;
  ObjectInstance instance;
  instance.Position = -1.0f;
  instance.object = object;
  instance.InstanceIndex = static_cast<KIV::uint32>(m_elements.Count());
  instance.CollidableObjectIndex = -1;
  // The initial pose is the waiting place below the track, so a reset sends the part back there.
  // Parts without mass get no such pose.
  if (entry != nullptr && entry->mass > 0.0f) ObjectInstanceState::SetInitialPose(instance, position, rotation);
  // An instance that was not appended is in no list that would release its state later, so it is
  // released on the spot.
  if (!AppendInstance(instance)) ObjectInstanceOps::ReleaseState(instance);
}

// Builds the pool from the first m_poolSize instances. Their bodies are only a starting stock:
// SetUpPart later binds a slot to whichever part needs it.
void BreakableObjectsProcessor::Initialize(Physics::World* world, ObjectTable& table, bool) {
  // Bodies of a binding not cleared use the pool's shapes that are made anew below: they go first,
  // from the world they are in.
  DestroySlots();
  m_world = world;
  // The shapes have to be in the cache before AddSlot asks for bodies below.
  for (int c = 0; c < kShapeClasses; ++c) {
    if (m_shapeClasses[c]) m_shapeCache.Fill(m_poolSize, c, world);
  }
  // The ranges ascend, so g only moves forward and one pass over the instances finds the group of
  // each.
  int g = 0;
  for (int i = 0; i < m_elements.Count(); ++i) {
    while (g < m_groups.Count() && i >= m_groups[g].endInstance) ++g;
    ObjectInstance& instance = m_elements[i];
    Physics::ObjectProperties* entry = instance.object != nullptr ? table.Find(CollidableIdOf(*instance.object)) : nullptr;
    if (i < m_poolSize) {
      // A slot whose part gives no body stays empty, so that slot i stays at index i.
      bool made = false;
      if (entry != nullptr) {
        entry->collisionGroupType = 4096;
        made = AddSlot(instance.object, *entry, i, instance.InstanceIndex);
        // Waiting bodies stay out of the world until SetUpPart adds them.
        if (made && m_world != nullptr) m_world->RemoveObject(*m_activeObjects[m_activeObjects.Count() - 1].body);
      }
      if (!made) m_activeObjects.PushBack(PoolSlot());
    } else if (entry != nullptr) {
      // Parts beyond the pool get the same group type, since SetUpPart may apply their properties
      // to a pool body later.
      entry->collisionGroupType = 4096;
    }
    instance.CollidableObjectIndex = -1;
    // The first copy of a group supplies the templates for its other copies. With firstInstance 12
    // and 3 parts per copy, instances 12 to 14 become templates 0 to 2.
    if (g < m_groups.Count() && instance.object != nullptr && i < m_groups[g].firstInstance + m_groups[g].partsPerCopy) {
      TemplatePose pose;
      SplitMatrix(*instance.object, pose.scale, pose.rotation, pose.position);
      m_groups[g].templates.PushBack(pose);
    }
  }
  m_initialized = true;
}

// Finishes what SetUpPart began: a part marked with pendingWake is set moving here, on a later
// call, and not inside the collision callback that broke the object. The mark stays when the part
// has no slot or body yet.
void BreakableObjectsProcessor::Update(ObjectTable&, const CZL_CurveFollower*) {
  const float g = m_world != nullptr ? m_world->GetGravity() : Physics::World::kDefaultGravity;
  for (ObjectInstance& instance : m_elements) {
    ObjectInstanceState* state = ObjectInstanceState::Of(instance);
    const KIV::int32 slot = instance.CollidableObjectIndex;
    if (state == nullptr || state->pendingWake == 0 || slot < 0 || slot >= m_activeObjects.Count()) continue;
    Physics::Object* body = m_activeObjects[slot].body;
    if (body == nullptr) continue;
    state->pendingWake = 0;
    // The world's gravity is a positive strength, so it is negated to point down the y axis.
    if (body->IsKinematic()) {
      body->MakeDynamic();
      body->SetGravity({0.0f, -g, 0.0f});
    }
    body->Activate();
  }
}

// Leaves the output untouched when it returns false. ChooseCopy relies on this: it ignores the
// result and keeps the break position it put in beforehand.
bool BreakableObjectsProcessor::VehiclePosition(KIV::GVector3& out) const {
  const auto* vehicle = static_cast<const Physics::Vehicle*>(m_vehicleObject);
  if (vehicle == nullptr || vehicle->GetPhysicsObject() == nullptr) return false;
  KIV::GQuaternion rotation;
  vehicle->GetPhysicsObject()->GetTransform(out, rotation);
  return true;
}

// Hands out copies 0, 1, 2 and so on while unused ones remain, then takes back the farthest. With
// three copies at squared distances 25, 400 and 100 the order becomes 0, 2, 1 and copy 1 is taken.
KIV::int32 BreakableObjectsProcessor::ChooseCopy(PartGroup& group, const KIV::GVector3& position) {
  int chosen = -1;
  if (group.copyList.Count() < group.copies) {
    CopyEntry entry;
    entry.copy = group.copyList.Count();
    group.copyList.PushBack(entry);
    group.order.PushBack(group.copyList.Count() - 1);
    chosen = group.copyList.Count() - 1;
  } else if (!group.copyList.IsEmpty()) {
    // Without a followed rider the copy farthest from the new break is taken.
    KIV::GVector3 reference = position;
    VehiclePosition(reference);
    for (CopyEntry& entry : group.copyList) {
      const KIV::GVector3 d = Sub(entry.position, reference);
      entry.squaredDistance = d.Dot(d);
    }
    // Indexes are sorted and not the entries, so that entry i goes on describing copy i. Squared
    // distances rank the same as distances and save the roots.
    std::stable_sort(group.order.begin(), group.order.end(), [&](int a, int b) {
      return group.copyList[a].squaredDistance < group.copyList[b].squaredDistance;
    });
    chosen = group.order[group.order.Count() - 1];
  }
  if (chosen < 0) return -1;
  // The copy now lies at the new break, and the next choice measures from there.
  group.copyList[chosen].position = position;
  return group.copyList[chosen].copy;
}

// Does not ask whether the object is broken already; OnVehicleCollision does that before calling.
KIV::int32 BreakableObjectsProcessor::Break(CDeformableCollidableObj3d* object, ObjectTable& table) {
  if (object == nullptr || !m_initialized) return -1;
  const KIV::int32 g = object->GetGroupIndex();
  if (g < 0 || g >= m_groups.Count() || m_groups[g].copies <= 0 || m_maxParts <= 0 || m_poolSize <= 0) {
    if (!m_loggedNoCopy) g_breakableLog.Warning("a breakable object whose group has no copy of its parts does not break");
    m_loggedNoCopy = true;
    return -1;
  }
  PartGroup& group = m_groups[g];
  const KIV::GMatrix world = WorldMatrix(*object);
  const KIV::GVector3 at{world.m[3][0], world.m[3][1], world.m[3][2]};
  const KIV::int32 copy = ChooseCopy(group, at);
  if (copy < 0) return -1;
  // Copy 1 of a group with firstInstance 12 and 3 parts per copy starts at instance 15.
  const KIV::int32 b = copy * group.partsPerCopy + group.firstInstance;
  if (b < 0 || b + group.partsPerCopy > m_elements.Count()) return -1;
  // A copy taken back may still hold its block and then keeps it. Otherwise the next block is
  // claimed: with a largest copy of 4 and a pool of 12, m_nextSlot runs 0, 4, 8, 0.
  KIV::int32 s = m_elements[b].CollidableObjectIndex;
  if (s < 0) {
    s = m_nextSlot;
    m_nextSlot = (s + m_maxParts) % m_poolSize;
    // The block's previous owner gives its parts up.
    if (CDeformableCollidableObj3d* owner = GetSlotGroupOwner(s / m_maxParts)) {
      // This has to come before SetOwner and SetUpPart, which overwrite the owner and the
      // userValue read here. The userValue of the block's first slot is the old copy's first
      // instance; less the group's start, it is the same kind of offset that MarkBroken gets
      // below.
      const KIV::int32 ownerGroup = owner->GetGroupIndex();
      const KIV::int32 first = ownerGroup >= 0 && ownerGroup < m_groups.Count() ? m_groups[ownerGroup].firstInstance : 0;
      owner->SetHidden(static_cast<KIV::int32>(m_activeObjects[s].userValue) - first);
    }
  }
  SetOwner(s / m_maxParts, object);
  for (KIV::int32 i = 0; i < group.partsPerCopy; ++i) SetUpPart(object, s + i, b + i, table);
  object->MarkBroken(b - group.firstInstance);
  // Reset counts this back down to work out an offset for each broken object.
  ++group.breaks;
  return s;
}

// Moves one pool body to one part of the broken object. It indexes m_groups with the object's
// group index unchecked, so the caller has to have checked it, as Break does.
void BreakableObjectsProcessor::SetUpPart(CDeformableCollidableObj3d* object, KIV::int32 slotIndex,
                                          KIV::int32 partInstance, ObjectTable& table) {
  if (object == nullptr || slotIndex < 0 || slotIndex >= m_activeObjects.Count() || partInstance < 0 ||
      partInstance >= m_elements.Count()) {
    return;
  }
  ObjectInstance& part = m_elements[partInstance];
  if (part.object == nullptr) return;
  Physics::ObjectProperties* entry = table.Find(CollidableIdOf(*part.object));
  if (entry == nullptr) return;
  // The values go into the table entry itself, so they remain for later uses of that part. Parts
  // without mass keep their own.
  if (entry->mass > 0.0f) {
    entry->mass = m_partSettings.mass;
    entry->linearDamping = m_partSettings.linearDamping;
    entry->angularDamping = m_partSettings.angularDamping;
  }
  PoolSlot& slot = m_activeObjects[slotIndex];
  if (entry->shape == nullptr || slot.body == nullptr) return;
  Physics::Object& body = *slot.body;
  // The body is out of the world while its properties, place and shape change, and goes back in
  // when they agree.
  if (m_world != nullptr) m_world->RemoveObject(body);
  // The part that held this slot before loses its link, or two instances would point to one body.
  // It must happen before Bind replaces the userValue.
  if (slot.object != nullptr && slot.userValue < static_cast<KIV::uint32>(m_elements.Count())) {
    m_elements[static_cast<int>(slot.userValue)].CollidableObjectIndex = -1;
  }
  // The part's place: its template's pose within the broken object.
  KIV::GVector3 so, po;
  KIV::GQuaternion qo;
  DecomposeMatrix(WorldMatrix(*object), &so, &qo, &po);
  int g = object->GetGroupIndex();
  const PartGroup& group = m_groups[g];
  // The part's number within its copy: instance 16 in a group starting at 12 with 3 parts per copy
  // is part 1, whichever copy it belongs to.
  const int t = group.partsPerCopy > 0 ? (partInstance - group.firstInstance) % group.partsPerCopy : 0;
  TemplatePose pose;
  if (t >= 0 && t < group.templates.Count()) pose = group.templates[t];
  const KIV::GVector3 s = Mul(so, pose.scale);
  KIV::GQuaternion q = pose.rotation;
  QuaternionMultiplyInPlace(q, qo);
  const KIV::GVector3 p = Plus(po, Rotate(qo, Mul(pose.position, s)));
  const KIV::GVector3 offset = Mul(entry->graphicOriginOffset, s);
  body.ApplyPropertiesWithOffset(*entry, offset);
  // The graphics origin lies off the body's origin by the offset, so the body is set back by it.
  // With no rotation, an offset of 0.5 in y and a part at height 2 put the body at 1.5.
  const KIV::GVector3 bodyAt = Sub(p, Rotate(q, offset));
  slot.Bind(part.object, bodyAt, q, static_cast<KIV::uint32>(partInstance));
  body.SetTransform(bodyAt, q);
  Physics::ScaledShapeInstance shape;
  shape.axisFlags = static_cast<KIV::uint32>(entry->collisionShapeType);
  shape.unscaledShape = UsesPooledShape(*entry) ? m_shapeCache.GetShape(slotIndex, *entry) : entry->shape;
  shape.instanceShape = entry->shape;
  shape.scale = Mul(s, m_partSettings.partCollisionShapeScale);
  shape.size = collidables_math::Extents(*part.object);
  body.SetScale(shape);
  if (m_world != nullptr) m_world->AddObject(body, false);
  part.CollidableObjectIndex = slotIndex;
  if (!body.IsStatic()) {
    const auto* vehicle = static_cast<const Physics::Vehicle*>(m_vehicleObject);
    if (vehicle != nullptr && vehicle->GetPhysicsObject() != nullptr) {
      body.SetFollowerTriangle(vehicle->GetPhysicsObject()->GetFollowerTriangle());
    }
    // Update looks for this mark and wakes the body.
    if (ObjectInstanceState* state = ObjectInstanceState::Of(part)) state->pendingWake = 1;
  }
}

// The hit body has to be in the trigger category and its model has to carry the trigger property.
// The test for broken objects keeps repeated contacts from using up another copy.
void BreakableObjectsProcessor::OnVehicleCollision(const Physics::CollisionInfo& collision, ObjectTable& table) {
  Physics::Object* other = collision.otherObject;
  if (other == nullptr || (other->GetBehaviourMask() & Physics::g_collisionCategoryTrigger.mask) == 0) return;
  CDeformableCollidableObj3d* object = other->GetUserObject();
  if (object == nullptr || object->IsBroken() || !HasPhyTriggerProperty(object->GetObject3d())) return;
  Break(object, table);
}

// Makes the broken objects whole, then empties the bookkeeping of copies, blocks and slots, so
// that the next break starts at copy 0 and block 0.
void BreakableObjectsProcessor::Reset(ObjectTable&) {
  if (!m_initialized) return;
  for (auto& [key, object] : m_registered) {
    if (!object->IsBroken()) continue;
    const KIV::int32 g = object->GetGroupIndex();
    if (g < 0 || g >= m_groups.Count()) {
      object->MarkWhole(m_elements.Count());
      continue;
    }
    PartGroup& group = m_groups[g];
    // The count runs down as objects are visited. With 2 copies of 3 parts and 3 breaks, the
    // offsets are the instance count (no copy of its own), then 3, then 0.
    const KIV::int32 n = group.breaks;
    object->MarkWhole(n >= 1 && n <= group.copies ? (n - 1) * group.partsPerCopy : m_elements.Count());
    if (group.breaks > 0) --group.breaks;
  }
  for (PartGroup& group : m_groups) {
    group.copyList.Clear();
    group.order.Clear();
  }
  for (int b = 0; b < m_slotOwners.Count(); ++b) SetOwner(b, nullptr);
  for (PoolSlot& slot : m_activeObjects) {
    slot.ResetBody();
    if (slot.body != nullptr && m_world != nullptr) m_world->RemoveObject(*slot.body);
  }
  // The links to slots are cut and the parts return to the waiting pose stored by AddObject.
  for (ObjectInstance& instance : m_elements) {
    instance.CollidableObjectIndex = -1;
    ObjectInstanceOps::ResetToInitialPose(instance, nullptr);
  }
  m_nextSlot = 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* BreakableObjectsProcessor::GetMetadata() {
  using C = BreakableObjectsProcessor;
  // The template argument 1 matches the number of properties added below; a further property has
  // to raise it.
  return DescribeClass<C, 1, kNotCreatable>(
      {"BreakableObjectsProcessor", CollidableObjectsProcessor::GetMetadata(), StaticClassID(), nullptr},
      [](ClassProperties& p) {
        p.Add<BreakableObjectsSettings>("PartSettings", offsetof(C, m_partSettings), sizeof(BreakableObjectsSettings));
      });
}
#pragma GCC diagnostic pop

KIV::Metadata::Class* g_pBreakableObjectsProcessorMetadata = BreakableObjectsProcessor::GetMetadata();
