#pragma once
// KVElementContainer: one tree of named values (a key, a typed value, typed attributes and child
// elements), shaped like the records of the named XML data registry it is copied from.
#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "kiv/core/Types.h"
#include "net/SerializableInterface.h"

using KVElement = NamedXmlDataRegistry::Element;

class KVElementContainer : public NET::SerializableInterface {
 public:
  // The tree itself travels as part of the match description; the container alone sends nothing.
  void Serialize(NET::BitStream&) const override {}
  void Deserialize(const NET::BitStream&) override {}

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
