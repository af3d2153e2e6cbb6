/*
 * Carries a button press from the movie clip to the owner view and to the widget's behaviours.
 * Button reacts to actions its clip reports, whereas FrameButton registers itself with the
 * navigation manager and derives the release from its own state changes. Both send the release
 * through SendButtonRelease and then notify the response id. A focus request made before a clip is
 * bound is remembered and repeated in OnPlacedObjInit. Static objects at the end build the class
 * ids and install the response look-up.
 */
#include "widgets/controls/Button.h"

#include <cstring>

#include "movieplayer/characters/ZL_ZButton.h"
#include "movieplayer/characters/ZL_ZCharacter.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "movieplayer/navigation/ZL_ZTransitionMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/views/View.h"
#include "widgets/views/ViewButtonAccess.h"

namespace Widgets {

namespace {

const CObjectId& CanHaveFocusId() {
  static const CObjectId s_id("CanHaveFocus");
  return s_id;
}
const CObjectId& ResponseId() {
  static const CObjectId s_id("Response");
  return s_id;
}

template <class Owner, class T, class G>
DataView::IModelBinder* MakeOwnBound(Owner* owner, const char* name, void (Owner::*setter)(G)) {
  auto* property = new DataView::UIInterfaceProperty<T, G>(name);
  property->BindSetter(owner, setter);
  return property;
}

CZL_ZNavigationObj* NavObjOf(CZL_ZPlacedObj* clip) { return clip != nullptr ? clip->AsNavigationObj() : nullptr; }

}  // namespace

void SendButtonRelease(FastWidget* widget, const KIV::TString<char>& response, bool clipTransition) {
  View* view = widget->GetOwnerView();
  CZL_ZFlashFile* movie = view != nullptr ? view->GetFlashFile() : nullptr;
  CZL_ZPlacedObj* clip = widget->GetPlacedObject();
  // A button of a movie whose view is no widget view (a dialog's) reaches its movie through its clip:
  // the release still names the button to the movie's view.
  if (CZL_ZNavigationObj* nav = movie == nullptr && clip != nullptr ? clip->AsNavigationObj() : nullptr) {
    movie = nav->GetFlashFile();
  }
  CZL_ZTransitionMng* transitions = movie != nullptr ? movie->GetTransitionManager() : nullptr;
  if (clipTransition && transitions != nullptr && clip != nullptr) {
    transitions->AddTransition(widget->GetName(), kButtonClipTransition, clip, CObjectId());
  }
  // Without a response or a view the work ends here, after the clip transition; a release with an
  // empty response therefore never reaches OnMovieAction.
  if (response.IsEmpty() || view == nullptr) return;
  KIV::GVariant text;
  text.SetString(response.c_str());
  view->OnMovieAction(CZL_ZButton::kReleasedAction, text);
  if (transitions != nullptr) transitions->AddTransition(response.c_str(), kButtonResponseTransition, nullptr, CObjectId());
}

namespace {

void NotifyResponse(FastWidget* widget, const KIV::TString<char>& response) {
  if (response.IsEmpty()) return;
  widget->Notify(CObjectId(response.c_str()), KIV::GVariant());
}

// The views' look-up of a button's response below an element.
class ButtonResponses : public IViewButtonAccess {
 public:
  const char* FindButtonResponse(UIElement* element, const char* name) override {
    if (element == nullptr || name == nullptr) return nullptr;
    // Button is tried before FrameButton. A Button of that name with an empty response doesn't end
    // the search, and a null result means neither kind has a text. The class id passed to the
    // search is what makes the cast valid.
    if (UIElement* found = element->FindChildOfClass(name, ButtonClassId(), true)) {
      const char* text = static_cast<Button*>(found)->GetResponse();
      if (text[0] != '\0') return text;
    }
    if (UIElement* found = element->FindChildOfClass(name, FrameButtonClassId(), true)) {
      const char* text = static_cast<FrameButton*>(found)->GetResponse();
      if (text[0] != '\0') return text;
    }
    return nullptr;
  }
};

}  // namespace

const CObjectId& ButtonToStateUpId() {
  static const CObjectId s_id("BUTTON_TO_STATE_UP");
  return s_id;
}
const CObjectId& ButtonToStateDownId() {
  static const CObjectId s_id("BUTTON_TO_STATE_DOWN");
  return s_id;
}
const CObjectId& ButtonToStateOverId() {
  static const CObjectId s_id("BUTTON_TO_STATE_OVER");
  return s_id;
}

const ClassID& ButtonClassId() {
  static const ClassID s_id("Button", &WidgetClassId());
  return s_id;
}
const ClassID& FrameButtonClassId() {
  static const ClassID s_id("FrameButton", &WidgetClassId());
  return s_id;
}
const ClassID& Button::StaticClassId() { return ButtonClassId(); }
const ClassID& FrameButton::StaticClassId() { return FrameButtonClassId(); }

// ---- Button

void Button::CopyFocusFlag() {
  // The flag also lives on the clip's navigation object, so OnPlacedObjInit repeats this copy for
  // a newly bound clip; without a clip only the member changes.
  if (CZL_ZNavigationObj* nav = NavObjOf(GetPlacedObject())) nav->SetNavFlag(m_canHaveFocus ? 1 : 0);
}

void Button::SetCanHaveFocus(bool on) {
  m_canHaveFocus = on;
  CopyFocusFlag();
}

bool Button::HasPadFocus() const {
  CZL_ZNavigationObj* nav = NavObjOf(GetPlacedObject());
  CZL_ZNavigationMng* manager = nav != nullptr ? nav->GetNavigationManager() : nullptr;
  return manager != nullptr && manager->GetFocus() == static_cast<IZL_ZNavigable*>(nav);
}

bool Button::RequestFocus() {
  // Set before the manager is looked up, so a request without a clip or manager survives until the
  // next init. It stays set after a success too, and that init asks for focus again.
  m_focusRequest = true;
  CZL_ZNavigationObj* nav = NavObjOf(GetPlacedObject());
  CZL_ZNavigationMng* manager = nav != nullptr ? nav->GetNavigationManager() : nullptr;
  if (manager == nullptr) return false;
  manager->SetFocus(nav);
  return true;
}

void Button::Refocus(bool reset) {
  m_focusRequest = true;
  CZL_ZNavigationObj* nav = NavObjOf(GetPlacedObject());
  // Only a clip that already holds the focus is put back to Up and refreshed; any other goes
  // straight to the plain request.
  if (reset && nav != nullptr && nav->GetNavigationManager() != nullptr && nav->GetNavigationManager()->GetFocus() == nav) {
    nav->ChangeState(IZL_ZNavigable::kUp);
    nav->Refresh();
  }
  RequestFocus();
}

bool Button::Press(bool checkReady) {
  CZL_ZPlacedObj* clip = GetPlacedObject();
  if (clip == nullptr) return false;
  if (checkReady && !(clip->IsVisible() && clip->IsEnabled())) return false;
  if (CZL_ZNavigationObj* nav = NavObjOf(clip)) nav->ChangeState(IZL_ZNavigable::kDown);
  clip->Refresh();
  return true;
}

bool Button::Release() {
  CZL_ZPlacedObj* clip = GetPlacedObject();
  if (clip == nullptr) return false;
  if (CZL_ZNavigationObj* nav = NavObjOf(clip)) nav->ChangeState(IZL_ZNavigable::kUp);
  clip->Refresh();
  // This path forwards the response to the view directly. SendButtonRelease and the behaviours'
  // notification aren't called from here; they belong to the released action in OnAction.
  if (View* view = GetOwnerView()) view->ForwardViewText(m_response.c_str());
  return true;
}

void Button::OnAction(const KIV::CObjectId& action) {
  if (action == CZL_ZButton::kReleasedAction) {
    // The order is clip transition, view action, response transition, then the behaviours'
    // notification. Widget::OnAction below gets every action, handled here or not.
    SendButtonRelease(this, m_response, true);
    NotifyResponse(this, m_response);
  } else if (action == CZL_ZNavigationObj::kGoToStateUp) {
    Notify(ButtonToStateUpId(), KIV::GVariant());
  } else if (action == CZL_ZNavigationObj::kGoToStateDown) {
    Notify(ButtonToStateDownId(), KIV::GVariant());
  } else if (action == CZL_ZNavigationObj::kGoToStateOver) {
    Notify(ButtonToStateOverId(), KIV::GVariant());
  }
  Widget::OnAction(action);
}

void Button::OnPlacedObjInit() {
  Widget::OnPlacedObjInit();
  CopyFocusFlag();
  if (m_focusRequest) {
    RequestFocus();
    // RequestFocus sets the flag itself, so it is cleared after the call; cleared before, it would
    // be set again and the next init would repeat the request.
    m_focusRequest = false;
  }
}

DataView::IModelBinder* Button::CreateProperty(const CObjectId& id) {
  if (id == CanHaveFocusId()) return MakeOwnBound<Button, bool, bool>(this, "CanHaveFocus", &Button::SetCanHaveFocus);
  if (id == ResponseId()) return MakeOwnBound<Button, const char*, const char*>(this, "Response", &Button::SetResponse);
  return Widget::CreateProperty(id);
}

// ---- FrameButton

FrameButton::FrameButton(const char* name, View* ownerView) : Widget(name, ownerView) {}

// The manager knows this object by pointer while it is registered, so it must be told before the
// object goes away.
FrameButton::~FrameButton() { Unregister(); }

const char* FrameButton::FrameStateName(KIV::uint8 state) {
  switch (state) {
    case 1: return "Up";
    case 2: return "Over";
    case 4:
    case 8: return "Down";
    default: return "";
  }
}

void FrameButton::SetNavState(KIV::uint8 state) {
  if (state == m_navState) return;
  // Leaving kDown for any other state counts as the completed press. The release goes out while
  // m_navState is still kDown, so a handler that reads the state sees the old one. Going from
  // kDown to 2 gives the release, the response notification, the over event and the label "Over",
  // in that order.
  if (m_navState == IZL_ZNavigable::kDown) {
    SendButtonRelease(this, m_response, false);
    NotifyResponse(this, m_response);
  }
  m_navState = state;
  if (state == 1) Notify(ButtonToStateUpId(), KIV::GVariant());
  if (state == 4) Notify(ButtonToStateDownId(), KIV::GVariant());
  if (state == 2) Notify(ButtonToStateOverId(), KIV::GVariant());
  SetFrameState(FrameStateName(state));
}

void FrameButton::SetAreaName(const char* name) {
  m_areaName = name != nullptr ? name : "";
  // The cached widget was found under the old name; clearing it makes the next HitArea call search
  // again.
  m_pArea = nullptr;
}

FastWidget* FrameButton::HitArea() {
  if (m_pArea != nullptr) return m_pArea;
  UIElement* found = FindChild(m_areaName.c_str(), true);
  // Only a widget is kept; anything else is looked up again next time.
  if (found != nullptr && found->IsA(FastWidgetClassId())) m_pArea = static_cast<FastWidget*>(found);
  return m_pArea;
}

CZL_ZPlacedObj* FrameButton::HitAreaClip() {
  FastWidget* area = HitArea();
  return area != nullptr ? area->GetPlacedObject() : nullptr;
}

CZL_ZCharacter* FrameButton::GetCharacter() {
  CZL_ZPlacedObj* clip = HitAreaClip();
  return clip != nullptr ? clip->GetCharacter() : nullptr;
}

void FrameButton::GetBounds(ZRect* out) {
  // The rectangle is reset whatever the hit area is; the point, ray and middle queries below use
  // the area's clip instead.
  if (out != nullptr) *out = ZRect{};
}

IZL_ZInterfaceA* FrameButton::GetProgramObject() { return static_cast<CZL_ZMovieInterface*>(this); }

bool FrameButton::IsPointInside(const KIV::GVector2& point) {
  CZL_ZPlacedObj* clip = HitAreaClip();
  return clip != nullptr && clip->GetCharacter() != nullptr && clip->GetCharacter()->IsPointInside(clip, point);
}

bool FrameButton::Intersection(const KIV::GVector3& start, const KIV::GVector3& direction, KIV::GVector3* hit) {
  CZL_ZPlacedObj* clip = HitAreaClip();
  return clip != nullptr && clip->GetCharacter() != nullptr &&
         clip->GetCharacter()->Intersection(clip, start, direction, hit);
}

KIV::GVector3 FrameButton::GetMiddlePoint() {
  KIV::GVector3 middle{0.0f, 0.0f, 0.0f};
  CZL_ZPlacedObj* clip = HitAreaClip();
  if (clip != nullptr && clip->GetCharacter() != nullptr) clip->GetCharacter()->GetMiddlePoint(clip, &middle);
  return middle;
}

bool FrameButton::RequestFocus() {
  m_focusRequest = true;
  // No manager means OnPlacedObjInit hasn't found one yet or the clip was unlinked; the flag keeps
  // the request for the next init.
  if (m_pManager == nullptr) return false;
  m_pManager->SetFocus(this);
  return true;
}

bool FrameButton::Press(bool checkReady) {
  if (m_pManager == nullptr) return false;
  if (checkReady && !(IsVisible() && IsElementEnabled())) return false;
  if (m_navState != IZL_ZNavigable::kDown) SetNavState(IZL_ZNavigable::kDown);
  return true;
}

bool FrameButton::Release() {
  if (m_pManager == nullptr) return false;
  if (m_navState == IZL_ZNavigable::kDown) {
    // Setting a new state is what sends the release. A focused button goes back to Over, any other
    // to Up; one that wasn't down sends nothing and still returns true.
    SetNavState(m_pManager->GetFocus() == this ? IZL_ZNavigable::kOver : IZL_ZNavigable::kUp);
  }
  return true;
}

void FrameButton::OnPlacedObjInit() {
  Widget::OnPlacedObjInit();
  View* view = GetOwnerView();
  CZL_ZFlashFile* movie = view != nullptr ? view->GetFlashFile() : nullptr;
  CZL_ZNavigationMng* manager = movie != nullptr ? movie->GetNavigationManager() : nullptr;
  // Registration happens once per manager: a clip bound again under the same one is left alone,
  // while a change leaves the old manager first. A missing manager keeps the present registration.
  if (manager != nullptr && manager != m_pManager) {
    Unregister();
    m_pManager = manager;
    if (!manager->IsRegistered(this)) manager->Register(this);
  }
  // With the entering animation the clip plays its own way in; the state's label is only recorded.
  if (!m_enteringAnimation) SetFrameState(FrameStateName(m_navState));
  if (m_focusRequest) {
    RequestFocus();
    m_focusRequest = false;
  }
}

void FrameButton::UnlinkPlacedObj() {
  Widget::UnlinkPlacedObj();
  Unregister();
}

void FrameButton::Unregister() {
  if (m_pManager != nullptr && m_pManager->IsRegistered(this)) m_pManager->Unregister(this);
  // Clearing the pointer makes a second call do nothing, as when the destructor follows
  // UnlinkPlacedObj.
  m_pManager = nullptr;
}

DataView::IModelBinder* FrameButton::CreateProperty(const CObjectId& id) {
  static const CObjectId s_canBePressed("CanBePressed");
  if (id == s_canBePressed) return MakeOwnBound<FrameButton, bool, bool>(this, "CanBePressed", &FrameButton::SetCanBePressed);
  if (id == CanHaveFocusId()) return MakeOwnBound<FrameButton, bool, bool>(this, "CanHaveFocus", &FrameButton::SetCanHaveFocus);
  if (id == ResponseId()) return MakeOwnBound<FrameButton, const char*, const char*>(this, "Response", &FrameButton::SetResponse);
  static const CObjectId s_entering("EnableEnteringAnimation");
  if (id == s_entering) {
    return MakeOwnBound<FrameButton, bool, bool>(this, "EnableEnteringAnimation", &FrameButton::SetEnableEnteringAnimation);
  }
  return Widget::CreateProperty(id);
}

int ParseMultiStateText(const char* text) {
  if (text == nullptr) return 0;
  // The position is the state number: "LOCKED" at 4 returns 4. The null entry holds place 2, which
  // no text yields, so removing it would shift the later states down. The comparison is exact,
  // including case.
  static const char* const kNames[] = {"DEFAULT", "DISABLED", nullptr, "NOT_SELECTED", "LOCKED", "HIGHLIGHTED", "HIDDEN"};
  for (int i = 0; i < 7; ++i) {
    if (kNames[i] != nullptr && std::strcmp(text, kNames[i]) == 0) return i;
  }
  return 0;
}

void InstallViewButtonAccess() {
  static ButtonResponses s_access;
  // An access object already installed stays in place, so repeated calls change nothing.
  if (GetViewButtonAccess() == nullptr) SetViewButtonAccess(&s_access);
}

namespace {
[[maybe_unused]] const bool g_buttonIdsBuilt = (ButtonClassId(), FrameButtonClassId(), true);
// Wherever buttons can exist the views find their responses.
[[maybe_unused]] const bool g_buttonAccessInstalled = (InstallViewButtonAccess(), true);
}

}  // namespace Widgets
