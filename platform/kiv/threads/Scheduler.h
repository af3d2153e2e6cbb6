#pragma once
// KIV::CScheduler: a pool of named worker threads that run pushed tasks in push order. Each worker
// may be pinned to a processor of the list given at start-up.
//
// A scheduler set to run tasks at once (SetRunImmediately), or started without workers (while the
// process asks for it with SetImmediateSchedulers, or when no thread could start), calls each task on
// the pushing thread, so a fixed-step run repeats exactly and its frames never wait for a worker to
// be woken.
#include <memory>
#include <string>
#include <vector>

#include "kiv/core/Types.h"

namespace KIV {

class KIV_API CScheduler {
 public:
  using TaskFunction = void (*)(void* argument);

  CScheduler();
  ~CScheduler();
  CScheduler(const CScheduler&) = delete;
  CScheduler& operator=(const CScheduler&) = delete;

  // Starts workerCount workers named "<name> <i>"; processorList (workerCount entries, may be null)
  // pins worker i to processor processorList[i]; priority is a CThread priority. The last argument
  // is kept for the engine's signature and not used. False for a zero worker count or a scheduler
  // already started.
  bool Initialize(const char* name, uint32 workerCount, const uint32* processorList, int priority, int reserved);
  // Finishes the queued tasks and stops the workers; Initialize may then run again.
  void Shutdown();
  bool IsInitialized() const;

  // Queues function(argument); false for a null function. A scheduler that is not started, or runs
  // tasks at once, calls it before returning.
  bool PushTask(TaskFunction function, void* argument);
  // Returns once no pushed task is queued or running (those pushed while waiting included).
  void WaitForEndOfAllTasks();

  void SetRunImmediately(bool on);
  bool RunsImmediately() const;

  const std::string& GetName() const;
  uint32 GetWorkerCount() const;
  const std::vector<uint32>& GetProcessorList() const;
  int GetPriority() const;
  // Tasks that have ended since start-up.
  uint64 GetCompletedTaskCount() const;

  // Process-wide: schedulers started afterwards run their tasks at once and start no worker threads
  // (their worker count is 0); those already started keep their mode.
  static void SetImmediateSchedulers(bool on);
  static bool GetImmediateSchedulers();

  struct State;

 private:
  std::unique_ptr<State> m_state;
};

}  // namespace KIV
