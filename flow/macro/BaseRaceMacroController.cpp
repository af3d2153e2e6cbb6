/*
 * Runs one race for the game flow, from taking over the game mode's results to handing the menus
 * their input back. Start subscribes to the loading and pad events, copies the published results
 * pointer, fills the shared race settings from it, sets up the input and ends with the derived
 * class's PrepareRaceModules; Stop undoes the race-long part of this. In between, menu labels are
 * turned into exit transitions by the stored exit reason, and Update polls the answers of two
 * dialogs that a lost second pad can open. The results slot and its holder are file-level
 * pointers, so they are shared by the whole program and not tied to one controller. The free
 * functions at the end pause, resume and repair whatever race is current.
 */
#include "flow/macro/BaseRaceMacroController.h"

#include <cstring>

#include "flow/fsm/DynamicMetadataClass.h"
#include "app/ZL_App.h"
#include "flow/dialogs/DialogManager.h"
#include "flow/macro/GameModeMacroController.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/AbsRace/Race.h"
#include "gamedata/common/GameDataQueries.h"
#include "gamedata/events/InRaceResults.h"
#include "gamedata/options/WeekendSessionSets.h"
#include "gamelib/race/RaceSettings.h"
#include "renderlib/Base3dWorld.h"
#include "gamelib/raceelements/RaceController.h"
#include "hud/OverprintManager.h"
#include "kiv/core/LogContext.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"
#include "modules/options/DefaultVehicleBoxSettingsModule.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/damage/DamageComponent.h"

// The parent link is what IsA follows: an offline controller also passes as a
// BaseRaceMacroController, which AsRaceMacroController needs before its static_cast.
const ClassID BaseRaceMacroController::s_ClassID("BaseRaceMacroController", &CMacroController::s_ClassID);
const ClassID OfflineRaceMacroController::s_ClassID("OfflineRaceMacroController", &BaseRaceMacroController::s_ClassID);

namespace {

// Built at the first call, so logging does not depend on the order in which static objects are
// initialised.
const KIV::LogContext& RaceMacroLog() {
  static const KIV::LogContext log("/GAME/MACRO_CONTROLLER/RACE");
  return log;
}

// While a race runs a change of the video options only needs the HUD's overprint manager to be there.
class InRaceUpdateVideoOptionsHandler : public IOptionsListener {
 public:
  void OnOptionsChanged() override { OverprintManager::GetInstance(); }
};

// Address of a pointer that belongs to the publisher; it is never deleted here.
GameData::InRaceResults** g_ppInRaceResultsSlot = nullptr;
// A heap cell owned by the race controller that holds one pointer. Deleting the cell frees the
// cell alone, not the InRaceResults it points to.
GameData::InRaceResults** g_ppInRaceResultsHolder = nullptr;

// An exact, case-sensitive match; a null label matches nothing.
bool RaceLabelIs(const char* label, const char* expected) { return label != nullptr && std::strcmp(label, expected) == 0; }

// Answered: neither waiting nor closing (nor never touched).
bool IsAnswered(const AsyncMessageResponse& response) {
  // An empty identifier counts as unanswered too, so Update keeps waiting on it instead of closing
  // the dialog without a choice.
  const CObjectId id = response.GetResponseId();
  return id != CObjectId("WAITING_RESPONSE") && id != CObjectId("CLOSING_RESPONSE") &&
         id != CObjectId("__NO__RESPONSE__") && !id.IsEmpty();
}

}  // namespace

void SetCurrentInRaceResultsSlot(GameData::InRaceResults** slot) { g_ppInRaceResultsSlot = slot; }
GameData::InRaceResults** GetCurrentInRaceResultsSlot() { return g_ppInRaceResultsSlot; }
// Null has two meanings here: no race holds a cell, or the race started while nothing was
// published. Callers have to handle both alike.
GameData::InRaceResults* GetInRaceResultsHolder() {
  return g_ppInRaceResultsHolder != nullptr ? *g_ppInRaceResultsHolder : nullptr;
}

// The table is indexed by the reason, so its order must follow ExitReason: 4 gives "EXIT_PROFILE",
// while 0 gives the null entry and tells HandleMenuLabel to leave the label as it is.
const char* BaseRaceMacroController::ExitTransitionOfReason(KIV::int32 reason) {
  static const char* const kTransitions[] = {nullptr,          "FORCED_EXIT",        "FORCED_EXIT_TO_MAIN",
                                             "RETIRED_FROM_EVENT", "EXIT_PROFILE",   "EXIT_INVITE",
                                             "EXIT_SESSION_ERROR", "EXIT_ERROR",     "EXIT_ERROR_HOST_ALONE"};
  // The bound comes from the table itself: nine entries allow 0 to 8, and 9 or -1 give null. A new
  // reason needs its entry added at the end of both the enum and the table.
  if (reason < 0 || reason >= static_cast<KIV::int32>(sizeof kTransitions / sizeof kTransitions[0])) return nullptr;
  return kTransitions[reason];
}

// Handlers are only bound here; they hear nothing until Start subscribes them. The free camera and
// skip-time modules stay with the controller for its whole life, unlike the leave-box and
// online-box modules, which Start adds and Stop removes.
BaseRaceMacroController::BaseRaceMacroController(DynamicMetadataClass* context)
    : CMacroController(context), m_pContext(context) {
  m_StartLoading.Bind(this, &BaseRaceMacroController::OnStartLoading);
  m_EndLoading.Bind(this, &BaseRaceMacroController::OnEndLoading);
  m_StartUnloading.Bind(this, &BaseRaceMacroController::OnStartUnloading);
  m_EndUnloading.Bind(this, &BaseRaceMacroController::OnEndUnloading);
  m_PadDisconnected.Bind(this, &BaseRaceMacroController::OnPadDisconnected);
  AddModule(&m_FreeCamera);
  AddModule(&m_SkipTime);
}

// Repeats the clean-up of Stop, so a controller destroyed without Stop leaves no pointers to
// itself behind; after a Stop these steps find little left to do. Each loop runs until
// RemoveModule reports false, because the modules are members and must not stay listed once they
// are gone.
BaseRaceMacroController::~BaseRaceMacroController() {
  while (RemoveModule(&m_FreeCamera)) {
  }
  while (RemoveModule(&m_SkipTime)) {
  }
  while (RemoveModule(&m_LeaveBox)) {
  }
  while (RemoveModule(&m_OnlineBox)) {
  }
  m_StartLoading.Leave();
  m_EndLoading.Leave();
  m_StartUnloading.Leave();
  m_EndUnloading.Leave();
  m_PadDisconnected.Leave();
  // The dialog manager was given the addresses of the two response members, so it has to drop them
  // before they are destroyed. Asking for the instance first avoids using a manager that no longer
  // exists at shutdown.
  if (KIV::TSingleton<DialogManager>::HasInstance()) {
    DialogManager* dialogs = DialogManager::GetInstance();
    dialogs->ForgetResponse(&m_PadResponse);
    dialogs->ForgetResponse(&m_LeaveResponse);
  }
  // Must come before the delete: the options module still holds the listener's address until it is
  // removed.
  StopListeningToVideoOptions();
  delete m_pVideoListener;
  m_pVideoListener = nullptr;
  DestroyBoxSettings();
  delete g_ppInRaceResultsHolder;
  g_ppInRaceResultsHolder = nullptr;
  m_Parameters.Parameters.Free();
}

// The order matters: the results cell has to be filled before PrepareRaceSettings reads it.
void BaseRaceMacroController::Start() {
  m_StartLoading.Subscribe("Race/StartLoading");
  m_EndLoading.Subscribe("Race/EndLoading");
  m_StartUnloading.Subscribe("Race/StartUnloading");
  m_EndUnloading.Subscribe("Race/EndUnloading");
  m_iExitReason = kExitNone;
  SetMenuSetsKept(true, false);
  // The race keeps its own copy of the in-race results pointer the game mode published.
  delete g_ppInRaceResultsHolder;
  // Copies the pointer's value at this moment. If the game mode later puts another object in its
  // slot, this race keeps working on the one it started with.
  g_ppInRaceResultsHolder = new GameData::InRaceResults*(g_ppInRaceResultsSlot != nullptr ? *g_ppInRaceResultsSlot : nullptr);
  m_pSoundProvider = FindModuleOf<ISoundProviderConfig>(this);
  if (OverprintManager* overprint = OverprintManager::GetInstance()) overprint->SetContext(this);
  ListenToVideoOptions();
  // Without an instance in the context both direction flags and the parameter list stay as they
  // were. With one, the restored parameters wait in m_Parameters until SetParameterHandler replays
  // them into a machine.
  if (m_pContext != nullptr && m_pContext->GetInstance() != nullptr) {
    SetRaceDirection(CObjectId("ToRace"));
    RestoreFSMParameters(m_pContext, m_Parameters);
  }
  // The participants' bikes sound with their scripts.
  if (auto* audio = FindModuleOf<IGameAudioModule>(this)) audio->BuildVehicleSoundMap();
  CreateBoxSettings();
  // (The voice-over's race set-up and the skip-time module join here with their modules.)
  AddModule(&m_LeaveBox);
  AddModule(&m_OnlineBox);
  PrepareRaceSettings();
  m_PadDisconnected.Subscribe("Flinx/DisconnectedPadEvent");
  ConfigureRaceInput();
  // Called from Start and not from the constructor, since a virtual call made during construction
  // would not reach the derived class's override.
  PrepareRaceModules();
}

// Leaves the controller ready for destruction: the pointers freed here are set to null, so the
// destructor can run the same steps again without harm.
void BaseRaceMacroController::Stop() {
  // Every device's game map works again in the menus.
  if (CZL_App* app = CZL_App::GetApp()) app->GetInputActionMap().EnableAllActionMaps(true);
  if (auto* audio = FindModuleOf<IGameAudioModule>(this)) audio->ClearVehicleSoundMap();
  m_StartLoading.Leave();
  m_EndLoading.Leave();
  m_StartUnloading.Leave();
  m_EndUnloading.Leave();
  m_PadDisconnected.Leave();
  ObserveRace(nullptr);
  while (RemoveModule(&m_LeaveBox)) {
  }
  while (RemoveModule(&m_OnlineBox)) {
  }
  if (OverprintManager* overprint = OverprintManager::GetInstance()) {
    // Cleared only while it still names this controller; another one may have set itself as the
    // context in the meantime, and its setting must stand.
    if (overprint->GetContext() == this) overprint->SetContext(nullptr);
  }
  StopListeningToVideoOptions();
  DestroyBoxSettings();
  // The free camera module outlives the race, so it has to let go of the race's cameras and return
  // to mode 0 here.
  m_FreeCamera.LoadPhotoModeCameras(nullptr);
  m_FreeCamera.SetMode(0);
  delete g_ppInRaceResultsHolder;
  g_ppInRaceResultsHolder = nullptr;
  // The settings borrow the session's rider configurations: they do not outlast the race.
  ResetRaceSettingsRecord();
  CMacroController::Stop();
}

// The reset comes first, so nothing from an earlier race is left when there is no results record
// or its event has no session. The rider looked up at the end feeds the log and is not stored.
void BaseRaceMacroController::PrepareRaceSettings() {
  ResetRaceSettingsRecord();
  GameData::InRaceResults* record = GetInRaceResultsHolder();
  if (record == nullptr) return;
  CAbsRaceSettings& settings = GetRaceSettingsRecord();
  record->PrepareResultEntries();
  if (!record->FillRaceSettings(settings)) {
    RaceMacroLog().Warning("the game mode's event stands at no session: the race has no settings");
    return;
  }
  RaceMacroLog().Info("the race's settings: track %016llX, %d rider(s), %d player(s) on screen",
                      static_cast<unsigned long long>(settings.Track.ToUInt64()), settings.Partecipant.Count(),
                      settings.SplitScreenPlayers);
  // The player's entry, what the menus chose: the first human's (the field is in grid order, so
  // after a simulated qualifying he need not be first).
  const CVehicleCfg* player = nullptr;
  // Stops at the first human entry and skips null ones. With a grid of simulated, simulated, human
  // it picks index 2.
  for (int i = 0; i < settings.Partecipant.Count() && player == nullptr; ++i) {
    const CVehicleCfg* entry = settings.Partecipant[i];
    if (entry != nullptr && entry->IsHuman()) player = entry;
  }
  // A field without humans falls back to the front of the grid. That entry may itself be null,
  // hence the second check below.
  if (player == nullptr && settings.Partecipant.Count() > 0) player = settings.Partecipant[0];
  if (player != nullptr) {
    RaceMacroLog().Info("the race's category %016llX, its first rider %016llX on bike %016llX",
                        static_cast<unsigned long long>(settings.Category.ToUInt64()),
                        static_cast<unsigned long long>(player->GetDriverId().ToUInt64()),
                        static_cast<unsigned long long>(player->GetVehicle().ToUInt64()));
  }
}

// Unregisters first, so a repeated call cannot add the listener twice. The listener object is
// created once and reused.
void BaseRaceMacroController::ListenToVideoOptions() {
  StopListeningToVideoOptions();
  IOptionsModule* options = FindModuleOf<IOptionsModule>(this);
  if (options == nullptr) return;
  if (m_pVideoListener == nullptr) m_pVideoListener = new InRaceUpdateVideoOptionsHandler();
  options->AddListener(m_pVideoListener);
  m_pListenedOptions = options;
}

// m_pListenedOptions doubles as the registration flag. The stored module is used instead of a new
// search, so the removal goes to the same module that took the listener.
void BaseRaceMacroController::StopListeningToVideoOptions() {
  if (m_pListenedOptions == nullptr) return;
  m_pListenedOptions->RemoveListener(m_pVideoListener);
  m_pListenedOptions = nullptr;
}

// Any earlier settings are destroyed first, so the controller owns at most one module, reachable
// both through the global pointer and through its module list.
void BaseRaceMacroController::CreateBoxSettings() {
  DestroyBoxSettings();
  m_pBoxSettings = new DefaultVehicleBoxSettingsModule();
  DefaultVehicleBoxSettingsModule::SetGlobal(m_pBoxSettings);
  AddModule(m_pBoxSettings);
}

// The module leaves the list and the global pointer before it is deleted, so neither can lead to
// freed memory. The global is cleared only if it is still this module. Setting the member to null
// makes the second call, from the destructor after Stop, do nothing.
void BaseRaceMacroController::DestroyBoxSettings() {
  if (m_pBoxSettings == nullptr) return;
  while (RemoveModule(m_pBoxSettings)) {
  }
  if (DefaultVehicleBoxSettingsModule::GetGlobal() == m_pBoxSettings) DefaultVehicleBoxSettingsModule::SetGlobal(nullptr);
  delete m_pBoxSettings;
  m_pBoxSettings = nullptr;
}

// Participants and race options are optional and are passed on as null when absent; without
// choices, results or the statistics module itself nothing is connected.
void OfflineRaceMacroController::PrepareRaceModules() {
  auto* choices = FindModuleOf<IPlayerChoices>(this);
  auto* results = FindModuleOf<IInRaceResults>(this);
  auto* participants = FindModuleOf<IParticipantsModule>(this);
  auto* raceOptions = FindModuleOf<IRaceOptionsModule>(this);
  auto* stats = FindModuleOf<IGameStatsModule>(this);
  if (choices == nullptr || results == nullptr || stats == nullptr) return;
  stats->SetContext(choices, results, participants, raceOptions);
  RaceMacroLog().Info("the race statistics follow the game mode's choices and results");
}

// Just three reasons have a label of their own. The others share the default: an invite (5)
// returns to the game mode with "FromRace", although it leaves the race with "EXIT_INVITE".
const char* BaseRaceMacroController::ReturnLabelOfReason(KIV::int32 reason) {
  switch (reason) {
    case kExitRetiredFromEvent:
      return "FromRace_RetiredFromEvent";
    case kExitForced:
      return "FromRace_Forced";
    case kExitForcedToMain:
      return "FromRace_ForcedToMain";
    default:
      return "FromRace";
  }
}

bool BaseRaceMacroController::LoadRaceResources(IResources3dCallback* callback) {
  auto* resources = static_cast<IResources3dModule*>(FindModule(IResources3dModule::s_ClassID));
  if (resources == nullptr) return false;
  // The set-up has to be handed over before the asynchronous load starts. BuildRace passes the
  // same settings record again, so it must not be reset between the two steps.
  resources->SetRaceSetup(GetRaceSettingsRecord(), RenderLib::WorldSelection());
  resources->LoadRaceAsync(callback);
  return true;
}

// The text belongs to the database record and is not copied for the caller. The const_cast is
// there because the module search takes a controller that is not const.
const char* BaseRaceMacroController::GetRaceTrackName() const {
  auto* choices = FindModuleOf<IPlayerChoices>(const_cast<BaseRaceMacroController*>(this));
  if (choices == nullptr) return nullptr;
  const DB::Track* track = DB::FindTrack(choices->GetTrackId());
  // The track's own name in the database (its online service name), never a translated text.
  if (track == nullptr || track->m_OnlineServiceName.c_str()[0] == '\0') return nullptr;
  return track->m_OnlineServiceName.c_str();
}

bool BaseRaceMacroController::BuildRace() {
  auto* resources = static_cast<IResources3dModule*>(FindModule(IResources3dModule::s_ClassID));
  if (resources == nullptr) return false;
  resources->BuildRace(GetRaceSettingsRecord(), RenderLib::WorldSelection());
  return true;
}

// Any other identifier leaves both flags false, which makes ReleaseRace unload the race's context
// and the older controller's contexts alike.
void BaseRaceMacroController::SetRaceDirection(const CObjectId& direction) {
  m_bFromRace = false;
  m_bToRace = false;
  if (direction == CObjectId("FromRace")) m_bFromRace = true;
  if (direction == CObjectId("ToRace")) m_bToRace = true;
}

// The stored parameters are replayed first and the computed ones set afterwards, so for the names
// below the fresh value is the last one written. A null handler is still passed on to the base
// class, then nothing more is computed.
void BaseRaceMacroController::SetParameterHandler(IFSMParameterHandler* handler) {
  CMacroController::SetParameterHandler(handler);
  ReplayFSMParameters(m_Parameters, handler);
  if (handler == nullptr) return;
  auto* choices = FindModuleOf<IPlayerChoices>(this);
  auto* raceOptions = FindModuleOf<IRaceOptionsModule>(this);
  // Missing modules give empty identifiers. "IsFirstSession" is then left unset, but
  // "GoToGateSelection" is still set from whatever identifiers there are.
  const CObjectId sequence = choices != nullptr ? choices->GetWeekendSessionSequenceId() : CObjectId();
  const CObjectId sessionSet = raceOptions != nullptr ? raceOptions->GetWeekendSession() : CObjectId();
  const CObjectId session = choices != nullptr ? choices->GetCurrentWeekendSessionId() : CObjectId();
  if (choices != nullptr && raceOptions != nullptr) {
    // Compares the place among the enabled sessions, not in the full weekend: index 0 sets 1, any
    // other result sets 0.
    SetFSMParameter("IsFirstSession", GameData::GetEnabledWeekendSessionIndex(sequence, sessionSet, session) == 0 ? 1 : 0);
  }
  if (auto* voiceOver = FindModuleOf<IVoiceOver>(this)) {
    // The value is inverted: 1 until the voice-over has reached its count, 0 from then on.
    SetFSMParameter("IsBoxVoiceOverUnlocked", voiceOver->HasReachedCount(CObjectId("PitPresentationVoiceOver")) ? 0 : 1);
  }
  SetFSMParameter("GoToGateSelection", GameData::IsGateSelectionRequired(sequence, sessionSet, session) ? 1 : 0);
}

// The fallback covers two cases, no machine attached and no parameter of that name, and the caller
// cannot tell them apart.
bool BaseRaceMacroController::ReadFSMParameter(const char* name, bool absent) const {
  IFSMParameterHandler* handler = GetParameterHandler();
  if (handler == nullptr) return absent;
  const FSMParameter* parameter = handler->GetParameters().Find(name);
  return parameter != nullptr ? parameter->Value : absent;
}

// Example: after OnInviteRequest the reason is 5, so "EXIT_LEAVE_RACE" becomes "EXIT_INVITE". With
// reason 0 the label goes to the base class unchanged.
bool BaseRaceMacroController::HandleMenuLabel(const char* label, FSMText64& out) {
  if (RaceLabelIs(label, "EXIT_LEAVE_RACE")) {
    if (const char* transition = ExitTransitionOfReason(m_iExitReason)) {
      out.Assign(transition);
      // The base class gets the transition in place of the label and may still change out, which
      // is why out is filled beforehand. Its return value is ignored: the label counts as handled
      // either way.
      CMacroController::HandleMenuLabel(transition, out);
      return true;
    }
    return CMacroController::HandleMenuLabel(label, out);
  }
  if (RaceLabelIs(label, "END_RACE_RETIRED")) {
    // Comes first because it also sets the exit reason, so a later "EXIT_LEAVE_RACE" leaves with
    // "RETIRED_FROM_EVENT".
    SetPlayerRetired();
    // Absent parameters count as set.
    const bool lastPlayer = ReadFSMParameter("IsLastPlayer", true);
    const bool othersRetired = ReadFSMParameter("AreAllOthersRetired", true);
    // Nobody is left to ride for: the session ends, the field keeps the times it rode and the final
    // results (and the parc-fermé choice) are taken.
    if (lastPlayer && othersRetired) {
      // Both parameters are set before the session ends and before the label below is sent, so a
      // machine that reacts to either already reads the new values.
      SetFSMParameter("IsLastStage", 1);
      SetFSMParameter("AreAllRetired", 1);
      EndCurrentSession();
    }
    // The flow moves on through this label, so the original one is reported as not handled.
    SendLabel("GoToRetiredFlow");
    return false;
  }
  return CMacroController::HandleMenuLabel(label, out);
}

// Everything goes off before the players' maps go on; the other order would switch them off again.
// At most slots 0 and 1 are enabled, even for a higher player count. Update calls this again to
// give the input back after the pad dialog.
void BaseRaceMacroController::ConfigureRaceInput() {
  CZL_App* app = CZL_App::GetApp();
  if (app == nullptr) return;
  // Only the players' maps steer the race: the first player's, and the second's with two players.
  const bool twoPlayers = GetLocalPlayerCount() > 1;
  KIV::CInputActionMap& maps = app->GetInputActionMap();
  const int count = maps.EnableAllActionMaps(false);
  maps.EnableActionMaps(0, true);
  if (twoPlayers) maps.EnableActionMaps(1, true);
  RaceMacroLog().Info("the race's input: %d game maps, on for %d player(s)", count, twoPlayers ? 2 : 1);
}

// The player choices win over the race controller's count; with neither there, one player is
// assumed, so no second map is enabled and the pad dialog stays closed.
int BaseRaceMacroController::GetLocalPlayerCount() const {
  auto* self = const_cast<BaseRaceMacroController*>(this);
  if (auto* choices = FindModuleOf<IPlayerChoices>(self)) return choices->GetNumPlayers();
  const RaceController* race = RaceController::GetInstance();
  return race != nullptr ? race->GetPlayerCount() : 1;
}

void BaseRaceMacroController::OpenPadDialog() {
  DialogManager* dialogs = DialogManager::GetInstance();
  if (dialogs == nullptr) return;
  // Clears the answer of an earlier showing; otherwise Update would take the old answer for a new
  // one at its next call. OpenLeaveDialog does the same.
  m_PadResponse.Reset();
  m_PadDialog = dialogs->ShowMessageWithResponse(CObjectId("SecondPlayerDisconnection"), &m_PadResponse, nullptr,
                                                 nullptr, nullptr);
}

void BaseRaceMacroController::OpenLeaveDialog() {
  DialogManager* dialogs = DialogManager::GetInstance();
  if (dialogs == nullptr) return;
  m_LeaveResponse.Reset();
  m_LeaveDialog = dialogs->ShowMessageWithResponse(CObjectId("LeaveRaceDialog"), &m_LeaveResponse, nullptr, nullptr,
                                                   nullptr);
}

// Pad index 1 is the second player's. The event is ignored in a one-player race, during loading or
// unloading, and while either dialog is open, so repeated events do not stack dialogs.
void BaseRaceMacroController::OnPadDisconnected(int pad) {
  if (GetLocalPlayerCount() <= 1 || pad != 1) return;
  if (IsPadDialogOpen() || IsLeaveDialogOpen() || m_bLoading || m_bUnloading) return;
  // Nobody steers while the players are asked.
  if (CZL_App* app = CZL_App::GetApp()) app->GetInputActionMap().EnableAllActionMaps(false);
  RaceMacroLog().Info("the second pad went: asking the players");
  OpenPadDialog();
}

// Each dialog's identifier is cleared as soon as its answer is read, so one answer is acted on
// once and not at every update. The two dialogs can alternate: "GO_BACK" opens the leave dialog,
// and "NO" there opens the pad dialog again.
void BaseRaceMacroController::Update(float /*elapsed*/) {
  if (IsPadDialogOpen() && IsAnswered(m_PadResponse)) {
    const CObjectId answer = m_PadResponse.GetResponseId();
    m_PadDialog = DialogRequestId::None();
    if (answer == CObjectId("GO_BACK")) {
      // The second player's profile is dropped here once the player profile module exists.
      OpenLeaveDialog();
    }
    // The maps were switched off when the pad went, and this is the answer that brings them back.
    // After "YES" in the other dialog they stay off until Stop enables them all.
    if (answer == CObjectId("PRESS_START")) ConfigureRaceInput();
  }
  if (IsLeaveDialogOpen() && IsAnswered(m_LeaveResponse)) {
    const CObjectId answer = m_LeaveResponse.GetResponseId();
    m_LeaveDialog = DialogRequestId::None();
    if (answer == CObjectId("YES")) {
      SendLabel("LeaveRaceLabel");
    } else if (answer == CObjectId("NO")) {
      OpenPadDialog();
    }
  }
}

// The reason is stored before the base class acts, so that leaving the race because of this
// request already finds it. OnInviteRequest keeps the same order.
void BaseRaceMacroController::OnProfileChangeRequest() {
  m_iExitReason = kExitProfileChange;
  CMacroController::OnProfileChangeRequest();
}

void BaseRaceMacroController::OnInviteRequest() {
  m_iExitReason = kExitInvite;
  CMacroController::OnInviteRequest();
}

// The race itself is released even without a preload module. On the way to a race "CONTEXT_RACE"
// stays and the older controller's contexts go; on the way back it is the other way round.
void BaseRaceMacroController::ReleaseRace() {
  if (CAbsRace* race = GetCurrentRace()) race->Release();
  IMenuResourcesPreload* preload = FindModuleOf<IMenuResourcesPreload>(this);
  if (preload == nullptr) return;
  // Going on to another race keeps the race's context; coming back from one keeps the menus'.
  if (!m_bToRace) preload->UnloadSets(CObjectId("CONTEXT_RACE"));
  if (m_bFromRace || GetOlder() == nullptr) return;
  KIV::CGrowableArray<CObjectId> contexts;
  GetOlder()->CollectMenuContexts(contexts);
  for (const CObjectId& context : contexts) preload->UnloadSets(context);
}

// The class check makes the static_cast valid; null and controllers of other classes give null.
BaseRaceMacroController* AsRaceMacroController(CMacroController* controller) {
  if (controller == nullptr || !controller->GetClassID().IsA(BaseRaceMacroController::s_ClassID)) return nullptr;
  return static_cast<BaseRaceMacroController*>(controller);
}

CMacroController* AsMacroController(CMacroController* controller) {
  if (controller == nullptr) return nullptr;
  return controller->GetClassID().IsA(CMacroController::s_ClassID) ? controller : nullptr;
}

bool PauseGame(KIV::int32 reason) {
  // Stays true when there is no race, so the caller cannot read true as proof that one exists.
  // With a race, the state is read before SetPause changes it.
  bool wasRunning = true;
  if (CAbsRace* race = GetCurrentRace()) {
    wasRunning = !race->IsPaused();
    race->SetPause(true, static_cast<CAbsRace::PauseType>(reason));
  }
  OverprintManager::GetInstance();
  // Runs on each call, even if the race was already paused. Two pauses therefore withdraw twice
  // and need two calls of ResumeGame(true) to balance.
  EnableOverprintDraw(false);
  // The game sound channels are switched off here once the sound manager has them.
  return wasRunning;
}

void ResetPlayerVehicle() {
  // The cast gives null both for no race and for a race that is not a CRace, so either case does
  // nothing.
  if (auto* race = dynamic_cast<CRace*>(GetCurrentRace())) race->RaiseFirstHumanAIEvent();
}

// Empty vehicle places and vehicles whose component is not a DamageComponent are skipped; without
// a vehicle manager nothing happens.
void ResetAllDamage(CAbsRace& race) {
  CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
  if (vehicles == nullptr) return;
  for (int i = 0; i < vehicles->GetVehicleCount(); ++i) {
    CZL_BaseVehicle* vehicle = vehicles->GetItem(i);
    auto* damage = vehicle != nullptr ? dynamic_cast<DamageComponent*>(vehicle->GetDamageComponent()) : nullptr;
    // With restore, so that a bike that looks damaged is whole again, not only reset in its numbers.
    if (damage != nullptr) damage->ResetDamage(true);
  }
}

// The draw counter moves even without a race. ResumeGame(false) after one PauseGame leaves two
// withdrawals, so the HUD needs two grants to get back to where it was.
void ResumeGame(bool grant) {
  if (CAbsRace* race = GetCurrentRace()) race->SetPause(false, CAbsRace::ePAUSETYPE_NOPAUSE);
  OverprintManager::GetInstance();
  EnableOverprintDraw(grant);
  // The game sound channels come back and the pause camera is popped here once they exist.
}
