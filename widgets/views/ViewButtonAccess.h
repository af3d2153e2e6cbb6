#pragma once
// What a view asks of the button controls: the response text of a button of a name below an element
// (an old-style button first, then a new-style one). Until the button controls install their access
// a view finds no button, and clip events named "BTN_..." go on to the child views and the movie.
namespace Widgets {

class UIElement;

class IViewButtonAccess {
 public:
  virtual ~IViewButtonAccess() = default;
  // Null when no button of that name is below element, or its response text is empty.
  virtual const char* FindButtonResponse(UIElement* element, const char* name) = 0;
};

// Null uninstalls. Not owned.
void SetViewButtonAccess(IViewButtonAccess* access);
IViewButtonAccess* GetViewButtonAccess();

}  // namespace Widgets
