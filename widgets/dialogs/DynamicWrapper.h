#pragma once
// DynamicWrapper: a widget whose clips are bound to widgets by a name map instead of by their own
// names, so that one movie can serve widgets named otherwise ("WrapperPlacedObjToInterface": the
// placed object's name, then the widget's).
#include <map>
#include <string>

#include "widgets/core/Widget.h"

namespace Widgets {

class DynamicWrapper : public Widget {
 public:
  using Widget::Widget;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // At least two entries (placed-object name, widget name): adds or replaces the map entry.
  void SetWrapperPlacedObjToInterface(const DataView::StringArray<64>& entries);
  // The widget name mapped to the placed-object name, or null.
  const char* FindMappedName(const char* placedName) const;

  // A mapped object goes to the widget of the mapped name, among the wrapper's own children first,
  // else among its parent's; any other object is offered as usual.
  bool OfferChild(CZL_ZPlacedObj* object) override;

 private:
  std::map<std::string, std::string> m_names;
};

const ClassID& DynamicWrapperClassId();

}  // namespace Widgets
