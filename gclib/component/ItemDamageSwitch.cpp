/*
 * Keeps pointers to items it does not own and one form for all of them, and turns a change of form
 * into hidden-flag writes per item and view.
 */
#include "gclib/component/ItemDamageSwitch.h"

#include "gclib/component/GraphicItem.h"

namespace GCLib {

void ItemDamageSwitch::Register(GraphicItem* item) {
  if (item == nullptr) return;
  for (const GraphicItem* held : m_items) {
    if (held == item) return;
  }
  m_items.PushBack(item);
  // An item registered while intact is not written, so flags set by other code stay.
  if (m_form == Form::kDamaged) Write(*item, m_form);
}

void ItemDamageSwitch::Clear() {
  m_items.Clear();
  m_form = Form::kIntact;
}

void ItemDamageSwitch::SwitchTo(Form form) {
  if (form == m_form) return;
  m_form = form;
  for (GraphicItem* item : m_items) Write(*item, form);
}

void ItemDamageSwitch::Write(GraphicItem& item, Form form) {
  for (int view = 0; view < kViews; ++view) item.SetHidden(form == Form::kDamaged, view);
}

}  // namespace GCLib
