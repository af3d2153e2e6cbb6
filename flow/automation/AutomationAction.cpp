/*
 * Runs a timed action: it waits for the delay, executes, then repeats after the repeat delay until
 * its repeats are used up. Start and Update both lead to ExecuteStep, which calls Execute and
 * decides whether to wait again or stop. The setters turn texts into fixed numbers or, for random
 * forms, into a drawn value, and keep the text so that Start and Execute can draw again. A run
 * counter lets ExecuteStep notice that Execute stopped or restarted the action.
 */
#include "flow/automation/AutomationAction.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "flow/automation/AutomationManager.h"
#include "genericlib/math/Ran0Random.h"
#include "kiv/core/LogContext.h"
#include "os/PerformanceCounter.h"

const ClassID AutomationAction::s_ClassID("AutomationAction", nullptr);

namespace AutomationText {

bool IsRandom(const char* text) {
  // "SingleRandom(" and "RepeatedRandom(" are found too, since both contain "Random(".
  return text != nullptr && (std::strstr(text, "Random(") != nullptr || std::strstr(text, "random(") != nullptr);
}

static const char* AutomationSkipBlanks(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
  return text;
}

// The number at text (after blanks, with an optional sign); false, and text unchanged, when none.
static bool AutomationReadNumber(const char*& text, double& out) {
  const char* p = AutomationSkipBlanks(text);
  bool negative = false;
  // The sign is taken by hand because from_chars does not accept a leading plus.
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  // Only plain decimal forms: from_chars would also take "inf" and "nan".
  if (!((*p >= '0' && *p <= '9') || (*p == '.' && p[1] >= '0' && p[1] <= '9'))) return false;
  double value = 0.0;
  const auto result = std::from_chars(p, p + std::strlen(p), value, std::chars_format::fixed | std::chars_format::scientific);
  if (result.ec != std::errc()) return false;
  out = negative ? -value : value;
  // Moves the caller past the number, so that a range scan can go on at the comma.
  text = result.ptr;
  return true;
}

double ParseNumber(const char* text) {
  if (text == nullptr) return 0.0;
  double value = 0.0;
  // Text after the number is ignored: "1.5s" gives 1.5.
  return AutomationReadNumber(text, value) ? value : 0.0;
}

KIV::int32 ParseInteger(const char* text) {
  if (text == nullptr) return 0;
  const char* p = AutomationSkipBlanks(text);
  // from_chars reads a minus itself but refuses a plus. A number outside the 32-bit range gives 0
  // and is not clamped, and "2.7" gives 2.
  if (*p == '+') ++p;
  KIV::int32 value = 0;
  const auto result = std::from_chars(p, p + std::strlen(p), value);
  return result.ec == std::errc() ? value : 0;
}

// min and max of "<form>(min,max)" when the text holds the form.
static void AutomationScanRange(const char* text, const char* form, float& min, float& max) {
  // Each bound is set only once it has been read. "SingleRandom(2, 5)" gives 2 and 5, while
  // "SingleRandom(2)" changes min and leaves max as the caller set it.
  const char* p = std::strstr(text, form);
  if (p == nullptr) return;
  p += std::strlen(form);
  if (*p != '(') return;
  ++p;
  double value = 0.0;
  if (!AutomationReadNumber(p, value)) return;
  min = static_cast<float>(value);
  if (*p != ',') return;
  ++p;
  if (AutomationReadNumber(p, value)) max = static_cast<float>(value);
}

float DrawValue(const char* text, KIV::int32& state) {
  // The range is 0 to 1 unless one of the two forms below supplies another.
  float min = 0.0f;
  float max = 1.0f;
  if (text != nullptr) {
    if (std::strstr(text, "SingleRandom") != nullptr) {
      AutomationScanRange(text, "SingleRandom", min, max);
    } else if (std::strstr(text, "RepeatedRandom") != nullptr) {
      AutomationScanRange(text, "RepeatedRandom", min, max);
    }
  }
  // With the range 2 to 5, a draw of 0.5 gives 3.5.
  return min + (max - min) * Ran0Random::NextFloatBelowOne(state);
}

KIV::int32 ToInt32(float value) {
  // Only NaN differs from itself; it has to be caught first, as it would pass both range checks
  // and its cast is undefined.
  if (!(value == value)) return 0;
  // The bound is 2 to the power 31, which a float holds exactly; INT32_MAX itself has no exact
  // float form.
  if (value >= 2147483648.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<KIV::int32>(value);
}

KIV::int32 MakeSeed() {
  return static_cast<KIV::int32>(static_cast<KIV::uint32>(static_cast<uint64_t>(os::GetPerformanceTimeMicroseconds())));
}

}  // namespace AutomationText

AutomationAction::AutomationAction(const char* name) : m_iRandomState(AutomationText::MakeSeed()) {
  m_szName.Assign(name != nullptr ? name : "");
}

void AutomationAction::Update(float dt) {
  if (!m_bRunning) return;
  m_fElapsed = static_cast<float>(static_cast<double>(m_fElapsed) + static_cast<double>(dt));
  // At most one execution per update, however long dt is, and the time beyond the wait is dropped
  // when the step resets the elapsed time.
  if (m_fElapsed >= m_fWait) ExecuteStep();
}

void AutomationAction::Start() {
  // A start after repeats waits "Delay" again, not the repeat delay of the last run.
  m_fWait = m_fDelay;
  m_fElapsed = 0.0f;
  m_bRunning = true;
  // A new number for each start and stop, which ExecuteStep compares around Execute.
  ++m_uRun;
  // Without a delay the first execution happens inside Start, before the new random values below
  // are drawn.
  if (m_fWait <= 0.0f) ExecuteStep();
  if (m_bDelayRandom) {
    m_fDelay = AutomationText::DrawValue(m_szDelayText.c_str(), m_iRandomState);
    // Unless that start executed already, this start waits for the new value.
    if (m_bRunning && m_uExecutions == 0) m_fWait = m_fDelay;
  }
  if (m_bNumRepeatsRandom) {
    m_uNumRepeats = static_cast<KIV::uint32>(
        AutomationText::ToInt32(AutomationText::DrawValue(m_szNumRepeatsText.c_str(), m_iRandomState)));
  }
}

void AutomationAction::Stop() {
  // Stopping also ends the current run, so a Stop called from within Execute is noticed by
  // ExecuteStep.
  ++m_uRun;
  m_bRunning = false;
  m_uExecutions = 0;
  m_fElapsed = 0.0f;
}

bool AutomationAction::IsDone() const { return !m_bRunning; }

void AutomationAction::Validate(IAutomationConsistency* /*checker*/) {}

void AutomationAction::Execute() {
  // Drawn before ExecuteStep copies the repeat delay into the wait, so the new value already
  // applies to the next repeat.
  if (m_bRepeatDelayRandom) m_fRepeatDelay = AutomationText::DrawValue(m_szRepeatDelayText.c_str(), m_iRandomState);
}

void AutomationAction::LogExecution() const { AutomationLog().Info("action \"%s\": waited", GetName()); }

void AutomationAction::ExecuteStep() {
  const KIV::uint32 run = m_uRun;
  Execute();
  LogExecution();
  // The execution stopped or restarted this action from outside (a transition that left the menu
  // state reset its sequence): that run is over, nothing more is counted for it.
  if (m_uRun != run) return;
  // Unsigned: a negative NumRepeats repeats until the action is stopped.
  if (m_uExecutions >= m_uNumRepeats) {
    Stop();
    return;
  }
  m_fWait = m_fRepeatDelay;
  ++m_uExecutions;
  m_fElapsed = 0.0f;
}

void AutomationAction::SetDelay(const KIV::TString<char>& text) {
  m_szDelayText = text;
  m_bDelayRandom = AutomationText::IsRandom(text.c_str());
  m_fDelay = m_bDelayRandom ? AutomationText::DrawValue(text.c_str(), m_iRandomState)
                            : static_cast<float>(AutomationText::ParseNumber(text.c_str()));
  // The wait changes as well, so a new delay also applies to an action that is already waiting.
  m_fWait = m_fDelay;
}

void AutomationAction::SetRepeatDelay(const KIV::TString<char>& text) {
  m_szRepeatDelayText = text;
  m_bRepeatDelayRandom = AutomationText::IsRandom(text.c_str());
  m_fRepeatDelay = m_bRepeatDelayRandom ? AutomationText::DrawValue(text.c_str(), m_iRandomState)
                                        : static_cast<float>(AutomationText::ParseNumber(text.c_str()));
}

void AutomationAction::SetNumRepeats(const KIV::TString<char>& text) {
  m_szNumRepeatsText = text;
  m_bNumRepeatsRandom = AutomationText::IsRandom(text.c_str());
  const KIV::int32 value = m_bNumRepeatsRandom
                               ? AutomationText::ToInt32(AutomationText::DrawValue(text.c_str(), m_iRandomState))
                               : AutomationText::ParseInteger(text.c_str());
  // -1 becomes 4294967295, which serves as an endless number of repeats.
  m_uNumRepeats = static_cast<KIV::uint32>(value);
}
