#pragma once
// KIV::CEvent: a waitable event, auto-reset (a successful wait clears it, so one waiter goes through
// per Set) or manual-reset (it stays set until Reset).
#include <condition_variable>
#include <mutex>

#include "kiv/core/Types.h"

namespace KIV {

class KIV_API CEvent {
 public:
  static constexpr uint32 kInfinite = 0xFFFFFFFFu;

  explicit CEvent(bool manualReset = false, bool initiallySet = false);
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  void Set();
  void Reset();
  // True when the event was (or became) set within timeoutMs; 0 tests without waiting. An auto-reset
  // event is cleared by the wait that takes it.
  bool Wait(uint32 timeoutMs = kInfinite);
  // Whether the event is set, without taking it.
  bool IsSet() const;

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_condition;
  bool m_manualReset;
  bool m_set;
};

}  // namespace KIV
