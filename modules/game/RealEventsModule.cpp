#include "modules/game/RealEventsModule.h"

#include <cstring>

const ClassID RealEventsModule::s_ClassID("RealEventsModule", &IRealEventsModule::s_ClassID);

int RealEventsModule::GetRealEventCount() const {
  if (m_pTable == nullptr) return 0;
  KIV::int32 count = 0;
  std::memcpy(&count, m_pTable, sizeof count);
  return count < 0 ? 0 : count;
}

const void* RealEventsModule::GetRealEvent(int index) const {
  // Callers stay below the count; an index outside it gets nothing rather than a stray record.
  if (m_pTable == nullptr || index < 0 || index >= GetRealEventCount()) return nullptr;
  return m_pTable + kHeaderSize + static_cast<size_t>(index) * kRecordSize;
}

void RealEventsModule::SelectRealEvent(int index) {
  m_iSelected = (index >= 0 && index < GetRealEventCount()) ? index : -1;
}
