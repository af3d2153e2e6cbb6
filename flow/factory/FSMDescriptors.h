#pragma once
// The descriptors of the FSM descriptor files: an FSM (a menu machine), a State and a Label. They add
// no data to Descriptor; each answers the identifier of its element kind ("FSM", "State", "Label"),
// under which its factory is registered, and clones itself as its own class.
//
// A child element of a State element becomes a property entry of the state descriptor; when that
// element has child elements of its own, they become the entries of a sub-descriptor of the entry
// (a StateDescriptor named after the element), recursively. The entries are shared and never freed,
// so the sub-descriptors are kept by entry in a program-wide table until exit.
#include "genericlib/CObjectId.h"
#include "genericlib/descriptors/Descriptor.h"

class PropertyData;

class FSMDescriptor : public Descriptor {
 public:
  static const CObjectId s_Kind;  // "FSM"
  CObjectId GetFactoryId() const override { return s_Kind; }
  Descriptor* Clone() const override { return NewCopy(*this); }
};

class StateDescriptor : public Descriptor {
 public:
  static const CObjectId s_Kind;  // "State"
  CObjectId GetFactoryId() const override { return s_Kind; }
  Descriptor* Clone() const override { return NewCopy(*this); }
};

class LabelDescriptor : public Descriptor {
 public:
  static const CObjectId s_Kind;  // "Label"
  CObjectId GetFactoryId() const override { return s_Kind; }
  Descriptor* Clone() const override { return NewCopy(*this); }
};

// The sub-descriptor of a property entry, or null.
const Descriptor* GetPropertySubDescriptor(const PropertyData* entry);
// Gives the entry its sub-descriptor (the table owns it; an earlier one of the entry is destroyed).
// False, and the descriptor destroyed, when the table cannot grow.
bool SetPropertySubDescriptor(const PropertyData* entry, Descriptor* subDescriptor);
