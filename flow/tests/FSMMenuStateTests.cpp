// Game-flow states of a director machine running menu machines: the hand-over of exit transitions,
// the macro controller's calls, going idle and coming back, releasing, and the sample data's flow.
#include "FlowTestSupport.h"

#include "flow/fsm/FSMMachine.h"
#include "flow/menu/FSMMenuState.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"

namespace flowtest {
namespace {

// A director state that builds its menu machine on its first entry and re-enters it afterwards.
class TestPhaseState : public FSMMenuState {
 public:
  explicit TestPhaseState(const char* fsmName) { SetFSMName(fsmName); }
  void OnEnter(const char* parameter, DynamicMetadataClass* package) override {
    entries.push_back(parameter);
    // The menu machine outlives an exit unless it was released, so a later entry finds it and
    // wakes it instead of building a second one.
    if (GetMenuFSM() == nullptr) {
      BuildMenuFSM(true);
      // As the director's phase states do: the controller drives the new machine.
      if (CMacroController* controller = GetMacroController()) {
        controller->SetLabelHandler(GetMenuFSM());
        controller->SetParameterHandler(GetMenuFSM());
      }
    } else {
      ReenterMenu();
    }
    // The base class runs last, when the machine has been built and the controller already points
    // to it.
    FSMMenuState::OnEnter(parameter, package);
  }
  bool MapExitLabel(const char* label, FSMText64& out) override {
    if (releaseOnExit) {
      // As the director's phase states release a phase that ends: while the menu machine hands over.
      ReleaseMenuOnExit();
      DestroyMacroController();
    }
    if (!mapTo.empty()) {
      out.Assign(mapTo.c_str());
      return true;
    }
    // Read only now: after a release above, the controller is null, so the label falls through to
    // the base class instead of to a destroyed controller.
    if (CMacroController* controller = GetMacroController()) return controller->HandleMenuLabel(label, out);
    return FSMMenuState::MapExitLabel(label, out);
  }

  Log entries;
  std::string mapTo;
  bool releaseOnExit = false;
};

class PlainState : public CFSMState {
 public:
  void OnEnter(const char* parameter, DynamicMetadataClass*) override { entries.push_back(parameter); }
  Log entries;
};

class RecordingDirectorObserver : public FSMMenuStateEventsObserver {
 public:
  void OnMenuFSMEntered(const char* name) override { log.push_back(std::string("menu entered ") + name); }
  void OnMenuFSMExited(const char* name) override { log.push_back(std::string("menu exited ") + name); }
  void OnStateEntered(const FSMMenuStateEvent& event) override {
    log.push_back(std::string(event.fsmName) + " state entered " + RecordingObserver::Name(event.state));
  }
  void OnStateExited(const FSMMenuStateEvent& event) override {
    log.push_back(std::string(event.fsmName) + " state exited " + RecordingObserver::Name(event.state));
  }
  Log log;
};

// The text a data package holds under the name, or "(none)".
std::string PackageText(DynamicMetadataClass& package, const char* name) {
  KIV::MetadataQueryResult found;
  if (package.GetInstance() == nullptr ||
      !KIV::MetadataQuery::GetData(package.Update(), package.GetInstance(), name, found) || found.Count() != 1) {
    // A text that exists but is empty is answered as "", so "(none)" is left for a package without
    // an instance or without exactly one match.
    return "(none)";
  }
  return static_cast<const char*>(found.GetResult(0));
}

class FSMMenuStateTest : public FlowDataTest {
 protected:
  void SetUp() override {
    FlowDataTest::SetUp();
    m_directorSubscription.Subscribe(&m_publisher);
  }
  void RunFrame() {
    // The 64 steps bound the frame, so a machine that keeps progressing cannot hang the test.
    for (int i = 0; i < 64 && m_director.Tick(1.0f / 30.0f); ++i) {
    }
  }
  // Frames until the condition holds (at most limit); answers the frames run.
  template <class Condition>
  int RunUntil(Condition&& condition, int limit = 200) {
    // The condition is tested before the first frame, so 0 means it already held. Running into the
    // limit is not reported as a failure; callers check the outcome themselves.
    int frames = 0;
    while (!condition() && frames < limit) {
      RunFrame();
      ++frames;
    }
    return frames;
  }
  void Add(FSMMenuState* state) {
    // The publisher is set before the state joins the director, so its very first entry is already
    // reported to the observer.
    state->SetMenuStatePublisher(&m_publisher);
    m_director.AddState(state);
  }

  PublisherHelper<FSMMenuStateEventsObserver> m_publisher;
  RecordingDirectorObserver m_directorObserver;
  SubscriberHelper<FSMMenuStateEventsObserver> m_directorSubscription{&m_directorObserver};
  CFSMMachine m_director;
};

TEST_F(FSMMenuStateTest, AnExitTransitionIsHandedToTheDirectorAsItsEvent) {
  ASSERT_TRUE(Factory()->LoadDescriptorList("data/fsm/FlowList.xml"));
  Log calls;
  RecordingController* controller = MemNew<RecordingController>(&calls);

  TestPhaseState menu("Flow");
  menu.SetMacroController(controller);
  PlainState race;
  Add(&menu);
  m_director.AddState(&race);
  menu.AddTransition("EXIT_TO_RACE", nullptr, &race, "FromMenu", false, false);
  m_director.SetInitialState(&menu);
  m_director.Init();
  RunFrame();

  MenuFSM* flow = menu.GetMenuFSM();
  ASSERT_NE(flow, nullptr);
  EXPECT_EQ(Current(flow), "Main");
  EXPECT_EQ(flow->GetMacroController(), controller);
  EXPECT_EQ(flow->GetTransitionHandler(), &menu);
  EXPECT_NE(menu.GetInformationsPackage().GetInstance(), nullptr) << "the declared exit transition has its record";
  // The record exists before any exit but its text is still empty; it reads EXIT_TO_RACE by the
  // time the director has reached the race state.
  EXPECT_EQ(PackageText(menu.GetInformationsPackage(), "ExitTransition"), "");
  EXPECT_EQ(calls, Log({"declare", "menu enter"}));
  EXPECT_EQ(m_directorObserver.log, Log({"Flow state entered Main", "menu entered Flow"}));
  EXPECT_EQ(m_director.GetObservers()->Find(&menu) != nullptr, true) << "observes the director while entered";

  flow->ProcessLabel("RACE");
  EXPECT_EQ(flow->GetCurrentState()->GetExitLabel(), std::string("@@IDLE@@"));
  const CZL_FSMTag* tag = m_director.GetTag(0);
  // The wait stops as soon as the event is pending, since the next frame already takes it. The
  // second condition ends the wait if the director took it within the same frame.
  RunUntil([&] { return tag->HasPendingEvent() || m_director.GetCurrentState(0) == &race; });
  EXPECT_EQ(flow->GetCurrentState(), flow->GetIdleState());
  ASSERT_TRUE(tag->HasPendingEvent());
  EXPECT_STREQ(tag->GetPendingEvent(), "EXIT_TO_RACE");
  EXPECT_EQ(tag->GetPendingPriority(), 1);
  RunFrame();
  EXPECT_EQ(m_director.GetCurrentState(0), &race);
  EXPECT_EQ(race.entries, Log({"FromMenu"}));
  EXPECT_EQ(menu.GetMenuFSM(), flow) << "kept: not released";
  EXPECT_EQ(calls, Log({"declare", "menu enter", "menu exit", "store"}));
  EXPECT_EQ(PackageText(menu.GetInformationsPackage(), "ExitTransition"), "EXIT_TO_RACE")
      << "the controller's exit transition is in the package the next state receives";
  EXPECT_GT(controller->updates, 0);
  EXPECT_EQ(m_directorObserver.log.back(), "menu exited Flow");
  // The observer list may be gone altogether once the menu has left it, so a null list counts as
  // not observing.
  EXPECT_EQ(m_director.GetObservers() == nullptr || m_director.GetObservers()->Find(&menu) == nullptr, true);
}

TEST_F(FSMMenuStateTest, TheDirectorSendsTheMenuIdleAndReenteringComesBack) {
  ASSERT_TRUE(Factory()->LoadDescriptorList("data/fsm/FlowList.xml"));
  TestPhaseState menu("Flow");
  Add(&menu);
  m_director.SetInitialState(&menu);
  m_director.Init();
  RunFrame();
  MenuFSM* flow = menu.GetMenuFSM();
  ASSERT_NE(flow, nullptr);
  flow->ProcessLabel("OPTIONS");
  Settle(flow);

  // The notice reaches the menu because the state observes the director while it is entered.
  m_director.Notify(FSMMenuState::kGoIdleCode, 0);
  Settle(flow);
  EXPECT_EQ(flow->GetCurrentState(), flow->GetIdleState());
  m_director.Notify(FSMMenuState::kGoIdleCode, 0);
  EXPECT_EQ(flow->GetRequestedState(), nullptr) << "already idle";

  // Null means that the way back has only been requested, so the menu must settle first. Options,
  // not the starting state Main, is where it was when sent idle; once there, the same call answers
  // the current state.
  EXPECT_EQ(menu.ReenterMenu(), nullptr) << "idle: it goes back";
  Settle(flow);
  EXPECT_EQ(Current(flow), "Options");
  EXPECT_EQ(menu.ReenterMenu(), flow->FindState("Options"));
}

TEST_F(FSMMenuStateTest, ReleasingTheMenuAndTheController) {
  ASSERT_TRUE(Factory()->LoadDescriptorList("data/fsm/FlowList.xml"));
  Log calls;
  // Allocated with MemNew because the state destroys the controller itself in
  // DestroyMacroController; the test must not use this pointer after that call.
  RecordingController* controller = MemNew<RecordingController>(&calls);
  TestPhaseState menu("Flow");
  menu.SetMacroController(controller);
  PlainState other;
  Add(&menu);
  m_director.AddState(&other);
  menu.AddTransition("LEAVE", nullptr, &other, nullptr, false, false);
  m_director.SetInitialState(&menu);
  m_director.Init();
  RunFrame();
  ASSERT_NE(menu.GetMenuFSM(), nullptr);
  menu.SetAltEntry(CObjectId("Options"));

  // The release takes effect in two stages: the data package is emptied at once, while the menu
  // machine stays until the state is left and is destroyed there.
  menu.ReleaseMenuOnExit();
  EXPECT_EQ(menu.GetInformationsPackage().GetPropertyCount(), 0);
  EXPECT_EQ(menu.GetInformationsPackage().GetInstance(), nullptr);
  m_director.SetEvent("LEAVE", 1, 0);
  RunFrame();
  EXPECT_EQ(menu.GetMenuFSM(), nullptr) << "destroyed on exit";
  EXPECT_EQ(MenuFSM::GetCurrent(), nullptr);
  EXPECT_TRUE(menu.GetAltEntry().IsEmpty());
  EXPECT_EQ(calls, Log({"declare", "menu enter", "menu exit"})) << "nothing stored for a released menu";
  // The controller outlives the machine it was driving, so both handler pointers have to be
  // cleared or they would point to a destroyed object.
  EXPECT_EQ(controller->GetLabelHandler(), nullptr) << "the destroyed machine is no longer driven";
  EXPECT_EQ(controller->GetParameterHandler(), nullptr);

  menu.DestroyMacroController();
  EXPECT_EQ(menu.GetMacroController(), nullptr);
  EXPECT_EQ(calls, Log({"declare", "menu enter", "menu exit", "stop", "destroyed"}));
  EXPECT_EQ(CMacroController::GetChainHead(), nullptr);
}

TEST_F(FSMMenuStateTest, APhaseReleasedWhileItsMenuHandsOverLeavesNoControllerBehind) {
  ASSERT_TRUE(Factory()->LoadDescriptorList("data/fsm/FlowList.xml"));
  Log calls;
  TestPhaseState menu("Flow");
  menu.SetMacroController(MemNew<RecordingController>(&calls));
  // The release then happens inside MapExitLabel, during the menu machine's own hand-over, so the
  // machine must survive until the director leaves the state.
  menu.releaseOnExit = true;
  PlainState race;
  Add(&menu);
  m_director.AddState(&race);
  menu.AddTransition("EXIT_TO_RACE", nullptr, &race, "FromMenu", false, false);
  m_director.SetInitialState(&menu);
  m_director.Init();
  RunFrame();
  MenuFSM* flow = menu.GetMenuFSM();
  ASSERT_NE(flow, nullptr);
  ASSERT_EQ(flow->GetMacroController(), menu.GetMacroController());

  flow->ProcessLabel("RACE");
  RunUntil([&] { return m_director.GetCurrentState(0) == &race; });
  EXPECT_EQ(m_director.GetCurrentState(0), &race);
  EXPECT_EQ(menu.GetMacroController(), nullptr);
  EXPECT_EQ(menu.GetMenuFSM(), nullptr) << "released at the exit";
  // Unlike after a normal exit, "menu exit" and "store" are absent, because the controller was
  // gone before the director left the state.
  EXPECT_EQ(calls, Log({"declare", "menu enter", "stop", "destroyed"}))
      << "a deleted controller is neither updated, told of the exit nor asked to store";
  EXPECT_EQ(CMacroController::GetChainHead(), nullptr);
}

TEST_F(FSMMenuStateTest, AnUnknownMenuOrAnOverLongEventLeavesTheDirectorAlone) {
  ASSERT_TRUE(Factory()->LoadDescriptorList("data/fsm/FlowList.xml"));
  TestPhaseState nothing("NoSuchMenu");
  Add(&nothing);
  m_director.SetInitialState(&nothing);
  m_director.Init();
  RunFrame();
  EXPECT_EQ(nothing.GetMenuFSM(), nullptr);
  EXPECT_EQ(nothing.ReenterMenu(), nullptr);
  // No descriptor has this name, so the entry left the menu machine null; the extra frame shows
  // that the director can go on ticking with such a state.
  RunFrame();

  const std::string longest(31, 'E');
  const std::string tooLong(32, 'E');
  nothing.mapTo = tooLong;
  nothing.ProcessLabel("ANY");
  // The mapped name reaches the director whole or not at all: 32 characters are refused, 31 pass,
  // and the longer name is not shortened to fit.
  EXPECT_FALSE(m_director.GetTag(0)->HasPendingEvent());
  nothing.mapTo = longest;
  nothing.ProcessLabel("ANY");
  EXPECT_EQ(m_director.GetTag(0)->GetPendingEvent(), longest);
}

}  // namespace
}  // namespace flowtest
