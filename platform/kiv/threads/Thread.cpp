/*
 * Wraps a POSIX thread in a state shared by the CThread, the running thread and a directory keyed
 * by id. Create starts ThreadEntry, which waits until Resume or Close decides whether the caller's
 * function runs, then records the exit code and wakes waiters. The CThread and the thread each own
 * the state, so either may go first; the directory holds only weak references. One condition
 * variable announces the changes, and each wait tests its own flags.
 */
#include "kiv/threads/Thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>

namespace KIV {

struct CThread::State {
  std::mutex mutex;
  std::condition_variable changed;
  pthread_t handle{};
  bool joinable = false;  // a created thread that was neither joined nor detached
  EntryFunction entry = nullptr;
  void* argument = nullptr;
  uint32 id = kNoThread;
  pid_t systemId = 0;  // known once the thread runs
  bool resumed = false;
  bool cancelled = false;  // closed before it was resumed: the entry never runs
  bool finished = false;
  int priority = kPriorityNormal;
  uint32 exitCode = 0;
};

namespace threads_detail {

// Starts at 1 because 0 marks a thread that has no id yet. Create and GetCurrentId draw from the
// same counter, so started and other threads share one numbering.
std::atomic<uint32>& NextThreadId() {
  static std::atomic<uint32> next{1};
  return next;
}

thread_local uint32 t_currentThreadId = 0;
// libkiv is linked by the programs, never opened later, so its thread-local words sit at fixed offsets.
__attribute__((tls_model("initial-exec"))) thread_local bool t_startedThread = false;
constinit __attribute__((tls_model("initial-exec"))) thread_local char t_threadMark = 0;
// Set while the library loads, on the thread that loads it.
const char* g_programThreadMark = &t_threadMark;

// Live CThreads by engine id, for SetThreadName. Never destroyed, so that threads still running
// during the exit sequence can leave it.
struct ThreadDirectory {
  std::mutex mutex;
  std::map<uint32, std::weak_ptr<CThread::State>> threads;
};
ThreadDirectory& Directory() {
  static ThreadDirectory* directory = new ThreadDirectory();
  return *directory;
}

void ApplyPriority(pid_t systemId, int priority) {
  if (systemId == 0) return;
  // -1 is also a valid nice value, so only errno tells a failure from it. With a base of 0,
  // priority -2 gives nice 2.
  errno = 0;
  const int base = getpriority(PRIO_PROCESS, 0);
  if (base == -1 && errno != 0) return;
  // Lower priorities are higher nice values; raising above the process needs privileges and is
  // simply refused then.
  setpriority(PRIO_PROCESS, static_cast<id_t>(systemId), base - priority);
}

void* ThreadEntry(void* raw) {
  // Takes over the reference that Create put on the heap, so the state outlives a CThread that is
  // closed while its thread runs.
  std::shared_ptr<CThread::State> state(std::move(*static_cast<std::shared_ptr<CThread::State>*>(raw)));
  delete static_cast<std::shared_ptr<CThread::State>*>(raw);

  bool run = false;
  {
    std::unique_lock<std::mutex> lock(state->mutex);
    t_currentThreadId = state->id;
    t_startedThread = true;
    state->systemId = static_cast<pid_t>(syscall(SYS_gettid));
    state->changed.notify_all();
    state->changed.wait(lock, [&] { return state->resumed || state->cancelled; });
    run = state->resumed && !state->cancelled;
    if (run) ApplyPriority(state->systemId, state->priority);
  }
  const uint32 code = run ? state->entry(state->argument) : 0;
  {
    // Leaves the directory before it is marked finished, so once Wait has seen the end the id is
    // no longer found there.
    std::lock_guard<std::mutex> guard(Directory().mutex);
    Directory().threads.erase(state->id);
  }
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->exitCode = code;
    state->finished = true;
  }
  state->changed.notify_all();
  return nullptr;
}

// Linux takes 15 characters and a terminator and refuses longer names, so the name is cut:
// StreamingWorker 12 becomes StreamingWorker.
void NameSystemThread(pthread_t handle, const char* name) {
  char shortName[16];
  std::strncpy(shortName, name != nullptr ? name : "", sizeof(shortName) - 1);
  shortName[sizeof(shortName) - 1] = '\0';
  pthread_setname_np(handle, shortName);
}

}  // namespace threads_detail

CThread::CThread() = default;

CThread::~CThread() { Close(); }

bool CThread::Create(EntryFunction entry, void* argument, size_t stackSize, bool suspended) {
  if (m_state != nullptr || entry == nullptr) return false;
  auto state = std::make_shared<State>();
  state->entry = entry;
  state->argument = argument;
  state->resumed = !suspended;
  state->id = threads_detail::NextThreadId().fetch_add(1);

  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  if (stackSize != 0) {
    // A size under the system minimum would be refused and the default used instead, so it is
    // raised.
    const size_t minimum = static_cast<size_t>(PTHREAD_STACK_MIN);
    pthread_attr_setstacksize(&attributes, stackSize < minimum ? minimum : stackSize);
  }
  auto* handover = new std::shared_ptr<State>(state);
  {
    // Entered before the thread starts, since the thread erases its own entry at its end; a short
    // one could finish first and leave a stale entry behind.
    std::lock_guard<std::mutex> guard(threads_detail::Directory().mutex);
    threads_detail::Directory().threads[state->id] = state;
  }
  const int error = pthread_create(&state->handle, &attributes, &threads_detail::ThreadEntry, handover);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    delete handover;
    std::lock_guard<std::mutex> guard(threads_detail::Directory().mutex);
    threads_detail::Directory().threads.erase(state->id);
    return false;
  }
  state->joinable = true;
  m_state = std::move(state);
  return true;
}

bool CThread::Resume() {
  if (m_state == nullptr) return false;
  {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->cancelled) return false;
    m_state->resumed = true;
  }
  m_state->changed.notify_all();
  return true;
}

bool CThread::SetName(const char* name) {
  if (m_state == nullptr) return false;
  std::lock_guard<std::mutex> lock(m_state->mutex);
  // After a join or detach the handle must not be used; holding the mutex keeps Wait and Close
  // from doing either during the call.
  if (m_state->finished || !m_state->joinable) return false;
  threads_detail::NameSystemThread(m_state->handle, name);
  return true;
}

bool CThread::SetPriority(int priority) {
  if (m_state == nullptr) return false;
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->priority = priority;
  // A thread that already runs its entry takes it now; one that waits takes it when resumed.
  if (m_state->resumed && !m_state->finished) threads_detail::ApplyPriority(m_state->systemId, priority);
  return true;
}

bool CThread::SetAffinityMask(uint64 mask) {
  if (m_state == nullptr || mask == 0) return false;
  cpu_set_t set;
  CPU_ZERO(&set);
  // Bit i stands for processor i: mask 5 selects processors 0 and 2.
  for (int i = 0; i < 64 && i < CPU_SETSIZE; ++i) {
    if ((mask >> i) & 1u) CPU_SET(i, &set);
  }
  std::lock_guard<std::mutex> lock(m_state->mutex);
  if (m_state->finished || !m_state->joinable) return false;
  return pthread_setaffinity_np(m_state->handle, sizeof(set), &set) == 0;
}

bool CThread::Wait(uint32 timeoutMs) {
  if (m_state == nullptr) return true;
  bool join = false;
  {
    std::unique_lock<std::mutex> lock(m_state->mutex);
    auto done = [this] { return m_state->finished; };
    if (timeoutMs == kInfinite) {
      m_state->changed.wait(lock, done);
    } else if (!m_state->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), done)) {
      return false;
    }
    // The first caller to see the end clears the flag and joins; later calls just return true, and
    // the state stays for GetExitCode.
    join = m_state->joinable;
    m_state->joinable = false;
  }
  if (join) pthread_join(m_state->handle, nullptr);
  return true;
}

// Does not wait: a running thread is detached and goes on with its own reference to the state,
// while a suspended one wakes and ends without running its function.
void CThread::Close() {
  if (m_state == nullptr) return;
  bool detach = false;
  {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_state->resumed) m_state->cancelled = true;
    detach = m_state->joinable;
    m_state->joinable = false;
  }
  m_state->changed.notify_all();
  if (detach) pthread_detach(m_state->handle);
  m_state.reset();
}

bool CThread::IsRunning() const {
  if (m_state == nullptr) return false;
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return !m_state->finished;
}

uint32 CThread::GetId() const { return m_state != nullptr ? m_state->id : kNoThread; }

// Also 0 while the thread has not ended, so IsRunning must be asked to tell the two apart.
uint32 CThread::GetExitCode() const {
  if (m_state == nullptr) return 0;
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->exitCode;
}

const SProcessorsInfo& CThread::GetProcessorsInfo() {
  static const SProcessorsInfo info = [] {
    SProcessorsInfo result{};
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    result.processorCount = online > 0 ? static_cast<uint32>(online) : 1u;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
      // Covers processors 0 to 31, so an affinity to 0, 2 and 33 gives mask 5.
      for (int i = 0; i < 32; ++i) {
        if (CPU_ISSET(i, &set)) result.availableMask |= 1u << i;
      }
    } else {
      result.availableMask = 1u;
    }
    return result;
  }();
  return info;
}

uint32 CThread::GetCurrentId() {
  // Threads that CThread did not start, such as the main one, get their id when they first ask;
  // ThreadEntry has already set it for the others.
  if (threads_detail::t_currentThreadId == 0) {
    threads_detail::t_currentThreadId = threads_detail::NextThreadId().fetch_add(1);
  }
  return threads_detail::t_currentThreadId;
}

bool CThread::IsStartedThread() { return threads_detail::t_startedThread; }

bool SetThreadName(uint32 threadId, const char* name) {
  // A thread naming itself may not be in the directory, so it goes by its own handle.
  if (threadId == CThread::GetCurrentId()) {
    threads_detail::NameSystemThread(pthread_self(), name);
    return true;
  }
  std::shared_ptr<CThread::State> state;
  {
    std::lock_guard<std::mutex> guard(threads_detail::Directory().mutex);
    auto it = threads_detail::Directory().threads.find(threadId);
    if (it != threads_detail::Directory().threads.end()) state = it->second.lock();
  }
  if (state == nullptr) return false;
  // The directory lock has ended before this one is taken, so the two are never held together.
  std::lock_guard<std::mutex> lock(state->mutex);
  if (state->finished || !state->joinable) return false;
  threads_detail::NameSystemThread(state->handle, name);
  return true;
}

}  // namespace KIV
