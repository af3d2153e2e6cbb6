/*
 * Holds what the statistics rows share: streaming, copying, resetting and filling from a
 * leaderboard read. FillFromResult drives the fill: it resets the row, sets the common members and
 * then calls the virtual ReadAttributes, where a derived row decodes its own columns, with
 * ReadPackedColumn to fetch the packed value. IsValid carries the outcome through these steps.
 */
#include "online/records/OnlineStatsRowBase.h"

#include "kiv/core/LogContext.h"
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
  // Everything is read into locals first, and the row is touched only after this check, so a short
  // stream cannot leave it half updated.
  if (stream.HasFailed()) return;
  Rank = rank;
  UserId = userId;
  for (int i = 0; i < kNameUnits; ++i) Name[i] = name[i];
  // Whatever the peer sent, the name stays terminated for its readers.
  Name[kNameUnits - 1] = 0;
  IsValid = valid;
}

void OnlineStatsRowBase::FillFromRow(const StatsReadRow& row) { (void)row; }

void OnlineStatsRowBase::FillFromResult(const NET::StatsReadResults::Row& row, int attribute) {
  ResetToDefaults();
  SetName(row.m_nick);
  UserId = row.m_nickHash;
  Rank = static_cast<KIV::int32>(row.m_rank);
  // Rank and the mark are set before ReadAttributes runs: a derived row may lower the mark, and
  // the warning in ReadPackedColumn prints Rank.
  IsValid = true;
  ReadAttributes(row, attribute);
}

bool OnlineStatsRowBase::ReadPackedColumn(const NET::StatsReadResults::Row& row, int attribute, const char* table,
                                          KIV::uint64& value) const {
  value = 0;
  const int count = row.m_fields.Count();
  if (count == 0) return true;
  // The column at the index only decides whether the row counts; the value itself comes from
  // column 0.
  if (attribute < 0 || attribute >= count || !row.m_fields[attribute].HasValue()) return false;
  const NET::CStatField& field = row.m_fields[0];
  if (field.GetType() == NET::NetAttribute::kInt64) {
    value = static_cast<KIV::uint64>(field.GetInt64Value());
    return true;
  }
  if (field.GetType() == NET::NetAttribute::kInt32) {
    // Going through 32 unsigned bits prevents sign extension: -1 becomes 0x00000000FFFFFFFF, so
    // the upper half stays zero.
    value = static_cast<KIV::uint32>(field.GetInt32Value());
    return true;
  }
  static const KIV::LogContext log("/GAME/ONLINE/STATS");
  log.Warning("%s row of rank %d dropped: column 0 holds a value of type %d, not a packed integer", table, Rank,
              static_cast<int>(field.GetType()));
  return false;
}

void OnlineStatsRowBase::ReadAttributes(const NET::StatsReadResults::Row& row, int attribute) {
  (void)row;
  (void)attribute;
}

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
  // Clears what a longer earlier name left behind, since Serialize writes all 64 units. A null
  // name ends up here with i at 0 and empties the field.
  for (; i < kNameUnits; ++i) Name[i] = 0;
}

}  // namespace ONLINE
