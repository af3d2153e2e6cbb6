/*
 * Computes the view of three cameras mounted on the followed bike: eye, interest point, up vector,
 * field of view and, for two of them, which parts of the bike are shown. In each update the game
 * camera's base step runs first and may end the frame; then the record of the bike's model is
 * looked up, its local offsets are carried into the world by the target's matrix, and the result
 * is written to the shared camera context if it is finite. Smoothing filters hold state between
 * frames, so activation has to restart them before the first update. The end of the file describes
 * the record fields to the metadata system and registers the cameras with the factory during
 * static initialisation.
 */
#include "cameralib/cameras/OnBikeCameras.h"

#include <cmath>
#include <cstddef>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/math/CameraMath.h"
#include "genericlib/math/GQuaternion.h"
#include "genericlib/meta/DescribeClass.h"

namespace cameralib {

namespace {

// A NaN fails both comparisons and comes back unchanged, so callers still need their own check on
// the result.
float OnBikeClamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Rows 0, 1 and 2 are the right, up and forward axes and row 3 is the position; the fourth column
// is dropped.
KIV::GVector3 OnBikeRow(const KIV::GMatrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

// The row vector (p, 1) times m, divided by the resulting w.
KIV::GVector3 OnBikePoint(const KIV::GVector3& p, const KIV::GMatrix& m) {
  KIV::GVector3 out{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                    p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                    p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
  const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
  // An ordinary rigid matrix gives w = 1 and skips the division; w = 0 is left undivided instead
  // of producing infinities.
  if (w != 0.0f && w != 1.0f) out *= 1.0f / w;
  return out;
}

// a times b, rows as row vectors.
KIV::GMatrix OnBikeProduct(const KIV::GMatrix& a, const KIV::GMatrix& b) {
  // With row vectors, a point sent through this product goes through a first and b second, so the
  // argument order matters.
  KIV::GMatrix out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
    }
  }
  return out;
}

// The negated comparison also catches a NaN length. The fallback is returned as it is, so callers
// pass one that already has unit length.
KIV::GVector3 OnBikeUnit(const KIV::GVector3& v, const KIV::GVector3& fallback) {
  const float length = v.Length();
  if (!(length > 1e-6f) || !std::isfinite(length)) return fallback;
  KIV::GVector3 out = v;
  out *= 1.0f / length;
  return out;
}

// Up cross forward gives right, and forward cross right gives up; the code below relies on this
// order for its signs.
KIV::GVector3 OnBikeCross(const KIV::GVector3& a, const KIV::GVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float OnBikeSign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// The target matrix of the on-bike cameras: the provider's, else the target's part.
KIV::GMatrix OnBikeTargetMatrix(const SZL_CameraData& context, int part) {
  // Identity remains when there is neither a provider nor a target, which puts the local offsets
  // around the world origin. With a provider the part index plays no role.
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  if (context.m_pTargetProvider != nullptr) {
    GetCameraTargetMatrix(context, m);
  } else if (context.m_pTarget != nullptr) {
    m = context.m_pTarget->GetMatrix(part);
  }
  return m;
}

// Checked before a view is written, so that one bad matrix or velocity leaves the previous view
// standing instead of spreading NaN into the context.
bool OnBikeFinite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Widens the angle linearly with speed and holds it between still and widest. With still 1.0,
// widest 1.4 and speeds 0 to 40, a speed of 20 gives t = 0.5 and an angle of 1.2. A NaN speed
// yields NaN, which the callers' "greater than zero" test rejects.
float OnBikeFocal(float speed, float still, float widest, float minSpeed, float maxSpeed) {
  const float range = maxSpeed - minSpeed;
  float t = 0.0f;
  if (range > 0.0f && maxSpeed > 0.0f) {
    t = OnBikeClamp(speed / range, 0.0f, 1.0f);
  } else {
    // No speed range: the widest angle as soon as the bike moves.
    t = speed > 0.0f ? 1.0f : 0.0f;
  }
  return still + (widest - still) * t;
}

// ---- the internal camera -----------------------------------------------------------------------

const CObjectId& CZL_InternalCamera::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::InternalCamera); }

// Starting rates until activation. The third value is the filter's largest step; Activate passes
// the record's own halving times for up and rider, while the wheelie filter gets 0.1 again.
CZL_InternalCamera::CZL_InternalCamera() {
  m_UpFilter.SetHalvingTimes(0.1f, 1.0f / 60.0f, 2.0f);
  m_RiderFilter.SetHalvingTimes(0.1f, 1.0f / 60.0f, 2.0f);
  m_WheelieFilter.SetHalvingTimes(0.1f, 1.0f / 60.0f, 2.0f);
}

// The cast yields null both when no record exists for the model and when the record belongs to
// another camera type; either way the shared defaults apply. The lookup is repeated on each
// update, so a change of the followed model takes effect at once.
const CZL_InternalCamera::SZL_Params& CZL_InternalCamera::ModelRecord(const SZL_CameraData& context) const {
  static const SZL_Params s_defaults;
  const auto* model = dynamic_cast<const SZL_Params*>(FindModelParams(context.m_TargetFrame.m_ModelHash));
  return model != nullptr ? *model : s_defaults;
}

// The filters restart from the bike's present up axis and the rider's present tuck, and the
// wheelie from zero. Without this the first frames would ease in from wherever the bike was when
// the camera was last in use.
void CZL_InternalCamera::Activate(SZL_CameraData& context) {
  CZL_GameCamera::Activate(context);
  const SZL_Params& p = ModelRecord(context);
  m_UpFilter.Reset(p.m_fUpErrorHalvingTime, OnBikeRow(context.m_TargetFrame.m_Matrix, 1));
  m_UpFilter.RequestReinit();
  m_RiderFilter.Reset(p.m_fRiderErrorHalvingTime, context.m_HeadFrame.m_fTuck);
  m_RiderFilter.RequestReinit();
  m_WheelieFilter.Reset(0.1f, 0.0f);
  m_WheelieFilter.RequestReinit();
}

void CZL_InternalCamera::Update(SZL_CameraData& context) {
  // When the base step reports true, nothing below runs: the view stays as that step left it and
  // the filters do not advance.
  if (UpdateGameCamera(context)) return;
  const SZL_Params& p = ModelRecord(context);
  // A local copy, so turning its forward row below does not affect the target itself.
  KIV::GMatrix m = OnBikeTargetMatrix(context, p.m_iTargetPartIndex);
  const float speed = context.m_TargetFrame.m_fSpeed;
  const float dt = context.m_fTimeStep;
  const bool lookBack = context.m_bLookBack;

  // The heading turns towards the course with speed.
  const float range = p.m_fSpeedDirectionLimitHigh - p.m_fSpeedDirectionLimitLow;
  // Weight of the course against the nose: with limits 5 and 15, a speed of 10 gives 0.5. An empty
  // or reversed range turns the blend into a switch at the lower limit.
  const float w = range > 0.0f ? OnBikeClamp((speed - p.m_fSpeedDirectionLimitLow) / range, 0.0f, 1.0f)
                               : (speed > p.m_fSpeedDirectionLimitLow ? 1.0f : 0.0f);
  if (w > 0.0f) {
    const KIV::GVector3 forward = OnBikeRow(m, 2);
    const KIV::GVector3 course = OnBikeUnit(context.m_TargetFrame.m_vVelocity, forward);
    KIV::GVector3 h;
    SlerpVector3Step(h, w, forward, course, false);
    // Only the heading should follow the course, so the nose's own vertical part is put back. That
    // changes the length, hence the second normalisation.
    h.y = forward.y;
    h = OnBikeUnit(h, forward);
    KIV::GVector3 turned;
    // The second interpolation limits how much of the turn is used: factor 0 keeps the nose, 1
    // takes the whole turned direction.
    SlerpVector3Step(turned, p.m_fSpeedDirectionFactor, forward, h, false);
    // Only the forward row is replaced. Right and up keep the bike's axes, so the three need no
    // longer be perpendicular: local z offsets swing with the new heading while x and y offsets
    // stay with the bike.
    if (OnBikeFinite(turned)) {
      m.m[2][0] = turned.x;
      m.m[2][1] = turned.y;
      m.m[2][2] = turned.z;
    }
  }
  const float focal = OnBikeFocal(speed, p.m_fStillRadFocal, p.m_fMaxRadFocal, p.m_fMinFocalMsSpeed, p.m_fMaxFocalMsSpeed);
  // A zero, negative or NaN angle leaves the context's field of view alone.
  if (focal > 0.0f) context.m_fFov = focal;

  // Read after the heading change, so forward is the turned direction in everything that follows.
  const KIV::GVector3 right = OnBikeRow(m, 0);
  const KIV::GVector3 upRow = OnBikeRow(m, 1);
  const KIV::GVector3 forward = OnBikeRow(m, 2);
  // World up is the starting value, and the branch that does not lean relies on it.
  KIV::GVector3 eye, interest, up{0.0f, 1.0f, 0.0f};
  // This takes precedence over the other modes. The horizon stays level because up is left at
  // world up, but eye and interest still move with the whole matrix, roll included. No filter
  // advances here.
  if (p.m_bDoNotLean) {
    eye = OnBikePoint(p.m_vLocalPos, m);
    interest = OnBikePoint(p.m_vLocalInterest, m);
  } else if (p.m_bPLX2001 && !lookBack) {
    // The height of the unit right axis is the sine of the lean. The clamp keeps a rounding error
    // just above 1 from turning the arcsine into NaN.
    const float lean = std::asin(OnBikeClamp(right.y, -1.0f, 1.0f));
    // Mirrors the sideways offsets between left and right leans; on a level bike it is 0 and they
    // vanish.
    const float s = OnBikeSign(right.y);
    m_RiderFilter.Update(dt, context.m_HeadFrame.m_fTuck);
    const float v = m_RiderFilter.GetValue();
    // Blend from the upright offsets to the leaning ones, with the lean converted to degrees. With
    // threshold 10 and inclination 30, a lean of 25 degrees gives (25 - 10) / 30 = 0.5. An
    // inclination of zero or less keeps the upright set.
    const float k = p.m_fLeaningInclination > 0.0f
                        ? OnBikeClamp((std::fabs(lean) * 57.2957763671875f - p.m_fLeaningThreshold) / p.m_fLeaningInclination, 0.0f, 1.0f)
                        : 0.0f;
    KIV::GVector3 rf{p.m_vRiderFrontOffset.x + k * (p.m_vRiderFrontOffsetLeaning.x - p.m_vRiderFrontOffset.x),
                     p.m_vRiderFrontOffset.y + k * (p.m_vRiderFrontOffsetLeaning.y - p.m_vRiderFrontOffset.y),
                     p.m_vRiderFrontOffset.z + k * (p.m_vRiderFrontOffsetLeaning.z - p.m_vRiderFrontOffset.z)};
    KIV::GVector3 ri{p.m_vRiderInterestOffset.x + k * (p.m_vRiderInterestOffsetLeaning.x - p.m_vRiderInterestOffset.x),
                     p.m_vRiderInterestOffset.y + k * (p.m_vRiderInterestOffsetLeaning.y - p.m_vRiderInterestOffset.y),
                     p.m_vRiderInterestOffset.z + k * (p.m_vRiderInterestOffsetLeaning.z - p.m_vRiderInterestOffset.z)};
    // The fixed terms shift the eye by about 0.072 up and 0.071 back even without any tuck, and
    // leaning lowers it by up to 0.05 more along the bike's up axis.
    const KIV::GVector3 localEye{p.m_vLocalPos.x + s * rf.x * v,
                                 p.m_vLocalPos.y + rf.y * v + 0.15f * std::sin(0.5f) - 0.05f * std::sin(std::fabs(lean)),
                                 p.m_vLocalPos.z + rf.z * v + 0.25f * std::cos(0.5f) - 0.29f};
    eye = OnBikePoint(localEye, m);
    // The eye follows the tuck linearly while the interest follows a power of it, so the line of
    // sight can lag or lead the head movement.
    const float u = SignedPow(v, p.m_fInterestOffsetLinearity);
    // In this mode the interest is an offset from the eye, not a point in the bike's space, so it
    // is rotated separately and added to the eye afterwards.
    KIV::GVector3 offset{p.m_vLocalInterest.x + s * ri.x * u, p.m_vLocalInterest.y + ri.y * u,
                         p.m_vLocalInterest.z + ri.z * u};
    const float pitch = std::asin(OnBikeClamp(forward.y, -1.0f, 1.0f));
    const float heading = std::atan2(forward.x, forward.z);
    KIV::GQuaternion q;
    // Pitch has to come first, while the offset is still in unturned axes; after the heading turn
    // the same rotation would be about the wrong axis. The bike's roll is not applied to the
    // offset.
    EulerToQuaternion(q, -pitch, 0.0f, 0.0f);
    RotateVectorByQuaternion(offset, q);
    // A fifth of the lean goes into the heading, so a lean of 0.5 rad turns the view by 0.1 rad.
    EulerToQuaternion(q, 0.0f, heading - 0.2f * lean, 0.0f);
    RotateVectorByQuaternion(offset, q);
    interest = {eye.x + offset.x, eye.y + offset.y, eye.z + offset.z};
    const float c = p.m_fCockpitInclinationFactor;
    KIV::GVector3 view = OnBikeUnit({interest.x - eye.x, interest.y - eye.y, interest.z - eye.z}, forward);
    KIV::GVector3 tilted = OnBikeCross(view, right);
    // Blends world up with the up axis tilted by the bike: 0 keeps the horizon level, 1 leans
    // fully. With a factor of 0.5, a lean of 30 degrees mixes (0.5, 0.866) with (0, 1) to (0.25,
    // 0.933), a tilt of 15 degrees.
    up = OnBikeUnit({c * tilted.x, c * tilted.y + (1.0f - c), c * tilted.z}, {0.0f, 1.0f, 0.0f});
    // For perpendicular axes this equals up.y times forward.y, positive with the nose raised: 30
    // degrees gives 0.866 * 0.5 = 0.433. A lowered nose gives a negative value and no shift.
    const float wheelie = -(upRow.x * forward.x + upRow.z * forward.z);
    if (wheelie > 0.0f) {
      const KIV::GVector3 side = OnBikeCross(up, forward);
      // Only the eye moves, so the interest set above stays where it is and the viewing angle
      // changes too. Heights are added directly in world space.
      eye.x += forward.x * p.m_vWheeleOffset.z * wheelie - side.x * p.m_vWheeleOffset.x * wheelie;
      eye.z += forward.z * p.m_vWheeleOffset.z * wheelie - side.z * p.m_vWheeleOffset.x * wheelie;
      eye.y += p.m_vWheeleOffset.y * wheelie;
    }
  } else {
    KIV::GVector3 upTarget = upRow;
    // Squared horizontal length of the unit right axis. It approaches zero when the bike lies on
    // its side, where the division below would blow up.
    const float flat = 1.0f - right.y * right.y;
    if (flat >= 0.0001f) {
      // Adds a share of up's own sideways part: 0 keeps the bike's lean, -1 removes it and 1
      // doubles it. At 30 degrees of lean that part is -0.5, so a factor of -1 brings it to 0.
      const float g = (upRow.x * right.x + upRow.z * right.z) * p.m_fInclinationFactor / flat;
      upTarget.x += right.x * g;
      upTarget.z += right.z * g;
    }
    m_UpFilter.Update(dt, upTarget);
    // The filter smooths the raw vector, whose length may drift from 1, so it is normalised on the
    // way out.
    up = OnBikeUnit(m_UpFilter.GetValue(), {0.0f, 1.0f, 0.0f});
    KIV::GVector3 localEye = lookBack ? p.m_vLocalPosBack : p.m_vLocalPos;
    // Looking back skips the rider filter as well as the offsets; it keeps its last value and
    // continues from there when the view turns forward again.
    if (!lookBack) {
      m_RiderFilter.Update(dt, context.m_HeadFrame.m_fTuck);
      const float v = m_RiderFilter.GetValue();
      // The sign picks the offset and the size scales it: 0.5 adds half the rear offset, -0.5 adds
      // half the front offset, and 0 adds nothing.
      if (v > 0.0f) {
        localEye.x += v * p.m_vRiderRearOffset.x;
        localEye.y += v * p.m_vRiderRearOffset.y;
        localEye.z += v * p.m_vRiderRearOffset.z;
      } else {
        localEye.x += -v * p.m_vRiderFrontOffset.x;
        localEye.y += -v * p.m_vRiderFrontOffset.y;
        localEye.z += -v * p.m_vRiderFrontOffset.z;
      }
      const float q = right.x * upRow.x + right.z * upRow.z;
      // Squaring with the sign kept leaves small leans almost without effect. At 30 degrees q is
      // -0.433 and r is -0.1875; x changes side with the lean, whereas y and z use the size alone.
      const float r = q * std::fabs(q);
      localEye.x += p.m_vSideOffset.x * r;
      localEye.y += p.m_vSideOffset.y * std::fabs(r);
      localEye.z += p.m_vSideOffset.z * std::fabs(r);
    }
    KIV::GVector3 localInterest = p.m_vLocalInterest;
    if (lookBack) localInterest.z = -localInterest.z;
    eye = OnBikePoint(localEye, m);
    interest = OnBikePoint(localInterest, m);
    // Uses the smoothed up vector, so this must follow the up filter's update. Because the value
    // is squared, a lowered nose shifts the eye just as a raised one does, unlike in the mode
    // above.
    const float q = -(forward.x * up.x + forward.z * up.z);
    m_WheelieFilter.Update(dt, q * q);
    const float n = m_WheelieFilter.GetValue();
    if (n > 0.0f) {
      const KIV::GVector3 side = OnBikeCross(up, forward);
      eye.x += forward.x * p.m_vWheeleOffset.z * n - side.x * p.m_vWheeleOffset.x * n;
      eye.z += forward.z * p.m_vWheeleOffset.z * n - side.z * p.m_vWheeleOffset.x * n;
      eye.y += p.m_vWheeleOffset.y * n;
    }
  }
  // The three are accepted or rejected together, so the view cannot end up half old and half new.
  // The display flags below are written in either case.
  if (OnBikeFinite(eye) && OnBikeFinite(interest) && OnBikeFinite(up)) {
    context.m_vPosition = eye;
    context.m_vInterest = interest;
    context.m_vUp = up;
  }
  SZL_TargetFrame& frame = context.m_TargetFrame;
  frame.m_bShowCockpit = p.m_bShowCockpit && !lookBack;
  frame.m_bShowHelmet = p.m_bShowHelmet && !lookBack;
  frame.m_bShowRider = p.m_bShowRider;
  frame.m_bShowTarget = lookBack ? p.m_bShowTargetBack : p.m_bShowTarget;
}

// ---- the physics cockpit camera ----------------------------------------------------------------

const CObjectId& CZL_PhysicCockpitCamera::SZL_Params::GetClassID() const {
  // The same id goes into the record's metadata and the factory registration at the end; the
  // places must agree for records and cameras to match up.
  return GetCameraTypeId(ECameraType::PhysicCockpitCamera);
}

const CZL_PhysicCockpitCamera::SZL_Params& CZL_PhysicCockpitCamera::ModelRecord(const SZL_CameraData& context) const {
  static const SZL_Params s_defaults;
  const auto* model = dynamic_cast<const SZL_Params*>(FindModelParams(context.m_TargetFrame.m_ModelHash));
  return model != nullptr ? *model : s_defaults;
}

// Builds the view twice, once rigidly attached to the target part and once shaken by the cockpit
// physics, then blends the two by the record's movement share.
void CZL_PhysicCockpitCamera::Update(SZL_CameraData& context) {
  if (UpdateGameCamera(context)) return;
  const SZL_Params& p = ModelRecord(context);
  // Reads the target's part directly and does not ask the target provider, unlike the internal
  // camera.
  const KIV::GMatrix t = context.m_pTarget != nullptr ? context.m_pTarget->GetMatrix(p.m_iTargetPartIndex) : KIV::GMatrix::IDENTITY;
  const bool lookBack = context.m_bLookBack;
  // A: the target part's frame moved to the pivot; B: shaken by the cockpit physics.
  KIV::GMatrix a = t;
  const KIV::GVector3 pivot = OnBikePoint(p.m_vLocalPos, t);
  // Only the position moves to the pivot; the axes stay those of the part. From here on the local
  // offsets are measured from the pivot.
  a.m[3][0] = pivot.x;
  a.m[3][1] = pivot.y;
  a.m[3][2] = pivot.z;
  // The physics matrix comes first so that the shake acts in the pivot's own space. In the other
  // order it would swing the cockpit around the world origin.
  const KIV::GMatrix b = OnBikeProduct(context.m_HeadFrame.m_CockpitPhysics, a);
  KIV::GVector3 localEye = lookBack ? p.m_vLocalPosBack : p.m_vDriverLocalPos;
  KIV::GVector3 localInterest = p.m_vLocalInterest;
  if (lookBack) {
    localInterest.z = -localInterest.z;
    // With the part upside down its local y points at the ground, so the look-back heights are
    // flipped to keep the eye on the same side in world space.
    if (t.m[1][1] < 0.0f) {
      localEye.y = -localEye.y;
      localInterest.y = -localInterest.y;
    }
  }
  const KIV::GVector3 ea = OnBikePoint(localEye, a), eb = OnBikePoint(localEye, b);
  KIV::GVector3 ia = OnBikePoint(localInterest, a), ib = OnBikePoint(localInterest, b);
  const KIV::GVector3 velocity = context.m_TargetFrame.m_vVelocity;
  const float length = velocity.Length();
  // Below this speed the direction of travel is too unsteady to aim at, and the test also guards
  // the division that follows.
  if (p.m_bLookToApex && length > 1.0f && std::isfinite(length)) {
    KIV::GVector3 d = velocity;
    d *= 1.0f / length;
    // The pull towards the course grows with the angle between it and the nose. With both factors
    // 1, riding straight gives 0 and 60 degrees of slip gives 1 - 0.5 = 0.5.
    float f = (1.0f - p.m_fSpeedTargetLinearity * (t.m[2][0] * d.x + t.m[2][1] * d.y + t.m[2][2] * d.z)) * p.m_fSpeedTargetFactor;
    // Fades the pull in between speeds 1 and 10, so it does not jump on at the threshold: 5.5
    // gives half, and at 10 it joins the full value.
    if (length < 10.0f) f *= (length - 1.0f) / 9.0f;
    // The interest is drawn towards a point on the course at its own distance from the pivot. The
    // shaken version uses the shaken pivot, so the difference between the two views is kept.
    const float reach = localInterest.Length();
    ia.x += f * (a.m[3][0] + reach * d.x - ia.x);
    ia.y += f * (a.m[3][1] + reach * d.y - ia.y);
    ia.z += f * (a.m[3][2] + reach * d.z - ia.z);
    ib.x += f * (b.m[3][0] + reach * d.x - ib.x);
    ib.y += f * (b.m[3][1] + reach * d.y - ib.y);
    ib.z += f * (b.m[3][2] + reach * d.z - ib.z);
  }
  const float speed = context.m_TargetFrame.m_fSpeed;
  const float focal = OnBikeFocal(speed, p.m_fStillRadFocal, p.m_fMaxRadFocal, p.m_fMinFocalMsSpeed, p.m_fMaxFocalMsSpeed);
  if (focal > 0.0f) context.m_fFov = focal;
  // 0 gives the rigid view and 1 the full shake. The share is not clamped, so values outside that
  // range extrapolate.
  const float mv = p.m_fMovementPercentage;
  const KIV::GVector3 eye{ea.x + (eb.x - ea.x) * mv, ea.y + (eb.y - ea.y) * mv, ea.z + (eb.z - ea.z) * mv};
  const KIV::GVector3 interest{ia.x + (ib.x - ia.x) * mv, ia.y + (ib.y - ia.y) * mv, ia.z + (ib.z - ia.z) * mv};
  const KIV::GVector3 up{a.m[1][0] + (b.m[1][0] - a.m[1][0]) * mv, a.m[1][1] + (b.m[1][1] - a.m[1][1]) * mv,
                         a.m[1][2] + (b.m[1][2] - a.m[1][2]) * mv};
  // Leaving here also skips the display flags and the upside-down handling, but the field of view
  // has already been updated.
  if (!OnBikeFinite(eye) || !OnBikeFinite(interest) || !OnBikeFinite(up)) return;
  context.m_vPosition = eye;
  context.m_vInterest = interest;
  context.m_vUp = up;
  SZL_TargetFrame& frame = context.m_TargetFrame;
  frame.m_bShowCockpit = p.m_bShowCockpit && !lookBack;
  frame.m_bShowHelmet = p.m_bShowHelmet && !lookBack;
  frame.m_bShowTarget = lookBack ? p.m_bShowTargetBack : p.m_bShowTarget;
  if (up.y < 0.0f) {
    // Grows from 0 with the view on its side to 1 fully inverted, and is capped because the
    // blended up vector need not have unit length.
    const float over = -up.y < 1.0f ? -up.y : 1.0f;
    // Moves the near plane from its current value towards the record's: from 0.1 to 0.5 at half
    // inversion gives 0.3.
    if (p.m_fUpDownNearPlane > 0.0f) context.m_fNear += (p.m_fUpDownNearPlane - context.m_fNear) * over;
    if (p.m_fUpDownIncrementalHeight > 0.0f) {
      // Has to come after the flags above, since it overrides the one just set for the target. Eye
      // and interest then rise by the same amount, which keeps the viewing direction.
      frame.m_bShowTarget = false;
      context.m_vPosition.y += p.m_fUpDownIncrementalHeight * over;
      context.m_vInterest.y += p.m_fUpDownIncrementalHeight * over;
    }
  }
}

// ---- the rear camera ---------------------------------------------------------------------------

const CObjectId& CZL_RearCamera::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::RearCamera); }

const CZL_RearCamera::SZL_Params& CZL_RearCamera::ModelRecord(const SZL_CameraData& context) const {
  static const SZL_Params s_defaults;
  const auto* model = dynamic_cast<const SZL_Params*>(FindModelParams(context.m_TargetFrame.m_ModelHash));
  return model != nullptr ? *model : s_defaults;
}

void CZL_RearCamera::Activate(SZL_CameraData& context) {
  CZL_GameCamera::Activate(context);
  const SZL_Params& p = ModelRecord(context);
  // The filter's own largest step is passed back in, so only the halving time and the step change.
  m_FocalFilter.SetHalvingTimes(p.m_fFocalDamperHalvingTime, 1.0f / 60.0f, m_FocalFilter.m_fMaxStep);
  // Starts from the angle at standstill whatever the speed, so activating the camera on a fast
  // bike shows the view widening from there.
  m_FocalFilter.Reset(p.m_fFocalDamperHalvingTime, p.m_fStillRadFocal);
}

void CZL_RearCamera::Update(SZL_CameraData& context) {
  if (UpdateGameCamera(context)) return;
  const SZL_Params& p = ModelRecord(context);
  KIV::GMatrix m;
  GetCameraTargetMatrix(context, m);
  const KIV::GVector3 eye = OnBikePoint(p.m_vLocalPos, m);
  const KIV::GVector3 interest = OnBikePoint(p.m_vLocalInterest, m);
  const KIV::GVector3 up = OnBikeRow(m, 1);
  // A rejected pose does not stop the field of view below from being updated.
  if (OnBikeFinite(eye) && OnBikeFinite(interest) && OnBikeFinite(up)) {
    context.m_vPosition = eye;
    context.m_vInterest = interest;
    context.m_vUp = up;
  }
  const float speed = context.m_TargetFrame.m_fSpeed;
  // With still 1.0, widest 1.4 and a top speed of 40, a speed of 20 aims at 1.2. If the top speed
  // is 0, a speed of 0 or more takes the second branch and avoids the division.
  const float target = speed < p.m_fMaxFocalMsSpeed
                           ? p.m_fStillRadFocal + (speed / p.m_fMaxFocalMsSpeed) * (p.m_fMaxRadFocal - p.m_fStillRadFocal)
                           : p.m_fMaxRadFocal;
  m_FocalFilter.Update(context.m_fTimeStep, target);
  const float focal = m_FocalFilter.GetValue();
  // The filter's output is checked as well, since one bad speed could stay in its state for later
  // frames.
  if (focal > 0.0f && std::isfinite(focal)) context.m_fFov = focal;
}

// ---- records -----------------------------------------------------------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ZL_ONBIKE(P, m) offsetof(P, m), sizeof(P::m)

KIV::Metadata::Class* CZL_InternalCamera::SZL_Params::GetMetadata() {
  using P = CZL_InternalCamera::SZL_Params;
  // Static because the class description is given its address, which must stay valid after this
  // function returns.
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_InternalCameraSZL_Params", CZL_GameCamera::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::InternalCamera).ToUInt64(), nullptr, &s_instancer};
  // Each line ties a field's name to its offset and size. The macro follows the member but the
  // string does not, so renaming a member means deciding separately whether the data name changes
  // too.
  return DescribeClass<P, 34>(info, [](ClassProperties& p) {
    p.Add<GBool>("m_bPLX2001", ZL_ONBIKE(P, m_bPLX2001));
    p.Add<GVector3>("m_vLocalPos", ZL_ONBIKE(P, m_vLocalPos));
    p.Add<GVector3>("m_vLocalPosBack", ZL_ONBIKE(P, m_vLocalPosBack));
    p.Add<GVector3>("m_vLocalInterest", ZL_ONBIKE(P, m_vLocalInterest));
    p.Add<GVector3>("m_vRiderRearOffset", ZL_ONBIKE(P, m_vRiderRearOffset));
    p.Add<GVector3>("m_vRiderFrontOffset", ZL_ONBIKE(P, m_vRiderFrontOffset));
    p.Add<GVector3>("m_vRiderInterestOffset", ZL_ONBIKE(P, m_vRiderInterestOffset));
    p.Add<GVector3>("m_vRiderFrontOffsetLeaning", ZL_ONBIKE(P, m_vRiderFrontOffsetLeaning));
    p.Add<GVector3>("m_vRiderInterestOffsetLeaning", ZL_ONBIKE(P, m_vRiderInterestOffsetLeaning));
    p.Add<GReal>("m_fLeaningThreshold", ZL_ONBIKE(P, m_fLeaningThreshold));
    p.Add<GReal>("m_fLeaningInclination", ZL_ONBIKE(P, m_fLeaningInclination));
    p.Add<GReal>("m_fInterestOffsetLinearity", ZL_ONBIKE(P, m_fInterestOffsetLinearity));
    p.Add<GVector3>("m_vSideOffset", ZL_ONBIKE(P, m_vSideOffset));
    p.Add<GVector3>("m_vWheeleOffset", ZL_ONBIKE(P, m_vWheeleOffset));
    p.Add<GBool>("m_bShowCockpit", ZL_ONBIKE(P, m_bShowCockpit));
    p.Add<GBool>("m_bShowHelmet", ZL_ONBIKE(P, m_bShowHelmet));
    p.Add<GBool>("m_bShowTarget", ZL_ONBIKE(P, m_bShowTarget));
    p.Add<GBool>("m_bShowTargetBack", ZL_ONBIKE(P, m_bShowTargetBack));
    p.Add<GBool>("m_bShowRider", ZL_ONBIKE(P, m_bShowRider));
    p.Add<GBool>("m_bEnvPlanarEnable", ZL_ONBIKE(P, m_bEnvPlanarEnable));
    p.Add<GBool>("m_bDoNotLean", ZL_ONBIKE(P, m_bDoNotLean));
    p.Add<GReal>("m_fInclinationFactor", ZL_ONBIKE(P, m_fInclinationFactor));
    p.Add<GReal>("m_fCockpitInclinationFactor", ZL_ONBIKE(P, m_fCockpitInclinationFactor));
    p.Add<GReal>("m_fUpErrorHalvingTime", ZL_ONBIKE(P, m_fUpErrorHalvingTime));
    p.Add<GReal>("m_fRiderErrorHalvingTime", ZL_ONBIKE(P, m_fRiderErrorHalvingTime));
    // The focal angles are added with an angle unit, unlike the plain speeds that follow; the code
    // above uses them in radians.
    p.AddUnit<GReal>("m_fStillRadFocal", ZL_ONBIKE(P, m_fStillRadFocal), KIV::Metadata::kXmlAngle);
    p.AddUnit<GReal>("m_fMaxRadFocal", ZL_ONBIKE(P, m_fMaxRadFocal), KIV::Metadata::kXmlAngle);
    p.Add<GReal>("m_fMinFocalMsSpeed", ZL_ONBIKE(P, m_fMinFocalMsSpeed));
    p.Add<GReal>("m_fMaxFocalMsSpeed", ZL_ONBIKE(P, m_fMaxFocalMsSpeed));
    p.Add<GReal>("m_fSpeedDirectionLimitLow", ZL_ONBIKE(P, m_fSpeedDirectionLimitLow));
    p.Add<GReal>("m_fSpeedDirectionLimitHigh", ZL_ONBIKE(P, m_fSpeedDirectionLimitHigh));
    p.Add<GReal>("m_fSpeedDirectionFactor", ZL_ONBIKE(P, m_fSpeedDirectionFactor));
    p.Add<InternalCameraVibration>("m_sVibration", ZL_ONBIKE(P, m_sVibration));
  });
}

KIV::Metadata::Class* CZL_PhysicCockpitCamera::SZL_Params::GetMetadata() {
  using P = CZL_PhysicCockpitCamera::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_PhysicCockpitCameraSZL_Params", CZL_GameCamera::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::PhysicCockpitCamera).ToUInt64(), nullptr, &s_instancer};
  return DescribeClass<P, 24>(info, [](ClassProperties& p) {
    p.Add<GVector3>("m_vLocalPos", ZL_ONBIKE(P, m_vLocalPos));
    p.Add<GVector3>("m_vDriverLocalPos", ZL_ONBIKE(P, m_vDriverLocalPos));
    p.Add<GVector3>("m_vLocalPosBack", ZL_ONBIKE(P, m_vLocalPosBack));
    p.Add<GVector3>("m_vLocalInterest", ZL_ONBIKE(P, m_vLocalInterest));
    p.Add<GReal>("m_fSpeedTargetFactor", ZL_ONBIKE(P, m_fSpeedTargetFactor));
    p.Add<GReal>("m_fSpeedTargetLinearity", ZL_ONBIKE(P, m_fSpeedTargetLinearity));
    p.Add<GBool>("m_bShowCockpit", ZL_ONBIKE(P, m_bShowCockpit));
    p.Add<GBool>("m_bShowHelmet", ZL_ONBIKE(P, m_bShowHelmet));
    p.Add<GBool>("m_bShowTarget", ZL_ONBIKE(P, m_bShowTarget));
    p.Add<GBool>("m_bShowTargetBack", ZL_ONBIKE(P, m_bShowTargetBack));
    p.Add<GBool>("m_bShowUIGauge", ZL_ONBIKE(P, m_bShowUIGauge));
    p.Add<GBool>("m_bEnvPlanarEnable", ZL_ONBIKE(P, m_bEnvPlanarEnable));
    p.Add<GBool>("m_bLookToApex", ZL_ONBIKE(P, m_bLookToApex));
    p.Add<GReal>("m_fUpErrorHalvingTime", ZL_ONBIKE(P, m_fUpErrorHalvingTime));
    p.Add<GReal>("m_fRiderErrorHalvingTime", ZL_ONBIKE(P, m_fRiderErrorHalvingTime));
    // Both angles need the same unit as in the internal camera's record, because they feed the
    // same focal calculation.
    p.AddUnit<GReal>("m_fStillRadFocal", ZL_ONBIKE(P, m_fStillRadFocal), KIV::Metadata::kXmlAngle);
    p.AddUnit<GReal>("m_fMaxRadFocal", ZL_ONBIKE(P, m_fMaxRadFocal), KIV::Metadata::kXmlAngle);
    p.Add<GReal>("m_fMinFocalMsSpeed", ZL_ONBIKE(P, m_fMinFocalMsSpeed));
    p.Add<GReal>("m_fMaxFocalMsSpeed", ZL_ONBIKE(P, m_fMaxFocalMsSpeed));
    p.Add<GReal>("m_fMovementPercentage", ZL_ONBIKE(P, m_fMovementPercentage));
    p.Add<GString>("m_sDamageAfxCategory", ZL_ONBIKE(P, m_sDamageAfxCategory));
    p.Add<GString>("m_sLookBackAfxCategory", ZL_ONBIKE(P, m_sLookBackAfxCategory));
    p.Add<GReal>("m_fUpDownNearPlane", ZL_ONBIKE(P, m_fUpDownNearPlane));
    p.Add<GReal>("m_fUpDownIncrementalHeight", ZL_ONBIKE(P, m_fUpDownIncrementalHeight));
  });
}

KIV::Metadata::Class* CZL_RearCamera::SZL_Params::GetMetadata() {
  using P = CZL_RearCamera::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_RearCameraSZL_Params", CZL_GameCamera::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::RearCamera).ToUInt64(), nullptr, &s_instancer};
  // The base record's fields come from the parent metadata named above, so only this camera's own
  // fields are listed.
  return DescribeClass<P, 6>(info, [](ClassProperties& p) {
    p.Add<GVector3>("m_vLocalPos", ZL_ONBIKE(P, m_vLocalPos));
    p.Add<GVector3>("m_vLocalInterest", ZL_ONBIKE(P, m_vLocalInterest));
    p.AddUnit<GReal>("m_fStillRadFocal", ZL_ONBIKE(P, m_fStillRadFocal), KIV::Metadata::kXmlAngle);
    p.AddUnit<GReal>("m_fMaxRadFocal", ZL_ONBIKE(P, m_fMaxRadFocal), KIV::Metadata::kXmlAngle);
    p.Add<GReal>("m_fMaxFocalMsSpeed", ZL_ONBIKE(P, m_fMaxFocalMsSpeed));
    p.Add<GReal>("m_fFocalDamperHalvingTime", ZL_ONBIKE(P, m_fFocalDamperHalvingTime));
  });
}

#undef ZL_ONBIKE
#pragma GCC diagnostic pop

}  // namespace cameralib

// These initialisers run at program start, which gets the record types described without an
// explicit call.
KIV::Metadata::Class* g_pInternalCameraRecordMetadata = cameralib::CZL_InternalCamera::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pPhysicCockpitCameraRecordMetadata = cameralib::CZL_PhysicCockpitCamera::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pRearCameraRecordMetadata = cameralib::CZL_RearCamera::SZL_Params::GetMetadata();
// Initialised after the pointers above, since globals of one source file are set up in order; the
// record types are therefore described before their cameras can be created by id. The bool exists
// to make the registrations run.
const bool g_bOnBikeCamerasRegistered = [] {
  using namespace cameralib;
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::InternalCamera),
                                         &CreateWithAllocator<CZL_Camera, CZL_InternalCamera>);
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::PhysicCockpitCamera),
                                         &CreateWithAllocator<CZL_Camera, CZL_PhysicCockpitCamera>);
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::RearCamera),
                                         &CreateWithAllocator<CZL_Camera, CZL_RearCamera>);
  return true;
}();
