// The graphic resource pool and the resource worker against plain standard-library equivalents:
// - handle validation and pack lookup (IsValid, AcquireResource) against a std::unordered_map of the
//   same ids to the same packs;
// - 10,000 worker round trips (AddWork to the completion functor at the synchronisation point)
//   against a mutex/deque/condition-variable hand-off to a thread and back.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "BenchRatio.h"
#include "gamelibs/resources/ResourcesManager.h"
#include "gamelibs/resources/WorkBase.h"
#include "gamelibs/resources/WorkingThread.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"

namespace {

constexpr int kPacks = 400;
constexpr int kRoundTrips = 10000;

// Fills the pool and the map with the same packs. The handle that InsertResource returns is the
// map's key, so both benchmarks can walk the one handles vector.
struct PoolSetup {
  PoolSetup() {
    pool.Init(nullptr, kPacks);
    for (int i = 0; i < kPacks; ++i) {
      KIV::CWorld* pack = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
      // The multiplier spreads the ids while keeping them distinct: pack 2 gets 15,838 and pack
      // 399 gets 3,159,681.
      const KIV::uint64 handle = pool.InsertResource(pack, CObjectId::FromUInt64(static_cast<KIV::uint64>(i) * 7919u));
      handles.push_back(handle);
      map.emplace(handle, pack);
      // Gives up the reference from Create. The map holds a plain pointer and adds no reference,
      // so its entries are usable only while the pool keeps the packs.
      pack->Release();
    }
  }
  ResourceManagement::ResourcesManager pool;
  std::vector<KIV::uint64> handles;
  std::unordered_map<KIV::uint64, KIV::CResourcePack*> map;
};

// Built on the first call and deliberately not deleted. Both lookup benchmarks call it before
// their timed loop, so filling the pool is not measured.
PoolSetup& Pool() {
  static PoolSetup* setup = new PoolSetup();
  return *setup;
}

void BM_PoolValidateAndAcquire(benchmark::State& state) {
  PoolSetup& setup = Pool();
  for (auto _ : state) {
    int valid = 0;
    for (KIV::uint64 handle : setup.handles) {
      valid += setup.pool.IsValid(handle) ? 1 : 0;
      KIV::CResourcePack* pack = setup.pool.AcquireResource(handle);
      // Pairs with the successful acquire, so the reference counts do not grow with the number of
      // iterations.
      if (pack != nullptr) pack->Release();
    }
    benchmark::DoNotOptimize(valid);
  }
  state.SetItemsProcessed(state.iterations() * kPacks);
}

void BM_MapValidateAndAcquire(benchmark::State& state) {
  PoolSetup& setup = Pool();
  std::mutex lock;  // the pool takes its lock for each call too
  for (auto _ : state) {
    int valid = 0;
    for (KIV::uint64 handle : setup.handles) {
      // The guard is taken anew for each handle and covers both the find and the reference pair.
      std::lock_guard<std::mutex> guard(lock);
      auto it = setup.map.find(handle);
      valid += it != setup.map.end() ? 1 : 0;
      if (it != setup.map.end()) {
        it->second->AddRef();
        it->second->Release();
      }
    }
    benchmark::DoNotOptimize(valid);
  }
  state.SetItemsProcessed(state.iterations() * kPacks);
}

// A trivial work item and its completion count.
struct BenchOwner {
  std::atomic<int> done{0};
};
constexpr KIV::uint64 kBenchWorkId = 0x5EB0A11CE0000001ull;
// Adds one to the parameter, so a round trip has next to no work of its own and the time measured
// is mostly the hand-off.
class BenchWork : public Work<WorkTraits<BenchOwner, int, unsigned int, kBenchWorkId>> {
 public:
  explicit BenchWork(unsigned int ticket) : Work(ticket) {}
  bool Execute() override {
    m_result = static_cast<unsigned int>(m_params + 1);
    return true;
  }
};
// A global, so it is constructed before main runs; AddWork later names this work only by
// kBenchWorkId.
const WorkRegistrar<BenchWork> g_benchWorkRegistrar;

// Adds up the results and counts them; the count is what the benchmark waits on. It reads the
// value pointer without a check, so each completion must carry a result.
struct Completion : WorkingThread::ResultFunctor {
  void operator()(unsigned int, WorkingThread::eWorkResult, const unsigned int* value) override {
    sum += *value;
    ++count;
  }
  unsigned long long sum = 0;
  int count = 0;
};

// The thread manager and worker are static because the library may call this function several
// times while it settles the iteration count; the thread is started just once.
void BM_WorkerRoundTrips(benchmark::State& state) {
  static KIV::CThreadManager* threads = new KIV::CThreadManager();
  static WorkingThread* worker = [] {
    auto* w = new WorkingThread();
    w->Start(threads);
    return w;
  }();
  BenchOwner owner;
  for (auto _ : state) {
    // The queued work holds this local's address, so it must outlive every item. The wait for all
    // 10,000 completions below ensures that.
    Completion completion;
    for (int i = 0; i < kRoundTrips; ++i) worker->AddWork(kBenchWorkId, &owner, i, 0, &completion);
    while (completion.count < kRoundTrips) threads->RunSyncPoint();
    benchmark::DoNotOptimize(completion.sum);
  }
  state.SetItemsProcessed(state.iterations() * kRoundTrips);
}

// The plain hand-off: a queue to a thread under a mutex with a condition variable, and a queue back.
void BM_DequeRoundTrips(benchmark::State& state) {
  struct Item {
    int param;
    unsigned int result;
  };
  std::mutex lock;
  std::condition_variable wake;
  std::deque<Item> queue;
  std::mutex doneLock;
  std::deque<Item> done;
  bool stop = false;
  // The worker holds the queue lock except while it waits or handles an item.
  std::thread thread([&] {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      // The predicate covers spurious wake-ups and a notify sent before the thread began to wait.
      wake.wait(guard, [&] { return stop || !queue.empty(); });
      // Stops only once the queue is empty, so items queued before the stop are still handled.
      if (queue.empty() && stop) return;
      Item item = queue.front();
      queue.pop_front();
      // Unlocked during the work so that the producer can go on pushing; it is locked again before
      // the next wait, which requires the lock to be held.
      guard.unlock();
      item.result = static_cast<unsigned int>(item.param + 1);
      {
        std::lock_guard<std::mutex> back(doneLock);
        done.push_back(item);
      }
      guard.lock();
    }
  });
  for (auto _ : state) {
    unsigned long long sum = 0;
    int count = 0;
    for (int i = 0; i < kRoundTrips; ++i) {
      {
        std::lock_guard<std::mutex> guard(lock);
        queue.push_back({i, 0});
      }
      wake.notify_one();
    }
    while (count < kRoundTrips) {
      std::deque<Item> drained;
      {
        std::lock_guard<std::mutex> back(doneLock);
        // Takes the whole batch in one swap, so the lock is not held while summing. An empty batch
        // simply makes the outer loop try again.
        drained.swap(done);
      }
      for (const Item& item : drained) {
        sum += item.result;
        ++count;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  {
    std::lock_guard<std::mutex> guard(lock);
    // Set under the queue's lock so that the worker cannot miss it between testing the predicate
    // and going to sleep.
    stop = true;
  }
  wake.notify_one();
  // The thread uses this function's locals by reference, so it must end before they go; destroying
  // a joinable std::thread would also terminate the program.
  thread.join();
  state.SetItemsProcessed(state.iterations() * kRoundTrips);
}

}  // namespace

BENCHMARK(BM_PoolValidateAndAcquire);
BENCHMARK(BM_MapValidateAndAcquire);
BENCHMARK(BM_WorkerRoundTrips)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DequeRoundTrips)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nPool / standard-library equivalent (1 = as fast):\n");
  // The names must match the benchmark functions' names as text, so renaming a function means
  // changing its string here too.
  reporter.PrintRatio("handle validation and pack lookup", "BM_PoolValidateAndAcquire", "BM_MapValidateAndAcquire");
  reporter.PrintRatio("10,000 worker round trips", "BM_WorkerRoundTrips", "BM_DequeRoundTrips");
  benchmark::Shutdown();
  return 0;
}
