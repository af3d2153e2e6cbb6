#pragma once
// ONLINE::StatsReadRow: one row of a statistics read of the online back end, as the back end hands
// it over: the 1-based rank position, the player's id and the value columns, each valid or not.
#include "kiv/core/Types.h"

namespace ONLINE {

struct StatsReadRow {
  static constexpr int kMaxColumns = 16;

  struct Column {
    bool Valid = false;
    KIV::int64 Value = 0;
  };

  // The column at index; an invalid column past the columns held.
  const Column& GetColumn(int index) const {
    static const Column s_missing;
    return index >= 0 && index < ColumnCount && index < kMaxColumns ? Columns[index] : s_missing;
  }

  KIV::uint32 RankPosition = 0;
  KIV::uint64 PlayerId = 0;
  int ColumnCount = 0;
  Column Columns[kMaxColumns];
};

}  // namespace ONLINE
