#include "online/MatchData.h"

#include "net/BitStream.h"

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

bool MatchData::Write(NET::BitStream& stream) const {
  stream.WriteRaw32(static_cast<KIV::uint32>(m_ValueA));
  stream.WriteUInt32(static_cast<KIV::uint32>(m_ValueB));
  stream.WriteBit(m_InProgress != 0);
  return KVElementContainer::Write(stream);
}

bool MatchData::Read(const NET::BitStream& stream) {
  const KIV::uint32 valueA = stream.ReadUInt32();
  const KIV::uint32 valueB = stream.ReadUInt32();
  const bool inProgress = stream.ReadBit();
  if (stream.HasFailed() || !KVElementContainer::Read(stream)) return false;
  m_ValueA = static_cast<KIV::int32>(valueA);
  m_ValueB = static_cast<KIV::int32>(valueB);
  m_InProgress = inProgress ? 1 : 0;
  return true;
}

bool MatchData::IsSetIntElement(const char* key) const {
  const KVElement* element = FindElement(key);
  return element != nullptr && element->value.GetType() == KIV::kVariantUInt && element->value.GetUInt() != 0xFFFFFFFFu;
}

KIV::int32 MatchData::GetIntValue(const char* key, KIV::int32 fallback) const {
  const KVElement* element = FindElement(key);
  return element != nullptr && !element->value.IsEmpty() ? element->value.GetInt() : fallback;
}

}  // namespace ONLINE
