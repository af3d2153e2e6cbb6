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

}  // namespace Widgets::Descriptors
