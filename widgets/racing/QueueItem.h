#pragma once
// The pool of message slots of a queued HUD widget and the queue elements built over it. The widget
// owns one element per slot; a push takes the lowest free slot, fills its element and hands it to the
// queue; showing or releasing the element frees the slot again.
#include <cstdint>
#include <memory>

#include "widgets/core/FastWidget.h"
#include "widgets/racing/TimedPriorityQueue.h"

namespace Widgets {
namespace Utils {

class QueueItem {
 public:
  QueueItem() = default;
  virtual ~QueueItem() = default;
  QueueItem(const QueueItem&) = delete;
  QueueItem& operator=(const QueueItem&) = delete;

  // count slots, all free (none for a count of 0 or less).
  virtual void Init(int count);
  virtual bool IsReady() = 0;
  virtual void Show(void* data) = 0;
  virtual void Release(void* data) = 0;

  // The lowest free slot; -1 when the pool is empty, uninitialised or full.
  int FindFreeSlot() const;
  bool IsSlotFree(int slot) const { return slot >= 0 && slot < m_count && m_free[slot] != 0; }
  int GetCount() const { return m_count; }

  void SetQueue(ITimedPriorityQueue* queue) { m_queue = queue; }
  ITimedPriorityQueue* GetQueue() const { return m_queue; }
  void SetDuration(float seconds) { m_duration = seconds; }
  float GetDuration() const { return m_duration; }
  void SetPriority(std::int32_t priority) { m_priority = priority; }
  std::int32_t GetPriority() const { return m_priority; }

 protected:
  void MarkSlot(int slot, bool free) {
    if (slot >= 0 && slot < m_count) m_free[slot] = free ? 1 : 0;
  }

  ITimedPriorityQueue* m_queue = nullptr;
  std::unique_ptr<std::uint8_t[]> m_free;
  std::int32_t m_count = -1;
  float m_duration = 0.0f;
  std::int32_t m_priority = 0;
};

}  // namespace Utils

// The data part of an element: the message, its slot and the widget that owns the slot. The owner's
// pool receives it as an untyped pointer to this part.
template <class Info, class Owner>
class TData : public IBehaviourInterface, public Info {
 public:
  // The element as a whole, for a run handler.
  class IRunHandler {
   public:
    virtual ~IRunHandler() = default;
    virtual void Run(TData* element) = 0;
  };

  void OnWidgetEvent(FastWidget*, const char*) override {}
  virtual void Run() {
    if (m_runHandler != nullptr) {
      m_runHandler->Run(this);
    } else if (m_owner != nullptr) {
      static_cast<Utils::QueueItem*>(m_owner)->Show(static_cast<void*>(this));
    }
  }
  virtual bool IsReady() { return m_owner != nullptr && static_cast<Utils::QueueItem*>(m_owner)->IsReady(); }
  virtual void Release() {
    if (m_owner != nullptr) static_cast<Utils::QueueItem*>(m_owner)->Release(static_cast<void*>(this));
  }

  Info& GetInfo() { return *this; }

  std::int32_t m_slot = -1;
  Owner* m_owner = nullptr;
  IRunHandler* m_runHandler = nullptr;
};

// An element as the queue sees it: its calls go to the owner's pool.
template <class T>
class CQueueElementMovie : public TimedPriorityQueueElement, public T {
 public:
  void Show() override {
    if (T::m_owner != nullptr) static_cast<Utils::QueueItem*>(T::m_owner)->Show(static_cast<void*>(static_cast<T*>(this)));
  }
  void Release() override {
    if (T::m_owner != nullptr) static_cast<Utils::QueueItem*>(T::m_owner)->Release(static_cast<void*>(static_cast<T*>(this)));
  }
  bool IsReady() override { return T::m_owner != nullptr && static_cast<Utils::QueueItem*>(T::m_owner)->IsReady(); }
};

}  // namespace Widgets
