/*
 * Runs tasks either on worker threads or on the thread that pushes them. PushTask picks the way:
 * inline tasks are called at once, others go into a queue from which WorkerMain takes them. Both
 * ways raise the same two counters under the state's mutex, and WaitForEndOfAllTasks compares
 * these. Shutdown lets the workers empty the queue before it joins them.
 */
#include "kiv/threads/Scheduler.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "kiv/threads/Thread.h"

namespace KIV {

namespace {
std::atomic<bool> g_immediateSchedulers{false};
}

struct CScheduler::State {
  std::string name;
  std::vector<uint32> processors;
  int priority = 0;
  bool immediate = false;
  bool started = false;
  bool stopping = false;
  std::vector<std::unique_ptr<CThread>> workers;
  std::deque<std::pair<TaskFunction, void*>> queue;
  // Running totals that Initialize does not reset; their difference is the work left, so 5 pushed
  // and 4 completed means one task queued or running.
  uint64 pushed = 0;
  uint64 completed = 0;
  mutable std::mutex mutex;
  std::condition_variable work;  // a task was queued or the workers stop
  std::condition_variable done;  // a task ended

  static uint32 WorkerMain(void* argument) {
    State* state = static_cast<State*>(argument);
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;) {
      state->work.wait(lock, [state] { return state->stopping || !state->queue.empty(); });
      if (state->queue.empty()) return 0;  // stopping with nothing left
      const std::pair<TaskFunction, void*> task = state->queue.front();
      state->queue.pop_front();
      // The task runs unlocked, so other workers can take tasks meanwhile and the task itself may
      // push more.
      lock.unlock();
      task.first(task.second);
      lock.lock();
      ++state->completed;
      state->done.notify_all();
    }
  }
};

CScheduler::CScheduler() : m_state(std::make_unique<State>()) {}

CScheduler::~CScheduler() { Shutdown(); }

bool CScheduler::Initialize(const char* name, uint32 workerCount, const uint32* processorList, int priority,
                            int reserved) {
  (void)reserved;
  if (workerCount == 0 || m_state->started) return false;
  State& s = *m_state;
  s.name = name != nullptr ? name : "";
  s.priority = priority;
  s.processors.clear();
  if (processorList != nullptr) s.processors.assign(processorList, processorList + workerCount);
  // Started while the process asks for it, the scheduler has no workers: its tasks run inline.
  const bool withoutWorkers = g_immediateSchedulers.load();
  s.stopping = false;
  s.started = true;
  for (uint32 i = 0; i < workerCount && !withoutWorkers; ++i) {
    // Created suspended, so the name, priority and processor are set before the worker can take a
    // task.
    auto worker = std::make_unique<CThread>();
    // A worker that fails to start is skipped and the rest keep their index, so worker 2 keeps its
    // name and its processor even when worker 1 is missing.
    if (!worker->Create(&State::WorkerMain, &s, 0, true)) continue;
    worker->SetName((s.name + " " + std::to_string(i)).c_str());
    worker->SetPriority(priority);
    // Processor 3 gives mask 8; a number of 64 or more would not fit the shift, and that worker
    // stays unpinned.
    if (processorList != nullptr && processorList[i] < 64) worker->SetAffinityMask(uint64{1} << processorList[i]);
    worker->Resume();
    s.workers.push_back(std::move(worker));
  }
  return true;
}

void CScheduler::Shutdown() {
  State& s = *m_state;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // A second call does nothing, as when the destructor follows an explicit Shutdown.
    if (!s.started) return;
    s.stopping = true;
  }
  s.work.notify_all();
  // Waits without the mutex, which the workers need to finish the queue.
  for (auto& worker : s.workers) worker->Wait();
  s.workers.clear();
  // Tasks left without a worker (every thread creation failed) still run.
  while (!s.queue.empty()) {
    const std::pair<TaskFunction, void*> task = s.queue.front();
    s.queue.pop_front();
    task.first(task.second);
    ++s.completed;
  }
  s.started = false;
  s.stopping = false;
}

bool CScheduler::IsInitialized() const { return m_state->started; }

bool CScheduler::PushTask(TaskFunction function, void* argument) {
  if (function == nullptr) return false;
  State& s = *m_state;
  std::unique_lock<std::mutex> lock(s.mutex);
  if (!s.started || s.immediate || s.workers.empty()) {
    // Counted before the call and unlocked during it, so a waiting thread sees the task as
    // unfinished and the task itself may push others.
    ++s.pushed;
    lock.unlock();
    function(argument);
    lock.lock();
    ++s.completed;
    s.done.notify_all();
    return true;
  }
  ++s.pushed;
  s.queue.emplace_back(function, argument);
  lock.unlock();
  s.work.notify_one();
  return true;
}

// Not to be called from a task: its own completion is counted only after it returns, so the wait
// would never end.
void CScheduler::WaitForEndOfAllTasks() {
  State& s = *m_state;
  std::unique_lock<std::mutex> lock(s.mutex);
  // Every task counts, those pushed while waiting (by tasks, say) too: none may still run on return.
  s.done.wait(lock, [&s] { return s.completed >= s.pushed; });
}

// Tasks already queued stay with the workers; only later pushes run on the pushing thread.
void CScheduler::SetRunImmediately(bool on) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->immediate = on;
}
bool CScheduler::RunsImmediately() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->immediate || (m_state->started && m_state->workers.empty());
}
const std::string& CScheduler::GetName() const { return m_state->name; }
uint32 CScheduler::GetWorkerCount() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return static_cast<uint32>(m_state->workers.size());
}
const std::vector<uint32>& CScheduler::GetProcessorList() const { return m_state->processors; }
int CScheduler::GetPriority() const { return m_state->priority; }
uint64 CScheduler::GetCompletedTaskCount() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->completed;
}

void CScheduler::SetImmediateSchedulers(bool on) { g_immediateSchedulers.store(on); }
bool CScheduler::GetImmediateSchedulers() { return g_immediateSchedulers.load(); }

}  // namespace KIV
