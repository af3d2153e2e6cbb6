/*
 * Finds, merges and serializes a tree of keyed elements. The stream carries types and values depth
 * first, without keys, attributes or child counts, so the reader needs a tree of the same shape as
 * the writer's. The merges match children by name and neither add nor remove any.
 */
#include "online/KVElementContainer.h"

#include <cmath>
#include <cstring>

#include "net/BitStream.h"

namespace {
// With duplicate names the first child wins.
const KVElement* FindChildByKey(const KVElement& parent, const char* key) {
  for (const KVElement& child : parent.children) {
    if (child.name == key) return &child;
  }
  return nullptr;
}
}  // namespace

const KVElement* KVElementContainer::FindElement(const char* key) const {
  return key != nullptr ? FindChildByKey(m_Root, key) : nullptr;
}

KVElement* KVElementContainer::FindElement(const char* key) {
  return const_cast<KVElement*>(static_cast<const KVElementContainer*>(this)->FindElement(key));
}

// The value is copied even when the source's is empty, and attributes stay untouched. Children
// without a counterpart in the source keep their values.
void KVElementContainer::AssignElement(KVElement& destination, const KVElement& source) {
  if (&destination == &source) return;
  destination.value = source.value;
  for (KVElement& child : destination.children) {
    const KVElement* match = FindChildByKey(source, child.name.c_str());
    if (match != nullptr) AssignElement(child, *match);
  }
}

// Unlike AssignElement, an empty source value leaves the destination's in place: 5 merged with
// empty stays 5 here but becomes empty there. Attributes are merged too.
void KVElementContainer::TakeElementValues(KVElement& destination, const KVElement& source) {
  if (&destination == &source) return;
  if (!source.value.IsEmpty()) destination.value = source.value;
  for (NamedXmlDataRegistry::Attribute& attribute : destination.attributes) {
    const NamedXmlDataRegistry::Attribute* match = source.FindAttribute(attribute.name.c_str());
    if (match != nullptr) attribute.value = match->value;
  }
  for (KVElement& child : destination.children) {
    const KVElement* match = FindChildByKey(source, child.name.c_str());
    if (match != nullptr) TakeElementValues(child, *match);
  }
}

namespace {

// Lowest byte first whatever the machine's byte order: 0x1234 in two bytes becomes 34 12.
void PutLittle(KIV::uint8* at, KIV::uint64 value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<KIV::uint8>(value >> (8 * i));
}

KIV::uint64 GetLittle(const KIV::uint8* at, int bytes) {
  KIV::uint64 value = 0;
  for (int i = 0; i < bytes; ++i) value |= KIV::uint64(at[i]) << (8 * i);
  return value;
}

}  // namespace

bool KVElementContainer::WriteElement(NET::BitStream& stream, const KVElement& element) {
  const KIV::GVariant& value = element.value;
  const KIV::int32 type = value.GetType();
  if (type < 0 || type > 255) {
    stream.MarkFailed();
    return false;
  }
  stream.WriteUInt8(static_cast<KIV::uint8>(type));
  // Such a value is a 16-byte record: type in bytes 0 to 3, zeros in 4 to 7, data in 8 to 15.
  if (type <= KIV::kVariantDouble) {
    KIV::uint8 bytes[16] = {};
    PutLittle(bytes, static_cast<KIV::uint32>(type), 4);
    KIV::uint64 data = 0;
    switch (type) {
      case KIV::kVariantBool: data = value.GetBool() ? 1 : 0; break;
      // Going through uint32 avoids sign extension: -1 is sent as FF FF FF FF 00 00 00 00.
      case KIV::kVariantInt: data = static_cast<KIV::uint32>(value.GetInt()); break;
      case KIV::kVariantInt64: data = static_cast<KIV::uint64>(value.GetInt64()); break;
      case KIV::kVariantUInt: data = value.GetUInt(); break;
      case KIV::kVariantUInt64: data = value.GetUInt64(); break;
      case KIV::kVariantReal: {
        const float real = value.GetReal();
        KIV::uint32 bits;
        std::memcpy(&bits, &real, 4);
        data = bits;
        break;
      }
      case KIV::kVariantDouble: {
        const double real = value.GetDouble();
        std::memcpy(&data, &real, 8);
        break;
      }
      default: break;
    }
    PutLittle(bytes + 8, data, 8);
    stream.WriteBytes(bytes, sizeof(bytes));
  } else if (type == KIV::kVariantString) {
    // The length counts the terminator, so "abc" is sent as 4 and four bytes. Longer text than
    // kMaxText is refused because ReadElement takes it into a buffer of that size.
    const KIV::uint32 length = static_cast<KIV::uint32>(value.GetString().Length()) + 1;
    if (length > kMaxText) {
      stream.MarkFailed();
      return false;
    }
    stream.WriteUInt32(length);
    stream.WriteBytes(value.GetString().c_str(), length);
  }
  for (const KVElement& child : element.children) {
    if (!WriteElement(stream, child)) return false;
  }
  return !stream.HasFailed();
}

bool KVElementContainer::ReadElement(const NET::BitStream& stream, KVElement& element) {
  const KIV::uint32 type = stream.ReadUInt8();
  if (stream.HasFailed()) return false;
  if (type <= KIV::kVariantDouble) {
    KIV::uint8 bytes[16];
    // The type is sent twice, and a mismatch shows that the reader is out of step with the stream.
    if (!stream.ReadBytes(bytes, sizeof(bytes)) || GetLittle(bytes, 4) != type) {
      stream.MarkFailed();
      return false;
    }
    const KIV::uint64 data = GetLittle(bytes + 8, 8);
    KIV::GVariant& value = element.value;
    switch (type) {
      case KIV::kVariantNone: value.ClearValue(); break;
      case KIV::kVariantBool: value.SetBool(data != 0); break;
      case KIV::kVariantInt: value.SetInt(static_cast<KIV::int32>(static_cast<KIV::uint32>(data))); break;
      case KIV::kVariantInt64: value.SetInt64(static_cast<KIV::int64>(data)); break;
      case KIV::kVariantUInt: value.SetUInt(static_cast<KIV::uint32>(data)); break;
      case KIV::kVariantUInt64: value.SetUInt64(data); break;
      case KIV::kVariantReal: {
        const KIV::uint32 bits = static_cast<KIV::uint32>(data);
        float real;
        std::memcpy(&real, &bits, 4);
        // NaN and infinity fail the whole read rather than enter the tree.
        if (!std::isfinite(real)) {
          stream.MarkFailed();
          return false;
        }
        value.SetReal(real);
        break;
      }
      default: {
        double real;
        std::memcpy(&real, &data, 8);
        if (!std::isfinite(real)) {
          stream.MarkFailed();
          return false;
        }
        value.SetDouble(real);
        break;
      }
    }
  } else if (type == KIV::kVariantString) {
    const KIV::uint32 length = stream.ReadUInt32();
    char text[kMaxText];
    // The order matters: the length is bounded before it is multiplied or used to fill the buffer,
    // and the last byte is known to be zero before strlen runs. Length 4 holding "ab" and two
    // zeros is refused, since 2 + 1 is not 4.
    if (stream.HasFailed() || length == 0 || length > kMaxText || stream.GetRemainingBits() < length * 8 ||
        !stream.ReadBytes(text, length) || text[length - 1] != '\0' || std::strlen(text) + 1 != length) {
      stream.MarkFailed();
      return false;
    }
    if (!element.value.SetString(text)) {
      stream.MarkFailed();
      return false;
    }
  }
  // The number of children comes from the element passed in, not from the stream. A failure here
  // leaves earlier elements already overwritten.
  for (KVElement& child : element.children) {
    if (!ReadElement(stream, child)) return false;
  }
  return true;
}

bool KVElementContainer::Write(NET::BitStream& stream) const { return WriteElement(stream, m_Root); }

bool KVElementContainer::Read(const NET::BitStream& stream) {
  // The copy supplies the expected shape and keys, and m_Root is replaced only after a complete
  // read, so a failed one changes nothing in the container.
  KVElement incoming = m_Root;
  if (!ReadElement(stream, incoming)) return false;
  m_Root = incoming;
  return true;
}
