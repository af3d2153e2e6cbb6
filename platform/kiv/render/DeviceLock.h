#pragma once
// KIV::DeviceLock: the lock a render device takes around each of its calls. A thread may take it again
// while it holds it (a device call may make other device calls); it is free again when the thread has
// given back every hold.
//
// The device takes it hundreds of thousands of times a second, nearly always from the one thread
// that draws while nobody else wants it: taking it then is one exchange, and giving it back is one
// more. A thread that finds it held sleeps until its holder gives it back.
#include <atomic>

namespace KIV {

namespace device_lock_detail {
// A byte of each thread's own: its address tells the threads apart. Defined in RenderDevice.cpp.
extern constinit __attribute__((tls_model("initial-exec"))) thread_local char t_self;
}  // namespace device_lock_detail

class DeviceLock {
 public:
  DeviceLock() = default;
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

  // Only a thread stores its own marker's address, and it clears it before it lets go: seeing it here
  // means this thread holds the lock.
  bool HeldByThisThread() const { return m_owner.load(std::memory_order_relaxed) == &device_lock_detail::t_self; }

  void lock() {
    if (HeldByThisThread()) {
      ++m_depth;
      return;
    }
    int state = kFree;
    if (!m_state.compare_exchange_strong(state, kHeld, std::memory_order_acquire, std::memory_order_relaxed)) {
      WaitFree(state);
    }
    m_owner.store(&device_lock_detail::t_self, std::memory_order_relaxed);
    m_depth = 1;
  }

  void unlock() {
    if (--m_depth != 0) return;
    m_owner.store(nullptr, std::memory_order_relaxed);
    if (m_state.exchange(kFree, std::memory_order_release) == kWanted) Wake();
  }

 private:
  // Held by another thread (`state` as last seen): marks it wanted, and sleeps while it stays held.
  [[gnu::noinline, gnu::cold]] void WaitFree(int state) {
    if (state != kWanted) state = m_state.exchange(kWanted, std::memory_order_acquire);
    while (state != kFree) {
      m_state.wait(kWanted, std::memory_order_relaxed);
      state = m_state.exchange(kWanted, std::memory_order_acquire);
    }
  }

  [[gnu::noinline, gnu::cold]] void Wake() { m_state.notify_one(); }

  // Free, held with nobody waiting, held and maybe waited for.
  static constexpr int kFree = 0;
  static constexpr int kHeld = 1;
  static constexpr int kWanted = 2;
  std::atomic<int> m_state{kFree};
  std::atomic<const void*> m_owner{nullptr};
  int m_depth = 0;  // the holder's holds; only the holder reads or writes it
};

}  // namespace KIV
