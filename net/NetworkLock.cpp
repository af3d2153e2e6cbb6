#include "net/NetworkLock.h"

#include <new>

namespace NET {

namespace {
constinit SharedNetworkLock g_networkLock;
}  // namespace

SharedNetworkLock& NetworkLock() { return g_networkLock; }

void SharedNetworkLock::Initialise() {
  if (IsInitialised()) return;
  auto* mutex = new (std::nothrow) std::recursive_mutex();
  std::recursive_mutex* expected = nullptr;
  if (!m_mutex.compare_exchange_strong(expected, mutex)) delete mutex;
}

void SharedNetworkLock::Delete() { delete m_mutex.exchange(nullptr); }

void SharedNetworkLock::Enter() {
  if (std::recursive_mutex* mutex = m_mutex.load(std::memory_order_acquire)) mutex->lock();
}

void SharedNetworkLock::Leave() {
  if (std::recursive_mutex* mutex = m_mutex.load(std::memory_order_acquire)) mutex->unlock();
}

}  // namespace NET
