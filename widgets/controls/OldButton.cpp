/*
 * Links a button's label and icon to clips, keeps its enabled, visible and focus state in step
 * with its own clip, and turns bound data into property changes. The wanted state lives in flags
 * (m_canHaveFocus, m_deactivated, m_focusRequest), because the clip may arrive after the calls
 * that set them. OnPlacedObjInit applies those flags to each new clip, so callers may set up a
 * button before its clip exists.
 */
#include "widgets/controls/OldButton.h"

#include <strings.h>

#include "movieplayer/characters/ZL_ZButton.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "widgets/controls/Button.h"
#include "widgets/dataview/PropertyFunctors.h"

namespace Widgets {

namespace {

CZL_ZNavigationObj* OldButtonNavObj(CZL_ZPlacedObj* clip) { return clip != nullptr ? clip->AsNavigationObj() : nullptr; }

}  // namespace

const ClassID& OldButtonClassId() {
  // Calling WidgetClassId here builds the parent id first, whatever order the program's static
  // data is initialised in.
  static const ClassID s_id("OldButton", &WidgetClassId());
  return s_id;
}
const ClassID& OldButton::StaticClassId() { return OldButtonClassId(); }

OldButton::OldButton() : OldButton("", nullptr, "") {}

OldButton::OldButton(const char* name, View* ownerView, const char* labelName)
    : Widget(name, ownerView),
      m_label(std::make_unique<Label>(labelName != nullptr ? labelName : "", ownerView)),
      m_icon(std::make_unique<Bitmap>("IMG_icon", ownerView)) {
  // Both parts are found inside the button's clip.
  AddSubInterface(m_label.get());
  AddSubInterface(m_icon.get());
  m_icon->SetVisible(false);
}

OldButton::~OldButton() {
  // The parts are unregistered while they still exist; the members that own them are destroyed
  // after this body.
  RemoveSubInterface(m_icon.get());
  RemoveSubInterface(m_label.get());
}

void OldButton::SetDescriptionAlignment(const char* text) {
  if (text == nullptr) return;
  if (strcasecmp(text, "Left") == 0) {
    m_descriptionAlignment = kLeft;
  } else if (strcasecmp(text, "Center") == 0) {
    m_descriptionAlignment = kCentre;
  } else if (strcasecmp(text, "Right") == 0) {
    m_descriptionAlignment = kRight;
  }
}

void OldButton::SetImage(const char* name) {
  m_icon->SetImageByName(name);
  m_icon->SetVisible(true);
}

void OldButton::CopyFocusFlag() {
  // Without a clip, or with one that is not a navigation object, nothing is written;
  // OnPlacedObjInit copies the flag again for the next clip.
  if (CZL_ZNavigationObj* nav = OldButtonNavObj(GetPlacedObject())) nav->SetNavFlag(m_canHaveFocus ? 1 : 0);
}

void OldButton::SetCanHaveFocus(bool on) {
  m_canHaveFocus = on;
  CopyFocusFlag();
}

bool OldButton::RequestFocus() {
  // Recorded before the manager is looked up, so that a request made without a clip is kept for
  // OnPlacedObjInit.
  m_focusRequest = true;
  CZL_ZNavigationObj* nav = OldButtonNavObj(GetPlacedObject());
  CZL_ZNavigationMng* manager = nav != nullptr ? nav->GetNavigationManager() : nullptr;
  if (manager == nullptr) return false;
  manager->SetFocus(nav);
  return true;
}

void OldButton::Deactivate() {
  // Only a change of state reaches the clip, so repeated calls cost nothing. OnPlacedObjInit has
  // to get round this test.
  if (m_deactivated) return;
  CZL_ZMovieInterface::SetEnable(false);
  m_deactivated = true;
  SetVisible(false);
  if (CZL_ZPlacedObj* clip = GetPlacedObject()) {
    clip->Refresh();
    CopyFocusFlag();
  }
}

void OldButton::Activate() {
  if (!m_deactivated) return;
  CZL_ZMovieInterface::SetEnable(true);
  m_deactivated = false;
  SetVisible(true);
  if (CZL_ZPlacedObj* clip = GetPlacedObject()) {
    // The state the clip was left in while off is dropped.
    if (CZL_ZNavigationObj* nav = OldButtonNavObj(clip)) nav->SetState(IZL_ZNavigable::kUp);
    clip->Refresh();
  }
}

void OldButton::OnAction(const KIV::CObjectId& action) {
  if (action == CZL_ZButton::kReleasedAction) SendButtonRelease(this, m_response, true);
  Widget::OnAction(action);
}

void OldButton::OnPlacedObjInit() {
  Widget::OnPlacedObjInit();
  if (m_deactivated) {
    // The new clip is switched off too.
    m_deactivated = false;
    Deactivate();
  }
  CopyFocusFlag();
  if (m_focusRequest) {
    RequestFocus();
    // Cleared after the call because RequestFocus sets the flag itself. The replay happens once,
    // whether or not a manager took it.
    m_focusRequest = false;
  }
}

bool OldButton::OfferChild(CZL_ZPlacedObj* object) {
  // A part takes a clip only while it has a name and no clip of its own, so the first match is
  // kept. The default constructor leaves the label's name empty, and it is passed over here until
  // it is renamed.
  if (m_label->GetName()[0] != '\0' && m_label->GetPlacedObject() == nullptr && m_label->LinkPlacedObj(object)) return true;
  if (m_icon->GetName()[0] != '\0' && m_icon->GetPlacedObject() == nullptr && m_icon->LinkPlacedObj(object)) return true;
  return Widget::OfferChild(object);
}

void OldButton::RegisterBindableProperties() {
  Widget::RegisterBindableProperties();
  using Functor = DataView::DataRequesterFunctor<OldButton>;
  const struct {
    const char* name;
    bool (OldButton::*handler)(DataView::IModel*);
  } kRequests[] = {{"Text", &OldButton::OnTextData},         {"Descriptor", &OldButton::OnTextData},
                   {"CanHaveFocus", &OldButton::OnFocusData}, {"Response", &OldButton::OnResponseData},
                   {"Image", &OldButton::OnImageData},        {"AutoScaleIfTooBig", &OldButton::OnAutoScaleData}};
  for (const auto& request : kRequests) {
    auto* functor = new Functor(this, request.handler);
    // A functor that was not accepted still belongs to this method and is deleted here.
    if (!AddDataRequester(request.name, functor)) delete functor;
  }
}

bool OldButton::OnTextData(DataView::IModel* model) {
  const TextLib::TextEntry* value = nullptr;
  // A missing model or one of another type leaves the label as it was; the other data handlers
  // treat their properties the same way.
  if (model != nullptr && DataView::PeekAs<TextLib::TextEntry>(model, &value)) m_label->SetTextEntry(*value);
  return false;
}

bool OldButton::OnFocusData(DataView::IModel* model) {
  const bool* value = nullptr;
  if (model != nullptr && DataView::PeekAs<bool>(model, &value)) SetCanHaveFocus(*value);
  return false;
}

bool OldButton::OnResponseData(DataView::IModel* model) {
  const char* const* value = nullptr;
  if (model != nullptr && DataView::PeekAs<const char*>(model, &value)) SetResponse(*value);
  return false;
}

bool OldButton::OnImageData(DataView::IModel* model) {
  const char* const* value = nullptr;
  // An empty name is ignored as well, so it neither replaces the current image nor makes the icon
  // visible.
  if (model != nullptr && DataView::PeekAs<const char*>(model, &value) && *value != nullptr && (*value)[0] != '\0') {
    SetImage(*value);
  }
  return false;
}

bool OldButton::OnAutoScaleData(DataView::IModel* model) {
  const bool* value = nullptr;
  if (model != nullptr && DataView::PeekAs<bool>(model, &value)) SetAutomaticScaleIfTooBig(*value);
  return false;
}

namespace {
// Builds the class id during static initialisation instead of at its first use.
[[maybe_unused]] const bool g_oldButtonIdBuilt = (OldButtonClassId(), true);
}

}  // namespace Widgets
