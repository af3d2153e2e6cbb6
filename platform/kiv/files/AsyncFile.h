#pragma once
// The engine's asynchronous file calls: GFileA handles whose operations complete later.
//
// fopenA opens the file at once, on the calling thread, through a file system (null when it cannot
// be opened), and queues the open's completion. freadA, fwriteA and fseekA queue an operation and
// return at once. The operations of all handles are carried out in the order they were issued, by
// the engine's file worker thread; their completions wait until they are delivered, on the
// delivering thread and in the order the operations finished: at the engine's synchronisation point
// (CAsyncFileService::AttachThreadManager), by fsyncA for its handle, or by the service's own
// delivery calls. So a handler runs on the thread of the synchronisation point, never on the worker.
//
// A mode for tests (kModeOnDemand) keeps the worker out: nothing is carried out until the caller asks
// (RunPending, CompleteAll, fsyncA with wait), so every step can be watched.
//
// fcloseA closes at once: queued operations of the handle are dropped, an operation the worker is
// carrying out is waited for, and no completion of the handle is delivered afterwards. A handler may
// close its own handle.
//
// Completions: handler(file, operation, value, user), with
//   kAsyncOpOpen (2)          value: the file's size
//   kAsyncOpRead (3)          value: bytes read, all that were asked
//   kAsyncOpReadAtEnd (100)   value: bytes read, fewer than asked because the file ended
//   kAsyncOpWrite (4)         value: bytes written
//   kAsyncOpSeek (5)          value: the new position
//   kAsyncOpOpenCreated (102) an open that made (or emptied) the file for writing; value 0
// (101 is not used by this engine.) A failed operation is reported with its own code; while its
// handler runs, fstatusA of the handle is kAsyncStatusFailed (4). Failed reads and writes report the
// bytes moved before the failure, a failed seek -1.
//
// Statuses (fstatusA): kAsyncStatusPending (2) from the moment an operation is issued until its
// completion is delivered; while a handler runs, the status of the operation it reports: 3 done,
// 4 failed; afterwards the status of the last operation delivered, or 2 again while another is
// outstanding. A handle that never ran an operation is idle (0).
#include "kiv/core/Types.h"

namespace KIV {

class IFileSystem;
class CThreadManager;
struct GFileA;

enum EAsyncFileOperation : int {
  kAsyncOpOpen = 2,
  kAsyncOpRead = 3,
  kAsyncOpWrite = 4,
  kAsyncOpSeek = 5,
  kAsyncOpClose = 6,
  kAsyncOpReadAtEnd = 100,
  kAsyncOpOpenCreated = 102,
};

enum EAsyncFileStatus : int {
  kAsyncStatusIdle = 0,
  kAsyncStatusPending = 2,
  kAsyncStatusDone = 3,
  kAsyncStatusFailed = 4,
};

using AsyncFileHandler = void (*)(GFileA* file, int operation, int64 value, void* user);

// Opens `name` with an engine open mode (kFileRead ..., FileSystem.h) on `fileSystem`, or on the
// current file system when it is null. Null when the file cannot be opened or no handler is given.
KIV_API GFileA* fopenA(IFileSystem* fileSystem, const char* name, int mode, AsyncFileHandler handler, void* user);
// 0 when closed, -1 for a null handle.
KIV_API int fcloseA(GFileA* file);
// Queue an operation: 0 when queued, -1 when refused (null handle or buffer, a size that does not
// fit 64 bits, an origin outside 0 to 2).
KIV_API int freadA(void* buffer, size_t size, size_t count, GFileA* file);
KIV_API int fwriteA(const void* buffer, size_t size, size_t count, GFileA* file);
KIV_API int fseekA(GFileA* file, int64 offset, int origin);
// The position after the last operation carried out; 0 on success, -1 for a null handle.
KIV_API int fgetposA(GFileA* file, int64* out);
// -1 for a null handle.
KIV_API int64 fsizeA(GFileA* file);
// True when the position is not before the end (also for a null handle).
KIV_API bool _feofA(GFileA* file);
KIV_API int fstatusA(GFileA* file);
// With `wait`, first waits until every operation issued on the handle was carried out (in the
// on-demand mode it carries them out itself). Then delivers the handle's waiting completions (not
// from inside a handler, where it delivers nothing) and returns the status.
KIV_API int fsyncA(GFileA* file, bool wait);

class KIV_API CAsyncFileService {
 public:
  enum EMode : int {
    kModeWorker = 0,    // the worker thread carries operations out as they come
    kModeOnDemand = 1,  // nothing is carried out until the caller asks
  };

  // What reached the file system: every operation as it is carried out (tests, tools).
  using RequestObserver = void (*)(const GFileA* file, int operation, int64 position, int64 bytes, void* user);

  static CAsyncFileService& Instance();

  void SetMode(EMode mode);
  EMode GetMode() const;

  // Delivers completions at every synchronisation point of `manager` (null detaches). The object it
  // registers belongs to the manager; when the manager goes, delivery stops until attached again.
  bool AttachThreadManager(CThreadManager* manager);
  CThreadManager* GetThreadManager() const;

  // Delivers the completions waiting now (not those that arrive meanwhile), on the calling thread;
  // the number delivered. From inside a handler: 0.
  int DeliverCompletions();
  // On-demand mode: carries out up to maxOperations queued operations (all of them when negative) on
  // the calling thread; the number carried out. Worker mode: 0.
  int RunPending(int maxOperations = -1);
  // Carries out and delivers until nothing is queued or waiting (waiting for the worker in its mode),
  // at most maxRounds rounds; the number of completions delivered.
  int CompleteAll(int maxRounds = 1000);
  // Worker mode: true once nothing is queued or being carried out (within timeoutMs).
  bool WaitIdle(uint32 timeoutMs);

  int GetQueuedCount() const;
  int GetWaitingCompletionCount() const;
  int GetOpenHandleCount() const;
  void SetRequestObserver(RequestObserver observer, void* user);

  struct State;
  // The service's inner state (for the file calls).
  State& GetState() { return *m_state; }

 private:
  CAsyncFileService();
  State* m_state;
};

}  // namespace KIV
