/*
 * Smooths or leads the view that the camera has already computed. Each behaviour reads position,
 * interest or up from the shared SZL_CameraData, combines them with state kept from earlier frames
 * and writes the result back, so whatever runs next sees the changed view. Settings come from
 * m_pParams, cast to the behaviour's own record, and without a record an update does nothing. A
 * cut or a fresh activation restarts most of this state on the current view instead of gliding to
 * it. At static initialisation the behaviours are registered with the factory that creates them by
 * type.
 */
#include "cameralib/SmoothingBehaviours.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/cameras/Factories.h"

#include <algorithm>
#include <cmath>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraLibLog.h"
#include "genericlib/math/CameraMath.h"
#include "physics/input/HandlebarBikeInputHandler.h"

namespace cameralib {

namespace smoothing_math {

using KIV::GVector3;

GVector3 Plus(const GVector3& a, const GVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
GVector3 Minus(const GVector3& a, const GVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
GVector3 Times(const GVector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
// The order of arguments sets the side: up (0, 1, 0) crossed with view (0, 0, 1) gives (1, 0, 0),
// which the code below uses as right.
GVector3 CrossOf(const GVector3& a, const GVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// a / |a|, or false for a vector too short to give a direction.
bool UnitOf(const GVector3& a, GVector3& out) {
  const float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  // The negated comparison also rejects a NaN length. An infinite length is refused too, since
  // dividing by it would not leave a unit vector. On false, out is left untouched.
  if (!(length > 1e-6f) || !std::isfinite(length)) return false;
  out = Times(a, 1.0f / length);
  return true;
}

}  // namespace smoothing_math

// ---- general smorzer

namespace smoothing_math {
bool FiniteVector(const GVector3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }
}  // namespace smoothing_math

CZL_BehavSmorzer::CZL_BehavSmorzer() = default;

// Covers destruction without a preceding Deactivate, so that the subscription does not outlive the
// object.
CZL_BehavSmorzer::~CZL_BehavSmorzer() { m_CheckerSubscription.UnsubscribeAll(); }

// The three filters share one set of factors, so position, interest and up are damped alike.
void CZL_BehavSmorzer::ConfigureFilters(float f, float c, float v) {
  filters::SecondOrderFilterConfig config;
  config.m_fNaturalFrequency = f;
  config.m_fCorrectionFactor = c;
  config.m_fViscousFrictionFactor = v;
  for (SecondOrderVectorFilter& filter : m_Filters) filter.SetParams(config);
}

// Reloads the factors from the record. Starting positions and velocities are not given here;
// Activate sets them right after.
void CZL_BehavSmorzer::ResetFilters() {
  const auto* params = static_cast<const SZL_Params*>(m_pParams);
  if (params == nullptr) return;
  ConfigureFilters(params->m_fNaturalFrequency, params->m_fCorrectionFactor, params->m_fViscousFrictionFactor);
}

void CZL_BehavSmorzer::Activate(SZL_CameraData& context) {
  using namespace smoothing_math;
  const auto* params = static_cast<const SZL_Params*>(m_pParams);
  if (params == nullptr) return;
  ResetFilters();
  GVector3 s;
  // The target's speed is a game-time speed, so it is used only when the step follows the game
  // clock, and only when it is finite. Otherwise s stays zero.
  if ((params->m_bUseGameTime || params->m_bMixTimes) && !params->m_bIgnoreTargetSpeed &&
      FiniteVector(context.m_TargetFrame.m_vVelocity)) {
    s = context.m_TargetFrame.m_vVelocity;
  }
  // The eye starts at the target's speed only if the record asks for it, whereas the interest
  // takes s regardless. Up starts at rest.
  m_Filters[0].Reset(context.m_vPosition, params->m_bInitialPositionVelAsTargetVel ? s : GVector3{});
  m_Filters[1].Reset(context.m_vInterest, s);
  m_Filters[2].Reset(context.m_vUp, GVector3{});
  // Dropping the old subscription first keeps a repeated activation from subscribing twice.
  m_CheckerSubscription.UnsubscribeAll();
  if (context.m_pManager != nullptr) m_CheckerSubscription.Subscribe(&context.m_pManager->GetListeners());
  // The dependency gets its record before it is bound to the context.
  m_Dependency.SetParams(context, &params->m_sDependency);
  m_Dependency.Bind(context);
}

void CZL_BehavSmorzer::Deactivate(SZL_CameraData& context) {
  (void)context;
  m_CheckerSubscription.UnsubscribeAll();
}

// Shared by position and interest, so the per-axis switches act on both in spite of their names.
// It dereferences m_pParams unchecked; the caller has to have tested it.
KIV::GVector3 CZL_BehavSmorzer::FilterPoint(SecondOrderVectorFilter& filter, float dt, const KIV::GVector3& input,
                                            const KIV::GVector3& velocity) const {
  const auto& params = *static_cast<const SZL_Params*>(m_pParams);
  GVector3 p = params.m_bUseGameTime && !params.m_bIgnoreTargetSpeed ? filter.Update(dt, input, velocity)
                                                                      : filter.Track(dt, input);
  // An axis that is switched off passes the input through, while the filter still runs on it. With
  // input (1, 2, 3), filtered (0.5, 1.5, 2.5) and only Y off, the result is (0.5, 2, 2.5). The
  // axes are the world's.
  if (!params.m_bPositionApplyXAxis) p.x = input.x;
  if (!params.m_bPositionApplyYAxis) p.y = input.y;
  if (!params.m_bPositionApplyZAxis) p.z = input.z;
  return p;
}

void CZL_BehavSmorzer::Update(SZL_CameraData& context) {
  using namespace smoothing_math;
  const auto* params = static_cast<const SZL_Params*>(m_pParams);
  if (params == nullptr) return;

  // 1. The dependency blends the factors towards the extra ones.
  float x = m_Dependency.GetParams() != nullptr ? m_Dependency.Evaluate(context) : 0.0f;
  // A NaN would differ from every stored value and spoil the blended factors, so it counts as no
  // dependency.
  if (!std::isfinite(x)) x = 0.0f;
  if (x != m_fLastDependency) {
    // A negative extra factor means there is none, and the base stays. With base 4, extra 2 and x
    // 0.5 the result is 3; with extra -1 it is 4.
    auto blend = [x](float base, float extra) { return extra >= 0.0f ? base + (extra - base) * x : base; };
    ConfigureFilters(blend(params->m_fNaturalFrequency, params->m_fExtraNaturalFrequency),
                     blend(params->m_fCorrectionFactor, params->m_fExtraCorrectionFactor),
                     blend(params->m_fViscousFrictionFactor, params->m_fExtraViscousFrictionFactor));
    m_fLastDependency = x;
  }

  // 2-3. The target's velocity and the step; a rewinding clock runs the filters backwards unless
  // the record keeps them going forwards on a mirrored velocity.
  GVector3 u;
  // Mixed times use the game step below but leave u at zero here.
  if (params->m_bUseGameTime && !params->m_bIgnoreTargetSpeed && FiniteVector(context.m_TargetFrame.m_vVelocity)) {
    u = context.m_TargetFrame.m_vVelocity;
  }
  float dt = context.m_fRealTimeStep;
  if (params->m_bUseGameTime || params->m_bMixTimes) {
    dt = context.m_fTimeStep;
    if (context.m_bClockBackwards) {
      // Either way the motion over the step is reversed. For a step of 0.02 and a speed of 10, the
      // flag gives dt 0.02 with u -10, and without it dt is -0.02 with u 10.
      if (params->m_bWorkOnNegativeTime) u = Times(u, -1.0f);
      else dt = -dt;
    }
  }
  if (!std::isfinite(dt)) dt = 0.0f;

  // A view that is not finite is left to the camera; the filters keep their state.
  if (!FiniteVector(context.m_vPosition) || !FiniteVector(context.m_vInterest) || !FiniteVector(context.m_vUp)) return;

  // 4. A cut: the filters restart on the view.
  if (m_bCut || context.m_bReset) {
    // Cleared only here, after the finite check above, so a cut that falls on an unusable view
    // waits for the next usable one.
    m_bCut = false;
    m_Filters[0].Reset(context.m_vPosition, u);
    m_Filters[1].Reset(context.m_vInterest, GVector3{});
    m_Filters[2].Reset(context.m_vUp, GVector3{});
    // No time passes for the filters in the frame of the cut.
    dt = 0.0f;
  }

  // 5. Position, with the lag limited in the target's frame.
  if (params->m_bApplyOnPosition) {
    const GVector3 computed = context.m_vPosition;
    GVector3 p = FilterPoint(m_Filters[0], dt, context.m_vPosition, u);
    if (params->m_bClampLocalPosition) {
      const KIV::GMatrix& m = context.m_TargetFrame.m_Matrix;
      // The lag is measured once as a world vector and then split along the rows of the target's
      // matrix. Correcting each axis separately relies on those rows being unit length and
      // perpendicular.
      const GVector3 d = Minus(p, context.m_vPosition);
      const float limits[3] = {params->m_vLocalPositionClamping.x, params->m_vLocalPositionClamping.y,
                               params->m_vLocalPositionClamping.z};
      bool clamped = false;
      for (int i = 0; i < 3; ++i) {
        const GVector3 row{m.m[i][0], m.m[i][1], m.m[i][2]};
        const float l = d.Dot(row);
        if (std::fabs(l) > limits[i]) {
          // Removes the whole lag along this row and puts back the limit with the same sign. A lag
          // of 0.8 with a limit of 0.5 becomes 0.5; -0.8 becomes -0.5.
          p = Plus(Minus(p, Times(row, l)), Times(row, l >= 0.0f ? limits[i] : -limits[i]));
          clamped = true;
        }
      }
      // The filter restarts on the clamped point; otherwise it would keep the larger lag inside
      // and run into the limit again from there.
      if (clamped && FiniteVector(p)) m_Filters[0].Reset(p, u);
    }
    // The lag the view shows, after the clamp.
    if ((m_uUpdates++ % 300u) == 0u && FiniteVector(p)) {
      const GVector3 lag = Minus(p, computed);
      CameraLibLog().Info("smorzer: the damped eye lags the camera's by %.2f m (natural frequency %.2f Hz, dependency %.2f)",
                          std::sqrt(lag.Dot(lag)), m_Filters[0].m_fOmega / 3.1415927f, m_fLastDependency);
    }
    // If the filter yields something that is not finite, the camera's own position stays in the
    // context and the filter starts over from it at rest.
    if (FiniteVector(p)) context.m_vPosition = p;
    else m_Filters[0].Reset(context.m_vPosition, GVector3{});
  }

  // 6. Interest.
  if (params->m_bApplyOnTarget) {
    const GVector3 q = FilterPoint(m_Filters[1], dt, context.m_vInterest, u);
    if (FiniteVector(q)) context.m_vInterest = q;
    else m_Filters[1].Reset(context.m_vInterest, GVector3{});
  }

  // 7. Up (not normalised).
  if (params->m_bApplyOnUp) {
    SecondOrderVectorFilter& filter = m_Filters[2];
    // With practically no time step the filter's held value is used and Track is not called.
    const GVector3 up = std::fabs(dt) < 1e-7f ? filter.m_Position : filter.Track(dt, context.m_vUp);
    // The squared length must exceed 1e-12, a length of about 1e-6, because a shorter up has no
    // usable direction.
    if (FiniteVector(up) && up.Dot(up) > 1e-12f) context.m_vUp = up;
    else filter.Reset(context.m_vUp, GVector3{});
  }

  // 8. The camera keeps its distance from the interest.
  const float minimum = params->m_fMinDistFromInterest;
  // Zero or a negative distance switches this step off.
  if (minimum > 0.0f && std::isfinite(minimum)) {
    GVector3 d = Minus(context.m_vPosition, context.m_vInterest);
    const float d2 = d.Dot(d);
    if (d2 < minimum * minimum) {
      // The offset is stretched to the minimum: with a minimum of 2 and an offset of (0, 0, 1), d2
      // is 1, below 4, and the offset becomes (0, 0, 2). Closer than 1e-4 there is no reliable
      // direction, so the world's Z axis is taken. The position filter is not told of this push.
      d = d2 >= 1e-8f ? Times(d, minimum / std::sqrt(d2)) : GVector3{0.0f, 0.0f, minimum};
      context.m_vPosition = Plus(context.m_vInterest, d);
    }
  }
}

// ---- screen-space smorzer

CZL_BehavScreenSpaceSmorzer::CZL_BehavScreenSpaceSmorzer() {
  m_PositionFilter.Reset(KIV::GVector2{}, KIV::GVector2{});
  m_RollFilter.Reset();
  m_DistFilter.Reset();
}

void CZL_BehavScreenSpaceSmorzer::Activate(SZL_CameraData& context) {
  (void)context;
  const auto* params = static_cast<const SZL_Params*>(m_pParams);
  if (params == nullptr) return;
  m_PositionFilter.SetParams(params->m_PositionFilter);
  m_RollFilter.SetParams(params->m_RollFilter);
  m_DistFilter.SetParams(params->m_DistFilter);
  // The values to be filtered depend on the view and the target, which are measured in Update, so
  // the real start of the filters is left to the next update.
  m_bReinit = true;
}

void CZL_BehavScreenSpaceSmorzer::Update(SZL_CameraData& context) {
  using namespace smoothing_math;
  const auto* params = static_cast<const SZL_Params*>(m_pParams);
  if (params == nullptr || context.m_pTarget == nullptr) return;
  const KIV::GMatrix& targetMatrix = context.m_pTarget->GetMatrix(0);
  // The fourth row of the matrix holds the translation, the target's point in the world.
  const GVector3 t{targetMatrix.m[3][0], targetMatrix.m[3][1], targetMatrix.m[3][2]};
  const bool cut = context.m_bReset || m_bReinit;
  m_bReinit = false;
  if (!FiniteVector(t) || !FiniteVector(context.m_vPosition) || !FiniteVector(context.m_vInterest) ||
      !FiniteVector(context.m_vUp)) {
    return;
  }
  float dt = context.m_fRealTimeStep;
  if (params->m_bUseGameTime) {
    dt = context.m_fTimeStep;
    // There is no velocity to mirror here, so with m_bWorkOnNegativeTime the step simply stays
    // positive while the clock rewinds.
    if (context.m_bClockBackwards && !params->m_bWorkOnNegativeTime) dt = -dt;
  }
  if (!std::isfinite(dt)) dt = 0.0f;
  // Also protects the division by dt further down.
  const bool frozen = std::fabs(dt) < 1e-7f;

  // The target's place on screen, in hundredths of the view distance.
  if (params->m_bFilterPos) {
    GVector3 view, right;
    // A view of no length, or one parallel to up, gives no screen axes, and the interest is left
    // alone.
    if (UnitOf(Minus(context.m_vInterest, context.m_vPosition), view) && UnitOf(CrossOf(context.m_vUp, view), right)) {
      // Needs no normalising, because view and right are already unit vectors at right angles.
      const GVector3 up = CrossOf(view, right);
      const GVector3 rel = Minus(t, context.m_vPosition);
      const GVector3 local{rel.Dot(right), rel.Dot(up), rel.Dot(view)};
      // A target beside or behind the eye has no place on screen, and the division below needs a
      // positive depth.
      if (local.z > 1e-4f) {
        // For example, a target 1 to the right, 0.5 up and 10 ahead is at (10, 5).
        const KIV::GVector2 screen{local.x / local.z * 100.0f, local.y / local.z * 100.0f};
        KIV::GVector2 g = screen;
        if (cut) {
          m_PositionFilter.Reset(screen, KIV::GVector2{});
        } else {
          // Read before the filter receives the new place, as the screen speed is the difference
          // between the two divided by dt.
          const KIV::GVector2 last = m_PositionFilter.m_Target;
          m_PositionFilter.Shift(screen);
          g = frozen ? m_PositionFilter.m_Position
                     : m_PositionFilter.Update(dt, screen, KIV::GVector2{(screen.x - last.x) / dt, (screen.y - last.y) / dt});
        }
        // With a factor of 0 the interest goes to the filtered place at the target's depth: g.x 10
        // at depth 10 is 1 to the right. With a factor of 1 both offsets vanish and the view
        // direction stays as it was.
        const float keep = 1.0f - params->m_fCameraMoveFactor;
        const GVector3 interest = Plus(Plus(Plus(context.m_vPosition, Times(right, g.x / 100.0f * keep * local.z)),
                                            Times(up, g.y / 100.0f * keep * local.z)),
                                       Times(view, local.z));
        if (FiniteVector(interest)) context.m_vInterest = interest;
        else m_PositionFilter.Reset(screen, KIV::GVector2{});
      }
    }
  }

  // The camera's distance from the target.
  if (params->m_bFilterDist) {
    // Only the length of this vector is filtered; its direction is kept, and the interest does not
    // move.
    const GVector3 d = Minus(context.m_vPosition, t);
    const float r = std::sqrt(d.Dot(d));
    if (cut) {
      m_DistFilter.Reset(r, 0.0f);
    } else if (r > 1e-6f) {
      const float r2 = frozen ? m_DistFilter.m_Position : m_DistFilter.Track(dt, r);
      // With r 4 and a filtered distance of 5 the offset is scaled by 1.25.
      const GVector3 p = Plus(t, Times(d, r2 / r));
      if (FiniteVector(p)) context.m_vPosition = p;
      else m_DistFilter.Reset(r, 0.0f);
    }
  }

  // The roll of the view about its horizontal side axis.
  if (params->m_bFilterRoll) {
    const GVector3 view = Minus(context.m_vInterest, context.m_vPosition);
    GVector3 n, up;
    // n is horizontal and at right angles to the view. A view straight up or down has no such
    // axis, and roll is skipped.
    if (UnitOf(GVector3{-view.z, 0.0f, view.x}, n) && UnitOf(context.m_vUp, up)) {
      const float dot = n.Dot(up);
      // The dot product is the sine of the roll. Rounding can carry it just past 1, where asin
      // returns NaN, so values near either end become a quarter turn directly.
      const float a = dot > 0.9999f ? 1.5707964f : (dot < -0.9999f ? -1.5707964f : std::asin(dot));
      float a2 = a;
      if (cut) m_RollFilter.Reset(a, 0.0f);
      else a2 = frozen ? m_RollFilter.m_Position : m_RollFilter.Track(dt, a);
      if (!std::isfinite(a2)) {
        m_RollFilter.Reset(a, 0.0f);
        a2 = a;
      }
      // Up is rebuilt from the side axis and the world's vertical, so only roll survives: a roll
      // of 0 gives (0, 1, 0). It has unit length because the two axes are perpendicular.
      context.m_vUp = Plus(Times(n, std::sin(a2)), GVector3{0.0f, std::cos(a2), 0.0f});
    }
  }
}

// ---- angular smorzer

void CZL_BehavAngularSmorzer::BindFilter() {
  const auto* params = static_cast<const SZL_Params*>(m_pParams);
  // The filter is pointed at the settings inside the record, or at nothing when there is no
  // record.
  m_Filter.SetConfig(params != nullptr ? &params->m_FilterParams : nullptr);
}

void CZL_BehavAngularSmorzer::SetOwner(CZL_CameraSet* root, CZL_Camera* camera) {
  // The base class runs first, and the filter is then bound to whatever record is in place.
  CZL_Behaviour::SetOwner(root, camera);
  BindFilter();
}

void CZL_BehavAngularSmorzer::Activate(SZL_CameraData& context) {
  (void)context;
  BindFilter();
  m_Filter.Reset();
}

void CZL_BehavAngularSmorzer::Update(SZL_CameraData& context) {
  using namespace smoothing_math;
  if (m_pParams == nullptr) return;
  // Bound again on every update, so a record exchanged since the last one takes effect now.
  BindFilter();
  if (context.m_bReset) m_Filter.Reset();
  // The vector from eye to interest is filtered, not the interest itself. Added to the current eye
  // below, it lets the eye's own movement pass undamped.
  const GVector3 d = Minus(context.m_vInterest, context.m_vPosition);
  const GVector3 v = context.m_pTarget != nullptr ? context.m_pTarget->GetVelocity() : GVector3{};
  const GVector3 filtered = m_Filter.Update(d, v, context.m_fTimeStep);
  // A degenerate input (camera on its interest) or a failed step keeps the camera's own interest.
  if (!std::isfinite(filtered.x) || !std::isfinite(filtered.y) || !std::isfinite(filtered.z)) return;
  context.m_vInterest = Plus(context.m_vPosition, filtered);
}

// ---- interest smorzer

float CZL_BehavInterestSmorzer::BlendFactor(float lag, float dt) {
  // A factor of 1 or more means no smoothing, whatever the step, even a step of zero.
  if (lag >= 1.0f) return 1.0f;
  const float factor = 20.0f * dt * lag;
  // Catches a zero or negative product and a NaN, all of which hold the old value. An ordinary
  // case: dt 0.02 and lag 0.5 give 0.2, a fifth of the way in this update.
  if (!(factor > 0.0f)) return 0.0f;
  return std::min(factor, 1.0f);
}

void CZL_BehavInterestSmorzer::Update(SZL_CameraData& context) {
  using namespace smoothing_math;
  const auto* params = static_cast<const SZL_Params*>(m_pParams);
  if (params == nullptr) return;
  const GVector3& target = context.m_vTargetPosition;
  const GVector3 r = Minus(context.m_vInterest, target);
  if (m_bReinit || context.m_bReset) {
    // m_vOffset is the smoothed interest relative to the target. Starting it at the current offset
    // leaves nothing to catch up.
    m_vOffset = r;
    m_bReinit = false;
  }
  GVector3 up;
  if (!UnitOf(context.m_vUp, up)) return;

  // Yaw: towards the current offset with the smoothed offset's height along up.
  const float a = BlendFactor(params->m_fYFactor, context.m_fTimeStep);
  // Replaces the height of r along up by that of the smoothed offset, so this step only turns.
  // With up (0, 1, 0), r (3, 2, 0) and offset (0, 1, 3), p is (3, 1, 0).
  const GVector3 p = Plus(r, Times(up, Minus(m_vOffset, r).Dot(up)));
  const GVector3 s1 = InterpolateAroundAxis(m_vOffset, p, a, up);
  // Written before the pitch step, because the view direction below is measured to the interest
  // after the yaw.
  context.m_vInterest = Plus(target, s1);

  // Pitch about the camera's horizontal axis; looking along up there is none, and the step waits.
  GVector3 view;
  GVector3 side;
  if (!UnitOf(Minus(context.m_vInterest, context.m_vPosition), view) || !UnitOf(CrossOf(up, view), side)) {
    // Keeps the yaw already made, so the next update continues from it.
    m_vOffset = s1;
    return;
  }
  const float b = BlendFactor(params->m_fXFactor, context.m_fTimeStep);
  // The same idea for pitch: the component along side is taken from s1, leaving only the turn
  // about that axis.
  const GVector3 q = Plus(r, Times(side, Minus(s1, r).Dot(side)));
  const GVector3 s2 = InterpolateAroundAxis(s1, q, b, side);
  context.m_vInterest = Plus(target, s2);
  m_vOffset = s2;
}

// ---- linear smorzer

void CZL_BehavLinearSmorzer::Update(SZL_CameraData& context) {
  using namespace smoothing_math;
  const auto* params = static_cast<const SZL_Params*>(m_pParams);
  if (params == nullptr) return;
  KIV::GMatrix frame;
  GetCameraTargetMatrix(context, frame);
  const GVector3 targetPoint{frame.m[3][0], frame.m[3][1], frame.m[3][2]};
  // The starting offsets are taken only here and serve as the reference for the height bands until
  // the next restart.
  if (m_bReinit) {
    m_vLastPosition = context.m_vPosition;
    m_vLastInterest = context.m_vInterest;
    m_vStartPositionOffset = Minus(context.m_vPosition, targetPoint);
    m_vStartInterestOffset = Minus(context.m_vInterest, targetPoint);
    m_bReinit = false;
  }
  const float dt = context.m_fTimeStep;
  // Only heights are treated; x and z of both points pass through as the camera computed them. The
  // last argument grows with the game step.
  float yP = Physics::HandlebarBikeInputHandler::SoftDeadZone(m_vLastPosition.y, context.m_vPosition.y,
                                                              params->m_fVerticalFactor * dt);
  float yI = Physics::HandlebarBikeInputHandler::SoftDeadZone(m_vLastInterest.y, context.m_vInterest.y,
                                                              params->m_fInterestFactor * dt);
  auto clampToBand = [&](float y, float start, float stored, float lower, float upper) {
    // The band is centred on the target's height plus a start height, taken from the record unless
    // it holds kUnsetHeight, otherwise measured at the restart. With the target at 10, a start of
    // 2 and limits of -1 and 1, a height of 14 becomes 13 and 10.5 becomes 11.
    const float base = targetPoint.y + (start != kUnsetHeight ? start : stored);
    if (y - base > upper) return base + upper;
    if (y - base < lower) return base + lower;
    return y;
  };
  yP = clampToBand(yP, params->m_fStartPositionHeight, m_vStartPositionOffset.y, params->m_fVerticalLowerLimit,
                   params->m_fVerticalUpperLimit);
  yI = clampToBand(yI, params->m_fStartInterestHeight, m_vStartInterestOffset.y, params->m_fInterestLowerLimit,
                   params->m_fInterestUpperLimit);
  context.m_vPosition.y = yP;
  context.m_vInterest.y = yI;
  // Stored after the clamp, so the next update continues from the heights actually shown.
  m_vLastPosition = context.m_vPosition;
  m_vLastInterest = context.m_vInterest;
}

// ---- anticipation

void CZL_BehavAnticipation::Activate(SZL_CameraData& context) {
  (void)context;
  const auto* params = static_cast<const SZL_Params*>(m_pParams);
  // The record's starting value applies anew at each activation.
  m_fMultiplier = params != nullptr ? params->m_fMultInit : 0.0f;
}

void CZL_BehavAnticipation::Update(SZL_CameraData& context) {
  using namespace smoothing_math;
  const auto* params = static_cast<const SZL_Params*>(m_pParams);
  if (params == nullptr) return;
  // Falls by 0.1 per update, whatever the time step, and stops at zero; the record's maximum caps
  // it last. Starting at 0.5 with a maximum of 1, the first update uses 0.4.
  m_fMultiplier = std::min(std::max(m_fMultiplier - 0.1f, 0.0f), params->m_fMultMax);
  // Moves the interest ahead of the target along its forward direction; once the multiplier
  // reaches zero the interest is unchanged.
  context.m_vInterest = Plus(context.m_vInterest, Times(context.m_vTargetForward, m_fMultiplier));
}

}  // namespace cameralib

// The library's behaviour factory knows the smoothing behaviours.
const bool g_bSmoothingBehavioursRegistered = [] {
  using namespace cameralib;
  // Turns the enumerator into the type id under which the factory files the creator.
  auto add = [](ECameraType type, FactoryTable<CZL_Behaviour>::Creator creator) {
    CZL_BehaviourFactory::RegisterLibraryType(GetCameraTypeId(type), creator);
  };
  // Each creator is typed to return the base class, so the factory can hold them all in one table.
  add(ECameraType::BehavAnticipation, &CreateWithAllocator<CZL_Behaviour, CZL_BehavAnticipation>);
  add(ECameraType::BehavSmorzer, &CreateWithAllocator<CZL_Behaviour, CZL_BehavSmorzer>);
  add(ECameraType::BehavAngularSmorzer, &CreateWithAllocator<CZL_Behaviour, CZL_BehavAngularSmorzer>);
  add(ECameraType::BehavInterestSmorzer, &CreateWithAllocator<CZL_Behaviour, CZL_BehavInterestSmorzer>);
  add(ECameraType::BehavLinearSmorzer, &CreateWithAllocator<CZL_Behaviour, CZL_BehavLinearSmorzer>);
  add(ECameraType::BehavScreenSpaceSmorzer, &CreateWithAllocator<CZL_Behaviour, CZL_BehavScreenSpaceSmorzer>);
  // The value only gives the constant something to be initialised with; the registrations above
  // run as part of that initialisation.
  return true;
}();
