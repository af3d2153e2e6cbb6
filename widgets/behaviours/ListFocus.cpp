/*
 * Works out which data entry a list has in focus and applies layer, pad focus and activation
 * changes to item widgets. The functions keep no state and accept null pointers; class ids are
 * checked before a widget is cast.
 */
#include "widgets/behaviours/ListFocus.h"

#include "widgets/controls/Button.h"
#include "widgets/controls/List.h"

namespace Widgets::ListFocus {

int FocusedData(List* list, bool wrap) {
  if (list == nullptr) return 0;
  // In 64 bits: indices set from descriptors may lie anywhere in the int range.
  long long index = static_cast<long long>(list->GetCurrentIndex()) + list->GetFocusIndex() - list->GetOffset();
  // The remainder keeps the sign of the index, hence the correction: with 5 entries, 6 becomes 1
  // and -1 becomes 4. An empty list skips this, which avoids a division by zero.
  if (wrap && list->IsCircular()) {
    const int count = list->GetDataNumber();
    if (count > 0) {
      index %= count;
      if (index < 0) index += count;
    }
  }
  // Without wrapping, the sum can leave the int range, so it is clamped rather than cut off.
  if (index > 2147483647LL) return 2147483647;
  if (index < -2147483647LL - 1) return -2147483647 - 1;
  return static_cast<int>(index);
}

FastWidget* WidgetAt(FastWidget* item, const char* path) {
  if (item == nullptr) return nullptr;
  if (path == nullptr || path[0] == '\0') return item;
  UIElement* found = item->FindChild(path, true);
  if (found == nullptr || !found->IsA(FastWidgetClassId())) return nullptr;
  return static_cast<FastWidget*>(found);
}

void RaiseItem(List* list, int index) {
  if (list == nullptr) return;
  // Lowering all items first ensures that a previously raised one does not stay on top.
  for (int i = 0; i < list->GetItemCount(); ++i) list->GetItem(i)->SetLayer(0);
  if (FastWidget* item = list->GetItem(index)) item->SetLayer(1);
}

bool TakePadFocus(FastWidget* widget) {
  if (widget == nullptr) return false;
  if (widget->IsA(ButtonClassId())) return static_cast<Button*>(widget)->RequestFocus();
  if (widget->IsA(FrameButtonClassId())) return static_cast<FrameButton*>(widget)->RequestFocus();
  return false;
}

// The result tells whether the widget was of a supported class, not whether it is now active.
bool SetActivation(FastWidget* widget, bool on) {
  if (widget == nullptr) return false;
  if (widget->IsA(ButtonClassId())) {
    widget->SetEnabled(on);
    return true;
  }
  if (widget->IsA(FrameButtonClassId())) {
    static_cast<FrameButton*>(widget)->SetCanBePressed(on);
    return true;
  }
  return false;
}

}  // namespace Widgets::ListFocus
