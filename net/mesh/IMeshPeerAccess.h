#pragma once
// What the mesh asks of the peer it lives in. The peer installs its side when it is built; tests
// install their own.
#include "kiv/core/Types.h"
#include "net/transport/TransportTypes.h"

namespace NET {

class AbstractNetworkManager;
class INATAddressResolver;

class IMeshPeerAccess {
 public:
  virtual ~IMeshPeerAccess() = default;
  // The peer's transport; null before it is made.
  virtual AbstractNetworkManager* GetTransport() = 0;
  // The channel the mesh's messages go out on.
  virtual KIV::uint32 GetMeshChannel() const = 0;
  // The owner's approval of a negotiation of a direct connection with the node.
  virtual bool ApproveNode(KIV::uint64 node) = 0;
  // The peer's own connect (its join request, without owner data) to a resolved address.
  virtual KIV::int32 Connect(const UGNetAddress& address) = 0;
  // Queues a transport-failure event with the transport's error code for the owner.
  virtual void QueueTransportFailure(KIV::uint32 errorCode) = 0;
  // Null until the owner gives one.
  virtual INATAddressResolver* GetAddressResolver() = 0;
};

}  // namespace NET
