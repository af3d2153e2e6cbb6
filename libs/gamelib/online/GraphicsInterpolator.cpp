/*
 * Turns the simulated frame of a vehicle into the matrix drawn for it, hiding sudden corrections.
 * While smoothing is on, Interpolate turns the drawn quaternion towards the body's and adds the
 * shrinking m_vError to the body's position. Otherwise it copies the given matrix, and
 * ResetToTarget brings the drawn state back to the body. The drawn state stays in the object, so a
 * smoothed call continues from what the previous call left.
 */
#include "gamelib/online/GraphicsInterpolator.h"

#include <cmath>
#include <cstddef>

#include "gamelib/UpdateScheduler.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/vehicle/Vehicle.h"

namespace {

// Built before the program's entry from the constants above: readers at start-up find the defaults.
CZL_GraphicsInterpolator::Properties g_InterpolatorProperties;

}  // namespace

// The reference is to the one shared object, so a changed value reaches every interpolator.
CZL_GraphicsInterpolator::Properties& CZL_GraphicsInterpolator::GetProperties() { return g_InterpolatorProperties; }

CZL_GraphicsInterpolator::CZL_GraphicsInterpolator() {
  m_qDrawnOrientation.w = 1.0f;
  m_qDrawnOrientation.ToMatrix(m_mDrawnTransform);
}

// Turns the smoothed time counted so far into the desired time, held between the two limits, and
// restarts the count. With the default limits 0.3 and 0.6, a count of 0.1 gives 0.3, 0.45 stays
// 0.45 and 2 gives 0.6. Switching off caps the count but does not clear it.
void CZL_GraphicsInterpolator::SetEnabled(bool on) {
  const Properties& properties = GetProperties();
  if (m_fAccumulatedTime > properties.MAX_DESIRED_TIME) m_fAccumulatedTime = properties.MAX_DESIRED_TIME;
  m_bEnabled = on;
  if (on) {
    m_fDesiredTime = m_fAccumulatedTime > properties.MIN_DESIRED_TIME ? m_fAccumulatedTime : properties.MIN_DESIRED_TIME;
    m_fAccumulatedTime = 0.0f;
  }
}

// Without a body only the error is cleared; the drawn state and the last-frame record keep their
// values.
void CZL_GraphicsInterpolator::ResetToTarget(const Physics::Vehicle* body) {
  m_vError = KIV::GVector3{};
  if (body == nullptr) return;
  m_vDrawnPos = body->m_reference.m_position;
  m_qDrawnOrientation = body->m_reference.m_orientation;
  m_LastFrame.drawnPos = m_vDrawnPos;
  m_LastFrame.simulatedPos = m_vDrawnPos;
  m_LastFrame.userValue = m_uUserValue;
}

const KIV::GMatrix& CZL_GraphicsInterpolator::Interpolate(const KIV::GMatrix& current, const Physics::Vehicle* body) {
  if (!m_bEnabled || body == nullptr) {
    m_mDrawnTransform = current;
    // Following the body while smoothing is off lets a later switch-on start from the current
    // place, not from an old one.
    ResetToTarget(body);
    return m_mDrawnTransform;
  }
  const Properties& properties = GetProperties();
  const float dt = GetLogicPeriod();
  m_fAccumulatedTime += dt;

  const CReference& frame = body->m_reference;
  m_mDrawnTransform = frame.m_pose;

  // The angle between the drawn and the simulated orientation: the scalar part of
  // conjugate(body) x drawn is their dot product.
  const KIV::GQuaternion& target = frame.m_orientation;
  // A quaternion and its negative are the same rotation, so the absolute value keeps theta between
  // 0 and pi.
  const float w = std::fabs(target.w * m_qDrawnOrientation.w + target.x * m_qDrawnOrientation.x +
                            target.y * m_qDrawnOrientation.y + target.z * m_qDrawnOrientation.z);
  // Rounding can push w just above 1, where acos has no result.
  const float theta = w >= 1.0f ? 0.0f : 2.0f * std::acos(w);

  // Averaging with the previous step makes the turn build up gradually. With theta 0.2, dt 0.02
  // and QUAT_ALPHA 0.07 the new part is 0.057; after a previous step of 0 the step is 0.029 and t
  // about 0.14. QUAT_ALPHA is a divisor and must not be zero.
  m_fSmoothedStep = 0.5f * m_fSmoothedStep + 0.5f * (theta * dt / properties.QUAT_ALPHA);
  // A step that reaches theta lands on the target; this also keeps a theta of 0 out of the
  // division.
  const float t = theta > m_fSmoothedStep ? m_fSmoothedStep / theta : 1.0f;
  m_qDrawnOrientation = KIV::GQuaternion::Slerp(m_qDrawnOrientation, target, t);
  KIV::GMatrix rotation;
  m_qDrawnOrientation.ToMatrix(rotation);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) m_mDrawnTransform.m[row][column] = rotation.m[row][column];
  }

  // The error shrinks per call, not by elapsed time, and before it is used: 1 becomes 0.925, then
  // 0.856.
  const float keep = 1.0f - kErrorDecay;
  m_vError = KIV::GVector3{m_vError.x * keep, m_vError.y * keep, m_vError.z * keep};
  m_vDrawnPos = KIV::GVector3{frame.m_position.x + m_vError.x, frame.m_position.y + m_vError.y,
                              frame.m_position.z + m_vError.z};

  // Place the body's centre on the drawn position: subtract the rotated centre offset (row vector
  // times the rotation rows).
  const KIV::GVector3& c = body->m_vCM;
  // With no rotation, a centre offset of (0, 0.5, 0) and a drawn position of (10, 2, 5), the
  // translation row becomes (10, 1.5, 5).
  for (int column = 0; column < 3; ++column) {
    const float rotated = c.x * rotation.m[0][column] + c.y * rotation.m[1][column] + c.z * rotation.m[2][column];
    const float drawn = column == 0 ? m_vDrawnPos.x : column == 1 ? m_vDrawnPos.y : m_vDrawnPos.z;
    m_mDrawnTransform.m[3][column] = drawn - rotated;
  }
  m_mDrawnTransform.m[3][3] = 1.0f;

  m_LastFrame.drawnPos = m_vDrawnPos;
  m_LastFrame.simulatedPos = frame.m_position;
  m_LastFrame.userValue = m_uUserValue;
  return m_mDrawnTransform;
}

KIV::Metadata::Class* CZL_GraphicsInterpolator::State::GetMetadata() {
  using R = CZL_GraphicsInterpolator::State;
  return DescribeClass<R, 3>({"State"}, [](ClassProperties& p) {
    MakeProperty<GVector3>(p[0], "currentPos", offsetof(R, currentPos), sizeof(KIV::GVector3), false);
    MakeProperty<GVector3>(p[1], "targetPos", offsetof(R, targetPos), sizeof(KIV::GVector3), false);
    MakeProperty<GReal>(p[2], "alpha", offsetof(R, alpha), sizeof(float), false);
  });
}

KIV::Metadata::Class* CZL_GraphicsInterpolator::Properties::GetMetadata() {
  using R = CZL_GraphicsInterpolator::Properties;
  return DescribeClass<R, 9>({"Properties"}, [](ClassProperties& p) {
    int i = 0;
// Name and offset come from the same identifier, so renaming a field also renames its property.
// The number of uses must match the 9 given to DescribeClass.
#define ZEPH_INTERPOLATOR_PROPERTY(name) MakeProperty<GReal>(p[i++], #name, offsetof(R, name), sizeof(float), false)
    ZEPH_INTERPOLATOR_PROPERTY(MIN_DESIRED_TIME);
    ZEPH_INTERPOLATOR_PROPERTY(MAX_DESIRED_TIME);
    ZEPH_INTERPOLATOR_PROPERTY(SMOOTH_DIST_LIMIT_LOW);
    ZEPH_INTERPOLATOR_PROPERTY(SMOOTH_DIST_LIMIT_HIGH);
    ZEPH_INTERPOLATOR_PROPERTY(MIN_DESIRED_DIST);
    ZEPH_INTERPOLATOR_PROPERTY(MAX_DESIRED_DIST);
    ZEPH_INTERPOLATOR_PROPERTY(LIN_ALPHA_INC_MOD);
    ZEPH_INTERPOLATOR_PROPERTY(LIN_ALPHA_DEC_MOD);
    ZEPH_INTERPOLATOR_PROPERTY(QUAT_ALPHA);
#undef ZEPH_INTERPOLATOR_PROPERTY
  });
}

KIV::Metadata::Class* CZL_GraphicsInterpolator::GetMetadata() {
  using R = CZL_GraphicsInterpolator;
  return DescribeClass<R, 2>({"Interpolator"}, [](ClassProperties& p) {
    MakeProperty<GVector3>(p[0], "m_vError", offsetof(R, m_vError), sizeof(KIV::GVector3), false);
    MakeProperty<GVector3>(p[1], "m_vLocalVehiclePos", offsetof(R, m_vLocalVehiclePos), sizeof(KIV::GVector3), false);
  });
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedGraphicsInterpolatorClasses[];
const KIV::Metadata::Class* const g_forcedGraphicsInterpolatorClasses[] = {
    CZL_GraphicsInterpolator::State::GetMetadata(),
    CZL_GraphicsInterpolator::Properties::GetMetadata(),
    CZL_GraphicsInterpolator::GetMetadata()};
