#pragma once
// ONLINE::IPlayerJoinObserver: told by the session's game-mode module when a player joins the lobby
// or leaves it. Main thread only.
#include "kiv/core/Types.h"

namespace ONLINE {

class IPlayerJoinObserver {
 public:
  virtual ~IPlayerJoinObserver() = default;
  virtual void OnPlayerJoined(KIV::uint64 id) = 0;
  virtual void OnPlayerDataChanged(KIV::uint64 id) { (void)id; }
  virtual void OnPlayerLeft(KIV::uint64 id) = 0;
};

}  // namespace ONLINE
