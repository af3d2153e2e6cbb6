/*
 * Runs the pages of a race session, from the start lights through the ride, the box, a crash and a
 * restart, and two front-end pages as well. The page controllers mostly follow one pattern: on
 * entry they read their page parameters, the macro controller and its modules, then turn events,
 * player actions or the state of the current race into named actions that move the page flow on.
 * Race, modules, data views and camera access are looked up through helpers that can return null,
 * so a missing one skips its step. Controllers that bind event handlers or nodes in their
 * constructors release them in their destructors. The registration function at the end ties the
 * class ids to their creators.
 */
#include "screens/race/RaceMainControllers.h"

#include <cstdio>
#include <cstring>

#include "db/RaceLookups.h"
#include "gamedata/profile/DynamicPreset.h"
#include "db/records/RaceRecords.h"
#include "db/DBLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "genericlib/text/TextEntry.h"
#include "modules/game/RealEventsModule.h"
#include "screens/common/PageContract.h"
#include "flow/layers/LayerManager.h"
#include "flow/layers/LayerRecord.h"
#include "flow/layers/ViewLayer.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "gamelib/elements/SessionRaceElement.h"
#include "gamelib/elements/states/SemaphoreRaceState.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/raceelements/RaceController.h"
#include "hud/OverprintManager.h"
#include "kiv/core/LogContext.h"
#include "modules/MenuCheatModule.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"
#include "modules/replay/ReplayModules.h"
#include "screens/race/RaceHudCameraAccess.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "widgets/controls/List.h"
#include "widgets/dataview/IModel.h"
#include "widgets/dataview/WrappedProperty.h"

namespace {

// An exact, case-sensitive match of the whole name: "PAUSE" does not match "Pause" or "PAUSE_0".
bool RacePageNameIs(const ViewController::ActionName& name, const char* expected) {
  return std::strcmp(name.c_str(), expected) == 0;
}

// A page parameter that is present and boolean.
bool RacePageBoolParam(const ViewController& page, const char* name, bool& out) {
  // On failure out is left untouched, so callers load it with their default first and may ignore
  // the result. A parameter of another type counts as absent: an integer 1 is not taken as true.
  KIV::GVariant value;
  if (!page.GetParam(name, value) || value.GetType() != KIV::kVariantBool) return false;
  out = value.GetBool();
  return true;
}

// No race counts as not over. A caller that gets true therefore also knows that the pointer is not
// null.
bool RacePageRaceOver(const CAbsRace* race) { return race != nullptr && (race->EndRace || race->EndRaceInBox); }

// The exit reasons that end an online race in error: the session failed, an error, the host alone.
bool RacePageForcedExit(const BaseRaceMacroController* race) {
  // Without a race macro controller there is no exit reason to read, and the ending counts as a
  // regular one.
  if (race == nullptr) return false;
  const KIV::int32 reason = race->GetExitReason();
  return reason == BaseRaceMacroController::kExitSessionError || reason == BaseRaceMacroController::kExitError ||
         reason == BaseRaceMacroController::kExitHostAlone;
}

// The vehicle of the race's first local human.
CZL_BaseVehicle* RacePageFirstLocalVehicle(const CAbsRace* race) {
  // Null when there is no race, when the race has no vehicle manager, or when the manager finds no
  // local vehicle; callers need only the one check.
  CZL_BaseVehicleManager* manager = race != nullptr ? race->GetVehicleManager() : nullptr;
  return manager != nullptr ? manager->FindFirstLocalVehicle() : nullptr;
}

// Finds a module by its interface through the page's macro controller. A page without one gets
// null, the same answer as for a module that is not found, so callers test the result at each use.
template <class Interface>
Interface* RacePageModule(const ViewController& page) {
  CMacroController* macro = page.GetMacroController();
  return macro != nullptr ? FindModuleOf<Interface>(macro) : nullptr;
}

void RacePageEntered(const char* page) { RacePagesLog().Info("%s entered", page); }

// The view is looked up by name again at each call and no pointer is kept between calls, so a view
// that has been replaced or has gone is not reached through an old address.
Widgets::DataView::IModel* RacePageView(const char* name) {
  Layers::LayerManager* layers = Layers::LayerManager::GetInstance();
  return layers != nullptr ? layers->FindSharedDataViewOf(CObjectId(name)) : nullptr;
}

}  // namespace

// The context is built at the first call and then lives until the program ends, so the returned
// reference may be kept. Being local to the function, it is also ready for a caller that runs
// during static initialisation.
const KIV::LogContext& RacePagesLog() {
  static const KIV::LogContext log("/UI/RACE/PAGES");
  return log;
}

// Defines one id function per page class. The id's text is the class name itself, so renaming a
// class changes the id under which the factory knows it. The base class id is passed by address,
// which makes the page classes children of the view controller class.
#define ZEPH_RACE_PAGE_CLASS(Name)                               \
  const ClassID& Name##ClassId() {                               \
    static const ClassID id(#Name, &ViewControllerClassId());    \
    return id;                                                   \
  }
ZEPH_RACE_PAGE_CLASS(GameMainController)
ZEPH_RACE_PAGE_CLASS(StartRaceMainController)
ZEPH_RACE_PAGE_CLASS(SemaphoreMainController)
ZEPH_RACE_PAGE_CLASS(BoxMainController)
ZEPH_RACE_PAGE_CLASS(BoxToGameMainController)
ZEPH_RACE_PAGE_CLASS(GoToBikeMainController)
ZEPH_RACE_PAGE_CLASS(RestartMainController)
ZEPH_RACE_PAGE_CLASS(SkipTimeMainController)
ZEPH_RACE_PAGE_CLASS(WreckMainController)
ZEPH_RACE_PAGE_CLASS(RealEventsMainController)
ZEPH_RACE_PAGE_CLASS(MainMenuMainController)
ZEPH_RACE_PAGE_CLASS(RaceOverprintMainController)
#undef ZEPH_RACE_PAGE_CLASS

// ---- pause requests

RacePauseRequests::RacePauseRequests() {
  // Builds the two ids once, "RACE_REQUEST_PAUSE_0" and "RACE_REQUEST_PAUSE_1", so that handling
  // an event needs only id comparisons. The index is the player's number.
  for (int i = 0; i < 2; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s_%d", "RACE_REQUEST_PAUSE", i);
    m_oRequest[i] = CObjectId(name);
  }
}

// The result tells whether the name was a pause request, not whether the game was paused: a
// request that is refused still returns true. False means that the name is something else. For
// "RACE_REQUEST_PAUSE_1" the loop passes over index 0 and all checks then run for player 1.
bool RacePauseRequests::Handle(ViewController& page, BaseRaceMacroController* race, const char* name) {
  if (name == nullptr) return false;
  const CObjectId id(name);
  for (int i = 0; i < 2; ++i) {
    if (id != m_oRequest[i]) continue;
    // These checks need a running race. Without one they are skipped, and the macro controller and
    // the pause block decide alone.
    if (const CAbsRace* current = GetCurrentRace()) {
      // A player without a participant has nobody to pause for.
      if (i >= current->GetParticipantCount()) return true;
      const CAbsVehicleData* data = current->GetVehicleData(i);
      if (data == nullptr) return true;
      // A rider who has crossed the finish, or a race that has ended, can't be paused any more;
      // the request is swallowed.
      if ((RaceHudVehicleFlags(data->Vehicle) & kRaceHudFinishedBit) != 0 || RacePageRaceOver(current)) return true;
    }
    if (race == nullptr || RaceController::IsPauseBlockedNow()) return true;
    // The page changes only after the pause has been granted. With the order turned round, a
    // refused pause would leave the pause page over a running race.
    if (!PauseGame(1)) return true;
    if (auto* profiles = RacePageModule<IPlayerProfileModule>(page)) profiles->ResetPads(i);
    RacePagesLog().Info("player %d pauses the race, \"GOTO_PAUSE\"", i);
    page.SendAction("GOTO_PAUSE");
    return true;
  }
  return false;
}

// ---- the race page

GameMainController::GameMainController(const ViewControllerCreationArgs& args) : ViewController(args) {
  // Null when the page runs under another kind of macro controller; the handlers test it before
  // use.
  m_pRace = AsRaceMacroController(GetMacroController());
  // All five handlers are bound here, but only three are subscribed: the converted events and the
  // finish wait for the page's entry, since the online parameter decides about the latter.
  m_EnterPitHandler.Bind(this, &GameMainController::OnEnterPit);
  m_WreckHandler.Bind(this, &GameMainController::OnWreck);
  m_TechnicalHandler.Bind(this, &GameMainController::OnTechnicalProblem);
  m_FinishedHandler.Bind(this, &GameMainController::OnFinished);
  m_ConvertedHandler.Bind(this, &GameMainController::OnEventConverted);
  const KIV::Metadata::Class* params = CAbsRace::VehicleEventParams::GetMetadata();
  m_EnterPitHandler.Subscribe("Race/Vehicle/EnterPit", params);
  // The condition in brackets limits the event to Player0, which is why the wreck and breakdown
  // handlers send their action without looking at the parameters. The pit event above has no such
  // filter, and its handler compares the participant itself.
  m_WreckHandler.Subscribe("Race/Vehicle/Wreck[m_ParticipantId=Player0]", params);
  m_TechnicalHandler.Subscribe("Race/Vehicle/TechnicalProblem[m_ParticipantId=Player0]", params);
}

GameMainController::~GameMainController() {
  // The handlers hold a pointer to this page, so they leave their events before its members go.
  m_ConvertedHandler.Leave();
  m_FinishedHandler.Leave();
  m_TechnicalHandler.Leave();
  m_WreckHandler.Leave();
  m_EnterPitHandler.Leave();
  if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(m_pFinishRaceNode, nullptr);
}

void GameMainController::EnterSubControllers() {
  RacePageEntered("GameMainController");
  m_ConvertedHandler.Subscribe("UI/EventConverted");
  // When the parameter is missing the member keeps the value it had.
  RacePageBoolParam(*this, "IsInOnline", m_bInOnline);
  // The finish is listened to online only, so the local player's finish node is never fired from
  // an offline race.
  if (m_bInOnline) m_FinishedHandler.Subscribe("Race/Vehicle/Finished", CAbsRace::VehicleEventParams::GetMetadata());
  ViewController::EnterSubControllers();
}

void GameMainController::OnEnterPit(CAbsRace::VehicleEventParams& params) {
  CZL_BaseVehicle* vehicle = RacePageFirstLocalVehicle(GetCurrentRace());
  // Opponents raise the same event when they pit, so the participant is compared with the first
  // local rider's before the page goes to the box.
  if (vehicle != nullptr && vehicle->GetParticipantObjId() == params.m_ParticipantId) SendAction("GO_TO_BOX");
}

void GameMainController::OnWreck(CAbsRace::VehicleEventParams& params) {
  (void)params;
  SendAction("GO_WRECK_PROBLEM");
}

void GameMainController::OnTechnicalProblem(CAbsRace::VehicleEventParams& params) {
  (void)params;
  SendAction("GO_TECH_PROBLEM");
}

void GameMainController::OnFinished(CAbsRace::VehicleEventParams& params) {
  const CAbsRace* race = GetCurrentRace();
  CZL_BaseVehicleManager* manager = race != nullptr ? race->GetVehicleManager() : nullptr;
  CZL_BaseVehicle* vehicle = manager != nullptr ? manager->GetItem(params.m_iVehicleIndex) : nullptr;
  // The event comes for each rider who finishes; opponents and remote players stop here, as does
  // an index for which the manager has no vehicle.
  if (vehicle == nullptr || !vehicle->IsLocalHuman()) return;
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    // The node is assigned at the finish rather than in the constructor, so it stays unassigned in
    // a race where no local rider finishes. The destructor gives it back.
    if (events->AssignNode(m_pFinishRaceNode, "ONLINE/LocalPlayer/FinishRace") != nullptr) {
      m_pFinishRaceNode->Fire(nullptr, nullptr);
    }
  }
}

// Takes the two events that end the race and hands every other name to the pause requests. The end
// sequence freezes the page first; the finished event then leaves it.
void GameMainController::OnEventConverted(const char* name) {
  if (name == nullptr) return;
  const CObjectId id(name);
  if (id == CObjectId("RACE_END_SEQUENCE")) {
    if (m_pRace != nullptr) {
      RaceHud::IRaceHudCameraAccess* cameras = RaceHud::GetRaceHudCameraAccess();
      // The preview camera is set for player 0 only. A missing race or camera access skips the
      // camera, but the page still freezes.
      if (const CAbsRace* race = GetCurrentRace(); race != nullptr && cameras != nullptr) {
        cameras->SetPendingCamera(*race, 0, "TrackPreview");
      }
    }
    RacePagesLog().Info("GameMainController: the race's end sequence, \"FREEZE\"");
    SendAction("FREEZE");
    return;
  }
  if (id == CObjectId("RACE_FINISHED")) {
    if (m_pRace != nullptr) m_pRace->ResumeGameSound();
    const CAbsRace* race = GetCurrentRace();
    const bool online = race != nullptr && race->IsOnlineRace();
    // The forced exit needs both an online race and one of the error reasons. An offline race
    // always takes "FINISHED", whatever reason the macro controller holds.
    const char* action = online && RacePageForcedExit(m_pRace) ? "FINISHED_FORCEDEXIT" : "FINISHED";
    RacePagesLog().Info("GameMainController: the race is finished, \"%s\"", action);
    SendAction(action);
    return;
  }
  m_Pause.Handle(*this, m_pRace, name);
}

// ---- the start page

void StartRaceMainController::EnterSubControllers() {
  RacePageEntered("StartRaceMainController");
  // The race is started before the action is sent, so the next page finds it already under way.
  // Under another macro controller neither happens and the page sends nothing.
  if (BaseRaceMacroController* race = AsRaceMacroController(GetMacroController())) {
    race->StartRace();
    RacePagesLog().Info("StartRaceMainController: the race starts, \"START_RACE\"");
    SendAction("START_RACE");
  }
  ViewController::EnterSubControllers();
}

// ---- the start lights

SemaphoreMainController::SemaphoreMainController(const ViewControllerCreationArgs& args) : ViewController(args) {
  m_pRace = AsRaceMacroController(GetMacroController());
  // The cast gives null when the race is in a state other than the start lights; the entry then
  // skips the shortcut and waits for events as usual.
  if (const CAbsRace* race = GetCurrentRace()) m_pSemaphore = dynamic_cast<SemaphoreRaceState*>(race->GetCurrentRaceState());
  m_ConvertedHandler.Bind(this, &SemaphoreMainController::OnEventConverted);
}

void SemaphoreMainController::OnEnter() {
  RacePageEntered("SemaphoreMainController");
  // The lights may already have reached the start phase when the page opens. The page then applies
  // the configuration that disables them and moves on at once instead of waiting.
  if (m_pSemaphore != nullptr && m_pSemaphore->IsAtStartPhase()) {
    if (auto* configurator = RacePageModule<IViewConfiguratorModule>(*this)) {
      configurator->ApplyFromDB(CObjectId("DisableSemaphore"));
    }
    SendAction("START_RACE");
  }
  m_ConvertedHandler.Subscribe("UI/EventConverted");
  ViewController::EnterSubControllers();
}

// During the lights only pause requests matter; any other converted event falls through without
// effect.
void SemaphoreMainController::OnEventConverted(const char* name) { m_Pause.Handle(*this, m_pRace, name); }

// ---- the pit box

void BoxMainController::OnEnter() {
  RacePageEntered("BoxMainController");
  m_pRace = AsRaceMacroController(GetMacroController());
  IPlayerChoices* choices = RacePageModule<IPlayerChoices>(*this);
  // Without the player's choices the session is unknown, so the timing flag keeps its earlier
  // value and the view is not written.
  if (choices == nullptr) return;
  const CObjectId session = choices->GetCurrentWeekendSessionId();
  const DB::WeekendSession* record = DB::FindWeekendSession(session);
  const bool raceSession = record != nullptr && record->m_IsARaceSession;
  // A session counts as timed when it is neither a race nor the time attack. One without a
  // database record is not known to be a race, so it is timed too, unless its id is "TimeAttack".
  m_bTimingSession = !raceSession && session != CObjectId("TimeAttack");
  if (Widgets::DataView::IModel* view = RacePageView("TimerBoxDataview")) {
    Widgets::DataView::ModelCommitGuard commit(view);
    view->SetBoolAt("IsTimingSession", m_bTimingSession);
  }
}

void BoxMainController::Update(float frameTime) {
  (void)frameTime;
  const CAbsRace* race = GetCurrentRace();
  // Only a timed session is ended from the box. The race-over test is false for a null race, so
  // the lines below can use the pointer without testing it again.
  if (!m_bTimingSession || !RacePageRaceOver(race)) return;
  if (race->IsOnlineRace() && RacePageForcedExit(m_pRace)) {
    SendAction("FINISHED_FORCEDEXIT");
    return;
  }
  KIV::GVariant zero;
  zero.SetInt(0);
  // The fade is started before the results are requested, so that the page change takes place
  // under it.
  ProcessAction(ActionName("START_FADE"), zero, CObjectId());
  SendAction("GO_TO_RESULTS");
  // The flag also serves as a latch: cleared here, it stops the next frames from starting the fade
  // and asking for the results again while the race still reads as over.
  m_bTimingSession = false;
}

void BoxMainController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  const CAbsRace* race = GetCurrentRace();
  // A pause asked for after the end is dropped, so it can't cut in on the way to the results.
  if (RacePageNameIs(name, "PAUSE") && race != nullptr && !RacePageRaceOver(race)) SendAction("GO_TO_BOXPAUSE");
}

// ---- back from the box

void BoxToGameMainController::EnterSubControllers() {
  RacePageEntered("BoxToGameMainController");
  // The rider leaves the box: what he may rewind starts from here.
  if (RaceController* controller = RaceController::GetInstance()) {
    if (IRewindModule* rewind = controller->GetRewindModule()) rewind->RestartRecording();
  }
  // A box reached without a pause (the crash page resumes the race on its way there) still holds
  // the HUD's grant: a second one would keep the HUD on through the rider's next pause.
  if (GetOverprintDrawCounter() < 1) {
    // With the counter at 0 the box was reached through a pause that took the HUD away, and a full
    // resume gives it back. At 1 or more the HUD is already granted, and only the race itself is
    // released below.
    ResumeGame(true);
  } else if (CAbsRace* race = GetCurrentRace()) {
    race->SetPause(false, CAbsRace::ePAUSETYPE_NOPAUSE);
  }
  SendAction("PROCEED");
  ViewController::EnterSubControllers();
}

// ---- to the bike

void GoToBikeMainController::OnEnter() {
  RacePageEntered("GoToBikeMainController");
  // Without the parameter the member keeps its value. Whether or not the vehicle is reset, the
  // page then continues.
  RacePageBoolParam(*this, "QuickStart", m_bQuickStart);
  if (m_bQuickStart) ResetPlayerVehicle();
  SendAction("CONTINUE");
}

// ---- the restart

void RestartMainController::EnterSubControllers() {
  RacePageEntered("RestartMainController");
  // Riding helps and box setup are applied before the restart, so the race begins with the
  // player's current settings. Only player 0's preset is used. If there is no macro controller all
  // of this is skipped, yet the page still proceeds.
  if (GetMacroController() != nullptr) {
    if (IOptionsModule* options = RacePageModule<IOptionsModule>(*this)) options->ApplyRidingHelpsToVehicle();
    IPlayerChoices* choices = RacePageModule<IPlayerChoices>(*this);
    IVehicleBoxSettingsModule* box = RacePageModule<IVehicleBoxSettingsModule>(*this);
    if (choices != nullptr && box != nullptr) box->ApplySetUp(choices->GetPlayerPreset(0), 0);
    if (BaseRaceMacroController* race = AsRaceMacroController(GetMacroController())) {
      bool quick = false;
      // A quick restart only puts the vehicle back and leaves the race running. A parameter that
      // is present but false goes to the other branch, just like a missing one.
      if (RacePageBoolParam(*this, "QuickRestart", quick) && quick) {
        ResetPlayerVehicle();
      } else {
        bool full = true;
        const bool given = RacePageBoolParam(*this, "FullRestart", full);
        race->PrepareRestart();
        // Preparing always happens here, while starting depends on the parameter: missing or true
        // starts the race at once, and false leaves it prepared but not started.
        if (!given || full) race->StartRace();
        RacePagesLog().Info("RestartMainController: the race starts again, \"PROCEED\"");
      }
    }
  }
  SendAction("PROCEED");
  ViewController::EnterSubControllers();
}

// ---- the time skip

void SkipTimeMainController::OnEnter() {
  RacePageEntered("SkipTimeMainController");
  m_pChoices = RacePageModule<IPlayerChoices>(*this);
  // Skipping is allowed unless the page parameter says otherwise: the default is set first, and a
  // missing parameter leaves it alone.
  m_bSkipEnabled = true;
  RacePageBoolParam(*this, "EnableSkipTime", m_bSkipEnabled);
  if (Widgets::DataView::IModel* view = RacePageView("TimerSessionSessionInfoDataView")) {
    Widgets::DataView::ModelCommitGuard commit(view);
    // The view gets the same flag that the action handler tests, so the prompt shows exactly when
    // the action would be accepted.
    view->SetBoolAt("ShowSkipTime", m_bSkipEnabled);
  }
}

void SkipTimeMainController::HandleAction(const ActionName& name, const KIV::GVariant& argument,
                                          const CObjectId& source) {
  // The base class sees every action first, including the skip itself; the filter below applies
  // only to this page's own work.
  ViewController::HandleAction(name, argument, source);
  if (!RacePageNameIs(name, "SKIP_TIME") || !m_bSkipEnabled || m_pChoices == nullptr) return;
  if (CAbsRace* race = GetCurrentRace()) {
    if (SessionRaceElement* session = race->GetSessionElement()) session->SkipTime(30.0f);
  }
  const DB::WeekendSession* record = DB::FindWeekendSession(m_pChoices->GetCurrentWeekendSessionId());
  // The session's record names the action to send after the skip. A session without a record or
  // without a transition sends nothing, and the page stays. This does not depend on whether a
  // session element was there to be skipped.
  if (record != nullptr && !record->m_SessionInfoTransition.IsEmpty()) SendAction(record->m_SessionInfoTransition.c_str());
}

// ---- the crash or breakdown page

WreckMainController::WreckMainController(const ViewControllerCreationArgs& args) : ViewController(args) {
  m_pRace = AsRaceMacroController(GetMacroController());
  if (RaceController* controller = RaceController::GetInstance()) m_pRewind = controller->GetRewindModule();
  m_pCurrentRace = GetCurrentRace();
  if (m_pCurrentRace != nullptr && m_pCurrentRace->GetSettings() != nullptr) {
    // The number of rewinds the race settings allow, read once when the page is created and
    // compared later with the number used.
    m_iRewindBase = m_pCurrentRace->GetSettings()->NumRewind;
  }
  if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(m_pTechnicalEndNode, "UI/TechnicalProblem/End");
}

WreckMainController::~WreckMainController() {
  if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(m_pTechnicalEndNode, nullptr);
}

bool WreckMainController::CanRewind() const {
  // Once the race is over no rewind is offered, even if some are left.
  if (m_pRewind == nullptr || m_pCurrentRace == nullptr || RacePageRaceOver(m_pCurrentRace)) return false;
  // With 3 rewinds allowed and 2 used, the module has the last word; with 3 used the answer is no
  // without asking it. An allowance of 0 refuses from the start, because 0 used already equals it.
  return m_pRewind->GetRewindsUsed() != m_iRewindBase && m_pRewind->CanRewind();
}

void WreckMainController::EnterSubControllers() {
  RacePageEntered("WreckMainController");
  bool technical = false;
  // The parameter has three outcomes: true means a breakdown, false a crash, and a missing one
  // neither pauses the race nor sends an action.
  if (RacePageBoolParam(*this, "IsTechnicalProblem", technical)) {
    if (m_pRace != nullptr) PauseGame(1);
    if (technical) {
      SendAction("TECH_PROBLEM");
    } else {
      // The rewind question is asked once, on entry; the action chosen here decides which version
      // of the page the player sees.
      SendAction(CanRewind() ? "DAMAGE_PROBLEM_WITH_REWIND" : "DAMAGE_PROBLEM_NO_REWIND");
    }
  }
  ViewController::EnterSubControllers();
}

void WreckMainController::OnExit() {
  // The end event goes out however the page is left, after a crash as well as after a breakdown,
  // and carries no parameters.
  if (m_pTechnicalEndNode != nullptr) m_pTechnicalEndNode->Fire(nullptr, nullptr);
}

void WreckMainController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (RacePageNameIs(name, "CONFIRM_RETIRE")) {
    if (m_pRace != nullptr) {
      // The game is resumed before the player is retired, since this page paused it on entry.
      ResumeGame(true);
      m_pRace->SetPlayerRetired();
    }
    SendAction("RETIRE_CONFIRMED");
  } else if (RacePageNameIs(name, "CONFIRM_RESTART")) {
    if (m_pRace != nullptr) ResumeGame(true);
    SendAction("RESTART_CONFIRMED");
    if (auto* profiles = RacePageModule<IPlayerProfileModule>(*this)) profiles->ResetPads(0);
  } else if (RacePageNameIs(name, "GO_TO_BOX")) {
    // Resuming here gives the HUD back before the box is reached. The page that leads out of the
    // box relies on this when it tests the draw counter.
    if (m_pRace != nullptr) ResumeGame(true);
    SendAction("GO_TO_BOX_CONFIRMED");
  }
}

// ---- real events (front end)

RealEventsMainController::RealEventsMainController(const ViewControllerCreationArgs& args) : ViewController(args) {
  m_ChangedHandler.Bind(this, &RealEventsMainController::OnItemChanged);
  m_SelectedHandler.Bind(this, &RealEventsMainController::OnItemSelected);
  // Subscribed for the page's whole life, so list events may arrive before the entry has filled
  // the rows; the handlers look up their module and view again each time.
  m_ChangedHandler.Subscribe("UI/LIST/ITEM_CHANGED", Widgets::ListEventParam::GetMetadata());
  m_SelectedHandler.Subscribe("UI/LIST/ITEM_SELECTED", Widgets::ListEventParam::GetMetadata());
}

RealEventsMainController::~RealEventsMainController() {
  m_SelectedHandler.Leave();
  m_ChangedHandler.Leave();
}

void RealEventsMainController::OnEnter() {
  RacePageEntered("RealEventsMainController");
  auto* events = RacePageModule<IRealEventsModule>(*this);
  if (events == nullptr) return;
  // A negative count becomes 0. Both fill methods cast the count to unsigned for the resize, where
  // -1 would turn into a huge number of rows.
  const int count = events->GetRealEventCount() > 0 ? events->GetRealEventCount() : 0;
  FillButtons(*events, count);
  FillItems(*events, count);
  // The list's focus starts on the first row.
  events->SelectRealEvent(0);
  RacePagesLog().Info("the real events page lists %d event(s)", count);
}

void RealEventsMainController::FillButtons(IRealEventsModule& events, int count) {
  Widgets::DataView::IModel* view = RacePageView("CommonButtonListDataView");
  Widgets::DataView::IArrayModel* buttons = Screens::FindArrayChild(view, "Buttons");
  if (buttons == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  // One row per event, even if its track can't be found: the row then only lacks its text.
  // Skipping it would shift the later rows away from the event indices that the selection handlers
  // pass on.
  buttons->Resize(static_cast<unsigned>(count));
  for (int i = 0; i < count; ++i) {
    const auto* event = static_cast<const RealEventRecord*>(events.GetRealEvent(i));
    const DB::Track* track = event != nullptr ? DB::FindTrack(event->m_TrackId) : nullptr;
    if (track != nullptr) Screens::SetRowValue(buttons, static_cast<unsigned>(i), "Text", track->m_Name);
  }
}

void RealEventsMainController::FillItems(IRealEventsModule& events, int count) {
  Widgets::DataView::IModel* view = RacePageView("RealEventsContentDV");
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  const unsigned int shown = static_cast<unsigned int>(count);
  // The count is written before the item list is looked up, so the view has it even when there is
  // no "Items" child.
  view->SetValueAt<unsigned int>("EventCount", &shown);
  Widgets::DataView::IArrayModel* items = Screens::FindArrayChild(view, "Items");
  if (items == nullptr) return;
  items->Resize(shown);
  static const CObjectId kTarvex("TARVEX");
  // Indexed by the event's kind, 0 to 2; the range test in the loop below protects this access.
  static const char* const kInfoKeys[3] = {"Beat the Time !", "Beat your opponent !", "Reach the position"};
  static const char* const kTargetNames[3] = {"GoldValue", "SilverValue", "BronzeValue"};
  for (int i = 0; i < count; ++i) {
    const auto* event = static_cast<const RealEventRecord*>(events.GetRealEvent(i));
    // An event that can't be had leaves its row in place, and the later events keep their own
    // indices.
    if (event == nullptr) continue;
    const unsigned row = static_cast<unsigned>(i);
    if (const DB::RealEvent* record = DB::FindRealEvent(event->m_Key)) Screens::SetRowValue(items, row, "EventName", record->m_Name);
    if (const DB::Category* category = DB::FindCategory(event->m_CategoryId)) {
      Screens::SetRowValue(items, row, "CategoryName", category->m_Name);
    }
    if (const DB::Track* track = DB::FindTrack(event->m_TrackId)) Screens::SetRowValue(items, row, "TrackName", track->m_Name);
    if (const DB::IPilot* rider = GameData::FindPilot(event->m_PilotId)) {
      Screens::SetRowValue(items, row, "RiderName", rider->GetCompleteName());
      Screens::SetRowValue(items, row, "RiderNumber", static_cast<int>(rider->GetNumber()));
      Screens::SetRowValue(items, row, "RiderImg", rider->GetPictureImage());
    }
    Screens::SetRowValue(items, row, "IsTarvexRider", event->m_SeriesId == kTarvex);
    // A kind outside 0 to 2 ends the row here: names and rider are already written, while targets
    // and info text are left out.
    if (event->m_iKind < 0 || event->m_iKind > 2) continue;
    for (int target = 0; target < 3; ++target) {
      TextLib::TextEntry text;
      // Kind 2 asks for a finishing position, so its targets are shown as whole numbers with the
      // fraction cut off: 3.0 becomes 3. For kinds 0 and 1 the same value is a time of 3 seconds
      // and goes through the time format.
      if (event->m_iKind == 2) {
        text.SetInt(static_cast<KIV::int32>(event->m_fTargets[target]), 0);
      } else {
        TextLib::TextEntry::SetTimeSeconds(text, event->m_fTargets[target], 2, "TIME_FORMAT", 0);
      }
      Screens::SetRowValue(items, row, kTargetNames[target], text);
    }
    TextLib::TextEntry info;
    info.SetKeyName(kInfoKeys[event->m_iKind], 0);
    Screens::SetRowValue(items, row, "TextInfo", info);
  }
}

void RealEventsMainController::OnItemChanged(Widgets::ListEventParam& params) {
  // Any list can raise this event, so the name picks out this page's own list; an event without a
  // name is ignored.
  if (params.m_szName == nullptr || std::strcmp(params.m_szName, "RealEventButtonList") != 0) return;
  if (auto* events = RacePageModule<IRealEventsModule>(*this)) events->SelectRealEvent(params.m_iItem);
  Widgets::DataView::IModel* view = RacePageView("RealEventsContentDV");
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  const int item = params.m_iItem;
  // The content view follows the focus through this index, which points to the same row in the
  // button list and in the items.
  view->SetValueAt<int>("CurrentIndex", &item);
}

void RealEventsMainController::OnItemSelected(Widgets::ListEventParam& params) {
  if (params.m_szName == nullptr || std::strcmp(params.m_szName, "RealEventButtonList") != 0) return;
  auto* events = RacePageModule<IRealEventsModule>(*this);
  if (events == nullptr) return;
  events->SelectRealEvent(params.m_iItem);
  // The log reads the selection back from the module, so it shows what the module holds rather
  // than what the list sent.
  RacePagesLog().Info("real event %d taken", events->GetSelectedRealEvent());
}

// ---- main menu (front end)

MainMenuMainController::MainMenuMainController(const ViewControllerCreationArgs& args) : ViewController(args) {
  // The cheats are registered for as long as the controller exists, not just while the page is
  // entered; the destructor takes them away again.
  if (auto* cheats = RacePageModule<IMenuCheatModule>(*this)) cheats->RegisterMenuCheats();
}

MainMenuMainController::~MainMenuMainController() {
  if (auto* cheats = RacePageModule<IMenuCheatModule>(*this)) cheats->UnregisterMenuCheats();
}

void MainMenuMainController::OnEnter() {
  RacePageEntered("MainMenuMainController");
  // Each entry to the main menu goes back to one player, whatever an earlier mode had set.
  if (auto* choices = RacePageModule<IPlayerChoices>(*this)) choices->SetNumPlayers(1);
}

void MainMenuMainController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  const char* request = nullptr;
  if (RacePageNameIs(name, "SPLIT_SCREEN")) request = "DisableFocusAction";
  if (RacePageNameIs(name, "SPLIT_SCREEN_CANCEL")) request = "EnableFocusAction";
  // Other actions end here; only the split-screen choice and its cancellation switch the menu's
  // focus action off and on.
  if (request == nullptr) return;
  ActionRequest action = QueryProvider(CObjectId(request), CObjectId("MainMenu"));
  // The query may find no provider for the request, so the answer is tested before it is sent.
  if (action.IsValid()) action.Send();
}

// ---- the race HUD page

RaceOverprintMainController::RaceOverprintMainController(const ViewControllerCreationArgs& args) : ViewController(args) {
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    if (events->AssignNode(m_pGaugeNode, "UI/Overprint/3D/UpdateGauge3D") != nullptr) {
      // The parameter type is set on the node before the first fire, which happens further down in
      // this constructor.
      m_pGaugeNode->SetParams(Gauge3DUpdateParams::GetMetadata());
    }
  }
  RacePageEntered("RaceOverprintMainController");
  const CAbsRace* race = GetCurrentRace();
  RaceHud::IRaceHudCameraAccess* cameras = RaceHud::GetRaceHudCameraAccess();
  if (race == nullptr || cameras == nullptr) return;
  m_iPlayerCount = cameras->GetLocalCameraSetCount(*race);
  for (int i = 0; i < m_iPlayerCount; ++i) {
    // The count covers the local camera sets, but a player whose set is not there gets no entry,
    // so the list can be shorter than the count. The entry therefore stores the player's number
    // instead of relying on its position.
    if (!cameras->HasCameraSet(*race, i)) continue;
    CameraEntry entry;
    entry.player = i;
    m_Cameras.PushBack(entry);
    m_Record.m_oPlayerId = GameData::GetPlayerId(i);
    m_Record.m_bEnableGauge3D = m_bLastInternal;
    // Each player's starting state is announced once, so listeners have a value before the first
    // camera switch.
    Fire();
  }
}

RaceOverprintMainController::~RaceOverprintMainController() {
  if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(m_pGaugeNode, nullptr);
}

void RaceOverprintMainController::Fire() {
  // Sends the shared record as it stands: callers fill in its fields before each call, and a field
  // they leave alone goes out with its previous value.
  if (m_pGaugeNode != nullptr) m_pGaugeNode->Fire(Gauge3DUpdateParams::GetMetadata(), &m_Record);
}

bool RaceOverprintMainController::IsInternal(int player) const {
  for (const CameraEntry& entry : m_Cameras) {
    if (entry.player == player) return entry.internal;
  }
  // A player without a camera entry counts as not using the internal camera.
  return false;
}

void RaceOverprintMainController::SetPlayerView(int player, int layerIndex, const char* viewName) {
  PlayerView view;
  view.layerIndex = layerIndex;
  // A null name is stored as an empty string, so later readers of the entry always have a string
  // to work with.
  view.viewName.Assign(viewName != nullptr ? viewName : "");
  if (PlayerView* existing = m_PlayerViews.Find(player)) {
    *existing = view;
  } else {
    m_PlayerViews.Insert(player, view);
  }
}

void RaceOverprintMainController::Update(float frameTime) {
  (void)frameTime;
  // No local cameras were counted at creation, so there is nothing to watch.
  if (m_iPlayerCount == 0) return;
  const CAbsRace* race = GetCurrentRace();
  RaceHud::IRaceHudCameraAccess* cameras = RaceHud::GetRaceHudCameraAccess();
  if (race == nullptr || cameras == nullptr) return;
  static const CObjectId kInternal("InternalCamera");
  // One player per frame: a second player's switch in the same frame is announced in the next.
  for (CameraEntry& entry : m_Cameras) {
    const bool internal = cameras->IsPendingLeafCamera(*race, entry.player, kInternal);
    // Only a change is announced; a camera that stays where it is costs one query per frame and
    // fires nothing.
    if (internal == entry.internal) continue;
    // The new state is stored only for the player being announced. If players 0 and 1 both switch
    // in frame 10, player 0 is announced then; player 1's entry still holds the old state, differs
    // again in frame 11 and is announced there.
    entry.internal = internal;
    m_bLastInternal = internal;
    const PlayerView* view = m_PlayerViews.Find(entry.player);
    m_Record.m_oPlayerId = GameData::GetPlayerId(entry.player);
    m_Record.m_bEnableGauge3D = internal;
    // A player without a registered view gets a default id, which also replaces the target left in
    // the record by the previous announcement.
    m_Record.m_oTargetViewId = view != nullptr ? CObjectId(view->viewName.c_str()) : CObjectId();
    Fire();
    break;
  }
}

void RaceOverprintMainController::OnLayersPrepared(Layers::LayerTable& incoming) {
  ViewController::OnLayersPrepared(incoming);
  for (const auto& entry : m_PlayerViews) {
    // Only indices 0 to 19 are looked up in the layer table; anything else is passed over, as is
    // an index with no view layer behind it.
    if (entry.value.layerIndex < 0 || entry.value.layerIndex >= 20) continue;
    if (Layers::ViewLayer* layer = incoming.Get(entry.value.layerIndex)) layer->SetPageName(entry.value.viewName.c_str());
  }
}

// ---- camera access

namespace RaceHud {
namespace {
// Null until an access is set, and again after null is set. It is a plain pointer that is never
// deleted here, so whoever sets it must clear it before the object goes.
IRaceHudCameraAccess* g_pRaceHudCameraAccess = nullptr;
}
void SetRaceHudCameraAccess(IRaceHudCameraAccess* access) { g_pRaceHudCameraAccess = access; }
IRaceHudCameraAccess* GetRaceHudCameraAccess() { return g_pRaceHudCameraAccess; }
}  // namespace RaceHud

// ---- registration

#include "screens/race/ReplayBehaviours.h"

void RegisterRacePageControllers(CFSMFactory* factory) {
  if (factory == nullptr) return;
// Pairs the page's creation function with the id of the same class name. Writing both from one
// macro argument keeps them from drifting apart.
#define ZEPH_REGISTER_RACE_PAGE(Name) \
  factory->RegisterViewController(&ViewController::Create<Name>, Name##ClassId().GetId())
  ZEPH_REGISTER_RACE_PAGE(RaceOverprintController);
  ZEPH_REGISTER_RACE_PAGE(GameMainController);
  ZEPH_REGISTER_RACE_PAGE(StartRaceMainController);
  ZEPH_REGISTER_RACE_PAGE(SemaphoreMainController);
  ZEPH_REGISTER_RACE_PAGE(BoxMainController);
  ZEPH_REGISTER_RACE_PAGE(BoxToGameMainController);
  ZEPH_REGISTER_RACE_PAGE(GoToBikeMainController);
  ZEPH_REGISTER_RACE_PAGE(RestartMainController);
  ZEPH_REGISTER_RACE_PAGE(SkipTimeMainController);
  ZEPH_REGISTER_RACE_PAGE(WreckMainController);
  ZEPH_REGISTER_RACE_PAGE(RealEventsMainController);
  ZEPH_REGISTER_RACE_PAGE(MainMenuMainController);
  ZEPH_REGISTER_RACE_PAGE(RaceOverprintMainController);
  ZEPH_REGISTER_RACE_PAGE(HighlightsBehaviour);
  ZEPH_REGISTER_RACE_PAGE(ReplayBehaviour);
  ZEPH_REGISTER_RACE_PAGE(RewindBehaviour);
#undef ZEPH_REGISTER_RACE_PAGE
}
