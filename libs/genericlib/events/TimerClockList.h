#pragma once
// TimerClockList: clock pointers in insertion order (not owned). The application's root clocks are
// kept in a TimerClockRegistry (TimerClockRegistry.h).
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"

class TimerClockBase;

class TimerClockList {
 public:
  // Appends unless present; true when appended.
  bool AddUnique(TimerClockBase* clock);
  // Removes the first entry equal to the pointer, keeping the order of the rest.
  void Remove(TimerClockBase* clock);
  // Depth first: each entry when it has the identifier, else what its own search finds; null when
  // no clock has it.
  TimerClockBase* Find(const CObjectId& id) const;
  // The first entry with time left (TimerClockBase.h), or null.
  TimerClockBase* FirstWithTimeLeft() const;
  bool IsEmpty() const { return m_clocks.IsEmpty(); }
  int Count() const { return m_clocks.Count(); }
  TimerClockBase* operator[](int index) const { return m_clocks[index]; }

 private:
  KIV::CGrowableArray<TimerClockBase*> m_clocks;
};
