/*
 * Centres a row of visible buttons on a reference clip and keeps a focused index across page
 * saves. Refresh finds the reference clip; Realign, run on a frame label or a visibility event,
 * asks the derived bar to refill the row, measures one shape and gives each visible button an x
 * offset from its place in the movie. The button and shape arrays are filled in parallel by
 * AddToRow and hold pointers to objects the row does not own. Saving and restoring go through a
 * view state store, under a key used only if the page asks for that name.
 */
#include "widgets/bars/MenuBar.h"

#include <strings.h>

#include "flow/properties/SetPropertyFunctor.h"
#include "movieplayer/characters/ZL_ZCharacter.h"
#include "movieplayer/characters/ZL_ZShape.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "widgets/core/Widget.h"
#include "widgets/views/ViewStateStore.h"

namespace Widgets {

const ClassID& MenuBarClassId() {
  static const ClassID s_id("MenuBar", &PluginClassId());
  return s_id;
}
const ClassID& MenuBar::StaticClassId() { return MenuBarClassId(); }

namespace {

// The width of the clip's shape, or of its first child's when the clip itself is no shape; false
// when neither is one.
bool ShapeWidth(const CZL_ZPlacedObj* clip, float* width) {
  // The clip is tried first, then its first child. The first one that is a shape decides the
  // result, and a null clip or missing child is skipped.
  for (const CZL_ZPlacedObj* object : {clip, clip != nullptr ? static_cast<const CZL_ZPlacedObj*>(clip->GetFirstChild()) : nullptr}) {
    const CZL_ZCharacter* character = object != nullptr ? object->GetCharacter() : nullptr;
    if (character == nullptr || character->GetKind() != CZL_ZCharacter::kShape) continue;
    const ZRect& bounds = static_cast<const CZL_ZShape*>(character)->GetShapeBounds();
    *width = bounds.x1 - bounds.x0;
    // NaN is the one value unequal to itself, so a width that is not a number is reported as
    // failure.
    return *width == *width;
  }
  return false;
}

// Truncated toward zero; a width too large for the row counts as none.
bool WholeWidth(float width, KIV::int32* out) {
  // Written as a negated range test so that NaN is rejected too. The limits keep the conversion
  // below within int32, where an out-of-range float would be undefined behaviour.
  if (!(width > -1.0e9f && width < 1.0e9f)) return false;
  *out = static_cast<KIV::int32>(width);
  return true;
}

}  // namespace

MenuBar::MenuBar(const char* name, View* ownerView) : Plugin(name, ownerView) {
  m_buttons.Reserve(kMaxButtons);
  m_shapes.Reserve(kMaxButtons);
}

MenuBar::~MenuBar() {
  m_buttons.Free();
  m_shapes.Free();
}

void MenuBar::SetNumOfButtons(KIV::uint32 count) {
  // The count also serves as the default limit for a restored focus index, so zero would make
  // every stored index invalid.
  if (count == 0) return;
  m_buttonCount = count;
  m_buttons.Reserve(static_cast<int>(count));
  m_shapes.Reserve(static_cast<int>(count));
}

void MenuBar::ClearRow() {
  m_buttons.Clear();
  m_shapes.Clear();
}

void MenuBar::AddToRow(FastWidget* button, CZL_ZPlacedObj* shape) {
  // Both arrays grow together, which keeps a button and its shape at the same index.
  m_buttons.PushBack(button);
  m_shapes.PushBack(shape);
}

void MenuBar::Refresh() {
  UIElement* size = FindChildOfClass("IMG_size", WidgetClassId(), true);
  m_pSizeClip = size != nullptr ? static_cast<Widget*>(size) : nullptr;
  Plugin::Refresh();
}

bool MenuBar::OnFrameLabel(const char* label) {
  // The label is compared without regard to case, and is passed on to the base class whether or
  // not it matched.
  if (label != nullptr && strcasecmp(label, "FRM_init") == 0) Realign();
  return Plugin::OnFrameLabel(label);
}

void MenuBar::Realign() {
  CZL_ZPlacedObj* size = m_pSizeClip != nullptr ? m_pSizeClip->GetPlacedObject() : nullptr;
  if (size == nullptr || !m_dynamicAlignment) return;
  // The row is gathered afresh on each pass, because a button may have been shown or hidden since
  // the last one.
  CollectVisibleButtons();
  KIV::uint32 visible = 0;
  for (FastWidget* button : m_buttons) {
    // The row may still contain null entries or hidden clips. The placement loop below applies the
    // same test, so the count and the number of buttons placed agree.
    CZL_ZPlacedObj* clip = button != nullptr ? button->GetPlacedObject() : nullptr;
    if (clip != nullptr && clip->IsVisible()) ++visible;
  }
  float sizeWidth = 0.0f;
  KIV::int32 referenceWidth = 0;
  if (!ShapeWidth(size, &sizeWidth) || !WholeWidth(sizeWidth, &referenceWidth)) return;
  KIV::GMatrix sizeWorld;
  size->GetMatrix(&sizeWorld);
  // Left edge plus half the reference width: a size clip at x 300 and 200 wide gives a centre of
  // 400. The sum is cut to a whole number.
  const KIV::int64 centre = static_cast<KIV::int64>(sizeWorld.m[3][0] + static_cast<float>(static_cast<KIV::uint32>(referenceWidth)) * 0.5f);
  CZL_ZPlacedObj* shape = nullptr;
  for (CZL_ZPlacedObj* candidate : m_shapes) {
    if (candidate != nullptr) {
      shape = candidate;
      break;
    }
  }
  float shapeWidth = 0.0f;
  KIV::int32 w = 0;
  // Every button is measured with the first shape: the row's buttons are alike.
  if (shape == nullptr || !ShapeWidth(shape, &shapeWidth) || !WholeWidth(shapeWidth, &w)) return;
  // Half of the widths plus the gaps between them. Three buttons of width 100 with spacing 10 make
  // (2 * 10 + 300) / 2 = 160.
  const KIV::uint32 halfRow =
      static_cast<KIV::uint32>((static_cast<KIV::int64>(visible) - 1) * m_spacing + static_cast<KIV::int64>(w) * visible) >> 1;
  KIV::int64 placed = 0;
  for (FastWidget* button : m_buttons) {
    CZL_ZPlacedObj* clip = button != nullptr ? button->GetPlacedObject() : nullptr;
    if (clip == nullptr || !clip->IsVisible()) continue;
    // The button's own offset goes first, so its place in the movie is what is read.
    button->SetX(0.0f);
    KIV::GMatrix world;
    clip->GetMatrix(&world);
    // Continuing that example with centre 400, the buttons go to 240, 350 and 460, so the row
    // covers 240 to 560. Hidden buttons do not advance placed and leave no gap.
    const KIV::int64 x = centre - static_cast<KIV::int64>(halfRow) + (m_spacing + static_cast<KIV::int64>(w)) * placed;
    // The target is turned into an offset from the clip's own place: a target of 240 for a clip at
    // 300 gives -60.
    button->SetPosition(KIV::GVector2{static_cast<float>(static_cast<double>(x) - static_cast<double>(world.m[3][0])), 0.0f});
    ++placed;
  }
}

void MenuBar::DeclareSavedState(ViewStateStore* store) {
  // The key is declared whether or not the page asked for the name; SaveState and RestoreState
  // make that check themselves.
  if (store != nullptr) store->Declare(kLastFocusedKey, KIV::kVariantUInt);
  Plugin::DeclareSavedState(store);
}

void MenuBar::SaveState(ViewStateStore* store) {
  if (store != nullptr && HasSaveDataName(kLastFocusedName)) store->WriteUInt(kLastFocusedKey, m_focusedIndex);
  Plugin::SaveState(store);
}

void MenuBar::RestoreState(ViewStateStore* store) {
  KIV::uint32 stored = 0;
  // The index must pass both limits. With nine focusable buttons, 8 is restored and 9 is ignored.
  if (store != nullptr && HasSaveDataName(kLastFocusedName) && store->ReadUInt(kLastFocusedKey, &stored) &&
      stored < kNoStoredIndex && stored < GetFocusableCount()) {
    // An index past the buttons would focus a button that is not there: the focus stays.
    m_focusedIndex = stored;
  }
  Plugin::RestoreState(store);
}

void MenuBar::RegisterProperties(CPropertiesRegister& r) {
  const char* none = CPropertiesRegister::kNullValue;
  r.RegisterProperty<MenuBar, bool>("DynamicAlignment", &MenuBar::SetDynamicAlignment, none);
  r.RegisterProperty<MenuBar, int>("AlignmentSpacing", &MenuBar::SetAlignmentSpacing, none);
  r.RegisterProperty<MenuBar, KIV::uint32>("NumOfButtons", &MenuBar::SetNumOfButtons, none);
}

namespace {
// Forces the class id to be built during static initialisation.
[[maybe_unused]] const bool g_menuBarIdBuilt = (MenuBarClassId(), true);
}

}  // namespace Widgets
