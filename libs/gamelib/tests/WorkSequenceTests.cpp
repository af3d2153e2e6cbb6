// Work sequences: steps on the three main-thread hooks and on the worker thread, the step
// boundaries at the synchronisation point, re-runs of unfinished steps, priorities and retirement.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gamelib/construction/WorkSequence.h"
#include "kiv/engine/Engine.h"
#include "kiv/threads/ThreadManager.h"

namespace {

using WorkSequence::Sequence;
using WorkSequence::SequenceData;
using WorkSequence::SequenceStep;

// Steps may run on the worker thread while the test thread reads the list, so both adding and
// reading take the lock.
struct WsTrace {
  std::mutex lock;
  std::vector<std::string> calls;  // "<step>@<sync point>"
  void Add(const std::string& text) {
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back(text);
  }
  // Returns a copy made under the lock, so a test can walk the result while the worker may still
  // append to the original.
  std::vector<std::string> Get() {
    std::lock_guard<std::mutex> guard(lock);
    return calls;
  }
};

// Answers 1 (not finished) `pending` times, then 0.
class WsStep : public SequenceStep {
 public:
  // The name is copied, but the trace and the manager are held by reference and must outlive the
  // step. Fixture members do, because the steps are locals of the test body.
  WsStep(const char* name, int mode, int pending, WsTrace& trace, const KIV::CThreadManager& manager)
      : SequenceStep(mode), m_name(name), m_pending(pending), m_trace(trace), m_manager(manager) {}
  // Counts and records the call before it decides on the result, so unfinished runs show up too.
  // With `pending` 2 the results are 1, 1, 0: three runs and three trace entries.
  KIV::int32 Execute(SequenceData*) override {
    ++runs;
    // The number is the count as seen during the call. A step run in the very first
    // synchronisation point records 0, as "slow@0" does below.
    m_trace.Add(m_name + "@" + std::to_string(m_manager.GetSyncPointCount()));
    if (m_pending > 0) {
      --m_pending;
      return 1;
    }
    return 0;
  }
  // Atomic because the worker thread may raise it while the test thread reads it.
  std::atomic<int> runs{0};

 private:
  std::string m_name;
  int m_pending;
  WsTrace& m_trace;
  const KIV::CThreadManager& m_manager;
};

// The using-declaration keeps the base class overloads of operator() visible, which the override
// would otherwise hide. A plain int is enough for the count: the tests expect completion inside
// Start() or in a first hook, both on the test thread.
class WsCompletion : public KIV::GFunctor1<SequenceData*> {
 public:
  using KIV::GFunctor1<SequenceData*>::operator();
  void operator()(SequenceData* data) override {
    ++calls;
    last = data;
  }
  int calls = 0;
  SequenceData* last = nullptr;
};

class WorkSequenceTest : public ::testing::Test {
 protected:
  // Only creates the worker. A test that needs its thread calls Start(&manager) itself, which lets
  // the priority test fill the queue first.
  void SetUp() override { worker = std::make_unique<WorkingThread>(); }
  // Members are destroyed in reverse order of declaration, so without this reset the trace, the
  // data and the completion functor would be gone before the worker.
  void TearDown() override { worker.reset(); }

  // Runs synchronisation points until the predicate holds (at most a few seconds).
  template <class P>
  bool SyncUntil(P predicate) {
    // The deadline is looked at only while the predicate is false, so a condition that already
    // holds returns true without running a point. A stalled sequence makes the test fail instead
    // of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!predicate()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      manager.RunSyncPoint();
      // Gives the worker thread time to finish its step between two points.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }

  KIV::CThreadManager manager;  // outlives the worker and the sequences
  std::unique_ptr<WorkingThread> worker;
  WsTrace trace;
  SequenceData data;
  WsCompletion completion;
};

TEST_F(WorkSequenceTest, AnEmptyStepListCompletesAtOnceAndClearsTheData) {
  Sequence sequence;
  sequence.SetCompletionFunctor(&completion);
  sequence.AddSyncStep(&manager);
  sequence.SetSequenceData(&data);
  sequence.Start();
  // No synchronisation point has run here: with nothing to execute, Start() itself calls the
  // functor. It still receives the data pointer, although the sequence holds null afterwards.
  EXPECT_EQ(completion.calls, 1);
  EXPECT_EQ(completion.last, &data);
  EXPECT_EQ(sequence.GetSequenceData(), nullptr);
  EXPECT_FALSE(sequence.IsRunning());
}

TEST_F(WorkSequenceTest, AddSyncStepTwiceRegistersOneSyncStep) {
  Sequence sequence;
  sequence.AddSyncStep(&manager);
  Sequence::SyncStep* first = sequence.GetSyncStep();
  sequence.AddSyncStep(&manager);
  // The second call must keep the existing object. A replacement would change the pointer, and a
  // second registration would raise one of the two counts below.
  EXPECT_EQ(sequence.GetSyncStep(), first);
  EXPECT_EQ(manager.GetSyncCount(), 1);
  EXPECT_EQ(first->GetObserverCount(), 1);
}

TEST_F(WorkSequenceTest, AnUnfinishedFirstHookStepRunsAtEverySyncAndItsSuccessorWaitsForTheNext) {
  WsStep slow("slow", SequenceStep::kMainThreadFirstHook, 2, trace, manager);
  WsStep next("next", SequenceStep::kMainThreadFirstHook, 0, trace, manager);
  Sequence sequence;
  sequence.AddStep(&slow);
  sequence.AddStep(&next);
  sequence.SetCompletionFunctor(&completion);
  sequence.AddSyncStep(&manager);
  sequence.SetSequenceData(&data);
  sequence.Start();
  EXPECT_EQ(slow.runs, 0);  // nothing runs before the synchronisation point
  manager.RunSyncPoint();
  manager.RunSyncPoint();
  // Both runs so far answered 1, so the cursor stays on the slow step, which remains in its hook.
  EXPECT_EQ(sequence.GetCursor(), 0);
  manager.RunSyncPoint();
  // The third run finished it: its successor sits in the first hook but has not run yet.
  EXPECT_EQ(slow.runs, 3);
  EXPECT_EQ(next.runs, 0);
  EXPECT_EQ(sequence.GetCursor(), 1);
  // Hook index 0 is the first hook. The successor is placed there during the point that finished
  // the slow step, but that point does not execute it.
  EXPECT_EQ(sequence.GetSyncStep()->GetHookStep(0), &next);
  manager.RunSyncPoint();
  EXPECT_EQ(next.runs, 1);
  EXPECT_EQ(trace.Get(), (std::vector<std::string>{"slow@0", "slow@1", "slow@2", "next@3"}));
  // The successor was the last step: completion ran in that same first hook.
  EXPECT_EQ(completion.calls, 1);
  EXPECT_FALSE(sequence.IsRunning());
}

TEST_F(WorkSequenceTest, StepsOfEveryModeRunInOrderWithTheCompletionInAFirstHook) {
  ASSERT_TRUE(worker->Start(&manager));
  WsStep load("load", SequenceStep::kWorkerThread, 0, trace, manager);
  WsStep second("second", SequenceStep::kMainThreadSecondHook, 0, trace, manager);
  WsStep third("third", SequenceStep::kMainThreadThirdHook, 1, trace, manager);
  Sequence sequence;
  // Needed for the kWorkerThread step, which runs on this worker; the other two run inside the
  // synchronisation points.
  sequence.SetWorker(worker.get());
  for (SequenceStep* step : {static_cast<SequenceStep*>(&load), static_cast<SequenceStep*>(&second),
                             static_cast<SequenceStep*>(&third)}) {
    sequence.AddStep(step);
  }
  sequence.SetCompletionFunctor(&completion);
  sequence.AddSyncStep(&manager);
  sequence.SetSequenceData(&data);
  sequence.Start();
  ASSERT_TRUE(SyncUntil([&] { return completion.calls == 1; }));
  EXPECT_EQ(load.runs, 1);
  EXPECT_EQ(second.runs, 1);
  // One pending answer makes two runs, so the trace holds 1 + 1 + 2 = 4 entries.
  EXPECT_EQ(third.runs, 2);
  const std::vector<std::string> calls = trace.Get();
  ASSERT_EQ(calls.size(), 4u);
  // Each boundary waits for a first hook: second, third and third again at successive points.
  const auto at = [](const std::string& call) { return std::stoi(call.substr(call.find('@') + 1)); };
  // The entry of the worker step is left out of the comparison, since the point at which its
  // thread gets to run depends on timing.
  EXPECT_EQ(at(calls[2]), at(calls[1]) + 1);
  EXPECT_EQ(at(calls[3]), at(calls[2]) + 1);
  EXPECT_EQ(completion.last, &data);
}

TEST_F(WorkSequenceTest, AnUnfinishedWorkerStepIsPostedAgainWithANewTicket) {
  ASSERT_TRUE(worker->Start(&manager));
  WsStep load("load", SequenceStep::kWorkerThread, 1, trace, manager);
  Sequence sequence;
  sequence.SetWorker(worker.get());
  sequence.AddStep(&load);
  sequence.SetCompletionFunctor(&completion);
  sequence.AddSyncStep(&manager);
  sequence.SetSequenceData(&data);
  // A ticket carries the worker's instance number above bit 24 and a running count below it. For
  // instance number 3 the first ticket is 0x03000000, the second posting gets 0x03000001 and the
  // next work 0x03000002.
  const unsigned int firstTicket = worker->GetInstanceNumber() << 24;
  sequence.Start();
  ASSERT_TRUE(SyncUntil([&] { return completion.calls == 1; }));
  EXPECT_EQ(load.runs, 2);
  // Two tickets went to the two postings: the next work gets the third.
  WorkSequence::StepWorkParam none;
  // This work is posted only to read the ticket it is given. The cast matches the signed return
  // type.
  EXPECT_EQ(worker->AddWork(Sequence::kStepWorkClassId, &sequence, none, 0, nullptr),
            static_cast<KIV::int32>(firstTicket + 2));
}

TEST_F(WorkSequenceTest, WaitingWorkerStepsRunByTheirDataPriority) {
  // Both are posted before the worker starts, the 200 one first.
  WsStep late("p200", SequenceStep::kWorkerThread, 0, trace, manager);
  WsStep early("p100", SequenceStep::kWorkerThread, 0, trace, manager);
  WsStep equal("p100b", SequenceStep::kWorkerThread, 0, trace, manager);
  SequenceData lateData, earlyData, equalData;
  lateData.m_iPriority = 200;
  // The value is 0x164, or 356, whose low byte is 0x64, or 100. Were the whole number compared,
  // this step would run after the 200 one instead of first.
  earlyData.m_iPriority = 0x100 | 100;  // only the low byte counts
  // Ties with the step before it and is posted later, so the expected order also shows that equal
  // priorities keep their posting order.
  equalData.m_iPriority = 100;
  Sequence a, b, c;
  struct Run {
    Sequence* sequence;
    WsStep* step;
    SequenceData* data;
  };
  // The order of this list is the posting order: 200 first, then the two with 100.
  for (const Run& run : {Run{&a, &late, &lateData}, Run{&b, &early, &earlyData}, Run{&c, &equal, &equalData}}) {
    run.sequence->SetWorker(worker.get());
    run.sequence->AddStep(run.step);
    run.sequence->AddSyncStep(&manager);
    run.sequence->SetSequenceData(run.data);
    run.sequence->Start();
  }
  // Must come after all three postings. A worker already running could take the 200 step before
  // the others were queued.
  ASSERT_TRUE(worker->Start(&manager));
  // These sequences have no completion functor, so the end of each is read from IsRunning().
  ASSERT_TRUE(SyncUntil([&] { return !a.IsRunning() && !b.IsRunning() && !c.IsRunning(); }));
  std::vector<std::string> names;
  // Drops the number after the "@", which depends on when the worker thread ran.
  for (const std::string& call : trace.Get()) names.push_back(call.substr(0, call.find('@')));
  EXPECT_EQ(names, (std::vector<std::string>{"p100", "p100b", "p200"}));
}

TEST_F(WorkSequenceTest, ADestroyedIdleSequenceRetiresItsSyncStepAtTheNextSync) {
  WsStep only("only", SequenceStep::kMainThreadFirstHook, 0, trace, manager);
  auto sequence = std::make_unique<Sequence>();
  sequence->AddStep(&only);
  sequence->AddSyncStep(&manager);
  sequence->SetSequenceData(&data);
  sequence->Start();
  manager.RunSyncPoint();
  ASSERT_FALSE(sequence->IsRunning());
  // A second run reuses the sync step.
  Sequence::SyncStep* sync = sequence->GetSyncStep();
  // The data is set anew for each run, because completing a run clears the pointer.
  sequence->SetSequenceData(&data);
  sequence->Start();
  manager.RunSyncPoint();
  EXPECT_EQ(sequence->GetSyncStep(), sync);
  EXPECT_EQ(only.runs, 2);
  // Destroying the sequence leaves its sync step registered, so the count is still 1 below. The
  // manager drops it during the following point, and has to run one more for that.
  sequence.reset();
  EXPECT_EQ(manager.GetSyncCount(), 1);
  manager.RunSyncPoint();
  EXPECT_EQ(manager.GetSyncCount(), 0);
}

TEST_F(WorkSequenceTest, AStepOfAnUnknownRunModeStallsTheSequence) {
  // Mode 7 belongs to none of the hooks nor to the worker, so nothing picks the step up. No error
  // is reported: the sequence just stays running and completion never comes.
  WsStep odd("odd", 7, 0, trace, manager);
  Sequence sequence;
  sequence.AddStep(&odd);
  sequence.SetCompletionFunctor(&completion);
  sequence.AddSyncStep(&manager);
  sequence.SetSequenceData(&data);
  sequence.Start();
  // An ordinary first-hook step would have finished at the first of these points.
  for (int i = 0; i < 3; ++i) manager.RunSyncPoint();
  EXPECT_EQ(odd.runs, 0);
  EXPECT_EQ(completion.calls, 0);
  EXPECT_TRUE(sequence.IsRunning());
}


// With the engine on its fixed-step clock, worker steps run at its synchronisation points on the
// thread that runs them, one call per point, so that a run always takes the same frames.
TEST(WorkSequenceFixedStep, WorkerStepsRunAtTheEnginesSyncPointsOneCallPerPoint) {
  KIV::CEngine engine;
  engine.SetClockMode(KIV::EClockMode::FixedStep);
  KIV::CThreadManager* threads = engine.GetThreadManager();
  ASSERT_NE(threads, nullptr);
  WsTrace trace;
  SequenceData data;
  WsCompletion completion;
  // The steps read the count of the engine's own manager, since its points are the ones run below.
  WsStep load("load", SequenceStep::kWorkerThread, 1, trace, *threads);
  WsStep next("next", SequenceStep::kWorkerThread, 0, trace, *threads);
  Sequence sequence;  // no worker is started: none is needed
  sequence.AddStep(&load);
  sequence.AddStep(&next);
  sequence.SetCompletionFunctor(&completion);
  // Here the sync step is added through the engine rather than a manager.
  sequence.AddSyncStep(&engine);
  sequence.SetSequenceData(&data);
  sequence.Start();
  EXPECT_EQ(load.runs, 0) << "nothing runs before a synchronisation point";
  // The bound of 8 leaves room for the three expected calls and makes a stalled sequence fail at
  // the assertion below instead of looping forever.
  for (int point = 0; point < 8 && completion.calls == 0; ++point) threads->RunSyncPoint();
  ASSERT_EQ(completion.calls, 1);
  EXPECT_EQ(load.runs, 2);
  EXPECT_EQ(next.runs, 1);
  const std::vector<std::string> calls = trace.Get();
  // Two calls of the unfinished step and one of its successor; the indexing below relies on this
  // size.
  ASSERT_EQ(calls.size(), 3u);
  const auto at = [](const std::string& call) { return std::stoi(call.substr(call.find('@') + 1)); };
  EXPECT_EQ(at(calls[1]), at(calls[0]) + 1) << "an unfinished step is called again at the next point";
  EXPECT_EQ(at(calls[2]), at(calls[1]) + 1) << "the next step at the point after";
  EXPECT_EQ(completion.last, &data);
}

}  // namespace
