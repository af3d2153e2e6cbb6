// Hands random match-making messages and join requests to a joined member's lobby and a host's,
// then checks that their member lists are still sound.
//
// The input is a run of records, each a length byte and that many bytes (cut at the end of the
// input). In turn a record goes to the member's lobby from its host (node 1), another member
// (node 3) or a stranger (node 9), and to the host's lobby as a join request (even turns) from node
// 40 + turn / 2 mod 12 or as a message from that node (odd turns). Checks after every record: at most 16 members, none twice
// and none both active and pending, the host member and the local member among the active ones,
// slot counts within the lobby.
#include <cstdint>
#include <cstdlib>
#include <set>

#include "net/BitStream.h"
#include "net/lobby/ILobbyMatchMakerAccess.h"
#include "net/lobby/LobbyMessages.h"
#include "net/lobby/NetLobby.h"

namespace {

void LobbyFuzzCheck(bool ok) {
  if (!ok) std::abort();
}

struct Owner : NET::ILobbyMatchMakerAccess {
  int32_t state = 0;
  bool hosting = false;
  int32_t GetState() const override { return state; }
  void SetState(int32_t s) override { state = s == NET::NetLobby::kStateFailed ? NET::NetLobby::kStateLobby : s; }
  bool IsHosting() const override { return hosting; }
  bool IsJoinable() const override { return true; }
  uint64_t GetSessionId() const override { return 0; }
  bool IsBanned(uint64_t id) const override { return id % 7 == 0; }
  int64_t GetSyncedTime() const override { return 0; }
  void OnLobbyDataRequested(NET::CNetPlayerBase&, NET::BitStream& stream) override { stream.WriteUInt32(5); }
  void OnMemberAdded(NET::CNetPlayerBase&) override {}
  void OnMemberRemoved(NET::CNetPlayerBase&) override {}
  void OnMemberReady(NET::CNetPlayerBase&) override {}
  void OnMemberReadyFinal(NET::CNetPlayerBase&) override {}
  void OnError(uint32_t, uint32_t) override {}
  void KickedOrFailed(uint32_t, uint32_t) override {}
  void ReportConnectionLost() override {}
  void JoinAccepted() override {}
  void JoinFailed(uint32_t, uint32_t) override {}
  void LobbyDataReceived(const uint8_t*, uint32_t) override {}
  void BeginStartTask() override {}
  void BeginEndTask() override {}
  void OnClockMessage(NET::CNetPlayerBase&, const uint8_t*, uint32_t) override {}
  void OnListenerMessage(uint8_t, const uint8_t*, uint32_t, NET::CNetPlayerBase&) override {}
};

void CheckLobby(const NET::NetLobby& lobby) {
  const NET::NetMemberList& members = lobby.Members();
  LobbyFuzzCheck(members.Active().size() + members.Pending().size() <= NET::NetMemberList::kCapacity);
  std::set<uint64_t> nodes;
  for (const auto* list : {&members.Active(), &members.Pending()}) {
    for (const NET::CNetClientBase* member : *list) LobbyFuzzCheck(nodes.insert(member->GetNodeId()).second);
  }
  const NET::CNetClientBase* host = lobby.GetHostMember();
  if (host != nullptr) LobbyFuzzCheck(members.FindActive(host->GetNodeId()) == host);
  LobbyFuzzCheck(members.FindActive(members.Local().GetNodeId()) == &members.Local());
  const NET::NetLobby::SlotBook& slots = lobby.GetSlots();
  LobbyFuzzCheck(slots.filledPublic >= 0 && slots.filledPrivate >= 0);
  LobbyFuzzCheck(slots.filledPublic + slots.filledPrivate <= NET::NetMemberList::kCapacity);
  LobbyFuzzCheck(lobby.GetRelayEntryCount() <= 2 * NET::NetMemberList::kCapacity);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  // The member: joined host 1 as node 2, with member 3 known.
  Owner memberOwner;
  memberOwner.state = NET::NetLobby::kStateJoining;
  NET::NetLobby member;
  member.Attach(nullptr, nullptr, nullptr, &memberOwner);
  member.SetLocalIdentity(2, 1002, u"me");
  {
    NET::BitStream reply;
    NET::JoinReplyData answer;
    answer.m_totalPublic = 8;
    answer.Write(reply);
    NET::NetLobby hostSide;
    hostSide.SetLocalIdentity(1, 1001, u"host");
    hostSide.Members().Local().SetHostMember(true);
    hostSide.Members().Local().Write(reply);
    reply.SetPosition(0);
    member.OnJoinResult(1, 0, &reply);
    member.AddLocalMember();
    memberOwner.state = NET::NetLobby::kStateLobby;
    NET::BitStream other;
    other.WriteUInt8(NET::kMatchMember);
    NET::NetLobby third;
    third.SetLocalIdentity(3, 1003, u"third");
    third.Members().Local().Write(other);
    other.AlignWritePosition();
    other.SetPosition(0);
    member.OnMessage(1, 1, other);
  }
  LobbyFuzzCheck(member.GetHostMember() != nullptr && member.Members().FindActive(3) != nullptr);
  // The host: node 1, ten public slots.
  Owner hostOwner;
  hostOwner.hosting = true;
  hostOwner.state = NET::NetLobby::kStateLobby;
  NET::NetLobby host;
  host.Attach(nullptr, nullptr, nullptr, &hostOwner);
  host.SetLocalIdentity(1, 1001, u"host");
  host.SetSlotTotals(10, 2);
  host.AddLocalMember();

  static const uint64_t kSenders[] = {1, 3, 9};
  std::size_t at = 0;
  for (uint64_t turn = 0; at < size; ++turn) {
    const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
    const std::uint8_t* bytes = data + at + 1;
    at += 1 + length;
    const NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(bytes, static_cast<uint32_t>(length));
    member.OnMessage(kSenders[turn % 3], 1 + static_cast<uint32_t>(turn % 2), stream);
    if (turn % 5 == 4) member.OnMemberLost(kSenders[turn % 3]);
    CheckLobby(member);

    stream.SetPosition(0);
    const uint64_t joiner = 40 + (turn / 2) % 12;
    if (turn % 2 == 0) {
      NET::BitStream reply;
      host.OnJoinRequest(joiner, NET::kConnectionAccepted, &stream, &reply);
    } else {
      host.OnMessage(joiner, 1, stream);
    }
    if (turn % 7 == 6) host.OnMemberLost(joiner);
    CheckLobby(host);
  }
  return 0;
}
