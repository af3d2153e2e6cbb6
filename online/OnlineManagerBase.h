#pragma once
// ONLINE::OnlineManagerBase: the base of the program's one online manager. It holds the match-maker,
// the current session, the match description to create or search, the create and search formats,
// the search manager the game's manager gives it, the statistics helper (whose statistics manager
// it steps each frame) and the error slots the online screens turn into dialogs. Every match-making event comes in as the match-maker's callback and is turned into
// session calls, errors and notifications; the application steps it once per frame.
//
// Notifications (IObject): 0 a session was built; 1 the local peer hosts it; 2 it joined as a client;
// 3 left; 4 joining by quick match; 5 quick match found a session (before the join); 6 leaving while
// the match-maker was busy; 34 the online status (flag); and every recorded error code with its
// detail.
//
// Errors are never thrown: a failure ends as a recorded {code, detail} (40 is none) and a
// notification; GetError or TakeError read it.
//
// Main thread only.
#include <memory>

#include "genericlib/IObject.h"
#include "kiv/core/Types.h"
#include "online/MatchData.h"
#include "online/OnlineMatchMakerAccess.h"
#include "online/OnlineStatsHelper.h"
#include "online/session/SessionOwnerAccess.h"

namespace NET {
class StatsWriteSet;
}

namespace ONLINE {

class IOnlineProfileAccess;
class OnlineSessionBase;
class SearchManagerBase;
class SessionTemplate;

class OnlineManagerBase : public IObject, public IMatchMakingCallback, public ISessionOwnerAccess {
 public:
  // The game's manager: the one made last and still alive (null before the start step makes it).
  static OnlineManagerBase* GetCurrent();

  enum Activity : KIV::int32 {
    kIdle = 0,
    kCreating = 2,
    kJoining = 3,
    kSearching = 4,
    kGoingToRace = 5,
    kRacing = 6,
    kLeaving = 8,
  };
  enum LoginLevel : KIV::int32 {
    kNotLoggedIn = 0,     // "NOT_LOGGED_IN"
    kLoggedInSilver = 1,  // "LOGGED_IN_SILVER": may neither create nor join matches
    kLoggedInNoChat = 2,  // "LOGGED_IN_NOCHAT"
    kLoggedIn = 3,        // "LOGGED_IN"
  };
  // How the player entered the current match.
  enum EntryKind : KIV::int32 {
    kEntryNone = 0,
    kEntrySearchResults = 1,
    kEntryCreated = 2,
    kEntryQuickMatch = 4,
    kEntryFriends = 5,
  };
  enum Note : int {
    kNoteSessionBuilt = 0,
    kNoteHosting = 1,
    kNoteJoinedAsClient = 2,
    kNoteLeft = 3,
    kNoteQuickJoining = 4,
    kNoteQuickMatchFound = 5,
    kNoteLeavingBusy = 6,
    kNoteOnlineStatus = 34,
  };
  // Recorded error codes the manager tests (the session's are in SessionOwnerAccess.h).
  static constexpr KIV::int32 kErrorMatchMaking = 49;
  static constexpr KIV::int32 kErrorSession = 43;

  struct Error {
    KIV::int32 code = kSessionErrorNone;
    KIV::int32 detail = 0;
    bool IsSet() const { return code != kSessionErrorNone; }
    bool operator==(const Error&) const = default;
  };

  // Takes the match-maker (null: none, and every request starts nothing) and registers as its
  // callback with the two values. Builds the match data from "Data\Online.xml"; when the file was
  // refused no match is created, quick-matched or searched for (the requests answer false).
  OnlineManagerBase(IOnlineMatchMakerAccess* matchMaker, KIV::int32 callbackA, KIV::int32 callbackB);
  ~OnlineManagerBase() override;
  OnlineManagerBase(const OnlineManagerBase&) = delete;
  OnlineManagerBase& operator=(const OnlineManagerBase&) = delete;

  virtual void SetMatchData(const MatchData& match);
  // False when the match-maker started nothing.
  virtual bool CreateSession();
  virtual void Leave();
  // With the current match data and no session order.
  virtual bool QuickMatch();
  virtual bool QuickMatch(KIV::int32 parameter, SessionOrder order, const MatchData& match);
  // Searched for with one description and, when none is found, created with another: the current
  // match data becomes the creation's.
  virtual bool QuickMatch(SessionOrder order, const MatchData& search, const MatchData& create);
  virtual bool SearchMatches(KIV::int32 parameter, SessionOrder order);
  virtual bool SearchWithParameters(KIV::int32 a, KIV::int32 b, KIV::uint8 byte, SessionOrder order);
  virtual Error SetLoginUser(KIV::int32 level);
  virtual void Reset();
  virtual KIV::int32 GetSearchPeerOption() const { return 0; }
  virtual void ClearErrors();
  // The game's manager: its own frame step, building the session through the current template, and
  // the create format once the match data is set.
  virtual void PostUpdate(float seconds) = 0;
  virtual OnlineSessionBase* BuildSession() = 0;
  virtual void PrepareCreateFormat() = 0;
  // Stores the error by the rule below, then notifies its code with the detail.
  virtual void RecordError(KIV::int32 code, KIV::int32 detail);

  // IMatchMakingCallback: forwarded to the session (nothing without one), or handled here.
  bool OnJoinRequest(const SessionPlayerEntry* player, NET::BitStream& welcome) override;
  void OnPlayerJoined(const SessionPlayerEntry* player) override;
  void OnPlayerRemoved(const SessionPlayerEntry* player) override;
  void OnPlayerLost(const SessionPlayerEntry* player) override;
  void OnPlayerAdded(const SessionPlayerEntry* player) override;
  void OnSessionNotice13() override;
  void OnStateChange(KIV::uint32 state) override { OnMatchMakerState(state); }
  void OnError(KIV::uint32 code, KIV::uint32 reason) override { OnMatchMakerError(code, reason); }
  void OnSessionError(KIV::uint32 code, KIV::uint32 reason) override;
  void OnOnlineStatus(bool online) override;
  void OnSessionNotice14Ex(KIV::int32 value) override;
  void OnSessionNotice14() override;

  // ISessionOwnerAccess: what the sessions it builds reach.
  ISessionMatchMakerAccess* GetMatchMaker() override { return m_pMatchMaker.get(); }
  void SetActivity(KIV::int32 activity) override { m_Activity = activity; }
  void SetError(KIV::int32 code, KIV::int32 detail) override { RecordError(code, detail); }
  // Through the search manager's match converter.
  void OnMatchPropertyChanged(const NamedXmlDataRegistry::Element& element) override;
  bool StaysOnline() override;
  // The late joiner is caught up: idle again, and the pages hear it as a client's arrival.
  void OnLateJoinComplete() override {
    m_Activity = kIdle;
    Notify(kNoteJoinedAsClient, 0);
  }

  void OnMatchMakerState(KIV::uint32 state);
  void OnMatchMakerError(KIV::uint32 code, KIV::uint32 reason);
  void DropSession();
  void Update(float seconds);

  Error GetError() const;
  Error TakeError();
  bool HasFirstError() const { return m_FirstError.IsSet(); }
  bool HasAnyError() const;
  Error GetGeneralError() const { return m_GeneralError; }

  void SetTemplate(SessionTemplate* sessionTemplate) { m_pTemplate = sessionTemplate; }
  SessionTemplate* GetTemplate() const { return m_pTemplate; }
  void SetProfileAccess(IOnlineProfileAccess* profile) { m_pProfile = profile; }
  // Fills the record from the session a quick join found; false when it found none or the record
  // does not read.
  bool GetPendingSessionMatch(MatchData& match);
  bool HasQuickJoinSession() const;

  OnlineSessionBase* GetSession() const { return m_pSession.get(); }
  SearchManagerBase* GetSearchManager() const { return m_pSearchManager; }
  IOnlineMatchMakerAccess* GetOnlineMatchMaker() const { return m_pMatchMaker.get(); }
  MatchData& GetMatchData() { return m_MatchData; }
  // The leaderboards' reads go through it; its statistics manager steps with the manager.
  OnlineStatsHelper& GetStatsHelper() { return m_StatsHelper; }
  // A leaderboard write of the online modes: handed to the statistics manager, whose completion is
  // reported as the online status (notification 34: 1 written, 0 failed). A request without a row
  // is reported written at once.
  void WriteStats(const NET::StatsWriteSet& request);
  bool IsStatsWritePending() const { return m_StatsWriteSlot == kStatsWritePending; }
  SessionFormat& GetCreateFormat() { return m_CreateFormat; }
  SessionFormat& GetSearchFormat() { return m_SearchFormat; }
  KIV::int32 GetActivity() const { return m_Activity; }
  KIV::uint32 GetLastMatchMakerState() const { return m_LastState; }
  KIV::int32 GetLoginLevel() const { return m_LoginLevel; }
  KIV::int32 GetEntryKind() const { return m_EntryKind; }
  void SetEntryKind(KIV::int32 kind) { m_EntryKind = kind; }
  KIV::int32 GetOnlineStatus() const { return m_OnlineStatus; }
  KIV::uint8 GetCreateOption(int index) const;
  void SetCreateOption(int index, KIV::uint8 value);
  bool AreMatchRecordsRead() const { return m_RecordsRead; }
  // A value taken from the clock when the online menus open, for what the session draws.
  void SetClockSeed(KIV::uint32 seed) { m_uiClockSeed = seed; }
  KIV::uint32 GetClockSeed() const { return m_uiClockSeed; }

 protected:
  void SetSearchManager(SearchManagerBase* searchManager) { m_pSearchManager = searchManager; }
  // RecordError's storage without its notification: 49 in the first-error slot when that is empty,
  // 46 as the session's error, 45 as the session's and the general error, any other as the general.
  void StoreError(KIV::int32 code, KIV::int32 detail);
  // Steps 1 to 6 once the match-maker reached a session by creating or joining.
  void OnSessionReached(KIV::uint32 previousState);

 private:
  static constexpr KIV::int32 kStatsWriteIdle = 2;
  static constexpr KIV::int32 kStatsWritePending = 1;
  void DropSearchResults();
  void StepStatsWrite();
  bool CanDescribeMatches() const;

  SessionTemplate* m_pTemplate = nullptr;
  SessionFormat m_CreateFormat;
  SessionFormat m_SearchFormat;
  SearchManagerBase* m_pSearchManager = nullptr;
  KIV::uint8 m_Option2 = 0;
  KIV::uint8 m_Option3 = 0;
  Error m_FirstError;
  Error m_GeneralError;
  KIV::int32 m_Activity = kIdle;
  KIV::uint32 m_LastState = kMMIdle;
  KIV::int32 m_LoginLevel = kNotLoggedIn;
  KIV::int32 m_EntryKind = kEntryNone;
  std::unique_ptr<IOnlineMatchMakerAccess> m_pMatchMaker;
  std::unique_ptr<OnlineSessionBase> m_pSession;
  KIV::int32 m_StatsWriteSlot = kStatsWriteIdle;  // the statistics manager's report: 0 written, -1 failed
  MatchData m_MatchData;
  OnlineStatsHelper m_StatsHelper;
  IOnlineProfileAccess* m_pProfile = nullptr;
  KIV::int32 m_OnlineStatus = 0;
  bool m_RecordsRead = false;
  KIV::uint32 m_uiClockSeed = 0;
};

}  // namespace ONLINE
