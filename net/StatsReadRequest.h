#pragma once
// What a reader of the online statistics asks for: one custom table, the columns to return, the
// column that ranks the table and its order, and either a page of rows at an offset (global read)
// or the rows around the signed-in player (variant 1, the neighbours read).
#include <cstdint>

#include "kiv/core/GrowableArray.h"

namespace NET {

class StatsReadRequest {
 public:
  static constexpr int kMaxColumns = 32;
  static constexpr int kColumnNameLength = 64;  // with the terminator
  static constexpr int32_t kVariantNeighbours = 1;

  struct ColumnDefault {
    int32_t m_column = 0;
    int64_t m_value = 0;
  };
  struct Column {
    char m_name[kColumnNameLength] = {};
    int32_t m_number = 0;
  };

  // Back to the values of a fresh request.
  void Reset();
  // One table per request: the id is stored and the count goes from 0 to 1; answers the count
  // before the call.
  int32_t AddTableId(int32_t id);
  // False (nothing stored) for a table index other than 0, a full list or a name of 64 characters
  // or more.
  bool AddColumn(int32_t columnNumber, const char* name, int tableIndex);
  void AddRowId(int64_t rowId);
  // A default for column 0, also kept as the request's default value.
  void SetDefault(int64_t value);
  // The column ranking the table, and whether higher values rank first.
  void SetOrder(int32_t keyColumn, int32_t descending) {
    m_keyColumn = keyColumn;
    m_descending = descending;
  }

  KIV::CGrowableArray<ColumnDefault> m_columnDefaults;
  int32_t m_customTableId = -1;
  int32_t m_pageSize = 1;
  int32_t m_variant = 0;
  KIV::CGrowableArray<int64_t> m_rowIds;
  uint64_t m_offset = 0;
  Column m_columns[kMaxColumns];
  int32_t m_columnCount = 0;
  int32_t m_keyColumn = 0;
  int32_t m_descending = 1;
  int32_t m_tableIdCount = 0;
  int64_t m_defaultValue = 0;
  uint8_t m_hasDefault = 0;
};

}  // namespace NET
