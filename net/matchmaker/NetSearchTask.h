#pragma once
// Searching the service for sessions: the found hosts, ordered by the caller's comparator (more free
// public slots first by default), go to the receiver. A search without an answer ends after kLimit.
#include <memory>

#include "net/matchmaker/NetSessionOperation.h"

namespace NET {

class CRN_NetHostList;
class NetSessionSearch;

// More free public slots first; a host counts at least itself as filled.
bool DefaultHostOrder(const INetHost& a, const INetHost& b);
// The found list in the comparator's order, stable.
void SortHosts(CNetHostListBase* list, NetHostComparator comparator);

class NetSearchTask : public NetSessionOperation {
 public:
  static constexpr float kLimitSeconds = 30.0f;

  NetSearchTask(NetMatchMakerBase& owner, std::unique_ptr<NetSessionSearch> search);
  ~NetSearchTask() override;

  void Begin() override;
  void Step(float seconds) override;
  void Reset() override;
  void Abort() override;
  void Fail() override;
  void Cancel() override { m_cancelled = true; }

 private:
  void DestroyList();

  std::unique_ptr<NetSessionSearch> m_search;
  float m_elapsed = 0.0f;
  CNetHostListBase* m_list = nullptr;
  CNetSearchCompleteCallback* m_receiver = nullptr;
  const CRN_NetSessionQueryFormat* m_query = nullptr;
  NetHostComparator m_comparator = nullptr;
  int32_t m_wanted = 0;
  bool m_cancelled = false;
};

}  // namespace NET
