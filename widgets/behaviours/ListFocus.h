#pragma once
// What the list navigation behaviours share: the focused data index of a list and the placing of
// the pad focus on one of its item widgets.
namespace Widgets {

class FastWidget;
class List;

namespace ListFocus {

// CurrentIndex + FocusIndex - the list's focus offset; with wrap, on a circular list that has data,
// brought into 0 .. DataCount - 1.
int FocusedData(List* list, bool wrap);
// The widget at the dotted path below item; the item itself for an empty path; null when missing.
FastWidget* WidgetAt(FastWidget* item, const char* path);
// Every item widget goes to layer 0 and item index to layer 1 (drawn above the others).
void RaiseItem(List* list, int index);
// Buttons and frame buttons ask their navigation for the pad focus; no other widget can hold it.
bool TakePadFocus(FastWidget* widget);
// "Can be activated" of a button or frame button; false for any other widget.
bool SetActivation(FastWidget* widget, bool on);

}  // namespace ListFocus
}  // namespace Widgets
