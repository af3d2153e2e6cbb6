#pragma once
// The widgets' side of what plug-ins ask of their child widgets: show and hide them, offer them a
// placed object, and resolve names with "#" parts against an element's properties.
#include <string>

namespace Widgets {

class UIElement;

// The text value of the bound property of element named by path (text, number or flag); false when
// there is no such property or it has no value to read.
bool ReadPropertyText(UIElement* element, const char* path, std::string& out);

// A templated name: every "ASPATH" is removed, the rest is cut at each "#" and the pieces alternate
// between literal text and property names of element, literal first ("*" in a property name stands
// for "#"). False when a named property is missing.
bool ResolveTemplatedName(UIElement* element, const char* text, std::string& out);

// Installs the access once; the plug-ins use it from then on.
void InstallChildWidgetAccess();

}  // namespace Widgets
