#pragma once
// A column value of an online statistics row: the value and the column's "KEY" number in the table.
#include <cstdint>

#include "net/NetAttribute.h"

namespace NET {

class CStatField : public NetAttribute {
 public:
  CStatField() = default;
  CStatField(const NetAttribute& value, int32_t column);

  int32_t GetColumn() const { return m_column; }
  void SetColumn(int32_t column) { m_column = column; }
  void SetValue(const NetAttribute& value) { NetAttribute::operator=(value); }

 private:
  int32_t m_column = 0;
};

}  // namespace NET
