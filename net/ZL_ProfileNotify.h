#pragma once
// A listener of the profile manager's events (sign-in results, request completions).
#include <cstdint>

class CZL_ProfileNotify {
 public:
  virtual ~CZL_ProfileNotify() = default;
  // The answers of all listeners told of one event are ORed together for the notifier.
  virtual uint8_t OnProfileEvent(uint32_t eventCode, int32_t argument) = 0;
};
