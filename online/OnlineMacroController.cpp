/*
 * Builds the controller of the online menus, hands its member modules to the macro controller base
 * and takes them out again before they are destroyed. Construction adds modules first, then reads
 * the descriptor's records, joins the manager's observers and wires the errors, and raises an
 * event at the end. After that, control arrives as entry labels, profile and invite callbacks or
 * posted errors, often ending as a label for the menu machine. These paths share the error
 * suppression: profile-change and invite requests switch it on, an entry label switches it off.
 * The online manager is looked up at each use, since there may be none.
 */
#include "online/OnlineMacroController.h"

#include <cstring>

#include "app/director/GDController.h"
#include "career/stats/GameStats.h"
#include "db/RaceLookups.h"
#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/macro/PackageRecords.h"
#include "flow/menu/MenuInterfaces.h"
#include "flow/modes/GameModeSupport.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/RaceOptions.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataQuery.h"
#include "modules/ModuleInterfaces.h"
#include "modules/OnlineSaveModules.h"
#include "modules/errors/BlockingDialogErrorHandler.h"
#include "modules/errors/NoUIErrorHandler.h"
#include "online/ILoginModule.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"
#include "online/session/OnlineSessionBase.h"
#include "os/PerformanceCounter.h"
#include "genericlib/MemoryHelpers.h"

const ClassID OnlineMacroController::s_ClassID("OnlineMacroController", &CMacroController::s_ClassID);

// The row count stands here and in the header. Too few rows would still compile and leave null
// names for SetupErrorContext to turn into IDs, so change both together. Texts may repeat:
// Error_Online_Kicked_Kicked and Error_Online_Service_Kicked both show DIALOG_OL_KICKED.
const OnlineMacroController::ErrorDialogRow OnlineMacroController::kErrorDialogs[19] = {
    {"Error_Online_Join_GameStarted", "DIALOG_OL_GAME_STARTED"},
    {"Error_Online_Join_RoomFull", "DIALOG_OL_ROOM_FULL"},
    {"Error_Online_Join_WrongPassword", "DIALOG_OL_WRONG_PWD"},
    {"Error_Online_Join_KickedCantJoin", "DIALOG_OL_KICKED_JOIN"},
    {"Error_Online_Join_BlockedByHost", "DIALOG_OL_CLIENT_BLOCKED"},
    {"Error_Online_Join_NATNegotiationFailed", "DIALOG_OL_NEG_FAILED"},
    {"Error_Online_Join_Generic", "DIALOG_OL_CANT_JOIN"},
    {"Error_Online_Kicked_Timeout", "DIALOG_OL_HOST_CONN_TIMEOUT"},
    {"Error_Online_Kicked_Kicked", "DIALOG_OL_KICKED"},
    {"Error_Online_Kicked_CantJoin", "DIALOG_OL_KICKED_JOIN"},
    {"Error_Online_Kicked_Generic", "DIALOG_OL_HOST_CONN_LOST"},
    {"Error_Online_Service_Generic", "DIALOG_OL_SERVICE_LOST"},
    {"Error_Online_Service_ConnectionLost", "DIALOG_OL_NO_CONNECTION"},
    {"Error_Online_Service_Cable", "DIALOG_OL_NETWORK_ERROR"},
    {"Error_Online_Service_NAT", "DIALOG_OL_FIREWALL_CONNECTION"},
    {"Error_Online_Service_AnotherUserSignedIn", "DIALOG_OL_ALREADY_SIGNIN"},
    {"Error_Online_Service_Kicked", "DIALOG_OL_KICKED"},
    {"Error_Online_Stats_Generic", "DIALOG_OL_SERVICE_LOST"},
    {"Error_Online_Stats_System", nullptr},
};

namespace {

// The context is a function-local static, built at the first call, so logging does not depend on
// the order in which globals are set up.
const KIV::LogContext& OnlineMacroLog() {
  static const KIV::LogContext log("/GAME/ONLINE/MACRO");
  return log;
}

// A null label matches nothing; the test comes first because strcmp must not be given null.
bool OnlineLabelIs(const char* label, const char* expected) {
  return label != nullptr && std::strcmp(label, expected) == 0;
}

// The menus read whether the online controller lives; no entry (no main menu) changes nothing.
void PublishOnlineControllerExists(bool exists) {
  KIV::MetadataQuery query;
  if (!query.Init("Menu.MainMenuInfo/m_bisOnlineMCExist")) return;
  (void)query.SetData(exists ? "1" : "0");
}

// Acquire and release are paired, and the node is held just for the firing. Without a registry or
// a node the event is dropped silently.
void FireRegistryEvent(const char* path) {
  EventRegistry* registry = EventRegistry::GetInstance();
  if (registry == nullptr) return;
  if (EventRegistry::EventNode* node = registry->AcquireNode(path, 0, false)) {
    node->Fire(nullptr, nullptr);
    registry->ReleaseNode(node);
  }
}

// The cast is unchecked: looking up by T's own class ID is what makes the type right. A null
// result stays null through the cast, so test it before use.
template <class T>
T* FindModuleOf(CMacroController& controller) {
  return static_cast<T*>(controller.FindModule(T::s_ClassID));
}

}  // namespace

// The player choice is passed by address and is declared ahead of the module in the class, so it
// is already constructed when the module's constructor receives it.
OnlineMacroController::OnlineMacroController(DynamicMetadataClass* descriptor)
    : CMacroController(descriptor), m_PlayerChoices(&m_PlayerChoice) {
  SetOnlineControllerAlive(true);
  PublishOnlineControllerExists(true);
  AddModule(&m_Overlay);
  AddModule(&m_PlayerChoices);
  AddModule(&m_SaveSupport);
  AddModule(&m_Online);
  ReadDescriptorProperties(descriptor);

  if (ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager()) manager->AddObserver(this);

  // A track the database no longer has would leave the online pages on nothing.
  if (m_PlayerChoice.TrackId.IsEmpty() || DB::FindTrack(m_PlayerChoice.TrackId) == nullptr) {
    // The default track is looked up as well. If the database lacks it too, the choice stays as it
    // was read, so TrackId may still be empty afterwards.
    const CObjectId fallback(kDefaultTrack);
    if (DB::FindTrack(fallback) != nullptr) m_PlayerChoice.TrackId = fallback;
  }

  if (ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager()) {
    // The upper half of the 64-bit time is folded into the lower before the cut to 32 bits, so
    // both halves affect the seed: 0x100000005 gives 5 ^ 1 = 4.
    const auto micro = static_cast<KIV::uint64>(os::GetPerformanceTimeMicroseconds());
    manager->SetClockSeed(static_cast<KIV::uint32>(micro ^ (micro >> 32)));
  }
  // No anti-cheat blob is read or written until the service asks for it.
  m_Online.SetAntiCheatEnabled(false);

  SetupErrorContext();
  m_ServiceErrorHandler.Subscribe("ERROR_POST/Online/Service");
  m_ServiceErrorHandler.Bind(this, &OnlineMacroController::OnPostError);
  m_LoginErrorHandler.Subscribe("ERROR_POST/Login");
  m_LoginErrorHandler.Bind(this, &OnlineMacroController::OnPostError);
  AddModule(&m_TimerClock);
  AddModule(&m_MatchParams);
  OnlineMacroLog().Info("online module, save support and match parameters ready (anti-cheat %s, statistics writes %s)",
                        m_Online.IsAntiCheatEnabled() ? "on" : "off", m_Online.AreStatsWritesEnabled() ? "on" : "off");
  OnlineMacroLog().Info("online controller created (track %s, menu sounds %s)",
                        m_PlayerChoice.TrackId.IsEmpty() ? "none" : "set",
                        m_MenuSounds.GetLibrary() != nullptr ? "loaded" : "not loaded");
  FireRegistryEvent("OnlineMacroController/Created");
}

// Undoes the constructor's registrations while the members still live. The error subscriptions end
// early, so that a posted error cannot call OnPostError on a controller half torn down.
OnlineMacroController::~OnlineMacroController() {
  SetOnlineControllerAlive(false);
  PublishOnlineControllerExists(false);
  m_ServiceErrorHandler.Leave();
  m_LoginErrorHandler.Leave();
  // The manager installed now: one that went before this controller took its listeners with it.
  if (ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager()) {
    manager->RemoveObserver(this);
    // A session that races on keeps its manager: the race's controller ends it.
    ONLINE::OnlineSessionBase* session = manager->GetSession();
    // Having no session also leads to the reset, which clears errors, login level and search
    // results besides the session.
    if (session == nullptr || session->IsInLobby()) manager->Reset();
  }
  if (GameStats::StatsContainer* stats = GameStats::FindStatsContainer()) {
    stats->m_oAchievementStats.m_uiModeHash = 0;
    stats->m_oAchievementStats.m_uiRaceTypeHash = 0;
  }
  // Each module stands in the map once per interface.
  while (RemoveModule(&m_MatchParams)) {
  }
  // The empty loop repeats until RemoveModule finds no entry left. The modules are members and are
  // destroyed before the base class, whose map would otherwise still point at them.
  while (RemoveModule(&m_TimerClock)) {
  }
  while (RemoveModule(&m_Online)) {
  }
  while (RemoveModule(&m_SaveSupport)) {
  }
  while (RemoveModule(&m_PlayerChoices)) {
  }
  while (RemoveModule(&m_Overlay)) {
  }
  OnlineMacroLog().Info("online controller destroyed");
}

// A record the descriptor lacks leaves its pointer null, as initialised in the class. The record
// names must match those used when the exit transition is declared and stored.
void OnlineMacroController::ReadDescriptorProperties(DynamicMetadataClass* descriptor) {
  if (descriptor == nullptr) return;
  if (auto* options = static_cast<GameData::Options*>(ReadPackageRecord(descriptor, "Options"))) m_pOptions = options;
  if (auto* race = static_cast<GameData::RaceOptions*>(ReadPackageRecord(descriptor, "RaceOptions"))) {
    m_pRaceOptions = race;
  }
  (void)GameModes::ReadSavedPlayerChoice(descriptor, m_PlayerChoice);
}

// The context gets its module, ID and handlers first and joins the error module last, so the
// module is not given a half-filled one. Without an error module the context is filled but joins
// nothing.
void OnlineMacroController::SetupErrorContext() {
  auto* errors = FindModuleOf<IErrorModule>(*this);
  m_ErrorContext.SetModule(errors);
  m_ErrorContext.SetId(CObjectId(kErrorContextName));
  const CObjectId dialog(kErrorDialog);
  for (const ErrorDialogRow& row : kErrorDialogs) {
    // Both branches are cast to the base pointer because the conditional operator finds no common
    // type for two unrelated derived pointers. The row with null text, Error_Online_Stats_System,
    // takes the second branch.
    ErrorHandler* handler = row.text != nullptr
                                ? static_cast<ErrorHandler*>(MemNew<BlockingDialogErrorHandler>(dialog, row.text))
                                : static_cast<ErrorHandler*>(MemNew<NoUIErrorHandler>());
    m_ErrorContext.AddHandler(CObjectId(row.error), handler);
  }
  if (errors != nullptr) errors->AddContext(&m_ErrorContext);
}

void OnlineMacroController::ResetManager() {
  if (ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager()) manager->Reset();
}

void OnlineMacroController::SetErrorSuppression(bool suppressed) {
  if (auto* errors = FindModuleOf<IErrorModule>(*this)) errors->SetIgnoreHandlerNotifications(suppressed);
}

void OnlineMacroController::Start() {
  if (auto* music = FindModuleOf<IMusicGame>(*this)) music->Play(0);
  SetFSMParameter("IsOnlineSkipMenu", 0);
  SetFSMParameter("IsOnlineSkipMenuHost", 0);
}

// At most one label is sent. The two steps after the chain run for unknown and null labels too,
// and the result is true even when nothing matched.
bool OnlineMacroController::OnEnterLabel(const char* label) {
  if (OnlineLabelIs(label, "ONLINE_MENU") || OnlineLabelIs(label, "EXIT_SESSION_ERROR")) {
    SendLabel("BackMainPageLabel");
  } else if (OnlineLabelIs(label, "EXIT_MM_ERROR")) {
    // The reset goes first, so the menus receive ErrorMMLeave when the old errors and session are
    // already gone.
    ResetManager();
    SendLabel("ErrorMMLeave");
  } else if (OnlineLabelIs(label, "QUICK_JOIN")) {
    SendLabel("BackQuickJoinLabel");
  }
  SetErrorSuppression(false);
  // The base class must be named here: this class's own ClearExitTransition calls OnEnterLabel, so
  // an unqualified call would recurse without end.
  CMacroController::ClearExitTransition(label);
  return true;
}

// The names declared here are the keys StoreExitTransition writes under, so a rename has to be
// made in both.
void OnlineMacroController::DeclareExitTransitionProperty(DynamicMetadataClass* record) {
  DeclarePackageRecord(record, "Options", GameData::Options::GetMetadata());
  DeclarePackageRecord(record, "RaceOptions", GameData::RaceOptions::GetMetadata());
  DeclarePackageRecord(record, "PlayerChoice", GameData::PlayerChoice::GetMetadata());
  DeclarePackageRecord(record, "FSMParams", FSMParameterList::GetMetadata());
  DeclarePackageRecord(record, "RaceOptionsContextSettingsSet", GameData::RaceOptionsContextSettingsSet::GetMetadata());
  CMacroController::DeclareExitTransitionProperty(record);
}

void OnlineMacroController::StoreExitTransition(DynamicMetadataClass* record, IPackageDecorator* decorator) {
  StorePackageRecord(record, "Options", m_pOptions);
  StorePackageRecord(record, "RaceOptions", m_pRaceOptions);
  StorePackageRecord(record, "PlayerChoice", &m_PlayerChoice);
  IFSMParameterHandler* parameters = GetParameterHandler();
  // Without a parameter handler a null record is passed on instead of the entry being skipped.
  StorePackageRecord(record, "FSMParams", parameters != nullptr ? &parameters->GetParameters() : nullptr);
  CMacroController::StoreExitTransition(record, decorator);
}

void OnlineMacroController::OnProfileChange() {
  CMacroController::OnProfileChange();
  ResetManager();
}

void OnlineMacroController::OnInvite() {
  auto* invites = FindModuleOf<IInviteModule>(*this);
  auto* login = FindModuleOf<ONLINE::ILoginModule>(*this);
  // A missing module does not block the invite: without an invite module it counts as meant for
  // this user, and without a login module the user counts as signed in.
  const bool otherProfile = invites != nullptr && invites->IsForOtherUser();
  const bool signedOut = login != nullptr && !login->IsSignedIn();
  if (otherProfile || signedOut) {
    // This names the base version, so the override below, with its error suppression, does not run
    // on this path.
    CMacroController::OnInviteRequest();
    return;
  }
  if (auto* errors = FindModuleOf<IErrorModule>(*this)) errors->Resume();
  SendLabel("ProcessInviteLabel");
}

// The manager is reset before suppression starts, and both are done before the base class acts on
// the request.
void OnlineMacroController::OnProfileChangeRequest() {
  ResetManager();
  SetErrorSuppression(true);
  CMacroController::OnProfileChangeRequest();
}

void OnlineMacroController::OnInviteRequest() {
  SetErrorSuppression(true);
  CMacroController::OnInviteRequest();
}

void OnlineMacroController::OnPostError() {
  // A game mode's or a race's controller made after this one handles the error.
  if (GetNewer() != nullptr) return;
  // The menu machine takes the label at its next update, as a transition of its page.
  auto* menu = dynamic_cast<IFSMTransitionHandler*>(GetLabelHandler());
  if (menu == nullptr) return;
  OnlineMacroLog().Info("online error: the menus leave the match-making (ErrorMMLeave)");
  menu->PostLabel("ErrorMMLeave");
}
