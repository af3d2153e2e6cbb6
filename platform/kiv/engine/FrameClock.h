#pragma once
// The frame clock of the engine's loop.
//
// Fixed step: every frame lasts exactly 1/60 s and nothing waits, so a run is reproducible and as
// fast as the machine allows (tests, --fixed-step). Real time: frames are paced to 60 per second and
// each frame's step is the time that really passed, at most kMaxRealTimeStep so that a stall
// (debugger, slow disk) does not turn into one huge step.
#include <chrono>

#include "kiv/core/Types.h"

namespace KIV {

enum class EClockMode : int { RealTime = 0, FixedStep = 1 };

class KIV_API CFrameClock {
 public:
  static constexpr double kFixedStep = 1.0 / 60.0;
  static constexpr double kMaxRealTimeStep = 0.25;

  explicit CFrameClock(EClockMode mode = EClockMode::RealTime) : m_mode(mode) {}

  EClockMode GetMode() const { return m_mode; }
  void SetMode(EClockMode mode) { m_mode = mode; }

  // Starts a run: time 0, no frame yet.
  void Start();
  // Begins the next frame (waiting for its slot in real time) and returns its step in seconds.
  float Tick();

  // Seconds since Start up to the end of the current frame's step.
  float GetTime() const { return static_cast<float>(m_time); }
  float GetElapsed() const { return m_elapsed; }

 private:
  using Clock = std::chrono::steady_clock;

  EClockMode m_mode;
  double m_time = 0.0;
  uint64 m_frames = 0;
  float m_elapsed = 0.0f;
  Clock::time_point m_last{};
  Clock::time_point m_nextSlot{};
};

}  // namespace KIV
