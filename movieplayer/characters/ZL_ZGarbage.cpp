/*
 * Keeps an object in a doubly linked list whose head pointer lives outside the nodes; the list
 * state turns a repeated link or unlink into a no-op.
 */
#include "movieplayer/characters/ZL_ZGarbage.h"

void CZL_ZGarbage::Unlink() {
  if (m_iListState < 0) return;
  if (m_pNext != nullptr) m_pNext->m_pPrevious = m_pPrevious;
  // An object without a predecessor is the head, so the outside head pointer moves on.
  if (m_pPrevious != nullptr) {
    m_pPrevious->m_pNext = m_pNext;
  } else if (m_ppListHead != nullptr && *m_ppListHead == this) {
    *m_ppListHead = m_pNext;
  }
  m_iListState = -1;
  m_pNext = nullptr;
  m_pPrevious = nullptr;
}

void CZL_ZGarbage::AppendToList() {
  if (m_ppListHead == nullptr || m_iListState >= 0) return;
  CZL_ZGarbage* last = *m_ppListHead;
  while (last != nullptr && last->m_pNext != nullptr) last = last->m_pNext;
  if (last == nullptr) {
    *m_ppListHead = this;
    m_pPrevious = nullptr;
  } else {
    last->m_pNext = this;
    m_pPrevious = last;
  }
  m_pNext = nullptr;
  m_iListState = 0;
}
