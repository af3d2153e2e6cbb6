#include "online/MatchData.h"

namespace ONLINE {

MatchData::MatchData() {
  NamedXmlDataRegistry& registry = NamedXmlDataRegistry::GetInstance();
  if (!registry.Contains("MatchData")) registry.LoadFile(kOnlineFile);
  m_Root = registry.Get("MatchData");
}

void MatchData::Assign(const MatchData& other) {
  if (&other == this) return;
  m_ValueA = other.m_ValueA;
  m_ValueB = other.m_ValueB;
  m_InProgress = other.m_InProgress;
  AssignElement(m_Root, other.m_Root);
}

void MatchData::TakeValues(const KVElement& table) { TakeElementValues(m_Root, table); }

bool MatchData::IsSetIntElement(const char* key) const {
  const KVElement* element = FindElement(key);
  return element != nullptr && element->value.GetType() == KIV::kVariantUInt && element->value.GetUInt() != 0xFFFFFFFFu;
}

KIV::int32 MatchData::GetIntValue(const char* key, KIV::int32 fallback) const {
  const KVElement* element = FindElement(key);
  return element != nullptr && !element->value.IsEmpty() ? element->value.GetInt() : fallback;
}

}  // namespace ONLINE
