#pragma once
// CZL_ZGarbage: a place in a movie's deferred-release list. Characters whose reference count fell to
// 0 wait there, in the order their counts fell, until a new reference takes them back or the
// movie's character manager clears the list.
#include "kiv/core/Types.h"

class CZL_ZGarbage {
 public:
  CZL_ZGarbage() = default;
  virtual ~CZL_ZGarbage() = default;
  CZL_ZGarbage(const CZL_ZGarbage&) = delete;
  CZL_ZGarbage& operator=(const CZL_ZGarbage&) = delete;

  // Takes the object off its list; nothing when it is not listed.
  virtual void Unlink();

  // Links the object after the last one of its list (or as its head), state 0.
  void AppendToList();
  bool IsListed() const { return m_iListState >= 0; }
  CZL_ZGarbage* GetNext() const { return m_pNext; }
  CZL_ZGarbage* GetPrevious() const { return m_pPrevious; }
  void SetListHead(CZL_ZGarbage** head) { m_ppListHead = head; }

 protected:
  KIV::int32 m_iListState = -1;
  CZL_ZGarbage* m_pNext = nullptr;
  CZL_ZGarbage* m_pPrevious = nullptr;
  CZL_ZGarbage** m_ppListHead = nullptr;
};
