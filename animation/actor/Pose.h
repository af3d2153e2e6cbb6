#pragma once
// One local transform per node of an actor plus the morph-target weights. Operations on the
// enabled nodes take the actor instance and walk its enabled-node list.
#include <cstdint>

#include "animation/actor/Transform.h"
#include "animation/mcore/Array.h"

namespace AnimKit {

class ActorInstance;
class MotionInstance;

class Pose {
 public:
  Pose() : m_transforms(501), m_morphWeights(565) {}
  explicit Pose(uint32_t numTransforms);
  Pose(const Pose& other) = default;
  Pose& operator=(const Pose& other) = default;
  // Exchanges the transforms and weights of the two poses without copying them.
  void Swap(Pose& other) {
    m_transforms.Swap(other.m_transforms);
    m_morphWeights.Swap(other.m_morphWeights);
  }

  uint32_t GetNumTransforms() const { return m_transforms.GetLength(); }
  Transform& GetTransform(uint32_t i) { return m_transforms[i]; }
  const Transform& GetTransform(uint32_t i) const { return m_transforms[i]; }
  Transform* GetTransforms() { return m_transforms.GetPtr(); }
  uint32_t GetNumMorphWeights() const { return m_morphWeights.GetLength(); }
  float& GetMorphWeight(uint32_t i) { return m_morphWeights[i]; }
  MCore::Array<float>& GetMorphWeights() { return m_morphWeights; }
  uint32_t GetTransformCapacity() const { return m_transforms.GetMaxLength(); }

  // Added entries get the identity rotation (and a zero position).
  void SetNumTransforms(uint32_t n, bool trimCapacity);
  void InitForActorInstance(const ActorInstance* instance);
  void InitFromActorInstance(const ActorInstance* instance);
  void CopyEnabledTransformsTo(Pose& dest, const ActorInstance* instance) const;
  // Accumulator form: zero positions and all-zero rotations.
  void Zero(const ActorInstance* instance);
  // A rotation of zero length (nothing was added to it) becomes the identity.
  void NormalizeRotations(const ActorInstance* instance);
  void AddWeighted(const Pose& other, float w, const ActorInstance* instance);
  void Blend(const Pose& other, float w, const ActorInstance* instance);
  void BlendAdditive(const Pose& other, float w, const ActorInstance* instance);
  void ApplyToActorInstance(ActorInstance* instance) const;
  // The pose a motion instance produced, blended onto this one by the instance's rules (mix,
  // per-node weights, additive mode); into out, or into this pose when out is null.
  void BlendMotionInstance(const Pose& motionPose, float w, const MotionInstance* instance, Pose* out = nullptr);

 private:
  MCore::Array<Transform> m_transforms;
  MCore::Array<float> m_morphWeights;
};

}  // namespace AnimKit
