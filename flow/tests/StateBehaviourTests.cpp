// The structural state behaviours: the proceeding wrapper and the serial and parallel composites,
// driven as a state drives them, and reached from a state descriptor through the factory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/states/StructuralBehaviours.h"
#include "flow/tests/FlowTestSupport.h"

namespace state_behaviour_tests {

using flowtest::Log;

// Records the labels posted to it.
class PostRecorder : public IFSMTransitionHandler {
 public:
  // Stored unmarked, while ProcessLabel adds "now ": a log equal to {"PROCEED"} shows that the
  // label was posted, not processed at once.
  void PostLabel(const char* label) override { labels.push_back(label); }
  void ProcessLabel(const char* label) override { labels.push_back(std::string("now ") + label); }
  void SendAction(const char*) override {}
  Log labels;
};

// A child whose answers are set by the test and whose calls go to a shared log.
class ScriptedBehaviour : public StateBehaviour {
 public:
  // The log and the counter belong to the fixture and must outlive the child. Construction adds
  // one to the counter and destruction takes one off, so a leaked child and one destroyed twice
  // both show in it.
  ScriptedBehaviour(const char* name, Log* log, int* alive, bool done = false)
      : m_name(name), m_log(log), m_alive(alive), done(done) {
    ++*m_alive;
  }
  ~ScriptedBehaviour() override { --*m_alive; }

  void OnEnter() override { m_log->push_back("enter " + m_name); }
  void OnExit() override { m_log->push_back("exit " + m_name); }
  void Update() override { m_log->push_back("update " + m_name); }
  // The question is logged too, which lets a test see who was asked. Its "done?" prefix is what
  // Calls() filters on.
  bool IsDone() override {
    m_log->push_back("done? " + m_name);
    return done;
  }
  bool IsReady() override { return ready; }

 private:
  std::string m_name;
  Log* m_log;
  int* m_alive;

 public:
  // Open to the tests, which flip these two through the raw pointer while a composite owns the
  // child.
  bool done;
  bool ready = true;
};

class StructuralBehaviourTest : public ::testing::Test {
 protected:
  // Made with MemNew because AddChild takes the child over; the returned pointer owns nothing and
  // is valid as long as the owner keeps the child.
  ScriptedBehaviour* Child(const char* name, bool done = false) {
    return MemNew<ScriptedBehaviour>(name, &m_log, &m_alive, done);
  }
  // The calls other than the IsDone queries.
  Log Calls() const {
    Log out;
    for (const std::string& call : m_log) {
      // rfind from position 0 can match only at the start, so this tests a prefix: "done? a" is
      // dropped, "enter a" stays.
      if (call.rfind("done?", 0) != 0) out.push_back(call);
    }
    return out;
  }
  // Runs after the test body, whose composites are locals and have gone by then. A count above 0
  // is a leak, one below 0 a second destruction.
  void TearDown() override { EXPECT_EQ(m_alive, 0) << "every child is destroyed with its owner"; }

  Log m_log;
  int m_alive = 0;
  PostRecorder m_listener;
};

TEST_F(StructuralBehaviourTest, ProceedWithoutInnerProceedsOnItsFirstUpdateOnly) {
  ProceedStateBehaviour proceed;
  proceed.SetListener(&m_listener);
  proceed.OnEnter();
  EXPECT_FALSE(proceed.IsDone());
  for (int i = 0; i < 3; ++i) proceed.Update();
  EXPECT_EQ(m_listener.labels, Log{"PROCEED"}) << "posted, once";
  EXPECT_TRUE(proceed.IsDone());

  // Without a listener there is nobody to tell, and nothing fails.
  ProceedStateBehaviour silent;
  silent.Update();
  EXPECT_TRUE(silent.IsDone());
}

TEST_F(StructuralBehaviourTest, ProceedWaitsForItsInnerBehaviourWhichItReplacesAndOwns) {
  PostRecorder other;
  ProceedStateBehaviour proceed;
  proceed.AddChild(Child("first"));
  ScriptedBehaviour* inner = Child("inner");
  proceed.AddChild(inner);
  EXPECT_EQ(m_alive, 1) << "the earlier inner behaviour is destroyed";
  proceed.SetListener(&m_listener);
  proceed.SetContext(nullptr);
  EXPECT_EQ(inner->GetListener(), &m_listener) << "the listener is passed on";

  proceed.OnEnter();
  proceed.Update();
  proceed.Update();
  EXPECT_TRUE(m_listener.labels.empty());
  // Two updates have passed without a label. The third still updates the inner behaviour and then
  // posts; the fourth does neither, hence three "update inner" for four calls.
  inner->done = true;
  proceed.Update();
  proceed.Update();
  proceed.OnExit();
  EXPECT_EQ(m_listener.labels, Log{"PROCEED"});
  EXPECT_EQ(Calls(), (Log{"enter inner", "update inner", "update inner", "update inner", "exit inner"}))
      << "once done, the inner behaviour is not updated again";
}

TEST_F(StructuralBehaviourTest, SerialEntersEachChildAfterThePreviousIsDone) {
  SerialStatesBehaviour serial;
  // a and b are done from the start, yet an Update moves on by one child at most: to index 1, then
  // to 2. Since a is done before the first Update, it is exited without having been updated.
  serial.AddChild(Child("a", true));
  serial.AddChild(Child("b", true));
  ScriptedBehaviour* last = Child("c");
  serial.AddChild(last);
  serial.SetListener(&m_listener);
  EXPECT_EQ(last->GetListener(), &m_listener);

  serial.OnEnter();
  EXPECT_EQ(Calls(), Log{"enter a"});
  serial.Update();
  EXPECT_EQ(serial.GetCurrentIndex(), 1);
  serial.Update();
  EXPECT_EQ(serial.GetCurrentIndex(), 2);
  EXPECT_FALSE(serial.IsDone()) << "the last child is not done";
  serial.Update();
  EXPECT_EQ(Calls(), (Log{"enter a", "exit a", "enter b", "update b", "exit b", "enter c", "update c", "update c"}));
  // The other two children stay ready, so the refusal can come only from c, the current one.
  last->ready = false;
  EXPECT_FALSE(serial.IsReady());
  last->done = true;
  EXPECT_TRUE(serial.IsDone());
  m_log.clear();
  serial.Update();
  serial.OnExit();
  EXPECT_EQ(Calls(), Log{"exit c"}) << "a done composite updates nothing; its exit reaches the current child";

  // Entered again, it starts over from the first child.
  m_log.clear();
  // The index stood at 2 and has to be set back here, or c would be entered instead of a.
  serial.OnEnter();
  EXPECT_EQ(serial.GetCurrentIndex(), 0);
  EXPECT_EQ(Calls(), Log{"enter a"});
}

TEST_F(StructuralBehaviourTest, ParallelAsksEveryChildUntilAllAreDoneThenKeepsTheAnswer) {
  ParallelStatesBehaviour parallel;
  ScriptedBehaviour* a = Child("a");
  ScriptedBehaviour* b = Child("b", true);
  parallel.AddChild(a);
  parallel.AddChild(b);
  parallel.OnEnter();
  parallel.Update();
  EXPECT_EQ(Calls(), (Log{"enter a", "enter b", "update a", "update b"}));
  m_log.clear();
  EXPECT_FALSE(parallel.IsDone());
  // The raw log is compared here, since Calls() would drop the very questions under test.
  EXPECT_EQ(m_log, (Log{"done? a", "done? b"})) << "every child is asked, even after a first no";
  a->done = true;
  m_log.clear();
  EXPECT_TRUE(parallel.IsDone());
  EXPECT_EQ(m_log.size(), 2u);
  // Asked again, a would now say no, so the yes that follows can come only from the kept result.
  a->done = false;
  m_log.clear();
  EXPECT_TRUE(parallel.IsDone());
  parallel.Update();
  EXPECT_TRUE(m_log.empty()) << "done is kept: nobody is asked or updated";
  // Readiness is not kept as done is: a child's change still shows after the composite is done.
  a->ready = false;
  EXPECT_FALSE(parallel.IsReady());

  // A new entry forgets the cached answer.
  parallel.OnEnter();
  // a has answered no since its flag was taken back above, so a fresh question gives false.
  EXPECT_FALSE(parallel.IsDone());
}

TEST_F(StructuralBehaviourTest, CompositesWithoutChildrenAreDoneAtOnce) {
  SerialStatesBehaviour serial;
  ParallelStatesBehaviour parallel;
  for (StateBehaviour* composite : {static_cast<StateBehaviour*>(&serial), static_cast<StateBehaviour*>(&parallel)}) {
    composite->OnEnter();
    EXPECT_TRUE(composite->IsDone()) << (composite == &serial ? "serial" : "parallel");
    EXPECT_TRUE(composite->IsReady());
    // With no current child to reach, Update and OnExit have to return without touching one.
    composite->Update();
    composite->OnExit();
  }
}

// The base keeps no children.
class PlainBehaviour : public StateBehaviour {
 public:
  void OnEnter() override {}
  void OnExit() override {}
  void Update() override {}
};

TEST_F(StructuralBehaviourTest, APlainBehaviourDestroysTheChildItIsGiven) {
  PlainBehaviour plain;
  // The count is 1 after Child() and 0 again while plain still lives, so the child dies inside
  // AddChild and its pointer must not be used afterwards.
  plain.AddChild(Child("orphan"));
  EXPECT_EQ(m_alive, 0);
}

class BehaviourFlowTest : public flowtest::FlowDataTest {};

TEST_F(BehaviourFlowTest, AStateDescriptorNestsTheStructuralBehavioursThatMoveTheMachineOn) {
  ASSERT_TRUE(Factory()->LoadDescriptorList("data/fsm/BehavioursList.xml"));
  flowtest::MenuFSMPtr flow = Build("Behaviours");
  ASSERT_NE(flow, nullptr);
  flow->Start(CObjectId());
  EXPECT_EQ(Current(flow.get()), "Main");
  // The serial behaviour passes its empty (done) parallel child, then its proceeding child posts.
  flow->Update(1.0f / 30.0f);
  // Posting only requests the next state; Settle then lets the machine carry the change out.
  EXPECT_EQ(flow->GetRequestedState(), flow->FindState("Options")) << "posted at the first update";
  Settle(flow.get());
  EXPECT_EQ(Current(flow.get()), "Options");
}

}  // namespace state_behaviour_tests
