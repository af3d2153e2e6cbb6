/*
 * Builds a critical section in raw storage on first use and ends it by an explicit teardown, with
 * one flag guarding both; also unlinks elements from an intrusive list.
 */
#include "genericlib/CriticalSectionLock.h"

#include <new>

void StartupLock::Init() {
  if (m_initialised) return;
  ::new (static_cast<void*>(m_storage)) os::CriticalSection(0u);
  m_initialised = true;
}

void StartupLock::Teardown() {
  if (!m_initialised) return;
  std::launder(reinterpret_cast<os::CriticalSection*>(m_storage))->~CriticalSection();
  m_initialised = false;
}

// After a teardown this builds the section anew, so the reference is always to a live object.
os::CriticalSection& StartupLock::Section() {
  Init();
  return *std::launder(reinterpret_cast<os::CriticalSection*>(m_storage));
}

void CriticalSectionLock::Init(CriticalSectionRecord& record, unsigned, const char*) { record.initialised = true; }

namespace IntrusiveList {

void Remove(IntrusiveListElement** head, IntrusiveListElement* element) {
  if (element == nullptr) return;
  if (head != nullptr) {
    // Walking the links rather than the elements lets the head be unlinked like any other.
    for (IntrusiveListElement** link = head; *link != nullptr;) {
      if (*link == element) {
        *link = element->next;
      } else {
        link = &(*link)->next;
      }
    }
  }
  element->owner = nullptr;
  element->next = nullptr;
}

}  // namespace IntrusiveList
