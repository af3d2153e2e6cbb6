#pragma once
// A page of a statistics table: the rows at an offset, in the table's order.
#include "net/CRN_NetStatsReadTaskImpl.h"

namespace NET {

class CRN_NetStatsReadGlobalImpl : public CRN_NetStatsReadTaskImpl {
 public:
  using CRN_NetStatsReadTaskImpl::CRN_NetStatsReadTaskImpl;
  int Start() override;
  // A reply with no body is an empty page.
  int Poll() override;
  uint32_t GetTimeoutMs() const override { return 15000; }
};

}  // namespace NET
