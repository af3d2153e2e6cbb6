#pragma once
// ONLINE::IPlayerJoinObserver: told by the game-mode module when a player joins the match, when his
// data changes, when he is about to leave its participants and when he has left them (the player's
// 64-bit id). Main thread only.
#include "kiv/core/Types.h"

namespace ONLINE {

class IPlayerJoinObserver {
 public:
  virtual ~IPlayerJoinObserver() = default;
  virtual void OnPlayerJoined(KIV::uint64 id) = 0;
  virtual void OnPlayerDataChanged(KIV::uint64 id) { (void)id; }
  virtual void OnPlayerLeaving(KIV::uint64 id) { (void)id; }
  virtual void OnPlayerLeft(KIV::uint64 id) = 0;
};

}  // namespace ONLINE
