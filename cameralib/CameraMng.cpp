/*
 * Runs the camera tree of one viewport and hands its view to the engine camera and the render
 * world. The frame update fills the shared camera data, updates the target, runs the cameras over
 * that data, detects cuts from the resulting view, writes the engine camera and then reports cuts,
 * a new leaf camera and changed input use to events and listeners. Cuts gather in the data's reset
 * flag and are consumed once, near the end of the frame. Targets change in two steps: following an
 * object only makes its target pending, and applying it later starts a blend or a cut. Records and
 * data are published in the metadata registry under the manager's name and withdrawn on
 * destruction.
 */
#include "cameralib/CameraMng.h"

#include <cmath>
#include <cstddef>

#include "cameralib/BaseTarget.h"
#include "cameralib/BehaviourCollection.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/EasingCurves.h"
#include "cameralib/RecordInstancers.h"
#include "genericlib/math/CameraMath.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/CachedCast.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/Camera.h"
#include "renderlib/Base3dWorld.h"

namespace cameralib {

namespace camera_manager_detail {

// Computed once in single precision, as the engine camera expects it.
const float kLevelOfDetailTangent = std::tan(0.4363323152065277f);

// Built at the first call, so it is ready even for code that runs during start-up.
const CObjectId& AnyCategory() {
  static const CObjectId s_id("*");
  return s_id;
}
const CObjectId& NoCategory() {
  static const CObjectId s_id("!");
  return s_id;
}

// The camera, from camera up through its owners, whose record names a smoothing category; the last
// camera reached when none does.
CZL_Camera* SmoothingSide(CZL_Camera* camera) {
  CZL_Camera* last = camera;
  // The depth limit ends the climb even if the owners should form a loop.
  for (int depth = 0; camera != nullptr && depth < 64; ++depth) {
    last = camera;
    const CZL_Camera::SZL_Params* record = camera->GetParams();
    if (record != nullptr && !record->m_szSmoothingCategory.IsEmpty()) return camera;
    camera = camera->GetParent();
  }
  // Null only when the start was null; a camera without any category above it still yields its
  // topmost owner reached.
  return last;
}

// A rule's camera name against a camera's: "!" on either side never matches, "*" in the rule
// matches every camera, otherwise the names must be equal.
bool RuleNameMatches(const CObjectId& rule, const CObjectId& camera) {
  // Tested first, so "!" wins over "*" when the two meet.
  if (rule == NoCategory() || camera == NoCategory()) return false;
  return rule == AnyCategory() || rule == camera;
}

// Returns a reference into the camera's record, valid as long as the record is. A missing camera
// or record gives the empty identifier, which GetSmoothTransition takes as no blending.
const CObjectId& CategoryOf(const CZL_Camera* camera, bool noSmoothing) {
  static const CObjectId s_empty("");
  const CZL_Camera::SZL_Params* record = camera != nullptr ? camera->GetParams() : nullptr;
  if (record == nullptr) return s_empty;
  return noSmoothing ? record->m_szNoSmoothingCategory : record->m_szSmoothingCategory;
}

}  // namespace camera_manager_detail

CZL_CameraMng::CZL_CameraMng(const char* name, int viewport, CZL_BaseTargetList* targets)
    : m_Name(name != nullptr ? name : ""), m_iViewport(viewport), m_pTargetList(targets) {
  // Inputs get their viewport index through this pointer, so it has to be in place before a camera
  // binds one.
  m_Data.m_pManager = this;
  m_ViewVelocity.SetHalvingTimes(0.1f, 1.0f / 60.0f, 2.0f);
  // The switch event carries the camera-switch record.
  m_SwitchEvent.SetEventName(EventPath("/Switch").c_str());
  if (EventRegistry* registry = EventRegistry::GetInstance()) {
    registry->AssignNode(m_pDiscontinuityEvent, EventPath("/Discontinuity").c_str());
    registry->AssignNode(m_pChangedEvent, EventPath("/Changed").c_str());
  }
  // The name does not contain the manager's own name, so managers share this single entry; that is
  // why the destructor compares the object before it removes the entry.
  KIV::MetadataRegistry::AddEntry("AfterEffects.ReadOnlyCurrent", &m_Data.m_AfterEffects,
                                  RenderLib::CZL_AfterEffectsConfig::GetMetadata());
  // For a manager named "Main" the entry is "Cameras.Main.CameraData". It points at the live
  // member, not at a copy.
  Publish(".CameraData", &m_Data, SZL_CameraData::GetMetadata());
  // The first manager lets generic record editing reach the camera records' arrays.
  static const bool s_handlersRegistered = [] {
    // The initializer of a local static runs once per process, so later managers do not register
    // the handlers again.
    RegisterCameraRecordHandlers();
    return true;
  }();
  (void)s_handlersRegistered;
}

CZL_CameraMng::~CZL_CameraMng() {
  // The entries point at data and records that may not outlive the manager, so they are withdrawn
  // before anything is torn down.
  for (const KIV::GString& name : m_RegistryEntries) KIV::MetadataRegistry::RemoveEntry(name.c_str());
  m_RegistryEntries.Clear();
  // The shared read-only entry is the last manager's: only this manager's own is taken away.
  const KIV::MetadataRegistryContext::Entry* shared = KIV::MetadataRegistry::GetEntry("AfterEffects.ReadOnlyCurrent");
  if (shared != nullptr && shared->m_pObject == &m_Data.m_AfterEffects) {
    KIV::MetadataRegistry::RemoveEntry("AfterEffects.ReadOnlyCurrent");
  }
  if (EventRegistry* registry = EventRegistry::GetInstance()) {
    registry->AssignNode(m_pDiscontinuityEvent, nullptr);
    registry->AssignNode(m_pChangedEvent, nullptr);
  }
  m_SwitchEvent.SetEventName(nullptr);
  // The children go first, while the data they may be told about still exists.
  DestroyChildren();
}

KIV::GString CZL_CameraMng::EventPath(const char* suffix) const {
  KIV::GString path("Camera/");
  path.Append(m_Name.c_str());
  path.Append(suffix);
  return path;
}

KIV::GString CZL_CameraMng::RegistryName(const char* suffix) const {
  KIV::GString name("Cameras.");
  name.Append(m_Name.c_str());
  name.Append(suffix);
  return name;
}

// Adds the object and remembers the full name for the destructor. An entry that could not be added
// is not remembered, so the destructor does not remove a name this manager failed to take.
void CZL_CameraMng::Publish(const char* suffix, void* object, const KIV::Metadata::Class* cls) {
  const KIV::GString name = RegistryName(suffix);
  if (!KIV::MetadataRegistry::AddEntry(name.c_str(), object, cls)) return;
  // The same suffix is published again and again, ".Current" at each change of leaf, so a name
  // already kept is not added twice.
  for (const KIV::GString& kept : m_RegistryEntries) {
    if (kept == name) return;
  }
  m_RegistryEntries.PushBack(name);
}

// Publish keeps a name at most once, so the search can stop at the first match.
void CZL_CameraMng::Unpublish(const char* suffix) {
  const KIV::GString name = RegistryName(suffix);
  KIV::MetadataRegistry::RemoveEntry(name.c_str());
  for (int i = 0; i < m_RegistryEntries.Count(); ++i) {
    if (m_RegistryEntries[i] == name) {
      m_RegistryEntries.EraseAt(i);
      return;
    }
  }
}

void CZL_CameraMng::RaiseNamedEvent(EventRegistry::EventNode* node, const char* suffix, const KIV::Metadata::Class* cls,
                                    void* params) {
  EventRegistry* registry = EventRegistry::GetInstance();
  // The node serves only as a gate here; the event itself is raised by its path.
  if (node == nullptr || registry == nullptr) return;
  registry->RaiseEvent(EventPath(suffix).c_str(), cls, params);
}

void CZL_CameraMng::Update(SZL_CameraData& context) {
  // Without a record neither the cameras nor a blend owned by the context are run.
  if (m_pParams == nullptr) return;
  CZL_CameraSet::Update(context);
  // A blend started by a change of target belongs to the context: the whole chain has run.
  if (context.m_SmoothTransition.IsOwnedBy(&context)) context.m_SmoothTransition.Apply(context);
}

// One full frame for the viewport. The order matters: the data must be complete before the cameras
// run, the cameras must have run before the view is judged, and the cut flag is consumed only
// after everything that may set it.
void CZL_CameraMng::Update(const SZL_CameraFrame& frame) {
  using namespace camera_manager_detail;
  KIV::CCamera* engineCamera = frame.m_pEngineCamera;
  // Without an engine camera the frame is dropped whole, and no time passes for the cameras.
  if (engineCamera == nullptr) return;
  SZL_CameraData& c = m_Data;

  // 1-3: the frame's reset and values.
  c.m_fTotalTime += frame.m_fRealTimeStep;
  c.BeginFrame();
  const int* viewport = engineCamera->GetViewport();
  c.m_fViewportWidth = static_cast<float>(viewport[2]);
  c.m_fViewportHeight = static_cast<float>(viewport[3]);
  c.m_fRealTimeStep = frame.m_fRealTimeStep;
  c.m_fTimeStep = frame.m_fGameTimeStep;
  c.m_bFrameFlag = frame.m_bFrameFlag;
  c.m_pFrameOwner = frame.m_pOwner;
  // A plane distance of 0 or less keeps the value of an earlier frame, while the aspect ratio
  // below is taken as it comes.
  if (frame.m_fNear > 0.0f) c.m_fNear = frame.m_fNear;
  if (frame.m_fFar > 0.0f) c.m_fFar = frame.m_fFar;
  c.m_fAspectRatio = frame.m_fAspectRatio;
  c.SetInputManager(frame.m_pInputManager);
  // Freezing zeroes the steps instead of leaving, so the cameras still run and the engine camera
  // is still written. The total time has already taken this frame's step.
  if (IsFrozen()) {
    c.m_fRealTimeStep = 0.0f;
    c.m_fTimeStep = 0.0f;
  }

  // 4-7: the target's frame, the first activation, the current chain.
  c.m_TargetFrame.m_PreviousMatrix = c.m_TargetFrame.m_Matrix;
  // The previous matrix is saved above before the target gets the data, so it holds last frame's
  // place whatever the target writes.
  if (c.m_pTarget != nullptr) c.m_pTarget->UpdateParts(c);
  c.m_TargetFrame.m_bReferenceStale = true;  // recorded tracks rebuild their frame once per frame
  // The first activation waits for the first frame, when viewport size, time steps, input manager
  // and target are already in the data.
  if (!m_bStarted) {
    m_bStarted = true;
    Activate(c);
  }
  // Eye and view direction are still last frame's here; after the run they serve to measure the
  // velocity and to spot a reversed view.
  const KIV::GVector3 oldEye = c.m_vPosition;
  KIV::GVector3 oldView;
  c.m_vInterest.Subtract(c.m_vPosition, oldView);
  Run(this, c);

  // The inputs read this frame: the idle time runs on (a moved input restarted it), the peak is
  // gathered afresh next frame.
  c.m_fIdleTime += c.m_fRealTimeStep;
  m_fMovementValue = c.m_fPeakInputMagnitude;
  c.m_fPeakInputMagnitude = 0.0f;

  // 8-11: the view's velocity and the cuts the view itself makes.
  KIV::GVector3 velocity;
  // A stopped game step would divide by zero. Otherwise a move of 0.5 in 0.02 s gives 25 per
  // second. The filter below advances by the real step, so it keeps settling while only game time
  // stands still.
  if (c.m_fTimeStep > 1e-7f) {
    c.m_vPosition.Subtract(oldEye, velocity);
    velocity *= 1.0f / c.m_fTimeStep;
  }
  m_ViewVelocity.Update(c.m_fRealTimeStep, velocity);
  KIV::GVector3 newView;
  c.m_vInterest.Subtract(c.m_vPosition, newView);
  // A negative dot product means that the view turned by more than 90 degrees in one frame, which
  // is shown as a cut rather than a movement. An attached camera is exempt because its view comes
  // from its parent object and not from eye and interest.
  if (!c.m_bAttached && newView.x * oldView.x + newView.y * oldView.y + newView.z * oldView.z < 0.0f) c.MarkCut();
  // Runs before the flag is consumed, so a cut the target marks here still belongs to this frame.
  if (c.m_pTarget != nullptr) c.m_pTarget->LateUpdate(c);
  // Both entering and leaving the look-back view cut.
  if (c.m_bLookBack != m_bLastLookBack) {
    c.MarkCut();
    m_bLastLookBack = c.m_bLookBack;
  }

  // 12-15: the engine camera.
  if (c.m_bAttached) {
    // With an identity local matrix the camera takes the place and direction of its parent object
    // exactly.
    engineCamera->SetLocalMatrix(&KIV::GMatrix::IDENTITY.m[0][0]);
  } else {
    const float eye[3] = {c.m_vPosition.x, c.m_vPosition.y, c.m_vPosition.z};
    const float interest[3] = {c.m_vInterest.x, c.m_vInterest.y, c.m_vInterest.z};
    const float up[3] = {c.m_vUp.x, c.m_vUp.y, c.m_vUp.z};
    engineCamera->LookAt(eye, interest, up);
    // Stores the view just given to the engine camera in the shared data as well; for an attached
    // camera the transformation is not rewritten here.
    LookAtFrame::Set(c.m_Transformation, c.m_vPosition, c.m_vInterest, c.m_vUp);
  }
  // The result is null for a world of another type, so each later use tests it.
  auto* world = KIV::CachedDynamicCast<RenderLib::Base3dWorld>(frame.m_pWorld);
  if (world != nullptr) world->SetViewportFactor(m_iViewport, c.m_fZoomFactor);
  // The field of view is kept in radians and converted by 180 / pi: 0.7854 becomes 45 degrees.
  engineCamera->SetProjPerspectiveDeg(c.m_fFov * 57.2957763671875f, c.m_fAspectRatio, c.m_fNear, c.m_fFar);
  // The tangent of 25 degrees, about 0.466, whatever the current field of view is, so zooming does
  // not change it.
  engineCamera->SetTangent(kLevelOfDetailTangent);
  if (engineCamera->GetParentObject() != c.m_pParentObject) engineCamera->SetParentObject(c.m_pParentObject);

  // 16: a cut of this frame.
  const bool cut = c.m_bReset;
  // Cleared before anybody is told, so a cut requested by a listener is not wiped by this line.
  c.m_bReset = false;
  if (cut) {
    if (world != nullptr) world->OnViewportCut(m_iViewport);
    OnCut(c);
    RaiseNamedEvent(m_pDiscontinuityEvent, "/Discontinuity", nullptr, nullptr);
    m_Listeners.Notify([](Listener& listener) { listener.OnCut(); });
  }

  // 17-19: the render world's values, the leaf shown, the input use.
  CZL_Camera* leaf = GetLeafCamera();
  // Mode 0 also stands for having no leaf camera.
  c.m_iCurrentCameraMode = leaf != nullptr ? leaf->GetMode() : 0;
  if (world != nullptr) {
    // A positive override replaces the camera's own value and is passed on unconverted, so it is
    // in degrees.
    world->SetFieldOfView(c.m_fAfxFovOverride > 0.0f ? c.m_fAfxFovOverride : c.m_fFov * 57.2957763671875f);
    world->SetViewportPendingSettings(m_iViewport, &c.m_AfterEffects, c.m_pCameraAfterEffects);
  }
  // Compares addresses, which is enough because ReloadBehaviours clears the remembered leaf when
  // it replaces the cameras.
  if (leaf != m_pLastLeaf) {
    m_pLastLeaf = leaf;
    if (leaf != nullptr && leaf->GetParams() != nullptr) {
      const KIV::Metadata::Class* root = CZL_Camera::SZL_Params::GetMetadata();
      // The record is held by its base type; its class identifier finds the derived class, so the
      // entry shows the properties of the real camera type. An unknown identifier falls back to
      // the base class.
      const KIV::Metadata::Class* cls = root->FindInFamily(leaf->GetParams()->GetClassID().ToUInt64());
      Publish(".Current", leaf->GetParams(), cls != nullptr ? cls : root);
    } else {
      // Without this the entry would go on pointing at the record of the camera just left.
      Unpublish(".Current");
    }
    RaiseNamedEvent(m_pChangedEvent, "/Changed", nullptr, nullptr);
  }
  if (c.m_uInputUsage != m_uLastInputUsage) {
    // Copies are handed out because a listener may change the data. The value announced is also
    // the one remembered, so a change made during the notification is announced next frame.
    const unsigned previous = m_uLastInputUsage;
    const unsigned next = c.m_uInputUsage;
    m_Listeners.Notify([previous, next](Listener& listener) { listener.OnInputUsageChanged(previous, next); });
    m_uLastInputUsage = next;
  }
}

void CZL_CameraMng::ReloadBehaviours() {
  CZL_CameraSet::ReloadBehaviours();
  m_pLastLeaf = nullptr;  // the cameras are new
  // The base call has replaced the cameras, so the new ones must be given their manager again.
  SetManager(this, this);
  if (m_pParams != nullptr) {
    const KIV::Metadata::Class* root = CZL_Camera::SZL_Params::GetMetadata();
    const KIV::Metadata::Class* cls = root->FindInFamily(m_pParams->GetClassID().ToUInt64());
    Publish(".All", m_pParams, cls != nullptr ? cls : root);
  }
}

// Tells the direct listeners first and then raises the named event, both with the same parameters.
// These live on the stack, so a receiver must not keep their address after the call.
void CZL_CameraMng::NotifyCameraChanged(CZL_Camera* previous, CZL_Camera* next) {
  static const CObjectId s_empty("");
  CameraSwitchParams params;
  params.m_pPrevious = previous;
  params.m_pNew = next;
  // For a set the leaf is the camera it currently shows; a plain camera is its own leaf. The cast
  // is valid only because IsSet was asked first.
  params.m_pNewLeaf = next != nullptr && next->IsSet() ? static_cast<CZL_CameraSet*>(next)->GetLeafCamera() : next;
  params.PrevCameraName = previous != nullptr ? previous->GetNameId() : s_empty;
  params.NewCameraName = next != nullptr ? next->GetNameId() : s_empty;
  params.NewLeafCameraName = params.m_pNewLeaf != nullptr ? params.m_pNewLeaf->GetNameId() : s_empty;
  m_Listeners.Notify([&params](Listener& listener) { listener.OnCameraChanged(params); });
  RaiseNamedEvent(m_SwitchEvent.GetEvent(), "/Switch", CameraSwitchParams::GetMetadata(), &params);
}

void CZL_CameraMng::OnCut(SZL_CameraData& context) {
  (void)context;
  m_bCutPending = true;
}

// Decides whether a change of camera is blended. False means no blend; true leaves the caller's
// transition as it was unless a rule matches, so the caller must pass in usable defaults.
bool CZL_CameraMng::GetSmoothTransition(CZL_Camera* from, CZL_Camera* to, SZL_SmoothTransition& transition) {
  using namespace camera_manager_detail;
  CZL_Camera* fromSide = SmoothingSide(from);
  CZL_Camera* toSide = SmoothingSide(to);
  const CObjectId& fromCategory = CategoryOf(fromSide, false);
  const CObjectId& toCategory = CategoryOf(toSide, false);
  if (fromCategory.IsEmpty() || toCategory.IsEmpty()) return false;
  const CObjectId& fromNoSmoothing = CategoryOf(fromSide, true);
  // Cameras that share a no-smoothing category do not blend even if their smoothing categories
  // agree. This is plain equality: "*" is no wildcard here.
  if (!fromNoSmoothing.IsEmpty() && fromNoSmoothing == CategoryOf(toSide, true)) return false;
  if (fromCategory == NoCategory() || toCategory == NoCategory()) return false;
  // "Car" blends with "Car" or "*", but not with "Boat".
  if (!(fromCategory == toCategory) && !(fromCategory == AnyCategory()) && !(toCategory == AnyCategory())) return false;
  if (m_pRules != nullptr) {
    // Both sides are non-null here, because a missing camera gives an empty category and has
    // already returned false.
    const CObjectId& fromName = fromSide->GetNameId();
    const CObjectId& toName = toSide->GetNameId();
    // The walk does not stop at a match, so the last matching rule decides and general rules
    // belong before special ones. A match on one of the two names is enough.
    for (const SZL_SmoothTransitionRule& rule : m_pRules->m_oRules) {
      if (RuleNameMatches(rule.m_FromCamera, fromName) || RuleNameMatches(rule.m_ToCamera, toName)) {
        transition = rule.m_TransitionInfo;
      }
    }
  }
  return true;
}

void CZL_CameraMng::SetSmoothTransitionRules(SZL_SmoothTransitionRuleSet* rules) {
  // Only the pointer is kept, so the rule set must stay alive until it is replaced or cleared with
  // null.
  m_pRules = rules;
  if (rules != nullptr) {
    Publish(".SmoothTransitions", rules, SZL_SmoothTransitionRuleSet::GetMetadata());
  } else {
    Unpublish(".SmoothTransitions");
  }
}

void CZL_CameraMng::Cut() {
  m_Data.MarkCut();
  // A blend left running would go on pulling the view from its old place after the cut.
  m_Data.m_SmoothTransition.Stop();
}

CZL_CameraTargetOwner* CZL_CameraMng::GetFollowedObject() const {
  return m_Data.m_pTarget != nullptr ? m_Data.m_pTarget->GetOwnerObject() : nullptr;
}

CZL_CameraTargetOwner* CZL_CameraMng::GetPendingFollowedObject() const {
  return m_Data.m_pPendingTarget != nullptr ? m_Data.m_pPendingTarget->GetOwnerObject() : nullptr;
}

CZL_BaseTarget* CZL_CameraMng::FollowObject(CZL_CameraTargetOwner* object, bool reset) {
  // Following the object already followed does not cut, even when a reset is asked for.
  if (object != GetFollowedObject() && reset) Cut();
  // The current target stays in use until ApplyPendingTarget; a null object makes "no target" the
  // pending state.
  m_Data.m_pPendingTarget = object != nullptr ? object->GetCameraTarget() : nullptr;
  return m_Data.m_pPendingTarget;
}

// Makes the pending target the current one, by a blend if GetTargetSwitchTransition allows it and
// by a cut otherwise. Nothing happens if both are already the same.
void CZL_CameraMng::ApplyPendingTarget() {
  SZL_CameraData& c = m_Data;
  if (c.m_pPendingTarget == c.m_pTarget) return;
  SZL_SmoothTransition transition;
  // Set before the query, so it acts as the default for a change that interrupts a blend, and the
  // query can still replace it.
  if (c.m_SmoothTransition.IsRunning()) transition.m_eInterpolationFunction = eFunctionPseudoExponential;
  if (GetTargetSwitchTransition(c.m_pPendingTarget, transition)) {
    // Passing the data as owner makes the manager's own Update apply this blend, after the whole
    // camera chain.
    c.m_SmoothTransition.Start(c, transition.m_fDuration, transition.m_eInterpolationFunction,
                               transition.m_eInterpolationType, &c);
  } else {
    Cut();
  }
  CZL_BaseTarget* previous = c.m_pTarget;
  CZL_BaseTarget* next = c.m_pPendingTarget;
  // The order is fixed: the old target is released, listeners are told while it is still the
  // current one in the data, and only then is the new one stored and bound.
  if (previous != nullptr) previous->Unbind(c);
  m_Listeners.Notify([&c, previous, next](Listener& listener) { listener.OnTargetChanged(c, previous, next); });
  c.m_pTarget = next;
  if (next != nullptr) next->Bind(c);
}

// Keeps two parallel arrays sorted by the identifier's 64-bit value, which the binary search in
// FindCustomTarget relies on. The matrix is held by pointer and must outlive its entry.
bool CZL_CameraMng::SetCustomTarget(const CObjectId& id, const KIV::GMatrix* matrix) {
  int index = 0;
  while (index < m_CustomTargetIds.Count() && m_CustomTargetIds[index].ToUInt64() < id.ToUInt64()) ++index;
  if (index < m_CustomTargetIds.Count() && m_CustomTargetIds[index] == id) {
    // A known identifier only gets its matrix replaced, so identifiers stay unique.
    m_CustomTargets[index] = matrix;
    return true;
  }
  if (!m_CustomTargetIds.PushBack(id)) return false;
  if (!m_CustomTargets.PushBack(matrix)) {
    // Takes the identifier back when the matrix could not be stored, as the arrays must keep equal
    // lengths.
    m_CustomTargetIds.EraseAt(m_CustomTargetIds.Count() - 1);
    return false;
  }
  // Moves the larger entries up from the end to open the slot. Adding 20 to 10, 30 grows the list
  // to 10, 30, 20; the 30 moves to the last place and 20 goes to index 1.
  for (int i = m_CustomTargetIds.Count() - 1; i > index; --i) {
    m_CustomTargetIds[i] = m_CustomTargetIds[i - 1];
    m_CustomTargets[i] = m_CustomTargets[i - 1];
  }
  m_CustomTargetIds[index] = id;
  m_CustomTargets[index] = matrix;
  return true;
}

// Narrows down to the first identifier not below the wanted one. In 10, 20, 30 a search for 20
// goes from [0, 3) to [0, 1) and ends at index 1. An absent identifier gives null.
const KIV::GMatrix* CZL_CameraMng::FindCustomTarget(const CObjectId& id) const {
  int low = 0;
  int high = m_CustomTargetIds.Count();
  while (low < high) {
    const int middle = (low + high) / 2;
    if (m_CustomTargetIds[middle].ToUInt64() < id.ToUInt64()) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < m_CustomTargetIds.Count() && m_CustomTargetIds[low] == id ? m_CustomTargets[low] : nullptr;
}

void CZL_CameraMng::SelectTvCamerasInSets(CZL_CameraMng* const* managers, int count) {
  static const CObjectId s_tv("Tv Cameras");
  // A null array ends the loop at once, and null managers in it are skipped.
  for (int i = 0; managers != nullptr && i < count; ++i) {
    if (managers[i] != nullptr) managers[i]->SetNextCameraById(s_tv);
  }
}

void CZL_CameraMng::RemoveLateCamera(const CZL_Camera* camera) {
  for (int i = 0; i < m_LateCameras.Count(); ++i) {
    if (m_LateCameras[i] == camera) {
      m_LateCameras.EraseAt(i);
      return;
    }
  }
}

void CZL_CameraMng::RunLateCameras(KIV::CCamera* engineCamera) {
  // A camera may leave the list while it runs; the walk reads the count afresh.
  for (int i = 0; i < m_LateCameras.Count(); ++i) m_LateCameras[i]->LateUpdate(*this, engineCamera);
}

bool CZL_CameraMng::SelectNeighbourTarget(int direction) {
  CZL_BaseTarget* target = GetNeighbourTarget(direction);
  // False both when there is no neighbour in that direction and when following it fails.
  return target != nullptr && FollowTarget(target);
}

// ---- records ------------------------------------------------------------------------------------

const CObjectId& CZL_CameraMng::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::CameraMng); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CZL_CameraMng::SZL_SmoothTransition::GetMetadata() {
  using T = SZL_SmoothTransition;
  return DescribeClass<T, 5, kNotCreatable>({"SZL_SmoothTransition"}, [](ClassProperties& p) {
    p.Add<GReal>("m_fDuration", offsetof(T, m_fDuration), sizeof(GReal));
    p.Add<GBool>("m_bCommutative", offsetof(T, m_bCommutative), sizeof(GBool));
    p.Add<GBool>("m_bCustomSmooth", offsetof(T, m_bCustomSmooth), sizeof(GBool));
    p.AddEnum<filters::EInterpolationType>("m_eInterpolationType", offsetof(T, m_eInterpolationType), sizeof(GInt));
    p.AddEnum<ETimeFunction>("m_eInterpolationFunction", offsetof(T, m_eInterpolationFunction), sizeof(GInt));
  });
}

KIV::Metadata::Class* CZL_CameraMng::SZL_SmoothTransitionRule::GetMetadata() {
  using R = SZL_SmoothTransitionRule;
  return DescribeClass<R, 3>({"SZL_SmoothTransitionRule"}, [](ClassProperties& p) {
    p.Add<CObjectId>("m_FromCamera", offsetof(R, m_FromCamera), sizeof(CObjectId));
    p.Add<CObjectId>("m_ToCamera", offsetof(R, m_ToCamera), sizeof(CObjectId));
    // The transition lies inside the rule by value, so a matching rule can be copied out whole.
    p.Add<SZL_SmoothTransition>("m_TransitionInfo", offsetof(R, m_TransitionInfo), sizeof(SZL_SmoothTransition));
  });
}

KIV::Metadata::Class* CZL_CameraMng::SZL_SmoothTransitionRuleSet::GetMetadata() {
  using S = SZL_SmoothTransitionRuleSet;
  return DescribeClass<S, 1>({"SZL_SmoothTransitionRuleSet"}, [](ClassProperties& p) {
    p.AddArray<SZL_SmoothTransitionRule>("m_oRules", offsetof(S, m_oRules), sizeof(S::m_oRules));
  });
}

KIV::Metadata::Class* CZL_CameraMng::SZL_Params::Entry::GetMetadata() {
  using E = Entry;
  return DescribeClass<E, 2>({"CZL_CameraMngSZL_ParamsEntry"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Object", offsetof(E, Object), sizeof(CObjectId));
    p.Add<CObjectId>("Target", offsetof(E, Target), sizeof(CObjectId));
  });
}

KIV::Metadata::Class* CZL_CameraMng::SZL_Params::GetMetadata() {
  using P = CZL_CameraMng::SZL_Params;
  // Static because the class description keeps its address beyond this call.
  static const RecordInstancer<P> s_instancer;
  // The identifier given here is the one a record returns from GetClassID, which lets FindInFamily
  // get from a record to its class.
  ClassInfo info{"cameralib::CZL_CameraMngSZL_Params", CZL_CameraSet::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::CameraMng).ToUInt64(), nullptr, &s_instancer};
  return DescribeClass<P, 1>(info, [](ClassProperties& p) {
    p.AddArray<Entry>("CustomTargetsFromScene", offsetof(P, CustomTargetsFromScene), sizeof(P::CustomTargetsFromScene));
  });
}

KIV::Metadata::Class* CZL_CameraMng::CameraSwitchParams::GetMetadata() {
  using S = CameraSwitchParams;
  // Only the three names are described. The camera pointers in the same structure are for direct
  // listeners and stay invisible to readers that go through the metadata.
  return DescribeClass<S, 3, kNotCreatable>({"cameralibCameraSwitchParams"}, [](ClassProperties& p) {
    p.Add<CObjectId>("NewCameraName", offsetof(S, NewCameraName), sizeof(CObjectId));
    p.Add<CObjectId>("PrevCameraName", offsetof(S, PrevCameraName), sizeof(CObjectId));
    p.Add<CObjectId>("NewLeafCameraName", offsetof(S, NewLeafCameraName), sizeof(CObjectId));
  });
}

#pragma GCC diagnostic pop

}  // namespace cameralib

// The manager's record classes exist before the first camera file is read.
KIV::Metadata::Class* g_pCameraManagerRecordMetadata = cameralib::CZL_CameraMng::SZL_Params::GetMetadata();
// The order of these start-up objects does not matter where one class needs another as its parent,
// since it asks for it through GetMetadata.
KIV::Metadata::Class* g_pSmoothTransitionRulesMetadata =
    cameralib::CZL_CameraMng::SZL_SmoothTransitionRuleSet::GetMetadata();
KIV::Metadata::Class* g_pCameraSwitchParamsMetadata = cameralib::CZL_CameraMng::CameraSwitchParams::GetMetadata();
KIV::Metadata::Class* g_pSmoothTransitionMetadata = cameralib::CZL_CameraMng::SZL_SmoothTransition::GetMetadata();
KIV::Metadata::Class* g_pSmoothTransitionRuleMetadata = cameralib::CZL_CameraMng::SZL_SmoothTransitionRule::GetMetadata();
KIV::Metadata::Class* g_pCameraManagerEntryMetadata = cameralib::CZL_CameraMng::SZL_Params::Entry::GetMetadata();
