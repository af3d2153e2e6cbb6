/*
 * Turns named requests into changes of two list positions: the current index, where the data
 * window starts, and the focus index, counted from there. HandleAction gathers the settings into a
 * Grid and picks one method. The methods build on each other: a step that leaves the window first
 * moves by a line and then places the focus on that line. Window moves are followed by CheckIndex,
 * which brings the window back to a line start and the focus back onto data. Inner calls pass send
 * as false, so that only the method that took the request answers.
 */
#include "widgets/behaviours/GridNavigationBehaviour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "widgets/behaviours/BoundPropertyKey.h"
#include "widgets/behaviours/ListFocus.h"

namespace Widgets {

namespace {

// Ids of the requests in the first group and of the answers in the second. The strings are the
// contract with whoever sends the requests or listens on the list, so a changed one silently cuts
// that link.
struct GridNames {
  CObjectId record{"GridNavRecordCurrentIndexRequest"}, previousName{"GridNavComputePreviousIndexNameRequest"},
      checkIndex{"GridNavCheckIndexRequest"}, nextStep{"GridNavNextStepRequest"}, nextLine{"GridNavNextLineRequest"},
      prevStep{"GridNavPrevStepRequest"}, prevLine{"GridNavPrevLineRequest"}, firstData{"GridNavGoToFirstDataRequest"},
      firstFocus{"GridNavGoToFirstFocusRequest"}, lastData{"GridNavGoToLastDataRequest"},
      lastFocus{"GridNavGoToLastFocusRequest"}, lastFocusLine{"GridNavGoToLastFocusLineRequest"},
      firstFocusLine{"GridNavGoToFirstFocusLineRequest"}, lastFocusOnLine{"GridNavGoToLastFocusOnLineRequest"},
      firstFocusOnLine{"GridNavGoToFirstFocusOnLineRequest"}, resetFocus{"GridNavResetFocusRequest"},
      recompute{"GridNavRecomputeMaxItemForListRequest"}, desactive{"DesactiveFocusRequest"},
      active{"ActiveFocusRequest"};
  CObjectId recordDone{"GridNavRecordCurrentIndexDone"}, previousNameDone{"GridNavComputePreviousIndexNameDone"},
      checkIndexDone{"GridNavCheckIndexDone"}, nextStepDone{"GridNavNextStepDone"}, nextStepFail{"GridNavNextStepFail"},
      nextStepFailLine{"GridNavNextStepFailAtLastLine"}, nextStepFailData{"GridNavNextStepFailAtLastData"},
      nextLineDone{"GridNavNextLineDone"}, nextLineFail{"GridNavNextLineFail"},
      nextLineFailLine{"GridNavNextLineFailAtLastLine"}, nextLineFailData{"GridNavNextLineFailAtLastData"},
      prevStepDone{"GridNavPrevStepDone"}, prevStepFail{"GridNavPrevStepFail"},
      prevStepFailLine{"GridNavPrevStepFailAtFirstLine"}, prevStepFailData{"GridNavPrevStepFailAtFirstData"},
      prevLineDone{"GridNavPrevLineDone"}, prevLineFail{"GridNavPrevLineFail"},
      prevLineFailLine{"GridNavPrevLineFailAtFirstLine"}, prevLineFailData{"GridNavPrevLineFailAtFirstData"},
      firstDataDone{"GridNavGoToFirstDataDone"}, firstFocusDone{"GridNavGoToFirstFocusDone"},
      lastDataDone{"GridNavGoToLastDataDone"}, lastFocusDone{"GridNavGoToLastFocusDone"},
      lastFocusOnLineDone{"GridNavGoToLastFocusOnLineDone"}, firstFocusOnLineDone{"GridNavGoToFirstFocusOnLineDone"},
      lastFocusLineDone{"GridNavGoToLastFocusLineDone"}, lastFocusLineFail{"GridNavGoToLastFocusLineFail"},
      firstFocusLineDone{"GridNavGoToFirstFocusLineDone"}, resetFocusDone{"GridNavResetFocusDone"},
      recomputeDone{"GridNavRecomputeMaxItemForListDone"}, recomputeNoNeed{"GridNavRecomputeMaxItemForListNoNeed"};
};
const GridNames& GridN() {
  static const GridNames s_names;
  return s_names;
}

// Builds the class id and all the names during static initialization rather than in the middle of
// the first request.
[[maybe_unused]] const bool g_gridIdsBuilt = (GridNavigationBehaviourClassId(), GridN(), true);

// Rounds up: 10 items in lines of 3 give 4 lines, 9 items give 3. The divisor must not be 0, which
// HandleAction ensures by refusing a line size below 1.
int CeilDiv(int a, int b) { return static_cast<int>(std::ceil(static_cast<float>(a) / static_cast<float>(b))); }

}  // namespace

const ClassID& GridNavigationBehaviourClassId() {
  static const ClassID s_id("GridNavigationBehaviour", &BehaviourClassId());
  return s_id;
}

int GridNavigationBehaviour::Grid::LineCount() const { return CeilDiv(count, line); }
int GridNavigationBehaviour::Grid::WindowLines() const { return CeilDiv(window, line); }
// Counts lines from the start of the data, not of the window. A caller that needs the line within
// the window subtracts Current() / line.
int GridNavigationBehaviour::Grid::FocusLine() const { return ListFocus::FocusedData(list, false) / line; }
int GridNavigationBehaviour::Grid::Focused() const { return ListFocus::FocusedData(list, true); }

GridNavigationBehaviour::GridNavigationBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  for (DataView::IModelBinder* property : std::initializer_list<DataView::IModelBinder*>{
           &oneStepSize, &oneLineSize, &windowSize, &windowOffset, &itemCount, &focusPath, &nameAtLastFocusIndex,
           &nameAtLastComputeIndex}) {
    RegisterElement(property);
  }
}

// Runs while the registered properties still exist, since members are destroyed only after this
// body.
GridNavigationBehaviour::~GridNavigationBehaviour() { ClearElements(); }

void GridNavigationBehaviour::RegisterProperties(CPropertiesRegister& r) {
  // These defaults repeat the initial values of the members in the header, so change both
  // together.
  RegisterBoundPropertyKeys(r, GridNavigationBehaviourClassId(),
                            {{"OneStepSize", "1"}, {"OneLineSize", "3"}, {"WindowSize", "9"}, {"WindowOffset", "0"},
                             {"ItemCount", "9"}, {"FocusPath", ""}});
}

bool GridNavigationBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  List* list = GetTarget(0);
  // Lines of no items have no meaning (and would divide by zero): nothing is answered.
  if (list == nullptr || oneLineSize.GetStored() < 1) return false;
  // The sizes are copied once per request, but Focus(), Current() and what is derived from them
  // read the list on each call. After a SetFocus or SetCurrent the same Grid gives the new
  // position, and the combined moves rely on that.
  const Grid g{list,
               oneStepSize.GetStored(),
               oneLineSize.GetStored(),
               windowSize.GetStored(),
               itemCount.GetStored(),
               list->GetDataNumber()};
  const GridNames& n = GridN();
  if (action == n.record) {
    // Keeps the position from before a move, for ComputePreviousIndexName to compare with the
    // later one.
    m_recordedFocus = g.Focus();
    m_recordedCurrent = g.Current();
    Send(true, n.recordDone);
  } else if (action == n.previousName) {
    ComputePreviousIndexName(g);
  } else if (action == n.checkIndex) {
    CheckIndex(g, true);
  } else if (action == n.nextStep) {
    NextStep(g, true);
  } else if (action == n.prevStep) {
    PrevStep(g, true);
  } else if (action == n.nextLine) {
    NextLine(g, true, true);
  } else if (action == n.prevLine) {
    PrevLine(g, true);
  } else if (action == n.firstData) {
    GoToFirstData(g, true);
  } else if (action == n.lastData) {
    GoToLastData(g, true);
  } else if (action == n.firstFocus) {
    GoToFirstFocus(g, true);
  } else if (action == n.lastFocus) {
    GoToLastFocus(g, true);
  } else if (action == n.firstFocusOnLine) {
    GoToFirstFocusOnLine(g, true);
  } else if (action == n.lastFocusOnLine) {
    GoToLastFocusOnLine(g, true);
  } else if (action == n.firstFocusLine) {
    GoToFirstFocusLine(g, true);
  } else if (action == n.lastFocusLine) {
    GoToLastFocusLine(g, true);
  } else if (action == n.resetFocus) {
    // Setting the same index again is not idle: it raises the item and takes the pad focus anew.
    SetFocus(g, g.Focus());
    Send(true, n.resetFocusDone);
  } else if (action == n.recompute) {
    RecomputeMaxItem(g);
  } else if (action == n.desactive) {
    SetItemsActivation(g, false);
  } else if (action == n.active) {
    // Activation comes first, so that the focused widget is active again when it takes the pad
    // focus.
    SetItemsActivation(g, true);
    SetFocus(g, g.Focus());
  }
  return false;
}

void GridNavigationBehaviour::Send(bool send, const CObjectId& event) {
  if (send) SendEvent(event, NoValue());
}

void GridNavigationBehaviour::SetFocus(const Grid& g, int index) {
  // The list receives the index even when it has no item there; only the raising and the pad focus
  // are then skipped.
  g.list->SetFocusIndex(index);
  FastWidget* item = g.list->GetItem(index);
  if (item == nullptr) return;
  ListFocus::RaiseItem(g.list, index);
  ListFocus::TakePadFocus(ListFocus::WidgetAt(item, focusPath.GetStored().c_str()));
}

// Without a pending compute this repairs the position. With one, only a direct request (send is
// true) applies it; nested calls return at once, so the GoTo methods used below do not start the
// same work again.
void GridNavigationBehaviour::CheckIndex(const Grid& g, bool send) {
  List* list = g.list;
  if (!list->IsComputePending()) {
    // The window must start on a line: with lines of 3, index 4 has remainder 1 and becomes 3.
    // This precedes the focus test because GoToLastFocus works from the current index.
    if (g.Current() % g.line != 0) SetCurrent(g, g.Current() - g.Current() % g.line);
    // Only at the first level: the last focus checks the index again, and with a focus offset the
    // focused datum may never come back inside the data.
    if (g.Focused() > g.count - 1 && m_checkDepth == 0) {
      ++m_checkDepth;
      GoToLastFocus(g, false);
      --m_checkDepth;
    }
    Send(send, GridN().checkIndexDone);
    return;
  }
  if (!send) return;
  const int compute = list->GetComputeIndex();
  const int c = compute % g.line;
  // Tests whether a full window from the compute index's line would run past the data. With 20
  // data, 9 items, a window of 9 and lines of 3, index 7 gives 7 + 9 - 1 = 15, so the window
  // starts at 6 and the focus is 1. Index 16 gives 24, so the window takes its last start, 12, and
  // the focus is 4.
  if (g.count < compute + list->GetItemCount() - c) {
    GoToLastData(g, false);
  } else {
    SetCurrent(g, compute - c);
  }
  if (compute - g.Current() < g.count) {
    SetFocus(g, compute - g.Current());
  } else {
    GoToLastFocus(g, false);
  }
  // Cleared last, because the nested CheckIndex calls above return early only while the compute is
  // pending.
  list->ClearComputePending();
}

// Tries to stay inside the window, and otherwise scrolls by a line and takes that line's first
// item. With lines of 3, 9 items, 20 data and no focus offset, a step from focus 8 at current
// index 0 moves the window to 3 and the focus to 6, which is datum 9.
void GridNavigationBehaviour::NextStep(const Grid& g, bool send) {
  const GridNames& n = GridN();
  if (g.Focused() + g.step < g.count) {
    if (g.Focus() + g.step < g.items) {
      SetFocus(g, g.Focus() + g.step);
      Send(send, n.nextStepDone);
      return;
    }
    if (g.Current() / g.line < g.LastFirstLine() - 1) {
      // The data check is off because the next datum exists even where none lies straight below
      // the focus. With 10 data and focus 8 at index 0, 8 + 3 is past the end, yet datum 9 is
      // reachable: the window moves to 3 and CheckIndex pulls the focus back to 6.
      NextLine(g, false, false);
      GoToFirstFocusOnLine(g, false);
      Send(send, n.nextStepDone);
      return;
    }
  }
  // The general failure goes out first, then the reasons that apply; both can hold, as on the last
  // datum.
  Send(send, n.nextStepFail);
  if (g.FocusLine() == g.LineCount() - 1) Send(send, n.nextStepFailLine);
  if (g.Focused() == g.count - 1) Send(send, n.nextStepFailData);
}

// Mirrors NextStep, but lands on the last item of the line above. With lines of 3, a step of 1
// from focus 0 at current index 3 moves the window to 0 and the focus to 2.
void GridNavigationBehaviour::PrevStep(const Grid& g, bool send) {
  const GridNames& n = GridN();
  if (g.Focused() - g.step >= 0) {
    if (g.Focus() - g.step >= 0) {
      SetFocus(g, g.Focus() - g.step);
      Send(send, n.prevStepDone);
      return;
    }
    if (g.Current() / g.line > 0) {
      PrevLine(g, false);
      GoToLastFocusOnLine(g, false);
      Send(send, n.prevStepDone);
      return;
    }
  }
  Send(send, n.prevStepFail);
  if (g.FocusLine() == 0) Send(send, n.prevStepFailLine);
  if (g.Focused() == 0) Send(send, n.prevStepFailData);
}

// Moves the focus if the window has a line below it, and otherwise moves the window under an
// unchanged focus index. With dataCheck a datum must lie straight below: with 10 data in lines of
// 3, datum 6 can go down to 9, but datum 7 cannot go down.
void GridNavigationBehaviour::NextLine(const Grid& g, bool send, bool dataCheck) {
  const GridNames& n = GridN();
  const bool dataBelow = g.Focused() + g.line < g.count;
  if (g.Focus() + g.line < g.items && dataBelow) {
    SetFocus(g, g.Focus() + g.line);
  } else if (g.Current() / g.line < g.LastFirstLine() - 1 && (dataBelow || !dataCheck)) {
    SetCurrent(g, g.Current() + g.line);
  } else {
    Send(send, n.nextLineFail);
    if (g.LineCount() == g.FocusLine() + 1) Send(send, n.nextLineFailLine);
    if (g.count == g.Focused() + 1) Send(send, n.nextLineFailData);
    return;
  }
  // A window moved without the data check can leave the focus beyond the last datum; this brings
  // it back.
  CheckIndex(g, false);
  Send(send, n.nextLineDone);
}

// Needs no data test, since data before an existing datum always exists. In lines of 3, focus 4
// goes to 1, while focus 1 at current index 3 stays 1 and the window moves to 0.
void GridNavigationBehaviour::PrevLine(const Grid& g, bool send) {
  const GridNames& n = GridN();
  if (g.Focus() - g.line >= 0) {
    SetFocus(g, g.Focus() - g.line);
  } else if (g.Current() / g.line >= 1) {
    SetCurrent(g, g.Current() - g.line);
  } else {
    Send(send, n.prevLineFail);
    if (g.FocusLine() == 0) Send(send, n.prevLineFailLine);
    if (g.Focused() == 0) Send(send, n.prevLineFailData);
    return;
  }
  CheckIndex(g, false);
  Send(send, n.prevLineDone);
}

// Moves the window only; the focus index stays unless CheckIndex finds it beyond the data.
void GridNavigationBehaviour::GoToFirstData(const Grid& g, bool send) {
  SetCurrent(g, 0);
  CheckIndex(g, false);
  Send(send, GridN().firstDataDone);
}

void GridNavigationBehaviour::GoToLastData(const Grid& g, bool send) {
  // Fewer data lines than the window shows: the window starts at the first line, never before it.
  SetCurrent(g, std::max(0, (g.LastFirstLine() - 1) * g.line));
  CheckIndex(g, false);
  Send(send, GridN().lastDataDone);
}

// Takes the first item of the window, not of the data, so the list is not scrolled back to its
// start.
void GridNavigationBehaviour::GoToFirstFocus(const Grid& g, bool send) {
  SetFocus(g, 0);
  CheckIndex(g, false);
  Send(send, GridN().firstFocusDone);
}

void GridNavigationBehaviour::GoToLastFocus(const Grid& g, bool send) {
  // Counts the places of the window that have no datum. With 20 data and 9 items at current index
  // 12 that is 12 + 9 - 20 = 1, so the focus goes to 9 - 1 - 1 = 7, which is datum 19.
  const int past = g.count < g.Current() + g.items ? g.Current() + g.items - g.count : 0;
  SetFocus(g, g.items - past - 1);
  CheckIndex(g, false);
  Send(send, GridN().lastFocusDone);
}

void GridNavigationBehaviour::GoToFirstFocusOnLine(const Grid& g, bool send) {
  SetFocus(g, g.line * (g.FocusLine() - g.Current() / g.line));
  CheckIndex(g, false);
  Send(send, GridN().firstFocusOnLineDone);
}

void GridNavigationBehaviour::GoToLastFocusOnLine(const Grid& g, bool send) {
  // The index just behind the focused line within the window; past then takes off what a partly
  // filled last line lacks. With current index 3, focus 6, lines of 3 and 11 data, d is 9 and past
  // is 1, so the focus goes to 7, datum 10.
  const int d = g.line * (g.FocusLine() - g.Current() / g.line + 1);
  const int past = g.count < d + g.Current() ? d + g.Current() - g.count : 0;
  SetFocus(g, d - past - 1);
  CheckIndex(g, false);
  Send(send, GridN().lastFocusOnLineDone);
}

void GridNavigationBehaviour::GoToFirstFocusLine(const Grid& g, bool send) {
  const int focusLine = g.FocusLine();
  if (focusLine > 0) SetFocus(g, g.Focus() - g.line * focusLine);
  Send(send, GridN().firstFocusLineDone);
}

void GridNavigationBehaviour::GoToLastFocusLine(const Grid& g, bool send) {
  const int windowLines = g.WindowLines();
  // Already on the window's last line: the focus stays and no event is sent.
  if (g.Focus() / g.line >= windowLines - 1) return;
  // The same column on the window's last line: focus 1 with lines of 3 and 3 window lines gives 1
  // + 3 * 2 = 7. Widening before the multiplication keeps large sizes from overflowing int.
  const long long f = static_cast<long long>(g.Focus()) + static_cast<long long>(g.line) * (windowLines - g.Focus() / g.line - 1);
  // Down by one at least once, and on until an item of data exists there (CurrentIndex + f + 1 < DataCount).
  const long long last = std::min(f - 1, static_cast<long long>(g.count) - g.Current() - 2);
  // The target is the smaller of f and the last datum's place in the window: with 6 data at
  // current index 0 it is 5, not 7. A target outside the item count leaves the focus alone and
  // reports failure.
  if (last + 1 < g.items) {
    SetFocus(g, static_cast<int>(last + 1));
    Send(send, GridN().lastFocusLineDone);
  } else {
    Send(send, GridN().lastFocusLineFail);
  }
}

void GridNavigationBehaviour::ComputePreviousIndexName(const Grid& g) {
  // For an unchanged position both names keep their earlier values, and the done event is still
  // sent.
  if (g.Focus() != m_recordedFocus || g.Current() != m_recordedCurrent) {
    const int a = m_recordedFocus;
    // Where the recorded datum sits now: if the window moved from 0 to 3, recorded focus 8 is
    // found at 5.
    const int b = a + m_recordedCurrent - g.Current();
    const auto named = [&g](int index) {
      char digits[16];
      std::snprintf(digits, sizeof(digits), "%d", index);
      Text name(g.list->GetItemsPrefix());
      name += digits;
      return name;
    };
    // Equal indices mean that the window did not move, so the first name is cleared and only the
    // second is given. A negative b means that the datum has left the window at the top.
    nameAtLastFocusIndex.Set(a == b ? Text() : named(a));
    nameAtLastComputeIndex.Set(b < 0 ? Text() : named(b));
  }
  Send(true, GridN().previousNameDone);
}

void GridNavigationBehaviour::RecomputeMaxItem(const Grid& g) {
  // The smaller of the lines the data fill and the lines the list's items fill, in whole lines.
  // With 4 data, lines of 3 and 9 list items it is min(6, 9) = 6, so settings of 9 are lowered to
  // 6. A result above the item count changes nothing.
  const int m = std::min(g.LineCount() * g.line, CeilDiv(g.list->GetItemCount(), g.line) * g.line);
  if (m == g.items && m == g.window) {
    Send(true, GridN().recomputeNoNeed);
  } else if (m < g.items) {
    itemCount.Set(m);
    windowSize.Set(m);
    Send(true, GridN().recomputeDone);
  }
}

void GridNavigationBehaviour::SetItemsActivation(const Grid& g, bool on) {
  // Covers the list's own items and not the ItemCount setting, so items beyond the configured
  // number are switched too.
  for (int i = 0; i < g.list->GetItemCount(); ++i) {
    ListFocus::SetActivation(ListFocus::WidgetAt(g.list->GetItem(i), focusPath.GetStored().c_str()), on);
  }
}

}  // namespace Widgets
