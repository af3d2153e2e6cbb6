/*
 * Builds a smoothed, always upright frame for the camera from the followed body. Each Update reads
 * the body's motion, decides whether it is crashing, then filters a heading and an offset and
 * writes them with the body's position into m_Matrix. During a crash the heading goal is frozen
 * and the offset goal becomes the crash offset, so the frame follows where the body goes but not
 * how it tumbles. Activate must run first, as it seeds the filters and the reference heading that
 * Update continues from.
 */
#include "cameralib/targets/SmorzedTargetProvider.h"

#include <cmath>
#include <cstddef>

#include "cameralib/CameraData.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/targets/HvrCameraTarget.h"
#include "genericlib/meta/DescribeClass.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace cameralib {

namespace {

constexpr float kPi = 3.1415927f;

// Heading in radians from the forward row: (0, 0, 1) gives 0 and (1, 0, 0) gives pi/2.
float HeadingOf(const KIV::GMatrix& m) { return std::atan2(m.m[2][0], m.m[2][2]); }

// The followed body's motion: forward deceleration and rotation speed (degrees per second), the up
// axis' vertical component and whether every wheel touches the ground.
struct BodyMotion {
  float deceleration = 0.0f;
  float rotation = 0.0f;
  float upY = 1.0f;
  bool allWheelsDown = true;
};

// A target that is no vehicle target, or has no physics component, reports the resting defaults:
// no motion, upright, wheels down.
BodyMotion MotionOf(const CZL_BaseTarget* target) {
  BodyMotion motion;
  const auto* vehicleTarget = dynamic_cast<const CZL_HvrCameraTarget*>(target);
  const CZL_PhysicsComponent* physics = vehicleTarget != nullptr ? vehicleTarget->GetPhysics() : nullptr;
  if (physics == nullptr) return motion;
  const CIReference& body = physics->m_reference;
  const float forwardAcceleration = body.GetAxis(2).Dot(body.m_linearAcceleration);
  // Only braking counts: -12 along the forward axis gives 12, while +12 gives 0.
  motion.deceleration = forwardAcceleration < 0.0f ? -forwardAcceleration : 0.0f;
  motion.rotation = body.m_angularVelocity.Length() * 57.295776f;
  motion.upY = body.GetAxis(1).y;
  motion.allWheelsDown = physics->AreAllWheelsOnGround();
  return motion;
}

}  // namespace

const CZL_SmorzedTargetProvider::SZL_Params& CZL_SmorzedTargetProvider::Params() const {
  // Shared fallback for a provider whose parameters are null or of another record type, so callers
  // need no check.
  static const SZL_Params s_defaults;
  const auto* params = dynamic_cast<const SZL_Params*>(m_pParams);
  return params != nullptr ? *params : s_defaults;
}

void CZL_SmorzedTargetProvider::Activate(SZL_CameraData& context) {
  const float heading = context.m_pTarget != nullptr ? HeadingOf(context.m_pTarget->GetMatrix(0)) : 0.0f;
  m_HeadingFilter.SetParams(Params().m_RotationalFilter);
  m_OffsetFilter.SetParams(Params().m_OffsetFilter);
  // Starting at the target's own heading avoids a swing from a stale one on the first frames.
  m_HeadingFilter.Reset(heading, 0.0f);
  m_HeadingFilter.m_Acceleration = 0.0f;
  m_OffsetFilter.Reset({}, {});
  m_bCrash = false;
  m_fReferenceHeading = heading;
  m_vPreviousGoal = {};
}

void CZL_SmorzedTargetProvider::Update(SZL_CameraData& context) {
  const CZL_BaseTarget* target = context.m_pTarget;
  if (target == nullptr) return;  // the last frame stays
  const SZL_Params& params = Params();
  m_HeadingFilter.SetParams(params.m_RotationalFilter);
  m_OffsetFilter.SetParams(params.m_OffsetFilter);

  const BodyMotion motion = MotionOf(target);
  // Entry and exit use different tests, so the state does not flicker around one threshold. Any
  // single sign starts a crash, including an up axis tipped about 96 degrees or more from vertical
  // (upY below -0.1); ending it takes slow rotation and all wheels down together.
  if (!m_bCrash) {
    m_bCrash = motion.deceleration >= params.m_ActivationDeceleration ||
               motion.rotation >= params.m_ActivationAngularVelocity || motion.upY < -0.1f;
  } else if (motion.rotation < params.m_DeactivationAngularVelocity && motion.allWheelsDown) {
    m_bCrash = false;
  }

  const KIV::GMatrix& frame = target->GetMatrix(0);
  // Frozen during a crash, so the heading from before it stays the goal while the body spins.
  if (!m_bCrash) m_fReferenceHeading = HeadingOf(frame);

  // The heading error taken the short way round, so the filter never spins through a full turn.
  const float step = context.m_fTimeStep;
  // The filter's position may lie outside one turn, hence the fmod. Position 3.1 and reference
  // -3.1 differ by 6.2, which becomes about -0.083; the goal is then 3.183, the same direction as
  // -3.1 but a small step away.
  float error = std::fmod(m_HeadingFilter.m_Position - m_fReferenceHeading, 2.0f * kPi);
  if (error > kPi) error -= 2.0f * kPi;
  if (error < -kPi) error += 2.0f * kPi;
  const float heading = m_HeadingFilter.Update(step, m_HeadingFilter.m_Position - error, 0.0f);

  const KIV::GVector3 goal = m_bCrash ? params.m_vCrashOffset : KIV::GVector3{};
  KIV::GVector3 offset = m_OffsetFilter.m_Position;
  // The goal's velocity divides by the step, so a step near zero keeps the current offset instead.
  if (step >= 1e-7f) {
    const KIV::GVector3 goalVelocity{(goal.x - m_vPreviousGoal.x) / step, (goal.y - m_vPreviousGoal.y) / step,
                                     (goal.z - m_vPreviousGoal.z) / step};
    offset = m_OffsetFilter.Update(step, goal, goalVelocity);
  }
  m_vPreviousGoal = goal;

  // Rotation about the vertical axis by the heading (forward row (sin, 0, cos)).
  const float s = std::sin(heading), c = std::cos(heading);
  KIV::GMatrix& m = m_Matrix;
  m = KIV::GMatrix::IDENTITY;
  m.m[0][0] = c;
  m.m[0][2] = -s;
  m.m[2][0] = s;
  m.m[2][2] = c;
  // The offset is turned by the smoothed heading, not the body's rotation: at heading pi/2 an
  // offset of z = -3 moves the frame by -3 along world x. The body's position itself is not
  // filtered.
  m.m[3][0] = frame.m[3][0] + offset.x * c + offset.z * s;
  m.m[3][1] = frame.m[3][1] + offset.y;
  m.m[3][2] = frame.m[3][2] - offset.x * s + offset.z * c;
  m_bFirstUpdate = false;
}

// ---- the record

CZL_SmorzedTargetProvider::SZL_Params::SZL_Params() = default;
CZL_SmorzedTargetProvider::SZL_Params::~SZL_Params() = default;
const CObjectId& CZL_SmorzedTargetProvider::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::SmorzedTargetProvider);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ZL_SMORZED_MEMBER(P, m) offsetof(P, m), sizeof(P::m)

KIV::Metadata::Class* CZL_SmorzedTargetProvider::SZL_Params::GetMetadata() {
  using P = CZL_SmorzedTargetProvider::SZL_Params;
  // Static because the class info is handed its address.
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"CZL_SmorzedTargetProvider_Params", CZL_TargetProvider::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::SmorzedTargetProvider).ToUInt64(), nullptr, &s_instancer};
  // The 7 equals the number of Add calls below; keep both in step when a property is added or
  // removed.
  return DescribeClass<P, 7>(info, [](ClassProperties& p) {
    p.Add<GReal>("m_ActivationDeceleration", ZL_SMORZED_MEMBER(P, m_ActivationDeceleration));
    p.Add<GReal>("m_ActivationCollisionStrenght", ZL_SMORZED_MEMBER(P, m_ActivationCollisionStrenght));
    p.Add<GReal>("m_ActivationAngularVelocity", ZL_SMORZED_MEMBER(P, m_ActivationAngularVelocity));
    p.Add<GReal>("m_DeactivationAngularVelocity", ZL_SMORZED_MEMBER(P, m_DeactivationAngularVelocity));
    p.Add<GVector3>("m_vCrashOffset", ZL_SMORZED_MEMBER(P, m_vCrashOffset));
    p.Add<filters::SecondOrderFilterConfig>("m_RotationalFilter", ZL_SMORZED_MEMBER(P, m_RotationalFilter));
    p.Add<filters::SecondOrderFilterConfig>("m_OffsetFilter", ZL_SMORZED_MEMBER(P, m_OffsetFilter));
  });
}

#undef ZL_SMORZED_MEMBER
#pragma GCC diagnostic pop

}  // namespace cameralib
