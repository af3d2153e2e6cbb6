/*
 * Answers the mesh's address questions from the active members and draws tokens from one generator
 * state kept in this source. Resolve works by polling: it asks the session for a path to the node
 * and returns kNotYet until the member counts as resolved.
 */
#include "net/matchmaker/NATAddressResolver.h"

#include <ctime>

#include "net/lobby/CNetClientBase.h"
#include "net/matchmaker/NetMatchMakerBase.h"
#include "net/mesh/PeerMesh.h"
#include "net/session/CRN_Session.h"

namespace NET {
namespace {

constexpr uint32_t kMask = 123459876;
uint32_t g_tokenState = 0;
bool g_tokenSeeded = false;

}  // namespace

uint32_t NATAddressResolver::NextToken(uint32_t state) {
  // The minimal standard generator, Schrage's method keeps 16807 x state within 32 bits.
  int32_t value = static_cast<int32_t>(state ^ kMask);
  // Splitting the value avoids a product beyond 32 bits. For 127774, high is 1 and the rest 1,
  // giving 16807 - 2836 = 13971, the same as 16807 x 127774 modulo 2147483647.
  const int32_t high = value / 127773;
  value = 16807 * (value - high * 127773) - 2836 * high;
  if (value < 0) value += 2147483647;
  return static_cast<uint32_t>(value) ^ kMask;
}

void NATAddressResolver::SeedTokens(uint32_t seed) {
  g_tokenState = seed;
  g_tokenSeeded = true;
}

KIV::uint32 NATAddressResolver::NewToken(KIV::uint32& token) {
  if (!g_tokenSeeded) SeedTokens(static_cast<uint32_t>(std::time(nullptr)));
  g_tokenState = NextToken(g_tokenState);
  token = g_tokenState;
  return token;
}

KIV::int32 NATAddressResolver::Resolve(NegotiationRecord* record, KIV::uint32 token, bool connectingSide,
                                       UGNetAddress& address) {
  (void)token;
  (void)connectingSide;
  if (m_matchMaker == nullptr || record == nullptr) return kImpossible;
  const CNetClientBase* member = m_matchMaker->GetLobby().Members().FindActive(record->m_node);
  if (member == nullptr) return kImpossible;
  // The path is requested on each poll, before the member's state is looked at.
  if (m_session != nullptr) m_session->OpenNATTo(record->m_node);
  if (!member->IsResolved()) return kNotYet;
  const UGNetAddress& resolved = member->GetResolvedAddress();
  // The caller's address is written only on the way to kResolved.
  address = UGNetAddress(resolved.m_id, resolved.m_address, resolved.m_port);
  return kResolved;
}

}  // namespace NET
