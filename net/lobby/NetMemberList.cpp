/*
 * Keeps two arrays of pointers, active and pending, while the records stay in the pool or in the
 * local member, so a change of array never moves a record. A member is usually entered by
 * AddPending and carried over by Promote, and both hold the two arrays together to kCapacity.
 * Remove drops only the pointer; the record's in-use mark is left as it was.
 */
#include "net/lobby/NetMemberList.h"

#include <algorithm>

namespace NET {
namespace {

// A member without a player yields -1 and so sorts ahead of join numbers from 0 up.
int32_t JoinNumberOf(const CNetClientBase* member) {
  const CNetPlayerBase* first = member->GetFirstPlayer();
  return first != nullptr ? first->GetJoinNumber() : -1;
}

bool Erase(std::vector<CNetClientBase*>& list, const CNetClientBase* member) {
  const auto at = std::find(list.begin(), list.end(), member);
  if (at == list.end()) return false;
  list.erase(at);
  return true;
}

}  // namespace

NetMemberList::NetMemberList() : m_pool(new CRN_NetClient[kPoolSize]) {
  m_active.reserve(kCapacity);
  m_pending.reserve(kCapacity);
}

CRN_NetClient* NetMemberList::TakeFree() {
  for (int i = 0; i < kPoolSize; ++i) {
    if (!m_pool[i].IsInUse()) {
      m_pool[i].SetInUse(true);
      return &m_pool[i];
    }
  }
  return nullptr;
}

int NetMemberList::PoolIndex(const CNetClientBase* member) const {
  for (int i = 0; i < kPoolSize; ++i) {
    if (&m_pool[i] == member) return i;
  }
  return -1;
}

bool NetMemberList::AddPending(CNetClientBase* member) {
  if (Find(member->GetNodeId()) != nullptr) return false;
  if (m_active.size() + m_pending.size() >= static_cast<size_t>(kCapacity)) return false;
  m_pending.push_back(member);
  return true;
}

bool NetMemberList::Promote(CNetClientBase* member) {
  if (std::find(m_active.begin(), m_active.end(), member) != m_active.end()) return false;
  const bool wasPending = Erase(m_pending, member);
  // A pending member already counts towards the total, so its promotion needs no free place. With
  // 16 members known, a pending one can still be promoted, while one that skipped pending is
  // refused.
  if (!wasPending && (FindActive(member->GetNodeId()) != nullptr ||
                      m_active.size() + m_pending.size() >= static_cast<size_t>(kCapacity))) {
    return false;
  }
  m_active.push_back(member);
  // The stable sort leaves members with equal join numbers in the order they had. Numbers are read
  // only here, so one that changes later takes effect at the next promotion.
  std::stable_sort(m_active.begin(), m_active.end(), [](const CNetClientBase* a, const CNetClientBase* b) {
    return JoinNumberOf(a) < JoinNumberOf(b);
  });
  return true;
}

bool NetMemberList::Remove(CNetClientBase* member) {
  if (Erase(m_active, member)) return true;
  Erase(m_pending, member);
  return false;
}

CNetClientBase* NetMemberList::FindActive(uint64_t node) const {
  for (CNetClientBase* member : m_active) {
    if (member->GetNodeId() == node) return member;
  }
  return nullptr;
}

CNetClientBase* NetMemberList::FindPending(uint64_t node) const {
  for (CNetClientBase* member : m_pending) {
    if (member->GetNodeId() == node) return member;
  }
  return nullptr;
}

CNetClientBase* NetMemberList::Find(uint64_t node) const {
  CNetClientBase* active = FindActive(node);
  return active != nullptr ? active : FindPending(node);
}

bool NetMemberList::IsPending(const CNetClientBase* member) const {
  return std::find(m_pending.begin(), m_pending.end(), member) != m_pending.end();
}

// Pending members are searched as well, after the active ones, and a player slot that holds null
// is passed over.
CNetPlayerBase* NetMemberList::FindPlayer(uint64_t playerId) const {
  for (const std::vector<CNetClientBase*>* list : {&m_active, &m_pending}) {
    for (CNetClientBase* member : *list) {
      for (int i = 0; i < member->GetPlayerCount(); ++i) {
        auto* player = static_cast<CNetPlayerBase*>(member->GetPlayer(i));
        if (player != nullptr && player->GetPlayerId() == playerId) return player;
      }
    }
  }
  return nullptr;
}

void NetMemberList::Reset() {
  for (int i = 0; i < kPoolSize; ++i) m_pool[i].Reset();
  m_active.clear();
  m_pending.clear();
  m_third.clear();
}

}  // namespace NET
