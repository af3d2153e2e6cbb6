#pragma once
// ONLINE::SearchManagerBase: the base of the session search manager. It starts searches on the
// match-maker, keeps the last list of found sessions and joins the one the player picked. The game's
// search manager builds the query and reads a found session into a match description.
//
// Notification 7 with 0 after a search found sessions, with 1 after one failed.
//
// Main thread; the match-maker calls OnSearchComplete from its frame step.
#include <memory>
#include <string>

#include "genericlib/IObject.h"
#include "online/OnlineMatchMakerAccess.h"

namespace ONLINE {

class BaseMatchToSessionConverter;
class MatchData;

class SearchManagerBase : public IObject, public ISearchCompleteCallback {
 public:
  static constexpr int kNoteSearchComplete = 7;

  struct ResultSummary {
    KIV::uint32 m_Value = 0;
    std::u16string m_Name;
    KIV::uint64 m_Value64 = 0;
  };

  explicit SearchManagerBase(IOnlineMatchMakerAccess* matchMaker);
  ~SearchManagerBase() override;
  SearchManagerBase(const SearchManagerBase&) = delete;
  SearchManagerBase& operator=(const SearchManagerBase&) = delete;

  // False when there is no match-maker or it started nothing.
  virtual bool StartSearch(bool dropResults, SessionOrder order);
  virtual void SetSelectedIndex(int index) { m_SelectedIndex = index; }
  // False (nothing asked) without a found session at the selected index.
  virtual bool JoinSelected();
  virtual void BuildQuery(const MatchData& request) = 0;
  virtual bool ReadFoundSession(const FoundSession& session, MatchData& match) = 0;

  // Status 0: the list replaces the last one; 1: the last one is dropped; any other is ignored. A
  // found-status reply without a list is refused.
  void OnSearchComplete(KIV::int32 status, KIV::int32 value, std::unique_ptr<FoundSessionList> list) override;

  bool HasResult() const { return m_pResults != nullptr; }
  int GetResultCount() const { return m_pResults != nullptr ? static_cast<int>(m_pResults->size()) : 0; }
  const FoundSession* GetResult(int index) const;
  // -1 when no found session has that name.
  int FindResultIndex(const std::u16string& name) const;
  // False, the match unchanged, without a session at the index or when it does not read.
  bool FillMatchData(int index, MatchData& match);
  bool GetResultSummary(int index, ResultSummary& out) const;
  void DropResults();
  void NewSearch(const MatchData& request, KIV::int32 parameter);

  virtual BaseMatchToSessionConverter* GetConverter() const { return m_pConverter; }
  IOnlineMatchMakerAccess* GetMatchMaker() const { return m_pMatchMaker; }
  SessionFormat& GetQuery() { return m_Query; }
  bool IsComplete() const { return m_Complete != 0; }
  int GetSelectedIndex() const { return m_SelectedIndex; }
  int GetJoinedIndex() const { return m_JoinedIndex; }
  KIV::int32 GetSearchParameter() const { return m_SearchParameter; }

 protected:
  void SetConverter(BaseMatchToSessionConverter* converter) { m_pConverter = converter; }

  SessionFormat m_Query;

 private:
  BaseMatchToSessionConverter* m_pConverter = nullptr;
  IOnlineMatchMakerAccess* m_pMatchMaker;
  std::unique_ptr<FoundSessionList> m_pResults;
  KIV::int32 m_SearchParameter = 0;
  int m_JoinedIndex = -1;
  int m_SelectedIndex = -1;
  KIV::uint8 m_Complete = 0;
  KIV::int32 m_ErrorCode = 40;
  KIV::int32 m_ErrorDetail = 0;
};

}  // namespace ONLINE
