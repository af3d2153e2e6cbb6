// The state-machine core: events and priorities, one level per step, return states, global
// transitions, the update walk and the pools.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/fsm/FSMMachine.h"
#include "flow/fsm/FSMPools.h"
#include "flow/fsm/FixedPool.h"
#include "kiv/meta/GVariant.h"

namespace {

using Log = std::vector<std::string>;

// A state that writes every hook call into a shared log.
class LoggingState : public CFSMState {
 public:
  LoggingState(const char* name, Log* log) : m_name(name), m_log(log) {}

  void OnTransition(const char* eventName, bool, CFSMState* target) override {
    // The cast holds only while every target in the test is a LoggingState; a null target is
    // logged as none.
    m_log->push_back("transition " + m_name + " " + eventName + " -> " +
                     (target != nullptr ? static_cast<LoggingState*>(target)->m_name : std::string("none")));
  }
  void OnEnter(const char* parameter, DynamicMetadataClass* package) override {
    // The parameter is read without a null test, so the machine has to pass an empty string when
    // there is none. Such an entry logs as "enter A", while PARAM gives "enter B1 PARAM".
    m_log->push_back("enter " + m_name + (parameter[0] != '\0' ? std::string(" ") + parameter : std::string()));
    lastPackage = package;
    if (!postOnEnter.empty()) GetMachine()->SetEvent(postOnEnter.c_str(), 1, 0);
  }
  void OnExit() override {
    m_log->push_back("exit " + m_name);
    if (!postOnExit.empty()) GetMachine()->SetEvent(postOnExit.c_str(), 1, 0);
  }
  void OnExited() override { m_log->push_back("exited " + m_name); }
  void Update(float) override {
    m_log->push_back("update " + m_name);
    if (!postOnUpdate.empty()) {
      GetMachine()->SetEvent(postOnUpdate.c_str(), 1, 0);
      // Cleared after the post, so one assignment gives one event; otherwise each update walk
      // would post it again.
      postOnUpdate.clear();
    }
  }

  std::string m_name;
  Log* m_log;
  std::string postOnEnter;
  std::string postOnExit;
  std::string postOnUpdate;
  DynamicMetadataClass* lastPackage = nullptr;
};

// Members are destroyed in reverse order: the machine goes first, then the states it points to,
// then the log those states write to. Keep that order when adding members.
class FSMCoreTest : public ::testing::Test {
 protected:
  LoggingState* Make(const char* name) {
    m_states.push_back(std::make_unique<LoggingState>(name, &m_log));
    return m_states.back().get();
  }
  // Ticks until a step reports no progress; answers the number of steps that progressed.
  int RunFrame() {
    // The tick that answers false is not counted, yet it is the one that runs the update walk, so
    // a result of 0 still means one tick. The loop has no upper bound: a machine that kept
    // progressing would hang the test.
    int steps = 0;
    while (m_machine.Tick(0.016f)) ++steps;
    return steps;
  }
  Log Take() {
    Log out;
    out.swap(m_log);
    return out;
  }
  void Start(CFSMState* initial) {
    m_machine.SetInitialState(initial);
    m_machine.Init();
    RunFrame();
    m_log.clear();
  }

  Log m_log;
  std::vector<std::unique_ptr<LoggingState>> m_states;
  CFSMMachine m_machine;
};

// A tag holds one pending event, not a queue. TO_B at 2 survives TO_C at 2 and at 3, then TO_C at
// 1 overwrites it, so the machine goes to C and TO_B is lost.
TEST_F(FSMCoreTest, EventPrioritiesKeepTheFirstOfEqualAndTakeAMoreUrgentOne) {
  LoggingState* a = Make("A");
  LoggingState* b = Make("B");
  LoggingState* c = Make("C");
  m_machine.AddState(a);
  m_machine.AddState(b);
  m_machine.AddState(c);
  a->AddTransition("TO_B", nullptr, b, nullptr, false, false);
  a->AddTransition("TO_C", nullptr, c, nullptr, false, false);
  Start(a);

  EXPECT_TRUE(m_machine.SetEvent("TO_B", 2, 0));
  EXPECT_FALSE(m_machine.SetEvent("TO_C", 2, 0)) << "equal priority: the first one stays";
  EXPECT_FALSE(m_machine.SetEvent("TO_C", 3, 0));
  EXPECT_STREQ(m_machine.GetTag(0)->GetPendingEvent(), "TO_B");
  EXPECT_TRUE(m_machine.SetEvent("TO_C", 1, 0)) << "a lower number is more urgent";
  EXPECT_EQ(m_machine.GetTag(0)->GetPendingPriority(), 1);
  RunFrame();
  EXPECT_EQ(m_machine.GetCurrentState(0), c);
  EXPECT_FALSE(m_machine.GetTag(0)->HasPendingEvent());
  EXPECT_EQ(m_machine.GetTag(0)->GetPendingPriority(), CZL_FSMTag::kClearedPriority);
}

TEST_F(FSMCoreTest, BadNamesAndTagIndexesAreRefusedWithoutWriting) {
  LoggingState* a = Make("A");
  m_machine.AddState(a);
  Start(a);
  const std::string longest(31, 'X');
  const std::string tooLong(32, 'X');
  EXPECT_FALSE(m_machine.SetEvent(nullptr, 1, 0));
  EXPECT_FALSE(m_machine.SetEvent(tooLong.c_str(), 1, 0));
  EXPECT_FALSE(m_machine.GetTag(0)->HasPendingEvent()) << "an over-long name is not cut into another event";
  // State A has no transition of this name: posting does not look for one, it only stores the
  // event for a later tick.
  EXPECT_TRUE(m_machine.SetEvent(longest.c_str(), 1, 0));
  EXPECT_EQ(m_machine.GetTag(0)->GetPendingEvent(), longest);

  for (int bad : {-1, 1, 4, 5, 1000}) {
    // Priority 0 would beat the priority 1 event pending on tag 0, so these refusals come from the
    // index and not from the priority rule.
    EXPECT_FALSE(m_machine.SetEvent("E", 0, bad)) << bad;
    EXPECT_EQ(m_machine.GetCurrentState(bad), nullptr) << bad;
    // For -1, 1 and 4 the deferred call is given 1000 instead of the index itself; 5 and 1000 are
    // passed unchanged.
    EXPECT_FALSE(m_machine.SetDeferredEvent("E", 0, bad < 5 ? 1000 : bad)) << bad;
  }
  EXPECT_FALSE(m_machine.SetDeferredEvent(tooLong.c_str(), 0, 0));
}

// The initial state lies two levels down, and its ancestors must be entered before it. Three entry
// steps and one finishing step report progress; the fifth tick answers false and runs the first
// update walk.
TEST_F(FSMCoreTest, ResetEntersANestedInitialStateOutermostFirstOneLevelPerStep) {
  LoggingState* a = Make("A");
  LoggingState* a1 = Make("A1");
  LoggingState* a2 = Make("A2");
  m_machine.AddState(a);
  a->AddState(a1);
  a1->AddState(a2);
  EXPECT_EQ(a2->GetMachine(), &m_machine) << "sub-states are bound with their parent";
  m_machine.SetInitialState(a2);
  m_machine.Init();
  EXPECT_TRUE(m_machine.IsLockCreated());

  EXPECT_TRUE(m_machine.Tick(0));
  EXPECT_EQ(Take(), Log({"enter A"}));
  EXPECT_TRUE(m_machine.Tick(0));
  EXPECT_EQ(Take(), Log({"enter A1"}));
  EXPECT_TRUE(m_machine.Tick(0));
  EXPECT_EQ(Take(), Log({"enter A2"}));
  EXPECT_EQ(a2->lastPackage, nullptr) << "the first entry has no source package";
  EXPECT_TRUE(m_machine.Tick(0)) << "the step that finishes the transition";
  EXPECT_EQ(m_machine.GetTag(0)->GetPhase(), CZL_FSMTag::kIdle);
  EXPECT_FALSE(m_machine.Tick(0));
  EXPECT_EQ(Take(), Log({"update A", "update A1", "update A2"})) << "the outermost active state first";
}

TEST_F(FSMCoreTest, ExitsAndEntriesMoveOneLevelPerStepAcrossTheCommonAncestor) {
  // A > A1 > A2 > A3 and A > B1 > B2: from A3 (three below A) to B2 (two below A).
  LoggingState* a = Make("A");
  LoggingState* a1 = Make("A1");
  LoggingState* a2 = Make("A2");
  LoggingState* a3 = Make("A3");
  LoggingState* b1 = Make("B1");
  LoggingState* b2 = Make("B2");
  m_machine.AddState(a);
  a->AddState(a1);
  a1->AddState(a2);
  a2->AddState(a3);
  a->AddState(b1);
  b1->AddState(b2);
  a3->AddTransition("GO", nullptr, b2, "PARAM", false, false);
  Start(a3);

  ASSERT_TRUE(m_machine.SetEvent("GO", 1, 0));
  // Each state logs exited one step after its exit, just before the next state's exit. Four steps
  // leave A3, A2 and A1, two enter B1 and B2, and the start and the finish make eight. A itself is
  // neither left nor entered.
  const std::vector<Log> expected = {
      {"transition A3 GO -> B2"},  // the step that starts the transition
      {"exit A3"},
      {"exited A3", "exit A2"},
      {"exited A2", "exit A1"},
      {"exited A1"},  // the common ancestor is reached: phase change
      {"enter B1 PARAM"},
      {"enter B2 PARAM"},
      {},  // the step that finishes
  };
  for (size_t step = 0; step < expected.size(); ++step) {
    EXPECT_TRUE(m_machine.Tick(0)) << "step " << step;
    EXPECT_EQ(Take(), expected[step]) << "step " << step;
  }
  EXPECT_EQ(b2->lastPackage, &a3->GetInformationsPackage()) << "the package of the source state";
  EXPECT_FALSE(m_machine.Tick(0));
  EXPECT_EQ(Take(), Log({"update A", "update B1", "update B2"}));
  EXPECT_STREQ(m_machine.GetTag(0)->GetParameter(), "") << "the parameter lasts one transition";
}

TEST_F(FSMCoreTest, ASelfTransitionOnlyCallsOnTransition) {
  LoggingState* a = Make("A");
  LoggingState* b = Make("B");
  m_machine.AddState(a);
  m_machine.AddState(b);
  a->AddTransition("GO", nullptr, b, nullptr, false, false);
  b->AddTransition("SELF", nullptr, b, nullptr, false, false);
  b->AddTransition("BACK", nullptr, nullptr, nullptr, false, false);
  Start(a);
  m_machine.SetEvent("GO", 1, 0);
  RunFrame();
  Take();

  m_machine.SetEvent("SELF", 1, 0);
  EXPECT_EQ(RunFrame(), 3) << "start, phase change, finish";
  EXPECT_EQ(Take(), Log({"transition B SELF -> B", "update B"}));
  // Had the self transition stored B as its own return state, BACK would lead to B again instead
  // of to A.
  EXPECT_EQ(b->GetReturnState(), a) << "the state keeps the return state it was entered with";
  m_machine.SetEvent("BACK", 1, 0);
  RunFrame();
  EXPECT_EQ(m_machine.GetCurrentState(0), a);
}

TEST_F(FSMCoreTest, ReturnStatesAndFloatingStates) {
  // P > C; F is floating; T is top-level.
  LoggingState* p = Make("P");
  LoggingState* c = Make("C");
  LoggingState* f = Make("F");
  LoggingState* t = Make("T");
  f->SetFloating(true);
  m_machine.AddState(p);
  p->AddState(c);
  m_machine.AddState(f);
  m_machine.AddState(t);
  p->AddTransition("TO_C", nullptr, c, nullptr, false, false);
  t->AddTransition("TO_P", nullptr, p, nullptr, false, false);
  c->AddTransition("UP", nullptr, p, nullptr, false, false);
  c->AddTransition("POPUP", nullptr, f, nullptr, false, false);
  // Neither this transition nor RETURN names a target, so each depends on the return state
  // recorded at entry: C for F, T for P.
  f->AddTransition("CLOSE", nullptr, nullptr, nullptr, false, false);
  p->AddTransition("RETURN", nullptr, nullptr, nullptr, false, false);
  Start(t);

  m_machine.SetEvent("TO_P", 1, 0);
  RunFrame();
  EXPECT_EQ(p->GetReturnState(), t);
  m_machine.SetEvent("TO_C", 1, 0);
  RunFrame();
  EXPECT_EQ(c->GetReturnState(), p);
  Take();

  // Entering a floating state keeps the source active below it.
  m_machine.SetEvent("POPUP", 1, 0);
  RunFrame();
  // With C as the parent of F, the common ancestor of the two is C itself, so no exit is run and
  // the update walk covers P, C and F.
  EXPECT_EQ(f->GetParent(), c);
  EXPECT_EQ(Take(), Log({"transition C POPUP -> F", "enter F", "update P", "update C", "update F"}));
  // Back to the return state exits only the floating state, which loses its parent.
  m_machine.SetEvent("CLOSE", 1, 0);
  RunFrame();
  EXPECT_EQ(m_machine.GetCurrentState(0), c);
  EXPECT_EQ(f->GetParent(), nullptr);
  EXPECT_EQ(Take(), Log({"transition F CLOSE -> C", "exit F", "exited F", "update P", "update C"}));

  // From the sub-state to its own parent: the parent's return state is not overwritten.
  m_machine.SetEvent("UP", 1, 0);
  RunFrame();
  EXPECT_EQ(m_machine.GetCurrentState(0), p);
  // If moving up from C had stored C as the return state of P, RETURN would go back down to C
  // instead of to T.
  EXPECT_EQ(p->GetReturnState(), t);
  m_machine.SetEvent("RETURN", 1, 0);
  RunFrame();
  EXPECT_EQ(m_machine.GetCurrentState(0), t);
}

TEST_F(FSMCoreTest, ATransitionWithoutTargetOrReturnStateIsDropped) {
  LoggingState* a = Make("A");
  m_machine.AddState(a);
  a->AddTransition("NOWHERE", nullptr, nullptr, "P", false, false);
  Start(a);
  m_machine.SetEvent("NOWHERE", 1, 0);
  // The dropped transition counts as no progress, so the single tick answers false. The event is
  // consumed all the same; left pending, it would be tried again on later ticks.
  EXPECT_EQ(RunFrame(), 0);
  EXPECT_EQ(m_machine.GetCurrentState(0), a);
  EXPECT_FALSE(m_machine.GetTag(0)->HasPendingEvent());
  EXPECT_STREQ(m_machine.GetTag(0)->GetParameter(), "");
}

TEST_F(FSMCoreTest, EventsPostedDuringATransition) {
  LoggingState* a = Make("A");
  LoggingState* b = Make("B");
  LoggingState* c = Make("C");
  m_machine.AddState(a);
  m_machine.AddState(b);
  m_machine.AddState(c);
  a->AddTransition("TO_B", nullptr, b, nullptr, false, false);
  b->AddTransition("TO_C", nullptr, c, nullptr, false, false);
  Start(a);

  // Posted by an exit: still pending during the exit steps, dropped by the entry step.
  a->postOnExit = "TO_C";
  m_machine.SetEvent("TO_B", 1, 0);
  RunFrame();
  EXPECT_EQ(m_machine.GetCurrentState(0), b);
  a->postOnExit.clear();

  // Posted by the final target's entry: taken in the same frame.
  m_machine.SetEvent("TO_C", 1, 0);
  c->AddTransition("HOME", nullptr, a, nullptr, false, false);
  // One frame now covers two transitions, B to C and C to A, because the event posted by C's entry
  // is still pending when the first transition finishes.
  c->postOnEnter = "HOME";
  RunFrame();
  EXPECT_EQ(m_machine.GetCurrentState(0), a);
  Take();

  // Posted during the update walk: taken in the next frame.
  a->postOnUpdate = "TO_B";
  // The update walk runs in the tick that answers false and so ends the frame. The event it posts
  // finds no further tick in this frame: 0 steps here, progress in the next.
  EXPECT_EQ(RunFrame(), 0);
  EXPECT_EQ(m_machine.GetCurrentState(0), a);
  EXPECT_GT(RunFrame(), 0);
  EXPECT_EQ(m_machine.GetCurrentState(0), b);
}

bool AlwaysFalse(CFSMState*) { return false; }
bool AlwaysTrue(CFSMState*) { return true; }
// The last argument is the number given to AddTransitionEx, so one function serves several
// transitions: it fails for C, added with 0, and passes for D, added with 1.
bool UserValueIsOne(CFSMState*, const char*, uintptr_t value) { return value == 1; }

TEST_F(FSMCoreTest, LabelsMatchIgnoringCaseInTheOrderAddedWithConditions) {
  LoggingState* a = Make("A");
  LoggingState* b = Make("B");
  LoggingState* c = Make("C");
  LoggingState* d = Make("D");
  m_machine.AddState(a);
  m_machine.AddState(b);
  m_machine.AddState(c);
  m_machine.AddState(d);
  a->AddTransition("Go", AlwaysFalse, b, nullptr, false, false);
  a->AddTransitionEx("GO", UserValueIsOne, c, 0, nullptr, false, false);
  a->AddTransitionEx("go", UserValueIsOne, d, 1, nullptr, false, false);
  a->AddTransition("", nullptr, b, nullptr, false, false);

  EXPECT_TRUE(a->HasTransition("gO"));
  // For gO the search passes over Go, whose condition is false, then GO, whose value is 0, and
  // stops at go, whose value is 1. The empty name is not reached.
  EXPECT_EQ(a->FindTransition("gO")->m_pTarget, d) << "the first candidate whose condition passes";
  EXPECT_EQ(a->FindTransition("ANYTHING")->m_pTarget, b) << "an empty name takes any event";
  EXPECT_EQ(a->GetTransitionCount(), 4);

  // Replacing removes the transitions of exactly that name (case counts here); the new one comes last,
  // after the catch-all.
  a->AddTransition("go", AlwaysTrue, c, nullptr, true, false);
  EXPECT_EQ(a->GetTransitionCount(), 4);
  // Go and GO fail as before, and the empty name now stands ahead of the new go, so B wins
  // although go would pass.
  EXPECT_EQ(a->FindTransition("GO")->m_pTarget, b);
  a->AddTransition("", AlwaysFalse, b, nullptr, true, false);
  EXPECT_EQ(a->FindTransition("GO")->m_pTarget, c);
}

TEST_F(FSMCoreTest, GlobalTransitionsAreTriedAfterTheCurrentStates) {
  LoggingState* a = Make("A");
  LoggingState* b = Make("B");
  LoggingState* dialog = Make("Dialog");
  m_machine.AddState(a);
  m_machine.AddState(b);
  m_machine.AddState(dialog);
  // Registration comes first: a global transition is accepted only for a target already known as a
  // global state. B is refused because it was added as an ordinary state only.
  m_machine.AddGlobalState(dialog);
  EXPECT_EQ(m_machine.AddGlobalTransition("QUIT", nullptr, b, nullptr, false, false), nullptr)
      << "only to a global state";
  ASSERT_NE(m_machine.AddGlobalTransition("QUIT", nullptr, dialog, nullptr, false, false), nullptr);
  b->AddTransition("QUIT", nullptr, a, nullptr, false, false);
  Start(a);

  EXPECT_EQ(m_machine.FindEventTransition("quit")->m_pTarget, dialog);
  m_machine.SetEvent("quit", 1, 0);
  RunFrame();
  EXPECT_EQ(m_machine.GetCurrentState(0), dialog);
  EXPECT_EQ(m_machine.GetGlobalState()->GetParent(), a) << "the global state hangs below the state it served";

  // A state that has its own transition for the event takes it first.
  dialog->AddTransition("NEXT", nullptr, b, nullptr, false, false);
  // The detour by NEXT brings the machine to B, the one state with its own QUIT, so the same event
  // now leads to A and not to the dialog.
  m_machine.SetEvent("NEXT", 1, 0);
  RunFrame();
  EXPECT_EQ(m_machine.FindEventTransition("QUIT")->m_pTarget, a);
  m_machine.SetEvent("QUIT", 1, 0);
  RunFrame();
  EXPECT_EQ(m_machine.GetCurrentState(0), a);
}

TEST_F(FSMCoreTest, StaysInsideAndCommonAncestors) {
  LoggingState* p = Make("P");
  LoggingState* c = Make("C");
  LoggingState* other = Make("O");
  LoggingState* f = Make("F");
  f->SetFloating(true);
  m_machine.AddState(p);
  p->AddState(c);
  m_machine.AddState(other);
  const CFSMTransition* down = p->AddTransition("DOWN", nullptr, c, nullptr, false, false);
  const CFSMTransition* out = p->AddTransition("OUT", nullptr, other, nullptr, false, false);
  const CFSMTransition* popup = p->AddTransition("POP", nullptr, f, nullptr, false, false);
  const CFSMTransition* back = p->AddTransition("BACK", nullptr, nullptr, nullptr, false, false);
  // DOWN ends below P and POP opens a floating state on top of P, so P stays active in both. OUT
  // leads to another top-level state, and BACK has neither a target nor a return state here.
  EXPECT_TRUE(p->StaysInside(down));
  EXPECT_FALSE(p->StaysInside(out));
  EXPECT_TRUE(p->StaysInside(popup));
  EXPECT_FALSE(p->StaysInside(back));
  // A state counts among its own ancestors, so C with P gives P and C with C gives C. C and O
  // share no root, hence null.
  EXPECT_EQ(c->FindCommonAncestor(p), p);
  EXPECT_EQ(c->FindCommonAncestor(c), c);
  EXPECT_EQ(c->FindCommonAncestor(other), nullptr);
}

TEST_F(FSMCoreTest, DeferredEventsArePostedByTheNextTick) {
  LoggingState* a = Make("A");
  LoggingState* b = Make("B");
  m_machine.AddState(a);
  m_machine.AddState(b);
  a->AddTransition("TO_B", nullptr, b, nullptr, false, false);
  Start(a);
  // Deferred events wait in a place of their own under the same priority rule: the second one at 2
  // is refused, and the tag sees nothing until a tick moves the event over.
  EXPECT_TRUE(m_machine.SetDeferredEvent("TO_B", 2, 0));
  EXPECT_FALSE(m_machine.SetDeferredEvent("OTHER", 2, 0));
  EXPECT_FALSE(m_machine.GetTag(0)->HasPendingEvent());
  RunFrame();
  EXPECT_EQ(m_machine.GetCurrentState(0), b);
}

TEST_F(FSMCoreTest, TheSetEventCommand) {
  LoggingState* a = Make("A");
  m_machine.AddState(a);
  Start(a);
  KIV::GVariant args[3];
  args[0].SetString("HELLO");
  args[1].SetReal(2.9f);
  args[2].SetInt(0);
  // The result 1 means that the command was recognised and its arguments fit, not that the event
  // was accepted. With two arguments the event goes to tag 0.
  EXPECT_EQ(m_machine.ExecuteCommand("setEVENT", 2, args), 1);
  EXPECT_STREQ(m_machine.GetTag(0)->GetPendingEvent(), "HELLO");
  EXPECT_EQ(m_machine.GetTag(0)->GetPendingPriority(), 2) << "a real is truncated toward zero";

  args[0].SetString("MORE");
  // Priority 1 beats the pending 2, so HELLO survives the first call only because tag 3 is
  // refused; the same event sent to tag 0 then replaces it.
  args[1].SetInt(1);
  args[2].SetInt(3);
  EXPECT_EQ(m_machine.ExecuteCommand("SetEvent", 3, args), 1) << "handled even when the tag is refused";
  EXPECT_STREQ(m_machine.GetTag(0)->GetPendingEvent(), "HELLO");
  args[2].SetInt(0);
  EXPECT_EQ(m_machine.ExecuteCommand("SetEvent", 3, args), 1);
  EXPECT_STREQ(m_machine.GetTag(0)->GetPendingEvent(), "MORE");

  args[1].SetString("1");
  EXPECT_EQ(m_machine.ExecuteCommand("SetEvent", 2, args), 0) << "a text is not a number";
  EXPECT_EQ(m_machine.ExecuteCommand("SetEvent", 1, args), 0);
  EXPECT_EQ(m_machine.ExecuteCommand("Other", 2, args), 0);
}

TEST_F(FSMCoreTest, AnOverLongTransitionParameterIsRefused) {
  LoggingState* a = Make("A");
  const std::string longest(31, 'P');
  const std::string tooLong(32, 'P');
  EXPECT_NE(a->AddTransition("OK", nullptr, a, longest.c_str(), false, false), nullptr);
  EXPECT_EQ(a->AddTransition("KO", nullptr, a, tooLong.c_str(), false, false), nullptr);
  EXPECT_FALSE(a->HasTransition("KO"));
}

TEST(FSMPoolTest, ExhaustedPoolsStopTheOperation) {
  // Two lists share three entries. The first list takes two and the second takes one, so the
  // second list's next append fails though it holds a single value.
  FixedPool<int> pool(2, 3);
  ASSERT_TRUE(pool.IsCreated());
  FixedPool<int>::List* first = pool.Acquire();
  FixedPool<int>::List* second = pool.Acquire();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(pool.Acquire(), nullptr);
  EXPECT_NE(first->Append(1), nullptr);
  EXPECT_NE(first->Append(2), nullptr);
  EXPECT_NE(second->Append(3), nullptr);
  EXPECT_EQ(second->Append(4), nullptr);
  EXPECT_EQ(pool.GetFreeEntryCount(), 0);

  // The cursor walk and removal.
  EXPECT_EQ(first->First()->value, 1);
  EXPECT_EQ(first->Next()->value, 2);
  EXPECT_EQ(first->Next(), nullptr);
  // The Next that answered null left the cursor on the last entry, 2, which is why stepping back
  // gives 1 and not 2.
  EXPECT_EQ(first->Prev()->value, 1);
  EXPECT_TRUE(first->Remove(1));
  EXPECT_FALSE(first->Remove(1));
  EXPECT_EQ(first->Count(), 1);
  EXPECT_NE(second->Append(4), nullptr) << "the removed entry is free again";

  EXPECT_TRUE(pool.Release(first));
  // The list held one value, 2, so one entry came back with the first release; a repeated release
  // must not return it twice.
  EXPECT_FALSE(pool.Release(first));
  EXPECT_EQ(pool.GetFreeEntryCount(), 1);
  EXPECT_EQ(pool.GetListsInUse(), 1);
  EXPECT_NE(pool.Acquire(), nullptr);
}

TEST(FSMPoolTest, TheProgramPoolsAndTheirExhaustion) {
  FSMTransitionPool* transitions = GetFSMTransitionPool();
  ASSERT_NE(transitions, nullptr);
  EXPECT_EQ(transitions->GetListCount(), 1024);
  EXPECT_EQ(transitions->GetEntryCount(), 3072);
  ASSERT_NE(GetFSMStateListPool(), nullptr);
  EXPECT_EQ(GetFSMStateListPool()->GetListCount(), 150);
  EXPECT_EQ(GetFSMStateListPool()->GetEntryCount(), 1024);

  // More states than there are transition lists: the states past the last list get none, and the
  // pool is whole again once they are gone.
  const int listsBefore = transitions->GetListsInUse();
  const int freeBefore = transitions->GetFreeEntryCount();
  std::vector<std::unique_ptr<CFSMState>> states;
  int refused = 0;
  // Lists run out before entries do: each state needs one of 1024 lists but adds just one of 3072
  // entries. With none in use beforehand, 1100 - 1024 = 76 states are refused.
  for (int i = 0; i < 1100; ++i) {
    states.push_back(std::make_unique<CFSMState>());
    if (states.back()->AddTransition("E", nullptr, nullptr, nullptr, false, false) == nullptr) ++refused;
  }
  EXPECT_EQ(refused, 1100 - (1024 - listsBefore));
  EXPECT_EQ(transitions->GetListsInUse(), 1024);
  states.clear();
  EXPECT_EQ(transitions->GetListsInUse(), listsBefore);
  EXPECT_EQ(transitions->GetFreeEntryCount(), freeBefore);

  // More sub-states than there are state-list entries.
  FSMStateListPool* lists = GetFSMStateListPool();
  const int entriesBefore = lists->GetFreeEntryCount();
  CFSMState parent;
  std::vector<std::unique_ptr<CFSMState>> children;
  int added = 0;
  // Five more tries than there are free entries: with all 1024 free, 1029 children are made, 1024
  // are added and the last 5 refused.
  for (int i = 0; i < entriesBefore + 5; ++i) {
    children.push_back(std::make_unique<CFSMState>());
    if (parent.AddState(children.back().get())) ++added;
  }
  EXPECT_EQ(added, entriesBefore);
  EXPECT_EQ(children.back()->GetParent(), nullptr) << "a state that could not be listed is not bound";
}

}  // namespace

namespace {

// Writes what it is handed into the machine's test log.
class LoggingPropertyHandler : public IFSMPropertyHandler {
 public:
  explicit LoggingPropertyHandler(Log* log) : m_log(log) {}
  void OnStateEntering(CFSMState* state) override {
    m_log->push_back("entering " + static_cast<LoggingState*>(state)->m_name);
  }
  void OnRecord(CFSMState*, void* record, Moment moment) override {
    m_log->push_back(std::string(static_cast<const char*>(record)) + " " + std::to_string(moment));
    // Raising the flag is what brings on the Commit. OnStateEntering leaves it alone, which is why
    // no commit follows "entering B" in the log.
    m_pending = true;
  }
  bool HasPendingChanges() const override { return m_pending; }
  void Commit() override {
    m_log->push_back("commit");
    m_pending = false;
  }

 private:
  Log* m_log;
  bool m_pending = false;
};

TEST_F(FSMCoreTest, PropertyHandlersSeeTheRecordsAroundEntryAndExit) {
  LoggingState* a = Make("A");
  LoggingState* b = Make("B");
  m_machine.AddState(a);
  m_machine.AddState(b);
  a->AddTransition("GO", nullptr, b, nullptr, false, false);
  Start(a);
  LoggingPropertyHandler handler(&m_log);
  // These only fill the remaining places. Their log is null, so no transition may run once they
  // are registered.
  LoggingPropertyHandler others[CZL_FSMPropertyMng::kMaxHandlers] = {
      LoggingPropertyHandler(nullptr), LoggingPropertyHandler(nullptr), LoggingPropertyHandler(nullptr),
      LoggingPropertyHandler(nullptr), LoggingPropertyHandler(nullptr), LoggingPropertyHandler(nullptr),
      LoggingPropertyHandler(nullptr), LoggingPropertyHandler(nullptr)};
  ASSERT_TRUE(m_machine.GetPropertyMng().AddHandler(&handler));
  char recordA[] = "a";
  char recordB[] = "b";
  a->GetPropertyRecords().PushBack(recordA);
  b->GetPropertyRecords().PushBack(recordB);
  m_machine.SetEvent("GO", 1, 0);
  RunFrame();
  // The moments follow the hooks: 2 before OnExit, 3 between OnExit and OnExited, 0 before OnEnter
  // and 1 after it. A commit follows each record, so its change is applied before the next hook
  // runs.
  EXPECT_EQ(Take(), (Log{"transition A GO -> B", "a 2", "commit", "exit A", "a 3", "commit", "exited A", "entering B",
                         "b 0", "commit", "enter B", "b 1", "commit", "update B"}));

  // The loop starts at 1 because the first handler already holds a place: 1 + 7 = 8. That leaves
  // others[0] unregistered, so its refusal comes from the limit and not from a duplicate.
  for (int i = 1; i < CZL_FSMPropertyMng::kMaxHandlers; ++i) EXPECT_TRUE(m_machine.GetPropertyMng().AddHandler(&others[i]));
  EXPECT_FALSE(m_machine.GetPropertyMng().AddHandler(&others[0])) << "at most 8 handlers";
  EXPECT_FALSE(m_machine.GetPropertyMng().AddHandler(nullptr));
}

}  // namespace
