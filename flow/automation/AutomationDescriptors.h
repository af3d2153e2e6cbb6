#pragma once
// The descriptors of the automation files, one class per element kind ("Automation", "Event",
// "Sequence", "Action"). They add no data to Descriptor; each answers the identifier of its kind,
// under which its descriptor factory is registered, and clones itself as its own class.
#include "genericlib/CObjectId.h"
#include "genericlib/descriptors/Descriptor.h"

// The identifiers of the four element kinds.
namespace AutomationKind {
inline constexpr CObjectId kAutomation{"Automation"};
inline constexpr CObjectId kEvent{"Event"};
inline constexpr CObjectId kSequence{"Sequence"};
inline constexpr CObjectId kAction{"Action"};
}  // namespace AutomationKind

class AutomationDescriptor : public Descriptor {
 public:
  CObjectId GetFactoryId() const override { return AutomationKind::kAutomation; }
  Descriptor* Clone() const override { return NewCopy(*this); }
};

class AutomationEventDescriptor : public Descriptor {
 public:
  CObjectId GetFactoryId() const override { return AutomationKind::kEvent; }
  Descriptor* Clone() const override { return NewCopy(*this); }
};

class AutomationSequenceDescriptor : public Descriptor {
 public:
  CObjectId GetFactoryId() const override { return AutomationKind::kSequence; }
  Descriptor* Clone() const override { return NewCopy(*this); }
};

class AutomationActionDescriptor : public Descriptor {
 public:
  CObjectId GetFactoryId() const override { return AutomationKind::kAction; }
  Descriptor* Clone() const override { return NewCopy(*this); }
};
