// The thread-command queue: one-shot and persistent commands, commands added while a pass runs,
// the enable flags and hooks, finishing and aborting.
#include <gtest/gtest.h>

#include <string>

#include "gamelibs/resources/ThreadCommandManager.h"
#include "genericlib/MemoryHelpers.h"

namespace {

// Notes its runs into a shared log; a persistent one finishes after `runs` executions.
class LogCommand : public CThreadCommand {
 public:
  // With `runs` left at 1 the first Execute already reports completion; a larger value makes a
  // command that has to be run again.
  LogCommand(std::string* log, char name, int runs = 1) : m_log(log), m_name(name), m_runsLeft(runs) {}
  // The '~' makes deletion visible in the log, so the tests can check when the queue frees a
  // command. The log has to outlive the command; the tests declare the string before the queue for
  // that reason.
  ~LogCommand() override { *m_log += '~'; }
  bool Execute() override {
    *m_log += m_name;
    // Decrements before comparing: with runs = 2 the first call leaves 1 and returns false, the
    // second leaves 0 and returns true.
    return --m_runsLeft <= 0;
  }
  void RunFirstHook() override { *m_log += '1'; }
  void RunSecondHook() override { *m_log += '2'; }

 protected:
  std::string* m_log;
  char m_name;
  int m_runsLeft;
};

// Adds a one-shot command to its queue when it runs.
class SpawningCommand : public LogCommand {
 public:
  SpawningCommand(std::string* log, ThreadCommandManager* queue, int kind) : LogCommand(log, 's'), m_queue(queue), m_kind(kind) {}
  bool Execute() override {
    // The kind is passed on to the queue unchanged and also picks the letter, 'n' for 0 and 'p'
    // otherwise. The command is made with MemNew because the queue deletes what it accepts.
    m_queue->AddCommand(MemNew<LogCommand>(m_log, m_kind == 0 ? 'n' : 'p', 1), m_kind);
    // Logs 's' after the new command is queued and reports completion at once, since the base was
    // built with one run.
    return LogCommand::Execute();
  }

 private:
  ThreadCommandManager* m_queue;
  int m_kind;
};

TEST(ThreadCommands, PersistentCommandsRunUntilTheyReportCompletion) {
  std::string log;
  ThreadCommandManager queue;
  ASSERT_TRUE(queue.AddCommand(MemNew<LogCommand>(&log, 'a', 2), ThreadCommandManager::kPersistent));
  ASSERT_TRUE(queue.AddCommand(MemNew<LogCommand>(&log, 'b'), ThreadCommandManager::kOneShot));
  EXPECT_FALSE(queue.Process());
  EXPECT_EQ(log, "b~a") << "one-shot first and deleted; the persistent one stays";
  EXPECT_EQ(queue.GetPersistentCount(), 1);
  EXPECT_FALSE(queue.Process());
  EXPECT_EQ(log, "b~aa~") << "removed and deleted at the end of the pass that finished it";
  EXPECT_EQ(queue.GetQueuedCount(), 0);
}

// The log shows that the spawning command is deleted before the new one starts ("s~" and then "n~"
// or "p~"), all from a single call to Process.
TEST(ThreadCommands, CommandsAddedDuringAPassRunInTheSameProcess) {
  for (int kind : {0, 1}) {
    std::string log;
    ThreadCommandManager queue;
    queue.AddCommand(MemNew<SpawningCommand>(&log, &queue, kind), ThreadCommandManager::kOneShot);
    queue.Process();
    EXPECT_EQ(log, kind == 0 ? "s~n~" : "s~p~") << "kind " << kind;
  }
}

// Flag 1 lets Process and the first hook through, flag 2 the second hook: "a1" has no '2' although
// RunPhaseTwo was called, and the later '2' comes without another '1'. The 99 runs keep the
// command queued throughout.
TEST(ThreadCommands, EnableFlagsPauseTheQueueAndChooseTheHooks) {
  std::string log;
  ThreadCommandManager queue;
  queue.AddCommand(MemNew<LogCommand>(&log, 'a', 99), ThreadCommandManager::kPersistent);
  queue.SetEnableFlags(0);
  EXPECT_FALSE(queue.Process());
  EXPECT_EQ(log, "") << "paused: nothing runs";
  queue.SetEnableFlags(1);
  queue.Process();
  queue.RunPhaseOne();
  queue.RunPhaseTwo();
  EXPECT_EQ(log, "a1");
  queue.SetEnableFlags(2);
  queue.RunPhaseOne();
  queue.RunPhaseTwo();
  EXPECT_EQ(log, "a12");
}

TEST(ThreadCommands, FinishingRunsWhatIsQueuedAndRefusesMore) {
  std::string log;
  ThreadCommandManager queue;
  queue.AddCommand(MemNew<LogCommand>(&log, 'a'), ThreadCommandManager::kOneShot);
  queue.SetEnableFlags(0);
  // Finishing overrides the pause set just above: 'a' still runs although the enable flags are 0.
  queue.SetFinishing(true);
  // Lives on the stack, so a refusal has to leave ownership with the caller; a queue that kept it
  // would later delete an object it can't free.
  LogCommand refused(&log, 'x');
  EXPECT_FALSE(queue.AddCommand(&refused, ThreadCommandManager::kOneShot)) << "the caller keeps it";
  EXPECT_TRUE(queue.Process());
  EXPECT_EQ(log, "a~");
}

TEST(ThreadCommands, AbortingDeletesEverythingAndUnknownKindsAreRefused) {
  std::string log;
  ThreadCommandManager queue;
  LogCommand wrongKind(&log, 'k');
  EXPECT_FALSE(queue.AddCommand(&wrongKind, 2));
  queue.AddCommand(MemNew<LogCommand>(&log, 'a', 5), ThreadCommandManager::kPersistent);
  queue.AddCommand(MemNew<LogCommand>(&log, 'b'), ThreadCommandManager::kOneShot);
  // Both commands still have runs left, yet neither letter reaches the log, only the two
  // destructor marks.
  queue.SetAborting(true);
  EXPECT_TRUE(queue.Process());
  EXPECT_EQ(log, "~~") << "deleted without running";
  EXPECT_EQ(queue.GetQueuedCount(), 0);
}

TEST(ThreadCommands, ClearAfterRunEmptiesTheQueueAfterThePass) {
  std::string log;
  ThreadCommandManager queue;
  queue.AddCommand(MemNew<LogCommand>(&log, 'a', 5), ThreadCommandManager::kPersistent);
  // After one of its five runs the command isn't complete; it goes because the whole queue is
  // emptied after the pass.
  queue.SetClearAfterRun(true);
  queue.Process();
  EXPECT_EQ(log, "a~");
  EXPECT_EQ(queue.GetQueuedCount(), 0);
}

}  // namespace
