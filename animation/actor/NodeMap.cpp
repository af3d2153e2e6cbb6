#include "animation/actor/NodeMap.h"

#include <cstring>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/NodeGroup.h"
#include "animation/mcore/Core.h"

namespace AnimKit {

NodeGroup* NodeGroup::Clone() const {
  NodeGroup* g = new NodeGroup(m_name.AsChar(), m_enabledOnDefault);
  g->m_nodes.CopyFrom(m_nodes);
  g->m_value = m_value;
  return g;
}

void NodeGroup::EnableNodes(ActorInstance* instance) const {
  for (uint16_t n : m_nodes) {
    instance->EnableNode(n);
  }
}

void NodeGroup::DisableNodes(ActorInstance* instance) const {
  for (uint16_t n : m_nodes) {
    instance->DisableNode(n);
  }
}

// ---------------------------------------------------------------------------------------------

NodeMap::~NodeMap() {
  if (m_deleteSourceActor) {
    delete m_sourceActor;
  }
}

void NodeMap::SetSourceActor(Actor* actor, bool deleteCurrent) {
  if (deleteCurrent && m_sourceActor != actor) {
    delete m_sourceActor;
  }
  m_sourceActor = actor;
}

void NodeMap::AddEntry(const char* firstName, const char* secondName) {
  m_entries.Add(Entry{MCore::GenerateStringId(firstName), MCore::GenerateStringId(secondName)});
}

int32_t NodeMap::FindEntryIndexByFirstName(const char* name) const {
  for (uint32_t i = 0; i < m_entries.GetLength(); ++i) {
    if (std::strcmp(MCore::GetStringById(m_entries[i].firstNameId), name ? name : "") == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t NodeMap::SetEntry(const char* firstName, const char* secondName, bool addIfMissing) {
  const int32_t i = FindEntryIndexByFirstName(firstName);
  if (i >= 0) {
    m_entries[static_cast<uint32_t>(i)].secondNameId = MCore::GenerateStringId(secondName);
    return i;
  }
  if (!addIfMissing) {
    return -1;
  }
  AddEntry(firstName, secondName);
  return static_cast<int32_t>(m_entries.GetLength() - 1);
}

void NodeMap::SetEntry(uint32_t index, const char* firstName, const char* secondName) {
  m_entries[index] = Entry{MCore::GenerateStringId(firstName), MCore::GenerateStringId(secondName)};
}

void NodeMap::SetFirstName(uint32_t index, const char* name) { m_entries[index].firstNameId = MCore::GenerateStringId(name); }

void NodeMap::SetSecondName(uint32_t index, const char* name) { m_entries[index].secondNameId = MCore::GenerateStringId(name); }

int32_t NodeMap::RemoveEntryByFirstName(const char* name) {
  const int32_t i = FindEntryIndexByFirstName(name);
  if (i >= 0) {
    m_entries.Remove(static_cast<uint32_t>(i));
  }
  return i;
}

const char* NodeMap::GetFirstName(uint32_t i) const { return MCore::GetStringById(m_entries[i].firstNameId); }

const char* NodeMap::GetSecondName(uint32_t i) const { return MCore::GetStringById(m_entries[i].secondNameId); }

}  // namespace AnimKit
