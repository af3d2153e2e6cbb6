#pragma once
// The challenges the online service hands out, as one binary block: a count and fixed 78-byte
// records. Nothing here interprets the fields; the screens and the race code that run a challenge do.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "net/SerializableInterface.h"

namespace GameData {

class ChallengeSettings : public NET::SerializableInterface {
 public:
  static constexpr KIV::uint32 kWireBytes = 78;
  static constexpr int kIdCount = 4;
  static constexpr int kByteCount = 12;

  // Fields in wire order.
  void Serialize(NET::BitStream& stream) const override;
  void Deserialize(const NET::BitStream& stream) override;

  CObjectId m_FirstId;
  CObjectId m_SecondId;
  KIV::uint8 m_FirstFlag = 0;
  KIV::uint8 m_SecondFlag = 0;
  CObjectId m_Ids[kIdCount];
  KIV::int32 m_FirstValue = 0;
  KIV::uint8 m_Bytes[kByteCount] = {};
  KIV::int32 m_SecondValue = 0;
  CObjectId m_LastId;
};

class ChallengeList : public NET::SerializableInterface {
 public:
  void Serialize(NET::BitStream& stream) const override;
  // Replaces the list. A count that the stream cannot hold fails the stream and leaves the list
  // empty: the block comes from outside.
  void Deserialize(const NET::BitStream& stream) override;

  int GetCount() const { return m_Entries.Count(); }
  const ChallengeSettings& GetAt(int index) const { return m_Entries[index]; }

  KIV::CGrowableArray<ChallengeSettings> m_Entries;
};

}  // namespace GameData
