// The AI state machine: entering and leaving states, transitions, the state record.
#include <gtest/gtest.h>

#include <string>

#include "gamelib/GameFSM.h"
#include "net/BitStream.h"

namespace {

// Every call of the states and transitions, in order.
std::string g_log;

// A state that writes its callbacks to g_log and carries one byte as its record. WriteState and
// ReadState do not log, so a test can demand an empty log after a record is read and know that
// neither OnEnter nor OnExit ran.
class LoggingState : public GameFSMState {
 public:
  explicit LoggingState(const char* name) : GameFSMState(CObjectId(name)), m_name(name) {}
  void OnEnter() override { g_log += "enter " + m_name + ";"; }
  void OnExit() override { g_log += "exit " + m_name + ";"; }
  void Update() override { g_log += "update " + m_name + ";"; }
  void WriteState(NET::BitStream& stream) override { stream.WriteUInt8(m_value); }
  void ReadState(const NET::BitStream& stream) override { m_value = stream.ReadUInt8(); }
  KIV::uint8 m_value = 0;

 private:
  std::string m_name;
};

// Holds a reference to the test's bool, not a copy, so a test can add the transition first and
// switch the condition later. The bool must therefore outlive every Tick that may ask for it.
class FlagTransition : public GameFSMTransition {
 public:
  FlagTransition(const char* target, const bool& flag, const char* tag)
      : GameFSMTransition(CObjectId(target)), m_flag(flag), m_tag(tag) {}
  bool Condition() override { return m_flag; }
  void OnTaken() override { g_log += std::string("taken ") + m_tag + ";"; }

 private:
  const bool& m_flag;
  const char* m_tag;
};

class GameFSMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // g_log is shared by all tests in the file, so it has to start empty.
    g_log.clear();
    m_idle = new LoggingState("Idle");
    m_race = new LoggingState("Race");
    m_fall = new LoggingState("Fall");
    // The machine takes ownership of the states; the fixture's pointers are for looking at them.
    // The order of adding sets the indexes used by SelectState and by the record: Idle 0, Race 1,
    // Fall 2.
    m_fsm.AddState(m_idle);
    m_fsm.AddState(m_race);
    m_fsm.AddState(m_fall);
  }
  GameFSM m_fsm;
  LoggingState* m_idle = nullptr;
  LoggingState* m_race = nullptr;
  LoggingState* m_fall = nullptr;
};

TEST_F(GameFSMTest, ForcingRunsExitThenEnterAndRemembersThePreviousState) {
  m_fsm.ForceState("Idle");
  // Nothing was current before the first ForceState, so the previous id is the empty one.
  EXPECT_EQ(m_idle->GetPreviousStateId(), CObjectId());
  m_fsm.ForceState("Race");
  EXPECT_EQ(g_log, "enter Idle;exit Idle;enter Race;");
  EXPECT_EQ(m_race->GetPreviousStateId(), CObjectId("Idle"));
  g_log.clear();
  m_fsm.ForceState("Race");  // already current: neither exit nor enter
  EXPECT_EQ(g_log, "");
}

TEST_F(GameFSMTest, UnknownNameLeavesNoStateAndTicksDoNothing) {
  m_fsm.ForceState("Race");
  g_log.clear();
  // An unknown name is not ignored: it drops the current state and leaves the machine with none.
  m_fsm.ForceState("Nowhere");
  EXPECT_EQ(m_fsm.GetCurrentState(), nullptr);
  EXPECT_EQ(g_log, "");  // the dropped state is not left through Exit
  m_fsm.ForceState("Fall");
  EXPECT_EQ(g_log, "enter Fall;");  // nothing was current: no Exit, and no previous state
  EXPECT_EQ(m_fall->GetPreviousStateId(), CObjectId());
  m_fsm.ForceState("Nowhere");
  g_log.clear();
  m_fsm.Tick();
  m_fsm.Tick();
  EXPECT_EQ(g_log, "");
  // Shows that ticking without a state did no lasting harm: the machine can be forced and updated
  // again.
  m_fsm.ForceState("Fall");
  m_fsm.Tick();
  EXPECT_EQ(g_log, "enter Fall;update Fall;");
}

TEST_F(GameFSMTest, FirstHoldingTransitionIsTakenAlone) {
  bool toFall = false, toIdle = false;
  // Transitions are asked in the order they were added, so Fall comes ahead of Idle when both
  // conditions hold.
  m_race->AddTransition(new FlagTransition("Fall", toFall, "fall"));
  m_race->AddTransition(new FlagTransition("Idle", toIdle, "idle"));
  m_fsm.ForceState("Race");
  m_fsm.Tick();
  EXPECT_EQ(m_fsm.GetCurrentState(), m_race);  // none holds: stay
  toFall = toIdle = true;
  g_log.clear();
  m_fsm.Tick();
  // Fixes the order within a tick: the current state updates first, then the transition is told it
  // was taken, then exit and enter run. The new state is not updated until the next tick, and the
  // second transition is not taken.
  EXPECT_EQ(g_log, "update Race;taken fall;exit Race;enter Fall;");
  EXPECT_EQ(m_fsm.GetCurrentState(), m_fall);
}

TEST_F(GameFSMTest, DisabledMachineIgnoresForceAndTick) {
  m_fsm.ForceState("Idle");
  m_fsm.SetEnabled(false);
  g_log.clear();
  m_fsm.ForceState("Race");
  m_fsm.Tick();
  EXPECT_EQ(g_log, "");
  // Disabling keeps the current state; it just stops ForceState and Tick from acting on it.
  EXPECT_EQ(m_fsm.GetCurrentState(), m_idle);
}

TEST_F(GameFSMTest, StateRecordSelectsWithoutEntering) {
  m_fsm.ForceState("Fall");
  m_fall->m_value = 42;
  NET::BitStream stream;
  ASSERT_TRUE(m_fsm.WriteCurrentState(stream));
  // Writing leaves the position at the end, so it has to go back to 0 before the same stream is
  // read.
  stream.SetPosition(0);

  // The record holds an index and not a name, so the copy has to add its states in the same order
  // for 2 to mean Fall again.
  GameFSM copy;
  auto* a = new LoggingState("Idle");
  auto* b = new LoggingState("Race");
  auto* c = new LoggingState("Fall");
  copy.AddState(a);
  copy.AddState(b);
  copy.AddState(c);
  g_log.clear();
  ASSERT_TRUE(copy.ReadCurrentState(stream));
  EXPECT_EQ(copy.GetCurrentState(), c);
  // The byte after the index went to the selected state's ReadState.
  EXPECT_EQ(c->m_value, 42);
  EXPECT_EQ(g_log, "");
}

TEST_F(GameFSMTest, SelectStateTakesTheIndexedStateWithoutEnteringIt) {
  m_fsm.ForceState("Idle");
  g_log.clear();
  m_fsm.SelectState(2);
  EXPECT_EQ(m_fsm.GetCurrentState(), m_fall);
  EXPECT_EQ(g_log, "") << "no Exit, no Enter";
  // 3 is the first index past the last state and -1 the first below 0. Both leave the machine
  // without a state instead of keeping the old one.
  for (KIV::int8 outside : {KIV::int8(3), KIV::int8(-1)}) {
    m_fsm.SelectState(outside);
    EXPECT_EQ(m_fsm.GetCurrentState(), nullptr) << int(outside);
  }
}

// A state the machine holds already is refused, so it keeps one place and Clear deletes it once.
TEST_F(GameFSMTest, AddingAStateAgainOrANullStateIsRefused) {
  // Were the repeat accepted, the count would be 4 and the machine would hold one pointer twice.
  EXPECT_FALSE(m_fsm.AddState(m_race));
  EXPECT_FALSE(m_fsm.AddState(nullptr));
  EXPECT_EQ(m_fsm.GetStateCount(), 3);
  m_fsm.SelectState(2);
  EXPECT_EQ(m_fsm.GetCurrentState(), m_fall);
}

// The record's index follows the current state however it was changed, also into none and back.
TEST_F(GameFSMTest, TheRecordNamesTheCurrentStatesIndexAfterEveryKindOfChange) {
  // Returns just the first byte of a new record, which is the index, or 255 for none; the state's
  // own byte after it is left unread.
  auto indexWritten = [this] {
    NET::BitStream stream;
    EXPECT_TRUE(m_fsm.WriteCurrentState(stream));
    stream.SetPosition(0);
    return int(stream.ReadUInt8());
  };
  // Builds a record by hand. The second byte is there for LoggingState::ReadState; when the index
  // selects no state it has no reader.
  auto read = [this](KIV::uint8 index) {
    NET::BitStream stream;
    stream.WriteUInt8(index);
    stream.WriteUInt8(0);  // the state's own record
    stream.SetPosition(0);
    m_fsm.ReadCurrentState(stream);
  };
  bool fall = false;
  m_race->AddTransition(new FlagTransition("Fall", fall, "fall"));
  m_fsm.ForceState("Race");
  EXPECT_EQ(indexWritten(), 1) << "forced";
  fall = true;
  m_fsm.Tick();
  EXPECT_EQ(indexWritten(), 2) << "by a transition";
  m_fsm.ForceState("Nowhere");
  EXPECT_EQ(indexWritten(), 255) << "forced to an unknown state";
  m_fsm.SelectState(1);
  EXPECT_EQ(indexWritten(), 1) << "selected";
  m_fsm.SelectState(5);
  EXPECT_EQ(indexWritten(), 255) << "selected outside";
  read(2);
  EXPECT_EQ(indexWritten(), 2) << "read";
  read(255);
  EXPECT_EQ(indexWritten(), 255) << "read as none";
  read(0);
  EXPECT_EQ(indexWritten(), 0) << "read again";
  read(7);
  EXPECT_EQ(indexWritten(), 255) << "read outside";
  // A state is made current first so that Clear has one to lose.
  m_fsm.ForceState("Idle");
  m_fsm.Clear();
  EXPECT_EQ(indexWritten(), 255) << "cleared";
  // Index 0 belonged to the deleted Idle state. The new state in that place must be selectable and
  // written as 0, with nothing left over from before Clear.
  m_fsm.AddState(new LoggingState("Fall"));
  m_fsm.SelectState(0);
  EXPECT_EQ(indexWritten(), 0) << "a new state in the first place";
}

// No current state: the writer sends 255 and nothing more, and the reader takes it back as none.
TEST_F(GameFSMTest, AMachineWithoutACurrentStateWritesTheNoStateByteAlone) {
  m_fsm.SelectState(-1);
  NET::BitStream stream;
  ASSERT_TRUE(m_fsm.WriteCurrentState(stream));
  stream.SetPosition(0);
  EXPECT_EQ(stream.ReadUInt8(), 255u);
  stream.SetPosition(0);
  // Gives the machine a state again, so that the null below is the work of the read.
  m_fsm.ForceState("Race");
  // The stream holds a single byte, so success also shows that the reader asks for nothing after
  // 255.
  EXPECT_TRUE(m_fsm.ReadCurrentState(stream));
  EXPECT_EQ(m_fsm.GetCurrentState(), nullptr);
}

TEST_F(GameFSMTest, StateRecordIndexOutsideTheStatesSelectsNone) {
  struct Case {
    KIV::uint8 index;
    bool ok;
  };
  // 255 is the valid way to say "none" and succeeds. 3 is the first index past the three states
  // and 254 the last value before the marker; both return false and mark the stream as failed. In
  // all three cases Race is dropped.
  for (const Case c : {Case{255, true}, Case{3, false}, Case{254, false}}) {
    SCOPED_TRACE(static_cast<int>(c.index));
    m_fsm.ForceState("Race");
    NET::BitStream stream;
    stream.WriteUInt8(c.index);
    stream.SetPosition(0);
    EXPECT_EQ(m_fsm.ReadCurrentState(stream), c.ok);
    EXPECT_EQ(m_fsm.GetCurrentState(), nullptr);
    EXPECT_EQ(stream.HasFailed(), !c.ok);
  }
  // Without even an index byte the read has to report failure.
  NET::BitStream empty;
  EXPECT_FALSE(m_fsm.ReadCurrentState(empty));
}

}  // namespace
