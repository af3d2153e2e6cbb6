/*
 * Closes a session in numbered steps spread over updates, so that waiting for a pending create,
 * the session or the transport does not block the caller. Begin() picks the first step from the
 * state the match-maker was in, and Step() then goes through 4, 6, 7, 5 and 8, with 1 and 2
 * leading straight to 6. One stopwatch covers the whole leave, not each wait.
 */
#include "net/matchmaker/NetLeaveTask.h"

#include "net/matchmaker/NetCreateTask.h"
#include "net/matchmaker/NetMatchMakerBase.h"
#include "net/mesh/Peer.h"
#include "net/session/NetSession.h"
#include "net/transport/UGNetworkManager.h"

namespace NET {

void NetLeaveTask::Begin() {
  using MM = NetMatchMakerBase;
  // Taken from the arguments because SetState(kLeaving) below replaces the owner's state.
  m_stateAtLeave = Arguments().stateAtLeave;
  const NetSessionOperation* create = Owner().GetTask(MM::kCreateTask);
  const NetSessionOperation* quick = Owner().GetTask(MM::kQuickJoinTask);
  switch (m_stateAtLeave) {
    case MM::kIdle:
    case MM::kError:
      SetStep(8);
      break;
    case MM::kCreating:
      SetStep(create != nullptr && create->IsRunning() ? 1 : 4);
      break;
    case MM::kQuickJoinCreating:
      SetStep(quick != nullptr && quick->IsRunning() ? 2 : 4);
      break;
    default:
      SetStep(4);
      break;
  }
  m_watch.Start();
  Owner().SetState(MM::kLeaving);
}

void NetLeaveTask::Step(float seconds) {
  NetMatchMakerBase& owner = Owner();
  NetSession* session = owner.GetSession();
  Peer* peer = owner.GetPeer();
  const bool late = StopwatchRanOut(m_watch, kLimitMicroseconds);
  switch (GetStep()) {
    case 1:
    case 2: {
      NetSessionOperation* create = owner.GetTask(NetMatchMakerBase::kCreateTask);
      // The owner runs only the leave task while in kLeaving, so a create still running has to be
      // stepped, or failed, from here.
      if (create != nullptr && create->IsRunning() && !late) {
        if (create->GetStep() == kStepFailed) {
          create->Fail();
        } else if (create->GetStep() != kStepIdle) {
          create->Step(seconds);
        }
        if (create->IsRunning()) return;
      }
      SetStep(6);
      return;
    }
    case 4:
      if (peer != nullptr) peer->DisconnectAll(false);
      SetStep(6);
      return;
    case 6:
      if (session != nullptr) session->RemoveRow();
      owner.ClearGameMode();
      SetStep(7);
      return;
    case 7:
      if (session != nullptr && session->IsBusy() && !late) return;
      if (peer != nullptr) peer->Stop(1000);
      // Stored before falling through, so that later calls wait in 5 and Stop(1000) is not
      // repeated.
      SetStep(5);
      [[fallthrough]];
    case 5: {
      const UGNetworkManager* transport = peer != nullptr ? peer->GetTransport() : nullptr;
      if (transport != nullptr && transport->State() != UGNetworkManager::kInitialised && !late) return;
      if (late) NetMatchMakerBase::Log().Warning("leave: the session or the transport did not stop in time; cleaned up");
      SetStep(8);
      return;
    }
    case 8: {
      // Read before CleanUp(), which sets kIdle itself without telling the callback.
      const int32_t state = owner.GetState();
      owner.CleanUp();
      if (state == NetMatchMakerBase::kIdle || state == NetMatchMakerBase::kLeaving ||
          state == NetMatchMakerBase::kError) {
        owner.SetState(NetMatchMakerBase::kIdle);
      }
      SetRunning(false);
      Reset();
      return;
    }
    default:
      return;
  }
}

}  // namespace NET
