/*
 * Collects the rows of one statistics write and empties the set for the next.
 */
#include "net/StatsWriteSet.h"

namespace NET {

StatsWriteSet::~StatsWriteSet() {
  m_rows.Free();
  m_fields.Free();
}

void StatsWriteSet::AddRow(const StatsRowDescriptor& descriptor) {
  StatsRowDescriptor copy = descriptor;
  // Forces a terminator: a nick filling all 64 units loses its last one.
  copy.m_nick[StatsRowDescriptor::kNickLength - 1] = 0;
  m_rows.PushBack(copy);
}

void StatsWriteSet::Clear() {
  m_fields.Clear();
  m_rows.Clear();
  m_word = 0;
}

}  // namespace NET
