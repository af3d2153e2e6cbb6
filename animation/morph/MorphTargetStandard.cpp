/*
 * Builds morph targets by comparing a neutral actor with a target actor, and adds their node
 * offsets to a pose. The mesh capture matches vertices through their original vertex numbers,
 * packs the offsets that matter into a DeformData and enters this target in the neutral mesh's
 * MorphMeshDeformer, so no vertex is moved here. The transform capture stores bind pose
 * differences, which Apply and ApplyTransformation later scale by the clamped weight. Both
 * captures pair nodes by name id and store neutral node indices, so the results belong with the
 * neutral actor.
 */
#include "animation/morph/MorphTargetStandard.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/Node.h"
#include "animation/actor/Transform.h"
#include "animation/mcore/Log.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/MeshDeformerStack.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "animation/morph/MorphMeshDeformer.h"

namespace AnimKit {

using MCore::Quaternion;
using MCore::Vector3;

// Sizes the delta array but leaves minValue and maxValue at their defaults. Positions decode
// against that range, so a caller that fills in deltas must set it too.
DeformData* DeformData::Create(uint32_t nodeIndex, uint32_t numVerts) {
  DeformData* d = new DeformData();
  d->nodeIndex = nodeIndex;
  d->numVerts = numVerts;
  d->deltas.Resize(numVerts);
  return d;
}

// A deep copy. The range has to travel with the deltas, since the 16-bit positions mean nothing
// without it.
DeformData* DeformData::Clone() const {
  DeformData* d = new DeformData();
  d->deltas.CopyFrom(deltas);
  d->numVerts = numVerts;
  d->nodeIndex = nodeIndex;
  d->minValue = minValue;
  d->maxValue = maxValue;
  return d;
}

PMorphTargetStandard* PMorphTargetStandard::Create(const char* name) { return new PMorphTargetStandard(name); }

// The result of InitFromPose is dropped: with a null actor the caller still gets a target, just
// one without deforms or transformations.
PMorphTargetStandard* PMorphTargetStandard::Create(const char* name, bool captureTransforms, bool captureMeshDeforms,
                                                   Actor* neutralActor, Actor* targetActor, bool deleteTargetActor) {
  PMorphTargetStandard* t = new PMorphTargetStandard(name);
  t->InitFromPose(captureTransforms, captureMeshDeforms, neutralActor, targetActor, deleteTargetActor);
  return t;
}

PMorphTargetStandard::~PMorphTargetStandard() { RemoveAllDeformDatas(); }

// Deformer entries refer to deform data by index, so indices handed out before this call are no
// longer valid after it.
void PMorphTargetStandard::RemoveAllDeformDatas() {
  for (DeformData* d : m_deformDatas) {
    delete d;
  }
  m_deformDatas.Free();
}

// True for a node with either a mesh deform or a transform offset. Both lists are searched
// linearly.
bool PMorphTargetStandard::Influences(uint32_t nodeIndex) const {
  for (const DeformData* d : m_deformDatas) {
    if (d->nodeIndex == nodeIndex) {
      return true;
    }
  }
  for (const MorphTransformation& t : m_transformations) {
    if (t.nodeIndex == nodeIndex) {
      return true;
    }
  }
  return false;
}

// The copy owns its own deform data, so either target can be deleted first. It is not entered in
// any MorphMeshDeformer here; entries made by the capture keep pointing at the source target.
PMorphTarget* PMorphTargetStandard::Clone() {
  PMorphTargetStandard* c = new PMorphTargetStandard(GetName());
  CopyBaseTo(*c);
  c->m_transformations.CopyFrom(m_transformations);
  c->m_deformDatas.Reserve(m_deformDatas.GetLength());
  for (const DeformData* d : m_deformDatas) {
    c->m_deformDatas.Add(d->Clone());
  }
  return c;
}

// std::clamp is undefined when its upper bound is below its lower one, hence the inner max. A
// range of 1 to 0 becomes 1 to 1, and any ordinary weight then gives 1.
float PMorphTargetStandard::Clamp(float weight) const { return std::clamp(weight, m_rangeMin, std::max(m_rangeMin, m_rangeMax)); }

void PMorphTargetStandard::BlendRotation(const MorphTransformation& tr, const Quaternion& neutral, float t, Quaternion& current) {
  // A quaternion and its negative are the same rotation. Picking the sign nearer to the neutral
  // makes the blend take the shorter arc.
  const Quaternion target = neutral.Dot(tr.rotation) < 0.0f ? -tr.rotation : tr.rotation;
  const Quaternion blended = (neutral * (1.0f - t) + target * t).Normalized();
  const float sq = neutral.SquareLength();
  // Dividing the conjugate by the squared length gives a true inverse even when the neutral is not
  // of unit length; a zero quaternion would divide by zero and gets the default one instead.
  const Quaternion inverse = sq > 0.0f ? neutral.Conjugate() * (1.0f / sq) : Quaternion();
  // Only the turn from neutral to blended is added, so rotation already in current is kept. If
  // current equals neutral the result is blended; at t = 0 the direction of current does not
  // change.
  current = (current * (inverse * blended)).Normalized();
}

// Adds to the local transforms in place, so they must already hold the pose, and several targets
// can be applied one after another. Positions scale with the clamped weight itself, rotations with
// its normalized form.
void PMorphTargetStandard::Apply(ActorInstance* instance, float weight) {
  const float w = Clamp(weight);
  const float t = CalcNormalizedWeight(w);
  const uint32_t numNodes = instance->GetActor()->GetNumNodes();
  Transform* locals = instance->GetTransformData().GetLocalTransforms();
  const Transform* neutral = instance->GetTransformData().GetBindTransforms();
  for (const MorphTransformation& tr : m_transformations) {
    // Stored indices may exceed the node count of this instance's actor; such records are skipped
    // so that neither transform array is read past its end.
    if (tr.nodeIndex >= numNodes) {
      continue;
    }
    Transform& local = locals[tr.nodeIndex];
    local.position += tr.position * w;
    BlendRotation(tr, neutral[tr.nodeIndex].rotation, t, local.rotation);
  }
}

// The single-node form of Apply, working on values the caller holds. Only the first record for the
// node counts, and without one the values stay untouched.
void PMorphTargetStandard::ApplyTransformation(ActorInstance* instance, uint32_t nodeIndex, Vector3& position,
                                               Quaternion& rotation, Vector3& scale, float weight) {
  for (const MorphTransformation& tr : m_transformations) {
    if (tr.nodeIndex != nodeIndex) {
      continue;
    }
    const float w = Clamp(weight);
    const float t = CalcNormalizedWeight(w);
    position += tr.position * w;
    scale += tr.scale * w;
    // Without an instance, or with an index outside its actor, there is no bind rotation to
    // measure from, so the default quaternion serves as neutral.
    const Quaternion neutral =
        instance && nodeIndex < instance->GetActor()->GetNumNodes() ? instance->GetTransformData().GetBindTransforms()[nodeIndex].rotation : Quaternion();
    BlendRotation(tr, neutral, t, rotation);
    return;
  }
}

bool PMorphTargetStandard::InitFromPose(bool captureTransforms, bool captureMeshDeforms, Actor* neutralActor, Actor* targetActor,
                                        bool deleteTargetActor) {
  // On this early return the target actor is not deleted, even if deleteTargetActor is set.
  if (!neutralActor || !targetActor) {
    return false;
  }
  if (captureMeshDeforms) {
    CaptureMeshDeforms(neutralActor, targetActor);
  }
  if (captureTransforms) {
    CaptureTransforms(neutralActor, targetActor);
  }
  // Must come after both captures, which read the target actor. What they store are plain values
  // and neutral indices, so nothing refers to it afterwards.
  if (deleteTargetActor) {
    delete targetActor;
  }
  return true;
}

namespace {

// The first node with the name id wins. The captures call this once per target node, so their cost
// grows with the product of both node counts.
Node* FindNamesake(const Actor* actor, int32_t nameId) {
  for (uint32_t i = 0; i < actor->GetNumNodes(); ++i) {
    if (actor->GetNode(i)->GetNameId() == nameId) {
      return actor->GetNode(i);
    }
  }
  return nullptr;
}

// A mesh's original data of the layers a morph compares; null where a layer is missing or short.
struct MeshView {
  uint32_t numVertices = 0;
  uint32_t numOrg = 0;
  const Vector3* positions = nullptr;
  const Vector3* normals = nullptr;
  const float* tangents = nullptr;  // four floats a vertex
  std::vector<std::vector<uint32_t>> vertsOfOrg;
  std::vector<uint32_t> orgOf;      // the original vertex of each vertex, or numOrg when out of range
  std::vector<uint32_t> slotInOrg;  // the place of each vertex in its original vertex's list

  explicit MeshView(Mesh* mesh) : numVertices(mesh->GetNumVertices()), numOrg(mesh->GetNumOrgVertices()) {
    // The length check lets the other code index a layer with any vertex below numVertices without
    // testing again.
    const auto layer = [&](uint32_t type) -> void* {
      VertexAttributeLayer* l = mesh->FindVertexAttributeLayer(type);
      return l && l->GetNumAttributes() >= numVertices ? l->GetOriginalData() : nullptr;
    };
    positions = static_cast<const Vector3*>(layer(VertexAttributeLayerAbstractData::TYPE_POSITIONS));
    normals = static_cast<const Vector3*>(layer(VertexAttributeLayerAbstractData::TYPE_NORMALS));
    tangents = static_cast<const float*>(layer(VertexAttributeLayerAbstractData::TYPE_TANGENTS));
    const uint32_t* org = static_cast<const uint32_t*>(layer(VertexAttributeLayerAbstractData::TYPE_ORGVTXNUMBERS));
    vertsOfOrg.resize(numOrg);
    // numOrg is one past the last valid original vertex and marks "none". Without the original
    // vertex layer all vertices keep it and none will count as moving.
    orgOf.assign(numVertices, numOrg);
    slotInOrg.assign(numVertices, 0);
    if (org) {
      for (uint32_t v = 0; v < numVertices; ++v) {
        if (org[v] < numOrg) {
          orgOf[v] = org[v];
          // The slot is the list's size before the push. Original numbers 0, 1, 0 give the lists
          // {0, 2} and {1}, and the slots 0, 0, 1.
          slotInOrg[v] = static_cast<uint32_t>(vertsOfOrg[org[v]].size());
          vertsOfOrg[org[v]].push_back(v);
        }
      }
    }
  }
  // Tangents are optional. Extend reads positions unchecked, so this has to hold before it is
  // called.
  bool Usable() const { return positions && normals; }
  void Extend(Vector3& lo, Vector3& hi) const {
    for (uint32_t v = 0; v < numVertices; ++v) {
      for (int c = 0; c < 3; ++c) {
        lo[c] = std::min(lo[c], positions[v][c]);
        hi[c] = std::max(hi[c], positions[v][c]);
      }
    }
  }
};

// Lengths up to about 0.001 (squared 1e-6) count as zero.
float LengthOrZero(const Vector3& v) {
  const float sq = v.SquareLength();
  return sq <= 1e-6f ? 0.0f : std::sqrt(sq);
}

// Truncated into 0..hi; a value that is not a number gives 0 (meshes come from files).
float ClampToRange(float v, float hi) { return v > 0.0f ? (v < hi ? v : hi) : 0.0f; }

// Maps -1, 0 and 1 to 0, 127 and 254. Differences of unit normals can reach 2 in size, and those
// outside the range saturate at 0 or 255.
uint8_t EncodeByte(float offset) { return static_cast<uint8_t>(ClampToRange((offset + 1.0f) * 127.0f, 255.0f)); }

}  // namespace

// Handles level of detail 0 only and adds at most one DeformData per target node. A pair that
// cannot be compared is skipped and the others go on.
void PMorphTargetStandard::CaptureMeshDeforms(Actor* neutralActor, Actor* targetActor) {
  for (uint32_t ti = 0; ti < targetActor->GetNumNodes(); ++ti) {
    Node* targetNode = targetActor->GetNode(ti);
    Node* node = FindNamesake(neutralActor, targetNode->GetNameId());
    if (!node || !node->HasMeshAt(0) || !targetNode->HasMeshAt(0)) {
      continue;
    }
    Mesh* mesh = node->GetLOD(0).mesh.Get<Mesh>();
    Mesh* targetMesh = targetNode->GetLOD(0).mesh.Get<Mesh>();
    // Original vertex numbers are the only link between the two meshes, so their counts must
    // agree. Differing plain vertex counts just bring a warning, since the lists per original
    // vertex absorb them.
    if (mesh->GetNumOrgVertices() != targetMesh->GetNumOrgVertices()) {
      MCore::LogError(
          "AnimKit::PMorphTargetStandard::InitFromPose() - Number of original vertices from base mesh (%d org verts) differs "
          "from morph target num org vertices (%d verts)",
          static_cast<int>(mesh->GetNumOrgVertices()), static_cast<int>(targetMesh->GetNumOrgVertices()));
      continue;
    }
    const bool sameCounts = mesh->GetNumVertices() == targetMesh->GetNumVertices();
    if (!sameCounts) {
      MCore::LogWarning(
          "AnimKit::PMorphTargetStandard::InitFromPose() - Number of vertices of base mesh (%d verts) is different from the "
          "number of morph target vertices (%d verts). This can lead to some visual shading errors.",
          static_cast<int>(mesh->GetNumVertices()), static_cast<int>(targetMesh->GetNumVertices()));
    }
    const MeshView base(mesh);
    const MeshView target(targetMesh);
    if (!base.Usable() || !target.Usable()) {
      continue;
    }
    // The box starts inside out so that the first vertex sets both corners.
    Vector3 lo(3.4e38f, 3.4e38f, 3.4e38f);
    Vector3 hi(-3.4e38f, -3.4e38f, -3.4e38f);
    base.Extend(lo, hi);
    target.Extend(lo, hi);
    // A vertex must move more than 0.25% of half the diagonal of the box around both meshes. A
    // diagonal of 2 gives 0.0025.
    const float threshold = std::max(0.0025f * LengthOrZero(hi - lo) * 0.5f, 1e-6f);

    // The target vertex of every moving neutral vertex: the first of its original vertex there.
    std::vector<uint32_t> moving;
    std::vector<uint32_t> targetOf;
    float minValue = 3.4e38f;
    float maxValue = -3.4e38f;
    for (uint32_t v = 0; v < base.numVertices; ++v) {
      const uint32_t org = base.orgOf[v];
      if (org >= base.numOrg || target.vertsOfOrg[org].empty()) {
        continue;
      }
      // All copies of an original vertex head for the same target position, so copies that start
      // together stay together.
      const uint32_t tv = target.vertsOfOrg[org][0];
      const Vector3 delta = target.positions[tv] - base.positions[v];
      if (LengthOrZero(delta) <= threshold) {
        continue;
      }
      moving.push_back(v);
      // Normals and tangents from the target vertex in the same place of the list; the first one when
      // the lists differ in length.
      const auto& tlist = target.vertsOfOrg[org];
      // With base list {4, 9} and target list {6, 7}, vertex 9 has slot 1 and takes its normal
      // from 7. With target list {6} it takes 6.
      targetOf.push_back(tlist.size() == base.vertsOfOrg[org].size() ? tlist[base.slotInOrg[v]] : tv);
      for (int c = 0; c < 3; ++c) {
        minValue = std::min(minValue, delta[c]);
        maxValue = std::max(maxValue, delta[c]);
      }
    }
    if (moving.empty()) {
      continue;
    }
    // A narrow range is widened towards -1 and 1: -0.2 to 0.3 becomes -1 to 1, while 0.1 to 0.3
    // becomes 0.1 to 1. The bounds only move outwards, so each delta still fits.
    if (maxValue - minValue < 1.0f) {
      if (minValue > -1.0f && minValue < 0.0f) minValue = -1.0f;
      if (maxValue > 0.0f && maxValue < 1.0f) maxValue = 1.0f;
    }
    DeformData* data = DeformData::Create(static_cast<uint32_t>(node->GetNodeIndex()), static_cast<uint32_t>(moving.size()));
    data->minValue = minValue;
    data->maxValue = maxValue;
    const float range = maxValue - minValue;
    // If all components are equal the range can be zero. The factor 0 then stores 0, which decodes
    // to minValue, the exact offset.
    const float factor = range > 0.0f && std::isfinite(range) ? 65535.0f / range : 0.0f;
    const bool tangents = base.tangents && target.tangents;
    for (size_t i = 0; i < moving.size(); ++i) {
      const uint32_t v = moving[i];
      const uint32_t tv = targetOf[i];
      VertexDelta& d = data->deltas[static_cast<uint32_t>(i)];
      d.vertexNumber = v;
      // Uses the first target vertex again rather than tv, because minValue and maxValue were
      // measured with that one.
      const Vector3 delta = target.positions[target.vertsOfOrg[base.orgOf[v]][0]] - base.positions[v];
      const Vector3 normal = target.normals[tv] - base.normals[v];
      for (int c = 0; c < 3; ++c) {
        // With a range of -1 to 1, an offset of 0.5 gives 1.5 * 32767.5, stored as 49151 and
        // decoded to about 0.49999.
        d.position[c] = static_cast<uint16_t>(ClampToRange((delta[c] - minValue) * factor, 65535.0f));
        d.normal[c] = EncodeByte(normal[c]);
        // The stride is four floats, but the fourth is not compared. 127 is what EncodeByte gives
        // for no difference.
        d.tangent[c] = tangents ? EncodeByte(target.tangents[4 * tv + c] - base.tangents[4 * v + c]) : 127;
      }
    }
    // Read before the Add, so it is the index the new data will get.
    const uint32_t dataIndex = m_deformDatas.GetLength();
    m_deformDatas.Add(data);
    Node::LODSlot& slot = node->GetLOD(0);
    if (slot.meshDeformerStack.IsEmpty()) {
      slot.meshDeformerStack.Set(new MeshDeformerStack(mesh));
    }
    MeshDeformerStack* stack = slot.meshDeformerStack.Get<MeshDeformerStack>();
    // One deformer per stack serves all morph targets of the mesh, each adding its own entry. A
    // new one goes in at the front so that it runs ahead of the skinning.
    MorphMeshDeformer* deformer = static_cast<MorphMeshDeformer*>(stack->FindDeformerByType(MorphMeshDeformer::TYPE_ID, 0));
    if (!deformer) {
      deformer = MorphMeshDeformer::Create(mesh);
      stack->InsertDeformer(0, deformer);
    }
    deformer->AddEntry(this, dataIndex);
  }
}

void PMorphTargetStandard::CaptureTransforms(Actor* neutralActor, Actor* targetActor) {
  const Transform* neutralPose = neutralActor->GetBindPose();
  const Transform* targetPose = targetActor->GetBindPose();
  for (uint32_t ti = 0; ti < targetActor->GetNumNodes(); ++ti) {
    const Node* node = FindNamesake(neutralActor, targetActor->GetNode(ti)->GetNameId());
    if (!node) {
      continue;
    }
    // The two actors may order their nodes differently, so each pose is read with its own actor's
    // index.
    const Transform& n = neutralPose[node->GetNodeIndex()];
    const Transform& t = targetPose[ti];
    Vector3 axisN, axisT;
    float angleN = 0.0f, angleT = 0.0f;
    n.rotation.ToAxisAngle(axisN, angleN);
    t.rotation.ToAxisAngle(axisT, angleT);
    const bool sameRotation = std::fabs(angleN - angleT) <= 1e-6f && std::fabs(axisN.x - axisT.x) <= 1e-6f &&
                              std::fabs(axisN.y - axisT.y) <= 1e-6f && std::fabs(axisN.z - axisT.z) <= 1e-6f;
    // A node is left out only if both its position and its rotation are unchanged within the
    // tolerance.
    if ((t.position - n.position).SquareLength() <= 1e-6f && sameRotation) {
      continue;
    }
    MorphTransformation tr;
    // The rotation is stored whole, as BlendRotation expects, while the position is a difference.
    // The zero scale makes captured records add nothing to a scale.
    tr.rotation = t.rotation;
    tr.position = t.position - n.position;
    tr.scale = Vector3(0.0f, 0.0f, 0.0f);
    tr.nodeIndex = static_cast<uint32_t>(node->GetNodeIndex());
    m_transformations.Add(tr);
  }
}

}  // namespace AnimKit
