#include <new>

#include "app/director/DirectorAutomation.h"
#include "app/director/GDController.h"
#include "flow/automation/AutomationFactory.h"
#include "flow/factory/FSMFactory.h"
#include "flow/menu/MenuFSM.h"
#include "flow/properties/SetPropertyFunctor.h"
#include "flow/states/InitPhaseStates.h"
#include "flow/states/RaceStates.h"
#include "flow/states/SavedState.h"
#include "flow/states/VideoState.h"
#include "kiv/core/Allocator.h"
#include "savesystem/menu/SaveSystemState.h"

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
  return new (block) T(args...);
}

template <class T>
static State* ClassRegistryCreateState(MenuFSM* machine, const char* name, CMacroController* controller) {
  // Every state takes its machine as its label handler.
  return ClassRegistryConstruct<T>(static_cast<IFSMTransitionHandler*>(machine), name, controller);
}

template <class T>
static AutomationEvent* ClassRegistryCreateAutomationEvent(const char* name) {
  return ClassRegistryConstruct<T>(name);
}

template <class T>
static AutomationAction* ClassRegistryCreateAutomationAction(const char* name) {
  return ClassRegistryConstruct<T>(name);
}

template <class T>
static void ClassRegistryAddState(CFSMFactory* factory) {
  factory->RegisterState(&ClassRegistryCreateState<T>, T::s_ClassID.GetId());
  factory->AddPropertyClass(T::s_ClassID);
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

  RegisterProperty<VideoState, Text>(properties, "MovieList", &VideoState::SetMovieList, "");
  RegisterProperty<VideoState, Text>(properties, "ExitTransition", &VideoState::SetExitTransition, "");
  RegisterProperty<VideoState, Text>(properties, "SkipTransition", &VideoState::SetSkipTransition, "");
  RegisterProperty<VideoState, Text>(properties, "SkipAction", &VideoState::SetSkipAction, "");
  RegisterProperty<VideoState, bool>(properties, "Loop", &VideoState::SetLoop, "");
  RegisterProperty<VideoState, bool>(properties, "Audio", &VideoState::SetAudio, "");
  RegisterProperty<VideoState, bool>(properties, "StopMusic", &VideoState::SetStopMusic, "");
  ClassRegistryAddState<VideoState>(factory);
  ClassRegistryAddState<TrackVideoState>(factory);

  RegisterProperty<RaceInitPhase, int>(properties, "StartPhase", &RaceInitPhase::SetStartPhase, "");
  RegisterProperty<RaceInitPhase, bool>(properties, "WaitVideo", &RaceInitPhase::SetWaitVideo, "");
  RegisterProperty<GameState, int>(properties, "EndSceneLengthMillis", &GameState::SetEndSceneLengthMillis, "");
  RegisterProperty<GameState, Text>(properties, "EndSceneCamera", &GameState::SetEndSceneCamera, "");
  RegisterProperty<SetupRaceState, bool>(properties, "Enable2DAntialias", &SetupRaceState::SetEnable2DAntialias, "");
  RegisterProperty<CalculateXPState, CObjectId>(properties, "Context", &CalculateXPState::SetContext, "");
  RegisterProperty<CalculateXPState, bool>(properties, "EnableRetrieveData", &CalculateXPState::SetEnableRetrieveData,
                                           "");
  RegisterProperty<CalculateXPState, bool>(properties, "EnableCalculateXP", &CalculateXPState::SetEnableCalculateXP, "");
  RegisterProperty<CalculateXPState, bool>(properties, "EnableUnlock", &CalculateXPState::SetEnableUnlock, "");
  RegisterProperty<VoiceOverConfigState, CObjectId>(properties, "Mode", &VoiceOverConfigState::SetMode, "");
  RegisterProperty<VoiceOverConfigState, bool>(properties, "ActivateAmbienceSounds",
                                               &VoiceOverConfigState::SetActivateAmbienceSounds, "");
  RegisterProperty<VoiceOverConfigState, bool>(properties, "ActivateGameSounds",
                                               &VoiceOverConfigState::SetActivateGameSounds, "");
  RegisterProperty<VoiceOverConfigState, bool>(properties, "ActivateEngineSounds",
                                               &VoiceOverConfigState::SetActivateEngineSounds, "");
  ClassRegistryAddState<PrepareRaceState>(factory);
  ClassRegistryAddState<SetupRaceState>(factory);
  ClassRegistryAddState<RaceInitPhase>(factory);
  ClassRegistryAddState<WaitBeforeRace>(factory);
  ClassRegistryAddState<StartRaceState>(factory);
  ClassRegistryAddState<GameState>(factory);
  ClassRegistryAddState<QuickRestartState>(factory);
  ClassRegistryAddState<RestartStageState>(factory);
  ClassRegistryAddState<RaceExitPhase>(factory);
  ClassRegistryAddState<LeaveRaceState>(factory);
  ClassRegistryAddState<FillCustomRiderState>(factory);
  ClassRegistryAddState<CalculateXPState>(factory);
  ClassRegistryAddState<VoiceOverConfigState>(factory);
}

void CGDController::RegisterViewControllers() {
  // The page factory and the page controllers come with the widget framework and the menus.
}

void CGDController::RegisterCareerViewControllers() {}

void CGDController::RegisterStatesAndBehaviours() {
  if (CFSMFactory* factory = CFSMFactory::GetInstance()) {
    factory->BeginPropertyClasses();
    ClassRegistryAddState<SavedState>(factory);
    SaveSystemState::RegisterClass(factory);
    RegisterGameFlowStates(factory);
    factory->EndPropertyClasses();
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
  RegisterProperty<AutomationStateEvent, Text>(properties, "Event", &AutomationStateEvent::SetEvent, "");
  RegisterProperty<AutomationStateEvent, Text>(properties, "StateName", &AutomationStateEvent::SetStateName, "");
  properties.Inherit(AutomationStateEvent::s_ClassID, AutomationEvent::s_ClassID);
  RegisterProperty<AutomationTransitionAction, Text>(properties, "Transition", &AutomationTransitionAction::SetTransition,
                                                     "");
  properties.Inherit(AutomationTransitionAction::s_ClassID, AutomationAction::s_ClassID);
}

void CGDController::RegisterCareerStates() {}
