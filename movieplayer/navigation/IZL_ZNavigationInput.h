#pragma once
// IZL_ZNavigationInput: what the pad navigation reads of the movies' input manager: its buffer of
// pad messages (under its lock), its default pads, and the refresh of a pad whose flags changed.
// The player holds the one the movies share; without one the movies take no pad input.
#include "kiv/core/Types.h"

// One buffered pad input.
struct ZNavInputMessage {
  KIV::uint8 pad = 0;
  KIV::uint8 code = 0;
  KIV::uint8 repeat = 0;
  KIV::uint8 released = 0;
  KIV::int32 value = 0;
  float timeLeft = 0.0f;
  KIV::uint8 consumed = 0;
};

class IZL_ZNavigationInput {
 public:
  static constexpr int kPadSlots = 7;

  virtual ~IZL_ZNavigationInput() = default;
  virtual void LockMessages() = 0;
  virtual void UnlockMessages() = 0;
  // The buffered messages of this frame (valid under the lock).
  virtual int GetMessageCount() = 0;
  virtual ZNavInputMessage* GetMessage(int index) = 0;
  virtual bool IsDefaultPad(int slot) = 0;
  virtual void RefreshPad(int slot) = 0;
};
