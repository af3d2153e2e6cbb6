#include "cameralib/SmoothingBehaviours.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/cameras/Factories.h"

#include <algorithm>
#include <cmath>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "genericlib/math/CameraMath.h"
#include "physics/input/HandlebarBikeInputHandler.h"

namespace cameralib {

namespace smoothing_math {

using KIV::GVector3;

GVector3 Plus(const GVector3& a, const GVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
GVector3 Minus(const GVector3& a, const GVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
GVector3 Times(const GVector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
GVector3 CrossOf(const GVector3& a, const GVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// a / |a|, or false for a vector too short to give a direction.
bool UnitOf(const GVector3& a, GVector3& out) {
  const float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  if (!(length > 1e-6f) || !std::isfinite(length)) return false;
  out = Times(a, 1.0f / length);
  return true;
}

}  // namespace smoothing_math

// ---- general smorzer

void CZL_BehavSmorzer::ResetFilters() {
  const auto* params = static_cast<const SZL_Params*>(m_pParams);
  if (params == nullptr) return;
  filters::SecondOrderFilterConfig config;
  config.m_fNaturalFrequency = params->m_fNaturalFrequency;
  config.m_fCorrectionFactor = params->m_fCorrectionFactor;
  config.m_fViscousFrictionFactor = params->m_fViscousFrictionFactor;
  for (SecondOrderVectorFilter& filter : m_Filters) filter.SetParams(config);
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
  m_bReinit = true;
}

// ---- angular smorzer

void CZL_BehavAngularSmorzer::BindFilter() {
  const auto* params = static_cast<const SZL_Params*>(m_pParams);
  m_Filter.SetConfig(params != nullptr ? &params->m_FilterParams : nullptr);
}

void CZL_BehavAngularSmorzer::SetOwner(CZL_CameraSet* root, CZL_Camera* camera) {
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
  BindFilter();
  if (context.m_bReset) m_Filter.Reset();
  const GVector3 d = Minus(context.m_vInterest, context.m_vPosition);
  const GVector3 v = context.m_pTarget != nullptr ? context.m_pTarget->GetVelocity() : GVector3{};
  const GVector3 filtered = m_Filter.Update(d, v, context.m_fTimeStep);
  // A degenerate input (camera on its interest) or a failed step keeps the camera's own interest.
  if (!std::isfinite(filtered.x) || !std::isfinite(filtered.y) || !std::isfinite(filtered.z)) return;
  context.m_vInterest = Plus(context.m_vPosition, filtered);
}

// ---- interest smorzer

float CZL_BehavInterestSmorzer::BlendFactor(float lag, float dt) {
  if (lag >= 1.0f) return 1.0f;
  const float factor = 20.0f * dt * lag;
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
    m_vOffset = r;
    m_bReinit = false;
  }
  GVector3 up;
  if (!UnitOf(context.m_vUp, up)) return;

  // Yaw: towards the current offset with the smoothed offset's height along up.
  const float a = BlendFactor(params->m_fYFactor, context.m_fTimeStep);
  const GVector3 p = Plus(r, Times(up, Minus(m_vOffset, r).Dot(up)));
  const GVector3 s1 = InterpolateAroundAxis(m_vOffset, p, a, up);
  context.m_vInterest = Plus(target, s1);

  // Pitch about the camera's horizontal axis; looking along up there is none, and the step waits.
  GVector3 view;
  GVector3 side;
  if (!UnitOf(Minus(context.m_vInterest, context.m_vPosition), view) || !UnitOf(CrossOf(up, view), side)) {
    m_vOffset = s1;
    return;
  }
  const float b = BlendFactor(params->m_fXFactor, context.m_fTimeStep);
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
  if (m_bReinit) {
    m_vLastPosition = context.m_vPosition;
    m_vLastInterest = context.m_vInterest;
    m_vStartPositionOffset = Minus(context.m_vPosition, targetPoint);
    m_vStartInterestOffset = Minus(context.m_vInterest, targetPoint);
    m_bReinit = false;
  }
  const float dt = context.m_fTimeStep;
  float yP = Physics::HandlebarBikeInputHandler::SoftDeadZone(m_vLastPosition.y, context.m_vPosition.y,
                                                              params->m_fVerticalFactor * dt);
  float yI = Physics::HandlebarBikeInputHandler::SoftDeadZone(m_vLastInterest.y, context.m_vInterest.y,
                                                              params->m_fInterestFactor * dt);
  auto clampToBand = [&](float y, float start, float stored, float lower, float upper) {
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
  m_vLastPosition = context.m_vPosition;
  m_vLastInterest = context.m_vInterest;
}

// ---- anticipation

void CZL_BehavAnticipation::Activate(SZL_CameraData& context) {
  (void)context;
  const auto* params = static_cast<const SZL_Params*>(m_pParams);
  m_fMultiplier = params != nullptr ? params->m_fMultInit : 0.0f;
}

void CZL_BehavAnticipation::Update(SZL_CameraData& context) {
  using namespace smoothing_math;
  const auto* params = static_cast<const SZL_Params*>(m_pParams);
  if (params == nullptr) return;
  m_fMultiplier = std::min(std::max(m_fMultiplier - 0.1f, 0.0f), params->m_fMultMax);
  context.m_vInterest = Plus(context.m_vInterest, Times(context.m_vTargetForward, m_fMultiplier));
}

}  // namespace cameralib

// The library's behaviour factory knows the smoothing behaviours.
const bool g_bSmoothingBehavioursRegistered = [] {
  using namespace cameralib;
  auto add = [](ECameraType type, FactoryTable<CZL_Behaviour>::Creator creator) {
    CZL_BehaviourFactory::RegisterLibraryType(GetCameraTypeId(type), creator);
  };
  add(ECameraType::BehavAnticipation, &CreateWithAllocator<CZL_Behaviour, CZL_BehavAnticipation>);
  add(ECameraType::BehavSmorzer, &CreateWithAllocator<CZL_Behaviour, CZL_BehavSmorzer>);
  add(ECameraType::BehavAngularSmorzer, &CreateWithAllocator<CZL_Behaviour, CZL_BehavAngularSmorzer>);
  add(ECameraType::BehavInterestSmorzer, &CreateWithAllocator<CZL_Behaviour, CZL_BehavInterestSmorzer>);
  add(ECameraType::BehavLinearSmorzer, &CreateWithAllocator<CZL_Behaviour, CZL_BehavLinearSmorzer>);
  add(ECameraType::BehavScreenSpaceSmorzer, &CreateWithAllocator<CZL_Behaviour, CZL_BehavScreenSpaceSmorzer>);
  return true;
}();
