/*
 * Manages the parallel per-node arrays of an actor or instance, where entry i of each array
 * belongs to node i. The ownership flags steer every step: a set bit means the array is allocated,
 * grown and freed here, a clear bit means the pointer is borrowed from the actor's block. Change
 * flags have no bit and are always owned. InitForActor sets up a whole block and ends with the
 * retarget deltas, while AddNode and Resize grow one node by node. Memory comes raw from the
 * allocator, so new entries must be constructed or assigned before they are read.
 */
#include "animation/actor/TransformData.h"

#include <cstring>

#include "animation/actor/Actor.h"
#include "animation/actor/NodeMap.h"
#include "animation/mcore/Log.h"

namespace AnimKit {
namespace {

constexpr uint16_t kTransformCategory = 500;

template <typename T>
void ReallocateArray(T*& array, uint32_t oldCount, uint32_t capacity, uint32_t alignment) {
  // Room for at least one element is requested even at capacity 0. Entries from oldCount on stay
  // uninitialised, and oldCount must not exceed capacity or the copy below overruns the new block.
  T* fresh = static_cast<T*>(MCore::Allocate(sizeof(T) * (capacity ? capacity : 1), kTransformCategory, alignment));
  if (array && oldCount) {
    std::memcpy(static_cast<void*>(fresh), array, sizeof(T) * oldCount);
  }
  MCore::Free(array);
  array = fresh;
}

}  // namespace

void* TransformData::AllocateArray(size_t elementSize, uint32_t count, uint32_t alignment) {
  return MCore::Allocate(elementSize * (count ? count : 1), kTransformCategory, alignment);
}

// Frees by the current flags, so m_flags must still be those the arrays were allocated under.
// Borrowed pointers are only dropped. Flags and owner survive, which lets an emptied block grow
// again with the same ownership.
void TransformData::Release() {
  if (m_flags & OWN_GLOBAL_MATRICES) MCore::Free(m_globalMatrices);
  if (m_flags & OWN_LOCAL_MATRICES) MCore::Free(m_localMatrices);
  if (m_flags & OWN_INVBIND_MATRICES) MCore::Free(m_invBindMatrices);
  if (m_flags & OWN_BIND_TRANSFORMS) {
    MCore::Free(m_bindTransforms);
    MCore::Free(m_retargetDeltas);
  }
  if (m_flags & OWN_LOCAL_TRANSFORMS) MCore::Free(m_localTransforms);
  MCore::Free(m_changeFlags);
  m_globalMatrices = m_localMatrices = m_invBindMatrices = nullptr;
  m_localTransforms = m_bindTransforms = m_retargetDeltas = nullptr;
  m_changeFlags = nullptr;
  m_count = m_capacity = 0;
}

void TransformData::Reserve(uint32_t capacity) {
  if (capacity > m_capacity) {
    Reallocate(capacity);
  }
}

// Every owned array to 'capacity' entries, keeping the contents and the alignment.
void TransformData::Reallocate(uint32_t capacity) {
  // When the capacity drops below the count, only the entries that still fit are copied. m_count
  // itself is left to the caller.
  const uint32_t keep = m_count < capacity ? m_count : capacity;
  if (m_flags & OWN_GLOBAL_MATRICES) ReallocateArray(m_globalMatrices, keep, capacity, 32);
  if (m_flags & OWN_LOCAL_MATRICES) ReallocateArray(m_localMatrices, keep, capacity, 32);
  if (m_flags & OWN_INVBIND_MATRICES) ReallocateArray(m_invBindMatrices, keep, capacity, 32);
  if (m_flags & OWN_BIND_TRANSFORMS) {
    ReallocateArray(m_bindTransforms, keep, capacity, 32);
    ReallocateArray(m_retargetDeltas, keep, capacity, 32);
  }
  if (m_flags & OWN_LOCAL_TRANSFORMS) ReallocateArray(m_localTransforms, keep, capacity, 32);
  ReallocateArray(m_changeFlags, keep, capacity, 16);
  m_capacity = capacity;
}

void TransformData::AddNode() {
  // Growth leaves spare room: with count and capacity both 10, the capacity becomes 20 and the
  // next nine nodes need no reallocation.
  if (m_count + 1 > m_capacity) {
    Reserve(m_count + 10);
  }
  const uint32_t i = m_count++;
  // A new node starts as identity everywhere.
  if (m_flags & OWN_GLOBAL_MATRICES) new (&m_globalMatrices[i]) MCore::Matrix();
  if (m_flags & OWN_LOCAL_MATRICES) new (&m_localMatrices[i]) MCore::Matrix();
  if (m_flags & OWN_INVBIND_MATRICES) new (&m_invBindMatrices[i]) MCore::Matrix();
  if (m_flags & OWN_BIND_TRANSFORMS) {
    new (&m_bindTransforms[i]) Transform();
    new (&m_retargetDeltas[i]) Transform();
  }
  if (m_flags & OWN_LOCAL_TRANSFORMS) new (&m_localTransforms[i]) Transform();
  m_changeFlags[i] = 7;
}

void TransformData::Resize(uint32_t count) {
  // Reserving the exact count up front means a single reallocation: from 4 to 20 nodes the arrays
  // move once, then AddNode runs 16 times. A smaller count only lowers m_count and keeps the
  // memory.
  Reserve(count);
  while (m_count < count) {
    AddNode();
  }
  m_count = count;
}

void TransformData::Shrink() {
  // An empty block keeps its reserved capacity.
  if (m_capacity != m_count && m_count != 0) {
    Reallocate(m_count);
  }
}

void TransformData::InitForActor(Actor* actor, uint32_t ownershipFlags, Actor* owner) {
  // Must come before m_flags is overwritten, or the old arrays would be freed or dropped by the
  // new ownership.
  Release();
  m_owner = owner;
  m_flags = ownershipFlags & OWN_ALL;
  const uint32_t n = actor->GetNumNodes();
  if (n == 0) {
    return;
  }
  TransformData& source = actor->GetTransformData();
  m_count = m_capacity = n;
  // Returns raw memory for an owned array, constructed in the loop below, or else the actor's own
  // pointer. A borrowed pointer is valid only while the actor's block keeps that array; a
  // reallocation there calls for a new InitForActor.
  auto matrices = [&](uint32_t bit, MCore::Matrix* shared) -> MCore::Matrix* {
    return (m_flags & bit) ? static_cast<MCore::Matrix*>(AllocateArray(sizeof(MCore::Matrix), n, 32)) : shared;
  };
  m_globalMatrices = matrices(OWN_GLOBAL_MATRICES, source.m_globalMatrices);
  m_localMatrices = matrices(OWN_LOCAL_MATRICES, source.m_localMatrices);
  m_invBindMatrices = matrices(OWN_INVBIND_MATRICES, source.m_invBindMatrices);
  if (m_flags & OWN_BIND_TRANSFORMS) {
    m_bindTransforms = static_cast<Transform*>(AllocateArray(sizeof(Transform), n, 32));
    m_retargetDeltas = static_cast<Transform*>(AllocateArray(sizeof(Transform), n, 32));
    std::memcpy(static_cast<void*>(m_bindTransforms), source.m_bindTransforms, sizeof(Transform) * n);
    std::memcpy(static_cast<void*>(m_retargetDeltas), source.m_retargetDeltas, sizeof(Transform) * n);
  } else {
    m_bindTransforms = source.m_bindTransforms;
    m_retargetDeltas = source.m_retargetDeltas;
  }
  m_localTransforms = (m_flags & OWN_LOCAL_TRANSFORMS) ? static_cast<Transform*>(AllocateArray(sizeof(Transform), n, 32))
                                                       : source.m_localTransforms;
  m_changeFlags = static_cast<uint32_t*>(AllocateArray(sizeof(uint32_t), n, 16));
  for (uint32_t i = 0; i < n; ++i) {
    // An owned local array starts in the bind pose. One shared with the actor is left alone, as
    // writing here would overwrite the actor's current pose.
    if (m_localTransforms != source.m_localTransforms || source.m_localTransforms == nullptr) {
      m_localTransforms[i] = source.m_bindTransforms[i];
    }
    if (m_flags & OWN_GLOBAL_MATRICES) new (&m_globalMatrices[i]) MCore::Matrix();
    if (m_flags & OWN_LOCAL_MATRICES) new (&m_localMatrices[i]) MCore::Matrix();
    if (m_flags & OWN_INVBIND_MATRICES) new (&m_invBindMatrices[i]) MCore::Matrix();
    m_changeFlags[i] = 7;
  }
  // Comes last because it needs m_count, the flags and the delta array in place.
  ComputeRetargetDeltas(actor);
}

void TransformData::ClearChangeFlags() {
  // The array is null after Release, and memset must not be given a null pointer.
  if (m_changeFlags) {
    std::memset(m_changeFlags, 0, sizeof(uint32_t) * m_count);
  }
}

Transform TransformData::AccumulateChain(const MCore::Array<uint32_t>& chain, bool useBind) const {
  Transform result;
  const Transform* source = useBind ? m_bindTransforms : m_localTransforms;
  // Counts from the length down to 1 and indexes with i - 1, since an unsigned i could never fall
  // below 0. A chain {5, 2, 0} gives T0 * T2 * T5, each child placed in its parent's frame; an
  // empty chain gives the identity.
  for (uint32_t i = chain.GetLength(); i > 0; --i) {
    result.Multiply(source[chain[i - 1]]);
  }
  return result;
}

void TransformData::ComputeRetargetDeltas(Actor* actor) {
  // Shared deltas are the actor's own, already computed.
  if (!(m_flags & OWN_BIND_TRANSFORMS)) {
    return;
  }
  Actor* source = actor->GetRetargetSourceActor();
  const uint16_t* map = actor->GetRetargetNodeMap();
  const uint32_t n = m_count;
  // Without a source actor and both maps there is nothing to compare with, so every delta is the
  // identity.
  if (!source || !map || !actor->GetNodeMap()) {
    for (uint32_t i = 0; i < n; ++i) {
      m_retargetDeltas[i].Identity();
    }
    return;
  }
  auto globals = [](Actor* a, MCore::Array<Transform>& out) {
    const Transform* bind = a->GetTransformData().GetBindTransforms();
    out.Resize(a->GetNumNodes());
    for (uint32_t i = 0; i < a->GetNumNodes(); ++i) {
      const int32_t parent = a->GetNode(i)->GetParentIndex();
      if (parent < 0) {
        out[i] = bind[i];
      } else {
        // Reads the parent's finished global, so parents must have lower indices than their
        // children.
        out[parent < 0 ? 0 : static_cast<uint32_t>(parent)].MultiplyInto(bind[i], out[i]);
      }
    }
  };
  MCore::Array<Transform> cur(1);
  MCore::Array<Transform> src(1);
  globals(actor, cur);
  globals(source, src);
  // From here on src holds inverse globals, which is also what the Src lines of the log print.
  // Inverse expects unit rotations in the source's bind pose.
  for (Transform& t : src) {
    t.Inverse();
  }
  for (uint32_t i = 0; i < n; ++i) {
    // 0xFFFF marks a node without a counterpart; an index beyond the source's nodes is treated
    // alike.
    if (map[i] == 0xFFFF || map[i] >= src.GetLength()) {
      m_retargetDeltas[i].Identity();
      continue;
    }
    const Transform& c = cur[i];
    const Transform& s = src[map[i]];
    // Delta = current global * inverse source global, so delta * source global gives the current
    // global back. Without rotations, a node at height 10 whose source sits at 8 gets 10 + (-8) =
    // 2; equal bind poses give the identity.
    c.MultiplyInto(s, m_retargetDeltas[i]);
    const Transform& d = m_retargetDeltas[i];
    MCore::LogInfo("-------------------------");
    MCore::LogInfo("Cur Node = '%s'", actor->GetNode(i)->GetName());
    MCore::LogInfo("Cur Pos  = %f, %f, %f", c.position.x, c.position.y, c.position.z);
    MCore::LogInfo("Cur Rot  = %f, %f, %f, %f", c.rotation.x, c.rotation.y, c.rotation.z, c.rotation.w);
    MCore::LogInfo("Src Node = '%s'", source->GetNode(map[i])->GetName());
    MCore::LogInfo("Src Pos  = %f, %f, %f", s.position.x, s.position.y, s.position.z);
    MCore::LogInfo("Src Rot  = %f, %f, %f, %f", s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w);
    MCore::LogInfo("Del Pos  = %f, %f, %f", d.position.x, d.position.y, d.position.z);
    MCore::LogInfo("Del Rot  = %f, %f, %f, %f", d.rotation.x, d.rotation.y, d.rotation.z, d.rotation.w);
  }
  MCore::LogInfo("//////////////////////////////////////");
}

}  // namespace AnimKit
