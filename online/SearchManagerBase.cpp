/*
 * Sends a query to the match-maker and keeps the list that comes back until a later reply or a
 * drop replaces it. NewSearch stores the parameter and has the derived class build the query;
 * StartSearch sends it, with this object as the callback; OnSearchComplete takes the reply and
 * notifies. An index is only meaningful for the list held at that moment, and a pointer from
 * GetResult must not be kept past it.
 */
#include "online/SearchManagerBase.h"

#include "kiv/core/LogContext.h"
#include "online/MatchData.h"

namespace ONLINE {

namespace {
const KIV::LogContext& SearchLog() {
  static const KIV::LogContext log("/GAME/ONLINE/SEARCH");
  return log;
}
}  // namespace

SearchManagerBase::SearchManagerBase(IOnlineMatchMakerAccess* matchMaker) : m_pMatchMaker(matchMaker) {}

SearchManagerBase::~SearchManagerBase() = default;

bool SearchManagerBase::StartSearch(bool dropResults, SessionOrder order) {
  // Without the drop, the former list stays readable while the new search runs.
  if (dropResults) m_pResults.reset();
  return m_pMatchMaker != nullptr && m_pMatchMaker->Search(m_Query, m_SearchParameter, this, order);
}

bool SearchManagerBase::JoinSelected() {
  // The selection starts at -1, which GetResult turns into null, so nothing is joined before a
  // pick.
  const FoundSession* session = GetResult(m_SelectedIndex);
  if (session == nullptr || m_pMatchMaker == nullptr) return false;
  SearchLog().Info("joining found session %d of %d", m_SelectedIndex, GetResultCount());
  m_JoinedIndex = m_SelectedIndex;
  return m_pMatchMaker->Join(*session);
}

void SearchManagerBase::OnSearchComplete(KIV::int32 status, KIV::int32 value, std::unique_ptr<FoundSessionList> list) {
  (void)value;
  if (status == 0) {
    // Tested before anything is changed: the previous list and the complete flag survive, and no
    // notification goes out.
    if (list == nullptr) {
      SearchLog().Error("search reply with status 0 and no session list: refused");
      return;
    }
    m_pResults = std::move(list);
    m_Complete = 1;
    // Sent last, so a listener that reads back finds the new list.
    Notify(kNoteSearchComplete, 0);
  } else if (status == 1) {
    m_pResults.reset();
    m_Complete = 0;
    Notify(kNoteSearchComplete, 1);
  } else {
    SearchLog().Debug("search reply with status %d: ignored", status);
  }
}

const FoundSession* SearchManagerBase::GetResult(int index) const {
  // With three sessions the indexes 0 to 2 pass; -1 and 3 give null.
  if (m_pResults == nullptr || index < 0 || index >= static_cast<int>(m_pResults->size())) return nullptr;
  return &(*m_pResults)[static_cast<size_t>(index)];
}

int SearchManagerBase::FindResultIndex(const std::u16string& name) const {
  // The count is 0 without a list, so the loop never dereferences a null one. Of several sessions
  // with the same name the first wins.
  for (int i = 0; i < GetResultCount(); ++i) {
    if ((*m_pResults)[static_cast<size_t>(i)].m_Name == name) return i;
  }
  return -1;
}

bool SearchManagerBase::FillMatchData(int index, MatchData& match) {
  const FoundSession* session = GetResult(index);
  if (session == nullptr) return false;
  // Read into a copy, so that a damaged reply leaves the caller's description as it was.
  MatchData read;
  read.Assign(match);
  if (!ReadFoundSession(*session, read)) {
    SearchLog().Warning("found session %d does not describe a match: refused", index);
    return false;
  }
  // Set after the read, so the found session's own started flag has the last word.
  read.m_InProgress = session->m_Started ? 1 : 0;
  match.Assign(read);
  return true;
}

bool SearchManagerBase::GetResultSummary(int index, ResultSummary& out) const {
  const FoundSession* session = GetResult(index);
  if (session == nullptr) return false;
  out.m_Value = session->m_Value;
  out.m_Name = session->m_Name;
  out.m_Value64 = session->m_Value64;
  return true;
}

void SearchManagerBase::DropResults() {
  m_pResults.reset();
  m_Complete = 0;
}

void SearchManagerBase::NewSearch(const MatchData& request, KIV::int32 parameter) {
  m_SearchParameter = parameter;
  DropResults();
  BuildQuery(request);
}

}  // namespace ONLINE
