#pragma once
// The mesh's address resolver on the online service: the public address of another member comes
// from the session's NAT punch-through to that member's node, and the negotiation tokens from one
// small generator shared by every resolver.
#include <cstdint>

#include "net/mesh/INATAddressResolver.h"
#include "net/transport/TransportTypes.h"

namespace NET {

class CRN_Session;
class NetMatchMakerBase;

class NATAddressResolver : public INATAddressResolver {
 public:
  explicit NATAddressResolver(CRN_Session* session) : m_session(session) {}

  void SetMatchMaker(NetMatchMakerBase* matchMaker) { m_matchMaker = matchMaker; }

  KIV::uint32 NewToken(KIV::uint32& token) override;
  // Impossible for a node that is no active member; not yet until its punch-through succeeded.
  KIV::int32 Resolve(NegotiationRecord* record, KIV::uint32 token, bool connectingSide,
                     UGNetAddress& address) override;
  void NegotiationEnded(KIV::uint32 token) override { (void)token; }
  // The own public address is never known here.
  bool GetOwnAddress(UGNetAddress& address) override {
    (void)address;
    return false;
  }

  // The shared generator seeded anew (the first token otherwise seeds it from the clock second).
  static void SeedTokens(uint32_t seed);
  // One step of the generator from a state.
  static uint32_t NextToken(uint32_t state);

 private:
  CRN_Session* m_session;
  UGNetAddress m_ownAddress;
  NetMatchMakerBase* m_matchMaker = nullptr;
};

}  // namespace NET
