#pragma once
// The member record of the online service's match-maker: one machine with one player.
#include "net/lobby/CNetClientBase.h"
#include "net/lobby/CRN_NetPlayer.h"

namespace NET {

class CRN_NetClient : public CNetClientBase {
 public:
  CRN_NetClient();
  ~CRN_NetClient() override;

  CRN_NetPlayer& Player() { return m_player; }
  const CRN_NetPlayer& Player() const { return m_player; }

 private:
  CRN_NetPlayer m_player;
};

}  // namespace NET
