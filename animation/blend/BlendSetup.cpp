/*
 * Builds, indexes and tears down a blend setup. Two views of its objects are kept: the tree under
 * the root, which the node searches, counts and collectors walk, and flat lists, where an object's
 * position is the index of its record slot in every instance. AddObject and RemoveObject keep
 * positions, stored indices and instance tables in step. Parameters and groups are plain pointer
 * lists searched from the front, so the first match wins. Removing from those with the delete flag
 * off leaves the object to the caller.
 */
#include "animation/blend/BlendSetup.h"

#include <cstring>

#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/ParameterGroup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/mcore/Core.h"

namespace AnimKit {
using namespace MCore;

// --- Node groups -------------------------------------------------------------------------------

BlendSetupNodeGroup::BlendSetupNodeGroup() : m_nameId(GenerateStringId("")) {
  m_color[0] = m_color[1] = m_color[2] = m_color[3] = 1.0f;
}

BlendSetupNodeGroup::BlendSetupNodeGroup(const char* name) : m_nameId(GenerateStringId(name)) {}

BlendSetupNodeGroup::BlendSetupNodeGroup(const char* name, uint32_t numNodes) : BlendSetupNodeGroup(name) {
  m_nodes.Resize(numNodes);
  for (int32_t& n : m_nodes) {
    // -1 marks an entry that names no node yet.
    n = -1;
  }
}

void BlendSetupNodeGroup::SetName(const char* name) { m_nameId = GenerateStringId(name); }

const char* BlendSetupNodeGroup::GetName() const { return GetStringById(m_nameId); }

// --- Blend setup -------------------------------------------------------------------------------

BlendSetup::BlendSetup(const char* name) : m_name(name) {
  m_gameControllerSettings = new GameControllerSettings();
  // Without an id generator the id stays 0, and without a manager the setup is still usable but
  // not listed.
  if (UniqueIdGenerator* ids = GetIdGenerator()) {
    m_id = ids->GenerateUniqueId();
  }
  if (BlendSetupManager* manager = GetBlendSetupManager()) {
    manager->AddBlendSetup(this);
  }
}

// The order matters. The tree goes while the object, node and instance lists still exist, because
// objects leaving it are searched for in those lists and their records are dropped from the
// instances. The instances are told after that, once no object needs their slots any more.
BlendSetup::~BlendSetup() {
  if (m_registered) {
    if (BlendSetupManager* manager = GetBlendSetupManager()) {
      manager->RemoveBlendSetup(this, false);
    }
  }
  RemoveAllParameters(true);
  RemoveAllNodeGroups(true);
  RemoveAllParameterGroups(true);
  // The tree's objects take themselves out of the lists as they go.
  delete m_root;
  m_root = nullptr;
  // Objects that were never part of the tree leave the setup without a dangling back reference.
  for (BlendSetupObject* o : m_objects) {
    o->SetBlendSetup(nullptr);
    o->SetObjectIndex(-1);
  }
  m_objects.Free();
  m_nodes.Free();
  // Instances outliving their setup keep no reference to it. Taken out of the list first: an
  // instance releasing its records may delete nested instances, which leave the list themselves.
  while (!m_instances.IsEmpty()) {
    // The last entry is fetched anew on every pass instead of by a running index, since the list
    // can shrink by more than one while an instance lets go.
    BlendSetupInstance* i = m_instances[m_instances.GetLength() - 1];
    m_instances.Remove(m_instances.GetLength() - 1);
    i->OnBlendSetupDestroyed();
  }
  m_instances.Free();
  delete m_gameControllerSettings;
  m_gameControllerSettings = nullptr;
}

void BlendSetup::SetRootStateMachine(BlendSetupNode* stateMachine) {
  m_root = stateMachine;
  if (m_root) {
    m_root->SetName("Root");
  }
}

// The index is the list length before the object is added, so the fourth object gets index 3.
// Nodes are numbered a second time in their own list: for condition, node, condition, node the
// object indices are 0 to 3 and the node indices 0 and 1. Instances are told last, when the object
// can already be found at its index.
void BlendSetup::AddObject(BlendSetupObject* object) {
#pragma omp critical(AnimKitBlendSetupAddObject)
  {
    object->SetObjectIndex(static_cast<int32_t>(m_objects.GetLength()));
    m_objects.Add(object);
    if (object->GetBaseType() == BlendSetupObject::BASETYPE_NODE) {
      auto* node = static_cast<BlendSetupNode*>(object);
      node->SetNodeIndex(static_cast<int32_t>(m_nodes.GetLength()));
      m_nodes.Add(node);
    }
    for (BlendSetupInstance* i : m_instances) {
      i->OnObjectAdded();
    }
  }
}

void BlendSetup::RemoveObject(BlendSetupObject* object) {
  // The instances' slots go first, while the object's index still names them; otherwise every
  // later object would read the record of the one before it.
  RemoveObjectFromInstances(object, true);
#pragma omp critical(AnimKitBlendSetupRemoveObject)
  {
    const int32_t index = m_objects.Find(object);
    if (index >= 0) {
      m_objects.Remove(static_cast<uint32_t>(index));
      // Every later object moves down one place and must learn its new index: with three objects,
      // removing index 1 turns index 2 into 1.
      for (uint32_t i = static_cast<uint32_t>(index); i < m_objects.GetLength(); ++i) {
        m_objects[i]->SetObjectIndex(static_cast<int32_t>(i));
      }
    }
    object->SetObjectIndex(-1);
    // Compared as objects: a transition or condition is never looked at as a node.
    int32_t nodeIndex = -1;
    for (uint32_t i = 0; i < m_nodes.GetLength() && nodeIndex < 0; ++i) {
      if (static_cast<BlendSetupObject*>(m_nodes[i]) == object) {
        nodeIndex = static_cast<int32_t>(i);
      }
    }
    if (nodeIndex >= 0) {
      // The node is reached through its list entry, so this comes before the entry is removed.
      m_nodes[static_cast<uint32_t>(nodeIndex)]->SetNodeIndex(-1);
      m_nodes.Remove(static_cast<uint32_t>(nodeIndex));
      for (uint32_t i = static_cast<uint32_t>(nodeIndex); i < m_nodes.GetLength(); ++i) {
        m_nodes[i]->SetNodeIndex(static_cast<int32_t>(i));
      }
    }
  }
}

void BlendSetup::RemoveObjectFromInstances(BlendSetupObject* object, bool deleteData) {
#pragma omp critical(AnimKitBlendSetupRemoveFromInstances)
  {
    // The index is used only when the list holds this very object at that place. After a removal
    // it is -1 and nothing happens; without the comparison a stale index would drop the records of
    // another object.
    const int32_t index = object->GetObjectIndex();
    if (index >= 0 && static_cast<uint32_t>(index) < m_objects.GetLength() && m_objects[static_cast<uint32_t>(index)] == object) {
      // A record may own a nested instance, which leaves the list when it is deleted: walk a copy
      // and skip the instances gone meanwhile.
      MCore::Array<BlendSetupInstance*> instances(m_instances);
      for (BlendSetupInstance* i : instances) {
        if (m_instances.Contains(i)) {
          i->RemoveUniqueDataSlot(static_cast<uint32_t>(index), deleteData);
        }
      }
    }
  }
}

void BlendSetup::AddInstance(BlendSetupInstance* instance) {
#pragma omp critical(AnimKitBlendSetupAddInstance)
  m_instances.Add(instance);
}

void BlendSetup::RemoveInstance(BlendSetupInstance* instance) {
#pragma omp critical(AnimKitBlendSetupRemoveInstance)
  m_instances.RemoveValue(instance);
}

BlendSetupNode* BlendSetup::FindNodeByName(const char* name) const {
  // Searches the tree by string id, not the flat list, so a node that was added but is not below
  // the root is not found. A null name is looked up as empty text.
  return m_root ? m_root->RecursiveFindNodeByNameId(GenerateStringId(name ? name : "")) : nullptr;
}

BlendSetupNode* BlendSetup::FindNodeByNameId(int32_t nameId) const {
  return m_root ? m_root->RecursiveFindNodeByNameId(nameId) : nullptr;
}

// Counted over the tree, so the result can differ from GetNumNodeObjects, which is the length of
// the flat list.
uint32_t BlendSetup::GetNumNodes() const { return m_root ? m_root->RecursiveCalcNumNodes() : 0; }

uint32_t BlendSetup::GetNumConnections() const { return m_root ? m_root->RecursiveCalcNumConnections() : 0; }

uint32_t BlendSetup::CalcNumStateMachineTransitions() const {
  if (!m_root) {
    return 0;
  }
  Array<BlendSetupNode*> machines(550);
  m_root->RecursiveCollectNodesOfType(BlendSetupNode::TYPE_STATEMACHINE, machines);
  uint32_t n = 0;
  for (const BlendSetupNode* m : machines) {
    n += m->GetNumTransitions();
  }
  return n;
}

void BlendSetup::RecursiveCollectNodesOfType(uint32_t typeId, Array<BlendSetupNode*>& out) const {
  if (m_root) {
    m_root->RecursiveCollectNodesOfType(typeId, out);
  }
}

void BlendSetup::RecursiveCollectTransitionConditionsOfType(uint32_t typeId, Array<BlendSetupObject*>& out) const {
  if (m_root) {
    m_root->RecursiveCollectTransitionConditionsOfType(typeId, out);
  }
}

void BlendSetup::RecursiveOnUpdateAttributes() {
  if (m_root) {
    m_root->OnUpdateAttributes();
  }
}

void BlendSetup::RecursiveCollectObjects(Array<BlendSetupObject*>& out) const {
  if (m_root) {
    m_root->RecursiveCollectObjects(out);
  }
}

String BlendSetup::GenerateUniqueNodeName(const char* prefix, const Array<String>* excludedNames) const {
  // Numbers are tried upwards from 0, first against the tree and then against the excluded names,
  // which lets a caller reserve names no node has yet. With the prefix Motion, Motion0 in the tree
  // and Motion1 excluded, the result is Motion2.
  String candidate;
  for (uint32_t n = 0;; ++n) {
    candidate.Format("%s%u", prefix ? prefix : "", n);
    if (FindNodeByName(candidate.AsChar())) {
      continue;
    }
    bool excluded = false;
    for (uint32_t i = 0; excludedNames && i < excludedNames->GetLength() && !excluded; ++i) {
      excluded = std::strcmp((*excludedNames)[i].AsChar(), candidate.AsChar()) == 0;
    }
    if (!excluded) {
      return candidate;
    }
  }
}

// --- Parameters --------------------------------------------------------------------------------

int32_t BlendSetup::FindParameterIndex(const char* name) const {
  // Entries are dereferenced without a null check, so the list must hold no null settings during a
  // search.
  for (uint32_t i = 0; i < m_parameters.GetLength(); ++i) {
    if (std::strcmp(m_parameters[i]->GetName(), name ? name : "") == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

AttributeSettings* BlendSetup::FindParameter(const char* name) const {
  const int32_t i = FindParameterIndex(name);
  return i < 0 ? nullptr : m_parameters[static_cast<uint32_t>(i)];
}

bool BlendSetup::RemoveParameter(const char* name, bool deleteIt) {
  const int32_t i = FindParameterIndex(name);
  if (i < 0) {
    return false;
  }
  RemoveParameter(static_cast<uint32_t>(i), deleteIt);
  return true;
}

void BlendSetup::RemoveParameter(uint32_t index, bool deleteIt) {
  // The pointer is read from the list, so the delete comes before the entry goes. Later parameters
  // move down one place, which changes their index. The parameter groups are not touched here;
  // OnParameterRemoved is the call that takes an index out of them.
  if (deleteIt) {
    delete m_parameters[index];
  }
  m_parameters.Remove(index);
}

void BlendSetup::RemoveAllParameters(bool deleteThem) {
  if (deleteThem) {
    for (AttributeSettings* s : m_parameters) {
      delete s;
    }
  }
  m_parameters.Clear(true);
}

void BlendSetup::SwapParameters(uint32_t a, uint32_t b) {
  if (a == b) {
    return;
  }
  AttributeSettings* t = m_parameters[a];
  m_parameters[a] = m_parameters[b];
  m_parameters[b] = t;
}

// --- Groups ------------------------------------------------------------------------------------

int32_t BlendSetup::FindNodeGroupIndexByName(const char* name) const {
  for (uint32_t i = 0; i < m_nodeGroups.GetLength(); ++i) {
    if (std::strcmp(m_nodeGroups[i]->GetName(), name ? name : "") == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

BlendSetupNodeGroup* BlendSetup::FindNodeGroupByName(const char* name) const {
  const int32_t i = FindNodeGroupIndexByName(name);
  return i < 0 ? nullptr : m_nodeGroups[static_cast<uint32_t>(i)];
}

int32_t BlendSetup::FindNodeGroupIndexByNameId(int32_t nameId) const {
  for (uint32_t i = 0; i < m_nodeGroups.GetLength(); ++i) {
    if (m_nodeGroups[i]->GetNameId() == nameId) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

BlendSetupNodeGroup* BlendSetup::FindNodeGroupByNameId(int32_t nameId) const {
  const int32_t i = FindNodeGroupIndexByNameId(nameId);
  return i < 0 ? nullptr : m_nodeGroups[static_cast<uint32_t>(i)];
}

BlendSetupNodeGroup* BlendSetup::FindNodeGroupForNode(const BlendSetupNode* node) const {
  // Membership goes by the node's name id, not its pointer or index; when several groups hold it,
  // the first in the list is returned.
  for (BlendSetupNodeGroup* g : m_nodeGroups) {
    if (g->Contains(node->GetNameId())) {
      return g;
    }
  }
  return nullptr;
}

void BlendSetup::RemoveNodeGroup(uint32_t index, bool deleteIt) {
  if (deleteIt) {
    delete m_nodeGroups[index];
  }
  m_nodeGroups.Remove(index);
}

void BlendSetup::RemoveAllNodeGroups(bool deleteThem) {
  if (deleteThem) {
    for (BlendSetupNodeGroup* g : m_nodeGroups) {
      delete g;
    }
  }
  m_nodeGroups.Clear(true);
}

int32_t BlendSetup::FindParameterGroupIndexByName(const char* name) const {
  for (uint32_t i = 0; i < m_parameterGroups.GetLength(); ++i) {
    if (std::strcmp(m_parameterGroups[i]->GetName(), name ? name : "") == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

ParameterGroup* BlendSetup::FindParameterGroupByName(const char* name) const {
  const int32_t i = FindParameterGroupIndexByName(name);
  return i < 0 ? nullptr : m_parameterGroups[static_cast<uint32_t>(i)];
}

int32_t BlendSetup::FindParameterGroupIndex(const ParameterGroup* group) const {
  // Compares pointers, not names. The cast only matches the list's element type; the group is not
  // changed.
  return m_parameterGroups.Find(const_cast<ParameterGroup*>(group));
}

ParameterGroup* BlendSetup::FindParameterGroupForParameter(uint32_t parameterIndex) const {
  for (ParameterGroup* g : m_parameterGroups) {
    if (g->Contains(parameterIndex)) {
      return g;
    }
  }
  return nullptr;
}

void BlendSetup::OnParameterRemoved(uint32_t parameterIndex) {
  // Every group is visited because an index may be in more than one; a group without it stays as
  // it is.
  for (ParameterGroup* g : m_parameterGroups) {
    g->RemoveParameter(parameterIndex);
  }
}

void BlendSetup::RemoveParameterGroup(uint32_t index, bool deleteIt) {
  if (deleteIt) {
    delete m_parameterGroups[index];
  }
  m_parameterGroups.Remove(index);
}

void BlendSetup::RemoveAllParameterGroups(bool deleteThem) {
  if (deleteThem) {
    for (ParameterGroup* g : m_parameterGroups) {
      delete g;
    }
  }
  m_parameterGroups.Clear(true);
}

}  // namespace AnimKit
