/*
 * Creates a session as a sequence of steps: 2 starts the peer and requests the session, 3 waits
 * until it is ready, 4 adds the local member and 5 opens the lobby and stops the task. In an
 * embedded run the session reset and the voice start are left out as well.
 */
#include "net/matchmaker/NetCreateTask.h"

#include "net/matchmaker/NetMatchMakerBase.h"
#include "net/session/CRN_NetSessionCreateFormat.h"
#include "net/session/NetSession.h"

namespace NET {

// Both sides are cut to whole seconds. Against a limit of 20000000, an elapsed 19999999 counts as
// 19 and has not run out, while 20000000 has.
bool StopwatchRanOut(const Stopwatch& watch, uint64_t limitMicroseconds) {
  return watch.ElapsedMicroseconds() / 1000000 >= limitMicroseconds / 1000000;
}

void NetCreateTask::Begin() {
  m_format = Arguments().createFormat;
  SetStep(2);
  if (!m_embedded) Owner().SetState(NetMatchMakerBase::kCreating);
}

void NetCreateTask::Step(float seconds) {
  (void)seconds;
  NetMatchMakerBase& owner = Owner();
  NetSession* session = owner.GetSession();
  switch (GetStep()) {
    case 2: {
      if (m_format == nullptr || session == nullptr) {
        NetMatchMakerBase::Log().Error("create failed: %s", m_format == nullptr ? "no create format" : "no session");
        return SetFailed(NetMatchMakerBase::kErrorCreate, 13);
      }
      if (!m_embedded) {
        session->Reset();
        owner.StartVoice();
      }
      if (owner.StartPeer() != 0) return SetFailed(NetMatchMakerBase::kErrorCreate, 13);
      owner.SetGameMode(m_format->m_gameMode);
      if (owner.GetPeer() != nullptr) owner.GetPeer()->SetIsHost(true);
      owner.GetLobby().SetSlotTotals(m_format->m_totalPublic, m_format->m_totalPrivate);
      session->Create(*m_format);
      m_watch.Start();
      SetStep(3);
      return;
    }
    case 3:
      // The limit is tested before readiness, so a session first seen ready after 20 s still
      // fails.
      if (StopwatchRanOut(m_watch, kLimitMicroseconds)) {
        NetMatchMakerBase::Log().Error("create failed: the service did not confirm the session within 20 s");
        return SetFailed(NetMatchMakerBase::kErrorCreate, 4);
      }
      if (session == nullptr || !session->IsReady()) return;
      SetStep(4);
      [[fallthrough]];
    case 4: {
      CRN_NetClient& local = owner.GetLobby().Members().Local();
      // The slot flags are settled before the member is added and counted, since both calls work
      // on this same record.
      local.SetPrivateSlot(m_format->m_hostPrivateSlot != 0);
      local.SetPrivateSlotRequest(false);
      local.SetInGame(false);
      owner.GetLobby().AddLocalMember();
      session->CountPlayer(local);
      SetStep(5);
      return;
    }
    case 5:
      // An embedded run does not enter kCreating through Begin, and in any other state neither the
      // state nor the joinable flag is touched.
      if (owner.GetState() == NetMatchMakerBase::kCreating) {
        owner.SetState(NetMatchMakerBase::kLobby);
        owner.SetJoinable(true);
      }
      SetRunning(false);
      // An embedded task stops without resetting itself, so its format stays set.
      if (!m_embedded) Reset();
      return;
    default:
      return;
  }
}

void NetCreateTask::Reset() {
  m_format = nullptr;
  NetSessionOperation::Reset();
}

void NetCreateTask::Fail() {
  if (m_embedded) {
    SetRunning(false);
    return;
  }
  NetSessionOperation::Fail();
}

}  // namespace NET
