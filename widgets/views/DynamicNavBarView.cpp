/*
 * Fills a page's button prompts from a bound list model and routes their clicks. When the model
 * changes, the view moves its one binder to the new "DynamicButtonList"; a notification from that
 * list runs OnButtonsChanged, which picks a layout, fills the slots in record order and then
 * clears the list's animation flag. Clicks take the other way: OnMovieAction offers the prompt's
 * action to the installed sink and passes it to the controller only if the sink declines. The list
 * is held as a plain pointer, so the binder has to come off before the list goes away.
 */
#include "widgets/views/DynamicNavBarView.h"

#include "flow/properties/SetPropertyFunctor.h"
#include "kiv/core/LogContext.h"
#include "movieplayer/characters/ZL_ZButton.h"
#include "widgets/bars/DynamicNavBar.h"
#include "widgets/controls/OldButton.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/dataview/WrappedProperty.h"
#include "widgets/views/DynamicNavBarActionAccess.h"
#include "widgets/views/NavBarView.h"

namespace Widgets {

namespace {
// Not owned: nothing here deletes the sink, so whoever installs one has to set null again before
// destroying it.
IDynamicNavBarActionSink* g_pDynamicNavBarActionSink = nullptr;
}

IDynamicNavBarActionSink* GetDynamicNavBarActionSink() { return g_pDynamicNavBarActionSink; }
void SetDynamicNavBarActionSink(IDynamicNavBarActionSink* sink) { g_pDynamicNavBarActionSink = sink; }

// The static inside the function is built on the first call, so start-up code in another source
// file can ask for the id in any order.
const ClassID& DynamicNavBarViewClassId() {
  static const ClassID s_id("DynamicNavBarView", &ViewClassId());
  return s_id;
}
const ClassID& DynamicNavBarView::StaticClassId() { return DynamicNavBarViewClassId(); }
const ClassID& DynamicNavBarView::GetClassID() const { return DynamicNavBarViewClassId(); }

namespace {

// Accepts text held as a plain pointer or as an owned string, and gives "" for a missing record,
// child or null pointer, so callers can test the first character without a null check. The pointer
// leads into the record's own value and is good only while that value is unchanged.
const char* DynamicNavRecordText(DataView::IModel* record, const char* child) {
  DataView::IModel* value = record != nullptr ? record->FindByPath(child) : nullptr;
  const char* const* text = nullptr;
  if (value != nullptr && DataView::PeekAs<const char*>(value, &text) && *text != nullptr) return *text;
  const KIV::TString<char>* owned = nullptr;
  if (value != nullptr && DataView::PeekAs<KIV::TString<char>>(value, &owned) && owned != nullptr) return owned->c_str();
  return "";
}

// A null record or a missing child gives the fallback, so each caller decides what an absent key
// means.
bool DynamicNavRecordFlag(DataView::IModel* record, const char* child, bool fallback) {
  bool on = fallback;
  DataView::IModel* value = record != nullptr ? record->FindByPath(child) : nullptr;
  if (value != nullptr) DataView::ReadAs<bool>(value, &on);
  return on;
}

const KIV::LogContext& DynamicNavLog() {
  static const KIV::LogContext s_log("/UI/WIDGETS/NAVBAR");
  return s_log;
}

KIV::GVariant DynamicNavIntegerZero() {
  KIV::GVariant v;
  v.SetInt(0);
  return v;
}

}  // namespace

DynamicNavBarView::DynamicNavBarView(CZL_ZFlashFile* file, const char* name, View* parent) : View(file, name, parent) {
  // Its navigation belongs to the page it helps: taking the navigation leaves it alone.
  SetNavigationBar(true);
}

// The list holds the address of a member of this view, so the binder has to be removed before the
// members are destroyed.
DynamicNavBarView::~DynamicNavBarView() { Unbind(); }

// The page's layer lets go of the bar's data view before the movie lets go of the view, and the data
// view takes its button list with it: the list is forgotten with the model, never touched after.
void DynamicNavBarView::OnModelCleared() {
  Unbind();
  View::OnModelCleared();
}

// Clearing the pointer makes a second call harmless: OnModelCleared followed by the destructor
// removes the binder once.
void DynamicNavBarView::Unbind() {
  if (m_pList != nullptr) m_pList->RemoveBinder(&m_buttonsChanged);
  m_pList = nullptr;
}

DynamicNavBar* DynamicNavBarView::FindDynamicNavBar() {
  // The search is restricted to the bar's class id, which is what the static_cast below relies on.
  UIElement* found = FindChildOfClass("DynamicNavBar", DynamicNavBarClassId(), true);
  return found != nullptr ? static_cast<DynamicNavBar*>(found) : nullptr;
}

bool DynamicNavBarView::OnModelChanged(DataView::IModel* model) {
  DataView::IModel* list = model != nullptr ? model->FindByPath("DynamicButtonList") : nullptr;
  // An unchanged list keeps its binding, so the binder is not added twice. A null model gives a
  // null list, which only unbinds.
  if (list != m_pList) {
    Unbind();
    m_pList = list;
    if (m_pList != nullptr) m_pList->AddBinder(&m_buttonsChanged);
  }
  return View::OnModelChanged(model);
}

bool DynamicNavBarView::OnButtonsChanged(DataView::IModel* list) {
  DynamicNavBar* bar = FindDynamicNavBar();
  // Done before the early returns, so the bar knows its view even when there are no records yet.
  if (bar != nullptr) bar->SetNavigationView(this);
  // A model that wraps the list is unwrapped by one level, but only if it has no "Buttons" of its
  // own; a direct list is used as it is.
  if (list != nullptr && list->FindByPath("Buttons") == nullptr && list->FindByPath("DynamicButtonList") != nullptr) {
    list = list->FindByPath("DynamicButtonList");
  }
  auto* records = list != nullptr ? dynamic_cast<DataView::IArrayModel*>(list->FindByPath("Buttons")) : nullptr;
  // An entry under "Buttons" that is not an array ends here too, because the cast above gives
  // null.
  if (bar == nullptr || records == nullptr || records->GetCount() == 0) return false;
  const unsigned count = records->GetCount();

  const char* layout = DynamicNavRecordText(list, "CustomBar");
  if (layout[0] == '\0') layout = m_customNavBar.c_str();
  // The standard layout is tried only when the custom one is refused. With three records and an
  // unknown custom name the bar is asked for ShowLayout(3). If that fails too, the return leaves
  // "EnableAnimation" set for the next attempt.
  if (!bar->UseCustomLayout(layout, count) && !bar->ShowLayout(count)) return false;

  // "EnableAnimation" stays set until the list was laid out once: new prompts fade in only then.
  const bool firstLayout = DynamicNavRecordFlag(list, "EnableAnimation", false);
  for (unsigned i = 0; i < count; ++i) {
    DataView::IModel* record = records->GetItem(i);
    OldButton* button = bar->ShowSlotButton(i, DynamicNavRecordText(record, "Name"));
    // One unmatched name costs only its own slot; the remaining records are still laid out. The
    // log counts slots from 1, the code from 0.
    if (button == nullptr) {
      DynamicNavLog().Warning("\"%s\": slot %u has no prompt \"%s\"", GetName(), i + 1, DynamicNavRecordText(record, "Name"));
      continue;
    }
    if (firstLayout && DynamicNavRecordFlag(record, "New", false)) bar->PlaySlotFadeIn(i);
    // A record without "Visible" counts as off, so the prompt is disabled rather than left in its
    // earlier state.
    button->QueueEnable(DynamicNavRecordFlag(record, "Visible", false));
    TextLib::TextEntry text;
    DataView::ReadAs<TextLib::TextEntry>(record->FindByPath("Text"), &text);
    button->SetText(text);
    const char* image = DynamicNavRecordText(record, "Image");
    // Without an image the button keeps its picture and response; a "Response" is used only
    // together with an "Image".
    if (image[0] != '\0') {
      button->SetImage(image);
      const char* response = DynamicNavRecordText(record, "Response");
      if (response[0] != '\0') button->SetResponse(response);
    }
    // Scaling is the one flag here that defaults to on when the record does not mention it.
    button->SetAutomaticScaleIfTooBig(DynamicNavRecordFlag(record, "AutoScaleIfTooBig", true));
    const char* mode = DynamicNavRecordText(record, "TextMode");
    if (mode[0] != '\0') {
      // A mode name and an optional text, comma-separated.
      button->GetLabel().SetTextMode(DataView::property_detail::StringArrayRule<256>::Parse(mode));
    }
    DynamicNavLog().Info("\"%s\": slot %u shows %s \"%s\"%s", GetName(), i + 1, button->GetName(),
                         button->GetLabel().GetShownText().c_str(), DynamicNavRecordFlag(record, "Visible", false) ? "" : ", off");
  }
  // Writes the flag back into the model. On the first layout with the flag true, records marked
  // "New" fade in; on the next one it reads false and they do not, even if "New" is still set. An
  // absent entry or one of another type is left alone.
  if (auto* processed = dynamic_cast<DataView::WrappedProperty<bool>*>(list->FindByPath("EnableAnimation"))) {
    processed->value = false;
    processed->SetChanged(true);
  }
  return true;
}

// The controller's flags are applied after the base request, so they have the last word here.
void DynamicNavBarView::RequestData(void* provider) {
  View::RequestData(provider);
  ApplyNavigationBarControllerData(this, provider);
}

// Hands back the incoming value on each path; the result does not tell whether the action was
// taken.
const KIV::GVariant& DynamicNavBarView::OnMovieAction(const CObjectId& action, const KIV::GVariant& value) {
  if (action != CZL_ZButton::kReleasedAction) return value;
  DynamicNavBar* bar = FindDynamicNavBar();
  // Releases are ignored while the bar or something above it is disabled.
  if (bar == nullptr || !bar->IsEnabledInHierarchy()) return value;
  const KIV::TString<char> text = value.GetString();
  IDynamicNavBarActionSink* layers = GetDynamicNavBarActionSink();
  if (layers != nullptr && layers->ConsumeNavBarAction(text.c_str())) return value;
  if (GetController() != nullptr) {
    // The prompt's text itself becomes the action name: a value of "BACK" reaches the controller
    // as action BACK with integer zero as its value.
    GetController()->OnAction(ActionName(text.c_str()), DynamicNavIntegerZero(), CObjectId());
  }
  return value;
}

// The name is read when a list is laid out, so a change shows only at the next OnButtonsChanged.
void DynamicNavBarView::RegisterProperties(CPropertiesRegister& r) {
  r.RegisterProperty<DynamicNavBarView, Text>("CustomNavBar", &DynamicNavBarView::SetCustomNavBar,
                                              CPropertiesRegister::kNullValue);
}

namespace {
// Calling the function from an initializer builds the class id at start-up, even if no view has
// been created yet.
[[maybe_unused]] const bool g_dynamicNavBarViewIdBuilt = (DynamicNavBarViewClassId(), true);
}

}  // namespace Widgets
