/*
 * Joins a session in steps that Step advances and two incoming events push on. Steps 2 to 4 start
 * the peer, wait for the path to the host and send the join request. OnJoinAccepted moves step 5
 * to 8, from where the local member is added and its in-game flag sent. Step 11 then waits for
 * what OnLobbyData stores, and step 14 passes it to the owner and enters the lobby.
 */
#include "net/matchmaker/NetJoinTask.h"

#include <algorithm>

#include "net/matchmaker/NetCreateTask.h"
#include "net/matchmaker/NetMatchMakerBase.h"
#include "net/session/INetHost.h"
#include "net/session/NetSession.h"

namespace NET {
namespace {

// Failures the quick join takes as one host lost, not as the end of the quick join.
bool IsSoftDetail(int32_t detail) {
  switch (detail) {
    case 3: case 4: case 6: case 7: case 8: case 9: case 10: case 15: case 19: return true;
    default: return false;
  }
}

}  // namespace

// The buffer is sized to the same kStreamBytes at which OnLobbyData cuts its input.
NetJoinTask::NetJoinTask(NetMatchMakerBase& owner)
    : NetSessionOperation(owner, "JoinTask"), m_lobbyData(BitStream::BitStreamSized(NetMatchMakerBase::kStreamBytes)) {}

void NetJoinTask::Begin() {
  // An embedded run keeps the host, invite flag and invite record already set in the task, and
  // reads none of them from the arguments.
  if (!m_embedded) {
    m_host = Arguments().host;
    m_byInvite = Arguments().byInvite;
    std::copy(std::begin(Arguments().inviteRecord), std::end(Arguments().inviteRecord), m_invite);
  }
  m_haveLobbyData = false;
  m_lobbyData.Reset();
  SetStep(2);
  if (!m_embedded) Owner().SetState(NetMatchMakerBase::kJoining);
}

void NetJoinTask::Step(float seconds) {
  (void)seconds;
  NetMatchMakerBase& owner = Owner();
  NetSession* session = owner.GetSession();
  switch (GetStep()) {
    case 2:
      if (session == nullptr || (m_host == nullptr && !m_byInvite)) {
        NetMatchMakerBase::Log().Error("join failed: %s", session == nullptr ? "no session" : "no host to join");
        return SetFailed(NetMatchMakerBase::kErrorCreate, 13);
      }
      if (!m_embedded) {
        session->Reset();
        owner.StartVoice();
      }
      if (owner.StartPeer() != 0) return SetFailed(NetMatchMakerBase::kErrorCreate, 13);
      if (m_host != nullptr) {
        owner.SetGameMode(m_host->GetGameMode());
        session->Join(*m_host);
      } else {
        session->JoinByInvite(m_invite);
      }
      m_watch.Start();
      SetStep(3);
      return;
    case 3:
      // The status is looked at before the clock, so a refusal keeps its own detail and is not
      // reported as a timeout. Statuses 6 and 8 pass through as details and 1 becomes 15; all
      // three are soft for an embedded join.
      switch (session->GetStatus()) {
        case 6: return SetFailed(NetMatchMakerBase::kErrorJoin, 6);
        case 8: return SetFailed(NetMatchMakerBase::kErrorJoin, 8);
        case 1: return SetFailed(NetMatchMakerBase::kErrorJoin, 15);
        default: break;
      }
      if (StopwatchRanOut(m_watch, kLimitMicroseconds)) {
        NetMatchMakerBase::Log().Error("join failed: no NAT path to the host within 20 s");
        return SetFailed(NetMatchMakerBase::kErrorConnection, 4);
      }
      if (!session->IsReady()) return;
      SetStep(4);
      [[fallthrough]];
    case 4: {
      // The host's address is read only once the session is ready.
      m_hostAddress = session->GetHostAddress();
      BitStream request;
      owner.GetLobby().WriteJoinRequest(request, !m_publicJoin);
      if (owner.GetPeer() == nullptr || owner.GetPeer()->Connect(m_hostAddress, &request) == 0) {
        NetMatchMakerBase::Log().Error("join failed: the join request could not be sent");
        return SetFailed(NetMatchMakerBase::kErrorJoin, 4);
      }
      // The watch starts afresh, and this one limit covers both the accept and the lobby data.
      // With up to 20 s already spent in step 3, a join can take about 40 s before it fails.
      m_watch.Start();
      SetStep(5);
      return;
    }
    case 5:
    case 11:
      // Data already here wins over the clock, so a join whose data came in time does not fail
      // because Step ran late.
      if (GetStep() == 11 && m_haveLobbyData) {
        SetStep(14);
        return;
      }
      if (StopwatchRanOut(m_watch, kLimitMicroseconds)) {
        NetMatchMakerBase::Log().Error("join failed: the host did not answer within 20 s (step %u)", GetStep());
        return SetFailed(NetMatchMakerBase::kErrorJoin, 4);
      }
      return;
    case 8: {
      CRN_NetClient& local = owner.GetLobby().Members().Local();
      owner.GetLobby().AddLocalMember();
      session->CountPlayer(local);
      SetStep(9);
      return;
    }
    case 9:
      SetStep(10);
      return;
    case 10:
      owner.GetLobby().SendInGameFlag(owner.GetLobby().Members().Local().IsInGame());
      SetStep(11);
      return;
    case 14: {
      BitStream& out = owner.GetLobbyDataStream();
      out.Reset();
      const uint32_t count = m_lobbyData.GetByteLength();
      // Empty lobby data is valid and leaves the owner's stream empty. The copy is made before the
      // state changes, so the data is in place once the lobby state is entered.
      if (count > 0) out.WriteBytes(m_lobbyData.GetData(), count);
      owner.GetLobby().SendJoined();
      m_lobbyData.Reset();
      owner.SetState(owner.GetLobby().Members().Local().IsInGame() ? NetMatchMakerBase::kLobbyInGame
                                                                  : NetMatchMakerBase::kLobby);
      SetStep(kStepIdle);
      SetRunning(false);
      Reset();
      return;
    }
    default:
      return;
  }
}

void NetJoinTask::OnJoinAccepted() {
  // An accept in any other step is ignored, so a repeated one cannot add and count the local
  // member twice.
  if (GetStep() == 5) SetStep(8);
}

void NetJoinTask::OnLobbyData(const uint8_t* bytes, uint32_t count) {
  if (GetStep() < 5 || GetStep() > 11) {
    NetMatchMakerBase::Log().Info("lobby data of %u bytes dropped: the join is not waiting for it (step %u)", count,
                                  GetStep());
    return;
  }
  // Later data replaces what came before; nothing is appended.
  m_lobbyData.Reset();
  if (count > NetMatchMakerBase::kStreamBytes) {
    NetMatchMakerBase::Log().Warning("lobby data of %u bytes cut to %u", count, NetMatchMakerBase::kStreamBytes);
    count = NetMatchMakerBase::kStreamBytes;
  }
  if (bytes != nullptr && count > 0) m_lobbyData.WriteBytes(bytes, count);
  // Data that overtakes the accept waits until the local member is added and announced.
  m_haveLobbyData = true;
  // In steps 5 to 10 the flag alone is set. Data arriving at step 9, for example, lets the join go
  // through 10 to 11, which finds the flag and moves to 14.
  if (GetStep() == 11) SetStep(14);
}

void NetJoinTask::Reset() {
  // Embedded, the host outlives the reset, although the invite flag does not.
  if (!m_embedded) m_host = nullptr;
  m_byInvite = false;
  m_hostAddress = UGNetAddress();
  m_lobbyData.Reset();
  m_haveLobbyData = false;
  NetSessionOperation::Reset();
}

void NetJoinTask::Abort() {
  const uint32_t step = GetStep();
  // Up to step 4 no join request has gone out, so there is no connection to close. The step is
  // tested before Reset runs.
  if (step > 4 && step != 14 && step < kStepIdle && Owner().GetPeer() != nullptr) Owner().GetPeer()->DisconnectAll(true);
  SetRunning(false);
  Reset();
}

void NetJoinTask::Fail() {
  // A soft failure costs an embedded join only this host: connections are closed but the peer is
  // not stopped. Detail 15 from a refused join is soft; detail 13 from step 2 is not, so it stops
  // the peer and goes on to the base class.
  if (m_embedded && IsSoftDetail(GetErrorDetail())) {
    SetRunning(false);
    m_host = nullptr;
    m_byInvite = false;
    if (Owner().GetPeer() != nullptr) Owner().GetPeer()->DisconnectAll(true);
    return;
  }
  if (Owner().GetPeer() != nullptr) Owner().GetPeer()->Stop(0);
  NetSessionOperation::Fail();
}

}  // namespace NET
