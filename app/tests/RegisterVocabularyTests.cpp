// The names that menu-machine and automation descriptors may set, as the program's registrations
// leave them in the two factories' registers: every class of the table that the program registers
// accepts every name of its row (its own and, through the registration cycles and copies, its
// ancestors'). Classes that are not built yet have no entry and are skipped; they join the check when
// they land.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/director/GDController.h"
#include "career/CareerSaveCheckpointStateBehaviour.h"
#include "flow/automation/AutomationFactory.h"
#include "flow/factory/FSMFactory.h"
#include "flow/menu/MenuFSM.h"
#include "flow/states/StateBehaviour.h"
#include "genericlib/descriptors/Descriptor.h"
#include "genericlib/properties/PropertiesRegister.h"

namespace {

struct Row {
  const char* className;
  std::vector<const char*> names;
};

const std::vector<const char*> kStateNames = {"Transition",        "NoBackHistory", "Tag",        "SetBackHistory",
                                              "EventOnTransition", "EventOnEnter",  "EventOnExit"};

// The state-machine register; every class but "MenuFSM" is a state and also takes kStateNames.
const std::vector<Row> kStateRows = {
    {"RaceInitPhase", {"StartPhase", "WaitVideo"}},
    {"VideoState", {"MovieList", "ExitTransition", "SkipTransition", "SkipAction", "Loop", "Audio", "StopMusic"}},
    {"VoiceOverConfigState", {"Mode", "ActivateAmbienceSounds", "ActivateGameSounds", "ActivateEngineSounds"}},
    {"GameState", {"EndSceneLengthMillis", "EndSceneCamera"}},
    {"CalculateXPState", {"Context", "EnableRetrieveData", "EnableCalculateXP", "EnableUnlock"}},
    {"OnlineLeaveMatchState", {"OnlineMenuMode"}},
    {"OnlineQuickJoinSessionState", {}},
    {"EnableOnlineErrorState", {"WaitFrames", "WaitSeconds", "CloseAllLayers"}},
    {"SetupRaceState", {"Enable2DAntialias"}},
    {"DynamicSaveNewspaperPhotoState", {"AllocateOperation"}},
    {"ParcFermeExposeDataState", {"Mode"}},
    {"CareerRewardsState", {"Mode"}},
    {"CareerTeamOffersGenerationState", {"TransferWindow"}},
    {"CareerTextNewsGenerationState", {"AfterLoad"}},
    {"State", {}},
    {"ProceedState", {"WaitFrames", "WaitSeconds", "CloseAllLayers"}},
    {"ViewState",
     {"View", "Group", "ViewParam", "ControllerParam", "Controller", "AutoSkipTimeMillis", "Dialog", "DialogResponse",
      "DialogTransition", "DialogParam", "DialogTrigger", "Action"}},
    {"LayeredViewState",
     {"View", "Group", "ViewParam", "ControllerParam", "AutoSkipTimeMillis", "Dialog", "DialogResponse",
      "DialogTransition", "DialogParam", "DialogTrigger", "UnfocusedLayers", "ExitLayersTransitions", "MainController",
      "ControllerBehaviour", "ModalTransition", "TransitionExitAnimation", "TransitionEnterAnimation",
      "EnableAutoExitAnimation", "EnableAutoEnterAnimation"}},
    {"OL_GameViewState",
     {"View", "Group", "ViewParam", "ControllerParam", "Controller", "AutoSkipTimeMillis", "Dialog", "Action"}},
    {"OL_LayeredGameViewState",
     {"View", "Group", "ViewParam", "ControllerParam", "UnfocusedLayers", "MainController", "ControllerBehaviour"}},
    {"OL_PrepareRaceState", {}},
    {"CheckChampMathematicallyWonState", {}},
    {"CheckBikeDamageState", {}},
    {"TaskPollingState", {"Task"}},
    {"TaskPollingViewState", {"Task"}},
    {"DialogState", {"Dialog", "ResponseBinding", "Controller", "Param", "Type"}},
    {"SystemDialogState", {"Dialog"}},
    {"InternalVirtualKeyboardDialogState", {"Title", "Text", "MaxTextLength"}},
    {"SaveSystemState", {"SaveOperation"}},
    {"PlayerSelectorState", {"CurrentPlayer", "AddPlayer", "RemovePlayer"}},
};

const std::vector<Row> kAutomationRows = {
    {"AutomationStateEvent", {"Event", "StateName"}},
    {"AutomationTransitionAction", {"Transition", "Delay", "RepeatDelay", "NumRepeats"}},
    {"AutomationSequence", {"NumExecutions"}},
    {"AutomationAction", {"Delay", "RepeatDelay", "NumRepeats"}},
    {"AutomationInputAction", {"ActionMap", "Action", "InputType", "Device", "ActionPressTime", "Delay", "RepeatDelay",
                               "NumRepeats"}},
    {"AutomationActionCreateMemoryContext", {"ContextName", "Delay", "RepeatDelay", "NumRepeats"}},
};

// The rows whose class the register holds; each of their names must be there.
int CheckRows(const CPropertiesRegister& r, const std::vector<Row>& rows, const std::vector<const char*>* common) {
  int checked = 0;
  for (const Row& row : rows) {
    const CPropertiesRegister::PropertyMap* map = r.FindMap(CObjectId(row.className));
    if (map == nullptr) continue;
    ++checked;
    std::vector<const char*> names = row.names;
    if (common != nullptr) names.insert(names.end(), common->begin(), common->end());
    for (const char* name : names) {
      EXPECT_GE(map->Find(CObjectId(name)), 0) << row.className << " does not take \"" << name << "\"";
    }
  }
  return checked;
}

TEST(RegisterVocabularyTest, TheStateAndAutomationClassesOfTheProgramTakeTheirNames) {
  MenuFSM::RegisterStateProperties();
  CGDController director;
  director.RegisterStatesAndBehaviours();
  director.RegisterCareerStates();

  const CPropertiesRegister& states = CFSMFactory::GetInstance()->GetPropertiesRegister();
  const CPropertiesRegister::PropertyMap* machine = states.FindMap(CObjectId("MenuFSM"));
  ASSERT_NE(machine, nullptr);
  for (const char* name : {"EntryPoint", "AltEntryPoint", "ExitTransition", "ExitTransitionOnlyBack", "NoEntryPoint"}) {
    EXPECT_GE(machine->Find(CObjectId(name)), 0) << name;
  }
  EXPECT_LT(machine->Find(CObjectId("Transition")), 0) << "a machine is no state";
  // The classes the program builds today; later ones are checked as soon as they are registered.
  for (const char* built : {"RaceInitPhase", "VideoState", "VoiceOverConfigState", "GameState", "CalculateXPState",
                            "SetupRaceState", "OL_PrepareRaceState", "OL_GameViewState", "OL_LayeredGameViewState",
                            "CheckChampMathematicallyWonState", "CheckBikeDamageState", "ParcFermeExposeDataState", "DLCLoadingState", "State", "ProceedState", "TaskPollingState", "DialogState",
                            "SystemDialogState", "InternalVirtualKeyboardDialogState", "SaveSystemState", "CareerRewardsState",
                            "CareerTeamOffersGenerationState", "CareerTextNewsGenerationState", "OnlineLeaveMatchState",
                            "OnlineQuickJoinSessionState", "EnableOnlineErrorState"}) {
    EXPECT_NE(states.FindMap(CObjectId(built)), nullptr) << built << " is not registered";
  }
  EXPECT_GE(CheckRows(states, kStateRows, &kStateNames), 16);
  // The career's states also take the names of their proceed-state base.
  for (const char* career : {"CareerRewardsState", "CareerTeamOffersGenerationState", "CareerTextNewsGenerationState"}) {
    const CPropertiesRegister::PropertyMap* map = states.FindMap(CObjectId(career));
    ASSERT_NE(map, nullptr) << career;
    for (const char* name : {"WaitFrames", "WaitSeconds", "CloseAllLayers"}) {
      EXPECT_GE(map->Find(CObjectId(name)), 0) << career << " does not take \"" << name << "\"";
    }
  }

  const CPropertiesRegister& automation = AutomationFactory::GetInstance()->GetPropertiesRegister();
  EXPECT_EQ(CheckRows(automation, kAutomationRows, nullptr), static_cast<int>(kAutomationRows.size()));
  // "AutomationEvent" declares nothing: copying it into the state event adds nothing.
  EXPECT_EQ(automation.FindMap(CObjectId("AutomationStateEvent"))->Count(), 2);
}

// A career state's "StateBehaviour" entry names its behaviour: the factory makes it once the
// director registered the career's classes.
TEST(RegisterVocabularyTest, TheCareersCheckpointBehaviourIsMadeByTheMenuFactory) {
  CGDController director;
  director.RegisterCareerStates();
  Descriptor state;
  const PropertyData* entry =
      state.AddProperty("StateBehaviour", "CareerSaveCheckpointStateBehaviour", "", MergeAction::None);
  StateBehaviour* behaviour = CFSMFactory::GetInstance()->CreateStateBehaviour(entry);
  ASSERT_NE(behaviour, nullptr);
  EXPECT_TRUE(behaviour->GetClassID().IsA(CareerSaveCheckpointStateBehaviour::s_ClassID));
  StateBehaviour::Destroy(behaviour);
}

// The game-mode flow's behaviours are made by their names once the director registered its states.
TEST(RegisterVocabularyTest, TheGameFlowsBehavioursAreMadeByTheMenuFactory) {
  CGDController director;
  director.RegisterStatesAndBehaviours();
  for (const char* name : {"ErrorModulePauseStateBehaviour", "ErrorModuleResumeStateBehaviour",
                           "ErrorModuleRemoveContextStateBehaviour", "CheckPlayerOnlineStateBehaviour",
                           "CheckConnectedDeviceStateBehaviour", "CheckAchievementStateBehaviour",
                           "TimeAttackResultsStateBehaviour"}) {
    Descriptor state;
    const PropertyData* entry = state.AddProperty("StateBehaviour", name, "", MergeAction::None);
    StateBehaviour* behaviour = CFSMFactory::GetInstance()->CreateStateBehaviour(entry);
    ASSERT_NE(behaviour, nullptr) << name;
    EXPECT_EQ(behaviour->GetClassID().GetId(), CObjectId(name)) << name;
    EXPECT_TRUE(behaviour->GetClassID().IsA(StateBehaviour::s_ClassID)) << name;
    StateBehaviour::Destroy(behaviour);
  }
}

}  // namespace
