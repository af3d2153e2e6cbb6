#pragma once
// The per-node transform block of actors and actor instances: global, local and inverse bind-pose
// matrices, local, bind-pose and retarget-delta transforms and change flags. Each array is owned or
// shared with the actor, by the ownership flags.
#include <cstdint>

#include "animation/actor/Transform.h"
#include "animation/mcore/Array.h"
#include "animation/mcore/Matrix.h"

namespace AnimKit {

class Actor;

class TransformData {
 public:
  enum : uint32_t {
    OWN_GLOBAL_MATRICES = 1,
    OWN_LOCAL_MATRICES = 2,
    OWN_INVBIND_MATRICES = 4,
    OWN_BIND_TRANSFORMS = 8,  // with the retarget deltas
    OWN_LOCAL_TRANSFORMS = 16,
    OWN_ALL = 31,
  };
  enum : uint32_t { CHANGED_LOCAL = 1 };

  TransformData() = default;
  ~TransformData() { Release(); }
  TransformData(const TransformData&) = delete;
  TransformData& operator=(const TransformData&) = delete;

  // Owned arrays are allocated for the actor's node count, the others are the actor's. Bind pose
  // and local transforms come from the actor's bind pose; matrices identity, change flags 7; then
  // the retarget deltas. An actor without nodes releases everything instead.
  void InitForActor(Actor* actor, uint32_t ownershipFlags, Actor* owner);
  void Release();
  void Reserve(uint32_t capacity);
  void AddNode();
  void Resize(uint32_t count);
  void Shrink();

  uint32_t GetNumNodes() const { return m_count; }
  uint32_t GetCapacity() const { return m_capacity; }
  uint32_t GetOwnershipFlags() const { return m_flags; }
  bool Owns(uint32_t bits) const { return (m_flags & bits) == bits; }
  Actor* GetOwner() const { return m_owner; }
  void SetOwner(Actor* owner) { m_owner = owner; }

  MCore::Matrix* GetGlobalMatrices() { return m_globalMatrices; }
  MCore::Matrix* GetLocalMatrices() { return m_localMatrices; }
  MCore::Matrix* GetInvBindPoseMatrices() { return m_invBindMatrices; }
  Transform* GetLocalTransforms() { return m_localTransforms; }
  Transform* GetBindTransforms() { return m_bindTransforms; }
  Transform* GetRetargetDeltas() { return m_retargetDeltas; }
  uint32_t* GetChangeFlags() { return m_changeFlags; }
  const MCore::Matrix* GetGlobalMatrices() const { return m_globalMatrices; }
  const Transform* GetLocalTransforms() const { return m_localTransforms; }
  const Transform* GetBindTransforms() const { return m_bindTransforms; }

  void SetLocalPosition(uint32_t node, const MCore::Vector3& p) { m_localTransforms[node].position = p; }
  void SetLocalRotation(uint32_t node, const MCore::Quaternion& q) { m_localTransforms[node].rotation = q; }
  void SetBindTransform(uint32_t node, const Transform& t) { m_bindTransforms[node] = t; }
  void ClearChangeFlags();

  // Composes, from the identity, the bind (or local) transforms of a chain from its last entry (the
  // topmost node) to its first.
  Transform AccumulateChain(const MCore::Array<uint32_t>& chain, bool useBind) const;

 private:
  void ComputeRetargetDeltas(Actor* actor);
  void Reallocate(uint32_t capacity);
  void* AllocateArray(size_t elementSize, uint32_t count, uint32_t alignment);

  MCore::Matrix* m_globalMatrices = nullptr;
  MCore::Matrix* m_localMatrices = nullptr;
  MCore::Matrix* m_invBindMatrices = nullptr;
  Transform* m_localTransforms = nullptr;
  Transform* m_bindTransforms = nullptr;
  Transform* m_retargetDeltas = nullptr;
  uint32_t* m_changeFlags = nullptr;
  uint32_t m_count = 0;
  uint32_t m_capacity = 0;
  uint32_t m_flags = OWN_ALL;
  Actor* m_owner = nullptr;
};

// A temporary array of n identity transforms.
class TransformArray {
 public:
  TransformArray(uint32_t count, uint16_t category) : m_transforms(category, 32) { m_transforms.Resize(count); }
  Transform& operator[](uint32_t i) { return m_transforms[i]; }
  uint32_t GetLength() const { return m_transforms.GetLength(); }

 private:
  MCore::Array<Transform> m_transforms;
};

}  // namespace AnimKit
