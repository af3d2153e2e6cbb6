/*
 * Keeps the values in one owned array that grows and never shrinks. Pop and Clear only lower the
 * count, so an old value stays in its slot until Push overwrites it.
 */
#include "movieplayer/actions/ZL_ZValueStack.h"

#include <algorithm>

#include "movieplayer/player/ZL_ZPlayerLog.h"

CZL_ZValueStack::CZL_ZValueStack() : m_pValues(new ZValue[kInitialCapacity]) {}

CZL_ZValueStack::~CZL_ZValueStack() { delete[] m_pValues; }

bool CZL_ZValueStack::Push(const ZValue& value) {
  if (m_iCount >= kMaxValues) {
    ZPlayerLog().Error("the action value stack is full (%d values): a value is dropped", kMaxValues);
    return false;
  }
  if (m_iCount == m_iCapacity) {
    // The capacity runs 10, 20, 40 up to 2560, then 4096, because doubling 2560 would pass the
    // limit.
    const int capacity = std::min(std::max(2 * m_iCount, 16), static_cast<int>(kMaxValues));
    ZValue* values = new ZValue[capacity];
    std::copy(m_pValues, m_pValues + m_iCount, values);
    delete[] m_pValues;
    m_pValues = values;
    m_iCapacity = capacity;
  }
  m_pValues[m_iCount++] = value;
  return true;
}

bool CZL_ZValueStack::Pop(ZValue* out) {
  if (m_iCount == 0) return false;
  --m_iCount;
  if (out != nullptr) *out = m_pValues[m_iCount];
  return true;
}

void CZL_ZValueStack::Forget(const IZL_ZActionScriptInterface* object) {
  for (int i = 0; i < m_iCount; ++i) {
    // The type stays kObject, so a reader of object values must expect a null pointer.
    if (m_pValues[i].type == ZValue::kObject && m_pValues[i].value.object == object) m_pValues[i].value.object = nullptr;
  }
}
