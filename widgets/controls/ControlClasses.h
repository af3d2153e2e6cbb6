#pragma once
// The page factory's creators of the buttons, lists and bars and of their behaviours, entered the way
// the framework's own registration does (after it: each class takes its ancestors' setters).
namespace Widgets {

void RegisterControlClasses();

}  // namespace Widgets
