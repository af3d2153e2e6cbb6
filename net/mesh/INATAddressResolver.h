#pragma once
// What the mesh's negotiations ask to learn a member's public address: tokens for a negotiation, the
// address once known, and the negotiation's end.
#include "kiv/core/Types.h"
#include "net/transport/TransportTypes.h"

namespace NET {

class NegotiationRecord;
class Peer;

class INATAddressResolver {
 public:
  enum EResolveResult : KIV::int32 { kResolved = 0, kNotYet = 1, kImpossible = 2 };

  virtual ~INATAddressResolver() = default;
  // A new random token, also written to `token`.
  virtual KIV::uint32 NewToken(KIV::uint32& token) = 0;
  virtual KIV::int32 Resolve(NegotiationRecord* record, KIV::uint32 token, bool connectingSide,
                             UGNetAddress& address) = 0;
  virtual void NegotiationEnded(KIV::uint32 token) = 0;
  // True when the own public address is known (then filled).
  virtual bool GetOwnAddress(UGNetAddress& address) = 0;

  // The peer that uses it (given by Peer::SetAddressResolver).
  void SetPeer(Peer* peer) { m_peer = peer; }
  Peer* GetPeer() const { return m_peer; }

 private:
  Peer* m_peer = nullptr;
};

}  // namespace NET
