/*
 * Gives a limited pool of physics bodies to the objects nearest a follower on a spline. Objects
 * are added first, each with a sort key taken from its distance along the curve; Initialize then
 * sizes the pool, sorts the instances and binds the first ones. From there on m_rangeFrom and
 * m_rangeTo bound a window over the sorted list, the end excluded, which Update slides one
 * instance at a time. On a slide the leaving instance hands its slot to the entering one, and
 * ActivateSlot refits that slot's body. An instance's CollidableObjectIndex is its slot, or -1
 * outside the window.
 */
#include "collidables/SplineCollidableObjectsProcessor.h"

#include <cmath>

#include "collidables/CollidableMath.h"
#include "collidables/DynamicObjectsProcessor.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "gamelibs/objects/ObjectProperties.h"
#include "kiv/core/Hash.h"
#include "kiv/render/RenderObjects.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/splines/CurveFollower.h"
#include "physics/splines/SampledSpline.h"
#include "physics/world/Object.h"
#include "physics/world/World.h"

using collidables_math::Extents;
using collidables_math::Mul;
using collidables_math::Rotate;
using collidables_math::Sub;
using collidables_math::WorldBoxCentre;

namespace {

void RemoveValue(KIV::CGrowableArray<KIV::uint32>& set, KIV::uint32 value) {
  const int at = set.Find(value);
  if (at >= 0) set.EraseAt(at);
}

// The extent to thin of a "Wooden_Fence" of medium mass: the smallest after scaling; on a tie of the
// first two the second, and the third whenever it is not above the smaller of the first two.
int ThinnestAxis(const KIV::GVector3& extents, const float* scale) {
  // The scale counts: extents (1, 2, 3) with scale (4, 1, 1) compare as 4, 2, 3 and give axis 1.
  // fabs keeps a negative scale from passing for the smallest.
  const float e[3] = {std::fabs(extents.x * scale[0]), std::fabs(extents.y * scale[1]), std::fabs(extents.z * scale[2])};
  int axis = e[0] < e[1] ? 0 : 1;
  if (e[2] <= e[axis]) axis = 2;
  return axis;
}

}  // namespace

SplineCollidableObjectsProcessor::SplineCollidableObjectsProcessor(const CZL_SampledSpline* spline,
                                                                   const CZL_SplineLinkTable* splineUserData,
                                                                   const CObjectId& id, KIV::int32 poolSize,
                                                                   float minDim, float maxDim,
                                                                   KIV::uint64 behaviourType)
    : CollidableObjectsPoolProcessor(id, poolSize, minDim, maxDim, behaviourType),
      m_spline(spline),
      m_splineUserData(splineUserData) {
  // The slots are sized by Initialize, once the objects are known: a pool is never larger than its
  // binding's objects, whatever the settings ask.
}

SplineCollidableObjectsProcessor::~SplineCollidableObjectsProcessor() {
  m_awake.Free();
  m_moving.Free();
  m_freeSlots.Free();
}

const KIV::uint64& SplineCollidableObjectsProcessor::GetClassID() const {
  static const KIV::uint64 s_id = KIV::Hash64("SplineCollidableObjectsProcessor");
  return s_id;
}

KIV::uint32 SplineCollidableObjectsProcessor::WrapIndex(KIV::int64 i) const {
  // The second addition brings a negative remainder back into range: with n = 10, -1 gives 9 and
  // 10 gives 0.
  const KIV::int64 n = m_elements.Count();
  if (n == 0) return 0;
  return static_cast<KIV::uint32>(((i % n) + n) % n);
}

float SplineCollidableObjectsProcessor::UnwrapKey(float r, float key) const {
  // On a closed spline the way over the seam can be the shorter one. This is considered only when
  // the window wraps or starts at index 0, since otherwise neither neighbour lies across the seam.
  // With Length 1000, r = -10 and key -990, d is 980 and u is 20, so the result is -30. It lies
  // below r on either side; ShouldSlide and Update use only its distance from r.
  if (m_spline != nullptr && m_spline->Closed && (m_rangeTo < m_rangeFrom || m_rangeFrom == 0)) {
    const float d = std::fabs(r - key);
    const float u = std::fabs(m_spline->Length - d);
    if (u <= d) return r - u;
  }
  return key;
}

bool SplineCollidableObjectsProcessor::AcceptsObject(const CDeformableCollidableObj3d& object) const {
  if (object.GetSample() < 0 || m_spline == nullptr) return true;
  const CZL_SplineInfo* sample = m_spline->GetSample(object.GetSample());
  if (sample == nullptr) return true;
  const KIV::GVector3 offset = Sub(WorldBoxCentre(object), sample->Point);
  // Both conditions are needed to refuse an object: 40 units from its sample, one with extents of
  // length 3 is left out, while one of length 12 is kept.
  return !(offset.Length() > 30.0f && Extents(object).Length() < 10.0f);
}

void SplineCollidableObjectsProcessor::AddSplineObject(CDeformableCollidableObj3d* object, ObjectTable& table) {
  if (object == nullptr || !AcceptsObject(*object)) return;
  const Physics::ObjectProperties* entry = table.Find(CollidableIdOf(*object));
  if (entry == nullptr || entry->shape == nullptr) return;
  // Initialize fills the shape cache only for the classes marked here, so objects have to be added
  // before it runs.
  if (UsesPooledShape(*entry)) m_shapeClasses[GetShapeClass(*entry)] = true;
  const KIV::GVector3 centre = WorldBoxCentre(*object);
  ObjectInstance instance;
  instance.InstanceIndex = static_cast<KIV::uint32>(m_elements.Count());
  instance.CollidableObjectIndex = -1;
  instance.object = object;
  if (m_spline != nullptr && m_spline->SampleCount > 0) {
    CZL_CurveFollower follower;
    const CZL_SplineInfo* sample = object->GetSample() >= 0 ? m_spline->GetSample(object->GetSample()) : nullptr;
    if (sample != nullptr) {
      follower.AttachAtSample(m_spline, sample, m_splineUserData, centre);
    } else {
      follower.Attach(m_spline, m_splineUserData, centre);
    }
    instance.Position = -follower.GetDistance();
  }
  AppendInstance(instance);
}

void SplineCollidableObjectsProcessor::NotifyBound(int slotIndex) {
  if (slotIndex < 0 || slotIndex >= m_activeObjects.Count()) return;
  PoolSlot& slot = m_activeObjects[slotIndex];
  NotifyObservers([&](ProcessorObserver& observer) { observer.OnObjectBound(slot); });
}

void SplineCollidableObjectsProcessor::Initialize(Physics::World* world, ObjectTable& table, bool keepAll) {
  // Bodies of a binding not cleared use the pool's shapes that are made anew below: they go first,
  // from the world they are in.
  DestroySlots();
  m_world = world;
  const KIV::int32 n = m_elements.Count();
  // A binding with few objects shrank the pool: the next binding starts from the settings' size.
  m_poolSize = m_configuredPoolSize;
  // With a configured size of 50, 20 objects give a pool of 20 and 200 objects one of 50, or 200
  // with keepAll. When the pool equals the object count, StaticObjectsProcessor::Update has
  // nothing to slide.
  if (n < m_poolSize || (keepAll && m_poolSize < n)) m_poolSize = n;
  m_freeSlots.Resize(m_poolSize);
  m_activeObjects.Reserve(m_poolSize);
  for (int c = 0; c < kShapeClasses; ++c) {
    if (m_shapeClasses[c]) m_shapeCache.Fill(m_poolSize, c, world);
  }
  MergeSort();
  float offset = 0.0f;
  float previous = 0.0f;
  for (int i = 0; i < n; ++i) {
    // Nudges equal keys apart so that their order is definite. Three keys of -5 become -5, -4.9999
    // and -4.9998: the first gets an offset of 0, and the offset grows by 0.0001 with each nudge.
    ObjectInstance& instance = InstanceAtPosition(i);
    if (instance.Position - previous <= 0.0001f) {
      instance.Position += offset;
      offset += 0.0001f;
    }
    previous = instance.Position;
  }
  m_rangeFrom = 0;
  m_rangeTo = m_poolSize;
  m_firstIndex = 0;
  for (int j = 0; j < m_poolSize; ++j) {
    ObjectInstance& instance = InstanceAtPosition(j);
    // Set before the body is made, so an instance whose slot stays empty still holds that index
    // and can hand it on in a later slide.
    instance.CollidableObjectIndex = j;
    const Physics::ObjectProperties* entry = table.Find(instance.GetID());
    // A slot whose object gives no body stays empty, so that slot j stays at index j.
    if (entry == nullptr || !AddSlot(instance.object, *entry, j, instance.InstanceIndex)) {
      m_activeObjects.PushBack(PoolSlot());
      continue;
    }
    RefreshSlot(instance);
    NotifyBound(j);
  }
  m_initialized = true;
}

void SplineCollidableObjectsProcessor::RefreshSlot(ObjectInstance& instance) {
  // Only instances with a state record (the dynamic processor's) carry a sample value.
  if (!m_initialized || m_elements.IsEmpty() || instance.state == nullptr) return;
}

void SplineCollidableObjectsProcessor::ActivateSlot(int slotIndex, KIV::uint32 instanceIndex,
                                                    CDeformableCollidableObj3d* object, ObjectTable& table) {
  if (object == nullptr || slotIndex < 0 || slotIndex >= m_activeObjects.Count()) return;
  const Physics::ObjectProperties* entry = table.Find(CollidableIdOf(*object));
  if (entry == nullptr || entry->shape == nullptr) return;
  PoolSlot& slot = m_activeObjects[slotIndex];
  Physics::Object* body = slot.body;
  if (body == nullptr) return;  // a slot that never got a body
  const KIV::uint64 trigger = Physics::g_collisionCategoryTrigger.mask;
  if ((body->GetBehaviourMask() & trigger) != 0 && object->GetGroupIndex() == -1) {
    KIV::GVector3 position;
    KIV::GQuaternion rotation;
    body->GetTransform(position, rotation);
    body->SetTransform(position, rotation);
    // Has to come before Bind: slot.object is still the outgoing object here, and its graphic is
    // left at the pose the body reached.
    if (slot.object != nullptr) {
      KIV::GMatrix matrix;
      body->GetMatrix(matrix);
      slot.object->SetScaledTransform(matrix);
    }
  }
  if (m_world != nullptr) m_world->RemoveObject(*body);
  // Sent while the slot still describes the old object; after Bind the observers would be told of
  // the new one.
  NotifyObservers([&](ProcessorObserver& observer) { observer.OnObjectReleased(slot); });

  KIV::GVector3 scale, position;
  KIV::GQuaternion rotation;
  SplitMatrix(*object, scale, rotation, position);
  // The offset is scaled, then turned with the object. With an offset of (0, 1, 0), a scale of 2
  // and no rotation, an object at height 5 gets its body at height 3.
  const KIV::GVector3 offset = Mul(entry->graphicOriginOffset, scale);
  body->ApplyPropertiesWithOffset(*entry, offset);
  slot.Bind(object, Sub(position, Rotate(rotation, offset)), rotation, instanceIndex);
  body->SetTransform(slot.position, slot.rotation);

  if (UsesPooledShape(*entry)) {
    KIV::GVector3 extents = Extents(*object);
    // The limits are strict, so masses of exactly 80 and 120 keep their full box. The axis is
    // chosen by scaled size but the unscaled extent is divided: extents (1, 2, 3) with scale (4,
    // 1, 1) become (1, 0.2, 3).
    if (entry->materialId == CObjectId("Wooden_Fence") && entry->mass > 80.0f && entry->mass < 120.0f) {
      float* e[3] = {&extents.x, &extents.y, &extents.z};
      *e[ThinnestAxis(extents, object->GetScale())] /= 10.0f;
    }
    BindShape(*body, *object, *entry, slotIndex, extents);
  }
  if (!body->IsStatic()) body->AllowSleep();
  const KIV::CObject3d* object3d = object->GetObject3d();
  const bool partMark = object3d != nullptr && (object3d->GetFlags() & 1u) != 0 && !HasPhyTriggerProperty(object3d);
  // A marked part keeps its slot and a fitted body, but that body stays out of the world and so
  // takes no part in collisions.
  if (!partMark && m_world != nullptr) m_world->AddObject(*body, false);
}

void SplineCollidableObjectsProcessor::ResetWindow(ObjectTable& table) {
  if (!m_initialized) return;
  for (ObjectInstance& instance : m_elements) {
    ObjectInstanceOps::ResetToInitialPose(instance, m_splineUserData);
    // Old slot claims are dropped for the whole list before slots are dealt out again; otherwise
    // an instance from the former window could share a slot with a new one.
    instance.CollidableObjectIndex = -1;
  }
  MergeSort();
  m_rangeFrom = 0;
  m_rangeTo = m_poolSize;
  const int count = m_activeObjects.Count() < m_poolSize ? m_activeObjects.Count() : m_poolSize;
  for (int i = 0; i < count && i < m_elements.Count(); ++i) {
    m_activeObjects[i].ResetBody();
    ObjectInstance& instance = InstanceAtPosition(i);
    ActivateSlot(i, instance.InstanceIndex, instance.object, table);
    instance.CollidableObjectIndex = i;
    RefreshSlot(instance);
    NotifyBound(i);
  }
}

bool SplineCollidableObjectsProcessor::ShouldSlide(KIV::int32 from, KIV::int32 to, bool forward, float r) {
  const KIV::int64 n = m_elements.Count();
  // The entering instance lies just outside the window, the leaving one at its opposite end. With
  // n = 10 and a window from 2 up to 6, forward gives e = 6 and l = 2, backward e = 1 and l = 5.
  const KIV::uint32 e = forward ? WrapIndex(to) : WrapIndex(n + from - 1);
  const KIV::uint32 l = forward ? WrapIndex(from) : WrapIndex(n + to - 1);
  // The comparison is strict, so at equal distances the window stays and two instances do not swap
  // back and forth.
  if (!(std::fabs(UnwrapKey(r, KeyAt(e)) - r) < std::fabs(UnwrapKey(r, KeyAt(l)) - r))) return false;
  ObjectInstance& entering = InstanceAtPosition(static_cast<int>(e));
  ObjectInstance& leaving = InstanceAtPosition(static_cast<int>(l));
  if (leaving.CollidableObjectIndex < 0) {
    for (KIV::uint8& mark : m_freeSlots) mark = 1;
    const KIV::uint32 f = forward ? WrapIndex(from + 1) : WrapIndex(from);
    const KIV::uint32 g = forward ? WrapIndex(to) : WrapIndex(n + to - 1);
    for (KIV::uint32 p = f; p < g; ++p) {
      const KIV::int32 used = InstanceAtPosition(static_cast<int>(p)).CollidableObjectIndex;
      if (used >= 0 && used < m_freeSlots.Count()) m_freeSlots[used] = 0;
    }
    int free = -1;
    for (int s = 0; s < m_freeSlots.Count(); ++s) {
      if (m_freeSlots[s] != 0) {
        free = s;
        break;
      }
    }
    // Every slot in use: there is none to hand out, so the window stays.
    if (free < 0) return false;
    entering.CollidableObjectIndex = free;
  } else {
    // The body itself stays in its slot; only the index changes hands, and ActivateSlot refits the
    // body afterwards.
    entering.CollidableObjectIndex = leaving.CollidableObjectIndex;
  }
  // A movable object leaving the window rests where its 3D object stands.
  if (ObjectInstanceState* state = ObjectInstanceState::Of(leaving)) {
    // The pose has to be saved now: the slot index is cleared just below, and the slide then
    // rebinds the slot to another object.
    const KIV::int32 slot = leaving.CollidableObjectIndex;
    if (slot >= 0 && slot < m_activeObjects.Count() && m_activeObjects[slot].object != nullptr) {
      DecomposeMatrix(m_activeObjects[slot].object->GetCurrentTransform(), nullptr, &state->restRotation,
                      &state->restPosition);
    }
  }
  RemoveValue(m_awake, leaving.InstanceIndex);
  leaving.CollidableObjectIndex = -1;
  RemoveValue(m_moving, leaving.InstanceIndex);
  return true;
}

bool SplineCollidableObjectsProcessor::SlideForward(ObjectTable& table, float r) {
  if (!ShouldSlide(m_rangeFrom, m_rangeTo, true, r)) return false;
  const KIV::int64 n = m_elements.Count();
  // The leaving instance is at m_rangeFrom only until the window moves. Moving from 2..6 to 3..7,
  // index 2 leaves and index 6, the new end less one, enters.
  ResortInstance(m_rangeFrom);
  m_rangeFrom = static_cast<KIV::int32>(WrapIndex(m_rangeFrom + 1));
  m_rangeTo = static_cast<KIV::int32>(WrapIndex(m_rangeTo + 1));
  ObjectInstance& entered = InstanceAtPosition(static_cast<int>(WrapIndex(n + m_rangeTo - 1)));
  ActivateSlot(entered.CollidableObjectIndex, entered.InstanceIndex, entered.object, table);
  RefreshSlot(entered);
  NotifyBound(entered.CollidableObjectIndex);
  return true;
}

bool SplineCollidableObjectsProcessor::SlideBackward(ObjectTable& table, float r) {
  if (!ShouldSlide(m_rangeFrom, m_rangeTo, false, r)) return false;
  const KIV::int64 n = m_elements.Count();
  m_rangeFrom = static_cast<KIV::int32>(WrapIndex(n + m_rangeFrom - 1));
  m_rangeTo = static_cast<KIV::int32>(WrapIndex(n + m_rangeTo - 1));
  // Here the window moves first, because the leaving instance was at the old end less one, which
  // is now m_rangeTo. Moving from 2..6 to 1..5, index 5 leaves and index 1 enters.
  ResortInstance(m_rangeTo);
  ObjectInstance& entered = InstanceAtPosition(m_rangeFrom);
  ActivateSlot(entered.CollidableObjectIndex, entered.InstanceIndex, entered.object, table);
  RefreshSlot(entered);
  NotifyBound(entered.CollidableObjectIndex);
  return true;
}

float SplineCollidableObjectsProcessor::GetLookaheadDistance(float referenceDistance) {
  if (!m_initialized || m_elements.IsEmpty()) return 0.0f;
  const float r = static_cast<float>(4.0 - static_cast<double>(referenceDistance));
  // Measured to the instance just past the window's forward end, with the index wrapped to 0 at
  // the end of the list.
  return UnwrapKey(r, KeyAt(WrapIndex(m_rangeTo))) - r;
}

void StaticObjectsProcessor::Update(ObjectTable& table, const CZL_CurveFollower* follower) {
  const KIV::int32 n = m_elements.Count();
  if (!m_initialized || n == 0 || follower == nullptr || m_activeObjects.IsEmpty() ||
      m_activeObjects.Count() < m_poolSize || n <= m_poolSize) {
    return;
  }
  // Puts the follower on the scale of the keys, which are negated distances: at distance 100, r is
  // -96, the key of an object at distance 96.
  const float r = static_cast<float>(4.0 - static_cast<double>(follower->GetDistance()));
  const float next = std::fabs(UnwrapKey(r, InstanceAtPosition(static_cast<int>(WrapIndex(m_rangeTo))).Position) - r);
  const float prev =
      std::fabs(UnwrapKey(r, InstanceAtPosition(static_cast<int>(WrapIndex(KIV::int64(n) + m_rangeFrom - 1))).Position) - r);
  // Each slide moves the window by one instance: a lap's worth of slides is the most there can be.
  if (next < prev) {
    for (int i = 0; i < n && SlideForward(table, r); ++i) {
    }
  } else {
    for (int i = 0; i < n && SlideBackward(table, r); ++i) {
    }
  }
}
