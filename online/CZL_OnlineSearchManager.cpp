/*
 * Uses one match converter in both directions: BuildQuery turns a request into m_Query, and
 * ReadFoundSession turns a found session into a match description. CreateConverter has to succeed
 * first; until then queries are emptied and found sessions refused. This class owns the converter,
 * while the base is handed a plain pointer to it.
 */
#include "online/CZL_OnlineSearchManager.h"

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "online/CZL_OnlineManager.h"
#include "online/RN_MatchToSessionConverter.h"

namespace ONLINE {

namespace {
const KIV::LogContext& GameSearchLog() {
  static const KIV::LogContext log("/GAME/ONLINE/SEARCH");
  return log;
}
}  // namespace

CZL_OnlineSearchManager::CZL_OnlineSearchManager(IOnlineMatchMakerAccess* matchMaker) : SearchManagerBase(matchMaker) {}

CZL_OnlineSearchManager::~CZL_OnlineSearchManager() {
  // The base destructor runs after this one, so its pointer is cleared before the converter is
  // deleted.
  SetConverter(nullptr);
  MemDelete(m_pMatchConverter);
}

bool CZL_OnlineSearchManager::CreateConverter(const DB::OnlineSessionValues* settings) {
  // A second call keeps the existing converter and ignores the new settings.
  if (m_pMatchConverter != nullptr) return false;
  m_pMatchConverter = MemNew<RN_MatchToSessionConverter>();
  if (m_pMatchConverter == nullptr) {
    GameSearchLog().Error("the match converter cannot be made: no match is searched for or created");
    return false;
  }
  SetConverter(m_pMatchConverter);
  m_pMatchConverter->Init(settings);
  return true;
}

BaseMatchToSessionConverter* CZL_OnlineSearchManager::GetConverter() const { return m_pMatchConverter; }

bool CZL_OnlineSearchManager::StartSearch(bool dropResults, SessionOrder order) {
  return SearchManagerBase::StartSearch(dropResults, order != nullptr ? order : &CZL_OnlineManager::CompareSessions);
}

void CZL_OnlineSearchManager::BuildQuery(const MatchData& request) {
  if (m_pMatchConverter == nullptr) {
    GameSearchLog().Warning("search query without a match converter: left empty");
    // Cleared so that the values of an earlier query are not searched with again.
    m_Query.Clear();
    return;
  }
  m_pMatchConverter->MatchToQueryFormat(GetMatchMaker(), request, m_Query);
}

bool CZL_OnlineSearchManager::ReadFoundSession(const FoundSession& session, MatchData& match) {
  return m_pMatchConverter != nullptr && m_pMatchConverter->FoundSessionToMatch(session, match);
}

}  // namespace ONLINE
