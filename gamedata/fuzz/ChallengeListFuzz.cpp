// Fuzz target of the challenge list's wire form: any bytes read as a downloaded challenge block, then
// written again. Nothing may crash, read out of bounds or reserve more than the block can hold.
#include <cstddef>
#include <cstdint>

#include "gamedata/events/ChallengeList.h"
#include "net/BitStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > NET::BitStream::kMaxCapacity) return 0;
  const NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(data, static_cast<KIV::uint32>(size));
  GameData::ChallengeList list;
  list.Deserialize(stream);
  NET::BitStream out = NET::BitStream::BitStreamSized(static_cast<KIV::uint32>(size) + 8);
  list.Serialize(out);
  return 0;
}
