#pragma once
// VEK_RevEngineSound: the recorded rev that replaces the engine's looping layers while the rider
// revs in neutral or blips the throttle in the air: a beginning, a limiter loop held while the
// throttle stays open, and an end. The three sounds belong to the engine's sound table.
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"

namespace soundLib {
struct RevEngineConfig;
}

class CZL_Sound3D;

class VEK_RevEngineSound {
 public:
  enum State { kIdle = 0, kBeginning = 1, kLimiterLoop = 2, kEnd = 3 };

  // What the engine hands in every update.
  struct EngineState {
    float soundRpm = 0.0f;
    float throttle = 0.0f;
    int gear = 0;
  };

  VEK_RevEngineSound(CZL_Sound3D* beginning, CZL_Sound3D* loop, CZL_Sound3D* end)
      : m_pBeginning(beginning), m_pLoop(loop), m_pEnd(end) {}
  VEK_RevEngineSound(const VEK_RevEngineSound&) = delete;
  VEK_RevEngineSound& operator=(const VEK_RevEngineSound&) = delete;

  void Configure(const soundLib::RevEngineConfig& config);
  void SetFadeTarget(float gain) { m_fFadeTarget = gain; }
  // True while the sequence plays (the engine then silences its layers).
  bool Update(KIV::uint32 elapsedMs, const KIV::GVector3& position, const KIV::GVector3& velocity,
              const EngineState& engine, float groundDistance);
  void StopAll();
  void Cull();

  int GetState() const { return m_iState; }
  int GetPreviousState() const { return m_iPreviousState; }
  KIV::uint32 GetFadeTime() const { return m_fadeTime; }
  float GetFadeTarget() const { return m_fFadeTarget; }
  CZL_Sound3D* GetBeginning() const { return m_pBeginning; }
  CZL_Sound3D* GetLoop() const { return m_pLoop; }
  CZL_Sound3D* GetEnd() const { return m_pEnd; }

 private:
  int StepIdle(const EngineState& engine, float distance);
  int StepBeginning(const EngineState& engine, bool onGround);
  int StepLoop(const EngineState& engine, bool onGround);
  int StepEnd(const EngineState& engine, bool onGround);
  void Start(CZL_Sound3D* sound, bool looping);
  void FadeOut(CZL_Sound3D* sound);

  bool m_bReleaseThrottleInAir = false;
  bool m_bReleased = false;
  float m_fPreviousRpm = 0.0f;
  float m_fThrottleThreshold = 0.0f;
  float m_fDistanceThreshold = 0.0f;
  float m_fRpmThreshold = 0.0f;
  KIV::uint32 m_fadeTime = 150;
  float m_fFadeTarget = 0.0f;
  int m_iPreviousState = kIdle;
  int m_iState = kIdle;
  CZL_Sound3D* m_pBeginning;
  CZL_Sound3D* m_pLoop;
  CZL_Sound3D* m_pEnd;
};
