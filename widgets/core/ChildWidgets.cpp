/*
 * Builds texts from property values, for names and expressions that contain property paths between
 * '#' signs. ResolveTemplatedName splits the text and calls ReadPropertyText for each path, which
 * finds the property and turns its value into text. ChildWidgetsAccess offers this to plug-ins,
 * together with showing widgets and binding placed objects, once InstallChildWidgetAccess has
 * registered it.
 */
#include "widgets/core/ChildWidgets.h"

#include <cstdio>
#include <cstring>

#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/FastWidget.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/plugins/ChildWidgetAccess.h"

namespace Widgets {

namespace {

// A property can hand out T by value or by const reference, which are two unrelated template
// types, so both casts are tried. False means another type or no value yet, and *out is then
// unchanged.
template <class T>
bool ChildTextOf(DataView::UIGenericInterfaceProperty* property, T* out) {
  if (auto* byValue = dynamic_cast<DataView::UIInterfaceProperty<T>*>(property)) {
    if (!byValue->HasValue()) return false;
    *out = byValue->Get();
    return true;
  }
  if (auto* byReference = dynamic_cast<DataView::UIInterfaceProperty<T, const T&>*>(property)) {
    if (!byReference->HasValue()) return false;
    *out = byReference->Get();
    return true;
  }
  return false;
}

class ChildWidgetsAccess : public IChildWidgetAccess {
 public:
  void SetVisible(UIElement* widget, bool visible) override {
    if (auto* fast = dynamic_cast<FastWidget*>(widget)) fast->SetVisible(visible);
  }
  bool BindPlacedObj(UIElement* widget, CZL_ZPlacedObj* object) override {
    auto* fast = dynamic_cast<FastWidget*>(widget);
    return fast != nullptr && object != nullptr && fast->LinkPlacedObj(object);
  }
  bool ResolveExpression(UIElement* element, const char* text, KIV::TString<char>& out) override {
    // Resolved into a local first, so that out stays untouched on failure; ResolveTemplatedName
    // can leave a partial text behind.
    std::string resolved;
    if (!ResolveTemplatedName(element, text, resolved)) return false;
    out = resolved.c_str();
    return true;
  }
};

}  // namespace

bool ReadPropertyText(UIElement* element, const char* path, std::string& out) {
  DataView::UIGenericInterfaceProperty* property = element != nullptr ? FindPropertyByPath(element, path) : nullptr;
  if (property == nullptr) return false;
  char number[48];
  KIV::TString<char> text;
  const char* pointer = nullptr;
  int whole = 0;
  unsigned natural = 0;
  float real = 0.0f;
  bool flag = false;
  if (ChildTextOf(property, &text)) {
    out = text.c_str();
  } else if (ChildTextOf(property, &pointer)) {
    // A null pointer counts as a readable, empty text and not as a failure.
    out = pointer != nullptr ? pointer : "";
  } else if (ChildTextOf(property, &whole)) {
    std::snprintf(number, sizeof number, "%d", whole);
    out = number;
  } else if (ChildTextOf(property, &natural)) {
    std::snprintf(number, sizeof number, "%u", natural);
    out = number;
  } else if (ChildTextOf(property, &real)) {
    // %g keeps six significant digits: 0.5 gives "0.5" and 1234567 gives "1.23457e+06".
    std::snprintf(number, sizeof number, "%g", static_cast<double>(real));
    out = number;
  } else if (ChildTextOf(property, &flag)) {
    out = flag ? "true" : "false";
  } else {
    return false;
  }
  return true;
}

bool ResolveTemplatedName(UIElement* element, const char* text, std::string& out) {
  if (text == nullptr) return false;
  // Copied before out is cleared, so text may point into out.
  std::string rest = text;
  for (size_t at = rest.find("ASPATH"); at != std::string::npos; at = rest.find("ASPATH", at)) rest.erase(at, 6);
  out.clear();
  bool isName = false;
  size_t from = 0;
  // Pieces alternate between plain text and path, starting with plain text. If the property
  // Item#Index holds 3, "MOV_#ASPATHItem*Index#_x" loses "ASPATH", splits into "MOV_",
  // "Item*Index" and "_x", and gives "MOV_3_x". After an unclosed '#' the rest is taken as a path.
  while (true) {
    const size_t cut = rest.find('#', from);
    std::string piece = rest.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
    if (isName) {
      for (char& c : piece) {
        // '#' is the separator here, so a path that needs one is written with '*'.
        if (c == '*') c = '#';
      }
      std::string value;
      if (!ReadPropertyText(element, piece.c_str(), value)) return false;
      out += value;
    } else {
      out += piece;
    }
    if (cut == std::string::npos) break;
    from = cut + 1;
    isName = !isName;
  }
  return true;
}

void InstallChildWidgetAccess() {
  static ChildWidgetsAccess s_access;
  // An access object that is already installed stays. The static one is never destroyed before
  // program exit, so the stored pointer remains valid while the program runs.
  if (GetChildWidgetAccess() == nullptr) SetChildWidgetAccess(&s_access);
}

}  // namespace Widgets
