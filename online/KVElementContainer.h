#pragma once
// KVElementContainer: one tree of named values (a key, a typed value, typed attributes and child
// elements), shaped like the records of the named XML data registry it is copied from.
#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "kiv/core/Types.h"
#include "net/SerializableInterface.h"

using KVElement = NamedXmlDataRegistry::Element;

class KVElementContainer : public NET::SerializableInterface {
 public:
  // Wire form of the element values, depth first (an element, then its children in order), keys not
  // sent: a byte with the value's type tag; for tags 0 to 7 sixteen bytes (the tag as 32 bits, 32
  // zero bits, the value in 64 bits, low byte first); for text (9) a 32-bit length counting the
  // terminating zero and the text with its zero, at most kMaxText bytes; nothing more for other
  // tags. The reader walks its own tree, which has the sender's shape (both load the same records).
  static constexpr KIV::uint32 kMaxText = 128;
  void Serialize(NET::BitStream& stream) const override { Write(stream); }
  void Deserialize(const NET::BitStream& stream) override { Read(stream); }
  // False when the stream had no room or a text is longer than kMaxText.
  bool Write(NET::BitStream& stream) const;
  // False, the tree unchanged, when the stream runs out, a tag disagrees with its bytes, a real is
  // not finite or a text is too long or not terminated.
  bool Read(const NET::BitStream& stream);

  static bool WriteElement(NET::BitStream& stream, const KVElement& element);
  static bool ReadElement(const NET::BitStream& stream, KVElement& element);

  // The root's child of the key, or null.
  const KVElement* FindElement(const char* key) const;
  KVElement* FindElement(const char* key);

  KVElement& GetRoot() { return m_Root; }
  const KVElement& GetRoot() const { return m_Root; }

  // The destination's value becomes the source's; each child of the destination takes the source
  // child of its key. Elements are matched by key only: none is added or removed.
  static void AssignElement(KVElement& destination, const KVElement& source);
  // As AssignElement, also taking the values of attributes of the same name; an element of the
  // source without a value leaves the destination's value.
  static void TakeElementValues(KVElement& destination, const KVElement& source);

 protected:
  KVElement m_Root;
};
