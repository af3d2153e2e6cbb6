/*
 * Connects a menu bar in the movie to the page's controller. Refresh finds the bar by name and
 * registers the view as its observer; from then on focus changes, releases and description changes
 * are turned into controller actions. A description that arrives before there is a controller sets
 * a pending flag, which Update settles later with the description of the button focused by then.
 * The bar is held as a plain pointer, and most handlers do nothing of their own without both bar
 * and controller.
 */
#include "widgets/views/StaticMenuBarView.h"

#include <cstring>
#include <string>

#include "flow/properties/SetPropertyFunctor.h"
#include "movieplayer/characters/ZL_ZButton.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZTransitionMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "widgets/bars/StaticMenuBar.h"
#include "widgets/controls/Box.h"
#include "widgets/controls/OldButton.h"

namespace Widgets {

const ClassID& StaticMenuBarViewClassId() {
  static const ClassID s_id("StaticMenuBarView", &ViewClassId());
  return s_id;
}
const ClassID& StaticMenuBarView::StaticClassId() { return StaticMenuBarViewClassId(); }
const ClassID& StaticMenuBarView::GetClassID() const { return StaticMenuBarViewClassId(); }

namespace {

KIV::GVariant MenuViewInteger(KIV::int32 value) {
  KIV::GVariant v;
  v.SetInt(value);
  return v;
}

// The entry's own text (a literal or one already resolved) as Latin-1.
KIV::GVariant MenuViewText(const TextLib::TextEntry& entry) {
  // Characters below 0x100 keep their code as one byte and the rest become '?': U+00E9 turns into
  // byte E9, U+20AC into '?'. An entry without text gives an empty string.
  std::string narrow;
  if (const char16_t* text = entry.GetText(nullptr)) {
    for (; *text != 0; ++text) narrow.push_back(*text < 0x100 ? static_cast<char>(*text) : '?');
  }
  KIV::GVariant v;
  v.SetString(narrow.c_str());
  return v;
}

// State is read from the button's name: "_lock" or "_dis" anywhere in it, in lower case, makes it
// not selectable. Renaming buttons in the movie therefore changes what the controller is told.
bool MenuButtonSelectable(const OldButton* button) {
  const char* name = button->GetName();
  return std::strstr(name, "_lock") == nullptr && std::strstr(name, "_dis") == nullptr;
}

}  // namespace

StaticMenuBarView::StaticMenuBarView(CZL_ZFlashFile* file, const char* name, View* parent) : View(file, name, parent) {}

// The bar is not called here: whichever of the two goes first leaves the other's observer lists.
StaticMenuBarView::~StaticMenuBarView() = default;

void StaticMenuBarView::Refresh() {
  UIElement* found = FindChildOfClass(m_menuBarName.c_str(), StaticMenuBarClassId(), true);
  StaticMenuBar* bar = found != nullptr ? static_cast<StaticMenuBar*>(found) : nullptr;
  // The observer is moved only when another bar, or none, is found, so repeated refreshes do not
  // register the view twice.
  if (bar != m_pMenuBar) {
    if (m_pMenuBar != nullptr) m_pMenuBar->RemoveObserver(this);
    m_pMenuBar = bar;
    if (m_pMenuBar != nullptr) m_pMenuBar->AddObserver(this);
  }
  // Comes after the registration, so a description change raised during the base refresh already
  // reaches this view.
  View::Refresh();
  if (m_pMenuBar != nullptr) {
    for (KIV::uint32 i = 0; i < m_pMenuBar->GetButtonCount(); ++i) {
      OldButton* button = m_pMenuBar->GetEnabledButton(static_cast<int>(i));
      // Slots without an enabled button and buttons without a "Balloon" child are passed over.
      UIElement* balloon = button != nullptr ? button->FindChildOfClass("Balloon", BalloonClassId(), true) : nullptr;
      if (balloon != nullptr) {
        static_cast<Balloon*>(balloon)->SetText(button->GetDescription(), button->GetDescriptionAlignment());
      }
    }
  }
  // Repeated at each refresh while the flag is set, so a refresh can take the focus back from
  // another view.
  if (m_requestFocus) TakeNavigation();
  CZL_ZFlashFile* movie = GetFlashFile();
  if (CZL_ZNavigationMng* navigation = movie != nullptr ? movie->GetNavigationManager() : nullptr) {
    // The setting belongs to the movie's navigation manager, so it is not limited to this bar.
    navigation->SetWrapAround(true);
  }
}

void StaticMenuBarView::Update(float dt) {
  View::Update(dt);
  // Waits, frame by frame, until a description is owed and both controller and bar exist.
  if (!m_descriptionPending || GetController() == nullptr || m_pMenuBar == nullptr) return;
  // Uses the button focused now, not the text that came with the notification. If focus moved from
  // the first to the third button meanwhile, only the third one's description is sent.
  OldButton* button = m_pMenuBar->GetVisibleButton(m_pMenuBar->GetFocusedIndex());
  // With no visible button the flag stays set, and the next frame tries again.
  if (button == nullptr) return;
  GetController()->OnAction(ActionName("DESCRIPTION_CHANGED_REQUEST"), MenuViewText(button->GetLongDescription()),
                            CObjectId());
  m_descriptionPending = false;
}

const KIV::GVariant& StaticMenuBarView::OnMovieAction(const CObjectId& action, const KIV::GVariant& value) {
  // The controller hears of the selection first; the base view then handles the same action in
  // every case.
  if (action == CZL_ZButton::kReleasedAction && GetController() != nullptr) {
    GetController()->OnAction(ActionName("MenuBarItemSelected"), value, CObjectId());
  }
  return View::OnMovieAction(action, value);
}

int StaticMenuBarView::OnMovieEvent(const KIV::CObjectId& event) {
  static const CObjectId kPressed("TRANS_BUTTON_PRESSED");
  // Without a controller the press goes to the base view like any other event.
  if (event == kPressed && GetController() != nullptr) {
    OldButton* button = m_pMenuBar != nullptr ? m_pMenuBar->GetVisibleButton(m_pMenuBar->GetFocusedIndex()) : nullptr;
    CZL_ZFlashFile* movie = GetFlashFile();
    CZL_ZTransitionMng* transitions = movie != nullptr ? movie->GetTransitionManager() : nullptr;
    if (button != nullptr && transitions != nullptr) {
      // The transition carries the focused button's name, so the movie's naming decides what
      // plays.
      transitions->AddTransition(button->GetName(), 60, button->GetPlacedObject(), CObjectId());
    }
    // The press counts as handled even if no button or transition manager was found, and the base
    // view does not see it.
    return 0;
  }
  return View::OnMovieEvent(event);
}

void StaticMenuBarView::OnFocusChanged(const ZNavigationFocus* focus) {
  CZL_ZFlashFile* movie = GetFlashFile();
  CZL_ZNavigationMng* navigation = movie != nullptr ? movie->GetNavigationManager() : nullptr;
  // While input is disabled neither the base view nor the controller learns of the focus change.
  if (navigation != nullptr && !navigation->IsInputEnabled()) return;
  View::OnFocusChanged(focus);
  IActionController* controller = GetController();
  if (controller == nullptr || m_pMenuBar == nullptr) return;
  // The configured actions are sent in list order. "UPDATE_SELECTED_BUTTON" carries the focused
  // index, followed by whether that button is selectable; any other name goes out with integer
  // zero.
  for (const std::string& action : m_focusActions) {
    if (action == "UPDATE_SELECTED_BUTTON") {
      const KIV::uint32 index = m_pMenuBar->GetFocusedIndex();
      KIV::GVariant current;
      current.SetUInt(index);
      controller->OnAction(ActionName("UPDATE_SELECTED_BUTTON"), current, CObjectId());
      // The index is sent even if no visible button stands there; only the second action depends
      // on one.
      if (OldButton* button = m_pMenuBar->GetVisibleButton(index)) {
        KIV::GVariant selectable;
        selectable.SetBool(MenuButtonSelectable(button));
        controller->OnAction(ActionName("FOCUSED_ITEM_SELECTABLE"), selectable, CObjectId());
      }
    } else {
      controller->OnAction(ActionName(action.c_str()), MenuViewInteger(0), CObjectId());
    }
  }
}

void StaticMenuBarView::OnNotifyPointer(IObject* source, int kind, const void* text) {
  IObject::OnNotifyPointer(source, kind, text);
  // The kind has to be checked before the cast below, because it alone tells that the untyped
  // pointer is a text entry.
  if (kind != StaticMenuBar::kDescriptionChanged || text == nullptr || m_pMenuBar == nullptr) return;
  // A change without a visible focused button is dropped, not kept for later.
  if (m_pMenuBar->GetVisibleButton(m_pMenuBar->GetFocusedIndex()) == nullptr) return;
  if (GetController() != nullptr) {
    SendDescription(*static_cast<const TextLib::TextEntry*>(text));
  } else {
    // Only the fact is remembered, not the text, so no pointer to the notifier's entry is held
    // after this call.
    m_descriptionPending = true;
  }
}

// Needs a controller; the caller has checked for one.
void StaticMenuBarView::SendDescription(const TextLib::TextEntry& text) {
  GetController()->OnAction(ActionName("DESCRIPTION_CHANGED_REQUEST"), MenuViewText(text), CObjectId());
}

void StaticMenuBarView::RegisterProperties(CPropertiesRegister& r) {
  const char* none = CPropertiesRegister::kNullValue;
  r.RegisterProperty<StaticMenuBarView, Text>("MenuBarName", &StaticMenuBarView::SetMenuBarName, none);
  r.RegisterProperty<StaticMenuBarView, Text>("OnFocusChangedAction", &StaticMenuBarView::AddFocusChangedAction, none);
  r.RegisterProperty<StaticMenuBarView, bool>("RequestFocus", &StaticMenuBarView::SetRequestFocus, none);
}

namespace {
// Builds the class id at start-up, independent of the first view.
[[maybe_unused]] const bool g_staticMenuBarViewIdBuilt = (StaticMenuBarViewClassId(), true);
}

}  // namespace Widgets
