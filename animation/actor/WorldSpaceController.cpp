#include "animation/actor/WorldSpaceController.h"

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/AffineDecomposition.h"

namespace AnimKit {

void NodeMatrixBuffer::Resize(uint32_t n) {
  if (n == 0) {
    Clear();
    return;
  }
  m_matrices.Resize(n);
  m_scales.Resize(n);
}

void NodeMatrixBuffer::CopyFromActorInstance(ActorInstance* instance) {
  const uint32_t n = instance->GetActor()->GetNumNodes();
  if (m_matrices.GetLength() != n) {
    Resize(n);
  }
  const MCore::Matrix* globals = instance->GetTransformData().GetGlobalMatrices();
  for (uint16_t node : instance->GetEnabledNodes()) {
    m_matrices[node] = globals[node];
  }
}

void NodeMatrixBuffer::BlendIntoActorInstance(ActorInstance* instance, float w, const uint8_t* bytes) const {
  if (w <= 0.001f) {
    return;
  }
  TransformData& data = instance->GetTransformData();
  MCore::Matrix* globals = data.GetGlobalMatrices();
  MCore::Matrix* locals = data.GetLocalMatrices();
  Transform* localTransforms = data.GetLocalTransforms();
  const Actor* actor = instance->GetActor();
  const bool skin = instance->IsSkinAttachment();
  bool blended = false;
  for (uint16_t node : instance->GetEnabledNodes()) {
    if (!bytes[node]) {
      continue;
    }
    if (w < 0.999f) {
      blended = true;
      const int32_t parent = actor->GetNode(node)->GetParentIndex();
      MCore::Matrix own = globals[node];
      MCore::Matrix buffered = m_matrices[node];
      if (parent >= 0) {
        own = own * globals[parent].Inversed();
        buffered = buffered * m_matrices[static_cast<uint32_t>(parent)].Inversed();
      } else if (!skin) {
        // A root hangs on the placement: its own global was made on the world matrix as it stands,
        // the blend is hung on the current placement (the controller may have moved it), so each
        // side leaves its placement out and the blended local is not placed twice.
        own = own * instance->GetWorldMatrix().Inversed();
        buffered = buffered * instance->PlacedWorldMatrix().Inversed();
      }
      const AffineDecomposition a(own);
      const AffineDecomposition b(buffered);
      Transform t;
      t.position = a.GetTranslation() * (1.0f - w) + b.GetTranslation() * w;
      t.rotation = MCore::Quaternion::NLerp(a.GetRotation(), b.GetRotation(), w);
      localTransforms[node] = t;
      locals[node] = t.ToMatrix();
    } else {
      // The buffer's global is copied whole and reads no placement. The world matrix stays the one
      // the other globals were made on, so that its readers (skin attachments) find them agreeing;
      // a placement moved by the controller reaches them with the next frame's walk.
      globals[node] = m_matrices[node];
    }
  }
  if (blended) {
    if (skin) {
      instance->UpdateSkinGlobalMatrices();
    } else {
      instance->UpdateGlobalMatrices();
    }
  }
}

// ---------------------------------------------------------------------------------------------

WorldSpaceController::WorldSpaceController(ActorInstance* instance) : m_nodeBytes(101), m_actorInstance(instance) {
  m_nodeBytes.Resize(instance->GetActor()->GetNumNodes());
}

WorldSpaceController::~WorldSpaceController() = default;

void WorldSpaceController::SetWeight(float target, float blendTime) {
  m_targetWeight = target;
  if (blendTime < 1e-6f) {
    m_weight = target;
    m_blendSpeed = 0.0f;
    m_blending = false;
    if (m_weight < 1e-5f) {
      OnWeightZero();
    }
    if (m_weight > 0.99999f) {
      OnWeightOne();
    }
    return;
  }
  m_blending = true;
  m_blendSpeed = (target - m_weight) / blendTime;
}

void WorldSpaceController::UpdateBlend(float dt) {
  if (!m_blending) {
    return;
  }
  m_weight += m_blendSpeed * dt;
  if (m_blendSpeed > 0.0f) {
    if (m_weight >= m_targetWeight) {
      m_weight = m_targetWeight;
      m_blending = false;
      if (m_targetWeight > 0.999999f) {
        OnWeightOne();
      }
    }
  } else if (m_weight <= m_targetWeight) {
    m_weight = m_targetWeight;
    m_blending = false;
    if (m_targetWeight < 1e-5f) {
      OnWeightZero();
    }
  }
}

void WorldSpaceController::CopyBlendState(const WorldSpaceController& other) {
  m_weight = other.m_weight;
  m_targetWeight = other.m_targetWeight;
  m_blendSpeed = other.m_blendSpeed;
  m_blending = other.m_blending;
}

void WorldSpaceController::SetNodeValueRecursive(uint32_t node, uint8_t value) {
  m_nodeBytes[node] = value;
  const Node* n = m_actorInstance->GetActor()->GetNode(node);
  for (uint32_t i = 0; i < n->GetNumChildNodes(); ++i) {
    SetNodeValueRecursive(n->GetChildIndex(i), value);
  }
}

}  // namespace AnimKit
