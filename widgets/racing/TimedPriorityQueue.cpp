#include "widgets/racing/TimedPriorityQueue.h"

#include <algorithm>
#include <cmath>

namespace Widgets {

void TimedPriorityQueue::Push(TimedPriorityQueueElement* element) {
  if (element == nullptr) return;
  element->m_arrival = m_arrivals++;
  element->OnQueued();
  // Highest priority first; an element joins behind those of its own priority.
  auto at = std::find_if(m_waiting.begin(), m_waiting.end(), [element](const TimedPriorityQueueElement* other) {
    return other->m_priority < element->m_priority;
  });
  m_waiting.insert(at, element);
}

void TimedPriorityQueue::Update(float dt) {
  if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
  if (m_shown != nullptr) {
    m_shown->m_timeLeft -= dt;
    if (m_shown->m_timeLeft > 0.0f) return;
    TimedPriorityQueueElement* done = m_shown;
    m_shown = nullptr;
    done->m_shown = 0;
    // An element pushed again while it was shown holds its slot for the new message: releasing it now
    // would hand that slot to a third message over the waiting one.
    if (std::find(m_waiting.begin(), m_waiting.end(), done) == m_waiting.end()) done->Release();
  }
  if (m_waiting.empty() || !m_waiting.front()->IsReady()) return;
  TimedPriorityQueueElement* next = m_waiting.front();
  m_waiting.erase(m_waiting.begin());
  m_shown = next;
  next->m_shown = 1;
  next->m_timeLeft = std::isfinite(next->m_duration) && next->m_duration > 0.0f ? next->m_duration : 0.0f;
  next->Show();
}

void TimedPriorityQueue::Clear() {
  std::vector<TimedPriorityQueueElement*> waiting;
  waiting.swap(m_waiting);
  for (TimedPriorityQueueElement* element : waiting) {
    if (element != m_shown) element->Release();
  }
  if (m_shown != nullptr) {
    TimedPriorityQueueElement* done = m_shown;
    m_shown = nullptr;
    done->Release();
  }
}

void TimedPriorityQueue::Forget() {
  m_waiting.clear();
  m_shown = nullptr;
}

}  // namespace Widgets
