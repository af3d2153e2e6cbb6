/*
 * Keeps two lists of buttons found by name in the movie and treats them as one row, in which an
 * index means a position in the enabled list. Refresh rebuilds the lists; until it has run the
 * button count is 0 and a focus call finds nothing, so the circular switch and the focus request
 * are stored and applied there. A focus change from the navigation, a restored state and a stored
 * request each bring the long description, the confirm prompt and the focused index into step with
 * the button.
 */
#include "widgets/bars/StaticMenuBar.h"

#include <cstdio>
#include <cstring>

#include "flow/properties/SetPropertyFunctor.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/navigation/IZL_ZNavigable.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "widgets/controls/Box.h"
#include "widgets/controls/OldButton.h"
#include "widgets/dataview/PropertyFunctors.h"
#include "widgets/dataview/WrappedProperty.h"
#include "widgets/views/View.h"

namespace Widgets {

const ClassID& StaticMenuBarClassId() {
  static const ClassID s_id("StaticMenuBar", &MenuBarClassId());
  return s_id;
}
const ClassID& StaticMenuBar::StaticClassId() { return StaticMenuBarClassId(); }

namespace {

Balloon* BalloonOf(OldButton* button) {
  UIElement* found = button != nullptr ? button->FindChildOfClass("Balloon", BalloonClassId(), true) : nullptr;
  return found != nullptr ? static_cast<Balloon*>(found) : nullptr;
}

CZL_ZNavigationMng* NavigationOf(const View* view) {
  CZL_ZFlashFile* file = view != nullptr ? view->GetFlashFile() : nullptr;
  return file != nullptr ? file->GetNavigationManager() : nullptr;
}

}  // namespace

StaticMenuBar::StaticMenuBar(const char* name, View* ownerView) : MenuBar(name, ownerView) {
  m_enabled.Reserve(kMaxButtons);
  m_disabled.Reserve(kMaxButtons);
}

// The buttons are not touched here: the view deletes an element's descendants before the element,
// so they may be gone already; when they are not, they go with the bar and raise nothing as they go.
StaticMenuBar::~StaticMenuBar() {
  m_enabled.Free();
  m_disabled.Free();
}

OldButton* StaticMenuBar::GetVisibleButton(KIV::uint32 index) const {
  if (index >= GetButtonCount()) return nullptr;
  OldButton* enabled = m_enabled[static_cast<int>(index)];
  if (enabled != nullptr && enabled->IsVisible()) return enabled;
  OldButton* disabled = GetDisabledButton(static_cast<int>(index));
  return disabled != nullptr && disabled->IsVisible() ? disabled : nullptr;
}

void StaticMenuBar::ClearFocusRequests() {
  for (KIV::uint32 i = 0; i < GetButtonCount(); ++i) {
    if (OldButton* button = GetVisibleButton(i)) button->CancelFocusRequest();
  }
}

void StaticMenuBar::SetFocusedButton(KIV::uint32 index) {
  if (index >= GetButtonCount()) return;
  // Requests still pending on the visible buttons are withdrawn first, so the new one does not
  // compete with them.
  ClearFocusRequests();
  if (OldButton* button = GetVisibleButton(index)) button->RequestFocus();
}

void StaticMenuBar::SetCircularNavigation(bool on) {
  // The value is kept besides being passed on: without a movie there is no navigation yet, and
  // m_circularSet tells Refresh that there is something to pass on, so a bar without the switch
  // leaves the navigation's own setting alone.
  m_circular = on;
  m_circularSet = true;
  if (CZL_ZNavigationMng* navigation = NavigationOf(GetOwnerView())) navigation->SetWrapAround(on);
}

bool StaticMenuBar::IsNavigationDisabled() const {
  CZL_ZNavigationMng* navigation = NavigationOf(GetOwnerView());
  return navigation != nullptr && navigation->IsNavigationDisabled();
}

void StaticMenuBar::Refresh() {
  m_enabled.Clear();
  m_disabled.Clear();
  for (unsigned i = 0; i < kMaxButtons; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "BTN_icon_%02u", i);
    char twin[40];
    std::snprintf(twin, sizeof(twin), "%s_dis", name);
    const struct {
      const char* name;
      KIV::CGrowableArray<OldButton*>* list;
    } kinds[] = {{name, &m_enabled}, {twin, &m_disabled}};
    for (const auto& kind : kinds) {
      UIElement* found = FindChildOfClass(kind.name, OldButtonClassId(), true);
      if (found == nullptr && kind.list == &m_enabled) {
        // A locked button keeps its place in the row under its "_lock" name.
        char locked[40];
        std::snprintf(locked, sizeof(locked), "%s_lock", name);
        found = FindChildOfClass(locked, OldButtonClassId(), true);
      }
      // A number without a button leaves no gap: with only 00 and 02 in the movie, 02 becomes
      // index 1.
      if (found == nullptr) continue;
      auto* button = static_cast<OldButton*>(found);
      button->AddEventListener("EVENT_HIDDEN", GetVisibilityBehaviour());
      button->AddEventListener("EVENT_SHOWN", GetVisibilityBehaviour());
      kind.list->PushBack(button);
    }
  }
  for (const KIV::CGrowableArray<OldButton*>* list : {&m_enabled, &m_disabled}) {
    for (OldButton* button : *list) {
      if (Balloon* balloon = BalloonOf(button)) {
        balloon->SetText(button->GetDescription(), button->GetDescriptionAlignment());
        balloon->ResetHidden();
      }
    }
  }
  // A descriptor's switch read before the movie was there reaches its navigation now.
  if (m_circularSet) SetCircularNavigation(m_circular);
  // The request is not cleared once applied, so a later refresh focuses the same button again as
  // long as it is visible. An index past the row is ignored.
  if (m_requestedFocus != kNoRequest && static_cast<KIV::uint32>(m_requestedFocus) < GetButtonCount()) {
    if (OldButton* button = GetVisibleButton(static_cast<KIV::uint32>(m_requestedFocus))) {
      button->RequestFocus();
      ShowLongDescription(button);
      UpdateConfirmPrompt(button);
      SetFocusedIndex(static_cast<KIV::uint32>(m_requestedFocus));
    }
  }
  MenuBar::Refresh();
}

void StaticMenuBar::CollectVisibleButtons() {
  ClearRow();
  for (KIV::uint32 i = 0; i < GetButtonCount(); ++i) {
    OldButton* button = GetVisibleButton(i);
    if (button == nullptr) continue;
    // An index without a visible button adds nothing, so positions in the row may differ from
    // button indexes.
    AddToRow(button, button->GetIcon().GetPlacedObject());
  }
}

// The search starts at the topmost view, since one from the owner view would miss a "NavBarView"
// elsewhere in the tree. Null when either name is not found.
Plugin* StaticMenuBar::FindNavBar() const {
  View* root = GetOwnerView();
  while (root != nullptr && root->GetParentView() != nullptr) root = root->GetParentView();
  if (root == nullptr) return nullptr;
  UIElement* view = root->FindChildOfClass("NavBarView", ViewClassId(), true);
  if (view == nullptr) return nullptr;
  UIElement* bar = view->FindChildOfClass("NavBar", PluginClassId(), true);
  return bar != nullptr ? static_cast<Plugin*>(bar) : nullptr;
}

void StaticMenuBar::ShowLongDescription(OldButton* button) {
  if (button == nullptr) return;
  if (Plugin* navBar = FindNavBar()) {
    if (UIElement* label = navBar->FindChildOfClass("TXT_scrolling", LabelClassId(), true)) {
      static_cast<Label*>(label)->SetTextEntry(button->GetLongDescription());
    }
  }
  // Sent even when the label is not found. Observers get the address of the button's own entry,
  // not a copy.
  NotifyPointer(kDescriptionChanged, &button->GetLongDescription());
}

void StaticMenuBar::UpdateConfirmPrompt(OldButton* button) {
  Plugin* navBar = button != nullptr ? FindNavBar() : nullptr;
  UIElement* found = navBar != nullptr ? navBar->FindChildOfClass("PCBTN_confirm", OldButtonClassId(), true) : nullptr;
  if (found == nullptr) return;
  const char* name = button->GetName();
  // The state is read from the button's name: "BTN_icon_03" shows the prompt, "BTN_icon_03_lock"
  // and "BTN_icon_03_dis" hide it.
  const bool selectable = std::strstr(name, "_lock") == nullptr && std::strstr(name, "_dis") == nullptr;
  static_cast<OldButton*>(found)->SetVisible(selectable);
}

void StaticMenuBar::OnFocusChanged(const ZNavigationFocus* focus) {
  // While navigation is disabled the change is dropped whole, and the base class does not hear of
  // it either.
  if (IsNavigationDisabled()) return;
  // The focus carries an untyped pointer, and the cast from void adjusts nothing: it must have
  // been stored as an IZL_ZNavigable pointer.
  auto* navigable = focus != nullptr ? static_cast<IZL_ZNavigable*>(const_cast<void*>(focus->object)) : nullptr;
  CZL_ZPlacedObj* focused = navigable != nullptr ? navigable->GetPlacedObject() : nullptr;
  // Buttons are matched by their placed object; focus on something outside the row, or on nothing,
  // changes no text and only reaches the base class.
  for (KIV::uint32 i = 0; focused != nullptr && i < GetButtonCount(); ++i) {
    OldButton* button = GetVisibleButton(i);
    if (button == nullptr || button->GetPlacedObject() != focused) continue;
    ShowLongDescription(button);
    UpdateConfirmPrompt(button);
    SetFocusedIndex(i);
    break;
  }
  MenuBar::OnFocusChanged(focus);
}

void StaticMenuBar::RestoreState(ViewStateStore* store) {
  MenuBar::RestoreState(store);
  // The base class restores first, as the focused index is read here; without the saved entry, or
  // with an index beyond the present row, nothing more is done.
  if (!HasSaveDataName(kLastFocusedName) || GetFocusedIndex() >= GetButtonCount()) return;
  OldButton* button = GetVisibleButton(GetFocusedIndex());
  if (button == nullptr) return;
  ClearFocusRequests();
  ShowLongDescription(button);
  UpdateConfirmPrompt(button);
  button->RequestFocus();
}

void StaticMenuBar::Update(float frameTime) {
  MenuBar::Update(frameTime);
  for (OldButton* button : m_enabled) {
    if (Balloon* balloon = BalloonOf(button)) balloon->OnFrame(frameTime);
  }
}

void StaticMenuBar::RegisterBindableProperties() {
  MenuBar::RegisterBindableProperties();
  auto* focused = new DataView::DataRequesterFunctor<StaticMenuBar>(this, &StaticMenuBar::OnFocusedButtonData);
  // A refused requester is still owned here and must be deleted; an accepted one is left to the
  // element.
  if (!AddDataRequester("FocusedButton", focused)) delete focused;
}

bool StaticMenuBar::OnFocusedButtonData(DataView::IModel* model) {
  const KIV::uint32* value = nullptr;
  if (model == nullptr || !DataView::PeekAs<KIV::uint32>(model, &value)) return false;
  SetFocusedButton(*value);
  // Data may arrive before the buttons are found: SetFocusedButton then does nothing, and the
  // stored request lets Refresh focus the button.
  m_requestedFocus = static_cast<int>(*value);
  SetFocusedIndex(*value);
  return false;
}

void StaticMenuBar::RegisterProperties(CPropertiesRegister& r) {
  const char* none = CPropertiesRegister::kNullValue;
  r.RegisterProperty<StaticMenuBar, KIV::uint32>("FocusedButton", &StaticMenuBar::SetRequestedFocus, none);
  r.RegisterProperty<StaticMenuBar, bool>("CircularNavigation", &StaticMenuBar::SetCircularNavigation, none);
  r.RegisterProperty<StaticMenuBar, bool>("ManagePressInput", &StaticMenuBar::SetManagePressInput, none);
}

namespace {
[[maybe_unused]] const bool g_staticMenuBarIdBuilt = (StaticMenuBarClassId(), true);
}

}  // namespace Widgets
