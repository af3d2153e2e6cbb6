#pragma once
// What the profile modules reach of the platform profile manager: its listeners of profile events
// (signed in, signed out 0x10000008, profile changed) and the active user's pad. The online
// subsystem installs its side once the profile manager exists; with nothing installed no profile
// event arrives and no user is active.
#include "kiv/core/Types.h"

namespace ProfileAccess {

constexpr KIV::uint32 kEventSignedOut = 0x10000008u;
// The events the profile-change module listens to.
constexpr KIV::uint32 kProfileChangeEventMask = 0x10000009u;

class IProfileEventListener {
 public:
  virtual ~IProfileEventListener() = default;
  virtual void OnProfileEvent(KIV::uint32 event, int user) = 0;
};

class IProfileManagerAccess {
 public:
  virtual ~IProfileManagerAccess() = default;
  virtual void AddListener(IProfileEventListener* listener, KIV::uint32 mask) = 0;
  virtual void RemoveListener(IProfileEventListener* listener) = 0;
  // The active user's pad index, -1 when no user is active.
  virtual int GetActiveUserPad() = 0;
};

IProfileManagerAccess* GetProfileManagerAccess();
void SetProfileManagerAccess(IProfileManagerAccess* access);

}  // namespace ProfileAccess
