#pragma once
// A named, coloured group of blend setup nodes for authoring tools; nodes are kept by name id.
// (The actor's node groups are AnimKit::NodeGroup; this is the blend setup's kind.)
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/Memory.h"

namespace AnimKit {

class BlendSetupNodeGroup {
 public:
  MCORE_MEMORYOBJECTCATEGORY(550)

  // Named "" with colour (1, 1, 1, 1).
  BlendSetupNodeGroup();
  // Colour (0, 0, 0, 1).
  explicit BlendSetupNodeGroup(const char* name);
  // The node list sized for SetNode.
  BlendSetupNodeGroup(const char* name, uint32_t numNodes);

  void SetName(const char* name);
  const char* GetName() const;
  int32_t GetNameId() const { return m_nameId; }
  void SetColor(float r, float g, float b, float a) {
    m_color[0] = r;
    m_color[1] = g;
    m_color[2] = b;
    m_color[3] = a;
  }
  const float* GetColor() const { return m_color; }
  void SetIsVisible(uint8_t visible) { m_visible = visible; }
  bool GetIsVisible() const { return m_visible != 0; }

  uint32_t GetNumNodes() const { return m_nodes.GetLength(); }
  void SetNumNodes(uint32_t count) { m_nodes.Resize(count); }
  void SetNode(uint32_t index, int32_t nameId) { m_nodes[index] = nameId; }
  int32_t GetNode(uint32_t index) const { return m_nodes[index]; }
  bool Contains(int32_t nameId) const { return m_nodes.Contains(nameId); }
  // Nothing when the id is present already.
  void AddNode(int32_t nameId) {
    if (!Contains(nameId)) {
      m_nodes.Add(nameId);
    }
  }
  // The first occurrence.
  void RemoveNodeById(int32_t nameId) { m_nodes.RemoveValue(nameId); }
  void RemoveNodeByIndex(uint32_t index) { m_nodes.Remove(index); }
  void RemoveAllNodes() { m_nodes.Clear(true); }

 private:
  MCore::Array<int32_t> m_nodes{1};
  int32_t m_nameId = -1;
  float m_color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  uint8_t m_visible = 1;
};

}  // namespace AnimKit
