/*
 * Routes a movie's placed objects to widgets through a map of names; an entry has to be in the map
 * before its object is offered, since OfferChild looks the name up only at that moment.
 */
#include "widgets/dialogs/DynamicWrapper.h"

#include "movieplayer/display/ZL_ZPlacedObj.h"

namespace Widgets {

const ClassID& DynamicWrapperClassId() {
  static const ClassID s_id("DynamicWrapper", &WidgetClassId());
  return s_id;
}
const ClassID& DynamicWrapper::StaticClassId() { return DynamicWrapperClassId(); }

void DynamicWrapper::SetWrapperPlacedObjToInterface(const DataView::StringArray<64>& entries) {
  if (entries.Count() < 2) return;
  m_names[entries[0].c_str()] = entries[1].c_str();
}

const char* DynamicWrapper::FindMappedName(const char* placedName) const {
  if (placedName == nullptr) return nullptr;
  const auto found = m_names.find(placedName);
  return found != m_names.end() ? found->second.c_str() : nullptr;
}

// A mapped object whose widget is not found, or refuses the attachment, falls through to the usual
// offer.
bool DynamicWrapper::OfferChild(CZL_ZPlacedObj* object) {
  const char* mapped = object != nullptr ? FindMappedName(object->GetName()) : nullptr;
  if (mapped != nullptr) {
    UIElement* widget = FindChildOfClass(mapped, FastWidgetClassId(), false);
    if (widget == nullptr) {
      UIElement* parent = GetUIParent();
      widget = parent != nullptr ? parent->FindChildOfClass(mapped, FastWidgetClassId(), false) : nullptr;
    }
    if (widget != nullptr && static_cast<FastWidget*>(widget)->AttachDynamically(object)) return true;
  }
  return Widget::OfferChild(object);
}

namespace {
// Builds the class id during static initialisation; the comma expression yields the true that is
// stored.
[[maybe_unused]] const bool g_dynamicWrapperIdBuilt = (DynamicWrapperClassId(), true);
}

}  // namespace Widgets
