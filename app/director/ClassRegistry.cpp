/*
 * Tells the state, page and automation factories how to build the game's classes and which data
 * properties each class accepts. Small templates turn a class into a plain creator function that
 * is registered under the class's id, so no state or page is built while the lists run. Property
 * classes are added between a factory's BeginPropertyClasses and EndPropertyClasses, with the
 * properties registered here for a class going in ahead of it. The automation classes have no such
 * cycle here: they name their parent through Inherit instead.
 */
#include <new>

#include "app/director/DirectorAutomation.h"
#include "app/director/GDController.h"
#include "online/OLMenuFSM.h"
#include "career/CareerRewardsState.h"
#include "career/CareerSaveCheckpointStateBehaviour.h"
#include "modules/behaviours/CheckAchievementStateBehaviour.h"
#include "modules/behaviours/CheckConnectedDeviceStateBehaviour.h"
#include "modules/behaviours/CheckPlayerOnlineStateBehaviour.h"
#include "modules/behaviours/TimeAttackResultsStateBehaviour.h"
#include "modules/behaviours/ErrorModulePauseStateBehaviour.h"
#include "modules/behaviours/ErrorModuleRemoveContextStateBehaviour.h"
#include "modules/behaviours/ErrorModuleResumeStateBehaviour.h"
#include "career/CareerTeamOffersGenerationState.h"
#include "career/CareerTextNewsGenerationState.h"
#include "flow/automation/AutomationFactory.h"
#include "flow/browsing/TextureBrowser.h"
#include "widgets/descriptors/ClassCreators.h"
#include "flow/controllers/LoadingControllers.h"
#include "screens/race/PauseDialogController.h"
#include "screens/race/RaceMainControllers.h"
#include "screens/race/RespawnView.h"
#include "screens/common/PageBehaviours.h"
#include "screens/results/ResultControllers.h"
#include "flow/factory/FSMFactory.h"
#include "flow/menu/MenuFSM.h"
#include "flow/properties/SetPropertyFunctor.h"
#include "flow/states/ContentLoadingState.h"
#include "flow/states/InitPhaseStates.h"
#include "flow/states/OnlineLoginStates.h"
#include "flow/states/RaceStates.h"
#include "flow/states/SavedState.h"
#include "flow/states/VideoState.h"
#include "modules/states/CheckInviteState.h"
#include "modules/states/OL_EndLoadingState.h"
#include "modules/states/OnlineCreateSessionState.h"
#include "modules/states/OnlineJoinSessionState.h"
#include "modules/states/OnlineLeaveMatchState.h"
#include "modules/states/OnlineQuickJoinSessionState.h"
#include "modules/states/EnableOnlineErrorState.h"
#include "online/behaviours/OnlineFlowBehaviours.h"
#include "kiv/core/Allocator.h"
#include "savesystem/menu/SaveSystemState.h"
#include "screens/frontend/FrontendPages.h"
#include "screens/online/OnlinePages.h"
#include "screens/options/OptionsPages.h"
#include "widgets/controls/TextsCheckDataView.h"
#include "screens/online/MatchParamsDataView.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/hud/HudBehaviourClasses.h"

// The creators of the game's own classes are handed to the factories here. The menu machine base
// registers its classes itself (MenuFSM::RegisterStateProperties). These lists hold the classes that
// exist so far; the game's page controllers, views, plugins, states and behaviours join them as their
// subsystems are built.

// One block of the class's size from the engine allocator, and the object constructed in it; null
// when the allocator has no block.
template <class T, class... Args>
static T* ClassRegistryConstruct(Args... args) {
  void* block = KIV::IAllocator::Instance()->Allocate(sizeof(T), "", 0, "", KIV::kAllocObject);
  if (block == nullptr) return nullptr;
  // Constructs in place, without a second allocation. The memory belongs to the engine allocator,
  // so the block has to go back there rather than to the global delete.
  return new (block) T(args...);
}

// Each T gives its own function of one common signature, which is the form RegisterState takes. T
// must derive from State and have a constructor that accepts the handler, the name and the
// controller, or the instantiation does not compile. Null comes back when memory runs out.
template <class T>
static State* ClassRegistryCreateState(MenuFSM* machine, const char* name, CMacroController* controller) {
  // Every state takes its machine as its label handler.
  return ClassRegistryConstruct<T>(static_cast<IFSMTransitionHandler*>(machine), name, controller);
}

// The event is built with its name alone; its other values come through the property setters
// registered for its class. T must derive from AutomationEvent for the return to convert.
template <class T>
static AutomationEvent* ClassRegistryCreateAutomationEvent(const char* name) {
  return ClassRegistryConstruct<T>(name);
}

template <class T>
static AutomationAction* ClassRegistryCreateAutomationAction(const char* name) {
  return ClassRegistryConstruct<T>(name);
}

// The creator and the property class go in under the same class id, so the two entries belong
// together. Call it between BeginPropertyClasses and EndPropertyClasses, as the callers here do,
// and register T's own properties before it.
template <class T>
static void ClassRegistryAddState(CFSMFactory* factory) {
  factory->RegisterState(&ClassRegistryCreateState<T>, T::s_ClassID.GetId());
  factory->AddPropertyClass(T::s_ClassID);
}

// Uses the behaviour's own static Create in place of a template creator, so T must supply one with
// the signature the factory expects. The cycle rule is the same as for states.
template <class T>
static void ClassRegistryAddStateBehaviour(CFSMFactory* factory) {
  factory->RegisterStateBehaviour(&T::Create, T::s_ClassID.GetId());
  factory->AddPropertyClass(T::s_ClassID);
}

// The game-mode flow's behaviours: the error module's pause, resume and context removal, and the
// checks of the player's login, input device and achievements.
static void RegisterGameFlowStateBehaviours(CFSMFactory* factory) {
  ClassRegistryAddStateBehaviour<ErrorModulePauseStateBehaviour>(factory);
  ClassRegistryAddStateBehaviour<ErrorModuleResumeStateBehaviour>(factory);
  ClassRegistryAddStateBehaviour<ErrorModuleRemoveContextStateBehaviour>(factory);
  ClassRegistryAddStateBehaviour<CheckPlayerOnlineStateBehaviour>(factory);
  ClassRegistryAddStateBehaviour<TimeAttackResultsStateBehaviour>(factory);
  ClassRegistryAddStateBehaviour<CheckConnectedDeviceStateBehaviour>(factory);
  ClassRegistryAddStateBehaviour<CheckAchievementStateBehaviour>(factory);
}

// The game's flow states (start-up, videos) with the properties their descriptors set.
static void RegisterGameFlowStates(CFSMFactory* factory) {
  using Text = KIV::TString<char>;
  CPropertiesRegister& properties = factory->GetPropertiesRegister();
  ClassRegistryAddState<InitPhasePreLegals>(factory);
  ClassRegistryAddState<PollingPreLegalsState>(factory);
  ClassRegistryAddState<InitPhasePostLegals>(factory);
  ClassRegistryAddState<InitPhasePreIntro>(factory);
  ClassRegistryAddState<InitPhasePostIntro>(factory);

  // The first template argument is the class that owns the property, the second the type its
  // setter takes. The string is the key the descriptors use, so a setter can be renamed freely in
  // code, while changing "MovieList" would cut off the data that sets it.
  properties.RegisterProperty<VideoState, Text>("MovieList", &VideoState::SetMovieList, "");
  properties.RegisterProperty<VideoState, Text>("ExitTransition", &VideoState::SetExitTransition, "");
  properties.RegisterProperty<VideoState, Text>("SkipTransition", &VideoState::SetSkipTransition, "");
  properties.RegisterProperty<VideoState, Text>("SkipAction", &VideoState::SetSkipAction, "");
  properties.RegisterProperty<VideoState, bool>("Loop", &VideoState::SetLoop, "");
  properties.RegisterProperty<VideoState, bool>("Audio", &VideoState::SetAudio, "");
  properties.RegisterProperty<VideoState, bool>("StopMusic", &VideoState::SetStopMusic, "");
  ClassRegistryAddState<VideoState>(factory);
  ClassRegistryAddState<TrackVideoState>(factory);
  ClassRegistryAddState<CheckOnlineLoginState>(factory);
  ClassRegistryAddState<OL_SkipMenuCheckOnlineLoginState>(factory);
  ClassRegistryAddState<CheckInviteState>(factory);
  ClassRegistryAddState<OnlineCreateSessionState>(factory);
  ClassRegistryAddState<OnlineJoinSessionState>(factory);
  ClassRegistryAddState<OL_EndLoadingState>(factory);
  properties.RegisterProperty<OnlineLeaveMatchState, bool>("OnlineMenuMode", &OnlineLeaveMatchState::SetOnlineMenuMode,
                                                           "");
  ClassRegistryAddState<OnlineLeaveMatchState>(factory);
  ClassRegistryAddState<OnlineQuickJoinSessionState>(factory);
  ClassRegistryAddState<EnableOnlineErrorState>(factory);

  properties.RegisterProperty<RaceInitPhase, int>("StartPhase", &RaceInitPhase::SetStartPhase, "");
  properties.RegisterProperty<RaceInitPhase, bool>("WaitVideo", &RaceInitPhase::SetWaitVideo, "");
  properties.RegisterProperty<GameState, int>("EndSceneLengthMillis", &GameState::SetEndSceneLengthMillis, "");
  properties.RegisterProperty<GameState, Text>("EndSceneCamera", &GameState::SetEndSceneCamera, "");
  properties.RegisterProperty<SetupRaceState, bool>("Enable2DAntialias", &SetupRaceState::SetEnable2DAntialias, "");
  properties.RegisterProperty<CalculateXPState, CObjectId>("Context", &CalculateXPState::SetContext, "");
  properties.RegisterProperty<CalculateXPState, bool>("EnableRetrieveData", &CalculateXPState::SetEnableRetrieveData,
                                                      "");
  properties.RegisterProperty<CalculateXPState, bool>("EnableCalculateXP", &CalculateXPState::SetEnableCalculateXP, "");
  properties.RegisterProperty<CalculateXPState, bool>("EnableUnlock", &CalculateXPState::SetEnableUnlock, "");
  // "Mode" is registered for more than one class. The owning class in the template argument keeps
  // them apart: this entry leads to VoiceOverConfigState's SetMode, the next to
  // ParcFermeExposeDataState's.
  properties.RegisterProperty<VoiceOverConfigState, CObjectId>("Mode", &VoiceOverConfigState::SetMode, "");
  properties.RegisterProperty<ParcFermeExposeDataState, CObjectId>("Mode", &ParcFermeExposeDataState::SetMode, "");
  properties.RegisterProperty<VoiceOverConfigState, bool>("ActivateAmbienceSounds",
                                                          &VoiceOverConfigState::SetActivateAmbienceSounds, "");
  properties.RegisterProperty<VoiceOverConfigState, bool>("ActivateGameSounds",
                                                          &VoiceOverConfigState::SetActivateGameSounds, "");
  properties.RegisterProperty<VoiceOverConfigState, bool>("ActivateEngineSounds",
                                                          &VoiceOverConfigState::SetActivateEngineSounds, "");
  ClassRegistryAddState<PrepareRaceState>(factory);
  ClassRegistryAddState<OL_PrepareRaceState>(factory);
  ClassRegistryAddState<SetupRaceState>(factory);
  ClassRegistryAddState<RaceInitPhase>(factory);
  ClassRegistryAddState<WaitBeforeRace>(factory);
  ClassRegistryAddState<StartRaceState>(factory);
  ClassRegistryAddState<GameState>(factory);
  ClassRegistryAddState<QuickRestartState>(factory);
  ClassRegistryAddState<RestartStageState>(factory);
  ClassRegistryAddState<RaceExitPhase>(factory);
  ClassRegistryAddState<OL_GameViewState>(factory);
  ClassRegistryAddState<OL_LayeredGameViewState>(factory);
  ClassRegistryAddState<CheckChampMathematicallyWonState>(factory);
  ClassRegistryAddState<CheckBikeDamageState>(factory);
  ClassRegistryAddState<ParcFermeExposeDataState>(factory);
  // Registers itself through its own function rather than the template. The call stays inside the
  // cycle that RegisterStatesAndBehaviours opened, like the additions around it.
  DLCLoadingState::RegisterClass(factory);
  ClassRegistryAddState<LeaveRaceState>(factory);
  ClassRegistryAddState<FillCustomRiderState>(factory);
  ClassRegistryAddState<CalculateXPState>(factory);
  ClassRegistryAddState<VoiceOverConfigState>(factory);
}

// Fills two factories in turn: controllers go to the state machine factory, then views, plugins,
// HUD behaviours and data views go to the page factory. The second part is skipped when there is
// no page factory.
void CGDController::RegisterViewControllers() {
  // The page controllers of the menus' own pages; the screens' controllers join as they land.
  RegisterMenuViewControllers(CFSMFactory::GetInstance());
  RegisterFrontendPageControllers(CFSMFactory::GetInstance());
  RegisterRaceScreenControllers(CFSMFactory::GetInstance());
  RegisterRacePageControllers(CFSMFactory::GetInstance());
  RegisterPageBehaviours(CFSMFactory::GetInstance());
  RegisterResultScreenControllers(CFSMFactory::GetInstance());
  RegisterOptionsPageControllers(CFSMFactory::GetInstance());
  RegisterOnlinePageControllers(CFSMFactory::GetInstance());
  // The game's own page classes, in one inheritance cycle after the framework's: each takes the
  // keys of its framework base (View, Plugin, Behaviour), filled by the framework's cycle.
  if (Widgets::Descriptors::CPageFactory* pages = Widgets::Descriptors::CPageFactory::GetInstance()) {
    // A page class added after the matching EndPropertyClasses would miss the keys of its
    // framework base, so new view lists belong between the two calls.
    pages->BeginPropertyClasses();
    RegisterFrontendViews(pages);
    RegisterOptionsViews(pages);
    RegisterRaceScreenViews(pages);
    RegisterOnlineViews(pages);
    Widgets::Hud::RegisterHudBehaviours(pages);
    RegisterOnlineHudBehaviours(pages);
    // The plugin form of the two steps used for states: the creator by id, then the property
    // class. Both take the id from StaticClassId(), so the entries cannot drift apart.
    pages->RegisterPluginCreator(&Widgets::Descriptors::CreatePluginOf<Widgets::TextureBrowser>,
                                 Widgets::TextureBrowser::StaticClassId().GetId());
    pages->AddPropertyClass(Widgets::TextureBrowser::StaticClassId());
    pages->EndPropertyClasses();
    // The data views of the menu screens that no page descriptor describes.
    pages->RegisterDataViewCreator(&Widgets::DataView::TextsCheckDataView::Create,
                                   CObjectId(Widgets::DataView::TextsCheckDataView::kClassName));
    // Data views get a creator and no property class here, so they can follow the end of the
    // cycle. Their id is built from the kClassName text, which therefore has to match the name
    // used to ask for the view.
    pages->RegisterDataViewCreator(&Widgets::DataView::MatchParamsDataView::Create,
                                   CObjectId(Widgets::DataView::MatchParamsDataView::kClassName));
  }
}

void CGDController::RegisterCareerViewControllers() {}

// Registers the flow states and behaviours, then the automation classes. The halves are
// independent: without a state machine factory the automation part still runs, and without an
// automation factory the method returns with the states already in place.
void CGDController::RegisterStatesAndBehaviours() {
  if (CFSMFactory* factory = CFSMFactory::GetInstance()) {
    factory->BeginPropertyClasses();
    ClassRegistryAddState<SavedState>(factory);
    SaveSystemState::RegisterClass(factory);
    // The online menus' machine takes the menu machine's properties.
    factory->RegisterMenuFSM(&OLMenuFSM::Create, OLMenuFSM::s_ClassID.GetId());
    // The machine is a property class as well, added in the same cycle as the states so that it
    // can take inherited keys.
    factory->AddPropertyClass(OLMenuFSM::s_ClassID);
    RegisterGameFlowStates(factory);
    RegisterGameFlowStateBehaviours(factory);
    factory->EndPropertyClasses();
    // Both calls come after the cycle has closed, so what they register is not part of it; a
    // behaviour that relies on this cycle belongs in RegisterGameFlowStateBehaviours.
    RegisterOnlineStateBehaviours(factory);
    RegisterOnlineFlowBehaviours(factory);
  }

  AutomationFactory* automation = AutomationFactory::GetInstance();
  if (automation == nullptr) return;
  automation->RegisterProperties();
  automation->RegisterEvent(&ClassRegistryCreateAutomationEvent<AutomationStateEvent>,
                            AutomationStateEvent::s_ClassID.GetId());
  automation->RegisterAction(&ClassRegistryCreateAutomationAction<AutomationTransitionAction>,
                             AutomationTransitionAction::s_ClassID.GetId());

  using Text = KIV::TString<char>;
  CPropertiesRegister& properties = automation->GetPropertiesRegister();
  // Together the two keys choose the moment: with "Event" set to "OnEnter" and "StateName" to
  // "Results", entering the menu state "Results" triggers the event and leaving it ends the
  // running sequence, while other states are ignored.
  properties.RegisterProperty<AutomationStateEvent, Text>("Event", &AutomationStateEvent::SetEvent, "");
  properties.RegisterProperty<AutomationStateEvent, Text>("StateName", &AutomationStateEvent::SetStateName, "");
  // Links child to parent by id, child first. The parent named here has to agree with the one in
  // the class's ClassID definition.
  properties.Inherit(AutomationStateEvent::s_ClassID, AutomationEvent::s_ClassID);
  // The setter only stores the label; it reaches the menu machine when Execute runs, through the
  // shared menu transition behaviour.
  properties.RegisterProperty<AutomationTransitionAction, Text>("Transition",
                                                                &AutomationTransitionAction::SetTransition, "");
  properties.Inherit(AutomationTransitionAction::s_ClassID, AutomationAction::s_ClassID);
}

// Runs a cycle of its own, separate from the one in RegisterStatesAndBehaviours, so the career
// states can be registered as a separate step. Without a state machine factory it registers
// nothing.
void CGDController::RegisterCareerStates() {
  CFSMFactory* factory = CFSMFactory::GetInstance();
  if (factory == nullptr) return;
  // The career scripts' states, with the properties of their proceed-state base.
  CPropertiesRegister& properties = factory->GetPropertiesRegister();
  factory->BeginPropertyClasses();
  properties.RegisterProperty<CareerRewardsState, CObjectId>("Mode", &CareerRewardsState::SetMode, "");
  properties.RegisterProperty<CareerTeamOffersGenerationState, CObjectId>(
      "TransferWindow", &CareerTeamOffersGenerationState::SetTransferWindow, "");
  properties.RegisterProperty<CareerTextNewsGenerationState, bool>("AfterLoad",
                                                                   &CareerTextNewsGenerationState::SetAfterLoad, "");
  ClassRegistryAddState<CareerRewardsState>(factory);
  ClassRegistryAddState<CareerTeamOffersGenerationState>(factory);
  ClassRegistryAddState<CareerTextNewsGenerationState>(factory);
  factory->EndPropertyClasses();
  // Only a creator is registered, with no AddPropertyClass, so the call can follow the end of the
  // cycle. Switching it to ClassRegistryAddStateBehaviour would mean moving it above
  // EndPropertyClasses.
  factory->RegisterStateBehaviour(&CareerSaveCheckpointStateBehaviour::Create,
                                  CareerSaveCheckpointStateBehaviour::s_ClassID.GetId());
}
