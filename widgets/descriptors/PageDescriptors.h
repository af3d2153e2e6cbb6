#pragma once
// The descriptor classes of page files: one class per element kind, so that the page factory can
// tell by a descriptor's factory identifier what to build from it. They add no data to Descriptor.
#include "genericlib/descriptors/Descriptor.h"

namespace Widgets::Descriptors {

// The kind identifiers ("Widget", "Plugin", "View", "Prototype", "DataView").
const CObjectId& WidgetKindId();
const CObjectId& PluginKindId();
const CObjectId& ViewKindId();
const CObjectId& PrototypeKindId();
const CObjectId& DataViewKindId();
// The property names the page factory reads itself.
const CObjectId& DynamicWrapperId();     // "DynamicWrapper"
const CObjectId& DynamicTemplateId();    // "DynamicTemplate"
const CObjectId& ConstantValueId();      // "CONSTANT_VALUE"
const CObjectId& AddDynamicPropertyId(); // "AddDynamicProperty"

class WidgetDescriptor : public Descriptor {
 public:
  WidgetDescriptor() = default;
  WidgetDescriptor(const WidgetDescriptor& source) : Descriptor(source) {}
  CObjectId GetFactoryId() const override { return WidgetKindId(); }
  Descriptor* Clone() const override { return NewCopy(*this); }
};

class PluginDescriptor : public WidgetDescriptor {
 public:
  PluginDescriptor() = default;
  PluginDescriptor(const PluginDescriptor& source) : WidgetDescriptor(source) {}
  CObjectId GetFactoryId() const override { return PluginKindId(); }
  Descriptor* Clone() const override { return NewCopy(*this); }
};

class ViewDescriptor : public PluginDescriptor {
 public:
  ViewDescriptor() = default;
  ViewDescriptor(const ViewDescriptor& source) : PluginDescriptor(source) {}
  CObjectId GetFactoryId() const override { return ViewKindId(); }
  Descriptor* Clone() const override { return NewCopy(*this); }
};

class PrototypeDescriptor : public Descriptor {
 public:
  PrototypeDescriptor() = default;
  PrototypeDescriptor(const PrototypeDescriptor& source) : Descriptor(source) {}
  CObjectId GetFactoryId() const override { return PrototypeKindId(); }
  Descriptor* Clone() const override { return NewCopy(*this); }
};

class DataViewDescriptor : public Descriptor {
 public:
  DataViewDescriptor() = default;
  DataViewDescriptor(const DataViewDescriptor& source) : Descriptor(source) {}
  CObjectId GetFactoryId() const override { return DataViewKindId(); }
  Descriptor* Clone() const override { return NewCopy(*this); }
};

}  // namespace Widgets::Descriptors
