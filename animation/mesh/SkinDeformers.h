#pragma once
// The skinning deformers: the linear one (weighted sum of bone matrices) and the dual-quaternion
// one (weighted sum of bone dual quaternions), and the kit's factory of the linear kind. Both move
// the mesh into the space of its node; influences name bones of the deformer's own bone list.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/Matrix.h"
#include "animation/mesh/MeshDeformerStack.h"

namespace AnimKit {

class SoftSkinDeformer : public MeshDeformer {
 public:
  MCORE_MEMORYOBJECTCATEGORY(203)
  enum : uint32_t { TYPE_ID = 1, SUBTYPE_ID = 1 };

  explicit SoftSkinDeformer(Mesh* mesh) : MeshDeformer(mesh), m_boneMatrices(203), m_bones(203) {}

  // Meshes without the skinning, position, normal or original-number layer are left as they are;
  // influences on nodes the instance lacks and vertices beyond the skinning layer are skipped.
  void Update(ActorInstance* actorInstance, Node* node, float timeDelta) override;
  // The bones in order of first appearance; influences on nodes the actor lacks get no bone.
  void Reinitialize(Actor* actor, Node* node, uint32_t lodLevel) override;
  MeshDeformer* Clone(Mesh* newMesh, Actor* actor) const override;
  uint32_t GetType() const override { return TYPE_ID; }
  uint32_t GetSubType() const override { return SUBTYPE_ID; }

  void ReserveLocalBones(uint32_t n) { m_bones.Reserve(n); }
  uint32_t GetNumLocalBones() const { return m_bones.GetLength(); }
  uint32_t GetLocalBone(uint32_t i) const { return m_bones[i]; }
  const MCore::Matrix& GetBoneMatrix(uint32_t i) const { return m_boneMatrices[i]; }

 private:
  MCore::Array<MCore::Matrix> m_boneMatrices;
  MCore::Array<uint32_t> m_bones;
};

class DualQuatSkinDeformer : public MeshDeformer {
 public:
  MCORE_MEMORYOBJECTCATEGORY(203)
  enum : uint32_t { TYPE_ID = 3, SUBTYPE_ID = 2 };

  struct SkinBone {
    uint32_t nodeNr = 0;
    MCore::Quaternion real;
    MCore::Quaternion dual{0.0f, 0.0f, 0.0f, 0.0f};
    MCore::Matrix scaleMatrix;
  };

  static DualQuatSkinDeformer* Create(Mesh* mesh) { return new DualQuatSkinDeformer(mesh); }
  explicit DualQuatSkinDeformer(Mesh* mesh) : MeshDeformer(mesh), m_bones(203) {}

  // As the linear kind; a vertex without influences, or whose weights are all 0, stays where it is.
  void Update(ActorInstance* actorInstance, Node* node, float timeDelta) override;
  void Reinitialize(Actor* actor, Node* node, uint32_t lodLevel) override;
  MeshDeformer* Clone(Mesh* newMesh, Actor* actor) const override;
  uint32_t GetType() const override { return TYPE_ID; }
  uint32_t GetSubType() const override { return SUBTYPE_ID; }

  void ReserveLocalBones(uint32_t n) { m_bones.Reserve(n); }
  uint32_t GetNumLocalBones() const { return m_bones.GetLength(); }
  const SkinBone& GetLocalBone(uint32_t i) const { return m_bones[i]; }

 private:
  MCore::Array<SkinBone> m_bones;
};

// The kit's factory of linear skinning deformers (stateless).
class SoftSkinManager {
 public:
  MCORE_MEMORYOBJECTCATEGORY(203)
  SoftSkinDeformer* CreateDeformer(Mesh* mesh) { return new SoftSkinDeformer(mesh); }
};

SoftSkinManager* GetSoftSkinManager();

}  // namespace AnimKit
