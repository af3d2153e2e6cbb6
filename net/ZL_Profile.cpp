#include "net/ZL_Profile.h"

void CZL_Profile::SetValue(Value (&table)[kValueCount], uint32_t key, uint32_t value, uint8_t extra) {
  int at = 0;
  for (int i = 0; i < kValueCount; ++i) {
    if (table[i].m_uKey == 0 || table[i].m_uKey == key) {
      at = i;
      break;
    }
  }
  table[at].m_uKey = key;
  table[at].m_uValue = value;
  table[at].m_uExtra = extra;
}

const CZL_Profile::Value* CZL_Profile::FindValue(const Value (&table)[kValueCount], uint32_t key) {
  for (const Value& entry : table) {
    if (entry.m_uKey == key) return &entry;
  }
  return nullptr;
}
