#include "raknet/SocketSend.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <random>
#include <vector>

namespace RakNet {

namespace {

struct HeldDatagram {
  std::vector<char> bytes;
  uint32_t address;
  uint16_t port;
  int remaining;  // later datagrams still to go out before this one
};

struct FaultState {
  SendFaults faults;
  std::mt19937 random;
  std::vector<HeldDatagram> held;
};

std::mutex& FaultLock() {
  static std::mutex lock;
  return lock;
}

std::map<int, FaultState>& Faults() {
  static std::map<int, FaultState> faults;
  return faults;
}

int RawSend(int nativeSocket, const void* bytes, int length, uint32_t address, uint16_t port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  to.sin_port = port;
  const ssize_t sent = sendto(nativeSocket, bytes, static_cast<size_t>(length), MSG_NOSIGNAL,
                              reinterpret_cast<const sockaddr*>(&to), sizeof to);
  return sent < 0 ? errno : 0;
}

}  // namespace

void SetSendFaults(int nativeSocket, const SendFaults& faults) {
  std::lock_guard<std::mutex> lock(FaultLock());
  FaultState& state = Faults()[nativeSocket];
  state.faults = faults;
  state.random.seed(faults.seed);
  state.held.clear();
}

void ClearSendFaults(int nativeSocket) {
  std::lock_guard<std::mutex> lock(FaultLock());
  Faults().erase(nativeSocket);
}

int SocketSendTo(int nativeSocket, const void* bytes, int length, uint32_t address, uint16_t port) {
  std::unique_lock<std::mutex> lock(FaultLock());
  auto found = Faults().find(nativeSocket);
  if (found == Faults().end()) {
    lock.unlock();
    return RawSend(nativeSocket, bytes, length, address, port);
  }
  FaultState& state = found->second;
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  int result = 0;
  // Datagrams held back go out once enough later ones have.
  for (size_t i = 0; i < state.held.size();) {
    HeldDatagram& held = state.held[i];
    if (--held.remaining <= 0) {
      RawSend(nativeSocket, held.bytes.data(), static_cast<int>(held.bytes.size()), held.address, held.port);
      state.held.erase(state.held.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  const SendFaults& faults = state.faults;
  if (faults.dropPort != 0 && port == htons(faults.dropPort)) return 0;
  if (chance(state.random) < faults.loss) return 0;
  if (faults.holdBack > 0 && chance(state.random) < faults.reorder) {
    const char* data = static_cast<const char*>(bytes);
    state.held.push_back(HeldDatagram{std::vector<char>(data, data + length), address, port, faults.holdBack});
    return 0;
  }
  result = RawSend(nativeSocket, bytes, length, address, port);
  if (result == 0 && chance(state.random) < faults.duplication) RawSend(nativeSocket, bytes, length, address, port);
  return result;
}

}  // namespace RakNet
