/*
 * Runs one service search over several Step calls: step 2 starts it, step 3 polls it, and step 4
 * delivers the outcome within the same call. A finished and a cancelled search both reach the
 * receiver and return the match-maker to idle. A failure goes through SetFailed and Fail to the
 * error state instead, and the receiver is not called. The host ordering here also serves the
 * quick join.
 */
#include "net/matchmaker/NetSearchTask.h"

#include <algorithm>

#include "net/matchmaker/CNetMatchMakingCallback.h"
#include "net/matchmaker/NetMatchMakerBase.h"
#include "net/session/CRN_NetHostList.h"
#include "net/session/CRN_NetSessionQueryFormat.h"
#include "net/session/NetSessionSearch.h"

namespace NET {

bool DefaultHostOrder(const INetHost& a, const INetHost& b) {
  // With 8 public slots, a host reporting 0 filled counts as 1 filled and has 7 free, the same as
  // one reporting 1; the stable sort keeps such equals in the order found.
  const auto freePublic = [](const INetHost& host) {
    return host.GetTotalPublic() - std::max(host.GetFilledPublic(), 1);
  };
  return freePublic(a) > freePublic(b);
}

void SortHosts(CNetHostListBase* list, NetHostComparator comparator) {
  // The cast gives null for a null list or another list class, and the order is then left alone.
  if (auto* own = dynamic_cast<CRN_NetHostList*>(list)) own->SortStable(comparator != nullptr ? comparator : DefaultHostOrder);
}

NetSearchTask::NetSearchTask(NetMatchMakerBase& owner, std::unique_ptr<NetSessionSearch> search)
    : NetSessionOperation(owner, "SearchTask"), m_search(std::move(search)) {}

NetSearchTask::~NetSearchTask() { DestroyList(); }

void NetSearchTask::DestroyList() {
  CRN_NetHostList::DestroyWithHosts(m_list);
  m_list = nullptr;
}

void NetSearchTask::Begin() {
  m_query = Arguments().queryFormat;
  m_wanted = Arguments().wantedCount;
  m_receiver = Arguments().receiver;
  m_comparator = Arguments().comparator != nullptr ? Arguments().comparator : DefaultHostOrder;
  SetStep(2);
  Owner().SetState(NetMatchMakerBase::kSearching);
  m_cancelled = false;
}

void NetSearchTask::Step(float seconds) {
  NetMatchMakerBase& owner = Owner();
  switch (GetStep()) {
    case 2:
      if (m_query != nullptr && m_search != nullptr && m_wanted >= 0 &&
          m_search->Search(&owner, m_query, static_cast<uint32_t>(m_wanted), &m_list, owner.GetLocalPlayer()) !=
              NetSessionSearch::kFailed) {
        m_elapsed = 0.0f;
        SetStep(3);
        return;
      }
      NetMatchMakerBase::Log().Error("search refused: %s", m_query == nullptr ? "no query" : "the service search failed");
      // The detail is 2 when there is no search object to ask for its last error.
      return SetFailed(NetMatchMakerBase::kErrorSearch, m_search != nullptr ? m_search->GetLastError() : 2);
    case 3:
      if (m_cancelled) {
        m_search->Cancel();
        SetStep(4);
        break;
      }
      switch (m_search->Update()) {
        case NetSessionSearch::kFinished:
          SetStep(4);
          break;
        case NetSessionSearch::kRunning:
          m_elapsed += seconds;
          if (m_elapsed < kLimitSeconds) return;
          NetMatchMakerBase::Log().Error("search failed: no answer within 30 s");
          m_search->Cancel();
          return SetFailed(NetMatchMakerBase::kErrorSearch, m_search->GetLastError());
        default:
          return SetFailed(NetMatchMakerBase::kErrorSearch, m_search->GetLastError());
      }
      break;
    default:
      return;
  }
  // Step 4: the outcome goes to the receiver, which then owns the list.
  CNetSearchCompleteCallback* receiver = m_receiver;
  if (m_cancelled) {
    DestroyList();
    if (receiver != nullptr) receiver->OnSearchComplete(true, 0, nullptr);
  } else {
    SortHosts(m_list, m_comparator);
    CNetHostListBase* list = m_list;
    // Let go before the callback: Reset below frees m_list, and this list now belongs to the
    // receiver.
    m_list = nullptr;
    const int32_t count = list != nullptr ? list->GetCount() : 0;
    if (receiver != nullptr) {
      // The state is still kSearching and the task still running while the receiver is called.
      receiver->OnSearchComplete(false, count, list);
    } else {
      CRN_NetHostList::DestroyWithHosts(list);
    }
  }
  owner.SetState(NetMatchMakerBase::kIdle);
  SetRunning(false);
  Reset();
}

void NetSearchTask::Reset() {
  m_query = nullptr;
  if (m_search != nullptr) m_search->Reset();
  m_receiver = nullptr;
  DestroyList();
  NetSessionOperation::Reset();
}

// Cancels only in step 3, when a search is under way. The receiver hears nothing, and step and
// running flag stay as they are.
void NetSearchTask::Abort() {
  if (GetStep() == 3 && m_search != nullptr) m_search->Cancel();
  DestroyList();
}

void NetSearchTask::Fail() {
  if (m_search != nullptr) m_search->Cancel();
  NetSessionOperation::Fail();
}

}  // namespace NET
