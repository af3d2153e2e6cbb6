/*
 * Fills in one statistics request: columns go into a fixed array in the order they are added, row
 * ids and defaults into growable arrays, and Reset makes the object ready for another request.
 */
#include "net/StatsReadRequest.h"

#include <cstring>

namespace NET {

void StatsReadRequest::Reset() {
  m_columnDefaults.Clear();
  m_customTableId = -1;
  m_pageSize = 1;
  m_variant = 0;
  m_rowIds.Clear();
  m_offset = 0;
  for (Column& column : m_columns) column = Column();
  m_columnCount = 0;
  m_keyColumn = 0;
  m_descending = 1;
  m_tableIdCount = 0;
  m_defaultValue = 0;
  m_hasDefault = 0;
}

// A second call replaces the stored id and answers 1.
int32_t StatsReadRequest::AddTableId(int32_t id) {
  const int32_t before = m_tableIdCount;
  m_customTableId = id;
  m_tableIdCount = 1;
  return before;
}

bool StatsReadRequest::AddColumn(int32_t columnNumber, const char* name, int tableIndex) {
  if (tableIndex != 0 || name == nullptr || m_columnCount >= kMaxColumns) return false;
  const size_t length = std::strlen(name);
  // The longest name that fits is 63 characters, as the copy below includes the terminator.
  if (length >= static_cast<size_t>(kColumnNameLength)) return false;
  Column& column = m_columns[m_columnCount++];
  std::memcpy(column.m_name, name, length + 1);
  column.m_number = columnNumber;
  return true;
}

void StatsReadRequest::AddRowId(int64_t rowId) { m_rowIds.PushBack(rowId); }

// Each call appends another entry, while m_defaultValue keeps only the latest value.
void StatsReadRequest::SetDefault(int64_t value) {
  m_columnDefaults.PushBack(ColumnDefault{0, value});
  m_defaultValue = value;
  m_hasDefault = 1;
}

}  // namespace NET
