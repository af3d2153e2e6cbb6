#pragma once
// GuardedPointerList<T>: a list of T pointers that one thread fills while another reads. In the hold
// mode (BeginHold .. EndHold) new entries wait in a pending list until FlushPending appends them, in
// the order added, after the entries readers already see.
//
// The list lock guards the visible list, the input lock the pending list and the hold flag. Whenever
// both are held the list lock is taken first; Add, which starts under the input lock, lets it go
// before it takes the list lock and looks at the hold flag again. Readers take the list lock alone.
// The list does not own what its entries point to.
#include <mutex>

#include "kiv/core/GrowableArray.h"

template <class T>
class GuardedPointerList {
 public:
  GuardedPointerList() = default;
  GuardedPointerList(const GuardedPointerList&) = delete;
  GuardedPointerList& operator=(const GuardedPointerList&) = delete;
  ~GuardedPointerList() {
    m_Pending.Free();
    m_List.Free();
  }

  void BeginHold(int reserve) {
    std::lock_guard<std::recursive_mutex> list(m_ListLock);
    std::lock_guard<std::recursive_mutex> input(m_InputLock);
    m_bHold = true;
    if (reserve > m_Pending.Capacity()) m_Pending.Reserve(reserve);
  }

  // False only when memory ran out (the entry is then not in the list).
  bool Add(T* entry) {
    {
      std::lock_guard<std::recursive_mutex> input(m_InputLock);
      if (m_bHold) return m_Pending.PushBack(entry);
    }
    std::lock_guard<std::recursive_mutex> list(m_ListLock);
    std::lock_guard<std::recursive_mutex> input(m_InputLock);
    return m_bHold ? m_Pending.PushBack(entry) : m_List.PushBack(entry);
  }

  void FlushPending() {
    std::lock_guard<std::recursive_mutex> list(m_ListLock);
    std::lock_guard<std::recursive_mutex> input(m_InputLock);
    if (!m_bHold || m_Pending.IsEmpty()) return;
    m_List.Reserve(m_List.Count() + m_Pending.Count());
    for (T* entry : m_Pending) m_List.PushBack(entry);
    m_Pending.Clear();
  }

  // The flush and the end of the hold happen under the same locks: an entry added between them would
  // stay pending while later ones went straight to the list, out of order.
  void EndHold() {
    std::lock_guard<std::recursive_mutex> list(m_ListLock);
    std::lock_guard<std::recursive_mutex> input(m_InputLock);
    FlushPending();
    m_bHold = false;
    m_Pending.Free();
  }

  bool IsHolding() const {
    std::lock_guard<std::recursive_mutex> input(m_InputLock);
    return m_bHold;
  }
  int Count() const {
    std::lock_guard<std::recursive_mutex> list(m_ListLock);
    return m_List.Count();
  }
  // The entry at the index, or null past the count; it stays in the list.
  T* GetAt(unsigned index) const {
    std::lock_guard<std::recursive_mutex> list(m_ListLock);
    return index < static_cast<unsigned>(m_List.Count()) ? m_List[static_cast<int>(index)] : nullptr;
  }
  // Takes the entry at the index out of the list (later entries move down); null past the count.
  T* TakeAt(unsigned index) {
    std::lock_guard<std::recursive_mutex> list(m_ListLock);
    if (index >= static_cast<unsigned>(m_List.Count())) return nullptr;
    T* entry = m_List[static_cast<int>(index)];
    m_List.EraseAt(static_cast<int>(index));
    return entry;
  }

 private:
  bool m_bHold = false;
  mutable std::recursive_mutex m_ListLock;
  mutable std::recursive_mutex m_InputLock;
  KIV::CGrowableArray<T*> m_Pending;
  KIV::CGrowableArray<T*> m_List;
};
