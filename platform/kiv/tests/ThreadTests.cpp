// Engine threads: the thread manager's synchronisation point, named threads and events.
#include <pthread.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kiv/threads/Event.h"
#include "kiv/threads/Thread.h"
#include "kiv/threads/ThreadManager.h"
#include "kiv/threads/ThreadSync.h"

namespace {

// Records every operation the manager calls on it as "<name><slot>" into a shared log.
class ThreadTestRecordingSync : public KIV::ThreadSync {
 public:
  // The log and the flag are borrowed and must outlive their use. The destructor touches only the
  // flag, so an object may outlive the log as long as no further phase runs on it.
  ThreadTestRecordingSync(std::vector<std::string>* log, std::string name, bool* destroyed = nullptr)
      : m_log(log), m_name(std::move(name)), m_destroyed(destroyed) {}
  ~ThreadTestRecordingSync() override {
    if (m_destroyed != nullptr) *m_destroyed = true;
  }
  void RunPhaseOne() override {
    // The entry is written before the hook runs, so whatever the hook sets off shows up after it
    // in the log. The digits 4, 5 and 6 stand for phase one, phase two and Synchronize.
    m_log->push_back(m_name + "4");
    if (onPhaseOne) onPhaseOne();
  }
  void RunPhaseTwo() override { m_log->push_back(m_name + "5"); }
  bool Synchronize() override {
    m_log->push_back(m_name + "6");
    ++synchronizations;
    // With finishAfter = 2 the first call answers false and the second true; true asks the manager
    // to drop the object.
    return finishAfter > 0 && synchronizations >= finishAfter;
  }

  // Lets a test call back into the manager in the middle of a pass.
  std::function<void()> onPhaseOne;
  int finishAfter = 0;  // Synchronize answers true from this call on (0: never)
  int synchronizations = 0;

 private:
  std::vector<std::string>* m_log;
  std::string m_name;
  bool* m_destroyed;
};

}  // namespace

TEST(ThreadManager, SyncPointRunsEachPhaseOverAllObjectsInKeyOrder) {
  KIV::CThreadManager manager;
  std::vector<std::string> log;
  auto* late = manager.CreateSync<ThreadTestRecordingSync>(&log, "X");
  // X is added first but has the highest id, so it runs last. Y and Z share the default id 0 and
  // keep the order in which they were added.
  late->SetSyncId(5);
  ASSERT_TRUE(manager.Add(late));
  ASSERT_TRUE(manager.Add(manager.CreateSync<ThreadTestRecordingSync>(&log, "Y")));
  ASSERT_TRUE(manager.Add(manager.CreateSync<ThreadTestRecordingSync>(&log, "Z")));
  // A refused Add changes nothing: the count below is still 3 and X appears once in each phase.
  EXPECT_FALSE(manager.Add(late));  // already registered
  EXPECT_FALSE(manager.Add(nullptr));

  manager.RunSyncPoint();
  // No object enters phase two before all have finished phase one, and the same holds for
  // Synchronize.
  const std::vector<std::string> expected = {"Y4", "Z4", "X4", "Y5", "Z5", "X5", "Y6", "Z6", "X6"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(manager.GetSyncCount(), 3);
  EXPECT_EQ(manager.GetSyncPointCount(), 1u);
}

TEST(ThreadManager, AnObjectThatFinishesIsDroppedAndDestroyedAtTheEndOfThatPoint) {
  KIV::CThreadManager manager;
  std::vector<std::string> log;
  bool destroyed = false;
  auto* sync = manager.CreateSync<ThreadTestRecordingSync>(&log, "A", &destroyed);
  // The object survives the first point and asks to be dropped in the second.
  sync->finishAfter = 2;
  manager.Add(sync);

  manager.RunSyncPoint();
  EXPECT_FALSE(destroyed);
  manager.RunSyncPoint();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(manager.GetSyncCount(), 0);
  log.clear();
  // A third point must not reach the destroyed object; the cleared log stays empty.
  manager.RunSyncPoint();
  EXPECT_TRUE(log.empty());
}

TEST(ThreadManager, ChangesDuringAPointTakeEffectSafely) {
  KIV::CThreadManager manager;
  std::vector<std::string> log;
  bool removedDestroyed = false;
  auto* first = manager.CreateSync<ThreadTestRecordingSync>(&log, "A");
  auto* removed = manager.CreateSync<ThreadTestRecordingSync>(&log, "B", &removedDestroyed);
  manager.Add(first);
  manager.Add(removed);
  // Starts as true so that the check after the point also fails if the hook never ran.
  bool destroyedDuringPass = true;
  first->onPhaseOne = [&] {
    // The count is 0 only during the first point, so the hook makes its changes once and does
    // nothing in the second.
    if (first->synchronizations > 0) return;
    // B is still waiting for its phase one here, so its removal has to take effect within the
    // running pass: no B entry may follow.
    EXPECT_TRUE(manager.Remove(removed));
    destroyedDuringPass = removedDestroyed;  // still alive: it is destroyed after the pass
    manager.Add(manager.CreateSync<ThreadTestRecordingSync>(&log, "C"));
    manager.RunSyncPoint();  // nested calls do nothing
  };

  manager.RunSyncPoint();
  EXPECT_FALSE(destroyedDuringPass);
  EXPECT_TRUE(removedDestroyed);
  EXPECT_EQ(log, (std::vector<std::string>{"A4", "A5", "A6"}));  // neither B nor the new C ran
  // The nested call is not counted as a point either.
  EXPECT_EQ(manager.GetSyncPointCount(), 1u);

  log.clear();
  // C was added during the first point and takes part from this one on.
  manager.RunSyncPoint();
  EXPECT_EQ(log, (std::vector<std::string>{"A4", "C4", "A5", "C5", "A6", "C6"}));
}

TEST(ThreadManager, RemoveWithoutDestroyHandsTheObjectBack) {
  KIV::CThreadManager manager;
  std::vector<std::string> log;
  bool destroyed = false;
  auto* sync = manager.CreateSync<ThreadTestRecordingSync>(&log, "A", &destroyed);
  manager.Add(sync);
  // With false the object is only taken off the list and the caller owns it again; the second
  // Remove finds nothing to remove.
  EXPECT_TRUE(manager.Remove(sync, false));
  EXPECT_FALSE(manager.Remove(sync));
  EXPECT_FALSE(destroyed);
  // The link to the manager is cleared, so the object does not keep a pointer to a manager that
  // may go first.
  EXPECT_EQ(sync->GetThreadManager(), nullptr);
  manager.RunSyncPoint();
  EXPECT_TRUE(log.empty());
  // Objects from CreateSync are given up through Destroy and not through a plain delete.
  KIV::ThreadSync::Destroy(sync);
  EXPECT_TRUE(destroyed);
}

TEST(ThreadManager, EachPointRunsTheObjectsHeldAtItsStart) {
  // Objects added or taken off between two points: the next point runs exactly those held then.
  KIV::CThreadManager manager;
  std::vector<std::string> log;
  auto* a = manager.CreateSync<ThreadTestRecordingSync>(&log, "A");
  auto* b = manager.CreateSync<ThreadTestRecordingSync>(&log, "B");
  manager.Add(a);
  manager.Add(b);
  manager.RunSyncPoint();
  // From here on the test owns a and destroys it at its end, while b and c are destroyed by
  // Remove.
  ASSERT_TRUE(manager.Remove(a, false));
  auto* c = manager.CreateSync<ThreadTestRecordingSync>(&log, "C");
  manager.Add(c);
  log.clear();
  manager.RunSyncPoint();
  const std::vector<std::string> expected = {"B4", "C4", "B5", "C5", "B6", "C6"};
  EXPECT_EQ(log, expected);
  ASSERT_TRUE(manager.Remove(b, true));
  ASSERT_TRUE(manager.Remove(c, true));
  log.clear();
  manager.RunSyncPoint();
  EXPECT_TRUE(log.empty());
  KIV::ThreadSync::Destroy(a);
}

TEST(ThreadManager, BufferIndicesAreStampedAndSwappedAtEachPoint) {
  KIV::CThreadManager manager;
  KIV::ThreadSync plain;
  // Without a manager the indices are not swapped: 0 gives 0 and 1 gives 1.
  EXPECT_EQ(plain.GetSyncId(), 0);
  EXPECT_EQ(plain.GetBufferIndex(0), 0u);
  EXPECT_EQ(plain.GetBufferIndex(1), 1u);

  auto* sync = manager.CreateSync<KIV::ThreadSync>();
  EXPECT_EQ(sync->GetSyncStamp(), manager.GetSyncStamp());
  manager.Add(sync);
  manager.RunSyncPoint();
  // Each point exchanges the two indices, so what was buffer 0 before it is buffer 1 after it. The
  // object has to follow the manager, or the two would use different buffers.
  EXPECT_EQ(manager.GetBufferIndex(0), 1u);
  EXPECT_EQ(manager.GetBufferIndex(1), 0u);
  EXPECT_EQ(sync->GetBufferIndex(0), 1u);
  EXPECT_EQ(sync->GetBufferIndex(1), 0u);
  auto* later = manager.CreateSync<KIV::ThreadSync>();
  // An object made after a point starts with the swapped indices, even though it has not been
  // added.
  EXPECT_EQ(later->GetBufferIndex(0), 1u);
  // The second swap restores the first arrangement.
  manager.RunSyncPoint();
  EXPECT_EQ(sync->GetBufferIndex(0), 0u);
  // This one was never added, so the test has to destroy it itself.
  KIV::ThreadSync::Destroy(later);
}

// A point that leaves the render-side objects runs the others in key order; the held ones run by
// themselves later, each phase over all of them in key order, and a point that does not leave them
// runs every object.
TEST(ThreadManager, APointThatLeavesTheRenderSideObjectsHoldsThemForTheirOwnPass) {
  KIV::CThreadManager manager;
  std::vector<std::string> log;
  const struct {
    const char* name;
    KIV::int32 id;
    bool renderSide;
  } objects[] = {{"R", 2, true}, {"A", 1, false}, {"S", 0, true}, {"B", 3, false}};
  // The table is not in key order: by id the order is S, A, R, B, and the logs below must follow
  // that and not the order of adding.
  for (const auto& object : objects) {
    auto* sync = manager.CreateSync<ThreadTestRecordingSync>(&log, object.name);
    sync->SetSyncId(object.id);
    sync->SetRunsWithRender(object.renderSide);
    ASSERT_TRUE(manager.Add(sync));
  }
  EXPECT_FALSE(manager.HasHeldSyncs());
  // Passing true leaves out R and S, which are then held, while A and B go through all three
  // phases.
  manager.RunSyncPoint(true);
  EXPECT_EQ(log, (std::vector<std::string>{"A4", "B4", "A5", "B5", "A6", "B6"}));
  EXPECT_TRUE(manager.HasHeldSyncs());
  EXPECT_EQ(manager.GetSyncPointCount(), 1u);
  // Held objects stay registered and are still counted.
  EXPECT_EQ(manager.GetSyncCount(), 4);

  log.clear();
  manager.RunHeldSyncs();
  EXPECT_EQ(log, (std::vector<std::string>{"S4", "R4", "S5", "R5", "S6", "R6"}));
  EXPECT_FALSE(manager.HasHeldSyncs());
  log.clear();
  manager.RunHeldSyncs();  // nothing held any more
  EXPECT_TRUE(log.empty());

  manager.RunSyncPoint(false);
  // With false both kinds are merged into one order by id, instead of running one group after the
  // other.
  EXPECT_EQ(log, (std::vector<std::string>{"S4", "A4", "R4", "B4", "S5", "A5", "R5", "B5", "S6", "A6", "R6", "B6"}));
  EXPECT_EQ(manager.GetSyncPointCount(), 2u);
}

// Held objects keep the point's rules: one removed before its pass is not run (and goes at once or
// after the pass), one that finishes is dropped at the end of its pass, what is still held when the
// next point comes runs before that point's objects, and the buffer indices are the point's.
TEST(ThreadManager, HeldObjectsAreRemovedFinishedAndRunAsInAPoint) {
  KIV::CThreadManager manager;
  std::vector<std::string> log;
  bool removedDestroyed = false;
  bool finishedDestroyed = false;
  bool laterDestroyed = false;
  auto* removed = manager.CreateSync<ThreadTestRecordingSync>(&log, "R", &removedDestroyed);
  auto* finishing = manager.CreateSync<ThreadTestRecordingSync>(&log, "F", &finishedDestroyed);
  auto* later = manager.CreateSync<ThreadTestRecordingSync>(&log, "L", &laterDestroyed);
  auto* plain = manager.CreateSync<ThreadTestRecordingSync>(&log, "P");
  // Answers true from its first Synchronize on, so it is dropped at the end of the held pass.
  finishing->finishAfter = 1;
  for (ThreadTestRecordingSync* sync : {removed, finishing, later}) {
    // All keep the id 0, so they would run in the order R, F, L.
    sync->SetRunsWithRender(true);
    ASSERT_TRUE(manager.Add(sync));
  }
  ASSERT_TRUE(manager.Add(plain));

  manager.RunSyncPoint(true);
  EXPECT_EQ(manager.GetBufferIndex(0), 1u);
  EXPECT_EQ(finishing->GetBufferIndex(0), 1u);
  ASSERT_TRUE(manager.Remove(removed));
  EXPECT_TRUE(removedDestroyed);  // no pass runs: at once
  // A removal while the held pass runs waits for its end.
  bool destroyedDuringPass = true;
  finishing->onPhaseOne = [&] {
    // L would come after F in the same phase. Removed here, it leaves no entry in the log, but its
    // memory must last until the pass is over.
    EXPECT_TRUE(manager.Remove(later));
    destroyedDuringPass = laterDestroyed;
    manager.RunHeldSyncs();  // nested calls do nothing
    manager.RunSyncPoint();
  };
  log.clear();
  manager.RunHeldSyncs();
  EXPECT_EQ(log, (std::vector<std::string>{"F4", "F5", "F6"}));
  EXPECT_FALSE(destroyedDuringPass);
  EXPECT_TRUE(laterDestroyed);
  EXPECT_TRUE(finishedDestroyed);
  // R and L were removed and F finished, which leaves only P.
  EXPECT_EQ(manager.GetSyncCount(), 1);
  EXPECT_EQ(manager.GetBufferIndex(0), 1u);  // the held pass swaps nothing
  EXPECT_EQ(manager.GetSyncPointCount(), 1u);

  // Left held until the next point: it runs first, then the point.
  auto* held = manager.CreateSync<ThreadTestRecordingSync>(&log, "H");
  held->SetSyncId(-1);
  held->SetRunsWithRender(true);
  ASSERT_TRUE(manager.Add(held));
  // H is left held by this point, since no held pass follows it.
  manager.RunSyncPoint(true);
  log.clear();
  manager.RunSyncPoint(true);
  // H completes all three phases before P starts, which shows two separate passes; a single one
  // would give H4, P4, H5 and so on. After that the new point holds H again.
  EXPECT_EQ(log, (std::vector<std::string>{"H4", "H5", "H6", "P4", "P5", "P6"}));
  EXPECT_TRUE(manager.HasHeldSyncs());
}

namespace {
// Notes the thread it runs on and finishes at once, so a single point both runs and destroys it.
class ThreadTestOneShotSync : public KIV::ThreadSync {
 public:
  ThreadTestOneShotSync(std::thread::id* ranOn, bool* destroyed) : m_ranOn(ranOn), m_destroyed(destroyed) {}
  ~ThreadTestOneShotSync() override { *m_destroyed = true; }
  bool Synchronize() override {
    *m_ranOn = std::this_thread::get_id();
    return true;
  }

 private:
  std::thread::id* m_ranOn;
  bool* m_destroyed;
};
}  // namespace

TEST(ThreadManager, ObjectsAddedFromAnotherThreadRunOnTheCallingThreadOfTheSyncPoint) {
  KIV::CThreadManager manager;
  std::thread::id ranOn;
  bool destroyed = false;
  // The lambda only creates and adds the object. The join before the sync point makes sure that
  // the object is registered and that the producer is done with the manager.
  std::thread producer([&] { manager.Add(manager.CreateSync<ThreadTestOneShotSync>(&ranOn, &destroyed)); });
  producer.join();
  manager.RunSyncPoint();
  // A default thread id matches no running thread, so this also fails if Synchronize was never
  // called.
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(manager.GetSyncCount(), 0);
}

TEST(ThreadManager, DestroyingTheManagerDestroysWhatItHolds) {
  // The log and the flag are declared outside the scope of the manager because the object's
  // destructor still writes to the flag while the manager goes away.
  std::vector<std::string> log;
  bool destroyed = false;
  {
    KIV::CThreadManager manager;
    manager.Add(manager.CreateSync<ThreadTestRecordingSync>(&log, "A", &destroyed));
  }
  EXPECT_TRUE(destroyed);
}

namespace {
// Shared by the test and the thread it starts. Only ran is read while the thread may still be
// active, so it is atomic; name and idSeen are plain and may be read only after Wait has seen the
// thread end.
struct ThreadTestProbe {
  std::atomic<bool> ran{false};
  // Linux limits a thread name to 16 bytes with its terminator; "KivProbeThread" needs 15.
  char name[16] = {};
  KIV::uint32 idSeen = 0;
  // Manual reset and not set at first, so the thread stays blocked until the test sets it.
  KIV::CEvent release{true, false};
};

KIV::uint32 ThreadTestProbeEntry(void* argument) {
  auto* probe = static_cast<ThreadTestProbe*>(argument);
  // The name is read once, at the start of the thread, so it must have been set before Resume.
  pthread_getname_np(pthread_self(), probe->name, sizeof(probe->name));
  probe->idSeen = KIV::CThread::GetCurrentId();
  probe->release.Wait();
  probe->ran = true;
  // The return value becomes the exit code that the test reads back.
  return 42;
}
}  // namespace

TEST(Thread, ASuspendedThreadRunsNamedAfterResumeAndReportsItsExitCode) {
  ThreadTestProbe probe;
  KIV::CThread thread;
  // The last argument creates the thread suspended, which gives the test time to name it before
  // the entry function runs.
  ASSERT_TRUE(thread.Create(&ThreadTestProbeEntry, &probe, 0x20000, true));
  EXPECT_FALSE(thread.Create(&ThreadTestProbeEntry, &probe, 0, false));  // one thread per object
  EXPECT_TRUE(KIV::SetThreadName(thread.GetId(), "KivProbeThread"));
  EXPECT_TRUE(thread.SetPriority(KIV::CThread::kPriorityBelowNormal));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(probe.ran);
  // A suspended thread already counts as running, although its function has not begun.
  EXPECT_TRUE(thread.IsRunning());

  ASSERT_TRUE(thread.Resume());
  // A timed wait that runs out answers false and leaves the thread as it is, so it can be waited
  // for again.
  EXPECT_FALSE(thread.Wait(10));  // still held by the probe
  probe.release.Set();
  // Wait without a limit returns once the thread has ended; from here on the plain fields of the
  // probe can be read.
  ASSERT_TRUE(thread.Wait());
  EXPECT_TRUE(probe.ran);
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(thread.GetExitCode(), 42u);
  EXPECT_STREQ(probe.name, "KivProbeThread");
  EXPECT_EQ(probe.idSeen, thread.GetId());
  EXPECT_NE(probe.idSeen, KIV::CThread::GetCurrentId());
  // The id no longer names a live thread, so the call has to fail.
  EXPECT_FALSE(KIV::SetThreadName(thread.GetId(), "gone"));
}

TEST(Thread, ProcessorsInfoAndCurrentIds) {
  const KIV::SProcessorsInfo& info = KIV::CThread::GetProcessorsInfo();
  EXPECT_GE(info.processorCount, 1u);
  EXPECT_NE(info.availableMask, 0u);
  const KIV::uint32 mine = KIV::CThread::GetCurrentId();
  EXPECT_EQ(KIV::CThread::GetCurrentId(), mine);
  KIV::uint32 other = 0;
  // The temporary thread is joined in the same statement, so other is written before it is read.
  // The test thread is alive all along, so the two ids cannot be the same one used again.
  std::thread([&] { other = KIV::CThread::GetCurrentId(); }).join();
  EXPECT_NE(other, mine);
}

TEST(Event, AutoResetLetsOneWaitThroughManualResetStaysSet) {
  // The first argument selects manual reset, the second the state at the start.
  KIV::CEvent automatic(false, false);
  EXPECT_FALSE(automatic.Wait(0));
  automatic.Set();
  // Asking for the state does not use it up: the wait that follows still gets through.
  EXPECT_TRUE(automatic.IsSet());
  EXPECT_TRUE(automatic.Wait(0));
  // The wait before this one reset the event, so this one runs into its limit.
  EXPECT_FALSE(automatic.Wait(5));

  KIV::CEvent manual(true, true);
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0));
  manual.Reset();
  EXPECT_FALSE(manual.Wait(0));

  KIV::CEvent wake(false, false);
  // Set may come before or after the wait begins. The event stays set until a wait takes it, so
  // the wake-up is not lost in either order.
  std::thread setter([&] { wake.Set(); });
  EXPECT_TRUE(wake.Wait());
  setter.join();
}
