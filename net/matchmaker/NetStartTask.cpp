/*
 * Runs the match start as a step machine: the host announces it, every machine marks its session
 * started, waits until the session is no longer busy, then enters the in-game state and goes idle.
 */
#include "net/matchmaker/NetStartTask.h"

#include "net/matchmaker/NetMatchMakerBase.h"
#include "net/session/NetSession.h"

namespace NET {

void NetStartTask::Begin() {
  // Members skip step 0, because only the host sends the start message.
  SetStep(Owner().IsHost() ? 0 : 1);
  Owner().SetState(NetMatchMakerBase::kStarting);
}

void NetStartTask::Step(float seconds) {
  (void)seconds;
  NetMatchMakerBase& owner = Owner();
  NetSession* session = owner.GetSession();
  switch (GetStep()) {
    case 0:
      // A failed send is only logged; the host still starts its own session.
      if (!owner.GetLobby().SendStart()) NetMatchMakerBase::Log().Warning("start: the start message could not be sent");
      SetStep(1);
      return;
    case 1:
      if (session != nullptr) session->SetStarted();
      owner.SetState(NetMatchMakerBase::kStartSent);
      SetStep(2);
      return;
    case 2:
      if (session != nullptr && session->IsBusy()) return;
      SetStep(3);
      return;
    case 3:
      owner.SetState(NetMatchMakerBase::kInGame);
      SetRunning(false);
      Reset();
      return;
    default:
      return;
  }
}

}  // namespace NET
