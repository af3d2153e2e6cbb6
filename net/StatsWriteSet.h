#pragma once
// What the online statistics module hands to the statistics manager for one write: the fields, each
// naming its table, row, column, value and merge, and the descriptor of the player's row.
#include <cstdint>

#include "kiv/core/GrowableArray.h"
#include "net/CWriteStatField.h"

namespace NET {

struct StatsRowDescriptor {
  static constexpr int kNickLength = 64;  // with the terminator
  int64_t m_rowId = 0;
  int32_t m_value = 2;
  char16_t m_nick[kNickLength] = {};
};

class StatsWriteSet {
 public:
  StatsWriteSet() = default;
  ~StatsWriteSet();
  StatsWriteSet(const StatsWriteSet&) = delete;
  StatsWriteSet& operator=(const StatsWriteSet&) = delete;

  void AddRow(const StatsRowDescriptor& descriptor);
  // Both arrays keep their storage.
  void Clear();

  KIV::CGrowableArray<CWriteStatField> m_fields;
  KIV::CGrowableArray<StatsRowDescriptor> m_rows;
  uint32_t m_word = 0;
};

}  // namespace NET
