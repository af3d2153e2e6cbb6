// The session's synchronised values over two loopback machines: what the host changes reaches the
// client's table in one message 73 and is cleared on the host, nothing is sent while nothing
// changed, and messages 73 that no host would send are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/BitStream.h"
#include "online/session/SessionDataSynchronizerSessionModule.h"
#include "online/session/SessionMessages.h"
#include "online/sync/SessionDataSynchronizer.h"
#include "online/tests/SessionLoopback.h"

namespace {

using namespace SessionLoopback;
using ONLINE::SessionDataSynchronizerSessionModule;

// Values 0 (4 bytes) and 2 (8 bytes) take part; value 1 is not declared.
class TestTable : public BaseSessionDataSynchronizer {
 public:
  TestTable() { Reset(); }
  bool IsActive() const override { return true; }
  void Declare() override {
    m_values[0].Size = 4;
    m_values[2].Size = 8;
  }
  void Publish(KIV::uint32 value) override { published.push_back(value); }
  void Set(int index, KIV::uint64 data) {
    m_values[index].Data = data;
    m_values[index].Changed = true;
  }
  std::vector<KIV::uint32> published;
};

class SessionDataSyncTest : public LoopbackSessionTest {
 protected:
  void SetUp() override {
    SessionLoopback::LoopbackSessionTest::SetUp();
    Join(*client);
    Module(*host).SetTable(&hostTable);
    Module(*client).SetTable(&clientTable);
    // Notification 15 also told of the match data the join brought.
    host->recorder.notes.clear();
    client->recorder.notes.clear();
  }
  static SessionDataSynchronizerSessionModule& Module(Peer& peer) { return *peer.session->GetSynchronizerModule(); }
  int SessionDataNotes(Peer& peer) const {
    int count = 0;
    for (const Note& note : peer.recorder.notes) count += note.code == ONLINE::kNoteSessionData ? 1 : 0;
    return count;
  }
  // Message 73 as the client's table receives it, after its id byte.
  bool Deliver(const Bytes& bytes, KIV::uint64 sender = kHostId) {
    return client->table.Dispatch(ONLINE::kMsgSessionDataUpdate, bytes.data(), static_cast<KIV::uint32>(bytes.size()),
                                  sender);
  }
  TestTable hostTable;
  TestTable clientTable;
};

TEST_F(SessionDataSyncTest, TheHostsChangedValuesReachTheClientOnceAndAreClearedOnTheHost) {
  ASSERT_EQ(hostTable.GetCount(), 3);
  Frames(2);
  EXPECT_TRUE(loop.m_queue.empty());
  EXPECT_EQ(SessionDataNotes(*client), 0) << "nothing changed: nothing sent";

  hostTable.Set(0, 0xA1B2C3D4);
  hostTable.Set(2, 0x1122334455667788ull);
  Frames(1);
  EXPECT_EQ(loop.refused, 0);
  EXPECT_EQ(clientTable.GetValue(0).Data, 0xA1B2C3D4u);
  EXPECT_EQ(clientTable.GetValue(2).Data, 0x1122334455667788ull) << "the value after the first kept its place";
  EXPECT_EQ(clientTable.published, (std::vector<KIV::uint32>{0xA1B2C3D4u}));
  EXPECT_EQ(SessionDataNotes(*client), 1);
  EXPECT_EQ(SessionDataNotes(*host), 0);
  EXPECT_EQ(hostTable.GetChangedMask(), 0u);
  EXPECT_EQ(hostTable.GetValue(2).Data, 0u) << "the host's values go back to 0 once sent";
  EXPECT_EQ(hostTable.GetCount(), 3) << "the declarations stay";

  Frames(3);
  EXPECT_EQ(SessionDataNotes(*client), 1) << "sent once";
  // The client's own changes are never sent.
  clientTable.Set(0, 7);
  Frames(1);
  EXPECT_EQ(hostTable.GetValue(0).Data, 0u);
}

TEST_F(SessionDataSyncTest, MessagesNoHostWouldSendAreRefusedAndChangeNothing) {
  const auto message = [](KIV::uint32 mask, int values) {
    NET::BitStream stream;
    stream.WriteUInt32(mask);
    for (int i = 0; i < values; ++i) stream.WriteUInt64(0x0101010101010101ull * static_cast<KIV::uint64>(i + 2));
    return Bytes(stream.GetData(), stream.GetData() + stream.GetByteLength());
  };
  struct Case {
    const char* name;
    Bytes bytes;
    KIV::uint64 sender;
  };
  const Case cases[] = {
      {"no mask", {0x01, 0x00}, kHostId},
      {"a mask past the table", message(0x9, 2), kHostId},
      {"a value short", [&] {
         Bytes bytes = message(0x5, 2);
         bytes.pop_back();
         return bytes;
       }(),
       kHostId},
      {"fewer values than the mask names", message(0x5, 1), kHostId},
      {"from a player who does not host", message(0x1, 1), kThirdId},
  };
  for (const Case& c : cases) {
    SessionLogCapture capture;
    EXPECT_FALSE(Deliver(c.bytes, c.sender)) << c.name;
    EXPECT_NE(capture.Take().find("refused"), std::string::npos) << c.name;
    EXPECT_EQ(clientTable.GetValue(0).Data, 0u) << c.name;
    EXPECT_TRUE(clientTable.published.empty()) << c.name;
  }
  EXPECT_EQ(SessionDataNotes(*client), 0);

  // The host ignores the message; a client without a table reads nothing from it.
  EXPECT_TRUE(host->table.Dispatch(ONLINE::kMsgSessionDataUpdate, message(0x1, 1).data(), 12, kClientId));
  EXPECT_EQ(hostTable.GetValue(0).Data, 0u);
  Module(*client).SetTable(nullptr);
  EXPECT_TRUE(Deliver(message(0x1, 1)));
  EXPECT_EQ(SessionDataNotes(*client), 0);
  // A whole message is taken.
  Module(*client).SetTable(&clientTable);
  EXPECT_TRUE(Deliver(message(0x5, 2)));
  EXPECT_EQ(clientTable.GetValue(2).Data, 0x0303030303030303ull);
  EXPECT_EQ(SessionDataNotes(*client), 1);
}

}  // namespace
