/*
 * Gives out the identifiers of the element kinds and of the property names the page factory reads.
 * Each accessor builds its object on the first call and returns the same one afterwards, so an
 * initializer in another source file may call it before this file's own start-up object has run.
 * That start-up object runs through the accessors with the comma operator and ends in true.
 */
#include "widgets/descriptors/PageDescriptors.h"

namespace Widgets::Descriptors {

const CObjectId& WidgetKindId() {
  static const CObjectId id("Widget");
  return id;
}
const CObjectId& PluginKindId() {
  static const CObjectId id("Plugin");
  return id;
}
const CObjectId& ViewKindId() {
  static const CObjectId id("View");
  return id;
}
const CObjectId& PrototypeKindId() {
  static const CObjectId id("Prototype");
  return id;
}
const CObjectId& DataViewKindId() {
  static const CObjectId id("DataView");
  return id;
}

const CObjectId& DynamicWrapperId() {
  static const CObjectId id("DynamicWrapper");
  return id;
}
const CObjectId& DynamicTemplateId() {
  static const CObjectId id("DynamicTemplate");
  return id;
}
const CObjectId& ConstantValueId() {
  static const CObjectId id("CONSTANT_VALUE");
  return id;
}
const CObjectId& AddDynamicPropertyId() {
  static const CObjectId id("AddDynamicProperty");
  return id;
}

namespace {
// Start-up objects: the identifiers exist before the program runs.
[[maybe_unused]] const bool g_pageIdsBuilt = (WidgetKindId(), PluginKindId(), ViewKindId(), PrototypeKindId(),
                                              DataViewKindId(), DynamicWrapperId(), DynamicTemplateId(),
                                              ConstantValueId(), AddDynamicPropertyId(), true);
}  // namespace

}  // namespace Widgets::Descriptors
