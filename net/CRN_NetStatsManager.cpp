/*
 * Works through a queue of statistics tasks, one at a time. WriteStats and ReadStats build tasks
 * in pool memory and append them; Update starts the front task or polls the current one, and
 * Finish reports its outcome. The manager owns queued and current tasks and gives them back
 * through Destroy. A failed write goes through CompleteBatch into Reset, which empties the queue
 * and replaces the HTTP connection.
 */
#include "net/CRN_NetStatsManager.h"

#include <sys/socket.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "kiv/core/LogContext.h"
#include "net/CRN_NetStatsReadTask.h"
#include "net/CRN_NetStatsWriteTask.h"
#include "net/CRN_System.h"
#include "net/NetMemoryPool.h"
#include "net/StatsReadRequest.h"
#include "net/StatsReadResults.h"
#include "net/StatsWriteSet.h"
#include "raknet/HTTPConnection2.h"
#include "raknet/TCPInterface.h"

namespace NET {

namespace {
const KIV::LogContext& StatsLog() {
  static const KIV::LogContext log("/LIBS/NETWORK/STATS");
  return log;
}
}  // namespace

CRN_NetStatsManager::~CRN_NetStatsManager() { DropTasks(); }

// Tasks are built by placement new in memory from Alloc, so the destructor is called by hand and
// Free takes the block; a plain delete would use the wrong allocator. Null is accepted because
// callers pass m_pCurrent unchecked.
void CRN_NetStatsManager::Destroy(CRN_NetStatsTask* task) {
  if (task == nullptr) return;
  task->~CRN_NetStatsTask();
  Free(task);
}

void CRN_NetStatsManager::DropTasks() {
  for (CRN_NetStatsTask* task : m_Queue) Destroy(task);
  m_Queue.clear();
  Destroy(m_pCurrent);
  m_pCurrent = nullptr;
}

void CRN_NetStatsManager::WriteStats(const StatsWriteSet* writeSet, int32_t* completionSlot) {
  if (writeSet == nullptr || completionSlot == nullptr) {
    // The caller's own slot learns of it too: it would wait for ever otherwise.
    if (completionSlot != nullptr) m_pCompletionSlot = completionSlot;
    CompleteBatch(-1);
    return;
  }
  m_pCompletionSlot = completionSlot;
  if (writeSet->m_rows.Count() != 1) return;
  const StatsRowDescriptor& row = writeSet->m_rows[0];
  std::vector<int32_t> tables;
  for (const CWriteStatField& field : writeSet->m_fields) {
    if (field.GetRowId() == row.m_rowId) tables.push_back(field.GetCustomTableId());
  }
  // unique removes only neighbouring duplicates, so the sort has to come first: tables 7, 3, 7
  // become 3, 7 and give two tasks.
  std::sort(tables.begin(), tables.end());
  tables.erase(std::unique(tables.begin(), tables.end()), tables.end());
  if (tables.empty()) {
    StatsLog().Error("statistics write: no field for the row");
    CompleteBatch(-1);
    return;
  }
  for (int32_t table : tables) {
    void* block = Alloc(sizeof(CRN_NetStatsWriteTask));
    if (block == nullptr) {
      StatsLog().Error("statistics write: the network memory pool is exhausted");
      // Tasks already queued for lower tables go too: the -1 leads to Reset, which destroys them
      // before they start.
      CompleteBatch(-1);
      return;
    }
    auto* task = new (block) CRN_NetStatsWriteTask(table, row);
    for (const CWriteStatField& field : writeSet->m_fields) {
      if (field.GetRowId() == row.m_rowId && field.GetCustomTableId() == table) task->AddField(field);
    }
    m_Queue.push_back(task);
    m_bBusy = true;
  }
}

void CRN_NetStatsManager::ReadStats(const StatsReadRequest* request, IStatsReadListener* listener) {
  m_pListener = listener;
  void* block = request != nullptr ? Alloc(sizeof(CRN_NetStatsReadTask)) : nullptr;
  if (block == nullptr) {
    StatsLog().Error("statistics read not queued: %s",
                     request == nullptr ? "no request" : "the network memory pool is exhausted");
    if (listener != nullptr) {
      // The listener gets an empty result, not a null one. It lives on this stack frame, so it can
      // be read only during the call.
      StatsReadResults empty;
      listener->OnStatsComplete(-1, &empty, 1);
    }
    return;
  }
  m_bBusy = true;
  m_Queue.push_back(new (block) CRN_NetStatsReadTask(*request));
}

// m_bBusy is left as it is. If nothing remains, the next Update takes its empty-queue path and
// resets the connection.
bool CRN_NetStatsManager::CancelReads() {
  bool dropped = false;
  for (auto at = m_Queue.begin(); at != m_Queue.end();) {
    if ((*at)->IsWrite()) {
      ++at;
      continue;
    }
    Destroy(*at);
    at = m_Queue.erase(at);
    dropped = true;
  }
  if (m_pCurrent != nullptr && !m_pCurrent->IsWrite()) {
    Destroy(m_pCurrent);
    m_pCurrent = nullptr;
    dropped = true;
  }
  return dropped;
}

void CRN_NetStatsManager::Update() {
  if (!m_bBusy) return;
  if (m_pCurrent == nullptr) {
    // The last write of a batch leaves m_bBusy set, so the Update after it arrives here and
    // restarts the connection layer. A finished read recomputes the flag and does not come here
    // when the queue is empty.
    if (m_Queue.empty()) {
      Reset();
      return;
    }
    m_pCurrent = m_Queue.front();
    m_Queue.pop_front();
    const int status = m_pCurrent->Start();
    if (status != CRN_NetStatsTask::kRunning) {
      Finish(status);
      return;
    }
  }
  const int status = m_pCurrent->Poll();
  if (status != CRN_NetStatsTask::kRunning) Finish(status);
}

void CRN_NetStatsManager::Finish(int status) {
  CRN_NetStatsTask* task = m_pCurrent;
  // Cleared before anything is reported: CompleteBatch may call Reset, whose DropTasks would
  // otherwise destroy the same task a second time.
  m_pCurrent = nullptr;
  const bool failed = status == CRN_NetStatsTask::kFailed;
  if (task != nullptr && !task->IsWrite()) {
    StatsReadResults results;
    // The rows belong to the task, so they are copied out before it is destroyed. This happens on
    // failure too.
    static_cast<CRN_NetStatsReadTask*>(task)->CopyResult(results);
    Destroy(task);
    // Requests queued behind the read still run; the listener may queue the next one.
    m_bBusy = !m_Queue.empty();
    if (m_pListener != nullptr) m_pListener->OnStatsComplete(failed ? -1 : 0, &results, 1);
    return;
  }
  // With three tables and nothing else queued, the first two successes only destroy their tasks
  // and the third stores 0. If the second fails, -1 is stored and the third never starts.
  if (task != nullptr && task->IsWrite() && (failed || m_Queue.empty())) {
    Destroy(task);
    task = nullptr;
    // A failure resets the manager, which drops the rest of the batch.
    CompleteBatch(failed ? -1 : 0);
  }
  Destroy(task);
}

void CRN_NetStatsManager::CompleteBatch(int32_t code) {
  if (m_pCompletionSlot != nullptr) {
    *m_pCompletionSlot = code;
    // Forgetting the slot limits a batch to one report and keeps later code from writing to memory
    // its owner may have released.
    m_pCompletionSlot = nullptr;
  }
  if (code == -1) Reset();
}

void CRN_NetStatsManager::Reset() {
  m_bBusy = false;
  DropTasks();
  RakNet::CRN_System* system = RakNet::CRN_System::GetInstance();
  if (system == nullptr || system->GetTCPInterface() == nullptr) return;
  // A connection left with a half-read exchange would hand its late reply to the next request.
  std::lock_guard<std::recursive_mutex> hold(system->GetHTTPConnectionLock());
  RakNet::TCPInterface* tcp = system->GetTCPInterface();
  RakNet::HTTPConnection2* old = system->GetHTTPConnection();
  // The interface keeps a pointer to its plugin, so the old connection is detached before it is
  // deleted.
  if (old != nullptr) tcp->DetachPlugin(old);
  // Until SetHTTPConnection runs, the system still holds the deleted pointer; the lock keeps other
  // threads that take it from using that pointer.
  delete old;
  auto* connection = new RakNet::HTTPConnection2();
  system->SetHTTPConnection(connection);
  tcp->Stop();
  if (!tcp->Start(0, 16, 32, -99999, AF_INET)) StatsLog().Error("the TCP interface cannot be started again");
  tcp->AttachPlugin(connection);
}

}  // namespace NET
