#include "animation/actor/Node.h"

#include "animation/actor/Actor.h"
#include "animation/mcore/Core.h"

namespace AnimKit {

NodeEntry::NodeEntry(const char* name, uint16_t a, uint16_t b)
    : nameId(MCore::GenerateStringId(name ? name : "")), valueA(a), valueB(b) {}

int32_t NodeEntry::SetName(const char* name) {
  nameId = MCore::GenerateStringId(name ? name : "");
  return nameId;
}

const char* NodeEntry::GetName() const { return MCore::GetStringById(nameId); }

NodeBase::NodeBase(const char* name) : m_entries(1), m_nameId(MCore::GenerateStringId(name)) {}

NodeBase::~NodeBase() { m_entries.Clear(true); }

void NodeBase::ClearEntries() { m_entries.Clear(true); }

void NodeBase::ReserveEntries(uint32_t count) {
  if (m_entries.GetMaxLength() < count) {
    m_entries.Reserve(count);
  }
}

void NodeBase::SetEntry(uint32_t index, const NodeEntry& entry) { m_entries[index] = entry; }

void NodeBase::AddEntry(const NodeEntry& entry) {
  // One spare place when the storage has to grow.
  if (m_entries.GetLength() + 1 > m_entries.GetMaxLength()) {
    m_entries.Reserve(m_entries.GetLength() + 2);
  }
  m_entries.Add(entry);
}

void NodeBase::SetName(const char* name) { m_nameId = MCore::GenerateStringId(name); }

const char* NodeBase::GetName() const { return MCore::GetStringById(m_nameId); }

// ---------------------------------------------------------------------------------------------

Node::Node(const char* name, Actor* actor) : NodeBase(name), m_actor(actor), m_lods(400), m_attributes(400), m_children(400) {
  m_lods.Reserve(4);
  m_lods.Resize(1);
}

Node::~Node() {
  RemoveAllNodeAttributes();
  m_lods.Clear(true);
  m_attributes.Free();
  m_children.Free();
}

Node* Node::GetParentNode() const {
  if (m_parentIndex < 0 || !m_actor) {
    return nullptr;
  }
  return m_actor->GetNode(static_cast<uint32_t>(m_parentIndex));
}

Node* Node::FindRoot() {
  Node* n = this;
  while (Node* p = n->GetParentNode()) {
    n = p;
  }
  return n;
}

uint32_t Node::GetNumChildNodesRecursive() const {
  uint32_t count = 0;
  for (uint32_t c : m_children) {
    ++count;
    if (m_actor) {
      count += m_actor->GetNode(c)->GetNumChildNodesRecursive();
    }
  }
  return count;
}

void Node::RecursiveCollectParents(MCore::Array<uint32_t>& out, bool clearFirst) const {
  if (clearFirst) {
    out.Clear(false);
  }
  for (Node* p = GetParentNode(); p; p = p->GetParentNode()) {
    const uint32_t index = static_cast<uint32_t>(p->GetNodeIndex());
    if (!out.Contains(index)) {
      out.Add(index);
    }
  }
}

uint32_t Node::AddLODLevel(bool copyFromPrevious) {
  const uint32_t index = m_lods.GetLength();
  m_lods.Resize(index + 1);
  if (copyFromPrevious && index > 0) {
    m_lods[index] = m_lods[index - 1];
  }
  return index;
}

void Node::InsertLODLevel(uint32_t index) { m_lods.Insert(index, LODSlot()); }

void Node::RemoveLODLevel(uint32_t index) {
  m_lods[index].Clear();
  m_lods.Remove(index);
}

void Node::SetNumLODLevels(uint32_t count) {
  m_lods.Resize(count);
  for (LODSlot& slot : m_lods) {
    slot.Clear();
  }
}

bool Node::HasMesh() const {
  return !m_lods.IsEmpty() && (!m_lods[0].mesh.IsEmpty() || !m_lods[0].collisionMesh.IsEmpty());
}

void Node::RemoveMesh(uint32_t lod) {
  m_lods[lod].mesh.Release();
  m_lods[lod].meshDeformerStack.Release();
}

void Node::RemoveCollisionMesh(uint32_t lod) {
  m_lods[lod].collisionMesh.Release();
  m_lods[lod].collisionMeshDeformerStack.Release();
}

void Node::RemoveMeshes() {
  for (uint32_t i = 0; i < m_lods.GetLength(); ++i) {
    RemoveMesh(i);
  }
}

void Node::RemoveCollisionMeshes() {
  for (uint32_t i = 0; i < m_lods.GetLength(); ++i) {
    RemoveCollisionMesh(i);
  }
}

void Node::RemoveAllNodeAttributes() {
  while (!m_attributes.IsEmpty()) {
    delete m_attributes.GetLast();
    m_attributes.RemoveLast();
  }
}

bool Node::RemoveNodeAttributeOfType(uint32_t type, uint32_t occurrence) {
  uint32_t seen = 0;
  for (uint32_t i = 0; i < m_attributes.GetLength(); ++i) {
    if (m_attributes[i]->GetType() == type && seen++ == occurrence) {
      m_attributes.Remove(i);
      return true;
    }
  }
  return false;
}

uint32_t Node::RemoveNodeAttributesOfType(uint32_t type) {
  uint32_t removed = 0;
  while (RemoveNodeAttributeOfType(type, 0)) {
    ++removed;
  }
  return removed;
}

Node* Node::Clone(Actor* actor, uint32_t flags) const {
  Node* n = new Node(nullptr, actor);
  n->m_nameId = m_nameId;
  n->m_nodeIndex = m_nodeIndex;
  n->m_parentIndex = m_parentIndex;
  n->m_skeletalLODMask = m_skeletalLODMask;
  n->m_value = m_value;
  n->m_children.CopyFrom(m_children);
  n->m_importanceFactor = m_importanceFactor;
  n->m_flags = m_flags;
  n->m_matrix = m_matrix;
  n->m_box = m_box;
  if (flags & 1) {
    for (NodeAttribute* a : m_attributes) {
      n->m_attributes.Add(a->Clone());
    }
  }
  // Meshes are shared here; copying them (flags 8 and 16) and their stacks belongs to the mesh code,
  // which fills the copies in after the clone. A shared mesh gets no deformer stack.
  n->m_lods.Resize(m_lods.GetLength());
  for (uint32_t i = 0; i < m_lods.GetLength(); ++i) {
    n->m_lods[i].mesh = m_lods[i].mesh;
    n->m_lods[i].collisionMesh = m_lods[i].collisionMesh;
  }
  return n;
}

}  // namespace AnimKit
