// Hands random messages to the dispatcher of replicated-object messages.
//
// The first input byte gives the bit offset of the message in its stream (0 to 7) and whether the
// raw-byte form is used; keys are registered for the first key of the input and a few neighbours,
// so that both delivered and dropped messages are exercised. Checks: a delivered payload is the
// message less its key and lies inside the message; nothing is delivered for a message shorter
// than the key.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/BitStream.h"
#include "net/SynchronizableMessages.h"

namespace {

void SyncFuzzCheck(bool ok) {
  if (!ok) std::abort();
}

class FuzzListener : public NET::SynchronizableMsgListener {
 public:
  void OnSynchronizableMessage(const NET::SynchronizableMsgID&, const KIV::uint8* payload, KIV::uint32 length,
                               KIV::uint64) override {
    ++m_calls;
    m_lastLength = length;
    // Touch every byte: the sanitizers see a read outside the message.
    KIV::uint32 sum = 0;
    for (KIV::uint32 i = 0; i < length; ++i) sum += payload[i];
    m_sum += sum;
  }
  int m_calls = 0;
  KIV::uint32 m_lastLength = 0;
  KIV::uint32 m_sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 4096) return 0;
  const KIV::uint32 lead = data[0] & 7;
  const bool raw = (data[0] & 8) != 0;
  const KIV::uint8* message = data + 1;
  const KIV::uint32 length = static_cast<KIV::uint32>(size - 1);

  FuzzListener listener;
  if (length >= NET::SynchronizableMsgID::kSize) {
    NET::SynchronizableMsgID key = NET::SynchronizableMsgID::FromBytes(message);
    if ((data[0] & 16) == 0) listener.RegisterMessage(key);
    key.m_uCodeWord += 1;
    listener.RegisterMessage(key);
  }
  listener.RegisterMessage(NET::SynchronizableMsgID{});

  NET::SynchronizableMsgDispatcher& dispatcher = NET::SynchronizableMsgDispatcher::Instance();
  bool delivered = false;
  if (raw) {
    delivered = dispatcher.Receive(message, length, 1);
  } else {
    NET::BitStream stream = NET::BitStream::BitStreamSized(length + 1);
    stream.WriteUIntBits(0, lead);
    stream.WriteBytes(message, length);
    stream.SetPosition(lead);
    delivered = dispatcher.Receive(stream, 1);
  }
  SyncFuzzCheck(delivered == (listener.m_calls == 1));
  if (length < NET::SynchronizableMsgID::kSize) SyncFuzzCheck(!delivered);
  if (delivered) SyncFuzzCheck(listener.m_lastLength == length - NET::SynchronizableMsgID::kSize);
  return 0;
}
