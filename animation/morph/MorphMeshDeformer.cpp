/*
 * Adds weighted morph target offsets to a mesh's positions, normals and, where present, tangents.
 * Reinitialize gathers the deform data that belongs to one node, and Update then finds each target
 * again by name ID in the setup of the instance's current detail level. Offsets go on top of
 * whatever the layers hold, so the layers have to be reset between updates or the offsets pile up.
 */
#include "animation/morph/MorphMeshDeformer.h"

#include <algorithm>
#include <cmath>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/MorphSetup.h"
#include "animation/actor/Node.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "animation/morph/MorphTargetStandard.h"

namespace AnimKit {

using MCore::Vector3;

void MorphMeshDeformer::AddEntry(PMorphTarget* target, uint32_t deformDataIndex) {
  Entry e;
  e.morphTarget = target;
  e.nameId = target->GetNameID();
  e.deformDataIndex = deformDataIndex;
  m_entries.Add(e);
}

void MorphMeshDeformer::Reinitialize(Actor* actor, Node* node, uint32_t lodLevel) {
  m_entries.Clear();
  const MorphSetup* setup = actor ? actor->GetMorphSetup(lodLevel) : nullptr;
  if (!setup || !node) {
    return;
  }
  // A target with several deform datas for this node gets one entry for each.
  for (uint32_t t = 0; t < setup->GetNumMorphTargets(); ++t) {
    PMorphTarget* target = setup->GetMorphTarget(t);
    if (target->GetType() != PMorphTargetStandard::TYPE_ID) {
      continue;
    }
    const PMorphTargetStandard* standard = static_cast<const PMorphTargetStandard*>(target);
    for (uint32_t d = 0; d < standard->GetNumDeformDatas(); ++d) {
      if (standard->GetDeformData(d)->nodeIndex == static_cast<uint32_t>(node->GetNodeIndex())) {
        AddEntry(target, d);
      }
    }
  }
}

MeshDeformer* MorphMeshDeformer::Clone(Mesh* newMesh, Actor*) const {
  MorphMeshDeformer* c = new MorphMeshDeformer(newMesh);
  c->m_entries.CopyFrom(m_entries);
  for (Entry& e : c->m_entries) {
    // The new mesh has had no update yet, so its first near-zero weight must not count as a
    // repeat.
    e.lastNearZero = false;
  }
  c->m_enabled = m_enabled;
  return c;
}

void MorphMeshDeformer::Update(ActorInstance* actorInstance, Node*, float) {
  const MorphSetup* setup = actorInstance->GetActor()->GetMorphSetup(actorInstance->GetLODLevel());
  if (!setup || !m_mesh) {
    return;
  }
  const uint32_t numVertices = m_mesh->GetNumVertices();
  const auto layerData = [&](uint32_t type) -> float* {
    VertexAttributeLayer* l = m_mesh->FindVertexAttributeLayer(type);
    // A layer shorter than the mesh counts as absent, which keeps the writes below within its
    // data.
    return l && l->GetNumAttributes() >= numVertices ? static_cast<float*>(l->GetData()) : nullptr;
  };
  Vector3* positions = reinterpret_cast<Vector3*>(layerData(VertexAttributeLayerAbstractData::TYPE_POSITIONS));
  Vector3* normals = reinterpret_cast<Vector3*>(layerData(VertexAttributeLayerAbstractData::TYPE_NORMALS));
  float* tangents = layerData(VertexAttributeLayerAbstractData::TYPE_TANGENTS);
  if (!positions || !normals) {
    return;
  }
  MorphSetupInstance& weights = actorInstance->GetMorphSetupInstance();
  for (Entry& e : m_entries) {
    PMorphTarget* found = setup->FindMorphTargetByID(e.nameId);
    if (!found || found->GetType() != PMorphTargetStandard::TYPE_ID) {
      continue;
    }
    const PMorphTargetStandard* target = static_cast<const PMorphTargetStandard*>(found);
    // The index was recorded from the setup given to Reinitialize; the target found here may hold
    // fewer deform datas.
    if (e.deformDataIndex >= target->GetNumDeformDatas()) {
      continue;
    }
    const DeformData* data = target->GetDeformData(e.deformDataIndex);
    const uint32_t count = std::min(data->numVerts, data->deltas.GetLength());
    if (count > numVertices) {
      continue;
    }
    // A target the instance keeps no weight for counts as weight 0.
    const MorphSetupInstance::MorphTarget* entry = weights.FindMorphTargetByID(e.nameId);
    const float raw = entry ? entry->weight : 0.0f;
    // std::clamp needs an upper bound no lower than the lower one, so an inverted range collapses
    // to its minimum. A weight of 1.5 in a range of 0 to 1 becomes 1.
    const float w = std::clamp(raw, target->GetRangeMin(), std::max(target->GetRangeMin(), target->GetRangeMax()));
    if (std::fabs(w) < 1e-4f) {
      // The first update near zero still runs and later ones are skipped: for weights 0.5, 0, 0
      // only the third does no work.
      if (e.lastNearZero) {
        continue;
      }
      e.lastNearZero = true;
    } else {
      e.lastNearZero = false;
    }
    for (uint32_t i = 0; i < count; ++i) {
      const VertexDelta& d = data->deltas[i];
      const uint32_t v = d.vertexNumber;
      // Delta records come from files: a vertex number beyond the mesh is skipped.
      if (v >= numVertices) {
        continue;
      }
      positions[v] += data->DecodePosition(d) * w;
      normals[v] += DeformData::DecodeBytes(d.normal) * w;
      if (tangents) {
        const Vector3 t = DeformData::DecodeBytes(d.tangent) * w;
        // Tangents take four floats per vertex; the fourth is left as it is.
        tangents[4 * v] += t.x;
        tangents[4 * v + 1] += t.y;
        tangents[4 * v + 2] += t.z;
      }
    }
  }
}

}  // namespace AnimKit
