/*
 * Keeps a page's button help in step with its model. Two binders watch the model's button list and
 * its reset flag: the first updates the buttons that match the records by name, the second
 * reactivates the buttons below the same holder. Both are bound and unbound as a pair and look the
 * bar up again on each call, so no pointer to a bar is kept. Controller flags from the data source
 * are applied after each data request, and movie events that the parent view is waiting for are
 * offered to it first.
 */
#include "widgets/views/NavBarView.h"

#include <cstdio>
#include <cstring>

#include "genericlib/queries/QueryResultHolder.h"
#include "kiv/meta/Property.h"

#include "widgets/bars/NavBar.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/OldButton.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/WrappedProperty.h"

namespace Widgets {

const ClassID& NavBarViewClassId() {
  static const ClassID s_id("NavBarView", &ViewClassId());
  return s_id;
}
const ClassID& NavBarView::StaticClassId() { return NavBarViewClassId(); }
const ClassID& NavBarView::GetClassID() const { return NavBarViewClassId(); }

namespace {

// Reads only values held as a plain character pointer; a missing child, another type or a null
// pointer gives "", never null.
const char* NavRecordText(DataView::IModel* record, const char* child) {
  DataView::IModel* value = record != nullptr ? record->FindByPath(child) : nullptr;
  const char* const* text = nullptr;
  if (value == nullptr || !DataView::PeekAs<const char*>(value, &text) || *text == nullptr) return "";
  return *text;
}

}  // namespace

NavBarView::NavBarView(CZL_ZFlashFile* file, const char* name, View* parent) : View(file, name, parent) {
  // Its navigation belongs to the page it helps: taking the navigation leaves it alone.
  SetNavigationBar(true);
}

// Both models hold addresses of members of this view, so they have to let go before it is
// destroyed.
NavBarView::~NavBarView() { Unbind(); }

// Safe to repeat, since the cleared pointers turn a second call into nothing.
void NavBarView::Unbind() {
  if (m_pButtons != nullptr) m_pButtons->RemoveBinder(&m_buttonsChanged);
  if (m_pReset != nullptr) m_pReset->RemoveBinder(&m_buttonsReset);
  m_pButtons = nullptr;
  m_pReset = nullptr;
}

NavBar* NavBarView::FindNavBar() {
  UIElement* found = FindChildOfClass("NavBar", NavBarClassId(), true);
  return found != nullptr ? static_cast<NavBar*>(found) : nullptr;
}

bool NavBarView::OnModelChanged(DataView::IModel* model) {
  DataView::IModel* buttons = model != nullptr ? model->FindByPath("Buttons") : nullptr;
  DataView::IModel* reset = model != nullptr ? model->FindByPath("ResetButtonState") : nullptr;
  // A change in either entry rebinds both. If only "ResetButtonState" is replaced, the button
  // binder is removed and added again too, so each binder stays registered once.
  if (buttons != m_pButtons || reset != m_pReset) {
    Unbind();
    m_pButtons = buttons;
    m_pReset = reset;
    if (m_pButtons != nullptr) m_pButtons->AddBinder(&m_buttonsChanged);
    if (m_pReset != nullptr) m_pReset->AddBinder(&m_buttonsReset);
  }
  return View::OnModelChanged(model);
}

bool NavBarView::OnButtonsChanged(DataView::IModel* buttons) {
  NavBar* bar = FindNavBar();
  if (bar == nullptr) return true;
  // Runs before the list is examined, so a null or unusable list still hides the bar's PC buttons.
  bar->HidePCButtons();
  UIElement* holder = bar->FindChild("MOV_BTN_NAV", true);
  if (holder == nullptr || buttons == nullptr) return true;
  auto* records = dynamic_cast<DataView::IArrayModel*>(buttons);
  // The argument may be the array itself or a model that holds it under "Buttons".
  if (records == nullptr) records = dynamic_cast<DataView::IArrayModel*>(buttons->FindByPath("Buttons"));
  if (records == nullptr) return true;
  for (unsigned i = 0; i < records->GetCount(); ++i) {
    DataView::IModel* record = records->GetItem(i);
    // Records are matched by name and class, not by position. One without a matching button is
    // skipped, and a button that no record names is not touched by this loop.
    UIElement* found = holder->FindChildOfClass(NavRecordText(record, "Name"), OldButtonClassId(), true);
    if (found == nullptr) continue;
    auto* button = static_cast<OldButton*>(found);
    // Starts at false, so a button appears only when its record says so.
    bool visible = false;
    DataView::ReadAs<bool>(record->FindByPath("Visible"), &visible);
    button->SetVisible(visible);
    TextLib::TextEntry text;
    DataView::ReadAs<TextLib::TextEntry>(record->FindByPath("Text"), &text);
    button->SetText(text);
    const char* image = NavRecordText(record, "Image");
    // Without an image the earlier picture and response both stay; a response alone has no effect.
    if (image[0] != '\0') {
      button->SetImage(image);
      const char* response = NavRecordText(record, "Response");
      if (response[0] != '\0') button->SetResponse(response);
    }
  }
  return true;
}

bool NavBarView::OnButtonsReset(DataView::IModel* reset) {
  bool on = false;
  DataView::ReadAs<bool>(reset, &on);
  // The lookup depends on the flag: when it is off the bar is null, the holder is null as well,
  // and the method returns without touching a button.
  NavBar* bar = on ? FindNavBar() : nullptr;
  UIElement* holder = bar != nullptr ? bar->FindChild("MOV_BTN_NAV", true) : nullptr;
  if (holder == nullptr) return true;
  UIElement::ElementList below;
  // The descendants are gathered into a separate list first, so activating a button cannot disturb
  // the walk over the tree.
  holder->CollectDescendants(below);
  for (UIElement* element : below) {
    if (element != nullptr && element->IsA(OldButtonClassId())) static_cast<OldButton*>(element)->Activate();
  }
  return true;
}

void NavBarView::Refresh() {
  View::Refresh();
  NavBar* bar = FindNavBar();
  UIElement* label = bar != nullptr ? bar->FindChildOfClass("TXT_scrolling", LabelClassId(), true) : nullptr;
  // Happens at each refresh, so whatever text the scrolling label had is replaced.
  if (label != nullptr) static_cast<Label*>(label)->SetTextKey("EMPTY_STRING", 0);
}

namespace {

// The flag the source's "Controller" entry holds under property; false when it has none.
bool NavBarControllerFlag(void* provider, const char* property, bool* out) {
  const MetadataRegistryHandle source = DataSourceHandle(provider);
  const MetadataRegistryHandle* handle = &source;
  // Asking for the property first keeps an absent setting apart from one that is false: absence
  // returns false and leaves the output alone.
  if (!MetadataRegistryHasProperty(handle, "Controller", property)) return false;
  // Holds "Controller/" (11 characters), a property name of up to 52 and the closing zero; a
  // longer name would be cut short and query another path.
  char path[64];
  std::snprintf(path, sizeof(path), "Controller/%s", property);
  QueryResultHolder holder;
  if (!ExecuteMetadataQuery(handle, path, holder)) return false;
  const KIV::Metadata::Property* found = holder.GetResult().GetProperty();
  const void* value = holder.GetResult().GetResult(0);
  // The value is compared in printed form, so bools and numbers share one path. "true", "True" and
  // "1" mean on; other text such as "0" or "TRUE" means off, yet still counts as found.
  char text[32];
  if (found == nullptr || value == nullptr || !found->PrintValue(value, text, static_cast<int>(sizeof(text)))) return false;
  *out = std::strcmp(text, "true") == 0 || std::strcmp(text, "True") == 0 || std::strcmp(text, "1") == 0;
  return true;
}

}  // namespace

// The local flag can serve both settings because it is read only after a successful lookup has
// written it. A setting that is not found leaves the view's state alone.
void ApplyNavigationBarControllerData(View* view, void* provider) {
  if (view == nullptr || provider == nullptr) return;
  bool on = false;
  if (NavBarControllerFlag(provider, "Visible", &on)) view->SetVisibleFlag(on);
  if (NavBarControllerFlag(provider, "Enabled", &on)) view->SetNavigationEnabled(on);
}

// The base request goes first, so the controller's flags are what remains.
void NavBarView::RequestData(void* provider) {
  View::RequestData(provider);
  ApplyNavigationBarControllerData(this, provider);
}

int NavBarView::OnMovieEvent(const KIV::CObjectId& event) {
  View* parent = GetParentView();
  // Only events listed among the parent's expected transitions take this detour. A parent result
  // of 0 is returned at once, while -1 means it did not handle the event and the base view gets
  // it.
  if (parent != nullptr && parent->GetExpectedTransitions().Find(event) >= 0) {
    const int result = parent->OnMovieEvent(event);
    if (result != -1) return result;
  }
  return View::OnMovieEvent(event);
}

namespace {
// Makes the class id exist from start-up, before the first view of this class.
[[maybe_unused]] const bool g_navBarViewIdBuilt = (NavBarViewClassId(), true);
}

}  // namespace Widgets
