// The widget state machine behaviour: entry and exit actions with their other-state filters, the
// state stack, "INIT", conditions cleared on entry, the guard on chains of instant transitions,
// per-state transformations, time-outs, senders, and evaluation operands that go away.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "widgets/core/UIElementCommon.h"
#include "widgets/fsm/FSMBehaviour.h"
#include "widgets/plugins/Plugin.h"

namespace fsm_behaviour_tests {

using Widgets::FSMBehaviour;
using Log = std::vector<std::string>;

// An id is turned back into a name by comparing it with each name listed here. A state or action
// that a test wants to see by name must be added, or it reads as "?".
std::string FsmNameOf(const CObjectId& id) {
  for (const char* name : {"A", "B", "C", "D", "X", "Y", "Go", "Back", "Confirm", "PAD_OK", "Tick", "INIT", "Left",
                           "Entered", "Framed", "Found"}) {
    if (id == CObjectId(name)) return name;
  }
  return "?";
}

// Every action that reaches it, as "<its name>:<action>".
class Recorder : public Widgets::TBehaviour<Widgets::UIElement> {
 public:
  // The log is borrowed and must outlive the recorder's last action. The name given here is the
  // one that targets such as "Log:X" address.
  Recorder(const char* name, Log* log) : TBehaviour(name, nullptr), m_log(log) {}
  bool HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) override {
    m_log->push_back(std::string(GetName()) + ":" + FsmNameOf(action));
    return false;
  }

 private:
  Log* m_log;
};

// One list entry per item. The number of items matters, as the machine ignores lists that are too
// short for their call.
FSMBehaviour::Parameters FsmItems(std::initializer_list<const char*> items) {
  FSMBehaviour::Parameters list;
  for (const char* item : items) list.PushBack(item);
  return list;
}

struct Machine {
  // The members below are already built when this body runs. EXPECT is used because the ASSERT
  // macros return from the function, which a constructor does not allow.
  Machine() {
    EXPECT_TRUE(root.AddChild(fsm));
    // Two recorders write to one log, so the order of its lines is the order of sending across
    // both names.
    EXPECT_TRUE(root.AddChild(new Recorder("Log", &log)));
    EXPECT_TRUE(root.AddChild(new Recorder("Menu", &log)));
  }
  // Straight to the machine, as the element's queue delivers it.
  void Act(const char* action, const char* sender = "Pad") {
    // Transitions wait for the next Update, while "INIT" and transformations take effect within
    // this call. That is why some tests check the state or the log without an Update.
    fsm->HandleAction(CObjectId(action), Widgets::Behaviour::NoValue(), CObjectId(sender));
  }
  std::string State() const { return FsmNameOf(fsm->GetCurrentState()); }
  Widgets::UIElementCommon root{"root", nullptr};
  FSMBehaviour* fsm = new FSMBehaviour("Machine", nullptr);
  Log log;
};

TEST(FsmBehaviourTest, EntryAndExitActionsFollowTheStatesLeftAndEntered) {
  Machine m;
  m.fsm->SetStartingState(CObjectId("A"));
  m.fsm->AddTransition(FsmItems({"A", "Go", "B"}));
  m.fsm->AddTransition(FsmItems({"C", "Go", "B"}));
  m.fsm->AddTransition(FsmItems({"B", "Back", "C"}));
  // The items are the state entered, the state come from and the action.
  m.fsm->AddOnEnterFrom(FsmItems({"B", "A", "Log:X"}));
  // Here the first item is the state left and the second the one entered, so this fires only on
  // the way from A to B.
  m.fsm->AddOnExitTo(FsmItems({"A", "B", "Log:Y"}));
  m.fsm->AddOnEnter(FsmItems({"B", "Menu:Entered"}));
  m.fsm->AddOnExit(FsmItems({"B", "Menu:Left"}));
  m.fsm->AddActionToSend(FsmItems({"B", "Menu:Found"}));
  m.fsm->AddOnEnterFrom(FsmItems({"B", "A"}));  // too few items: nothing
  EXPECT_EQ(m.State(), "A") << "the starting state is set without entry actions";
  EXPECT_TRUE(m.log.empty());

  m.Act("Go");
  // Act has only queued "Go"; the transition and its actions happen here.
  m.fsm->Update(0.016f);
  EXPECT_EQ(m.State(), "B");
  EXPECT_EQ(m.log, (Log{"Log:Y", "Log:X", "Menu:Entered", "Menu:Found"})) << "exit to B, entry from A, then the sends";
  m.log.clear();
  // Leaving B for C logs "Menu:Left". The "Go" from C then enters B again, where only the
  // unfiltered entry action and the send are heard.
  m.Act("Back");
  m.fsm->Update(0.016f);
  m.Act("Go");
  m.fsm->Update(0.016f);
  EXPECT_EQ(m.State(), "B");
  EXPECT_EQ(m.log, (Log{"Menu:Left", "Menu:Entered", "Menu:Found"})) << "B entered from C: no X; A not left: no Y";
}

TEST(FsmBehaviourTest, PopStateTwiceWalksTheStackBackAndAnEmptyStackEntersTheEmptyState) {
  Machine m;
  m.fsm->SetStartingState(CObjectId("A"));
  // "PUSH_STATE" stands where an action would and puts the state being left on the stack.
  m.fsm->AddOnExit(FsmItems({"A", "PUSH_STATE"}));
  // Limited to the way to C: a plain exit action would push B again when it is left for A, and the
  // stack would not come back to depth 0.
  m.fsm->AddOnExitTo(FsmItems({"B", "C", "PUSH_STATE"}));
  m.fsm->AddTransition(FsmItems({"A", "Go", "B"}));
  m.fsm->AddTransition(FsmItems({"B", "Go", "C"}));
  m.fsm->AddTransition(FsmItems({"C", "Back", "POP_STATE"}));
  m.fsm->AddTransition(FsmItems({"B", "Back", "POP_STATE"}));
  m.fsm->AddTransition(FsmItems({"A", "Back", "POP_STATE"}));
  for (const char* action : {"Go", "Go"}) {
    m.Act(action);
    m.fsm->Update(0.016f);
  }
  EXPECT_EQ(m.State(), "C");
  // A was pushed on leaving for B, and B on leaving for C, so B comes off first.
  EXPECT_EQ(m.fsm->GetStackDepth(), 2);
  m.Act("Back");
  m.fsm->Update(0.016f);
  EXPECT_EQ(m.State(), "B");
  m.Act("Back");
  m.fsm->Update(0.016f);
  EXPECT_EQ(m.State(), "A");
  EXPECT_EQ(m.fsm->GetStackDepth(), 0);
  // The stack is empty now, yet the transition is still taken: A is left and becomes the previous
  // state.
  m.Act("Back");
  m.fsm->Update(0.016f);
  EXPECT_EQ(m.fsm->GetCurrentState(), CObjectId("")) << "nothing to pop";
  EXPECT_EQ(m.fsm->GetPreviousState(), CObjectId("A"));
}

TEST(FsmBehaviourTest, InitReturnsToTheStartingStateFromAnyStateAndIsQueuedToo) {
  Machine m;
  m.fsm->SetStartingState(CObjectId("A"));
  m.fsm->AddTransition(FsmItems({"A", "Go", "B"}));
  m.fsm->AddTransition(FsmItems({"B", "Go", "C"}));
  // This transition makes the second effect of "INIT" visible, as it can fire only if the action
  // is still queued after the jump to A.
  m.fsm->AddTransition(FsmItems({"A", "INIT", "D"}));
  m.fsm->AddOnExit(FsmItems({"C", "Log:Left"}));
  m.fsm->AddOnEnter(FsmItems({"A", "Log:Entered"}));
  for (const char* action : {"Go", "Go"}) {
    m.Act(action);
    m.fsm->Update(0.016f);
  }
  ASSERT_EQ(m.State(), "C");
  // From C the machine goes to A within the call, running the exit action of C and the entry
  // action of A. The next Update finds the queued "INIT" and moves on to D.
  m.Act("INIT");
  EXPECT_EQ(m.State(), "A") << "at once";
  EXPECT_EQ(m.log, (Log{"Log:Left", "Log:Entered"}));
  m.fsm->Update(0.016f);
  EXPECT_EQ(m.State(), "D") << "the queued INIT reaches the transitions of A";
  m.Act("INIT");
  EXPECT_EQ(m.State(), "A") << "and from a state reached by it";
}

TEST(FsmBehaviourTest, ConditionsAreSetByTransitionsAndActionsAndClearedOnEveryEntry) {
  Machine m;
  m.fsm->SetStartingState(CObjectId("A"));
  // A target in brackets names a condition: "Back" sets [Done] and the machine stays in A.
  m.fsm->AddTransition(FsmItems({"A", "Back", "[Done]"}));
  m.fsm->AddTransitionCondition(FsmItems({"A", "[Done] && [Ready]", "B"}));
  m.fsm->AddOnEnter(FsmItems({"A", "[Ready]:TRUE"}));
  m.fsm->AddOnEnter(FsmItems({"A", "[Other]:Anything"}));
  // Would fire at once if [Done] outlived the entry into B; the last Update shows that it does
  // not.
  m.fsm->AddTransitionCondition(FsmItems({"B", "[Done]", "C"}));
  // The starting state is set without its entry actions, so "INIT" is needed to enter A properly
  // and set [Ready].
  m.Act("INIT");
  EXPECT_TRUE(m.fsm->GetCondition("[Ready]"));
  EXPECT_FALSE(m.fsm->GetCondition("[Other]")) << "an action other than TRUE sets false";
  m.fsm->Update(0.016f);
  EXPECT_EQ(m.State(), "A");
  // "Back" sets [Done], and the condition transition added after it finds both conditions true in
  // the same Update, so B is reached in one frame.
  m.Act("Back");
  m.fsm->Update(0.016f);
  EXPECT_EQ(m.State(), "B") << "the condition target is seen by a later transition of the same check";
  EXPECT_FALSE(m.fsm->GetCondition("[Done]")) << "entering B cleared it";
  m.fsm->Update(0.016f);
  EXPECT_EQ(m.State(), "B");
}

TEST(FsmBehaviourTest, AStateEnteredMoreThanTenTimesInAFrameEndsTheFrame) {
  Machine m;
  m.fsm->SetStartingState(CObjectId("A"));
  // "DoNothing" needs no action from outside, so these two transitions chase each other within one
  // Update until the guard steps in.
  m.fsm->AddTransition(FsmItems({"A", "DoNothing", "B"}));
  m.fsm->AddTransition(FsmItems({"B", "DoNothing", "A"}));
  m.fsm->AddOnEnter(FsmItems({"A", "Log:A"}));
  m.fsm->AddOnEnter(FsmItems({"B", "Log:B"}));
  // These must stay silent: a frame that the guard cuts short ends before its frame actions.
  m.fsm->AddOnFrame(FsmItems({"A", "Log:Framed"}));
  m.fsm->AddOnFrame(FsmItems({"B", "Log:Framed"}));
  // Each frame the state the chain started from is entered once less than the other.
  for (const char* ends : {"B", "A"}) {
    m.log.clear();
    // From A the entries run B, A, B and so on, and the eleventh entry of B is the 21st in all.
    // The next frame starts in B, so it is A that gets there first.
    m.fsm->Update(0.016f);
    int entriesOfLast = 0;
    for (const std::string& line : m.log) {
      EXPECT_NE(line, "Log:Framed") << "no frame actions in a cut frame";
      if (line == std::string("Log:") + ends) ++entriesOfLast;
    }
    EXPECT_EQ(m.log.size(), 21u) << "one state eleven times, the other ten";
    EXPECT_EQ(entriesOfLast, 11);
    EXPECT_EQ(m.State(), ends);
  }
}

TEST(FsmBehaviourTest, AStatesTransformationsApplyOnlyWhileItIsCurrent) {
  Machine m;
  m.fsm->SetStartingState(CObjectId("A"));
  // While A is current, "PAD_OK" from the sender "Pad" is turned into "Confirm" for "Menu".
  m.fsm->AddTransformAction(FsmItems({"A", "Pad:PAD_OK", "Menu:Confirm"}));
  m.fsm->AddTransformAction(FsmItems({"A", "Pad:PAD_OK"}));  // not three items: nothing
  m.fsm->AddTransition(FsmItems({"A", "Go", "B"}));
  m.fsm->AddTransition(FsmItems({"B", "Go", "A"}));
  // Enters A by way of "INIT", since setting the starting state alone runs none of its entry
  // actions.
  m.Act("INIT");
  // No Update follows: the transformed action goes out within the call, unlike a transition.
  m.Act("PAD_OK");
  m.Act("PAD_OK", "Other");
  EXPECT_EQ(m.log, (Log{"Menu:Confirm"})) << "only from the channel Pad";
  m.Act("Go");
  m.fsm->Update(0.016f);
  m.log.clear();
  m.Act("PAD_OK");
  EXPECT_TRUE(m.log.empty()) << "B has no transformation";
  m.Act("Go");
  m.fsm->Update(0.016f);
  m.Act("PAD_OK");
  EXPECT_EQ(m.log, (Log{"Menu:Confirm"})) << "A's again once it is current";
}

TEST(FsmBehaviourTest, TimeOutsFireStrictlyAfterAndTimeTransitionsAtTheirTime) {
  // The limit is 2 s. A time-out at exactly 2 s stays and at 2.25 s moves; a time transition moves
  // at exactly 2 s and stays at 1.5 s. These frame times add up exactly in a float, so the checks
  // at the limit do not hang on rounding.
  struct Case {
    bool timeout;
    std::vector<float> frames;
    bool moved;
  } cases[] = {{true, {1.0f, 1.0f}, false}, {true, {1.0f, 1.0f, 0.25f}, true}, {false, {1.0f, 1.0f}, true},
               {false, {1.0f, 0.5f}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeout ? "TimeOut" : "TransitionTime");
    Machine m;
    m.fsm->SetStartingState(CObjectId("A"));
    if (c.timeout) {
      m.fsm->SetTimeOut(FsmItems({"A", "2", "B"}));
    } else {
      m.fsm->AddTransitionTime(FsmItems({"A", "2", "B"}));
    }
    for (float dt : c.frames) m.fsm->Update(dt);
    EXPECT_EQ(m.State(), c.moved ? "B" : "A");
  }
}

TEST(FsmBehaviourTest, ASenderLimitsATransitionAndNoTargetMeansNothingRuns) {
  Machine m;
  m.fsm->SetStartingState(CObjectId("A"));
  // The part before the colon is the sender that the transition accepts; the next one has none and
  // takes "Back" from anyone.
  m.fsm->AddTransition(FsmItems({"A", "Menu:Back", "B"}));
  m.fsm->AddTransition(FsmItems({"B", "Back", "C"}));
  m.Act("Back", "Pad");
  m.fsm->Update(0.016f);
  EXPECT_EQ(m.State(), "A");
  m.Act("Back", "Menu");
  m.fsm->Update(0.016f);
  EXPECT_EQ(m.State(), "B");
  m.Act("Back", "Anyone");
  m.fsm->Update(0.016f);
  EXPECT_EQ(m.State(), "C");

  // "INIT" normally acts within the call, so the unchanged state shows that a disabled machine
  // skips the jump as well as the queue.
  m.fsm->SetEnabled(false);
  m.Act("INIT");
  EXPECT_EQ(m.fsm->GetPendingActionCount(), 0) << "a disabled machine queues nothing";
  EXPECT_EQ(m.State(), "C");

  // This machine is never added to an element. Its instant transition would have reached B in one
  // Update if it had run.
  FSMBehaviour alone("Alone", nullptr);
  alone.SetStartingState(CObjectId("A"));
  alone.AddTransition(FsmItems({"A", "DoNothing", "B"}));
  alone.Update(0.016f);
  EXPECT_EQ(alone.GetCurrentState(), CObjectId("A")) << "without a target nothing runs";
}

// An entry action that sends the machine "INIT" (and a transformation into its own input) would
// feed the target's queue for ever: the chain of actions from itself is cut short.
TEST(FsmBehaviourTest, ActionsTheMachineSendsItselfEndAfterABoundedChain) {
  Machine m;
  m.fsm->SetStartingState(CObjectId("A"));
  // Entering A sends "INIT", which enters A again: a loop that only the machine's own limit ends.
  m.fsm->AddOnEnter(FsmItems({"A", "INIT"}));
  m.fsm->AddOnEnter(FsmItems({"A", "Log:Entered"}));
  // The transformation gives out the very action it takes in, which is the second way to loop.
  m.fsm->AddTransformAction(FsmItems({"A", "Go", "Go"}));
  // Posted to the element and not given to the machine by Act, because the loop runs through the
  // element's queue.
  m.root.PostAction(CObjectId("INIT"), Widgets::Behaviour::NoValue(), CObjectId("Pad"));
  EXPECT_EQ(m.State(), "A");
  EXPECT_GE(m.log.size(), 1u);
  // Each entry leaves about three lines: "Entered" once and "INIT" from both recorders. Seventeen
  // entries make about 51, and the bound leaves some room above that.
  EXPECT_LE(m.log.size(), 60u) << "about seventeen entries, each heard by the two recorders too";
  m.log.clear();
  m.root.PostAction(CObjectId("Go"), Widgets::Behaviour::NoValue(), CObjectId("Pad"));
  m.fsm->Update(0.016f);
  EXPECT_EQ(m.State(), "A");
  // The cut must not leave the machine deaf, so an "INIT" from another sender has to enter A
  // again.
  m.Act("INIT");
  EXPECT_FALSE(m.log.empty()) << "an action from elsewhere is answered again";
}

// The operand of an evaluation is a property of an element that may go: the cached pointer is
// dropped, the check is false, and a new property of that name is found again.
TEST(FsmBehaviourTest, AnEvaluationOperandThatGoesAwayIsNeverReadAgain) {
  Machine m;
  auto* gauge = new Widgets::Plugin("gauge", nullptr);
  ASSERT_TRUE(m.root.AddChild(gauge));
  // The test keeps ownership of the property. It is always taken out of the plugin with
  // ClearElements before it is deleted, so the plugin never holds a dead pointer.
  auto* count = new Widgets::DataView::UIProperty<int>("Count", 5);
  gauge->RegisterElement(count);
  m.fsm->SetStartingState(CObjectId("A"));
  // The operand is found by path: the plugin "gauge" under the root, then its property "Count".
  m.fsm->AddTransitionEvaluation(FsmItems({"A", "[Int:gauge.Count] < (Int:3)", "B"}));
  m.fsm->Update(0.016f);
  EXPECT_EQ(m.State(), "A") << "5 is not below 3; the operand is cached";
  gauge->ClearElements();
  delete count;
  // The machine evaluated this operand in the frame before, so a pointer kept past the delete
  // would be read here.
  m.fsm->Update(0.016f);
  EXPECT_EQ(m.State(), "A") << "the property is gone: no comparison";
  // A new object under the old name: the lookup has to run again, and 1 is below 3, so the
  // transition fires.
  auto* again = new Widgets::DataView::UIProperty<int>("Count", 1);
  gauge->RegisterElement(again);
  m.fsm->Update(0.016f);
  EXPECT_EQ(m.State(), "B") << "the new property is found";
  gauge->ClearElements();
  delete again;
}

}  // namespace fsm_behaviour_tests
