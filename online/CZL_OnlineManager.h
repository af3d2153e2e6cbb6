#pragma once
// ONLINE::CZL_OnlineManager: the game's one online manager, made by the application's start step and
// stepped by its logic step; every part of the game reaches it through GetInstance.
//
// Over the manager base it adds the session search manager (with its match converter), the game's
// session order for searches and quick matches, the game's error policy and a watchdog:
// - Errors are reported to the observers as notification 39; while SetErrorNotifications(false)
//   holds them back (the online dialogs do so around themselves), they are collected and reported by
//   the first frame step after notifications are on again.
// - Error 49 is fatal: it latches, is reported like the others, and the whole online state is reset
//   at once; errors raised by that reset are dropped.
// - While the local player leaves a match the session-lost errors 45 and 46 are ignored.
// - During a match (match-maker states 6 to 15, no session error) a session whose row the online
//   service no longer lists for 10 seconds ends in error 49, once.
//
// It also registers the player's statistics file with the profile manager's title storage and two
// debug cheats (many races won; one level to gain).
//
// Main thread only.
#include "kiv/core/Functor.h"
#include "kiv/core/Types.h"
#include "net/GameClipHelper.h"
#include "online/OnlineManagerBase.h"
#include "online/Stopwatch.h"

namespace ONLINE {

class CZL_OnlineSearchManager;

class CZL_OnlineManager : public OnlineManagerBase {
 public:
  static constexpr int kNoteError = 39;
  static constexpr KIV::int32 kErrorFatal = kErrorMatchMaking;
  static constexpr size_t kNetPoolBytes = 0x180000;
  static constexpr KIV::uint64 kWatchdogPeriodMicroseconds = 10000000;
  static constexpr KIV::int32 kCheatWinLotsOfRaces = 12;
  static constexpr KIV::int32 kCheatGainOneLevel = 13;
  static constexpr const char* kStatsFile = "playerstats.dat";
  static constexpr const char* kAntiCheatFile = "anticheat.dat";
  static constexpr KIV::uint8 kShortStatsMessageId = 93;

  // Null before Create (and after Destroy).
  static CZL_OnlineManager* GetInstance();
  // Once: the NET memory pool, then the manager (it becomes the instance) with the network layer's
  // match-maker. Null when it cannot be made; a second call answers the instance.
  static CZL_OnlineManager* Create();
  static void Destroy();

  // Takes the match-maker (null: none).
  explicit CZL_OnlineManager(IOnlineMatchMakerAccess* matchMaker);
  ~CZL_OnlineManager() override;

  void OnNotify(IObject* source, int a, int b) override;
  using OnlineManagerBase::QuickMatch;
  // These hand the game's session order to the match-maker, whatever order they are given.
  bool QuickMatch(KIV::int32 parameter, SessionOrder order, const MatchData& match) override;
  bool QuickMatch(SessionOrder order, const MatchData& search, const MatchData& create) override;
  bool SearchMatches(KIV::int32 parameter, SessionOrder order) override;
  // The search's second value is always -1.
  bool SearchWithParameters(KIV::int32 a, KIV::int32 b, KIV::uint8 byte, SessionOrder order) override;
  // The base reset, then the error masks and the fatal latch are cleared (leaving is kept).
  void Reset() override;
  void ClearErrors() override;
  void PostUpdate(float seconds) override;
  OnlineSessionBase* BuildSession() override;
  void PrepareCreateFormat() override;
  void RecordError(KIV::int32 code, KIV::int32 detail) override;

  // The game's session order: sessions not started first, then fuller ones first (players:
  // "FILLEDPUBLIC", at least 1, plus "FILLEDPRIVATE").
  static bool CompareSessions(const FoundSession& a, const FoundSession& b);

  // On: every error reported at once; off: every error held back.
  void SetErrorNotifications(bool on) { m_HeldBackMask = on ? 0u : 0xFFFFFFFFu; }
  bool AreErrorNotificationsOn() const { return m_HeldBackMask == 0; }
  KIV::uint32 GetHeldErrors() const { return m_HeldErrors; }
  // Set by the online flow's leave-match state while the local player leaves a match.
  void SetLeaving(bool leaving) { m_Leaving = leaving ? 1 : 0; }
  bool IsLeaving() const { return m_Leaving != 0; }
  bool IsFatalLatched() const { return m_FatalLatched != 0; }
  bool IsWatchdogArmed() const { return m_WatchdogArmed != 0; }
  bool HasWatchdogFired() const { return m_WatchdogFired != 0; }

  CZL_OnlineSearchManager* GetOnlineSearchManager() const { return m_pOnlineSearch; }
  NET::GameClipHelper& GetGameClipHelper() { return m_ClipHelper; }
  bool IsManyRacesWonCheatOn() const { return m_ManyRacesWon != 0; }
  KIV::int32 GetLevelsToGain() const { return m_LevelsToGain; }
  KIV::uint32 GetClockOrigin() const { return m_ClockOrigin; }

 private:
  // The bit of an error code in the masks; codes outside the masks have none (always reported).
  static KIV::uint32 ErrorBit(KIV::int32 code);
  void StepWatchdog();
  void CheatManyRacesWonOn() { m_ManyRacesWon = 1; }
  void CheatManyRacesWonOff() { m_ManyRacesWon = 0; }
  void CheatGainOneLevel() { ++m_LevelsToGain; }

  KIV::uint32 m_HeldBackMask = 0;
  KIV::uint32 m_HeldErrors = 0;
  KIV::uint8 m_Leaving = 0;
  KIV::uint8 m_FatalLatched = 0;
  NET::GameClipHelper m_ClipHelper;
  KIV::GFunctorC<CZL_OnlineManager> m_CheatOnFunctor;
  KIV::GFunctorC<CZL_OnlineManager> m_CheatOffFunctor;
  KIV::GFunctorC<CZL_OnlineManager> m_GainLevelFunctor;
  KIV::uint8 m_ManyRacesWon = 0;
  KIV::int32 m_LevelsToGain = 0;
  KIV::uint32 m_ClockOrigin = 0;
  Stopwatch m_WatchdogTimer;
  KIV::uint64 m_WatchdogPeriod = 0;
  KIV::uint8 m_WatchdogArmed = 0;
  KIV::uint8 m_WatchdogFired = 0;
  CZL_OnlineSearchManager* m_pOnlineSearch = nullptr;
};

}  // namespace ONLINE
