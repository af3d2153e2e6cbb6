#pragma once
// Joining a found host or an invitation: the session opens the NAT path to the host, the peer sends
// the join request, and once the host accepts, the local member is added and the host's lobby data
// taken. The quick join drives it embedded: its soft failures (time-outs, refusals) then only stop
// it, so that the quick join can try the next host.
#include "net/BitStream.h"
#include "net/matchmaker/NetSessionOperation.h"
#include "net/transport/TransportTypes.h"
#include "online/Stopwatch.h"

namespace NET {

class NetJoinTask : public NetSessionOperation {
 public:
  static constexpr uint64_t kLimitMicroseconds = 20000000;

  explicit NetJoinTask(NetMatchMakerBase& owner);

  // A plain join is public and not embedded; the quick join's candidate join the other way round.
  void SetEmbedded(bool embedded, bool publicJoin) {
    m_embedded = embedded;
    m_publicJoin = publicJoin;
  }
  bool IsEmbedded() const { return m_embedded; }
  void SetHost(const INetHost* host) { m_host = host; }

  void Begin() override;
  void Step(float seconds) override;
  void Reset() override;
  void Abort() override;
  void Fail() override;
  void OnJoinAccepted() override;
  void OnLobbyData(const uint8_t* bytes, uint32_t count) override;

 private:
  bool m_byInvite = false;
  uint8_t m_invite[24] = {};
  const INetHost* m_host = nullptr;
  UGNetAddress m_hostAddress;
  Stopwatch m_watch;
  bool m_embedded = false;
  bool m_publicJoin = true;
  BitStream m_lobbyData;
  bool m_haveLobbyData = false;
};

}  // namespace NET
