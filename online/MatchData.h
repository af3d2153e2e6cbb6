#pragma once
// ONLINE::MatchData: the description of a match that a host advertises, a player searches with and
// a session sends to every peer. Its tree starts as the "MatchData" record of "Data\Online.xml".
#include "online/KVElementContainer.h"

namespace ONLINE {

class MatchData : public KVElementContainer {
 public:
  static constexpr const char* kOnlineFile = "Data\\Online.xml";

  // Header 2, 0, 0; the tree of the registry's "MatchData" record ("Data\Online.xml" is read into
  // the registry first when it lacks the record).
  MatchData();

  // Header and element values of other; the tree keeps its shape.
  void Assign(const MatchData& other);
  // Merges a table of the named XML data registry into the tree, by key.
  void TakeValues(const KVElement& table);

  // Wire form: ValueA as 4 raw bytes, ValueB as 32 bits, InProgress as one bit, then the element
  // values (KVElementContainer). Read changes nothing when the stream does not hold a whole record.
  void Serialize(NET::BitStream& stream) const override { Write(stream); }
  void Deserialize(const NET::BitStream& stream) override { Read(stream); }
  bool Write(NET::BitStream& stream) const;
  bool Read(const NET::BitStream& stream);

  // True when the root's child of the key holds an unsigned 32-bit value other than all ones.
  bool IsSetIntElement(const char* key) const;
  // The value of the root's child of the key as a 32-bit integer; fallback when there is none.
  KIV::int32 GetIntValue(const char* key, KIV::int32 fallback = 0) const;

  KIV::int32 m_ValueA = 2;
  KIV::int32 m_ValueB = 0;
  KIV::uint8 m_InProgress = 0;
};

}  // namespace ONLINE
