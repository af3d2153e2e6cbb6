#pragma once
// Ending the match: the session is marked not started unless the local player is still in game.
#include "net/matchmaker/NetSessionOperation.h"

namespace NET {

class NetEndTask : public NetSessionOperation {
 public:
  explicit NetEndTask(NetMatchMakerBase& owner) : NetSessionOperation(owner, "EndTask") {}
  void Begin() override;
  void Step(float seconds) override;
};

}  // namespace NET
