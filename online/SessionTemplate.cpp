/*
 * Holds the steps the race modes' templates share, in two phases. While a session is built,
 * NewSession, AddModeModules and RegisterRaceStates create it, hand it its modules and states and
 * connect them to the owner. Once match data is there, ReadRaceSettings and RecordOf turn the
 * stored numbers into this machine's records, and FinishConfiguration does the host's work and
 * corrects the custom rider's team. Allocations here do not throw; a failed one gives null, which
 * is logged or passed over.
 */
#include "online/SessionTemplate.h"

#include <memory>
#include <new>
#include <string>

#include "app/ZL_App.h"
#include "db/CrossLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/online/OLRaceGameModeConf.h"
#include "gamedata/online/OLSessionInfo.h"
#include "genericlib/modules/IModule.h"
#include "kiv/core/LogContext.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"
#include "online/MatchData.h"
#include "online/OnlineManagerBase.h"
#include "online/SessionTemplateOwnerAccess.h"
#include "online/session/DefaultSessionState.h"
#include "online/session/LobbyPreRaceSessionState.h"
#include "online/session/LobbySessionState.h"
#include "online/session/OnlineSession.h"
#include "online/session/RaceModeSessionModule.h"
#include "online/session/RaceSessionState.h"
#include "online/session/SessionDataSessionModule.h"
#include "online/session/SessionDataSynchronizerSessionModule.h"
#include "online/session/TimerClockModule.h"

namespace ONLINE {

namespace {

const KIV::LogContext& TemplateLog() {
  static const KIV::LogContext log("/GAME/ONLINE/TEMPLATE");
  return log;
}

// A match element's value as stored (the converter writes unset numbers as all ones).
KIV::uint32 ElementValue(const MatchData& match, const char* key) {
  const KVElement* element = match.FindElement(key);
  // A missing element and an empty one give the same all-ones number, so callers need no separate
  // test for absence.
  if (element == nullptr || element->value.IsEmpty()) return 0xffffffffu;
  return element->value.GetUInt();
}

bool IsCustomRider(const CObjectId& rider) {
  for (const CObjectId& custom : GameDataIds::kCustomPilots) {
    if (custom == rider) return true;
  }
  return false;
}

}  // namespace

// The caller receives a raw pointer it has to test and pass on; nothing here keeps it.
OnlineSession* SessionTemplate::NewSession(OnlineManagerBase& manager) {
  auto* session = new (std::nothrow) OnlineSession(&manager);
  if (session == nullptr) TemplateLog().Warning("no memory for the session: none built");
  return session;
}

IGameModeConfAccess* SessionTemplate::ModeConfiguration() const {
  return m_pOwner != nullptr ? m_pOwner->GetGameModeConfAccess() : nullptr;
}

UIPlayerSelectionsModule* SessionTemplate::LobbySelections() const {
  return m_pOwner != nullptr ? m_pOwner->GetLobbySelections() : nullptr;
}

// Takes over both modules, either of which may be null. The raw pointers are wrapped on the way
// into the session, so the caller must not delete them or adopt them a second time.
void SessionTemplate::AddModeModules(OnlineSession& session, RaceModeSessionModule* mode, SessionDataSessionModule* data) {
  if (mode == nullptr) TemplateLog().Warning("no memory for the session's game-mode module: left out");
  session.AdoptGameModule(std::unique_ptr<ISessionModule>(mode));

  if (data == nullptr) {
    // The data pointer is used after the hand-over only when AdoptGameModule returned non-null;
    // otherwise the listener and the record are not connected.
    TemplateLog().Warning("no memory for the session's session-data module: left out");
  } else if (session.AdoptGameModule(std::unique_ptr<ISessionModule>(data)) != nullptr && m_pOwner != nullptr) {
    // Only a module the session keeps: the record's changes go to the module.
    data->AddListener(m_pOwner->GetSessionDataListener());
    m_pOwner->SetSessionData(data->GetSessionData());
  }

  auto* clocks = new (std::nothrow) TimerClockModule(&session, true);
  if (clocks != nullptr) {
    // Without an application the clock module is still adopted, just with no clock list set.
    if (CZL_App* app = CZL_App::GetApp()) clocks->SetClockList(&app->GetClocks());
    // The role is read once, here: 1 on the host, 0 on every other machine.
    clocks->SetSynchronize(session.IsHost() ? 1 : 0);
  } else {
    TemplateLog().Warning("no memory for the session's clock module: left out");
  }
  session.AdoptGameModule(std::unique_ptr<ISessionModule>(clocks));

  // Without an owner the session still has its modules, but no data filler and no synchronised
  // table.
  if (m_pOwner == nullptr) return;
  session.GetPlayerGameDataModule().SetFillFunctor(m_pOwner->GetPlayerDataFiller());
  GameData::OLRaceGameModeConf* config = m_pOwner->GetConfiguration();
  GameData::OLSessionInfo* info = config != nullptr ? config->GetSessionInfo() : nullptr;
  if (info != nullptr && session.GetSynchronizerModule() != nullptr) {
    // The module gets the address of the synchroniser inside the configuration's session info, not
    // a copy made here.
    session.GetSynchronizerModule()->SetTable(&info->GetSynchronizer());
  }
}

void SessionTemplate::RegisterRaceStates(OnlineSession& session) {
  using State = OnlineSessionBase::SessionState;
  // A state that could not be made is left out.
  session.AdoptState(std::unique_ptr<State>(new (std::nothrow) LobbyPreRaceSessionState(kRiderSelectionMs)));
  session.AdoptState(std::unique_ptr<State>(new (std::nothrow) DefaultSessionState()));
  session.AdoptState(std::unique_ptr<State>(new (std::nothrow) LobbySessionState()));
  session.AdoptState(std::unique_ptr<State>(new (std::nothrow) RaceSessionState()));
  // Requested after the adoptions, so that the session already holds the state this identifier
  // names.
  session.RequestState(CObjectId(DefaultSessionState::kId));
}

// Each key has its own table, so the key picks the lookup and the number picks the record. An
// unset element goes through the same lookup as all ones. A number without a record and a key not
// listed here both end as the null identifier, which callers test with IsEmpty.
CObjectId SessionTemplate::RecordOf(const char* key, const MatchData& match) {
  const KIV::uint32 number = ElementValue(match, key);
  const std::string name = key;
  if (name == "category") {
    const DB::Category* record = DB::FindCategoryByNumber(number);
    return record != nullptr ? record->m_Key : CObjectId();
  }
  if (name == "track") {
    const DB::Track* record = DB::FindTrackByNumber(number);
    return record != nullptr ? record->m_Key : CObjectId();
  }
  if (name == "current_session") {
    const DB::WeekendSession* record = DB::FindWeekendSessionByNumber(number);
    return record != nullptr ? record->m_Key : CObjectId();
  }
  if (name == "ai") {
    const DB::AiDifficulty* record = DB::FindAiDifficultyByNumber(number);
    return record != nullptr ? record->m_Key : CObjectId();
  }
  if (name == "simlevel") {
    static const CObjectId free("OL_SIMULATION_FREE");
    // The free level is recognised by the hash of its identifier, not by a record number, so it is
    // compared before the table is searched.
    if (number == free.GetHash()) return free;
    const DB::SimulationLevel* record = DB::FindSimulationLevelByNumber(number);
    return record != nullptr ? record->m_Key : CObjectId();
  }
  if (name == "track_policy") {
    const DB::NamedDescribed* record = DB::FindOLStageSelectionPolicyByNumber(number);
    return record != nullptr ? record->m_Key : CObjectId();
  }
  return CObjectId();
}

// Leaves the race count and the championship status as they were in the output; a caller that
// needs them fills them itself.
void SessionTemplate::ReadRaceSettings(const OnlineSessionBase& session, const MatchData& match, RaceMatchSettings& out) {
  // Only a stored 1 switches a flag on: an unset element reads as 0xffffffff and gives false. The
  // race length has no such test, so an unset one is passed on as 0xffffffff.
  out.m_Qualifying = ElementValue(match, "qualifying") == 1;
  out.m_RaceLength = ElementValue(match, "racelength");
  out.m_Collisions = ElementValue(match, "collisions") == 1;
  out.m_Category = RecordOf("category", match);
  out.m_Track = RecordOf("track", match);
  out.m_WeekendSession = RecordOf("current_session", match);
  out.m_AiDifficulty = RecordOf("ai", match);
  out.m_SimulationLevel = RecordOf("simlevel", match);
  out.m_StageSelectionPolicy = RecordOf("track_policy", match);
  out.m_Spectator = session.IsLocalSpectator();
}

void SessionTemplate::FinishConfiguration(OnlineSessionBase& session, const MatchData& match, const CObjectId& gameMode,
                                          bool sprintSeason) {
  if (m_pOwner == nullptr) return;
  const bool host = session.IsHost();
  if (host) m_pOwner->SetLobbyState(1);
  // Runs on host and clients alike, which is why the return for clients comes after it.
  CheckCustomRider(match, gameMode, sprintSeason);
  if (!host) return;
  IModuleHandler* modules = m_pOwner->GetGameModules();
  const PlayerDataRef local = session.GetPlayerData(session.GetLocalPeerId());
  // The property is published only if the online module exists and the session has data for the
  // local peer, as the value is read from that data.
  if (modules == nullptr || FindModuleOf<IOnlineModule>(modules) == nullptr || !local) return;
  m_pOwner->PublishSessionProperty("maxretire", local->RetireRate);
}

// Compares the category that the rider's team has in this game mode with the match's category. If
// they differ, the team is replaced by one from the roster of the match's category. Nothing
// changes without a selections module, a known category or a profile.
void SessionTemplate::CheckCustomRider(const MatchData& match, const CObjectId& gameMode, bool sprintSeason) {
  IModuleHandler* modules = m_pOwner != nullptr ? m_pOwner->GetGameModules() : nullptr;
  IUIPlayerSelectionsModule* selections = modules != nullptr ? FindModuleOf<IUIPlayerSelectionsModule>(modules) : nullptr;
  const CObjectId category = RecordOf("category", match);
  if (selections == nullptr || category.IsEmpty()) return;
  // The sprint season checks the one custom pilot whatever the menu holds; the other modes check
  // the rider selected for the category.
  const CObjectId rider = sprintSeason ? GameDataIds::kCustomPilot : selections->GetPilot(category);
  const CObjectId team = GameData::GetPilotTeamId(rider);
  if (GameData::FindCategoryOfTeamInGameMode(gameMode, team) == category) return;
  // Outside the sprint season a rider who is not custom keeps his team even when the categories
  // differ.
  if (!sprintSeason && !IsCustomRider(rider)) return;
  IMyZEProfile* profile = FindModuleOf<IMyZEProfile>(modules);
  if (profile == nullptr) return;
  KIV::CGrowableArray<CObjectId> teams;
  GameData::CollectRosterTeams(gameMode, category, teams);
  // The first unlocked team in roster order is taken. If none is unlocked this stays the null
  // identifier, and SetTeam receives it.
  CObjectId accepted;
  for (const CObjectId& candidate : teams) {
    if (profile->IsItemUnlocked(candidate)) {
      accepted = candidate;
      break;
    }
  }
  teams.Free();
  selections->SetTeam(accepted, category);
}

}  // namespace ONLINE
