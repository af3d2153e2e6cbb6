#pragma once
// DynamicNavBar: a navigation bar that picks one of six prepared layouts of its navigation view,
// "NAV_buttons_01" to "NAV_buttons_06" (layout n has n slots "Slot_01".."Slot_0n"), or a custom
// layout named by the page. Every slot holds up to eight PC buttons ("PCBTN_back", "PCBTN_confirm",
// "PCBTN_extra1".."PCBTN_extra4", "PCBTN_start", "PCBTN_select"); the view shows one of them per
// slot. The layouts, slots and buttons belong to the view's element tree: the bar only points at
// them, and never touches them when it goes.
#include "kiv/core/TString.h"
#include "widgets/plugins/Plugin.h"

class CPropertiesRegister;

namespace Widgets {

class OldButton;
class Widget;

class DynamicNavBar : public Plugin {
 public:
  static constexpr int kLayoutCount = 6;
  static constexpr int kSlotCount = 6;
  static constexpr int kKindCount = 8;
  // The button kinds of a slot, in index order.
  static const char* const kKindNames[kKindCount];

  DynamicNavBar(const char* name, View* ownerView);
  ~DynamicNavBar() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // Finds the six layouts below the navigation view and their buttons (nothing without a view).
  void Refresh() override;

  // Shows the largest layout found with the buttons of the first count slots enabled and the
  // others disabled; hides the other layouts and the custom one. False unless count is 1 to 7.
  bool ShowLayout(KIV::uint32 count);
  // The button called name in that slot of the layout in use (the others of the slot are
  // disabled); null when no layout is shown, the name lacks the button prefix or the slot is not
  // in the layout.
  OldButton* ShowSlotButton(KIV::uint32 slot, const char* name);
  // Plays the fade-in label on that slot's clip of the layout in use.
  void PlaySlotFadeIn(KIV::uint32 slot);
  // Shows the child of the navigation view called name alone, with its first count slots shown.
  // False (and no custom layout) without a name, a view or such a child.
  bool UseCustomLayout(const char* name, KIV::uint32 count);
  // The index (0 to 5, layout index + 1 slots) of the highest layout found; 0 when none is.
  KIV::uint32 GetLargestLayoutIndex() const;

  void SetNavigationView(View* view) { m_pNavigationView = view; }
  View* GetNavigationView() const { return m_pNavigationView; }
  Widget* GetLayout(int index) const { return index >= 0 && index < kLayoutCount ? m_layouts[index] : nullptr; }
  Widget* GetCustomLayout() const { return m_pCustomLayout; }
  KIV::uint32 GetCurrentLayout() const { return m_currentLayout; }
  bool IsShown() const { return m_shown; }
  bool IsRefreshed() const { return m_refreshed; }
  OldButton* GetLayoutButton(int layout, int slot, int kind) const;
  OldButton* GetCustomButton(int slot, int kind) const;

  // ---- descriptor keys
  void SetButtonPrefix(const KIV::TString<char>& prefix) { m_buttonPrefix = prefix; }
  void SetBarPrefix(const KIV::TString<char>& prefix) { m_layoutPrefix = prefix; }
  void SetSlotPrefix(const KIV::TString<char>& prefix) { m_slotPrefix = prefix; }
  static void RegisterProperties(CPropertiesRegister& r);

 private:
  using SlotButtons = OldButton* [kSlotCount][kKindCount];

  void CollectButtons(Widget* layout, int slotCount, SlotButtons& buttons);
  Widget* FindSlot(Widget* layout, KIV::uint32 slot) const;
  // The layout whose slots the slot operations use, and whether slot is one of its slots.
  Widget* ActiveLayout() const;
  bool HasSlot(KIV::uint32 slot) const;

  KIV::TString<char> m_buttonPrefix{"PCBTN_"};
  KIV::TString<char> m_layoutPrefix{"NAV_buttons_"};
  KIV::TString<char> m_slotPrefix{"Slot_"};
  Widget* m_layouts[kLayoutCount] = {};
  SlotButtons m_layoutButtons[kLayoutCount] = {};
  Widget* m_pCustomLayout = nullptr;
  SlotButtons m_customButtons = {};
  bool m_shown = false;
  KIV::uint32 m_currentLayout = 0;
  KIV::TString<char> m_fadeInLabel{"FRM_FadeIn"};
  View* m_pNavigationView = nullptr;
  bool m_refreshed = false;
};

const ClassID& DynamicNavBarClassId();

}  // namespace Widgets
