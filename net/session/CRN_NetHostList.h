#pragma once
// The hosts a search found, handed to its caller. The list does not own its hosts: whoever takes
// the list destroys them (DestroyHosts) before the list.
#include <cstdint>

#include "net/session/INetHost.h"

namespace NET {

class CNetHostListBase {
 public:
  virtual ~CNetHostListBase() = default;
  virtual int32_t GetCount() const = 0;
  virtual INetHost* GetHost(int index) const = 0;
};

class CRN_NetHostList : public CNetHostListBase {
 public:
  // Null when there is no memory.
  static CRN_NetHostList* Create();
  // Destroys the hosts in it, then the list; null is ignored.
  static void DestroyWithHosts(CNetHostListBase* list);

  CRN_NetHostList() = default;
  ~CRN_NetHostList() override;
  CRN_NetHostList(const CRN_NetHostList&) = delete;
  CRN_NetHostList& operator=(const CRN_NetHostList&) = delete;

  int32_t GetCount() const override { return static_cast<int32_t>(m_end - m_begin); }
  INetHost* GetHost(int index) const override {
    return index >= 0 && index < GetCount() ? m_begin[index] : nullptr;
  }
  // False, with the list unchanged, when the pool has no room for a longer array.
  bool Append(INetHost* host);
  // Destroys every host (they come from the NET memory pool) and empties the list.
  void DestroyHosts();
  // Stable: hosts that compare equal keep their order.
  void SortStable(bool (*before)(const INetHost& a, const INetHost& b));

 private:
  INetHost** m_begin = nullptr;
  INetHost** m_end = nullptr;
  INetHost** m_capacity = nullptr;
};

}  // namespace NET
