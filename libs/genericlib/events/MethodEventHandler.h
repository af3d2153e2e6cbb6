#pragma once
// Direct event lists: an emitter keeps one EventList per event it emits, without the registry, and
// handlers (usually MethodEventHandler members of their owners) link themselves into it.
//
// - Add puts a handler at the head (taking it out of any list it was in first): handlers added later
//   are called first.
// - Emit calls every handler once, from the head. A handler that leaves the list during its own call
//   (or is destroyed, or takes another handler out) does not disturb the walk: it goes on with the
//   handler that followed. Handlers added during a walk are not called by it.
// - Destroying the list detaches every handler (list and next cleared), so their destructors find
//   nothing to remove; a list destroyed from inside one of its own calls ends that walk.
// No locks: each emitter adds, removes and emits on its own thread.
#include <type_traits>

#include "genericlib/events/BoundMethod.h"

class AbstractEventHandler;

class EventList {
 public:
  EventList() = default;
  EventList(const EventList&) = delete;
  EventList& operator=(const EventList&) = delete;
  ~EventList();

  void Add(AbstractEventHandler* handler);
  // Takes the handler out (next and list cleared); a handler of another list is left alone.
  void Remove(AbstractEventHandler* handler);
  void Emit(void* record);
  // Clears every handler's list and next and empties the list.
  void DetachAll();

  AbstractEventHandler* GetHead() const { return m_head; }
  bool IsEmpty() const { return m_head == nullptr; }

 private:
  struct Walk {
    AbstractEventHandler* next;
    Walk* outer;
    bool listGone;
  };

  AbstractEventHandler* m_head = nullptr;
  Walk* m_walks = nullptr;
};

class AbstractEventHandler {
 public:
  AbstractEventHandler() = default;
  AbstractEventHandler(const AbstractEventHandler&) = delete;
  AbstractEventHandler& operator=(const AbstractEventHandler&) = delete;
  // Out of its list, if it is in one.
  virtual ~AbstractEventHandler();

  virtual void OnEvent(EventList* list, void* record) = 0;

  AbstractEventHandler* GetNext() const { return next; }
  EventList* GetList() const { return list; }

 private:
  friend class EventList;

  AbstractEventHandler* next = nullptr;
  EventList* list = nullptr;
};

// Calls Owner's member with the record by reference (nothing for void). Owner and member are bound by
// the owner's constructor, before the handler joins a list. An event without a record does not reach
// a member that takes one.
template <class Owner, class Params>
class MethodEventHandler : public AbstractEventHandler {
 public:
  template <class Method>
  void Bind(Owner* owner, Method method) {
    m_owner = owner;
    m_method.Set(method);
  }

  void OnEvent(EventList*, void* record) override {
    if (!m_method.IsSet()) return;
    if constexpr (std::is_void_v<Params>) {
      (void)record;
      m_method.Call(m_owner);
    } else {
      if (record != nullptr) m_method.Call(m_owner, *static_cast<Params*>(record));
    }
  }

  Owner* GetOwner() const { return m_owner; }

 private:
  template <class P>
  struct Signature {
    using Type = BoundMethod<Owner, P&>;
  };
  template <class P>
    requires std::is_void_v<P>
  struct Signature<P> {
    using Type = BoundMethod<Owner>;
  };

  Owner* m_owner = nullptr;
  typename Signature<Params>::Type m_method;
};
