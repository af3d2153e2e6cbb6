#include "app/helpers/FixedIntList4.h"

bool FixedIntList4::Append(KIV::int32 value) {
  // The count may come from a copied record: anything outside 0 to 4 keeps nothing.
  if (m_count < 0 || m_count >= kCapacity) return false;
  m_values[m_count++] = value;
  return true;
}
