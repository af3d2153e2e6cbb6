#include "online/records/OnlineStatsRowBase.h"

#include "net/BitStream.h"

namespace ONLINE {

OnlineStatsRowBase::~OnlineStatsRowBase() = default;

void OnlineStatsRowBase::Serialize(NET::BitStream& stream) const {
  stream.WriteRaw32(static_cast<KIV::uint32>(Rank));
  stream.WriteUInt64(UserId);
  for (char16_t unit : Name) stream.WriteRaw16(static_cast<KIV::uint16>(unit));
  stream.WriteBit(IsValid);
}

void OnlineStatsRowBase::Deserialize(const NET::BitStream& stream) {
  const KIV::int32 rank = static_cast<KIV::int32>(stream.ReadUInt32());
  const KIV::uint64 userId = stream.ReadUInt64();
  char16_t name[kNameUnits];
  for (char16_t& unit : name) unit = static_cast<char16_t>(stream.ReadRaw16());
  const bool valid = stream.ReadBit();
  if (stream.HasFailed()) return;
  Rank = rank;
  UserId = userId;
  for (int i = 0; i < kNameUnits; ++i) Name[i] = name[i];
  // Whatever the peer sent, the name stays terminated for its readers.
  Name[kNameUnits - 1] = 0;
  IsValid = valid;
}

void OnlineStatsRowBase::FillFromRow(const StatsReadRow& row) { (void)row; }

void OnlineStatsRowBase::Assign(const OnlineStatsRowBase& other) {
  if (&other == this) return;
  UserId = other.UserId;
  for (int i = 0; i < kNameUnits; ++i) Name[i] = other.Name[i];
  Rank = other.Rank;
  IsValid = other.IsValid;
}

void OnlineStatsRowBase::ResetBase() {
  UserId = 0;
  for (char16_t& unit : Name) unit = 0;
  Rank = -1;
  IsValid = false;
}

void OnlineStatsRowBase::SetName(const char16_t* name) {
  int i = 0;
  for (; name != nullptr && name[i] != 0 && i < kNameUnits - 1; ++i) Name[i] = name[i];
  for (; i < kNameUnits; ++i) Name[i] = 0;
}

}  // namespace ONLINE
