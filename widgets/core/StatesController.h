#pragma once
// StatesController: the named visual states of a leaf widget. Each state is a child clip of the
// widget's movie object named with the prefix ("STATE_..."), bound to a child widget; the widget of
// the current state is enabled and the others disabled. A change of state can play the leaving
// clip from "FRM_to_<new>" to "FRM_to_<new>_end" and send the entered clip to "FRM_from_<old>";
// requests made while that runs are stacked and replayed in order.
#include "genericlib/CObjectId.h"
#include "kiv/core/Functor.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"

struct ZActionResult;

namespace Widgets {

class FastWidget;

class StatesController {
 public:
  using Completion = KIV::GFunctor1C<StatesController, const ZActionResult*>;
  using StateMap = KIV::MapArray<CObjectId, FastWidget*, CObjectIdLess>;

  explicit StatesController(const char* prefix);
  StatesController(const StatesController&) = delete;
  StatesController& operator=(const StatesController&) = delete;

  // True when the state changed to one that has a widget; a request stacked during a transition,
  // or the current state again, gives false.
  bool GoToState(const char* name, bool animate);
  // True when the widget became the current state's widget.
  bool RegisterStateWidget(const char* name, FastWidget* widget);
  FastWidget* FindStateWidget(const char* name) const;
  // True when the label ended the running transition.
  bool OnFrameLabel(const char* label);
  void OnTransitionDone(const ZActionResult* result);
  void SetStartOnStateChange(bool on) { m_startOnStateChange = on; }
  void SetStateAnimationStack(bool on) { m_stateAnimationStack = on; }
  // 1 "true", 0 "false", -1 unset: only 0 turns the transitions off.
  void SetTransitionMode(int mode) { m_transitionMode = mode; }
  int GetTransitionMode() const { return m_transitionMode; }

  const KIV::TString<char>& GetTargetState() const { return m_target; }
  const KIV::TString<char>& GetCurrentState() const { return m_current; }
  const KIV::CGrowableArray<KIV::TString<char>>& GetPendingRequests() const { return m_pending; }
  bool IsInTransition() const { return !m_target.IsEmpty(); }

  // Names that differ only in case are one state.
  static CObjectId StateKey(const char* name);

 private:
  void FinishTransition(bool keepPrevious);
  // The name without the prefix's length of characters; empty when not longer.
  KIV::TString<char> ShortName(const KIV::TString<char>& name) const;

  KIV::TString<char> m_target;
  KIV::TString<char> m_current;
  StateMap m_widgets;
  KIV::TString<char> m_prefix;
  Completion m_done;
  KIV::CGrowableArray<KIV::TString<char>> m_pending;
  bool m_startOnStateChange = false;
  bool m_stateAnimationStack = true;
  int m_transitionMode = -1;
};

}  // namespace Widgets
