#pragma once
// AutomationEvent: plays the sequences of an automation, one per trigger, in turn. The plain event is
// never triggered; derived events (the director's menu-state event) trigger it on what they observe.
#include "flow/automation/AutomationSequence.h"
#include "genericlib/CObjectId.h"

class AutomationEvent {
 public:
  using PropertyRoot = AutomationEvent;
  static const ClassID s_ClassID;  // "AutomationEvent", no parent

  explicit AutomationEvent(const char* name);
  AutomationEvent(const AutomationEvent&) = delete;
  AutomationEvent& operator=(const AutomationEvent&) = delete;

  virtual const ClassID& GetClassID() const { return s_ClassID; }
  // Destroys the sequences.
  virtual ~AutomationEvent();
  // Plays the current sequence; once it is finished it is reset and the next one is due.
  virtual void Update(float dt);
  // The automation's menu machine was entered: nothing for the plain event.
  virtual void Start();
  // Ends the sequence that plays (the next trigger plays the same one again).
  virtual void Stop();
  virtual void Validate(const CObjectId& automationId, IAutomationConsistency* checker);

  // Makes the due sequence current and starts its current action.
  void Trigger();
  // Ends the sequence that plays, as Stop does, and makes the next one due: the state a sequence
  // played in was left. Nothing without a sequence playing (one that finished has moved on already).
  void StopAndMoveOn();
  // Takes ownership; null is ignored. False (and the sequence destroyed) when the list cannot grow.
  bool AddSequence(AutomationSequence* sequence);

  const CObjectId& GetId() const { return m_oId; }
  int GetNextSequenceIndex() const { return m_iNextSequence; }
  AutomationSequence* GetCurrentSequence() const { return m_pCurrentSequence; }
  int GetSequenceCount() const { return m_Sequences.Count(); }
  AutomationSequence* GetSequence(int index) const { return m_Sequences[index]; }

 private:
  CObjectId m_oId;
  int m_iNextSequence = 0;
  KIV::CGrowableArray<AutomationSequence*> m_Sequences;
  AutomationSequence* m_pCurrentSequence = nullptr;
};
