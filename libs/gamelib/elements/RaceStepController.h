#pragma once
// The race step controllers: a race simulates in fixed steps but is driven by frames of any length.
// A controller turns the frame time into whole base steps, runs them through the race's update
// scheduler, then lets the race present the frame with the simulated time reached. The fixed
// controller serves races without settings, the online one online races (no time scale; the online
// race adjusts the frame time and may hold), the VCR one offline races (slow motion).
#include "kiv/core/Types.h"

class CAbsRace;

class RaceStepController {
 public:
  explicit RaceStepController(CAbsRace* race) : m_pRace(race) {}
  RaceStepController(const RaceStepController&) = delete;
  RaceStepController& operator=(const RaceStepController&) = delete;
  virtual ~RaceStepController() = default;

  // Accumulates the frame time and runs the steps it holds.
  virtual void Advance(float time, float frameTime) = 0;
  // The race's frame update, then the after-present hook.
  virtual void Present(float time, float frameTime) = 0;

  CAbsRace* GetRace() const { return m_pRace; }
  float GetTimeScale() const { return m_fTimeScale; }

 protected:
  CAbsRace* m_pRace;
  float m_fTimeScale = 1.0f;
};

class FixedStepController : public RaceStepController {
 public:
  explicit FixedStepController(CAbsRace* race) : RaceStepController(race) {}

  void Advance(float time, float frameTime) override;
  void Present(float time, float frameTime) override;
  // Runs whole base steps while the accumulator holds at least 95 % of one (nothing while paused);
  // a remainder below 0.00001 s is dropped; below a time scale of 1 the steps are interpolated.
  virtual void Step(float time, float frameTime);
  virtual void FrameUpdate(float time, float frameTime);
  // One base step: at the first step of a scheduler cycle the players' input and a pending restart,
  // then one scheduler step; complete is the step's result.
  virtual void DoStep(bool* complete);
  virtual void AfterPresent() {}
  virtual void Interpolate(float fraction, bool stepped) {
    (void)fraction;
    (void)stepped;
  }
  virtual bool IsPlayingBack() const { return false; }

  float GetAccumulator() const { return m_fAccumulator; }
  float GetStepped() const { return m_fStepped; }

 protected:
  // The race's frame-time adjustment, scaled unless paused, added to the accumulator; a replay
  // holding half a second or more keeps two base steps. A frame time that is negative or not finite
  // adds nothing.
  void AccumulateTime(float frameTime);

  float m_fAccumulator = 0.0f;
  float m_fStepped = 0.0f;
  bool m_bKeepFastTime = false;
};

class OnlineStepController : public RaceStepController {
 public:
  explicit OnlineStepController(CAbsRace* race) : RaceStepController(race) {}

  void Advance(float time, float frameTime) override;
  void Present(float time, float frameTime) override;
  // The fixed loop without the pause test and the interpolation.
  virtual void Step(float time, float frameTime);
  virtual void FrameUpdate(float time, float frameTime);
  virtual void DoStep(bool* complete);
  virtual void AfterPresent() {}

  float GetAccumulator() const { return m_fAccumulator; }
  float GetStepped() const { return m_fStepped; }

 private:
  float m_fAccumulator = 0.0f;
  float m_fStepped = 0.0f;
};

// The offline races' controller: the fixed one with the slow-motion time scale and the replay
// modes' record (their logics join with the replay system).
class VCRStepController : public FixedStepController {
 public:
  static constexpr float kMaxTimeScale = 1.5f;
  static constexpr float kMinTimeScale = 0.02f;

  explicit VCRStepController(CAbsRace* race) : FixedStepController(race) {}

  void ResetTimeScale() { m_fTimeScale = 1.0f; }
  // Clamped to [MinTimeScale, MaxTimeScale].
  void SetTimeScale(float scale);
  static float MaxTimeScale() { return kMaxTimeScale; }
  static float MinTimeScale() { return kMinTimeScale; }

  int GetModeWord() const { return m_iModeWord; }
  bool IsPlayingBackFlag() const { return m_bPlayingBack; }

 protected:
  int m_iModeWord = 1;
  bool m_bPlayingBack = false;
  bool m_bSecondModeByte = true;
  bool m_bThirdModeByte = false;
  float m_fPlaybackTime = 0.0f;
  bool m_bFinishStreamOnStop = false;
};

// The controller of the race: fixed without settings, online when the race type has the online
// flag, VCR otherwise. Null when the allocation fails; freed with MemDeleteTagged.
RaceStepController* CreateRaceStepController(CAbsRace* race);
