#pragma once
// ONLINE::LobbySessionState: the players are in the lobby. On entry the host tells the match-maker's
// session ("raceinfo") and stops any vote still running.
#include "online/session/OnlineSessionBase.h"

namespace ONLINE {

class LobbySessionState : public OnlineSessionBase::SessionState {
 public:
  static constexpr const char* kId = "LobbySessionState";
  static constexpr const char* kRaceInfo = "raceinfo";
  static constexpr const char* kRaceInfoValue = "OnlineSessionLobby";
  CObjectId GetId() const override { return CObjectId(kId); }
  void Enter() override;
};

}  // namespace ONLINE
