// The configuration surface of a view: its descriptor keys, the 18 named view actions, its place among
// the player's layers and render sections, and the pad navigation between the views of a tree.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "flow/properties/SetPropertyFunctor.h"
#include "flow/worlds/I3dWorld.h"
#include "genericlib/meta/DescribeClass.h"
#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/textures/TextureLibrarySets.h"
#include "ui/textures/TextureManager.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/FastWidget.h"
#include "widgets/core/Widget.h"
#include "widgets/views/View.h"

namespace Widgets {

namespace {

// A view made before its movie has no navigation manager. The navigation setters below test for
// null, so what they are asked to set on such a view is dropped, except where a member also keeps
// it.
CZL_ZNavigationMng* ViewNavigationOf(const View* view) {
  CZL_ZFlashFile* file = view->GetFlashFile();
  return file != nullptr ? file->GetNavigationManager() : nullptr;
}

// A value that is not a text reads as "", which the path and name lookups below treat as nothing
// given. The pointer belongs to the variant, so it must not outlive value.
const char* ViewTextOf(const KIV::GVariant& value) {
  return value.GetType() == KIV::kVariantString ? value.GetString().c_str() : "";
}

// A number parameter may come as a number or as its text.
KIV::int32 ViewIntOf(const KIV::GVariant& value) {
  // strtol stops at the first character that is no digit: "12abc" gives 12, and a text without a
  // leading number gives 0, the same as a real zero.
  if (value.GetType() == KIV::kVariantString) return static_cast<KIV::int32>(std::strtol(ViewTextOf(value), nullptr, 10));
  return value.GetInt();
}

// A text is parsed by the variant's own conversion to bool, so actions sent from descriptors as
// text and actions sent from code as bool share one path.
bool ViewBoolOf(const KIV::GVariant& value) {
  if (value.GetType() != KIV::kVariantString) return value.GetBool();
  KIV::GVariant parsed;
  parsed.FromString(ViewTextOf(value), KIV::kVariantBool);
  return parsed.GetBool();
}

// An identifier parameter: a text is hashed.
CObjectId ViewIdOf(const KIV::GVariant& value) {
  // An identifier passes through unhashed. An empty text, or a value of another type, reaches
  // KeyOf as null rather than as the hash of "".
  if (value.GetType() == KIV::kVariantObjectId) return value.GetId();
  const char* text = ViewTextOf(value);
  return DataView::IModel::KeyOf(text[0] != '\0' ? text : nullptr);
}

// The widget's clip takes the pad focus (its navigation object).
void ViewFocusWidget(View* view, FastWidget* widget) {
  // Each link may be missing: the movie, the widget, its clip, or the clip's navigation side. The
  // focus then stays where it is, so callers may pass the result of a path lookup straight in.
  CZL_ZNavigationMng* navigation = ViewNavigationOf(view);
  CZL_ZPlacedObj* clip = widget != nullptr ? widget->GetPlacedObject() : nullptr;
  CZL_ZNavigationObj* navigable = clip != nullptr ? clip->AsNavigationObj() : nullptr;
  if (navigation != nullptr && navigable != nullptr) navigation->SetFocus(navigable);
}

}  // namespace

// ---- layers and render sections

int View::LayerTypeOf(const char* text) {
  // Names match exactly, case included. A null or unknown text falls out of the loop and gives
  // kStandard, so a misspelt layer type still yields a usable layer.
  static const struct {
    const char* name;
    int type;
  } kTypes[] = {{"always_on_background", kAlwaysOnBackground},
                {"standard", kStandard},
                {"always_on_top", kAlwaysOnTop},
                {"dialog", kDialog},
                {"system", kSystem}};
  for (const auto& entry : kTypes) {
    if (text != nullptr && std::strcmp(text, entry.name) == 0) return entry.type;
  }
  return kStandard;
}

// Only "bottom" (0) and "top" (19) are named here. The key's default text "default" matches
// neither and so gives 1, as would "Top" with its capital.
int View::LayerPositionOf(const char* text) {
  if (text != nullptr && std::strcmp(text, "bottom") == 0) return kLayerBottom;
  if (text != nullptr && std::strcmp(text, "top") == 0) return kLayerTop;
  return kLayerDefault;
}

// The player orders files by layer and sublayer in one call, so the current sublayer is handed
// back unchanged. Without a player or a movie the text is not remembered: SetPlayer has to come
// first for it to count.
void View::SetLayerType(const char* text) {
  CZL_ZFlashFile* file = GetFlashFile();
  if (text == nullptr || text[0] == '\0' || m_pPlayer == nullptr || file == nullptr) return;
  m_pPlayer->SetFileLayer(file, LayerTypeOf(text), file->GetSublayer());
}

// The counterpart of SetLayerType: here the layer is kept and the sublayer changes, so the two
// keys can be applied in either order.
void View::SetLayerPosition(const char* text) {
  if (text == nullptr || text[0] == '\0') return;
  CZL_ZFlashFile* file = GetFlashFile();
  if (m_pPlayer == nullptr || file == nullptr) return;
  m_pPlayer->SetFileLayer(file, file->GetLayer(), LayerPositionOf(text));
}

// Calls itself on the child views, so the number reaches the whole tree of views. Each file keeps
// its own layer and takes only the position; the number is passed on as given, without a range
// check here.
void View::ApplyLayerPosition(int position) {
  CZL_ZFlashFile* file = GetFlashFile();
  if (m_pPlayer != nullptr && file != nullptr) m_pPlayer->SetFileLayer(file, file->GetLayer(), position);
  for (auto& entry : m_childViews) entry.value->ApplyLayerPosition(position);
}

void View::SetRenderSection(const CObjectId& id) {
  if (CZL_ZFlashFile* file = GetFlashFile()) {
    if (m_pPlayer != nullptr) {
      // With a player the change goes through it; without one the id is set on the file directly.
      // Child views follow in both cases, even when this view has no movie itself.
      m_pPlayer->SetFileRenderer(file, id);
    } else {
      file->SetRendererId(id);
    }
  }
  for (auto& entry : m_childViews) entry.value->SetRenderSection(id);
}

void View::AssignTexture3D(const CObjectId& id) {
  // An id that names no render target, or a view without a player, leaves everything as it was,
  // the render section included.
  I3dWorld* world = m_pPlayer != nullptr ? m_pPlayer->FindRenderTarget(id) : nullptr;
  if (world == nullptr) return;
  SetRenderSection(RenderToTextureSectionId());
  // The movie's root draws into the target's texture from the origin; no screen pan moves it there.
  CZL_ZDisplayList* list = GetFlashFile() != nullptr ? GetFlashFile()->GetDisplayList() : nullptr;
  if (list == nullptr) return;
  // Only this view's own display list gets the target's texture. The child views had their render
  // section changed by the call above and nothing more.
  list->SetRenderTarget(0, world->GetRenderTexture());
  list->SetPanEnabled(false);
  list->SetRootOffset(0.0f, 0.0f);
  SetPosition(0.0f, 0.0f);
}

// ---- navigation and focus

bool View::IsNavigationEnabled() const {
  const CZL_ZNavigationMng* navigation = ViewNavigationOf(this);
  return navigation != nullptr && navigation->IsInputEnabled();
}

void View::SetNavigationEnabled(bool on) {
  // During a suspension the request is only stored, and the latest one wins. For example, a view
  // that was on is suspended and then told false: ResumeNavigation leaves it off.
  if (m_navigationSuspended) {
    m_navigationSaved = on;
    return;
  }
  if (CZL_ZNavigationMng* navigation = ViewNavigationOf(this)) navigation->SetInputEnabled(on);
}

// Reaches this view and one level of child views. Since it goes through SetNavigationEnabled, a
// suspended view among them only remembers the value.
void View::SetNavigationEnabledRecursive(bool on) {
  SetNavigationEnabled(on);
  for (auto& entry : m_childViews) entry.value->SetNavigationEnabled(on);
}

void View::SuspendNavigation() {
  // The test keeps a second suspend from saving the already disabled state: on, suspend, suspend
  // would otherwise store false, and the resume would leave the pad off. Suspensions are not
  // counted, so a single resume ends them.
  if (!m_navigationSuspended) {
    m_navigationSaved = IsNavigationEnabled();
    if (CZL_ZNavigationMng* navigation = ViewNavigationOf(this)) navigation->SetInputEnabled(false);
    m_navigationSuspended = true;
  }
  // The children are walked even when this view was suspended already, so a child view added since
  // then is caught by the next call.
  for (auto& entry : m_childViews) entry.value->SuspendNavigation();
}

void View::ResumeNavigation() {
  if (m_navigationSuspended) {
    // The flag must fall before SetNavigationEnabled runs; while it is set that method would store
    // the value again instead of giving it to the navigation manager.
    m_navigationSuspended = false;
    SetNavigationEnabled(m_navigationSaved);
  }
  for (auto& entry : m_childViews) entry.value->ResumeNavigation();
}

void View::DisableNestingNavigation() {
  View* root = this;
  while (root->m_pParentView != nullptr) root = root->m_pParentView;
  // Going through SetNavigationEnabled means that a suspended view records "off" and stays off
  // after its resume, unless it is enabled again in between.
  if (!root->m_navigationBar) root->SetNavigationEnabled(false);
  for (auto& entry : root->m_childViews) {
    if (!entry.value->m_navigationBar) entry.value->SetNavigationEnabled(false);
  }
}

// The order matters: when this view is the topmost one or its direct child, the first call turns
// it off too, and the second turns it on again.
void View::TakeNavigation() {
  DisableNestingNavigation();
  SetNavigationEnabled(true);
}

// The search starts at the parent, so a root does not register with itself, and it stops at the
// nearest view flagged as root, which need not be the topmost one. Without such a view the
// navigation is still taken but nothing is registered.
void View::RequestFocus() {
  TakeNavigation();
  View* root = m_pParentView;
  while (root != nullptr && !root->m_isRoot) root = root->m_pParentView;
  if (root != nullptr && root->m_registeredViews.Find(this) < 0) root->m_registeredViews.PushBack(this);
}

// Input and focus lock move together and in opposite senses: enabling opens the input and lifts
// the lock. Without a movie nothing changes, so the behaviours are not told either.
void View::SetFocusEnabled(bool on) {
  CZL_ZNavigationMng* navigation = ViewNavigationOf(this);
  if (navigation == nullptr) return;
  navigation->SetInputEnabled(on);
  navigation->SetFocusLock(!on);
  bool value = on;
  // The behaviours receive the address of a local bool, valid only during the call; a behaviour
  // that needs the value later must copy it.
  for (int i = 0; i < m_behaviours.Count(); ++i) m_behaviours[i]->OnPropertyChanged(FocusActivationId(), &value);
}

// A view without a movie answers true here, while IsNavigationEnabled answers false for it, so the
// two are not interchangeable.
bool View::GetFocusEnabled() {
  const CZL_ZNavigationMng* navigation = ViewNavigationOf(this);
  return navigation == nullptr || navigation->IsInputEnabled();
}

void View::SetCircular(bool on) {
  if (CZL_ZNavigationMng* navigation = ViewNavigationOf(this)) navigation->SetWrapAround(on);
}

bool View::GetCircularFlag() {
  const CZL_ZNavigationMng* navigation = ViewNavigationOf(this);
  return navigation != nullptr && navigation->IsWrapAround();
}

void View::SetNavMngCanResetFocus(bool on) {
  if (CZL_ZNavigationMng* navigation = ViewNavigationOf(this)) navigation->SetAutoDefaultFocus(on);
}

void View::SetDisableAutomaticNavigation(bool on) {
  if (CZL_ZNavigationMng* navigation = ViewNavigationOf(this)) navigation->SetDirectionsOff(on);
}

void View::SetLogicalFocusWhenInactive(bool on) {
  if (CZL_ZNavigationMng* navigation = ViewNavigationOf(this)) navigation->SetFocusLockOverride(on);
}

// ---- the movie's flags

void View::SetVisibleFlag(bool on) {
  // The display list is looked up anew on each call and may be absent even with a file. The flag
  // lives in the list, not in the view, so setting it without one has no later effect.
  CZL_ZDisplayList* list = GetFlashFile() != nullptr ? GetFlashFile()->GetDisplayList() : nullptr;
  if (list != nullptr) list->SetVisible(on);
}

bool View::GetVisibleFlag() {
  const CZL_ZDisplayList* list = GetFlashFile() != nullptr ? GetFlashFile()->GetDisplayList() : nullptr;
  return list != nullptr && list->IsVisible();
}

void View::SetBackgroundVisible(bool on) {
  CZL_ZDisplayList* list = GetFlashFile() != nullptr ? GetFlashFile()->GetDisplayList() : nullptr;
  if (list != nullptr) list->SetBackgroundFill(on);
}

void View::SetRecursiveIs3D(bool on) {
  m_is3D = on;
  for (const auto& entry : GetChildWidgets()) {
    // The static_cast checks nothing, so the class test has to come first; elements that are not
    // Widgets are passed over. Child views are not part of this walk.
    if (entry.value->IsA(WidgetClassId())) static_cast<Widget*>(entry.value)->SetRecursiveIs3D(on);
  }
}

// ---- textures

void View::SetTextureLibrary(const char* name) {
  if (name == nullptr || name[0] == '\0') return;
  // Library names are compared without regard to case, so "Hud" and "HUD" count as one library and
  // load once.
  for (const KIV::TString<char>& loaded : m_textureLibraries) {
    if (loaded.EqualsNoCase(name)) return;
  }
  if (CZL_ZFlashFile* file = GetFlashFile()) file->LoadSpriteLibrary(name);
  // The name is filed with or without a movie, so GetTextureLibraries tells what was asked for,
  // not what was loaded.
  m_textureLibraries.PushBack(KIV::TString<char>(name));
}

void View::SetTextureLibrarySet(const char* name) {
  if (name == nullptr || name[0] == '\0') return;
  const CObjectId id(name);
  // Sets are kept by identifier, not by text. The keys "TextureLibrarySet" and "TextureSet" both
  // end here, so the same set given under both is handled once.
  if (m_textureSets.Find(id) >= 0) return;
  m_textureSets.PushBack(id);
  CZL_ZFlashFile* file = GetFlashFile();
  UI::TextureManager* textures = file != nullptr ? file->GetTextureManager() : nullptr;
  if (textures != nullptr) TextureLibrarySets::GetInstance()->LoadLibrariesForTexture(textures, id);
}

void View::SetTexture(const char* name) {
  if (name == nullptr || name[0] == '\0') return;
  // Unlike the libraries, texture names are compared as written, so "Icon" and "icon" are two
  // entries.
  for (const KIV::TString<char>& loaded : m_textures) {
    if (loaded == name) return;
  }
  if (CZL_ZFlashFile* file = GetFlashFile()) file->LoadTexture(name, false);
  m_textures.PushBack(KIV::TString<char>(name));
}

// ---- the other keys

void View::SetExpectedTransitions(const List<32>& names) {
  // Names are added to those already there, with no check for repeats, so setting the key twice
  // extends the list instead of replacing it.
  for (const auto& name : names) m_expectedTransitions.PushBack(CObjectId(name.c_str()));
}

void View::SetNavigationInputBind(const CObjectId& id) {
  // The id is kept even without a player, so GetNavigationInputBind still answers it although
  // nothing was applied.
  m_navigationInputBind = id;
  if (m_pPlayer != nullptr) m_pPlayer->ApplyNavigationInputConfiguration(ViewNavigationOf(this), id);
}

void View::Set3DPosition(const KIV::GVector3& position) {
  m_position3D = position;
  m_pDebugger->SetPosition(position);
}

void View::Set3DXAxis(const KIV::GVector3& axis) {
  m_xAxis3D = axis;
  m_pDebugger->SetXAxis(axis);
}

void View::Set3DYAxis(const KIV::GVector3& axis) {
  m_yAxis3D = axis;
  m_pDebugger->SetYAxis(axis);
}

void View::SetViewPosition(const KIV::GVector2& position) { SetTransformPosition(position.x, position.y); }

void View::SetViewScale(const KIV::GVector2& scale) { SetScale(scale.x, scale.y); }

void View::SetDataView(const List<64>& items) {
  // One item names both the view and the element: {"A"} gives A and A, {"A", "B"} gives A and B.
  // No item, or more than two, leaves both ids as they were.
  if (items.Count() < 1 || items.Count() > 2) return;
  m_dataViewId = DataView::IModel::KeyOf(items[0].c_str());
  m_dataElementId = items.Count() == 2 ? DataView::IModel::KeyOf(items[1].c_str()) : m_dataViewId;
}

KIV::uint8 View::PaletteByteOf(float component) {
  // Written as a negated comparison so that NaN, which compares false with everything, gives 0
  // along with zero and negative values.
  if (!(component > 0.0f)) return 0;
  // The factor just above 255 keeps a component of n/255 that was rounded slightly down from being
  // cut to n-1. For example 0.2 gives 51.002 and so 51, 0.5 gives 127 and 1.0 gives 255.
  const float scaled = std::trunc(component * 255.01f);
  // The limit is applied before the cast, because converting a float beyond the byte's range is
  // undefined: 1.5 scales to 382 and becomes 255.
  return scaled >= 255.0f ? 255 : static_cast<KIV::uint8>(scaled);
}

void View::ChangeColorOfPalette(const List<32>& items) {
  // Expects an index and a text of three numbers parted by white space. {"0", "1 0.5 0"} gives the
  // bytes 255, 127 and 0 and sets entry 0 to 0xFF7F00.
  if (items.Count() != 2) return;
  char* end = nullptr;
  const long index = std::strtol(items[0].c_str(), &end, 10);
  // strtol returns 0 both for "0" and for a text without a number; only the end pointer tells them
  // apart, and without this test a bad text would recolour entry 0.
  if (end == items[0].c_str()) return;
  float components[3] = {0.0f, 0.0f, 0.0f};
  const char* cursor = items[1].c_str();
  for (float& component : components) {
    char* next = nullptr;
    component = std::strtof(cursor, &next);
    // Fewer than three numbers ends the call before anything is written, so an entry is not left
    // half changed. A comma also stops the parse, as strtof skips only white space.
    if (next == cursor) return;
    cursor = next;
  }
  // An index outside the movie's palette is ignored (the movie view checks it).
  if (index < 0 || index >= kPaletteSize) return;
  const KIV::uint32 rgb = (static_cast<KIV::uint32>(PaletteByteOf(components[0])) << 16) |
                          (static_cast<KIV::uint32>(PaletteByteOf(components[1])) << 8) |
                          static_cast<KIV::uint32>(PaletteByteOf(components[2]));
  SetPaletteColour(static_cast<int>(index), rgb);
}

void View::SetExitAnimation(const char* label) { SetExitLabel(label); }

void View::SetEnterAnimation(const char* label) { SetEnterLabel(label); }

// ---- element paths

FastWidget* View::FindWidgetByPath(const char* path) {
  // Each segment is searched through the whole tree from this view, not from the element found
  // before it. The earlier segments must exist, but the last one alone decides which widget is
  // returned.
  if (path == nullptr || path[0] == '\0') return nullptr;
  const char* segment = path;
  for (;;) {
    const char* slash = std::strchr(segment, '/');
    const KIV::TString<char> name = slash != nullptr ? KIV::TString<char>(segment, static_cast<int>(slash - segment))
                                                     : KIV::TString<char>(segment);
    // An empty segment ends the search without a result, so "/a", "a//b" and "a/" all give null.
    if (name.IsEmpty()) return nullptr;
    UIElement* widget = FindChildOfClass(name.c_str(), FastWidgetClassId(), true);
    if (slash == nullptr) return widget != nullptr ? static_cast<FastWidget*>(widget) : nullptr;
    // A segment on the way may name a widget or a plug-in; the last one must be a FastWidget,
    // since the result is cast to it.
    if (widget == nullptr && FindChildOfClass(name.c_str(), PluginClassId(), true) == nullptr) return nullptr;
    segment = slash + 1;
  }
}

// ---- the named view actions

void View::ActionSetInputEnabled(const Parameters& p) {
  // Only a bool is a request.
  if (p.Count() < 1 || p[0].GetType() != KIV::kVariantBool) return;
  // The request is only noted here and m_inputEnabled stays as it is. A second request before the
  // first is taken up replaces it.
  m_inputEnableRequested = p[0].GetBool();
  m_inputEnablePending = true;
}

void View::ActionSetVisible(const Parameters& p) {
  if (p.Count() >= 1) SetVisibleFlag(ViewBoolOf(p[0]));
}

void View::ActionDisableFocus(const Parameters& /*p*/) { SetFocusEnabled(false); }

// The focus is enabled before the widget is looked up, so the lock is already off when the focus
// moves, and a path that finds nothing still leaves the focus enabled.
void View::ActionEnableFocus(const Parameters& p) {
  SetFocusEnabled(true);
  if (p.Count() >= 1) ViewFocusWidget(this, FindWidgetByPath(ViewTextOf(p[0])));
}

void View::ActionSetFocusOnWidget(const Parameters& p) {
  if (p.Count() >= 1) ViewFocusWidget(this, FindWidgetByPath(ViewTextOf(p[0])));
}

void View::ActionPlay(const Parameters& p) {
  CZL_ZFlashFile* file = GetFlashFile();
  if (file == nullptr) return;
  SpritePlayback* clip = nullptr;
  if (p.Count() >= 1) {
    FastWidget* widget = FindWidgetByPath(ViewTextOf(p[0]));
    // A path that finds no clip ends the action. Going on would leave clip null, the form used
    // when no path is given at all, and the request would go to something the sender did not name.
    if (widget == nullptr || (clip = widget->GetClip()) == nullptr) return;
  }
  if (CZL_ZAction* action = NewPlayAction(file, clip)) file->QueueAction(action);
}

void View::ActionStop(const Parameters& p) {
  CZL_ZFlashFile* file = GetFlashFile();
  if (file == nullptr) return;
  SpritePlayback* clip = nullptr;
  if (p.Count() >= 1) {
    FastWidget* widget = FindWidgetByPath(ViewTextOf(p[0]));
    // As in ActionPlay, a path without a clip must not fall back to the form without one.
    if (widget == nullptr || (clip = widget->GetClip()) == nullptr) return;
  }
  if (CZL_ZAction* action = NewStopAction(file, clip)) file->QueueAction(action);
}

void View::ActionGoToFrame(const Parameters& p) {
  // One or two parameters: the first is the frame for this view's movie. Three or more: widget
  // path, frame and a flag, which is why the frame is read from index 1 in that case.
  if (p.Count() < 1) return;
  // A frame number is 16 bits: a larger or negative one names no frame and is not cut down to one.
  const KIV::int32 frame = ViewIntOf(p[p.Count() < 3 ? 0 : 1]);
  // Tested before the casts to 16 bits, which would turn 70000 into frame 4464.
  if (frame < 0 || frame > 0xFFFF) return;
  if (p.Count() < 3) {
    QueueGoToFrame(static_cast<KIV::uint16>(frame));
    return;
  }
  FastWidget* widget = FindWidgetByPath(ViewTextOf(p[0]));
  if (widget != nullptr) widget->QueueGoToFrame(static_cast<KIV::uint16>(frame), nullptr, GetFlashFile(), ViewBoolOf(p[2]));
}

void View::ActionGoToLabel(const Parameters& p) {
  if (p.Count() < 1) return;
  if (p.Count() == 1) {
    QueueGoToLabel(ViewTextOf(p[0]), 0);
    return;
  }
  // With two or more parameters the first is the widget path and the second the label; with one,
  // the label is meant for the view's own movie.
  FastWidget* widget = FindWidgetByPath(ViewTextOf(p[0]));
  if (widget != nullptr) widget->QueueGoToLabel(ViewTextOf(p[1]), nullptr, nullptr, 0);
}

void View::ActionDirectLoadTexture(const Parameters& p) {
  CZL_ZFlashFile* file = GetFlashFile();
  if (p.Count() < 1 || file == nullptr) return;
  // A missing second parameter counts as false. The name is not filed in m_textures, so sending
  // the action again asks the file again, unlike SetTexture.
  file->LoadTexture(ViewTextOf(p[0]), p.Count() >= 2 && ViewBoolOf(p[1]));
}

void View::ActionDirectLoadTextureLib(const Parameters& p) {
  CZL_ZFlashFile* file = GetFlashFile();
  if (p.Count() >= 1 && file != nullptr) file->LoadSpriteLibrary(ViewTextOf(p[0]));
}

void View::ActionDirectUnloadTexture(const Parameters& p) {
  CZL_ZFlashFile* file = GetFlashFile();
  UI::TextureManager* textures = file != nullptr ? file->GetTextureManager() : nullptr;
  if (p.Count() >= 1 && textures != nullptr && ViewTextOf(p[0])[0] != '\0') textures->ReleaseTexture(CObjectId(ViewTextOf(p[0])));
}

void View::ActionEnableCyclicFocus(const Parameters& p) {
  if (p.Count() >= 1) SetCircular(ViewBoolOf(p[0]));
}

void View::ActionSetExitAnimation(const Parameters& p) {
  // An empty label is ignored here, so this action cannot clear the exit label; SetExitAnimation
  // itself passes on what it gets.
  if (p.Count() >= 1 && ViewTextOf(p[0])[0] != '\0') SetExitAnimation(ViewTextOf(p[0]));
}

void View::ActionPressButton(const Parameters& p) {
  if (p.Count() < 1) return;
  FastWidget* widget = FindWidgetByPath(ViewTextOf(p[0]));
  CZL_ZPlacedObj* clip = widget != nullptr ? widget->GetPlacedObject() : nullptr;
  CZL_ZNavigationObj* navigable = clip != nullptr ? clip->AsNavigationObj() : nullptr;
  if (navigable != nullptr) navigable->ChangeState(IZL_ZNavigable::kDown);
}

void View::ActionSendBehaviour(const Parameters& p) {
  if (p.Count() < 1) return;
  if (p.Count() == 1) {
    // A lone parameter is the notification, sent to the behaviours of the whole view with an empty
    // value.
    NotifyElements(ViewIdOf(p[0]), KIV::GVariant());
    return;
  }
  // With two parameters the first is a plain widget name, not a path: a "/" in it is not split.
  // Only that widget is addressed, with this view's id passed along.
  UIElement* widget = FindChildOfClass(ViewTextOf(p[0]), FastWidgetClassId(), true);
  if (widget != nullptr) PostActionTo(widget, ViewIdOf(p[1]), KIV::GVariant(), m_viewId);
}

void View::ActionSetResetAll(const Parameters& /*p*/) {
  CZL_ZFlashFile* file = GetFlashFile();
  if (file == nullptr) return;
  file->Restart();
  file->ReleasePendingActions();
}

void View::ActionEnableProfileInput(const Parameters& p) {
  if (p.Count() < 2) return;
  // Only the navigation's pad slots.
  const KIV::int32 pad = ViewIntOf(p[0]);
  // The range is tested while the number is still signed; as an unsigned number -1 would become
  // 4294967295.
  if (pad < 0 || pad >= kPadSlots) return;
  SetPadEnabled(static_cast<KIV::uint32>(pad), ViewBoolOf(p[1]));
}

// ---- descriptor keys

void View::RegisterProperties(CPropertiesRegister& r) {
  using V2 = KIV::GVector2;
  using V3 = KIV::GVector3;
  const char* const none = CPropertiesRegister::kNullValue;
  r.RegisterProperty<View, List<32>>("ChangeColorOfPalette", &View::ChangeColorOfPalette, none);
  r.RegisterProperty<View, CObjectId>("Assign3DTexture", &View::AssignTexture3D, none);
  r.RegisterProperty<View, bool>("UseFastRendering", &View::SetUseFastRendering, none);
  r.RegisterProperty<View, bool>("EnableFocusOnThisView", &View::SetFocusEnabled, none);
  r.RegisterProperty<View, bool>("EnableNavigationRecursive", &View::SetNavigationEnabledRecursive, none);
  r.RegisterProperty<View, bool>("EnableSetOfLogicalFocusWhenInactive", &View::SetLogicalFocusWhenInactive, none);
  r.RegisterProperty<View, bool>("EnableNewHierarchicalChildRegistration", &View::SetNewHierarchicalRegistration, none);
  r.RegisterProperty<View, bool>("EnableStrictHierarchicalChildRegistration", &View::SetStrictHierarchicalRegistration, none);
  r.RegisterProperty<View, bool>("EnableAutomaticEnter", &View::SetAutomaticEnterFlag, none);
  r.RegisterProperty<View, bool>("IsModalView", &View::SetModal, none);
  // Several setters taking Text also have a const char* form; the value type given to
  // RegisterProperty selects which overload is meant.
  r.RegisterProperty<View, Text>("FlashFile", &View::SetFlashFileName, none);
  // This key and the next are the two with a default text; the defaults resolve to kStandard and
  // kLayerDefault.
  r.RegisterProperty<View, Text>("LayerType", &View::SetLayerType, "standard");
  r.RegisterProperty<View, Text>("LayerPosition", &View::SetLayerPosition, "default");
  r.RegisterProperty<View, bool>("BackgroundVisible", &View::SetBackgroundVisible, none);
  // Differs from "EnableFocusOnThisView": this key switches only the input and is held back during
  // a suspension, while the other also moves the focus lock and informs the behaviours.
  r.RegisterProperty<View, bool>("NavigationEnabled", &View::SetNavigationEnabled, none);
  r.RegisterProperty<View, bool>("Visible", &View::SetVisibleFlag, none);
  r.RegisterProperty<View, bool>("DisableAutomaticNavigation", &View::SetDisableAutomaticNavigation, none);
  r.RegisterProperty<View, Text>("TextureLibrary", &View::SetTextureLibrary, none);
  r.RegisterProperty<View, Text>("TextureLibrarySet", &View::SetTextureLibrarySet, none);
  r.RegisterProperty<View, Text>("Texture", &View::SetTexture, none);
  r.RegisterProperty<View, Text>("TextureSet", &View::SetTextureLibrarySet, none);
  r.RegisterProperty<View, List<32>>("ExpectedTransitions", &View::SetExpectedTransitions, none);
  r.RegisterProperty<View, CObjectId>("NavigationInputBind", &View::SetNavigationInputBind, none);
  r.RegisterProperty<View, bool>("NavMngCanResetFocus", &View::SetNavMngCanResetFocus, none);
  r.RegisterProperty<View, bool>("Is3D", &View::SetIs3D, none);
  r.RegisterProperty<View, bool>("RecursiveIs3D", &View::SetRecursiveIs3D, none);
  r.RegisterProperty<View, V3>("3DPosition", &View::Set3DPosition, none);
  r.RegisterProperty<View, V3>("3DXAxis", &View::Set3DXAxis, none);
  r.RegisterProperty<View, V3>("3DYAxis", &View::Set3DYAxis, none);
  r.RegisterProperty<View, CObjectId>("3DWorldWrapper", &View::SetWorldWrapper, none);
  // The four keys from here are second spellings of the four above and share their setters, so if
  // both are given the one applied last holds.
  r.RegisterProperty<View, V3>("Position3D", &View::Set3DPosition, none);
  r.RegisterProperty<View, V3>("XAxis3D", &View::Set3DXAxis, none);
  r.RegisterProperty<View, V3>("YAxis3D", &View::Set3DYAxis, none);
  r.RegisterProperty<View, CObjectId>("WorldWrapper3D", &View::SetWorldWrapper, none);
  // The flat position of the movie's transform, two numbers, independent of the 3D position keys
  // above.
  r.RegisterProperty<View, V2>("Position", &View::SetViewPosition, none);
  r.RegisterProperty<View, V2>("Scale", &View::SetViewScale, none);
  r.RegisterProperty<View, List<64>>("DataView", &View::SetDataView, none);
  r.RegisterProperty<View, bool>("SkinningEnabled", &View::SetSkinningEnabled, none);
  r.RegisterProperty<View, List<32>>("EventNotification", &View::AddEventNotification, none);
  r.RegisterProperty<View, Text>("ExitAnimation", &View::SetExitAnimation, none);
  r.RegisterProperty<View, Text>("EnterAnimation", &View::SetEnterAnimation, none);
  r.RegisterProperty<View, bool>("Circular", &View::SetCircular, none);
  r.RegisterProperty<View, int>("EnablePad", &View::EnablePadNumber, none);
  r.RegisterProperty<View, int>("DisablePad", &View::DisablePadNumber, none);
}

// ---- the debugger's record

KIV::Metadata::Class* ViewDebugger::GetMetadata() {
  using D = ViewDebugger;
  // The 3 equals the number of fields added below; each is described by its offset and size in the
  // struct, so a new field needs its own entry.
  return DescribeClass<D, 3>({"ViewDebugger"}, [](ClassProperties& p) {
    p.Add<GVector3>("Pos", offsetof(D, Pos), sizeof(KIV::GVector3));
    p.Add<GVector3>("XAxis", offsetof(D, XAxis), sizeof(KIV::GVector3));
    p.Add<GVector3>("YAxis", offsetof(D, YAxis), sizeof(KIV::GVector3));
  });
}

// Filled during static initialisation, whose order between source files is not fixed. Another
// static initialiser should call GetMetadata() instead of reading this pointer, which may still be
// null then.
KIV::Metadata::Class* const g_pViewDebuggerMetadata = ViewDebugger::GetMetadata();

}  // namespace Widgets
