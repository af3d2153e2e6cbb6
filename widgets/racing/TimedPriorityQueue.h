#pragma once
// The HUD's message queue. Queued widgets hand it elements; it shows one element at a time, the one of
// highest priority first (equal priorities in arrival order), as soon as its widget is ready, and
// releases it once its duration has run out.
#include <cstdint>
#include <vector>

namespace Widgets {

// What an element offers the queue: its priority and how long it stays shown, whether its widget can
// show it now, and the show and release calls.
class TimedPriorityQueueElement {
 public:
  virtual ~TimedPriorityQueueElement() = default;
  virtual void OnQueued() {}
  virtual void Show() {}
  virtual void Release() {}
  virtual bool IsReady() { return true; }

  std::int32_t m_priority = 0;
  float m_duration = -1.0f;
  // The queue's bookkeeping: the arrival number, the time left while shown.
  std::uint32_t m_arrival = 0;
  std::uint32_t m_shown = 0;
  float m_timeLeft = 0.0f;
};

// The entry point queued widgets push into.
class ITimedPriorityQueue {
 public:
  virtual ~ITimedPriorityQueue() = default;
  virtual void Push(TimedPriorityQueueElement* element) = 0;
};

class TimedPriorityQueue : public ITimedPriorityQueue {
 public:
  void Push(TimedPriorityQueueElement* element) override;
  // One frame: the shown element's time runs down and it is released at its end; with none shown the
  // first waiting element is shown when its widget is ready (a waiting element keeps its place).
  void Update(float dt);
  // Everything waiting is dropped and the shown element released.
  void Clear();
  // Everything waiting and shown is let go without calling it: its widgets are gone.
  void Forget();

  TimedPriorityQueueElement* GetShown() const { return m_shown; }
  int GetWaitingCount() const { return static_cast<int>(m_waiting.size()); }

 private:
  std::vector<TimedPriorityQueueElement*> m_waiting;
  TimedPriorityQueueElement* m_shown = nullptr;
  std::uint32_t m_arrivals = 0;
};

}  // namespace Widgets
