/*
 * Queues file operations, carries them out in the background and hands the results to handlers.
 * The request calls check their arguments and append to one shared queue; the worker, or the
 * caller in on-demand mode, pops a request, does the I/O and appends a completion, which Deliver
 * later takes out and passes to the handler on its own thread. The queue, the completions and the
 * changing fields of the handles share State::lock, which is released around I/O and around
 * handlers, so a handler may issue further operations or close its handle. Deliver takes
 * deliveryLock first and lock second.
 */
#include "kiv/files/AsyncFile.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <new>
#include <thread>

#include "kiv/files/FileSystem.h"
#include "kiv/threads/ThreadManager.h"
#include "kiv/threads/ThreadSync.h"

namespace KIV {

// One open handle, made by fopenA. It is freed by fcloseA, or by Deliver when it was closed while
// one of its completions was being delivered. The fields above the status are set before the first
// request is queued; of these only file changes later, to null in fcloseA.
struct GFileA {
  IFileSystem* fileSystem = nullptr;
  GFile* file = nullptr;
  AsyncFileHandler handler = nullptr;
  void* user = nullptr;
  int mode = 0;
  // Guarded by the service lock.
  int status = kAsyncStatusIdle;
  // Rises together with unexecuted in IssueLocked but falls only when Deliver takes the
  // completion. A read that has run and is not yet reported counts 1 here and 0 in unexecuted.
  int outstanding = 0;   // issued, not yet delivered
  int unexecuted = 0;    // queued or being carried out
  int64 position = 0;
  int64 size = 0;
  bool running = false;     // the worker (or RunPending) is carrying out one of its operations
  bool delivering = false;  // one of its completions is being delivered
  bool closed = false;      // fcloseA ran (a handle closed during its delivery is freed after it)
};

namespace asyncfile_detail {

// Holds the caller's buffer pointer, not a copy of the data, so the buffer must stay valid until
// the request has been carried out or its handle is closed.
struct AsyncFileRequest {
  GFileA* file;
  int operation;
  void* buffer;  // read and write
  int64 amount;  // bytes (read, write) or offset (seek)
  int origin;    // seek
};

// The operation can differ from the one requested: Execute replaces it for a created file and for
// a read cut short by the end.
struct AsyncFileCompletion {
  GFileA* file;
  int operation;
  int64 value;
  bool failed;
};

// Delivers completions at each synchronisation point of the manager it belongs to.
class CAsyncFileSync : public ThreadSync {
 public:
  explicit CAsyncFileSync(CAsyncFileService::State* state) : m_state(state) {}
  ~CAsyncFileSync() override;
  bool Synchronize() override;

 private:
  CAsyncFileService::State* m_state;
};

}  // namespace asyncfile_detail

using asyncfile_detail::AsyncFileCompletion;
using asyncfile_detail::AsyncFileRequest;
using asyncfile_detail::CAsyncFileSync;

namespace {
// Set while this thread is inside Deliver. The delivery lock is not recursive, so a handler that
// calls fsyncA or DeliverCompletions has to be turned back before it tries to take that lock
// again.
thread_local bool t_asyncDelivering = false;
}  // namespace

struct CAsyncFileService::State {
  mutable std::mutex lock;
  // Wakes the worker: when a request is issued in worker mode, or when that mode returns with
  // requests waiting.
  std::condition_variable workAvailable;
  // Signalled after each operation carried out. Closing, syncing, mode changes and WaitIdle wait
  // here on different conditions, which is why notify_all is used.
  std::condition_variable workDone;
  // Held for a whole delivery pass, handlers included, so handlers called from two threads do not
  // overlap. Take it before lock, not while holding lock.
  std::mutex deliveryLock;
  std::deque<AsyncFileRequest> queue;
  std::deque<AsyncFileCompletion> completions;
  EMode mode = kModeWorker;
  bool workerStarted = false;
  int running = 0;  // operations being carried out
  int openHandles = 0;
  CThreadManager* manager = nullptr;
  CAsyncFileSync* sync = nullptr;
  RequestObserver observer = nullptr;
  void* observerUser = nullptr;

  // Creates the thread once worker mode has a request, so a process that stays in on-demand mode
  // gets none. The flag is set under the lock, which rules out a second worker.
  void StartWorkerLocked() {
    if (workerStarted || mode != kModeWorker) return;
    workerStarted = true;
    // The service lives until the process ends; so does its worker.
    std::thread([this] { WorkerLoop(); }).detach();
  }

  void WorkerLoop() {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      // The mode is part of the condition, so an existing worker sleeps through on-demand mode
      // even with requests queued.
      workAvailable.wait(guard, [this] { return mode == kModeWorker && !queue.empty(); });
      RunOneLocked(guard);
    }
  }

  // Pops the first request and carries it out without the lock. Call with the lock held and a
  // non-empty queue.
  void RunOneLocked(std::unique_lock<std::mutex>& guard) {
    AsyncFileRequest request = queue.front();
    queue.pop_front();
    GFileA* file = request.file;
    // The request has left the queue, so this flag is what tells fcloseA that the handle is still
    // in use and must not be closed or freed yet.
    file->running = true;
    ++running;
    const int64 positionBefore = file->position;
    RequestObserver seen = observer;
    void* seenUser = observerUser;
    // The I/O may be slow; with the lock free, other threads can issue and query meanwhile. New
    // position and size are kept in locals until the lock is held again.
    guard.unlock();

    if (seen != nullptr) seen(file, request.operation, positionBefore, request.amount, seenUser);
    AsyncFileCompletion done{file, request.operation, 0, false};
    // A size of -1 means that nothing new was learned; reads and seeks leave the stored size as it
    // is.
    int64 position = positionBefore, size = -1;
    Execute(*file, request, done, position, size);

    guard.lock();
    file->running = false;
    --running;
    file->position = position;
    if (size >= 0) file->size = size;
    --file->unexecuted;
    completions.push_back(done);
    workDone.notify_all();
  }

  // Runs without the lock, so it reports through the reference parameters and leaves the guarded
  // fields of the handle alone.
  static void Execute(GFileA& file, const AsyncFileRequest& request, AsyncFileCompletion& done, int64& position,
                      int64& size) {
    IFileSystem* fs = file.fileSystem;
    switch (request.operation) {
      case kAsyncOpOpen: {
        // fopenA has already opened the file; only its size is fetched here. A 120-byte file
        // opened with kFileRead reports kAsyncOpOpen with 120, a kFileWrite open reports
        // kAsyncOpOpenCreated with 0.
        const int64 s = fs->GetSize(file.file);
        size = s < 0 ? 0 : s;
        const bool created = file.mode == kFileWrite || file.mode == kFileReadWrite;
        if (created) done.operation = kAsyncOpOpenCreated;
        done.value = created ? 0 : size;
        done.failed = s < 0;
        break;
      }
      case kAsyncOpRead: {
        const size_t bytes = static_cast<size_t>(request.amount);
        // An element size of 1 makes the returned count a byte count. A request for 0 bytes skips
        // the call and completes as a plain read, even at the end of the file.
        const size_t got = bytes == 0 ? 0 : fs->Read(request.buffer, 1, bytes, file.file);
        position += static_cast<int64>(got);
        done.value = static_cast<int64>(got);
        // Asking for 100 bytes with 40 left gives 40; if IsEOF confirms the end, that is
        // kAsyncOpReadAtEnd with value 40 and no failure. A short read elsewhere fails but still
        // reports its bytes.
        if (got < bytes) {
          if (fs->IsEOF(file.file)) {
            done.operation = kAsyncOpReadAtEnd;
          } else {
            done.failed = true;
          }
        }
        break;
      }
      case kAsyncOpWrite: {
        const size_t bytes = static_cast<size_t>(request.amount);
        const size_t put = bytes == 0 ? 0 : fs->Write(request.buffer, 1, bytes, file.file);
        position += static_cast<int64>(put);
        done.value = static_cast<int64>(put);
        done.failed = put < bytes;
        // The write may have extended the file. If the size cannot be read, the old one stays.
        const int64 s = fs->GetSize(file.file);
        if (s >= 0) size = s;
        break;
      }
      case kAsyncOpSeek: {
        int64 now = -1;
        if (fs->Seek(file.file, request.amount, request.origin) == 0 && fs->GetPos(file.file, &now) == 0) {
          position = now;
          done.value = now;
        } else {
          done.value = -1;
          done.failed = true;
          // Even after a failure the stored position follows where the file really stands, if that
          // can be read.
          if (fs->GetPos(file.file, &now) == 0) position = now;
        }
        break;
      }
      default:
        done.failed = true;
        break;
    }
  }

  // Queues an operation for an open handle. Call with the lock held.
  bool IssueLocked(const AsyncFileRequest& request) {
    GFileA* file = request.file;
    // A handler can still hold a handle it has just closed, because the memory lasts until the
    // handler returns; new requests on it are refused here.
    if (file->closed) return false;
    queue.push_back(request);
    ++file->outstanding;
    ++file->unexecuted;
    file->status = kAsyncStatusPending;
    if (mode == kModeWorker) {
      StartWorkerLocked();
      workAvailable.notify_one();
    }
    return true;
  }

  // Delivers the completions waiting now (of one handle, or of all when `only` is null).
  int Deliver(GFileA* only) {
    if (t_asyncDelivering) return 0;
    std::lock_guard<std::mutex> deliveryGuard(deliveryLock);
    t_asyncDelivering = true;
    int delivered = 0;
    std::unique_lock<std::mutex> guard(lock);
    // Bounds the pass: with 2 completions waiting, at most 2 handlers run in this call, even if
    // they keep issuing operations that finish meanwhile.
    size_t budget = completions.size();
    while (budget > 0) {
      auto it = completions.begin();
      if (it == completions.end()) break;
      if (only != nullptr) {
        while (it != completions.end() && it->file != only) ++it;
        if (it == completions.end()) break;
      }
      // Copied and erased before the lock is released, since a handler or the worker can change
      // the deque and invalidate the iterator.
      const AsyncFileCompletion done = *it;
      completions.erase(it);
      --budget;
      GFileA* file = done.file;
      --file->outstanding;
      // Set before the handler runs, so that fstatusA called from it shows the outcome of this
      // operation.
      file->status = done.failed ? kAsyncStatusFailed : kAsyncStatusDone;
      file->delivering = true;
      AsyncFileHandler handler = file->handler;
      void* user = file->user;
      guard.unlock();
      handler(file, done.operation, done.value, user);
      ++delivered;
      guard.lock();
      file->delivering = false;
      if (file->closed) {
        // fcloseA ran from the handler (or meanwhile) and left the freeing to us once it was done.
        const bool mine = file->file == nullptr;
        if (mine) delete file;
        if (only == file) break;
      } else if (file->outstanding > 0) {
        // With two reads issued, the first delivery leaves outstanding at 1, so the status goes
        // back from done to pending.
        file->status = kAsyncStatusPending;
      }
    }
    guard.unlock();
    t_asyncDelivering = false;
    return delivered;
  }
};


namespace asyncfile_detail {

bool CAsyncFileSync::Synchronize() {
  m_state->Deliver(nullptr);
  return false;
}

CAsyncFileSync::~CAsyncFileSync() {
  // The manager destroys the objects it holds: delivery stops with this one.
  std::lock_guard<std::mutex> guard(m_state->lock);
  // An object that AttachThreadManager has already unregistered must not wipe out the registration
  // of its successor.
  if (m_state->sync == this) {
    m_state->sync = nullptr;
    m_state->manager = nullptr;
  }
}

}  // namespace asyncfile_detail

namespace {
// Checked before queuing, so a bad origin is refused to the caller at once instead of turning up
// later as a failed completion.
bool AsyncFileValidOrigin(int origin) { return origin >= 0 && origin <= 2; }
}  // namespace

// --- the calls

GFileA* fopenA(IFileSystem* fileSystem, const char* name, int mode, AsyncFileHandler handler, void* user) {
  if (name == nullptr || handler == nullptr) return nullptr;
  IFileSystem* fs = fileSystem != nullptr ? fileSystem : IFileSystem::GetCurrent();
  if (fs == nullptr) return nullptr;
  GFile* handle = fs->Open(name, mode);
  if (handle == nullptr) return nullptr;
  auto* file = new (std::nothrow) GFileA;
  if (file == nullptr) {
    fs->Close(handle);
    return nullptr;
  }
  file->fileSystem = fs;
  file->file = handle;
  file->handler = handler;
  file->user = user;
  file->mode = mode;
  CAsyncFileService::State& state = CAsyncFileService::Instance().GetState();
  std::lock_guard<std::mutex> guard(state.lock);
  ++state.openHandles;
  // If another thread delivers, the handler may run before the caller has stored the returned
  // pointer; it gets the handle as its first argument.
  state.IssueLocked(AsyncFileRequest{file, kAsyncOpOpen, nullptr, 0, 0});
  return file;
}

int fcloseA(GFileA* file) {
  if (file == nullptr) return -1;
  CAsyncFileService::State& state = CAsyncFileService::Instance().GetState();
  std::unique_lock<std::mutex> guard(state.lock);
  if (file->closed) return -1;
  file->closed = true;  // no further operation is taken
  for (auto it = state.queue.begin(); it != state.queue.end();) {
    it = it->file == file ? state.queue.erase(it) : it + 1;
  }
  // Waiting releases the lock, so an operation already running can finish and store its result.
  state.workDone.wait(guard, [file] { return !file->running; });
  // Has to follow the wait, because the operation waited for appends its completion as it ends.
  for (auto it = state.completions.begin(); it != state.completions.end();) {
    it = it->file == file ? state.completions.erase(it) : it + 1;
  }
  --state.openHandles;
  GFile* handle = file->file;
  IFileSystem* fs = file->fileSystem;
  file->file = nullptr;
  // A handle whose completion is being delivered is freed when its handler returns.
  const bool freeNow = !file->delivering;
  guard.unlock();
  fs->Close(handle);
  if (freeNow) delete file;
  return 0;
}

int freadA(void* buffer, size_t size, size_t count, GFileA* file) {
  if (file == nullptr || (buffer == nullptr && size != 0 && count != 0)) return -1;
  // Refuses a byte count beyond int64 without computing the product, which could wrap. With a
  // 64-bit size_t and size 4, the largest count accepted is 2305843009213693951.
  if (size != 0 && count > static_cast<size_t>(std::numeric_limits<int64>::max()) / size) return -1;
  CAsyncFileService::State& state = CAsyncFileService::Instance().GetState();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.IssueLocked(AsyncFileRequest{file, kAsyncOpRead, buffer, static_cast<int64>(size * count), 0}) ? 0 : -1;
}

int fwriteA(const void* buffer, size_t size, size_t count, GFileA* file) {
  if (file == nullptr || (buffer == nullptr && size != 0 && count != 0)) return -1;
  if (size != 0 && count > static_cast<size_t>(std::numeric_limits<int64>::max()) / size) return -1;
  CAsyncFileService::State& state = CAsyncFileService::Instance().GetState();
  std::lock_guard<std::mutex> guard(state.lock);
  // The cast only fits the shared request type; Execute passes the buffer to Write, which takes it
  // as const.
  return state.IssueLocked(
             AsyncFileRequest{file, kAsyncOpWrite, const_cast<void*>(buffer), static_cast<int64>(size * count), 0})
             ? 0
             : -1;
}

int fseekA(GFileA* file, int64 offset, int origin) {
  if (file == nullptr || !AsyncFileValidOrigin(origin)) return -1;
  CAsyncFileService::State& state = CAsyncFileService::Instance().GetState();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.IssueLocked(AsyncFileRequest{file, kAsyncOpSeek, nullptr, offset, origin}) ? 0 : -1;
}

int fgetposA(GFileA* file, int64* out) {
  if (file == nullptr) return -1;
  CAsyncFileService::State& state = CAsyncFileService::Instance().GetState();
  std::lock_guard<std::mutex> guard(state.lock);
  if (out != nullptr) *out = file->position;
  return 0;
}

// The size found by the last open or write carried out; 0 until the queued open has run.
int64 fsizeA(GFileA* file) {
  if (file == nullptr) return -1;
  CAsyncFileService::State& state = CAsyncFileService::Instance().GetState();
  std::lock_guard<std::mutex> guard(state.lock);
  return file->size;
}

// Compares stored values, so queued operations do not count yet. Until the open has run both are 0
// and the answer is true.
bool _feofA(GFileA* file) {
  if (file == nullptr) return true;
  CAsyncFileService::State& state = CAsyncFileService::Instance().GetState();
  std::lock_guard<std::mutex> guard(state.lock);
  return file->position >= file->size;
}

int fstatusA(GFileA* file) {
  if (file == nullptr) return kAsyncStatusIdle;
  CAsyncFileService::State& state = CAsyncFileService::Instance().GetState();
  std::lock_guard<std::mutex> guard(state.lock);
  return file->status;
}

int fsyncA(GFileA* file, bool wait) {
  if (file == nullptr) return kAsyncStatusIdle;
  CAsyncFileService::State& state = CAsyncFileService::Instance().GetState();
  if (wait) {
    std::unique_lock<std::mutex> guard(state.lock);
    if (state.mode == CAsyncFileService::kModeOnDemand) {
      // Carries out this handle's operations in their order; the others keep theirs.
      while (file->unexecuted > 0 && !file->closed) {
        // The search starts afresh each time, because the lock was released during the previous
        // operation and the queue may have changed.
        auto it = state.queue.begin();
        while (it != state.queue.end() && it->file != file) ++it;
        if (it == state.queue.end()) break;
        AsyncFileRequest request = *it;
        // Moved to the front because RunOneLocked takes the first request. With A1, B1, A2 queued,
        // syncing A runs A1 and A2 and leaves B1.
        state.queue.erase(it);
        state.queue.push_front(request);
        state.RunOneLocked(guard);
      }
    } else {
      state.workDone.wait(guard, [file] { return file->unexecuted == 0 || file->closed; });
    }
  }
  {
    std::lock_guard<std::mutex> guard(state.lock);
    if (file->closed) return kAsyncStatusIdle;
  }
  state.Deliver(file);
  std::lock_guard<std::mutex> guard(state.lock);
  return file->status;
}

// --- the service

CAsyncFileService::CAsyncFileService() : m_state(new State) {}

CAsyncFileService& CAsyncFileService::Instance() {
  // Lives until the process ends: its worker and handles closed during shutdown need it.
  static CAsyncFileService* service = new CAsyncFileService;
  return *service;
}

void CAsyncFileService::SetMode(EMode mode) {
  std::unique_lock<std::mutex> guard(m_state->lock);
  m_state->mode = mode;
  // From now on operations run on the caller's demand only: one the worker holds is let finish, so
  // that two never run on a handle at once.
  if (mode == kModeOnDemand) m_state->workDone.wait(guard, [this] { return m_state->running == 0; });
  // Requests queued during on-demand mode woke nobody; without this they would sit until another
  // one is issued.
  if (mode == kModeWorker && !m_state->queue.empty()) {
    m_state->StartWorkerLocked();
    m_state->workAvailable.notify_one();
  }
}

CAsyncFileService::EMode CAsyncFileService::GetMode() const {
  std::lock_guard<std::mutex> guard(m_state->lock);
  return m_state->mode;
}

bool CAsyncFileService::AttachThreadManager(CThreadManager* manager) {
  CThreadManager* oldManager;
  CAsyncFileSync* oldSync;
  {
    std::lock_guard<std::mutex> guard(m_state->lock);
    if (manager == m_state->manager) return true;
    oldManager = m_state->manager;
    oldSync = m_state->sync;
    // Cleared here, and the lock given up before Remove, because the destructor of the sync object
    // takes the same lock.
    m_state->manager = nullptr;
    m_state->sync = nullptr;
  }
  if (oldManager != nullptr && oldSync != nullptr) oldManager->Remove(oldSync, true);
  if (manager == nullptr) return true;
  auto* sync = manager->CreateSync<CAsyncFileSync>(m_state);
  if (sync == nullptr) return false;
  {
    std::lock_guard<std::mutex> guard(m_state->lock);
    m_state->manager = manager;
    m_state->sync = sync;
  }
  // The registration is already in place, so if Add refuses, the destructor of the sync object
  // finds itself registered and clears both fields.
  if (!manager->Add(sync)) {
    ThreadSync::Destroy(sync);
    return false;
  }
  return true;
}

CThreadManager* CAsyncFileService::GetThreadManager() const {
  std::lock_guard<std::mutex> guard(m_state->lock);
  return m_state->manager;
}

int CAsyncFileService::DeliverCompletions() { return m_state->Deliver(nullptr); }

int CAsyncFileService::RunPending(int maxOperations) {
  std::unique_lock<std::mutex> guard(m_state->lock);
  if (m_state->mode != kModeOnDemand) return 0;
  int ran = 0;
  // The queue is tested again after each operation, as the lock was released while it ran. With 3
  // queued and a limit of 2, one stays.
  while (!m_state->queue.empty() && (maxOperations < 0 || ran < maxOperations)) {
    m_state->RunOneLocked(guard);
    ++ran;
  }
  return ran;
}

int CAsyncFileService::CompleteAll(int maxRounds) {
  int delivered = 0;
  // Handlers may issue new operations, hence the rounds. A single queued read takes two: the first
  // delivers 1, the second delivers 0 and ends the loop.
  for (int round = 0; round < maxRounds; ++round) {
    if (GetMode() == kModeOnDemand) {
      RunPending(-1);
    } else {
      WaitIdle(10000);
    }
    const int n = DeliverCompletions();
    delivered += n;
    std::lock_guard<std::mutex> guard(m_state->lock);
    if (n == 0 && m_state->queue.empty() && m_state->completions.empty()) break;
  }
  return delivered;
}

// Completions not yet delivered do not count as work here. False when the time runs out first.
bool CAsyncFileService::WaitIdle(uint32 timeoutMs) {
  std::unique_lock<std::mutex> guard(m_state->lock);
  auto idle = [this] { return m_state->queue.empty() && m_state->running == 0; };
  return m_state->workDone.wait_for(guard, std::chrono::milliseconds(timeoutMs), idle);
}

// Leaves out an operation being carried out, which has already been popped.
int CAsyncFileService::GetQueuedCount() const {
  std::lock_guard<std::mutex> guard(m_state->lock);
  return static_cast<int>(m_state->queue.size());
}

int CAsyncFileService::GetWaitingCompletionCount() const {
  std::lock_guard<std::mutex> guard(m_state->lock);
  return static_cast<int>(m_state->completions.size());
}

// A handle stops counting in fcloseA, even if its memory lasts until a handler returns.
int CAsyncFileService::GetOpenHandleCount() const {
  std::lock_guard<std::mutex> guard(m_state->lock);
  return m_state->openHandles;
}

// Both values change under one lock, so an observer is not called with the user pointer of
// another. An operation already started keeps the pair it copied.
void CAsyncFileService::SetRequestObserver(RequestObserver observer, void* user) {
  std::lock_guard<std::mutex> guard(m_state->lock);
  m_state->observer = observer;
  m_state->observerUser = user;
}

}  // namespace KIV
