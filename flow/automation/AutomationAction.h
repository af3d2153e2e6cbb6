#pragma once
// AutomationAction: one timed step of an automation sequence. The plain action only waits and repeats:
// it executes once "Delay" seconds after it starts, then "NumRepeats" more times, "RepeatDelay"
// seconds apart, and does nothing when it executes. Derived actions give the execution a meaning.
//
// The timing texts may be random specifications ("SingleRandom(2,5)", "RepeatedRandom(0.5,1)"; any
// text containing "Random(" or "random("): a new value is drawn from the action's own generator at
// each point where the value is used again (see the setters).
#include "genericlib/ClassID.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class IAutomationConsistency;

using AutomationName64 = KIV::TString<char, KIV::FixedArray<char, 64>>;

// Helpers of the automation property texts, shared by the automation classes.
namespace AutomationText {
// Whether the text asks for a random value ("Random(" or "random(" inside).
bool IsRandom(const char* text);
// The leading decimal number of the text (blanks and a sign allowed before it); 0 when there is none.
double ParseNumber(const char* text);
// The leading decimal integer of the text; 0 when there is none or it does not fit 32 bits.
KIV::int32 ParseInteger(const char* text);
// A value drawn for a random form: min and max from "SingleRandom(min,max)" or
// "RepeatedRandom(min,max)" (0 and 1 when not given), min + (max - min) * a draw in [0, 0.9999).
float DrawValue(const char* text, KIV::int32& state);
// A drawn value as a count, truncated toward zero; beyond the 32-bit range it saturates, NaN gives 0.
KIV::int32 ToInt32(float value);
// The seed of a new generator: the low 32 bits of the current time in microseconds.
KIV::int32 MakeSeed();
}  // namespace AutomationText

class AutomationAction {
 public:
  using PropertyRoot = AutomationAction;
  static const ClassID s_ClassID;  // "AutomationAction", no parent

  explicit AutomationAction(const char* name);
  AutomationAction(const AutomationAction&) = delete;
  AutomationAction& operator=(const AutomationAction&) = delete;

  virtual const ClassID& GetClassID() const { return s_ClassID; }
  virtual ~AutomationAction() = default;
  // Counts the frame time while running and executes when the wait is reached.
  virtual void Update(float dt);
  // Starts waiting; executes at once when there is nothing to wait for.
  virtual void Start();
  virtual void Stop();
  // Stopped from outside, its sequence reset before it was done (its menu state was left): the plain
  // action only stops.
  virtual void Abort() { Stop(); }
  virtual bool IsDone() const;
  virtual void Validate(IAutomationConsistency* checker);
  // The execution's own effect; the plain action only draws a new random repeat delay.
  virtual void Execute();
  // One log line per execution, in the automation's log context, so that a run shows what it
  // played: the plain action says it waited.
  virtual void LogExecution() const;

  // Property setters ("Delay", "RepeatDelay", "NumRepeats").
  void SetDelay(const KIV::TString<char>& text);
  void SetRepeatDelay(const KIV::TString<char>& text);
  void SetNumRepeats(const KIV::TString<char>& text);

  const char* GetName() const { return m_szName.c_str(); }
  bool IsRunning() const { return m_bRunning; }
  float GetWait() const { return m_fWait; }
  float GetDelay() const { return m_fDelay; }
  float GetRepeatDelay() const { return m_fRepeatDelay; }
  float GetElapsed() const { return m_fElapsed; }
  KIV::uint32 GetNumRepeats() const { return m_uNumRepeats; }
  KIV::uint32 GetExecutionCount() const { return m_uExecutions; }
  KIV::int32& RandomState() { return m_iRandomState; }

 protected:
  // One execution: Execute, then stop after the last one or wait for the next.
  void ExecuteStep();

  AutomationName64 m_szName;
  KIV::int32 m_iRandomState;
  bool m_bRunning = false;
  float m_fWait = 0.0f;
  // What "Delay" gave last (its number, or the last value drawn for it); every start waits this long.
  float m_fDelay = 0.0f;
  float m_fRepeatDelay = 1.0f;
  float m_fElapsed = 0.0f;
  KIV::uint32 m_uNumRepeats = 0;
  KIV::uint32 m_uExecutions = 0;
  KIV::TString<char> m_szDelayText;
  KIV::TString<char> m_szRepeatDelayText;
  KIV::TString<char> m_szNumRepeatsText;
  bool m_bDelayRandom = false;
  bool m_bRepeatDelayRandom = false;
  bool m_bNumRepeatsRandom = false;
  // Counts starts and stops, so that an execution can tell whether it ended its own run.
  KIV::uint32 m_uRun = 0;
};
