/*
 * Reads and writes a player record in its full and brief stream forms. Both begin with the same
 * header, and derived records supply the rest through the body and identity hooks. Reading stops
 * at the first failure, which callers see on the stream.
 */
#include "online/records/BasePlayerData.h"

#include "net/BitStream.h"

namespace ONLINE {

// Derived copy constructors run this too, so a copied remote record reads as local unless they set
// IsLocal afterwards.
BasePlayerData::BasePlayerData(const BasePlayerData& other)
    : NET::SerializableInterface(other),
      Key(other.Key),
      BaseValue(other.BaseValue),
      Name(other.Name),
      IsLocal(true),
      NameOmitted(other.NameOmitted),
      Extra(0) {}

BasePlayerData::~BasePlayerData() = default;

// The header takes 97 bits, so what follows does not start on a byte boundary. ReadHeader must
// keep the same order and widths.
void BasePlayerData::WriteHeader(NET::BitStream& stream) const {
  stream.WriteRaw32(BaseValue);
  stream.WriteUInt64(Key);
  stream.WriteBit(NameOmitted);
}

bool BasePlayerData::ReadHeader(const NET::BitStream& stream) {
  const KIV::uint32 baseValue = stream.ReadUInt32();
  const KIV::uint64 key = stream.ReadUInt64();
  const bool omitted = stream.ReadBit();
  if (stream.HasFailed()) return false;
  BaseValue = baseValue;
  Key = key;
  NameOmitted = omitted;
  return true;
}

void BasePlayerData::Serialize(NET::BitStream& stream) const {
  WriteHeader(stream);
  WriteBody(stream);
}

void BasePlayerData::Deserialize(const NET::BitStream& stream) {
  if (!ReadHeader(stream)) return;
  ReadBody(stream);
}

void BasePlayerData::SerializeBrief(NET::BitStream& stream) const {
  WriteHeader(stream);
  if (!NameOmitted) {
    const int length = Name.Length();
    // A name has at most 31 units, so its length fits the 8 bits.
    stream.WriteUInt8(static_cast<KIV::uint8>(length));
    for (int i = 0; i < length; ++i) stream.WriteRaw16(static_cast<KIV::uint16>(Name.c_str()[i]));
  }
  WriteIdentity(stream);
}

void BasePlayerData::DeserializeBrief(const NET::BitStream& stream) {
  if (!ReadHeader(stream)) return;
  if (!NameOmitted) {
    const KIV::uint32 length = stream.ReadUInt8();
    // The field holds 31 units; a longer name is refused before anything is read into it, as is a
    // name the stream cannot hold.
    if (stream.HasFailed() || length > static_cast<KIV::uint32>(NameText::MaxLength()) ||
        stream.GetRemainingBits() < length * 16) {
      // An overlong length is no read error by itself; without this mark callers would take the
      // record as complete. The header members are already replaced by then.
      stream.MarkFailed();
      return;
    }
    // The extra zeroed unit keeps even a 31-unit name terminated.
    char16_t units[NameText::MaxLength() + 1] = {};
    for (KIV::uint32 i = 0; i < length; ++i) units[i] = static_cast<char16_t>(stream.ReadRaw16());
    if (stream.HasFailed()) return;
    Name.Assign(units, static_cast<int>(length));
  }
  ReadIdentity(stream);
}

}  // namespace ONLINE
