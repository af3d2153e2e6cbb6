/*
 * Implements a widget that stores what it is told to set on its clip and copies it over whenever a
 * clip is bound. Setters write a member, mark matrix, colour and skin choice in the flags byte,
 * and touch the clip only if there is one; ApplyToPlacedObj later replays the marked settings.
 * Matrix and colour are handed over by address, so a bound clip points into the widget, and
 * unbinding and destruction must take those pointers back. Timeline jumps are not run directly but
 * queued on the movie as wrapped actions. Changes of state, enabling and visibility are reported
 * through notifications to behaviours and named events to listeners.
 */
#include "widgets/core/FastWidget.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "genericlib/StringTokenizer.h"
#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "movieplayer/parser/ZL_ZBinParser.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/skins/ISkinManager.h"
#include "widgets/core/ZL_ZActionWrapper.h"
#include "widgets/dataview/UIGenericInterfaceProperty.h"
#include "widgets/plugins/Plugin.h"

namespace Widgets {

namespace {

// Null and empty names share the key of null, which stands for "no id": SetDynamicCharacter and
// the two binding methods compare against IdOf(nullptr).
CObjectId IdOf(const char* name) { return DataView::IModel::KeyOf(name != nullptr && name[0] != '\0' ? name : nullptr); }

KIV::int16 Clamp255(long value) { return static_cast<KIV::int16>(value < 0 ? 0 : value > 255 ? 255 : value); }

// A float truncated towards zero, NaN and out-of-range values included, without undefined behaviour.
long TruncateColor(float value) {
  // NaN is the one value that differs from itself. It has to be caught here because both range
  // tests below are false for it and it would reach the cast.
  if (!(value == value)) return 0;
  if (value > 1.0e6f) return 1000000;
  if (value < -1.0e6f) return -1000000;
  return static_cast<long>(value);
}

}  // namespace

// Like the four accessors after it, this builds its id on the first call and returns the same
// object from then on, so callers may keep the reference.
const CObjectId& StateChangedId() {
  static const CObjectId s_id("STATE_CHANGED");
  return s_id;
}
const CObjectId& EnabledNotificationId() {
  static const CObjectId s_id("WIDGET_ENABLED");
  return s_id;
}
const CObjectId& WidgetInitId() {
  static const CObjectId s_id("INIT");
  return s_id;
}
const CObjectId& DataContextChangedId() {
  static const CObjectId s_id("DataContextChanged");
  return s_id;
}
const CObjectId& BoundsChangedId() {
  static const CObjectId s_id("PlacedObjBoundsChanged");
  return s_id;
}

// The two bases may get different names: a null name becomes "NoName" for the element but an empty
// name for the movie interface.
FastWidget::FastWidget(const char* name, View* ownerView)
    : UIElementCommon(name != nullptr ? name : "NoName", ownerView), CZL_ZMovieInterface(name != nullptr ? name : ""),
      m_states("STATE_") {}

FastWidget::~FastWidget() {
  for (DataView::IModelBinder* property : m_ownedProperties) delete property;
  m_ownedProperties.Free();
  if (m_pPlacedObj != nullptr) {
    // The clip holds the address of a member that is about to go. A matrix that someone else
    // installed is left in place.
    if (m_pPlacedObj->GetExtraMatrix() == &m_extraMatrix) m_pPlacedObj->SetExtraMatrix(nullptr);
    m_pPlacedObj->SetExternalColorTransform(nullptr);
    if (m_pSkin != nullptr && m_pPlacedObj->GetSkin() == m_pSkin) m_pPlacedObj->SetSkin(nullptr);
  }
  // Only a skin taken through SetOwnedSkin is deleted, and after the clip has let go of it. The
  // pointer is then cleared so that the base destructors do not see a deleted skin.
  if ((m_uWidgetFlags & kOwnsSkin) != 0) delete m_pSkin;
  m_pSkin = nullptr;
}

const ClassID& FastWidget::StaticClassId() { return FastWidgetClassId(); }

bool FastWidget::AddChild(UIElement* element) {
  if (!UIElementCommon::AddChild(element)) return false;
  // The class check is what makes the static_cast valid; children of other classes stay plain
  // elements and get no part in the clip search.
  if (element->IsA(FastWidgetClassId())) AddSubInterface(static_cast<FastWidget*>(element));
  return true;
}

void FastWidget::SetPlacedObject(CZL_ZPlacedObj* object) {
  if (object == nullptr) {
    UnlinkPlacedObj();
    return;
  }
  // The flag true is passed where the clip's name is not to matter; LinkPlacedObj, which answers
  // offers by name, passes false.
  if (AttachPlacedObj(object, true)) ApplyToPlacedObj();
}

// Null without a clip, and also when the clip is in no display list, so callers must test the
// result.
CZL_ZFlashFile* FastWidget::GetMovie() const {
  CZL_ZDisplayList* list = m_pPlacedObj != nullptr ? m_pPlacedObj->GetDisplayList() : nullptr;
  return list != nullptr ? list->GetFlashFile() : nullptr;
}

SpritePlayback* FastWidget::GetClip() const { return m_pPlacedObj != nullptr ? m_pPlacedObj->GetPlayback() : nullptr; }

// ---- the movie's side

bool FastWidget::LinkPlacedObj(CZL_ZPlacedObj* object) {
  if ((m_uWidgetFlags & kDynamic) != 0) return false;
  if (!AttachPlacedObj(object, false)) return false;
  ApplyToPlacedObj();
  return true;
}

bool FastWidget::AttachDynamically(CZL_ZPlacedObj* object) {
  if (!AttachPlacedObj(object, true)) return false;
  // Set only once the attach has succeeded, so a failed attempt leaves the widget open to offers
  // by name. LinkPlacedObj reads this flag.
  SetWidgetFlag(kDynamic, true);
  ApplyToPlacedObj();
  return true;
}

void FastWidget::UnlinkPlacedObj() {
  // The clip is cleared of the widget's pointers before the base class unlinks it; the base call
  // is made even when no clip is bound.
  if (CZL_ZPlacedObj* object = m_pPlacedObj) {
    if (object->GetExtraMatrix() == &m_extraMatrix) object->SetExtraMatrix(nullptr);
    object->SetExternalColorTransform(nullptr);
    // A clip the widget lets go of calls it no more.
    object->SetBehaviourMatrix(nullptr);
    object->Set3DMatrix(nullptr);
    // The cast yields the address of that base subobject, which may differ from this, so that like
    // is compared with like. A clip registered to another interface keeps it.
    if (object->GetCallbackInterface() == static_cast<IZL_ZInterfaceA*>(this)) object->SetRegisterInterface(nullptr, nullptr, nullptr);
  }
  CZL_ZMovieInterface::UnlinkPlacedObj();
}

void FastWidget::OfferPlacedChildren() {
  // Named children placed before this widget took their parent find their widgets now.
  for (CZL_ZPlacedObj* child = m_pPlacedObj != nullptr ? m_pPlacedObj->GetFirstChild() : nullptr; child != nullptr;
       child = child->GetNextSibling()) {
    // Children that already have an interface keep it, so offering again does not take a clip from
    // its widget.
    if (child->GetName() != nullptr && child->GetName()[0] != '\0' && child->GetRegisterInterface() == nullptr) {
      OfferChild(child);
    }
  }
}

void FastWidget::ApplyToPlacedObj() {
  if (m_pPlacedObj == nullptr) return;
  OfferPlacedChildren();
  // Only marked settings are copied. A widget whose matrix or colour was never set leaves the
  // clip's own in place.
  if ((m_uWidgetFlags & kMatrixSet) != 0) m_pPlacedObj->SetExtraMatrix(&m_extraMatrix);
  if ((m_uWidgetFlags & kColorSet) != 0) m_pPlacedObj->SetExternalColorTransform(&m_color);
  // Three cases: skinning switched on gives the stored skin, switched off gives none, and never
  // chosen gives the stored skin only if there is one, so that the clip's present skin is not
  // wiped.
  if ((m_uWidgetFlags & kSkinningChosen) != 0) {
    m_pPlacedObj->SetSkin((m_uWidgetFlags & kSkinningEnabled) != 0 ? m_pSkin : nullptr);
  } else if (m_pSkin != nullptr) {
    m_pPlacedObj->SetSkin(m_pSkin);
  }
  if (m_iLayer != 0 && m_pPlacedObj->GetLayer() != m_iLayer) m_pPlacedObj->SetLayer(m_iLayer);
  // The empty previous state keeps transition labels out: a newly bound clip goes straight to the
  // label of its state.
  if ((m_uWidgetFlags & kApplyFrameStateOnBind) != 0 && !m_frameState.IsEmpty()) ApplyFrameState(KIV::TString<char>());
  if (m_navFlagSet) SetNavFlag(m_uNavFlag);
}

void FastWidget::SetNavFlag(KIV::uint8 flag) {
  m_uNavFlag = flag;
  // Remembers that a value was given, since the default of 1 could not be told from a 1 set on
  // purpose. ApplyToPlacedObj copies the flag to a new clip only when this is set.
  m_navFlagSet = true;
  if (m_pPlacedObj == nullptr) return;
  if (CZL_ZNavigationObj* navigation = m_pPlacedObj->AsNavigationObj()) navigation->SetNavFlag(flag);
}

bool FastWidget::TakeChild(CZL_ZPlacedObj* object) {
  if (object == nullptr || object->GetName() == nullptr) return false;
  // The prefix is compared in upper case, so a clip named "State_Over" passes as "STATE_OVER".
  KIV::TString<char> upper(object->GetName());
  upper.ToUpperCase();
  if (std::strncmp(upper.c_str(), "STATE_", 6) != 0) return false;
  for (const auto& entry : GetChildWidgets()) {
    if (entry.value == nullptr || !entry.value->IsA(FastWidgetClassId())) continue;
    FastWidget* child = static_cast<FastWidget*>(entry.value);
    // A child that has a clip, or refuses this one because it is dynamic, is passed over and the
    // search goes on with the next.
    if (child->GetPlacedObject() != nullptr || !child->LinkPlacedObj(object)) continue;
    OnStateClipPlaced(object->GetName(), child);
    return true;
  }
  return false;
}

void FastWidget::OnPlacedObjInit() {
  for (const auto& entry : GetChildPlugins()) {
    if (entry.value != nullptr && entry.value->IsA(PluginClassId())) static_cast<Plugin*>(entry.value)->Refresh();
  }
  RaiseEvent("EVENT_INIT");
  // With the prefix "Menu" the label is "FRM_MenuEnter", with an empty prefix "FRM_Enter". The
  // jump is queued only if the clip has that label.
  KIV::TString<char> enter("FRM_");
  enter.Append(m_frameStatePrefix);
  enter.Append("Enter");
  if (HasFrameLabel(enter.c_str())) QueueGoToLabel(enter.c_str(), nullptr, nullptr, 0);
  RaiseNotification(WidgetInitId());
}

void FastWidget::OnAction(const KIV::CObjectId& action) {
  if (action == BoundsChangedId()) {
    RaiseNotification(BoundsChangedId());
  } else if (action == CZL_ZPlacedObj::kEnabledEvent) {
    // The clip's event alone is not enough: the widget must count as enabled too before anyone is
    // told.
    if (IsEnabled()) NotifyEnabled();
  }
}

void FastWidget::GetParentNames(ParentNames& names) {
  for (UIElement* parent = GetUIParent(); parent != nullptr; parent = parent->GetUIParent()) {
    // A plugin (a switch around its root button, a bar) has no clip of its own in the movie.
    if (parent->IsA(Plugin::StaticClassId())) continue;
    names.push_back(parent->GetName());
  }
  // A part a composite widget made for itself (a box's pieces) is found inside that widget's clip.
  if (names.empty() && GetRoot() != nullptr) names.push_back(GetRoot()->GetName());
}

ISkinManager* FastWidget::SetSkin(ISkinManager* skin) {
  // An owned skin is deleted when a different one replaces it, after the clip has dropped it.
  // Passing the same pointer again changes neither the skin nor its ownership.
  if ((m_uWidgetFlags & kOwnsSkin) != 0 && m_pSkin != skin) {
    if (m_pPlacedObj != nullptr && m_pPlacedObj->GetSkin() == m_pSkin) m_pPlacedObj->SetSkin(nullptr);
    delete m_pSkin;
    m_pSkin = nullptr;
    SetWidgetFlag(kOwnsSkin, false);
  }
  return CZL_ZMovieInterface::SetSkin(skin);
}

void FastWidget::SetOwnedSkin(ISkinManager* skin) {
  // The order matters: SetSkin reads the ownership flag as that of the old skin. Were the flag set
  // first, a previous skin belonging to someone else would be deleted.
  SetSkin(skin);
  SetWidgetFlag(kOwnsSkin, skin != nullptr);
}

void FastWidget::SetEnable(bool on) {
  CZL_ZMovieInterface::SetEnable(on);
  SetElementEnabled(on);
  // Asked after both flags are set, because on alone does not decide whether the widget counts as
  // enabled.
  if (on && IsEnabled()) NotifyEnabled();
}

void FastWidget::SetEnabled(bool enabled) { SetEnable(enabled); }

// Writes the flags directly instead of going through the movie interface's SetEnable, and on
// enabling notifies without asking IsEnabled.
void FastWidget::SetEnabledImmediate(bool enabled) {
  SetElementEnabled(enabled);
  SetFlag(kEnabled, enabled);
  if (m_pPlacedObj != nullptr) m_pPlacedObj->SetEnable(enabled);
  if (enabled) NotifyEnabled();
}

// The widget's own flags change now, the clip's when the movie runs the action. No notification is
// raised here, and without a movie nothing is queued.
void FastWidget::QueueEnable(bool enabled) {
  SetFlag(kEnabled, enabled);
  SetElementEnabled(enabled);
  CZL_ZFlashFile* movie = GetMovie();
  if (movie != nullptr) movie->QueueAction(CZL_ZAction::Make<CZL_ZActionSetEnable>(movie, GetClip(), m_pPlacedObj, enabled));
}

// Runs down the whole tree of child widgets; the children are told whatever their own enabled
// flags say.
void FastWidget::NotifyEnabled() {
  RaiseNotification(EnabledNotificationId());
  for (const auto& entry : GetChildWidgets()) {
    if (entry.value != nullptr && entry.value->IsA(FastWidgetClassId())) static_cast<FastWidget*>(entry.value)->NotifyEnabled();
  }
}

// A null movie means the one the clip plays in. True says that the action was queued, not that it
// has run; the wrapper carries the completion and the delay.
bool FastWidget::QueueGoToLabel(const char* label, Completion* done, CZL_ZFlashFile* movie, KIV::int32 frameDelay) {
  if (movie == nullptr) movie = GetMovie();
  if (movie == nullptr) return false;
  CZL_ZActionGoToLabel* go = NewGoToLabelAction(movie, GetClip());
  if (go == nullptr) return false;
  if (label != nullptr) go->SetLabel(label);
  CZL_ZAction* queued = CZL_ZActionWrapper::Wrap(movie, go, this, done, frameDelay);
  if (queued == nullptr) return false;
  movie->QueueAction(queued);
  return true;
}

bool FastWidget::QueueGoToFrame(KIV::uint16 frame, Completion* done, CZL_ZFlashFile* movie, bool stopAfter) {
  if (movie == nullptr) movie = GetMovie();
  if (movie == nullptr) return false;
  CZL_ZActionGoToFrame* go = NewGoToFrameAction(movie, GetClip());
  if (go == nullptr) return false;
  go->SetFrame(frame);
  CZL_ZAction* queued = CZL_ZActionWrapper::Wrap(movie, go, this, done, 0);
  if (queued == nullptr) return false;
  movie->QueueAction(queued);
  // Queued after the jump, so that it follows it. It is not wrapped, so the completion belongs to
  // the jump alone.
  if (stopAfter) movie->QueueAction(NewStopAction(movie, GetClip()));
  return true;
}

bool FastWidget::HasFrameLabel(const char* label) const {
  CZL_ZFlashFile* movie = GetMovie();
  if (movie == nullptr || movie->GetParser() == nullptr || label == nullptr) return false;
  // A movie is found only through a bound clip, so the clip exists here. The parser answers -1 for
  // a label it cannot find.
  return movie->GetParser()->FindFrameLabel(label, GetClip()) != -1;
}

// ---- transform, colour, visibility

void FastWidget::SetVisible(bool visible) {
  // Read before the base class changes it, so that repeating the same value raises no event.
  const bool was = IsVisibleFlag();
  CZL_ZMovieInterface::SetVisible(visible);
  if (was != visible) RaiseEvent(visible ? "EVENT_SHOWN" : "EVENT_HIDDEN");
}

void FastWidget::ApplyMatrix() {
  SetWidgetFlag(kMatrixSet, true);
  if (m_pPlacedObj != nullptr) m_pPlacedObj->SetExtraMatrix(&m_extraMatrix);
}

void FastWidget::SetScale(float x, float y) {
  // The stored matrix starts as identity, so a scale of 1, 1 on a fresh widget returns here and
  // the clip's matrix is not replaced.
  if (x == m_extraMatrix.m[0][0] && y == m_extraMatrix.m[1][1]) return;
  m_extraMatrix.m[0][0] = x;
  m_extraMatrix.m[1][1] = y;
  ApplyMatrix();
}

KIV::GVector2 FastWidget::GetScale() const {
  if ((m_uWidgetFlags & kMatrixSet) == 0) return KIV::GVector2{1.0f, 1.0f};
  return KIV::GVector2{m_extraMatrix.m[0][0], m_extraMatrix.m[1][1]};
}

void FastWidget::SetPosition(const KIV::GVector2& position) {
  // Row 3 holds the translation, so moving the widget leaves scale and rotation alone.
  m_extraMatrix.m[3][0] = position.x;
  m_extraMatrix.m[3][1] = position.y;
  ApplyMatrix();
}

KIV::GVector2 FastWidget::GetPosition() const { return KIV::GVector2{m_extraMatrix.m[3][0], m_extraMatrix.m[3][1]}; }

void FastWidget::SetX(float x) {
  m_extraMatrix.m[3][0] = x;
  ApplyMatrix();
}

void FastWidget::SetY(float y) {
  m_extraMatrix.m[3][1] = y;
  ApplyMatrix();
}

void FastWidget::SetRotation(float degrees) {
  // Scale and translation are read before the matrix is reset to identity. For an unrotated matrix
  // with scale 2, 3, a turn of 90 degrees gives the rows (0, 2) and (-3, 0), with the translation
  // put back unchanged.
  const float sx = m_extraMatrix.m[0][0];
  const float sy = m_extraMatrix.m[1][1];
  const float tx = m_extraMatrix.m[3][0];
  const float ty = m_extraMatrix.m[3][1];
  const double angle = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
  const float c = static_cast<float>(std::cos(angle));
  const float s = static_cast<float>(std::sin(angle));
  m_extraMatrix = KIV::GMatrix::IDENTITY;
  m_extraMatrix.m[0][0] = c * sx;
  m_extraMatrix.m[0][1] = s * sx;
  m_extraMatrix.m[1][0] = -s * sy;
  m_extraMatrix.m[1][1] = c * sy;
  m_extraMatrix.m[3][0] = tx;
  m_extraMatrix.m[3][1] = ty;
  ApplyMatrix();
}

void FastWidget::ApplyColor() {
  SetWidgetFlag(kColorSet, true);
  if (m_pPlacedObj != nullptr) m_pPlacedObj->SetExternalColorTransform(&m_color);
}

// Components are on a scale of 0 to 255 and are cut, then clamped: 127.9 gives 127, 300 gives 255
// and -4 gives 0. The additive parts are zeroed, so those of an earlier SetTint are lost.
void FastWidget::SetColor(const KIV::GVector4& color) {
  ColorTransform next;
  next.multRed = Clamp255(TruncateColor(color.x));
  next.multGreen = Clamp255(TruncateColor(color.y));
  next.multBlue = Clamp255(TruncateColor(color.z));
  next.multAlpha = Clamp255(TruncateColor(color.w));
  next.addRed = next.addGreen = next.addBlue = next.addAlpha = 0;
  // The HUD gives its items their colours every frame. The colour held, already the clip's, would
  // only mark the clip's colours to be worked out again from the same inputs. (A colour made here
  // never equals the identity the widget starts or is reset with, so it is held only once set.)
  if (!ColorTransform::Differs(next, m_color) &&
      (m_pPlacedObj == nullptr || m_pPlacedObj->GetExternalColorTransform() == &m_color)) {
    // With a clip bound, equal values are not enough to get here: the clip must also hold the
    // address of m_color already, or it would never receive the colour.
    return;
  }
  m_color = next;
  ApplyColor();
}

void FastWidget::SetAlpha(unsigned char alpha) {
  m_color.multAlpha = alpha;
  ApplyColor();
}

void FastWidget::SetTint(const char* text) {
  // Four multipliers, then four additive parts, each in the order red, green, blue, alpha. Missing
  // numbers stay 0: "255 128 0 300" gives the multipliers 255, 128, 0, 255 and adds nothing, while
  // a null text makes everything 0, alpha included.
  long values[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  const char* p = text != nullptr ? text : "";
  for (int i = 0; i < 8; ++i) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') break;
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    // No number could be read here, so the rest is given up: "10 20 x 40" sets red and green and
    // leaves the others at 0.
    if (end == p) break;
    values[i] = v;
    p = end;
  }
  m_color.multRed = Clamp255(values[0]);
  m_color.multGreen = Clamp255(values[1]);
  m_color.multBlue = Clamp255(values[2]);
  m_color.multAlpha = Clamp255(values[3]);
  m_color.addRed = Clamp255(values[4]);
  m_color.addGreen = Clamp255(values[5]);
  m_color.addBlue = Clamp255(values[6]);
  m_color.addAlpha = Clamp255(values[7]);
  ApplyColor();
}

void FastWidget::SetColorTransform(KIV::uint32 packed) {
  // Red sits in the lowest byte: 0x80FF4020 gives red 32, green 64, blue 255 and alpha 128. The
  // masks keep each value within a byte, so no clamping is needed.
  m_color.multRed = static_cast<KIV::int16>(packed & 0xFF);
  m_color.multGreen = static_cast<KIV::int16>((packed >> 8) & 0xFF);
  m_color.multBlue = static_cast<KIV::int16>((packed >> 16) & 0xFF);
  m_color.multAlpha = static_cast<KIV::int16>((packed >> 24) & 0xFF);
  ApplyColor();
}

void FastWidget::ResetColorTransform() {
  m_color = ColorTransform::Identity();
  // With the mark gone, a clip bound later keeps its own colours instead of being given the
  // identity.
  SetWidgetFlag(kColorSet, false);
  if (m_pPlacedObj != nullptr) m_pPlacedObj->SetExternalColorTransform(nullptr);
}

void FastWidget::SetLayer(short layer) {
  CZL_ZMovieInterface::SetLayer(layer);
  if (m_pPlacedObj != nullptr && m_pPlacedObj->GetLayer() != layer) m_pPlacedObj->SetLayer(layer);
}

// ---- skins

void FastWidget::SetSkinOneColor(const KIV::GVector4& color) {
  // Only the low eight bits of each component are kept, without the clamping SetColor does, so the
  // components are expected within 0 to 255.
  const KIV::uint32 packed = (static_cast<KIV::uint32>(TruncateColor(color.x)) & 0xFF) |
                             ((static_cast<KIV::uint32>(TruncateColor(color.y)) & 0xFF) << 8) |
                             ((static_cast<KIV::uint32>(TruncateColor(color.z)) & 0xFF) << 16) |
                             ((static_cast<KIV::uint32>(TruncateColor(color.w)) & 0xFF) << 24);
  auto* skin = new RGBTechniqueSkinManager(nullptr, KIV::CObjectId());
  skin->SetColor(packed);
  SetOwnedSkin(skin);
}

void FastWidget::SetSkinFourColor(const char* const* colors, int count) {
  if (colors == nullptr || count != 4) return;
  // All four colours are read before a skin is made, so a text that fails leaves the present skin
  // as it was. The zeros matter because the bytes are merged in with OR.
  KIV::uint32 packed[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    const char* p = colors[i] != nullptr ? colors[i] : "";
    for (int b = 0; b < 4; ++b) {
      while (*p == ' ' || *p == '\t') ++p;
      char* end = nullptr;
      const long v = std::strtol(p, &end, 10);
      if (end == p) return;  // fewer than four numbers: the whole setting is ignored
      // The first number goes to the lowest byte: "1 2 3 4" becomes 0x04030201.
      packed[i] |= (static_cast<KIV::uint32>(v) & 0xFF) << (8 * b);
      p = end;
    }
    while (*p == ' ' || *p == '\t') ++p;
    // Anything but blanks after the fourth number also rejects the whole setting.
    if (*p != '\0') return;
  }
  auto* skin = new RGBTechniqueSkinManager(nullptr, KIV::CObjectId());
  skin->SetColors(packed);
  SetOwnedSkin(skin);
}

// The widget does not take ownership: a new pointer given here must stay valid for as long as the
// widget or its clip uses it.
void FastWidget::SetSkinManagerPointer(ISkinManager* skin) { SetSkin(skin); }

void FastWidget::SetSkinningEnabled(bool on) {
  SetWidgetFlag(kSkinningEnabled, on);
  // Marks that a choice was made, so that a clip bound later can tell "switched off" from "never
  // chosen". The skin itself stays stored and returns when skinning is switched on again.
  SetWidgetFlag(kSkinningChosen, true);
  if (m_pPlacedObj != nullptr) m_pPlacedObj->SetSkin(on ? m_pSkin : nullptr);
}

// ---- frame states

void FastWidget::SetUseFrameStateTransition(bool on) { SetWidgetFlag(kFrameStateTransition, on); }

void FastWidget::SetFrameStatePrefix(const char* prefix) {
  m_frameStatePrefix = prefix != nullptr ? prefix : "";
  // The state has not changed, only its label, so no previous state is passed and no transition is
  // looked for.
  if (!m_frameState.IsEmpty()) ApplyFrameState(KIV::TString<char>());
}

void FastWidget::SetFrameState(const char* name) {
  // Copied before the name is overwritten, since the transition labels need both states.
  const KIV::TString<char> previous = m_frameState;
  m_frameState = name != nullptr ? name : "";
  ApplyFrameState(previous);
}

void FastWidget::ApplyFrameState(const KIV::TString<char>& previous) {
  // Nothing is lost without a clip: the state is stored, and ApplyToPlacedObj comes back here
  // after binding.
  if (m_pPlacedObj == nullptr) return;
  const KIV::TString<char>& p = m_frameStatePrefix;
  const KIV::TString<char>& n = m_frameState;
  auto make = [](std::initializer_list<const KIV::TString<char>*> parts) {
    KIV::TString<char> label("FRM_");
    for (const KIV::TString<char>* part : parts) label.Append(*part);
    return label;
  };
  const KIV::TString<char> to("To");
  KIV::CGrowableArray<KIV::TString<char>> candidates;
  if ((m_uWidgetFlags & kFrameStateTransition) != 0 && !previous.IsEmpty()) {
    // From the most specific label to the plainest; the first one the clip has wins. For prefix
    // "P", from "Up" to "Down": FRM_PUpToPDown, FRM_PUpToDown, FRM_UpToPDown, FRM_UpToDown, then
    // FRM_PDown and FRM_Down. If none exists the clip stays where it is.
    candidates.PushBack(make({&p, &previous, &to, &p, &n}));
    candidates.PushBack(make({&p, &previous, &to, &n}));
    candidates.PushBack(make({&previous, &to, &p, &n}));
    candidates.PushBack(make({&previous, &to, &n}));
  }
  candidates.PushBack(make({&p, &n}));
  candidates.PushBack(make({&n}));
  for (const KIV::TString<char>& label : candidates) {
    if (HasFrameLabel(label.c_str())) {
      QueueGoToLabel(label.c_str(), nullptr, nullptr, 0);
      return;
    }
  }
}

void FastWidget::SetDynamicCharacter(const CObjectId& id) {
  m_dynamicCharacter = id;
  // The null id clears the flag, so that offers by name are accepted again.
  SetWidgetFlag(kDynamic, !(id == IdOf(nullptr)));
}

void FastWidget::SetDynamicClone(const char* name) {
  m_dynamicClone = name != nullptr ? name : "";
  // An empty name leaves the flag alone, because a dynamic character may have set it.
  if (!m_dynamicClone.IsEmpty()) SetWidgetFlag(kDynamic, true);
}

void FastWidget::SetStatesAnimationEnable(const char* text) {
  // The match is exact: "true" gives 1, "false" gives 0, and anything else, such as null or
  // "True", gives -1.
  const int mode = text == nullptr ? -1 : std::strcmp(text, "true") == 0 ? 1 : std::strcmp(text, "false") == 0 ? 0 : -1;
  m_states.SetTransitionMode(mode);
}

void FastWidget::Rename(const char* name) {
  SetElementName(name != nullptr ? name : "");
  CZL_ZMovieInterface::SetName(name != nullptr ? name : "");
}

void FastWidget::GetBounds(ZRect* out) {
  if (out == nullptr) return;
  *out = ZRect();
  // The caller's rectangle was reset just before, so an unbound widget reports a default one and
  // not old contents.
  if (m_pPlacedObj != nullptr) m_pPlacedObj->GetBounds(out);
}

// ---- states

bool FastWidget::SetState(const char* name) {
  const bool changed = m_states.GoToState(name, true);
  if (changed) RaiseNotification(StateChangedId());
  return changed;
}

void FastWidget::SetStateRecursively(const char* name) {
  // The children are visited even when this widget's state did not change, since theirs may
  // differ.
  if (m_states.GoToState(name, false)) RaiseNotification(StateChangedId());
  for (const auto& entry : GetChildWidgets()) {
    if (entry.value != nullptr && entry.value->IsA(FastWidgetClassId())) {
      static_cast<FastWidget*>(entry.value)->SetStateRecursively(name);
    }
  }
}

bool FastWidget::OnStateClipPlaced(const char* clipName, FastWidget* clipWidget) {
  if (clipName == nullptr || clipWidget == nullptr) return false;
  KIV::TString<char> upper(clipName);
  upper.ToUpperCase();
  // Tested here as well as in TakeChild, because this method is public and can be called without
  // it. The state is registered under its upper-case name.
  if (std::strncmp(upper.c_str(), "STATE_", 6) != 0) return false;
  const bool changed = m_states.RegisterStateWidget(upper.c_str(), clipWidget);
  if (changed) RaiseNotification(StateChangedId());
  return changed;
}

bool FastWidget::OnFrameLabel(const char* label) {
  // Both calls are made before the results are joined; a single || expression would skip the
  // second once the first returned true.
  const bool ended = m_states.OnFrameLabel(label);
  const bool taken = UIElementCommon::OnFrameLabel(label);
  return ended || taken;
}

UIElement* FastWidget::FindChild(const char* name, bool recursive) {
  UIElement* found = UIElementCommon::FindChild(name, recursive);
  // Only a direct search falls through to the current state's widget.
  if (found != nullptr || recursive) return found;
  FastWidget* state = m_states.FindStateWidget(m_states.GetCurrentState().c_str());
  // The test against this stops endless recursion when the state's widget is this widget. The
  // state's widget may in turn look into its own current state.
  return state != nullptr && state != this ? state->FindChild(name, false) : nullptr;
}

// ---- properties

DataView::IModelBinder* FastWidget::GetProperty(const CObjectId& id) {
  // An element that exists is preferred. A created one is registered by KeepProperty, so the next
  // request for the id is meant to find it here.
  if (DataView::IModelBinder* found = FindChildElement(id)) return found;
  DataView::IModelBinder* created = CreateProperty(id);
  if (created != nullptr) KeepProperty(created);
  return created;
}

DataView::IModelBinder* FastWidget::GetPropertyByName(const char* name) { return GetProperty(IdOf(name)); }

// The base class knows no properties. An override must return a new object, because GetProperty
// hands it to KeepProperty and the destructor deletes it.
DataView::IModelBinder* FastWidget::CreateProperty(const CObjectId&) { return nullptr; }

void FastWidget::KeepProperty(DataView::IModelBinder* property) {
  if (property == nullptr) return;
  RegisterElement(property);
  m_ownedProperties.PushBack(property);
}

bool FastWidget::BindPropertyToRequester(const char* source, IDataRequester* requester,
                                         DataView::DataRequesterDecorator* decorator, const CObjectId& propertyId) {
  if (propertyId == IdOf(nullptr)) return false;
  DataView::IModelBinder* property = GetProperty(propertyId);
  if (property == nullptr || requester == nullptr) return false;
  m_pDataRequester = requester;
  if (decorator != nullptr) property->SetDecorator(decorator);
  // Only a requester that is also a model binder can act as provider. With any other, the
  // requester and decorator are kept, no path is bound, and the result is still true.
  if (auto* binder = dynamic_cast<DataView::IModelBinder*>(requester)) {
    property->SetProvider(binder);
    property->BindPath(source);
  }
  return true;
}

bool FastWidget::BindPropertyToPath(const char* path, DataView::DataRequesterDecorator* decorator,
                                    const CObjectId& propertyId) {
  if (propertyId == IdOf(nullptr)) return false;
  DataView::IModelBinder* property = GetProperty(propertyId);
  if (property == nullptr) return false;
  // A null decorator leaves the present one in place.
  if (decorator != nullptr) property->SetDecorator(decorator);
  property->BindPath(path);
  return true;
}

void FastWidget::SetDataContextByPath(const char* path) {
  DataView::IModel* model = FindInProvider(path);
  if (model != nullptr) BindModel(model);
  // Sent whether or not a model was found; if none was, the binding stays as it was.
  RaiseNotification(DataContextChangedId());
}

// ---- notifications and events

void FastWidget::RaiseNotification(const CObjectId& notification) { PostAction(notification, KIV::GVariant(), GetElementId()); }

// Keeps the list sorted by name with one entry per name. With EVENT_HIDDEN and EVENT_SHOWN
// present, EVENT_INIT goes in at index 1. Adding a name again replaces its listener, and null
// silences it. Listeners are not owned, so one must be replaced before it is destroyed.
void FastWidget::AddEventListener(const char* event, IBehaviourInterface* listener) {
  if (event == nullptr) return;
  int at = 0;
  while (at < m_listeners.Count() && std::strcmp(m_listeners[at].name.c_str(), event) < 0) ++at;
  if (at < m_listeners.Count() && m_listeners[at].name.Equals(event)) {
    m_listeners[at].listener = listener;
    return;
  }
  m_listeners.Insert(at, EventListener{KIV::TString<char>(event), listener});
}

void FastWidget::RaiseEvent(const char* event) {
  if (event == nullptr) return;
  for (const EventListener& entry : m_listeners) {
    if (entry.name.Equals(event)) {
      if (entry.listener != nullptr) entry.listener->OnWidgetEvent(this, event);
      // Names are unique, so the search can end here. It also means the loop does not go on over a
      // list that the listener may have changed.
      return;
    }
  }
}

}  // namespace Widgets
