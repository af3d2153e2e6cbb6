#pragma once
// The deformers that change a mesh's vertices every frame, in the order they compose, and the stack
// that restores the mesh from its originals before the first enabled one runs.
#include <cstdint>

#include "animation/mcore/Array.h"

namespace AnimKit {

class Actor;
class ActorInstance;
class Mesh;
class Node;

class MeshDeformer {
 public:
  explicit MeshDeformer(Mesh* mesh) : m_mesh(mesh) {}
  virtual ~MeshDeformer() = default;
  MeshDeformer(const MeshDeformer&) = delete;
  MeshDeformer& operator=(const MeshDeformer&) = delete;

  virtual void Update(ActorInstance* actorInstance, Node* node, float timeDelta) = 0;
  virtual void Reinitialize(Actor*, Node*, uint32_t) {}
  virtual MeshDeformer* Clone(Mesh* newMesh, Actor* actor) const = 0;
  // 1 linear skinning, 2 morph, 3 dual-quaternion skinning.
  virtual uint32_t GetType() const = 0;
  virtual uint32_t GetSubType() const = 0;

  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  Mesh* GetMesh() const { return m_mesh; }

 protected:
  Mesh* m_mesh;
  bool m_enabled = true;
};

class MeshDeformerStack {
 public:
  MCORE_MEMORYOBJECTCATEGORY(203)

  explicit MeshDeformerStack(Mesh* mesh) : m_deformers(203), m_mesh(mesh) {}
  ~MeshDeformerStack() { RemoveAllDeformers(); }
  MeshDeformerStack(const MeshDeformerStack&) = delete;
  MeshDeformerStack& operator=(const MeshDeformerStack&) = delete;

  // The enabled deformers in order, the mesh restored before the first; untouched when none is.
  void Update(ActorInstance* actorInstance, Node* node, float timeDelta);
  // Every deformer, enabled or not.
  void ReinitializeDeformers(Actor* actor, Node* node, uint32_t lodLevel);

  Mesh* GetMesh() const { return m_mesh; }
  uint32_t GetNumDeformers() const { return m_deformers.GetLength(); }
  MeshDeformer* GetDeformer(uint32_t i) const { return m_deformers[i]; }
  // The stack owns its deformers.
  void AddDeformer(MeshDeformer* deformer) { m_deformers.Add(deformer); }
  void InsertDeformer(uint32_t position, MeshDeformer* deformer) { m_deformers.Insert(position, deformer); }
  // Takes it out without deleting it.
  bool RemoveDeformer(MeshDeformer* deformer) { return m_deformers.RemoveValue(deformer); }
  uint32_t RemoveDeformersByType(uint32_t type);
  void RemoveAllDeformers();
  uint32_t EnableAllDeformersByType(uint32_t type, bool enabled);
  bool CheckIfHasDeformerOfType(uint32_t type) const { return FindDeformerByType(type, 0) != nullptr; }
  MeshDeformer* FindDeformerByType(uint32_t type, uint32_t occurrence) const;
  MeshDeformerStack* Clone(Mesh* newMesh, Actor* actor) const;

 private:
  MCore::Array<MeshDeformer*> m_deformers;
  Mesh* m_mesh;
};

}  // namespace AnimKit
