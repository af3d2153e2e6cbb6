/*
 * Registers the embedded player with the base, which keeps its address.
 */
#include "net/lobby/CRN_NetClient.h"

namespace NET {

CRN_NetClient::CRN_NetClient() { AddPlayerRecord(&m_player); }

CRN_NetClient::~CRN_NetClient() = default;

}  // namespace NET
