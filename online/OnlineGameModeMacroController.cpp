/*
 * Carries an online game mode from the lobby into the race and back, between the menu machine, the
 * session and the mode's configuration. The host writes a lobby state into the session's record,
 * and the change comes back through OnSessionDataChange on host and client alike, where session
 * states and menu labels are requested. Manager and session notes arrive in OnNotify, errors and
 * vote endings through subscribed handlers. Lobby changes wait in m_PendingLobbyAction until
 * Update writes them. A mode adopts its template and adds its modules while it is built, and needs
 * its configuration ready before the base Start.
 */
#include "online/OnlineGameModeMacroController.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "career/stats/ZEPHStats.h"
#include "db/DBLookups.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "db/conditions/Achievements.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "gamedata/events/InRaceResults.h"
#include "gamedata/online/OLRaceGameModeConf.h"
#include "gamedata/online/OLSessionInfo.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "gamedata/online/OLSprintSeasonGameModeConf.h"
#include "gamedata/events/RaceEvent.h"
#include "vehicle/VehicleCfg.h"
#include "kiv/core/LogContext.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"
#include "online/session/OnlineSession.h"
#include "modules/errors/BlockingDialogErrorHandler.h"
#include "online/CZL_OnlineManager.h"
#include "online/OnlineMacroController.h"
#include "online/SessionTemplate.h"
#include "online/session/RaceModeSessionModule.h"
#include "online/session/DefaultSessionState.h"
#include "online/session/LobbyPreRaceSessionState.h"
#include "online/session/LobbySessionState.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/PlayerGameDataSessionModule.h"
#include "online/session/RaceSessionState.h"
#include "online/session/VotingModule.h"

const ClassID OnlineGameModeMacroController::s_ClassID("OnlineGameModeMacroController",
                                                       &GameModeMacroController::s_ClassID);

namespace {

// Built at first use, so the log context exists whenever it is asked for, whatever the order of
// static initialisation.
const KIV::LogContext& OnlineGameModeLog() {
  static const KIV::LogContext log("/GAME/ONLINE/GAMEMODE");
  return log;
}

// A null label matches nothing, so callers can test a chain of names without a check of their own.
bool ModeLabelIs(const char* label, const char* expected) { return label != nullptr && std::strcmp(label, expected) == 0; }

// As the lobby's track this id asks for a random pick: the vote then gets a voting time of 0 and
// the menu takes "TrackRandomLabel".
const CObjectId kLobbyRandomTrack("Random");
const CObjectId kLobbyOnlineRace("Online_Race");

}  // namespace

// Each subscription made here is bound to this object and has to be left again in the destructor.
// Without a manager the controller still works, but gets no manager notes.
OnlineGameModeMacroController::OnlineGameModeMacroController(DynamicMetadataClass* descriptor)
    : GameModeMacroController(descriptor) {
  if (ONLINE::CZL_OnlineManager* manager = ONLINE::CZL_OnlineManager::GetInstance()) manager->AddObserver(this);
  m_VotingEndedHandler.Subscribe("UI/Lobby/VotingEnded");
  m_VotingEndedHandler.Bind(this, &OnlineGameModeMacroController::OnVotingEnded);
  m_HostAloneHandler.Subscribe("ERROR_POST/Online/HostConnection/HostAlone");
  m_HostAloneHandler.Bind(this, &OnlineGameModeMacroController::OnHostAlone);
  static const char* const kErrors[3] = {"ERROR/Online/Service", "ERROR/Online/Kicked", "ERROR/Online/HostConnection"};
  for (int i = 0; i < 3; ++i) {
    m_OnlineErrorHandlers[i].Subscribe(kErrors[i]);
    m_OnlineErrorHandlers[i].Bind(this, &OnlineGameModeMacroController::OnOnlineError);
  }
  struct PostRow {
    const char* path;
    void (OnlineGameModeMacroController::*method)();
  };
  // A member pointer to a virtual method dispatches on the object, so the championship's
  // OnPostHostAlone runs although the base's is named here. The host-alone path has two listeners:
  // OnHostAlone renews the track, and this one moves the mode on.
  static const PostRow kPosts[6] = {
      {"ERROR_POST/Online/Service", &OnlineGameModeMacroController::OnPostServiceError},
      {"ERROR_POST/Online/HostConnection/Lost", &OnlineGameModeMacroController::OnPostSessionError},
      {"ERROR_POST/Online/Join", &OnlineGameModeMacroController::OnPostSessionError},
      {"ERROR_POST/Online/Kicked", &OnlineGameModeMacroController::OnPostSessionError},
      {"ERROR_POST/Online/HostConnection/HostAlone", &OnlineGameModeMacroController::OnPostHostAlone},
      {"Online/TUS/WriteEnded/Success", &OnlineGameModeMacroController::OnRaceResultsSaved},
  };
  for (int i = 0; i < 6; ++i) {
    m_PostHandlers[i].Subscribe(kPosts[i].path);
    m_PostHandlers[i].Bind(this, kPosts[i].method);
  }
  // The session's error texts are in place from construction on; the race's come only with
  // ExitToRace.
  SetupSessionErrorContext();
}

// The caller owns the context and frees it with DeleteErrorContext. Without an error module the
// context is still built, but it is registered nowhere.
ErrorContext* OnlineGameModeMacroController::MakeErrorContext(const char* name, std::span<const ErrorDialog> dialogs) {
  auto* context = MemNew<ErrorContext>();
  if (context == nullptr) return nullptr;
  auto* errors = FindModuleOf<IErrorModule>(this);
  context->SetId(CObjectId(name));
  context->SetModule(errors);
  const CObjectId dialog("OL_DIALOG_ERROR");
  for (const ErrorDialog& row : dialogs) {
    context->AddHandler(CObjectId(row.error), MemNew<BlockingDialogErrorHandler>(dialog, row.text));
  }
  // Registered last, so that the module receives a context which already has its handlers.
  if (errors != nullptr) errors->AddContext(context);
  return context;
}

// Takes the pointer by reference so that the member itself becomes null. The callers come here
// without asking whether a context exists.
void OnlineGameModeMacroController::DeleteErrorContext(ErrorContext*& context) {
  MemDelete(context);
  context = nullptr;
}

void OnlineGameModeMacroController::SetupSessionErrorContext() {
  static constexpr ErrorDialog kSessionErrors[] = {
      {"Error_Online_HostConnection_HostAlone", "DIALOG_OL_HOST_ALONE"},
      {"Error_Online_HostConnection_Lost", "DIALOG_OL_HOST_CONN_LOST"},
      {"Error_Online_PSVITAResume", "DIALOG_OL_HOST_ON_RESUME"},
  };
  // The earlier context goes first, so a second set-up neither leaks it nor leaves two under one
  // name.
  DeleteErrorContext(m_pSessionErrors);
  m_pSessionErrors = MakeErrorContext("OnlineSessionErrors", kSessionErrors);
}

// Lost host and host alone also stand in the session's table; here they get in-race texts. A lost
// host reads DIALOG_OL_HOST_CONN_LOST there and DIALOG_OL_HOST_CONN_GAME here. The context lasts
// until an entry label from the race reaches OnEnterLabel, unless SeasonResultStep drops it
// earlier.
void OnlineGameModeMacroController::SetupRaceErrorContext() {
  static constexpr ErrorDialog kRaceErrors[] = {
      {"Error_Online_HostConnection_Lost", "DIALOG_OL_HOST_CONN_GAME"},
      {"Error_Online_HostConnection_HostAlone", "DIALOG_OL_HOST_ALONE_GAME"},
      {"Error_Online_Service_Generic", "DIALOG_OL_SERVICE_LOST_GAME"},
      {"Error_Online_Service_ConnectionLost", "DIALOG_OL_SERVICE_LOST_GAME"},
      {"Error_Online_Service_Cable", "DIALOG_OL_NETWORK_ERROR_GAME"},
  };
  DeleteErrorContext(m_pRaceErrors);
  m_pRaceErrors = MakeErrorContext("OnlineRaceErrors", kRaceErrors);
}

void OnlineGameModeMacroController::SetErrorSuppression(bool suppressed) {
  if (auto* errors = FindModuleOf<IErrorModule>(this)) errors->SetIgnoreHandlerNotifications(suppressed);
}

void OnlineGameModeMacroController::OnProfileChangeRequest() {
  // Switched on before the base acts, so that errors raised by its handling already find the
  // notifications ignored. OnInviteRequest keeps the same order.
  SetErrorSuppression(true);
  GameModeMacroController::OnProfileChangeRequest();
}

void OnlineGameModeMacroController::OnInviteRequest() {
  SetErrorSuppression(true);
  GameModeMacroController::OnInviteRequest();
}

// Takes back, step by step, what others hold of this object: the record slot, the contexts, the
// module entries, the subscriptions, and the links from session and manager. This has to happen in
// the body, because the members those links point to are destroyed right after it.
OnlineGameModeMacroController::~OnlineGameModeMacroController() {
  TellOverlayInRace(false);
  DropRaceRecord();
  DeleteErrorContext(m_pRaceErrors);
  DeleteErrorContext(m_pSessionErrors);
  // Repeated until nothing is left to remove, so a module that was added more than once leaves no
  // entry pointing into the dead controller.
  while (RemoveModule(&m_InRaceResults)) {
  }
  while (RemoveModule(&m_RaceEvents)) {
  }
  while (RemoveModule(&m_Lobby)) {
  }
  for (auto& handler : m_PostHandlers) handler.Leave();
  for (auto& handler : m_OnlineErrorHandlers) handler.Leave();
  m_HostAloneHandler.Leave();
  m_VotingEndedHandler.Leave();
  if (m_pSession != nullptr) {
    // The observer goes first, so nothing done to the session below is reported back to an object
    // that is being destroyed.
    m_pSession->RemoveObserver(this);
    // The session may outlive the controller until the manager drops it: it fills no more data
    // through the filler going with the controller.
    auto* gameData = m_pOwnTemplate != nullptr ? m_pSession->Find<ONLINE::IPlayerGameDataSessionModule>() : nullptr;
    if (gameData != nullptr) gameData->SetFillFunctor(nullptr);
    // Nor does its game-mode module drive the configuration, which goes with the controller.
    if (m_pOwnTemplate != nullptr) {
      for (ONLINE::ISessionModule* module : m_pSession->GetGameModules()) {
        if (auto* raceMode = dynamic_cast<ONLINE::RaceModeSessionModule*>(module)) raceMode->SetConfiguration(nullptr);
      }
    }
  }
  if (ONLINE::CZL_OnlineManager* manager = ONLINE::CZL_OnlineManager::GetInstance()) {
    manager->RemoveObserver(this);
    // The template dies with the controller: the manager builds no more sessions of it.
    if (m_pOwnTemplate != nullptr && manager->GetTemplate() == m_pOwnTemplate) manager->SetTemplate(nullptr);
    // Left last, when observer and template are withdrawn: whatever the manager notes on leaving
    // no longer reaches this controller.
    manager->Leave();
  }
}

// The template stays the mode's own member; only its address is kept here. Its owner is set before
// the manager gets it, so that the manager is not handed a template without a controller.
void OnlineGameModeMacroController::AdoptTemplate(ONLINE::SessionTemplate& sessionTemplate, const CObjectId& gameMode) {
  m_LobbySelections.SetCurrentContext(gameMode);
  m_pOwnTemplate = &sessionTemplate;
  sessionTemplate.SetOwner(this);
  if (ONLINE::CZL_OnlineManager* manager = ONLINE::CZL_OnlineManager::GetInstance()) HandTemplateTo(*manager);
}

void OnlineGameModeMacroController::HandTemplateTo(ONLINE::OnlineManagerBase& manager) {
  // The question goes through a virtual method, so the answer depends on how far construction has
  // come. From the championship's constructor its own template is found; from this class's
  // constructor the override would not be reached yet.
  if (ONLINE::SessionTemplate* own = GetSessionTemplate()) manager.SetTemplate(own);
}

void OnlineGameModeMacroController::SessionDataHandler::OnSessionData(const void* /*anchor*/,
                                                                       const ONLINE::OLCommonRaceSessionData& record) {
  // The controller pointer is used unchecked, so it has to be set before the handler is registered
  // anywhere.
  m_pController->OnSessionDataChange(record);
}

// Looked up at each call instead of being kept, so a change of m_pSession cannot leave a module of
// the old session behind. Null without a session.
ONLINE::ISessionDataSessionModule* OnlineGameModeMacroController::SessionDataModule() const {
  return m_pSession != nullptr ? m_pSession->Find<ONLINE::ISessionDataSessionModule>() : nullptr;
}

// The configuration takes the match's settings and keeps the session's record; without one they
// have nowhere to go.
void OnlineGameModeMacroController::ApplyMatchSettings(const ONLINE::RaceMatchSettings& /*settings*/) {}
void OnlineGameModeMacroController::ApplySprintSeasonSettings(KIV::int32 /*level*/, const CObjectId& /*track*/) {}
void OnlineGameModeMacroController::ClearEventAndParticipants() {}
void OnlineGameModeMacroController::SetSessionData(const NET::TConnectionRef<ONLINE::OLCommonRaceSessionData>& /*record*/) {}

void OnlineGameModeMacroController::PublishSessionProperty(const char* name, KIV::uint32 value) {
  // The template sets the manager's new session up before the controller follows it.
  ONLINE::OnlineSessionBase* session = m_pSession;
  if (session == nullptr) {
    if (ONLINE::CZL_OnlineManager* manager = ONLINE::CZL_OnlineManager::GetInstance()) session = manager->GetSession();
  }
  // Clients return silently, so callers such as FillLocalPlayerData can publish without asking for
  // their role first.
  if (name == nullptr || session == nullptr || !session->IsHost()) return;
  session->SetMatchProperty(name, value, true);
}

// Copies the saved online statistics into the record that is sent to the other players. Without a
// record or statistics nothing is written, and the record keeps what it held.
void OnlineGameModeMacroController::FillLocalPlayerData(ONLINE::PlayerData* record) {
  if (record == nullptr) return;
  const ZEPHStats::StatsContainer* stats = ZEPHStats::FindStatsContainer();
  if (stats == nullptr) return;
  const ZEPHStats::OnlineStats& online = stats->m_oOnlineStats;
  // Counters below zero are broken ones: they count nothing.
  const auto count16 = [](KIV::int64 value) { return static_cast<KIV::uint16>(std::clamp<KIV::int64>(value, 0, 0xffff)); };
  // Only the lower bound is applied. The two totals it serves are capped by OnRaceFinished at
  // 7200000 and 90000000, which 32 bits hold easily.
  const auto count32 = [](KIV::int64 value) { return static_cast<KIV::uint32>(std::max<KIV::int64>(value, 0)); };
  record->EndedRaces = count16(online.EndedRaces);
  record->RaceVictories = count16(online.RaceVictories);
  record->PolePositions = count16(online.PolePositions);
  record->EndedChamp = count16(online.EndedChamp);
  record->ChampVictories = count16(online.ChampVictories);
  record->Falls = count16(online.Falls);
  record->SecondsPlayed = count32(online.SecondsPlayed);
  record->CoveredMeters = count32(online.CoveredMeters);
  record->SSRaces = count16(online.SSRaces);
  record->SSRaceWins = count16(online.SSRaceWins);
  record->SSCompletedChamps = count16(online.SSCompletedChamps);
  record->SSClimbedDivisions = count16(online.SSClimbedDivisions);
  record->SSRetroDivisions = count16(online.SSRetroDivisions);
  // m_uiHeader1 counts started races (ProceedToRace) and m_uiHeader0 finished ones
  // (OnRaceFinished). Both are held at 0x7fffffff before the cast, since a larger value would turn
  // negative and a great many starts would read as none.
  const KIV::uint32 retire = RetirePercentage(static_cast<KIV::int32>(std::min<KIV::uint32>(online.m_uiHeader1, 0x7fffffffu)),
                                              static_cast<KIV::int32>(std::min<KIV::uint32>(online.m_uiHeader0, 0x7fffffffu)));
  // RetirePercentage stays within 0 to 100, so the narrowing to 8 bits loses nothing.
  record->RetireRate = static_cast<KIV::uint8>(retire);
  PublishSessionProperty("maxretire", retire);
}

// Links what does not depend on the configuration, each module before it is added. The
// configuration and its lists follow in Start, so a mode has to call this before it starts.
void OnlineGameModeMacroController::AddLobbyModules() {
  m_Lobby.SetPlayerChoice(&m_LobbyChoice);
  AddModule(&m_Lobby);
  m_RaceEvents.SetTarget(this);
  AddModule(&m_RaceEvents);
  AddModule(&m_InRaceResults);
  AddModule(&m_Participants);
}

void OnlineGameModeMacroController::Start() {
  // The race modes make their configuration before this.
  GameData::OLRaceGameModeConf* configuration = GetConfiguration();
  // A mode without a configuration passes null on to each module here.
  m_Lobby.SetConfiguration(configuration);
  m_RaceEvents.SetParticipants(configuration != nullptr ? configuration->GetParticipantsList() : nullptr);
  m_Participants.SetParticipantsList(configuration != nullptr ? configuration->GetParticipantsList() : nullptr);
  // This is only the container of the moment. The configuration may make another one later, so
  // ExitToRace hands it over again.
  m_InRaceResults.SetEventContainer(configuration != nullptr ? configuration->GetEventContainer() : nullptr);
  // Both skip flags are reset, so a value from an earlier run of the mode does not carry over into
  // this one.
  SetFSMParameter("IsOnlineSkipMenu", 0);
  SetFSMParameter("IsOnlineSkipMenuHost", 0);
}

// While a race runs, its controller stands among the newer ones in the chain, so the search goes
// upwards from here and leaves this controller itself out.
bool OnlineGameModeMacroController::IsRaceRunning() const {
  for (CMacroController* newer = GetNewer(); newer != nullptr; newer = newer->GetNewer()) {
    if (AsRaceMacroController(newer) != nullptr) return true;
  }
  return false;
}

// True implies a followed session. Methods such as PublishTrack and StartTrackVoting rely on it
// and use m_pSession unchecked after this test.
bool OnlineGameModeMacroController::IsHost() const { return m_pSession != nullptr && m_pSession->IsHost(); }

void OnlineGameModeMacroController::HandOptionsTo(GameData::OLRaceGameModeConf& configuration) const {
  const OnlineMacroController* online = FindOnlineController();
  // Without an online controller below this one, the configuration keeps the options it had.
  if (online == nullptr) return;
  configuration.m_pOptions = online->GetOptions();
  configuration.m_pRaceOptions = online->GetRaceOptions();
}

OnlineMacroController* OnlineGameModeMacroController::FindOnlineController() const {
  // Walks from the nearest older controller downwards, so the closest online controller is the one
  // found.
  for (CMacroController* older = GetOlder(); older != nullptr; older = older->GetOlder()) {
    if (auto* online = dynamic_cast<OnlineMacroController*>(older)) return online;
  }
  return nullptr;
}

// Sorts the ways back from a race. Four labels go through OnReturnFromRace, which closes the
// configuration's event. The two error labels do not: their event stays open until
// StartConfigurationEvent closes it before the next one.
bool OnlineGameModeMacroController::OnEnterLabel(const char* label) {
  const bool fromRace = ModeLabelIs(label, "FromRace") || ModeLabelIs(label, "FromRace_Forced") || ModeLabelIs(label, "FromRace_ErrorHostAlone") ||
                        ModeLabelIs(label, "FromRace_ForcedToMain");
  if (fromRace || ModeLabelIs(label, "FromRace_SessionError") || ModeLabelIs(label, "FromRace_Error")) {
    // Done for all six labels before a menu label goes out, so the pages that follow no longer
    // meet the race's error texts, overlay state or record.
    DeleteErrorContext(m_pRaceErrors);
    TellOverlayInRace(false);
    DropRaceRecord();
  }
  if (fromRace) {
    OnReturnFromRace(label);
  } else if (ModeLabelIs(label, "FromRace_SessionError")) {
    SendLabel("ErrorSessionLeave");
  } else if (ModeLabelIs(label, "FromRace_Error")) {
    if (ONLINE::CZL_OnlineManager* manager = ONLINE::CZL_OnlineManager::GetInstance()) manager->Reset();
    SendLabel("ExitBackLabel");
  }
  return true;
}

// START_GAME is a plain action: it answers false and leaves out alone. EXIT_TO_RACE answers true
// after ExitToRace has had its turn with out, but false when no session is followed.
bool OnlineGameModeMacroController::HandleMenuLabel(const char* label, FSMText64& out) {
  if (ModeLabelIs(label, "START_GAME")) {
    StartGame();
    return false;
  }
  if (ModeLabelIs(label, "EXIT_TO_RACE")) {
    if (m_pSession == nullptr) return false;
    ExitToRace(out);
    return true;
  }
  return CMacroController::HandleMenuLabel(label, out);
}

// Writes at most one lobby state per call. There is one slot and no queue, so of two requests made
// between two calls only the later one is written.
void OnlineGameModeMacroController::Update(float /*elapsed*/) {
  if (m_PendingLobbyAction != kLobbyNone) {
    const KIV::int32 action = m_PendingLobbyAction;
    // Emptied before the write, because SetLobbyState can lead straight back into
    // OnSessionDataChange and from there to a new request. Emptying it afterwards would wipe that
    // request out.
    m_PendingLobbyAction = kLobbyNone;
    SetLobbyState(action);
  }
  if (m_bPublishTrack != 0) {
    // A return to the lobby asks for both steps: the state is written first, then the track.
    m_bPublishTrack = 0;
    PublishTrack();
  }
}

void OnlineGameModeMacroController::TellOverlayInRace(bool inRace) {
  if (auto* overlay = FindModuleOf<IOnlineOverlayModule>(this)) overlay->SetInRace(inRace);
}

// Readies this controller for the race that follows. The championship calls it before it chooses
// its label, so the record is in place by the time the menu leaves.
void OnlineGameModeMacroController::ExitToRace(FSMText64& /*out*/) {
  TellOverlayInRace(true);
  SetupRaceErrorContext();
  // The event the race runs in exists by now, whatever the lobby had.
  GameData::OLRaceGameModeConf* configuration = GetConfiguration();
  GameData::EventContainer* event = configuration != nullptr ? configuration->GetEventContainer() : nullptr;
  m_InRaceResults.SetEventContainer(event);
  // The race controller takes its riders and settings from the event's running session.
  DropRaceRecord();
  if (event != nullptr) m_pRaceRecord = MemNew<GameData::InRaceResults>(*event);
  // The slot is the address of the member, so readers follow m_pRaceRecord through later changes.
  // Without an event the slot is set but holds null.
  SetCurrentInRaceResultsSlot(&m_pRaceRecord);
}

// Can be called repeatedly. The championship also calls it in its own destructor, while the
// configuration with the event the record was built on still exists; by the time the base
// destructor runs, that configuration is gone.
void OnlineGameModeMacroController::DropRaceRecord() {
  // Withdrawn only if it is this controller's own slot, and before the deletion, so that no reader
  // finds a dead record through it.
  if (GetCurrentInRaceResultsSlot() == &m_pRaceRecord) SetCurrentInRaceResultsSlot(nullptr);
  MemDelete(m_pRaceRecord);
  m_pRaceRecord = nullptr;
}

// Runs when the lobby reaches rider selection. m_bEventOpen pairs each PrepareNextEvent with one
// EndEvent, even when a race was left on the way.
void OnlineGameModeMacroController::StartConfigurationEvent() {
  GameData::OLRaceGameModeConf* configuration = GetConfiguration();
  if (configuration == nullptr) return;
  // A race left through an error never came back through the leave step: its event closes first.
  if (m_bEventOpen) configuration->EndEvent();
  configuration->PrepareNextEvent();
  m_bEventOpen = true;
}

void OnlineGameModeMacroController::EndConfigurationEvent() {
  GameData::OLRaceGameModeConf* configuration = GetConfiguration();
  if (configuration == nullptr || !m_bEventOpen) return;
  // Cleared before EndEvent, so a call that comes back here from it finds nothing open.
  m_bEventOpen = false;
  configuration->EndEvent();
}

void OnlineGameModeMacroController::OnReturnFromRace(const char* label) {
  // The race's exit and the director's entry label both come back here: the event ends once.
  EndConfigurationEvent();
  // A forced leave ends with the return: from here on votes are heard again.
  m_bForcedLeave = 0;
  if (auto* errors = FindModuleOf<IErrorModule>(this)) errors->Resume();
  TellOverlayInRace(false);
  if (GameData::OLRaceGameModeConf* configuration = GetConfiguration()) {
    // OnRaceOver sets this flag for one race. Left standing, it would mark the next race as over
    // before it has begun.
    configuration->m_bRaceOver = false;
    configuration->m_ReservedIndex = -1;
  }
  // Back in the menus: the next wait for a race waits for the next race start.
  if (auto* online = FindModuleOf<IOnlineModule>(this)) online->SetState(0);
  // The two forced labels skip this, since the menus do not go on with the lobby's choices after
  // them.
  if (ModeLabelIs(label, "FromRace") || ModeLabelIs(label, "FromRace_ErrorHostAlone")) RefreshLobbyChoices();
  if (ModeLabelIs(label, "FromRace_Forced")) {
    SendLabel("BackMainPageLabel");
  } else if (ModeLabelIs(label, "FromRace_ErrorHostAlone")) {
    SendLabel("BackLobbyPageLabel");
    // RefreshTrackChoice either keeps the track or empties it, and PublishTrack sends nothing for
    // an empty one. So a track goes out here only when a qualifying's track is kept for its race.
    RefreshTrackChoice();
    PublishTrack();
  } else if (ModeLabelIs(label, "FromRace_ForcedToMain")) {
    SendLabel("ExitToOnlineMenuLabel");
  } else {
    SendLabel("BackLevelUPLabel");
  }
}

void OnlineGameModeMacroController::AddPendingNotice(KIV::uint32 notice) {
  // Each notice is kept once, so a note that came twice is acted on once.
  if (std::find(m_PendingNotices.begin(), m_PendingNotices.end(), notice) == m_PendingNotices.end()) {
    m_PendingNotices.push_back(notice);
  }
}

void OnlineGameModeMacroController::ReplayPendingNotices() {
  // Taken into a local list first, so that ProceedToRace may cause new notices without disturbing
  // the loop.
  const std::vector<KIV::uint32> notices = std::move(m_PendingNotices);
  // A moved-from vector holds an unspecified content; clearing it makes the list empty for
  // certain.
  m_PendingNotices.clear();
  for (KIV::uint32 notice : notices) {
    // Notice 1 has no action of its own and is dropped here. With 1 and 2 waiting, ProceedToRace
    // runs once.
    if (notice == 2) ProceedToRace();
  }
}

void OnlineGameModeMacroController::FollowSession(ONLINE::OnlineSessionBase* session) {
  // The same session again changes nothing; above all the last lobby state heard is kept.
  if (m_pSession == session) return;
  if (m_pSession != nullptr) m_pSession->RemoveObserver(this);
  m_pSession = session;
  // The new session's first record then counts as a change, even if it holds the same state in
  // which the last session ended.
  m_PreviousLobbyState = kLobbyNone;
  if (m_pSession != nullptr) m_pSession->AddObserver(this);
}

void OnlineGameModeMacroController::OnSessionReached(ONLINE::OnlineSessionBase* session, bool asClient) {
  // Comes before the null test, so a null session still ends the following of the old one.
  FollowSession(session);
  if (session == nullptr) return;
  SetFSMParameter("IsLocalPlayerHost", session->IsHost() ? 1 : 0);
  if (asClient) DB::CheckAchievements("IN_LOBBY", true);
  const ONLINE::ISessionMatchMakerAccess* matchMaker = session->GetMatchMaker();
  OnlineGameModeLog().Info("session reached as %s: %d player(s) in the match-maker's list", asClient ? "client" : "host",
                           matchMaker != nullptr ? matchMaker->GetPlayerCount() : 0);
  // Filled before the broadcast, so the other players receive the current figures.
  if (auto* gameData = session->Find<ONLINE::IPlayerGameDataSessionModule>()) gameData->FillLocalPlayerData();
  session->BroadcastLocalPlayerData();
}

// Turns notes into steps of the mode. The code is read against the sender, so manager and session
// codes are told apart by their source and not by their number.
void OnlineGameModeMacroController::OnNotify(IObject* source, int code, int value) {
  ONLINE::CZL_OnlineManager* manager = ONLINE::CZL_OnlineManager::GetInstance();
  if (source != nullptr && source == manager) {
    switch (code) {
      case ONLINE::OnlineManagerBase::kNoteHosting: OnSessionReached(manager->GetSession(), false); break;
      case ONLINE::OnlineManagerBase::kNoteJoinedAsClient: OnSessionReached(manager->GetSession(), true); break;
      case ONLINE::OnlineManagerBase::kNoteLeavingBusy:
      // The waiting notices belong to the session being given up; replayed later, they would start
      // a race that no longer exists.
      case kNoteManagerError: m_PendingNotices.clear(); break;
      default: break;
    }
    return;
  }
  // Notes of a session that is no longer followed are dropped.
  if (source == nullptr || source != m_pSession) return;
  switch (code) {
    case ONLINE::kNoteClosed: FollowSession(nullptr); break;
    case ONLINE::kNoteMatchMakerReset:
      if (!AreOnlineMenusActive()) AddPendingNotice(1);
      break;
    // With the online menus away, this note and the start confirmation below are stored as notices
    // and wait for ReplayPendingNotices.
    case ONLINE::kNoteGoingToRace:
      if (AreOnlineMenusActive()) {
        SendLabel("GotoRaceExitLabel");
      } else {
        AddPendingNotice(1);
      }
      break;
    case ONLINE::kNoteRaceStartConfirmed:
      if (AreOnlineMenusActive()) {
        ProceedToRace();
      } else {
        AddPendingNotice(2);
      }
      break;
    case ONLINE::kNoteAllAgainInLobbySpectator: OnBackInLobby(value != 0); break;
    case ONLINE::kNoteAllAgainInLobby:
      // Only requested here: the state and the track go out from Update, not from within the
      // session's notification.
      m_PendingLobbyAction = kLobby;
      RefreshTrackChoice();
      m_bPublishTrack = 1;
      break;
    case ONLINE::kNoteVoting:
      if (m_bForcedLeave != 0) break;
      if (ONLINE::VotingModule* voting = m_pSession->GetVotingModule()) {
        // Value 3 carries the vote's result and 1 its opening; other values are ignored, as are
        // all of them during a forced leave.
        if (value == 3) OnVotingResult(voting->GetLastVotingId());
        if (value == 1) OnVotingOpened(voting->GetLastVotingId());
      }
      break;
    case kNoteGameEnded: RaceEndStep(); break;
    default: break;
  }
}

void OnlineGameModeMacroController::RaceEndStep() {
  // The flag is held at 0 during the step and given back after it. SeasonResultStep deletes the
  // error contexts when it finds it set, while the publication itself must still happen in the
  // next Update.
  const KIV::uint8 publish = m_bPublishTrack;
  m_bPublishTrack = 0;
  if (m_pSession != nullptr) {
    // No race object runs in the menus: the race's own end belongs to the online race controller.
    if (!IsRaceRunning()) OnRaceFinished();
    // ProceedToRace sets step 2. As long as it stands, the host does not end the game from here.
    if (m_RaceResultStep != 2 && IsHost()) m_pSession->EndGame();
  }
  m_bPublishTrack = publish;
}

// The last step before the race, taken directly on the note or later through the replay of notice
// 2. Music, result step and host flag are set even without a session; barrier, selections and
// statistics need one.
void OnlineGameModeMacroController::ProceedToRace() {
  if (auto* music = FindModuleOf<IMusicGame>(this)) music->Resume();
  // RaceOverSoundStep acts only in this step.
  m_RaceResultStep = 2;
  SetFSMParameter("IsLocalPlayerHost", IsHost() ? 1 : 0);
  if (m_pSession == nullptr) return;
  // The barrier the race's loading confirms: every machine has loaded before the grid.
  if (auto* session = dynamic_cast<ONLINE::OnlineSession*>(m_pSession)) session->StartGoToRaceTask();
  auto* online = FindModuleOf<IOnlineModule>(this);
  if (online != nullptr) {
    if (auto* choices = FindModuleOf<IPlayerChoices>(this)) {
      online->SelectTrack(choices->GetTrackId().GetHash());
      if (const CObjectId* category = choices->GetCategoryId()) online->SelectCategory(category->GetHash());
    }
  }
  // The start is counted before the upload below, so the uploaded figures hold it. A race left
  // early keeps its start without a finish: 10 starts and 8 finishes give a retire rate of 20.
  if (ZEPHStats::StatsContainer* stats = ZEPHStats::FindStatsContainer()) ++stats->m_oOnlineStats.m_uiHeader1;
  // The started race counts in the saved statistics; the wait for the race may go on.
  if (online != nullptr) {
    online->UploadPlayerStats();
    // OnReturnFromRace sets this back to 0, so the next wait is not satisfied by this race.
    online->SetState(1);
  }
  OnlineGameModeLog().Info("race start confirmed: the race follows");
}

// Adds the ended race to the saved online totals, and only while the match-maker is in its game
// state. The championship calls it before RaceResultStep, whose upload then carries the new
// totals.
void OnlineGameModeMacroController::OnRaceFinished() {
  if (m_pSession == nullptr || m_pSession->GetMatchMaker() == nullptr ||
      m_pSession->GetMatchMaker()->GetState() != ONLINE::kMMInGame) {
    return;
  }
  ZEPHStats::StatsContainer* stats = ZEPHStats::FindStatsContainer();
  if (stats == nullptr) return;
  const ZEPHStats::RaceStats& race = stats->m_oRaceStats;
  ZEPHStats::OnlineStats& online = stats->m_oOnlineStats;
  // Finite values only: a broken race record adds nothing.
  const auto whole = [](float value) { return std::isfinite(value) && value > 0.0f ? static_cast<KIV::int64>(value) : 0; };
  // Sums are made in 64 bits and capped before they are narrowed, so a total stops at its cap and
  // does not wrap: 44990 falls and 20 more give 45000.
  const auto capped = [](KIV::int64 sum, KIV::int64 cap) { return std::min(sum, cap); };
  if (race.m_fRacedTime > 0.0f) {
    // Fractions are cut off, so 95.8 seconds add 95. The total stops at 7200000 seconds, which is
    // 2000 hours.
    online.SecondsPlayed = static_cast<KIV::GInt>(capped(static_cast<KIV::int64>(online.SecondsPlayed) + whole(race.m_fRacedTime), 7200000));
  }
  if (race.m_oGameMode == CObjectId("OnlineQuickrace")) {
    // The cap of 45000 lies above 32767. The stored counter is therefore read through uint16, or
    // its high bit could be taken for a sign when the laps are added. The falls below are added
    // the same way.
    online.CompletedLaps = static_cast<KIV::GInt16>(capped(static_cast<KIV::uint16>(online.CompletedLaps) +
                                                               static_cast<KIV::int64>(static_cast<KIV::uint16>(race.m_uiLaps)),
                                                           45000));
  }
  online.CoveredMeters = static_cast<KIV::GInt>(capped(static_cast<KIV::int64>(online.CoveredMeters) + whole(race.m_fDistanceRun), 90000000));
  online.Falls = static_cast<KIV::GInt16>(capped(static_cast<KIV::uint16>(online.Falls) +
                                                     static_cast<KIV::int64>(static_cast<KIV::uint16>(race.m_iFalls)),
                                                 45000));
  // Checked after the totals have moved, so the conditions see this race as well.
  DB::CheckAchievements("ONLINE_STATS_UPDATED", false);
  // Counterpart of the start counted in ProceedToRace. On the early returns above it is not
  // raised, and the race counts as retired in RetirePercentage.
  ++online.m_uiHeader0;
}

// Sends the race's result: the local player's best time if there is one to send, the plain
// statistics otherwise. The pending mark set here is taken back by OnRaceResultsSaved.
void OnlineGameModeMacroController::RaceResultStep(bool achievementAlways) {
  if (m_pSession == nullptr || m_pSession->GetMatchMaker() == nullptr ||
      m_pSession->GetMatchMaker()->GetState() != ONLINE::kMMInGame) {
    return;
  }
  auto* online = FindModuleOf<IOnlineModule>(this);
  if (online == nullptr) return;
  m_bResultPending = 1;
  GameData::OLRaceGameModeConf* configuration = GetConfiguration();
  float best = 0.0f;
  if (configuration != nullptr && configuration->GetLocalBestTime(best)) {
    // The event's track and class, the bike he rode (his entry of the race event).
    const GameData::OLPlayerChoice* choice = configuration->GetPlayerChoice();
    const GameData::OLSessionInfo* info = configuration->GetSessionInfo();
    const GameData::RaceEvent* race = configuration->m_pCurrentRaceEvent;
    const CVehicleCfg* ridden =
        race != nullptr ? race->FindVehicleConfiguration(configuration->GetLocalParticipantId()) : nullptr;
    if (choice != nullptr) {
      // A missing vehicle configuration or session info does not stop the offer; the time then
      // goes in with an empty id in that place.
      m_TimeStat.OfferTime(choice->TrackId, ridden != nullptr ? ridden->Vehicle : CObjectId(), choice->CategoryId,
                           info != nullptr ? info->SimulationLevelId : CObjectId(), best);
    }
  }
  // Has to come before the sending. Set afterwards, it could overwrite the success that
  // OnRaceResultsSaved has already reported.
  online->SetStatsSaved(false);
  // One of the two ways is taken, not both.
  if (m_TimeStat.IsPending()) {
    m_TimeStat.Flush();
  } else {
    online->UploadPlayerStats();
  }
  // The championship passes true and checks at each result; with false the check waits until
  // OnRaceOver has marked the race.
  if (achievementAlways || (configuration != nullptr && configuration->m_bRaceOver)) {
    DB::CheckAchievements("ONLINE_RACE_FINISHED", true);
  }
}

// The season's form of RaceResultStep, with the same conditions and the same order. It sends the
// standing in place of a best time.
void OnlineGameModeMacroController::SeasonResultStep(OnlineSprintSeasonStatUpload& upload) {
  if (m_pSession == nullptr || m_pSession->GetMatchMaker() == nullptr ||
      m_pSession->GetMatchMaker()->GetState() != ONLINE::kMMInGame) {
    return;
  }
  auto* online = FindModuleOf<IOnlineModule>(this);
  if (online == nullptr) return;
  m_bResultPending = 1;
  // The standing is sent only once the race moved it.
  auto* season = dynamic_cast<GameData::OLSprintSeasonGameModeConf*>(GetConfiguration());
  // If the configuration is not a sprint season's, nothing is captured, and an upload already
  // pending from before is still flushed.
  if (season != nullptr && season->GetSeasonState().Counted) upload.Capture();
  online->SetStatsSaved(false);
  if (upload.IsPending()) {
    upload.Flush();
  } else {
    online->UploadPlayerStats();
  }
  if (season != nullptr && season->m_bRaceOver) DB::CheckAchievements("ONLINE_RACE_FINISHED", true);
  // Reached from within RaceEndStep the flag reads 0 and the contexts stay. On another path, with
  // a track publication waiting, both are deleted; the pointers become null, so the destructor can
  // pass over them.
  if (m_bPublishTrack != 0 && FindModuleOf<IErrorModule>(this) != nullptr) {
    DeleteErrorContext(m_pRaceErrors);
    DeleteErrorContext(m_pSessionErrors);
  }
}

// Bound to the success event of the online write. It closes what RaceResultStep or
// SeasonResultStep opened.
void OnlineGameModeMacroController::OnRaceResultsSaved() {
  m_bResultPending = 0;
  if (auto* online = FindModuleOf<IOnlineModule>(this)) online->SetStatsSaved(true);
}

// Both ends of a race go through OnEventFinished: the argument is false here and true for an
// abandoned race.
void OnlineGameModeMacroController::OnRaceCompleted(KIV::int32 /*value*/) {
  if (GameData::OLRaceGameModeConf* configuration = GetConfiguration()) configuration->OnEventFinished(false);
}

void OnlineGameModeMacroController::OnRaceAbandoned(KIV::int32 /*value*/) {
  if (GameData::OLRaceGameModeConf* configuration = GetConfiguration()) configuration->OnEventFinished(true);
}

// RaceOverSoundStep reads this flag, so a mode has to call this method before that step, as the
// championship does.
void OnlineGameModeMacroController::OnRaceOver() {
  if (GameData::OLRaceGameModeConf* configuration = GetConfiguration()) configuration->m_bRaceOver = true;
}

void OnlineGameModeMacroController::RaceOverSoundStep(bool achievementAlways) {
  if (m_RaceResultStep != 2) return;
  GameData::OLRaceGameModeConf* configuration = GetConfiguration();
  const bool raceOver = configuration != nullptr && configuration->m_bRaceOver;
  if (achievementAlways || raceOver) DB::CheckAchievements("ONLINE_RACE_FINISHED", true);
  auto* sounds = FindModuleOf<ISoundProviderConfig>(this);
  if (sounds == nullptr) return;
  GameData::EventContainer* event = configuration != nullptr ? configuration->GetEventContainer() : nullptr;
  // Stands at -1 when there is no event container.
  const KIV::int32 eventIndex = event != nullptr ? event->CurrentEvent : -1;
  // The local player's place in the event's results; 1 without a result.
  const GameData::EventResult* results = event != nullptr ? event->Results : nullptr;
  // Results exist only if the event came from a configuration, so the configuration needs no
  // further test here.
  const int index = results != nullptr ? results->IndexOfParticipant(configuration->GetLocalParticipantId()) : -1;
  // The index counts from 0 and the place from 1: index 2 is place 3, and -1 falls back to 1.
  const KIV::int32 position = index >= 0 ? index + 1 : 1;
  sounds->SetRaceProgress(raceOver, eventIndex, position);
  sounds->Apply();
}

void OnlineGameModeMacroController::RequestSessionState(const char* id) {
  if (m_pSession != nullptr) m_pSession->RequestState(CObjectId(id));
}

const char* OnlineGameModeMacroController::LobbySessionStateId() const { return ONLINE::LobbySessionState::kId; }
const char* OnlineGameModeMacroController::RaceSessionStateId() const { return ONLINE::RaceSessionState::kId; }

// The one place where host and clients react to a lobby state. On the host a vote runs like this:
// kLobbyTrackVoteStart opens it, OnVotingOpened requests kLobbyVoting, OnVotingResult stores the
// track, OnVotingEnded requests kLobbyRiderSelection, and the race exit requests kLobbyRace.
void OnlineGameModeMacroController::OnSessionDataChange(const ONLINE::OLCommonRaceSessionData& newData) {
  const KIV::int32 state = newData.SessionStep;
  // A repeated record is ignored. WriteLobbyState sends the record even when the state has not
  // changed, so this filter keeps pages and session states from being requested again.
  if (state == m_PreviousLobbyState || m_pSession == nullptr) return;
  OnlineGameModeLog().Info("lobby state %d -> %d", static_cast<int>(m_PreviousLobbyState), static_cast<int>(state));
  auto* selections = static_cast<IUIPlayerSelectionsModule*>(FindModule(IUIPlayerSelectionsModule::s_ClassID));
  switch (state) {
    case kLobby:
      if (selections != nullptr) {
        // An empty variant wipes the stored focus, so the page does not open on the entry last
        // used.
        selections->SetValue(CObjectId("OL_FOCUS_Lobby"), KIV::GVariant());
        selections->SetValue(CObjectId("OL_FOCUS_Options"), KIV::GVariant());
      }
      RequestSessionState(LobbySessionStateId());
      break;
    case kLobbyTrackVoteStart:
      RequestSessionState(ONLINE::DefaultSessionState::kId);
      // Reached on clients too, where StartTrackVoting returns at once.
      StartTrackVoting();
      break;
    case kLobbyVoting: {
      ONLINE::VotingModule* voting = m_pSession->GetVotingModule();
      // A machine that has no such vote stage gets no voting page and keeps its session state.
      if (voting != nullptr && voting->HasStage(kTrackVotingId)) {
        RequestSessionState(ONLINE::DefaultSessionState::kId);
        SendLabel(m_LobbyChoice.TrackId == kLobbyRandomTrack ? "TrackRandomLabel" : "TrackSelectionLabel");
      }
      break;
    }
    case kLobbyRiderSelection:
      // The event is prepared before the session state and the page are requested, so both find it
      // ready.
      StartConfigurationEvent();
      if (selections != nullptr) {
        selections->SetValue(CObjectId("OL_FOCUS_PreRace"), KIV::GVariant());
        selections->SetValue(CObjectId("OL_FOCUS_RiderSel"), KIV::GVariant());
      }
      RequestSessionState(ONLINE::LobbyPreRaceSessionState::kId);
      SendLabel("LobbyPreRaceLabel");
      break;
    case kLobbyRace: RequestSessionState(RaceSessionStateId()); break;
    default:
      // kLobbyAfterVote takes this branch on purpose and is not worth a warning.
      if (state != kLobbyAfterVote) {
        OnlineGameModeLog().Warning("the host's session data holds lobby state %d, which no mode has: default session state",
                                    static_cast<int>(state));
      }
      RequestSessionState(ONLINE::DefaultSessionState::kId);
      break;
  }
  // Written last: while a case runs, the member still names the state being left.
  m_PreviousLobbyState = state;
}

// A mode without an override drops the requests Update hands it. The championship answers with
// WriteLobbyState.
void OnlineGameModeMacroController::SetLobbyState(KIV::int32 /*state*/) {}

// Chooses the page once the lobby has loaded. If the host moved on to rider selection meanwhile,
// this machine goes straight there and true is returned. In the other cases it is false, with the
// lobby's label sent only if there is a session.
bool OnlineGameModeMacroController::DecideAfterLobbyLoad() {
  if (m_pSession == nullptr) return false;
  // A client's module hands the host's records on without keeping them: the lobby state this
  // machine last heard is the session data's.
  if (SessionDataModule() != nullptr && m_PreviousLobbyState == kLobbyRiderSelection) {
    RequestSessionState(ONLINE::LobbyPreRaceSessionState::kId);
    SendLabel("LobbyPreRaceLabel");
    return true;
  }
  SendLabel("LobbyLabel");
  return false;
}

void OnlineGameModeMacroController::PublishTrack() {
  // An empty track is not sent, so the property keeps the last one published.
  if (!IsHost() || m_LobbyChoice.TrackId.IsEmpty()) return;
  m_pSession->SetMatchProperty("track", m_LobbyChoice.TrackId.GetHash(), true);
}

void OnlineGameModeMacroController::ResetLobbyTrack() { m_LobbyChoice.TrackId = CObjectId(); }

void OnlineGameModeMacroController::RefreshTrackChoice() {
  // The race after a qualifying is ridden on the qualifying's track, so that track stays. Without
  // a qualifying, or with the qualifying still to come, it is emptied and has to be chosen again.
  // The weekend session must be up to date before this call.
  if (m_bLobbyQualifying && m_LobbyChoice.CurrentWeekendSessionId == kLobbyOnlineRace) return;
  ResetLobbyTrack();
}

// Host only. Opens a vote on the tracks of the championship that belongs to the lobby's category.
void OnlineGameModeMacroController::StartTrackVoting() {
  if (!IsHost()) return;
  ONLINE::VotingModule* voting = m_pSession->GetVotingModule();
  if (voting == nullptr) return;
  std::vector<KIV::uint32> candidates;
  if (const DB::Championship* championship = DB::FindChampionshipOfCategory(m_LobbyChoice.CategoryId)) {
    KIV::CGrowableArray<CObjectId> tracks;
    GameData::CollectChampionshipTracks(tracks, championship->m_Key);
    for (const CObjectId& track : tracks) candidates.push_back(track.GetHash());
  }
  // No stage is made without candidates, so no opening note follows and the lobby state does not
  // move on to voting.
  if (candidates.empty()) {
    OnlineGameModeLog().Warning("track vote: the category's championship has no track");
    return;
  }
  voting->CreateStage(kTrackVotingId);
  // The order of the candidates matters: the winner comes back as an index into this list.
  voting->SetStageOptions(kTrackVotingId, candidates, kVoteAnnounceMs,
                          m_LobbyChoice.TrackId == kLobbyRandomTrack ? 0 : kVoteTimeMs);
  voting->SetLateJoinUpdate(kTrackVotingId, false);
  // Announced last, when options and times are set. The opening note then takes the lobby on
  // through OnVotingOpened.
  voting->AnnounceStage(kTrackVotingId);
  OnlineGameModeLog().Info("track vote opened on %d tracks", static_cast<int>(candidates.size()));
}

void OnlineGameModeMacroController::OnVotingOpened(KIV::uint32 votingId) {
  if (!IsHost() || votingId != kTrackVotingId) return;
  ONLINE::VotingModule* voting = m_pSession->GetVotingModule();
  // The voting state is requested only once the stage exists, so the host does not send the others
  // to a vote it does not hold itself.
  if (voting != nullptr && voting->HasStage(votingId)) m_PendingLobbyAction = kLobbyVoting;
}

void OnlineGameModeMacroController::OnVotingResult(KIV::uint32 votingId) {
  if (!IsHost() || votingId != kTrackVotingId) return;
  ONLINE::VotingModule* voting = m_pSession->GetVotingModule();
  const ONLINE::VotingStage* stage = voting != nullptr ? voting->FindStage(votingId) : nullptr;
  if (stage == nullptr) return;
  const KIV::uint8 winner = stage->GetWinner();
  // 255 stands for no winner. The second test keeps the index inside the list: with three options
  // 0 to 2 are taken, and 3 leaves the lobby's track as it was.
  if (winner == 255 || winner >= stage->GetOptions().size()) return;
  // The winner is the index of the option; the option is the track's hash.
  const DB::Track* track = DB::FindTrackByNumber(stage->GetOptions()[winner]);
  if (track == nullptr) {
    OnlineGameModeLog().Warning("track vote: option %u names no track", static_cast<unsigned>(winner));
    return;
  }
  m_LobbyChoice.TrackId = track->m_Key;
  // Brings the voted track into the configuration at once; the lobby state follows only when the
  // vote's end is reported.
  ApplyLobbySelections();
}

void OnlineGameModeMacroController::ApplyLobbySelections() {
  if (!IsHost() || m_LobbyChoice.TrackId.IsEmpty()) return;
  // The race is ridden on the lobby's track: the configuration takes it and publishes it to the
  // session's other machines.
  GameData::OLRaceGameModeConf* configuration = GetConfiguration();
  GameData::OLSessionInfo* info = configuration != nullptr ? configuration->GetSessionInfo() : nullptr;
  if (info == nullptr) return;
  // Set before it is published, so that the other machines hear the new track.
  info->SetTrack(m_LobbyChoice.TrackId);
  info->PublishTrack();
}

// Needs the track that OnVotingResult stored. The event carries a signed id, hence the cast of the
// unsigned constant before the two are compared.
void OnlineGameModeMacroController::OnVotingEnded(KIV::int32 votingId) {
  if (m_bForcedLeave != 0 || votingId != static_cast<KIV::int32>(kTrackVotingId) || !IsHost()) return;
  if (!m_LobbyChoice.TrackId.IsEmpty()) {
    m_pSession->SetMatchProperty("track", m_LobbyChoice.TrackId.GetHash(), true);
    m_PendingLobbyAction = kLobbyRiderSelection;
  } else {
    // Without a track there is nothing to ride: a request still waiting is withdrawn and the lobby
    // stays where it is.
    m_PendingLobbyAction = kLobbyNone;
  }
}

void OnlineGameModeMacroController::OnBackInLobby(bool /*spectator*/) { RefreshLobbyChoices(); }

void OnlineGameModeMacroController::OnHostAlone() {
  // Refresh before publish, as after a race: the old track goes out again only if it is kept for
  // the race after a qualifying.
  RefreshTrackChoice();
  PublishTrack();
  // Lifts the bar that OnOnlineError put on votes, since the host goes on with its lobby.
  m_bForcedLeave = 0;
}

void OnlineGameModeMacroController::OnOnlineError(EventRegistry::EventNode* /*node*/) {
  // From here on vote notes and vote endings are ignored, until OnReturnFromRace or OnHostAlone
  // takes the mark back.
  m_bForcedLeave = 1;
  SetLobbyState(kLobbyNone);
}

void OnlineGameModeMacroController::OnPostServiceError() {
  // During a race the label is held back; the return brings its own entry label, which
  // OnEnterLabel handles. OnPostSessionError follows the same rule.
  if (IsRaceRunning()) return;
  SendLabel("ErrorMMLeave");
}

void OnlineGameModeMacroController::OnPostSessionError() {
  if (IsRaceRunning()) return;
  SendLabel("ErrorSessionLeave");
}

// Empty by default. The championship overrides it and recovers the lobby when no race is running.
void OnlineGameModeMacroController::OnPostHostAlone() {}

// The host's way to change the lobby state for the whole session. The effect on this machine comes
// through the record's change as well, not from here.
void OnlineGameModeMacroController::WriteLobbyState(KIV::int32 state) {
  if (!IsHost()) return;
  ONLINE::ISessionDataSessionModule* module = SessionDataModule();
  const NET::TConnectionRef<ONLINE::OLCommonRaceSessionData> data = module != nullptr ? module->GetSessionData()
                                                                                      : NET::TConnectionRef<ONLINE::OLCommonRaceSessionData>();
  if (!data) return;
  // Compared in the record's 8-bit form. An equal state is not written or logged again, but the
  // record is still proposed below.
  if (data->SessionStep != static_cast<KIV::uint8>(state)) {
    data->SessionStep = static_cast<KIV::uint8>(state);
    OnlineGameModeLog().Info("host writes lobby state %d", static_cast<int>(state));
  }
  // The module takes the proposal as the record, tells its listeners (this controller too) and
  // sends it to the peers.
  data->ProposeChange(data.Get());
}

void OnlineGameModeMacroController::RecoverHostAlone() {
  if (m_pSession == nullptr) return;
  // The match-maker's return to its lobby waits for it; the peers hear the lobby state.
  SetLobbyState(kLobby);
  SendLabel("LobbyLabel");
}

// Moves the lobby to its race state at the next Update and gives the menu the mode's exit label. A
// null label leaves out as the caller had it.
void OnlineGameModeMacroController::RaceExitLabel(FSMText64& out, const char* label) {
  if (m_pSession == nullptr) return;
  m_PendingLobbyAction = kLobbyRace;
  if (label != nullptr) out = label;
}

// The share of started races that were not finished, rounded down: 10 started and 7 finished give
// 30, 3 and 1 give 66. Without a start it is 0.
KIV::uint32 OnlineGameModeMacroController::RetirePercentage(KIV::int32 started, KIV::int32 finished) {
  if (started <= 0) return 0;
  // More finishes than starts cannot be told apart from a broken count: the worst figure shows.
  if (finished > started) return 100;
  // Multiplied in 64 bits, because a difference above some 21 million times 100 no longer fits
  // into 32.
  const KIV::int64 percent = (static_cast<KIV::int64>(started) - finished) * 100 / started;
  // A negative count of finishes would exceed 100: 2 started and -1 finished make 150, which is
  // held at 100.
  return static_cast<KIV::uint32>(std::min<KIV::int64>(percent, 100));
}

// Tells the menu machine how the session was entered. At most one of the three flags is 1; without
// a manager, or with another kind of entry, all are 0. The championship calls it again when the
// handler is attached, so that the menu machine gets the values.
void OnlineGameModeMacroController::PublishSessionEntry(OnlineGameModeMacroController& controller) {
  ONLINE::CZL_OnlineManager* manager = ONLINE::CZL_OnlineManager::GetInstance();
  const KIV::int32 kind = manager != nullptr ? manager->GetEntryKind() : ONLINE::OnlineManagerBase::kEntryNone;
  controller.SetFSMParameter("IsCreatingSession", kind == ONLINE::OnlineManagerBase::kEntryCreated ? 1 : 0);
  controller.SetFSMParameter("IsJoiningSession", kind == ONLINE::OnlineManagerBase::kEntrySearchResults ? 1 : 0);
  controller.SetFSMParameter("IsQuickJoiningSession", kind == ONLINE::OnlineManagerBase::kEntryQuickMatch ? 1 : 0);
}

// Settles whether the lobby stands before the qualifying or the race, and the host publishes it.
// RefreshTrackChoice reads the result, so this has to run first.
void OnlineGameModeMacroController::PublishCurrentSession() {
  GameData::OLRaceGameModeConf* configuration = GetConfiguration();
  // Without a qualifying it is the race at once. With one it becomes the race when the qualifying
  // is completed or the weekend is running; a missing configuration counts as still before the
  // qualifying.
  const bool race = !m_bLobbyQualifying ||
                    (configuration != nullptr &&
                     (configuration->IsUniqueQualifyingCompleted() || configuration->IsWeekendRunning()));
  m_LobbyChoice.CurrentWeekendSessionId = race ? kLobbyOnlineRace : CObjectId("Online_Qualifying");
  if (IsHost()) m_pSession->SetMatchProperty("current_session", m_LobbyChoice.CurrentWeekendSessionId.GetHash(), true);
}
