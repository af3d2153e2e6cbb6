// The worker scheduler: tasks run on its workers, waits see them end, immediate mode repeats exactly.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kiv/threads/Scheduler.h"

namespace {

// Shared record through which the tests observe tasks: each Task points at one log, and RunTask
// appends its value and thread id there, then raises the count. The two vectors are guarded by the
// mutex, while the count is atomic so a test can read it without locking. Tests read the vectors
// unlocked, so they do that only after the tasks have ended.
struct TaskLog {
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::atomic<int> count{0};
};

struct Task {
  TaskLog* log;
  int value;
  int sleepMs;
};

// Matches the scheduler's plain function and void pointer form, so the argument must point at a
// Task that stays alive until the task has run.
void RunTask(void* argument) {
  Task* task = static_cast<Task*>(argument);
  // Sleeping before taking the lock lets other workers log meanwhile; under the lock, one slow
  // task would hold up the rest.
  if (task->sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(task->sleepMs));
  std::lock_guard<std::mutex> lock(task->log->mutex);
  task->log->order.push_back(task->value);
  task->log->threads.push_back(std::this_thread::get_id());
  ++task->log->count;
}

TEST(Scheduler, WorkersRunEveryTaskAndTheWaitSeesThemEnd) {
  KIV::CScheduler scheduler;
  // Descending order, so a list that came back sorted would not pass the comparison below.
  const KIV::uint32 processors[3] = {2, 1, 0};
  ASSERT_TRUE(scheduler.Initialize("Pool", 3, processors, 0, -1));
  EXPECT_EQ(scheduler.GetWorkerCount(), 3u);
  EXPECT_EQ(scheduler.GetProcessorList(), (std::vector<KIV::uint32>{2, 1, 0}));
  EXPECT_FALSE(scheduler.Initialize("Again", 1, nullptr, 0, -1));

  TaskLog log;
  std::vector<Task> tasks;
  // Tasks 0, 4, 8, 12 and 16 sleep 5 ms, so tasks can end out of push order; the test therefore
  // checks counts, not order.
  for (int i = 0; i < 20; ++i) tasks.push_back({&log, i, i % 4 == 0 ? 5 : 0});
  // Pushing starts only once the vector is full, because growing it could move the tasks and leave
  // queued pointers dangling.
  for (Task& task : tasks) EXPECT_TRUE(scheduler.PushTask(&RunTask, &task));
  scheduler.WaitForEndOfAllTasks();
  EXPECT_EQ(log.count.load(), 20);
  EXPECT_EQ(scheduler.GetCompletedTaskCount(), 20u);
  // Real workers: no task ran on the pushing thread.
  for (const std::thread::id& id : log.threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(Scheduler, ImmediateModeRunsEachTaskAtOnceInPushOrder) {
  for (int mode = 0; mode < 2; ++mode) {
    KIV::CScheduler scheduler;
    if (mode == 0) {
      ASSERT_TRUE(scheduler.Initialize("Pool", 2, nullptr, 0, -1));
      scheduler.SetRunImmediately(true);
    } else {
      // The process-wide switch makes schedulers started while it is on immediate, without workers;
      // one started before keeps its workers, and so does one started after it is off again.
      const bool was = KIV::CScheduler::GetImmediateSchedulers();
      KIV::CScheduler before;
      ASSERT_TRUE(before.Initialize("Before", 2, nullptr, 0, -1));
      KIV::CScheduler::SetImmediateSchedulers(true);
      ASSERT_TRUE(scheduler.Initialize("Three", 3, nullptr, 0, -1));
      KIV::CScheduler::SetImmediateSchedulers(false);
      KIV::CScheduler after;
      ASSERT_TRUE(after.Initialize("After", 2, nullptr, 0, -1));
      KIV::CScheduler::SetImmediateSchedulers(was);
      EXPECT_TRUE(scheduler.IsInitialized());
      EXPECT_TRUE(scheduler.RunsImmediately());
      EXPECT_EQ(scheduler.GetWorkerCount(), 0u);
      scheduler.SetRunImmediately(false);
      EXPECT_TRUE(scheduler.RunsImmediately()) << "without workers its tasks still run inline";
      for (KIV::CScheduler* threaded : {&before, &after}) {
        EXPECT_FALSE(threaded->RunsImmediately());
        EXPECT_EQ(threaded->GetWorkerCount(), 2u);
      }
    }
    TaskLog log;
    std::vector<Task> tasks;
    for (int i = 0; i < 5; ++i) tasks.push_back({&log, i, 0});
    for (Task& task : tasks) {
      scheduler.PushTask(&RunTask, &task);
      // No wait comes first: after pushing value 3 the count must already be 4, which holds only
      // if PushTask ran the task before returning.
      EXPECT_EQ(log.count.load(), task.value + 1) << "mode " << mode;
    }
    EXPECT_EQ(log.order, (std::vector<int>{0, 1, 2, 3, 4}));
    for (const std::thread::id& id : log.threads) EXPECT_EQ(id, std::this_thread::get_id());
  }
}

TEST(Scheduler, RefusesBadArgumentsAndRunsTasksWithoutWorkers) {
  KIV::CScheduler scheduler;
  EXPECT_FALSE(scheduler.Initialize("None", 0, nullptr, 0, -1));
  EXPECT_FALSE(scheduler.PushTask(nullptr, nullptr));
  // Not started: the task runs on the caller.
  TaskLog log;
  Task task{&log, 7, 0};
  EXPECT_TRUE(scheduler.PushTask(&RunTask, &task));
  EXPECT_EQ(log.count.load(), 1);
  scheduler.WaitForEndOfAllTasks();  // nothing pending: returns
}

TEST(Scheduler, ShutdownFinishesQueuedTasks) {
  // Log and tasks are declared outside the scheduler's scope, so they outlive the worker that
  // still uses them during destruction.
  TaskLog log;
  std::vector<Task> tasks;
  // At 3 ms each, six tasks need at least 18 ms on one worker, so the quick pushes normally leave
  // some queued when the scope ends.
  for (int i = 0; i < 6; ++i) tasks.push_back({&log, i, 3});
  {
    KIV::CScheduler scheduler;
    ASSERT_TRUE(scheduler.Initialize("Pool", 1, nullptr, 0, -1));
    for (Task& task : tasks) scheduler.PushTask(&RunTask, &task);
  }  // destroyed with tasks queued
  EXPECT_EQ(log.count.load(), 6);
  EXPECT_EQ(log.order, (std::vector<int>{0, 1, 2, 3, 4, 5}));  // one worker keeps push order
}

}  // namespace
