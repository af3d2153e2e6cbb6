#include "widgets/behaviours/NavigationBehaviour.h"

#include "widgets/behaviours/BoundPropertyKey.h"
#include "widgets/behaviours/ListFocus.h"

namespace Widgets {

namespace {

struct NavigationNames {
  CObjectId check{"NeedNavigationCheck"}, next{"NextDataNavigationRequest"}, prev{"PrevDataNavigationRequest"},
      nextCompute{"NextComputeNavigationRequest"}, nextWindows{"NextWindowsNavigationRequest"},
      first{"FirstIndexNavigationRequest"}, last{"LastIndexNavigationRequest"}, startWait{"StartWaitNavigation"},
      stopWait{"StopWaitNavigation"}, checkFinished{"NavigationCheckFinished"}, checkFail{"NavigationCheckFail"},
      nextDone{"NextDataNavigationDone"}, prevDone{"PrevDataNavigationDone"}, nextFail{"NextDataNavigationFail"},
      nextUseless{"NextDataNavigationUseless"}, prevFail{"PrevDataNavigationFail"},
      prevUseless{"PrevDataNavigationUseless"}, nextFailLast{"NextNavigationFailAtLastine"},
      prevFailFirst{"PreNavigationFailAtFirstLine"}, firstDone{"FirstIndexNavigationDone"},
      lastDone{"LastIndexNavigationDone"}, updateNeeded{"UPDATE_NEEDED"}, updateFinished{"UPDATE_FINISHED"};
};
const NavigationNames& NavigationN() {
  static const NavigationNames s_names;
  return s_names;
}

[[maybe_unused]] const bool g_navigationIdsBuilt = (NavigationBehaviourClassId(), NavigationN(), true);

KIV::GVariant IntValue(int value) {
  KIV::GVariant v;
  v.SetInt(value);
  return v;
}

}  // namespace

const ClassID& NavigationBehaviourClassId() {
  static const ClassID s_id("NavigationBehaviour", &BehaviourClassId());
  return s_id;
}

NavigationBehaviour::NavigationBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  m_offset.BindSetter(this, &NavigationBehaviour::SetOffset);
  m_offset.BindGetter(this, &NavigationBehaviour::GetOffset);
  RegisterElement(&m_stepSize);
  RegisterElement(&m_offset);
}

NavigationBehaviour::~NavigationBehaviour() { ClearElements(); }

void NavigationBehaviour::RegisterProperties(CPropertiesRegister& r) {
  RegisterBoundPropertyKeys(r, NavigationBehaviourClassId(), {{"StepSize", "1"}, {"Offset", "-1"}});
}

void NavigationBehaviour::SetOffset(int offset) {
  m_offsetValue = offset;
  if (List* list = GetTarget(0)) list->SetCurrentIndex(offset, true);
}

bool NavigationBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  List* list = GetTarget(0);
  if (list == nullptr) return false;
  const NavigationNames& n = NavigationN();
  if (action == n.stopWait) {
    m_waiting = false;
  } else if (action == n.startWait) {
    m_waiting = true;
  } else if (action == n.check) {
    Check(list);
  } else if (m_waiting) {
    // A scroll is still being shown: dropped.
  } else if (action == n.first) {
    list->SetCurrentIndex(0, false);
    SendEvent(n.firstDone, NoValue());
  } else if (action == n.last) {
    LastIndex(list);
  } else if (action == n.next || action == n.nextCompute || action == n.nextWindows) {
    Next(list, action);
  } else if (action == n.prev) {
    Prev(list);
  }
  return false;
}

void NavigationBehaviour::Check(List* list) {
  const NavigationNames& n = NavigationN();
  const int count = list->GetDataNumber();
  if (count <= 0) {
    SendEvent(n.checkFail, NoValue());
    return;
  }
  const int step = m_stepSize.GetStored();
  if (list->IsComputePending()) {
    if (step < 1) {
      SendEvent(n.checkFail, NoValue());
      return;
    }
    const int compute = list->GetComputeIndex();
    int first = compute - compute % step;
    const int items = list->GetItemCount();
    if (count < first + items && (first + items - count) % step == 0) first = count - items;
    list->SetCurrentIndex(first, false);
    return;
  }
  const int current = list->GetCurrentIndex();
  if (current >= 0 && current < count) {
    SendEvent(n.checkFinished, NoValue());
    return;
  }
  if (list->IsCircularData()) {
    int wrapped = current % count;
    if (wrapped < 0) wrapped += count;
    list->SetCurrentIndex(wrapped, false);
  } else {
    list->SetCurrentIndex(0, false);
  }
}

void NavigationBehaviour::LastIndex(List* list) {
  const int count = list->GetDataNumber();
  if (count <= 0) return;
  const int step = m_stepSize.GetStored();
  const int start = list->GetCurrentIndex();
  int c = start;
  // On a circular list, or with a step of 0, the focused datum never passes the data: the walk is cut
  // after DataCount steps (more only when it starts before the data) and the window stays where it
  // was.
  const int from = ListFocus::FocusedData(list, true);
  const long long limit = static_cast<long long>(count) + (from < 0 ? -static_cast<long long>(from) : 0);
  long long steps = 0;
  while (ListFocus::FocusedData(list, true) < count && steps < limit) {
    c += step;
    list->SetCurrentIndex(c, false);
    ++steps;
  }
  if (ListFocus::FocusedData(list, true) < count) {
    list->SetCurrentIndex(start, false);
  } else if (step != 0) {
    const int focused = ListFocus::FocusedData(list, true);
    if (focused - count >= step || focused / step > (count - 1) / step) list->SetCurrentIndex(c - step, false);
  }
  SendEvent(NavigationN().lastDone, NoValue());
}

void NavigationBehaviour::Moved(bool changed, int previous, const CObjectId& done, const CObjectId& useless) {
  m_waiting = true;
  if (changed) {
    SendEvent(done, IntValue(previous));
  } else {
    SendEvent(useless, NoValue());
  }
}

void NavigationBehaviour::Next(List* list, const CObjectId& request) {
  const NavigationNames& n = NavigationN();
  const int count = list->GetDataNumber();
  const int step = m_stepSize.GetStored();
  const int current = list->GetCurrentIndex();
  long long h = current;
  if (request == n.nextCompute) {
    h = ListFocus::FocusedData(list, true);
    if (list->IsCircularData()) {
      // Without data there is nothing to reduce by: the request fails at once.
      if (count <= 0) {
        SendEvent(n.nextFail, NoValue());
        return;
      }
      if (h >= count - 1) h -= (h - (count - 1)) / count * count + count;
    }
  } else if (request == n.nextWindows && !list->IsCircularData()) {
    h = static_cast<long long>(current) + list->GetWindowSize() - 1;
  }
  if (step != 0 && h + step < count) {
    Moved(list->SetCurrentIndex(current + step, false), current, n.nextDone, n.nextUseless);
  } else if (step != 0 && list->IsCircularData()) {
    Moved(list->SetCurrentIndex(0, false), current, n.nextDone, n.nextUseless);
  } else {
    SendEvent(n.nextFail, NoValue());
    if (step != 0 && (count - 1) / step == ListFocus::FocusedData(list, true) / step) SendEvent(n.nextFailLast, NoValue());
  }
}

void NavigationBehaviour::Prev(List* list) {
  const NavigationNames& n = NavigationN();
  const int step = m_stepSize.GetStored();
  const int c = list->GetCurrentIndex();
  if (step != 0 && static_cast<long long>(c) - step >= 0) {
    Moved(list->SetCurrentIndex(c - step, false), c, n.prevDone, n.prevUseless);
  } else if (step != 0 && list->IsCircularData()) {
    Moved(list->SetCurrentIndex(list->GetDataNumber() - 1, false), c, n.prevDone, n.prevUseless);
  } else {
    SendEvent(n.prevFail, NoValue());
    if (ListFocus::FocusedData(list, true) < step) SendEvent(n.prevFailFirst, NoValue());
  }
}

}  // namespace Widgets
