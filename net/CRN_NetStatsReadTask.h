#pragma once
// A statistics read in the manager's queue: a global page or the page around the player, under one
// time limit for the whole read (15 s for a page, 25 s for the three searches around the player).
#include <memory>

#include "net/CRN_NetStatsTask.h"
#include "net/CRN_NetStatsReadTaskImpl.h"

namespace NET {

class CRN_NetStatsReadTask : public CRN_NetStatsTask {
 public:
  explicit CRN_NetStatsReadTask(const StatsReadRequest& request);
  ~CRN_NetStatsReadTask() override;
  bool IsWrite() const override { return false; }
  int Start() override;
  int Poll() override;
  void CopyResult(StatsReadResults& out) const { m_impl->CopyResult(out); }
  const CRN_NetStatsReadTaskImpl& GetImpl() const { return *m_impl; }

 private:
  std::unique_ptr<CRN_NetStatsReadTaskImpl> m_impl;
};

}  // namespace NET
