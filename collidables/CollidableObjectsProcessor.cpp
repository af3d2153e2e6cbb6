/*
 * Keeps physics bodies paired with drawn objects and carries body poses back to the drawing side.
 * AddSlot builds a body from an object's matrix, stores both in a slot and enters the body into
 * the world, so Initialize must have supplied that world first. SyncGraphics later writes moved
 * bodies to their objects and notes them in the change sets. A slot owns its body and holds a
 * reference on its object; DestroySlots informs observers and the world before the slots go.
 * Instances are separate: records stay in order of addition and an index array is sorted instead.
 */
#include "collidables/CollidableObjectsProcessor.h"

#include <cmath>
#include <utility>

#include "collidables/CollidableMath.h"
#include "gamelib/world/GameWorld.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/world/Object.h"
#include "physics/world/World.h"

using collidables_math::Sub;

// The id comes from the render object's name id; an object without a render object yields a
// default id.
CObjectId CollidableIdOf(const CDeformableCollidableObj3d& object) {
  const KIV::CObject3d* object3d = object.GetObject3d();
  return object3d != nullptr ? CObjectId::FromUInt64(object3d->GetNameId()) : CObjectId();
}

// The first matching test wins, so the order matters when several bits are set: 0x204 matches
// 0x610 through bit 0x200 and gives 2, although bit 4 alone would give 5. Results 0 to 5 are the
// cases of CreateDefaultShape; 6 is for bit 8, which UsesPooledShape turns away from the pool.
int GetShapeClass(const Physics::ObjectProperties& properties) {
  const KIV::uint32 code = static_cast<KIV::uint32>(properties.collisionShapeType);
  if (code & 8u) return 6;
  if (code & 2u) return 1;
  if (code & 0x610u) return 2;
  if (code & 0x1a0u) return 3;
  if (code & 0x40u) return 4;
  if (code & 4u) return 5;
  return 0;
}

bool UsesPooledShape(const Physics::ObjectProperties& properties) {
  return (static_cast<KIV::uint32>(properties.collisionShapeType) & 8u) == 0;
}

// ---- pool slots ----

CollidablePoolSlot::CollidablePoolSlot(CollidablePoolSlot&& other) noexcept
    : position(other.position), rotation(other.rotation), body(other.body), object(other.object),
      userValue(other.userValue) {
  // The source must give up both pointers, or its destructor would delete the body and drop the
  // object reference that this slot now holds. The reference count itself does not change in a
  // move.
  other.body = nullptr;
  other.object = nullptr;
  if (body != nullptr) body->SetUserObject(object);
}

CollidablePoolSlot& CollidablePoolSlot::operator=(CollidablePoolSlot&& other) noexcept {
  if (this != &other) {
    // What this slot held is freed before the fields are overwritten; the self-assignment test
    // above keeps that from destroying the very body being moved.
    Release();
    position = other.position;
    rotation = other.rotation;
    body = other.body;
    object = other.object;
    userValue = other.userValue;
    other.body = nullptr;
    other.object = nullptr;
    if (body != nullptr) body->SetUserObject(object);
  }
  return *this;
}

CollidablePoolSlot::~CollidablePoolSlot() { Release(); }

void CollidablePoolSlot::Release() {
  if (body != nullptr) {
    // The back pointer is cleared only if it still names this slot's object, so a user object set
    // by someone else is left alone.
    if (body->GetUserObject() == object) body->SetUserObject(nullptr);
    MemDelete(body);
    body = nullptr;
  }
  if (object != nullptr) {
    object->Release();
    object = nullptr;
  }
}

void CollidablePoolSlot::Bind(CDeformableCollidableObj3d* bound, const KIV::GVector3& p, const KIV::GQuaternion& q,
                              KIV::uint32 value) {
  // The new reference is taken before the old one is dropped, so binding the same object again
  // cannot bring its count to zero in between.
  if (bound != nullptr) bound->AddRef();
  if (object != nullptr) object->Release();
  object = bound;
  position = p;
  rotation = q;
  userValue = value;
  if (body != nullptr) body->SetUserObject(object);
}

void CollidablePoolSlot::ResetBody() {
  if (body == nullptr) return;
  // Puts the body back at the pose stored by Bind, then resets it; the slot's position and
  // rotation are thus its rest pose and not its current one.
  body->SetTransform(position, rotation);
  body->Reset();
}

CObjectId CollidablePoolSlot::GetId() const { return body != nullptr ? body->GetId() : CObjectId(); }

CObjectId CollidableObjectInstance::GetID() const { return object != nullptr ? CollidableIdOf(*object) : CObjectId(); }

// ---- shape cache ----

CollidableObjectsProcessor::ShapeCache::~ShapeCache() {
  for (int c = 0; c < kShapeClasses; ++c) {
    if (m_filled[c]) Empty(c);
    m_shapes[c].Free();
  }
}

void CollidableObjectsProcessor::ShapeCache::Empty(int shapeClass) {
  for (Physics::CollisionShape* shape : m_shapes[shapeClass]) MemDelete(shape);
  m_shapes[shapeClass].Clear();
}

// A refill deletes the earlier shapes of that class, which ends the pointers GetShape gave out for
// them. The first world passed in is kept for later fills.
void CollidableObjectsProcessor::ShapeCache::Fill(int count, int shapeClass, Physics::World* world) {
  if (shapeClass < 0 || shapeClass >= kShapeClasses) return;
  if (m_world == nullptr) m_world = world;
  Empty(shapeClass);
  m_shapes[shapeClass].Reserve(count);
  for (int i = 0; i < count; ++i) CreateDefaultShape(shapeClass);
  m_filled[shapeClass] = true;
}

void CollidableObjectsProcessor::ShapeCache::CreateDefaultShape(int shapeClass) {
  if (m_world == nullptr || shapeClass < 0 || shapeClass >= kShapeClasses) return;
  Physics::CollisionShape* shape = nullptr;
  switch (shapeClass) {
    case 0: shape = m_world->CreateCollisionShape(Physics::BoxCollisionShapeProperties(), -10000.0f); break;
    case 1: shape = m_world->CreateCollisionShape(Physics::SphereCollisionShapeProperties(), -10000.0f); break;
    case 2: shape = m_world->CreateCollisionShape(Physics::CapsuleCollisionShapeProperties(), -10000.0f); break;
    case 3: shape = m_world->CreateCollisionShape(Physics::CylinderCollisionShapeProperties(), -10000.0f); break;
    case 4: shape = m_world->CreateCollisionShape(Physics::ConeCollisionShapeProperties(), -10000.0f); break;
    default: shape = m_world->CreateCollisionShape(Physics::ScaledMeshCollisionShapeProperties(), -10000.0f); break;
  }
  // The defaults' sizes are those of the descriptions (0.1, scaling 1); a world that makes no
  // shape of a kind leaves a null entry, which binds no pooled shape.
  m_shapes[shapeClass].PushBack(shape);
}

Physics::CollisionShape* CollidableObjectsProcessor::ShapeCache::GetShape(
    int slotIndex, const Physics::ObjectProperties& properties) const {
  // Each slot index has its own entry within a class, so slots do not share a shape. Null comes
  // back for an unfilled class, an index out of range or an entry the world could not make.
  const int c = GetShapeClass(properties);
  if (!IsFilled(c) || slotIndex < 0 || slotIndex >= m_shapes[c].Count()) return nullptr;
  return m_shapes[c][slotIndex];
}

// ---- processor base ----

CollidableObjectsProcessor::CollidableObjectsProcessor(const CObjectId& id, float minDim, float maxDim,
                                                       KIV::uint64 behaviourType)
    : m_minDim(minDim), m_maxDim(maxDim), m_behaviourType(behaviourType), m_id(id) {}

CollidableObjectsProcessor::~CollidableObjectsProcessor() {
  DestroySlots();
  m_activeObjects.Free();
  m_changeSets.Free();
}

KIV::uint64 CollidableObjectsProcessor::StaticClassID() {
  static const KIV::uint64 s_id = KIV::Hash64("CollidableObjectsProcessor");
  return s_id;
}

// The getter returns a reference, so the value needs static storage of its own; StaticClassID
// returns by value.
const KIV::uint64& CollidableObjectsProcessor::GetClassID() const {
  static const KIV::uint64 s_id = StaticClassID();
  return s_id;
}

void CollidableObjectsProcessor::Initialize(Physics::World* world, ObjectTable&, bool) { m_world = world; }

void CollidableObjectsProcessor::DestroySlots() {
  for (PoolSlot& slot : m_activeObjects) {
    // A slot without a body was never announced or entered into the world, so there is nothing to
    // withdraw; its object reference still goes with the slot.
    if (slot.body == nullptr) continue;
    // Listeners keep the bodies they were told of: they hear that each one goes.
    NotifyObservers([&](ProcessorObserver& observer) { observer.OnObjectReleased(slot); });
    if (m_world != nullptr) m_world->RemoveObject(*slot.body);
  }
  // The slot destructors delete the bodies, so this has to follow the loop: observers and the
  // world still need live bodies there.
  m_activeObjects.Clear();
}

void CollidableObjectsProcessor::Clear() { DestroySlots(); }

// ---- pool processor ----

CollidableObjectsPoolProcessor::CollidableObjectsPoolProcessor(const CObjectId& id, KIV::int32 poolSize, float minDim,
                                                               float maxDim, KIV::uint64 behaviourType)
    : CollidableObjectsProcessor(id, minDim, maxDim, behaviourType), m_poolSize(poolSize < 0 ? 0 : poolSize),
      m_configuredPoolSize(m_poolSize) {}

CollidableObjectsPoolProcessor::~CollidableObjectsPoolProcessor() {
  EmptyInstances();
  m_elements.Free();
  m_order.Free();
}

KIV::uint64 CollidableObjectsPoolProcessor::StaticClassID() {
  static const KIV::uint64 s_id = KIV::Hash64("CollidableObjectsPoolProcessor");
  return s_id;
}

const KIV::uint64& CollidableObjectsPoolProcessor::GetClassID() const {
  static const KIV::uint64 s_id = StaticClassID();
  return s_id;
}

void CollidableObjectsPoolProcessor::Clear() {
  EmptyInstances();
  CollidableObjectsProcessor::Clear();
}

// The index counts in order of addition, as in m_elements, and not in the sorted order held by
// m_order.
KIV::CObject3d* CollidableObjectsPoolProcessor::GetInstanceObject(int index) const {
  if (index < 0 || index >= m_elements.Count() || m_elements[index].object == nullptr) return nullptr;
  return m_elements[index].object->GetObject3d();
}

void CollidableObjectsPoolProcessor::SplitMatrix(const CDeformableCollidableObj3d& object, KIV::GVector3& scale,
                                                 KIV::GQuaternion& rotation, KIV::GVector3& position) {
  DecomposeMatrix(object.GetCurrentTransform(), &scale, &rotation, &position);
}

void CollidableObjectsPoolProcessor::BindShape(Physics::Object& body, const CDeformableCollidableObj3d& object,
                                               const Physics::ObjectProperties& properties, int slotIndex,
                                               const KIV::GVector3& extents) {
  Physics::ScaledShapeInstance binding;
  binding.axisFlags = static_cast<KIV::uint32>(properties.collisionShapeType);
  // May be null, when the cache has no shape for this slot; the instance's own shape is passed
  // alongside in either case.
  binding.unscaledShape = m_shapeCache.GetShape(slotIndex, properties);
  binding.instanceShape = properties.shape;
  const float* s = object.GetScale();
  binding.scale = {s[0], s[1], s[2]};
  binding.size = extents;
  body.SetScale(binding);
}

bool CollidableObjectsPoolProcessor::AddSlot(CDeformableCollidableObj3d* object,
                                             const Physics::ObjectProperties& properties, int slotIndex,
                                             KIV::uint32 userValue) {
  if (object == nullptr || properties.shape == nullptr || m_world == nullptr) return false;
  KIV::GVector3 scale, position;
  KIV::GQuaternion rotation;
  SplitMatrix(*object, scale, rotation, position);
  // The body's origin differs from the drawn one by an offset given in the object's own axes, so
  // it is rotated before being subtracted. With no rotation, an object at height 5 and an offset
  // of 1 upwards, the body is placed at height 4.
  const KIV::GVector3 pose = Sub(position, collidables_math::Rotate(rotation, properties.graphicOriginOffset));
  Physics::Object* body = m_world->CreateObject(properties, nullptr);
  // A world that gives no body gives no slot.
  if (body == nullptr) return false;
  if (UsesPooledShape(properties)) BindShape(*body, *object, properties, slotIndex, collidables_math::Extents(*object));
  PoolSlot slot;
  slot.body = body;
  slot.Bind(object, pose, rotation, userValue);
  // If the array cannot grow, the local slot's destructor deletes the body and releases the
  // object. The body is not yet in the world at this point, so no removal is needed.
  if (!m_activeObjects.PushBack(std::move(slot))) return false;
  PoolSlot& stored = m_activeObjects[m_activeObjects.Count() - 1];
  // The pose is set before the body enters the world, so it does not appear there at its creation
  // pose first.
  stored.body->SetTransform(stored.position, stored.rotation);
  m_world->AddObject(*stored.body, false);
  return true;
}

void CollidableObjectsPoolProcessor::SyncGraphics(CGameWorld* world) {
  KIV::CWorld* visibility = world != nullptr ? world->GetPVSWorld() : nullptr;
  const KIV::uint64 trigger = Physics::g_collisionCategoryTrigger.mask;
  for (PoolSlot& slot : m_activeObjects) {
    if (slot.body == nullptr || slot.object == nullptr) continue;
    CDeformableCollidableObj3d& object = *slot.object;
    const bool kinematic = slot.body->IsKinematic();
    // Activity counts only for bodies that are not static; a kinematic body or trigger at rest can
    // still be synced by the comparisons below.
    bool sync = !slot.body->IsStatic() && slot.body->IsActive();
    const bool isTrigger = (slot.body->GetBehaviourMask() & trigger) != 0;
    // Only a moving body, a kinematic one or a trigger can be synced: the others (most of the pool,
    // at rest) need not have their matrix read.
    if (!sync && !kinematic && !isTrigger) continue;
    KIV::GMatrix bodyMatrix;
    slot.body->GetMatrix(bodyMatrix);
    const KIV::GMatrix& drawn = object.GetCurrentTransform();
    const float* scale = object.GetScale();
    // Row 3 of the matrix is the translation. A kinematic body that is not active is synced once
    // its height differs from the drawn one by more than 0.00002.
    if (kinematic && std::fabs(bodyMatrix.m[3][1] - drawn.m[3][1]) > 0.00002f) sync = true;
    if (!sync && isTrigger) {
      // The drawn matrix contains the scale and the body's does not, so the scale is divided out
      // first. With a vertical scale of 2, a drawn 2.0 becomes 1.0, and a body value of 0.98
      // differs by 0.02, enough to sync. Scales of 0.01 or less are not divided by, which avoids a
      // blown-up quotient.
      const float up = scale[1] > 0.01f ? drawn.m[1][1] / scale[1] : drawn.m[1][1];
      if (std::fabs(bodyMatrix.m[1][1] - up) > 0.002f) sync = true;
    }
    if (!sync) continue;
    // 2119: the transform change bits.
    object.SetScaledTransform(bodyMatrix);
    KIV::CObject3d* object3d = object.GetObject3d();
    if (visibility != nullptr && object3d != nullptr && object3d->GetCellIndex() < visibility->GetCellCount()) {
      KIV::CBoundingSphere* sphere = visibility->GetCellSphere(object3d->GetCellIndex());
      const KIV::GVector3 at{bodyMatrix.m[3][0], bodyMatrix.m[3][1], bodyMatrix.m[3][2]};
      const KIV::GVector3 centre{sphere->centre[0], sphere->centre[1], sphere->centre[2]};
      // Distance from the cell's centre to the object plus half its diagonal. At distance 12 with
      // an extents length of 4 the reach is 14, so a radius of 13 grows to 14. The radius is not
      // shrunk here when the object moves back.
      const float reach = Sub(at, centre).Length() + 0.5f * collidables_math::Extents(object).Length();
      if (reach > sphere->radius) sphere->radius = reach;
    }
    if (!isTrigger) {
      // Every registered set receives the slot's user value at its sorted place; triggers are
      // moved on screen but not reported as changes.
      for (KIV::CGrowableArray<KIV::uint32>* set : m_changeSets) collidables_math::InsertSorted(*set, slot.userValue);
    }
  }
}

// Both arrays must keep the same length, so a failed index push takes the record back out. The new
// index goes at the end whatever its Position, so the order needs a sort or ResortInstance
// afterwards.
bool CollidableObjectsPoolProcessor::AppendInstance(const ObjectInstance& instance) {
  if (!m_elements.PushBack(instance)) return false;
  if (!m_order.PushBack(m_elements.Count() - 1)) {
    m_elements.PopBack();
    return false;
  }
  return true;
}

// Repairs the order after one instance's Position has changed, provided the rest is still sorted.
// With positions 1, 4, 9 and the 4 changed to 12, the first loop stops at once and the second
// moves it past 9. Equal keys are not swapped, and only indices move.
void CollidableObjectsPoolProcessor::ResortInstance(int position) {
  const int n = m_order.Count();
  if (position < 0 || position >= n) return;
  while (position > 0 && InstanceAtPosition(position).Position < InstanceAtPosition(position - 1).Position) {
    std::swap(m_order[position], m_order[position - 1]);
    --position;
  }
  while (position + 1 < n && InstanceAtPosition(position).Position > InstanceAtPosition(position + 1).Position) {
    std::swap(m_order[position], m_order[position + 1]);
    ++position;
  }
}

// Sorts the half-open range from first to last, clamped to the array, and stops after a pass
// without swaps. The strict comparison leaves equal positions in their order.
void CollidableObjectsPoolProcessor::BubbleSort(int first, int last) {
  if (first < 0) first = 0;
  if (last > m_order.Count()) last = m_order.Count();
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = first; i + 1 < last; ++i) {
      if (InstanceAtPosition(i).Position > InstanceAtPosition(i + 1).Position) {
        std::swap(m_order[i], m_order[i + 1]);
        swapped = true;
      }
    }
  }
}

// Bottom-up merge of ever longer sorted runs, on the indices alone, so element indices held
// elsewhere stay valid.
void CollidableObjectsPoolProcessor::MergeSort() {
  const int n = m_order.Count();
  if (n < 2) return;
  KIV::CGrowableArray<int> work;
  if (!work.Resize(n)) {
    BubbleSort(0, n);  // stable too, only slower
    return;
  }
  for (int width = 1; width < n; width *= 2) {
    for (int lo = 0; lo < n; lo += 2 * width) {
      // Both bounds are cut at n for a short tail. With n = 5 and width 2, the second round has lo
      // 4, mid 5 and hi 5: an empty right run, so the single entry is just copied.
      const int mid = lo + width < n ? lo + width : n;
      const int hi = lo + 2 * width < n ? lo + 2 * width : n;
      int a = lo, b = mid, k = lo;
      while (a < mid && b < hi) {
        // Taking the left one on equal keys keeps the order of addition.
        work[k++] = m_elements[m_order[b]].Position < m_elements[m_order[a]].Position ? m_order[b++] : m_order[a++];
      }
      while (a < mid) work[k++] = m_order[a++];
      while (b < hi) work[k++] = m_order[b++];
    }
    // The next width reads its runs from m_order, so each pass must be copied back before the
    // width doubles.
    for (int i = 0; i < n; ++i) m_order[i] = work[i];
  }
  work.Free();
}

void CollidableObjectsPoolProcessor::EmptyInstances() {
  // The per-instance states belong to the dynamic processor, which frees them itself.
  m_elements.Clear();
  m_order.Clear();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* CollidableObjectsProcessor::GetMetadata() {
  using C = CollidableObjectsProcessor;
  // The 5 equals the number of properties the callback adds; keep the two in step when adding or
  // removing one.
  return DescribeClass<C, 5, kNotCreatable>({"CollidableObjectsProcessor", nullptr, StaticClassID(), "ClassID"},
                                            [](ClassProperties& p) {
                                              p.AddGetter<GUInt64, C>("ClassID", &C::GetClassID);
                                              p.Add<GReal>("minDim", offsetof(C, m_minDim), sizeof(float));
                                              p.Add<GReal>("maxDim", offsetof(C, m_maxDim), sizeof(float));
                                              p.Add<GUInt64>("behaviourType", offsetof(C, m_behaviourType),
                                                             sizeof(KIV::uint64));
                                              p.Add<CObjectId>("Id", offsetof(C, m_id), sizeof(CObjectId));
                                            });
}
#pragma GCC diagnostic pop
