#pragma once
// ListenableObj<Payload>: a list of listeners told of one kind of record. Listeners are told in the
// order in which they were added; the list is made with room for a number of them and grows past it.
// The list does not own its listeners. A listener may remove itself (or another) while being told:
// the walk in progress neither skips nor repeats anyone.
#include "kiv/core/GrowableArray.h"

template <class Payload>
class ListenableObj {
 public:
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void OnNotify(const Payload& payload) = 0;
  };

  explicit ListenableObj(int room = 16) { m_listeners.Reserve(room); }
  ListenableObj(const ListenableObj&) = delete;
  ListenableObj& operator=(const ListenableObj&) = delete;

  // False for null, for a listener already in the list and when no room can be had.
  bool AddListener(Listener* listener) {
    if (listener == nullptr || m_listeners.Find(listener) >= 0) return false;
    return m_listeners.PushBack(listener);
  }
  // False when the listener is not in the list.
  bool RemoveListener(Listener* listener) {
    const int index = m_listeners.Find(listener);
    if (index < 0) return false;
    m_listeners.EraseAt(index);
    if (m_walk >= 0 && index <= m_walk) --m_walk;
    return true;
  }
  void Notify(const Payload& payload) {
    const int outer = m_walk;
    for (m_walk = 0; m_walk < m_listeners.Count(); ++m_walk) m_listeners[m_walk]->OnNotify(payload);
    m_walk = outer;
  }

  int GetListenerCount() const { return m_listeners.Count(); }
  int GetRoom() const { return m_listeners.Capacity(); }

 private:
  KIV::CGrowableArray<Listener*> m_listeners;
  int m_walk = -1;  // index being told, -1 outside Notify
};
