#pragma once
// The task run with the clock while a session exists; the game adds nothing to it.
#include "net/matchmaker/NetSessionOperation.h"

namespace NET {

class NetGameTask : public NetSessionOperation {
 public:
  explicit NetGameTask(NetMatchMakerBase& owner) : NetSessionOperation(owner) {}
};

}  // namespace NET
