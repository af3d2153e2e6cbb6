#pragma once
// The program's critical-section wrappers: a lock record that remembers whether its section was
// initialised, and a scoped lock that enters a section for its lifetime.
#include "os/CriticalSection.h"

struct CriticalSectionRecord {
  os::CriticalSection section;
  bool initialised = false;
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
