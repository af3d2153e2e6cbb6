/*
 * Lets the player step through the items of a list with two arrows around a root button, and shows
 * the current item. Refresh finds the root and arrows by name, hands the display's labels and
 * images to the root and may create the list. Input, data and the list's own notifications then
 * change m_value or redraw through UpdateDisplay, which fills the display and sets the arrows. The
 * variants supply the display elements, and the slider adds a bar filled in proportion to the
 * value. The switch observes its list and, unless m_keepModel is set, also deletes it.
 */
#include "widgets/switches/Switch.h"

#include <cstring>

#include "flow/properties/SetPropertyFunctor.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/navigation/IZL_ZNavigable.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "widgets/controls/Image.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/OldButton.h"
#include "widgets/dataview/PropertyFunctors.h"
#include "widgets/tables/ZTK_ListModel.h"
#include "widgets/tables/ZTK_Table.h"

namespace Widgets {

const ClassID& SwitchClassId() {
  static const ClassID s_id("Switch", &PluginClassId());
  return s_id;
}
const ClassID& LabelSwitchClassId() {
  // Taking the parent's identity through its function builds the parent first, whichever of these
  // functions is called first.
  static const ClassID s_id("LabelSwitch", &SwitchClassId());
  return s_id;
}
const ClassID& LabelImageSwitchClassId() {
  static const ClassID s_id("LabelImageSwitch", &SwitchClassId());
  return s_id;
}
const ClassID& SliderClassId() {
  static const ClassID s_id("Slider", &SwitchClassId());
  return s_id;
}
const ClassID& Switch::StaticClassId() { return SwitchClassId(); }
const ClassID& LabelSwitch::StaticClassId() { return LabelSwitchClassId(); }
const ClassID& LabelImageSwitch::StaticClassId() { return LabelImageSwitchClassId(); }
const ClassID& Slider::StaticClassId() { return SliderClassId(); }

namespace {

bool SwitchIsLeft(KIV::uint8 code) { return code == 2 || code == 8; }
bool SwitchIsRight(KIV::uint8 code) { return code == 3 || code == 9; }

// Does nothing for a null arrow or one without a clip, so callers need not check.
void SwitchArrowState(OldButton* arrow, KIV::uint8 state) {
  CZL_ZPlacedObj* clip = arrow != nullptr ? arrow->GetPlacedObject() : nullptr;
  if (clip == nullptr) return;
  // Set, not changed: an arrow's look follows the pad, but going up again is no button release
  // (that would start the arrow's own transition and hold the page's navigation).
  if (CZL_ZNavigationObj* navigation = clip->AsNavigationObj()) navigation->SetState(state);
}

// Named clips below the root's clip that no interface took yet (a button's record holds the arrows
// and the value field a level below the button) are offered to the root's widgets.
// The arrows are widgets below the root, not interfaces of its clip: an unbound arrow takes the
// clip of its name itself.
void SwitchOfferBelow(OldButton* root, CZL_ZPlacedObj* clip, int depth, OldButton* previous = nullptr,
                      OldButton* next = nullptr) {
  // The root's own children are handled at depth 0, so the walk reaches nine levels below the
  // root's clip and then stops.
  if (clip == nullptr || depth > 8) return;
  for (CZL_ZPlacedObj* child = clip->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (child->GetName() != nullptr && child->GetName()[0] != '\0' && child->GetRegisterInterface() == nullptr) {
      bool taken = false;
      for (OldButton* arrow : {previous, next}) {
        // Only an arrow without a clip is matched, and by exact name, so a second clip called the
        // same does not take over a bound arrow.
        if (!taken && arrow != nullptr && arrow->GetPlacedObject() == nullptr &&
            std::strcmp(arrow->GetName(), child->GetName()) == 0)
          taken = arrow->LinkPlacedObj(child);
      }
      if (!taken) root->OfferChild(child);
    }
    // Descends into taken children as well, because a bound clip may hold further named clips.
    SwitchOfferBelow(root, child, depth + 1, previous, next);
  }
}

}  // namespace

Switch::Switch(const char* name, View* ownerView) : Plugin(name, ownerView) {}

Switch::~Switch() {
  // ForgetModel clears m_pModel, so the pointer is saved first. The switch stops observing before
  // the delete, so the dying list has no way to notify a half-destroyed switch.
  ZTK_ListModel* model = m_pModel;
  ForgetModel();
  if (model != nullptr && !m_keepModel) delete model;
}

void Switch::ForgetModel() {
  if (m_pModel != nullptr) m_pModel->RemoveObserver(this);
  m_pModel = nullptr;
}

// Looks everything up afresh, so it can run again after the widget tree changes. The order
// matters: the arrows are searched for below the root, and the display must hang under the root
// before the clips are offered to it.
void Switch::Refresh() {
  Plugin::Refresh();
  m_pRoot = nullptr;
  m_pPrevious = m_pNext = nullptr;
  if (!m_rootName.IsEmpty()) {
    UIElement* found = FindChildOfClass(m_rootName.c_str(), OldButtonClassId(), true);
    // The cast relies on the lookup having been restricted to the OldButton class.
    m_pRoot = found != nullptr ? static_cast<OldButton*>(found) : nullptr;
  }
  if (m_pRoot != nullptr) {
    UIElement* previous = m_pRoot->FindChildOfClass("BTN_prev", OldButtonClassId(), true);
    UIElement* next = m_pRoot->FindChildOfClass("BTN_next", OldButtonClassId(), true);
    m_pPrevious = previous != nullptr ? static_cast<OldButton*>(previous) : nullptr;
    m_pNext = next != nullptr ? static_cast<OldButton*>(next) : nullptr;
    // The arrows show the steps; the pad focus stays on the root.
    if (m_pPrevious != nullptr) m_pPrevious->SetCanHaveFocus(false);
    if (m_pNext != nullptr) m_pNext->SetCanHaveFocus(false);
    // m_pDisplayParent remembers which root already received the elements, so a repeated Refresh
    // with the same root does not add them twice.
    if (m_pDisplay != nullptr && m_pDisplayParent != m_pRoot) {
      // The display's elements take the children of the root button's clip.
      for (int i = 0; i < m_pDisplay->GetLabelCount(); ++i) m_pRoot->AddSubInterface(m_pDisplay->GetLabel(i));
      for (int i = 0; i < m_pDisplay->GetImageCount(); ++i) m_pRoot->AddSubInterface(m_pDisplay->GetImage(i));
      m_pDisplayParent = m_pRoot;
    }
  }
  if (m_pRoot != nullptr) SwitchOfferBelow(m_pRoot, m_pRoot->GetPlacedObject(), 0, m_pPrevious, m_pNext);
  // The offering above may just have linked an arrow to a clip it lacked at the first call.
  if (m_pPrevious != nullptr) m_pPrevious->SetCanHaveFocus(false);
  if (m_pNext != nullptr) m_pNext->SetCanHaveFocus(false);
  // With a model type set, a Refresh that succeeds in creating a list replaces the current one,
  // and SetModel puts the value back on the first index. If Create returns null, the current list
  // stays.
  if (!m_modelType.IsEmpty()) {
    ZTK_ListModel* model = ZTK_ListModelRegistry::Create(m_modelType.c_str());
    if (model != nullptr) {
      SetModel(model);
      model->SetCircular(m_circular);
    }
  }
  UpdateButtons();
}

// Replaces the observed list and takes over its deletion unless m_keepModel is set. Null is
// allowed and leaves the switch without a list and with both arrows hidden.
void Switch::SetModel(ZTK_ListModel* model) {
  // Without this return, setting the current list again would delete it and then go on using it.
  if (model == m_pModel) return;
  ZTK_ListModel* old = m_pModel;
  ForgetModel();
  if (old != nullptr && !m_keepModel) delete old;
  m_pModel = model;
  if (m_pModel == nullptr) {
    UpdateButtons();
    return;
  }
  m_pModel->AddObserver(this);
  // Choosing the starting item is not a user change, so it neither marks the switch changed nor
  // notifies.
  SetValueEx(m_pModel->GetFirstIndex(), false, false);
  m_pModel->SetCircular(m_circular);
}

void Switch::OnNotify(IObject* source, int a, int b) {
  // The list is cast to IObject so that both sides compare the same base subobject address.
  if (m_pModel != nullptr && source == static_cast<IObject*>(m_pModel)) {
    if (a == ZTK_ListModel::kGone) {
      // The list went first (its owner kept it): the switch has none from now on.
      m_pModel = nullptr;
      UpdateButtons();
    } else if (a == ZTK_ListModel::kChanged) {
      UpdateDisplay();
    }
  }
  IObject::OnNotify(source, a, b);
}

void Switch::UpdateDisplay() {
  ShowValue();
  UpdateButtons();
}

// Sets the index without a range check; ShowValue ignores an invalid one, so the display then
// keeps its former content. The changed mark needs a different index, while a requested
// notification is sent even for the same one.
void Switch::SetValueEx(int index, bool mark, bool notify) {
  if (index != m_value && mark) m_changed = true;
  m_value = index;
  if (notify) Notify(0, m_value);
  UpdateDisplay();
}

void Switch::SetCircularNavigation(bool on) {
  // Kept in the switch too, so that a list installed later gets the same setting from SetModel.
  m_circular = on;
  if (m_pModel != nullptr) m_pModel->SetCircular(on);
}

void Switch::ShowValue() {
  if (m_pModel == nullptr || m_pDisplay == nullptr) return;
  if (!m_pModel->IsValidItem(m_value)) return;
  m_pDisplay->Fill(m_pModel, m_value, nullptr);
}

void Switch::UpdateButtons() {
  // Without a list there is nothing to step to, so even AlwaysVisibleButtons does not keep the
  // arrows shown.
  if (m_pModel == nullptr) {
    if (m_pPrevious != nullptr) m_pPrevious->SetVisible(false);
    if (m_pNext != nullptr) m_pNext->SetVisible(false);
    return;
  }
  const bool always = m_alwaysVisibleButtons || m_circular;
  // For a list running from 0 to 4, value 4 hides the next arrow and value 0 the previous one; in
  // between both show. Circular navigation keeps both visible at the ends.
  if (m_pNext != nullptr) m_pNext->SetVisible(always || m_value != m_pModel->GetLastIndex());
  if (m_pPrevious != nullptr) m_pPrevious->SetVisible(always || m_value != m_pModel->GetFirstIndex());
  // Must follow the visibility set above, as read-only hides the arrows whatever the position. The
  // else branch restores full opacity when the mode is switched off.
  if (m_readOnly) {
    if (m_pRoot != nullptr) m_pRoot->SetAlpha(kReadOnlyAlpha);
    if (m_pPrevious != nullptr) m_pPrevious->SetVisible(false);
    if (m_pNext != nullptr) m_pNext->SetVisible(false);
  } else if (m_pRoot != nullptr) {
    m_pRoot->SetAlpha(255);
  }
}

// Unlike SetValueEx, a step marks the switch changed and notifies even if the list hands back the
// same index. Observers hear of it before the redraw, which reads m_value again and so shows any
// value they set meanwhile.
void Switch::Next() {
  if (m_pModel == nullptr) return;
  m_value = m_pModel->GetNextIndex(m_value);
  m_changed = true;
  Notify(0, m_value);
  UpdateDisplay();
}

void Switch::Previous() {
  if (m_pModel == nullptr) return;
  m_value = m_pModel->GetPrevIndex(m_value);
  m_changed = true;
  Notify(0, m_value);
  UpdateDisplay();
}

void Switch::SetReadOnly(bool on) {
  m_readOnly = on;
  UpdateButtons();
}

// Needs a non-null m_pRoot; both input handlers check that before calling.
bool Switch::RootHasFocus() const {
  CZL_ZPlacedObj* clip = m_pRoot->GetPlacedObject();
  CZL_ZNavigationObj* navigation = clip != nullptr ? clip->AsNavigationObj() : nullptr;
  if (navigation == nullptr) return false;
  // Focused: the movie's focus is on the root's clip (its state may show it pressed meanwhile).
  CZL_ZNavigationMng* manager = navigation->GetNavigationManager();
  if (manager != nullptr) return manager->GetFocus() == static_cast<IZL_ZNavigable*>(navigation);
  return navigation->GetState() == IZL_ZNavigable::kOver;
}

// Steps the value on the press itself; the release only restores the arrow's look. Returns false,
// with nothing changed, when the switch is read-only or the arrow is missing, unbound or disabled.
bool Switch::PressArrow(OldButton* arrow, bool forward) {
  if (m_readOnly || arrow == nullptr) return false;
  CZL_ZPlacedObj* clip = arrow->GetPlacedObject();
  if (clip == nullptr || !clip->IsOwnEnabled()) return false;
  SwitchArrowState(arrow, kArrowPressed);
  if (forward)
    Next();
  else
    Previous();
  // Update adds the frame time to this, so it holds the time since the last accepted press.
  m_timeSincePress = 0.0f;
  return true;
}

// Called on each Update and before a press is handled, so arrows whose clips appear after Refresh
// still get bound. The walk through the clips is skipped once no existing arrow lacks a clip.
void Switch::BindArrowsBelowRoot() {
  if (m_pRoot == nullptr || m_pRoot->GetPlacedObject() == nullptr) return;
  const bool unbound = (m_pPrevious != nullptr && m_pPrevious->GetPlacedObject() == nullptr) ||
                       (m_pNext != nullptr && m_pNext->GetPlacedObject() == nullptr);
  if (!unbound) return;
  SwitchOfferBelow(m_pRoot, m_pRoot->GetPlacedObject(), 0, m_pPrevious, m_pNext);
  if (m_pPrevious != nullptr) m_pPrevious->SetCanHaveFocus(false);
  if (m_pNext != nullptr) m_pNext->SetCanHaveFocus(false);
  // An arrow bound just now has to take the visibility that fits the current value.
  UpdateButtons();
}

bool Switch::OnInputPressed(const InputRecord& input) {
  if (m_pRoot == nullptr || m_pRoot->GetPlacedObject() == nullptr) return Plugin::OnInputPressed(input);
  BindArrowsBelowRoot();
  if (!m_activeWithoutFocus && !RootHasFocus()) return Plugin::OnInputPressed(input);
  // The result is inverted: false once the arrow has taken the press, true when PressArrow refused
  // it. Plugin does not see the left and right codes in either case.
  if (SwitchIsLeft(input.code)) return !PressArrow(m_pPrevious, false);
  if (SwitchIsRight(input.code)) return !PressArrow(m_pNext, true);
  return Plugin::OnInputPressed(input);
}

bool Switch::OnInputReleased(const InputRecord& input) {
  if (m_pRoot == nullptr || m_pRoot->GetPlacedObject() == nullptr) return Plugin::OnInputReleased(input);
  if (!m_activeWithoutFocus && !RootHasFocus()) return Plugin::OnInputReleased(input);
  if (SwitchIsLeft(input.code)) {
    // Read-only presses never set the pressed look, so there is none to undo; the release still
    // returns false.
    if (!m_readOnly) SwitchArrowState(m_pPrevious, kArrowUp);
    return false;
  }
  if (SwitchIsRight(input.code)) {
    if (!m_readOnly) SwitchArrowState(m_pNext, kArrowUp);
    return false;
  }
  return Plugin::OnInputReleased(input);
}

// Display labels get the first try at a clip, then the images, and only then the plugin itself.
bool Switch::BindPlacedObj(CZL_ZPlacedObj* object) {
  if (m_pDisplay != nullptr && object != nullptr) {
    for (int i = 0; i < m_pDisplay->GetLabelCount(); ++i)
      if (m_pDisplay->GetLabel(i)->LinkPlacedObj(object)) return true;
    for (int i = 0; i < m_pDisplay->GetImageCount(); ++i)
      if (m_pDisplay->GetImage(i)->LinkPlacedObj(object)) return true;
  }
  return Plugin::BindPlacedObj(object);
}

void Switch::Update(float frameTime) {
  Plugin::Update(frameTime);
  BindArrowsBelowRoot();
  m_timeSincePress += frameTime;
}

void Switch::RegisterBindableProperties() {
  Plugin::RegisterBindableProperties();
  auto* value = new DataView::DataRequesterFunctor<Switch>(this, &Switch::OnValueData);
  // A requester that was refused has no other holder and is deleted here.
  if (!AddDataRequester("Value", value)) delete value;
}

bool Switch::OnValueData(DataView::IModel* model) {
  const int* value = nullptr;
  if (model == nullptr || !DataView::PeekAs<int>(model, &value) || value == nullptr) return false;
  // A value arriving from the data is shown without a changed mark or a notification, so it is not
  // reported back as a player's step.
  SetValueEx(*value, false, false);
  return false;
}

void Switch::RegisterProperties(CPropertiesRegister& r) {
  const char* none = CPropertiesRegister::kNullValue;
  r.RegisterProperty<Switch, KIV::TString<char>>("ModelType", &Switch::SetModelType, none);
  r.RegisterProperty<Switch, KIV::TString<char>>("RootWidget", &Switch::SetRootWidget, none);
  r.RegisterProperty<Switch, bool>("SaveModel", &Switch::SetSaveModel, none);
  r.RegisterProperty<Switch, bool>("AlwaysVisibleButtons", &Switch::SetAlwaysVisibleButtons, none);
  r.RegisterProperty<Switch, bool>("ReadOnly", &Switch::SetReadOnly, none);
  r.RegisterProperty<Switch, int>("Value", &Switch::SetValueKey, none);
  r.RegisterProperty<Switch, bool>("CircularNavigation", &Switch::SetCircularNavigation, none);
}

// ---- the display variants

namespace {

// The set serves only as a container: Refresh adds its labels and images to the root, not the set
// itself.
std::unique_ptr<ZTK_TableObjectSet> SwitchDisplay(View* ownerView) {
  return std::make_unique<ZTK_TableObjectSet>("UNUSED_INTERFACE", ownerView);
}

}  // namespace

LabelSwitch::LabelSwitch(const char* name, View* ownerView)
    : Switch(name, ownerView), m_display(SwitchDisplay(ownerView)), m_label(std::make_unique<Label>("TXT_value", ownerView)) {
  m_display->AddLabel(m_label.get());
  SetDisplay(m_display.get());
}

LabelSwitch::~LabelSwitch() {
  // The Switch base outlives m_display, so its raw pointer is cleared before the set goes.
  SetDisplay(nullptr);
  // The display leaves the widgets' group while its label is still there to unlink from.
  m_display.reset();
}

void LabelSwitch::SetAutomaticScaleIfTooBig(bool on) { m_label->SetAutomaticScaleIfTooBig(on); }

void LabelSwitch::RegisterProperties(CPropertiesRegister& r) {
  r.RegisterProperty<LabelSwitch, bool>("AutomaticScaleIfTooBig", &LabelSwitch::SetAutomaticScaleIfTooBig,
                                        CPropertiesRegister::kNullValue);
}

LabelImageSwitch::LabelImageSwitch(const char* name, View* ownerView)
    : Switch(name, ownerView),
      m_display(SwitchDisplay(ownerView)),
      m_label(std::make_unique<Label>("TXT_value", ownerView)),
      m_image(std::make_unique<Bitmap>("IMG_value", ownerView)) {
  m_display->AddLabel(m_label.get());
  m_display->AddImage(m_image.get());
  // Passed on only once both elements are in the set, which the base reads by count and index.
  SetDisplay(m_display.get());
}

LabelImageSwitch::~LabelImageSwitch() {
  SetDisplay(nullptr);
  // The display leaves the widgets' group while its label and picture are still there to unlink from.
  m_display.reset();
}

Slider::Slider(const char* name, View* ownerView) : LabelSwitch(name, ownerView) {}
Slider::~Slider() = default;

void Slider::Refresh() {
  // Has to come first, since it finds the root button that the bar is searched under.
  Switch::Refresh();
  m_pBar = nullptr;
  if (OldButton* root = GetRootButton()) {
    UIElement* found = root->FindChildOfClass("IMG_barra", ClippedImageClassId(), true);
    m_pBar = found != nullptr ? static_cast<ClippedImage*>(found) : nullptr;
  }
  if (m_pBar != nullptr) {
    m_pBar->SetDirectionY(false);
    m_pBar->SetStretchDirection("X");
    m_pBar->SetVisible(m_showSlider);
  }
  // Gives the bar just found its fill, which would otherwise wait for the next change of value.
  UpdateDisplay();
}

// Measures the value against the last index, not the item count: value 3 with last index 4 gives
// 0.75. A single item counts as full, which also avoids dividing by zero, and a negative last
// index gives 0. Values outside the list are clamped to 0 or 1.
float Slider::GetFillRatio() const {
  ZTK_ListModel* model = GetListModel();
  if (model == nullptr) return 0.0f;
  const int last = model->GetLastIndex();
  if (last < 0) return 0.0f;
  if (last == 0) return 1.0f;
  const float ratio = static_cast<float>(GetValue()) / static_cast<float>(last);
  return ratio < 0.0f ? 0.0f : (ratio > 1.0f ? 1.0f : ratio);
}

void Slider::UpdateDisplay() {
  Switch::UpdateDisplay();
  if (m_pBar == nullptr || GetListModel() == nullptr) return;
  const float ratio = GetFillRatio();
  // Only the horizontal part follows the value; the vertical part stays at full size.
  m_pBar->SetPercentage(KIV::GVector2{ratio, 1.0f});
}

void Slider::SetShowSlider(bool on) {
  // Remembered for a bar that is not found yet; Refresh applies it then.
  m_showSlider = on;
  if (m_pBar != nullptr) m_pBar->SetVisible(on);
}

void Slider::RegisterProperties(CPropertiesRegister& r) {
  r.RegisterProperty<Slider, bool>("ShowSlider", &Slider::SetShowSlider, CPropertiesRegister::kNullValue);
}

namespace {
// The comma chain builds the four identities during static initialisation, before any switch is
// made, and its last operand gives the constant its value.
[[maybe_unused]] const bool g_switchIdsBuilt =
    (SwitchClassId(), LabelSwitchClassId(), LabelImageSwitchClassId(), SliderClassId(), true);
}

}  // namespace Widgets
