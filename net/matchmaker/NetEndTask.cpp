/*
 * Walks the end of a match one step per call: normally 4, 5, 8, with the session's started mark
 * cleared at 4, while a local player still in game begins at 8 and so skips that.
 */
#include "net/matchmaker/NetEndTask.h"

#include "net/matchmaker/NetMatchMakerBase.h"
#include "net/session/NetSession.h"

namespace NET {

void NetEndTask::Begin() {
  SetStep(Owner().GetLobby().Members().Local().IsInGame() ? 8 : 4);
  Owner().SetState(NetMatchMakerBase::kEnding);
}

void NetEndTask::Step(float seconds) {
  (void)seconds;
  NetMatchMakerBase& owner = Owner();
  switch (GetStep()) {
    case 4:
      if (owner.GetSession() != nullptr) owner.GetSession()->ClearStarted();
      SetStep(5);
      return;
    case 5:
      SetStep(8);
      return;
    case 8:
      owner.SetState(NetMatchMakerBase::kEnded);
      SetRunning(false);
      Reset();
      return;
    default:
      return;
  }
}

}  // namespace NET
