#pragma once
// The back-end system object: the game's identity towards the online service, the request-signing
// key, and the connection objects every online exchange goes through. One instance, made once by the
// application at start-up. So far it owns the RakNet peer whose UDP socket the transport borrows; the
// HTTP side joins it with the online service requests.
#include "kiv/core/Types.h"

namespace RakNet {

class RakPeerInterface;

class CRN_System {
 public:
  static constexpr int kMaxText = 255;
  static constexpr KIV::uint16 kDefaultPeerPort = 61111;

  // Makes the global object (once; a second call keeps the first object and returns false).
  static bool Create(const char* gameId, const char* signingKey);
  static CRN_System* GetInstance();
  static void Destroy();

  const char* GetGameId() const { return m_gameId; }
  // Never logged, shown or sent.
  const char* GetSigningKey() const { return m_signingKey; }
  RakPeerInterface* GetRakPeer() const { return m_peer; }

  // PEER_PORT of section BACKEND of "Data\BackEnd.ini": the UDP port of the peer, so that two
  // programs can share a machine. 61111 when the file or the key is missing or the value is not a
  // port.
  static KIV::uint16 LoadPeerPort();

  ~CRN_System();
  CRN_System(const CRN_System&) = delete;
  CRN_System& operator=(const CRN_System&) = delete;

 private:
  CRN_System(const char* gameId, const char* signingKey);

  char m_gameId[kMaxText + 1];
  char m_signingKey[kMaxText + 1];
  RakPeerInterface* m_peer;
};

}  // namespace RakNet
