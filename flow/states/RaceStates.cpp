/*
 * Takes a race from preparation through loading, riding and unloading as menu states that work
 * through the race macro controller and the game mode's modules, then raise the label the script
 * follows. Loading and unloading are step sequences that move at most one step per update, pause
 * while the loading manager's wait flags are up, and learn of finished resource work through
 * callbacks that only set atomics. The states shown during a race observe the race controllers
 * instead and turn their events into labels. The controllers are not owned here, so states that
 * keep the race controller look it up again on entry.
 */
#include "flow/states/RaceStates.h"

#include <cstdio>
#include <cstring>

#include "app/ZL_App.h"
#include "app/director/GDController.h"
#include "career/CareerModuleInterfaces.h"
#include "flow/controllers/LoadingManager.h"
#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "flow/macro/GameModeMacroController.h"
#include "genericlib/events/EventRegistry.h"
#include "flow/states/FlowStateLog.h"
#include "db/CrossLookups.h"
#include "db/ProfileLookups.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/results/EventResult.h"
#include "gamelibs/loading/Resources3dModule.h"
#include "modules/Module.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceStepController.h"
#include "gamelib/raceelements/RaceController.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"
#include "screens/common/CommonHelpers.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/damage/DamageComponent.h"

const ClassID PrepareRaceState::s_ClassID("PrepareRaceState", &DefaultState::s_ClassID);
const ClassID SetupRaceState::s_ClassID("SetupRaceState", &DefaultState::s_ClassID);
const ClassID RaceInitPhase::s_ClassID("RaceInitPhase", &DefaultState::s_ClassID);
const ClassID WaitBeforeRace::s_ClassID("WaitBeforeRace", &TaskPollingState::s_ClassID);
const ClassID StartRaceState::s_ClassID("StartRaceState", &DefaultState::s_ClassID);
const ClassID GameState::s_ClassID("GameState", &DefaultState::s_ClassID);
const ClassID QuickRestartState::s_ClassID("QuickRestartState", &DefaultState::s_ClassID);
const ClassID RestartStageState::s_ClassID("RestartStageState", &DefaultState::s_ClassID);
const ClassID RaceExitPhase::s_ClassID("RaceExitPhase", &TaskPollingState::s_ClassID);
const ClassID OL_PrepareRaceState::s_ClassID("OL_PrepareRaceState", &PrepareRaceState::s_ClassID);
const ClassID CheckChampMathematicallyWonState::s_ClassID("CheckChampMathematicallyWonState", &DefaultState::s_ClassID);
const ClassID CheckBikeDamageState::s_ClassID("CheckBikeDamageState", &DefaultState::s_ClassID);
const ClassID ParcFermeExposeDataState::s_ClassID("ParcFermeExposeDataState", &DefaultState::s_ClassID);
const ClassID OL_GameViewState::s_ClassID("OL_GameViewState", &ViewState::s_ClassID);
const ClassID OL_LayeredGameViewState::s_ClassID("OL_LayeredGameViewState", &LayeredViewState::s_ClassID);
const ClassID LeaveRaceState::s_ClassID("LeaveRaceState", &ProceedState::s_ClassID);
const ClassID FillCustomRiderState::s_ClassID("FillCustomRiderState", &ProceedState::s_ClassID);
const ClassID CalculateXPState::s_ClassID("CalculateXPState", &ProceedState::s_ClassID);
const ClassID VoiceOverConfigState::s_ClassID("VoiceOverConfigState", &ProceedState::s_ClassID);

namespace {

// The declaring, writing and reading code of RaceExitPhase share this name, so the three always
// mean the same slot.
const char* const kRaceExitTaskIdProperty = "RaceExitPhase_TaskID";

// The package's 32-bit slot of that name, or null (no package, no instance, no such property).
void* PackageIntSlot(DynamicMetadataClass* package, const char* name) {
  // The name is checked first, so a package without the property is left before Update is called
  // on it. The address returned lies in the package's instance and is meant to be used at once,
  // not kept.
  if (package == nullptr || package->FindProperty(name) == nullptr) return nullptr;
  const KIV::Metadata::Class* packageClass = package->Update();
  void* instance = package->GetInstance();
  if (packageClass == nullptr || instance == nullptr) return nullptr;
  KIV::MetadataQuery query(name, packageClass);
  KIV::MetadataQueryResult result;
  if (!query.Execute(result, instance) || result.IsEmpty()) return nullptr;
  return result.GetResult(0);
}

IResources3dModule* FindResources(CMacroController* controller) {
  return controller != nullptr ? static_cast<IResources3dModule*>(controller->FindModule(IResources3dModule::s_ClassID))
                               : nullptr;
}

CGDController* Director() {
  CZL_App* app = CZL_App::GetApp();
  return app != nullptr ? app->GetDirector() : nullptr;
}

}  // namespace

// ---- the loading manager's wait flags ---------------------------------------------------------------

void LoadingWaitFlags::Attach() {
  // Leaving first keeps a second Attach from listing the observer twice.
  Detach();
  // Both waits start lowered, so one left over from an earlier entry does not hold up the new one.
  m_bFirst = false;
  m_bSecond = false;
  m_pManager = CZL_LoadingManager::GetInstance();
  if (m_pManager != nullptr) m_pManager->AddObserver(this);
}

void LoadingWaitFlags::Detach() {
  // The null manager marks the detached state: a repeated Detach does nothing, and OnNotify
  // ignores whatever still arrives.
  if (m_pManager == nullptr) return;
  m_pManager->RemoveObserver(this);
  m_pManager = nullptr;
}

void LoadingWaitFlags::OnNotify(IObject* source, int kind, int /*argument*/) {
  if (m_pManager == nullptr || source != static_cast<IObject*>(m_pManager)) return;
  // Kind 1 ends only the first wait and kind 2 only the second; other kinds change nothing.
  if (kind == 1) m_bFirst = false;
  if (kind == 2) m_bSecond = false;
}

// ---- preparation and start -------------------------------------------------------------------------

void PrepareRaceState::PrepareRace() {
  // Without a race controller the preparation is skipped, but the director's phase is still set
  // below.
  if (BaseRaceMacroController* race = AsRaceMacroController(GetMacroController())) race->PrepareRace();
  // The race exit phase sets the phase back to 0.
  if (CGDController* director = Director()) director->SetRacePhase(CGDController::kRacePhaseRunning);
}

void PrepareRaceState::OnEnterHook() {
  PrepareRace();
  RaiseLabel("PROCEED");
}

void OL_PrepareRaceState::OnEnterHook() {
  PrepareRace();
  // The online flow starts the race in the same entry, after the preparation; offline,
  // StartRaceState makes this call later.
  if (BaseRaceMacroController* race = AsRaceMacroController(GetMacroController())) race->StartRace();
  RaiseLabel("PROCEED");
}

// ---- the custom rider --------------------------------------------------------------------------------

void FillCustomRiderState::OnEnterHook() {
  CMacroController* controller = GetMacroController();
  IResources3dModule* resources = FindResources(controller);
  IModule* found = controller != nullptr ? controller->FindModule(IMyZEProfile::s_ClassID) : nullptr;
  // The lookup gives a plain IModule, so the class is checked before the cast; another class
  // counts as no profile.
  IMyZEProfile* profile = found != nullptr && found->GetClassID().IsA(IMyZEProfile::s_ClassID)
                              ? static_cast<IMyZEProfile*>(found)
                              : nullptr;
  if (resources != nullptr && profile != nullptr) {
    MenuSelectionData& riders = resources->GetMenuRiders();
    // The custom rider takes entry 0. An empty list first gets a default record, while a filled
    // one has its first record overwritten and the others left alone. The test that follows covers
    // a list that is still empty after the push.
    if (riders.RiderData.IsEmpty()) riders.RiderData.PushBack(OfficialPilotMetadata());
    if (!riders.RiderData.IsEmpty()) {
      OfficialPilotMetadata& rider = riders.RiderData[0];
      rider.IsCustom = true;
      // IsCustomRiderLeadingCareer compares against this same id, so the two spellings must stay
      // equal.
      rider.RiderId = CObjectId("CUSTOM_PILOT");
      // The profile's team and vehicle are translated through the database into the game entity
      // ids the rider record holds.
      rider.TeamId = DB::GetTeamGameEntity(profile->GetRiderTeam());
      rider.BikeId = DB::GetVehicleGameEntity(profile->GetRiderVehicle());
      // Opaque white is the starting value, and it stays wherever the lookup writes nothing.
      KIV::uint8 colour[4] = {255, 255, 255, 255};
      DB::GetColorBytes(colour, profile->GetRiderColor());
      // One profile colour serves the number, the parts and the rim lines alike.
      for (KIV::GColor* field : {&rider.NumberColor, &rider.PartsColor, &rider.RimsLineColor}) {
        field->SetBytes(colour[0], colour[1], colour[2], colour[3]);
      }
      rider.Number = profile->GetRiderNumber();
      // The name the race shows: the nickname, or the rider's name without one.
      const char16_t* name = profile->GetRiderNickname();
      if (name == nullptr || name[0] == u'\0') name = profile->GetRiderName();
      // With neither a nickname nor a name the record gets an empty string rather than a null
      // pointer.
      rider.Nickname.Assign(name != nullptr ? name : u"");
      rider.Font = profile->GetRiderFont();
      rider.HelmetId = profile->GetRiderHelmet();
    }
  }
  // Comes last because the base may raise "PROCEED" during this call, and the rider must be filled
  // in by then.
  ProceedState::OnEnterHook();
}

// ---- the experience ----------------------------------------------------------------------------------

void CalculateXPState::OnEnterHook() {
  CMacroController* controller = GetMacroController();
  IModule* found = controller != nullptr ? controller->FindModule(IMyZEProfile::s_ClassID) : nullptr;
  IMyZEProfile* profile = found != nullptr && found->GetClassID().IsA(IMyZEProfile::s_ClassID)
                              ? static_cast<IMyZEProfile*>(found)
                              : nullptr;
  if (profile != nullptr) {
    // Collecting and awarding happen only while the session's award is open, so entering again
    // after it has closed adds no second award. Each part has its own switch, and the statistics
    // are collected before the experience is awarded.
    if (profile->IsSessionAwardOpen()) {
      if (m_bRetrieveData) profile->CollectSessionStats(m_oContext, controller);
      if (m_bCalculateXP) profile->AwardExperience(m_oContext);
    } else if (m_bRetrieveData || m_bCalculateXP) {
      FlowStateLog().Info("%s: the session's experience was already awarded", GetName());
    }
    // Independent of the award: the unlockables are brought up to date even when the session's
    // experience was already given.
    if (m_bUnlock) profile->UpdateUnlockables();
  }
  ProceedState::OnEnterHook();
}

// ---- the championship check ----------------------------------------------------------------------

namespace {

bool IsCustomRiderLeadingCareer(CMacroController* controller) {
  auto* queries = FindModuleOf<ICareerDynamicQueriesModule>(controller);
  auto* season = FindModuleOf<ICareerSeasonInfoModule>(controller);
  // Without either module the answer is no, and the championship event is then not fired.
  if (queries == nullptr || season == nullptr) return false;
  return queries->GetChampionshipRiderAt(season->GetCurrentCategoryId(), 0, -1) == CObjectId("CUSTOM_PILOT");
}

}  // namespace

void CheckChampMathematicallyWonState::OnEnterHook() {
  // With no label handler the result could lead nowhere, so neither the check nor the event runs.
  if (GetLabelHandler() == nullptr) return;
  CMacroController* controller = GetMacroController();
  // Stays 0 under a controller that is not a GameModeMacroController, which ends in
  // "CHAMP_NOT_WON".
  int outcome = 0;
  if (controller != nullptr && controller->GetClassID().IsA(GameModeMacroController::s_ClassID)) {
    outcome = static_cast<GameModeMacroController*>(controller)->CheckChampionshipWon();
  }
  if (outcome == 1) {
    RaiseLabel("CHAMP_WON");
    // The event belongs to outcome 1 alone: a title reported as already won (outcome 2) does not
    // fire it again, and neither does one led by another rider.
    if (IsCustomRiderLeadingCareer(controller)) {
      if (EventRegistry* registry = EventRegistry::GetInstance()) {
        // The acquired node has to be released after firing; a null node means there is nothing to
        // fire or release.
        if (EventRegistry::EventNode* node = registry->AcquireNode(kChampWonEvent, 0, false)) {
          node->Fire(nullptr, nullptr);
          registry->ReleaseNode(node);
        }
      }
    }
  } else if (outcome == 2) {
    RaiseLabel("CHAMP_ALREADY_WON");
  } else {
    RaiseLabel("CHAMP_NOT_WON");
  }
}

namespace {

// From the replay's results the race may still be replaying: the bikes as they came in, not as the
// replay showed them last.
void LeaveRaceReplay() {
  if (RaceController* controller = RaceController::GetInstance()) {
    // The cast gives null for any other step controller, so calling this outside a replay does
    // nothing.
    if (auto* vcr = dynamic_cast<VCRStepController*>(controller->GetStepController())) vcr->LeaveReplay();
  }
}

}  // namespace

void CheckBikeDamageState::OnEnterHook() {
  LeaveRaceReplay();
  CAbsRace* race = GetCurrentRace();
  // Each lookup passes a null on to the next, so a missing race, vehicle or damage component ends
  // as "nothing to repair" and "PROCEED".
  CZL_BaseVehicleManager* vehicles = race != nullptr ? race->GetVehicleManager() : nullptr;
  CZL_BaseVehicle* bike = vehicles != nullptr ? vehicles->FindFirstLocalVehicle() : nullptr;
  const DamageComponent* damage = bike != nullptr ? dynamic_cast<const DamageComponent*>(bike->GetDamageComponent()) : nullptr;
  const bool damaged = damage != nullptr && damage->IsDamaged(0.0f);
  FlowStateLog().Info("%s: the player's bike %s", GetName(), damaged ? "needs a repair" : "has nothing to repair");
  RaiseLabel(damaged ? "BIKE_REPAIR" : "PROCEED");
}

void ParcFermeExposeDataState::OnEnterHook() {
  CMacroController* controller = GetMacroController();
  // The two modes are halves of one exchange: the first stores the bike damage, the second
  // restores it and names the podium. Any other mode only raises "PROCEED".
  auto* damage = controller != nullptr ? FindModuleOf<IBikeDamageModule>(controller) : nullptr;
  if (controller == nullptr) {
    // Nothing to read or write without the game mode's modules.
  } else if (m_Mode == CObjectId("ChacheBikeDirt")) {
    LeaveRaceReplay();
    if (damage != nullptr) {
      // The clear comes before the store; the other way round it would act on what had just been
      // stored.
      damage->ClearDamage();
      damage->StoreDamage();
    }
    FlowStateLog().Info("%s: the bike damage of the first three places is kept%s", GetName(),
                        damage != nullptr ? "" : " (no bike damage module)");
  } else if (m_Mode == CObjectId("PrepareCutScene")) {
    // Done before and apart from the podium, so the damage comes back even when there are no
    // usable results.
    if (damage != nullptr) damage->RestoreDamage();
    int named = 0;
    auto* results = FindModuleOf<IResultsModule>(controller);
    GameData::EventResult standings;
    standings.InitForWeekend(32);
    // The podium needs at least three used results: with two it is left as it was and the log
    // reports 0 riders named.
    if (results != nullptr && results->GetEventResult(GameData::ContainerClass::WeekendContainer, &standings) &&
        standings.GetUsedCount() > 2) {
      auto* resources = FindModuleOf<IResources3dModule>(controller);
      auto* participants = FindModuleOf<IParticipantsModule>(controller);
      if (resources != nullptr && participants != nullptr) {
        ParcFermeData& podium = resources->GetParcFerme();
        podium.Resize(3);
        // The second bound guards the access should the list hold fewer than three entries after
        // the resize.
        for (int i = 0; i < 3 && i < podium.BikeAndRiderDatas.Count(); ++i) {
          const GameData::ItemResults* item = standings.GetItem(i);
          // A place without a result is skipped: its entry keeps what it had, the later places are
          // still filled, and the logged count leaves it out.
          if (item == nullptr) continue;
          podium.BikeAndRiderDatas[i].ParticipantIdHash = item->GetParticipant().GetId();
          ++named;
        }
      }
    }
    FlowStateLog().Info("%s: the kept bike damage is back%s, %d podium rider(s) named", GetName(),
                        damage != nullptr ? "" : " (no bike damage module)", named);
  }
  RaiseLabel("PROCEED");
}

void SetupRaceState::OnEnterHook() {
  // The 2D movie manager's anti-aliasing switch takes "Enable2DAntialias" here once the movie player
  // has it.
  RaiseLabel("PROCEED");
}

void StartRaceState::OnEnterHook() {
  // The race is started before the label, so the state that follows finds it started.
  if (BaseRaceMacroController* race = AsRaceMacroController(GetMacroController())) race->StartRace();
  RaiseLabel("START_RACE");
}

void QuickRestartState::OnEnterHook() { ResetPlayerVehicle(); }

void QuickRestartState::OnUpdateHook() {
  // Entry only resets the vehicle; the way out waits for an update in which the state is active.
  if (m_bActive) RaiseLabel("PROCEED");
}

void RestartStageState::OnEnterHook() {
  if (BaseRaceMacroController* race = AsRaceMacroController(GetMacroController())) {
    // The stage is reset before the race starts again, so the start works on the reset stage.
    race->ResetStage();
    race->StartRace();
  }
  RaiseLabel("PROCEED");
}

// ---- loading -----------------------------------------------------------------------------------------

void RaceInitPhase::OnEnterHook() {
  m_Waits.Attach();
  m_pRace = AsRaceMacroController(GetMacroController());
  // The sequence may begin past step 0 when m_iStartPhase says so. Step, loaded flag and failure
  // are atomics because OnResourcesDone writes them as well as the update.
  m_iStep.store(m_iStartPhase);
  m_iCountdown = 0;
  m_bPosted = false;
  m_bLoaded.store(false);
  m_iFailure.store(0);
}

void RaceInitPhase::OnExitHook() { m_Waits.Detach(); }

void RaceInitPhase::OnResourcesDone(int status) {
  if (status != 0) {
    // Without a way out the machine would wait here for ever: the next update leaves the steps.
    m_iFailure.store(status);
    return;
  }
  // Decides where the race is built. With m_bWaitVideo the step stays at 3 and the update leaves
  // from there with "INIT_PHASE_1"; otherwise step 4 goes on to build and finalise the race within
  // this state.
  if (m_bWaitVideo) {
    m_bLoaded.store(true);
  } else {
    m_iStep.store(4);
  }
}

void RaceInitPhase::OnUpdateHook() {
  // Nothing moves while a loading wait is up, not even the countdown or the report of a failure.
  if (!m_bActive || m_Waits.IsWaiting()) return;
  // There is nothing to load without a race controller, so the state leaves as if loading were
  // done.
  if (m_pRace == nullptr) {
    RaiseLabel("INIT_PHASE_1");
    return;
  }
  // The 2 set by step 0 costs two whole updates: one counts to 1, the next to 0, and step 1 runs
  // in the third.
  if (m_iCountdown > 0) {
    --m_iCountdown;
    return;
  }
  // A failure overrides whatever step is current. Moving to kStepFailed makes the second test
  // false from then on, so "LOAD_FAILED" is raised once.
  if (const KIV::int32 failure = m_iFailure.load(); failure != 0 && m_iStep.load() != kStepFailed) {
    FlowStateLog().Error("RaceInitPhase: the race could not be loaded (result %d)", static_cast<int>(failure));
    m_iStep.store(kStepFailed);
    RaiseLabel("LOAD_FAILED");
    return;
  }
  IResources3dModule* resources = FindResources(m_pRace);
  switch (m_iStep.load()) {
    case 0: {
      const char* track = m_pRace->GetRaceTrackName();
      FlowStateLog().Info("Loading Track: %s", track != nullptr ? track : "[NULL]");
      m_pRace->StartRaceLoading();
      m_iCountdown = 2;
      m_iStep.store(1);
      break;
    }
    case 1:
      m_pRace->RaceLoadingStepOne();
      m_iStep.store(2);
      break;
    case 2:
      m_pRace->RaceLoadingStepTwo();
      m_iStep.store(3);
      break;
    case 3:
      // Step 3 runs at every update until the load ends, and m_bPosted keeps the request to a
      // single one.
      if (!m_bPosted) {
        m_bPosted = true;
        // A false return means no callback will come, so success is reported by hand. With
        // m_bWaitVideo that sets m_bLoaded, and the line below raises the label in this same
        // update; without it the step is already 4.
        if (!m_pRace->LoadRaceResources(this)) OnResourcesDone(0);  // nothing to load
      }
      if (m_bLoaded.load()) RaiseLabel("INIT_PHASE_1");
      break;
    case 4:
      m_pRace->BuildRace();
      m_iStep.store(5);
      break;
    case 5:
      // The step repeats until the race is ready. Without a resources module there is nothing to
      // wait for and the sequence goes on.
      if (resources == nullptr || resources->IsRaceReady()) {
        const char* error = resources != nullptr ? resources->GetRaceLoadError() : nullptr;
        if (error == nullptr) {
          m_iStep.store(6);
          break;
        }
        // A race nobody can ride on: the load is given up, and the game ends saying why (every
        // race of that track would end the same way).
        FlowStateLog().Error("RaceInitPhase: the race cannot be ridden: %s", error);
        std::fprintf(stderr, "zeph: the race cannot be ridden: %s; the game ends\n", error);
        if (CZL_App* app = CZL_App::GetApp()) app->RequestExit(1);
        // Picked up by the failure check of the next update, which stops the steps and raises
        // "LOAD_FAILED".
        m_iFailure.store(1);
      }
      break;
    case 6:
      m_pRace->FinaliseRace();
      m_iStep.store(7);
      break;
    case 7:
      // The step does not advance, so the label is raised at each further update until the machine
      // leaves the state.
      RaiseLabel("INIT_PHASE_1");
      break;
    default:
      break;
  }
}

void WaitBeforeRace::OnEnter() {
  TaskPollingState::OnEnter();
  m_pRace = AsRaceMacroController(GetMacroController());
}

void WaitBeforeRace::ReadPackageValues(DynamicMetadataClass* package) {
  // Cleared first, so every early return below means there is no task to wait for, and the next
  // active update goes straight to "START_RACE".
  m_bHasTaskId = false;
  if (package == nullptr) return;
  const KIV::Metadata::Class* packageClass = package->Update();
  void* instance = package->GetInstance();
  if (packageClass == nullptr || instance == nullptr) return;
  KIV::MetadataQuery query("TaskID_Meta", packageClass);
  KIV::MetadataQueryResult result;
  if (!query.Execute(result, instance) || result.IsEmpty()) return;
  if (const auto* value = static_cast<const KIV::uint32*>(result.GetResult(0))) {
    SetTaskId(*value);
    m_bHasTaskId = true;
  }
}

void WaitBeforeRace::Update() {
  // The task is polled only when the package supplied an id; the order of the two tests keeps an
  // unset id from being polled.
  if (m_bActive && (!m_bHasTaskId || PollOwnerTask())) {
    OnTaskComplete();
    RaiseLabel("START_RACE");
  }
  // Calls SavedState's update directly, past TaskPollingState's, since the polling was done above.
  SavedState::Update();
}

// ---- the end of a race -----------------------------------------------------------------------------

GameState::GameState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
    : DefaultState(labelHandler, name, controller) {
  // Observing begins with construction, so the race macro controller's events are heard outside an
  // entry too.
  TakeRaceController();
}

// The race controller may be gone before its menu machine's states: IObject's destructor leaves
// whatever lists the state still observes.
GameState::~GameState() = default;

void GameState::TakeRaceController() {
  BaseRaceMacroController* race = AsRaceMacroController(GetMacroController());
  // An unchanged controller is left alone, which keeps the state from being listed twice. With a
  // new one the old list is left before the new is joined.
  if (race == m_pRace) return;
  if (m_pRace != nullptr) m_pRace->RemoveObserver(this);
  m_pRace = race;
  if (m_pRace != nullptr) m_pRace->AddObserver(this);
}

void GameState::SetEndSceneLengthMillis(int milliseconds) {
  // Negative lengths count as 0. The value is widened before the multiplication: 3000000 ms become
  // 3000000000, which does not fit in 32 bits.
  m_iEndSceneLengthMicros = static_cast<KIV::int64>(milliseconds < 0 ? 0 : milliseconds) * 1000;
}

void GameState::OnEnterHook() {
  TakeRaceController();
  // An end scene left running at the last exit must not finish this entry.
  m_bEndSceneRunning = false;
  // Unlike the race macro controller, this one is observed only between entry and exit, so pause
  // requests reach the state only while it is entered.
  if (RaceController* controller = RaceController::GetInstance()) controller->AddObserver(this);
}

void GameState::OnExitHook() {
  // Asks for the instance again instead of keeping a pointer, so a controller that has gone in the
  // meantime is not touched.
  if (RaceController* controller = RaceController::GetInstance()) controller->RemoveObserver(this);
}

void GameState::OnNotify(IObject* source, int kind, int /*argument*/) {
  // Two objects are observed, and the source tells them apart before the kind is read.
  if (m_pRace != nullptr && source == static_cast<IObject*>(m_pRace)) {
    if (kind == kEventEndSceneStart) {
      m_bEndSceneRunning = true;
      // Only the start is noted here; the update measures the length and raises "FINISHED".
      m_iEndSceneStart = GetTimeMicroseconds();
    } else if (kind == kEventFreeze) {
      // A player with a valid time gets the end scene camera, one without gets the retire camera.
      m_pRace->SwitchToEndCamera(m_pRace->HasPlayerValidTime() ? m_szEndSceneCamera.c_str() : m_szRetireCamera.c_str());
      RaiseLabel("FREEZE");
    }
    return;
  }
  if (kind == kEventPauseRequest && source == static_cast<IObject*>(RaceController::GetInstance())) {
    // A pause the script leads nowhere would leave the race frozen with no way back: only pause
    // when the state has a "GOTO_PAUSE" transition. (The player's vehicle and the race may refuse
    // the pause here once they tell it.)
    if (!LeadsTo("GOTO_PAUSE")) {
      FlowStateLog().Warning("GameState %s: no \"GOTO_PAUSE\" transition, the pause request is ignored", GetName());
      return;
    }
    // The label depends on the pause taking effect; if PauseGame returns false the state stays
    // where it is.
    if (PauseGame(1)) RaiseLabel("GOTO_PAUSE");
  }
}

bool GameState::LeadsTo(const char* label) const {
  const KIV::CGrowableArray<TransitionRecord>& transitions = GetTransitions();
  for (int i = 0; i < transitions.Count(); ++i) {
    // The label must match exactly, and a transition with an empty target does not count as
    // leading anywhere.
    if (std::strcmp(transitions[i].label.c_str(), label) == 0 && transitions[i].target.c_str()[0] != '\0') return true;
  }
  return false;
}

void GameState::OnUpdateHook() {
  if (!m_bEndSceneRunning) return;
  // Scales the clock difference to microseconds. Multiplying before dividing keeps the fraction:
  // at a frequency of 10000000, a difference of 25000005 gives 2500000, and at 1000000 the
  // difference is unchanged. m_iFrequency must not be 0.
  const KIV::int64 elapsed = (GetTimeMicroseconds() - m_iEndSceneStart) * 1000000 / m_iFrequency;
  if (elapsed < m_iEndSceneLengthMicros) return;
  // Lowered before the label is raised, so one end scene gives one "FINISHED".
  m_bEndSceneRunning = false;
  if (m_pRace != nullptr) m_pRace->ResumeGameSound();
  FlowStateLog().Info("GameState %s: the end scene is over, \"FINISHED\"", GetName());
  RaiseLabel("FINISHED");
}

// ---- unloading ---------------------------------------------------------------------------------------

void RaceExitPhase::OnEnter() {
  TaskPollingState::OnEnter();
  m_Waits.Attach();
  m_pRace = AsRaceMacroController(GetMacroController());
  m_iStep = 0;
  m_iCountdown = 0;
}

void RaceExitPhase::OnExit() {
  TaskPollingState::OnExit();
  m_Waits.Detach();
}

void RaceExitPhase::DeclarePackageValues(void* /*value*/, DynamicMetadataClass* package) {
  if (package == nullptr) return;
  // A second declaration would grow the class past a record that is already allocated.
  if (package->FindProperty(kRaceExitTaskIdProperty) != nullptr) return;
  KIV::Metadata::Property property(kRaceExitTaskIdProperty, KIV::Metadata::kXmlInt);
  property.SetTypeHandler(KIV::Metadata::MetadataTypeHandler<KIV::GInt>::Instance());
  // A result of 0 means the property was not taken; WritePackageValues then finds no slot and only
  // warns.
  if (package->AddProperty(property) == 0) {
    FlowStateLog().Error("RaceExitPhase: %s could not take \"%s\"", package->GetName(), kRaceExitTaskIdProperty);
  }
}

void RaceExitPhase::WritePackageValues(void* /*value*/, DynamicMetadataClass* package) {
  void* slot = PackageIntSlot(package, kRaceExitTaskIdProperty);
  if (slot == nullptr) {
    if (package != nullptr) {
      FlowStateLog().Warning("RaceExitPhase: %s has no \"%s\" to write", package->GetName(), kRaceExitTaskIdProperty);
    }
    return;
  }
  // The unsigned id travels through a signed 32-bit property. The casts here and in
  // ReadPackageValues undo each other, so ids above 2147483647 come back unchanged. The slot is an
  // untyped address, hence the memcpy.
  const KIV::int32 id = static_cast<KIV::int32>(GetTaskId());
  std::memcpy(slot, &id, sizeof id);
}

void RaceExitPhase::ReadPackageValues(DynamicMetadataClass* package) {
  // This state's own property comes first; a package without it is left to the reading of
  // TaskPollingState.
  if (void* slot = PackageIntSlot(package, kRaceExitTaskIdProperty)) {
    KIV::int32 id = 0;
    std::memcpy(&id, slot, sizeof id);
    SetTaskId(static_cast<KIV::uint32>(id));
    return;
  }
  TaskPollingState::ReadPackageValues(package);
}

// The status is ignored, so an unload that ended with an error does not hold up the exit. Step 6
// reads the flag.
void RaceExitPhase::OnResourcesDone(int /*status*/) { m_bUnloaded.store(true); }

void RaceExitPhase::Update() {
  // The steps stand still while a loading wait is up, but the base state keeps being updated.
  if (m_Waits.IsWaiting()) {
    SavedState::Update();
    return;
  }
  // With no race controller there is nothing to unload.
  if (m_bActive && m_pRace == nullptr) {
    RaiseLabel("PROCEED");
    SavedState::Update();
    return;
  }
  if (m_iCountdown > 0) {
    --m_iCountdown;
    return;
  }
  // An active state has a race controller here, because the null case returned above; an inactive
  // one needs no module, as its steps are skipped.
  IResources3dModule* resources = m_bActive ? FindResources(m_pRace) : nullptr;
  if (m_bActive) {
    switch (m_iStep) {
      case 1:
        // The race is paused before the director lets go of it, and both happen before any
        // resource is released.
        if (CAbsRace* race = GetCurrentRace()) race->SetPause(true, CAbsRace::ePAUSETYPE_ALL);
        // The director stops updating the race controller: the race is about to be torn down.
        if (CGDController* director = Director()) director->SetRacePhase(0);
        // The race's world stops rendering here once the world rendering is part of the race.
        m_iStep = 2;
        break;
      case 2:
        // Waits for the race world's pending work once the world is there.
        m_iStep = 3;
        break;
      case 3:
        m_pRace->RaceExitStep();
        m_iStep = 4;
        break;
      case 4:
        // Unloading waits until the resources module is idle, so it does not cut into work still
        // under way.
        if (resources == nullptr || resources->IsIdle()) m_iStep = 5;
        break;
      case 5:
        // Lowered before the request: the callback may come at once, and clearing the flag
        // afterwards would wipe out its answer.
        m_bUnloaded.store(false);
        if (resources != nullptr && resources->HasRaceResources()) resources->UnloadRaceAsync(this);
        m_iStep = 6;
        break;
      case 6:
        // Any of three things ends the wait: no module, no race resources left (also when step 5
        // had none to unload), or the callback has arrived.
        if (resources == nullptr || !resources->HasRaceResources() || m_bUnloaded.load()) m_iStep = 7;
        break;
      case 7:
        // From here the steps repeat the three loading calls of RaceInitPhase in the same order,
        // with the same pause of two updates after the first.
        m_pRace->StartRaceLoading();
        m_iCountdown = 2;
        m_iStep = 8;
        break;
      case 8:
        m_pRace->RaceLoadingStepOne();
        m_iStep = 9;
        break;
      case 9:
        m_pRace->RaceLoadingStepTwo();
        m_iStep = 10;
        break;
      case 10:
        // The step stays at 10, so the label is raised again at each active update until the
        // machine leaves.
        RaiseLabel("PROCEED");
        break;
      default:
        ++m_iStep;  // a step outside the sequence (0 at the entry) only advances
        break;
    }
  }
  SavedState::Update();
}

// ---- the pages of an online race's end ----------------------------------------------------------------

namespace {

// Either of the current race's two end flags.
bool RaceStatesRaceHasEnded() {
  const CAbsRace* race = GetCurrentRace();
  // No current race counts as not ended, so the page then waits for the event.
  return race != nullptr && (race->EndRace || race->EndRaceInBox);
}

}  // namespace

OL_GameViewState::OL_GameViewState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
    : ViewState(labelHandler, name, controller), m_pRace(AsRaceMacroController(controller)) {}

// The race controller may be gone first: IObject's destructor leaves the lists the state observes.
OL_GameViewState::~OL_GameViewState() = default;

void OL_GameViewState::OnEnter() {
  ViewState::OnEnter();
  m_pRace = AsRaceMacroController(GetMacroController());
  // A race that ended before this page came up has already sent its event to others, so the flags
  // are checked on entry as well.
  if (RaceStatesRaceHasEnded()) {
    if (m_pRace != nullptr) m_pRace->ResumeGameSound();
    RaiseLabel("FINISHED");
  }
  // A machine that took "FINISHED" at once has left the state already.
  if (m_pRace != nullptr && !m_bObserving && IsActive()) {
    m_pRace->AddObserver(this);
    m_bObserving = true;
  }
}

void OL_GameViewState::OnExit() {
  if (m_bObserving && m_pRace != nullptr) m_pRace->RemoveObserver(this);
  // Cleared even without a race controller, so the next entry can observe again.
  m_bObserving = false;
  ViewState::OnExit();
}

void OL_GameViewState::OnNotify(IObject* source, int kind, int /*argument*/) {
  // Only the start of the end scene from this race controller counts. Where GameState lets the
  // scene run its length, an online page finishes at once.
  if (m_pRace == nullptr || source != static_cast<IObject*>(m_pRace) || kind != GameState::kEventEndSceneStart) return;
  m_pRace->ResumeGameSound();
  RaiseLabel("FINISHED");
}

OL_LayeredGameViewState::OL_LayeredGameViewState(IFSMTransitionHandler* labelHandler, const char* name,
                                                 CMacroController* controller)
    : LayeredViewState(labelHandler, name, controller), m_pRace(AsRaceMacroController(controller)) {}

// The race controller may be gone first: IObject's destructor leaves the lists the state observes.
OL_LayeredGameViewState::~OL_LayeredGameViewState() = default;

void OL_LayeredGameViewState::OnEnter() {
  // The entry follows OL_GameViewState step by step on the layered base, whose own entry has to
  // run first.
  LayeredViewState::OnEnter();
  m_pRace = AsRaceMacroController(GetMacroController());
  if (RaceStatesRaceHasEnded()) {
    if (m_pRace != nullptr) m_pRace->ResumeGameSound();
    RaiseLabel("FINISHED");
  }
  // A machine that took "FINISHED" at once has left the state already.
  if (m_pRace != nullptr && !m_bObserving && IsActive()) {
    m_pRace->AddObserver(this);
    m_bObserving = true;
  }
}

void OL_LayeredGameViewState::OnExit() {
  // The race controller's list is left before the base closes its side, so no event reaches a
  // state that is halfway out.
  if (m_bObserving && m_pRace != nullptr) m_pRace->RemoveObserver(this);
  m_bObserving = false;
  LayeredViewState::OnExit();
}

void OL_LayeredGameViewState::OnNotify(IObject* source, int kind, int /*argument*/) {
  if (m_pRace == nullptr || source != static_cast<IObject*>(m_pRace) || kind != GameState::kEventEndSceneStart) return;
  // The sound is resumed before the label, as the label may take the machine out of this state.
  m_pRace->ResumeGameSound();
  RaiseLabel("FINISHED");
}
