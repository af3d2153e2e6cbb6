#pragma once
// The behaviours that add motion the rider's situation calls for: the landing shake (the camera
// shakes when the target lands from a jump), the vibration (the interest shakes when the target
// passes close by the camera), the target noise (a continuous hand-held wobble of the interest), the
// proximity shaker, the noise shake and the wave effect; with their records, the noise function the
// shake draws from and the one-dimensional spring they swing on.
//
// They run after the camera placed position and interest; their offsets are added to the frame's
// values, never accumulated in the context across frames.
#include "cameralib/Behaviour.h"
#include "cameralib/BehaviourEnums.h"
#include "cameralib/FunctionalDependency.h"
#include "cameralib/HalvingTimeFilter.h"
#include "cameralib/SecondOrderFilter.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace cameralib {

// A spring of one degree of freedom, stepped implicitly in its damping.
struct DampedSpring {
  float k = 0.0f;  // stiffness
  float c = 0.0f;  // damping
  float m = 1.0f;  // mass
  float x = 0.0f;  // position
  float v = 0.0f;  // velocity

  // k = w^2 m.
  void SetFrequency(float angularFrequency) { k = angularFrequency * angularFrequency * m; }
  // v = A^2 k / m (the caller puts the position at 0 first).
  void Kick(float amplitude);
  // x += dt v / (1 + c dt / m), then v = (v - (k / m) dt x) / (1 + c dt / m) with the new x. A step
  // that would leave the spring non-finite (data with a damping that cancels the divisor) brings it
  // to rest instead.
  void Step(float dt);
};

// A periodic or random value of time: the shake's generator.
class CZL_NoiseFunction {
 public:
  // "CZL_NoiseFunction::SZL_Params".
  struct SZL_Params {
    EZL_VibrationType m_eVibrationType = eWave;
    bool m_bUseGameTime = true;
    static KIV::Metadata::Class* GetMetadata();
  };

  CZL_NoiseFunction() = default;
  explicit CZL_NoiseFunction(const SZL_Params& params) : m_Params(params) {}

  // Advances the time by the context's game (or real) step and returns the raw value at phase
  // time x frequency: a ramp in [0, 1) for the saw tooth and the triangle, cos(phase) for the wave,
  // a value in [-1, 0.9998) held for each whole phase for white noise, 0 for Perlin noise and
  // anything else.
  float Evaluate(const SZL_CameraData& context, float frequency);
  float EvaluateScaled(const SZL_CameraData& context, float frequency, float amplitude) {
    return Evaluate(context, frequency) * amplitude;
  }
  // amplitude x sign(v) x |v|^linearity.
  float EvaluateShaped(const SZL_CameraData& context, float frequency, float amplitude, float linearity);

  const SZL_Params& GetParams() const { return m_Params; }
  float GetTime() const { return m_fTime; }

 private:
  SZL_Params m_Params;
  float m_fTime = 0.0f;
  KIV::int32 m_iLastStep = 0;
  KIV::int32 m_iRandom = 0;
  float m_fLastWhite = 0.0f;
};

class CZL_BehavProximityShaker : public CZL_Behaviour {
 public:
  using ShakeType = EZL_ProximityShakeType;
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavProximityShakerSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    ShakeType m_ShakeType = Vibrate;
    float m_fTouchDistance = 8.0f;
    float m_fTouchMinSpeed = 1.0f;
    float m_fDuration = 2.0f;
    float m_fAmplitudeMultiplier = 0.01f;
    float m_fFrequency = 3.0f;
    float m_fTurnCount = 10.0f;
    bool m_bEnableMotionBlur = false;
    float m_fBlurStrength = 0.01f;
    float m_fBlurMaxVelocity = 0.1f;
  };

  // A fast participant passing close to the eye starts one reaction: the interest vibrates along the
  // fastest passer's velocity, or the view rolls, for the record's duration of game time.
  void Update(SZL_CameraData& context) override;
  // No reaction running.
  void Activate(SZL_CameraData& context) override;

  const KIV::GVector3& GetKeptVelocity() const { return m_vVelocity; }
  float GetTimer() const { return m_fTimer; }

 protected:
  KIV::GVector3 m_vVelocity;
  float m_fTimer = -1.0f;
};

class CZL_BehavLandingShake : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavLandingShakeSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    float m_fMinDeltaSpeed = 1.0f;   // rise of the vertical speed that counts as a landing
    float m_fMaxDeltaSpeed = 10.0f;  // rise (beyond the minimum) of the full shake
    int m_uiNumShakes = 4;
    float m_fShakeDuration = 0.1f;   // seconds per key
    KIV::GVector3 m_vMinPerturbation{0.0f, 0.0f, 0.0f};
    KIV::GVector3 m_vMaxPerturbation{0.0f, 2.0f, 0.0f};
    bool m_bAffectPosition = true;
    bool m_bAffectInterest = true;
    float m_fDamping = 0.5f;
  };

  void Update(SZL_CameraData& context) override;
  // Any running shake ends; the next update reads the target's speed afresh.
  void Activate(SZL_CameraData& context) override;

  unsigned GetKeyCount() const { return m_uKeys; }
  const KIV::GVector3& GetKey() const { return m_vKey; }
  const KIV::GVector3& GetOffset() const { return m_vOffset; }
  const KIV::GVector3& GetAmplitude() const { return m_vAmplitude; }
  float GetTracker() const { return m_fTracker; }

 private:
  bool m_bFirstUpdate = true;
  float m_fLastVelocity = 0.0f;
  float m_fTracker = 0.0f;
  unsigned m_uKeys = 0;
  KIV::GVector3 m_vKey;
  KIV::GVector3 m_vOffset;
  KIV::GVector3 m_vOffsetVelocity;
  KIV::GVector3 m_vSmoothVelocity;
  KIV::GVector3 m_vAmplitude;
  float m_fTimeLeft = 0.0f;
};

class CZL_BehavShake : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    SZL_Params();
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavShakeSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    bool m_bTargetVibration = true;
    bool m_bCameraVibration = false;
    bool m_bUpVibration = false;
    bool m_bDisableOnLookBack = true;
    bool m_bFilterNoise = false;
    float m_fFilterNaturalFrequency = 4.0f;
    float m_fFilterCorrectionFactor = 0.4f;
    float m_fFilterViscousFrictionFactor = 0.4f;
    float m_fNoiseLinearity = 1.0f;
    CZL_NoiseFunction::SZL_Params m_sNoiseConfig;
    KIV::GVector3 m_vMaxShift{0.0f, 0.1f, 0.0f};
    float m_fMaxFrequency = 40.0f;
    bool m_bForceMaxVivration = false;
    CZL_FunctionalDependency::SZL_Params m_sAmplitudeDependency;
    CZL_FunctionalDependency::SZL_Params m_sFrequencyDependency;
    EZL_ComibineOperation m_eCombineOperation = eAdditive;
  };

  // Noise per axis of the target's frame, scaled by the dependencies, added to the shake offsets
  // or (eDirectEffect) to the view.
  void Update(SZL_CameraData& context) override;
  // Dependencies, noise functions and the noise filter from the record.
  void Activate(SZL_CameraData& context) override;

 private:
  void ConfigureNoiseFilter();

  CZL_FunctionalDependency m_AmplitudeDependency;
  CZL_FunctionalDependency m_FrequencyDependency;
  CZL_NoiseFunction m_Noise[3];
  SecondOrderVectorFilter m_NoiseFilter;
};

class CZL_BehavVibration : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavVibrationSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    // Per spring (vertical, lateral): angular frequency, amplitude, damping.
    KIV::GVector3 vSpring[2];
    float fMaxVibTime = 0.0f;
    float fDelayBeforeStart = 0.0f;
  };

  ~CZL_BehavVibration() override;
  void Update(SZL_CameraData& context) override;
  // Springs from the record, at rest; any vibration ends.
  void Activate(SZL_CameraData& context) override;

  const DampedSpring& GetSpring(int index) const { return m_Springs[index]; }
  float GetTimer() const { return m_fTimer; }

 private:
  void ApplyOffset(SZL_CameraData& context) const;

  DampedSpring m_Springs[2];
  float m_fAmplitudes[2] = {0.0f, 0.0f};
  float m_fMaxTime = 0.0f;
  float m_fDelay = 0.0f;
  float m_fTimer = -1.0f;
  float m_fLastFrontSide = 0.0f;
  bool m_bHasLastFrame = false;
};

class CZL_BehavTargetNoise : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavTargetNoiseSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    float m_fNoiseDeltaTime = 0.8f;  // least time between two kicks of a spring
    float m_fAmplitudeBase = 0.3f;
    float m_fFrequencyBase = 5.0f;
    float m_fAmplitudeRange = 0.3f;
    float m_fFrequencyRange = 5.0f;
    float m_fFriction = 0.03f;
  };

  // The process-wide generator's seed (performance-counter microseconds unless replaced: the fixed
  // clock of reproducible runs). Taken once, on the first update of any target noise.
  using SeedClock = long long (*)();
  static void SetSeedClock(SeedClock clock);
  // The generator's state, for tests that need a known sequence (also marks it seeded).
  static void SetRandomState(KIV::int32 state);

  ~CZL_BehavTargetNoise() override;
  void Update(SZL_CameraData& context) override;
  // Clears the accumulators and last positions; the springs swing on.
  void Activate(SZL_CameraData& context) override;

  const DampedSpring& GetSpring(int index) const { return m_Springs[index]; }

 private:
  DampedSpring m_Springs[2];
  float m_fAccumulators[2] = {0.0f, 0.0f};
  float m_fLastPositions[2] = {0.0f, 0.0f};
};

class CZL_BehavWaveEffect : public CZL_Behaviour {
 public:
  // "CZL_BehavWaveEffectWave": one sine wave of the sum.
  struct Wave {
    KIV::GVector3 m_vAmplitude{1.0f, 1.0f, 1.0f};
    float m_fPhase = 0.0f;  // radians
    float m_fFrequency = 1.0f;
    float m_fLinearity = 1.0f;
    static KIV::Metadata::Class* GetMetadata();
  };
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavWaveEffectSZL_Params", with the editor actions "AddWave" and "RemoveWave".
    static KIV::Metadata::Class* GetMetadata();
    // A wave of amplitude (1, 1, 1), phase 0, frequency 1 and linearity 1 at the end.
    void AddWave();
    // The last wave goes (nothing without one).
    void RemoveWave();

    KIV::CGrowableArray<Wave> m_Waves;
    KIV::GVector3 m_vAmplitudeMultiplier{1.0f, 1.0f, 1.0f};
    float m_fFrequencyMultiplier = 1.0f;
    bool m_bUseGameTime = false;
    KIV::CGrowableArray<CompoundDependencyParams> m_sAmplitudeDependency;
    KIV::CGrowableArray<CompoundDependencyParams> m_sFrequencyDependency;
    bool m_bForceMaxVivration = false;
    bool m_bTargetVibration = true;
    bool m_bCameraVibration = true;
    bool m_bUpVibration = false;
  };

  // The fade filter settled at the fade value.
  CZL_BehavWaveEffect();
  // The waves' sum in the view's frame (side, up, forward) moves the eye, interest and up.
  void Update(SZL_CameraData& context) override;
  // The dependencies from their entries; the wave clock starts at 0; the fade filter (0.2 s) settles
  // at the fade value.
  void Activate(SZL_CameraData& context) override;
  float GetClock() const { return m_fClock; }
  // What the waves fade towards (1: full waves); another behaviour of the camera quiets them.
  void SetFadeValue(float value) { m_fFade = value; }
  float GetFadeValue() const { return m_fFade; }
  float GetFadeOutput() const { return m_FadeFilter.GetValue(); }

 private:
  float m_fClock = 0.0f;
  float m_fFade = 1.0f;
  HalvingTimeFilter m_FadeFilter;
  CZL_CompoundDependency m_AmplitudeDependency;
  CZL_CompoundDependency m_FrequencyDependency;
};

}  // namespace cameralib
