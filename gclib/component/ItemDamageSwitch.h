#pragma once
// GCLib::ItemDamageSwitch: turns graphic items between their intact and their damaged form. The
// damaged form hides every object of the registered items in every view; the intact form shows them
// again. The switch starts intact and writes the objects' hidden flags only when the form changes (and
// for an item registered while damaged), so the items' objects are free for other writers meanwhile.
#include "kiv/core/GrowableArray.h"

namespace GCLib {

class GraphicItem;

class ItemDamageSwitch {
 public:
  enum class Form { kIntact, kDamaged };
  // The views whose hidden flags the switch writes.
  static constexpr int kViews = 2;

  ItemDamageSwitch() = default;
  ~ItemDamageSwitch() { m_items.Free(); }
  ItemDamageSwitch(const ItemDamageSwitch&) = delete;
  ItemDamageSwitch& operator=(const ItemDamageSwitch&) = delete;

  // Null or an item already registered adds nothing; an item registered while the switch is damaged
  // is hidden at once.
  void Register(GraphicItem* item);
  // Drops the items (their objects keep the flags last written) and returns to the intact form.
  void Clear();
  void ToDamaged() { SwitchTo(Form::kDamaged); }
  void ToIntact() { SwitchTo(Form::kIntact); }
  Form GetForm() const { return m_form; }
  bool IsDamaged() const { return m_form == Form::kDamaged; }
  int GetItemCount() const { return m_items.Count(); }

 private:
  void SwitchTo(Form form);
  static void Write(GraphicItem& item, Form form);

  KIV::CGrowableArray<GraphicItem*> m_items;
  Form m_form = Form::kIntact;
};

}  // namespace GCLib
