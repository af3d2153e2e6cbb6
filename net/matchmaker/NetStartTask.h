#pragma once
// Starting the match: the host tells every member, then the session is marked started.
#include "net/matchmaker/NetSessionOperation.h"

namespace NET {

class NetStartTask : public NetSessionOperation {
 public:
  explicit NetStartTask(NetMatchMakerBase& owner) : NetSessionOperation(owner, "StartTask") {}
  void Begin() override;
  void Step(float seconds) override;
};

}  // namespace NET
