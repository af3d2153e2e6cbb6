#pragma once
// What the online manager asks of the platform profile manager until it is built: the current user
// handed to the match-maker at a sign-in, and whether the player stays online after a match. With
// nothing installed the user is 0 and the player does not stay online.
#include "kiv/core/Types.h"

namespace ONLINE {

class IOnlineProfileAccess {
 public:
  virtual ~IOnlineProfileAccess() = default;
  virtual KIV::int32 GetCurrentUser() = 0;
  virtual bool StaysOnline() = 0;
};

}  // namespace ONLINE
