/*
 * Moves a widget from one named state to another, either at once or by way of frame labels in the
 * leaving and entered clips. GoToState sets m_target and enables the entered widget;
 * FinishTransition then disables the old one, makes the target current and starts the next stacked
 * request. A non-empty m_target means that a transition is running. It ends through the end label
 * in OnFrameLabel, a failed action in OnTransitionDone, or directly when nothing is animated.
 */
#include "widgets/core/StatesController.h"

#include "movieplayer/actions/ZL_ZAction.h"
#include "widgets/core/FastWidget.h"

namespace Widgets {

namespace {
bool SameNoCase(const KIV::TString<char>& a, const KIV::TString<char>& b) { return a.EqualsNoCase(b); }
}  // namespace

StatesController::StatesController(const char* prefix) : m_prefix(prefix != nullptr ? prefix : "") {
  m_done.Bind(this, &StatesController::OnTransitionDone);
}

CObjectId StatesController::StateKey(const char* name) {
  KIV::TString<char> upper(name != nullptr ? name : "");
  // Upper case before hashing is what makes "State_Up" and "STATE_UP" give the same key.
  upper.ToUpperCase();
  return CObjectId(upper.c_str());
}

// With the prefix "STATE_", "STATE_UP" gives "UP", the part used in the frame labels. Just the
// length is compared, not the prefix text.
KIV::TString<char> StatesController::ShortName(const KIV::TString<char>& name) const {
  if (name.Length() <= m_prefix.Length()) return KIV::TString<char>();
  return KIV::TString<char>(name.c_str() + m_prefix.Length());
}

FastWidget* StatesController::FindStateWidget(const char* name) const {
  FastWidget* const* found = m_widgets.Find(StateKey(name));
  return found != nullptr ? *found : nullptr;
}

bool StatesController::GoToState(const char* text, bool animate) {
  const KIV::TString<char> name(text != nullptr ? text : "");
  if (m_transitionMode == 0 || SameNoCase(name, m_current)) animate = false;
  if (!m_target.IsEmpty()) {
    if (m_stateAnimationStack) {
      // Only a repeat of the newest request (the target when none is stacked) is dropped.
      const KIV::TString<char>& newest = m_pending.IsEmpty() ? m_target : m_pending.Back();
      if (!SameNoCase(name, newest)) m_pending.PushBack(name);
      return false;
    }
    if (SameNoCase(name, m_target)) return false;
    // Without stacking, the running transition is cut short here. A request to go back to the
    // state being left keeps that state's widget enabled, since it is entered again just below.
    FinishTransition(name.Equals(m_current));
  }
  const bool same = name.Equals(m_current);
  m_target = name;
  FastWidget* entered = FindStateWidget(m_target.c_str());
  if (entered != nullptr) {
    entered->SetEnabled(true);
    if (animate) {
      // Going from "STATE_UP" to "STATE_DOWN" with the prefix "STATE_" sends the entered clip to
      // "FRM_from_UP" and the left one to "FRM_to_DOWN".
      KIV::TString<char> label("FRM_from_");
      label.Append(ShortName(m_current));
      entered->QueueGoToLabel(label.c_str(), nullptr, nullptr, 0);
    } else if (m_startOnStateChange) {
      entered->QueueGoToFrame(0, nullptr, entered->GetMovie(), false);
    }
  }
  FastWidget* left = FindStateWidget(m_current.c_str());
  if (left != nullptr && animate) {
    KIV::TString<char> label("FRM_to_");
    label.Append(ShortName(m_target));
    // Without an action from the pool no transition can run: it ends here.
    if (!left->QueueGoToLabel(label.c_str(), &m_done, nullptr, 0)) FinishTransition(false);
  } else {
    FinishTransition(false);
  }
  return entered != nullptr && !same;
}

void StatesController::FinishTransition(bool keepPrevious) {
  FastWidget* previous = FindStateWidget(m_current.c_str());
  if (previous != nullptr && !SameNoCase(m_current, m_target) && !keepPrevious) previous->SetEnabledImmediate(false);
  m_current = m_target;
  // Cleared before the next request starts; otherwise GoToState would take a transition to be
  // running and stack that request again.
  m_target = KIV::TString<char>();
  if (m_pending.IsEmpty()) return;
  // Copied and erased first, because GoToState can re-enter this method and take the next entry.
  // With five requests stacked, the first two run unanimated (four, then three left) and the third
  // animates (two left).
  const KIV::TString<char> next = m_pending[0];
  m_pending.EraseAt(0);
  // A backlog is worked off without animation until at most two requests wait.
  GoToState(next.c_str(), m_pending.Count() < 3);
}

void StatesController::OnTransitionDone(const ZActionResult* result) {
  // Success ends nothing here: the clip is then still playing towards its end label.
  if (result != nullptr && result->success == 0 && !m_target.IsEmpty()) FinishTransition(false);
}

bool StatesController::OnFrameLabel(const char* text) {
  if (m_target.IsEmpty() || text == nullptr) return false;
  KIV::TString<char> end("FRM_to_");
  end.Append(ShortName(m_target));
  end.Append("_end");
  if (!end.EqualsNoCase(text)) return false;
  FinishTransition(false);
  return true;
}

bool StatesController::RegisterStateWidget(const char* text, FastWidget* widget) {
  const KIV::TString<char> name(text != nullptr ? text : "");
  if (FindStateWidget(name.c_str()) == widget) {
    if (!m_target.IsEmpty() && SameNoCase(name, m_target)) FinishTransition(false);
    return false;
  }
  m_widgets.InsertOrAssign(StateKey(name.c_str()), widget);
  // A new widget starts disabled; the GoToState call below enables it again if its state is the
  // current one.
  if (widget != nullptr) widget->SetEnabledImmediate(false);
  if (SameNoCase(name, m_current)) {
    GoToState(name.c_str(), false);
    return true;
  }
  return false;
}

}  // namespace Widgets
