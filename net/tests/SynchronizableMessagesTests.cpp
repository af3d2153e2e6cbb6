// Messages of replicated objects: the 24-byte key, the listener table and the hand-over.
#include <gtest/gtest.h>

#include <vector>

#include "net/BitStream.h"
#include "net/SynchronizableMessages.h"

namespace {

using NET::SynchronizableMsgID;

struct Received {
  SynchronizableMsgID key;
  std::vector<KIV::uint8> payload;
  KIV::uint64 sender = 0;
  const char* via = "";
};

class RecordingListener : public NET::SynchronizableMsgListener {
 public:
  void OnSynchronizableMessage(const SynchronizableMsgID& key, const KIV::uint8* payload, KIV::uint32 length,
                               KIV::uint64 sender) override {
    // The bytes are copied, so later checks don't depend on the caller's buffer. A length of 0
    // gives an empty vector.
    m_received.push_back({key, std::vector<KIV::uint8>(payload, payload + length), sender, "operation"});
  }
  std::vector<Received> m_received;
};

// This keeps its own list, apart from the listener's, so a test can tell which of the two a
// message was handed to.
class RecordingFunctor : public NET::SynchronizableMsgFunctor {
 public:
  void operator()(const SynchronizableMsgID& key, const KIV::uint8* payload, KIV::uint32 length,
                  KIV::uint64 sender) override {
    m_received.push_back({key, std::vector<KIV::uint8>(payload, payload + length), sender, "functor"});
  }
  std::vector<Received> m_received;
};

SynchronizableMsgID MakeKey(KIV::uint64 owner, KIV::uint64 serial, KIV::uint64 code) {
  SynchronizableMsgID key;
  key.m_uOwnerId = owner;
  key.m_uSerialWord = serial;
  key.m_uCodeWord = code;
  return key;
}

// Lays out a message as the dispatcher expects it: the 24 key bytes, then the payload with no
// length field between. Two payload bytes make a 26-byte message; an empty payload leaves just the
// key.
std::vector<KIV::uint8> MakeMessage(const SynchronizableMsgID& key, std::vector<KIV::uint8> payload) {
  KIV::uint8 bytes[SynchronizableMsgID::kSize];
  key.ToBytes(bytes);
  std::vector<KIV::uint8> message(bytes, bytes + sizeof(bytes));
  message.insert(message.end(), payload.begin(), payload.end());
  return message;
}

// One dispatcher serves all tests in the process, so registrations have to end with their test.
// The listeners are locals, and their destruction removes what they registered.
NET::SynchronizableMsgDispatcher& Dispatcher() { return NET::SynchronizableMsgDispatcher::Instance(); }

TEST(SynchronizableMessages, KeyBytesAreThreeLittleEndianWords) {
  // Each byte of the owner word is different, so a wrong byte order shows at once: the lowest
  // byte, 08, comes first. The serial word starts at offset 8 and the code word at offset 16.
  const SynchronizableMsgID key = MakeKey(0x0102030405060708ull, 0x11, 0x0001);
  const std::vector<KIV::uint8> message = MakeMessage(key, {});
  const std::vector<KIV::uint8> expected = {8, 7, 6, 5, 4, 3, 2, 1, 0x11, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(message, expected);
  EXPECT_TRUE(SynchronizableMsgID::FromBytes(message.data()) == key);
}

TEST(SynchronizableMessages, PayloadGoesToTheListenerOfExactlyThatKey) {
  RecordingListener a, b;
  RecordingFunctor functor;
  // Keys that differ in one word each, registered out of order.
  const SynchronizableMsgID keys[] = {MakeKey(7, 1, 1), MakeKey(7, 1, 2), MakeKey(7, 2, 1), MakeKey(6, 9, 9)};
  // keys[0] differs from keys[1] only in the code word and from keys[2] only in the serial word,
  // so a lookup that skipped either would hand a message to the wrong receiver. keys[3] has the
  // smallest owner word but the largest other two.
  ASSERT_TRUE(a.RegisterMessage(keys[2]));
  ASSERT_TRUE(b.RegisterMessage(keys[0], &functor));
  ASSERT_TRUE(a.RegisterMessage(keys[3]));
  ASSERT_TRUE(b.RegisterMessage(keys[1]));
  // A refused registration must leave the first one untouched: the message for keys[0] below still
  // reaches the functor given by b.
  EXPECT_FALSE(a.RegisterMessage(keys[0]));  // held by b

  const std::vector<KIV::uint8> m0 = MakeMessage(keys[0], {0xAA, 0xBB});
  const std::vector<KIV::uint8> m1 = MakeMessage(keys[1], {0x01});
  const std::vector<KIV::uint8> m2 = MakeMessage(keys[2], {});
  EXPECT_TRUE(Dispatcher().Receive(m0.data(), static_cast<KIV::uint32>(m0.size()), 42));
  EXPECT_TRUE(Dispatcher().Receive(m1.data(), static_cast<KIV::uint32>(m1.size()), 43));
  // m2 is exactly 24 bytes, the shortest message that is accepted, and arrives with an empty
  // payload.
  EXPECT_TRUE(Dispatcher().Receive(m2.data(), static_cast<KIV::uint32>(m2.size()), 44));

  ASSERT_EQ(functor.m_received.size(), 1u);  // the functor instead of b's operation
  EXPECT_TRUE(functor.m_received[0].key == keys[0]);
  EXPECT_EQ(functor.m_received[0].payload, (std::vector<KIV::uint8>{0xAA, 0xBB}));
  EXPECT_EQ(functor.m_received[0].sender, 42u);
  ASSERT_EQ(b.m_received.size(), 1u);
  EXPECT_TRUE(b.m_received[0].key == keys[1]);
  EXPECT_EQ(b.m_received[0].payload, (std::vector<KIV::uint8>{0x01}));
  // a also holds keys[3], for which nothing was sent, so one entry is the full count.
  ASSERT_EQ(a.m_received.size(), 1u);
  EXPECT_TRUE(a.m_received[0].key == keys[2]);
  EXPECT_TRUE(a.m_received[0].payload.empty());
  EXPECT_EQ(a.m_received[0].sender, 44u);
}

TEST(SynchronizableMessages, MessagesWithoutAListenerOrShorterThanTheKeyAreDropped) {
  RecordingListener listener;
  const SynchronizableMsgID key = MakeKey(1, 2, 3);
  ASSERT_TRUE(listener.RegisterMessage(key));
  const std::vector<KIV::uint8> other = MakeMessage(MakeKey(1, 2, 4), {5});
  EXPECT_FALSE(Dispatcher().Receive(other.data(), static_cast<KIV::uint32>(other.size()), 1));
  const std::vector<KIV::uint8> full = MakeMessage(key, {5});
  // The buffer really holds 25 bytes; only the length passed in makes it short. 23 is the largest
  // size that must still be refused.
  for (KIV::uint32 size : {0u, 1u, 23u}) {
    EXPECT_FALSE(Dispatcher().Receive(full.data(), size, 1)) << size;
  }
  // A length of 30 would pass the size check, so the null pointer has to be refused on its own
  // account.
  EXPECT_FALSE(Dispatcher().Receive(nullptr, 30, 1));
  EXPECT_TRUE(listener.m_received.empty());

  // A destroyed listener leaves nothing behind.
  const int before = Dispatcher().GetCount();
  {
    // The inner scope ends the listener's life before the count is taken again. An entry left
    // behind would point at a dead object when the late message arrives.
    RecordingListener gone;
    ASSERT_TRUE(gone.RegisterMessage(MakeKey(9, 9, 9)));
    EXPECT_EQ(Dispatcher().GetCount(), before + 1);
  }
  EXPECT_EQ(Dispatcher().GetCount(), before);
  const std::vector<KIV::uint8> late = MakeMessage(MakeKey(9, 9, 9), {});
  EXPECT_FALSE(Dispatcher().Receive(late.data(), static_cast<KIV::uint32>(late.size()), 1));
  // The message is now passed at full length, so its refusal comes from the missing registration
  // and not from its size.
  listener.UnregisterMessage(key);
  EXPECT_FALSE(Dispatcher().Receive(full.data(), static_cast<KIV::uint32>(full.size()), 1));
}

TEST(SynchronizableMessages, StreamMessagesStartAtThePosition) {
  RecordingListener listener;
  const SynchronizableMsgID key = MakeKey(0xFEEDull, 5, 1);
  ASSERT_TRUE(listener.RegisterMessage(key));
  const std::vector<KIV::uint8> message = MakeMessage(key, {0x12, 0x34});
  // With a lead of 3 bits every message byte straddles two stream bytes, so key and payload have
  // to be read bit by bit or shifted into place.
  for (KIV::uint32 lead : {8u, 3u}) {  // after the message identifier byte, and at an odd bit offset
    NET::BitStream stream;
    stream.WriteUIntBits(0x5A, lead);
    stream.WriteBytes(message.data(), static_cast<KIV::uint32>(message.size()));
    // Receive takes the key from the current position. Starting at 0 would read the lead bits as
    // part of the key, and no listener would match.
    stream.SetPosition(lead);
    EXPECT_TRUE(Dispatcher().Receive(stream, 77)) << lead;
    // The short form: only the key's first bytes after the position.
    NET::BitStream cut;
    cut.WriteUIntBits(0, lead);
    // 20 bytes leave 160 bits after the position where the key needs 192, so the stream must be
    // refused before a whole key is read.
    cut.WriteBytes(message.data(), 20);
    cut.SetPosition(lead);
    EXPECT_FALSE(Dispatcher().Receive(cut, 77)) << lead;
  }
  // One message for each lead; the two cut streams added nothing.
  ASSERT_EQ(listener.m_received.size(), 2u);
  for (const Received& r : listener.m_received) {
    EXPECT_EQ(r.payload, (std::vector<KIV::uint8>{0x12, 0x34}));
    EXPECT_EQ(r.sender, 77u);
  }
}

}  // namespace
