/*
 * Keeps handlers in an intrusive singly linked list that may change while it is being walked. Emit
 * links a cursor on its own stack into m_walks, innermost first when emits nest. Remove and
 * DetachAll adjust those cursors, and the destructor flags them so that Emit returns without
 * reading the destroyed list.
 */
#include "genericlib/events/MethodEventHandler.h"

EventList::~EventList() {
  for (Walk* walk = m_walks; walk != nullptr; walk = walk->outer) walk->listGone = true;
  DetachAll();
}

void EventList::Add(AbstractEventHandler* handler) {
  if (handler == nullptr) return;
  if (handler->list != nullptr) handler->list->Remove(handler);
  handler->list = this;
  handler->next = m_head;
  m_head = handler;
}

void EventList::Remove(AbstractEventHandler* handler) {
  if (handler == nullptr || handler->list != this) return;
  for (AbstractEventHandler** link = &m_head; *link != nullptr; link = &(*link)->next) {
    if (*link != handler) continue;
    *link = handler->next;
    // Needs handler->next, so it runs before that is cleared. With A, B, C listed and A being
    // called, removing B moves the cursor from B to C.
    for (Walk* walk = m_walks; walk != nullptr; walk = walk->outer) {
      if (walk->next == handler) walk->next = handler->next;
    }
    break;
  }
  handler->next = nullptr;
  handler->list = nullptr;
}

void EventList::Emit(void* record) {
  Walk walk{m_head, m_walks, false};
  m_walks = &walk;
  while (walk.next != nullptr) {
    AbstractEventHandler* handler = walk.next;
    // Advanced before the call because the handler may delete itself in OnEvent.
    walk.next = handler->next;
    handler->OnEvent(this, record);
    // The emitter (and this list with it) may be gone: touch nothing of it.
    if (walk.listGone) return;
  }
  m_walks = walk.outer;
}

void EventList::DetachAll() {
  // Walks in progress end once their current call returns.
  for (Walk* walk = m_walks; walk != nullptr; walk = walk->outer) walk->next = nullptr;
  AbstractEventHandler* handler = m_head;
  m_head = nullptr;
  while (handler != nullptr) {
    AbstractEventHandler* following = handler->next;
    handler->next = nullptr;
    handler->list = nullptr;
    handler = following;
  }
}

AbstractEventHandler::~AbstractEventHandler() {
  if (list != nullptr) list->Remove(this);
}
