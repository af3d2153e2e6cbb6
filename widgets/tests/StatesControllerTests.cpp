// Named visual states of a leaf widget: which state clip is shown after a series of requests,
// the transition labels queued on the clips, the requests stacked while a transition runs and the
// "STATE_CHANGED" notifications the widget raises.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "movieplayer/actions/ZL_ZAction.h"
#include "widgets/core/FastWidget.h"

namespace states_tests {

using Widgets::FastWidget;

struct StateLog {
  std::vector<std::string> clips;  // go-to-label and go-to-frame requests, "<widget>:<label>"
  FastWidget::Completion* lastDone = nullptr;
  int stateChanged = 0;
};

// A state clip's widget: records what the controller asks of its clip instead of queueing it on a
// movie (the end-to-end test plays real clips).
class StateClipWidget : public FastWidget {
 public:
  StateClipWidget(const char* name, StateLog* log) : FastWidget(name, nullptr), m_log(log) {}
  bool QueueGoToLabel(const char* label, Completion* done, CZL_ZFlashFile*, KIV::int32) override {
    m_log->clips.push_back(std::string(GetName()) + ":" + label);
    if (done != nullptr) m_log->lastDone = done;
    return true;
  }
  bool QueueGoToFrame(KIV::uint16 frame, Completion*, CZL_ZFlashFile*, bool) override {
    m_log->clips.push_back(std::string(GetName()) + "@" + std::to_string(frame));
    return true;
  }
  void RaiseNotification(const CObjectId& id) override {
    if (id == Widgets::StateChangedId()) ++m_log->stateChanged;
  }

 private:
  StateLog* m_log;
};

struct StateCase {
  const char* name;
  // reg:X places clip "STATE_X"; go:X requests "State_X" animated (SetState), set:X without
  // animation (SetStateRecursively), raw:T requests the text T; lbl:T a frame label; fail / ok the
  // result of the last go-to-label that waits for one; nostack / start set the two options.
  const char* script;
  const char* clips;    // expected go-to requests in order
  const char* results;  // T/F of each go, raw, reg and lbl
  const char* current;
  const char* pending;
  const char* enabled;  // state widgets enabled at the end, by name
  int stateChanged;
};

std::string JoinWords(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class StatesTable : public ::testing::TestWithParam<StateCase> {};

TEST_P(StatesTable, RequestsShowTheRightStateClip) {
  const StateCase& c = GetParam();
  StateLog log;
  StateClipWidget owner("Row", &log);
  std::map<std::string, std::unique_ptr<StateClipWidget>> clips;
  std::string results;
  std::istringstream script(c.script);
  std::string step;
  while (script >> step) {
    const std::string arg = step.find(':') != std::string::npos ? step.substr(step.find(':') + 1) : "";
    const std::string cmd = step.substr(0, step.find(':'));
    if (cmd == "reg") {
      auto& w = clips[arg];
      if (!w) w = std::make_unique<StateClipWidget>(arg.c_str(), &log);
      results += owner.OnStateClipPlaced(("STATE_" + arg).c_str(), w.get()) ? 'T' : 'F';
    } else if (cmd == "go") {
      results += owner.SetState(("State_" + arg).c_str()) ? 'T' : 'F';
    } else if (cmd == "raw") {
      results += owner.SetState(arg.c_str()) ? 'T' : 'F';
    } else if (cmd == "set") {
      owner.SetStateRecursively(("State_" + arg).c_str());
    } else if (cmd == "lbl") {
      results += owner.OnFrameLabel(arg.c_str()) ? 'T' : 'F';
    } else if (cmd == "fail" || cmd == "ok") {
      ASSERT_NE(log.lastDone, nullptr) << step;
      ZActionResult r;
      r.success = cmd == "ok" ? 1 : 0;
      FastWidget::Completion* done = log.lastDone;
      log.lastDone = nullptr;
      (*done)(&r);
    } else if (cmd == "nostack") {
      owner.SetStateAnimationStack(false);
    } else if (cmd == "start") {
      owner.SetStartOnStateChange(true);
    } else {
      FAIL() << "unknown step " << step;
    }
  }
  std::vector<std::string> pending, enabled;
  for (const auto& p : owner.GetStates().GetPendingRequests()) pending.emplace_back(p.c_str());
  for (const auto& [name, w] : clips) {
    if (w->IsElementEnabled()) enabled.push_back(name);
  }
  EXPECT_EQ(JoinWords(log.clips), c.clips);
  EXPECT_EQ(results, c.results);
  EXPECT_EQ(std::string(owner.GetStates().GetCurrentState().c_str()), c.current);
  EXPECT_EQ(JoinWords(pending), c.pending);
  EXPECT_EQ(JoinWords(enabled), c.enabled);
  EXPECT_EQ(log.stateChanged, c.stateChanged);
}

const StateCase kStateCases[] = {
    {"FirstRequestCompletesAtOnce", "reg:A reg:B go:A", "A:FRM_from_", "FFT", "State_A", "", "A", 1},
    {"RegistrationDisablesEveryClip", "reg:A reg:B", "", "FF", "", "", "", 0},
    {"StateWithoutWidgetStillPlaysTheLeavingClip", "reg:A set:A go:Z lbl:FRM_to_Z_end", "A:FRM_to_Z", "FFT",
     "State_Z", "", "", 1},
    {"LeavingClipEndsAtItsEndLabelOnly", "reg:A reg:B set:A go:B lbl:FRM_to_C_end lbl:FRM_to_B_end",
     "B:FRM_from_A A:FRM_to_B", "FFTFT", "State_B", "", "B", 2},
    {"SuccessfulLabelWaitsForTheEndLabel", "reg:A reg:B set:A go:B ok", "B:FRM_from_A A:FRM_to_B", "FFT",
     "State_A", "", "A B", 2},
    {"CurrentStateAgainPlaysNothing", "reg:A set:A go:A", "", "FF", "State_A", "", "A", 1},
    {"OnlyARepeatOfTheNewestRequestIsStacked", "reg:N reg:S reg:E set:N go:S go:S go:E go:E go:S",
     "S:FRM_from_N N:FRM_to_S", "FFFTFFFF", "State_N", "State_E State_S", "N S", 2},
    {"FiveStackedReplaysTwoWithoutAnimation",
     "reg:N reg:A reg:B reg:C reg:D reg:E set:N go:A go:B go:C go:D go:E go:N lbl:FRM_to_A_end "
     "lbl:FRM_to_D_end lbl:FRM_to_E_end lbl:FRM_to_N_end",
     "A:FRM_from_N N:FRM_to_A D:FRM_from_C C:FRM_to_D E:FRM_from_D D:FRM_to_E N:FRM_from_E E:FRM_to_N",
     "FFFFFFTFFFFFTTTT", "State_N", "", "N", 2},
    {"FailedLeavingLabelEndsTheTransition", "reg:A reg:B set:A go:B fail", "B:FRM_from_A A:FRM_to_B", "FFT",
     "State_B", "", "B", 2},
    {"ClipPlacedAfterItsStateWasRequested", "go:A reg:A", "", "FT", "STATE_A", "", "A", 1},
    {"NameShorterThanThePrefix", "reg:A set:A raw:ST lbl:FRM_to__end", "A:FRM_to_", "FFT", "ST", "", "", 1},
    {"WithoutStackingANewRequestEndsTheTransition", "reg:N reg:S reg:E nostack set:N go:S go:E",
     "S:FRM_from_N N:FRM_to_S E:FRM_from_S S:FRM_to_E", "FFFTT", "State_S", "", "E S", 3},
    {"WithoutStackingTheTargetAgainIsDropped", "reg:N reg:S nostack set:N go:S go:S", "S:FRM_from_N N:FRM_to_S",
     "FFTF", "State_N", "", "N S", 2},
    {"StartOnStateChangeRewindsTheEnteredClip", "reg:A reg:B start set:A set:B", "A@0 B@0", "FF", "State_B", "",
     "B", 2},
};

INSTANTIATE_TEST_SUITE_P(States, StatesTable, ::testing::ValuesIn(kStateCases),
                         [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

}  // namespace states_tests
