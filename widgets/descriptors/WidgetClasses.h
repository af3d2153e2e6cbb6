#pragma once
// The widget framework's own registrations with the page factory, run once by the director before
// the page descriptor list is loaded: the creators of its views, plug-ins, widgets, data views and
// wrapped properties, the descriptor keys of its classes, the value converters and "FillTest".
namespace Widgets {

void RegisterWidgetClasses();

}  // namespace Widgets
