#pragma once
// A node (bone) of an actor's hierarchy: name, named entries (data slots), index and parent index,
// children, per geometry level of detail four shared handles, node attributes and an oriented box.
#include <cstdint>

#include "animation/kit/SharedObjectHandle.h"
#include "animation/mcore/Array.h"
#include "animation/mcore/Matrix.h"
#include "animation/mcore/OBB.h"
#include "animation/mcore/String.h"

namespace AnimKit {

class Actor;

// One named entry of a node; the actor numbers the entries of all its nodes consecutively.
struct NodeEntry {
  int32_t nameId = -1;
  uint16_t valueA = 0xFFFF;
  uint16_t valueB = 0;
  int32_t number = -1;

  NodeEntry() = default;
  NodeEntry(const char* name, uint16_t a, uint16_t b);
  int32_t SetName(const char* name);
  const char* GetName() const;
};

// Objects hung on a node; the node owns them.
class NodeAttribute {
 public:
  virtual ~NodeAttribute() = default;
  virtual uint32_t GetType() const = 0;
  virtual NodeAttribute* Clone() const = 0;
};

// The abstract base of nodes: the entry list and the name.
class NodeBase {
 public:
  explicit NodeBase(const char* name = nullptr);
  virtual ~NodeBase();
  virtual uint32_t GetType() const = 0;
  virtual const char* GetTypeString() const = 0;
  virtual NodeBase* CreateNew() const = 0;
  // The class test the actor counts node classes by.
  virtual bool IsNodeClass() const { return false; }
  virtual void ClearEntries();
  virtual void ReserveEntries(uint32_t count);
  virtual void SetEntry(uint32_t index, const NodeEntry& entry);
  virtual void AddEntry(const NodeEntry& entry);
  void AddEntry(const char* name, uint16_t valueA, uint16_t valueB) { AddEntry(NodeEntry(name, valueA, valueB)); }

  uint32_t GetNumEntries() const { return m_entries.GetLength(); }
  uint32_t GetEntriesCapacity() const { return m_entries.GetMaxLength(); }
  NodeEntry& GetEntry(uint32_t i) { return m_entries[i]; }
  const NodeEntry& GetEntry(uint32_t i) const { return m_entries[i]; }

  void SetName(const char* name);
  const char* GetName() const;
  int32_t GetNameId() const { return m_nameId; }

 protected:
  MCore::Array<NodeEntry> m_entries;
  int32_t m_nameId = -1;
};

using OrientedBox = MCore::OBB;

class Node : public NodeBase {
 public:
  MCORE_MEMORYOBJECTCATEGORY(400)

  enum { FLAG_INCLUDE_IN_BOUNDS = 1, FLAG_EXCLUDE_FROM_MIRRORING = 2 };

  // The four shared objects of one geometry level of detail.
  struct LODSlot {
    SharedObjectHandle mesh;
    SharedObjectHandle collisionMesh;
    SharedObjectHandle meshDeformerStack;
    SharedObjectHandle collisionMeshDeformerStack;
    void Clear() {
      mesh.Release();
      collisionMesh.Release();
      meshDeformerStack.Release();
      collisionMeshDeformerStack.Release();
    }
  };

  Node() : Node(nullptr, nullptr) {}
  Node(const char* name, Actor* actor);
  ~Node() override;

  uint32_t GetType() const override { return 1; }
  const char* GetTypeString() const override { return "Node"; }
  NodeBase* CreateNew() const override { return new Node(); }
  bool IsNodeClass() const override { return true; }

  int32_t GetNodeIndex() const { return m_nodeIndex; }
  void SetNodeIndex(int32_t index) { m_nodeIndex = index; }
  int32_t GetParentIndex() const { return m_parentIndex; }
  void SetParentIndex(int32_t index) { m_parentIndex = index; }
  bool IsRootNode() const { return m_parentIndex < 0; }
  uint32_t GetSkeletalLODMask() const { return m_skeletalLODMask; }
  // Tells the node's actor, whose instances keep what they worked out from the masks.
  void SetSkeletalLODMask(uint32_t mask);
  bool IsEnabledInSkeletalLOD(uint32_t level) const { return (m_skeletalLODMask >> (level & 31)) & 1u; }
  int32_t GetValue() const { return m_value; }
  void SetValue(int32_t value) { m_value = value; }
  float GetImportanceFactor() const { return m_importanceFactor; }
  void SetImportanceFactor(float f) { m_importanceFactor = f; }
  Actor* GetActor() const { return m_actor; }
  void SetActor(Actor* actor) { m_actor = actor; }
  uint8_t GetFlags() const { return m_flags; }
  void SetFlags(uint8_t flags) { m_flags = flags; }
  bool GetIncludeInBounds() const { return (m_flags & FLAG_INCLUDE_IN_BOUNDS) != 0; }
  const MCore::Matrix& GetMatrix() const { return m_matrix; }
  void SetMatrix(const MCore::Matrix& m) { m_matrix = m; }
  const OrientedBox& GetOBB() const { return m_box; }
  void SetOBB(const OrientedBox& box) { m_box = box; }

  // Children.
  uint32_t GetNumChildNodes() const { return m_children.GetLength(); }
  uint32_t GetChildIndex(uint32_t i) const { return m_children[i]; }
  void AddChild(uint32_t index) { m_children.Add(index); }
  void RemoveChild(uint32_t index) { m_children.RemoveValue(index); }
  Node* GetParentNode() const;
  Node* FindRoot();
  uint32_t GetNumChildNodesRecursive() const;
  uint32_t CountDescendants() const { return GetNumChildNodesRecursive(); }
  void RecursiveCollectParents(MCore::Array<uint32_t>& outIndices, bool clearFirst) const;

  // Levels of detail (slot management only; mesh contents are the mesh code's).
  uint32_t GetNumLODLevels() const { return m_lods.GetLength(); }
  LODSlot& GetLOD(uint32_t lod) { return m_lods[lod]; }
  const LODSlot& GetLOD(uint32_t lod) const { return m_lods[lod]; }
  uint32_t AddLODLevel(bool copyFromPrevious);
  void InsertLODLevel(uint32_t index);
  void RemoveLODLevel(uint32_t index);
  void SetNumLODLevels(uint32_t count);
  bool HasMesh() const;
  bool HasMeshAt(uint32_t lod) const { return lod < m_lods.GetLength() && !m_lods[lod].mesh.IsEmpty(); }
  void RemoveMesh(uint32_t lod);
  void RemoveCollisionMesh(uint32_t lod);
  void RemoveMeshes();
  void RemoveCollisionMeshes();
  void RemoveAllMeshes() { RemoveMeshes(); RemoveCollisionMeshes(); }
  // A (collision) mesh with a stack holding at least one deformer at the level.
  bool HasDeformableMesh(uint32_t lod) const;
  bool HasDeformableCollisionMesh(uint32_t lod) const;
  // A mesh whose stack holds a morph (type 2) or linear skinning (type 1) deformer.
  bool HasMorphDeformer(uint32_t lod) const;
  bool HasSkinningDeformer(uint32_t lod) const;
  // Fits the box to the node's own unskinned mesh at the level (mesh space), or else to the vertices
  // of the actor's skinned meshes that this node influences, under the transform.
  void CalcOBB(uint32_t lod, const MCore::Matrix& transform);

  // Node attributes (owned).
  uint32_t GetNumNodeAttributes() const { return m_attributes.GetLength(); }
  NodeAttribute* GetNodeAttribute(uint32_t i) const { return m_attributes[i]; }
  void AddNodeAttribute(NodeAttribute* attribute) { m_attributes.Add(attribute); }
  void RemoveAllNodeAttributes();
  bool RemoveNodeAttributeOfType(uint32_t type, uint32_t occurrence);
  uint32_t RemoveNodeAttributesOfType(uint32_t type);

  // Clone flags: 1 node attributes, 2 mesh deformer stacks, 4 collision stacks, 8 meshes,
  // 16 collision meshes. A shared mesh keeps its stack slot empty.
  Node* Clone(Actor* actor, uint32_t flags) const;

 private:
  int32_t m_nodeIndex = -1;
  int32_t m_parentIndex = -1;
  uint32_t m_skeletalLODMask = 0xFFFFFFFFu;
  int32_t m_value = -1;
  float m_importanceFactor = 1.0f;
  Actor* m_actor = nullptr;
  MCore::Array<LODSlot> m_lods;
  MCore::Array<NodeAttribute*> m_attributes;
  MCore::Array<uint32_t> m_children;
  MCore::Matrix m_matrix;
  OrientedBox m_box;
  uint8_t m_flags = FLAG_INCLUDE_IN_BOUNDS;
};

}  // namespace AnimKit
