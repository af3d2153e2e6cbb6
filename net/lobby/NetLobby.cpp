/*
 * Runs a machine's side of a lobby, as host or as joiner, and turns peer events into member list
 * changes, slot counts and calls to the match-maker. On the host, OnJoinRequest decides on a
 * joiner and lists it as pending; the joiner's messages 2, 4 and 10 then drive the three relay
 * steps, and message 4 makes it active. On the joiner, ReadJoinReply adds the host as first remote
 * member, and message 5 brings the others. Outgoing lobby messages share the one buffer m_message,
 * so a message must be sent before the next is built. Attach has to come first: without the
 * match-maker's access the lobby counts as idle and not hosting.
 */
#include "net/lobby/NetLobby.h"

#include <algorithm>

#include "kiv/core/LogContext.h"
#include "net/lobby/LobbyMessages.h"
#include "net/mesh/JoinPayload.h"
#include "net/lobby/ILobbyMatchMakerAccess.h"
#include "net/mesh/Peer.h"
#include "net/session/NetSession.h"
#include "net/transport/UGNetworkManager.h"
#include "net/voice/CNetVoiceBase.h"

namespace NET {
namespace {

// The cast makes the argument match %016llx on platforms where uint64_t is unsigned long.
unsigned long long Id(uint64_t node) { return static_cast<unsigned long long>(node); }

}  // namespace

NetLobby::NetLobby() : m_message(BitStream::BitStreamSized(kMessageBytes)) {}

void NetLobby::Attach(Peer* peer, NetSession* session, CNetVoiceBase* voice, ILobbyMatchMakerAccess* access) {
  m_peer = peer;
  m_session = session;
  m_voice = voice;
  m_access = access;
}

void NetLobby::SetLocalIdentity(uint64_t node, uint64_t playerId, const char16_t* name) {
  CRN_NetClient& local = m_members.Local();
  local.SetNodeId(node);
  local.SetPlayerCounts(1, 0);
  local.Player().SetPlayerId(playerId);
  local.Player().SetSlotNumber(0);
  local.Player().SetName(name != nullptr ? name : u"");
  local.SetResolvedAddress(UGNetAddress());
}

void NetLobby::SetSlotTotals(int32_t totalPublic, int32_t totalPrivate) {
  m_slots.active = true;
  m_slots.totalPublic = totalPublic;
  m_slots.totalPrivate = totalPrivate;
}

// Reads as idle without an access object. Code that has seen any other state, or Hosting() true,
// may therefore use m_access without a null test, as DecideJoin and OnJoinResult do.
int32_t NetLobby::State() const { return m_access != nullptr ? m_access->GetState() : kStateIdle; }

bool NetLobby::Hosting() const { return m_access != nullptr && m_access->IsHosting(); }

// The attached pointers stay. The host pointer must go together with the member list, because it
// points at one of the list's records.
void NetLobby::Reset() {
  m_members.Reset();
  m_hostMember = nullptr;
  m_joinCounter = 0;
  m_slots = SlotBook();
  m_sentTo.clear();
  m_received.clear();
}

// The order is fixed by OnJoinRequest, which reads the 16 bytes first and then the member from the
// same stream. Without access the session id goes out as 0.
bool NetLobby::WriteJoinRequest(BitStream& stream, bool quickJoin) const {
  JoinRequestData request;
  request.m_privateSlotRequest = m_members.Local().RequestsPrivateSlot();
  request.m_quickJoin = quickJoin;
  request.m_sessionId = m_access != nullptr ? m_access->GetSessionId() : 0;
  return request.Write(stream) && m_members.Local().Write(stream);
}

// The tests run in order and the first that fails gives the code, so a banned joiner with the
// wrong session id is told about the session. Nothing is changed here; OnJoinRequest does the
// adding.
uint32_t NetLobby::DecideJoin(uint64_t node, const JoinRequestData& request, const CNetClientBase& joiner) const {
  const int32_t state = State();
  // Only states 6 to 15 take joins. Hosting() also proves m_access non-null for the lines below.
  if (state < kStateLobby || state > kStateEnded || !Hosting()) return kJoinReplyNotInSession;
  if (!m_access->IsJoinable()) return kJoinReplyNotJoinable;
  // From state 7 on a game is involved, so a session must be attached, must allow joining in
  // progress and must have a mode other than 0.
  if (state >= kStateLobbyInGame &&
      (m_session == nullptr || !m_session->AllowsJoinInProgress() || m_session->GetSessionMode() == 0)) {
    return kJoinReplyNotJoinable;
  }
  // Find also covers pending members, so a node whose first join is still under way cannot be
  // added twice.
  if (m_members.Find(node) != nullptr || node == m_members.Local().GetNodeId()) return kJoinReplyNotInSession;
  const uint64_t sessionId = m_access->GetSessionId();
  // A host session id of 0 switches this comparison off.
  if (sessionId != 0 && request.m_sessionId != sessionId) return kJoinReplyWrongSession;
  const CNetPlayerBase* first = joiner.GetFirstPlayer();
  if (first != nullptr && m_access->IsBanned(first->GetPlayerId())) return kJoinReplyBanned;
  if (request.m_quickJoin && state > kStateLobby) return kJoinReplyGameRunning;
  // A joiner that asks for a private slot may also use the free private ones. With 6 of 6 public
  // and 1 of 2 private slots filled, it passes (6 >= 6 + 1 is false), while a joiner without the
  // request is refused (6 >= 6).
  const int32_t freePrivate = std::max(0, m_slots.totalPrivate - m_slots.filledPrivate);
  // At or past the limit: a lobby is never filled beyond its slots.
  if (m_slots.filledPublic >= m_slots.totalPublic + (request.m_privateSlotRequest ? freePrivate : 0)) {
    return kJoinReplyFull;
  }
  return kJoinReplyAccepted;
}

// Runs on the host before the connection stands. The return value accepts or refuses it, and a
// refusal still writes its code into the reply so that the joiner can tell why. An accepted joiner
// is only pending afterwards: it becomes active with its message 4, or is taken out again by
// OnJoinResult if the connection fails.
bool NetLobby::OnJoinRequest(uint64_t node, EConnectionResult result, const BitStream* request, BitStream* reply) {
  if (!Hosting() || result != kConnectionAccepted) return false;
  JoinReplyData answer;
  JoinRequestData data;
  CRN_NetClient* joiner = nullptr;
  // The chain stops at the first failure, and its order matters: the request data precede the
  // member in the stream, and a free record is needed to read the member into. The node test ties
  // the member's claimed id to the node that is really connecting.
  if (request == nullptr || !data.Read(*request)) {
    LobbyLog().Warning("join from %016llx refused: its request is short", Id(node));
    answer.m_result = kJoinReplyNotInSession;
  } else if ((joiner = m_members.TakeFree()) == nullptr) {
    LobbyLog().Warning("join from %016llx refused: no member record is free", Id(node));
    answer.m_result = kJoinReplyFull;
  } else if (!joiner->Read(*request)) {
    LobbyLog().Warning("join from %016llx refused: its member does not read", Id(node));
    answer.m_result = kJoinReplyNotInSession;
  } else if (joiner->GetNodeId() != node) {
    LobbyLog().Warning("join from %016llx refused: its member claims node %016llx", Id(node), Id(joiner->GetNodeId()));
    answer.m_result = kJoinReplyNotInSession;
  } else {
    answer.m_result = DecideJoin(node, data, *joiner);
    if (answer.m_result != kJoinReplyAccepted) {
      LobbyLog().Info("join from %016llx refused with code %u", Id(node), answer.m_result);
    }
  }
  if (answer.m_result != kJoinReplyAccepted) {
    // The record may be half read, so it is cleared before it goes unused.
    if (joiner != nullptr) joiner->Reset();
    if (reply != nullptr) answer.Write(*reply);
    return false;
  }
  const int32_t state = State();
  // True from state 9 on; a joiner accepted in state 7 or 8 starts out as not in game.
  joiner->SetInGame(state > kStateSet8);
  // A private slot is used only once the public ones are full. With 5 of 6 public slots filled, a
  // joiner that asked for a private slot still takes the sixth public one. The flag must be set
  // before AddMember, whose CountSlot picks the counter by it.
  joiner->SetPrivateSlot(data.m_privateSlotRequest && m_slots.filledPublic >= m_slots.totalPublic);
  // Raised before the add so the record already carries its number, and lowered again if the add
  // fails, so a refused joiner uses up no number.
  ++m_joinCounter;
  if (joiner->Player().HasDetails()) joiner->Player().SetJoinNumber(m_joinCounter);
  if (!AddMember(joiner, false)) {
    --m_joinCounter;
    LobbyLog().Warning("join from %016llx refused: the lobby is full", Id(node));
    // Starts from a fresh answer so that only the refusal code differs from the defaults.
    answer = JoinReplyData();
    answer.m_result = kJoinReplyFull;
    if (reply != nullptr) answer.Write(*reply);
    return false;
  }
  answer.m_totalPrivate = m_session != nullptr ? m_session->GetTotalPrivate() : m_slots.totalPrivate;
  answer.m_totalPublic = m_session != nullptr ? m_session->GetTotalPublic() : m_slots.totalPublic;
  answer.m_joinNumber = joiner->Player().GetJoinNumber();
  answer.m_memberIndex = joiner->GetMemberIndex();
  answer.m_gameInProgress = joiner->IsInGame();
  answer.m_privateSlot = joiner->UsesPrivateSlot();
  // The host's own member follows the 40 bytes, which is where ReadJoinReply expects it.
  if (reply != nullptr) {
    answer.Write(*reply);
    m_members.Local().Write(*reply);
  }
  LobbyLog().Info("join from %016llx accepted as number %d", Id(node), m_joinCounter);
  return true;
}

// The meaning of m_value depends on the kind: the connection result for a join event, the channel
// for a message. Only messages need a payload; OnJoinResult copes with a null one.
void NetLobby::HandleEvent(const PeerEvent& event) {
  const BitStream* payload = event.m_payload.Get();
  switch (event.m_kind) {
    case kPeerEventJoinResult:
      OnJoinResult(event.m_node, event.m_value, payload);
      break;
    case kPeerEventDisconnected:
      OnMemberLost(event.m_node);
      break;
    case kPeerEventMessageReceived:
      if (payload != nullptr) OnMessage(event.m_node, event.m_value, *payload);
      break;
    default:
      break;
  }
}

void NetLobby::OnJoinResult(uint64_t node, uint32_t result, const BitStream* data) {
  if (Hosting()) {
    // An accepted joiner was added in OnJoinRequest, before this result was known. Any result but
    // accepted therefore undoes that, which also frees its slot and tells the other members. A
    // node refused earlier is not in the list and ends here.
    CNetClientBase* member = m_members.Find(node);
    if (member == nullptr) return;
    if (result == kConnectionAccepted) {
      if (m_peer != nullptr && member->GetFirstPlayer() != nullptr) {
        m_peer->SetNodeName(node, member->GetFirstPlayer()->GetName());
      }
    } else {
      RemoveMember(member);
    }
    return;
  }
  const int32_t state = State();
  // A result that arrives after the join was given up or finished is dropped.
  if (state != kStateJoining && state != kStateQuickJoining) return;
  // The host's answer is there both on acceptance and on a refusal by the owner, but is trusted to
  // exist only if 40 * 8 = 320 bits remain. Otherwise the error detail comes from the peer result
  // alone.
  if (data != nullptr && data->GetRemainingBits() >= JoinReplyData::kBytes * 8 &&
      (result == kConnectionAccepted || result == kJoinRefusedByOwner)) {
    ReadJoinReply(node, *data);
    return;
  }
  LobbyLog().Info("join of %016llx failed: peer result %u", Id(node), result);
  m_access->JoinFailed(kJoinFailedCode, JoinDetailForPeerResult(result));
}

void NetLobby::ReadJoinReply(uint64_t node, const BitStream& data) {
  JoinReplyData reply;
  reply.Read(data);
  if (reply.m_result != kJoinReplyAccepted) {
    LobbyLog().Info("join of %016llx refused by the host with code %u", Id(node), reply.m_result);
    m_access->JoinFailed(kJoinFailedCode, JoinDetailForReply(reply.m_result));
    return;
  }
  CRN_NetClient* host = m_members.TakeFree();
  // The host's member must name the node that was joined; later messages are accepted as the
  // host's by that id.
  if (host == nullptr || !host->Read(data) || host->GetNodeId() != node) {
    LobbyLog().Warning("join of %016llx failed: the host's member %s", Id(node),
                  host == nullptr ? "finds no free record" : "does not read or names another node");
    if (host != nullptr) host->Reset();
    m_access->JoinFailed(kJoinFailedCode, 15);
    return;
  }
  m_slots.active = true;
  m_slots.totalPublic = reply.m_totalPublic;
  m_slots.totalPrivate = reply.m_totalPrivate;
  // The answer carries totals but no filled counts. They restart at 0 and grow as members are
  // added: the host below, the others with message 5.
  m_slots.filledPublic = m_slots.filledPrivate = 0;
  m_access->JoinAccepted();
  CRN_NetClient& local = m_members.Local();
  local.SetPrivateSlot(reply.m_privateSlot);
  local.SetInGame(reply.m_gameInProgress);
  local.SetMemberIndex(reply.m_memberIndex);
  local.Player().SetJoinNumber(reply.m_joinNumber);
  AddMember(host, true);
}

void NetLobby::OnMemberLost(uint64_t node) {
  const int32_t state = State();
  // While leaving or after a failure, lost connections are expected and must not be reported as a
  // new error.
  if (state == kStateLeaving || state == kStateFailed) return;
  if (Hosting()) {
    CNetClientBase* member = m_members.Find(node);
    if (node == 0 || member == nullptr) {
      LobbyLog().Info("lost node %016llx is no remote member", Id(node));
      return;
    }
    RemoveMember(member);
    return;
  }
  if (m_access == nullptr) return;
  // On a joiner only the loss of the host ends the session. Other members go when the host sends
  // message 6.
  if (m_hostMember != nullptr && m_hostMember->GetNodeId() != node) return;
  CNetClientBase* member = m_members.Find(node);
  if (member == nullptr) {
    // The host was lost before its answer was read, so there is no member for it yet; the join
    // still has to end with an error.
    if ((state == kStateJoining || state == kStateQuickJoining) && m_hostMember == nullptr) {
      m_access->SetState(kStateLobby);
      m_access->KickedOrFailed(kMemberLostCode, 13);
    }
    return;
  }
  // The state is brought to a settled one before the loss is reported: 3, 4, 9 and 10 become 6, 11
  // and 12 become 13, while 6, 7 and 13 stay. In 14 and 15 the loss counts only with a session
  // whose mode is not 0. Other states, such as 8, report nothing.
  switch (state) {
    case kStateJoining:
    case kStateQuickJoining:
    case kStateReset:
    case kStateReady:
      m_access->SetState(kStateLobby);
      break;
    case kStateStarting:
    case kStateStartSent:
      m_access->SetState(kStateInGame);
      break;
    case kStateLobby:
    case kStateLobbyInGame:
    case kStateInGame:
      break;
    case kStateEnding:
    case kStateEnded:
      if (m_session == nullptr || m_session->GetSessionMode() == 0) return;
      break;
    default:
      return;
  }
  LobbyLog().Info("the host %016llx was lost in state %d", Id(node), state);
  m_access->KickedOrFailed(kMemberLostCode, 13);
}

// Sorts a message by channel and id and checks the sender's right to send it before a handler sees
// it. The handlers rely on this: they get at least the id byte and a sender that is a known
// member.
void NetLobby::OnMessage(uint64_t sender, uint32_t channel, const BitStream& payload) {
  // The handlers work on plain bytes, so the read position must lie on a byte boundary before the
  // pointer is taken.
  if ((payload.GetPosition() & 7) != 0) payload.AlignReadPosition();
  const uint8_t* bytes = payload.GetData() + payload.GetPosition() / 8;
  // Rounded up so that a last partial byte counts: 12 remaining bits give 2 bytes.
  const uint32_t count = (payload.GetRemainingBits() + 7) / 8;
  CNetClientBase* active = m_members.FindActive(sender);
  if (channel == 0) {
    if (active != nullptr && m_voice != nullptr) m_voice->OnVoicePayload(*active, bytes, count);
    return;
  }
  if (count == 0 || bytes == nullptr) {
    LobbyLog().Warning("empty message from %016llx refused", Id(sender));
    return;
  }
  const uint8_t id = bytes[0];
  // These come from joiners that may still be pending, so the sender is looked up with Find;
  // FindActive would turn away messages 2 and 4 of a normal join.
  if (id == kMatchInGameFlag || id == kMatchJoined || id == kMatchLobbyLoaded) {
    CNetClientBase* member = m_members.Find(sender);
    if (!Hosting() || member == nullptr || member->IsLocal()) {
      LobbyLog().Warning("message %u from %016llx refused: %s", id, Id(sender),
                    Hosting() ? "no member of the lobby" : "only the host takes it");
      return;
    }
    OnHostMessage(*member, bytes, count);
    return;
  }
  if (id == kMatchLobbyData || id == kMatchMember) {
    if (Hosting() || m_hostMember == nullptr || m_hostMember->GetNodeId() != sender) {
      LobbyLog().Warning("message %u from %016llx refused: not from the host member", id, Id(sender));
      return;
    }
    if (id == kMatchLobbyData) {
      // The access object gets the data without the id byte, while OnMemberMessage takes the whole
      // message and skips the byte itself.
      if (m_access != nullptr) m_access->LobbyDataReceived(bytes + 1, count - 1);
    } else {
      OnMemberMessage(bytes, count);
    }
    return;
  }
  // From here on a pending member is refused too.
  if (active == nullptr || active->IsLocal()) {
    LobbyLog().Warning("message %u from %016llx refused: no active member", id, Id(sender));
    return;
  }
  CNetPlayerBase* player = active->GetFirstPlayer();
  if (id >= kMatchFirstListener) {
    if (m_access != nullptr && player != nullptr) m_access->OnListenerMessage(id, bytes + 1, count - 1, *player);
    return;
  }
  OnMatchMessage(*active, bytes, count);
}

void NetLobby::OnHostMessage(CNetClientBase& sender, const uint8_t* bytes, uint32_t count) {
  CNetPlayerBase* player = sender.GetFirstPlayer();
  switch (bytes[0]) {
    case kMatchInGameFlag: {
      if (count < 2) {
        LobbyLog().Warning("message 2 from %016llx refused: short", Id(sender.GetNodeId()));
        return;
      }
      sender.SetInGame(bytes[1] != 0);
      // The relay comes first because it builds its own messages in m_message. Run after the Reset
      // below, it would overwrite the lobby data being written.
      RelayOnInGameFlag(sender);
      m_message.Reset();
      m_message.WriteUInt8(kMatchLobbyData);
      if (m_access != nullptr && player != nullptr) m_access->OnLobbyDataRequested(*player, m_message);
      m_message.AlignWritePosition();
      SendToMember(sender, m_message);
      return;
    }
    case kMatchJoined: {
      // Message 4 works once per join: after Promote the member is no longer pending, so a repeat
      // cannot add it to the session twice.
      if (!m_members.IsPending(&sender)) {
        LobbyLog().Warning("message 4 from %016llx refused: the member is active already", Id(sender.GetNodeId()));
        return;
      }
      // The game the joiner was accepted into has gone back to the lobby meanwhile. Its flag is
      // corrected at both ends before it becomes active.
      if (sender.IsInGame() && State() == kStateLobby) {
        SendInGameState(sender, false);
        sender.SetInGame(false);
      }
      RelayOnJoined(sender);
      // On the host the session and the match-maker learn of a member only here; on a joiner
      // AddMember does the same at once.
      m_members.Promote(&sender);
      if (m_session != nullptr) m_session->AddMember(&sender);
      if (m_access != nullptr && player != nullptr) m_access->OnMemberAdded(*player);
      return;
    }
    // OnMessage passes only ids 2, 4 and 10, so the default case is 10.
    default:  // kMatchLobbyLoaded
      RelayOnLoaded(sender);
      if (m_access != nullptr && player != nullptr) {
        m_access->OnMemberReady(*player);
        m_access->OnMemberReadyFinal(*player);
      }
      return;
  }
}

// Clock and voice messages are taken from any active remote member; the six ids that fall out of
// the first switch are taken only by a joiner and only from its host member.
void NetLobby::OnMatchMessage(CNetClientBase& sender, const uint8_t* bytes, uint32_t count) {
  const uint8_t id = bytes[0];
  switch (id) {
    case kMatchClockRequest:
    case kMatchClockReply:
      if (m_access != nullptr && sender.GetFirstPlayer() != nullptr) {
        m_access->OnClockMessage(*sender.GetFirstPlayer(), bytes, count);
      }
      return;
    case kMatchVoiceTalking:
    case kMatchVoiceMute:
      if (m_voice != nullptr) m_voice->OnMessage(sender, bytes, count);
      return;
    case kMatchMemberRemoved:
    case kMatchKick:
    case kMatchStart:
    case kMatchEnd:
    case kMatchPlatformStart:
    case kMatchInGameState:
      break;
    default:
      LobbyLog().Warning("message %u from %016llx refused: unknown", id, Id(sender.GetNodeId()));
      return;
  }
  if (Hosting() || &sender != m_hostMember) {
    LobbyLog().Warning("message %u from %016llx refused: only the host member sends it", id, Id(sender.GetNodeId()));
    return;
  }
  const int32_t state = State();
  switch (id) {
    case kMatchMemberRemoved: {
      uint64_t node = 0;
      CNetClientBase* member = nullptr;
      if (!ReadMessageNode(bytes, count, node)) {
        LobbyLog().Warning("message 6 refused: %u bytes, 16 needed", count);
      } else if ((member = m_members.Find(node)) == nullptr || member == m_hostMember || member->IsLocal()) {
        LobbyLog().Warning("message 6 refused: %016llx is no remote member", Id(node));
      } else {
        RemoveMember(member);
      }
      return;
    }
    case kMatchKick:
      OnKick(bytes, count);
      return;
    case kMatchStart:
      OnStart();
      return;
    case kMatchEnd:
      if (state == kStateInGame && m_access != nullptr) m_access->BeginEndTask();
      return;
    case kMatchPlatformStart:
      if (state == kStateJoining) m_members.Local().SetInGame(true);
      return;
    default:  // kMatchInGameState
      if (count < 2) {
        LobbyLog().Warning("message 25 refused: short");
        return;
      }
      OnInGameState(bytes[1] != 0);
      return;
  }
}

void NetLobby::OnMemberMessage(const uint8_t* bytes, uint32_t count) {
  // OnMessage has refused empty messages, so count - 1 cannot wrap.
  const BitStream stream = BitStream::BitStreamOnBuffer(bytes + 1, count - 1);
  CRN_NetClient* member = m_members.TakeFree();
  if (member == nullptr) {
    LobbyLog().Warning("message 5 refused: no member record is free");
    if (m_access != nullptr) m_access->ReportConnectionLost();
    return;
  }
  if (!member->Read(stream)) {
    LobbyLog().Warning("message 5 refused: its member does not read");
    member->Reset();
    return;
  }
  const uint64_t node = member->GetNodeId();
  // Repeats are normal, so they are dropped without a warning. If C is pending when J joins, C
  // gets J's record at once and again when C itself joins, because the first sending is not noted
  // in C's sent list.
  if (node == 0 || node == m_members.Local().GetNodeId() || m_members.Find(node) != nullptr) {
    member->Reset();  // known already
    return;
  }
  AddMember(member, false);
}

void NetLobby::OnKick(const uint8_t* bytes, uint32_t count) {
  uint64_t node = 0;
  // A short message leaves node at 0, which is what the log line then shows.
  if (count < kMatchKickBytes || !ReadMessageNode(bytes, count, node) || node != m_members.Local().GetNodeId()) {
    LobbyLog().Warning("kick refused: %u bytes, for %016llx", count, Id(node));
    return;
  }
  // The reason follows the id byte, 7 zero bytes and the 8-byte node, hence offset 16. It is
  // little-endian: bytes 3, 1, 0, 0 give 3 + 256 = 259.
  const uint32_t reason =
      uint32_t(bytes[16]) | uint32_t(bytes[17]) << 8 | uint32_t(bytes[18]) << 16 | uint32_t(bytes[19]) << 24;
  LobbyLog().Info("kicked by the host, reason %u", reason);
  if (m_access == nullptr) return;
  if (reason == 2) {
    m_access->OnError(kJoinFailedCode, 2);
    // In this state OnMemberLost ignores the disconnect that may follow.
    m_access->SetState(kStateFailed);
  } else {
    m_access->KickedOrFailed(kKickedCode, reason);
  }
}

// A member already in game ignores the message. Otherwise the session mode decides which states
// may start; a start in a wrong state is reported as a lost connection. Without a session, mode 1
// without join in progress applies, so only states 6 and 10 start.
void NetLobby::OnStart() {
  if (m_access == nullptr || m_members.Local().IsInGame()) return;
  const int32_t state = State();
  const int32_t mode = m_session != nullptr ? m_session->GetSessionMode() : 1;
  const bool joinInProgress = m_session != nullptr && m_session->AllowsJoinInProgress();
  if (mode == 1) {
    // Still joining a running game: the flag is enough here, and no start task begins.
    if (state == kStateJoining && joinInProgress) {
      m_members.Local().SetInGame(true);
      return;
    }
    if (!joinInProgress && state != kStateLobby && state != kStateReady) {
      m_access->ReportConnectionLost();
      return;
    }
  } else if (mode == 0 && state != kStateReady) {
    m_access->ReportConnectionLost();
    return;
  }
  m_access->BeginStartTask();
}

void NetLobby::OnInGameState(bool inGame) {
  CRN_NetClient& local = m_members.Local();
  const bool was = local.IsInGame();
  local.SetInGame(inGame);
  if (m_access == nullptr || was == inGame) return;
  const int32_t state = State();
  // A changed flag moves state 7 to 6 or state 6 to 7. Any other change in state 7 or above, such
  // as one in state 13, no longer fits the host and is reported as a lost connection. Below that,
  // for example while joining, only the flag changes.
  if (was && state == kStateLobbyInGame) {
    m_access->SetState(kStateLobby);
  } else if (!was && state == kStateLobby) {
    m_access->SetState(kStateLobbyInGame);
  } else if (state >= kStateLobbyInGame) {
    m_access->ReportConnectionLost();
  }
}

// The counter is picked by the member's private-slot flag, so that flag must be the same when the
// member is counted in and out.
void NetLobby::CountSlot(const CNetClientBase& member, int32_t delta) {
  int32_t& filled = member.UsesPrivateSlot() ? m_slots.filledPrivate : m_slots.filledPublic;
  filled = std::max(0, filled + delta);
}

void NetLobby::AddLocalMember() {
  CRN_NetClient& local = m_members.Local();
  // A second call must not count the local slot again.
  if (m_members.FindActive(local.GetNodeId()) == &local) return;
  CountSlot(local, 1);
  local.SetHostMember(Hosting());
  local.SetLocal(true);
  local.SetInUse(true);
  m_members.Promote(&local);
  if (Hosting() && m_hostMember == nullptr) {
    m_hostMember = &local;
    // The host takes the last index, while joiners get the index of their pool record. After a
    // Reset its join number is 0, and the first joiner gets 1.
    local.SetMemberIndex(NetMemberList::kCapacity - 1);
    local.Player().SetJoinNumber(m_joinCounter);
  }
  if (m_voice != nullptr) m_voice->AddLocalMember(&local);
}

// On the host the new member stays pending until its message 4. On a joiner it becomes active at
// once, since the host sends only members it has accepted.
bool NetLobby::AddMember(CNetClientBase* member, bool isHost) {
  const uint64_t node = member->GetNodeId();
  if (m_members.Find(node) != nullptr) return false;
  member->SetHostMember(isHost);
  member->SetLocal(false);
  member->SetLastKickTime(0);
  const bool hosting = Hosting();
  // Only the host numbers members; a joiner is told its own index in the host's answer.
  if (hosting) member->SetMemberIndex(m_members.PoolIndex(member));
  if (!m_members.AddPending(member)) {
    LobbyLog().Warning("member %016llx refused: the lobby is full", Id(node));
    if (m_members.PoolIndex(member) >= 0) member->Reset();
    return false;
  }
  if (m_peer != nullptr && member->GetFirstPlayer() != nullptr) {
    m_peer->SetNodeName(node, member->GetFirstPlayer()->GetName());
  }
  // Counted only after the list has taken the member, so a refused one leaves the slot counts
  // alone.
  CountSlot(*member, 1);
  if (isHost) m_hostMember = member;
  if (!hosting) {
    m_members.Promote(member);
    if (m_session != nullptr) m_session->AddMember(member);
    if (m_access != nullptr && member->GetFirstPlayer() != nullptr) m_access->OnMemberAdded(*member->GetFirstPlayer());
  }
  if (m_voice != nullptr) m_voice->OnMemberJoined(member);
  return true;
}

// Takes out a remote member, active or pending. The record is read by the callbacks and by
// CountSlot, so clearing it has to be the last step; callers must not use the pointer as that
// member afterwards.
void NetLobby::RemoveMember(CNetClientBase* member) {
  if (member == nullptr || member->IsLocal() || m_members.PoolIndex(member) < 0) return;
  const uint64_t node = member->GetNodeId();
  if (Hosting()) {
    m_message.Reset();
    WriteMemberRemoved(m_message, node);
    if (m_peer != nullptr) m_peer->Broadcast(m_message, kMatchChannel, 4, 4);
  }
  if (m_peer != nullptr) m_peer->RemoveNode(node);
  const bool wasActive = m_members.Remove(member);
  // A pending member was never announced to the match-maker or the session, so neither is told
  // that it left.
  if (wasActive) {
    if (m_access != nullptr && member->GetFirstPlayer() != nullptr) {
      m_access->OnMemberRemoved(*member->GetFirstPlayer());
    }
    if (m_session != nullptr) m_session->RemoveMember(member);
  }
  if (m_voice != nullptr) m_voice->OnMemberLeft(member);
  CountSlot(*member, -1);
  if (m_hostMember == member) m_hostMember = nullptr;
  m_sentTo.erase(node);
  m_received.erase(node);
  DropFromReceived(node);
  // The node is also struck from the other joiners' sent lists. Otherwise, if it came back while
  // one of them was still loading, RelayOnLoaded would take its new record as already sent.
  for (auto& entry : m_sentTo) std::erase(entry.second, node);
  LobbyLog().Info("member %016llx removed", Id(node));
  member->Reset();
}

bool NetLobby::SendToMember(const CNetClientBase& member, const BitStream& stream, uint32_t priority) {
  if (m_peer == nullptr || m_peer->GetTransport() == nullptr) return false;
  return m_peer->GetTransport()->Send(member.GetNodeId(), stream, kMatchChannel, priority, 4, 0);
}

bool NetLobby::SendMatch(const CNetClientBase& to, uint8_t id) {
  m_message.Reset();
  m_message.WriteUInt8(id);
  return SendToMember(to, m_message);
}

bool NetLobby::SendInGameFlag(bool inGame) {
  if (m_hostMember == nullptr || Hosting()) return false;
  m_message.Reset();
  m_message.WriteUInt8(kMatchInGameFlag);
  m_message.WriteUInt8(inGame ? 1 : 0);
  return SendToMember(*m_hostMember, m_message);
}

bool NetLobby::SendJoined() { return m_hostMember != nullptr && !Hosting() && SendMatch(*m_hostMember, kMatchJoined); }

bool NetLobby::SendLobbyLoaded() {
  return m_hostMember != nullptr && !Hosting() && SendMatch(*m_hostMember, kMatchLobbyLoaded);
}

// Only sends the message and notes the time; the member stays in the list and keeps its slot until
// RemoveMember runs.
bool NetLobby::SendKick(CNetClientBase& member, uint32_t reason) {
  if (!Hosting() || member.IsLocal()) return false;
  m_message.Reset();
  WriteKick(m_message, member.GetNodeId(), reason);
  member.SetLastKickTime(m_access != nullptr ? static_cast<uint32_t>(m_access->GetSyncedTime()) : 0);
  return SendToMember(member, m_message, 0);
}

bool NetLobby::SendStart() {
  if (!Hosting() || m_peer == nullptr) return false;
  m_message.Reset();
  m_message.WriteUInt8(kMatchStart);
  return m_peer->Broadcast(m_message, kMatchChannel, 4, 2);
}

bool NetLobby::SendInGameState(CNetClientBase& member, bool inGame) {
  if (!Hosting()) return false;
  m_message.Reset();
  m_message.WriteUInt8(kMatchInGameState);
  m_message.WriteUInt8(inGame ? 1 : 0);
  return SendToMember(member, m_message);
}

bool NetLobby::SendMemberData(const CNetClientBase& member, const CNetClientBase& to) {
  m_message.Reset();
  m_message.WriteUInt8(kMatchMember);
  member.Write(m_message);
  // Fills the last byte, as the receiver handles the message in whole bytes.
  m_message.AlignWritePosition();
  return !m_message.HasFailed() && SendToMember(to, m_message);
}

bool NetLobby::Lists(const std::vector<uint64_t>& list, uint64_t node) {
  return std::find(list.begin(), list.end(), node) != list.end();
}

void NetLobby::DropFromReceived(uint64_t node) {
  // Emptied entries are erased as well, so GetRelayEntryCount counts only members with something
  // noted. erase returns the next iterator, which keeps the loop valid.
  for (auto it = m_received.begin(); it != m_received.end();) {
    std::erase(it->second, node);
    it = it->second.empty() ? m_received.erase(it) : std::next(it);
  }
}

// First relay step: the joiner gets the active members, and m_sentTo notes which. With A and B
// active, J receives both and its list becomes {A, B}. A repeated message 2 starts the list over.
// The host is left out because its record came with the join answer.
void NetLobby::RelayOnInGameFlag(CNetClientBase& joiner) {
  const uint64_t j = joiner.GetNodeId();
  std::vector<uint64_t>& sent = m_sentTo[j];
  sent.clear();
  DropFromReceived(j);
  for (CNetClientBase* member : m_members.Active()) {
    if (member == &joiner || member->IsHostMember()) continue;
    SendMemberData(*member, joiner);
    sent.push_back(member->GetNodeId());
  }
}

// Second relay step. The joiner first gets members that became active since its message 2: if C
// did so after J's list was {A, B}, only C is sent. Then the joiner's record goes to the others,
// and m_received notes under each receiver that it has it.
void NetLobby::RelayOnJoined(CNetClientBase& joiner) {
  const uint64_t j = joiner.GetNodeId();
  std::vector<uint64_t>& sent = m_sentTo[j];
  for (CNetClientBase* member : m_members.Active()) {
    if (member == &joiner || member->IsHostMember() || Lists(sent, member->GetNodeId())) continue;
    SendMemberData(*member, joiner);
    sent.push_back(member->GetNodeId());
  }
  DropFromReceived(j);
  // Pending members are included, or one that is still joining would hear of this joiner only
  // later.
  for (const std::vector<CNetClientBase*>* list : {&m_members.Active(), &m_members.Pending()}) {
    for (CNetClientBase* member : *list) {
      if (member == &joiner || member->IsHostMember()) continue;
      SendMemberData(joiner, *member);
      std::vector<uint64_t>& received = m_received[member->GetNodeId()];
      if (!Lists(received, j)) received.push_back(j);
    }
  }
}

// Last relay step: fills the gaps left by the first two in both directions, then drops the notes
// kept for this joiner. Without a sent list there is nothing to compare against, and the first
// half is skipped.
void NetLobby::RelayOnLoaded(CNetClientBase& joiner) {
  const uint64_t j = joiner.GetNodeId();
  const auto sent = m_sentTo.find(j);
  if (sent != m_sentTo.end()) {
    for (CNetClientBase* member : m_members.Active()) {
      if (member == &joiner || member->IsHostMember() || Lists(sent->second, member->GetNodeId())) continue;
      SendMemberData(*member, joiner);
    }
    m_sentTo.erase(sent);
  }
  for (CNetClientBase* member : m_members.Active()) {
    if (member == &joiner || member->IsHostMember()) continue;
    const auto received = m_received.find(member->GetNodeId());
    if (received == m_received.end() || !Lists(received->second, j)) SendMemberData(joiner, *member);
  }
  DropFromReceived(j);
}

}  // namespace NET
