/*
 * Looks up elements by dotted path and defines the class ids that IsA tests: UIElement, then
 * UIElementCommon, then FastWidget, each naming the one before as its parent.
 */
#include "widgets/core/UIElement.h"

#include "genericlib/StringTokenizer.h"

namespace Widgets {

UIElement* FindByDottedPath(UIElement* from, const char* path) {
  if (path == nullptr) return nullptr;
  CStringTokenizer tokens(path, ".");
  UIElement* element = from;
  for (; !tokens.atEnd && element != nullptr; tokens.Next()) element = element->FindChild(tokens.token, false);
  return element;
}

const ClassID& UIElement::StaticClassId() { return UIElementClassId(); }

const ClassID& UIElementClassId() {
  static const ClassID s_id("UIElement", nullptr);
  return s_id;
}
const ClassID& UIElementCommonClassId() {
  // Taking the parent through its function builds that id first, so the order in which start-up
  // objects are constructed does not matter.
  static const ClassID s_id("UIElementCommon", &UIElementClassId());
  return s_id;
}
const ClassID& FastWidgetClassId() {
  static const ClassID s_id("FastWidget", &UIElementCommonClassId());
  return s_id;
}

namespace {
// Start-up objects: every element class id exists before the program runs.
[[maybe_unused]] const bool g_elementIdsBuilt = (UIElementClassId(), UIElementCommonClassId(), FastWidgetClassId(), true);
}  // namespace

}  // namespace Widgets
