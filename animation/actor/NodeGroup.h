/*
 * Stores node numbers, a default flag and a value, and passes the numbers one by one to an actor
 * instance in EnableNodes and DisableNodes. The flag is for callers to read: neither of those two
 * calls consults it.
 */
#pragma once
// A named list of nodes that actor instances enable or disable together.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/String.h"

namespace AnimKit {

class ActorInstance;

class NodeGroup {
 public:
  MCORE_MEMORYOBJECTCATEGORY(404)

  NodeGroup() : m_nodes(16) {}
  NodeGroup(const char* name, bool enabledOnDefault) : m_nodes(16), m_name(name), m_enabledOnDefault(enabledOnDefault) {}
  // Sizes the list up front for SetNode, which writes only to slots that exist; AddNode appends
  // behind them. With numNodes 3, a following AddNode(7) lands at index 3 and the count becomes 4.
  NodeGroup(const char* name, uint32_t numNodes, bool enabledOnDefault) : NodeGroup(name, enabledOnDefault) {
    m_nodes.Resize(numNodes);
  }

  NodeGroup* Clone() const;
  const char* GetName() const { return m_name.AsChar(); }
  void SetName(const char* name) { m_name = name; }
  void SetNumNodes(uint32_t count) { m_nodes.Resize(count); }
  uint32_t GetNumNodes() const { return m_nodes.GetLength(); }
  void SetNode(uint32_t index, uint16_t node) { m_nodes[index] = node; }
  uint16_t GetNode(uint32_t index) const { return m_nodes[index]; }
  void AddNode(uint16_t node) { m_nodes.Add(node); }
  bool RemoveNodeByValue(uint16_t node) { return m_nodes.RemoveValue(node); }
  void RemoveNodeByIndex(uint32_t index) { m_nodes.Remove(index); }
  bool GetIsEnabledOnDefault() const { return m_enabledOnDefault; }
  void SetIsEnabledOnDefault(bool enabled) { m_enabledOnDefault = enabled; }
  void SetValue(uint32_t value) { m_value = value; }
  uint32_t GetValue() const { return m_value; }
  void EnableNodes(ActorInstance* instance) const;
  void DisableNodes(ActorInstance* instance) const;

 private:
  MCore::Array<uint16_t> m_nodes;
  MCore::String m_name;
  bool m_enabledOnDefault = true;
  uint32_t m_value = 0;
};

}  // namespace AnimKit
