#pragma once
// Timer clocks: countdowns in whole milliseconds that the application advances once per frame.
//
// A clock may own child clocks (not owned: the flows that create them keep them); a clock with
// children runs them one after the other as a sequence and expires when the last child with time
// left has expired. A clock that expires stops, raises the event named by its name (no parameter
// class, no record) and tells its parent. Two kinds: TimerClock counts its remaining time down,
// SynchronizableTimerClock counts its elapsed time up towards an end time.
//
// The step of Advance/Tick in milliseconds is seconds x 1000 in double precision, truncated toward
// zero; its low 32 bits are used (a step that is not a finite number counts as 0).
//
// A child "has time left" when its remaining time is not 0, or when it is still running: a countdown
// that reached exactly 0 expires on its next step, and its parent keeps advancing it until then.
//
// Main thread only; nothing here locks (the event registry locks for itself).
#include "genericlib/CObjectId.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/TimerClockList.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class TimerClockBase {
 public:
  TimerClockBase(const TimerClockBase&) = delete;
  TimerClockBase& operator=(const TimerClockBase&) = delete;
  // Releases the node and frees the children array; the clock's parent and registry are the owner's
  // to update before.
  virtual ~TimerClockBase();

  virtual CObjectId GetId() const;
  // This clock when the identifier is its own, else the depth-first search of its children.
  virtual TimerClockBase* FindClock(const CObjectId& id);
  // The root list this clock (or its nearest registered ancestor) was registered with, or null.
  virtual TimerClockList* GetRegistry() const;
  // Ignored while running, for null and for this clock itself.
  virtual void AddChild(TimerClockBase* child);
  virtual void SetDuration(KIV::uint32 milliseconds) = 0;
  virtual KIV::uint32 GetRemaining() const = 0;
  virtual bool IsRunning() const = 0;
  virtual void Start();
  virtual void Stop();
  virtual void Advance(float seconds);
  virtual void Expire();
  virtual void OnChildExpired(TimerClockBase* child);
  virtual void SetParent(TimerClockBase* parent);
  virtual void SetRunning(bool running) = 0;
  virtual void Tick(float seconds) = 0;

  const KIV::TString<char>& GetName() const { return name; }
  TimerClockBase* GetParent() const { return parent; }
  const TimerClockList& GetChildren() const { return children; }
  EventRegistry::EventNode* GetNode() const { return node; }

  // Set by TimerClockRegistry::AddClock.
  void SetRegistry(TimerClockList* list) { registry = list; }

  // The step in milliseconds (rule above).
  static KIV::uint32 StepMilliseconds(float seconds);

 protected:
  explicit TimerClockBase(const CObjectId& id);
  TimerClockBase(const CObjectId& id, const char* name);

  // Replaces the name and holds the node of the new path (none for an empty name).
  void AssignName(const char* text);

 private:
  TimerClockList children;
  CObjectId id;
  KIV::TString<char> name;
  TimerClockBase* parent = nullptr;
  TimerClockList* registry = nullptr;
  EventRegistry::EventNode* node = nullptr;
};
