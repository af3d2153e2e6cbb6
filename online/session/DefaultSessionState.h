#pragma once
// ONLINE::DefaultSessionState: the state a session of the online modes starts in; it does nothing.
#include "online/session/OnlineSessionBase.h"

namespace ONLINE {

class DefaultSessionState : public OnlineSessionBase::SessionState {
 public:
  static constexpr const char* kId = "DefaultSessionState";
  CObjectId GetId() const override { return CObjectId(kId); }
};

}  // namespace ONLINE
