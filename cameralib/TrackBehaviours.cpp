/*
 * Gives a camera its view from a recorded track, from outside code's pointers or from another
 * camera, and handles the buttons that step through targets and cameras. Names in the records are
 * resolved to pointers in SetOwner or Activate, so Update works on pointers and does nothing where
 * a lookup failed. The shared state is the SZL_CameraData context: a behaviour reads clocks,
 * target and registry from it and writes position, interest, up and field of view back. The static
 * initialisers at the end register the creators and build the record descriptions, so a new
 * behaviour needs an entry in both places.
 */
#include "cameralib/TrackBehaviours.h"

#include <cmath>
#include <cstddef>

#include "cameralib/BehaviourRecordClass.h"
#include "cameralib/Camera.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraSet.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/EasingCurves.h"
#include "cameralib/MotionRecords.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/cameras/CameraSetVariants.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/VcrTrack.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace cameralib {

namespace {

// The context's field of view is in radians while outside sources and stored views use degrees.
// Multiply by this on the way into the context and divide on the way out.
constexpr float kDegToRad = 0.017453292f;

// Expands to two arguments, the offset and the size. The records have virtual functions and so are
// not standard-layout types, which is why the offsetof warning is switched off around this code.
#define ZL_MEMBER(P, m) offsetof(P, m), sizeof(P::m)

KIV::GVector3 Minus(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// unit(v), or the fallback for a zero or non-finite v.
KIV::GVector3 UnitOr(KIV::GVector3 v, const KIV::GVector3& fallback) {
  // The negated comparison rejects NaN as well as tiny lengths. An infinite length passes it and
  // needs the second test, because scaling by 1 / infinity would turn an infinite component into
  // NaN.
  const float length = v.Length();
  if (!(length > 1e-12f) || !std::isfinite(length)) return fallback;
  v *= 1.0f / length;
  return v;
}

}  // namespace

// ---- VCR player ----

void CZL_BehavVcrPlayer::SetOwner(CZL_CameraSet* root, CZL_Camera* camera) {
  CZL_Behaviour::SetOwner(root, camera);
  const auto* params = static_cast<const SZL_Params*>(GetParams());
  // The camera's own manager comes first and the root's is the fallback. With neither, or without
  // a record, nothing is loaded from here.
  CZL_CameraMng* manager = camera != nullptr ? camera->FindRootManager() : nullptr;
  if (manager == nullptr && root != nullptr) manager = root->FindRootManager();
  if (manager == nullptr || params == nullptr) return;
  // The result is dropped on purpose: this call only makes sure the track is in the registry, and
  // Activate fetches the pointer by the hash of the same name.
  manager->GetCameraData().m_TrackRegistry.FindOrLoad(params->szTrackName.c_str());
}

void CZL_BehavVcrPlayer::Activate(SZL_CameraData& context) {
  m_pRegistry = &context.m_TrackRegistry;
  // Cleared before the lookup, so an activation with no record or an empty name leaves no track
  // from an earlier one and Update writes nothing.
  m_pTrack = nullptr;
  const auto* params = static_cast<const SZL_Params*>(GetParams());
  if (params == nullptr || params->szTrackName.IsEmpty()) return;
  m_pTrack = m_pRegistry->FindById(KIV::Hash64(params->szTrackName.c_str()));
}

void CZL_BehavVcrPlayer::Deactivate(SZL_CameraData& context) {
  (void)context;
  // The track belongs to the registry, so only the borrowed pointer is dropped. The next Activate
  // looks it up again.
  m_pTrack = nullptr;
}

void CZL_BehavVcrPlayer::Update(SZL_CameraData& context) {
  if (m_pTrack == nullptr) return;
  // The fraction is scaled by the track's length: a track of length 8 at fraction 0.25 is sampled
  // at 2. No play time is kept here, so the position in the track depends on the context alone.
  m_pTrack->Sample(m_pTrack->GetLength() * context.m_fTimedFraction, context);
}

// ---- external set ----

void CZL_ExternalSetBehav::StartBlend() {
  const auto* params = static_cast<const SZL_Params*>(GetParams());
  // The start is the view last written, blended or not. Calling this in the middle of a blend
  // therefore continues from the mixed view on screen instead of jumping back to the earlier
  // start.
  m_StartView = m_LastView;
  // Zero still counts as a running blend: without a record or with duration 0, the next Update
  // passes through the blend once with full weight and then ends it.
  m_fTimeLeft = params != nullptr ? params->m_fInterpolationDuration : 0.0f;
}

void CZL_ExternalSetBehav::Update(SZL_CameraData& context) {
  m_bFlag = false;
  // The sources go into the context first, because the blend below takes the context's values as
  // its destination. A null source leaves the value the context already had, and that value is
  // blended too.
  if (m_pPosition != nullptr) context.SetPosition(*m_pPosition);
  if (m_pInterest != nullptr) context.m_vInterest = *m_pInterest;
  if (m_pFovDeg != nullptr && *m_pFovDeg > 0.0f) context.m_fFov = *m_pFovDeg * kDegToRad;

  m_fWeight = 1.0f;
  // A negative time left means no blend. The frame that takes it below zero still runs this block,
  // at full weight, and the next one skips it.
  if (m_fTimeLeft >= 0.0f) {
    const auto* params = static_cast<const SZL_Params*>(GetParams());
    const float duration = params != nullptr ? params->m_fInterpolationDuration : 0.0f;
    // The step is taken off before the weight is worked out, so the first frame already moves.
    // With duration 2 and a step of 0.5, 1.5 is left and a = 1 - 1.5 / 2 = 0.25.
    m_fTimeLeft -= context.m_fRealTimeStep;
    // Without a duration the blend is over at once (the weight would be 0 / 0).
    float a = duration > 0.0f ? 1.0f - m_fTimeLeft / duration : 1.0f;
    // The last step usually overshoots: with duration 2 and -0.1 left, a is 1.05 and is cut to 1.
    a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
    // NaN fails both comparisons of the clamp and would come through it unchanged, then spread
    // into the whole view.
    if (!std::isfinite(a)) a = 1.0f;
    const float w = EvaluateEasingCurve(eFunctionPseudoExponential, a);
    m_fWeight = w;
    const KIV::GVector3 p = context.m_vPosition;
    // The blend works on viewing directions, not on interest points. Interpolating the points
    // could bring the interest close to the position on the way, where the direction is undefined.
    const KIV::GVector3 d = UnitOr(Minus(context.m_vInterest, p), {0.0f, 0.0f, 1.0f});
    // When the start view has no usable direction, the destination's is used, so the view does not
    // turn and only the position, up and field of view are blended.
    const KIV::GVector3 startD = UnitOr(Minus(m_StartView.m_vInterest, m_StartView.m_vPosition), d);
    const KIV::GVector3 blendedP{m_StartView.m_vPosition.x + (p.x - m_StartView.m_vPosition.x) * w,
                                 m_StartView.m_vPosition.y + (p.y - m_StartView.m_vPosition.y) * w,
                                 m_StartView.m_vPosition.z + (p.z - m_StartView.m_vPosition.z) * w};
    const KIV::GVector3 blendedD = SlerpVector3(w, startD, d);
    const KIV::GVector3 blendedU = SlerpVector3(w, m_StartView.m_vUp, context.m_vUp);
    context.SetPosition(blendedP);
    // The interest is rebuilt one unit ahead of the blended position. During a blend it therefore
    // gives only the direction; its original distance is not kept, even at weight 1.
    context.m_vInterest = {blendedP.x + blendedD.x, blendedP.y + blendedD.y, blendedP.z + blendedD.z};
    context.m_vUp = blendedU;
    const float fovDeg = context.m_fFov / kDegToRad;
    const float blendedFov = m_StartView.m_fFovDeg + (fovDeg - m_StartView.m_fFovDeg) * w;
    // A view stored before the first Update has a field of view of 0. At weight 0 the mix would
    // then be 0 as well, and the context keeps its own value.
    if (blendedFov > 0.0f) context.m_fFov = blendedFov * kDegToRad;
  }
  // Stored on every update, also outside a blend, so StartBlend can begin at any moment. It holds
  // the view as this behaviour leaves it; behaviours that run later may still change the context.
  m_LastView.m_vPosition = context.m_vPosition;
  m_LastView.m_vInterest = context.m_vInterest;
  m_LastView.m_vUp = context.m_vUp;
  m_LastView.m_fFovDeg = context.m_fFov / kDegToRad;
}

// ---- timed switch ----

CZL_TimedCamBehaviour::CZL_TimedCamBehaviour() { m_ResetHandler.Bind(this, &CZL_TimedCamBehaviour::OnReset); }

// The handler holds a pointer to this object, so it leaves the event before the object goes away.
CZL_TimedCamBehaviour::~CZL_TimedCamBehaviour() { m_ResetHandler.Leave(); }

void CZL_TimedCamBehaviour::SetOwner(CZL_CameraSet* root, CZL_Camera* camera) {
  CZL_Behaviour::SetOwner(root, camera);
  const auto* params = static_cast<const SZL_Params*>(GetParams());
  // The pointer is cleared first, so a missing record, root or name leaves no camera from an
  // earlier set-up. OnReset and the driving part of Update then do nothing.
  m_pSwitchCamera = nullptr;
  if (params == nullptr) return;
  if (root != nullptr && !params->m_CameraName.IsEmpty()) m_pSwitchCamera = root->FindByPath(params->m_CameraName.c_str());
  // Set-up can run again with another record, so the old event is left before the new one is
  // joined. An empty event name leaves the behaviour without a subscription.
  m_ResetHandler.Leave();
  if (!params->m_ResetEventName.IsEmpty()) m_ResetHandler.Subscribe(params->m_ResetEventName.c_str());
}

void CZL_TimedCamBehaviour::OnReset() {
  const auto* params = static_cast<const SZL_Params*>(GetParams());
  if (m_pSwitchCamera == nullptr || params == nullptr) return;
  // The record's duration is only the starting value. A timed camera replaces it with its own, and
  // a set with the sum of its timed children: 3 and 4 beside an untimed camera give 7.
  m_fDuration = params->m_fDuration;
  if (const auto* timed = dynamic_cast<const ITimedCamera*>(m_pSwitchCamera)) {
    m_fDuration = timed->GetDuration();
  } else if (const auto* set = dynamic_cast<const CZL_CameraSet*>(m_pSwitchCamera)) {
    float sum = 0.0f;
    bool any = false;
    for (int i = 0; i < set->GetChildCount(); ++i) {
      if (const auto* child = dynamic_cast<const ITimedCamera*>(set->GetChild(static_cast<unsigned>(i)))) {
        sum += child->GetDuration();
        any = true;
      }
    }
    // A set without timed children keeps the record's duration; a sum of 0 would end the drive
    // almost at once.
    if (any) m_fDuration = sum;
  }
  // Any value of 0 or more marks the behaviour as running. The number itself is not counted up
  // from here, since Update overwrites it with the race clock.
  m_fElapsed = 0.0f;
}

void CZL_TimedCamBehaviour::Update(SZL_CameraData& context) {
  // The stopped state costs a frame in which the camera is not driven. While the race clock is
  // below zero the stored time stays negative, so the behaviour remains stopped until the clock
  // reaches 0.
  if (m_fElapsed < 0.0f) {
    m_fElapsed = context.m_fRaceClock;
    return;
  }
  m_fElapsed = context.m_fRaceClock;
  // A plain target (and no target) counts as under guidance.
  const bool guided = context.m_pTarget == nullptr || context.m_pTarget->FollowsGuidanceSpline();
  // Both conditions are needed: a target off guidance keeps the camera running past its duration.
  // With duration 7 and a guided target, clock 7.0 still runs and 7.1 stops; later frames
  // alternate between taking the clock and stopping again, without running the camera.
  if (m_fElapsed > m_fDuration && guided) {
    m_fElapsed = -1.0f;
    return;
  }
  if (m_pSwitchCamera == nullptr) return;
  // The camera runs before it is given the time below, so a time handed over here can count only
  // from its next run.
  m_pSwitchCamera->RunFrame(context);
  if (auto* timed = dynamic_cast<ITimedCamera*>(m_pSwitchCamera)) {
    timed->SetTime(m_fElapsed, m_fDuration);
  } else if (auto* set = dynamic_cast<CZL_TimedCameraSet*>(m_pSwitchCamera)) {
    // Only a timed set takes a time. A plain set is still run, although OnReset may have summed
    // its children's durations.
    set->SetTime(m_fElapsed);
  }
}

// ---- recorder ----

void CZL_BehavRecorder::Activate(SZL_CameraData& context) {
  const auto* params = static_cast<const SZL_Params*>(GetParams());
  m_pInputManager = context.m_pInputManager;
  // The registry and the input manager are taken even without a record; only the button and axis
  // bindings below depend on it.
  m_Controller.SetRegistry(&context.m_TrackRegistry);
  if (params == nullptr) return;
  m_Play.SetParams(context, params->m_oPlayConfig);
  m_Rec.SetParams(context, params->m_oRecConfig);
  m_Save.SetParams(context, params->m_oSaveController);
  m_NextTrack.SetParams(context, params->m_oNextTrackConfig);
  m_PrevTrack.SetParams(context, params->m_oPrevTrackConfig);
  m_Speed.SetParams(context, &params->m_oSpeedConfig);
}

// ---- camera referencer ----

bool CZL_CamReferencerBehav::Refers(const CZL_Camera* camera) const {
  // Walks from the owner up through its parents. For a behaviour on camera C in set B in set A,
  // the cameras A, B and C are refused, while a sibling of C is accepted.
  for (const CZL_Camera* c = GetOwner(); c != nullptr; c = c->GetParent()) {
    if (c == camera) return true;
  }
  return false;
}

void CZL_CamReferencerBehav::SetOwner(CZL_CameraSet* root, CZL_Camera* camera) {
  CZL_Behaviour::SetOwner(root, camera);
  const auto* params = static_cast<const SZL_Params*>(GetParams());
  // Cleared first and set only for a camera that passes Refers. The base call has to come before
  // this, because Refers starts from GetOwner().
  m_pReferenced = nullptr;
  if (root == nullptr || params == nullptr || params->m_sCameraPath.IsEmpty()) return;
  CZL_Camera* found = root->FindByPath(params->m_sCameraPath.c_str());
  if (found != nullptr && !Refers(found)) m_pReferenced = found;
}

void CZL_CamReferencerBehav::Activate(SZL_CameraData& context) {
  const auto* params = static_cast<const SZL_Params*>(GetParams());
  // A second chance for a path that could not be resolved below the root at set-up. A camera found
  // here is kept for later activations, until SetOwner runs again.
  if (m_pReferenced == nullptr && context.m_pManager != nullptr && params != nullptr &&
      !params->m_sCameraPath.IsEmpty()) {
    CZL_Camera* found = context.m_pManager->FindByPath(params->m_sCameraPath.c_str());
    if (found != nullptr && !Refers(found)) m_pReferenced = found;
  }
  if (m_pReferenced != nullptr) m_pReferenced->Activate(context);
}

void CZL_CamReferencerBehav::Deactivate(SZL_CameraData& context) {
  // The pointer survives deactivation, so the next Activate reaches the same camera without a
  // search.
  if (m_pReferenced != nullptr) m_pReferenced->Deactivate(context);
}

void CZL_CamReferencerBehav::Update(SZL_CameraData& context) {
  // Refers sees only the owners, not a loop through another camera. If A refers to B and B back to
  // A, running B enters A's behaviour again, and the flag ends the recursion there.
  if (m_pReferenced == nullptr || m_bRunning) return;
  m_bRunning = true;
  CZL_Camera::Run(m_pReferenced, context);
  m_bRunning = false;
}

// ---- camera switch ----

void CZL_BehavCameraSwitch::Activate(SZL_CameraData& context) {
  // StepTarget sends the owner through Deactivate and Activate while this flag is set. Returning
  // here keeps the target remembered at the real entry instead of replacing it with the one just
  // stepped to.
  if (context.m_bSwitchInProgress) return;
  const auto* params = static_cast<const SZL_Params*>(GetParams());
  if (params != nullptr) {
    m_NextTarget.SetParams(context, params->m_sNextTargetConfig);
    m_PrevTarget.SetParams(context, params->m_sPrevTargetConfig);
    m_NextCamera.SetParams(context, params->m_sNextCameraConfig);
    m_PrevCamera.SetParams(context, params->m_sPrevCameraConfig);
  }
  m_pStartTarget = context.m_pTarget;
}

void CZL_BehavCameraSwitch::Deactivate(SZL_CameraData& context) {
  // Without this test a step from target X to Y would make X pending again in the middle of the
  // change.
  if (context.m_bSwitchInProgress) return;
  const auto* params = static_cast<const SZL_Params*>(GetParams());
  if (params != nullptr && params->m_bRestoreTargetOnExit) context.SetPendingTarget(m_pStartTarget);
}

void CZL_BehavCameraSwitch::StepTarget(SZL_CameraData& context, int direction) {
  if (context.m_pManager == nullptr) return;
  // The owner is taken down and up round the change without losing the target it started with.
  context.m_bSwitchInProgress = true;
  // The order matters: the owner is deactivated before the manager selects the neighbour and
  // activated after it, and the flag covers all three calls so that this behaviour ignores its own
  // restart.
  CZL_Camera* owner = GetOwner();
  if (owner != nullptr) owner->Deactivate(context);
  context.m_pManager->SelectNeighbourTarget(direction);
  if (owner != nullptr) owner->Activate(context);
  context.m_bSwitchInProgress = false;
}

void CZL_BehavCameraSwitch::Update(SZL_CameraData& context) {
  // Next and previous pressed together cancel out: only a lone press steps.
  const bool nextTarget = m_NextTarget.WasTriggered(context);
  const bool previousTarget = m_PrevTarget.WasTriggered(context);
  if (nextTarget != previousTarget) {
    // Direction 0 is the next target and 1 the previous one, as SelectNeighbourTarget takes it.
    StepTarget(context, nextTarget ? 0 : 1);
    CameraLibLog().Info("CameraSwitch: steps to the %s rider", nextTarget ? "next" : "previous");
  }
  CZL_CameraSet* parent = GetOwner() != nullptr ? GetOwner()->GetParent() : nullptr;
  const bool nextCamera = m_NextCamera.WasTriggered(context);
  const bool previousCamera = m_PrevCamera.WasTriggered(context);
  // Works like the target buttons but independently of them, so one update can step both. An owner
  // outside a set has no siblings, and the press is ignored.
  if (nextCamera != previousCamera && parent != nullptr) {
    CameraLibLog().Info("CameraSwitch: steps to the %s camera", nextCamera ? "next" : "previous");
    if (nextCamera) {
      parent->SelectNextChild();
    } else {
      parent->SelectPreviousChild();
    }
  }
}

// ---- animated position: old records ----

void CZL_BehavAnimPosition::RepairOldRecord(SZL_Params& record) {
  // A world target combined with the local flag is the old form and becomes a rider target with
  // the flag cleared. Other combinations stay as they are, and a repaired record no longer
  // matches, so running this twice changes nothing.
  if (record.m_ePositionTargetType == eTargetWorld && record.m_bPositionLocalToTarget) {
    record.m_ePositionTargetType = eTargetRider;
    record.m_bPositionLocalToTarget = false;
  }
  // Position and interest are tested separately, since a record may hold the old form in just one
  // of them.
  if (record.m_eInterestTargetType == eTargetWorld && record.m_bInterestLocalToTarget) {
    record.m_eInterestTargetType = eTargetRider;
    record.m_bInterestLocalToTarget = false;
  }
}

// ---- records ----

const CObjectId& CZL_BehavVcrPlayer::SZL_Params::GetClassID() const {
  // The same identifier is registered with the creator at the end, which is how a record leads to
  // its behaviour. Changing it in one place only would break that link.
  return GetCameraTypeId(ECameraType::BehavVcrPlayer);
}
CZL_BehavVcrPlayer::SZL_Params::~SZL_Params() = default;
KIV::Metadata::Class* CZL_BehavVcrPlayer::SZL_Params::GetMetadata() {
  using P = CZL_BehavVcrPlayer::SZL_Params;
  // The number in the template arguments equals the properties added in the lambda: 1 here, and 3,
  // 9 and 6 for the larger records below. Change both together when a field is added or removed.
  return DescribeBehaviourRecord<P, 1>("BehavVcrPlayer", ECameraType::BehavVcrPlayer, [](ClassProperties& p) {
    p.Add<GString>("szTrackName", ZL_MEMBER(P, szTrackName));
  });
}

const CObjectId& CZL_ExternalSetBehav::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::ExternalSetBehav);
}
CZL_ExternalSetBehav::SZL_Params::~SZL_Params() = default;
KIV::Metadata::Class* CZL_ExternalSetBehav::SZL_Params::GetMetadata() {
  using P = CZL_ExternalSetBehav::SZL_Params;
  return DescribeBehaviourRecord<P, 1>("cameralib::CZL_ExternalSetBehavSZL_Params", ECameraType::ExternalSetBehav,
                                   [](ClassProperties& p) {
    p.Add<GReal>("m_fInterpolationDuration", ZL_MEMBER(P, m_fInterpolationDuration));
  });
}

const CObjectId& CZL_CamReferencerBehav::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::CamReferencerBehav);
}
CZL_CamReferencerBehav::SZL_Params::~SZL_Params() = default;
KIV::Metadata::Class* CZL_CamReferencerBehav::SZL_Params::GetMetadata() {
  using P = CZL_CamReferencerBehav::SZL_Params;
  return DescribeBehaviourRecord<P, 1>("cameralib::CZL_CamReferencerBehavSZL_Params", ECameraType::CamReferencerBehav,
                                   [](ClassProperties& p) {
    p.Add<GString>("m_sCameraPath", ZL_MEMBER(P, m_sCameraPath));
  });
}

const CObjectId& CZL_TimedCamBehaviour::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::TimedCamBehaviour);
}
CZL_TimedCamBehaviour::SZL_Params::~SZL_Params() = default;
KIV::Metadata::Class* CZL_TimedCamBehaviour::SZL_Params::GetMetadata() {
  using P = CZL_TimedCamBehaviour::SZL_Params;
  return DescribeBehaviourRecord<P, 3>("cameralib::CZL_TimedCamBehaviourSZL_Params", ECameraType::TimedCamBehaviour,
                                   [](ClassProperties& p) {
    p.Add<GString>("m_CameraName", ZL_MEMBER(P, m_CameraName));
    p.Add<GString>("m_ResetEventName", ZL_MEMBER(P, m_ResetEventName));
    p.Add<GReal>("m_fDuration", ZL_MEMBER(P, m_fDuration));
  });
}

const CObjectId& CZL_BehavCameraSwitch::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavCameraSwitch);
}
CZL_BehavCameraSwitch::SZL_Params::~SZL_Params() = default;
KIV::Metadata::Class* CZL_BehavCameraSwitch::SZL_Params::GetMetadata() {
  using P = CZL_BehavCameraSwitch::SZL_Params;
  // The nine properties leave out m_iState, which is working state and not data.
  return DescribeBehaviourRecord<P, 9>("cameralib::CZL_BehavCameraSwitchSZL_Params", ECameraType::BehavCameraSwitch,
                                   [](ClassProperties& p) {
    p.Add<CZL_ToogleInput::SZL_Params>("m_sNextTargetConfig", ZL_MEMBER(P, m_sNextTargetConfig));
    p.Add<CZL_ToogleInput::SZL_Params>("m_sPrevTargetConfig", ZL_MEMBER(P, m_sPrevTargetConfig));
    p.Add<CZL_ToogleInput::SZL_Params>("m_sNextCameraConfig", ZL_MEMBER(P, m_sNextCameraConfig));
    p.Add<CZL_ToogleInput::SZL_Params>("m_sPrevCameraConfig", ZL_MEMBER(P, m_sPrevCameraConfig));
    p.Add<GBool>("m_bNeverSmoothTrasition", ZL_MEMBER(P, m_bNeverSmoothTrasition));
    p.Add<GBool>("m_bRestoreTargetOnExit", ZL_MEMBER(P, m_bRestoreTargetOnExit));
    p.Add<GReal>("m_fTransitionMaxDistance", ZL_MEMBER(P, m_fTransitionMaxDistance));
    p.Add<GReal>("m_fTransitionDuration", ZL_MEMBER(P, m_fTransitionDuration));
    // The size given is that of a GInt and not of the member, so the enum's storage has to keep
    // that size.
    p.AddEnum<filters::EInterpolationType>("m_eTransitionInterpolationType", offsetof(P, m_eTransitionInterpolationType),
                                          sizeof(GInt));
  });
}

const CObjectId& CZL_BehavRecorder::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavRecorder);
}
CZL_BehavRecorder::SZL_Params::~SZL_Params() = default;
KIV::Metadata::Class* CZL_BehavRecorder::SZL_Params::GetMetadata() {
  using P = CZL_BehavRecorder::SZL_Params;
  return DescribeBehaviourRecord<P, 6>("cameralib::CZL_BehavRecorderSZL_Params", ECameraType::BehavRecorder,
                                   [](ClassProperties& p) {
    p.Add<CZL_ToogleInput::SZL_Params>("m_oPlayConfig", ZL_MEMBER(P, m_oPlayConfig));
    p.Add<CZL_ToogleInput::SZL_Params>("m_oRecConfig", ZL_MEMBER(P, m_oRecConfig));
    p.Add<CZL_ToogleInput::SZL_Params>("m_oSaveController", ZL_MEMBER(P, m_oSaveController));
    p.Add<CZL_ToogleInput::SZL_Params>("m_oNextTrackConfig", ZL_MEMBER(P, m_oNextTrackConfig));
    p.Add<CZL_ToogleInput::SZL_Params>("m_oPrevTrackConfig", ZL_MEMBER(P, m_oPrevTrackConfig));
    // The speed control is an axis and uses the extended input record, unlike the five buttons
    // above it.
    p.Add<CZL_ExtendedInput::SZL_Params>("m_oSpeedConfig", ZL_MEMBER(P, m_oSpeedConfig));
  });
}

#undef ZL_MEMBER

}  // namespace cameralib

#pragma GCC diagnostic pop

// The library's behaviour factory knows the track player and the external set.
const bool g_bTrackBehavioursRegistered = [] {
  using namespace cameralib;
  // Runs as the initialiser of a global, before main. The bool exists to give the registration a
  // place to run.
  auto add = [](ECameraType type, FactoryTable<CZL_Behaviour>::Creator creator) {
    CZL_BehaviourFactory::RegisterLibraryType(GetCameraTypeId(type), creator);
  };
  add(ECameraType::BehavVcrPlayer, &CreateWithAllocator<CZL_Behaviour, CZL_BehavVcrPlayer>);
  add(ECameraType::ExternalSetBehav, &CreateWithAllocator<CZL_Behaviour, CZL_ExternalSetBehav>);
  add(ECameraType::TimedCamBehaviour, &CreateWithAllocator<CZL_Behaviour, CZL_TimedCamBehaviour>);
  add(ECameraType::CamReferencerBehav, &CreateWithAllocator<CZL_Behaviour, CZL_CamReferencerBehav>);
  add(ECameraType::BehavCameraSwitch, &CreateWithAllocator<CZL_Behaviour, CZL_BehavCameraSwitch>);
  add(ECameraType::BehavRecorder, &CreateWithAllocator<CZL_Behaviour, CZL_BehavRecorder>);
  return true;
}();

// Every record's class exists before the first camera file is read.
KIV::Metadata::Class* g_pBehavVcrPlayerParamsMetadata = cameralib::CZL_BehavVcrPlayer::SZL_Params::GetMetadata();
// These globals are initialised in the order they are written, after the registration above. A new
// record type needs its own line here, or its description is not built at start-up by this code.
KIV::Metadata::Class* g_pExternalSetBehavParamsMetadata = cameralib::CZL_ExternalSetBehav::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pCamReferencerBehavParamsMetadata =
    cameralib::CZL_CamReferencerBehav::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pTimedCamBehaviourParamsMetadata = cameralib::CZL_TimedCamBehaviour::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavCameraSwitchParamsMetadata = cameralib::CZL_BehavCameraSwitch::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavRecorderParamsMetadata = cameralib::CZL_BehavRecorder::SZL_Params::GetMetadata();
