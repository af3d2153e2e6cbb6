/*
 * Compares, orders and prints participants by one 64-bit key: the GUID when there is one,
 * otherwise the object id. Equality and order test for the presence of a GUID first, so both
 * always look at the same kind of value on the two sides. The class description is built during
 * start-up by the object at the end.
 */
#include "gamelib/race/ParticipantId.h"

#include <cstddef>
#include <cstdio>

#include "genericlib/meta/DescribeClass.h"

bool ParticipantId::operator==(const ParticipantId& other) const {
  if (HasGuid() != other.HasGuid()) return false;
  // Two GUIDs decide alone: the object ids may differ and the participants are still equal.
  if (HasGuid()) return m_CustomGuid == other.m_CustomGuid;
  return m_Id == other.m_Id;
}

bool ParticipantId::operator<(const ParticipantId& other) const {
  // Participants without a GUID sort before those with one, whatever their ids; mixing the two
  // kinds by value would disagree with equality.
  if (HasGuid() != other.HasGuid()) return !HasGuid();
  if (HasGuid()) return m_CustomGuid < other.m_CustomGuid;
  return m_Id.ToUInt64() < other.m_Id.ToUInt64();
}

KIV::TString<char> ParticipantId::ToString() const {
  char text[24];
  // 64 bits give at most 16 hexadecimal digits, which fit in 24 characters with the terminator;
  // key 255 gives "FF", key 0 gives "0".
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(GetKey()));
  return KIV::TString<char>(text);
}

const ParticipantId& GetEmptyParticipant() {
  static const ParticipantId s_empty(CObjectId{});
  return s_empty;
}

// ParticipantId is polymorphic; g++ gives its member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ParticipantId::GetMetadata() {
  return DescribeClass<ParticipantId, 2>({"ParticipantId"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Id", offsetof(ParticipantId, m_Id), sizeof(CObjectId));
    p.Add<GUInt64>("CustomGuid", offsetof(ParticipantId, m_CustomGuid), sizeof(GUInt64));
  });
}

#pragma GCC diagnostic pop

// A const object at namespace scope has internal linkage unless it is first declared extern.
extern KIV::Metadata::Class* const g_pParticipantIdMetadata;
KIV::Metadata::Class* const g_pParticipantIdMetadata = ParticipantId::GetMetadata();
