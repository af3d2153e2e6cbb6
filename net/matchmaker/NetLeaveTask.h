#pragma once
// Leaving the session: a create in progress is let finish, the connections are closed with the
// disconnection exchange, the session's row removed, the peer stopped, then everything cleaned up.
// Every wait is bounded: a session or transport that never answers is left behind after kLimit.
#include "net/matchmaker/NetSessionOperation.h"
#include "online/Stopwatch.h"

namespace NET {

class NetLeaveTask : public NetSessionOperation {
 public:
  static constexpr uint64_t kLimitMicroseconds = 20000000;

  explicit NetLeaveTask(NetMatchMakerBase& owner) : NetSessionOperation(owner, "LeaveTask") {}
  void Begin() override;
  void Step(float seconds) override;
  void Fail() override { SetStep(8); }
  int32_t GetStateAtLeave() const { return m_stateAtLeave; }

 private:
  int32_t m_stateAtLeave = 0;
  Stopwatch m_watch;
};

}  // namespace NET
