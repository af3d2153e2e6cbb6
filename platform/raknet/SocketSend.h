#pragma once
// The send path of the peer's socket, with a fault seam for tests.
//
// Tests install faults on a socket (by its native handle): seeded loss, duplication, reordering
// (a datagram held back until N later ones went out) and dropping by destination port. Nothing in
// the program's settings reaches the seam; without faults a send is one sendto.
#include <cstdint>

namespace RakNet {

struct SendFaults {
  uint32_t seed = 1;
  double loss = 0.0;         // chance that a datagram is dropped
  double duplication = 0.0;  // chance that it goes out twice
  double reorder = 0.0;      // chance that it is held back ...
  int holdBack = 0;          // ... until this many later datagrams went out
  uint16_t dropPort = 0;     // datagrams to this port (host order) are dropped; 0 none
};

// Sends bytes to an IPv4 address and port (both network order). Returns 0 on success (a datagram the
// faults drop counts as sent), else the system's error number.
int SocketSendTo(int nativeSocket, const void* bytes, int length, uint32_t address, uint16_t port);

void SetSendFaults(int nativeSocket, const SendFaults& faults);
void ClearSendFaults(int nativeSocket);

}  // namespace RakNet
