#include "genericlib/CriticalSectionLock.h"

void CriticalSectionLock::Init(CriticalSectionRecord& record, unsigned, const char*) { record.initialised = true; }

namespace IntrusiveList {

void Remove(IntrusiveListElement** head, IntrusiveListElement* element) {
  if (element == nullptr) return;
  if (head != nullptr) {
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
