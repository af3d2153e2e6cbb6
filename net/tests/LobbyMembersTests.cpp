// The lobby: its records and messages on the wire, the host's decision on a join, the refusals of
// what peers send, and host and members joining, updating and leaving over loopback.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/BitStream.h"
#include "net/lobby/LobbyMessages.h"
#include "net/lobby/NetMemberList.h"
#include "net/tests/LobbyTestSupport.h"
#include "net/tests/LogCapture.h"

namespace NET::test {
namespace {

// The length is passed along, so zero bytes inside a message survive and two streams can be
// compared as strings.
std::string WholeBytes(const BitStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetByteLength());
}

// Gives nearly every field a value of its own, so that a field dropped or swapped on the wire
// changes the bytes. A null name leaves the player without details, which is the short form of the
// record.
void MakeMember(CRN_NetClient& member, uint64_t node, uint64_t playerId, const char16_t* name) {
  member.SetNodeId(node);
  member.SetKind(3);
  member.SetPlayerCounts(1, 0);
  member.SetMemberIndex(4);
  member.SetPrivateSlotRequest(true);
  member.SetInGame(true);
  member.Player().SetPlayerId(playerId);
  member.Player().SetSlotNumber(0);
  member.Player().SetJoinNumber(7);
  member.Player().SetTalking(true);
  if (name != nullptr) member.Player().SetName(name);
}

// Each case is written, read into a fresh object and written again, and the two byte strings must
// match. This needs no comparison of the records themselves; the exact layout is pinned by
// FieldsLieWhereEveryPeerReadsThem.
TEST(LobbyWire, RecordsAndMessagesReadBackAsWritten) {
  struct Case {
    const char* what;
    std::function<void(BitStream&)> write;
    // Reads the stream and writes what it read into the second.
    std::function<bool(const BitStream&, BitStream&)> readAndWriteBack;
  };
  const auto member = [](const char16_t* name) {
    // Captures the pointer, not the text. The names passed in are string literals, so they are
    // still there when the stored function runs.
    return [name](BitStream& out) {
      CRN_NetClient m;
      MakeMember(m, 0x0102030405060708ull, 0xA1B2C3D4E5F60718ull, name);
      m.Write(out);
    };
  };
  const auto readMember = [](const BitStream& in, BitStream& out) {
    CRN_NetClient m;
    return m.Read(in) && m.Write(out);
  };
  // The longest name has 64 UTF-16 units, which fill the 128 bytes of the name field completely
  // and leave no room for a terminator.
  const Case cases[] = {
      {"member with a named player", member(u"Ana \u00e9\u2603"), readMember},
      {"member whose player has no details", member(nullptr), readMember},
      {"member with the longest name", member(u"0123456789012345678901234567890123456789012345678901234567890123"),
       readMember},
      {"join request",
       [](BitStream& out) {
         JoinRequestData r;
         r.m_privateSlotRequest = true;
         r.m_quickJoin = true;
         r.m_sessionId = 0x1122334455667788ull;
         r.Write(out);
       },
       [](const BitStream& in, BitStream& out) {
         JoinRequestData r;
         return r.Read(in) && r.Write(out);
       }},
      {"accepted join reply",
       [](BitStream& out) {
         JoinReplyData r;
         r.m_totalPrivate = 2;
         r.m_totalPublic = 8;
         r.m_joinNumber = 3;
         r.m_memberIndex = 1;
         r.m_gameInProgress = true;
         r.m_privateSlot = true;
         r.Write(out);
       },
       [](const BitStream& in, BitStream& out) {
         JoinReplyData r;
         return r.Read(in) && r.Write(out);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    BitStream first;
    k.write(first);
    ASSERT_FALSE(first.HasFailed());
    // Writing leaves the position at the end, so the stream must be rewound before it can be read.
    first.SetPosition(0);
    BitStream second;
    ASSERT_TRUE(k.readAndWriteBack(first, second));
    EXPECT_EQ(first.GetPosition(), first.GetLength()) << "the reader takes every bit the writer wrote";
    EXPECT_EQ(WholeBytes(second), WholeBytes(first));
  }
}

TEST(LobbyWire, FieldsLieWhereEveryPeerReadsThem) {
  CRN_NetClient m;
  MakeMember(m, 0x0102030405060708ull, 0xA1B2C3D4E5F60718ull, u"Ab");
  m.SetHostMember(true);
  BitStream stream;
  ASSERT_TRUE(m.Write(stream));
  const std::string bytes = WholeBytes(stream);
  // Header: node id lowest byte first, kind, counts, member index, word, then four flag bits.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8));
  EXPECT_EQ(bytes[8], 3);
  EXPECT_EQ(bytes.substr(9, 16), std::string("\x01\0\0\0\0\0\0\0\x04\0\0\0\0\0\0\0", 16));
  // The first 25 bytes are whole, which is 200 bits. The four flags follow from the high end of
  // byte 25: 0, 1, 1, 1 make 0x7. The low half of that byte already belongs to the player, hence
  // bit 204 below.
  EXPECT_EQ(static_cast<uint8_t>(bytes[25]) >> 4, 0x7) << "private slot 0, request 1, in game 1, host 1";
  // The player from bit 204: id, slot 0, join 7, talking, details, then 128 bytes of name.
  stream.SetPosition(204);
  EXPECT_EQ(stream.ReadUInt64(), 0xA1B2C3D4E5F60718ull);
  EXPECT_EQ(stream.ReadUInt32(), 0u);
  EXPECT_EQ(stream.ReadUInt32(), 7u);
  EXPECT_TRUE(stream.ReadBit());
  EXPECT_TRUE(stream.ReadBit());
  EXPECT_EQ(stream.ReadUInt16(), u'A');
  // Header 204 bits, player id 64, slot and join number 32 each, two flag bits and 1024 bits of
  // name: 1358 in all. The two-letter name still takes the full field.
  EXPECT_EQ(stream.GetLength(), 204u + 64 + 64 + 2 + 128 * 8);

  BitStream reply;
  JoinReplyData r;
  r.m_totalPrivate = 2;
  r.m_totalPublic = 8;
  r.m_joinNumber = 3;
  r.m_memberIndex = 1;
  r.m_gameInProgress = true;
  r.Write(reply);
  const std::string answer = WholeBytes(reply);
  ASSERT_EQ(answer.size(), 40u);
  // The result code lies in bytes 4 to 7 and is zero for an accepted join. Private total, public
  // total, join number and member index follow as 32-bit words, lowest byte first.
  EXPECT_EQ(answer.substr(0, 24), std::string("\x01\0\0\0\0\0\0\0\x02\0\0\0\x08\0\0\0\x03\0\0\0\x01\0\0\0", 24));
  // The only flag set here, m_gameInProgress, comes out as the 1 at byte 36.
  EXPECT_EQ(answer.substr(24, 16), std::string("\0\0\0\0\0\0\0\0\0\0\0\0\x01\0\0\0", 16));
  BitStream refused;
  // r still holds the totals and numbers from above, so the 32 zero bytes after the code prove
  // that Write leaves them out of a refusal, not that they were never set.
  r.m_result = kJoinReplyBanned;
  r.Write(refused);
  EXPECT_EQ(WholeBytes(refused), std::string("\x01\0\0\0\x04\0\0\0", 8) + std::string(32, '\0'))
      << "a refusal carries its code only";

  BitStream kick;
  WriteKick(kick, 0x0102030405060708ull, 5);
  // The message id takes eight bytes, the node eight and the reason, with its padding, eight more.
  // A removal is only id and node, 16 bytes; the lobby checks incoming messages against these
  // lengths.
  EXPECT_EQ(WholeBytes(kick), std::string("\x07\0\0\0\0\0\0\0\x08\x07\x06\x05\x04\x03\x02\x01\x05\0\0\0\0\0\0\0", 24));
  BitStream removed;
  WriteMemberRemoved(removed, 9);
  EXPECT_EQ(WholeBytes(removed), std::string("\x06\0\0\0\0\0\0\0\x09\0\0\0\0\0\0\0", 16));
}

TEST(LobbyWire, ADamagedMemberIsRefused) {
  CRN_NetClient m;
  MakeMember(m, 77, 1077, u"Ana");
  BitStream whole;
  ASSERT_TRUE(m.Write(whole));
  // Every cut of the record.
  for (uint32_t bits = 0; bits < whole.GetLength(); bits += 3) {
    const BitStream cut = BitStream::BitStreamOnBuffer(whole.GetData(), (bits + 7) / 8);
    // The last byte's spare bits are part of the cut; only whole records read back.
    if ((bits + 7) / 8 * 8 >= whole.GetLength()) break;
    CRN_NetClient read;
    EXPECT_FALSE(read.Read(cut)) << bits;
  }
  // Counts past the record's players, and one that wraps.
  for (const auto& [publicCount, privateCount] : {std::pair{2u, 0u}, {0u, 2u}, {0xFFFFFFFFu, 1u}}) {
    std::string bytes = WholeBytes(whole);
    // Record offset 9 holds the public count and offset 13 the private one, lowest byte first. The
    // last pair adds up to 0 in 32 bits, so a reader that checked only the wrapped sum against the
    // single player would let it through.
    for (int i = 0; i < 4; ++i) {
      bytes[9 + i] = static_cast<char>(publicCount >> (8 * i));
      bytes[13 + i] = static_cast<char>(privateCount >> (8 * i));
    }
    const BitStream damaged = BitStream::BitStreamOnBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    CRN_NetClient read;
    NetTests::LogCapture log("/LIBS/NETWORK/LOBBY");
    EXPECT_FALSE(read.Read(damaged));
    EXPECT_NE(log.Stop().find("the record holds 1"), std::string::npos);
    EXPECT_EQ(read.GetNodeId(), 0u) << "nothing of a refused header is kept";
  }
}

TEST(LobbyWire, JoinFailuresMapToTheJoinTasksDetails) {
  // Two tables because the same number means different things: 4 is detail 3 as the host's reply
  // but detail 6 as the peer's result. Values without an entry of their own end at 15, as the
  // reply 99 does.
  const std::pair<uint32_t, uint32_t> replies[] = {{0, 0}, {1, 6}, {2, 7}, {3, 8}, {4, 3}, {5, 15},
                                                   {6, 9}, {7, 10}, {8, 11}, {99, 15}};
  for (const auto& [code, detail] : replies) EXPECT_EQ(JoinDetailForReply(code), detail) << code;
  const std::pair<uint32_t, uint32_t> results[] = {{4, 6}, {6, 19}, {3, 15}, {8, 15}, {0, 15}};
  for (const auto& [result, detail] : results) EXPECT_EQ(JoinDetailForPeerResult(result), detail) << result;
}

TEST(LobbyMemberList, IsBoundedAndSortedByJoinNumber) {
  NetMemberList list;
  std::vector<CRN_NetClient*> taken;
  for (int i = 0; i < NetMemberList::kPoolSize; ++i) {
    CRN_NetClient* member = list.TakeFree();
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(list.PoolIndex(member), i);
    member->SetNodeId(100 + static_cast<uint64_t>(i));
    member->Player().SetPlayerId(500 + static_cast<uint64_t>(i));
    // Every third record shares the number 50, and the others count down from 14 to 1. The order
    // of adding is therefore nearly the reverse of the sorted order, and the equal numbers test
    // whether sorting is stable.
    member->Player().SetJoinNumber(i % 3 == 0 ? 50 : NetMemberList::kPoolSize - i);
    taken.push_back(member);
  }
  EXPECT_EQ(list.TakeFree(), nullptr) << "the pool is used up";
  // The local member's record lives outside the pool, so it has no index there.
  EXPECT_EQ(list.PoolIndex(&list.Local()), -1);

  for (CRN_NetClient* member : taken) ASSERT_TRUE(list.AddPending(member));
  EXPECT_FALSE(list.AddPending(taken[3])) << "a node known already";
  list.Local().SetNodeId(1);
  list.Local().Player().SetJoinNumber(0);
  // The local member becomes active without having been pending, while the others pass through
  // AddPending first.
  EXPECT_TRUE(list.Promote(&list.Local()));
  CRN_NetClient stranger;
  stranger.SetNodeId(999);
  // Pending and active members count together: 15 pending and the active local one make sixteen,
  // so even a record from outside the pool is turned away.
  EXPECT_FALSE(list.AddPending(&stranger)) << "sixteen members fill the lobby";
  for (CRN_NetClient* member : taken) ASSERT_TRUE(list.Promote(member));
  EXPECT_FALSE(list.Promote(taken[0])) << "active already";

  std::vector<int32_t> numbers;
  std::vector<uint64_t> fifties;
  for (const CNetClientBase* member : list.Active()) {
    numbers.push_back(member->GetFirstPlayer()->GetJoinNumber());
    // Collects the nodes numbered 50 in list order. Promotion went from 100 upwards, so any other
    // sequence means that equals were reordered.
    if (numbers.back() == 50) fifties.push_back(member->GetNodeId());
  }
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_EQ(fifties, (std::vector<uint64_t>{100, 103, 106, 109, 112})) << "equal numbers keep their order";
  // The search is by player id, 500 + 4, not by node id, which is 104 for the same record.
  EXPECT_EQ(list.FindPlayer(504), &taken[4]->Player());

  EXPECT_TRUE(list.Remove(taken[2]));
  EXPECT_EQ(list.FindActive(102), nullptr);
  // Reset empties the lists and frees the pool, yet the local record keeps its node id. The local
  // member is no longer active, so it has to be added again for the next lobby.
  list.Reset();
  EXPECT_TRUE(list.Active().empty());
  EXPECT_NE(list.TakeFree(), nullptr) << "every record is free again";
  EXPECT_EQ(list.Local().GetNodeId(), 1u) << "the local member keeps its identity";
}

// A host lobby with no network: its local member in, two public slots.
class HostDecision : public ::testing::Test {
 protected:
  // The lobby runs without a peer, so the test calls OnJoinRequest itself and reads the answer
  // from the reply stream. The host's own member fills one of the two public slots, which leaves
  // room for exactly one joiner.
  void SetUp() override {
    mm.hosting = true;
    mm.state = NetLobby::kStateLobby;
    session.joinInProgress = true;
    lobby.Attach(nullptr, &session, nullptr, &mm);
    lobby.SetLocalIdentity(1, 1001, u"Host");
    lobby.SetSlotTotals(2, 0);
    lobby.AddLocalMember();
  }
  // The joiner's request as the joiner's lobby writes it.
  static void Request(BitStream& out, uint64_t node, uint64_t sessionId, bool quick, bool privateSlot = false) {
    // A short-lived lobby writes the request, so the test uses the joiner's real format. Its
    // player id is node + 1000, which is why the ban of 1050 in the cases below hits node 50. The
    // function returns void because ASSERT_TRUE needs that.
    FakeMatchMaker joinerMM;
    joinerMM.sessionId = sessionId;
    NetLobby joiner;
    joiner.Attach(nullptr, nullptr, nullptr, &joinerMM);
    joiner.SetLocalIdentity(node, node + 1000, u"Joiner");
    joiner.Members().Local().SetPrivateSlotRequest(privateSlot);
    ASSERT_TRUE(joiner.WriteJoinRequest(out, quick));
  }
  // The code of the answer, -1 without one.
  int64_t Ask(uint64_t node, const BitStream& request, bool* accepted = nullptr) {
    BitStream reply;
    // The same request may be asked twice, and a newly written one stands at its end, so each call
    // reads from the start.
    request.SetPosition(0);
    const bool yes = lobby.OnJoinRequest(node, kConnectionAccepted, &request, &reply);
    if (accepted != nullptr) *accepted = yes;
    // A reply shorter than a whole record counts as no answer, which keeps -1 apart from the real
    // codes.
    if (reply.GetByteLength() < JoinReplyData::kBytes) return -1;
    reply.SetPosition(0);
    JoinReplyData answer;
    answer.Read(reply);
    return answer.m_result;
  }
  // Both fakes are declared before the lobby and so are destroyed after it. The lobby was given
  // their addresses in Attach, and they must outlast it.
  FakeMatchMaker mm;
  FakeSession session;
  NetLobby lobby;
};

// Some cases give two reasons for a refusal at once, and the code shows which check came first:
// not joinable (2) beats a wrong id (6), a wrong id beats a ban (4), and a ban beats a quick join
// into a running game (7).
TEST_F(HostDecision, RefusesJoinsInTheOrderOfItsChecks) {
  struct Case {
    const char* what;
    std::function<void(FakeMatchMaker&, FakeSession&)> setUp;
    uint64_t sessionId;
    bool quick;
    bool privateSlot;
    int64_t code;
  };
  const Case cases[] = {
      {"accepted", [](FakeMatchMaker&, FakeSession&) {}, 0, false, false, 0},
      {"any id when the host has none", [](FakeMatchMaker&, FakeSession&) {}, 0x55, false, false, 0},
      {"the host's own id", [](FakeMatchMaker& m, FakeSession&) { m.sessionId = 0x55; }, 0x55, false, false, 0},
      {"another id", [](FakeMatchMaker& m, FakeSession&) { m.sessionId = 0x55; }, 0x56, false, false, 6},
      {"no id against the host's", [](FakeMatchMaker& m, FakeSession&) { m.sessionId = 0x55; }, 0, false, false, 6},
      {"not in session", [](FakeMatchMaker& m, FakeSession&) { m.state = 2; }, 0, false, false, 3},
      {"not joinable before a wrong id", [](FakeMatchMaker& m, FakeSession&) { m.joinable = false; m.sessionId = 9; }, 0, false,
       false, 2},
      {"the game runs without join in progress",
       [](FakeMatchMaker& m, FakeSession& s) {
         // States 7 and 13 both count as a running game. Joining one needs the session's
         // join-in-progress rule, which this case takes away.
         m.state = 13;
         s.joinInProgress = false;
       },
       0, false, false, 2},
      {"the game runs in a session mode without it",
       [](FakeMatchMaker& m, FakeSession& s) {
         // joinInProgress stays true from the loop's setup, so session mode 0 alone brings the
         // refusal.
         m.state = 7;
         s.mode = 0;
       },
       0, false, false, 2},
      {"banned", [](FakeMatchMaker& m, FakeSession&) { m.banned.insert(1050); }, 0, false, false, 4},
      {"another session before a ban",
       [](FakeMatchMaker& m, FakeSession&) {
         m.banned.insert(1050);
         m.sessionId = 0x55;
       },
       0x56, false, false, 6},
      {"a ban before a quick join in game",
       [](FakeMatchMaker& m, FakeSession&) {
         m.banned.insert(1050);
         m.state = 7;
       },
       0, true, false, 4},
      {"a quick join in game", [](FakeMatchMaker& m, FakeSession&) { m.state = 13; }, 0, true, false, 7},
      {"a join in game", [](FakeMatchMaker& m, FakeSession&) { m.state = 13; }, 0, false, false, 0},
      {"quick join in the lobby", [](FakeMatchMaker&, FakeSession&) {}, 0, true, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Assigning new values resets the fakes in place, so the pointers the lobby holds stay good.
    // The lobby itself is not reset and carries over from case to case.
    mm = FakeMatchMaker();
    mm.hosting = true;
    mm.state = NetLobby::kStateLobby;
    session = FakeSession();
    session.joinInProgress = true;
    k.setUp(mm, session);
    BitStream request;
    Request(request, 50, k.sessionId, k.quick, k.privateSlot);
    bool accepted = false;
    EXPECT_EQ(Ask(50, request, &accepted), k.code);
    EXPECT_EQ(accepted, k.code == 0);
    CNetClientBase* joiner = lobby.Members().FindPending(50);
    EXPECT_EQ(joiner != nullptr, k.code == 0) << "an accepted joiner waits for its message 4";
    if (joiner != nullptr) {
      // The index sent to the joiner is the place of its record in the host's pool, and its join
      // number is the counter's value after this join.
      EXPECT_EQ(joiner->GetMemberIndex(), lobby.Members().PoolIndex(joiner));
      EXPECT_EQ(joiner->GetFirstPlayer()->GetJoinNumber(), lobby.GetJoinCounter());
      // Without the removal the next case would find node 50 still a member and the last public
      // slot taken, and would be refused for those reasons.
      lobby.RemoveMember(joiner);
    }
    EXPECT_EQ(lobby.Members().Active().size(), 1u);
    EXPECT_EQ(lobby.GetSlots().filledPublic, 1) << "a refusal or a removal gives its slot back";
  }
}

TEST_F(HostDecision, AFullLobbyAndBadRequestsAreRefused) {
  BitStream first;
  Request(first, 50, 0, false);
  EXPECT_EQ(Ask(50, first), 0);
  EXPECT_EQ(Ask(50, first), 3) << "the node is a member already";
  BitStream second;
  // Node 50 is only pending, yet it holds its slot: a slot is taken when the join is accepted, not
  // when the member becomes active.
  Request(second, 51, 0, false);
  EXPECT_EQ(Ask(51, second), 1) << "two public slots, both filled";

  NetTests::LogCapture log("/LIBS/NETWORK/LOBBY");
  BitStream claim;
  // The record says node 60 but the request arrives from 61. The log prints nodes in hexadecimal,
  // so they appear as 3c and 3d, and the short request from 62 as 3e.
  Request(claim, 60, 0, false);
  EXPECT_EQ(Ask(61, claim), 3);
  const uint8_t shortBytes[10] = {};
  const BitStream truncated = BitStream::BitStreamOnBuffer(shortBytes, sizeof shortBytes);
  EXPECT_EQ(Ask(62, truncated), 3);
  // The connection was refused before the lobby was asked, so it must answer false and manage
  // without a reply stream, even though the request itself is well formed.
  EXPECT_EQ(lobby.OnJoinRequest(63, kConnectionLimit, &first, nullptr), false);
  const std::string text = log.Stop();
  EXPECT_NE(text.find("join from 000000000000003d refused: its member claims node 000000000000003c"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("join from 000000000000003e refused: its request is short"), std::string::npos) << text;
  // After all the refusals only node 50 is left pending; a refused request leaves no record
  // behind.
  EXPECT_EQ(lobby.Members().Find(60), nullptr);
  EXPECT_EQ(lobby.Members().Pending().size(), 1u);

  // The pool runs out before the slots in a lobby with more slots than records.
  lobby.SetSlotTotals(40, 0);
  // Twenty nodes ask while 14 of the 15 pool records are free, since node 50 holds one. The first
  // 14 get in and the rest are refused, so one active and 15 pending members make kCapacity. The
  // answers are not checked one by one.
  for (uint64_t node = 70; node < 90; ++node) {
    BitStream request;
    Request(request, node, 0, false);
    Ask(node, request);
  }
  EXPECT_EQ(lobby.Members().Active().size() + lobby.Members().Pending().size(),
            static_cast<size_t>(NetMemberList::kCapacity));
}

// A joiner's lobby after the host 1 accepted it: host member in, local member in.
class JoinedLobby : public ::testing::Test {
 protected:
  // Replays what a joiner receives: the reply record with the host's member record directly behind
  // it in one stream. The state must be joining when the result arrives; afterwards the fixture
  // does what the join task does and moves on to the lobby state.
  void SetUp() override {
    mm.state = NetLobby::kStateJoining;
    lobby.Attach(nullptr, nullptr, nullptr, &mm);
    lobby.SetLocalIdentity(2, 1002, u"Me");
    BitStream reply;
    JoinReplyData answer;
    answer.m_totalPublic = 8;
    answer.m_joinNumber = 1;
    answer.m_memberIndex = 0;
    answer.Write(reply);
    CRN_NetClient host;
    MakeMember(host, 1, 1001, u"Host");
    host.SetHostMember(true);
    // Replaces the 7 from MakeMember so that the host sorts before the local member, whose number
    // is 1.
    host.Player().SetJoinNumber(0);
    host.Write(reply);
    reply.SetPosition(0);
    lobby.OnJoinResult(1, kConnectionAccepted, &reply);
    ASSERT_TRUE(mm.accepted);
    ASSERT_NE(lobby.GetHostMember(), nullptr);
    // Comes after the result because the reply brings the local member's index and join number.
    lobby.AddLocalMember();
    mm.state = NetLobby::kStateLobby;
  }
  void Send(uint64_t sender, const std::string& bytes) {
    const BitStream stream = BitStream::BitStreamOnBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    lobby.OnMessage(sender, 1, stream);
  }
  static std::string Member(uint64_t node) {
    CRN_NetClient m;
    MakeMember(m, node, node + 1000, u"Other");
    BitStream stream;
    // On the wire a member message is one id byte with the record right behind it, so every offset
    // in the record moves up by one.
    stream.WriteUInt8(kMatchMember);
    m.Write(stream);
    return WholeBytes(stream);
  }
  static std::string Kick(uint64_t node, uint32_t reason) {
    BitStream stream;
    WriteKick(stream, node, reason);
    return WholeBytes(stream);
  }
  FakeMatchMaker mm;
  NetLobby lobby;
};

TEST_F(JoinedLobby, TakesMembersRemovalsAndKicksFromTheHostOnly) {
  // Index 0 and join number 1 are the values from the reply in SetUp, now carried by the local
  // member.
  EXPECT_EQ(lobby.Members().Local().GetMemberIndex(), 0);
  EXPECT_EQ(lobby.Members().Local().Player().GetJoinNumber(), 1);
  Send(1, Member(3));
  ASSERT_NE(lobby.Members().FindActive(3), nullptr);
  EXPECT_TRUE(mm.Called("added 1003"));
  Send(1, Member(3));
  EXPECT_EQ(lobby.Members().Active().size(), 3u) << "a member known already is ignored";

  struct Case {
    const char* what;
    uint64_t sender;
    std::string bytes;
    const char* log;
  };
  BitStream removeHost;
  WriteMemberRemoved(removeHost, 1);
  BitStream removeMe;
  WriteMemberRemoved(removeMe, 2);
  // Each message must be refused with its reason in the log and change nothing. Nodes 1, 2 and 3
  // are the host, the local member and another member, while 9 is unknown. The log writes message
  // ids in decimal: 0x19 is 25, 0x30 is 48 and 0x40 is 64.
  const Case cases[] = {
      {"a member from a member", 3, Member(4), "message 5 from 0000000000000003 refused: not from the host member"},
      {"a member from a stranger", 9, Member(4), "message 5 from 0000000000000009 refused"},
      {"a removal from a member", 3, WholeBytes(removeHost), "message 6 from 0000000000000003 refused: only the host"},
      {"the host removing itself", 1, WholeBytes(removeHost), "message 6 refused: 0000000000000001 is no remote member"},
      {"the host removing the local member", 1, WholeBytes(removeMe), "is no remote member"},
      {"a short removal", 1, std::string("\x06\0\0", 3), "message 6 refused: 3 bytes, 16 needed"},
      {"a kick from a member", 3, Kick(2, 2), "message 7 from 0000000000000003 refused: only the host"},
      {"a kick for another node", 1, Kick(3, 2), "kick refused: 24 bytes, for 0000000000000003"},
      {"a short kick", 1, Kick(2, 2).substr(0, 20), "kick refused: 20 bytes"},
      {"a start from a member", 3, std::string("\x08", 1), "message 8 from 0000000000000003 refused"},
      {"an in-game state without its flag", 1, std::string("\x19", 1), "message 25 refused: short"},
      {"a message of the host's to a non-host", 1, std::string("\x02\x01", 2), "only the host takes it"},
      {"an unknown message", 1, std::string("\x30", 1), "message 48 from 0000000000000001 refused: unknown"},
      {"a listener message from a stranger", 9, std::string("\x40hi", 3), "message 64 from 0000000000000009 refused"},
      {"an empty message", 1, std::string(), "empty message from 0000000000000001 refused"},
      {"a member naming two players", 1,
       [] {
         // One id byte plus record offset 9 is the low byte of the public count. It now claims two
         // players, while the record has room for one.
         std::string bytes = Member(5);
         bytes[1 + 9] = 2;
         return bytes;
       }(),
       "the record holds 1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The earlier valid member left an entry in calls, so the list is compared with a copy and not
    // with an empty one.
    const std::vector<std::string> before = mm.calls;
    NetTests::LogCapture log("/LIBS/NETWORK/LOBBY");
    Send(k.sender, k.bytes);
    const std::string text = log.Stop();
    EXPECT_NE(text.find(k.log), std::string::npos) << text;
    EXPECT_EQ(mm.calls, before);
    // SetUp writes mm.state directly, so an entry in states could only come from the lobby calling
    // SetState.
    EXPECT_EQ(mm.states.size(), 0u);
    EXPECT_EQ(lobby.Members().Active().size(), 3u);
    EXPECT_EQ(lobby.GetHostMember()->GetNodeId(), 1u);
  }

  // A listener message may come from any member, not just the host. The id byte is stripped, and
  // the listener gets "hello" together with the sender's player.
  Send(3, std::string("\x40hello", 6));
  EXPECT_TRUE(mm.Called("listener 64 hello from 1003"));
  Send(1, std::string("\x14", 1));
  EXPECT_TRUE(mm.Called("clock 1001"));
  BitStream removeThree;
  WriteMemberRemoved(removeThree, 3);
  Send(1, WholeBytes(removeThree));
  EXPECT_EQ(lobby.Members().FindActive(3), nullptr);
  EXPECT_TRUE(mm.Called("removed 1003"));
  // The reason decides how a kick ends: 5 is passed on through KickedOrFailed, while 2 goes
  // through OnError and leaves the failed state. The fake only records the first kick, so the
  // lobby still takes the second.
  Send(1, Kick(2, 5));
  EXPECT_TRUE(mm.Called("kicked 8200003/5"));
  Send(1, Kick(2, 2));
  EXPECT_TRUE(mm.Called("error 8200000/2"));
  EXPECT_EQ(mm.state, NetLobby::kStateFailed) << "a ban ends in the error state";
}

TEST_F(JoinedLobby, FollowsTheHostsGameStateAndLosingIt) {
  struct Case {
    int32_t state;
    bool wasInGame;
    bool inGame;
    int32_t after;
    int lost;
  };
  // The host's flag moves the lobby between its two lobby states. In kStateInGame the state stays,
  // but a flag that changes from false to true reports a lost connection; a flag that is already
  // true reports nothing.
  const Case cases[] = {
      {NetLobby::kStateLobbyInGame, true, false, NetLobby::kStateLobby, 0},
      {NetLobby::kStateLobby, false, true, NetLobby::kStateLobbyInGame, 0},
      {NetLobby::kStateInGame, false, true, NetLobby::kStateInGame, 1},
      {NetLobby::kStateInGame, true, true, NetLobby::kStateInGame, 0},
  };
  for (const Case& k : cases) {
    // Written directly and not through SetState, so each case starts from its own state whatever
    // the one before left behind.
    mm.state = k.state;
    mm.connectionLost = 0;
    lobby.Members().Local().SetInGame(k.wasInGame);
    // Message 25 carries a single flag byte after its id, so the whole message is two bytes.
    Send(1, std::string("\x19", 1) + static_cast<char>(k.inGame));
    EXPECT_EQ(mm.state, k.after) << k.state;
    EXPECT_EQ(mm.connectionLost, k.lost) << k.state;
    EXPECT_EQ(lobby.Members().Local().IsInGame(), k.inGame);
  }
  // The last case leaves the flag set and the state in game; both go back before the start message
  // is tried.
  lobby.Members().Local().SetInGame(false);
  mm.state = NetLobby::kStateLobby;
  Send(1, std::string("\x08", 1));
  EXPECT_EQ(mm.starts, 1) << "a start in the lobby starts the start task";
  mm.state = NetLobby::kStateInGame;
  Send(1, std::string("\x09", 1));
  EXPECT_EQ(mm.ends, 1);

  // The host lost: in the lobby the session ends, while starting the game goes on without.
  const std::pair<int32_t, int32_t> losses[] = {{NetLobby::kStateLobby, NetLobby::kStateLobby},
                                               {NetLobby::kStateStarting, NetLobby::kStateInGame}};
  for (const auto& [state, after] : losses) {
    mm.state = state;
    // Called searches the whole list, so an entry from the first state would otherwise satisfy the
    // check for the second.
    mm.calls.clear();
    lobby.OnMemberLost(3);
    EXPECT_TRUE(mm.calls.empty()) << "another member's loss is the host's to tell";
    lobby.OnMemberLost(1);
    // Both states report the same code and detail; only the starting state moves on, to
    // kStateInGame.
    EXPECT_EQ(mm.state, after);
    EXPECT_TRUE(mm.Called("kicked 8100000/13"));
  }
  mm.state = NetLobby::kStateLeaving;
  mm.calls.clear();
  lobby.OnMemberLost(1);
  EXPECT_TRUE(mm.calls.empty()) << "nothing while leaving";
}

TEST_F(LobbyTest, MembersJoinUpdateAndLeaveAtEveryMachine) {
  LobbyMachine host(11, u"Host");
  LobbyMachine a(12, u"Ana");
  LobbyMachine b(13, u"Bo");
  host.Host(3);
  a.JoinHost(host);
  // Twelve frames finish one join before the next begins. That fixes the join numbers at 1 for Ana
  // and 2 for Bo, and with them the order checked below.
  Frames({&host, &a, &b}, 12);
  b.JoinHost(host);
  Frames({&host, &a, &b}, 12);

  for (const LobbyMachine* machine : {&host, &a, &b}) {
    SCOPED_TRACE(machine->id);
    EXPECT_EQ(machine->Order(), (std::vector<uint64_t>{11, 12, 13})) << "in the order of joining";
    EXPECT_TRUE(machine->lobby.Members().Pending().empty());
    ASSERT_NE(machine->lobby.GetHostMember(), nullptr);
    EXPECT_EQ(machine->lobby.GetHostMember()->GetNodeId(), 11u);
    const CNetPlayerBase* ana = machine->lobby.Members().FindPlayer(1012);
    ASSERT_NE(ana, nullptr);
    EXPECT_EQ(std::u16string(ana->GetNameView()), u"Ana");
    EXPECT_EQ(ana->GetJoinNumber(), 1);
  }
  EXPECT_EQ(a.mm.received, "track=3") << "the host's lobby data";
  EXPECT_EQ(a.mm.state, NetLobby::kStateLobby);
  // The whole list is compared, so a member added twice or in another order fails the test, which
  // a search with Called would not notice.
  EXPECT_EQ(host.mm.calls, (std::vector<std::string>{"added 1012", "added 1013"}));
  EXPECT_EQ(a.mm.calls, (std::vector<std::string>{"added 1011", "added 1013"}));
  EXPECT_EQ(b.mm.calls, (std::vector<std::string>{"added 1011", "added 1012"})) << "each member added once";
  // A session is given the other members only; no machine's own node is in its list.
  EXPECT_EQ(host.session.members, (std::vector<uint64_t>{12, 13})) << "the session hears of a member once it is in";
  EXPECT_EQ(b.session.members, (std::vector<uint64_t>{11, 12}));
  EXPECT_EQ(host.lobby.GetSlots().filledPublic, 3);
  // Ana took pool record 0 at the host, so Bo got record 1.
  EXPECT_EQ(b.lobby.Members().Local().GetMemberIndex(), 1) << "its record's place at the host";

  // A fourth machine finds the lobby full; its join fails.
  LobbyMachine late(14, u"Late");
  late.JoinHost(host);
  Frames({&host, &a, &b, &late}, 12);
  // The host's code for a full lobby, 1, would map to detail 6. Without reply data the joiner has
  // only the peer's result to go by, and that gives 15.
  EXPECT_TRUE(late.mm.Called("join failed 8200000/15")) << "the refusal carries no reply data over this transport";
  EXPECT_EQ(host.Order(), (std::vector<uint64_t>{11, 12, 13}));

  // Loaded: the host hears it once per member.
  ASSERT_TRUE(b.lobby.SendLobbyLoaded());
  // One SendLobbyLoaded from b leads to both the ready and the final call at the host.
  Frames({&host, &a, &b}, 6);
  EXPECT_TRUE(host.mm.Called("ready 1013"));
  EXPECT_TRUE(host.mm.Called("final 1013"));

  // Ana leaves: the host loses her, tells b, and both lists close up.
  a.peer.Stop(0);
  Frames({&host, &a, &b}, 20);
  EXPECT_EQ(host.Order(), (std::vector<uint64_t>{11, 13}));
  EXPECT_EQ(b.Order(), (std::vector<uint64_t>{11, 13}));
  EXPECT_TRUE(host.mm.Called("removed 1012"));
  EXPECT_TRUE(b.mm.Called("removed 1012"));
  // Ana's slot is free again, so the host and Bo are the two that remain.
  EXPECT_EQ(host.lobby.GetSlots().filledPublic, 2);
  EXPECT_EQ(host.session.members, (std::vector<uint64_t>{13}));
  EXPECT_EQ(b.session.members, (std::vector<uint64_t>{11}));
  EXPECT_EQ(host.lobby.GetRelayEntryCount() <= 2, true) << "her relay entries went with her";

  // The host kicks b with a reason: b's owner is told.
  ASSERT_TRUE(host.lobby.SendKick(*host.lobby.Members().FindActive(13), 5));
  Frames({&host, &b}, 6);
  // The reason travels unchanged from SendKick to the detail that b's match-maker receives.
  EXPECT_TRUE(b.mm.Called("kicked 8200003/5"));
}

}  // namespace
}  // namespace NET::test
