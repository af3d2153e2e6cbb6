// Fuzz target of the online counters' network form as a peer sends it: any bytes read into a record
// that holds other values. Checks: a stream shorter than the form fails and leaves the record as it
// was, without moving the read position; a whole form is read and written back bit for bit.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "career/stats/ZEPHStats.h"
#include "net/BitStream.h"

namespace {

void FuzzCheck(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  ZEPHStats::OnlineStats record;
  record.EndedRaces = 321;
  record.m_aTracks[17].m_Values[5] = 99;
  const NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(data, static_cast<KIV::uint32>(size));
  record.Deserialize(stream);
  if (size * 8 < ZEPHStats::OnlineStats::kSerializedBits) {
    FuzzCheck(stream.HasFailed());
    FuzzCheck(stream.GetPosition() == 0);
    FuzzCheck(record.EndedRaces == 321 && record.m_aTracks[17].m_Values[5] == 99);
    return 0;
  }
  FuzzCheck(!stream.HasFailed());
  FuzzCheck(stream.GetPosition() == ZEPHStats::OnlineStats::kSerializedBits);
  NET::BitStream written;
  record.Serialize(written);
  FuzzCheck(written.GetByteLength() == 924u);
  FuzzCheck(std::memcmp(written.GetData(), data, 924) == 0);
  return 0;
}
