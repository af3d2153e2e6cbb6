/*
 * Binds six named buttons below the bar, listens for changes to them and their labels, and moves
 * buttons left when label text outgrows its box. Refresh must run first, since it fills the button
 * table the other methods walk; null entries are skipped throughout. Update runs a pending
 * realignment, which rebuilds the offsets from identity and applies them in table order. Movie
 * events that name a button are turned into a transition carrying that button's response.
 */
#include "widgets/bars/NavBar.h"

#include <strings.h>

#include <cstring>

#include "flow/properties/SetPropertyFunctor.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/navigation/ZL_ZTransitionMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/texts/ZL_ZEditText.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/OldButton.h"
#include "widgets/views/View.h"

namespace Widgets {

const ClassID& NavBarClassId() {
  static const ClassID s_id("NavBar", &PluginClassId());
  return s_id;
}
const ClassID& NavBar::StaticClassId() { return NavBarClassId(); }

// The order matters beyond lookup: an overlong label shifts its own button and those after it in
// this list.
const char* const NavBar::kButtonNames[kButtonCount] = {"PCBTN_back",   "PCBTN_confirm", "PCBTN_extra1",
                                                        "PCBTN_extra2", "PCBTN_extra3",  "PCBTN_extra4"};

NavBar::NavBar(const char* name, View* ownerView) : Plugin(name, ownerView) {
  // Only the x translation of these matrices is changed and read here, so identity means no shift.
  for (KIV::GMatrix& offset : m_offsets) offset = KIV::GMatrix::IDENTITY;
}

// The buttons are not touched here: the view deletes them before the bar (descendants first); the
// ones still here go with the bar and raise nothing as they go.
NavBar::~NavBar() = default;

void NavBar::Unwatch() {
  for (OldButton* button : m_buttons) {
    if (button == nullptr) continue;
    // Registering null takes the place of the listener set by Refresh. The event lists here must
    // match the ones there, or a listener would stay attached.
    for (const char* event : {"EVENT_HIDDEN", "EVENT_SHOWN"}) button->AddEventListener(event, nullptr);
    for (const char* event : {"EVENT_HIDDEN", "EVENT_SHOWN", "EVENT_TEXT_CHANGED"}) {
      button->GetLabel().AddEventListener(event, nullptr);
    }
  }
}

void NavBar::Refresh() {
  // Has to come before the loop, which overwrites the pointers needed to reach the previously
  // watched buttons.
  Unwatch();
  for (int i = 0; i < kButtonCount; ++i) {
    UIElement* found = FindChildOfClass(kButtonNames[i], OldButtonClassId(), true);
    m_buttons[i] = found != nullptr ? static_cast<OldButton*>(found) : nullptr;
    OldButton* button = m_buttons[i];
    if (button == nullptr) continue;
    for (const char* event : {"EVENT_HIDDEN", "EVENT_SHOWN"}) button->AddEventListener(event, &m_textUpdated);
    for (const char* event : {"EVENT_HIDDEN", "EVENT_SHOWN", "EVENT_TEXT_CHANGED"}) {
      button->GetLabel().AddEventListener(event, &m_textUpdated);
    }
    // PC buttons are clicked, never focused by the pad.
    button->SetCanHaveFocus(false);
  }
  for (KIV::GMatrix& offset : m_offsets) offset = KIV::GMatrix::IDENTITY;
  Plugin::Refresh();
}

void NavBar::Update(float frameTime) {
  Plugin::Update(frameTime);
  // Checked once per update, so several changes between two updates cost a single pass. While
  // dynamic realignment is off, the request stays pending.
  if (m_realignNeeded && m_dynamicRealignment) Realign();
}

void NavBar::HidePCButtons() {
  for (OldButton* button : m_buttons) {
    if (button != nullptr) button->SetVisible(false);
  }
}

void NavBar::ShiftButtons(int from, float excess) {
  // Shifts add up. An excess of 20 at button 0 and 5 at button 2 leaves buttons 0 and 1 at -20 and
  // buttons 2 to 5 at -25.
  for (int i = from; i < kButtonCount; ++i) m_offsets[i].m[3][0] -= excess;
}

void NavBar::Realign() {
  // Starting again from identity keeps shifts of an earlier pass from accumulating.
  for (KIV::GMatrix& offset : m_offsets) offset = KIV::GMatrix::IDENTITY;
  for (int i = 0; i < kButtonCount; ++i) {
    OldButton* button = m_buttons[i];
    if (button == nullptr) continue;
    Label& label = button->GetLabel();
    CZL_ZEditText* field = label.GetEditText();
    CZL_ZPlacedObj* clip = label.GetPlacedObject();
    if (field != nullptr && clip != nullptr) {
      field->RefreshText(clip);
      ZRect text;
      field->GetTextBounds(&text, clip, true);
      const ZRect& box = field->GetTextBox();
      // Compares right edges: text ending at 130 in a box ending at 100 gives an excess of 30.
      // Text that fits gives zero or less and moves nothing.
      const float excess = (text.x0 + (text.x1 - text.x0)) - (box.x0 + (box.x1 - box.x0));
      // NaN fails both comparisons, and the upper limit discards absurd measurements before they
      // can spread to the later buttons.
      if (excess > 0.0f && excess < 1.0e6f) ShiftButtons(i, excess);
    }
    m_realignNeeded = false;
    // The offset is final at this point, because later iterations only shift buttons with a higher
    // index.
    button->SetX(m_offsets[i].m[3][0]);
  }
}

int NavBar::OnMovieEvent(const CObjectId& event) {
  for (OldButton* button : m_buttons) {
    if (button == nullptr || CObjectId(button->GetName()) != event) continue;
    // The ids of the names are compared, so the "PCBTN_" test and the case rule hold by the names.
    if (std::strstr(button->GetName(), "PCBTN_") == nullptr) break;
    View* view = GetOwnerView();
    CZL_ZFlashFile* movie = view != nullptr ? view->GetFlashFile() : nullptr;
    if (CZL_ZTransitionMng* transitions = movie != nullptr ? movie->GetTransitionManager() : nullptr) {
      transitions->AddTransition(button->GetResponse(), 60, nullptr, CObjectId());
    }
    // The event counts as handled once a prefixed button matches, even if there was no view, movie
    // or transition manager to receive the transition.
    return 0;
  }
  return Plugin::OnMovieEvent(event);
}

void NavBar::RegisterProperties(CPropertiesRegister& r) {
  r.RegisterProperty<NavBar, bool>("DynamicRealignment", &NavBar::SetDynamicRealignment, CPropertiesRegister::kNullValue);
}

namespace {
// Builds the class id during static initialisation, before any bar needs it.
[[maybe_unused]] const bool g_navBarIdBuilt = (NavBarClassId(), true);
}

}  // namespace Widgets
