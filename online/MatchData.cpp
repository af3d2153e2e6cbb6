/*
 * Keeps a match description as a small header and a tree of values, and moves them between
 * registry records, other descriptions and the wire; single integers also go to and from session
 * attributes. The constructor copies the registry record and so gives the tree its shape. Later
 * steps here change values only, which lets a peer's Read walk its own tree. LoadRecords is the
 * check to run beforehand, since the constructor reports no failure.
 */
#include "online/MatchData.h"

#include <string>

#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "net/NetAttribute.h"
#include "online/OnlineMatchMakerAccess.h"

namespace ONLINE {

namespace {

const KIV::LogContext& MatchLog() {
  static const KIV::LogContext log("/GAME/ONLINE/MATCH");
  return log;
}

constexpr const char* kDefaultsRecord = "MatchData";
constexpr const char* kCreateRecord = "CreateMatchData";

// The first element of the tree that cannot be described or sent, as its path; empty when none.
std::string FindBadElement(const KVElement& element, const std::string& path) {
  const std::string here = path.empty() ? std::string(element.name.c_str()) : path + "/" + element.name.c_str();
  // An element with children may go without a value, as a mere group; a leaf may not.
  if (element.children.Count() == 0 && element.value.IsEmpty()) return here + " has no value of a known type";
  // Length leaves out the terminating zero while kMaxText counts it: a text of 127 bytes makes 128
  // and passes, one of 128 makes 129 and is refused.
  if (element.value.GetType() == KIV::kVariantString &&
      element.value.GetString().Length() + 1 > static_cast<int>(KVElementContainer::kMaxText)) {
    return here + " holds a text longer than " + std::to_string(KVElementContainer::kMaxText - 1) + " bytes";
  }
  for (const KVElement& child : element.children) {
    std::string bad = FindBadElement(child, here);
    if (!bad.empty()) return bad;
  }
  return std::string();
}

// Examines what lies below the record, not the record's own value, so a record without children
// passes. The first bad element ends the check and is the only one logged.
bool CheckRecord(NamedXmlDataRegistry& registry, const char* name) {
  if (!registry.Contains(name)) {
    MatchLog().Error("%s: no \"%s\" element", MatchData::kOnlineFile, name);
    return false;
  }
  const KVElement& record = registry.Get(name);
  for (const KVElement& child : record.children) {
    const std::string bad = FindBadElement(child, name);
    if (!bad.empty()) {
      MatchLog().Error("%s: %s", MatchData::kOnlineFile, bad.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

bool MatchData::LoadRecords() {
  NamedXmlDataRegistry& registry = NamedXmlDataRegistry::GetInstance();
  // The file is read only while the registry lacks the record, so a later call checks the records
  // without loading them again.
  if (!registry.Contains(kDefaultsRecord) && !registry.LoadFile(kOnlineFile)) {
    MatchLog().Error("%s: not read (missing or not a data file)", kOnlineFile);
    return false;
  }
  if (!CheckRecord(registry, kDefaultsRecord)) return false;
  // The create record is optional, but one that is present has to pass.
  return !registry.Contains(kCreateRecord) || CheckRecord(registry, kCreateRecord);
}

MatchData::MatchData() {
  NamedXmlDataRegistry& registry = NamedXmlDataRegistry::GetInstance();
  if (!registry.Contains(kDefaultsRecord)) registry.LoadFile(kOnlineFile);
  // Without the record the tree stays empty: a match description of no values, sent as such.
  if (registry.Contains(kDefaultsRecord)) m_Root = registry.Get(kDefaultsRecord);
}

// The header is reset even when the registry lacks the record; the tree then keeps its current
// values.
void MatchData::ResetToDefaults() {
  m_ValueA = 2;
  m_ValueB = 0;
  m_InProgress = 0;
  NamedXmlDataRegistry& registry = NamedXmlDataRegistry::GetInstance();
  if (registry.Contains(kDefaultsRecord)) AssignElement(m_Root, registry.Get(kDefaultsRecord));
}

// Leaves the three header fields alone. Called after ResetToDefaults, it lets the create record's
// values win over the defaults for the keys both have.
void MatchData::ApplyCreateRecord() {
  NamedXmlDataRegistry& registry = NamedXmlDataRegistry::GetInstance();
  if (registry.Contains(kCreateRecord)) TakeValues(registry.Get(kCreateRecord));
}

bool MatchData::ApplyElementValue(const KVElement& element, NET::NetAttribute& attribute) {
  const KIV::GVariant& value = element.value;
  switch (value.GetType()) {
    case KIV::kVariantInt: attribute.SetInt32(value.GetInt()); return true;
    // The cast carries the bits over: 0xFFFFFFFF goes out as -1, and the opposite cast in
    // ReadElementValue makes it 0xFFFFFFFF again.
    case KIV::kVariantUInt: attribute.SetInt32(static_cast<KIV::int32>(value.GetUInt())); return true;
    case KIV::kVariantInt64: attribute.SetInt64(value.GetInt64()); return true;
    case KIV::kVariantUInt64: attribute.SetInt64(static_cast<KIV::int64>(value.GetUInt64())); return true;
    default: return false;
  }
}

bool MatchData::ApplyElementValue(const char* key, const KVElement& element, SessionFormat& format) {
  NET::NetAttribute attribute;
  if (key == nullptr || !ApplyElementValue(element, attribute)) return false;
  format.Set(key, attribute);
  return true;
}

bool MatchData::ReadElementValue(KVElement& element, const NET::NetAttribute& attribute) {
  // The attribute's type is used for its width only; the element's own kind decides the sign and
  // stays as it was. Nothing is widened: a 32-bit 5 offered to a 64-bit element is refused.
  const bool narrow = attribute.GetType() == NET::NetAttribute::kInt32;
  const bool wide = attribute.GetType() == NET::NetAttribute::kInt64;
  switch (element.value.GetType()) {
    case KIV::kVariantInt:
      if (!narrow) return false;
      element.value.SetInt(attribute.GetInt32Value());
      return true;
    case KIV::kVariantUInt:
      if (!narrow) return false;
      element.value.SetUInt(static_cast<KIV::uint32>(attribute.GetInt32Value()));
      return true;
    case KIV::kVariantInt64:
      if (!wide) return false;
      element.value.SetInt64(attribute.GetInt64Value());
      return true;
    case KIV::kVariantUInt64:
      if (!wide) return false;
      element.value.SetUInt64(static_cast<KIV::uint64>(attribute.GetInt64Value()));
      return true;
    default: return false;
  }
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
  // The header waits in locals because reading the tree can still fail; stored at once, a broken
  // stream would leave a new header over old element values.
  const KIV::uint32 valueA = stream.ReadUInt32();
  const KIV::uint32 valueB = stream.ReadUInt32();
  const bool inProgress = stream.ReadBit();
  if (stream.HasFailed() || !KVElementContainer::Read(stream)) return false;
  m_ValueA = static_cast<KIV::int32>(valueA);
  m_ValueB = static_cast<KIV::int32>(valueB);
  m_InProgress = inProgress ? 1 : 0;
  return true;
}

// A value of 0 counts as set, while a signed element does not, whatever it holds.
bool MatchData::IsSetIntElement(const char* key) const {
  const KVElement* element = FindElement(key);
  return element != nullptr && element->value.GetType() == KIV::kVariantUInt && element->value.GetUInt() != 0xFFFFFFFFu;
}

// An unsigned element of all ones is not replaced by the fallback here; a caller to whom that
// matters asks IsSetIntElement first.
KIV::int32 MatchData::GetIntValue(const char* key, KIV::int32 fallback) const {
  const KVElement* element = FindElement(key);
  return element != nullptr && !element->value.IsEmpty() ? element->value.GetInt() : fallback;
}

}  // namespace ONLINE
