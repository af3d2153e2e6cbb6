// The session messages on the wire: each record's bytes, its round trip, and the refusal of short or
// overlong-count messages; the program-wide listener table that dispatches them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/BitStream.h"
#include "online/session/MessageListener.h"
#include "online/session/SessionMessages.h"
#include "savesystem/stream/Serializer.h"
#include "savesystem/tests/SaveTestRecords.h"

namespace {

using Bytes = std::vector<KIV::uint8>;

Bytes Take(const NET::BitStream& stream) {
  return Bytes(stream.GetData(), stream.GetData() + stream.GetByteLength());
}

// The returned bytes start with the message id, which Write puts there itself. A failed write is
// reported but does not stop the test.
template <class Record>
Bytes WriteFixed(const Record& record) {
  NET::BitStream stream;
  EXPECT_TRUE(record.Write(stream));
  return Take(stream);
}

template <class Record>
Bytes WriteStream(const Record& record) {
  NET::BitStream stream;
  EXPECT_TRUE(ONLINE::WriteMessage(record, stream));
  return Take(stream);
}

// Reads the bytes after the id byte back into a record.
template <class Record>
bool ReadFixed(const Bytes& bytes, Record& out) {
  // There must be at least the id byte: for an empty vector, size() - 1 would wrap around to a
  // huge length.
  const NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(bytes.data() + 1, static_cast<KIV::uint32>(bytes.size() - 1));
  return out.Read(stream);
}

// Success is read from the stream's failure flag after Deserialize has run, so look at out only
// when this returns true.
template <class Record>
bool ReadStream(const Bytes& bytes, Record& out) {
  const NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(bytes.data() + 1, static_cast<KIV::uint32>(bytes.size() - 1));
  out.Deserialize(stream);
  return !stream.HasFailed();
}

// The functions hold references to records of the test body and run later, in the loop, so those
// records must stay alive and unchanged until then.
struct FixedCase {
  const char* name;
  std::function<Bytes()> write;
  Bytes expected;
  // Reads the message back and compares it with what was written.
  std::function<bool(const Bytes&)> readBack;
};

// Values such as 0x11223344 have four different bytes, so a wrong byte order shows up: it must
// appear as 44 33 22 11, lowest byte first.
TEST(SessionMessagesTest, FixedRecordsHaveTheirLayoutAndReadBack) {
  ONLINE::MsgLobbyTimer timer;
  timer.m_Running = 1;
  timer.m_EndTime = 0x11223344;
  timer.m_Remaining = 0x0A0B0C0D;
  ONLINE::MsgPlayerStatusChanged status;
  status.m_Status = -2;
  status.m_PlayerId = 0x0102030405060708ull;
  ONLINE::MsgAllAgainInLobby again;
  again.m_Spectator = 7;
  ONLINE::MsgGameInitEnd init;
  init.m_RacePlayerCount = 12;
  ONLINE::MsgSyncKick kick;
  kick.m_TaskKey = 0xDEADBEEF;
  kick.m_PlayerId = 0x99;
  ONLINE::MsgTimerClockSynch clock;
  clock.m_ClockId = 0xA1A2A3A4A5A6A7A8ull;
  clock.m_Elapsed = 2000;

  // Each field sits at a multiple of its own size, counted from the id byte, with zeros in the
  // gaps. The status record has the id at 0, padding at 1 to 3, the 32-bit status at 4 and the
  // 64-bit player id at 8, 16 bytes in all.
  const std::vector<FixedCase> cases = {
      {"lobby timer", [&] { return WriteFixed(timer); },
       {64, 1, 0, 0, 0x44, 0x33, 0x22, 0x11, 0x0D, 0x0C, 0x0B, 0x0A},
       [&](const Bytes& b) {
         ONLINE::MsgLobbyTimer r;
         return ReadFixed(b, r) && r.m_Running == 1 && r.m_EndTime == timer.m_EndTime && r.m_Remaining == timer.m_Remaining;
       }},
      {"status", [&] { return WriteFixed(status); },
       {65, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 8, 7, 6, 5, 4, 3, 2, 1},
       [&](const Bytes& b) {
         ONLINE::MsgPlayerStatusChanged r;
         return ReadFixed(b, r) && r.m_Status == -2 && r.m_PlayerId == status.m_PlayerId;
       }},
      {"all again in lobby", [&] { return WriteFixed(again); }, {69, 7},
       [&](const Bytes& b) {
         ONLINE::MsgAllAgainInLobby r;
         return ReadFixed(b, r) && r.m_Spectator == 7;
       }},
      {"game init end", [&] { return WriteFixed(init); }, {70, 0, 0, 0, 12, 0, 0, 0},
       [&](const Bytes& b) {
         ONLINE::MsgGameInitEnd r;
         return ReadFixed(b, r) && r.m_RacePlayerCount == 12;
       }},
      {"sync kick", [&] { return WriteFixed(kick); },
       {72, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE, 0x99, 0, 0, 0, 0, 0, 0, 0},
       [&](const Bytes& b) {
         ONLINE::MsgSyncKick r;
         return ReadFixed(b, r) && r.m_TaskKey == kick.m_TaskKey && r.m_PlayerId == 0x99;
       }},
      {"clock synch", [&] { return WriteFixed(clock); },
       {81, 0, 0, 0, 0, 0, 0, 0, 0xA8, 0xA7, 0xA6, 0xA5, 0xA4, 0xA3, 0xA2, 0xA1, 0xD0, 0x07, 0, 0, 0, 0, 0, 0},
       [&](const Bytes& b) {
         ONLINE::MsgTimerClockSynch r;
         return ReadFixed(b, r) && r.m_ClockId == clock.m_ClockId && r.m_Elapsed == 2000;
       }},
  };
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = c.write();
    EXPECT_EQ(bytes, c.expected);
    EXPECT_TRUE(c.readBack(bytes));
    // One byte short: refused.
    Bytes shorter(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(c.readBack(shorter));
    // Padding from the sender is ignored.
    Bytes padded = bytes;
    // Index 2 is padding in the longer records, even in the lobby timer, whose one-byte m_Running
    // takes index 1. The two-byte record has no index 2, hence the size test first; it is read
    // back unchanged.
    if (padded.size() > 3 && c.expected[2] == 0) padded[2] = 0x5A;
    EXPECT_TRUE(c.readBack(padded));
  }
}

TEST(SessionMessagesTest, StreamRecordsHaveTheirLayoutAndReadBack) {
  ONLINE::MsgVotingAnnounce announce;
  announce.m_VotingId = 3;
  announce.m_AnnounceTime = 5000;
  announce.m_ClockElapsed = 1200;
  // These records are packed, with no padding after the id. 5000 is 0x1388 and goes out as 88 13 0
  // 0; three 32-bit values and the id make 13 bytes.
  EXPECT_EQ(WriteStream(announce), (Bytes{74, 3, 0, 0, 0, 0x88, 0x13, 0, 0, 0xB0, 0x04, 0, 0}));
  ONLINE::MsgVotingAnnounce announceBack;
  ASSERT_TRUE(ReadStream(WriteStream(announce), announceBack));
  EXPECT_EQ(announceBack.m_ClockElapsed, 1200u);

  ONLINE::MsgVotingStart start;
  start.m_VotingId = 1;
  start.m_VotingTime = 30000;
  start.m_Options = {0xAAAA, 0xBBBB};
  EXPECT_EQ(WriteStream(start).size(), 1u + 4 + 4 + 1 + 8);
  ONLINE::MsgVotingStart startBack;
  ASSERT_TRUE(ReadStream(WriteStream(start), startBack));
  EXPECT_EQ(startBack.m_Options, start.m_Options);

  ONLINE::MsgVotingCast cast;
  cast.m_VoterId = 0x1122334455667788ull;
  cast.m_VotingId = 1;
  cast.m_OptionIndex = 2;
  EXPECT_EQ(WriteStream(cast), (Bytes{76, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 1, 0, 0, 0, 2, 0, 0, 0}));

  ONLINE::MsgVotingResults results;
  results.m_VotingId = 9;
  results.m_WinningIndex = 1;
  // Eight zero bytes after the winning index.
  EXPECT_EQ(WriteStream(results), (Bytes{77, 9, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  ONLINE::MsgVotingAnnounceSpectator spectator;
  spectator.m_VotingId = 4;
  spectator.m_VotingTime = 20000;
  spectator.m_ClockElapsed = 7000;
  spectator.m_Options = {10, 20, 30};
  spectator.m_Counts = {1, 0, 2};
  spectator.m_HostVote = 2;
  spectator.m_Votes = {{0x100, 0}, {0x200, 2}, {0x300, 2}};
  const Bytes spectatorBytes = WriteStream(spectator);
  // The id, three 32-bit values (12), one count byte serving both the options and their counts,
  // three options (12), three counts (12), the host's vote, the number of votes, and three votes
  // of nine bytes, eight for the voter and one for the option: 67 bytes.
  EXPECT_EQ(spectatorBytes.size(), 1u + 12 + 1 + 12 + 12 + 1 + 1 + 27);
  ONLINE::MsgVotingAnnounceSpectator spectatorBack;
  ASSERT_TRUE(ReadStream(spectatorBytes, spectatorBack));
  EXPECT_EQ(spectatorBack.m_Counts, spectator.m_Counts);
  EXPECT_EQ(spectatorBack.m_Votes, spectator.m_Votes);
  EXPECT_EQ(spectatorBack.m_HostVote, 2);

  ONLINE::MsgChat chat;
  chat.m_Value = 5;
  chat.m_Text = u"gg";
  // The length byte counts UTF-16 units, not bytes, and no terminator follows: "gg" has length 2
  // and takes four bytes.
  EXPECT_EQ(WriteStream(chat), (Bytes{79, 5, 0, 0, 0, 2, 'g', 0, 'g', 0}));
  ONLINE::MsgChat empty;
  // An empty line: the id, the 32-bit value and a zero length, six bytes in all.
  EXPECT_EQ(WriteStream(empty), (Bytes{79, 0, 0, 0, 0, 0}));
  ONLINE::MsgChat chatBack;
  ASSERT_TRUE(ReadStream(WriteStream(chat), chatBack));
  EXPECT_EQ(chatBack.m_Text, u"gg");
}

TEST(SessionMessagesTest, CountsPastWhatFollowsAreRefused) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::function<bool(const Bytes&)> read;
  };
  const auto readStart = [](const Bytes& b) {
    ONLINE::MsgVotingStart r;
    return ReadStream(b, r);
  };
  const auto readSpectator = [](const Bytes& b) {
    ONLINE::MsgVotingAnnounceSpectator r;
    return ReadStream(b, r);
  };
  const auto readChat = [](const Bytes& b) {
    ONLINE::MsgChat r;
    return ReadStream(b, r);
  };
  // Each message starts like a valid one and then runs out. 200 options need 800 bytes and four
  // follow; nine votes need 81 and nine follow; 255 units need 510 and two follow. The second
  // message ends one byte short of its second 32-bit value, before any count.
  const std::vector<Case> cases = {
      {"voting start promises 200 options", {75, 1, 0, 0, 0, 0, 0, 0, 0, 200, 1, 0, 0, 0}, readStart},
      {"voting start without its count", {75, 1, 0, 0, 0, 0, 0, 0}, readStart},
      {"spectator record promises 9 votes",
       {78, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 5, 0, 0, 0, 1, 0, 0, 0, 255, 9, 1, 0, 0, 0, 0, 0, 0, 0, 0}, readSpectator},
      {"chat line promises 255 units", {79, 0, 0, 0, 0, 255, 'a', 0}, readChat},
      {"chat line with an odd byte", {79, 0, 0, 0, 0, 1, 'a'}, readChat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.read(c.bytes));
  }
  // A text longer than its count byte can say is not sent.
  ONLINE::MsgChat longChat;
  // One more than the 255 a single byte can hold. Cut to a byte, 256 would become 0, so the write
  // itself has to fail.
  longChat.m_Text.assign(256, u'x');
  NET::BitStream stream;
  EXPECT_FALSE(ONLINE::WriteMessage(longChat, stream));
}

TEST(SessionMessagesTest, ReflectedRecordsTravelAlignedAndBounded) {
  SaveSystem::SerializerRegistry registry;
  SaveSystem::SerializerContext context{&registry, true, 0};
  savetest::OneInt sent;
  sent.a = -123456;
  NET::BitStream stream;
  stream.WriteBit(true);  // the blob starts on the next byte
  ASSERT_TRUE(ONLINE::WriteReflectedRecord(stream, context, savetest::OneInt::GetMetadata(), &sent));
  const KIV::uint32 size = static_cast<KIV::uint32>(context.CalculateSize(savetest::OneInt::GetMetadata(), &sent));
  // One byte for the leading bit and its alignment, four for the size field, then the record
  // itself.
  EXPECT_EQ(stream.GetByteLength(), 1u + 4 + size);
  // Index 1 is the low byte of the size field; checking it alone is enough only while the record
  // is shorter than 256 bytes.
  EXPECT_EQ(stream.GetData()[1], size);

  const NET::BitStream reader = NET::BitStream::BitStreamOnBuffer(stream.GetData(), stream.GetByteLength());
  // The reader must take the same leading bit. Without this it would still stand at byte 0,
  // already aligned, and take the size from there.
  reader.ReadBit();
  savetest::OneInt got;
  ASSERT_TRUE(ONLINE::ReadReflectedRecord(reader, context, savetest::OneInt::GetMetadata(), &got));
  EXPECT_EQ(got.a, -123456);

  struct Case {
    const char* name;
    Bytes bytes;
  };
  Bytes longer(stream.GetData(), stream.GetData() + stream.GetByteLength());
  // With the next line the size field reads 0x0801, low byte first, while the bytes after it stay
  // as they were.
  longer[1] = 0x01;
  longer[2] = 0x08;  // 2049 bytes
  // Here the size field stays right and the record's last byte is missing.
  Bytes cut(stream.GetData(), stream.GetData() + stream.GetByteLength() - 1);
  for (const Case& c : {Case{"longer than the buffer", longer}, Case{"cut short", cut}}) {
    SCOPED_TRACE(c.name);
    const NET::BitStream damaged = NET::BitStream::BitStreamOnBuffer(c.bytes.data(), static_cast<KIV::uint32>(c.bytes.size()));
    damaged.ReadBit();
    savetest::OneInt untouched;
    // A value the sent record does not have, so a refused read that still wrote into the record
    // would be noticed.
    untouched.a = 7;
    EXPECT_FALSE(ONLINE::ReadReflectedRecord(damaged, context, savetest::OneInt::GetMetadata(), &untouched));
    EXPECT_EQ(untouched.a, 7);
  }
}

// ---------------------------------------------------------------------------------------------------
// The listener table

class Receiver : public NET::MessageListenerT<unsigned int> {
 public:
  bool OnPing(KIV::uint64 sender) {
    senders.push_back(sender);
    return true;
  }
  bool OnStatus(const ONLINE::MsgPlayerStatusChanged& message, KIV::uint64 sender) {
    statuses.push_back(message.m_Status);
    senders.push_back(sender);
    return true;
  }
  // An executor also accepts a handler without a sender, so chat lines leave no entry in senders.
  bool OnChat(const ONLINE::MsgChat& message) {
    texts.push_back(message.m_Text);
    return true;
  }
  // Called for an id registered with a null executor. The result becomes that of Dispatch: here,
  // whether the body holds at least one bit.
  bool OnMessage(unsigned int id, const NET::BitStream& stream, KIV::uint64) override {
    raw.push_back(id);
    return stream.GetRemainingBits() > 0;
  }
  std::vector<KIV::uint64> senders;
  std::vector<KIV::int32> statuses;
  std::vector<std::u16string> texts;
  std::vector<unsigned int> raw;
};

TEST(MessageListenerTableTest, DispatchesByIdAndRefusesWhatDoesNotRead) {
  // Declared before the receiver and so destroyed after it, because a listener's ids leave the
  // table when the listener is destroyed.
  NET::MessageListenerTable table;
  // RegisterMessage takes no table argument, so the local table has to be the program-wide one
  // while the ids are registered.
  NET::SetMessageListenerTableForTests(&table);
  Receiver receiver;
  ASSERT_TRUE(receiver.RegisterMessage(71, new NET::MsgExecutor<Receiver>(&receiver, &Receiver::OnPing)));
  ASSERT_TRUE(receiver.RegisterMessage(
      65, new NET::CastMsgExecutor<Receiver, ONLINE::MsgPlayerStatusChanged>(&receiver, &Receiver::OnStatus)));
  ASSERT_TRUE(receiver.RegisterMessage(79, new NET::MsgExecutor<Receiver, ONLINE::MsgChat>(&receiver, &Receiver::OnChat)));
  ASSERT_TRUE(receiver.RegisterMessage(90, nullptr));
  // The calls below go to the local table directly. Resetting the program-wide setting keeps it
  // from pointing at a table that ends with this test.
  NET::SetMessageListenerTableForTests(nullptr);

  // A message without a body is dispatched with a null pointer and length 0.
  EXPECT_TRUE(table.Dispatch(71, nullptr, 0, 0x42));
  ONLINE::MsgPlayerStatusChanged status;
  status.m_Status = 2;
  status.m_PlayerId = 0x42;
  Bytes bytes = WriteFixed(status);
  EXPECT_TRUE(table.Dispatch(65, bytes.data() + 1, static_cast<KIV::uint32>(bytes.size() - 1), 0x42));
  // The full body is 15 bytes: three of padding, four of status and eight of player id.
  EXPECT_FALSE(table.Dispatch(65, bytes.data() + 1, 7, 0x42));  // short: the handler never runs
  ONLINE::MsgChat chat;
  chat.m_Text = u"hi";
  bytes = WriteStream(chat);
  EXPECT_TRUE(table.Dispatch(79, bytes.data() + 1, static_cast<KIV::uint32>(bytes.size() - 1), 0x43));
  // The body of "hi" is nine bytes: the value (4), the length (1) and the text (4). Six bytes end
  // inside the text.
  EXPECT_FALSE(table.Dispatch(79, bytes.data() + 1, 6, 0x43));  // one unit of two
  const KIV::uint8 one = 1;
  EXPECT_TRUE(table.Dispatch(90, &one, 1, 0x44));  // no executor: the listener's own operation
  EXPECT_FALSE(table.Dispatch(91, &one, 1, 0x44));  // nobody holds 91

  // One entry from OnPing and one from OnStatus, in that order; the shortened status message adds
  // nothing because its handler was not called.
  EXPECT_EQ(receiver.senders, (std::vector<KIV::uint64>{0x42, 0x42}));
  EXPECT_EQ(receiver.statuses, (std::vector<KIV::int32>{2}));
  EXPECT_EQ(receiver.texts, (std::vector<std::u16string>{u"hi"}));
  EXPECT_EQ(receiver.raw, (std::vector<unsigned int>{90}));
}

TEST(MessageListenerTableTest, AnIdBelongsToOneListenerUntilItIsDestroyed) {
  NET::MessageListenerTable table;
  NET::SetMessageListenerTableForTests(&table);
  Receiver second;
  {
    Receiver first;
    ASSERT_TRUE(first.RegisterMessage(71, new NET::MsgExecutor<Receiver>(&first, &Receiver::OnPing)));
    EXPECT_FALSE(second.RegisterMessage(71, new NET::MsgExecutor<Receiver>(&second, &Receiver::OnPing)));
    // Find gives null for an id nobody holds, so this relies on the registration above having
    // succeeded. The refused attempt must leave the first listener's entry in place.
    EXPECT_EQ(table.Find(71)->m_pListener, &first);
  }
  // Destroying first took its entry out; otherwise the table would keep a pointer to a dead
  // listener and 71 could not be taken again.
  EXPECT_EQ(table.Find(71), nullptr);
  EXPECT_TRUE(second.RegisterMessage(71, new NET::MsgExecutor<Receiver>(&second, &Receiver::OnPing)));
  NET::SetMessageListenerTableForTests(nullptr);
  EXPECT_TRUE(table.Dispatch(71, nullptr, 0, 9));
  EXPECT_EQ(second.senders, (std::vector<KIV::uint64>{9}));
}

}  // namespace
