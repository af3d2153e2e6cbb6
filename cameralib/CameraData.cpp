/*
 * Keeps the view state that cameras and behaviours share during a frame. BeginFrame saves last
 * frame's values and clears what must not carry over; the cameras then move the view through
 * SetPosition and the roll functions, which work on position, interest and up together.
 * SZL_CameraFrame collects the world's view data that goes into a frame.
 */
#include "cameralib/CameraData.h"

#include <cmath>
#include <cstddef>

#include "cameralib/BaseTarget.h"
#include "cameralib/TargetProvider.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/render/World.h"

namespace cameralib {

SZL_CameraData::SZL_CameraData() {
  // The world matrix of the starting view: the look-at frame of position, interest and up.
  KIV::GVector3 forward;
  m_vInterest.Subtract(m_vPosition, forward);
  forward.Normalize();
  KIV::GVector3 right;
  // Right comes from up and forward, which need not be perpendicular, so it is normalized; the
  // second cross product joins two perpendicular units and needs no scaling. The starting position
  // (-1, 0, -1) and interest at the origin give forward (0.707, 0, 0.707), right (0.707, 0,
  // -0.707) and up (0, 1, 0).
  m_vUp.Cross(right, forward);
  right.Normalize();
  KIV::GVector3 up;
  forward.Cross(up, right);
  const KIV::GVector3* rows[4] = {&right, &up, &forward, &m_vPosition};
  for (int r = 0; r < 4; ++r) {
    m_Transformation.m[r][0] = rows[r]->x;
    m_Transformation.m[r][1] = rows[r]->y;
    m_Transformation.m[r][2] = rows[r]->z;
    m_Transformation.m[r][3] = r == 3 ? 1.0f : 0.0f;
  }
}

void SZL_CameraData::SetPosition(const KIV::GVector3& p) {
  const KIV::GVector3 d{p.x - m_vPosition.x, p.y - m_vPosition.y, p.z - m_vPosition.z};
  // Displacements add up over the frame: moving x from 0 to 1 and then to 3 records 1 + 2 = 3. The
  // interest moves too, so the view direction does not turn. As it changes before p is copied, p
  // must not refer to m_vInterest.
  m_vFrameDisplacement += d;
  m_vInterest += d;
  m_vPosition = p;
}

void SZL_CameraData::SetUpFromAxisRoll(const KIV::GVector3& axis, float angle) {
  KIV::GVector3 view;
  m_vInterest.Subtract(m_vPosition, view);
  KIV::GVector3 n;
  axis.Cross(n, view);
  const float length = n.Length();
  // Looking along the axis leaves no side direction: a unit of zero would put NaN into the view.
  if (!(length > 1e-12f) || !std::isfinite(length)) return;
  n *= 1.0f / length;
  // The axis is used unscaled and should have unit length. For axis Y and a view along +Z, n is
  // +X, so an angle of 0 gives up = Y and 90 degrees gives up = X.
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  m_vUp = {axis.x * c + n.x * s, axis.y * c + n.y * s, axis.z * c + n.z * s};
}

void SZL_CameraData::SetRoll(float angle) { SetUpFromAxisRoll({0.0f, 1.0f, 0.0f}, angle); }

bool SZL_CameraData::OfferQuickWatch(const CZL_Behaviour* behaviour, float& value) {
  // The decision lags one frame. If A offers 0.2 and B offers -0.7, B becomes the candidate, and
  // in the next frame B keeps its value while A gets 0. Equal magnitudes stay with the first to
  // offer, and an offer of 0 cannot become the candidate.
  if (std::fabs(value) > std::fabs(m_fQuickWatchValue)) {
    m_pQuickWatchCandidate = behaviour;
    m_fQuickWatchValue = value;
  }
  if (behaviour != nullptr && behaviour == m_pQuickWatchWinner) return true;
  value = 0.0f;
  return false;
}

void SZL_CameraData::EndQuickWatchFrame() {
  m_pQuickWatchWinner = m_pQuickWatchCandidate;
  m_pQuickWatchCandidate = nullptr;
  m_fQuickWatchValue = 0.0f;
}

void SZL_CameraData::BeginFrame() {
  // Last frame's planes have to be saved before the defaults overwrite them.
  m_fPreviousNear = m_fNear;
  m_fPreviousFar = m_fFar;
  m_fNear = 1.0f;
  m_fFar = 1000.0f;
  m_fPreviousAfxFovOverride = m_fAfxFovOverride;
  m_fAfxFovOverride = -1.0f;
  m_bAttached = false;
  m_pParentObject = nullptr;
  EndQuickWatchFrame();
  // A MarkCut for this frame has to come after this line, which would otherwise replace the zero
  // velocity it sets.
  m_vPreviousFrameDisplacement = m_vFrameDisplacement;
  m_vFrameDisplacement.SetZero();
  m_vTargetShakeOffset.SetZero();
  m_vCameraShakeOffset.SetZero();
  m_pTargetProvider = nullptr;
  m_uCutCounter = 0;
  m_fZoomFactor = 1.0f;
  m_pCameraAfterEffects = nullptr;
  m_bLookBack = false;
  m_uInputUsage = 0;
  m_bTargetIgnored = false;
  m_bInterestFixed = false;
}

float SZL_CameraData::GetRoll() const {
  const KIV::GVector3 view{m_vInterest.x - m_vPosition.x, m_vInterest.y - m_vPosition.y,
                           m_vInterest.z - m_vPosition.z};
  // unit(Y x view), horizontal by construction.
  const float nx = view.z;
  const float nz = -view.x;
  const float nLength = std::sqrt(nx * nx + nz * nz);
  const float uLength = m_vUp.Length();
  if (!(nLength > 1e-12f) || !(uLength > 1e-12f)) return 0.0f;
  // Dividing by both lengths lets up have any usable length. The result is the sine of the roll,
  // so angles past 90 degrees fold back: a roll of 120 degrees gives 0.866 and reads as 60.
  const float r = (m_vUp.x * nx + m_vUp.z * nz) / (nLength * uLength);
  // The clamp also keeps asin away from values that rounding has pushed past 1; rolls above about
  // 89.2 degrees read as 90.
  if (r < -0.9999f) return -1.5707964f;
  if (r > 0.9999f) return 1.5707964f;
  return std::asin(r);
}

KIV::Metadata::Class* SZL_CameraData::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using D = SZL_CameraData;
  static KIV::Metadata::ActionImpl<D> s_collisions("CheatDisableCollisions", &D::CheatDisableCollisions);
  static KIV::Metadata::ActionImpl<D> s_faster("CheatInputFaster", &D::CheatInputFaster);
  static KIV::Metadata::ActionImpl<D> s_slower("CheatInputSlower", &D::CheatInputSlower);
  static const KIV::Metadata::Action* const s_list[] = {&s_collisions, &s_faster, &s_slower};
  static KIV::Metadata::ActionContainer<D> s_actions(s_list, 3);
  static KIV::Metadata::Class s_class(sizeof(D), nullptr, 0, "CameraData", nullptr, 0, nullptr, nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[3];
  // Only the first call fills the static property array; later calls return the same class. The
  // array holds exactly the three properties added here.
  if (build.First()) {
    ClassProperties p(s_properties, 3, "CameraData");
    p.Add<GMatrix>("Transformation", offsetof(D, m_Transformation), sizeof(GMatrix));
    p.Add<GMatrix>("HelmetMatrix", offsetof(D, m_HelmetMatrix), sizeof(GMatrix));
    p.Add<GInt>("CurrentCameraMode", offsetof(D, m_iCurrentCameraMode), sizeof(GInt));
    s_class.SetProperties(s_properties, p.Count());
  }
  return &s_class;
}

void GetCameraTargetMatrix(const SZL_CameraData& context, KIV::GMatrix& out) {
  if (context.m_pTargetProvider != nullptr) {
    out = context.m_pTargetProvider->GetMatrix();
  } else if (context.m_pTarget != nullptr) {
    out = context.m_pTarget->GetMatrix(0);
  } else {
    out = KIV::GMatrix::IDENTITY;
  }
}

SZL_CameraFrame::SZL_CameraFrame(KIV::CWorld* world, int view, float timeStep)
    : m_fRealTimeStep(timeStep), m_fGameTimeStep(timeStep) {
  SetFromWorld(world, view);
}

SZL_CameraFrame::SZL_CameraFrame(KIV::CWorld* world, int view, float realTimeStep, float gameTimeStep, bool frameFlag)
    : m_fRealTimeStep(realTimeStep), m_fGameTimeStep(gameTimeStep), m_bFrameFlag(frameFlag) {
  SetFromWorld(world, view);
}

void SZL_CameraFrame::SetFromWorld(KIV::CWorld* world, int view) {
  m_pWorld = world;
  // A null world and a view without data take the same path. Each field below is written either
  // way, so a reused frame keeps nothing of an earlier view, while time steps, flag and owner are
  // left alone.
  const KIV::CWorld::ViewData* data = world != nullptr ? world->GetViewData(view) : nullptr;
  m_pEngineCamera = data != nullptr ? data->camera : nullptr;
  m_fNear = data != nullptr ? data->nearPlane : 0.0f;
  m_fFar = data != nullptr ? data->farPlane : 0.0f;
  m_fRenderValue = data != nullptr ? data->renderValue : 0.0f;
  m_fAspectRatio = data != nullptr ? data->aspectRatio : 1.7777778f;
  m_pInputManager = data != nullptr ? data->inputManager : nullptr;
}

}  // namespace cameralib

// The camera data's class exists before the first manager publishes its data.
KIV::Metadata::Class* g_pCameraDataMetadata = cameralib::SZL_CameraData::GetMetadata();
