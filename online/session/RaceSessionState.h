#pragma once
// ONLINE::RaceSessionState: the players race. On entry the host tells the match-maker's session.
#include "online/session/OnlineSessionBase.h"

namespace ONLINE {

class RaceSessionState : public OnlineSessionBase::SessionState {
 public:
  static constexpr const char* kId = "RaceSessionState";
  static constexpr const char* kRaceInfoValue = "OnlineSessionRace";
  CObjectId GetId() const override { return CObjectId(kId); }
  void Enter() override;
};

}  // namespace ONLINE
