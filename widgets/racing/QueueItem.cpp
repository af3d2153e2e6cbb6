/*
 * Tracks which of a fixed number of slots are free, one byte per slot with non-zero meaning free.
 */
#include "widgets/racing/QueueItem.h"

#include <new>

namespace Widgets {
namespace Utils {

void QueueItem::Init(int count) {
  m_free.reset();
  m_count = count;
  if (count <= 0) return;
  m_free.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(count)]);
  if (m_free == nullptr) {
    // A count of -1 makes FindFreeSlot and IsSlotFree refuse before they touch the null array.
    m_count = -1;
    return;
  }
  for (int i = 0; i < count; ++i) m_free[i] = 1;
}

int QueueItem::FindFreeSlot() const {
  if (m_count <= 0 || m_free == nullptr) return -1;
  for (int i = 0; i < m_count; ++i) {
    if (m_free[i] != 0) return i;
  }
  return -1;
}

}  // namespace Utils
}  // namespace Widgets
