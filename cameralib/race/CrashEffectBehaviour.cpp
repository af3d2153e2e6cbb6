/*
 * Watches the followed bike, pushes a crash camera when one of three thresholds is reached, and
 * blends the view back once the spin drops. Activate subscribes to collisions and looks the camera
 * up; OnCollision only stores the strongest impulse, which Update tests later. Update handles a
 * running glide first, then measures the bike, then does either the trigger test or the calm-down
 * test, chosen by m_bSwitched. m_fProgress holds the glide: it starts at 1, falls towards 0 and is
 * negative when idle.
 */
#include "cameralib/race/CrashEffectBehaviour.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/EasingCurves.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/targets/HvrCameraTarget.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/math/CameraMath.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/CachedCast.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/vehicle/CReference.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace cameralib {

namespace {

KIV::GVector3 CrashSub(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
KIV::GVector3 CrashAdd(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
float CrashDot(const KIV::GVector3& a, const KIV::GVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float CrashLength(const KIV::GVector3& a) { return std::sqrt(CrashDot(a, a)); }
bool CrashFinite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool LeafIsType(const CZL_Camera* leaf, ECameraType type) {
  return leaf != nullptr && leaf->GetParams() != nullptr && leaf->GetParams()->GetClassID() == GetCameraTypeId(type);
}

const char* TriggerName(CrashEffectBehaviour::Trigger trigger) {
  switch (trigger) {
    case CrashEffectBehaviour::Trigger::Deceleration: return "Deceleration";
    case CrashEffectBehaviour::Trigger::AngularVelocity: return "AngularVelocity";
    case CrashEffectBehaviour::Trigger::Collision: return "Collision";
    default: return "None";
  }
}

}  // namespace

const CObjectId& CrashEffectBehaviour::TypeId() {
  static const CObjectId s_id("CrashEffectBehaviour");
  return s_id;
}

const CObjectId& CrashEffectBehaviour::SZL_Params::GetClassID() const { return TypeId(); }

CrashEffectBehaviour::CrashEffectBehaviour() : m_Subscription(this) {}

CrashEffectBehaviour::~CrashEffectBehaviour() { m_Subscription.UnsubscribeAll(); }

float CrashEffectBehaviour::BlendFactor(float progress, float startSpeed) {
  // A cubic in g, the share of the glide already done, that gives 0 at g = 0 and 1 at g = 1
  // whatever h is; h is its slope at g = 0. With startSpeed 0 it is 3g^2 - 2g^3, so progress 0.75
  // (g = 0.25) gives 0.156. With startSpeed 1 it is 1 - (1 - g)^3, which gives 0.578 there.
  const float h = 3.0f * std::clamp(startSpeed, 0.0f, 1.0f);
  const float g = std::clamp(1.0f - progress, 0.0f, 1.0f);
  return ((3.0f - 2.0f * h) * g + (h - 2.0f) * g * g + h) * g;
}

void CrashEffectBehaviour::Activate(SZL_CameraData& context) {
  m_fCollisionStrength = 0.0f;
  m_bSwitched = false;
  m_fProgress = -1.0f;
  m_Subscription.UnsubscribeAll();
  if (auto* target = KIV::CachedDynamicCast<CZL_HvrCameraTarget>(context.m_pTarget)) {
    if (CZL_PhysicsComponent* physics = target->GetPhysics()) physics->SubscribeCollisionsObserver(m_Subscription);
  }
  const SZL_Params* record = Record();
  // m_bResolved is set even when FindByPath finds nothing, so the search is not repeated on later
  // activations. It stays open while there is no path or no manager.
  if (!m_bResolved && record != nullptr && !record->m_CrashCamera.IsEmpty() && context.m_pManager != nullptr) {
    m_pCrashCamera = context.m_pManager->FindByPath(record->m_CrashCamera.c_str());
    m_bResolved = true;
    ++m_iResolves;
  }
  if (record != nullptr) {
    CameraLibLog().Info("CrashEffect: watches the followed bike; cuts to the crash camera%s from a deceleration of %.0f, a "
                        "spin of %.0f degrees/s or a hit of %.0f",
                        m_pCrashCamera != nullptr ? "" : " (none found)", record->m_ActivationDeceleration,
                        record->m_ActivationAngularVelocity, record->m_ActivationCollisionStrenght);
  }
}

void CrashEffectBehaviour::Deactivate(SZL_CameraData& context) {
  RestoreCamera(context);
  m_Subscription.UnsubscribeAll();
}

void CrashEffectBehaviour::OnCollision(const Physics::CollisionInfo& collision) {
  // Keeps the largest impulse, not the sum: hits of 400 and 700 leave 700, below the default
  // threshold of 1000. The finite test stops an infinite impulse from reaching any threshold.
  if (!m_bSwitched && std::isfinite(collision.impulse)) m_fCollisionStrength = std::max(m_fCollisionStrength, collision.impulse);
}

void CrashEffectBehaviour::RestoreCamera(SZL_CameraData& context) {
  (void)context;
  if (m_bSwitched && m_pCrashCamera != nullptr) {
    if (CZL_CameraSet* owner = m_pCrashCamera->GetParent()) {
      // The two answers give three cases. Both true: the crash camera is on screen and stays
      // there. Only pending: it was about to appear. Not pending: another camera is coming or
      // already shown, even if the crash camera is still on screen in this update.
      const bool shown = owner->GetCurrentChild() == m_pCrashCamera;
      const bool pending = owner->GetChild(owner->GetPendingIndex()) == m_pCrashCamera;
      if (shown && pending) {
        owner->PopCamera(m_pCrashCamera);
      } else if (pending) {
        // Pushed on this frame and not shown yet: the push is taken back.
        owner->PopCamera(nullptr);
      } else {
        // Another camera was pushed over it (a fallen rider's): when that one is popped, the view
        // goes back to the camera the crash camera had left, not to the crash camera, which nothing
        // would pop again.
        owner->DropFromHistory(m_pCrashCamera);
      }
    }
  }
  m_bSwitched = false;
}

void CrashEffectBehaviour::SwitchToCrashCamera(SZL_CameraData& context) {
  RestoreCamera(context);
  if (m_bSwitched) return;
  if (m_pCrashCamera != nullptr) {
    if (CZL_CameraSet* owner = m_pCrashCamera->GetParent()) owner->PushCamera(m_pCrashCamera);
  }
  // Set also when no crash camera was found: the cycle still runs, and Update waits for the spin
  // to drop before it can trigger again.
  m_bSwitched = true;
  m_fCollisionStrength = 0.0f;
}

void CrashEffectBehaviour::Update(SZL_CameraData& context) {
  const SZL_Params* record = Record();
  if (record == nullptr) return;
  const KIV::GVector3 t = context.m_pTarget != nullptr ? [&] {
    // Row 3 of the matrix is the part's position. Offsets are taken from it, so the glide travels
    // along with the bike instead of blending from a place the bike has left.
    const KIV::GMatrix& part = context.m_pTarget->GetMatrix(record->m_iTargetPartIndex);
    return KIV::GVector3{part.m[3][0], part.m[3][1], part.m[3][2]};
  }() : KIV::GVector3{};

  // The glide back from the crash camera.
  if (m_fProgress >= 0.0f) {
    // Progress 1 gives l = 0, the view stored when the glide began; progress 0 gives l = 1, the
    // view already in the context.
    const float l = BlendFactor(m_fProgress, record->m_TransitionStartSpeed);
    const KIV::GVector3 eye = CrashSub(context.m_vPosition, t);
    const KIV::GVector3 interest = CrashSub(context.m_vInterest, t);
    const KIV::GVector3 position = InterpolateAroundAxis(m_vEyeOffset, eye, l, {0.0f, 1.0f, 0.0f});
    const KIV::GVector3 look{m_vInterestOffset.x + (interest.x - m_vInterestOffset.x) * l,
                             m_vInterestOffset.y + (interest.y - m_vInterestOffset.y) * l,
                             m_vInterestOffset.z + (interest.z - m_vInterestOffset.z) * l};
    const KIV::GVector3 up = SlerpVector3(l, m_vUp, context.m_vUp);
    // All three are written or none, so a bad value leaves the context's own view whole rather
    // than a mix of two.
    if (CrashFinite(position) && CrashFinite(look) && CrashFinite(up)) {
      context.SetPositionRaw(CrashAdd(t, position));
      context.m_vInterest = CrashAdd(t, look);
      context.m_vUp = up;
    }
    const float fov = m_fFov + (context.m_fFov - m_fFov) * l;
    if (fov > 0.0f && std::isfinite(fov)) context.m_fFov = fov;
    // The angle still to close sets the pace; nothing left to close ends the glide.
    const float le = CrashLength(m_vEyeOffset), lc = CrashLength(eye);
    float d = 0.0f;
    // The clamp matters because rounding can push the cosine just past 1, where acos returns NaN.
    // An offset of almost no length has no direction; d then stays 0 and the glide ends.
    if (le > 1e-6f && lc > 1e-6f) d = std::acos(std::clamp(CrashDot(m_vEyeOffset, eye) / (le * lc), -1.0f, 1.0f));
    if (d >= 0.00001f && std::isfinite(d)) {
      if (m_fProgress <= 0.0f) {
        m_fProgress = -1.0f;
      } else {
        // Dividing by d makes a small angle close faster. With equal distances, d = 0.5 and the
        // default factor 0.5, progress falls by 1 per second of real time; with d = 0.25 it falls
        // by 2. Once it is below 0, the next update skips the glide.
        const float step = (std::fabs(le - lc) * record->m_TransitionSpeedConstFactor + record->m_TransitionSpeedFactor / d) *
                           context.m_fRealTimeStep;
        m_fProgress = std::isfinite(step) ? m_fProgress - step : -1.0f;
      }
    } else {
      m_fProgress = -1.0f;
    }
  }

  // How the bike moves.
  float deceleration = 0.0f, spin = 0.0f;
  if (auto* target = KIV::CachedDynamicCast<CZL_HvrCameraTarget>(context.m_pTarget)) {
    if (const CZL_PhysicsComponent* physics = target->GetPhysics()) {
      const auto& body = physics->m_reference;
      // The product of speed and braking, not the braking alone: a bike moving at 20 and slowing
      // by 7 gives 140, above the default threshold of 130, while at 10 the same braking gives 70.
      // Speeding up gives a negative value, raised to 0.
      deceleration = std::max(0.0f, -CrashDot(body.m_linearVelocity, body.m_linearAcceleration));
      spin = CrashLength(body.m_angularVelocity) * 57.295776f;
      if (!std::isfinite(deceleration)) deceleration = 0.0f;
      if (!std::isfinite(spin)) spin = 0.0f;
    }
  }

  if (!m_bSwitched) {
    CZL_Camera* leaf = context.m_pManager != nullptr ? context.m_pManager->GetLeafCamera() : nullptr;
    const bool onBike = LeafIsType(leaf, ECameraType::PhysicCockpitCamera) || LeafIsType(leaf, ECameraType::InternalCamera) ||
                        LeafIsType(leaf, ECameraType::SplineCameraSet);
    const CAbsRace* race = GetCurrentRace();
    // The race blocks the effect while paused and while it plays back its recording: a replay's
    // bodies are rebuilt from recorded frames (their rates jump past the thresholds), and the viewer
    // has chosen the replay camera himself.
    if (onBike || race == nullptr || race->IsPaused() || race->Replay) return;
    Trigger trigger = Trigger::None;
    if (deceleration >= record->m_ActivationDeceleration) {
      trigger = Trigger::Deceleration;
    } else if (spin >= record->m_ActivationAngularVelocity) {
      trigger = Trigger::AngularVelocity;
    } else if (m_fCollisionStrength >= record->m_ActivationCollisionStrenght) {
      trigger = Trigger::Collision;
    }
    if (trigger == Trigger::None) return;
    m_eLastTrigger = trigger;
    SwitchToCrashCamera(context);
    CameraLibLog().Info("CrashEffect: %s pushes the crash camera%s (deceleration %.1f, spin %.1f degrees/s)",
                        TriggerName(trigger), m_pCrashCamera != nullptr ? "" : " (none named)", deceleration, spin);
    return;
  }
  // The way out uses a lower spin than the way in, 80 against 180 by default, so a bike turning at
  // about 180 does not flip between cameras. Deceleration and hits have no say here.
  if (spin < record->m_DeactivationAngularVelocity) {
    RestoreCamera(context);
    m_vEyeOffset = CrashSub(context.m_vPosition, t);
    m_vInterestOffset = CrashSub(context.m_vInterest, t);
    m_vUp = context.m_vUp;
    m_fFov = context.m_fFov;
    m_fProgress = 1.0f;
    m_bSwitched = false;
    m_fCollisionStrength = 0.0f;
    CameraLibLog().Info("CrashEffect: the bike calms down; the view glides back");
  }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ZL_MEMBER(P, m) offsetof(P, m), sizeof(P::m)

KIV::Metadata::Class* CrashEffectBehaviour::SZL_Params::GetMetadata() {
  using P = CrashEffectBehaviour::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"CrashEffectBehaviour", CZL_Behaviour::SZL_Params::GetMetadata(), TypeId().ToUInt64(), nullptr,
                 &s_instancer};
  // The 9 is the number of Add calls below and has to change with them. The names repeat the
  // members' spelling, "Strenght" included; altering one alters the name the property is described
  // under.
  return DescribeClass<P, 9>(info, [](ClassProperties& p) {
    p.Add<GReal>("m_ActivationDeceleration", ZL_MEMBER(P, m_ActivationDeceleration));
    p.Add<GReal>("m_ActivationCollisionStrenght", ZL_MEMBER(P, m_ActivationCollisionStrenght));
    p.Add<GReal>("m_ActivationAngularVelocity", ZL_MEMBER(P, m_ActivationAngularVelocity));
    p.Add<GReal>("m_DeactivationAngularVelocity", ZL_MEMBER(P, m_DeactivationAngularVelocity));
    p.Add<GReal>("m_TransitionSpeedFactor", ZL_MEMBER(P, m_TransitionSpeedFactor));
    p.Add<GReal>("m_TransitionSpeedConstFactor", ZL_MEMBER(P, m_TransitionSpeedConstFactor));
    p.Add<GReal>("m_TransitionStartSpeed", ZL_MEMBER(P, m_TransitionStartSpeed));
    p.Add<GInt>("m_iTargetPartIndex", ZL_MEMBER(P, m_iTargetPartIndex));
    p.Add<GString>("m_CrashCamera", ZL_MEMBER(P, m_CrashCamera));
  });
}

#undef ZL_MEMBER
#pragma GCC diagnostic pop

}  // namespace cameralib

// Runs while static objects are being set up. TypeId keeps its id in a function-local static, so
// it is ready here whatever order the source files are initialised in.
KIV::Metadata::Class* g_pCrashEffectParamsMetadata = cameralib::CrashEffectBehaviour::SZL_Params::GetMetadata();
const bool g_bCrashEffectRegistered = [] {
  using namespace cameralib;
  CZL_GameCameraBehavFactory::GameTable().Register(CrashEffectBehaviour::TypeId(),
                                                   &CreateWithAllocator<CZL_Behaviour, CrashEffectBehaviour>);
  return true;
}();
