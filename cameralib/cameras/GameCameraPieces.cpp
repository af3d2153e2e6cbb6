/*
 * Computes the view for three cameras that follow a vehicle: one behind it, one placed relative to
 * the track, and one standing beside the track until the vehicle has passed. Each update first
 * runs the shared game-camera step, then takes its settings from the record for the current
 * vehicle model, with a default record as fallback, and writes position, interest, up and focal
 * into the camera data. The following camera keeps smoothed angles and a smoothed distance factor
 * between frames, so Activate must run before Update to seed them. The trackside camera keeps its
 * standing point and calls its own Activate to move on. Static initialisers at the end describe
 * the records and register the types.
 */
#include "cameralib/cameras/GameCameraPieces.h"

#include <cmath>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/math/CameraMath.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/CachedCast.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/Property.h"
#include "genericlib/math/Ran0Random.h"
#include "physics/splines/CurveFollower.h"
#include "physics/splines/SampledSpline.h"

namespace cameralib {

namespace {

// The one generator of the spline TV cameras' side draws, made on first use.
int32_t& SplineTvSideState() {
  // One state serves all spline TV cameras, so a draw by one moves the sequence on for the others.
  static int32_t s_state = 1;
  return s_state;
}

// Rounding can push a unit vector's component slightly past 1, and asin would then give NaN. A NaN
// input fails both comparisons and passes through, which is why the callers still test their
// angles.
float ClampUnit(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

CZL_Plx2001Camera::SZL_Params::SZL_Params() {
  // Both placements get the same 8 degree tilt, so by default the tilt does not change with the
  // distance factor. The far local position keeps the default of its own type.
  m_PositionNear.m_fVerticalAngleDeg = 8.0f;
  m_PositionNear.m_vLocalPos = {0.0f, 0.45f, -2.8f};
  m_PositionFar.m_fVerticalAngleDeg = 8.0f;
}

const CObjectId& CZL_Plx2001Camera::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::Plx2001Camera); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* CZL_Plx2001Camera::SZL_Params::GetMetadata() {
  using P = CZL_Plx2001Camera::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_Plx2001CameraSZL_Params", CZL_GameCamera::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::Plx2001Camera).ToUInt64(), nullptr, &s_instancer};
  // The 24 counts all properties added below, including the three flagged ones at the end that
  // point into m_PositionNear and so share storage with it.
  return DescribeClass<P, 24>(info, [](ClassProperties& p) {
    p.Add<GVector3>("m_vSpeedLocalPosOffset", offsetof(P, m_vSpeedLocalPosOffset), sizeof(GVector3));
    p.Add<GVector3>("m_vLocalPosBack", offsetof(P, m_vLocalPosBack), sizeof(GVector3));
    p.Add<GString>("m_InterpolationFactorQuery", offsetof(P, m_InterpolationFactorQuery), sizeof(GString));
    p.Add<GReal>("m_fCustomCameraTest", offsetof(P, m_fCustomCameraTest), sizeof(GReal));
    p.Add<Plx2001CameraPositionData>("m_PositionNear", offsetof(P, m_PositionNear), sizeof(P::m_PositionNear));
    p.Add<Plx2001CameraPositionData>("m_PositionFar", offsetof(P, m_PositionFar), sizeof(P::m_PositionFar));
    p.Add<GReal>("m_fPositionInterpolationLinearity", offsetof(P, m_fPositionInterpolationLinearity), sizeof(GReal));
    p.Add<GReal>("m_fInterestInterpolationLinearity", offsetof(P, m_fInterestInterpolationLinearity), sizeof(GReal));
    // Update copies the focal values into the field of view without converting them, so in memory
    // they are radians; the angle unit is passed along for these two fields.
    p.AddUnit<GReal>("m_fStillRadFocal", offsetof(P, m_fStillRadFocal), sizeof(GReal), KIV::Metadata::kXmlAngle);
    p.AddUnit<GReal>("m_fMaxRadFocal", offsetof(P, m_fMaxRadFocal), sizeof(GReal), KIV::Metadata::kXmlAngle);
    p.Add<GReal>("m_fMaxFocalMsSpeed", offsetof(P, m_fMaxFocalMsSpeed), sizeof(GReal));
    p.Add<GReal>("m_fDirOnlySpeedThreshold", offsetof(P, m_fDirOnlySpeedThreshold), sizeof(GReal));
    p.Add<GReal>("m_fSpeedOnlyThreshold", offsetof(P, m_fSpeedOnlyThreshold), sizeof(GReal));
    p.Add<GReal>("m_fAngleXFactor", offsetof(P, m_fAngleXFactor), sizeof(GReal));
    p.Add<GReal>("m_fAngleAccuracy", offsetof(P, m_fAngleAccuracy), sizeof(GReal));
    p.Add<GReal>("m_fAngleXAccuracy", offsetof(P, m_fAngleXAccuracy), sizeof(GReal));
    p.Add<GReal>("m_fLookAheadForXAngle", offsetof(P, m_fLookAheadForXAngle), sizeof(GReal));
    p.Add<GReal>("m_fValidSpeedLimit", offsetof(P, m_fValidSpeedLimit), sizeof(GReal));
    p.Add<GReal>("m_fReverseValidSpeedLimit", offsetof(P, m_fReverseValidSpeedLimit), sizeof(GReal));
    p.Add<GBool>("m_bUseTerrainHeight", offsetof(P, m_bUseTerrainHeight), sizeof(GBool));
    p.Add<GBool>("m_bDisableLoockingBack", offsetof(P, m_bDisableLoockingBack), sizeof(GBool));
    // The near placement's fields under their own names, as older files write them.
    p.Add<GVector3>("m_vLocalPos", offsetof(P, m_PositionNear) + offsetof(PositionData, m_vLocalPos), sizeof(GVector3))
        .SetFlag(8, true);
    p.Add<GVector3>("m_vTargetLocalOffset", offsetof(P, m_PositionNear) + offsetof(PositionData, m_vTargetLocalOffset),
                    sizeof(GVector3))
        .SetFlag(8, true);
    p.Add<GReal>("m_fWorldHeightOffset", offsetof(P, m_PositionNear) + offsetof(PositionData, m_fWorldHeightOffset),
                 sizeof(GReal))
        .SetFlag(8, true);
  });
}
#pragma GCC diagnostic pop

// The record is looked up on each call, so a change of vehicle model takes effect at the next one.
// The static defaults let callers use the reference without a null test.
const CZL_Plx2001Camera::SZL_Params& CZL_Plx2001Camera::ModelRecord(const SZL_CameraData& context) const {
  static const SZL_Params s_defaults;
  const auto* model = KIV::CachedDynamicCast<const SZL_Params>(FindModelParams(context.m_TargetFrame.m_ModelHash));
  return model != nullptr ? *model : s_defaults;
}

void CZL_Plx2001Camera::ResetAngles(const SZL_CameraData& context) {
  const SZL_Params& p = ModelRecord(context);
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  if (context.m_pTarget != nullptr) {
    m = context.m_pTarget->GetMatrix(p.m_iTargetPartIndex);
  } else {
    GetCameraTargetMatrix(context, m);
  }
  // Update compares the requested direction with this member, so storing it here makes the reset
  // happen once per switch and not on each frame.
  m_bLookingBack = p.m_bDisableLoockingBack ? false : context.m_bLookBack;
  const SZL_TargetFrame& frame = context.m_TargetFrame;
  // Above a speed of 5 the yaw follows the direction of travel; below that the velocity is too
  // small to give a steady heading, so the target's forward row is used. Yaw 0 looks along +z: a
  // forward of (1, 0, 0) gives 90 degrees.
  if (frame.m_fSpeed > 5.0f) {
    m_fYaw = std::atan2(frame.m_vVelocity.x, frame.m_vVelocity.z);
  } else {
    m_fYaw = std::atan2(m.m[2][0], m.m[2][2]);
  }
  // A target climbing at 30 degrees has a forward y of 0.5, which gives a pitch of -30 degrees
  // times the factor.
  m_fPitch = -std::asin(ClampUnit(m.m[2][1])) * p.m_fAngleXFactor;
  if (m_bLookingBack) m_fPitch = -m_fPitch;
  // The angles carry over from frame to frame, so a NaN let in here would spoil later frames as
  // well.
  if (!std::isfinite(m_fYaw)) m_fYaw = 0.0f;
  if (!std::isfinite(m_fPitch)) m_fPitch = 0.0f;
}

void CZL_Plx2001Camera::Activate(SZL_CameraData& context) {
  CZL_GameCamera::Activate(context);
  ResetAngles(context);
  const SZL_Params& p = ModelRecord(context);
  if (!m_bSourceBound) {
    // Bound once: a camera first shown with one model keeps that model's source.
    m_bSourceBound = true;
    // A pointer is kept rather than the value, so Update sees later changes to the field. The
    // record, or the object the query finds below, must outlive its use by this camera.
    m_pFactorSource = &p.m_fCustomCameraTest;
    if (p.m_InterpolationFactorQuery.Length() > 0) {
      KIV::MetadataQuery query(p.m_InterpolationFactorQuery.c_str(), nullptr);
      KIV::MetadataQueryResult result;
      // The result is read as a float, so it must be a real property on an existing object. If any
      // of these tests fails, the record's own field stays the source.
      if (query.IsValid() && query.Execute(result) && result.GetProperty() != nullptr &&
          result.GetProperty()->GetXmlType() == KIV::Metadata::kXmlReal && result.GetResult(0) != nullptr) {
        m_pFactorSource = static_cast<const float*>(result.GetResult(0));
      }
    }
  }
  m_fLastFactor = -1.0f;
  m_FactorFilter.SetHalvingTimes(0.2f, 1.0f / 60.0f, m_FactorFilter.m_fMaxStep);
  // Starting the filter at the source's present value keeps the camera from gliding in from a
  // value left by an earlier activation.
  m_FactorFilter.Reset(0.2f, m_pFactorSource != nullptr ? *m_pFactorSource : 0.0f);
}

void CZL_Plx2001Camera::Update(SZL_CameraData& context) {
  // A true result means the shared step has dealt with this frame, so the view it left must not be
  // overwritten.
  if (UpdateGameCamera(context)) return;
  const SZL_Params& p = ModelRecord(context);
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  // The provider comes first, then the target. With neither, the identity places the camera around
  // the world origin.
  if (context.m_pTargetProvider != nullptr) {
    GetCameraTargetMatrix(context, m);
  } else if (context.m_pTarget != nullptr) {
    m = context.m_pTarget->GetMatrix(p.m_iTargetPartIndex);
  }
  KIV::GVector3 d{m.m[2][0], m.m[2][1], m.m[2][2]};
  const bool lookBack = p.m_bDisableLoockingBack ? false : context.m_bLookBack;
  // Switching between the forward and backward view sets the angles anew, so the pitch, whose sign
  // changes, jumps instead of sweeping across.
  if (lookBack != m_bLookingBack) ResetAngles(context);
  const bool cut = context.m_bReset;
  const float dt = context.m_fTimeStep;
  const float speed = context.m_TargetFrame.m_fSpeed;

  // The distance factor, smoothed.
  float x = m_pFactorSource != nullptr ? *m_pFactorSource : 0.0f;
  // Zero stands in for a value that is not a number; once inside the filter, a NaN would stay
  // there.
  if (!std::isfinite(x)) x = 0.0f;
  m_fLastFactor = x;
  // The distance factor runs on the real time step, while the angles below run on m_fTimeStep.
  m_FactorFilter.Update(context.m_fRealTimeStep, x);
  const float t = m_FactorFilter.GetValue();

  KIV::GVector3 local;
  if (m_bLookingBack) {
    local = p.m_vLocalPosBack;
  } else {
    LerpWithPoweredY(local, p.m_PositionNear.m_vLocalPos, p.m_PositionFar.m_vLocalPos, p.m_fPositionInterpolationLinearity, t);
  }
  float pitchTarget = -std::asin(ClampUnit(d.y)) * p.m_fAngleXFactor;
  if (m_bLookingBack) pitchTarget = -pitchTarget;
  // On a cut the angle is put on its target first, so the approach on the next line has nothing
  // left to cover.
  if (cut) m_fPitch = pitchTarget;
  m_fPitch = ApproachAngle(m_fPitch, pitchTarget, p.m_fAngleXAccuracy * dt);
  // The offset grows in proportion to speed: a z offset of -0.01 at speed 50 moves the camera 0.5
  // further back. Looking back, the z sign is turned because the camera stands on the other side
  // of the vehicle.
  local.x += p.m_vSpeedLocalPosOffset.x * speed;
  local.y += p.m_vSpeedLocalPosOffset.y * speed;
  local.z += (m_bLookingBack ? -p.m_vSpeedLocalPosOffset.z : p.m_vSpeedLocalPosOffset.z) * speed;

  KIV::GVector3 v = context.m_TargetFrame.m_vVelocity;
  const float limit = p.m_fReverseValidSpeedLimit;
  // Comparing squares avoids a square root. Below the limit the facing replaces the velocity, so
  // hv equals hf and the weight further down has no effect; a vehicle at rest would otherwise give
  // atan2(0, 0), a heading of 0 whatever way it faces. The y component is left alone because
  // headings do not use it.
  if (v.x * v.x + v.y * v.y + v.z * v.z < limit * limit) {
    v.x = m.m[2][0];
    v.z = m.m[2][2];
  }
  const float hf = std::atan2(m.m[2][0], m.m[2][2]);
  const float hv = std::atan2(v.x, v.z);
  // The weight moves the heading from facing (0) to travel (1). With thresholds of 10 and 20, a
  // speed of 15 gives 0.5. If both thresholds are equal the middle branch cannot be reached, so
  // the division never sees a zero.
  float w = 0.0f;
  if (speed > p.m_fSpeedOnlyThreshold) {
    w = 1.0f;
  } else if (speed > p.m_fDirOnlySpeedThreshold) {
    w = (speed - p.m_fDirOnlySpeedThreshold) / (p.m_fSpeedOnlyThreshold - p.m_fDirOnlySpeedThreshold);
  }
  // The difference is wrapped before it is weighted, so the blend takes the short way round:
  // facing 170 and travelling at -170 degrees differ by 20, and a weight of 0.5 gives 180, where a
  // plain average would give 0.
  const float headingTarget = hf + w * WrapAngleDifference(hv, hf);
  if (cut) m_fYaw = headingTarget;
  m_fYaw = ApproachAngle(m_fYaw, headingTarget, p.m_fAngleAccuracy * dt);
  // If smoothing has ended in something that is not a number, the angles restart from this frame's
  // targets.
  if (!std::isfinite(m_fYaw)) m_fYaw = headingTarget;
  if (!std::isfinite(m_fPitch)) m_fPitch = pitchTarget;

  // The tilt is blended in degrees, converted, then added to the pitch in radians. With 8 degrees
  // at both ends it adds about 0.14 for any t.
  float a = (p.m_PositionNear.m_fVerticalAngleDeg +
             (p.m_PositionFar.m_fVerticalAngleDeg - p.m_PositionNear.m_fVerticalAngleDeg) * t) *
                0.01745329238474369f +
            m_fPitch;
  // The pitch was already negated for looking back, so this second change of sign restores the
  // slope's own sign and leaves just the fixed tilt reversed.
  if (m_bLookingBack) a = -a;
  const float ca = std::cos(a), sa = std::sin(a);
  // The offset is turned about x first and about the vertical second; swapping them would tilt
  // about the wrong axis. With pitch 0 and a tilt of 8 degrees, (0, 0.45, -2.8) becomes about (0,
  // 0.84, -2.71), higher and slightly nearer.
  const KIV::GVector3 aboutX{local.x, local.y * ca - local.z * sa, local.z * ca + local.y * sa};
  const float ch = std::cos(m_fYaw), sh = std::sin(m_fYaw);
  // Using the smoothed yaw instead of the target's matrix keeps the vehicle's lean out of the
  // camera position. At a yaw of 90 degrees an offset of -2.71 along z becomes -2.71 along x,
  // still behind the vehicle.
  const KIV::GVector3 turned{aboutX.x * ch + aboutX.z * sh, aboutX.y, aboutX.z * ch - aboutX.x * sh};
  context.m_vPosition = {turned.x + m.m[3][0], turned.y + m.m[3][1], turned.z + m.m[3][2]};

  KIV::GVector3 offset;
  LerpWithPoweredY(offset, p.m_PositionNear.m_vTargetLocalOffset, p.m_PositionFar.m_vTargetLocalOffset,
                   p.m_fInterestInterpolationLinearity, t);
  // Unlike the position, the interest goes through the whole target matrix and so moves with the
  // vehicle's lean and slope.
  KIV::GVector3 interest{
      offset.x * m.m[0][0] + offset.y * m.m[1][0] + offset.z * m.m[2][0] + m.m[3][0],
      offset.x * m.m[0][1] + offset.y * m.m[1][1] + offset.z * m.m[2][1] + m.m[3][1],
      offset.x * m.m[0][2] + offset.y * m.m[1][2] + offset.z * m.m[2][2] + m.m[3][2]};
  const float hw = offset.x * m.m[0][3] + offset.y * m.m[1][3] + offset.z * m.m[2][3] + m.m[3][3];
  // An ordinary rigid frame gives hw = 1 and skips this; the test for 0 prevents a division by
  // zero.
  if (hw != 0.0f && hw != 1.0f) interest *= 1.0f / hw;
  // Added after the transform, so this height is measured along the world's vertical however far
  // the vehicle leans.
  interest.y += p.m_PositionNear.m_fWorldHeightOffset +
                (p.m_PositionFar.m_fWorldHeightOffset - p.m_PositionNear.m_fWorldHeightOffset) * t;
  context.m_vInterest = interest;
  context.m_vUp = {0.0f, 1.0f, 0.0f};

  float focal = p.m_fMaxRadFocal;
  // The focal widens linearly with speed: from 1.0 at rest to 1.2 at 50, a speed of 25 gives 1.1.
  // With m_fMaxFocalMsSpeed at 0 and a speed of 0 or more, the test fails and nothing is divided
  // by zero.
  if (speed < p.m_fMaxFocalMsSpeed) {
    focal = p.m_fStillRadFocal + (speed / p.m_fMaxFocalMsSpeed) * (p.m_fMaxRadFocal - p.m_fStillRadFocal);
  }
  if (focal > 0.0f && std::isfinite(focal)) context.m_fFov = focal;
}

// ---- spline camera

const CObjectId& CZL_SplineCamera::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::SplineCamera); }

void CZL_SplineCamera::Update(SZL_CameraData& context) {
  // While looking back the look-back camera's view is overwritten, as the TV camera does.
  UpdateGameCamera(context);
  static const SZL_Params s_defaults;
  const auto* model = KIV::CachedDynamicCast<const SZL_Params>(FindModelParams(context.m_TargetFrame.m_ModelHash));
  const SZL_Params& p = model != nullptr ? *model : s_defaults;
  const KIV::GMatrix& m = context.m_TargetFrame.m_Matrix;
  const KIV::GVector3& o = p.m_vTargetLocalOffset;
  KIV::GVector3 base{o.x * m.m[0][0] + o.y * m.m[1][0] + o.z * m.m[2][0] + m.m[3][0],
                     o.x * m.m[0][1] + o.y * m.m[1][1] + o.z * m.m[2][1] + m.m[3][1],
                     o.x * m.m[0][2] + o.y * m.m[1][2] + o.z * m.m[2][2] + m.m[3][2]};
  const float w = o.x * m.m[0][3] + o.y * m.m[1][3] + o.z * m.m[2][3] + m.m[3][3];
  if (w != 0.0f && w != 1.0f) base *= 1.0f / w;
  // Without a target the centre equals the base point, so d is zero and both side factors lose
  // their effect.
  KIV::GVector3 centre = base;
  KIV::GVector3 direction{m.m[2][0], m.m[2][1], m.m[2][2]};
  KIV::GVector3 side{m.m[0][0], m.m[0][1], m.m[0][2]};
  if (context.m_pTarget != nullptr) {
    centre = context.m_pTarget->GetTrackCentre();
    direction = context.m_pTarget->GetTrackDirection();
    side = context.m_pTarget->GetTrackSide();
    // A target off every track stands on its own centre line.
    if (context.m_pTarget->GetTrackFollower() == nullptr) centre = base;
  }
  // The bike's sideways distance from the track, on the level.
  const KIV::GVector3 d{base.x - centre.x, 0.0f, base.z - centre.z};
  const KIV::GVector3& at = p.m_vSplinePos;
  const float cs = p.m_fCameraSideFactor, ts = p.m_fTargetSideFactor;
  // A factor of 0 lets the eye share the vehicle's full sideways movement, 1 cancels it. With the
  // vehicle 2 units off the centre along x and a factor of 0.5, the eye is drawn back by 1. The
  // height at.y is added along the world's vertical, not along the track's axes.
  const KIV::GVector3 eye{base.x + direction.x * at.z + side.x * at.x - d.x * cs,
                          base.y + direction.y * at.z + side.y * at.x + at.y - d.y * cs,
                          base.z + direction.z * at.z + side.z * at.x - d.z * cs};
  const KIV::GVector3 interest{base.x - d.x * ts, base.y - d.y * ts, base.z - d.z * ts};
  // All six numbers are tested before the first write, so eye and interest always come from the
  // same frame.
  if (std::isfinite(eye.x) && std::isfinite(eye.y) && std::isfinite(eye.z) && std::isfinite(interest.x) &&
      std::isfinite(interest.y) && std::isfinite(interest.z)) {
    context.m_vPosition = eye;
    context.m_vInterest = interest;
    context.m_vUp = {0.0f, 1.0f, 0.0f};
  }
  if (p.m_fRadFocal > 0.0f) context.m_fFov = p.m_fRadFocal;
  context.m_TargetFrame.m_bShowCockpit = false;
  context.m_TargetFrame.m_bShowHelmet = false;
  context.m_TargetFrame.m_bShowTarget = true;
}

// ---- spline TV camera

const CObjectId& CZL_SplineTVCamera::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::SplineTVCamera);
}

// Setting the state makes the following side draws repeatable: the same seed gives the same
// sequence of sides.
void CZL_SplineTVCamera::ResetSideGenerator(int seed) { SplineTvSideState() = seed; }

const CZL_SplineTVCamera::SZL_Params& CZL_SplineTVCamera::ModelRecord(const SZL_CameraData& context) const {
  static const SZL_Params s_defaults;
  const auto* model = KIV::CachedDynamicCast<const SZL_Params>(FindModelParams(context.m_TargetFrame.m_ModelHash));
  return model != nullptr ? *model : s_defaults;
}

// Members are written after the last test that can fail, so a false result leaves the earlier
// placement whole and uses up no random draw.
bool CZL_SplineTVCamera::Place(const SZL_CameraData& context, float position, const CZL_SampledSpline* spline) {
  // A spline without samples or length has no point to stand at.
  if (spline == nullptr || spline->SampleCount <= 0 || !(spline->Length > 0.0f) || !std::isfinite(spline->Length) ||
      !std::isfinite(position)) {
    return false;
  }
  const SZL_Params& p = ModelRecord(context);
  // Tracks shorter than 200 get a fixed lead of 10 in place of the record's distance.
  const float placement = spline->Length < 200.0f ? position + 10.0f : position + p.m_fPlaceDistance;
  // The samples count their distance to the end of the track.
  const CZL_SplineInfo* sample = spline->GetSplineInfo(spline->GetSampleIndexAtDistance(spline->Length - placement));
  if (sample == nullptr) return false;
  // These two marks bound the stretch this placement serves. From position 300, with a placement
  // at 350 and a change distance of 20, the camera stays while the vehicle is between 296 and 370.
  m_fStartDistance = position - 4.0f;
  m_fChangeDistance = placement + p.m_fChangeDistance;
  m_vPosition = sample->Point;
  m_vPosition.y += p.m_fPlaceHeight;
  // Without the random option m_bOtherSide keeps its value, so the camera stays on the same side
  // from one placement to the next.
  if (p.m_bRandomSidePosition) m_bOtherSide = Ran0Random::NextFloatBelowOne(SplineTvSideState()) >= 0.5f;
  // The other side lies towards the right border.
  const float shift = m_bOtherSide ? -p.m_fSideDisplacement : p.m_fSideDisplacement;
  m_vPosition.x += sample->Side.x * shift;
  m_vPosition.y += sample->Side.y * shift;
  m_vPosition.z += sample->Side.z * shift;
  return true;
}

// The position comes from the target's own track follower; a target without one leaves the camera
// standing where it was.
bool CZL_SplineTVCamera::PlaceCamera(const SZL_CameraData& context) {
  const CZL_CurveFollower* follower = context.m_pTarget != nullptr ? context.m_pTarget->GetTrackFollower() : nullptr;
  if (follower == nullptr) return false;
  return Place(context, follower->GetDistance(), follower->GetSpline());
}

void CZL_SplineTVCamera::Activate(SZL_CameraData& context) {
  CZL_GameCamera::Activate(context);
  PlaceCamera(context);
  // The new placement is a jump the manager must not blend.
  context.MarkCut();
}

void CZL_SplineTVCamera::Update(SZL_CameraData& context) {
  UpdateGameCamera(context);
  const SZL_Params& p = ModelRecord(context);
  const int part = m_pParams != nullptr ? m_pParams->m_iTargetPartIndex : 0;
  const KIV::GMatrix& target =
      context.m_pTarget != nullptr ? context.m_pTarget->GetMatrix(part) : context.m_TargetFrame.m_Matrix;
  const KIV::GVector3 at{target.m[3][0], target.m[3][1], target.m[3][2]};
  const SZL_TargetFrame& frame = context.m_TargetFrame;
  const float length = frame.m_fTrackLength;
  // On a track of 200 or less, or without a track position, this check is skipped and the camera
  // holds its place until it is activated from outside.
  if (frame.m_bHasTrackPosition && length > 200.0f && std::isfinite(frame.m_fTrackDistance)) {
    // The bike's distance from the start, brought within half a lap of each mark so that the lap's
    // seam does not count as a jump.
    const auto nearMark = [length](float b, float mark) {
      // With a lap of 1000 and a mark at 20, a vehicle at 990 counts as -10, just before the mark.
      // With a mark at 1020, beyond the seam, a vehicle at 5 counts as 1005.
      if (b > mark + length * 0.5f) return b - length;
      if (b < mark - length * 0.5f) return b + length;
      return b;
    };
    const float b = frame.m_fTrackDistance;
    if (m_fChangeDistance < nearMark(b, m_fChangeDistance) || m_fStartDistance > nearMark(b, m_fStartDistance)) {
      // Activate may move m_vPosition, so this must come before the distance and focal are worked
      // out below.
      Activate(context);
    }
  }
  const float dx = m_vPosition.x - at.x, dy = m_vPosition.y - at.y, dz = m_vPosition.z - at.z;
  // The angle is chosen so that a width of m_fFocalWidth at the target fills it: a width of 10
  // seen from 50 away gives about 0.2 radians, from 5 away about 1.57. Using atan2 keeps a
  // distance of zero from becoming a division by zero.
  const float focal = 2.0f * std::atan2(0.5f * p.m_fFocalWidth, std::sqrt(dx * dx + dy * dy + dz * dz));
  if (focal > 0.0f && std::isfinite(focal)) context.m_fFov = focal;
  if (std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) {
    context.m_vPosition = m_vPosition;
    context.m_vInterest = at;
    context.m_vUp = {0.0f, 1.0f, 0.0f};
  }
  context.m_TargetFrame.m_bShowCockpit = false;
  context.m_TargetFrame.m_bShowHelmet = false;
  context.m_TargetFrame.m_bShowTarget = true;
}

// ---- records

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ZL_SPLINE(P, m) offsetof(P, m), sizeof(P::m)

KIV::Metadata::Class* CZL_SplineCamera::SZL_Params::GetMetadata() {
  using P = CZL_SplineCamera::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_SplineCameraSZL_Params", CZL_GameCamera::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::SplineCamera).ToUInt64(), nullptr, &s_instancer};
  // ZL_SPLINE supplies two arguments, offset and size. The angle property is written out because a
  // unit follows them.
  return DescribeClass<P, 5>(info, [](ClassProperties& p) {
    p.Add<GVector3>("m_vTargetLocalOffset", ZL_SPLINE(P, m_vTargetLocalOffset));
    p.Add<GVector3>("m_vSplinePos", ZL_SPLINE(P, m_vSplinePos));
    p.Add<GReal>("m_fCameraSideFactor", ZL_SPLINE(P, m_fCameraSideFactor));
    p.Add<GReal>("m_fTargetSideFactor", ZL_SPLINE(P, m_fTargetSideFactor));
    p.AddUnit<GReal>("m_fRadFocal", offsetof(P, m_fRadFocal), sizeof(GReal), KIV::Metadata::kXmlAngle);
  });
}

KIV::Metadata::Class* CZL_SplineTVCamera::SZL_Params::GetMetadata() {
  using P = CZL_SplineTVCamera::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_SplineTVCameraSZL_Params", CZL_GameCamera::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::SplineTVCamera).ToUInt64(), nullptr, &s_instancer};
  // The 9 must match the properties added below, counting the array of sequences as one.
  return DescribeClass<P, 9>(info, [](ClassProperties& p) {
    p.Add<GReal>("m_fPlaceDistance", ZL_SPLINE(P, m_fPlaceDistance));
    p.Add<GReal>("m_fPlaceHeight", ZL_SPLINE(P, m_fPlaceHeight));
    p.Add<GReal>("m_fChangeDistance", ZL_SPLINE(P, m_fChangeDistance));
    p.Add<GReal>("m_fSideDisplacement", ZL_SPLINE(P, m_fSideDisplacement));
    p.Add<GReal>("m_fFocalWidth", ZL_SPLINE(P, m_fFocalWidth));
    p.AddArray<SplineTVCameraFocalSequence>("m_FocalSequences", ZL_SPLINE(P, m_FocalSequences));
    p.Add<GBool>("m_bRandomFocalSequence", ZL_SPLINE(P, m_bRandomFocalSequence));
    p.Add<GBool>("m_bRandomSidePosition", ZL_SPLINE(P, m_bRandomSidePosition));
    p.Add<SplineTVCameraExportParams>("m_ExportParams", ZL_SPLINE(P, m_ExportParams));
  });
}

#undef ZL_SPLINE
#pragma GCC diagnostic pop

}  // namespace cameralib

// These initialisers call GetMetadata at start-up, so the three records are described without
// waiting for first use.
KIV::Metadata::Class* g_pPlx2001CameraRecordMetadata = cameralib::CZL_Plx2001Camera::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pSplineCameraRecordMetadata = cameralib::CZL_SplineCamera::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pSplineTvCameraRecordMetadata = cameralib::CZL_SplineTVCamera::SZL_Params::GetMetadata();
// A type left out here could still be described as a record, but the library's factory would
// answer null for it.
const bool g_bPlx2001CameraRegistered = [] {
  using namespace cameralib;
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::Plx2001Camera),
                                         &CreateWithAllocator<CZL_Camera, CZL_Plx2001Camera>);
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::SplineCamera),
                                         &CreateWithAllocator<CZL_Camera, CZL_SplineCamera>);
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::SplineTVCamera),
                                         &CreateWithAllocator<CZL_Camera, CZL_SplineTVCamera>);
  return true;
}();
