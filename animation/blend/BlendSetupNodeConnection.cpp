#include "animation/blend/BlendSetupNodeConnection.h"

#include "animation/mcore/Core.h"

namespace AnimKit {
namespace {

uint32_t NewId() {
  MCore::UniqueIdGenerator* ids = MCore::GetIdGenerator();
  return ids ? ids->GenerateUniqueId() : 0;
}

}  // namespace

BlendSetupNodeConnection::BlendSetupNodeConnection() : m_id(NewId()) {}

BlendSetupNodeConnection::BlendSetupNodeConnection(BlendSetupNode* sourceNode, uint16_t sourcePort, uint16_t targetPort)
    : m_sourceNode(sourceNode), m_id(NewId()), m_sourcePort(sourcePort), m_targetPort(targetPort) {}

}  // namespace AnimKit
