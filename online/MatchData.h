#pragma once
// ONLINE::MatchData: the description of a match that a host advertises, a player searches with and
// a session sends to every peer. Its tree starts as the "MatchData" record of "Data\Online.xml".
#include "online/KVElementContainer.h"

namespace NET {
class NetAttribute;
}

namespace ONLINE {

struct SessionFormat;

class MatchData : public KVElementContainer {
 public:
  static constexpr const char* kOnlineFile = "Data\\Online.xml";

  // Header 2, 0, 0; the tree of the registry's "MatchData" record ("Data\Online.xml" is read into
  // the registry first when it lacks the record).
  MatchData();

  // Reads "Data\Online.xml" into the registry unless it holds the "MatchData" record, and checks the
  // records: false, with a message naming the file and the element, when the file does not read, has
  // no "MatchData" record, or an element has no value of a known type or a text that cannot be sent.
  static bool LoadRecords();

  // Header 2, 0, 0 and the values of the "MatchData" record.
  void ResetToDefaults();
  // The values of the "CreateMatchData" record, by key (a key it lacks keeps its value).
  void ApplyCreateRecord();

  // An element of kind 2 or 4 becomes a 32-bit, one of kind 3 or 5 a 64-bit integer attribute;
  // false (nothing set) for any other kind.
  static bool ApplyElementValue(const KVElement& element, NET::NetAttribute& attribute);
  static bool ApplyElementValue(const char* key, const KVElement& element, SessionFormat& format);
  // The reverse, by the element's own kind; false, the element unchanged, when the attribute's width
  // does not fit that kind or the kind holds no integer.
  static bool ReadElementValue(KVElement& element, const NET::NetAttribute& attribute);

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
