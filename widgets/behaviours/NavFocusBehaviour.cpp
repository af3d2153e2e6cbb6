#include "widgets/behaviours/NavFocusBehaviour.h"

#include <algorithm>
#include <cstdlib>

#include "flow/properties/SetPropertyFunctor.h"
#include "widgets/behaviours/BoundPropertyKey.h"
#include "widgets/behaviours/ListFocus.h"
#include "widgets/controls/Button.h"
#include "widgets/views/View.h"

namespace Widgets {

namespace {

struct NavFocusNames {
  CObjectId reset{"ReSetFocus"}, next{"NextIndexFocusRequest"}, prev{"PrevIndexFocusRequest"},
      nextCompute{"NextComputeIndexFocusRequest"}, prevCompute{"PrevComputeIndexFocusRequest"},
      first{"FirstIndexFocusRequest"}, last{"LastIndexFocusRequest"}, removeAll{"RemoveAllFocus"},
      restoreAll{"RestoreAllFocus"}, check{"CheckFocus"}, replay{"ReplayFocusAnim"}, collect{"CollectItemFinish"},
      focusActivation{"FocusActivation"};
};
const NavFocusNames& NavFocusN() {
  static const NavFocusNames s_names;
  return s_names;
}

// The answers, identified once at start-up with the requests.
[[maybe_unused]] const bool g_navFocusIdsBuilt = [] {
  NavFocusBehaviourClassId();
  NavFocusN();
  for (const char* answer : {"ReSetFocusFinished", "NextIndexFocusDone", "PrevIndexFocusDone", "NextIndexFocusFail",
                             "PrevIndexFocusFail", "NextComputeIndexFocusFail", "PrevComputeIndexFocusFail",
                             "CheckFocusFailedTooBig", "CheckFocusFailedTooLittle", "CheckFocusSuccess",
                             "NextIndexFailToSetFocus", "PrevIndexFailToSetFocus", "ReplayFocusAnimFinish"}) {
    (void)CObjectId(answer);
  }
  return true;
}();

}  // namespace

const ClassID& NavFocusBehaviourClassId() {
  static const ClassID s_id("NavFocusBehaviour", &BehaviourClassId());
  return s_id;
}

NavFocusBehaviour::NavFocusBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  m_windowSizeProperty.BindSetter(this, &NavFocusBehaviour::SetWindowSize);
  m_windowSizeProperty.BindGetter(this, &NavFocusBehaviour::GetWindowSize);
  m_windowOffsetProperty.BindSetter(this, &NavFocusBehaviour::SetWindowOffset);
  m_windowOffsetProperty.BindGetter(this, &NavFocusBehaviour::GetWindowOffset);
  m_focusPathProperty.BindSetter(this, &NavFocusBehaviour::SetFocusPathText);
  m_focusPathProperty.BindGetter(this, &NavFocusBehaviour::GetFocusPathText);
  for (DataView::IModelBinder* property : std::initializer_list<DataView::IModelBinder*>{
           &changeLayerOnFocus, &stepSize, &m_windowSizeProperty, &itemCount, &m_windowOffsetProperty,
           &m_focusPathProperty, &focusPathAtCurrentIndex}) {
    RegisterElement(property);
  }
  // The view tells its behaviours when its focus is switched on ("FocusActivation").
  if (ownerView != nullptr) ownerView->AddBehaviour(this);
}

NavFocusBehaviour::~NavFocusBehaviour() {
  if (View* view = GetOwnerView()) view->RemoveBehaviour(this);
  ClearElements();
}

void NavFocusBehaviour::Send(const char* event) { SendEvent(CObjectId(event), NoValue()); }

void NavFocusBehaviour::OnPropertyChanged(const CObjectId& propertyId, void* value) {
  if (propertyId == NavFocusN().focusActivation && value != nullptr && *static_cast<bool*>(value)) Send("ReSetFocus");
}

void NavFocusBehaviour::SetWindowSize(int size) {
  if (size == m_windowSize) return;
  m_windowSize = size;
  m_automaticWindow = false;
  HandleAction(NavFocusN().reset, NoValue(), GetElementId());
}

void NavFocusBehaviour::SetWindowOffset(int offset) {
  if (offset == m_windowOffset) return;
  m_windowOffset = offset;
  List* list = GetTarget(0);
  if (list == nullptr || list->GetFocusIndex() >= offset) return;
  SetFocus(offset);
  HandleAction(NavFocusN().reset, NoValue(), GetElementId());
}

void NavFocusBehaviour::SetFocusPath(const char* path) {
  m_focusPath = path != nullptr ? path : "";
  if (List* list = GetTarget(0)) focusPathAtCurrentIndex.Set(Text(FocusPathOf(list->GetFocusIndex())));
}

void NavFocusBehaviour::AddOverrideFocusPath(const Parameters& parameters) {
  if (parameters.Count() != 2) return;
  char* end = nullptr;
  const long index = std::strtol(parameters[0].c_str(), &end, 10);
  if (end == parameters[0].c_str()) return;
  m_overrides.Insert(static_cast<int>(index), Path(parameters[1].c_str()));
}

void NavFocusBehaviour::RegisterProperties(CPropertiesRegister& r) {
  RegisterBoundPropertyKeys(r, NavFocusBehaviourClassId(),
                            {{"ChangeLayerOnFocus", "false"}, {"StepSize", "0"}, {"WindowSize", "0"}, {"WindowOffset", "0"},
                             {"FocusPath", ""}, {"FocusPathAtCurrentIndex", ""}});
  const CObjectId& c = NavFocusBehaviourClassId().GetId();
  if (auto* f = NewSetFunctor<GSetPropretyFunctor1<NavFocusBehaviour, int>>(&NavFocusBehaviour::SetFocusIndexKey)) {
    r.InsertProperty(c, "FocusIndex", f, "1");
  }
  if (auto* f = NewSetFunctor<GSetPropretyFunctor1<NavFocusBehaviour, int>>(&NavFocusBehaviour::IgnoreItemCount)) {
    r.InsertProperty(c, "ItemCount", f, "0");
  }
  using Override = GSetPropretyFunctor1<NavFocusBehaviour, Parameters>;
  if (auto* f = NewSetFunctor<Override>(&NavFocusBehaviour::AddOverrideFocusPath)) {
    r.InsertProperty(c, "OverrideFocusPath", f, CPropertiesRegister::kNullValue);
  }
}

void NavFocusBehaviour::RecomputeWindowSize() {
  List* list = GetTarget(0);
  if (list == nullptr || !m_automaticWindow) return;
  if (itemCount.GetStored() != list->GetItemCount()) itemCount.Set(list->GetItemCount());
  m_windowSize = list->GetItemCount() - 2 * m_windowOffset;
}

const char* NavFocusBehaviour::FocusPathOf(int item) const {
  if (const Path* path = m_overrides.Find(item)) return path->c_str();
  return m_focusPath.c_str();
}

void NavFocusBehaviour::SetFocus(int item) {
  List* list = GetTarget(0);
  if (list == nullptr) return;
  list->SetFocusIndex(item);
  focusPathAtCurrentIndex.Set(Text(FocusPathOf(list->GetFocusIndex())));
}

bool NavFocusBehaviour::ApplyFocus(int item, bool replay) {
  List* list = GetTarget(0);
  FastWidget* widget = list != nullptr ? list->GetItem(item) : nullptr;
  if (widget == nullptr) return false;
  if (changeLayerOnFocus.GetStored()) ListFocus::RaiseItem(list, item);
  const char* path = FocusPathOf(item);
  const bool withPath = path[0] != '\0';
  FastWidget* found = ListFocus::WidgetAt(widget, path);
  Button* candidate = found != nullptr && found->IsA(ButtonClassId()) ? static_cast<Button*>(found) : nullptr;
  if (candidate != nullptr) {
    // A disabled button (RemoveAllFocus) does not take the focus, nor one that may never have it.
    if (!candidate->IsElementEnabled() || !candidate->GetCanHaveFocus()) return false;
    candidate->Refocus(replay);
    return true;
  }
  if (withPath) return ListFocus::TakePadFocus(found);
  return widget->IsA(FrameButtonClassId()) && ListFocus::TakePadFocus(widget);
}

bool NavFocusBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  List* list = GetTarget(0);
  if (list == nullptr) return false;
  RecomputeWindowSize();
  const NavFocusNames& n = NavFocusN();
  if (action == n.next || action == n.nextCompute) {
    NextFocus(list, action == n.nextCompute);
  } else if (action == n.prev || action == n.prevCompute) {
    PrevFocus(list, action == n.prevCompute);
  } else if (action == n.restoreAll) {
    SetAllFocusWidgets(list, true);
  } else if (action == n.removeAll) {
    SetAllFocusWidgets(list, false);
  } else if (action == n.first) {
    FocusItem(m_windowStart);
  } else if (action == n.last) {
    LastFocus(list);
  } else if (action == n.check) {
    CheckFocus(list);
  } else if (action == n.reset) {
    ApplyFocus(list->GetFocusIndex(), false);
    Send("ReSetFocusFinished");
  } else if (action == n.collect) {
    RecomputeWindowSize();
  } else if (action == n.replay) {
    ApplyFocus(list->GetFocusIndex(), true);
    Send("ReplayFocusAnimFinish");
  }
  return false;
}

void NavFocusBehaviour::NextFocus(List* list, bool compute) {
  const int step = stepSize.GetStored();
  if (step == 0) {
    Send("NextIndexFailToSetFocus");
    return;
  }
  const long long c = list->GetFocusIndex();
  const long long u = ListFocus::FocusedData(list, true);
  const int count = list->GetDataNumber();
  int target = static_cast<int>(c + step);
  if (c + step > LastItem() || (compute && u + step >= count)) {
    if (!list->IsCircular()) {
      Send(u < count - 1 ? "NextIndexFocusFail" : "NextComputeIndexFocusFail");
      return;
    }
    target = m_windowOffset;
  }
  SetFocus(target);
  if (!ApplyFocus(target, false)) Send("NextIndexFailToSetFocus");
  Send("NextIndexFocusDone");
}

void NavFocusBehaviour::PrevFocus(List* list, bool compute) {
  const int step = stepSize.GetStored();
  if (step == 0) {
    Send(compute ? "PrevComputeIndexFocusFail" : "PrevIndexFailToSetFocus");
    return;
  }
  const long long c = list->GetFocusIndex();
  const long long u = ListFocus::FocusedData(list, true);
  int target = static_cast<int>(c - step);
  if (c - step < m_windowStart) {
    if (!list->IsCircular()) {
      Send(u > 0 ? "PrevIndexFocusFail" : "PrevComputeIndexFocusFail");
      return;
    }
    target = LastItem();
    if (compute && !list->IsCircularData()) target = std::min(target, list->GetDataNumber() - 1);
  }
  SetFocus(target);
  if (!ApplyFocus(target, false)) Send("PrevIndexFailToSetFocus");
  Send("PrevIndexFocusDone");
}

void NavFocusBehaviour::LastFocus(List* list) {
  const long long step = stepSize.GetStored();
  const long long count = list->GetDataNumber();
  long long v = ListFocus::FocusedData(list, true);
  long long w = list->GetFocusIndex();
  if (v >= count) {
    w += (count - 1) - v;
    v = count - 1;
  }
  // Both grow by one while w + step <= last and v + step < count: that many times at once.
  const long long grow = std::min(static_cast<long long>(LastItem()) - step - w + 1, count - step - v);
  if (grow > 0) w += grow;
  FocusItem(static_cast<int>(w));
}

void NavFocusBehaviour::CheckFocus(List* list) {
  if (list->IsComputePending()) {
    const long long row = static_cast<long long>(list->GetComputeIndex()) - list->GetCurrentIndex();
    if (row < list->GetItemCount()) {
      FocusItem(static_cast<int>(row + m_windowOffset));
      list->ClearComputePending();
      return;
    }
  }
  const int c = list->GetFocusIndex();
  if (c >= m_windowStart && c <= LastItem() && ListFocus::FocusedData(list, true) < list->GetDataNumber()) {
    Send("CheckFocusSuccess");
  } else if (c < m_windowStart) {
    Send("CheckFocusFailedTooLittle");
  } else {
    Send("CheckFocusFailedTooBig");
  }
}

void NavFocusBehaviour::SetAllFocusWidgets(List* list, bool restore) {
  for (int i = 0; i < list->GetItemCount(); ++i) {
    const char* path = FocusPathOf(i);
    if (restore) {
      FastWidget* widget = path[0] != '\0' ? ListFocus::WidgetAt(list->GetItem(i), path) : nullptr;
      if (widget == nullptr) continue;
      widget->SetEnabled(true);
      if (i == list->GetFocusIndex()) ApplyFocus(i, false);
    } else {
      FastWidget* widget = ListFocus::WidgetAt(list->GetItem(i), path);
      if (widget != nullptr && widget->IsA(ButtonClassId())) widget->SetEnabled(false);
    }
  }
}

}  // namespace Widgets
