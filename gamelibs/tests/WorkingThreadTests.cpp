// The resource worker thread: submission, priority order, tickets, completions at the
// synchronisation point, cancellation and refusals.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gamelibs/resources/WorkBase.h"
#include "gamelibs/resources/WorkingThread.h"
#include "kiv/threads/Event.h"
#include "kiv/threads/ThreadManager.h"

// What the test works report back, from the worker thread.
struct WtTestOwner {
  // Guards the vectors below, which the worker fills while the test thread may read them. The
  // counters are atomic so that the wait loops can poll them without taking the lock.
  std::mutex lock;
  std::vector<int> runTags;
  std::vector<unsigned int> runTickets;
  std::vector<std::string> threadNames;
  std::vector<std::thread::id> destroyedOn;
  std::atomic<int> runs{0};
  std::atomic<int> failures{0};
  std::atomic<int> destroyed{0};
};

// Parameters of one test work. The events are borrowed pointers, so they have to live until the
// work has run; when both are null the work neither signals nor waits.
struct WtTestOrder {
  int tag = 0;
  bool succeed = true;
  unsigned int result = 0;
  KIV::CEvent* started = nullptr;  // set when the work begins
  KIV::CEvent* gate = nullptr;     // the work waits for it
};

constexpr KIV::uint64 kWtTestWorkId = 0x7E57'0000'0000'0001ull;
constexpr KIV::uint64 kWtNullWorkId = 0x7E57'0000'0000'0002ull;
// Nothing here registers this identifier, so a submission under it finds no creator.
constexpr KIV::uint64 kWtUnknownWorkId = 0x7E57'0000'0000'00FFull;

class WtTestWork : public Work<WorkTraits<WtTestOwner, WtTestOrder, unsigned int, kWtTestWorkId>> {
 public:
  explicit WtTestWork(unsigned int ticket) : Work(ticket) {}
  ~WtTestWork() override {
    // An item refused for mistyped parameters is destroyed before it gets an owner, so there is
    // nowhere to record it.
    if (m_owner == nullptr) return;
    std::lock_guard<std::mutex> guard(m_owner->lock);
    m_owner->destroyedOn.push_back(std::this_thread::get_id());
    // Counted after the thread id is stored and with the lock still held: a test that sees the new
    // count and then takes the lock finds the matching entry in destroyedOn.
    ++m_owner->destroyed;
  }
  bool Execute() override {
    // Signals before waiting. A test that has seen `started` knows the worker is inside Execute
    // and stays there until the gate opens, so it can queue more works behind a busy worker.
    if (m_params.started != nullptr) m_params.started->Set();
    if (m_params.gate != nullptr) m_params.gate->Wait();
    // On Linux a thread name holds up to 15 characters and a terminator, so 16 bytes take any
    // name.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    // Set on failure too: the failing work in the priority test still delivers its value.
    m_result = m_params.result;
    {
      std::lock_guard<std::mutex> guard(m_owner->lock);
      m_owner->runTags.push_back(m_params.tag);
      m_owner->runTickets.push_back(m_ticket);
      m_owner->threadNames.push_back(name);
    }
    // Raised only once the vectors are filled, so whoever sees runs reach n also finds n entries
    // there.
    ++m_owner->runs;
    return m_params.succeed;
  }
  void OnFailure() override { ++m_owner->failures; }
};

// Registers the work type during static initialisation, before a test can submit kWtTestWorkId.
static WorkRegistrar<WtTestWork> g_wtTestWorkRegistrar;

// A creator whose allocation always fails.
WorkBase* WtCreateNothing(unsigned int) { return nullptr; }

// Completions as the main thread sees them.
class WtCompletionLog : public WorkingThread::ResultFunctor {
 public:
  struct Entry {
    unsigned int ticket;
    WorkingThread::eWorkResult result;
    unsigned int value;
    std::thread::id thread;
  };
  // Needs no lock, because completions arrive inside RunSyncPoint on the test's own thread, which
  // the thread id stored here lets a test check. A null value is logged as 0xDEAD, which differs
  // from the 1000 + tag results. The entry is stored before onCall runs, so the callback already
  // sees it.
  void operator()(unsigned int ticket, WorkingThread::eWorkResult result, const unsigned int* value) override {
    entries.push_back({ticket, result, value != nullptr ? *value : 0xDEADu, std::this_thread::get_id()});
    if (onCall) onCall(ticket);
  }
  std::vector<Entry> entries;
  std::function<void(unsigned int)> onCall;
};

// Polls once a millisecond and gives up after 20 seconds, so a work that never finishes fails the
// test instead of hanging it. The steady clock keeps the limit independent of changes to the
// system time.
template <class Predicate>
bool WtWaitFor(Predicate predicate) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class WorkingThreadTest : public ::testing::Test {
 protected:
  // Creates the worker without starting it, so a test can fill the queue first and get a run order
  // that doesn't depend on timing.
  void SetUp() override { worker = std::make_unique<WorkingThread>(); }

  // Returns the ticket, or -1 when refused. The result is 1000 + tag, so a logged value tells
  // which work it came from: tag 3 gives 1003. Without a callback the functor passed is null.
  KIV::int32 Submit(int tag, KIV::uint8 priority, bool withCallback = true, bool succeed = true) {
    WtTestOrder order;
    order.tag = tag;
    order.succeed = succeed;
    order.result = 1000u + static_cast<unsigned int>(tag);
    return worker->AddWork(kWtTestWorkId, &owner, order, priority, withCallback ? &log : nullptr);
  }
  // Waits until the worker ran count works and went idle, so every completion is waiting for the
  // synchronisation point.
  void WaitForRuns(int count) {
    // The run count alone isn't enough: it rises inside Execute, before the worker has dealt with
    // the finished item. Waiting for idle as well covers that last step. The assertion ends only
    // this helper, so a timeout is recorded as a failure while the calling test goes on.
    ASSERT_TRUE(WtWaitFor([&] { return owner.runs.load() >= count && !worker->IsBusy(); }));
  }
  // A ticket holds the worker's instance number in its top 8 bits and a counter from 0 in the low
  // 24; instance 3 starts at 0x03000000. Each test makes a new worker, so the number is read and
  // not assumed.
  unsigned int FirstTicket() const { return worker->GetInstanceNumber() << 24; }
  // Returns a copy made under the lock, so the caller can compare it while the worker goes on.
  std::vector<int> RunTags() {
    std::lock_guard<std::mutex> guard(owner.lock);
    return owner.runTags;
  }

  KIV::CThreadManager manager;  // declared first: it outlives the worker
  // Members are destroyed in reverse order, so the worker ends while the owner and the log, to
  // which its works hold pointers, still exist.
  WtTestOwner owner;
  WtCompletionLog log;
  std::unique_ptr<WorkingThread> worker;
};

TEST_F(WorkingThreadTest, WorksOfThreePrioritiesRunInOrderAndCompleteAtTheSyncPoint) {
  const unsigned int first = FirstTicket();
  // Queued before the start: priorities 10, 5, 5, 0, 10 (lower runs first, equal ones in order).
  EXPECT_EQ(Submit(1, 10), static_cast<KIV::int32>(first));
  EXPECT_EQ(Submit(2, 5), static_cast<KIV::int32>(first + 1));
  EXPECT_EQ(Submit(3, 5, true, false), static_cast<KIV::int32>(first + 2));
  EXPECT_EQ(Submit(4, 0), static_cast<KIV::int32>(first + 3));
  EXPECT_EQ(Submit(5, 10), static_cast<KIV::int32>(first + 4));
  EXPECT_EQ(worker->GetQueuedCount(), 5);

  ASSERT_TRUE(worker->Start(&manager));
  // Starting a running worker again succeeds and changes nothing; a second dispatcher would show
  // in the sync count below.
  EXPECT_TRUE(worker->Start(&manager));
  EXPECT_EQ(manager.GetSyncCount(), 1);  // the dispatcher, once
  WaitForRuns(5);

  // Priority 0 runs first (tag 4), then the two fives (2, 3), then the two tens (1, 5).
  EXPECT_EQ(RunTags(), (std::vector<int>{4, 2, 3, 1, 5}));
  for (const std::string& name : owner.threadNames) EXPECT_EQ(name, "WorkingThread");
  EXPECT_EQ(owner.failures.load(), 1);
  EXPECT_TRUE(log.entries.empty());  // nothing reaches the caller before the synchronisation point

  manager.RunSyncPoint();
  ASSERT_EQ(log.entries.size(), 5u);
  // Completions come in run order, while tickets follow submission order: tag 4 was submitted
  // fourth, so the first entry carries first + 3.
  const unsigned int expectedTickets[] = {first + 3, first + 1, first + 2, first, first + 4};
  const unsigned int expectedValues[] = {1004, 1002, 1003, 1001, 1005};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(log.entries[i].ticket, expectedTickets[i]);
    EXPECT_EQ(log.entries[i].value, expectedValues[i]);
    // Index 2 is tag 3, the one submitted to fail.
    EXPECT_EQ(log.entries[i].result, i == 2 ? WorkingThread::eWorkFailed : WorkingThread::eWorkSucceeded);
    EXPECT_EQ(log.entries[i].thread, std::this_thread::get_id());
  }
  EXPECT_EQ(owner.destroyed.load(), 5);

  // A second point has nothing left to deliver, so no completion arrives twice.
  manager.RunSyncPoint();
  EXPECT_EQ(log.entries.size(), 5u);
}

TEST_F(WorkingThreadTest, WorksQueuedWhileTheWorkerIsBusyRunByPriority) {
  KIV::CEvent started(true, false);
  KIV::CEvent gate(true, false);
  WtTestOrder blocker;
  blocker.tag = 100;
  blocker.started = &started;
  blocker.gate = &gate;
  ASSERT_NE(worker->AddWork(kWtTestWorkId, &owner, blocker, 0, &log), -1);
  ASSERT_TRUE(worker->Start(&manager));
  // Without this wait the works below could be queued before the blocker is taken, and the test
  // would no longer cover submission to a busy worker.
  ASSERT_TRUE(started.Wait(20000));
  EXPECT_TRUE(worker->IsBusy());

  Submit(51, 5);
  Submit(1, 1);
  Submit(52, 5);
  Submit(0, 0);
  gate.Set();
  WaitForRuns(5);
  // The blocker was already running; the others follow by priority, and 51 stays ahead of 52
  // because equal priorities keep their order.
  EXPECT_EQ(RunTags(), (std::vector<int>{100, 0, 1, 51, 52}));
  manager.RunSyncPoint();
  EXPECT_EQ(log.entries.size(), 5u);
}

TEST_F(WorkingThreadTest, RefusedSubmissionsQueueNothingAndKeepTheTicket) {
  // The registry is shared by the process, so this entry stays until the test unregisters it at
  // its end.
  KIV::TRegistry<WorkBase>::Instance().Register(kWtNullWorkId, &WtCreateNothing);

  EXPECT_EQ(worker->AddWork(kWtUnknownWorkId, &owner, WtTestOrder{}, 0, &log), -1);
  // A creator that cannot allocate its item: refused, nothing is written through a null item.
  EXPECT_EQ(worker->AddWork(kWtNullWorkId, &owner, WtTestOrder{}, 0, &log), -1);
  // A parameter record of another type than the work type's.
  EXPECT_EQ(worker->AddWork(kWtTestWorkId, &owner, 7, 0, &log), -1);
  EXPECT_EQ(worker->GetQueuedCount(), 0);
  EXPECT_EQ(owner.destroyed.load(), 0);  // the mistyped item never got an owner

  // Three refusals came before, yet the first accepted work still gets counter 0: a refused call
  // uses up no ticket.
  EXPECT_EQ(Submit(1, 0), static_cast<KIV::int32>(FirstTicket()));
  ASSERT_TRUE(worker->Start(&manager));
  WaitForRuns(1);
  manager.RunSyncPoint();
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].ticket, FirstTicket());

  // Registering a known identifier again replaces its creator.
  KIV::TRegistry<WorkBase>::Instance().Register(kWtNullWorkId, &CreateWorkItem<WtTestWork>);
  EXPECT_NE(worker->AddWork(kWtNullWorkId, &owner, WtTestOrder{}, 0, &log), -1);
  // The item was created when AddWork was called, so removing the creator doesn't affect the work
  // already handed over.
  KIV::TRegistry<WorkBase>::Instance().Unregister(kWtNullWorkId);
}

TEST_F(WorkingThreadTest, CancelledWorksNeverRunAndReportNothing) {
  Submit(1, 0);
  const KIV::int32 cancelled = Submit(2, 0);
  Submit(3, 0);
  // Cancelling destroys the queued item at once, before the worker has even started, so the second
  // attempt with the same ticket finds nothing.
  EXPECT_TRUE(worker->CancelWork(static_cast<unsigned int>(cancelled)));
  EXPECT_FALSE(worker->CancelWork(static_cast<unsigned int>(cancelled)));
  // A ticket that was not given out in this test.
  EXPECT_FALSE(worker->CancelWork(0x00ABCDEFu));
  EXPECT_EQ(owner.destroyed.load(), 1);

  ASSERT_TRUE(worker->Start(&manager));
  WaitForRuns(2);
  manager.RunSyncPoint();
  EXPECT_EQ(RunTags(), (std::vector<int>{1, 3}));
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_FALSE(worker->CancelWork(log.entries[0].ticket));  // finished
}

TEST_F(WorkingThreadTest, AWorkWithoutFunctorEndsOnTheWorkerThread) {
  Submit(1, 0, false);
  ASSERT_TRUE(worker->Start(&manager));
  // Polls the destroyed count and not the run count, because the item is deleted only after
  // Execute returns.
  ASSERT_TRUE(WtWaitFor([&] { return owner.destroyed.load() == 1; }));
  {
    std::lock_guard<std::mutex> guard(owner.lock);
    EXPECT_NE(owner.destroyedOn[0], std::this_thread::get_id());
  }
  manager.RunSyncPoint();
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(WorkingThreadTest, AFunctorMayQueueWorkWhoseCompletionComesAtTheNextPoint) {
  KIV::int32 second = -1;
  bool queued = false;
  log.onCall = [&](unsigned int) {
    // The flag limits this to the first completion; otherwise the second one would queue a third
    // work, and so on.
    if (!queued) second = Submit(2, 0);
    queued = true;
  };
  Submit(1, 0);
  ASSERT_TRUE(worker->Start(&manager));
  WaitForRuns(1);
  manager.RunSyncPoint();
  // The new work may already be running on the worker, but its completion isn't added to the batch
  // being delivered.
  ASSERT_EQ(log.entries.size(), 1u);
  ASSERT_NE(second, -1);

  WaitForRuns(2);
  manager.RunSyncPoint();
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[1].ticket, static_cast<unsigned int>(second));
}

TEST_F(WorkingThreadTest, MoreWorksThanRingSlotsAllRun) {
  // 44 works more than the ring has slots, all submitted before the start, so none can leave the
  // ring in the meantime. With equal priorities they have to run in submission order, 0 to kCount
  // - 1, including those beyond the ring's capacity.
  constexpr int kCount = WorkingThread::kRingSize + 44;
  for (int i = 0; i < kCount; ++i) ASSERT_NE(Submit(i, 0), -1);
  ASSERT_TRUE(worker->Start(&manager));
  WaitForRuns(kCount);
  manager.RunSyncPoint();
  ASSERT_EQ(log.entries.size(), static_cast<size_t>(kCount));
  std::vector<int> expected;
  for (int i = 0; i < kCount; ++i) expected.push_back(i);
  EXPECT_EQ(RunTags(), expected);

  // The slots came back: the ring serves new works.
  ASSERT_NE(Submit(kCount, 0), -1);
  WaitForRuns(kCount + 1);
  manager.RunSyncPoint();
  EXPECT_EQ(log.entries.size(), static_cast<size_t>(kCount + 1));
}

TEST_F(WorkingThreadTest, CompletionsLeftAtTeardownAreReleasedInEitherOrder) {
  // The worker goes first: its dispatcher leaves the thread manager.
  Submit(1, 0);
  ASSERT_TRUE(worker->Start(&manager));
  WaitForRuns(1);
  worker.reset();
  EXPECT_EQ(manager.GetSyncCount(), 0);
  manager.RunSyncPoint();
  // The finished item is destroyed with the worker, but its functor isn't called.
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(owner.destroyed.load(), 1);

  // The thread manager goes first: the worker keeps running without completions.
  auto other = std::make_unique<KIV::CThreadManager>();
  worker = std::make_unique<WorkingThread>();
  Submit(2, 0);
  ASSERT_TRUE(worker->Start(other.get()));
  // The run count carries over from the first half, so 2 means one more run.
  ASSERT_TRUE(WtWaitFor([&] { return owner.runs.load() == 2 && !worker->IsBusy(); }));
  other.reset();
  EXPECT_EQ(worker->GetDispatcher(), nullptr);
  // The completion still waiting in the departed manager is released with it, again without a call
  // to the functor.
  EXPECT_EQ(owner.destroyed.load(), 2);
  // Submitted with a functor, but no dispatcher is left to carry the completion, so the item is
  // destroyed without a synchronisation point.
  Submit(3, 0);
  ASSERT_TRUE(WtWaitFor([&] { return owner.destroyed.load() == 3; }));
  worker.reset();
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(WorkingThreadTest, StopFinishesTheRunningWorkDropsTheRestAndTheWorkerStartsAgain) {
  KIV::CEvent started(false, false);
  KIV::CEvent gate(false, false);
  WtTestOrder running;
  running.tag = 1;
  running.started = &started;
  running.gate = &gate;
  ASSERT_NE(worker->AddWork(kWtTestWorkId, &owner, running, 0, &log), -1);
  ASSERT_TRUE(worker->Start(&manager));
  ASSERT_TRUE(started.Wait(20000));
  Submit(2, 0);
  // One queued work has a functor and one has none, so the stop has to drop both sorts.
  Submit(3, 0, false);
  // The first work is held until the stop has begun (opened earlier, the worker could take the next
  // work before the stop on a loaded machine): Stop waits for it.
  std::thread opener([&] {
    // Stop blocks the test thread until the running work returns, and that work waits for the
    // gate, so a second thread has to open it. The gate is opened even if the wait times out;
    // otherwise Stop would never return.
    WtWaitFor([&] { return worker->IsStopping(); });
    gate.Set();
  });
  worker->Stop();
  opener.join();
  EXPECT_EQ(RunTags(), (std::vector<int>{1}));
  EXPECT_EQ(owner.destroyed.load(), 3) << "the finished work and the two queued ones";
  EXPECT_FALSE(worker->IsStarted());
  EXPECT_EQ(worker->GetQueuedCount(), 0);
  EXPECT_EQ(worker->GetDispatcher(), nullptr);
  EXPECT_EQ(manager.GetSyncCount(), 0);
  manager.RunSyncPoint();
  EXPECT_TRUE(log.entries.empty()) << "no completion after a stop";

  // Started again (by the next engine's thread manager), it takes new works.
  KIV::CThreadManager next;
  // A stopped worker still accepts works and holds them until the next Start.
  const KIV::int32 ticket = Submit(4, 0);
  ASSERT_TRUE(worker->Start(&next));
  // One run came before the stop and one comes after it, which makes two in all.
  WaitForRuns(2);
  next.RunSyncPoint();
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].ticket, static_cast<unsigned int>(ticket));
  // `next` is a local and would be destroyed before the fixture's worker, so the worker is ended
  // here first.
  worker.reset();
}

// Only the low 24 bits count. A plain + 1 on 0x01FFFFFF would give 0x02000000, a ticket in the
// range of another worker; here it goes back to 0x01000000.
TEST(WorkingThreadTickets, CounterPartWrapsAndTheInstancePartStays) {
  struct Case {
    unsigned int ticket;
    unsigned int next;
  };
  const Case cases[] = {
      {0x00000000u, 0x00000001u},
      {0x00FFFFFEu, 0x00FFFFFFu},
      {0x00FFFFFFu, 0x00000000u},
      {0x01FFFFFFu, 0x01000000u},
      {0xFFFFFFFFu, 0xFF000000u},
  };
  for (const Case& c : cases) EXPECT_EQ(WorkingThread::AdvanceTicket(c.ticket), c.next) << std::hex << c.ticket;
}

TEST(WorkingThreadTickets, TheSecondWorkerOfAProcessStartsAt0x01000000) {
  // Instance numbers are counted per process, so this runs in a fresh copy of the test program.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The first worker has instance 0 and gives tickets 0 and 1; the second has instance 1, and 1 <<
  // 24 is 0x01000000. The child reports through its exit code, and _Exit leaves at once without
  // running destructors.
  EXPECT_EXIT(
      {
        WtTestOwner owner;
        WorkingThread first;
        WorkingThread second;
        const KIV::int32 a = first.AddWork(kWtTestWorkId, &owner, WtTestOrder{}, 0, nullptr);
        const KIV::int32 b = first.AddWork(kWtTestWorkId, &owner, WtTestOrder{}, 0, nullptr);
        const KIV::int32 c = second.AddWork(kWtTestWorkId, &owner, WtTestOrder{}, 0, nullptr);
        std::_Exit(a == 0 && b == 1 && c == 0x01000000 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(WorkingThreadInstance, TheSharedWorkerIsMadeOnce) {
  WorkingThread* worker = WorkingThread::GetInstance();
  ASSERT_NE(worker, nullptr);
  EXPECT_EQ(WorkingThread::GetInstance(), worker);
  // GetInstance only creates the worker; starting it is left to the caller.
  EXPECT_FALSE(worker->IsStarted());
}
