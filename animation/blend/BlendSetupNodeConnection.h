#pragma once
// One edge of a blend setup's node graph: an output port of a source node plugged into an input
// port of the node that owns the connection (the target node is not stored; it is the owner).
#include <cstdint>

#include "animation/mcore/Memory.h"

namespace AnimKit {

class BlendSetupNode;

class BlendSetupNodeConnection {
 public:
  MCORE_MEMORYOBJECTCATEGORY(557)
  static constexpr uint16_t kUnsetPort = 0xFFFF;

  // Both forms take a new unique id.
  BlendSetupNodeConnection();
  // No range check here: the target node checks the port indices before it makes a connection.
  BlendSetupNodeConnection(BlendSetupNode* sourceNode, uint16_t sourcePort, uint16_t targetPort);
  ~BlendSetupNodeConnection() = default;
  BlendSetupNodeConnection(const BlendSetupNodeConnection&) = delete;
  BlendSetupNodeConnection& operator=(const BlendSetupNodeConnection&) = delete;

  bool IsValid() const { return m_sourceNode && m_sourcePort != kUnsetPort && m_targetPort != kUnsetPort; }
  BlendSetupNode* GetSourceNode() const { return m_sourceNode; }
  uint32_t GetId() const { return m_id; }
  uint16_t GetSourcePort() const { return m_sourcePort; }
  uint16_t GetTargetPort() const { return m_targetPort; }

 private:
  BlendSetupNode* m_sourceNode = nullptr;
  uint32_t m_id = 0;
  uint16_t m_sourcePort = kUnsetPort;
  uint16_t m_targetPort = kUnsetPort;
};

// The name the actor runtime uses for the same record.
using BlendSetupConnection = BlendSetupNodeConnection;

}  // namespace AnimKit
