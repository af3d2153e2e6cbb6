// The director's side of the menu automation: the class registrations and their properties, the
// menu-state event, the transition action on a menu machine, the name checker, and enabling in QA mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ai/AIComponent.h"
#include "app/ZL_App.h"
#include "app/director/DirectorAutomation.h"
#include "app/director/GDController.h"
#include "app/input/InputServices.h"
#include "flow/automation/Automation.h"
#include "flow/automation/AutomationFactory.h"
#include "flow/automation/AutomationManager.h"
#include "flow/factory/FSMFactory.h"
#include "flow/menu/MenuFSM.h"
#include "flow/menu/MenuTransitionBehaviour.h"
#include "flow/states/SavedState.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/files/EnFile.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "kiv/engine/Engine.h"
#include "kiv/input/InputManager.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/TextXmlFiles.h"

namespace directorautomationtest {

namespace fs = std::filesystem;

// Test objects and factory products are released through MemDelete, the counterpart of the MemNew
// used by the creators here, in place of unique_ptr's plain delete.
struct Deleter {
  template <class T>
  void operator()(T* object) const {
    MemDelete(object);
  }
};
template <class T>
using Owned = std::unique_ptr<T, Deleter>;

// Fresh factories with the director's registrations, the file system on the test folder.
class DirectorAutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_files.Begin(true));
    DestroySingletons();
    MenuFSM::RegisterStateProperties();
    m_director.RegisterStatesAndBehaviours();
  }
  // The shared transition behaviour outlives each test, while a machine given to it belongs to the
  // test's locals; clearing the pointer keeps it from reaching into the next test.
  void TearDown() override {
    CZL_ZFSMMenuTransitionBehaviour::GetShared().SetMachine(nullptr);
    DestroySingletons();
    m_files.End();
  }
  static void DestroySingletons() {
    KIV::TSingleton<AutomationManager>::DestroyInstance();
    KIV::TSingleton<AutomationFactory>::DestroyInstance();
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
  }
  static AutomationFactory* Automations() { return AutomationFactory::GetInstance(); }
  static CPropertiesRegister& Properties() { return Automations()->GetPropertiesRegister(); }
  static CFSMFactory* FSMs() { return CFSMFactory::GetInstance(); }

  // A descriptor of the kind, with the properties given.
  static Descriptor* MakeDescriptor(const CObjectId& kind, const ClassID& type, const char* name,
                                    std::vector<std::pair<const char*, const char*>> properties) {
    // The kind picks the factory and the class identifier picks the type within it. The caller
    // owns the result and must pass it to Descriptor::Delete.
    Descriptor* descriptor = DescriptorFactoryManager::GetInstance()->Find(kind)->Create(type.GetId(), name, "");
    for (const auto& [key, value] : properties) descriptor->AddProperty(key, value, "", MergeAction::None);
    return descriptor;
  }
  template <class T>
  static Owned<T> BuildAction(std::vector<std::pair<const char*, const char*>> properties) {
    // The descriptor is deleted before the action is returned, so what the tests read must have
    // been taken over during the build. If the creator made some other class, the cast gives null.
    Descriptor* descriptor = MakeDescriptor(AutomationKind::kAction, T::s_ClassID, "action", std::move(properties));
    AutomationAction* action = Automations()->BuildAction(descriptor);
    Descriptor::Delete(descriptor);
    return Owned<T>(dynamic_cast<T*>(action));
  }
  template <class T>
  static Owned<T> BuildEvent(std::vector<std::pair<const char*, const char*>> properties) {
    Descriptor* descriptor = MakeDescriptor(AutomationKind::kEvent, T::s_ClassID, "event", std::move(properties));
    AutomationEvent* event = Automations()->BuildEvent(descriptor);
    Descriptor::Delete(descriptor);
    return Owned<T>(dynamic_cast<T*>(event));
  }

  CGDController m_director;
  xmltest::TextXmlFiles m_files;
};

// --- registrations

TEST_F(DirectorAutomationTest, AutomationClassesAcceptExactlyTheirProperties) {
  // The table gives the complete property set of each class: an equal count plus every name found
  // means that nothing is missing and nothing extra is accepted.
  struct Case {
    const ClassID* classId;
    std::vector<const char*> accepted;
  };
  for (const Case& c : {Case{&AutomationStateEvent::s_ClassID, {"Event", "StateName"}},
                        Case{&AutomationTransitionAction::s_ClassID, {"Transition", "Delay", "RepeatDelay", "NumRepeats"}}}) {
    const CPropertiesRegister::PropertyMap* map = Properties().FindMap(c.classId->GetId());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Count(), static_cast<int>(c.accepted.size()));
    for (const char* name : c.accepted) EXPECT_GE(map->Find(CObjectId(name)), 0) << name;
  }
}

TEST_F(DirectorAutomationTest, UseDefaultSetsTheEmptyTextAndNullValueSetsNothing) {
  auto action = BuildAction<AutomationTransitionAction>({{"Transition", "GO_OPTIONS"}, {"Delay", "1.5"}});
  ASSERT_NE(action, nullptr) << "the director's creator builds the class by its name";
  EXPECT_STREQ(action->GetTransition(), "GO_OPTIONS");
  EXPECT_FLOAT_EQ(action->GetDelay(), 1.5f);
  auto event = BuildEvent<AutomationStateEvent>({{"Event", "OnEnter"}, {"StateName", "Root"}});
  ASSERT_NE(event, nullptr);

  struct Case {
    const ClassID* classId;
    void* object;
    const char* property;
    const char* value;
    bool set;
  };
  // SetProperty takes a void pointer and so cannot adjust it. The cast to the base class fixes
  // which address is passed; the address of the derived object may differ under multiple
  // inheritance.
  void* actionRoot = static_cast<AutomationAction*>(action.get());
  void* eventRoot = static_cast<AutomationEvent*>(event.get());
  // The order of the cases counts: the null values run while both texts still hold their built
  // values, and the USE_DEFAULT cases then empty them. Visible is no registered property of the
  // action, so setting it is refused.
  for (const Case& c : {Case{&AutomationTransitionAction::s_ClassID, actionRoot, "Transition", "%NULL_VALUE%", false},
                        Case{&AutomationStateEvent::s_ClassID, eventRoot, "Event", "%NULL_VALUE%", false},
                        Case{&AutomationTransitionAction::s_ClassID, actionRoot, "Visible", "1", false},
                        Case{&AutomationTransitionAction::s_ClassID, actionRoot, "Transition", "USE_DEFAULT", true},
                        Case{&AutomationStateEvent::s_ClassID, eventRoot, "Event", "USE_DEFAULT", true},
                        Case{&AutomationTransitionAction::s_ClassID, actionRoot, "Delay", "USE_DEFAULT", true}}) {
    EXPECT_EQ(Properties().SetProperty(c.classId->GetId(), c.object, CObjectId(c.property), c.value), c.set)
        << c.property << " " << c.value;
    if (std::string(c.value) == "%NULL_VALUE%") {
      EXPECT_STREQ(action->GetTransition(), "GO_OPTIONS");
      EXPECT_STREQ(event->GetEventKind(), "OnEnter");
    }
  }
  EXPECT_STREQ(action->GetTransition(), "");
  EXPECT_STREQ(event->GetEventKind(), "");
  EXPECT_STREQ(event->GetStateName(), "Root");
  EXPECT_FLOAT_EQ(action->GetDelay(), 0.0f);
}

// A state class that only marks where it came from.
class EarlierSavedState : public SavedState {
 public:
  using SavedState::SavedState;
  static State* Create(MenuFSM* machine, const char* name, CMacroController* controller) {
    return MemNew<EarlierSavedState>(static_cast<IFSMTransitionHandler*>(machine), name, controller);
  }
};
class EarlierStateEvent : public AutomationStateEvent {
 public:
  using AutomationStateEvent::AutomationStateEvent;
  static AutomationEvent* Create(const char* name) { return MemNew<EarlierStateEvent>(name); }
};

TEST_F(DirectorAutomationTest, TheLastRegistrationUnderAnIdentifierWins) {
  // SetUp has registered the director's classes already, so the factories are emptied and the
  // order is built anew: the marker classes first, the director's under the same identifiers after
  // them.
  DestroySingletons();
  FSMs()->RegisterState(&EarlierSavedState::Create, SavedState::s_ClassID.GetId());
  Automations()->RegisterEvent(&EarlierStateEvent::Create, AutomationStateEvent::s_ClassID.GetId());
  MenuFSM::RegisterStateProperties();
  m_director.RegisterStatesAndBehaviours();

  ASSERT_TRUE(FSMs()->LoadDescriptorList("data/automation/FSMList.xml"));
  Owned<MenuFSM> machine(FSMs()->CreateMenuFSM(FSMs()->FindFSM("MainMenu"), nullptr, nullptr));
  ASSERT_NE(machine, nullptr);
  Descriptor* saved = MakeDescriptor(CObjectId("State"), SavedState::s_ClassID, "Saved", {});
  Owned<State> state(FSMs()->CreateState(saved, machine.get(), nullptr));
  Descriptor::Delete(saved);
  ASSERT_NE(state, nullptr);
  EXPECT_NE(dynamic_cast<SavedState*>(state.get()), nullptr);
  // The marker class derives from SavedState, so the cast before this one would accept both;
  // failing this second cast is what proves that the later creator ran.
  EXPECT_EQ(dynamic_cast<EarlierSavedState*>(state.get()), nullptr);

  auto event = BuildEvent<AutomationStateEvent>({});
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(dynamic_cast<EarlierStateEvent*>(event.get()), nullptr);
}

// --- the menu-state event

// An input-free action that counts its executions.
class CountingAction : public AutomationAction {
 public:
  explicit CountingAction(const char* name) : AutomationAction(name) {}
  void Execute() override { ++executions; }
  int executions = 0;
};

TEST_F(DirectorAutomationTest, StateEventTriggersOnTheEntryOfItsState) {
  struct Case {
    const char* kind;
    const char* stateName;
    const char* entered;
    bool triggered;
  };
  // The kind is compared without regard to case and the state name has to match. OnExit does not
  // fire on entry, nor does an unknown kind such as Enter, and an empty state name matches an
  // entry with an empty identifier.
  for (const Case& c : {Case{"onenter", "MainMenu", "MainMenu", true}, Case{"OnEnter", "MainMenu", "Options", false},
                        Case{"OnExit", "MainMenu", "MainMenu", false}, Case{"OnEnter", "", "", true},
                        Case{"Enter", "MainMenu", "MainMenu", false}}) {
    auto event = BuildEvent<AutomationStateEvent>({{"Event", c.kind}, {"StateName", c.stateName}});
    ASSERT_NE(event, nullptr);
    // Sequence and action are handed over by AddAction and AddSequence; the test deletes neither
    // and reads the raw action pointer just while the event lives.
    AutomationSequence* sequence = MemNew<AutomationSequence>("s");
    auto* action = MemNew<CountingAction>("a");
    sequence->AddAction(action);
    event->AddSequence(sequence);
    FSMMenuStateEvent notification;
    notification.state = CObjectId(c.entered);
    event->OnMenuStateEntered(notification);
    EXPECT_EQ(action->executions, c.triggered ? 1 : 0) << c.kind << " " << c.stateName << " " << c.entered;
    EXPECT_EQ(event->GetCurrentSequence() != nullptr, c.triggered);
  }
}

TEST_F(DirectorAutomationTest, LeavingTheStateEndsTheSequenceButKeepsListening) {
  for (const char* kind : {"OnEnter", "OnExit"}) {
    auto event = BuildEvent<AutomationStateEvent>({{"Event", kind}, {"StateName", "Root"}});
    AutomationSequence* sequence = MemNew<AutomationSequence>("s");
    auto* action = MemNew<CountingAction>("a");
    action->SetDelay(KIV::TString<char>("5"));
    sequence->AddAction(action);
    event->AddSequence(sequence);
    // Trigger starts the sequence directly, which an entry would not do for OnExit. The delay of 5
    // keeps the action pending, as no Update follows.
    event->Trigger();
    ASSERT_TRUE(action->IsRunning());
    FSMMenuStateEvent left;
    left.state = CObjectId("Other");
    event->OnMenuStateLeft(left);
    EXPECT_TRUE(action->IsRunning()) << kind << ": another state";
    left.state = CObjectId("Root");
    event->OnMenuStateLeft(left);
    EXPECT_FALSE(action->IsRunning()) << kind;
    EXPECT_EQ(event->GetCurrentSequence(), nullptr) << kind;
  }
}

// A sequence ended by leaving its state (its transition left it) hands the next entry the next
// sequence; a sequence that finished before the state was left has moved on once, not twice.
TEST_F(DirectorAutomationTest, LeavingTheStateMakesTheNextSequenceDue) {
  auto event = BuildEvent<AutomationStateEvent>({{"Event", "OnEnter"}, {"StateName", "Results"}});
  CountingAction* actions[3] = {};
  for (int i = 0; i < 3; ++i) {
    AutomationSequence* sequence = MemNew<AutomationSequence>("s");
    actions[i] = MemNew<CountingAction>("a");
    // A delay of 5 leaves the first two sequences unfinished when the state is left; the third has
    // none and a limit of one execution, so it can end by itself.
    if (i < 2) actions[i]->SetDelay(KIV::TString<char>("5"));
    if (i == 2) sequence->SetNumExecutions(KIV::TString<char>("1"));  // one that can finish
    sequence->AddAction(actions[i]);
    event->AddSequence(sequence);
  }
  FSMMenuStateEvent state;
  state.state = CObjectId("Results");
  event->OnMenuStateEntered(state);
  event->OnMenuStateLeft(state);
  EXPECT_EQ(event->GetNextSequenceIndex(), 1) << "the first entry's sequence was cut short";
  event->OnMenuStateEntered(state);
  EXPECT_EQ(event->GetCurrentSequence(), event->GetSequence(1));
  // Sequence 1 is cut short like sequence 0 before it, so the next entry starts sequence 2.
  // Finishing that one moves the index past the last of three and back to 0.
  event->OnMenuStateLeft(state);
  event->OnMenuStateEntered(state);
  event->Update(0.1f);  // the third sequence's action has no delay: it finishes here
  EXPECT_EQ(actions[2]->executions, 1);
  EXPECT_EQ(event->GetNextSequenceIndex(), 0);
  // No sequence is running now, so leaving must not advance the index from 0 to 1.
  event->OnMenuStateLeft(state);
  EXPECT_EQ(event->GetNextSequenceIndex(), 0) << "a finished sequence moved on already";
}

TEST_F(DirectorAutomationTest, StateEventListensToTheDirectorFromStartToStop) {
  KIV::CEngine engine;
  CZL_App app;
  app.SetEngine(&engine);
  CZL_App::SetApp(&app);
  app.Start();
  SetDefaultFileDevice(kFileDeviceFolders);
  ASSERT_NE(app.GetDirector(), nullptr);
  auto& publisher = app.GetDirector()->GetMenuStatePublisher();

  auto event = BuildEvent<AutomationStateEvent>({{"Event", "OnEnter"}, {"StateName", "Options"}});
  AutomationSequence* sequence = MemNew<AutomationSequence>("s");
  auto* action = MemNew<CountingAction>("a");
  sequence->AddAction(action);
  event->AddSequence(sequence);
  FSMMenuStateEvent entered;
  entered.state = CObjectId("Options");
  // Notify is given this function to run on its observers, so the test can send an entry without a
  // running menu.
  const auto enter = [&](FSMMenuStateEventsObserver& observer) { observer.OnStateEntered(entered); };

  publisher.Notify(enter);
  EXPECT_EQ(action->executions, 0) << "not listening before Start";
  event->Start();
  EXPECT_TRUE(event->IsSubscribed());
  publisher.Notify(enter);
  EXPECT_EQ(action->executions, 1);
  event->Stop();
  EXPECT_FALSE(event->IsSubscribed());
  publisher.Notify(enter);
  EXPECT_EQ(action->executions, 1) << "not listening after Stop";
  // Started again on purpose, so that the event is destroyed while subscribed. Its destructor has
  // to unsubscribe, or the last Notify would call a dead object.
  event->Start();
  event.reset();
  publisher.Notify(enter);  // the destroyed event left the publisher
  CZL_App::SetApp(nullptr);
}

// --- the transition action

TEST_F(DirectorAutomationTest, TransitionActionRaisesItsLabelOnTheMenuMachine) {
  ASSERT_TRUE(FSMs()->LoadDescriptorList("data/automation/FSMList.xml"));
  Owned<MenuFSM> machine(FSMs()->CreateMenuFSM(FSMs()->FindFSM("MainMenu"), nullptr, nullptr));
  ASSERT_NE(machine, nullptr);
  // An empty identifier names no state, and the machine then settles in Root. Six updates of 1/30
  // s, 0.2 s in all, give it the time to get there.
  machine->Start(CObjectId());
  for (int i = 0; i < 6; ++i) machine->Update(1.0f / 30.0f);
  ASSERT_NE(machine->GetCurrentState(), nullptr);
  ASSERT_EQ(machine->GetCurrentState()->GetId(), CObjectId("Root"));
  // The action is given no machine of its own; it raises its label through this shared behaviour,
  // so the machine has to be set before the delay runs out.
  CZL_ZFSMMenuTransitionBehaviour::GetShared().SetMachine(machine.get());

  auto action = BuildAction<AutomationTransitionAction>({{"Transition", "GO_OPTIONS"}, {"Delay", "0.5"}});
  action->Start();
  // Half the delay of 0.5 has passed. The machine is updated as well, so that a label raised too
  // early would have carried it out of Root by the check.
  action->Update(0.25f);
  for (int i = 0; i < 6; ++i) machine->Update(1.0f / 30.0f);
  EXPECT_EQ(machine->GetCurrentState()->GetId(), CObjectId("Root")) << "before its delay";
  // 0.25 + 0.25 reaches 0.5 without rounding, so the label is raised on this update and the
  // machine follows it during its own updates.
  action->Update(0.25f);
  for (int i = 0; i < 6; ++i) machine->Update(1.0f / 30.0f);
  EXPECT_EQ(machine->GetCurrentState()->GetId(), CObjectId("Options"));
}

// --- the checker

TEST_F(DirectorAutomationTest, CheckerAnswersFromTheMenuDescriptorsAndTheInputManager) {
  ASSERT_TRUE(FSMs()->LoadDescriptorList("data/automation/FSMList.xml"));
  KIV::CEngine engine;
  ASSERT_TRUE(engine.RegisterInputDevice(KIV::kInputDeviceKindKeyboard));
  ASSERT_TRUE(engine.RegisterInputDevice(KIV::kInputDeviceKindPad));
  CZL_App app;
  app.SetEngine(&engine);
  CZL_App::SetApp(&app);
  KIV::CInputManager* input = GetAppInputManager();
  ASSERT_NE(input, nullptr);
  const int map = input->CreateActionMap("MenuMap", 1);
  ASSERT_GT(map, 0);
  ASSERT_TRUE(input->AddAction(map, "BACK", {"PAD_B"}));

  AutomationConsistencyChecker checker;
  const CObjectId menu("MainMenu");
  EXPECT_TRUE(checker.HasFSM(menu));
  EXPECT_FALSE(checker.HasFSM(CObjectId("Options")));
  EXPECT_TRUE(checker.FSMHasState(menu, "Options"));
  EXPECT_FALSE(checker.FSMHasState(menu, "Audio"));
  EXPECT_FALSE(checker.FSMHasState(CObjectId("NoMenu"), "Options"));
  EXPECT_TRUE(checker.StateHasTransition(menu, "Root", "GO_OPTIONS"));
  // BACK is an action in the input map and no transition of Root; the checker keeps the two sets
  // of names apart.
  EXPECT_FALSE(checker.StateHasTransition(menu, "Root", "BACK"));
  EXPECT_FALSE(checker.StateHasTransition(menu, "Audio", "BACK"));
  EXPECT_TRUE(checker.HasActionMap("MenuMap", 1));
  EXPECT_FALSE(checker.HasActionMap("MenuMap", 0));
  EXPECT_TRUE(checker.HasAction("MenuMap", 1, "BACK"));
  EXPECT_FALSE(checker.HasAction("MenuMap", 1, "PROCEED"));
  EXPECT_FALSE(checker.HasAction("MenuMap", 0, "BACK")) << "no map for the device";
  // The same checker object now gives the opposite answer, so it looks the input manager up on
  // each call rather than keeping it.
  CZL_App::SetApp(nullptr);
  EXPECT_FALSE(checker.HasActionMap("MenuMap", 1)) << "no application, no input manager";
}

// --- enabling in QA mode

class EnableAutomationTest : public DirectorAutomationTest {
 protected:
  // The base set-up runs first, with its own test folder; this one then moves to a second,
  // temporary folder, because the automation files and the marker are named by paths relative to
  // the current folder.
  void SetUp() override {
    DirectorAutomationTest::SetUp();
    char pattern[] = "/tmp/zeph_automation_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
    fs::current_path(m_root);
    fs::create_directories("data");
    fs::create_directories("Debug/Automations");
    // The list file names Main.xml, and Main.xml holds the automation, so finding MainMenu later
    // proves that both were read.
    Write("Debug/Automations/AutomationDescriptorList.xml",
          "<List><Descriptor file=\"Debug\\Automations\\Main.xml\"/></List>");
    Write("Debug/Automations/Main.xml",
          "<Automations><Automation Type=\"Automation\" Name=\"MainMenu\">"
          "<Event Type=\"AutomationStateEvent\" Name=\"e\"><Property Name=\"StateName\" Value=\"Root\"/></Event>"
          "</Automation></Automations>");
    // The QA answer is remembered between calls, so it is dropped before and after each test.
    ResetOfficialQAModeForTests();
  }
  // The temporary folder is left before it is removed, and the base tear-down comes last because
  // PreviousFolder is still read from m_files here.
  void TearDown() override {
    ResetOfficialQAModeForTests();
    SetThreadDefaultDevice(kFileDeviceDefault);
    std::error_code ec;
    fs::current_path(m_files.PreviousFolder(), ec);
    fs::remove_all(m_root, ec);
    DirectorAutomationTest::TearDown();
  }
  // The stream is a temporary that closes at the end of the statement, so the file is complete for
  // whoever reads it next. An existing file is replaced.
  static void Write(const char* name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

  std::string m_root;
};

TEST_F(EnableAutomationTest, OnlyInQAModeWithTheSwitchOn) {
  struct Case {
    const char* marker;  // null: no marker file
    bool enabled;
  };
  // A marker file alone is not enough: the key must be there and be on. Absent, 0 and false count
  // as off, 1 as on. The enabled case stands last because the checks after the loop need its
  // automation loaded.
  for (const Case& c : {Case{nullptr, false}, Case{"[CONFIG]\n", false},
                        Case{"[CONFIG]\nENABLE_FSM_AUTOMATION = 0\n", false},
                        Case{"[CONFIG]\nENABLE_FSM_AUTOMATION = false\n", false},
                        Case{"[CONFIG]\nENABLE_FSM_AUTOMATION = 1\n", true}}) {
    // Manager, remembered QA answer and marker file are reset in each round, so one case cannot
    // pass on the state of another.
    KIV::TSingleton<AutomationManager>::DestroyInstance();
    ResetOfficialQAModeForTests();
    std::error_code ec;
    fs::remove("data/OfficQA.qaf", ec);
    if (c.marker != nullptr) Write("data/OfficQA.qaf", c.marker);
    // The marker is already in place here, yet the answer is no even for the enabled case, until
    // IsOfficialQAMode(true) does the looking.
    EXPECT_EQ(DirectorEnableAutomation(), false) << "QA mode not looked for yet";
    IsOfficialQAMode(true);
    const std::string label = c.marker != nullptr ? c.marker : "(no marker)";
    EXPECT_EQ(DirectorEnableAutomation(), c.enabled) << label;
    AutomationManager* manager = AutomationManager::GetInstance();
    EXPECT_EQ(manager->IsEnabled(), c.enabled) << label;
    EXPECT_EQ(manager->Find(CObjectId("MainMenu")) != nullptr, c.enabled) << label;
    EXPECT_EQ(GetThreadDefaultDevice(), kFileDeviceDefault) << label;
    // The automated run's player is ridden by the AI while nobody uses his pad.
    EXPECT_EQ(CZL_AIComponent::IsIdlePlayerAutopilotOn(), c.enabled) << label;
    // The autopilot switch is static and survives the manager, so it is put back before the next
    // case expects it off.
    CZL_AIComponent::SetIdlePlayerAutopilot(false);
  }
  const Automation* automation = AutomationManager::GetInstance()->Find(CObjectId("MainMenu"));
  ASSERT_NE(automation, nullptr);
  ASSERT_EQ(automation->GetEventCount(), 1);
  const auto* event = dynamic_cast<const AutomationStateEvent*>(automation->GetEvent(0));
  ASSERT_NE(event, nullptr);
  EXPECT_STREQ(event->GetStateName(), "Root");
}

}  // namespace directorautomationtest
