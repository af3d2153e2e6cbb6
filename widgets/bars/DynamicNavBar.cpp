/*
 * Finds prepared button layouts in a view by building names from configurable prefixes, then
 * controls which layout, slots and buttons are visible or enabled. Refresh fills the layout and
 * button tables; ShowLayout or UseCustomLayout then selects a layout and sets m_shown, without
 * which the per-slot calls do nothing. Slot calls resolve against the custom layout while one is
 * set, otherwise against the standard layout at m_currentLayout. The tables hold plain pointers
 * into the view's elements, with null for whatever was not found.
 */
#include "widgets/bars/DynamicNavBar.h"

#include <cstdio>
#include <cstring>

#include "flow/properties/SetPropertyFunctor.h"
#include "widgets/controls/OldButton.h"
#include "widgets/core/Widget.h"
#include "widgets/views/View.h"

namespace Widgets {

const ClassID& DynamicNavBarClassId() {
  // Built on the first call, so the parent id returned by PluginClassId exists before this one
  // refers to it.
  static const ClassID s_id("DynamicNavBar", &PluginClassId());
  return s_id;
}
const ClassID& DynamicNavBar::StaticClassId() { return DynamicNavBarClassId(); }

// The position here is the last index of the button tables, so reordering the names changes what
// GetLayoutButton and GetCustomButton return for a given kind.
const char* const DynamicNavBar::kKindNames[kKindCount] = {"back",   "confirm", "extra1", "extra2",
                                                           "extra3", "extra4",  "start",  "select"};

namespace {

Widget* DynamicNavWidgetBelow(UIElement* holder, const char* name) {
  // The class filter is what makes the downcast below valid. A null holder gives null, so callers
  // can pass a layout that was never found.
  UIElement* found = holder != nullptr ? holder->FindChildOfClass(name, WidgetClassId(), true) : nullptr;
  return found != nullptr ? static_cast<Widget*>(found) : nullptr;
}

void DynamicNavShow(Widget* clip, bool visible) {
  if (clip != nullptr) clip->SetVisible(visible);
}

}  // namespace

DynamicNavBar::DynamicNavBar(const char* name, View* ownerView) : Plugin(name, ownerView) {}

// The layouts and buttons are the navigation view's: nothing of them is touched here.
DynamicNavBar::~DynamicNavBar() = default;

OldButton* DynamicNavBar::GetLayoutButton(int layout, int slot, int kind) const {
  if (layout < 0 || layout >= kLayoutCount || slot < 0 || slot >= kSlotCount || kind < 0 || kind >= kKindCount) {
    return nullptr;
  }
  return m_layoutButtons[layout][slot][kind];
}

OldButton* DynamicNavBar::GetCustomButton(int slot, int kind) const {
  if (slot < 0 || slot >= kSlotCount || kind < 0 || kind >= kKindCount) return nullptr;
  return m_customButtons[slot][kind];
}

Widget* DynamicNavBar::FindSlot(Widget* layout, KIV::uint32 slot) const {
  char name[96];
  // Slots count from 0 in code and from 1 in the movie: with the default prefix, slot 0 becomes
  // "Slot_01". A longer prefix is cut to fit the buffer.
  std::snprintf(name, sizeof(name), "%s%02u", m_slotPrefix.c_str(), static_cast<unsigned>(slot + 1));
  return DynamicNavWidgetBelow(layout, name);
}

void DynamicNavBar::CollectButtons(Widget* layout, int slotCount, SlotButtons& buttons) {
  // The table is emptied before the null check, so a call with a null layout is the way to clear
  // it, as UseCustomLayout does on failure.
  for (auto& slot : buttons) {
    for (OldButton*& button : slot) button = nullptr;
  }
  if (layout == nullptr) return;
  for (int s = 0; s < slotCount && s < kSlotCount; ++s) {
    Widget* slot = FindSlot(layout, static_cast<KIV::uint32>(s));
    if (slot == nullptr) continue;
    for (int k = 0; k < kKindCount; ++k) {
      char name[96];
      std::snprintf(name, sizeof(name), "%s%s", m_buttonPrefix.c_str(), kKindNames[k]);
      UIElement* found = slot->FindChildOfClass(name, OldButtonClassId(), true);
      // The name of the element found must itself contain the button prefix, the same test
      // ShowSlotButton applies to the name it is asked for.
      if (found == nullptr || std::strstr(found->GetName(), m_buttonPrefix.c_str()) == nullptr) continue;
      auto* button = static_cast<OldButton*>(found);
      // Prompts are clicked, never focused by the pad.
      button->SetCanHaveFocus(false);
      buttons[s][k] = button;
    }
  }
}

void DynamicNavBar::Refresh() {
  if (m_pNavigationView != nullptr) {
    for (int a = 0; a < kLayoutCount; ++a) {
      char name[96];
      std::snprintf(name, sizeof(name), "%s%02d", m_layoutPrefix.c_str(), a + 1);
      m_layouts[a] = DynamicNavWidgetBelow(m_pNavigationView, name);
      // Layout index a owns a + 1 slots: a = 2 looks up "NAV_buttons_03" and collects slots 0 to
      // 2, leaving the rest of its table null.
      CollectButtons(m_layouts[a], a + 1, m_layoutButtons[a]);
    }
    // Set only when there was a view to search, so UseCustomLayout keeps retrying the refresh
    // until a view has been assigned.
    m_refreshed = true;
  }
  Plugin::Refresh();
}

KIV::uint32 DynamicNavBar::GetLargestLayoutIndex() const {
  // Scans from the top, so gaps are harmless: with only indexes 1 and 3 found, the result is 3. A
  // result of 0 does not prove that layout 0 exists.
  for (int a = kLayoutCount - 1; a >= 0; --a) {
    if (m_layouts[a] != nullptr) return static_cast<KIV::uint32>(a);
  }
  return 0;
}

bool DynamicNavBar::ShowLayout(KIV::uint32 count) {
  if (count < 1 || count > 7) return false;
  // The count does not choose the layout, it only decides which slots are enabled. If index 4 is
  // the largest found and count is 3, slots 0 to 2 are enabled and slots 3 and 4 disabled.
  m_currentLayout = GetLargestLayoutIndex();
  for (int a = 0; a < kLayoutCount; ++a) DynamicNavShow(m_layouts[a], static_cast<KIV::uint32>(a) == m_currentLayout);
  for (int s = 0; s < kSlotCount; ++s) {
    for (OldButton* button : m_layoutButtons[m_currentLayout][s]) {
      if (button != nullptr) button->SetEnabled(static_cast<KIV::uint32>(s) < count);
    }
  }
  DynamicNavShow(m_pCustomLayout, false);
  m_shown = true;
  return true;
}

Widget* DynamicNavBar::ActiveLayout() const {
  return m_pCustomLayout != nullptr ? m_pCustomLayout : m_layouts[m_currentLayout];
}

bool DynamicNavBar::HasSlot(KIV::uint32 slot) const {
  // This bound also protects the table lookup in ShowSlotButton. With a custom layout all six
  // slots pass, even those whose clip is absent; their table entries are simply null.
  if (slot >= static_cast<KIV::uint32>(kSlotCount)) return false;
  return m_pCustomLayout != nullptr || slot < m_currentLayout + 1;
}

OldButton* DynamicNavBar::ShowSlotButton(KIV::uint32 slot, const char* name) {
  if (!m_shown || name == nullptr || std::strstr(name, m_buttonPrefix.c_str()) == nullptr || !HasSlot(slot)) {
    return nullptr;
  }
  // Points at the eight kinds of one slot; HasSlot has already accepted the index.
  OldButton* const* buttons = m_pCustomLayout != nullptr ? m_customButtons[slot] : m_layoutButtons[m_currentLayout][slot];
  OldButton* chosen = nullptr;
  for (int k = 0; k < kKindCount; ++k) {
    OldButton* button = buttons[k];
    if (button == nullptr) continue;
    // The match is exact and case-sensitive, and the first one wins. The chosen button is returned
    // without being enabled here; if nothing matches, the slot's buttons all end up disabled and
    // the result is null.
    if (chosen == nullptr && std::strcmp(button->GetName(), name) == 0) {
      chosen = button;
    } else {
      button->SetEnabled(false);
    }
  }
  return chosen;
}

void DynamicNavBar::PlaySlotFadeIn(KIV::uint32 slot) {
  if (!m_shown || !HasSlot(slot)) return;
  Widget* clip = FindSlot(ActiveLayout(), slot);
  CZL_ZFlashFile* movie = m_pNavigationView != nullptr ? m_pNavigationView->GetFlashFile() : nullptr;
  if (clip != nullptr) clip->QueueGoToLabel(m_fadeInLabel.c_str(), nullptr, movie, 0);
}

bool DynamicNavBar::UseCustomLayout(const char* name, KIV::uint32 count) {
  // Makes sure the standard layouts are known, since they have to be hidden further down.
  if (!m_refreshed) Refresh();
  Widget* layout = m_pNavigationView != nullptr && name != nullptr && name[0] != '\0'
                       ? DynamicNavWidgetBelow(m_pNavigationView, name)
                       : nullptr;
  // On failure the previous custom layout is hidden and forgotten and its button table cleared, so
  // slot calls fall back to the standard layout. The standard layouts' visibility is left as it
  // was.
  if (layout == nullptr) {
    DynamicNavShow(m_pCustomLayout, false);
    m_pCustomLayout = nullptr;
    CollectButtons(nullptr, 0, m_customButtons);
    return false;
  }
  // Selecting the same layout again must not hide it first; only a different predecessor is
  // hidden.
  if (m_pCustomLayout != layout) DynamicNavShow(m_pCustomLayout, false);
  layout->SetVisible(true);
  for (Widget* standard : m_layouts) DynamicNavShow(standard, false);
  m_pCustomLayout = layout;
  CollectButtons(layout, kSlotCount, m_customButtons);
  // Slots are shown or hidden as whole clips here, whereas ShowLayout enables or disables their
  // buttons. A count of 2 shows slots 0 and 1 and hides the other four; absent slots are skipped.
  for (KIV::uint32 s = 0; s < static_cast<KIV::uint32>(kSlotCount); ++s) DynamicNavShow(FindSlot(layout, s), s < count);
  m_shown = true;
  return true;
}

// Layout and button lookups read the prefixes when they run, so a prefix set after Refresh leaves
// the collected tables unchanged until the next collection.
void DynamicNavBar::RegisterProperties(CPropertiesRegister& r) {
  const char* none = CPropertiesRegister::kNullValue;
  r.RegisterProperty<DynamicNavBar, KIV::TString<char>>("ButtonPrefix", &DynamicNavBar::SetButtonPrefix, none);
  r.RegisterProperty<DynamicNavBar, KIV::TString<char>>("BarPrefix", &DynamicNavBar::SetBarPrefix, none);
  r.RegisterProperty<DynamicNavBar, KIV::TString<char>>("SlotPrefix", &DynamicNavBar::SetSlotPrefix, none);
}

namespace {
// The comma expression builds the class id during static initialisation, without waiting for the
// first bar to ask for it.
[[maybe_unused]] const bool g_dynamicNavBarIdBuilt = (DynamicNavBarClassId(), true);
}

}  // namespace Widgets
