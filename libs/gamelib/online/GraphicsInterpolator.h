#pragma once
// CZL_GraphicsInterpolator: smooths the drawn transform of a vehicle whose simulated transform jumps
// (a remote vehicle corrected by network updates).
//
// Each frame the drawn orientation follows the simulated one with a limited angular step, and the
// drawn position is the simulated position plus an error vector that decays by 7.5 % a frame. With
// smoothing off the current transform is drawn as it is and the interpolator follows the body.
//
// Main thread only, once per frame per vehicle.
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GQuaternion.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Physics {
class Vehicle;
}

class CZL_GraphicsInterpolator {
 public:
  struct State {
    KIV::GVector3 currentPos;
    KIV::GVector3 targetPos;
    float alpha = 0.0f;

    static KIV::Metadata::Class* GetMetadata();
  };

  // The program-wide tuning (GetProperties); only the desired times and QUAT_ALPHA are read here.
  struct Properties {
    float MIN_DESIRED_TIME = 0.3f;
    float MAX_DESIRED_TIME = 0.6f;
    float SMOOTH_DIST_LIMIT_LOW = 9.0f;
    float SMOOTH_DIST_LIMIT_HIGH = 3600.0f;
    float MIN_DESIRED_DIST = 0.67f;
    float MAX_DESIRED_DIST = 2.1f;
    float LIN_ALPHA_INC_MOD = 0.57f;
    float LIN_ALPHA_DEC_MOD = 0.23f;
    float QUAT_ALPHA = 0.07f;

    static KIV::Metadata::Class* GetMetadata();
  };

  // The 7.5 % of the position error absorbed every frame.
  static constexpr float kErrorDecay = 0.075f;

  static Properties& GetProperties();
  static KIV::Metadata::Class* GetMetadata();

  CZL_GraphicsInterpolator();

  // The transform to draw this frame (the interpolator's own matrix). Without a body or with
  // smoothing off: a copy of the current transform, and the interpolator is reset to the body.
  const KIV::GMatrix& Interpolate(const KIV::GMatrix& current, const Physics::Vehicle* body);
  void SetEnabled(bool on);
  // Clears the error; with a body, takes its position and orientation as the drawn ones.
  void ResetToTarget(const Physics::Vehicle* body);

  bool IsEnabled() const { return m_bEnabled; }

  KIV::GVector3 m_vDrawnPos;
  KIV::GQuaternion m_qDrawnOrientation;
  KIV::GMatrix m_mDrawnTransform;
  KIV::uint32 m_uUserValue = 0;    // copied into the last-frame record; its meaning is the users'
  float m_fSmoothedStep = 0.0f;    // radians a frame
  bool m_bEnabled = false;
  KIV::GVector3 m_vLocalVehiclePos;
  KIV::GVector3 m_vError;
  float m_fDesiredTime = 0.0f;
  float m_fAccumulatedTime = 0.0f;
  struct LastFrame {
    KIV::GVector3 drawnPos;
    KIV::GVector3 simulatedPos;
    KIV::uint32 userValue = 0;
  } m_LastFrame;
};
