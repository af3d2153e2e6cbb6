#include "gamelib/race/ParticipantId.h"

#include <cstddef>
#include <cstdio>

#include "genericlib/meta/MakeProperty.h"

bool ParticipantId::operator==(const ParticipantId& other) const {
  if (HasGuid() != other.HasGuid()) return false;
  if (HasGuid()) return m_CustomGuid == other.m_CustomGuid;
  return m_Id == other.m_Id;
}

bool ParticipantId::operator<(const ParticipantId& other) const {
  if (HasGuid() != other.HasGuid()) return !HasGuid();
  if (HasGuid()) return m_CustomGuid < other.m_CustomGuid;
  return m_Id.ToUInt64() < other.m_Id.ToUInt64();
}

KIV::TString<char> ParticipantId::ToString() const {
  char text[24];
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
  static KIV::Metadata::ActionContainer<ParticipantId> s_actions;
  static KIV::Metadata::InstancerImpl<ParticipantId> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(ParticipantId), nullptr, 0, "ParticipantId", nullptr, 0, nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<CObjectId>(s_properties[0], "Id", offsetof(ParticipantId, m_Id), sizeof(CObjectId), false);
    MakeProperty<GUInt64>(s_properties[1], "CustomGuid", offsetof(ParticipantId, m_CustomGuid), sizeof(GUInt64), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

[[maybe_unused]] static KIV::Metadata::Class* const g_pParticipantIdMetadata = ParticipantId::GetMetadata();
