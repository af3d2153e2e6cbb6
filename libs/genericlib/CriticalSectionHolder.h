#pragma once
// CriticalSectionHolder: a named lock object built in place, as start-up objects are. The section is
// initialised with the given spin count (0 for plain initialisation); the name is for the caller's
// reading only and is not kept. Destruction deletes the section only when it was initialised.
#include "genericlib/CriticalSectionLock.h"

class CriticalSectionHolder {
 public:
  CriticalSectionHolder(unsigned spinCount, const char* name);
  ~CriticalSectionHolder();
  CriticalSectionHolder(const CriticalSectionHolder&) = delete;
  CriticalSectionHolder& operator=(const CriticalSectionHolder&) = delete;

  os::CriticalSection& Section() { return m_lock.Section(); }
  bool IsInitialised() const { return m_lock.IsInitialised(); }
  void Enter() { Section().Enter(); }
  void Leave() { Section().Leave(); }

 private:
  StartupLock m_lock;
};
