#pragma once
// ParticipantId: who takes part in an event or a race: a rider of the database, a player's custom
// rider or a remote player. Two 64-bit values: the object id (hash of the name) and a custom GUID,
// 0 for none. Which of the two decides equality, order and the printed key depends on whether a
// GUID is present.
#include "genericlib/CObjectId.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class ParticipantId {
 public:
  // The unset participant: the empty-name object id, no GUID.
  ParticipantId() = default;
  // From a database identifier: object id and GUID both take its value.
  explicit ParticipantId(const CObjectId& id) : m_Id(id), m_CustomGuid(id.ToUInt64()) {}
  // From the 64-bit key that travels alone (sessions, serialised game data).
  explicit ParticipantId(KIV::uint64 guid) : m_Id(CObjectId::FromUInt64(guid)), m_CustomGuid(guid) {}
  virtual ~ParticipantId() = default;
  ParticipantId(const ParticipantId&) = default;
  ParticipantId& operator=(const ParticipantId&) = default;

  static ParticipantId ParticipantIdFromId(const CObjectId& id) { return ParticipantId(id); }
  static ParticipantId ParticipantIdFromGuid(KIV::uint64 guid) { return ParticipantId(guid); }

  const CObjectId& GetId() const { return m_Id; }
  KIV::uint64 GetGuid() const { return m_CustomGuid; }
  bool HasGuid() const { return m_CustomGuid != 0; }
  KIV::uint64 GetKey() const { return HasGuid() ? m_CustomGuid : m_Id.ToUInt64(); }

  bool operator==(const ParticipantId& other) const;
  bool operator!=(const ParticipantId& other) const { return !(*this == other); }
  bool operator<(const ParticipantId& other) const;

  // The key in upper-case hexadecimal, no prefix or leading zeros.
  KIV::TString<char> ToString() const;

  static KIV::Metadata::Class* GetMetadata();

  CObjectId m_Id;
  KIV::uint64 m_CustomGuid = 0;
};

// The participant that items, sets and lists start with: made from the empty-name identifier, so its
// GUID is that identifier's value and it reads back from the wire unchanged.
const ParticipantId& GetEmptyParticipant();
