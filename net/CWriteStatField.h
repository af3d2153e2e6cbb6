#pragma once
// A value to write into an online statistics table: the column value with the table, the player row
// it belongs to, and how the service merges it with the stored value.
#include <cstdint>

#include "net/CStatField.h"

namespace NET {

class CWriteStatField : public CStatField {
 public:
  enum EMerge : int32_t { kPutLast = 1, kPutMax = 2, kPutMin = 3 };

  CWriteStatField() = default;

  int32_t GetCustomTableId() const { return m_customTableId; }
  void SetCustomTableId(int32_t id) { m_customTableId = id; }
  int64_t GetRowId() const { return m_rowId; }
  void SetRowId(int64_t id) { m_rowId = id; }
  int32_t GetMergeOperation() const { return m_merge; }
  void SetMergeOperation(int32_t operation) { m_merge = operation; }
  // The merge as the service names it: "_putLast", "_putMax" or "_putMin"; any other operation
  // merges as the maximum.
  const char* GetMergeOperationName() const;

 private:
  int32_t m_customTableId = 0;
  int64_t m_rowId = 0;
  // Set by the writer; until then it merges as the maximum.
  int32_t m_merge = 0;
};

}  // namespace NET
