/*
 * Implements the nodes of an actor's hierarchy, with their meshes and deformer stacks per level of
 * detail, their attributes and a bounding box. Parents and children are stored as indices and
 * resolved through the owning actor, so a node without an actor reports no parent and counts its
 * direct children alone. Mesh slots use shared handles, while attributes are raw pointers, and
 * those still in the list are deleted with the node. Clone copies a node for a given actor, with
 * flag bits that decide what is shared and what is duplicated.
 */
#include "animation/actor/Node.h"

#include "animation/actor/Actor.h"
#include "animation/mcore/Core.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/MeshDeformerStack.h"
#include "animation/mesh/VertexAttributeLayer.h"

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
  // The guard makes this grow-only: a count below the present capacity leaves the storage alone.
  if (m_entries.GetMaxLength() < count) {
    m_entries.Reserve(count);
  }
}

void NodeBase::SetEntry(uint32_t index, const NodeEntry& entry) { m_entries[index] = entry; }

void NodeBase::AddEntry(const NodeEntry& entry) {
  // One spare place when the storage has to grow.
  if (m_entries.GetLength() + 1 > m_entries.GetMaxLength()) {
    // At length 4 and capacity 4 this asks for 6, so the add after this one needs no new storage
    // either.
    m_entries.Reserve(m_entries.GetLength() + 2);
  }
  m_entries.Add(entry);
}

void NodeBase::SetName(const char* name) { m_nameId = MCore::GenerateStringId(name); }

const char* NodeBase::GetName() const { return MCore::GetStringById(m_nameId); }

// ---------------------------------------------------------------------------------------------

Node::Node(const char* name, Actor* actor) : NodeBase(name), m_actor(actor), m_lods(400), m_attributes(400), m_children(400) {
  // A node starts with one empty level and has room for four.
  m_lods.Reserve(4);
  m_lods.Resize(1);
}

Node::~Node() {
  // The attributes have to be deleted first, because Free on an array of pointers gives up the
  // storage and not the objects.
  RemoveAllNodeAttributes();
  m_lods.Clear(true);
  m_attributes.Free();
  m_children.Free();
}

Node* Node::GetParentNode() const {
  // A negative parent index marks a root.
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

// Each child counts as one plus its own subtree: with two children, one of them having three
// leaves, the result is 1 + 3 + 1 = 5. The node itself is not counted.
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
  // Collects from the nearest parent up to the root, without this node. When the list was not
  // cleared, an index already in it is not added again.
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
  // The first level has no predecessor, and index - 1 would wrap round to a huge unsigned value.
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
  // Levels that survive the resize are emptied too: going from three levels to two leaves two
  // empty slots.
  for (LODSlot& slot : m_lods) {
    slot.Clear();
  }
}

bool Node::HasMesh() const {
  // Level 0 alone decides; a mesh that exists just on a lower level does not count.
  return !m_lods.IsEmpty() && (!m_lods[0].mesh.IsEmpty() || !m_lods[0].collisionMesh.IsEmpty());
}

// The stack goes together with the mesh it deforms. The level must exist, as it is not checked
// here.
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

namespace {

// A stack counts only if its mesh is present and it holds at least one deformer; otherwise the
// result is null.
const MeshDeformerStack* StackWithDeformers(const Node::LODSlot& slot, bool collision) {
  const SharedObjectHandle& mesh = collision ? slot.collisionMesh : slot.mesh;
  const MeshDeformerStack* stack =
      (collision ? slot.collisionMeshDeformerStack : slot.meshDeformerStack).Get<MeshDeformerStack>();
  return !mesh.IsEmpty() && stack && stack->GetNumDeformers() > 0 ? stack : nullptr;
}

}  // namespace

bool Node::HasDeformableMesh(uint32_t lod) const {
  // The range check comes first, so a level that the node lacks gives false instead of an access
  // past the array.
  return lod < m_lods.GetLength() && StackWithDeformers(m_lods[lod], false) != nullptr;
}

bool Node::HasDeformableCollisionMesh(uint32_t lod) const {
  return lod < m_lods.GetLength() && StackWithDeformers(m_lods[lod], true) != nullptr;
}

// Looks at the stack of the regular mesh, not at that of the collision mesh.
bool Node::HasMorphDeformer(uint32_t lod) const {
  const MeshDeformerStack* stack = lod < m_lods.GetLength() ? StackWithDeformers(m_lods[lod], false) : nullptr;
  return stack && stack->CheckIfHasDeformerOfType(2);
}

bool Node::HasSkinningDeformer(uint32_t lod) const {
  const MeshDeformerStack* stack = lod < m_lods.GetLength() ? StackWithDeformers(m_lods[lod], false) : nullptr;
  return stack && stack->CheckIfHasDeformerOfType(1);
}

// Gathers points from one of two sources. A node with an unskinned mesh uses its vertices as they
// are, without the transform. A node without a mesh acts as a bone: it takes the vertices it
// influences in the actor's skinned meshes at this level and passes them through the transform. If
// neither yields a point, the box is initialised from an empty list.
void Node::CalcOBB(uint32_t lod, const MCore::Matrix& transform) {
  MCore::Array<MCore::Vector3> points(1);
  const Mesh* own = lod < m_lods.GetLength() ? m_lods[lod].mesh.Get<Mesh>() : nullptr;
  if (own) {
    // A skinned mesh of its own is boxed through the bones that move it, not here.
    if (!own->GetSkinningLayer()) {
      const auto* p = static_cast<const MCore::Vector3*>(own->FindVertexData(VertexAttributeLayerAbstractData::TYPE_POSITIONS));
      const VertexAttributeLayer* layer = own->FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_POSITIONS);
      // The smaller count bounds the loop: 8 positions for 10 vertices means that 8 are read, and
      // no layer means none.
      const uint32_t count = layer ? (layer->GetNumAttributes() < own->GetNumVertices() ? layer->GetNumAttributes()
                                                                                         : own->GetNumVertices())
                                   : 0;
      for (uint32_t v = 0; p && v < count; ++v) {
        points.Add(p[v]);
      }
    }
  } else if (m_actor) {
    for (uint32_t i = 0; i < m_actor->GetNumNodes(); ++i) {
      const Node* other = m_actor->GetNode(i);
      const Mesh* mesh = lod < other->GetNumLODLevels() ? other->GetLOD(lod).mesh.Get<Mesh>() : nullptr;
      const SkinningInfoVertexAttributeLayer* skin = mesh ? mesh->GetSkinningLayer() : nullptr;
      if (!skin) {
        continue;
      }
      const auto* p = static_cast<const MCore::Vector3*>(mesh->FindVertexData(VertexAttributeLayerAbstractData::TYPE_POSITIONS));
      const VertexAttributeLayer* layer = mesh->FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_POSITIONS);
      const uint32_t count = layer ? layer->GetNumAttributes() : 0;
      for (uint32_t v = 0; p && v < count && v < mesh->GetNumVertices(); ++v) {
        // Influences are stored per original vertex, so the mesh vertex is mapped to its original
        // first; an index outside the skinning data is passed over.
        const int64_t o = mesh->OrgVertexOf(v);
        if (o < 0 || o >= static_cast<int64_t>(skin->GetNumAttributes())) {
          continue;
        }
        const uint32_t org = static_cast<uint32_t>(o);
        for (uint32_t k = 0; k < skin->GetNumInfluences(org); ++k) {
          // The influence's weight plays no part, so even a slight influence brings the vertex
          // into the box.
          if (static_cast<int32_t>(skin->GetInfluence(org, k).nodeNr) == m_nodeIndex) {
            points.Add(transform.TransformPoint(p[v]));
          }
        }
      }
    }
  }
  m_box.InitFromPoints(points.GetPtr(), points.GetLength());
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
    // The counter advances on matching types only, because && stops early. For types 5, 7, 5,
    // asking for type 5 and occurrence 1 removes the third attribute.
    if (m_attributes[i]->GetType() == type && seen++ == occurrence) {
      m_attributes.Remove(i);
      return true;
    }
  }
  return false;
}

uint32_t Node::RemoveNodeAttributesOfType(uint32_t type) {
  uint32_t removed = 0;
  // Occurrence 0 is right each time, since the next match becomes the first one once its
  // predecessor is gone.
  while (RemoveNodeAttributeOfType(type, 0)) {
    ++removed;
  }
  return removed;
}

void Node::SetSkeletalLODMask(uint32_t mask) {
  m_skeletalLODMask = mask;
  if (m_actor) {
    // Called after the mask is stored, so the actor can already read the new value.
    m_actor->OnSkeletalLODChanged();
  }
}

// Bit 1 clones the attributes, 8 the mesh, 16 the collision mesh, 2 and 4 their deformer stacks.
// Parent and child links are copied as plain indices, so they fit only an actor that numbers its
// nodes in the same way.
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
  n->m_lods.Resize(m_lods.GetLength());
  for (uint32_t i = 0; i < m_lods.GetLength(); ++i) {
    const LODSlot& from = m_lods[i];
    LODSlot& to = n->m_lods[i];
    // Without bit 8 the handle is copied, and both nodes refer to the same mesh.
    if (const Mesh* mesh = from.mesh.Get<Mesh>(); mesh && (flags & 8)) {
      to.mesh.Set(mesh->Clone(actor, n));
    } else {
      to.mesh = from.mesh;
    }
    if (const Mesh* mesh = from.collisionMesh.Get<Mesh>(); mesh && (flags & 16)) {
      to.collisionMesh.Set(mesh->Clone(actor, n));
    } else {
      to.collisionMesh = from.collisionMesh;
    }
    // A stack deforms one mesh, so a shared mesh gets no stack of its own unless asked for.
    const MeshDeformerStack* stack = from.meshDeformerStack.Get<MeshDeformerStack>();
    // This must follow the mesh step, as the new stack is bound to the mesh now in the slot. Flags
    // of 8 give a cloned mesh with its own stack, 2 a stack on the shared mesh, and 0 no stack.
    if (stack && (flags & (2 | 8)) && !to.mesh.IsEmpty()) {
      to.meshDeformerStack.Set(stack->Clone(to.mesh.Get<Mesh>(), actor));
    }
    const MeshDeformerStack* collisionStack = from.collisionMeshDeformerStack.Get<MeshDeformerStack>();
    // The collision side follows the same rule with its own bits: 16 brings a cloned mesh and
    // stack, 4 alone a stack on the shared collision mesh.
    if (collisionStack && (flags & (4 | 16)) && !to.collisionMesh.IsEmpty()) {
      to.collisionMeshDeformerStack.Set(collisionStack->Clone(to.collisionMesh.Get<Mesh>(), actor));
    }
  }
  return n;
}

}  // namespace AnimKit
