/*
 * Turns error codes and session state into what the player is told. RecordError stores a code and
 * then either notifies the observers or keeps the code's bit in a held mask, which PostUpdate
 * releases once holding back ends. PostUpdate also steps a watchdog that feeds RecordError when a
 * running session drops out of the service's list. The constructor publishes the instance first
 * and then wires the search manager, create options, storage files and cheats; the destructor
 * takes back what points at the object. Searches and quick matches go to the base with
 * CompareSessions as their order.
 */
#include "online/CZL_OnlineManager.h"

#include "db/OnlineConfig.h"
#include "db/OnlineLookups.h"
#include "db/cheats/Cheats.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "net/CRN_System.h"
#include "net/NetMemoryPool.h"
#include "net/ZL_ProfileMng.h"
#include "online/BaseMatchToSessionConverter.h"
#include "online/CZL_OnlineSearchManager.h"
#include "online/OnlineNetMatchMaker.h"
#include "online/OnlineSessionAccess.h"
#include "online/SessionTemplate.h"
#include "online/session/OnlineSessionBase.h"

namespace ONLINE {

namespace {

const KIV::LogContext& GameManagerLog() {
  static const KIV::LogContext log("/GAME/ONLINE/MANAGER");
  return log;
}

CZL_OnlineManager* g_onlineManager = nullptr;

constexpr KIV::int32 kCallbackA = 8;
constexpr KIV::int32 kCallbackB = 0x10000000;
constexpr KIV::int32 kFirstMaskedCode = 41;

// Whole seconds and the remainder are scaled apart, so a large counter is not multiplied by a
// million in one go. With a frequency of 10000000 and a count of 25000000 this gives 2000000 +
// 500000 = 2500000. The cast to 32 bits wraps after about 71 minutes.
KIV::uint32 NowMicroseconds() {
  Stopwatch now;
  now.Start();
  const KIV::int64 frequency = now.m_frequency > 0 ? now.m_frequency : 1;
  return static_cast<KIV::uint32>((now.m_start / frequency) * 1000000 + (now.m_start % frequency) * 1000000 / frequency);
}

// A found session's 32-bit attribute, or the fallback when it has none of that kind.
KIV::int64 SessionNumber(const FoundSession& session, const char* name, KIV::int64 fallback) {
  // The type is checked before the value is read; an attribute of another kind counts as absent.
  const NET::NetAttribute* attribute = session.m_Attributes.Find(name);
  return attribute != nullptr && attribute->GetType() == NET::NetAttribute::kInt32 ? attribute->GetInt32Value()
                                                                                    : fallback;
}

// The attribute wins over the m_Started field, which serves only as the fallback.
bool IsStarted(const FoundSession& session) {
  return SessionNumber(session, "m_bStarted", session.m_Started ? 1 : 0) != 0;
}

// Missing or negative counts are raised to the least possible value: 0 public and 2 private
// players give 3, and -1 private counts as 0.
KIV::int64 PlayerCount(const FoundSession& session) {
  const KIV::int64 publicPlayers = SessionNumber(session, "FILLEDPUBLIC", 0);
  const KIV::int64 privatePlayers = SessionNumber(session, "FILLEDPRIVATE", 0);
  // The host itself is always there.
  return (publicPlayers < 1 ? 1 : publicPlayers) + (privatePlayers < 0 ? 0 : privatePlayers);
}

}  // namespace

CZL_OnlineManager* CZL_OnlineManager::GetInstance() { return g_onlineManager; }

CZL_OnlineManager* CZL_OnlineManager::Create() {
  if (g_onlineManager != nullptr) return g_onlineManager;
  // A pool made earlier (a second manager of the same run) is used as it is.
  if (!NET::InitMemoryPool(kNetPoolBytes)) GameManagerLog().Debug("the NET memory pool was there already");
  auto matchMaker = std::make_unique<OnlineNetMatchMaker>();
  CZL_OnlineManager* manager = MemNew<CZL_OnlineManager>(matchMaker.get());
  // Ownership passes only once the manager exists; if it could not be made, the unique_ptr still
  // destroys the match-maker on return.
  if (manager != nullptr) matchMaker.release();
  if (manager == nullptr) {
    GameManagerLog().Error("the online manager cannot be made: the game stays offline");
    return nullptr;
  }
  char host[RakNet::CRN_System::kMaxHost + 1];
  const bool named = RakNet::CRN_System::LoadServiceHost(RakNet::CRN_System::EServiceHost::kMatchMaking, host, sizeof host);
  GameManagerLog().Info("online manager created: match-making host %s, %s match-maker, %s", named ? host : "none",
                    manager->GetOnlineMatchMaker() != nullptr ? "a" : "no",
                    manager->GetSession() != nullptr ? "a session" : "no session");
  return manager;
}

// The destructor clears the global itself, so GetInstance answers null afterwards.
void CZL_OnlineManager::Destroy() { MemDelete(g_onlineManager); }

CZL_OnlineManager::CZL_OnlineManager(IOnlineMatchMakerAccess* matchMaker)
    : OnlineManagerBase(matchMaker, kCallbackA, kCallbackB),
      m_CheatOnFunctor(this, &CZL_OnlineManager::CheatManyRacesWonOn),
      m_CheatOffFunctor(this, &CZL_OnlineManager::CheatManyRacesWonOff),
      m_GainLevelFunctor(this, &CZL_OnlineManager::CheatGainOneLevel) {
  // Set while the constructor is still running, so code called from here on can reach the manager
  // through GetInstance before it is complete.
  g_onlineManager = this;
  m_WatchdogTimer.Start();
  m_pOnlineSearch = MemNew<CZL_OnlineSearchManager>(GetOnlineMatchMaker());
  if (m_pOnlineSearch == nullptr) GameManagerLog().Error("the session search manager cannot be made: no search runs");
  SetSearchManager(m_pOnlineSearch);
  // Without a match-maker no converter is made, and PrepareCreateFormat then leaves the create
  // format alone. A missing database still gives a converter, initialized with null settings.
  if (m_pOnlineSearch != nullptr && GetOnlineMatchMaker() != nullptr) {
    const DB::OnlineConfig* config = DB::GetOnlineConfig();
    m_pOnlineSearch->CreateConverter(config != nullptr ? &config->m_SessionValues : nullptr);
  }
  if (IOnlineMatchMakerAccess* maker = GetOnlineMatchMaker()) maker->SetTransportOption(1);
  // Starting values for options 1 and 2; PrepareCreateFormat replaces them with the converter's.
  SetCreateOption(1, 1);
  SetCreateOption(2, 1);
  // Registration is tried only here, so the profile manager has to exist before this manager is
  // made.
  if (CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance()) {
    if (PC_TitleStorage* storage = profiles->GetPCTitleStorage()) {
      storage->RegisterFile(KIV::Hash64(kStatsFile), u"playerstats.dat");
      storage->RegisterFile(KIV::Hash64(kAntiCheatFile), u"anticheat.dat");
    }
  } else {
    GameManagerLog().Debug("no profile manager: %s and %s are not registered in online storage", kStatsFile,
                           kAntiCheatFile);
  }
  SetShortStatsMessageId(kShortStatsMessageId);
  CheatActions& cheats = GetCheatActions();
  cheats.AddAction(kCheatWinLotsOfRaces, "CHEAT_ONLINE_WIN_LOTS_OF_RACES", &m_CheatOnFunctor, &m_CheatOffFunctor, false);
  // The same functor serves both switch directions, so turning the cheat off adds a level just as
  // turning it on does.
  cheats.AddAction(kCheatGainOneLevel, "ONLINE_GAIN_ONE_LEVEL", &m_GainLevelFunctor, &m_GainLevelFunctor, false);
  m_ClockOrigin = NowMicroseconds();
  m_WatchdogPeriod = kWatchdogPeriodMicroseconds;
}

CZL_OnlineManager::~CZL_OnlineManager() {
  // The global is cleared only if it still names this object, so another manager that took the
  // place stays reachable.
  if (g_onlineManager == this) g_onlineManager = nullptr;
  // The base outlives this body, so it must let go of the search manager before that is deleted.
  SetSearchManager(nullptr);
  MemDelete(m_pOnlineSearch);
  m_pOnlineSearch = nullptr;
  CheatActions& cheats = GetCheatActions();
  // The cheat list was given the addresses of functors that are members of this object, so the
  // entries must go before the members do.
  cheats.Remove(kCheatWinLotsOfRaces);
  cheats.Remove(kCheatGainOneLevel);
}

void CZL_OnlineManager::OnNotify(IObject* source, int a, int b) {
  (void)source;
  (void)a;
  (void)b;
}

bool CZL_OnlineManager::QuickMatch(KIV::int32 parameter, SessionOrder order, const MatchData& match) {
  (void)order;
  return OnlineManagerBase::QuickMatch(parameter, &CompareSessions, match);
}

bool CZL_OnlineManager::QuickMatch(SessionOrder order, const MatchData& search, const MatchData& create) {
  (void)order;
  return OnlineManagerBase::QuickMatch(&CompareSessions, search, create);
}

bool CZL_OnlineManager::SearchMatches(KIV::int32 parameter, SessionOrder order) {
  (void)order;
  return OnlineManagerBase::SearchMatches(parameter, &CompareSessions);
}

bool CZL_OnlineManager::SearchWithParameters(KIV::int32 a, KIV::int32 b, KIV::uint8 byte, SessionOrder order) {
  (void)b;
  (void)order;
  return OnlineManagerBase::SearchWithParameters(a, -1, byte, &CompareSessions);
}

// Answers whether a comes before b. An unstarted session with 2 players precedes a started one
// with 8; among unstarted ones, 5 players precede 3. Equal sessions give false both ways, as a
// sort predicate requires.
bool CZL_OnlineManager::CompareSessions(const FoundSession& a, const FoundSession& b) {
  const bool aStarted = IsStarted(a);
  const bool bStarted = IsStarted(b);
  if (aStarted != bStarted) return bStarted;
  return PlayerCount(a) > PlayerCount(b);
}

void CZL_OnlineManager::Reset() {
  // The base reset runs while the fatal latch is still set, so errors it raises are dropped by
  // RecordError. Clearing the latch first would let them through as new errors.
  OnlineManagerBase::Reset();
  // Notifications are on again after a reset, even if a caller had switched them off.
  m_HeldBackMask = 0;
  m_HeldErrors = 0;
  m_FatalLatched = 0;
}

// The hold-back mask and the fatal latch stay as they are; only the collected errors are
// forgotten.
void CZL_OnlineManager::ClearErrors() {
  OnlineManagerBase::ClearErrors();
  m_HeldErrors = 0;
}

OnlineSessionBase* CZL_OnlineManager::BuildSession() {
  SessionTemplate* sessionTemplate = GetTemplate();
  return sessionTemplate != nullptr ? sessionTemplate->BuildSession(*this) : nullptr;
}

void CZL_OnlineManager::PrepareCreateFormat() {
  BaseMatchToSessionConverter* converter = m_pOnlineSearch != nullptr ? m_pOnlineSearch->GetConverter() : nullptr;
  if (converter == nullptr) {
    GameManagerLog().Debug("no match converter: the create format is left as it was");
    return;
  }
  SessionFormat& create = GetCreateFormat();
  converter->MatchToCreateFormat(GetOnlineMatchMaker(), GetMatchData(), create);
  SetCreateOption(1, create.m_Options[1]);
  SetCreateOption(2, create.m_Options[2]);
}

// Code 41 maps to bit 0, 45 to 0x10 and 49 to 0x100. Codes below 41 or above 72 give 0; the range
// test also keeps the shift within the width of the type.
KIV::uint32 CZL_OnlineManager::ErrorBit(KIV::int32 code) {
  const KIV::int32 shift = code - kFirstMaskedCode;
  return shift >= 0 && shift < 32 ? 1u << shift : 0u;
}

void CZL_OnlineManager::RecordError(KIV::int32 code, KIV::int32 detail) {
  // Any error restarts the watchdog's wait: unless it has already fired, StepWatchdog arms it
  // again with a full period if the session is still unlisted.
  m_WatchdogArmed = 0;
  const bool sessionLost = code == kSessionErrorConnection || code == kSessionErrorEnded;
  // Returns before StoreError, so an expected loss while leaving is neither stored, held nor
  // reported, and the session is not told that the game ended.
  if (m_Leaving != 0 && sessionLost) return;
  // Comes before the latch test, so the session hears of the end even when the error itself is
  // dropped during a reset.
  if (OnlineSessionBase* session = GetSession(); session != nullptr && (sessionLost || code == kSessionErrorRejected)) {
    session->RaiseGameEnded();
  }
  if (m_FatalLatched != 0) {
    GameManagerLog().Debug("error %d (%d) while the online state resets: dropped", code, detail);
    return;
  }
  // Latched before the observers are told and before Reset, so an error raised from within either
  // call ends in the drop branch above instead of starting a second reset.
  if (code == kErrorFatal) m_FatalLatched = 1;
  StoreError(code, detail);
  const KIV::uint32 bit = ErrorBit(code);
  // A fatal error is told at once even while the others are held back: the reset that follows
  // clears what is held, and the player would never hear of it.
  const bool holdBack = (bit & m_HeldBackMask) != 0 && code != kErrorFatal;
  if (holdBack) m_HeldErrors |= bit;
  if (!holdBack) {
    GameManagerLog().Info("error %d (%d) reported", code, detail);
    Notify(kNoteError, 0);
    // The notification carries no code, so this one also covers whatever was held before.
    m_HeldErrors = 0;
  } else {
    GameManagerLog().Info("error %d (%d) held back", code, detail);
  }
  if (m_FatalLatched != 0) {
    GameManagerLog().Warning("fatal online error %d (%d): the online state is reset", code, detail);
    Reset();
  }
}

void CZL_OnlineManager::PostUpdate(float seconds) {
  (void)seconds;
  // Errors 45 and 46 held back leave 0x30 in m_HeldErrors. While the mask is all ones the test
  // gives 0; once it is 0 the test gives 0x30, and a single notification goes out for both.
  if ((m_HeldErrors & ~m_HeldBackMask) != 0) {
    Notify(kNoteError, 0);
    m_HeldErrors = 0;
  }
  StepWatchdog();
}

// Runs through three steps over several frames: arm, wait, fire. A frame in which the session
// needs no watching returns it to the start.
void CZL_OnlineManager::StepWatchdog() {
  OnlineSessionBase* session = GetSession();
  IOnlineMatchMakerAccess* maker = GetOnlineMatchMaker();
  KIV::int32 code = kSessionErrorNone;
  KIV::int32 detail = 0;
  const bool sessionError = session != nullptr && session->GetError(code, detail);
  const KIV::uint32 state = maker != nullptr ? maker->GetState() : kMMIdle;
  const bool watched = session != nullptr && !sessionError && maker != nullptr && state >= kMMInSession &&
                       state <= kMMEnded && !maker->IsSessionRowRegistered();
  // A session that is listed again, even for one frame, gets a fresh full period next time and may
  // fire again.
  if (!watched) {
    m_WatchdogArmed = 0;
    m_WatchdogFired = 0;
    return;
  }
  if (m_WatchdogFired != 0) return;
  // The arming frame only starts the clock; the elapsed time is first tested on a later frame.
  if (m_WatchdogArmed == 0) {
    m_WatchdogTimer.Start();
    m_WatchdogPeriod = kWatchdogPeriodMicroseconds;
    m_WatchdogArmed = 1;
    return;
  }
  if (m_WatchdogTimer.ElapsedMicroseconds() >= m_WatchdogPeriod) {
    m_WatchdogArmed = 0;
    // Set before the report because RecordError resets the online state from inside the call. If
    // the session still looks unlisted afterwards, later frames stop at the fired test instead of
    // reporting again.
    m_WatchdogFired = 1;
    GameManagerLog().Warning("the online service no longer lists the session: the link is lost");
    RecordError(kErrorFatal, 0);
  }
}

}  // namespace ONLINE
