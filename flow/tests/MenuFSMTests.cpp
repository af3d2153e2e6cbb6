// FSM descriptors and the menu machine on fixture files: templates, overriding files, the back history,
// parameter guards, modal levels, labels, the states' waits and behaviours.
#include "FlowTestSupport.h"

#include "flow/menu/MenuTransitionBehaviour.h"
#include "flow/states/ProceedState.h"
#include "flow/states/SavedState.h"
#include "genericlib/events/RegistryMethodHandler.h"

const ClassID flowtest::ModalTestState::s_ClassID("ModalTestState", &DefaultState::s_ClassID);

namespace flowtest {
namespace {

// Turns the raw values into strings that can be compared. A null value becomes "(null)", since a
// std::string must not be built from a null pointer; an absent property gives an empty list.
std::vector<std::string> Values(const Descriptor* descriptor, const char* name) {
  KIV::CGrowableArray<const char*> values;
  descriptor->GetValues(name, values);
  std::vector<std::string> out;
  for (const char* value : values) out.push_back(value != nullptr ? value : "(null)");
  return out;
}

// Writes a transition as label, condition and target, with "!" in front of a negated condition.
// One without a condition keeps its empty middle part, as in "OPEN,,Audio".
std::vector<std::string> Transitions(const State* state) {
  std::vector<std::string> out;
  for (const State::TransitionRecord& record : state->GetTransitions()) {
    out.push_back(std::string(record.label.c_str()) + "," + (record.negate ? "!" : "") + record.condition.c_str() +
                  "," + record.target.c_str());
  }
  return out;
}

TEST_F(FlowDataTest, TemplatesGiveTypeAndPropertiesButNotTheExcludedOnes) {
  ASSERT_TRUE(Factory()->LoadDescriptorList("data/fsm/TemplatesList.xml"));
  // The two lookups differ on purpose: a template is hidden from the list of machines but must
  // stay in the descriptor set, where other descriptors draw on it.
  EXPECT_FALSE(Factory()->HasFSM(CObjectId("BaseMenu"))) << "a template only is not a machine";
  EXPECT_NE(Factory()->GetDescriptorSet().Find(CObjectId("BaseMenu")), nullptr) << "but stays a template";
  const Descriptor* options = Factory()->FindFSM("Options");
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->GetElementId(), MenuFSM::s_ClassID.GetId()) << "the template's type, not its own";
  EXPECT_EQ(Values(options, "ExitTransition"), std::vector<std::string>({"EXIT_BACK"}));
  for (const char* excluded : {"NoEntryPoint", "ExitTransitionOnlyBack", "IsOnlyATemplate"}) {
    EXPECT_TRUE(Values(options, excluded).empty()) << excluded;
  }

  MenuFSMPtr machine = Build("Options");
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(machine->GetEntryPoint(), CObjectId("Root"));
  EXPECT_TRUE(machine->IsExitTransition("EXIT_BACK"));
  State* root = machine->FindState("Root");
  ASSERT_NE(root, nullptr);
  // The comparison is by order as well as by content, and it includes the two "@@" transitions
  // that the state holds besides OPEN and BACK.
  EXPECT_EQ(Transitions(root), std::vector<std::string>({"OPEN,,Audio", "BACK,,EXIT_BACK", "@@IDLE@@,,__Idle__",
                                                         "@@BLANK@@,,__Blank__"}));
  ASSERT_EQ(root->GetTags().Count(), 1);
  EXPECT_EQ(root->GetTags()[0], CObjectId("RootTag")) << "a Property element counts under its Name";
  auto* audio = dynamic_cast<ProceedState*>(machine->FindState("Audio"));
  ASSERT_NE(audio, nullptr) << "the state template's type wins over the state's own";
  EXPECT_EQ(audio->GetWaitFrames(), 2u);

  // The queries of the automation check.
  EXPECT_TRUE(Factory()->FSMHasState(CObjectId("Options"), "Audio"));
  EXPECT_FALSE(Factory()->FSMHasState(CObjectId("Options"), "Video"));
  // Labels are compared without regard to case but in full: "open" matches OPEN, while the
  // beginning "OPE" does not.
  EXPECT_TRUE(Factory()->StateHasTransition(CObjectId("Options"), "Root", "open"));
  EXPECT_TRUE(Factory()->StateHasTransition(CObjectId("Options"), "Root", "BACK"));
  EXPECT_FALSE(Factory()->StateHasTransition(CObjectId("Options"), "Root", "OPE"));
  EXPECT_FALSE(Factory()->StateHasTransition(CObjectId("Nothing"), "Root", "OPEN"));
}

TEST_F(FlowDataTest, ALaterFileOverridesAnFSMAndTheLastLabelWins) {
  ASSERT_TRUE(Factory()->LoadDescriptorList("data/fsm/TemplatesList.xml"));
  MenuFSMPtr machine = Build("MainMenu");
  ASSERT_NE(machine, nullptr);
  EXPECT_NE(machine->FindState("SecondVersion"), nullptr);
  EXPECT_EQ(machine->FindState("FirstVersion"), nullptr);
  ASSERT_NE(machine->FindLabel("Jump"), nullptr);
  EXPECT_STREQ(machine->FindLabel("Jump")->m_szStateName.c_str(), "SecondVersion");
  // An empty identifier asks for no particular entry, so the machine starts at its own entry
  // point.
  machine->Start(CObjectId());
  machine->JumpToLabel("Jump");
  Settle(machine.get());
  EXPECT_EQ(machine->GetCurrentState(), machine->FindState("SecondVersion"));
}

TEST_F(FlowDataTest, UnknownNamesAndTypesFailWithoutCallingAnAbsentCreator) {
  ASSERT_TRUE(StartFlow() != nullptr);
  EXPECT_FALSE(Factory()->LoadDescriptorList("data/fsm/NoSuchList.xml"));
  // A missing descriptor gives no machine. The case below has a descriptor, but its type has no
  // creator, and the answer is the same null.
  EXPECT_EQ(Factory()->CreateMenuFSM(nullptr, nullptr, nullptr), nullptr);
  ASSERT_NE(Factory()->FindFSM("BrokenMachine"), nullptr);
  EXPECT_EQ(Factory()->CreateMenuFSM(Factory()->FindFSM("BrokenMachine"), nullptr, nullptr), nullptr);
  MenuFSMPtr flow = Build("Flow");
  ASSERT_NE(flow, nullptr);
  // An unknown class costs the machine that one state; the machine itself and its other states are
  // still built.
  EXPECT_EQ(flow->FindState("Broken"), nullptr) << "a state of an unknown class is left out";
  EXPECT_NE(flow->FindState("Main"), nullptr);
  EXPECT_EQ(Factory()->CreateViewController(CObjectId("NoController"), ViewControllerCreationArgs()), nullptr);
  EXPECT_EQ(Factory()->CreateDialogHandler(CObjectId("NoHandler"), nullptr, nullptr, nullptr), nullptr);
}

TEST_F(FlowDataTest, BackGoesThroughTheHistory) {
  MenuFSMPtr flow = StartFlow();
  ASSERT_NE(flow, nullptr);
  EXPECT_EQ(Current(flow.get()), "Main");
  // The answer says that the label was dealt with, not that a change follows; the missing request
  // below shows that nothing was started.
  EXPECT_TRUE(flow->HandleLabel("BACK")) << "BACK in the first state does nothing";
  EXPECT_EQ(flow->GetRequestedState(), nullptr);

  flow->ProcessLabel("options");
  Settle(flow.get());
  flow->ProcessLabel("AUDIO");
  Settle(flow.get());
  // The history lists the current state first and then the way back to the first one.
  EXPECT_EQ(History(flow.get()), Log({"Audio", "Options", "Main"}));
  // Take also empties the observer's log, so the next expectation sees just the events of the BACK
  // that follows.
  m_observer.Take();

  flow->ProcessLabel("BACK");
  Settle(flow.get());
  EXPECT_EQ(Current(flow.get()), "Options");
  EXPECT_EQ(History(flow.get()), Log({"Options", "Main"}));
  // A change runs as request, exit, change, entry. The state left is told before the change is
  // reported and the new one after it.
  EXPECT_EQ(m_observer.Take(), Log({"back-requested Audio>Options", "exited Audio", "back-changed Audio>Options",
                                    "entered Options"}));

  // Entering a state that is deeper in the history truncates it to that state: a back step.
  flow->ProcessLabel("HOME");
  Settle(flow.get());
  EXPECT_EQ(Current(flow.get()), "Main");
  EXPECT_EQ(History(flow.get()), Log({"Main"}));
  EXPECT_EQ(m_observer.Take(), Log({"requested Options>Main", "exited Options", "back-changed Options>Main",
                                    "entered Main tagged"}));

  // A jump goes to its state by name, which empties the history; a state without back history is not
  // put in it.
  flow->JumpToLabel("ProfileChangeLabel");
  Settle(flow.get());
  EXPECT_EQ(Current(flow.get()), "Profile");
  // Neither the old states nor Profile remain, so the BACK below is handled but has no state to
  // return to.
  EXPECT_EQ(History(flow.get()), Log());
  EXPECT_TRUE(flow->HandleLabel("BACK"));
  EXPECT_EQ(flow->GetRequestedState(), nullptr);
}

TEST_F(FlowDataTest, ParameterGuardsAndTheirFallback) {
  MenuFSMPtr flow = StartFlow();
  ASSERT_NE(flow, nullptr);
  struct Case {
    const char* setup;  // "" never set, "0" false, "1" true
    const char* expected;
  };
  for (const Case& c : {Case{"", "News"}, Case{"0", "Career"}, Case{"1", "News"}}) {
    // A new machine for each case keeps a parameter set in one round out of the next, where "never
    // set" must really mean that.
    MenuFSMPtr machine = Build("Flow");
    machine->Start(CObjectId());
    if (c.setup[0] != '\0') machine->SetParameter("IsFirstSessionLoadInChamp", c.setup[0] == '1');
    // Evaluating names the target without going there. The label is then processed for real, and
    // both ways have to agree: an unset or true parameter leads to News, a false one to Career.
    EXPECT_STREQ(machine->EvaluateTransition(machine->GetCurrentState(), "Career").c_str(), c.expected) << c.setup;
    machine->ProcessLabel("CAREER");
    Settle(machine.get());
    EXPECT_EQ(Current(machine.get()), c.expected) << c.setup;
  }
  // A guard on a parameter that was never set is never taken.
  EXPECT_TRUE(flow->HandleLabel("ONLINE"));
  EXPECT_EQ(flow->GetRequestedState(), nullptr);
  flow->SetParameter("IsOnline", false);
  flow->SetParameter("IsOnline", true);
  // Setting a parameter again replaces its value instead of adding a second entry; the last value,
  // true, opens the guard below.
  EXPECT_EQ(flow->GetParameters().Parameters.Count(), 1);
  EXPECT_TRUE(flow->HandleLabel("ONLINE"));
  EXPECT_EQ(flow->GetRequestedState(), flow->FindState("Options"));
}

// An exit transition longer than the director's events is handed over all the same: its controller
// may keep the menus on it (the director refuses only the transition the controller maps it to).
TEST_F(FlowDataTest, ALongExitTransitionIsHandedOverForTheControllerToDecide) {
  MenuFSMPtr flow = StartFlow();
  ASSERT_NE(flow, nullptr);
  EXPECT_TRUE(flow->HandleLabel("FAR"));
  // Handling the label only starts the handover; the machine does not judge the length of the
  // transition itself.
  EXPECT_TRUE(flow->IsHandingOver());
}

TEST_F(FlowDataTest, LabelsThatLeadNowhereAreNotHandled) {
  MenuFSMPtr flow = StartFlow();
  ASSERT_NE(flow, nullptr);
  State* main = flow->FindState("Main");
  // False is kept for a label whose transition cannot be followed. A label that has no transition
  // at all is answered with true, as the third check shows.
  EXPECT_FALSE(flow->HandleLabel("NOWHERE")) << "a target that names no state";
  EXPECT_FALSE(flow->HandleLabel("MovieEnd"));
  EXPECT_TRUE(flow->HandleLabel("NO_TRANSITION_FOR_THIS")) << "a label without transition is ignored";
  EXPECT_FALSE(flow->IsHandingOver());
  // After all three labels the state is still active and nothing is requested, so a failed label
  // leaves the machine as it was.
  EXPECT_TRUE(main->IsActive());
  EXPECT_EQ(flow->GetRequestedState(), nullptr);

  // A posted label of 64 characters is refused, not cut into another one.
  const std::string tooLong = std::string(60, 'X') + "OPTIONS";
  flow->PostLabel(tooLong.c_str());
  Settle(flow.get());
  EXPECT_EQ(Current(flow.get()), "Main");

  // Two posts before one update: only the second is processed.
  flow->PostLabel("CAREER");
  flow->PostLabel("OPTIONS");
  Settle(flow.get());
  // Had both posts been kept, CAREER would have been processed first and taken the machine
  // elsewhere.
  EXPECT_EQ(Current(flow.get()), "Options");
  // An unknown jump label that was posted first does not get in the way of the valid one after it.
  flow->PostJumpLabel("NoSuchLabel");
  flow->PostJumpLabel("ProfileChangeLabel");
  Settle(flow.get());
  EXPECT_EQ(Current(flow.get()), "Profile");
}

TEST_F(FlowDataTest, StartTakesTheEntryOrAnAlternativeEntry) {
  ASSERT_TRUE(Factory()->LoadDescriptorList("data/fsm/FlowList.xml"));
  // Audio is a state of this machine but not one of its alternative entries, so asking for it
  // falls back to Main just as the empty identifier does.
  for (const char* entry : {"", "Options", "Audio"}) {
    MenuFSMPtr machine = Build("Flow");
    machine->Start(CObjectId(entry));
    EXPECT_EQ(Current(machine.get()), std::string(entry) == "Options" ? "Options" : "Main") << entry;
  }
  MenuFSMPtr machine = Build("Flow");
  // Without an entry point even the valid alternative "Options" is not taken.
  machine->SetEntryPoint(CObjectId());
  machine->Start(CObjectId("Options"));
  EXPECT_EQ(machine->GetCurrentState(), nullptr) << "no entry point, no start";
}

TEST_F(FlowDataTest, ModalLevelsOpenAndCloseInOrder) {
  MenuFSMPtr flow = StartFlow();
  ASSERT_NE(flow, nullptr);
  flow->ProcessLabel("MODAL");
  Settle(flow.get());
  auto* modal = dynamic_cast<ModalTestState*>(flow->GetCurrentState());
  ASSERT_NE(modal, nullptr);

  EXPECT_TRUE(flow->HandleLabel("OPEN_POPUP"));
  EXPECT_TRUE(flow->HandleLabel("EXIT_MODAL"));
  // The entries give the label, the view, 1 for opening or 0 for closing, and the level. A closing
  // reports the level it closes, so the pair reads "1 1" and then "0 1".
  EXPECT_EQ(modal->modal, Log({"OPEN_POPUP PopupView 1 1", "EXIT_MODAL PopupView 0 1"}));
  // With the stack empty the label is still answered with true, but the state is not called again;
  // the unchanged size below proves it.
  EXPECT_TRUE(flow->HandleLabel("EXIT_MODAL")) << "nothing left to close";
  EXPECT_EQ(modal->modal.size(), 2u);
  modal->modal.clear();

  // A normal transition with two levels open closes both, innermost first.
  flow->HandleLabel("OPEN_POPUP");
  flow->HandleLabel("OPEN_INNER");
  EXPECT_EQ(flow->GetModalStack().Count(), 2);
  flow->HandleLabel("HOME");
  // HOME closes level 2 and then level 1, and the state hears of the transition only after both. A
  // view on top is thus never left open over one that has already gone.
  EXPECT_EQ(modal->modal, Log({"OPEN_POPUP PopupView 1 1", "OPEN_INNER InnerView 1 2", "HOME InnerView 0 2",
                               "HOME PopupView 0 1", "taken HOME"}));
  EXPECT_EQ(flow->GetModalStack().Count(), 0);
  Settle(flow.get());
  EXPECT_EQ(Current(flow.get()), "Main");
}

TEST_F(FlowDataTest, ProceedStatesWaitFramesOrSeconds) {
  // The rate has to be set before the machine is built, because seconds are turned into frames
  // when the property is read: 1.5 times 30 gives 45.
  State::SetMenuFrameRate(30.0f);
  MenuFSMPtr flow = StartFlow();
  ASSERT_NE(flow, nullptr);
  auto* wait3 = dynamic_cast<ProceedState*>(flow->FindState("Wait3"));
  auto* waitSeconds = dynamic_cast<ProceedState*>(flow->FindState("WaitSeconds"));
  ASSERT_NE(wait3, nullptr);
  ASSERT_NE(waitSeconds, nullptr);
  EXPECT_EQ(waitSeconds->GetWaitFrames(), 45u) << "1.5 seconds at 30 frames per second";

  flow->ProcessLabel("WAIT");
  Settle(flow.get(), 2);  // Main leaves (phase 4, then 0)
  flow->Update(0);        // Wait3 entered, first run of its update hook
  EXPECT_EQ(Current(flow.get()), "Wait3");
  // This is the second of three runs. The entry update already counted as the first, so the state
  // proceeds in the second update after it.
  flow->Update(0);
  EXPECT_FALSE(wait3->HasProceeded());
  flow->Update(0);  // third run
  EXPECT_TRUE(wait3->HasProceeded());
  EXPECT_EQ(flow->GetRequestedState(), flow->FindState("Main"));
  Settle(flow.get());
  EXPECT_EQ(Current(flow.get()), "Main");

  // Entered again: its frames are spent, it proceeds during its entry.
  flow->ProcessLabel("WAIT");
  // Two updates leave Main and the third enters Wait3. The count of frames is not started again on
  // entry, so the state proceeds in that same update.
  Settle(flow.get(), 3);
  EXPECT_TRUE(wait3->HasProceeded());
  Settle(flow.get());
  EXPECT_EQ(Current(flow.get()), "Main");

  flow->ProcessLabel("WAIT_SECONDS");
  int updates = 0;
  // The limit of 10 updates ends the loop if the state is never reached, so a failure shows in the
  // checks below instead of hanging the test.
  while (Current(flow.get()) != "WaitSeconds" && updates < 10) {
    flow->Update(0);
    ++updates;
  }
  int waited = 0;
  while (!waitSeconds->HasProceeded() && waited < 100) {
    flow->Update(0);
    ++waited;
  }
  EXPECT_EQ(waited, 44) << "45 runs of the hook, the first in the update of the entry";

  // A later "WaitFrames" replaces the frames from seconds; a state without properties proceeds at once.
  ProceedState state(nullptr, "Alone", nullptr);
  state.SetWaitSeconds(1.5f);
  state.SetWaitFrames(2);
  EXPECT_EQ(state.GetWaitFrames(), 2u);
  // A negative time gives 0 frames. The count is unsigned, so a plain conversion of a negative
  // number would not give a usable wait.
  state.SetWaitSeconds(-1.0f);
  EXPECT_EQ(state.GetWaitFrames(), 0u);
}

TEST_F(FlowDataTest, EveryBehaviourOfAStateRunsAndIsDestroyed) {
  MenuFSMPtr flow = StartFlow();
  ASSERT_NE(flow, nullptr);
  flow->ProcessLabel("BUSY");
  // Two updates take Main out; the third enters Busy and runs its behaviours for the first time.
  Settle(flow.get(), 3);
  State* busy = flow->FindState("Busy");
  ASSERT_EQ(flow->GetCurrentState(), busy);
  EXPECT_EQ(busy->GetBehaviourCount(), 2) << "two behaviours with creators; one without gives none";
  // Two behaviours belong to the state and one more is nested in one of them, which is why three
  // are alive while the state counts two.
  EXPECT_EQ(CountingBehaviour::Alive(), 3) << "the nested one was handed to its parent";
  const Log calls = CountingBehaviour::Calls();
  // Checked as a hard condition because the next line takes the first four entries and would run
  // past the end of a shorter log.
  ASSERT_GE(calls.size(), 4u);
  // Both behaviours are entered before either is updated, in the order of the state.
  EXPECT_EQ(Log(calls.begin(), calls.begin() + 4), Log({"enter 0", "enter 1", "update 0", "update 1"}));

  flow->ProcessLabel("DONE");
  // No update has run since the label, so the behaviours are gone as soon as the transition is
  // taken, not when the state has finished leaving.
  EXPECT_EQ(CountingBehaviour::Alive(), 0) << "left: every behaviour is destroyed";
  EXPECT_EQ(Log(CountingBehaviour::Calls().end() - 2, CountingBehaviour::Calls().end()), Log({"exit 0", "exit 1"}));
  Settle(flow.get());
  EXPECT_EQ(Current(flow.get()), "Main");
}

// A creator in the form the factory registers. The object comes from MemNew and has to be given
// back through StateBehaviour::Destroy, not with a plain delete.
StateBehaviour* CreatePostingBehaviour() {
  CountingBehaviour* behaviour = MemNew<CountingBehaviour>();
  behaviour->labelOnUpdate = "DONE";
  return behaviour;
}

TEST_F(FlowDataTest, ABehaviourReadsItsDescriptorAndPostsItsResult) {
  MenuFSMPtr flow = StartFlow();
  ASSERT_NE(flow, nullptr);
  State* busy = flow->FindState("Busy");
  const PropertyData* entry = nullptr;
  for (int i = 0; i < busy->GetDescriptor()->GetPropertyCount(); ++i) {
    // A state's properties are matched by identifier, and the search stops at the first behaviour
    // entry. If there is none, entry stays null and the check after the loop ends the test.
    if (busy->GetDescriptor()->GetProperty(i)->GetName() == StateBehaviour::s_ClassID.GetId()) {
      entry = busy->GetDescriptor()->GetProperty(i);
      break;
    }
  }
  ASSERT_NE(entry, nullptr);
  // Created directly from the property and never attached to a state, so no state will destroy it;
  // the test does so below.
  StateBehaviour* behaviour = Factory()->CreateStateBehaviour(entry);
  ASSERT_NE(behaviour, nullptr);
  const char* speed = nullptr;
  EXPECT_TRUE(behaviour->GetDescriptorValue("Speed", &speed));
  EXPECT_STREQ(speed, "7");
  // A name the descriptor lacks gives false.
  EXPECT_FALSE(behaviour->GetDescriptorValue("Colour", &speed));
  StateBehaviour::Destroy(behaviour);

  // A behaviour's label is processed at the end of the machine's update.
  Factory()->RegisterStateBehaviour(&CreatePostingBehaviour, CObjectId("CountingBehaviour"));
  flow->ProcessLabel("BUSY");
  Settle(flow.get(), 3);  // Main leaves in two updates; Busy is entered and updated in the third
  // The behaviour posts DONE during the third update, and the request for Main exists when that
  // update returns.
  EXPECT_EQ(flow->GetRequestedState(), flow->FindState("Main"));
  Settle(flow.get());
  EXPECT_EQ(Current(flow.get()), "Main");
}

TEST_F(FlowDataTest, EventsOfTheStates) {
  struct Listener {
    void OnEvent(EventRegistry::EventNode* node) { fired.push_back(node->PathId); }
    void OnStateEnter(SStateNameParam& param) { entered.push_back(param.StateName); }
    std::vector<CObjectId> fired;
    std::vector<CObjectId> entered;
  } listener;
  RegistryMethodHandlerMultiple<Listener> handler;
  // The subscription names just the first part of the path and receives the events below it, such
  // as "Test/Main/Enter".
  handler.Subscribe("Test");
  handler.Bind(&listener, &Listener::OnEvent);
  RegistryMethodHandler<Listener, SStateNameParam> enterHandler;
  // This event carries a parameter, so its metadata is given with the subscription and the bound
  // method receives it already typed.
  enterHandler.Subscribe("State/Enter", SStateNameParam::GetMetadata());
  enterHandler.Bind(&listener, &Listener::OnStateEnter);

  // Both handlers have to be bound by now, because starting the flow enters Main and fires its
  // events.
  MenuFSMPtr flow = StartFlow();
  ASSERT_NE(flow, nullptr);
  EXPECT_EQ(listener.fired, std::vector<CObjectId>({CObjectId("Test/Main/Enter"), CObjectId("Test/Main/Enter2")}));
  EXPECT_EQ(listener.entered, std::vector<CObjectId>({CObjectId("Main")}));
  listener.fired.clear();
  flow->ProcessLabel("OPTIONS");
  // The transition's event fires while the label is processed; the exit event is absent here and
  // comes only with the updates below.
  EXPECT_EQ(listener.fired, std::vector<CObjectId>({CObjectId("Test/Main/Options")}));
  listener.fired.clear();
  Settle(flow.get());
  EXPECT_EQ(listener.fired, std::vector<CObjectId>({CObjectId("Test/Main/Exit")})) << "fired when replaced";
}

TEST_F(FlowDataTest, TheCurrentMachineAndTheSharedBehaviourForgetADestroyedMachine) {
  MenuFSMPtr flow = StartFlow();
  ASSERT_NE(flow, nullptr);
  // The behaviour is one object shared by the machines, so it has to follow whichever machine is
  // current and drop it when that machine is destroyed.
  CZL_ZFSMMenuTransitionBehaviour& shared = CZL_ZFSMMenuTransitionBehaviour::GetShared();
  EXPECT_EQ(MenuFSM::GetCurrent(), flow.get());
  EXPECT_EQ(shared.GetMachine(), flow.get());
  EXPECT_EQ(flow->GetCurrentState()->GetTransitionBehaviour(), &shared);
  // Asking does not change anything: the same label OPTIONS can be queried and the machine stays
  // in Main.
  EXPECT_EQ(shared.CanGoTo("NOWHERE"), 0);
  EXPECT_EQ(shared.CanGoTo("OPTIONS"), 1);
  Settle(flow.get());
  EXPECT_TRUE(shared.RaiseLabel("Main"));
  Settle(flow.get());
  EXPECT_EQ(Current(flow.get()), "Main");

  // Destroying the machine is the step under test; both global pointers must be null afterwards.
  flow.reset();
  EXPECT_EQ(MenuFSM::GetCurrent(), nullptr);
  EXPECT_EQ(shared.GetMachine(), nullptr);
  EXPECT_EQ(shared.CanGoTo("OPTIONS"), 0);
  // Raising a label without a machine still answers true, while CanGoTo answers 0, so only the
  // latter tells whether the label leads anywhere.
  EXPECT_TRUE(shared.RaiseLabel("OPTIONS"));
}

// A layer side that records what the menu asks of it.
class RecordingLayers : public Layers::IMenuLayerAccess {
 public:
  void AttachMenuFSM(MenuFSM* machine) override { attached = machine; }
  void Update(float) override { ++updates; }
  void OnStateRequested(MenuFSM*, State* requested) override {
    calls.push_back("requested " + RecordingObserver::Name(requested->GetId()));
  }
  void OnMenuFSMDestroyed(MenuFSM* machine) override {
    calls.push_back("destroyed");
    // Forgets the machine only if it is the attached one, so the end of an earlier machine does
    // not detach a newer one.
    if (attached == machine) attached = nullptr;
  }
  void SendActionToGroup(const CObjectId&, const char* action) override { calls.push_back(std::string("action ") + action); }
  bool HasCurrentGroup() override { return hasGroup; }
  bool CloseAllLayersOfCurrentGroup() override {
    calls.push_back("close all");
    return true;
  }
  // Without a current group the phase is -1, whatever the field holds.
  int GetCurrentGroupPhase() override { return hasGroup ? phase : -1; }
  // Stores the phase as well as logging it, so the state reads back its own change in later
  // updates.
  void SetCurrentGroupPhase(int value) override {
    calls.push_back("phase " + std::to_string(value));
    phase = value;
  }

  MenuFSM* attached = nullptr;
  int updates = 0;
  bool hasGroup = true;
  int phase = 2;
  Log calls;
};

TEST_F(FlowDataTest, CloseAllLayersWaitsForTheGroupOrProceedsWithoutLayers) {
  for (bool withLayers : {true, false}) {
    RecordingLayers layers;
    // Installed before the machine starts. The object lives for one round of the loop, so both
    // ways out of the round take the pointer back.
    if (withLayers) Layers::SetMenuLayerAccess(&layers);
    MenuFSMPtr flow = StartFlow();
    ASSERT_NE(flow, nullptr);
    auto* wait = dynamic_cast<ProceedState*>(flow->FindState("Wait3"));
    // With no frames to wait for, closing the layers is the one thing that can hold the state
    // back.
    wait->SetWaitFrames(0);
    wait->SetCloseAllLayers(true);
    flow->ProcessLabel("WAIT");
    Settle(flow.get(), 6);
    if (!withLayers) {
      EXPECT_TRUE(wait->HasProceeded()) << "no layers: nothing to close";
      Layers::SetMenuLayerAccess(nullptr);
      continue;
    }
    EXPECT_EQ(Current(flow.get()), "Wait3");
    EXPECT_FALSE(wait->HasProceeded()) << "waits for the group to close";
    // Six updates have run, yet the closing was asked for once; the state then just watches the
    // group's phase.
    EXPECT_EQ(layers.calls, Log({"requested Wait3", "close all"}));
    // The test plays the layers and reports the group as closed.
    layers.phase = Layers::kLayerGroupClosed;
    flow->Update(0);
    EXPECT_TRUE(wait->HasProceeded());
    // On seeing the closed group the state first sets its phase to 1 and then proceeds, which
    // requests Main.
    EXPECT_EQ(layers.calls, Log({"requested Wait3", "close all", "phase 1", "requested Main"}));
    // The machine is destroyed while the layers are still installed; otherwise they would not hear
    // of it.
    flow.reset();
    EXPECT_EQ(layers.calls.back(), "destroyed");
    Layers::SetMenuLayerAccess(nullptr);
  }
}

TEST_F(FlowDataTest, StatePropertiesOfTheRegister) {
  MenuFSMPtr flow = StartFlow();
  ASSERT_NE(flow, nullptr);
  DefaultState state(flow.get(), "", nullptr);
  EXPECT_EQ(state.GetId(), CObjectId::FromUInt64(0x33FF64F132C2B49DULL)) << "an empty name";
  CPropertiesRegister& properties = Factory()->GetPropertiesRegister();
  const CObjectId type = DefaultState::s_ClassID.GetId();
  // The register passes the target on as an untyped pointer, so it has to be the State address. A
  // void pointer made directly from the derived type need not be the same address.
  void* target = static_cast<State*>(&state);
  EXPECT_TRUE(properties.SetProperty(type, target, CObjectId("Transition"), "GO,!Flag,There"));
  EXPECT_TRUE(properties.SetProperty(type, target, CObjectId("Transition"), "STAY,Here"));
  // A value without a target is accepted with true but adds no transition. Three parts give label,
  // condition and target; two parts leave the condition empty.
  EXPECT_TRUE(properties.SetProperty(type, target, CObjectId("Transition"), "ALONE"));
  EXPECT_EQ(Transitions(&state), std::vector<std::string>({"GO,!Flag,There", "STAY,,Here"}));

  EXPECT_TRUE(properties.SetProperty(type, target, CObjectId("NoBackHistory"), "false"));
  EXPECT_EQ(state.GetFlags(), 0u);
  EXPECT_TRUE(properties.SetProperty(type, target, CObjectId("SetBackHistory"), "Main,Options"));
  // One property sets both flags: a state with an explicit back history also stays out of the
  // normal one.
  EXPECT_EQ(state.GetFlags(), static_cast<KIV::uint32>(State::kFlagNoBackHistory | State::kFlagExplicitBackHistory));
  EXPECT_EQ(state.GetBackHistoryNames().Count(), 2);

  EXPECT_TRUE(properties.SetProperty(type, target, CObjectId("EventOnEnter"), ""));
  EXPECT_EQ(state.FindTrigger("OnEnter"), nullptr) << "an empty path changes nothing";
  // Three values are refused without an error: the register answers true because the property
  // exists, and just the missing trigger shows that nothing was stored.
  EXPECT_TRUE(properties.SetProperty(type, target, CObjectId("EventOnTransition"), "GO,Path/A,Path/B"));
  EXPECT_EQ(state.FindTrigger("GO"), nullptr) << "not exactly two values";
  EXPECT_TRUE(properties.SetProperty(type, target, CObjectId("EventOnTransition"), "GO,Path/A"));
  // The trigger stored under "GO" is found as "go", so triggers ignore case like labels do.
  ASSERT_NE(state.FindTrigger("go"), nullptr);

  // Properties of other classes do not reach a DefaultState.
  EXPECT_FALSE(properties.SetProperty(type, target, CObjectId("WaitFrames"), "3"));
  // The null marker is refused too, although Tag itself is a known property, and no tag is added.
  EXPECT_FALSE(properties.SetProperty(type, target, CObjectId("Tag"), "%NULL_VALUE%"));
  EXPECT_TRUE(state.GetTags().IsEmpty());
  EXPECT_TRUE(properties.SetProperty(ProceedState::s_ClassID.GetId(), static_cast<State*>(flow->FindState("Wait3")),
                                     CObjectId("Tag"), "Inherited"))
      << "a ProceedState has the properties of State";
}

TEST_F(FlowDataTest, JumpLabelsNotifyAndGoStraightToTheirState) {
  MenuFSMPtr flow = StartFlow();
  ASSERT_NE(flow, nullptr);
  // Drops what the start of the flow reported, so the next log holds the jump alone.
  m_observer.Take();
  flow->JumpToLabel("NoSuchLabel");
  EXPECT_EQ(flow->GetRequestedState(), nullptr);
  flow->JumpToLabel("ProfileChangeLabel");
  // The request is there before any update has run, since a jump is processed at once; the state
  // itself changes only with the updates below.
  EXPECT_EQ(m_observer.Take(), Log({"requested Main>Profile"}));
  EXPECT_STREQ(flow->GetLastLabel(), "ProfileChangeLabel");
  Settle(flow.get());
  EXPECT_EQ(Current(flow.get()), "Profile");
}

}  // namespace
}  // namespace flowtest

namespace flowtest {
namespace {

TEST(MenuStatePhaseTest, DefaultAndSavedStatesEnterAndLeaveByPhases) {
  // Neither state has a machine or a descriptor: the phases advance through Enter, Leave and Tick
  // alone.
  DefaultState plain(nullptr, "Plain", nullptr);
  SavedState saved(nullptr, "Saved", nullptr);
  plain.Enter();
  saved.Enter();
  // A default state is active straight after Enter, while a saved state needs one Tick to get
  // there.
  EXPECT_EQ(plain.GetPhase(), State::kPhaseActive);
  EXPECT_EQ(saved.GetPhase(), State::kPhaseEntering) << "one update more to enter";
  saved.Tick();
  EXPECT_EQ(saved.GetPhase(), State::kPhaseActive);
  plain.Tick();
  saved.Tick();
  EXPECT_EQ(plain.GetPhase(), State::kPhaseActive) << "active: nothing happens";

  plain.Leave();
  saved.Leave();
  plain.Tick();
  saved.Tick();
  // The first Tick after Leave brings both to the same phase, and their ways part after it: the
  // default state is done on the second Tick, the saved state on the third.
  EXPECT_EQ(plain.GetPhase(), State::kPhaseExitRequested);
  EXPECT_EQ(saved.GetPhase(), State::kPhaseExitRequested);
  plain.Tick();
  saved.Tick();
  EXPECT_EQ(plain.GetPhase(), State::kPhaseDone);
  EXPECT_EQ(saved.GetPhase(), State::kPhaseExiting) << "one update more to leave";
  saved.Tick();
  EXPECT_EQ(saved.GetPhase(), State::kPhaseDone);
}

}  // namespace
}  // namespace flowtest
