/*
 * Connects a movie to the element tree. Frame labels, input, focus changes and button releases
 * come in from the movie, are offered to child plug-ins, widgets, behaviours or child views, and
 * reach the controller as named actions. Child views sit in a map of their own beside the base
 * class's children, so lookup, counting, saved state and teardown each have a part for them.
 * Update drives a frame, Refresh reinitialises the tree, and RaiseViewEvent filters events through
 * the registered notifications. Named actions live in an array sorted by identifier, filled during
 * construction. The destructor depends on a strict order, because queued actions, behaviours and
 * child views hold pointers back into the view.
 */
#include "widgets/views/View.h"

#include <cctype>
#include <cstring>

#include "flow/worlds/I3dWorld.h"
#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/characters/ZL_ZButton.h"
#include "movieplayer/input/ZL_ZInputCodes.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZTransitionMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/FastWidget.h"
#include "widgets/core/QueryableValueWrap.h"
#include "widgets/dataview/PropertyFunctors.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/views/ViewActions.h"
#include "widgets/views/ViewButtonAccess.h"
#include "movieplayer/player/ZL_Z2dManager.h"

namespace Widgets {

namespace {

// Null and empty names give the same key, that of a null name. FindWorldWrapper compares with this
// key to recognise a wrapper that was left unnamed.
CObjectId ViewIdOfName(const char* name) { return DataView::IModel::KeyOf(name != nullptr && name[0] != '\0' ? name : nullptr); }

// Compares without regard to case. The loop ends at the shorter text, and the last test then
// demands that both ended: "FRM_EXIT" against "FRM_EXIT_end" stops at '\0' and '_', so a prefix is
// no match.
bool ViewLabelIs(const char* label, const char* name) {
  for (; *label != '\0' && *name != '\0'; ++label, ++name) {
    // The casts matter because toupper is undefined for a negative char, which a byte above 127
    // can be.
    if (std::toupper(static_cast<unsigned char>(*label)) != std::toupper(static_cast<unsigned char>(*name))) return false;
  }
  return *label == *name;
}

// The integer 0 (variant type 2) that the displayed and button actions carry.
KIV::GVariant ViewIntegerZero() {
  KIV::GVariant value;
  value.SetInt(0);
  return value;
}

// Null text is sent as an empty string, so the receiver gets a string variant in either case.
KIV::GVariant ViewTextValue(const char* text) {
  KIV::GVariant value;
  value.SetString(text != nullptr ? text : "");
  return value;
}

// The lowest byte is the pad, the next the code, the third the repeat; the top byte is dropped.
// For example 0x00010502 gives pad 2, code 5 and repeat 1.
InputRecord ViewUnpackInput(KIV::int32 input) {
  InputRecord record;
  const auto bits = static_cast<KIV::uint32>(input);
  record.pad = static_cast<KIV::uint8>(bits & 0xFFu);
  record.code = static_cast<KIV::uint8>((bits >> 8) & 0xFFu);
  record.repeat = static_cast<KIV::uint8>((bits >> 16) & 0xFFu);
  return record;
}

// The cast is unchecked, so it may only be given entries of the child plug-in and child widget
// maps.
Plugin* ViewAsPlugin(UIElement* element) { return static_cast<Plugin*>(element); }

// Whether the view's walk over its plug-in tree already updates the behaviour: plug-ins pass the
// frame on to their child plug-ins, widgets do not.
bool ViewUpdatesThroughPlugins(const View* view, const Behaviour* behaviour) {
  // Climbs from the behaviour's parent. Meeting the view first means each step was passable for
  // the frame walk; meeting a widget first, or running out of parents, means the view must update
  // the behaviour itself.
  for (UIElement* parent = behaviour->GetUIParent(); parent != nullptr; parent = parent->GetUIParent()) {
    if (parent == view) return true;
    if (parent->IsA(FastWidgetClassId())) return false;
  }
  return false;
}

// One shared empty entry, so that FindAction can return a reference even when nothing is bound to
// the identifier.
const IActionProvider::ActionEntry& ViewNoAction() {
  static const IActionProvider::ActionEntry s_none;
  return s_none;
}

}  // namespace

// AddChild and the notification walk use this class to tell views from other elements. The
// function-local static is built on first call, so start-up code elsewhere can use it whatever the
// initialisation order.
const ClassID& ViewClassId() {
  static const ClassID s_id("View", &UIElementCommonClassId());
  return s_id;
}

// Each generated function owns its identifier and builds it on first call, which keeps it usable
// from other start-up objects.
#define WIDGETS_VIEW_ID(function, text)  \
  const CObjectId& function() {          \
    static const CObjectId s_id(text);   \
    return s_id;                         \
  }
WIDGETS_VIEW_ID(ViewDisplayedId, "VIEW_DISPLAYED")
WIDGETS_VIEW_ID(ViewExitingId, "VIEW_EXITING")
WIDGETS_VIEW_ID(FrameLabelReachedId, "FRAME_LABEL_REACHED")
WIDGETS_VIEW_ID(InputPressedEventId, "INPUT_PRESSED")
WIDGETS_VIEW_ID(InputReleasedEventId, "INPUT_RELEASED")
WIDGETS_VIEW_ID(ObjectFocusChangedEventId, "EVENT_OBJECT_FOCUS_CHANGED")
WIDGETS_VIEW_ID(FocusActivationId, "FocusActivation")
#undef WIDGETS_VIEW_ID

// The 2D manager's own renderer key of that name.
const CObjectId& RenderToTextureSectionId() { return CZL_Z2dManager::kTextureRenderer; }

namespace {
// Start-up objects: the identifiers exist before the program runs.
[[maybe_unused]] const bool g_viewIdsBuilt = (ViewClassId(), ViewDisplayedId(), ViewExitingId(), FrameLabelReachedId(),
                                              InputPressedEventId(), InputReleasedEventId(), ObjectFocusChangedEventId(),
                                              FocusActivationId(), true);
}  // namespace

View::View(CZL_ZFlashFile* file, const char* name, View* parent)
    : ViewMovieSide(file),
      UIElementCommon(name, this),
      m_pParentView(parent),
      m_name(name != nullptr ? name : ""),
      m_viewId(ViewIdOfName(name)),
      m_isRoot(parent == nullptr) {
  m_scratch.Reserve(kScratchRoom);
  m_registeredViews.Reserve(kRegisteredViewsRoom);
  m_pDebugger = new BaseViewDebugger();
  // A view may be built without a movie; the navigation state is then left unread. With one, the
  // enabled flag is read before the manager's ignore rule is switched on.
  if (CZL_ZNavigationMng* navigation = file != nullptr ? file->GetNavigationManager() : nullptr) {
    m_navigationSaved = navigation->IsInputEnabled();
    navigation->SetIgnoreInputWhileOff(true);
  }
  RegisterActions();
  BuildElementProperties();
  SetCircular(true);
}

View::~View() {
  // Observers are told first, while the view still has its children, model and controller.
  m_lifetime.Notify([this](LifeTimeObserver& observer) { observer.OnViewDestroyed(this); });
  delete m_pDebugger;
  m_pDebugger = nullptr;
  // The model keeps the view among its requesters until the view goes.
  if (DataView::IModel* model = GetModel()) model->RemoveBinder(this);
  // Climbs to the nearest ancestor built without a parent and leaves that root's list. Views in
  // between are passed over. A child detached by its parent's destructor has no parent pointer and
  // skips this.
  for (View* root = m_pParentView; root != nullptr; root = root->m_pParentView) {
    if (!root->m_isRoot) continue;
    const int index = root->m_registeredViews.Find(this);
    if (index >= 0) root->m_registeredViews.EraseAt(index);
    break;
  }
  m_registeredViews.Free();
  ClearDataRequesters();
  // Queued clip actions of the widgets call back into them when they run or go: they go first.
  if (CZL_ZFlashFile* file = GetFlashFile()) file->ReleasePendingActions();
  // The plug-ins (behaviours among them), then the widgets, each after its own descendants, are
  // deleted from one flat list while the view is whole: a behaviour leaves the view's list as it goes.
  for (ChildMap* map : {&MutableChildPlugins(), &MutableChildWidgets()}) {
    // Descendants are listed before the element that holds them, so the deletes below run from the
    // leaves up.
    for (auto& entry : *map) {
      entry.value->CollectDescendants(m_scratch);
      m_scratch.PushBack(entry.value);
    }
    // The map is emptied before the deletes, so a destructor that looks through the view's
    // children does not meet an element already freed.
    map->Clear();
    for (UIElement* element : m_scratch) delete element;
    m_scratch.Clear();
  }
  m_scratch.Free();
  // The setters were created by AddQueryableValue and belong to the view.
  for (IQueryableValueWrap* setter : m_valueSetters) delete setter;
  m_valueSetters.Free();
  m_behaviours.Free();
  // Comes before the properties are deleted, since those same objects were handed to
  // RegisterElement.
  ClearElements();
  for (DataView::IModelBinder* property : m_elementProperties) delete property;
  m_elementProperties.Free();
  // A child view that its own movie holds goes with that movie's release.
  for (auto& entry : m_childViews) {
    View* child = entry.value;
    // Cleared before the child can be deleted. Otherwise its destructor would erase its entry from
    // m_childViews while this loop is still walking the map.
    child->m_pParentView = nullptr;
    CZL_ZFlashFile* file = child->GetFlashFile();
    if (file != nullptr && file->GetView() == child) {
      file->SetView(nullptr);
    } else {
      delete child;
    }
  }
  m_childViews.Free();
  // A child view destroyed before its parent (its movie closed) leaves the parent's map.
  if (m_pParentView != nullptr) {
    // Looks for the pointer, not the identifier. The constructor sets the parent without entering
    // the map, so a view that AddChild refused as a duplicate must not remove the sibling that
    // holds the same identifier.
    ViewMap& siblings = m_pParentView->m_childViews;
    for (int i = 0; i < siblings.Count(); ++i) {
      if (siblings[i].value == this) {
        siblings.EraseAt(i);
        break;
      }
    }
  }
  m_actions.Free();
  m_notifications.Free();
}

// ---- construction helpers

void View::BuildElementProperties() {
  // The view owns each property through m_elementProperties, while RegisterElement makes it
  // reachable as an element. A null getter leaves the property without a getter binding.
  auto boolProperty = [this](const char* name, void (View::*setter)(bool), bool (View::*getter)()) {
    auto* property = new DataView::UIInterfaceProperty<bool>(name);
    property->BindSetter(this, setter);
    if (getter != nullptr) property->BindGetter(this, getter);
    m_elementProperties.PushBack(property);
    RegisterElement(property);
  };
  boolProperty("Circular", &View::SetCircular, &View::GetCircularFlag);
  boolProperty("NavMngCanResetFocus", &View::SetNavMngCanResetFocusFlag, nullptr);
  boolProperty("EnableNavigationRecursive", &View::SetNavigationEnabledRecursive, nullptr);
  boolProperty("EnableFocusOnThisView", &View::SetEnableFocusFlag, &View::GetFocusEnabled);
  boolProperty("DisableAutomaticNavigation", &View::SetDisableAutomaticNavigation, nullptr);
  boolProperty("Visible", &View::SetVisibleFlag, &View::GetVisibleFlag);
  auto* texture = new DataView::UIInterfaceProperty<CObjectId, const CObjectId&>("Assign3DTexture");
  texture->BindSetter(this, &View::AssignTexture3D);
  m_elementProperties.PushBack(texture);
  RegisterElement(texture);
  auto* scale = new DataView::UIInterfaceProperty<KIV::GVector2, const KIV::GVector2&>("Scale");
  scale->BindSetter(this, &View::SetScaleVector);
  m_elementProperties.PushBack(scale);
  RegisterElement(scale);
}

// ---- per frame and the movie's calls

void View::Update(float dt) {
  // The controller runs before the plug-ins and behaviours, so changes it makes are visible to
  // them in the same frame.
  if (m_pController != nullptr && m_updateController) m_pController->Update(dt);
  for (auto& entry : GetChildPlugins()) ViewAsPlugin(entry.value)->Update(dt);
  // By index: a behaviour may register another while it runs.
  for (int i = 0; i < m_behaviours.Count(); ++i) {
    // Once a frame: the registered behaviours the plug-in walk reached are not updated again.
    if (!ViewUpdatesThroughPlugins(this, m_behaviours[i])) m_behaviours[i]->Update(dt);
  }
  // A requested input switch takes effect here, after the controller, plug-ins and behaviours have
  // run. Input that arrives between the request and this point is still judged by the old flag.
  if (m_inputEnablePending) {
    m_inputEnabled = m_inputEnableRequested;
    m_inputEnablePending = false;
  }
  for (IQueryableValueWrap* setter : m_valueSetters) setter->Update();
  CZL_ZPluginView::Update(dt);
}

// Plug-ins see each label before the view reacts to it. The movie side and the controller's
// notifications come last, so they hear of a label after its exit or display work has been done.
void View::OnMovieFrameLabel(const char* label) {
  if (label == nullptr) return;
  for (auto& entry : GetChildPlugins()) ViewAsPlugin(entry.value)->OnFrameLabel(label);
  // Starts the exit of the child views as well: navigation input goes off first, so focus cannot
  // move during the animation, then the jump is queued. When a child's movie reports the label,
  // this same branch carries it one level further down.
  if (ViewLabelIs(label, "FRM_EXIT")) {
    NotifyElements(ViewExitingId(), KIV::GVariant());
    for (auto& entry : m_childViews) {
      View* child = entry.value;
      CZL_ZFlashFile* file = child->GetFlashFile();
      if (CZL_ZNavigationMng* navigation = file != nullptr ? file->GetNavigationManager() : nullptr) {
        navigation->SetInputEnabled(false);
      }
      child->QueueGoToLabel("FRM_EXIT", 0);
    }
  } else if (ViewLabelIs(label, "FRM_NAV_EN")) {
    // The order is observers, controller, elements, then the completion listener, which therefore
    // hears of the display only when the others have been told.
    m_lifetime.Notify([this](LifeTimeObserver& observer) { observer.OnViewDisplayed(this); });
    if (m_pController != nullptr) m_pController->OnAction(ActionName("VIEW_DISPLAYED"), ViewIntegerZero(), m_viewId);
    NotifyElements(ViewDisplayedId(), KIV::GVariant());
    CompleteDisplayed();
  } else if (ViewLabelIs(label, "FRM_EXIT_end")) {
    CompleteExited();
  }
  CZL_ZPluginView::OnFrameLabel(label);
  // The label travels as the value, so a notification can be limited to one label through its
  // match.
  RaiseViewEvent(FrameLabelReachedId(), ViewTextValue(label));
}

void View::CompleteDisplayed() {
  if (m_pDisplayedListener != nullptr) m_pDisplayedListener->OnCompletion(this);
}

void View::CompleteExited() {
  if (m_pExitedListener != nullptr) m_pExitedListener->OnCompletion(this);
}

// Both listeners are replaced at once, and null switches that completion call off. The view does
// not delete them, so they must outlive it or be cleared.
void View::SetCompletionListeners(IViewCompletionListener* displayed, IViewCompletionListener* exited) {
  m_pDisplayedListener = displayed;
  m_pExitedListener = exited;
}

// The first taker wins: plug-ins, then widgets, then the movie side. The object is not offered
// further once someone returns true.
bool View::BindPlacedObj(CZL_ZPlacedObj* object) {
  if (object == nullptr) return false;
  for (auto& entry : GetChildPlugins()) {
    if (ViewAsPlugin(entry.value)->BindPlacedObj(object)) return true;
  }
  for (auto& entry : GetChildWidgets()) {
    if (static_cast<FastWidget*>(entry.value)->LinkPlacedObj(object)) return true;
  }
  return CZL_ZPluginView::BindPlacedObj(object);
}

// The event is raised before anyone can consume the input, so the controller hears of it even if a
// plug-in then stops it. A false from a plug-in or widget ends the walk and becomes the result;
// only if all let it pass does the movie side decide.
void View::OnInput(bool pressed, KIV::int32 input, bool* result) {
  const InputRecord record = ViewUnpackInput(input);
  RaiseViewEvent(pressed ? InputPressedEventId() : InputReleasedEventId(), ViewTextValue(InputCodeName(record.code)));
  for (auto& entry : GetChildPlugins()) {
    Plugin* plugin = ViewAsPlugin(entry.value);
    if (!(pressed ? plugin->OnInputPressed(record) : plugin->OnInputReleased(record))) {
      *result = false;
      return;
    }
  }
  // Widgets get the input only when no plug-in has stopped it, under the same rule.
  for (auto& entry : GetChildWidgets()) {
    Plugin* widget = ViewAsPlugin(entry.value);
    if (!(pressed ? widget->OnInputPressed(record) : widget->OnInputReleased(record))) {
      *result = false;
      return;
    }
  }
  *result = pressed ? CZL_ZPluginView::OnInputPressed(input) : CZL_ZPluginView::OnInputReleased(input);
}

// While input is off the view answers false at once: no event is raised and no plug-in or widget
// is asked.
bool View::OnInputPressed(KIV::int32 input) {
  if (!m_inputEnabled) return false;
  bool result = true;
  OnInput(true, input, &result);
  return result;
}

// The flag is tested at release time, so a key pressed before input was turned off brings no
// release event afterwards.
bool View::OnInputReleased(KIV::int32 input) {
  if (!m_inputEnabled) return false;
  bool result = true;
  OnInput(false, input, &result);
  return result;
}

// Only a button release is acted on, and the text it carries becomes the action name. The sender
// is an empty identifier here, not the view's own. The caller's value is returned unchanged, as
// the same reference.
const KIV::GVariant& View::OnMovieAction(const CObjectId& action, const KIV::GVariant& value) {
  if (action == CZL_ZButton::kReleasedAction && m_pController != nullptr) {
    m_pController->OnAction(ActionName(value.GetString().c_str()), ViewIntegerZero(), CObjectId());
  }
  return value;
}

int View::OnNamedMovieEvent(const char* name) {
  if (name == nullptr) name = "";
  // "BTN_" may stand anywhere in the name. If a response is found, the event ends here with 0; if
  // not, it continues as an ordinary event.
  if (std::strstr(name, "BTN_") != nullptr && FindButtonAction(name) != nullptr) return 0;
  const CObjectId event(name);
  for (auto& entry : m_childViews) {
    View* child = entry.value;
    // Only a child that lists the event among its expected transitions is asked. A result of -1
    // means it did not handle the event, so the next child gets its turn.
    if (child->m_expectedTransitions.Find(event) < 0) continue;
    const int result = child->OnNamedMovieEvent(name);
    if (result != -1) return result;
  }
  return CZL_ZPluginView::OnMovieEvent(event);
}

// Works from the identifier alone, so unlike the named form it makes no button lookup. The
// children are tried by the same rule.
int View::OnMovieEvent(const KIV::CObjectId& event) {
  for (auto& entry : m_childViews) {
    View* child = entry.value;
    if (child->m_expectedTransitions.Find(event) < 0) continue;
    const int result = child->OnMovieEvent(event);
    if (result != -1) return result;
  }
  return CZL_ZPluginView::OnMovieEvent(event);
}

void View::OnFocusChanged(const ZNavigationFocus* focus) {
  for (auto& entry : GetChildPlugins()) ViewAsPlugin(entry.value)->OnFocusChanged(focus);
  for (int i = 0; i < m_behaviours.Count(); ++i) m_behaviours[i]->OnFocusChanged(focus);
  CZL_ZPluginView::OnFocusChanged(focus);
  // Lost focus and a focus without a name both reach the controller as empty text.
  RaiseViewEvent(ObjectFocusChangedEventId(), ViewTextValue(focus != nullptr && focus->name != nullptr ? focus->name : ""));
}

void View::Refresh() {
  CZL_ZDisplayList* list = GetFlashFile() != nullptr ? GetFlashFile()->GetDisplayList() : nullptr;
  // The world's texture is set as target 0 before anything is refreshed. A view without a movie,
  // display list or matching world leaves the target alone.
  if (I3dWorld* world = list != nullptr ? FindWorldWrapper() : nullptr) list->SetRenderTarget(0, world->GetRenderTexture());
  for (auto& entry : GetChildPlugins()) ViewAsPlugin(entry.value)->Refresh();
  NotifyElements(WidgetInitId(), KIV::GVariant());
  for (auto& entry : m_childViews) entry.value->Refresh();
  // The setters run last, after plug-ins, elements and child views have been refreshed.
  for (IQueryableValueWrap* setter : m_valueSetters) setter->Run();
}

// Returns null when the wrapper identifier is empty, is the key of an unnamed view, or no player
// is set. Callers take null to mean that the movie has no 3D placement.
I3dWorld* View::FindWorldWrapper() const {
  if (m_worldWrapper.IsEmpty() || m_worldWrapper == ViewIdOfName(nullptr) || m_pPlayer == nullptr) return nullptr;
  return m_pPlayer->FindRenderTarget(m_worldWrapper);
}

// Rows 0 to 2 hold the axes and row 3 the position, with 1 in its last column. A position of (5,
// 0, 2) gives the last row 5, 0, 2, 1.
KIV::GMatrix View::GetPlacementMatrix() const {
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  const KIV::GVector3* rows[4] = {&m_xAxis3D, &m_yAxis3D, &m_zAxis3D, &m_position3D};
  for (int r = 0; r < 4; ++r) {
    m.m[r][0] = rows[r]->x;
    m.m[r][1] = rows[r]->y;
    m.m[r][2] = rows[r]->z;
    m.m[r][3] = r == 3 ? 1.0f : 0.0f;
  }
  return m;
}

void View::UpdatePlacement3D() {
  // The movie's 3D placement needs a render target of the player named by the wrapper id.
  I3dWorld* world = FindWorldWrapper();
  if (world == nullptr) return;
  // The x axis is derived from the other two, so any value stored in it before is replaced here.
  // To turn the view, change y and z.
  m_xAxis3D.Cross(m_zAxis3D, m_yAxis3D);
  m_pDebugger->SetFrame(m_xAxis3D, m_yAxis3D, m_zAxis3D, m_position3D);
  CZL_ZDisplayList* list = GetFlashFile() != nullptr ? GetFlashFile()->GetDisplayList() : nullptr;
  if (list == nullptr) return;
  list->SetRenderTarget(0, world->GetRenderTexture());
  list->Set3DView(world->GetViewMatrix(), world->GetProjectionMatrix(), GetPlacementMatrix());
}

void View::ClearPendingFocus() { CZL_ZPluginView::Init(); }

void View::ReleaseInterfaces() {
  CZL_ZPluginView::Close();
  if (CZL_ZDisplayList* list = GetFlashFile() != nullptr ? GetFlashFile()->GetDisplayList() : nullptr) {
    // Refresh and UpdatePlacement3D may have given target 0 a world's texture; resetting it keeps
    // the display list from holding on to that texture.
    list->SetRenderTarget(0, nullptr);
  }
}

void View::BeginSavedState() {
  for (auto& entry : m_childViews) entry.value->BeginSavedState();
}

// Child views come before plug-ins here, in SaveState and in RestoreState. Keep the three alike,
// so that values are read back in the sequence in which they were declared and written.
void View::DeclareSavedState(ViewStateStore* store) {
  for (auto& entry : m_childViews) entry.value->DeclareSavedState(store);
  for (auto& entry : GetChildPlugins()) ViewAsPlugin(entry.value)->DeclareSavedState(store);
}

void View::SaveState(ViewStateStore* store) {
  for (auto& entry : m_childViews) entry.value->SaveState(store);
  for (auto& entry : GetChildPlugins()) ViewAsPlugin(entry.value)->SaveState(store);
}

void View::RestoreState(ViewStateStore* store) {
  for (auto& entry : m_childViews) entry.value->RestoreState(store);
  for (auto& entry : GetChildPlugins()) ViewAsPlugin(entry.value)->RestoreState(store);
}

void View::ForwardViewValue(KIV::uint32 value) {
  for (auto& entry : m_childViews) entry.value->ForwardViewValue(value);
  for (auto& entry : GetChildPlugins()) ViewAsPlugin(entry.value)->ForwardViewValue(value);
}

void View::ForwardViewText(const char* text) {
  for (auto& entry : m_childViews) entry.value->ForwardViewText(text);
  for (auto& entry : GetChildPlugins()) ViewAsPlugin(entry.value)->ForwardViewText(text);
}

// Goes to child views only, whereas RequestData also reaches the plug-ins.
void View::RefreshData(void* provider) {
  for (auto& entry : m_childViews) entry.value->RefreshData(provider);
}

void View::RequestData(void* provider) {
  for (auto& entry : m_childViews) entry.value->RequestData(provider);
  for (auto& entry : GetChildPlugins()) ViewAsPlugin(entry.value)->RequestData(provider);
}

// ---- controller, parameters, behaviours

void View::SetController(IActionController* controller) {
  // The whole subtree shares one controller. AddChild does not pass it on, so a child added later
  // needs another call. Null is allowed and silences RaiseViewEvent.
  for (auto& entry : m_childViews) entry.value->SetController(controller);
  m_pController = controller;
}

// Only the pointer is kept, here and in each child view, so the parameters must stay alive as long
// as they may be read.
void View::SetParameters(const void* parameters) {
  m_pParameters = parameters;
  for (auto& entry : m_childViews) entry.value->SetParameters(parameters);
}

// The handler is not stored in the view; it goes straight to the transition manager of each movie.
// A view without a movie still passes it to its children.
void View::SetTransitionHandler(CZL_ZDefaultTransitionBehaviour* handler) {
  for (auto& entry : m_childViews) entry.value->SetTransitionHandler(handler);
  CZL_ZTransitionMng* transitions = GetFlashFile() != nullptr ? GetFlashFile()->GetTransitionManager() : nullptr;
  if (transitions != nullptr) transitions->SetBehaviour(handler);
}

// Duplicates are not filtered: a behaviour registered twice can be updated twice a frame, and
// RemoveBehaviour takes off one entry. Neither call creates or deletes the behaviour.
void View::AddBehaviour(Behaviour* behaviour) {
  if (behaviour != nullptr) m_behaviours.PushBack(behaviour);
}

void View::RemoveBehaviour(Behaviour* behaviour) {
  const int index = m_behaviours.Find(behaviour);
  if (index >= 0) m_behaviours.EraseAt(index);
}

void View::ForwardTextToBehaviours(const char* text) {
  for (int i = 0; i < m_behaviours.Count(); ++i) m_behaviours[i]->OnViewText(text);
}

// The jump is only queued, so the movie has not moved when the call returns. Without a movie or an
// action the request is dropped silently; a null label is queued as empty text.
void View::QueueGoToLabel(const char* label, KIV::int32 parameter) {
  CZL_ZFlashFile* file = GetFlashFile();
  if (file == nullptr) return;
  CZL_ZActionGoToLabel* action = NewGoToLabelAction(file, nullptr);
  if (action == nullptr) return;
  action->SetLabel(label != nullptr ? label : "");
  action->SetValue(parameter);
  file->QueueAction(action);
}

void View::QueueGoToFrame(KIV::uint16 frame) {
  CZL_ZFlashFile* file = GetFlashFile();
  if (file == nullptr) return;
  CZL_ZActionGoToFrame* action = NewGoToFrameAction(file, nullptr);
  if (action == nullptr) return;
  action->SetFrame(frame);
  file->QueueAction(action);
}

// The text is a query, optionally followed by ":" and a mode. "Score:UpdateEachFrame" gives the
// query "Score" with a per-frame update, and plain "Score" gives it without. False means nothing
// was stored.
bool View::AddQueryableValue(const char* text, DataView::IModelBinder* source) {
  if (text == nullptr || source == nullptr) return false;
  const char* colon = std::strchr(text, ':');
  const KIV::TString<char> query = colon != nullptr ? KIV::TString<char>(text, static_cast<int>(colon - text))
                                                    : KIV::TString<char>(text);
  // Text that begins with ":" has no query and is refused.
  if (query.IsEmpty()) return false;
  // The part after the first ":" up to the next one.
  bool eachFrame = false;
  if (colon != nullptr) {
    const char* end = std::strchr(colon + 1, ':');
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - colon - 1) : std::strlen(colon + 1);
    // The length is tested because strncmp alone would accept longer words: "UpdateEachFrames" has
    // 16 characters and does not count. Case matters here.
    eachFrame = length == 15 && std::strncmp(colon + 1, "UpdateEachFrame", 15) == 0;
  }
  m_valueSetters.PushBack(new QueryableValueWrap(query.c_str(), source, eachFrame));
  return true;
}

// The pointer is shared with all current child views and not owned; a child added later does not
// receive it from AddChild.
void View::SetSharedContext(void* context) {
  m_pSharedContext = context;
  for (auto& entry : m_childViews) entry.value->SetSharedContext(context);
}

// ---- event notifications

void View::RaiseViewEvent(const CObjectId& event, const KIV::GVariant& value) {
  if (m_pController == nullptr) return;
  // By index: the controller may add entries while it runs.
  for (int i = 0; i < m_notifications.Count(); ++i) {
    const EventNotification& entry = m_notifications[i];
    if (entry.event != event) continue;
    // An equal match sends the value stored in the entry. An empty match accepts any value and
    // passes on the event's own. With match "open" and stored value 5, the label "open" sends 5
    // and "close" sends nothing; without a match, "close" sends "close".
    if (entry.match == value) {
      const KIV::GVariant sent = entry.value;
      m_pController->OnAction(entry.action, sent, m_viewId);
    } else if (entry.match.IsEmpty()) {
      m_pController->OnAction(entry.action, value, m_viewId);
    }
  }
}

// Items are event, match type, match text, action, value type, value text. With one or two items
// the action takes the event's name and no match is set. An empty list adds nothing.
void View::AddEventNotification(const List<32>& items) {
  const int count = items.Count();
  if (count == 0) return;
  EventNotification entry;
  entry.event = ViewIdOfName(items[0].c_str());
  const char* action = items[0].c_str();
  if (count >= 3) {
    entry.match.FromString(items[2].c_str(), items[1].c_str());
    // With exactly three items the match text doubles as the action name: event, type and "open"
    // sends the action "open". A fourth item names the action separately.
    action = count == 3 ? items[2].c_str() : items[3].c_str();
  }
  // A stored value is read only from a list of exactly six items; otherwise the entry keeps its
  // default value.
  if (count == 6) entry.value.FromString(items[5].c_str(), items[4].c_str());
  entry.action = ActionName(action);
  m_notifications.PushBack(entry);
}

// ---- buttons

namespace {
// One pointer for all views, not owned. While it is null FindButtonAction finds nothing, and
// "BTN_" events take the ordinary route.
IViewButtonAccess* g_viewButtonAccess = nullptr;
}  // namespace

void SetViewButtonAccess(IViewButtonAccess* access) { g_viewButtonAccess = access; }
IViewButtonAccess* GetViewButtonAccess() { return g_viewButtonAccess; }

// Asks the view itself, then its direct plug-ins, then each child view with all below it. The
// first response found wins, so an outer view hides an inner one that uses the same name.
const char* View::FindButtonAction(const char* name) {
  if (name == nullptr || g_viewButtonAccess == nullptr) return nullptr;
  if (const char* found = g_viewButtonAccess->FindButtonResponse(this, name)) return found;
  for (auto& entry : GetChildPlugins()) {
    if (const char* found = g_viewButtonAccess->FindButtonResponse(entry.value, name)) return found;
  }
  for (auto& entry : m_childViews) {
    if (const char* found = entry.value->FindButtonAction(name)) return found;
  }
  return nullptr;
}

// ---- notifications through the element tree

namespace {
// Tells each element before its own children and keeps the original sender all the way down. It
// does not enter child views: Refresh calls them separately, and they would otherwise get the same
// notification twice.
void ViewNotifyBelow(UIElement* element, const CObjectId& notification, const KIV::GVariant& value, const CObjectId& sender) {
  const unsigned count = element->GetChildCount();
  for (unsigned i = 0; i < count; ++i) {
    UIElement* child = element->GetChild(i);
    if (child == nullptr || child->IsA(ViewClassId())) continue;
    PostActionTo(child, notification, value, sender);
    ViewNotifyBelow(child, notification, value, sender);
  }
}
}  // namespace

// The view receives the notification itself before its elements do.
void View::NotifyElements(const CObjectId& notification, const KIV::GVariant& value) {
  PostAction(notification, value, m_viewId);
  ViewNotifyBelow(this, notification, value, m_viewId);
}

// ---- element tree

bool View::AddChild(UIElement* element) {
  if (element == nullptr) return false;
  if (element->IsA(ViewClassId())) {
    auto* child = static_cast<View*>(element);
    // A second view with the same identifier is refused and left unchanged, so it stays with the
    // caller. An accepted one belongs to this view, whose destructor deletes or detaches it.
    if (!m_childViews.Insert(child->GetElementId(), child).second) return false;
    child->SetProvider(this);
    child->m_pParentView = this;
    return true;
  }
  return UIElementCommon::AddChild(element);
}

UIElement* View::FindChild(const char* name, bool recursive) {
  // The base search runs first and to full depth, so an element deep among the plug-ins wins over
  // a direct child view of the same name. Names with "#" or "." are left to the base search
  // entirely.
  UIElement* found = UIElementCommon::FindChild(name, recursive);
  if (found != nullptr || name == nullptr || std::strchr(name, '#') != nullptr || std::strchr(name, '.') != nullptr) {
    return found;
  }
  View* const* child = m_childViews.Find(ViewIdOfName(name));
  if (child != nullptr) return *child;
  if (!recursive) return nullptr;
  for (auto& entry : m_childViews) {
    if (UIElement* deeper = entry.value->FindChild(name, true)) return deeper;
  }
  return nullptr;
}

UIElement* View::FindChildOfClass(const char* name, const ClassID& classId, bool recursive) {
  UIElement* found = UIElementCommon::FindChildOfClass(name, classId, recursive);
  if (found != nullptr || name == nullptr || std::strchr(name, '#') != nullptr || std::strchr(name, '.') != nullptr) {
    return found;
  }
  View* const* child = m_childViews.Find(ViewIdOfName(name));
  // A direct child view with the right name but the wrong class does not end the search; a
  // recursive call goes on below the child views.
  if (child != nullptr && (*child)->IsA(classId)) return *child;
  if (!recursive) return nullptr;
  for (auto& entry : m_childViews) {
    if (UIElement* deeper = entry.value->FindChildOfClass(name, classId, true)) return deeper;
  }
  return nullptr;
}

// The base class's matches come first, then the matching child views. With two matches in the
// base, index 3 becomes 1 and picks the second matching child view.
UIElement* View::GetChildOfClass(unsigned index, const ClassID& classId) {
  const unsigned own = UIElementCommon::GetChildCountOfClass(classId);
  if (index < own) return UIElementCommon::GetChildOfClass(index, classId);
  index -= own;
  for (auto& entry : m_childViews) {
    if (!entry.value->IsA(classId)) continue;
    if (index == 0) return entry.value;
    --index;
  }
  return nullptr;
}

UIElement* View::FindChildById(const CObjectId& id, bool recursive) {
  // Nearest first, unlike the search by name: direct elements, direct child views, then deeper
  // elements, then whatever lies below the child views.
  UIElement* found = UIElementCommon::FindChildById(id, false);
  if (found != nullptr) return found;
  if (View* const* child = m_childViews.Find(id)) return *child;
  if (!recursive) return nullptr;
  if ((found = UIElementCommon::FindChildById(id, true)) != nullptr) return found;
  for (auto& entry : m_childViews) {
    if (UIElement* deeper = entry.value->FindChildById(id, true)) return deeper;
  }
  return nullptr;
}

// Child views are numbered after the base class's children, and an index past the end gives null.
// GetChildCount must add the same two parts, or a walk by index would miss some.
UIElement* View::GetChild(unsigned index) {
  const unsigned own = UIElementCommon::GetChildCount();
  if (index < own) return UIElementCommon::GetChild(index);
  index -= own;
  return index < static_cast<unsigned>(m_childViews.Count()) ? m_childViews[static_cast<int>(index)].value : nullptr;
}

// Counts the same elements that GetChildOfClass can return, so the two must change together.
unsigned View::GetChildCountOfClass(const ClassID& classId) {
  unsigned count = UIElementCommon::GetChildCountOfClass(classId);
  for (auto& entry : m_childViews) {
    if (entry.value->IsA(classId)) ++count;
  }
  return count;
}

unsigned View::GetChildCount() const {
  return UIElementCommon::GetChildCount() + static_cast<unsigned>(m_childViews.Count());
}

void View::CollectDescendants(ElementList& list) {
  UIElementCommon::CollectDescendants(list);
  for (auto& entry : m_childViews) {
    // Descendants go in before their view. Deleted in that order, a child still finds its parent
    // alive when its destructor reads the parent pointer.
    entry.value->CollectDescendants(list);
    list.PushBack(entry.value);
  }
  // The list now holds the only claim on these views. Left in the map, they would be deleted a
  // second time by this view's destructor.
  m_childViews.Clear();
}

// ---- models

void View::BindModel(DataView::IModel* model) {
  // The old model is left even if the same one is bound again, so the view rejoins and is told of
  // it anew.
  if (DataView::IModel* previous = GetModel()) previous->RemoveBinder(this);
  if (model == nullptr) {
    Plugin::BindModel(nullptr);
    OnModelCleared();
    return;
  }
  // Joining the model's requesters tells the view of its new model.
  model->AddBinder(this);
  Plugin::BindModel(model);
}

// Follows the identifiers down from the view's own model. If any step is missing, the provider is
// asked with the full list, not the remaining part. An empty list yields the view's model itself.
DataView::IModel* View::Resolve(const IdList& ids) {
  DataView::IModel* model = GetModel();
  for (int i = 0; model != nullptr && i < ids.Count(); ++i) model = model->FindChildById(ids[i]);
  return model != nullptr ? model : ResolveInProvider(ids);
}

// The same fallback as Resolve, for a text path.
DataView::IModel* View::Find(const char* path) {
  DataView::IModel* model = GetModel() != nullptr ? GetModel()->FindByPath(path) : nullptr;
  return model != nullptr ? model : FindInProvider(path);
}

void View::RegisterBindableProperties() {
  auto add = [this](const char* name, bool (View::*member)(DataView::IModel*)) {
    auto* requester = new DataView::DataRequesterFunctor<View>(this, member);
    // A requester that is refused is still owned here and must be deleted at once.
    if (!AddDataRequester(name, requester)) delete requester;
  };
  add("Visible", &View::OnVisibleData);
  add("Position", &View::OnPositionData);
  add("ExitAnimation", &View::OnExitAnimationData);
}

// A null model, or one that does not hold a bool, leaves the flag as it was. The position and exit
// animation handlers below keep the same rule for their own types.
bool View::OnVisibleData(DataView::IModel* model) {
  const bool* value = nullptr;
  if (model != nullptr && DataView::PeekAs<bool>(model, &value)) SetVisibleFlag(*value);
  return false;
}

bool View::OnPositionData(DataView::IModel* model) {
  const KIV::GVector2* value = nullptr;
  if (model != nullptr && DataView::PeekAs<KIV::GVector2>(model, &value)) SetPosition(value->x, value->y);
  return false;
}

bool View::OnExitAnimationData(DataView::IModel* model) {
  const KIV::TString<char>* value = nullptr;
  if (model != nullptr && DataView::PeekAs<KIV::TString<char>>(model, &value)) SetExitAnimation(value->c_str());
  return false;
}

// ---- named actions

const char* ViewActionName(ViewAction action) {
  // Indexed by ViewAction, so the order must follow the enumeration. A name out of place would
  // give a handler the identifier of another action.
  static const char* const kNames[kViewActionCount] = {
      "SetInputEnabledAction", "SetResetAllAction",       "SetVisibleAction",     "DisableFocusAction",
      "EnableFocusAction",     "SetFocusOnWidgetAction",  "PlayAction",           "StopAction",
      "GoToLabelAction",       "GoToFrameAction",         "DirectLoadTextureLib", "DirectLoadTexture",
      "DirectUnloadTexture",   "EnableCyclicFocusAction", "SetExitAnimationAction", "PressButtonAction",
      "SendBehaviourAction",   "EnableProfileInput"};
  // Values outside the enumeration give an empty name, and ViewActionId answers them with an empty
  // identifier.
  return action >= 0 && action < kViewActionCount ? kNames[action] : "";
}

const CObjectId& ViewActionId(ViewAction action) {
  // The identifiers are computed from the names once, on the first call, and then served from the
  // table.
  static const struct Ids {
    Ids() {
      for (int i = 0; i < kViewActionCount; ++i) ids[i] = CObjectId(ViewActionName(static_cast<ViewAction>(i)));
    }
    CObjectId ids[kViewActionCount];
  } s_ids;
  static const CObjectId s_none;
  return action >= 0 && action < kViewActionCount ? s_ids.ids[action] : s_none;
}

namespace {
[[maybe_unused]] const bool g_viewActionIdsBuilt = (ViewActionId(kSetInputEnabledAction), true);
}  // namespace

// Returns the first slot whose identifier is not less than the one sought, or the count if there
// is none. With slots 10, 20, 30, seeking 25 gives 2, where it would be inserted; callers must
// therefore still compare the identifier.
int View::ActionLowerBound(const CObjectId& id) const {
  int low = 0, high = m_actions.Count();
  const CObjectIdLess less;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (less(m_actions[middle].id, id)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

void View::Bind(ViewAction id, void (View::*handler)(const Parameters&)) {
  ActionSlot slot;
  slot.id = ViewActionId(id);
  // The handler captures the view's address, so a copy of it must not be called after the view is
  // gone.
  slot.entry.handler = [this, handler](const Parameters& p) { (this->*handler)(p); };
  const int index = ActionLowerBound(slot.id);
  // Binding an identifier again replaces its handler, and a new one is inserted at its sorted
  // place. FindAction's binary search relies on that order.
  if (index < m_actions.Count() && m_actions[index].id == slot.id) {
    m_actions[index] = slot;
  } else {
    m_actions.Insert(index, slot);
  }
}

void View::RegisterActions() {
  m_actions.Reserve(kActionCount);
  // The order of the action table; the map itself is sorted by identifier.
  Bind(kSetInputEnabledAction, &View::ActionSetInputEnabled);
  Bind(kSetVisibleAction, &View::ActionSetVisible);
  Bind(kDisableFocusAction, &View::ActionDisableFocus);
  Bind(kEnableFocusAction, &View::ActionEnableFocus);
  Bind(kSetFocusOnWidgetAction, &View::ActionSetFocusOnWidget);
  Bind(kPlayAction, &View::ActionPlay);
  Bind(kStopAction, &View::ActionStop);
  Bind(kGoToFrameAction, &View::ActionGoToFrame);
  Bind(kGoToLabelAction, &View::ActionGoToLabel);
  Bind(kDirectLoadTexture, &View::ActionDirectLoadTexture);
  Bind(kDirectLoadTextureLib, &View::ActionDirectLoadTextureLib);
  Bind(kDirectUnloadTexture, &View::ActionDirectUnloadTexture);
  Bind(kEnableCyclicFocusAction, &View::ActionEnableCyclicFocus);
  Bind(kSetExitAnimationAction, &View::ActionSetExitAnimation);
  Bind(kPressButtonAction, &View::ActionPressButton);
  Bind(kSendBehaviourAction, &View::ActionSendBehaviour);
  Bind(kSetResetAllAction, &View::ActionSetResetAll);
  Bind(kEnableProfileInput, &View::ActionEnableProfileInput);
}

// The reference points into the sorted array, so do not keep it across a later Bind, which may
// move the slots. A miss returns the shared empty entry.
const IActionProvider::ActionEntry& View::FindAction(const CObjectId& id) const {
  const int index = ActionLowerBound(id);
  if (index < m_actions.Count() && m_actions[index].id == id) return m_actions[index].entry;
  return ViewNoAction();
}

// False means that no handler is bound to the name. It says nothing about whether a handler that
// ran had any effect.
bool View::InvokeAction(const char* name, const Parameters& parameters) {
  const Action& action = GetAction(ViewIdOfName(name));
  if (!action) return false;
  action(parameters);
  return true;
}

// A null clip or label is ignored. The jump is queued with this view's movie file, so the clip
// does not move at once.
void View::PlayClipLabel(FastWidget* clip, const char* label) {
  if (clip == nullptr || label == nullptr) return;
  clip->QueueGoToLabel(label, nullptr, GetFlashFile(), 0);
}

}  // namespace Widgets
