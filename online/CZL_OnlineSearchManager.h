#pragma once
// ONLINE::CZL_OnlineSearchManager: the game's session search manager. It owns the match converter
// (made once, when the online manager has a match-maker), builds every search's query with it, reads
// found sessions back into match descriptions, and hands its searches the game's session order.
//
// Main thread; the match-maker reports its searches from its frame step.
#include "online/SearchManagerBase.h"

namespace DB {
struct OnlineSessionValues;
}

namespace ONLINE {

class RN_MatchToSessionConverter;

class CZL_OnlineSearchManager : public SearchManagerBase {
 public:
  explicit CZL_OnlineSearchManager(IOnlineMatchMakerAccess* matchMaker);
  ~CZL_OnlineSearchManager() override;

  // Null order: the game's session order (CZL_OnlineManager::CompareSessions).
  bool StartSearch(bool dropResults, SessionOrder order) override;
  void SetSelectedIndex(int index) override { SearchManagerBase::SetSelectedIndex(index); }
  // Without a converter the query stays empty (and is said).
  void BuildQuery(const MatchData& request) override;
  // False without a converter or when the session does not describe a match.
  bool ReadFoundSession(const FoundSession& session, MatchData& match) override;
  BaseMatchToSessionConverter* GetConverter() const override;

  // Makes the converter and gives it the settings; false when it exists already or cannot be made.
  bool CreateConverter(const DB::OnlineSessionValues* settings);

 private:
  RN_MatchToSessionConverter* m_pMatchConverter = nullptr;
};

}  // namespace ONLINE
