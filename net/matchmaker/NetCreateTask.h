#pragma once
// Creating a session: the peer started as host, the session's row asked for, and once the service
// confirms it the local member added and the lobby opened. The quick join drives it embedded: it
// then changes no state and leaves its failure to the quick join.
#include "net/matchmaker/NetSessionOperation.h"
#include "online/Stopwatch.h"

namespace NET {

class NetCreateTask : public NetSessionOperation {
 public:
  // The service's confirmation of the row is awaited this long.
  static constexpr uint64_t kLimitMicroseconds = 20000000;

  explicit NetCreateTask(NetMatchMakerBase& owner) : NetSessionOperation(owner, "CreateTask") {}

  void SetEmbedded(bool embedded) { m_embedded = embedded; }
  bool IsEmbedded() const { return m_embedded; }

  void Begin() override;
  void Step(float seconds) override;
  void Reset() override;
  void Fail() override;

 private:
  const CRN_NetSessionCreateFormat* m_format = nullptr;
  Stopwatch m_watch;
  bool m_embedded = false;
};

// Whole seconds since the watch started are at least the limit's.
bool StopwatchRanOut(const Stopwatch& watch, uint64_t limitMicroseconds);

}  // namespace NET
