#pragma once
// Runs the online statistics requests one after another from a queue, polled once per frame. A batch
// of table updates reports once, into the completion slot its caller handed in: 0 all written, -1
// failed. A failed update ends the batch (the rest is dropped unreported) and restarts the
// connection layer; so does the end of every batch. A read reports to the listener of the latest
// read request: 0 with its rows, -1 with what was read before it failed.
#include <cstdint>
#include <deque>

#include "net/CNetStatsManagerBase.h"

namespace NET {

class CRN_NetStatsTask;
class IStatsReadListener;
class StatsReadRequest;
class StatsWriteSet;

class CRN_NetStatsManager : public CNetStatsManagerBase {
 public:
  CRN_NetStatsManager() = default;
  ~CRN_NetStatsManager() override;
  CRN_NetStatsManager(const CRN_NetStatsManager&) = delete;
  CRN_NetStatsManager& operator=(const CRN_NetStatsManager&) = delete;

  // One update per table of the set's single row, tables in ascending order. A set with no row or
  // more than one is ignored (after the slot is stored); no fields for the row fail the batch at once.
  void WriteStats(const StatsWriteSet* writeSet, int32_t* completionSlot);
  // Without a request, or without memory for its task, the listener hears -1 at once.
  void ReadStats(const StatsReadRequest* request, IStatsReadListener* listener) override;
  // The slot's owner goes away before its batch ends: the batch reports nowhere.
  void ForgetCompletionSlot(const int32_t* completionSlot) {
    if (m_pCompletionSlot == completionSlot) m_pCompletionSlot = nullptr;
  }
  // Drops the queued reads and the running one, unreported; true when there was one.
  bool CancelReads();
  // Drops everything, unreported, and restarts the connection layer.
  void CancelAll() { Reset(); }
  void Update() override;
  bool IsBusy() const override { return m_bBusy; }
  void Reset() override;

  size_t GetQueuedCount() const { return m_Queue.size(); }

 private:
  void Finish(int status);
  void CompleteBatch(int32_t code);
  static void Destroy(CRN_NetStatsTask* task);
  void DropTasks();

  IStatsReadListener* m_pListener = nullptr;
  bool m_bBusy = false;
  std::deque<CRN_NetStatsTask*> m_Queue;
  CRN_NetStatsTask* m_pCurrent = nullptr;
  int32_t* m_pCompletionSlot = nullptr;
};

}  // namespace NET
