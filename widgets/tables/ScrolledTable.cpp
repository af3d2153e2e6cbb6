/*
 * Pages a table one item at a time: a paging input plays the table clip's swap animation, and the
 * index moves only when that animation comes back to its start label. RequestPage marks a button
 * as pressed and starts the clip; OnFrameLabel turns the mark into a direction at a swap label and
 * steps through ScrollTo at kEndLabel. ScrollTo places the current item on m_currentRow and
 * refreshes the buttons and the counter. The table is set from outside through SetTable and is not
 * owned, so it is tested for null before use.
 */
#include "widgets/tables/ScrolledTable.h"

#include <strings.h>

#include <algorithm>

#include "flow/properties/SetPropertyFunctor.h"
#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/input/ZL_ZInputCodes.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "movieplayer/navigation/ZL_ZTransitionMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/OldButton.h"
#include "widgets/tables/ZTK_Table.h"
#include "widgets/views/View.h"

namespace Widgets {

const ClassID& ScrolledTableClassId() {
  static const ClassID s_id("ScrolledTable", &PluginClassId());
  return s_id;
}
const ClassID& ScrolledTable::StaticClassId() { return ScrolledTableClassId(); }

namespace {

bool CodeIn(const std::vector<int>& codes, int code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

// The paging codes of an orientation: backward first, then forward.
bool IsBackwardCode(bool horizontal, int code) { return horizontal ? (code == 2 || code == 8) : (code == 0 || code == 6); }
bool IsForwardCode(bool horizontal, int code) { return horizontal ? (code == 3 || code == 9) : (code == 1 || code == 7); }

// The button-press look of an old-style button; false when it has no clip to press.
bool PressButton(OldButton& button) {
  CZL_ZPlacedObj* clip = button.GetPlacedObject();
  CZL_ZNavigationObj* nav = clip != nullptr ? clip->AsNavigationObj() : nullptr;
  // RequestPage sets its pressed mark only on true, and OnFrameLabel takes a step only with that
  // mark, so a hidden button cannot turn the page.
  if (nav == nullptr || !button.IsVisible()) return false;
  nav->SetState(4);
  return true;
}

}  // namespace

ScrolledTable::ScrolledTable(const char* name, View* ownerView)
    : Plugin(name, ownerView),
      m_prev(std::make_unique<OldButton>("BTN_prev", ownerView)),
      m_next(std::make_unique<OldButton>("BTN_next", ownerView)),
      m_item(std::make_unique<Label>("TXT_item", ownerView)),
      m_itemOf(std::make_unique<Label>("TXT_item_of", ownerView)),
      m_nameId(name != nullptr ? name : "") {
  m_transitionSeen = InTransition();
}

// Defined here because the header only forward-declares OldButton and Label, and unique_ptr needs
// the full types to delete them.
ScrolledTable::~ScrolledTable() = default;

CZL_ZFlashFile* ScrolledTable::Movie() const {
  View* view = GetOwnerView();
  return view != nullptr ? view->GetFlashFile() : nullptr;
}

// True while a transition is pending or an exit is running, which GetRunningExit tells by an index
// of 0 or more. Without a movie or a manager there is no transition, so input goes through.
bool ScrolledTable::InTransition() const {
  CZL_ZFlashFile* movie = Movie();
  CZL_ZTransitionMng* transitions = movie != nullptr ? movie->GetTransitionManager() : nullptr;
  return transitions != nullptr && (transitions->IsPending() || transitions->GetRunningExit() >= 0);
}

bool ScrolledTable::NavigationDisabled() const {
  CZL_ZFlashFile* movie = Movie();
  CZL_ZNavigationMng* navigation = movie != nullptr ? movie->GetNavigationManager() : nullptr;
  return navigation != nullptr && navigation->IsNavigationDisabled();
}

bool ScrolledTable::BindPlacedObj(CZL_ZPlacedObj* object) {
  if (object == nullptr) return false;
  for (FastWidget* widget : {static_cast<FastWidget*>(m_item.get()), static_cast<FastWidget*>(m_itemOf.get()),
                             static_cast<FastWidget*>(m_prev.get()), static_cast<FastWidget*>(m_next.get())}) {
    if (widget->LinkPlacedObj(object)) {
      // The focus setting is applied again at link time, so a clip that arrives after
      // SetButtonsFocusable still gets it. The pointer comparison is what makes the downcast
      // valid.
      if (widget == m_prev.get() || widget == m_next.get()) static_cast<OldButton*>(widget)->SetCanHaveFocus(m_buttonsFocusable);
      return true;
    }
  }
  if (m_pTable != nullptr && m_pTable->BindPlacedObj(object)) return true;
  return Plugin::BindPlacedObj(object);
}

void ScrolledTable::SetButtonsFocusable(bool on) {
  m_buttonsFocusable = on;
  m_prev->SetCanHaveFocus(on);
  m_next->SetCanHaveFocus(on);
}

void ScrolledTable::SetCircular(bool on) {
  m_circular = on;
  if (m_pTable != nullptr) m_pTable->SetCircular(on);
  OnModelChanged();
}

// Raises the focused row to the new row when it is smaller, but never lowers it. The table does
// not move until the next ScrollTo or SetTable.
void ScrolledTable::SetCurrentRow(int row) {
  m_currentRow = row;
  if (m_focusedRow < row) m_focusedRow = row;
}

void ScrolledTable::SetIndexWithFocus(KIV::uint32 row) {
  m_focusedRow = std::max(static_cast<int>(row), m_currentRow);
  // With the default m_currentRow of 1, row 3 gives offset 2 and focused row 3: at index 5 the
  // first item is 4, and row 3 shows 4 + 3 - 2 = 5, the current item. Row 0 must not give -1,
  // hence the test.
  if (m_pTable != nullptr) m_pTable->SetRowOffset(row > 0 ? static_cast<int>(row) - 1 : 0);
}

bool ScrolledTable::CanScrollBack() const {
  return m_pTable != nullptr && m_pTable->GetModel() != nullptr && (m_currentIndex > 0 || m_circular);
}

bool ScrolledTable::CanScrollForward() const {
  return m_pTable != nullptr && m_pTable->GetModel() != nullptr &&
         (static_cast<int>(m_currentIndex) < m_pTable->GetModel()->GetLastIndex() || m_circular);
}

void ScrolledTable::OnConfirmPressed() {
  m_confirmIndex = m_currentIndex;
  m_confirmPressed = true;
}

void ScrolledTable::OnConfirmReleased() {
  if (InTransition()) return;
  // A page request only sets m_pageChangedWhileConfirm, as the index moves later, at the end of
  // the swap; the index comparison alone would miss it. The comparison in turn catches a ScrollTo
  // made while confirm was held.
  if (m_confirmPressed && !m_pageChangedWhileConfirm && m_confirmIndex == m_currentIndex) {
    CZL_ZFlashFile* movie = Movie();
    if (CZL_ZTransitionMng* transitions = movie != nullptr ? movie->GetTransitionManager() : nullptr) {
      transitions->AddTransition("TRANS_BUTTON_PRESSED", 60, nullptr, m_sendId ? m_nameId : CObjectId());
    }
  }
  m_confirmPressed = false;
  m_pageChangedWhileConfirm = false;
}

void ScrolledTable::SetTable(ZTK_Table* table) {
  m_pTable = table;
  if (m_pTable == nullptr) return;
  m_pTable->SetCircular(m_circular);
  m_pTable->SetRowSelection(m_rowSelection);
  // Item 0 goes to m_currentRow: with row 1 the first item is -1, so row 0 stays hidden and row 1
  // shows item 0 when the table is not circular. This refresh must come before SelectRow, which
  // focuses the set that the row shows by then.
  m_pTable->SetFirstItem(-m_currentRow);
  if (m_rowSelection) m_pTable->SelectRow(m_focusedRow);
  RefreshButtons();
  RefreshCounter();
}

// Does not check the range, so callers pass an index inside the list; the index is kept in 16
// bits, which limits it to 65535.
void ScrolledTable::ScrollTo(KIV::uint32 index, bool select) {
  m_currentIndex = static_cast<KIV::uint16>(index);
  if (m_pTable != nullptr) {
    m_pTable->SetFirstItem(static_cast<int>(m_currentIndex) - m_currentRow);
    if (select && m_rowSelection) m_pTable->SelectRow(m_focusedRow);
  }
  RefreshButtons();
  RefreshCounter();
  // The owner's binding hears of the new index.
  if (DataView::IModel* model = GetModel()) model->SetChanged(true);
}

void ScrolledTable::OnModelChanged() {
  ZTK_ListModel* model = m_pTable != nullptr ? m_pTable->GetModel() : nullptr;
  // With index 7 and last index 4 the loop steps 7, 6, 5, 4 and scrolls there. An empty list, with
  // last index -1, leaves the index alone, since there is no item to stop at.
  if (model != nullptr && model->GetLastIndex() >= 0 && static_cast<int>(m_currentIndex) > model->GetLastIndex()) {
    int index = m_currentIndex;
    while (index > model->GetLastIndex()) index = m_circular && index <= 0 ? model->GetLastIndex() : index - 1;
    ScrollTo(static_cast<KIV::uint32>(index), true);
  }
  if (m_pTable != nullptr) {
    m_pTable->Refresh();
    if (m_rowSelection) m_pTable->SelectRow(m_focusedRow);
  }
  RefreshButtons();
  RefreshCounter();
}

void ScrolledTable::RefreshButtons() {
  ZTK_ListModel* model = m_pTable != nullptr ? m_pTable->GetModel() : nullptr;
  // A single item (last index 0) hides both buttons even when circular, as there is nothing to
  // page to.
  const bool paging = model != nullptr && model->GetLastIndex() > 0;
  const bool back = paging && CanScrollBack();
  const bool forward = paging && CanScrollForward();
  m_prev->SetEnabled(back);
  m_prev->SetVisible(back);
  m_next->SetEnabled(forward);
  m_next->SetVisible(forward);
}

void ScrolledTable::RefreshCounter() {
  ZTK_ListModel* model = m_pTable != nullptr ? m_pTable->GetModel() : nullptr;
  if (model == nullptr) {
    m_item->SetInteger(0);
    m_itemOf->SetInteger(0);
    return;
  }
  if (model->GetLastIndex() < 0) {
    m_itemCount = 0;
    m_item->SetNoLocText("");
    m_itemOf->SetNoLocText("");
    return;
  }
  // First index 0, last index 9 and current index 3 show 4 and 10.
  m_itemCount = static_cast<KIV::uint32>(model->GetLastIndex() - model->GetFirstIndex() + 1);
  m_itemOf->SetInteger(static_cast<int>(m_itemCount));
  m_item->SetInteger(static_cast<int>(m_currentIndex) + 1);
}

void ScrolledTable::StartSwap() {
  CZL_ZPlacedObj* clip = m_pTable != nullptr ? m_pTable->GetPlacedObj() : nullptr;
  CZL_ZFlashFile* movie = Movie();
  if (clip == nullptr || movie == nullptr || clip->GetPlayback() == nullptr) return;
  if (CZL_ZAction* play = NewPlayAction(movie, clip->GetPlayback())) movie->QueueAction(play);
}

void ScrolledTable::StopSwap() {
  CZL_ZPlacedObj* clip = m_pTable != nullptr ? m_pTable->GetPlacedObj() : nullptr;
  CZL_ZFlashFile* movie = Movie();
  if (clip == nullptr || movie == nullptr || clip->GetPlayback() == nullptr) return;
  if (CZL_ZAction* stop = NewStopAction(movie, clip->GetPlayback())) movie->QueueAction(stop);
}

// Starts a step but leaves the index alone; OnFrameLabel moves it later. At an end of the list the
// request is dropped unless the table is circular.
void ScrolledTable::RequestPage(Direction direction) {
  if (!m_scrollInput) return;  // consumed
  ZTK_ListModel* model = m_pTable != nullptr ? m_pTable->GetModel() : nullptr;
  if (model == nullptr) return;
  if (direction == kBackward) {
    if (m_currentIndex == 0 && !m_circular) return;
    if (PressButton(*m_prev)) m_prevPressed = true;
  } else {
    if (static_cast<int>(m_currentIndex) >= model->GetLastIndex() && !m_circular) return;
    if (PressButton(*m_next)) m_nextPressed = true;
  }
  if (m_confirmPressed) m_pageChangedWhileConfirm = true;
  m_transitionSeen = InTransition();
  StartSwap();
}

bool ScrolledTable::OnInputPressed(const InputRecord& input) {
  if (InTransition() || NavigationDisabled()) return Plugin::OnInputPressed(input);
  const int code = input.code;
  // Configured codes come first, and a direction with configured codes no longer answers to its
  // built-in ones. Whatever matched, the input still goes on to Plugin.
  if (CodeIn(m_prevCodes, code)) {
    RequestPage(kBackward);
  } else if (CodeIn(m_nextCodes, code)) {
    RequestPage(kForward);
  } else if (m_prevCodes.empty() && IsBackwardCode(m_horizontal, code)) {
    RequestPage(kBackward);
  } else if (m_nextCodes.empty() && IsForwardCode(m_horizontal, code)) {
    RequestPage(kForward);
  } else if (code == kConfirmCode) {
    OnConfirmPressed();
  }
  return Plugin::OnInputPressed(input);
}

bool ScrolledTable::OnInputReleased(const InputRecord& input) {
  if (InTransition()) return Plugin::OnInputReleased(input);
  const int code = input.code;
  if (IsBackwardCode(m_horizontal, code) || IsForwardCode(m_horizontal, code)) {
    Notify(kReleaseEvent, code);
    return Plugin::OnInputReleased(input);
  }
  if (code == kConfirmCode) OnConfirmReleased();
  return Plugin::OnInputReleased(input);
}

bool ScrolledTable::OnFrameLabel(const char* label) {
  if (label == nullptr) return Plugin::OnFrameLabel(label);
  const bool isEnd = strcasecmp(label, kEndLabel) == 0;
  // A swap label counts only after a press of the same direction. From index 3 a next press sets
  // kForward here, observers hear 3, the index still on show, and kEndLabel then scrolls to 4.
  if (m_nextPressed && (strcasecmp(label, "FRM_swap_left") == 0 || strcasecmp(label, "FRM_swap_down") == 0)) {
    m_nextPressed = false;
    m_direction = kForward;
    Notify(kSwapEvent, m_currentIndex);
  } else if (m_prevPressed && (strcasecmp(label, "FRM_swap_right") == 0 || strcasecmp(label, "FRM_swap_up") == 0)) {
    m_prevPressed = false;
    m_direction = kBackward;
    Notify(kSwapEvent, m_currentIndex);
  } else if (isEnd) {
    ZTK_ListModel* model = m_pTable != nullptr ? m_pTable->GetModel() : nullptr;
    const int last = model != nullptr ? model->GetLastIndex() : -1;
    if (m_direction == kBackward && last >= 0) {
      if (m_currentIndex > 0) {
        ScrollTo(m_currentIndex - 1u, true);
      } else if (m_circular) {
        ScrollTo(static_cast<KIV::uint32>(last), true);
      }
    } else if (m_direction == kForward && last >= 0) {
      if (static_cast<int>(m_currentIndex) < last) {
        ScrollTo(m_currentIndex + 1u, true);
      } else if (m_circular) {
        ScrollTo(0, true);
      }
    }
  }
  // Clearing comes after the step, which reads m_direction. The marks are dropped too, so a press
  // whose swap label never came does not start a step in a later swap; with nothing under way no
  // stop is queued.
  if (isEnd) {
    if (m_direction != kNone || m_prevPressed || m_nextPressed) StopSwap();
    m_prevPressed = false;
    m_nextPressed = false;
    m_direction = kNone;
  }
  return Plugin::OnFrameLabel(label);
}

void ScrolledTable::SetScrollPrevName(const KIV::TString<char>& name) { m_prev->Rename(name.c_str()); }
void ScrolledTable::SetScrollNextName(const KIV::TString<char>& name) { m_next->Rename(name.c_str()); }

void ScrolledTable::SetActionPrevButton(const KIV::TString<char>& action) {
  const int code = PadButtonFromName(action.c_str());
  // Names that give a negative code are ignored. Each call adds a code, and the first one takes
  // over from the built-in codes in OnInputPressed.
  if (code >= 0) m_prevCodes.push_back(code);
}

void ScrolledTable::SetActionNextButton(const KIV::TString<char>& action) {
  const int code = PadButtonFromName(action.c_str());
  if (code >= 0) m_nextCodes.push_back(code);
}

void ScrolledTable::RegisterProperties(CPropertiesRegister& r) {
  const char* none = CPropertiesRegister::kNullValue;
  r.RegisterProperty<ScrolledTable, KIV::uint32>("IndexWithFocus", &ScrolledTable::SetIndexWithFocus, none);
  r.RegisterProperty<ScrolledTable, KIV::TString<char>>("ScrollPrevName", &ScrolledTable::SetScrollPrevName, none);
  r.RegisterProperty<ScrolledTable, KIV::TString<char>>("ScrollNextName", &ScrolledTable::SetScrollNextName, none);
  r.RegisterProperty<ScrolledTable, KIV::TString<char>>("ActionPrevButton", &ScrolledTable::SetActionPrevButton, none);
  r.RegisterProperty<ScrolledTable, KIV::TString<char>>("ActionNextButton", &ScrolledTable::SetActionNextButton, none);
  r.RegisterProperty<ScrolledTable, bool>("SendIdOnButtonPressed", &ScrolledTable::SetSendIdOnButtonPressed, none);
}

namespace {
// The comma expression builds the class id while globals are initialised and yields true, just to
// give the constant a value.
[[maybe_unused]] const bool g_scrolledTableIdBuilt = (ScrolledTableClassId(), true);
}

}  // namespace Widgets
