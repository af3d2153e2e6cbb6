#pragma once
// The lobby's members: a fixed pool of remote member records, the local member, the members known
// and active (sorted by the join number of their first player) and those known but not yet active.
// The pool bounds the lobby: no peer can make it hold more than its capacity.
#include <cstdint>
#include <memory>
#include <vector>

#include "net/lobby/CRN_NetClient.h"

namespace NET {

class NetMemberList {
 public:
  static constexpr int kCapacity = 16;
  static constexpr int kPoolSize = kCapacity - 1;

  NetMemberList();
  NetMemberList(const NetMemberList&) = delete;
  NetMemberList& operator=(const NetMemberList&) = delete;

  // The first record not in use, now marked in use; null when every one is.
  CRN_NetClient* TakeFree();
  // Its place in the pool, -1 for another record (the local member).
  int PoolIndex(const CNetClientBase* member) const;
  CRN_NetClient& Local() { return m_local; }
  const CRN_NetClient& Local() const { return m_local; }

  // False when the node is already active or pending, or the lobby is full.
  bool AddPending(CNetClientBase* member);
  // From pending to active (or straight to active for one not pending), then sorted; false when the
  // node is already active or the lobby is full.
  bool Promote(CNetClientBase* member);
  // Out of either array; true when it was active.
  bool Remove(CNetClientBase* member);
  CNetClientBase* FindActive(uint64_t node) const;
  CNetClientBase* FindPending(uint64_t node) const;
  CNetClientBase* Find(uint64_t node) const;
  bool IsPending(const CNetClientBase* member) const;
  CNetPlayerBase* FindPlayer(uint64_t playerId) const;
  const std::vector<CNetClientBase*>& Active() const { return m_active; }
  const std::vector<CNetClientBase*>& Pending() const { return m_pending; }
  // Every pooled record reset and the arrays emptied; the local member keeps its identity.
  void Reset();

 private:
  std::unique_ptr<CRN_NetClient[]> m_pool;
  CRN_NetClient m_local;
  std::vector<CNetClientBase*> m_active;
  std::vector<CNetClientBase*> m_pending;
  std::vector<CNetClientBase*> m_third;
};

}  // namespace NET
