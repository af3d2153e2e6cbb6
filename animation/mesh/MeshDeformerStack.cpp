/*
 * Runs a mesh's deformers in order on the same vertex data, each starting from what the one before
 * it left. The stack owns them, so removal by type and clearing delete them, and a clone gets its
 * own copies bound to the new mesh.
 */
#include "animation/mesh/MeshDeformerStack.h"

#include "animation/mesh/Mesh.h"

namespace AnimKit {

void MeshDeformerStack::Update(ActorInstance* actorInstance, Node* node, float timeDelta) {
  bool restored = false;
  for (uint32_t i = 0; i < m_deformers.GetLength(); ++i) {
    MeshDeformer* d = m_deformers[i];
    if (!d->IsEnabled()) {
      continue;
    }
    // Restoring again before a later deformer would wipe the earlier results, hence the flag.
    if (!restored && m_mesh) {
      m_mesh->ResetToOriginalData();
      restored = true;
    }
    d->Update(actorInstance, node, timeDelta);
  }
}

void MeshDeformerStack::ReinitializeDeformers(Actor* actor, Node* node, uint32_t lodLevel) {
  for (MeshDeformer* d : m_deformers) {
    d->Reinitialize(actor, node, lodLevel);
  }
}

uint32_t MeshDeformerStack::RemoveDeformersByType(uint32_t type) {
  uint32_t removed = 0;
  // The index moves on only past a deformer that stays; after a removal another one sits at i,
  // still unchecked.
  for (uint32_t i = 0; i < m_deformers.GetLength();) {
    if (m_deformers[i]->GetType() == type) {
      delete m_deformers[i];
      m_deformers.Remove(i);
      ++removed;
    } else {
      ++i;
    }
  }
  return removed;
}

void MeshDeformerStack::RemoveAllDeformers() {
  for (MeshDeformer* d : m_deformers) {
    delete d;
  }
  m_deformers.Free();
}

uint32_t MeshDeformerStack::EnableAllDeformersByType(uint32_t type, bool enabled) {
  uint32_t n = 0;
  for (MeshDeformer* d : m_deformers) {
    if (d->GetType() == type) {
      d->SetEnabled(enabled);
      ++n;
    }
  }
  return n;
}

MeshDeformer* MeshDeformerStack::FindDeformerByType(uint32_t type, uint32_t occurrence) const {
  for (MeshDeformer* d : m_deformers) {
    // The type test comes first, so occurrence counts down on matches only: with types 1, 2, 1,
    // occurrence 1 of type 1 is the third deformer.
    if (d->GetType() == type && occurrence-- == 0) {
      return d;
    }
  }
  return nullptr;
}

MeshDeformerStack* MeshDeformerStack::Clone(Mesh* newMesh, Actor* actor) const {
  MeshDeformerStack* copy = new MeshDeformerStack(newMesh);
  for (const MeshDeformer* d : m_deformers) {
    copy->AddDeformer(d->Clone(newMesh, actor));
  }
  return copy;
}

}  // namespace AnimKit
