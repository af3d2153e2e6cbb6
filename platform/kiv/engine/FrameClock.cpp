#include "kiv/engine/FrameClock.h"

#include <thread>

namespace KIV {

void CFrameClock::Start() {
  m_time = 0.0;
  m_frames = 0;
  m_elapsed = 0.0f;
  m_last = Clock::now();
  m_nextSlot = m_last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFixedStep));
}

float CFrameClock::Tick() {
  ++m_frames;
  if (m_mode == EClockMode::FixedStep) {
    // From the frame count, not summed, so that the time of frame N is the same in every run.
    m_time = static_cast<double>(m_frames) * kFixedStep;
    m_elapsed = static_cast<float>(kFixedStep);
    return m_elapsed;
  }
  const Clock::duration slot =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFixedStep));
  Clock::time_point now = Clock::now();
  if (now < m_nextSlot) {
    std::this_thread::sleep_until(m_nextSlot);
    now = Clock::now();
  }
  double step = std::chrono::duration<double>(now - m_last).count();
  if (step > kMaxRealTimeStep) step = kMaxRealTimeStep;
  if (step < 0.0) step = 0.0;
  m_last = now;
  // A late frame does not make the next ones hurry to catch up.
  m_nextSlot += slot;
  if (m_nextSlot < now) m_nextSlot = now + slot;
  m_time += step;
  m_elapsed = static_cast<float>(step);
  return m_elapsed;
}

}  // namespace KIV
