/*
 * Keeps a player's statistics as a table of variants sorted by name, which is copied between rows,
 * filled from a back-end row or sent as raw bytes. Names do not travel: the reader matches values
 * by position and type, so two peers understand each other only while their tables hold the same
 * names. The short line's constructor inserts that fixed set before anything else uses it.
 * GetValue inserts a name it does not find, so asking for an unlisted one changes the layout sent.
 */
#include "gamedata/online/OLPlayerStats.h"

#include "net/BitStream.h"
#include "online/OnlineSessionAccess.h"
#include "online/records/StatsReadRow.h"

OLPlayerStats::OLPlayerStats(const OLPlayerStats& other) : ONLINE::OnlineStatsRowBase(other) { AssignValues(other); }

OLPlayerStats::~OLPlayerStats() { Values.Free(); }

void OLPlayerStats::AssignValues(const OLPlayerStats& other) {
  // Without this test a self-assignment would clear the very table it is about to copy from.
  if (&other == this) return;
  Values.Clear();
  Values.Reserve(other.Values.Count());
  // The source is sorted already: appending in its order keeps this table sorted.
  for (const auto& entry : other.Values) Values.Insert(entry.key, entry.value);
}

void OLPlayerStats::ResetValues() {
  // Values are zeroed in place, not removed: Deserialize relies on the table's count and on the
  // type each value already has.
  for (auto& entry : Values) {
    if (entry.value.GetType() == KIV::kVariantInt) entry.value.SetInt(0);
    if (entry.value.GetType() == KIV::kVariantUInt) entry.value.SetUInt(0);
  }
}

KIV::GVariant* OLPlayerStats::GetValue(const char* name) { return Values.GetOrInsert(ValueName(name)); }

const KIV::GVariant* OLPlayerStats::FindValue(const char* name) const { return Values.Find(ValueName(name)); }

namespace {

// The values every short statistics line holds, with their types.
struct ShortStatsValueDef {
  const char* name;
  bool isSigned;
};
// The order here is free because the table sorts by name, but the type is not: a peer refuses a
// value whose type differs from its own.
constexpr ShortStatsValueDef kShortStatsValues[] = {
    {"RankPoints", true}, {"RankPosition", false}, {"TrickPoints", true},  {"RACES", false},    {"FIRST", false},
    {"SECOND", false},    {"THIRD", false},        {"RACING_TIME", false}, {"DISTANCE", false}, {"SCRUBS", false},
    {"HOLESHOTS", false}, {"LAPS", false},         {"FALLS", false},
};

void SetStatsColumn(OLPlayerStats& stats, const char* name, const ONLINE::StatsReadRow::Column& column) {
  // An invalid column writes 0, so no older number survives. Use this only for unsigned names,
  // since SetUInt on a signed one would change its type.
  if (KIV::GVariant* value = stats.GetValue(name)) value->SetUInt(column.Valid ? static_cast<KIV::uint32>(column.Value) : 0);
}

}  // namespace

OLPlayerShortStats::OLPlayerShortStats() {
  // During construction these virtual calls run this class's versions, so a derived class has to
  // define its additional names in its own constructor.
  DefineValues();
  Reset();
}

OLPlayerShortStats::OLPlayerShortStats(const OLPlayerShortStats& other) : OLPlayerStats(other), Flags(other.Flags) {
  for (int i = 0; i < 4; ++i) m_LocalWords[i] = other.m_LocalWords[i];
}

OLPlayerShortStats::~OLPlayerShortStats() = default;

void OLPlayerShortStats::DefineValues() {
  for (const ShortStatsValueDef& def : kShortStatsValues) {
    KIV::GVariant* value = GetValue(def.name);
    if (value == nullptr) continue;
    if (def.isSigned) {
      value->SetInt(0);
    } else {
      value->SetUInt(0);
    }
  }
}

void OLPlayerShortStats::Reset() {
  ResetValues();
  for (KIV::uint32& word : m_LocalWords) word = 0;
  Flags = 0;
  IsValid = false;
}

void OLPlayerShortStats::Serialize(NET::BitStream& stream) const {
  stream.WriteUInt8(ONLINE::GetShortStatsMessageId());
  stream.WriteUInt8(static_cast<KIV::uint8>(Values.Count()));
  for (const auto& entry : Values) {
    KIV::uint8 raw[KIV::GVariant::kRawSize];
    if (entry.value.WriteRaw(raw)) stream.WriteBytes(raw, sizeof raw);
  }
  stream.WriteBit(IsValid);
  stream.WriteUInt8(Flags);
  OnlineStatsRowBase::Serialize(stream);
}

void OLPlayerShortStats::Deserialize(const NET::BitStream& stream) {
  stream.ReadUInt8();  // the message identifier
  stream.ReadUInt8();  // the count: both ends hold the same values
  const int count = Values.Count();
  // Thirteen values of 16 bytes need 1664 bits. With 1663 left, 1663 / 128 gives 12, which is
  // below 13, and the message is refused before any memory is taken.
  if (stream.HasFailed() || stream.GetRemainingBits() / (8 * KIV::GVariant::kRawSize) < static_cast<KIV::uint32>(count)) {
    stream.MarkFailed();
    return;
  }
  KIV::CGrowableArray<KIV::GVariant> received;
  if (!received.Resize(count)) {
    stream.MarkFailed();
    return;
  }
  for (int i = 0; i < count; ++i) {
    KIV::uint8 raw[KIV::GVariant::kRawSize];
    // Each value keeps its own kind: a peer's real (a NaN, say) where a count stands is refused.
    if (!stream.ReadBytes(raw, sizeof raw) || !received[i].ReadRaw(raw) ||
        received[i].GetType() != Values[i].value.GetType()) {
      stream.MarkFailed();
      return;
    }
  }
  const bool valid = stream.ReadBit();
  const KIV::uint8 flags = stream.ReadUInt8();
  // The trailing base part goes into a separate object, so a failure while reading it cannot leave
  // this row half changed.
  OnlineStatsRowBase base;
  base.Deserialize(stream);
  if (stream.HasFailed()) return;
  for (int i = 0; i < count; ++i) Values[i].value = received[i];
  IsValid = valid;
  Flags = flags;
  OnlineStatsRowBase::Assign(base);
}

void OLPlayerShortStats::FillFromRow(const ONLINE::StatsReadRow& row) {
  const ONLINE::StatsReadRow::Column& rankPoints = row.GetColumn(0);
  if (!rankPoints.Valid) {
    IsValid = false;
    return;
  }
  // The position comes from the row itself, not from a column. TrickPoints, SECOND, THIRD,
  // RACING_TIME and DISTANCE are not filled here and keep their earlier values.
  if (KIV::GVariant* value = GetValue("RankPosition")) value->SetUInt(row.RankPosition);
  if (KIV::GVariant* value = GetValue("RankPoints")) value->SetInt(static_cast<KIV::int32>(rankPoints.Value));
  SetStatsColumn(*this, "RACES", row.GetColumn(1));
  SetStatsColumn(*this, "FIRST", row.GetColumn(2));
  SetStatsColumn(*this, "SCRUBS", row.GetColumn(3));
  SetStatsColumn(*this, "HOLESHOTS", row.GetColumn(4));
  SetStatsColumn(*this, "LAPS", row.GetColumn(5));
  SetStatsColumn(*this, "FALLS", row.GetColumn(6));
  IsValid = true;
}

void OLPlayerShortStats::Assign(const OLPlayerShortStats& other) {
  if (&other == this) return;
  OnlineStatsRowBase::Assign(other);
  AssignValues(other);
  Flags = other.Flags;
  for (int i = 0; i < 4; ++i) m_LocalWords[i] = other.m_LocalWords[i];
}
