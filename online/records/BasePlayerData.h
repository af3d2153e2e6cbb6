#pragma once
// ONLINE::BasePlayerData: what every peer of a session knows of a player before the game's own
// player data: the participant key, a value the session sends first, the name and three bytes.
//
// Two stream forms (NET::BitStream, a contract between peers):
// - full: BaseValue (4 raw bytes), Key (8 raw bytes), NameOmitted (1 bit), then WriteBody;
// - brief: the same header, then (NameOmitted clear) the name length (8 bits) and its UTF-16 units
//   as 2 raw bytes each, low byte first, then WriteIdentity.
// A read that fails (the stream ran out, a name too long for the 32-unit field) leaves the stream
// failed; the callers test BitStream::HasFailed.
#include "kiv/core/FixedArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "net/SerializableInterface.h"

namespace ONLINE {

class BasePlayerData : public NET::SerializableInterface {
 public:
  // 31 units and the terminator.
  using NameText = KIV::TString<char16_t, KIV::FixedArray<char16_t, 32>>;

  BasePlayerData() = default;
  // Every member; the copy is marked local and its Extra cleared.
  BasePlayerData(const BasePlayerData& other);
  BasePlayerData& operator=(const BasePlayerData&) = delete;
  ~BasePlayerData() override;

  void Serialize(NET::BitStream& stream) const override;
  void Deserialize(const NET::BitStream& stream) override;
  virtual void SerializeBrief(NET::BitStream& stream) const;
  virtual void DeserializeBrief(const NET::BitStream& stream);

  KIV::uint64 Key = 0;
  KIV::uint32 BaseValue = 0;
  NameText Name;
  bool IsLocal = false;
  bool NameOmitted = false;
  KIV::uint8 Extra = 0;

 protected:
  virtual void WriteBody(NET::BitStream& stream) const = 0;
  virtual void ReadBody(const NET::BitStream& stream) = 0;
  virtual void WriteIdentity(NET::BitStream& stream) const = 0;
  virtual void ReadIdentity(const NET::BitStream& stream) = 0;

 private:
  void WriteHeader(NET::BitStream& stream) const;
  // False (the stream failed) when the header could not be read; the members keep their values then.
  bool ReadHeader(const NET::BitStream& stream);
};

}  // namespace ONLINE
