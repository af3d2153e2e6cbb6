#pragma once
// Smoothing of a direction seen from a moving point. The target is a vector from the viewer; the
// result has the target's length and a direction that lags and settles towards the target's. Both
// filters integrate in fixed internal steps whatever the frame time.
//
// A configuration with an internal step of 0 or less (camera data) cannot be stepped in fixed steps:
// such a filter makes one step of the whole frame time per update and logs the configuration once.
#include "genericlib/math/GVector.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace filters {

// The unit direction between unit directions a (t = 0) and b (t = 1) along the great circle;
// exactly opposite directions turn about a fixed perpendicular of a.
KIV::GVector3 SlerpDirection(const KIV::GVector3& a, const KIV::GVector3& b, float t);

// Closes the angular error exponentially.
class SphericalFirstOrder {
 public:
  struct Config {
    float ErrorHalvingTime = 0.0f;
    float InternalTimeStep = 1.0f / 30.0f;

    // "SphericalFirstOrderFilterConfig", not creatable.
    static KIV::Metadata::Class* GetMetadata();
  };

  KIV::GVector3 Update(const KIV::GVector3& target, float dt);
  void Reset() { m_resetPending = true; }
  // Not owned; set before the first update.
  void SetConfig(const Config* config) { m_config = config; }

  const KIV::GVector3& GetDirection() const { return m_direction; }
  float GetDecay() const { return m_k; }

 private:
  KIV::GVector3 m_direction;
  float m_k = 1.0f;
  KIV::GVector3 m_previousTarget;
  float m_cachedStep = -1.0f;
  float m_cachedHalvingTime = -1.0f;
  const Config* m_config = nullptr;
  bool m_resetPending = true;
};

// Moves the direction with an angular velocity driven by a torque towards the target and a correction
// towards the target's own angular velocity, with anticipation and a hard limit on the angular error.
class SphericalSecondOrder {
 public:
  struct Config {
    float TorqueMultiplier = 1.0f;
    float TorqueLinearity = 1.0f;
    float CorrectionMultiplier = 1.0f;
    float CorrectionLinearity = 1.0f;
    // 0 or less: no damping.
    float SpeedHalvingTime = -1.0f;
    // Kept for the data; the filter does not read it.
    bool ZeroVelocityOnReset = false;
    float InternalTimeStep = 1.0f / 30.0f;
    bool PreciseInterstepInterpolation = false;
    bool Enabled = true;
    float AnticipationTime = 0.0f;
    // Degrees; negative: no limit.
    float MaxAngleDegError = -1.0f;

    // "SphericalSecondOrderFilterConfig", not creatable.
    static KIV::Metadata::Class* GetMetadata();
  };

  KIV::GVector3 Update(const KIV::GVector3& target, const KIV::GVector3& targetVelocity, float dt);
  void Reset() { m_resetPending = true; }
  // One internal step of length h.
  void Step(const KIV::GVector3& target, const KIV::GVector3& targetVelocity, float h);
  void SetConfig(const Config* config) { m_config = config; }

  const KIV::GVector3& GetDirection() const { return m_direction; }
  const KIV::GVector3& GetAngularVelocity() const { return m_angularVelocity; }
  float GetDamping() const { return m_k; }

 private:
  // The step towards unit direction t whose angular velocity is wT.
  void StepUnchecked(const KIV::GVector3& t, const KIV::GVector3& wT, float h);

  KIV::GVector3 m_direction;
  KIV::GVector3 m_angularVelocity;
  KIV::GVector3 m_previousTarget;
  KIV::GVector3 m_previousVelocity;
  float m_k = 1.0f;
  float m_cachedStep = -1.0f;
  float m_cachedHalvingTime = -1.0f;
  const Config* m_config = nullptr;
  bool m_resetPending = true;
};

}  // namespace filters
