#pragma once
// The lock the network and online code share. It is built at start without being initialised; the
// network layer initialises it when it sets up (the NET memory pool) and deletes it when it shuts
// down; at exit it is deleted if it is still initialised. Entering a lock that is not initialised
// does nothing, as there is then nothing of the network layer to guard.
#include <atomic>
#include <mutex>

namespace NET {

class SharedNetworkLock {
 public:
  constexpr SharedNetworkLock() = default;
  ~SharedNetworkLock() { Delete(); }
  SharedNetworkLock(const SharedNetworkLock&) = delete;
  SharedNetworkLock& operator=(const SharedNetworkLock&) = delete;

  void Initialise();
  void Delete();
  bool IsInitialised() const { return m_mutex.load(std::memory_order_acquire) != nullptr; }
  void Enter();
  void Leave();
  void lock() { Enter(); }
  void unlock() { Leave(); }

 private:
  std::atomic<std::recursive_mutex*> m_mutex{nullptr};
};

SharedNetworkLock& NetworkLock();

}  // namespace NET
