#pragma once
// The program's critical-section wrappers: a lock record that remembers whether its section was
// initialised, and a scoped lock that enters a section for its lifetime.
#include "os/CriticalSection.h"

struct CriticalSectionRecord {
  os::CriticalSection section;
  bool initialised = false;
};

// A lock that a start-up object initialises before the entry point: the section lives in place beside
// the flag that says it was initialised. The teardown deletes the section only when the flag is set and
// clears it, so a second teardown, or the teardown of a lock that was never initialised, does nothing.
// Code that reaches the lock before its start-up object ran, or while the exit list runs after its
// teardown (files closed by later teardowns), gets it initialised on that use; the program runs on one
// thread at both times.
class StartupLock {
 public:
  constexpr StartupLock() = default;
  ~StartupLock() = default;  // the teardown on the exit list ends the section, never the destructor
  StartupLock(const StartupLock&) = delete;
  StartupLock& operator=(const StartupLock&) = delete;

  // Initialises the section (spin count 0) and sets the flag; nothing when the flag is set already.
  void Init();
  void Teardown();
  bool IsInitialised() const { return m_initialised; }
  os::CriticalSection& Section();

 private:
  alignas(os::CriticalSection) unsigned char m_storage[sizeof(os::CriticalSection)] = {};
  bool m_initialised = false;
};

class CriticalSectionLock {
 public:
  explicit CriticalSectionLock(os::CriticalSection* section) : m_section(section) {
    if (m_section != nullptr) m_section->Enter();
  }
  explicit CriticalSectionLock(CriticalSectionRecord& record) : CriticalSectionLock(&record.section) {}
  ~CriticalSectionLock() {
    if (m_section != nullptr) m_section->Leave();
  }
  CriticalSectionLock(const CriticalSectionLock&) = delete;
  CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

  // Prepares the record's section (the spin count is only a hint here; the name is not used).
  static void Init(CriticalSectionRecord& record, unsigned spinCount, const char* name);

 private:
  os::CriticalSection* m_section;
};

// An intrusive singly linked list: each element holds its next element in its second word and its
// owner in its third.
struct IntrusiveListElement {
  void* reserved;
  IntrusiveListElement* next;
  void* owner;
};

namespace IntrusiveList {
// Unlinks the element wherever it is in the list, then clears its owner and next fields, also when
// it was not in the list.
void Remove(IntrusiveListElement** head, IntrusiveListElement* element);
}  // namespace IntrusiveList
