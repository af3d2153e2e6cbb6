// Hands random statistics reads to the leaderboard tables of both row kinds, and random bytes to the
// rows' network form.
//
// The input is a run of row records (cut at the end of the input): a rank, a nick hash, a field
// count (0-3), each field's type byte and value, and a nick of up to 8 units. The first byte chooses
// the column the rows are read from, whether the table sorts and keeps invalid rows. Checks: a table
// keeps at most the rows read, sorted ones in rank order, each kept row valid unless asked to keep
// invalid ones, a time row's time a real leaderboard time, every name terminated, and a rank's lookup
// answers a row of that rank. The whole input, read as a row's network form, either fails and leaves
// the row as it was, or gives a row with a terminated name.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/BitStream.h"
#include "net/NetAttribute.h"
#include "net/StatsReadResults.h"
#include "online/records/OnlineGameStatsContainer.h"
#include "online/records/OnlineSprintSeasonStatsRow.h"
#include "online/records/OnlineTimeStatsRow.h"

namespace {

void RowsFuzzCheck(bool ok) {
  if (!ok) std::abort();
}

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool AtEnd() const { return m_at >= m_size; }
  std::uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
  std::uint32_t U32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(U8()) << (8 * i);
    return value;
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

NET::NetAttribute Field(Bytes& in) {
  switch (in.U8() % 5) {
    case 0:
      return NET::NetAttribute(static_cast<std::int32_t>(in.U32()));
    case 1: {
      const std::uint32_t low = in.U32();
      return NET::NetAttribute(low, in.U32());
    }
    case 2: {
      const std::uint32_t bits = in.U32();
      float value = 0.0f;
      std::memcpy(&value, &bits, sizeof value);
      return NET::NetAttribute(value);
    }
    case 3: {
      const char text[4] = {static_cast<char>(in.U8()), static_cast<char>(in.U8()), 0, 0};
      return NET::NetAttribute(text, 3, false);
    }
    default:
      return NET::NetAttribute();
  }
}

bool Terminated(const char16_t* name) {
  for (int i = 0; i < ONLINE::OnlineStatsRowBase::kNameUnits; ++i) {
    if (name[i] == 0) return true;
  }
  return false;
}

template <class Row>
void CheckTable(const NET::StatsReadResults& results, bool sort, bool keepInvalid, int attribute) {
  ONLINE::OnlineGameStatsContainer<Row> table(16);
  table.SetKeepInvalid(keepInvalid);
  RowsFuzzCheck(table.Fill(results, sort, attribute) == results.m_rows.Count());
  RowsFuzzCheck(table.GetRowCount() <= results.m_rows.Count());
  KIV::int32 previous = INT32_MIN;
  for (KIV::int32 i = 0; i < table.GetRowCount(); ++i) {
    const Row* row = table.GetRowAt(i);
    RowsFuzzCheck(row != nullptr);
    RowsFuzzCheck(keepInvalid || row->IsValid);
    RowsFuzzCheck(Terminated(row->GetName()));
    if constexpr (std::is_same_v<Row, ONLINE::OnlineTimeStatsRow>) {
      if (row->IsValid) RowsFuzzCheck(ONLINE::IsValidLeaderboardTime(row->Time) && std::isfinite(row->Time));
    }
    if (sort) RowsFuzzCheck(row->Rank >= previous);
    previous = row->Rank;
    const Row* byRank = table.GetRowByRank(row->Rank);
    RowsFuzzCheck(byRank != nullptr && byRank->Rank == row->Rank);
  }
  RowsFuzzCheck(table.GetRowAt(table.GetRowCount()) == nullptr);
}

template <class Row>
void CheckNetworkForm(const std::uint8_t* data, std::size_t size) {
  Row row;
  row.SetName(u"Keep");
  row.Rank = 7;
  row.UserId = 9;
  NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(data, static_cast<KIV::uint32>(size));
  row.Deserialize(stream);
  if (stream.HasFailed()) {
    RowsFuzzCheck(row.Rank == 7 && row.UserId == 9 && row.GetName()[0] == u'K' && row.GetName()[4] == 0);
  } else {
    RowsFuzzCheck(Terminated(row.GetName()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  const std::uint8_t mode = data[0];
  Bytes in(data + 1, size - 1);
  NET::StatsReadResults results;
  results.m_totalCount = 1000;
  while (!in.AtEnd() && results.m_rows.Count() < 64) {
    NET::StatsReadResults::Row row;
    row.m_rank = in.U32();
    row.m_nickHash = in.U32();
    const int fields = in.U8() % 4;
    for (int i = 0; i < fields; ++i) row.m_fields.PushBack(NET::CStatField(Field(in), i));
    const int units = in.U8() % 9;
    for (int i = 0; i < units; ++i) row.m_nick[i] = static_cast<char16_t>(in.U8() | (in.U8() << 8));
    results.m_rows.PushBack(row);
  }
  const int attribute = static_cast<int>(mode % 4) - 1;
  const bool sort = (mode & 4) != 0;
  const bool keepInvalid = (mode & 8) != 0;
  CheckTable<ONLINE::OnlineTimeStatsRow>(results, sort, keepInvalid, attribute);
  CheckTable<ONLINE::OnlineSprintSeasonStatsRow>(results, sort, keepInvalid, attribute);
  CheckNetworkForm<ONLINE::OnlineTimeStatsRow>(data, size);
  CheckNetworkForm<ONLINE::OnlineSprintSeasonStatsRow>(data, size);
  return 0;
}
