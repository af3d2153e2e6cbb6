/*
 * Keeps the movable objects along a spline simulated with a limited pool of bodies, and writes,
 * reads, blends and restores their motion through three bit-stream samples: dynamics, graphics and
 * objects. An instance's place in m_elements is its name in the sorted sets, the maps and the
 * streams. ReadDynamicsState and ReadObjectsState only fill maps; ApplyDynamicsState and
 * RestoreObjectsState must follow to move bodies. The graphics readers pose the 3D objects at once
 * and leave pending flags, which Update turns into dynamic or kinematic bodies. Each writer and
 * its reader must keep the same field order.
 */
#include "collidables/DynamicObjectsProcessor.h"

#include <cmath>
#include <cstring>

#include "collidables/CollidableMath.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/world/Object.h"
#include "physics/world/World.h"

using collidables_math::InsertSorted;
using collidables_math::Rotate;
using collidables_math::Sub;

namespace dynamic_objects {

KIV::LogContext g_dynamicLog("/GAME/Physics/Collidables/Dynamic");

using Set = KIV::CGrowableArray<KIV::uint32>;

// Lower-bound search, so the set must be in ascending order. In {2, 5, 9} the value 5 narrows to
// place 1 and returns 1; the value 6 narrows to place 2, finds 9 there and returns -1. An empty
// set gives -1.
int FindSorted(const Set& set, KIV::uint32 value) {
  int lo = 0, hi = set.Count();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (set[mid] < value) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo < set.Count() && set[lo] == value ? lo : -1;
}
bool Contains(const Set& set, KIV::uint32 value) { return FindSorted(set, value) >= 0; }
// A value that is not in the set is ignored, so callers need no test of their own.
void Remove(Set& set, KIV::uint32 value) {
  const int at = FindSorted(set, value);
  if (at >= 0) set.EraseAt(at);
}

// Sorted maps keyed by the instance index: an entry of the same index is replaced.
template <class Entry>
void Store(KIV::CGrowableArray<Entry>& map, const Entry& entry) {
  // Walks to the first entry whose index is not smaller and inserts there, which keeps the
  // ascending order that Lookup's early stop relies on. With indices 3 and 8, storing 5 inserts at
  // place 1; storing 8 overwrites the second entry.
  int i = 0;
  while (i < map.Count() && map[i].index < entry.index) ++i;
  if (i < map.Count() && map[i].index == entry.index) {
    map[i] = entry;
  } else {
    map.Insert(i, entry);
  }
}
// The returned pointer points into the map, so it must not be kept across a Store or Clear.
template <class Entry>
const Entry* Lookup(const KIV::CGrowableArray<Entry>& map, KIV::uint32 index) {
  for (const Entry& entry : map) {
    if (entry.index == index) return &entry;
    // The map ascends, so the first larger index proves that the wanted one is absent.
    if (entry.index > index) break;
  }
  return nullptr;
}

KIV::GVector3 Add(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
bool SamePosition(const KIV::GVector3& a, const KIV::GVector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
// Rejects infinities and NaN. The readers pass every value from a stream through it before the
// value reaches an object or a body.
bool Finite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const KIV::GQuaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

void WriteVec(NET::BitStream& stream, const KIV::GVector3& v) {
  const float f[3] = {v.x, v.y, v.z};
  stream.WriteBlock12(f);
}
// The order x, y, z, w is part of the stream format, and ReadQuat takes the components back in the
// same order.
void WriteQuat(NET::BitStream& stream, const KIV::GQuaternion& q) {
  const float f[4] = {q.x, q.y, q.z, q.w};
  stream.Write16Bytes(f);
}
KIV::GVector3 ReadVec(const NET::BitStream& stream) {
  float f[3] = {0, 0, 0};
  stream.ReadBlock12(f);
  return {f[0], f[1], f[2]};
}
KIV::GQuaternion ReadQuat(const NET::BitStream& stream) {
  // Starts as the identity rotation. A failed read is not reported from here; the callers test
  // HasFailed before they use the result.
  float f[4] = {0, 0, 0, 1};
  stream.ReadBlock16(f);
  KIV::GQuaternion q;
  q.x = f[0];
  q.y = f[1];
  q.z = f[2];
  q.w = f[3];
  return q;
}

// The pose as drawn, without the scale. It is the fallback for objects that have no body at the
// moment.
void PoseOf(const CDeformableCollidableObj3d& object, KIV::GVector3& position, KIV::GQuaternion& rotation) {
  DecomposeMatrix(object.GetCurrentTransform(), nullptr, &rotation, &position);
}
// Poses written into 3D objects: unit-scale matrix, then the object's own scale (change flags 2119).
void SetPose(CDeformableCollidableObj3d& object, const KIV::GVector3& position, const KIV::GQuaternion& rotation) {
  object.SetScaledTransform(ComposeTransformMatrix({1.0f, 1.0f, 1.0f}, rotation, position));
}

// The offset from the body's position to the drawn position, in the body's own axes: drawn = body
// + Rotate(rotation, offset). With no rotation, a body at (5, 2, 0) and an offset of (0, 1, 0) is
// drawn at (5, 3, 0). Code that goes from a drawn pose to a body subtracts the same rotated
// offset.
KIV::GVector3 GraphicOffset(const Physics::Object& body) {
  KIV::GVector3 offset;
  body.GetGraphicOffset(offset);
  return offset;
}

// Finds the object's place on the spline again after it was moved. An object that names a spline
// sample is attached at that sample, others by position alone. A follower without a spline leaves
// the sort key as it was.
void PlaceFollower(ObjectInstanceState& state, CollidableObjectInstance& instance, const KIV::GVector3& at,
                   const CZL_SplineLinkTable* userData) {
  const CZL_SampledSpline* spline = state.follower.GetSpline();
  if (spline == nullptr) return;
  const int sample = instance.object != nullptr ? instance.object->GetSample() : -1;
  const CZL_SplineInfo* named = sample >= 0 ? spline->GetSample(sample) : nullptr;
  if (named != nullptr) {
    state.follower.AttachAtSample(spline, named, userData, at);
  } else {
    state.follower.Attach(spline, userData, at);
  }
  state.follower.Update(at);
  // The sort key is the negated distance along the spline, so an object at distance 96 has the key
  // -96.
  instance.Position = -state.follower.GetDistance();
}

}  // namespace dynamic_objects

using namespace dynamic_objects;

// ---- instance records

ObjectInstanceState* ObjectInstanceState::SetInitialPose(CollidableObjectInstance& instance,
                                                         const KIV::GVector3& position,
                                                         const KIV::GQuaternion& rotation) {
  // The state is allocated on the first call and reused later, so calling this again just
  // overwrites the poses. Returns null when the allocation fails, and the instance then stays
  // without a state.
  ObjectInstanceState* state = Of(instance);
  if (state == nullptr) {
    state = MemNew<ObjectInstanceState>();
    if (state == nullptr) return nullptr;
    instance.state = state;
  }
  // The initial pose is what resets go back to; the rest pose starts equal to it and later follows
  // wherever the object comes to rest.
  state->initialPosition = state->restPosition = position;
  state->initialRotation = state->restRotation = rotation;
  state->pendingWake = 0;
  state->pendingKinematic = 0;
  return state;
}

void ObjectInstanceOps::ResetToInitialPose(CollidableObjectInstance& instance,
                                           const CZL_SplineLinkTable* splineUserData) {
  ObjectInstanceState* state = ObjectInstanceState::Of(instance);
  if (state == nullptr || instance.object == nullptr) return;
  SetPose(*instance.object, state->initialPosition, state->initialRotation);
  state->restPosition = state->initialPosition;
  state->restRotation = state->initialRotation;
  PlaceFollower(*state, instance, state->initialPosition, splineUserData);
}

// Runs for every resting body in each Update, so the decomposition is skipped while nothing has
// changed. The rest pose is compared as well as the matrix because resets, rewinding and restoring
// write it directly; after such a write the same matrix must be decomposed again. The comparison
// is by bytes, so 0.0 and -0.0 count as different, which costs just one more decomposition.
void ObjectInstanceOps::TakeRestPose(ObjectInstanceState& state, const KIV::GMatrix& matrix) {
  ObjectInstanceState::RestSource& source = state.restSource;
  const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  if (source.valid && same(source.matrix, matrix) && same(source.rotation, state.restRotation) &&
      same(source.position, state.restPosition)) {
    return;
  }
  DecomposeMatrix(matrix, nullptr, &state.restRotation, &state.restPosition);
  source.matrix = matrix;
  source.rotation = state.restRotation;
  source.position = state.restPosition;
  source.valid = true;
}

void ObjectInstanceOps::Assign(CollidableObjectInstance& target, const CollidableObjectInstance& source) {
  // Needed because ReleaseState on the target would otherwise free the very state that is to be
  // copied.
  if (&target == &source) return;
  ReleaseState(target);
  target.Position = source.Position;
  target.object = source.object;
  target.InstanceIndex = source.InstanceIndex;
  target.CollidableObjectIndex = source.CollidableObjectIndex;
  if (const ObjectInstanceState* state = ObjectInstanceState::Of(source)) {
    // The target gets a state of its own, since two instances sharing one would both release it.
    // If the source has no state or the allocation fails, the target ends without one.
    ObjectInstanceState* copy = MemNew<ObjectInstanceState>();
    if (copy != nullptr) copy->Assign(*state);
    target.state = copy;
  }
}

void ObjectInstanceOps::ReleaseState(CollidableObjectInstance& instance) {
  MemDelete(ObjectInstanceState::Of(instance));
  // Cleared so that a second release does not meet the freed pointer.
  instance.state = nullptr;
}

// ---- the processor

DynamicObjectsProcessor::DynamicObjectsProcessor(const CZL_SampledSpline* spline,
                                                 const CZL_SplineLinkTable* splineUserData, const CObjectId& id,
                                                 KIV::int32 poolSize, float minDim, float maxDim,
                                                 KIV::uint64 behaviourType)
    : SplineCollidableObjectsProcessor(spline, splineUserData, id, poolSize, minDim, maxDim, behaviourType) {
  // The sets are handed over by address. The methods below drain m_graphicsChanges and
  // m_objectsChanges but do not add to them.
  RegisterChangeSet(&m_graphicsChanges);
  RegisterChangeSet(&m_objectsChanges);
  RegisterChangeSet(&m_objectsRestore);
}

DynamicObjectsProcessor::~DynamicObjectsProcessor() {
  // The instances hold their states by plain pointer, so these are released while m_elements can
  // still be walked.
  FreeStates();
  m_dynamicsStates.Free();
  m_graphicsStates.Free();
  m_graphicsSent.Free();
  m_objectsRestore.Free();
  m_objectsChanges.Free();
  m_graphicsChanges.Free();
  m_graphicsRead.Free();
}

void DynamicObjectsProcessor::FreeStates() {
  for (ObjectInstance& instance : m_elements) ObjectInstanceOps::ReleaseState(instance);
}

void DynamicObjectsProcessor::Clear() {
  // Comes before the base class clears, because FreeStates reaches the states through the
  // instances in m_elements.
  FreeStates();
  ClearAllStates();
  m_graphicsRead.Clear();
  SplineCollidableObjectsProcessor::Clear();
}

DynamicObjectsProcessor::ObjectInstance* DynamicObjectsProcessor::FindInstance(KIV::uint32 index) {
  // AddObject numbers the instances by their place in m_elements, so the index addresses the array
  // directly and that array must not be reordered. Indices from a stream may be out of range and
  // then give null.
  return index < static_cast<KIV::uint32>(m_elements.Count()) ? &m_elements[static_cast<int>(index)] : nullptr;
}

// Null when the instance holds no pool slot (index -1) or its slot has no body, so each caller
// needs a path for an object without a body.
Physics::Object* DynamicObjectsProcessor::BodyOf(const ObjectInstance& instance) {
  const KIV::int32 slot = instance.CollidableObjectIndex;
  if (slot < 0 || slot >= m_activeObjects.Count()) return nullptr;
  return m_activeObjects[slot].body;
}

// Sets nothing but the gravity, pointing down the y axis. Making the body dynamic and activating
// it is left to the caller.
void DynamicObjectsProcessor::WakeBody(Physics::Object& body) const {
  const float g = m_world != nullptr ? m_world->GetGravity() : Physics::World::kDefaultGravity;
  body.SetGravity({0.0f, -g, 0.0f});
}

// Compares squared lengths, so kLinearRest and kAngularRest are squared speeds. Either speed above
// its limit is enough, so an object spinning on the spot counts as moving; a body that is not
// active does not.
bool DynamicObjectsProcessor::IsMoving(const Physics::Object& body) {
  if (!body.IsActive()) return false;
  KIV::GVector3 linear, angular;
  body.GetLinearVelocity(linear);
  body.GetAngularVelocity(angular);
  return linear.Dot(linear) > kLinearRest || angular.Dot(angular) > kAngularRest;
}

// Objects without a table entry or a shape are left out silently. An accepted object gets its
// instance, state and spline key here but no body; its slot index stays -1 until the window takes
// it in.
void DynamicObjectsProcessor::AddObject(CDeformableCollidableObj3d* object, ObjectTable& table) {
  if (object == nullptr || !AcceptsObject(*object)) return;
  const Physics::ObjectProperties* entry = table.Find(CollidableIdOf(*object));
  if (entry == nullptr || entry->shape == nullptr) return;
  if (m_elements.Count() >= kMaxInstances) {
    // The samples name instances in 15 bits.
    if (!m_loggedFull) g_dynamicLog.Warning("more than %d movable objects: the rest get no body", kMaxInstances);
    // Set with the first refusal, so the warning does not repeat for every further object.
    m_loggedFull = true;
    return;
  }
  if (UsesPooledShape(*entry)) m_shapeClasses[GetShapeClass(*entry)] = true;
  KIV::GVector3 scale, position;
  KIV::GQuaternion rotation;
  SplitMatrix(*object, scale, rotation, position);
  ObjectInstance instance;
  // The key that remains when there is no spline with samples to measure along.
  instance.Position = -1.0f;
  instance.object = object;
  instance.InstanceIndex = static_cast<KIV::uint32>(m_elements.Count());
  instance.CollidableObjectIndex = -1;
  ObjectInstanceState* state = ObjectInstanceState::SetInitialPose(instance, position, rotation);
  if (state == nullptr) return;
  if (m_spline != nullptr && m_spline->SampleCount > 0) {
    const CZL_SplineInfo* sample = object->GetSample() >= 0 ? m_spline->GetSample(object->GetSample()) : nullptr;
    if (sample != nullptr) {
      state->follower.AttachAtSample(m_spline, sample, m_splineUserData, position);
    } else {
      state->follower.Attach(m_spline, m_splineUserData, position);
    }
    state->follower.Update(position);
    instance.Position = -state->follower.GetDistance();
  }
  // If the instance is not taken into m_elements, the local one is the last holder of the state
  // and must release it.
  if (!AppendInstance(instance)) ObjectInstanceOps::ReleaseState(instance);
}

// Goes once over the window of m_poolSize instances that own bodies, carrying out pending switches
// and refreshing keys and rest poses. Then it sorts the window if needed and slides it towards the
// follower.
void DynamicObjectsProcessor::Update(ObjectTable& table, const CZL_CurveFollower* follower) {
  const KIV::int32 n = m_elements.Count();
  // The loop needs a complete pool, so nothing happens until m_activeObjects has at least
  // m_poolSize slots.
  if (!m_initialized || n == 0 || follower == nullptr || m_activeObjects.IsEmpty() ||
      m_activeObjects.Count() < m_poolSize) {
    return;
  }
  // The follower's distance turned into a sort key, shifted by 4. At distance 100 it is -96, the
  // key of an object at distance 96.
  const float r = static_cast<float>(4.0 - static_cast<double>(follower->GetDistance()));
  const KIV::uint64 trigger = Physics::g_collisionCategoryTrigger.mask;
  const bool wraps = n != m_poolSize;
  // Starts from the key of the window's first instance, so that an unmoved first instance does not
  // ask for a sort.
  float previous = UnwrapKey(r, InstanceAtPosition(m_rangeFrom).Position);
  bool needsSort = false;
  for (KIV::int32 step = 0; step < m_poolSize; ++step) {
    const int position = wraps ? static_cast<int>(WrapIndex(KIV::int64(m_rangeFrom) + step)) : m_rangeFrom + step;
    ObjectInstance& instance = InstanceAtPosition(position);
    float k = UnwrapKey(r, instance.Position);
    ObjectInstanceState* state = ObjectInstanceState::Of(instance);
    Physics::Object* body = BodyOf(instance);
    if (body != nullptr && state != nullptr) {
      // Read once, before the switches below. A body made dynamic in this step therefore still
      // goes through the resting branch, which takes its rest pose, and is tracked as moving from
      // the next step on. It also keeps both switches from happening in one step.
      const bool wasKinematic = body->IsKinematic();
      // The request stays set until the body is found kinematic, so one made while the object had
      // no body is carried out once it has one.
      if (state->pendingWake != 0 && wasKinematic) {
        state->pendingWake = 0;
        body->MakeDynamic();
        body->Reset();
        body->Activate();
        WakeBody(*body);
      }
      if (state->pendingKinematic != 0 && !wasKinematic) {
        state->pendingKinematic = 0;
        body->MakeKinematic();
      }
      // Static bodies and those in the trigger category are neither tracked as moving nor given a
      // rest pose.
      if (!body->IsStatic() && (body->GetBehaviourMask() & trigger) == 0) {
        if (!wasKinematic && IsMoving(*body) && instance.object != nullptr) {
          const KIV::GMatrix& drawn = instance.object->GetCurrentTransform();
          state->follower.Update({drawn.m[3][0], drawn.m[3][1], drawn.m[3][2]});
          instance.Position = UnwrapKey(r, -state->follower.GetDistance());
          // An index is not taken out of m_moving when its body comes to rest, so
          // WriteDynamicsState tests the motion again.
          InsertSorted(m_moving, instance.InstanceIndex);
          // A moving object near the follower gets the follower's own key, which puts it at the
          // point the window is centred on, so it tends to keep its body. With r = -96 and an old
          // key of -150 the gap is 54, so the key becomes -96.
          if (std::fabs(k - r) < 1000.0f) {
            instance.Position = r;
            k = r;
          }
        } else {
          // While the body rests, its pose is stored as the rest pose. Once it moves this stops,
          // so the rest pose remains the last one before the motion, which WriteGraphicsState
          // sends first.
          KIV::GMatrix matrix;
          body->GetMatrix(matrix);
          ObjectInstanceOps::TakeRestPose(*state, matrix);
          Remove(m_awake, instance.InstanceIndex);
        }
      }
    }
    if (k < previous) needsSort = true;
    previous = k;
  }
  if (needsSort) {
    // A window that runs past the end of the order is sorted as two runs. With 10 instances, a
    // start of 8 and an end of 2, these are 8 to 10 and 0 to 2.
    if (m_rangeFrom <= m_rangeTo) {
      BubbleSort(m_rangeFrom, m_rangeTo);
    } else {
      BubbleSort(m_rangeFrom, n);
      BubbleSort(0, m_rangeTo);
    }
  }
  if (n > m_poolSize) {
    // The neighbours just outside the window: a follows its end, b precedes its start. With 10
    // instances, a start of 8 and an end of 2, they are at places 2 and 7. The one nearer to r
    // decides the direction: gaps of 6 for a and 14 for b slide forward; equal gaps slide
    // backward.
    const float a = InstanceAtPosition(static_cast<int>(WrapIndex(m_rangeTo))).Position;
    const float b = InstanceAtPosition(static_cast<int>(WrapIndex(KIV::int64(n) + m_rangeFrom - 1))).Position;
    const float da = std::fabs(r - UnwrapKey(r, a));
    const float db = std::fabs(r - UnwrapKey(r, b));
    // Each slide moves the window by one instance: a lap's worth is the most there can be.
    if (db > da) {
      for (int i = 0; i < n && SlideForward(table, r); ++i) {
      }
    } else {
      for (int i = 0; i < n && SlideBackward(table, r); ++i) {
      }
    }
  }
}

// The window is reset first because BodyOf finds bodies through the slots. Pending flags are
// dropped for every instance, with or without a body, so that no switch left by a replay is
// carried out later.
void DynamicObjectsProcessor::Reset(ObjectTable& table) {
  ResetWindow(table);
  // A restarted race pushes its objects again, whatever a replay left kinematic.
  for (ObjectInstance& instance : m_elements) {
    ObjectInstanceState* state = ObjectInstanceState::Of(instance);
    if (state == nullptr) continue;
    state->pendingWake = 0;
    state->pendingKinematic = 0;
    Physics::Object* body = BodyOf(instance);
    if (body != nullptr && body->IsKinematic()) {
      body->MakeDynamic();
      WakeBody(*body);
    }
  }
  m_moving.Clear();
  m_graphicsChanges.Clear();
  m_objectsChanges.Clear();
  m_awake.Clear();
  m_graphicsSent.Clear();
}

// Emptying m_graphicsSent makes the next graphics sample start again with the rest pose of each
// object. The restore list, the objects changes and m_moving are kept; ClearAllStates drops those
// too.
void DynamicObjectsProcessor::ClearPendingStates() {
  m_graphicsStates.Clear();
  m_dynamicsStates.Clear();
  m_awake.Clear();
  m_graphicsSent.Clear();
  m_graphicsChanges.Clear();
}

void DynamicObjectsProcessor::ClearAllStates() {
  ClearPendingStates();
  m_objectsChanges.Clear();
  m_moving.Clear();
  m_objectsRestore.Clear();
}

// ---- dynamics sample

bool DynamicObjectsProcessor::WriteDynamicsState(NET::BitStream& stream) {
  // Layout: a bit for whether a list follows, then for each moving body a 1 bit, a 15-bit index,
  // position, rotation, angular and linear velocity, and a closing 0 bit. There is no count, so
  // bodies can be skipped while writing.
  if (m_moving.IsEmpty()) {
    stream.WriteBit(false);
    return false;
  }
  stream.WriteBit(true);
  bool any = false;
  for (KIV::uint32 index : m_moving) {
    ObjectInstance* instance = FindInstance(index);
    Physics::Object* body = instance != nullptr ? BodyOf(*instance) : nullptr;
    if (body == nullptr || !IsMoving(*body)) continue;
    KIV::GVector3 position, angular, linear;
    KIV::GQuaternion rotation;
    body->GetTransform(position, rotation);
    body->GetAngularVelocity(angular);
    body->GetLinearVelocity(linear);
    stream.WriteBit(true);
    stream.WriteUIntBits(index, 15);
    WriteVec(stream, position);
    WriteQuat(stream, rotation);
    WriteVec(stream, angular);
    WriteVec(stream, linear);
    any = true;
  }
  stream.WriteBit(false);
  // False when every listed body has come to rest. The stream then holds the bits 1 and 0, which
  // ReadDynamicsState accepts as an empty list.
  return any;
}

// Only collects entries; bodies change in ApplyDynamicsState. A repeated index replaces the
// earlier entry.
bool DynamicObjectsProcessor::ReadDynamicsState(NET::BitStream& stream) {
  if (!stream.ReadBit() || stream.HasFailed()) return false;
  if (!stream.ReadBit() || stream.HasFailed()) return false;
  do {
    DynamicsState entry;
    entry.index = stream.ReadUIntBits(15);
    entry.position = ReadVec(stream);
    entry.rotation = ReadQuat(stream);
    entry.angularVelocity = ReadVec(stream);
    entry.linearVelocity = ReadVec(stream);
    // A cut-off stream loses the entry being read, while those already stored stay and the result
    // is still true.
    if (stream.HasFailed()) break;
    // An index that names no instance, or values that are no numbers, are skipped.
    if (FindInstance(entry.index) != nullptr && Finite(entry.position) && Finite(entry.rotation) &&
        Finite(entry.angularVelocity) && Finite(entry.linearVelocity)) {
      Store(m_dynamicsStates, entry);
    }
  } while (stream.ReadBit() && !stream.HasFailed());
  return true;
}

// Walks the pool slots, whose userValue is the instance index, and looks up an entry for each.
// Entries of objects without a slot are dropped by the final Clear. With an incomplete pool the
// early return keeps the entries for a later call.
void DynamicObjectsProcessor::ApplyDynamicsState(ObjectTable&) {
  if (m_elements.IsEmpty() || m_activeObjects.IsEmpty() || m_activeObjects.Count() < m_poolSize) return;
  for (PoolSlot& slot : m_activeObjects) {
    if (slot.body == nullptr) continue;
    const DynamicsState* entry = Lookup(m_dynamicsStates, slot.userValue);
    if (entry == nullptr) continue;
    InsertSorted(m_awake, slot.userValue);
    // The body must be dynamic before it is given velocities, so the switch comes before the pose
    // and the speeds.
    if (slot.body->IsKinematic()) {
      slot.body->MakeDynamic();
      slot.body->Activate();
      WakeBody(*slot.body);
    }
    slot.body->SetTransform(entry->position, entry->rotation);
    slot.body->SetLinearVelocity(entry->linearVelocity);
    slot.body->SetAngularVelocity(entry->angularVelocity);
  }
  m_dynamicsStates.Clear();
}

// ---- graphics sample

void DynamicObjectsProcessor::WriteGraphicsState(NET::BitStream& stream) {
  // The count is written ahead of the entries, so it is taken in a pass of its own. Its conditions
  // must match the skips in the writing loop, or the reader would take the wrong number of
  // entries: three changes, one without an object, must give a count of 2 and two entries.
  int count = 0;
  for (KIV::uint32 index : m_graphicsChanges) {
    const ObjectInstance* instance = FindInstance(index);
    if (instance != nullptr && instance->object != nullptr && ObjectInstanceState::Of(*instance) != nullptr) ++count;
  }
  if (count == 0) {
    stream.WriteBit(false);
    m_graphicsChanges.Clear();
    return;
  }
  stream.WriteBit(true);
  stream.WriteUInt16(static_cast<KIV::uint16>(count));
  for (KIV::uint32 index : m_graphicsChanges) {
    ObjectInstance* instance = FindInstance(index);
    if (instance == nullptr || instance->object == nullptr) continue;
    const ObjectInstanceState* state = ObjectInstanceState::Of(*instance);
    if (state == nullptr) continue;
    KIV::GVector3 position;
    KIV::GQuaternion rotation;
    if (!Contains(m_graphicsSent, index)) {
      // First time: the pose it had before it started moving.
      InsertSorted(m_graphicsSent, index);
      position = state->restPosition;
      rotation = state->restRotation;
    } else if (Physics::Object* body = BodyOf(*instance)) {
      // The sample holds drawn poses, so the graphic offset is added to the body's position.
      // ReadGraphicsState takes it off again for the body.
      body->GetTransform(position, rotation);
      position = Add(position, Rotate(rotation, GraphicOffset(*body)));
    } else {
      PoseOf(*instance->object, position, rotation);
    }
    stream.WriteUInt16(static_cast<KIV::uint16>(index));
    WriteVec(stream, position);
    WriteQuat(stream, rotation);
  }
  m_graphicsChanges.Clear();
}

// Shows the sample on the 3D objects at once and leaves their indices in m_graphicsRead, from
// which InterpolateGraphicsState learns which objects have a pose in A. An entry is read
// completely before it is skipped, so the next one starts at the right place.
void DynamicObjectsProcessor::ReadGraphicsState(NET::BitStream& stream) {
  m_graphicsRead.Clear();
  if (!stream.ReadBit() || stream.HasFailed()) return;
  const KIV::uint32 count = stream.ReadUInt16();
  for (KIV::uint32 e = 0; e < count && !stream.HasFailed(); ++e) {
    const KIV::uint32 index = stream.ReadUInt16();
    const KIV::GVector3 position = ReadVec(stream);
    const KIV::GQuaternion rotation = ReadQuat(stream);
    if (stream.HasFailed()) break;
    ObjectInstance* instance = FindInstance(index);
    ObjectInstanceState* state = instance != nullptr ? ObjectInstanceState::Of(*instance) : nullptr;
    if (state == nullptr || instance->object == nullptr || !Finite(position) || !Finite(rotation)) continue;
    InsertSorted(m_graphicsRead, index);
    SetPose(*instance->object, position, rotation);
    if (Physics::Object* body = BodyOf(*instance)) {
      // An object still at its rest position has not started to move, so its body is to become
      // kinematic; Update makes the switch. The comparison is exact, so the smallest difference
      // counts as moved.
      if (SamePosition(position, state->restPosition)) {
        state->pendingKinematic = 1;
        state->pendingWake = 0;
      }
      body->SetTransform(Sub(position, Rotate(rotation, GraphicOffset(*body))), rotation);
    }
  }
}

void DynamicObjectsProcessor::InterpolateGraphicsState(NET::BitStream& a, NET::BitStream& b, float t, bool flag,
                                                       int rewind, ObjectTable&) {
  // 1. The 3D objects show A; the indices read list A's entries.
  ReadGraphicsState(a);
  const bool rewinding = rewind != 0;
  // Written as a negation so that a NaN also becomes 0.
  if (!(t >= 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  // 2. Every entry of B, blended from A's pose (or B's own when A has none).
  if (b.ReadBit() && !b.HasFailed()) {
    const KIV::uint32 count = b.ReadUInt16();
    for (KIV::uint32 e = 0; e < count && !b.HasFailed(); ++e) {
      const KIV::uint32 index = b.ReadUInt16();
      const KIV::GVector3 pB = ReadVec(b);
      const KIV::GQuaternion qB = ReadQuat(b);
      if (b.HasFailed()) break;
      ObjectInstance* instance = FindInstance(index);
      ObjectInstanceState* state = instance != nullptr ? ObjectInstanceState::Of(*instance) : nullptr;
      if (state == nullptr || instance->object == nullptr || !Finite(pB) || !Finite(qB)) continue;
      // Without an entry in A both ends are B's pose, so the blend gives B's pose for every t.
      KIV::GVector3 pA = pB;
      KIV::GQuaternion qA = qB;
      if (Contains(m_graphicsRead, index)) {
        // ReadGraphicsState has already put A's pose into the object, so it is read back from
        // there.
        PoseOf(*instance->object, pA, qA);
        // Taken out so that m_graphicsRead ends up with just the objects that occur in A alone,
        // which step 3 needs.
        Remove(m_graphicsRead, index);
        if (rewinding) InsertSorted(m_graphicsSent, index);
      } else if (rewinding && flag) {
        // B's pose becomes the rest pose, and the index leaves m_graphicsSent, so the next
        // graphics sample writes this pose as the object's first one.
        state->restPosition = pB;
        state->restRotation = qB;
        Remove(m_graphicsSent, index);
      } else if (rewinding) {
        // Marked as already sent, so that recording goes on with current poses instead of starting
        // with the rest pose.
        InsertSorted(m_graphicsSent, index);
      }
      KIV::GVector3 p;
      const float dx = pB.x - pA.x, dy = pB.y - pA.y, dz = pB.z - pA.z;
      // A plain linear blend: from x = 8 to x = 12 at t = 0.25, dx is 4, mx is 1 and the result is
      // 9.
      const float mx = dx * t, my = dy * t, mz = dz * t;
      p.x = pA.x + mx;
      p.y = pA.y + my;
      p.z = pA.z + mz;
      const KIV::GQuaternion q = KIV::GQuaternion::Slerp(qA, qB, t);
      // Away from the rest position a body is woken when rewinding, since the simulation goes on
      // from here; in plain playback neither flag is set. At the rest position it becomes
      // kinematic in both cases.
      if (!SamePosition(p, state->restPosition)) {
        state->pendingKinematic = 0;
        state->pendingWake = rewinding ? 1 : 0;
      } else {
        state->pendingKinematic = 1;
        state->pendingWake = 0;
      }
      SetPose(*instance->object, p, q);
      if (Physics::Object* body = BodyOf(*instance)) {
        body->SetGraphicTransform(Sub(p, Rotate(q, GraphicOffset(*body))), q);
      }
    }
  }
  // 3. Objects only in A keep A's pose, which becomes their rest pose when rewinding.
  if (!rewinding) return;
  // Leaving m_graphicsSent lets the next graphics sample begin with the rest pose taken here. The
  // flag decides whether Update wakes the body or makes it kinematic.
  for (KIV::uint32 index : m_graphicsRead) {
    ObjectInstance* instance = FindInstance(index);
    ObjectInstanceState* state = instance != nullptr ? ObjectInstanceState::Of(*instance) : nullptr;
    if (state == nullptr || instance->object == nullptr) continue;
    PoseOf(*instance->object, state->restPosition, state->restRotation);
    Remove(m_graphicsSent, index);
    state->pendingWake = flag ? 1 : 0;
    state->pendingKinematic = flag ? 0 : 1;
  }
}

// ---- objects sample

void DynamicObjectsProcessor::WriteObjectsState(NET::BitStream& stream) {
  // As in the graphics sample, this count must use the same conditions as the loop that writes the
  // entries.
  int count = 0;
  for (KIV::uint32 index : m_objectsChanges) {
    const ObjectInstance* instance = FindInstance(index);
    if (instance != nullptr && instance->object != nullptr) ++count;
  }
  if (count == 0) {
    stream.WriteBit(false);
    m_objectsChanges.Clear();
    return;
  }
  stream.WriteBit(true);
  // The window's start goes along so that RestoreObjectsState can give bodies to the same stretch
  // of instances.
  stream.WriteUInt16(static_cast<KIV::uint16>(m_rangeFrom));
  stream.WriteUInt16(static_cast<KIV::uint16>(count));
  for (KIV::uint32 index : m_objectsChanges) {
    ObjectInstance* instance = FindInstance(index);
    if (instance == nullptr || instance->object == nullptr) continue;
    stream.WriteUInt16(static_cast<KIV::uint16>(index));
    Physics::Object* body = BodyOf(*instance);
    stream.WriteBit(body != nullptr);
    KIV::GVector3 position;
    KIV::GQuaternion rotation;
    if (body == nullptr) {
      PoseOf(*instance->object, position, rotation);
      WriteVec(stream, position);
      WriteQuat(stream, rotation);
      continue;
    }
    // The body's own pose is written and its graphic offset separately, unlike in the graphics
    // sample: the reader needs the first alone for the dynamics entry and both together for the
    // drawn pose.
    body->GetTransform(position, rotation);
    WriteVec(stream, position);
    WriteQuat(stream, rotation);
    WriteVec(stream, GraphicOffset(*body));
    const bool resting = body->IsKinematic() || !body->IsActive();
    stream.WriteBit(resting);
    if (!resting) {
      KIV::GVector3 angular, linear;
      body->GetAngularVelocity(angular);
      body->GetLinearVelocity(linear);
      WriteVec(stream, angular);
      WriteVec(stream, linear);
    }
  }
  m_objectsChanges.Clear();
}

// Collects what RestoreObjectsState applies: drawn poses, velocities of moving bodies and the list
// of objects. The window's start changes at once, while the slots still belong to the old window,
// so the restore has to follow before the window is used again.
void DynamicObjectsProcessor::ReadObjectsState(NET::BitStream& stream) {
  if (!stream.ReadBit() || stream.HasFailed()) return;
  const KIV::uint32 from = stream.ReadUInt16();
  const KIV::uint32 count = stream.ReadUInt16();
  if (stream.HasFailed()) return;
  // A window start the processor does not have keeps the current one.
  if (from < static_cast<KIV::uint32>(m_elements.Count())) m_rangeFrom = static_cast<KIV::int32>(from);
  for (KIV::uint32 e = 0; e < count && !stream.HasFailed(); ++e) {
    const KIV::uint32 index = stream.ReadUInt16();
    const bool slotted = stream.ReadBit();
    GraphicsState pose;
    pose.index = index;
    pose.position = ReadVec(stream);
    pose.rotation = ReadQuat(stream);
    bool valid = Finite(pose.position) && Finite(pose.rotation);
    if (slotted) {
      const KIV::GVector3 offset = ReadVec(stream);
      const bool resting = stream.ReadBit();
      if (!resting) {
        DynamicsState dynamics;
        dynamics.index = index;
        // Taken before the offset is added below, because this entry places the body and not the
        // drawn object.
        dynamics.position = pose.position;
        dynamics.rotation = pose.rotation;
        dynamics.angularVelocity = ReadVec(stream);
        dynamics.linearVelocity = ReadVec(stream);
        if (!stream.HasFailed() && valid && FindInstance(index) != nullptr && Finite(dynamics.angularVelocity) &&
            Finite(dynamics.linearVelocity)) {
          Store(m_dynamicsStates, dynamics);
        }
      }
      valid = valid && Finite(offset);
      pose.position = Add(pose.position, Rotate(pose.rotation, offset));
    }
    if (stream.HasFailed()) break;
    // Tested after all fields are read, so that skipping a bad entry does not shift the ones
    // behind it.
    if (!valid || FindInstance(index) == nullptr) continue;
    InsertSorted(m_objectsRestore, index);
    Store(m_graphicsStates, pose);
  }
}

// Takes the listed objects out of their slots, then binds the whole window anew from m_rangeFrom.
// It leaves m_objectsRestore and m_graphicsStates filled; ClearAllStates empties both.
void DynamicObjectsProcessor::RestoreObjectsState(ObjectTable& table) {
  // 1. Every object to restore back to its recorded (or initial) pose, out of the window.
  for (KIV::uint32 index : m_objectsRestore) {
    ObjectInstance* instance = FindInstance(index);
    ObjectInstanceState* state = instance != nullptr ? ObjectInstanceState::Of(*instance) : nullptr;
    if (state == nullptr || instance->object == nullptr) continue;
    state->restPosition = state->initialPosition;
    state->restRotation = state->initialRotation;
    Remove(m_awake, index);
    const GraphicsState* recorded = Lookup(m_graphicsStates, index);
    const KIV::GVector3 position = recorded != nullptr ? recorded->position : state->initialPosition;
    const KIV::GQuaternion rotation = recorded != nullptr ? recorded->rotation : state->initialRotation;
    SetPose(*instance->object, position, rotation);
    if (state->follower.GetSpline() != nullptr) {
      // The object may have been put far from where its follower was, so the follower is attached
      // anew. The key has to be right before MergeSort orders the instances by it.
      state->follower.Attach(state->follower.GetSpline(), m_splineUserData, position);
      state->follower.Update(position);
      instance->Position = -state->follower.GetDistance();
    }
    const KIV::int32 slot = instance->CollidableObjectIndex;
    if (slot >= 0 && slot < m_activeObjects.Count()) {
      PoolSlot& released = m_activeObjects[slot];
      if (released.body != nullptr && m_world != nullptr) m_world->RemoveObject(*released.body);
      // Unbound before the observers are told, so that BodyOf gives null for this instance by
      // then.
      instance->CollidableObjectIndex = -1;
      NotifyObservers([&](ProcessorObserver& observer) { observer.OnObjectReleased(released); });
    }
  }
  // 2.
  m_moving.Clear();
  // 3. The window again, from the recorded start.
  const KIV::int32 n = m_elements.Count();
  if (!m_objectsRestore.IsEmpty() && n > 0 && m_poolSize > 0 && m_activeObjects.Count() >= m_poolSize) {
    MergeSort();
    // With 10 instances, a pool of 4 and a start of 8 the end is 12 % 10 = 2. When the pool holds
    // all instances the remainder would equal the start and look like an empty window, so the end
    // is the pool size.
    m_rangeTo = n == m_poolSize ? m_poolSize : static_cast<KIV::int32>((m_poolSize + m_rangeFrom) % n);
    for (KIV::int32 k = 0; k < m_poolSize; ++k) {
      const int position = static_cast<int>(WrapIndex(KIV::int64(m_rangeFrom) + k));
      ObjectInstance& instance = InstanceAtPosition(position);
      PoolSlot& slot = m_activeObjects[k];
      if (slot.body != nullptr) {
        slot.body->SetTransform(slot.position, slot.rotation);
        slot.body->Reset();
      }
      bool remembered = false;
      KIV::GVector3 keptPosition;
      KIV::GQuaternion keptRotation;
      const KIV::int32 owned = instance.CollidableObjectIndex;
      if (owned >= 0 && owned < m_activeObjects.Count()) {
        PoolSlot& previous = m_activeObjects[owned];
        keptPosition = previous.position;
        keptRotation = previous.rotation;
        remembered = true;
        // Slots below k were already given to other instances in this loop, so their bodies must
        // stay in the world. At k = 2, an instance that held slot 3 releases it, while one that
        // held slot 0 leaves it alone.
        if (owned >= k) {
          if (previous.body != nullptr && m_world != nullptr) m_world->RemoveObject(*previous.body);
          NotifyObservers([&](ProcessorObserver& observer) { observer.OnObjectReleased(previous); });
        }
      }
      ActivateSlot(k, instance.InstanceIndex, instance.object, table);
      if (remembered) {
        slot.position = keptPosition;
        slot.rotation = keptRotation;
      }
      // Set before the slot is refreshed and the observers are told, so that BodyOf already finds
      // slot k for this instance.
      instance.CollidableObjectIndex = k;
      RefreshSlot(instance);
      NotifyObservers([&](ProcessorObserver& observer) { observer.OnObjectBound(slot); });
      const DynamicsState* dynamics = Lookup(m_dynamicsStates, instance.InstanceIndex);
      if (dynamics != nullptr && slot.body != nullptr) {
        // As in ApplyDynamicsState, the body is made dynamic and active before it gets its
        // recorded pose and velocities.
        slot.body->MakeDynamic();
        slot.body->Activate();
        WakeBody(*slot.body);
        slot.body->SetTransform(dynamics->position, dynamics->rotation);
        slot.body->SetLinearVelocity(dynamics->linearVelocity);
        slot.body->SetAngularVelocity(dynamics->angularVelocity);
        // m_moving was emptied above; entering the index here lets a dynamics sample include the
        // body before the next Update.
        InsertSorted(m_moving, instance.InstanceIndex);
        InsertSorted(m_awake, instance.InstanceIndex);
      }
    }
    // Instances left outside the new window no longer own the slots they had.
    for (ObjectInstance& instance : m_elements) {
      // A slot's userValue names its present owner. If instance 7 still points to slot 2 but that
      // slot now carries 12, the link is cut, as BodyOf would otherwise give instance 7 the body
      // of instance 12.
      const KIV::int32 slot = instance.CollidableObjectIndex;
      if (slot >= 0 && (slot >= m_activeObjects.Count() || m_activeObjects[slot].userValue != instance.InstanceIndex)) {
        instance.CollidableObjectIndex = -1;
      }
    }
  }
  // 4.
  m_dynamicsStates.Clear();
}
