/*
 * Sizes, fills and blends poses and writes them back to an actor instance. The node numbers in the
 * instance's enabled list index the transforms of each pose and the bind transforms alike, so
 * poses must be sized for the actor before they are blended; entries of disabled nodes are
 * generally left as they were. Several poses are averaged by calling Zero, then AddWeighted for
 * each, then NormalizeRotations. Morph weights are only sized and read in by the two Init calls;
 * the blends and ApplyToActorInstance leave them alone.
 */
#include "animation/actor/Pose.h"

#include <algorithm>
#include <cstddef>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/MorphSetup.h"
#include "animation/mcore/QuaternionLanes.h"
#include "animation/motion/MotionInstance.h"
#include "animation/motion/PlayBackInfo.h"

namespace AnimKit {

Pose::Pose(uint32_t numTransforms) : Pose() { SetNumTransforms(numTransforms, false); }

void Pose::SetNumTransforms(uint32_t n, bool trimCapacity) {
  if (n != m_transforms.GetLength()) {
    m_transforms.Resize(n);  // new entries are identity transforms
  }
  if (trimCapacity && m_transforms.GetMaxLength() != m_transforms.GetLength()) {
    m_transforms.Shrink();
  }
}

// Sets sizes only, so entries that already existed keep their old values. The number of weights
// depends on the instance's current level of detail and is zero where that level has no morph
// setup.
void Pose::InitForActorInstance(const ActorInstance* instance) {
  SetNumTransforms(instance->GetActor()->GetNumNodes(), false);
  const MorphSetup* setup = instance->GetActor()->GetMorphSetup(instance->GetLODLevel());
  m_morphWeights.Resize(setup ? setup->GetNumMorphTargets() : 0);
}

void Pose::InitFromActorInstance(const ActorInstance* instance) {
  InitForActorInstance(instance);
  instance->CopyLocalTransformsTo(*this);
  const MorphSetupInstance& weights = instance->GetMorphSetupInstance();
  // The two counts may differ, so the loop stops at the smaller: with 5 weights here and 3 in the
  // instance, weights 3 and 4 are not written.
  for (uint32_t i = 0; i < m_morphWeights.GetLength() && i < weights.GetNumMorphTargets(); ++i) {
    m_morphWeights[i] = const_cast<MorphSetupInstance&>(weights).GetMorphTarget(i)->weight;
  }
}

void Pose::CopyEnabledTransformsTo(Pose& dest, const ActorInstance* instance) const {
  dest.SetNumTransforms(GetNumTransforms(), true);
  for (uint16_t n : instance->GetEnabledNodes()) {
    dest.m_transforms[n] = m_transforms[n];
  }
}

void Pose::Zero(const ActorInstance* instance) {
  for (uint16_t n : instance->GetEnabledNodes()) {
    m_transforms[n].position = MCore::Vector3();
    // All zero instead of the identity, whose w of 1 would otherwise be added into the weighted
    // sum.
    m_transforms[n].rotation = MCore::Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
  }
}

void Pose::NormalizeRotations(const ActorInstance* instance) {
  for (uint16_t n : instance->GetEnabledNodes()) {
    m_transforms[n].rotation.Normalize();
  }
}

void Pose::AddWeighted(const Pose& other, float w, const ActorInstance* instance) {
  for (uint16_t n : instance->GetEnabledNodes()) {
    Transform& t = m_transforms[n];
    const Transform& o = other.m_transforms[n];
    t.position += o.position * w;
    // A quaternion and its negative are the same rotation, so the sign nearer to the sum is taken
    // to keep the two from cancelling. With a sum of (0,0,0,0.5), adding (0,0,0,-1) at 0.5 gives
    // (0,0,0,1) instead of zero. After Zero the dot product is 0, so the first pose keeps its
    // sign. Positions are never divided afterwards, so the weights should add up to 1.
    const MCore::Quaternion q = o.rotation.Dot(t.rotation) < 0.0f ? -o.rotation : o.rotation;
    t.rotation += q * w;
  }
}

// Transform::Blend at every enabled node, in SSE lanes with the same bits: the rotation's NLerp, and
// the position's p keep + o w in the three upper lanes of the 16-byte block that ends the transform
// (the rotation's w, then the position). That block is stored first and the rotation after it, so the
// rotation's w is the blended one.
void Pose::Blend(const Pose& other, float w, const ActorInstance* instance) {
  static_assert(offsetof(Transform, position) == 16 && sizeof(Transform) == 28,
                "the rotation's w and the position are one 16-byte block");
  const float keep = 1.0f - w;
  const __m128 keepLanes = _mm_set1_ps(keep);
  const __m128 wLanes = _mm_set1_ps(w);
  Transform* mine = m_transforms.GetPtr();
  const Transform* theirs = other.m_transforms.GetPtr();
  for (uint16_t n : instance->GetEnabledNodes()) {
    Transform& t = mine[n];
    const Transform& o = theirs[n];
    // All four loads must come before the stores, because both blocks contain rotation.w and the
    // first store overwrites it. The second block covers bytes 12 to 27 of the 28, so even the
    // last transform of the array is not overrun.
    const __m128 a = _mm_loadu_ps(&t.rotation.x);
    const __m128 b = _mm_loadu_ps(&o.rotation.x);
    const __m128 ap = _mm_loadu_ps(&t.rotation.w);
    const __m128 bp = _mm_loadu_ps(&o.rotation.w);
    _mm_storeu_ps(&t.rotation.w, _mm_add_ps(_mm_mul_ps(ap, keepLanes), _mm_mul_ps(bp, wLanes)));
    _mm_storeu_ps(&t.rotation.x, MCore::NLerpLanes(a, b, w, keepLanes));
  }
}

void Pose::BlendAdditive(const Pose& other, float w, const ActorInstance* instance) {
  const Transform* bind = const_cast<ActorInstance*>(instance)->GetTransformData().GetBindTransforms();
  for (uint16_t n : instance->GetEnabledNodes()) {
    // The node's own entry is both input and output, so Transform::BlendAdditive has to cope with
    // the two being the same object.
    m_transforms[n].BlendAdditive(bind[n], other.m_transforms[n], w, m_transforms[n]);
  }
}

void Pose::ApplyToActorInstance(ActorInstance* instance) const {
  const Actor* actor = instance->GetActor();
  const uint32_t level = instance->GetSkeletalLODLevel();
  TransformData& data = instance->GetTransformData();
  Transform* local = data.GetLocalTransforms();
  const Transform* bind = data.GetBindTransforms();
  if (instance->AreEnabledNodesInSkeletalLOD()) {
    // A node is listed at most once, so a full list holds every node: the instance takes them in one
    // block.
    const uint32_t numNodes = actor->GetNumNodes();
    // The length test keeps the block copy from reading past the end of a pose shorter than the
    // actor's node count.
    if (instance->GetEnabledNodes().GetLength() == numNodes && m_transforms.GetLength() >= numNodes) {
      std::copy_n(m_transforms.GetPtr(), numNodes, local);
      return;
    }
    for (uint16_t n : instance->GetEnabledNodes()) {
      local[n] = m_transforms[n];
    }
    return;
  }
  // Nodes switched off at this level fall back to their bind transform. A mask of 5 at level 1 has
  // its bit clear and takes bind; at level 2 it takes the pose.
  for (uint16_t n : instance->GetEnabledNodes()) {
    local[n] = actor->GetNode(n)->IsEnabledInSkeletalLOD(level) ? m_transforms[n] : bind[n];
  }
}

void Pose::BlendMotionInstance(const Pose& motionPose, float w, const MotionInstance* instance, Pose* out) {
  Pose& target = out ? *out : *this;
  ActorInstance* actorInstance = instance->GetActorInstance();
  const MCore::Array<uint16_t>& enabled = actorInstance->GetEnabledNodes();
  const Transform* bind = actorInstance->GetTransformData().GetBindTransforms();
  const bool additive = instance->GetBlendMode() == PlayBackInfo::BLENDMODE_ADDITIVE;
  const MCore::Array<int16_t>& links = instance->GetMotionLinks();
  const MCore::Array<uint8_t>& nodeWeights = instance->GetNodeWeights();
  const bool perNode = !nodeWeights.IsEmpty();
  const auto blendNode = [&](uint16_t n, float weight) {
    if (additive) {
      m_transforms[n].BlendAdditive(bind[n], motionPose.m_transforms[n], weight, target.m_transforms[n]);
    } else {
      m_transforms[n].BlendInto(motionPose.m_transforms[n], weight, target.m_transforms[n]);
    }
  };
  const auto linked = [&](uint16_t n) { return n < links.GetLength() && links[n] != -1; };
  const auto nodeWeight = [&](uint16_t n) {
    // A byte of 255 leaves w whole and 51 scales it by 0.2, so w 0.5 becomes 0.1. Nodes beyond the
    // end of the weight array use w unscaled.
    return perNode && n < nodeWeights.GetLength() ? w * (static_cast<float>(nodeWeights[n]) * (1.0f / 255.0f)) : w;
  };
  // When mixing, nodes the motion has no link for are skipped, so their entries in the target stay
  // as the caller left them. The target is not resized here either and must already have room for
  // the enabled nodes.
  if (instance->IsMixing()) {
    for (uint16_t n : enabled) {
      if (linked(n)) {
        blendNode(n, nodeWeight(n));
      }
    }
    return;
  }
  if (perNode) {
    for (uint16_t n : enabled) {
      // Outside mixing, unlinked nodes are blended too, at the full w.
      blendNode(n, linked(n) ? nodeWeight(n) : w);
    }
    return;
  }
  if (additive) {
    for (uint16_t n : enabled) {
      blendNode(n, w);
    }
  } else if (w >= 1.0f) {
    motionPose.CopyEnabledTransformsTo(target, actorInstance);
  } else if (w > 0.0f) {
    for (uint16_t n : enabled) {
      // Blends a copy, so this pose stays unchanged when the result goes to another one.
      Transform r = m_transforms[n];
      r.Blend(motionPose.m_transforms[n], w);
      target.m_transforms[n] = r;
    }
  } else if (&target != this) {
    CopyEnabledTransformsTo(target, actorInstance);
  }
}

}  // namespace AnimKit
