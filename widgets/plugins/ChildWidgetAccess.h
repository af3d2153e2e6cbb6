#pragma once
// What a plug-in asks of its child widgets and of the element expression resolver, which the widget
// controls provide. Until they install their access, child widgets are neither shown nor hidden by a
// plug-in, bind no placed object, and names with "#" parts find nothing.
#include "kiv/core/TString.h"

class CZL_ZPlacedObj;

namespace Widgets {

class UIElement;

class IChildWidgetAccess {
 public:
  virtual ~IChildWidgetAccess() = default;
  virtual void SetVisible(UIElement* widget, bool visible) = 0;
  // The bind operation of the widget's movie interface: true when it took the object.
  virtual bool BindPlacedObj(UIElement* widget, CZL_ZPlacedObj* object) = 0;
  // text with every part between two "#" replaced by the value of the property of element it names;
  // false when a part names no property.
  virtual bool ResolveExpression(UIElement* element, const char* text, KIV::TString<char>& out) = 0;
};

// Null uninstalls. Not owned.
void SetChildWidgetAccess(IChildWidgetAccess* access);
IChildWidgetAccess* GetChildWidgetAccess();

}  // namespace Widgets
