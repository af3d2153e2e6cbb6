#pragma once
// Applies the mesh deforms of an instance's morph weights to one mesh, ahead of its skinning.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mesh/MeshDeformerStack.h"

namespace AnimKit {

class PMorphTarget;

class MorphMeshDeformer : public MeshDeformer {
 public:
  MCORE_MEMORYOBJECTCATEGORY(203)
  enum : uint32_t { TYPE_ID = 2, SUBTYPE_ID = 1 };

  struct Entry {
    PMorphTarget* morphTarget = nullptr;
    uint32_t nameId = 0;  // the target's name id, kept so that a deleted target is never read
    uint32_t deformDataIndex = 0;
    bool lastNearZero = false;
  };

  static MorphMeshDeformer* Create(Mesh* mesh) { return new MorphMeshDeformer(mesh); }

  void Update(ActorInstance* actorInstance, Node* node, float timeDelta) override;
  void Reinitialize(Actor* actor, Node* node, uint32_t lodLevel) override;
  MeshDeformer* Clone(Mesh* newMesh, Actor* actor) const override;
  uint32_t GetType() const override { return TYPE_ID; }
  uint32_t GetSubType() const override { return SUBTYPE_ID; }

  void AddEntry(PMorphTarget* target, uint32_t deformDataIndex);
  uint32_t GetNumEntries() const { return m_entries.GetLength(); }
  const Entry& GetEntry(uint32_t i) const { return m_entries[i]; }

 private:
  explicit MorphMeshDeformer(Mesh* mesh) : MeshDeformer(mesh) {}

  MCore::Array<Entry> m_entries{203};
};

}  // namespace AnimKit
