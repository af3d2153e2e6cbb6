/*
 * Skins a mesh on the CPU, either by blending bone matrices or by blending dual quaternions.
 * Reinitialize must run first: it builds the deformer's bone table and writes each influence's
 * index into that table back to the mesh's skinning layer. Update then refreshes the bone
 * transforms from the actor instance's pose and overwrites positions, normals and tangents in
 * place. Because the input is the mesh's current data, it has to be restored before each frame's
 * first deformer, or the deformation would pile up.
 */
#include "animation/mesh/SkinDeformers.h"

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/VertexAttributeLayer.h"

namespace AnimKit {
namespace {

// Marks an influence whose node the actor does not have; Update skips it because the number lies
// past the end of the bone table.
constexpr uint16_t kNoBone = 0xFFFF;

// The layers skinning reads and writes; null members when the mesh lacks one.
struct SkinTarget {
  SkinningInfoVertexAttributeLayer* skin = nullptr;
  MCore::Vector3* positions = nullptr;
  MCore::Vector3* normals = nullptr;
  float* tangents = nullptr;  // four floats per vertex
  const uint32_t* orgNumbers = nullptr;
  uint32_t numVertices = 0;

  explicit SkinTarget(Mesh* mesh) {
    if (!mesh) {
      return;
    }
    skin = mesh->GetSkinningLayer();
    VertexAttributeLayer* p = mesh->FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_POSITIONS);
    VertexAttributeLayer* n = mesh->FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_NORMALS);
    VertexAttributeLayer* t = mesh->FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_TANGENTS);
    VertexAttributeLayer* o = mesh->FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_ORGVTXNUMBERS);
    // IsValid looks at skin alone, so clearing it marks the whole target unusable when a required
    // layer is missing. Tangents are optional.
    if (!skin || !p || !n || !o) {
      skin = nullptr;
      return;
    }
    numVertices = mesh->GetNumVertices();
    // The shortest required layer sets the count, so the vertex loops need no further bounds
    // checks: 100 mesh vertices with 96 normals give 96.
    for (VertexAttributeLayer* l : {p, n, o}) {
      numVertices = l->GetNumAttributes() < numVertices ? l->GetNumAttributes() : numVertices;
    }
    positions = static_cast<MCore::Vector3*>(p->GetData());
    normals = static_cast<MCore::Vector3*>(n->GetData());
    // A tangent layer too short for that count is treated as absent rather than partly skinned.
    tangents = t && t->GetNumAttributes() >= numVertices ? static_cast<float*>(t->GetData()) : nullptr;
    orgNumbers = static_cast<const uint32_t*>(o->GetData());
  }
  bool IsValid() const { return skin != nullptr; }
  // The skinning row of a vertex, or -1 beyond the layer.
  int64_t RowOf(uint32_t v) const { return orgNumbers[v] < skin->GetNumAttributes() ? static_cast<int64_t>(orgNumbers[v]) : -1; }
};

// Numbers the bones of a skinning layer in order of first appearance; 'add' appends a new one.
template <typename AddBone, typename FindBone>
void NumberBones(Mesh* mesh, const Actor* actor, AddBone add, FindBone find) {
  // Influences on nodes 7, 3, 7, 9 yield the table 7, 3, 9 and the bone numbers 0, 1, 0, 2. The
  // numbers live in the mesh's layer, so they are valid only with a table built in this same
  // order.
  SkinningInfoVertexAttributeLayer* skin = mesh ? mesh->GetSkinningLayer() : nullptr;
  if (!skin) {
    return;
  }
  for (uint32_t o = 0; o < skin->GetNumAttributes(); ++o) {
    for (uint32_t i = 0; i < skin->GetNumInfluences(o); ++i) {
      SkinInfluence& s = skin->GetInfluence(o, i);
      // Without an actor there is no node range to check against, and each node gets a bone.
      if (actor && s.nodeNr >= actor->GetNumNodes()) {
        s.boneNr = kNoBone;
        continue;
      }
      int32_t bone = find(s.nodeNr);
      if (bone < 0) {
        bone = add(s.nodeNr);
      }
      s.boneNr = static_cast<uint16_t>(bone);
    }
  }
}

// inverse bind pose x current global x inverse of the mesh node's global.
MCore::Matrix SkinningMatrix(ActorInstance* instance, uint32_t node, const MCore::Matrix& toNodeSpace) {
  // Read left to right: a bind pose point goes into the bone's space, out to global space with the
  // current pose, then into the mesh node's space, where the vertices are stored.
  const MCore::Matrix& invBind = instance->GetTransformData().GetInvBindPoseMatrices()[node];
  return invBind * instance->GetGlobalMatrix(node) * toNodeSpace;
}

}  // namespace

SoftSkinManager* GetSoftSkinManager() {
  const AnimKitManager* kit = GetAnimKitManager();
  return kit ? kit->GetSoftSkinManager() : nullptr;
}

// --- Linear ------------------------------------------------------------------------------------

void SoftSkinDeformer::Reinitialize(Actor* actor, Node*, uint32_t) {
  m_bones.Clear(false);
  m_boneMatrices.Clear(false);
  NumberBones(
      m_mesh, actor,
      [&](uint16_t nodeNr) {
        // Both arrays grow together, since a bone number indexes the node and its matrix alike.
        m_bones.Add(nodeNr);
        m_boneMatrices.Add(MCore::Matrix());
        return static_cast<int32_t>(m_bones.GetLength() - 1);
      },
      [&](uint16_t nodeNr) { return m_bones.Find(nodeNr); });
}

void SoftSkinDeformer::Update(ActorInstance* actorInstance, Node* node, float) {
  SkinTarget target(m_mesh);
  const uint32_t numNodes = actorInstance->GetActor()->GetNumNodes();
  if (!target.IsValid()) {
    return;
  }
  const MCore::Matrix toNodeSpace = actorInstance->GetGlobalMatrix(static_cast<uint32_t>(node->GetNodeIndex())).Inversed();
  const uint32_t numBones = m_bones.GetLength();
  for (uint32_t b = 0; b < numBones; ++b) {
    // The instance's actor may have fewer nodes than the table expects. Such a bone gets a
    // placeholder matrix, which the vertex loop never uses because it repeats the test.
    m_boneMatrices[b] = m_bones[b] < numNodes ? SkinningMatrix(actorInstance, m_bones[b], toNodeSpace) : MCore::Matrix();
  }
  for (uint32_t v = 0; v < target.numVertices; ++v) {
    const int64_t row = target.RowOf(v);
    if (row < 0) {
      continue;
    }
    // Every influence must transform the unskinned values, so they are read once here and the sums
    // are written back only after the loop.
    const MCore::Vector3 p = target.positions[v];
    const MCore::Vector3 n = target.normals[v];
    MCore::Vector3 position;
    MCore::Vector3 normal;
    MCore::Vector3 tangent;
    const MCore::Vector3 t = target.tangents ? MCore::Vector3(target.tangents[4 * v], target.tangents[4 * v + 1], target.tangents[4 * v + 2])
                                             : MCore::Vector3();
    const uint32_t o = static_cast<uint32_t>(row);
    for (uint32_t i = 0; i < target.skin->GetNumInfluences(o); ++i) {
      const SkinInfluence& s = target.skin->GetInfluence(o, i);
      if (s.boneNr >= numBones || m_bones[s.boneNr] >= numNodes) {
        continue;
      }
      const MCore::Matrix& m = m_boneMatrices[s.boneNr];
      // Weights are used as stored and are expected to add up to 1: x of 2 and 6 under weights
      // 0.75 and 0.25 gives 1.5 + 1.5 = 3.
      position += m.TransformPoint(p) * s.weight;
      normal += m.TransformVector(n) * s.weight;
      tangent += m.TransformVector(t) * s.weight;
    }
    target.positions[v] = position;
    target.normals[v] = normal;
    // The fourth float of each tangent is left as it was.
    if (target.tangents) {
      target.tangents[4 * v] = tangent.x;
      target.tangents[4 * v + 1] = tangent.y;
      target.tangents[4 * v + 2] = tangent.z;
    }
  }
}

MeshDeformer* SoftSkinDeformer::Clone(Mesh* newMesh, Actor*) const {
  SoftSkinDeformer* copy = new SoftSkinDeformer(newMesh);
  // The bone numbers are in the skinning layer, so the copied table fits only if newMesh's layer
  // carries the same numbers; otherwise the copy needs Reinitialize.
  copy->m_bones = m_bones;
  copy->m_boneMatrices = m_boneMatrices;
  copy->m_enabled = m_enabled;
  return copy;
}

// --- Dual quaternion ---------------------------------------------------------------------------

void DualQuatSkinDeformer::Reinitialize(Actor* actor, Node*, uint32_t) {
  m_bones.Clear(false);
  NumberBones(
      m_mesh, actor,
      [&](uint16_t nodeNr) {
        SkinBone bone;
        bone.nodeNr = nodeNr;
        m_bones.Add(bone);
        return static_cast<int32_t>(m_bones.GetLength() - 1);
      },
      [&](uint16_t nodeNr) {
        for (uint32_t b = 0; b < m_bones.GetLength(); ++b) {
          if (m_bones[b].nodeNr == nodeNr) {
            return static_cast<int32_t>(b);
          }
        }
        return -1;
      });
}

void DualQuatSkinDeformer::Update(ActorInstance* actorInstance, Node* node, float) {
  SkinTarget target(m_mesh);
  const uint32_t numNodes = actorInstance->GetActor()->GetNumNodes();
  if (!target.IsValid()) {
    return;
  }
  const uint32_t nodeIndex = static_cast<uint32_t>(node->GetNodeIndex());
  const MCore::Matrix toNodeSpace = actorInstance->GetGlobalMatrix(nodeIndex).Inversed();
  const MCore::Vector3 s = actorInstance->GetNodeScales()[nodeIndex];
  MCore::Matrix scale;
  // Reciprocal of the mesh node's scale per axis, so 2 becomes 0.5; a zero axis keeps 1 to avoid
  // dividing by zero.
  scale.m[0][0] = s.x != 0.0f ? 1.0f / s.x : 1.0f;
  scale.m[1][1] = s.y != 0.0f ? 1.0f / s.y : 1.0f;
  scale.m[2][2] = s.z != 0.0f ? 1.0f / s.z : 1.0f;
  const uint32_t numBones = m_bones.GetLength();
  for (SkinBone& bone : m_bones) {
    if (bone.nodeNr >= numNodes) {
      continue;
    }
    MCore::Matrix m = SkinningMatrix(actorInstance, bone.nodeNr, toNodeSpace);
    // A unit dual quaternion holds only rotation and translation, so the rows are brought to
    // length 1 before the rotation is extracted. Scale is applied separately, through scaleMatrix.
    for (int r = 0; r < 3; ++r) {
      m.SetRow(r, m.GetRow(r).Normalized());
    }
    bone.real = m.GetRotation();
    const MCore::Vector3 t = m.GetTranslation();
    // The dual part is half the translation, as a pure quaternion, times the rotation; the vertex
    // loop reverses this to get the blended translation.
    bone.dual = (MCore::Quaternion(t.x, t.y, t.z, 0.0f) * bone.real) * 0.5f;
    bone.scaleMatrix = scale;
  }
  for (uint32_t v = 0; v < target.numVertices; ++v) {
    const int64_t row = target.RowOf(v);
    if (row < 0) {
      continue;
    }
    const uint32_t o = static_cast<uint32_t>(row);
    const auto usable = [&](const SkinInfluence& i) { return i.boneNr < numBones && m_bones[i.boneNr].nodeNr < numNodes; };
    // The first usable influence provides the reference sign for the others.
    int32_t first = -1;
    for (uint32_t i = 0; i < target.skin->GetNumInfluences(o) && first < 0; ++i) {
      first = usable(target.skin->GetInfluence(o, i)) ? static_cast<int32_t>(i) : -1;
    }
    if (first < 0) {
      continue;  // no influence: the vertex stays
    }
    const MCore::Quaternion pivot = m_bones[target.skin->GetInfluence(o, static_cast<uint32_t>(first)).boneNr].real;
    MCore::Quaternion real(0.0f, 0.0f, 0.0f, 0.0f);
    MCore::Quaternion dual(0.0f, 0.0f, 0.0f, 0.0f);
    MCore::Vector3 scaled;
    for (uint32_t i = 0; i < target.skin->GetNumInfluences(o); ++i) {
      const SkinInfluence& inf = target.skin->GetInfluence(o, i);
      if (!usable(inf)) {
        continue;
      }
      SkinBone& bone = m_bones[inf.boneNr];
      // q and -q are the same rotation, but summed with opposite signs they cancel: 0.5q + 0.5(-q)
      // is 0. Negating both parts leaves the bone's transform unchanged, so the flip can stay in
      // the shared table for later vertices.
      if (bone.real.Dot(pivot) < 0.0f) {
        bone.real = -bone.real;
        bone.dual = -bone.dual;
      }
      real += bone.real * inf.weight;
      dual += bone.dual * inf.weight;
      scaled += bone.scaleMatrix.TransformPoint(target.positions[v]) * inf.weight;
    }
    const float length = real.Length();
    // Written as a negation so that a NaN length is skipped too.
    if (!(length > 0.0f)) {
      continue;  // weights of 0: the vertex stays
    }
    real = real * (1.0f / length);
    dual = dual * (1.0f / length);
    // Removes the share of dual along real, as a unit dual quaternion needs the two perpendicular.
    // With real (0, 0, 0, 1) and dual (1, 0, 0, 0.2) the dot is 0.2 and dual becomes (1, 0, 0, 0),
    // a translation of (2, 0, 0).
    dual = dual + real * -real.Dot(dual);
    const MCore::Quaternion translation = (dual * 2.0f) * real.Conjugate();
    target.positions[v] = real.Rotate(scaled) + MCore::Vector3(translation.x, translation.y, translation.z);
    // Normals and tangents are only rotated, so they keep their length.
    target.normals[v] = real.Rotate(target.normals[v]);
    if (target.tangents) {
      float* t = target.tangents + 4 * v;
      const MCore::Vector3 turned = real.Rotate(MCore::Vector3(t[0], t[1], t[2]));
      t[0] = turned.x;
      t[1] = turned.y;
      t[2] = turned.z;
    }
  }
}

MeshDeformer* DualQuatSkinDeformer::Clone(Mesh* newMesh, Actor*) const {
  DualQuatSkinDeformer* copy = Create(newMesh);
  // The copied rotations and translations are recomputed by the next Update; what matters is the
  // node order, which must match the bone numbers in newMesh's skinning layer.
  copy->m_bones = m_bones;
  copy->m_enabled = m_enabled;
  return copy;
}

}  // namespace AnimKit
