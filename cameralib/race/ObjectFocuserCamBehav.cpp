/*
 * Runs a camera as a state machine: free look, swinging to an element, flying to one and back, and
 * a frozen view that blurs in and out. SetParams supplies the record, Activate runs its queries
 * and returns to free look, and Update then lets the base class rotate the view before acting on
 * m_iState. The event handlers set the state, the saved views and the flight, and the next Update
 * carries these into the camera context. Completions are reported by raised events. The end of the
 * code describes the record's fields as metadata and registers the behaviour with the camera
 * factory during static initialisation.
 */
#include "cameralib/race/ObjectFocuserCamBehav.h"

#include "genericlib/queries/QueryResultAccess.h"

#include <cmath>
#include <cstddef>

#include "cameralib/AfxCategories.h"
#include "cameralib/Camera.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/EasingCurves.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/ShakeBehaviours.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/math/CameraMath.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"

namespace cameralib {

namespace focuser_detail {

using V3 = KIV::GVector3;

constexpr float kFocuserDegToRad = 0.017453292f;
// The first four paths are subscribed to in the constructor; the four ending in Complete are
// raised in answer.
constexpr const char* kGoToTargetEvent = "Race/Box/GoToTarget";
constexpr const char* kReturnBackEvent = "Race/Box/ReturnBack";
constexpr const char* kBeginBlurEvent = "Race/Box/BeginBlur";
constexpr const char* kBeginUnblurEvent = "Race/Box/BeginUnblur";
constexpr const char* kGoToCompleteEvent = "Race/Box/GoToComplete";
constexpr const char* kReturnCompleteEvent = "Race/Box/ReturnComplete";
constexpr const char* kBlurCompleteEvent = "Race/Box/BlurComplete";
constexpr const char* kUnblurCompleteEvent = "Race/Box/UnblurComplete";

V3 FocAdd(const V3& a, const V3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 FocSub(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 FocScale(const V3& a, float f) { return {a.x * f, a.y * f, a.z * f}; }
float FocDot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float FocLength(const V3& a) { return std::sqrt(FocDot(a, a)); }
bool FocFinite(const V3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }
// The unit vector; a zero (or non-finite) one stays as it is.
V3 FocUnit(const V3& a) {
  const float l = FocLength(a);
  // Callers can't count on length 1: a vector shorter than 1e-12, or one whose length overflows,
  // comes back unchanged.
  return l > 1e-12f && std::isfinite(l) ? FocScale(a, 1.0f / l) : a;
}
V3 FocRow(const KIV::GMatrix& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }
void FocSetRow(KIV::GMatrix& m, int r, const V3& v, float w) {
  m.m[r][0] = v.x;
  m.m[r][1] = v.y;
  m.m[r][2] = v.z;
  m.m[r][3] = w;
}
// The angle between unit vectors, with the ends taken exactly.
float FocAngle(const V3& a, const V3& b) {
  // The cut-offs keep acos away from products that rounding pushed past 1, which would give a
  // not-a-number. As a side effect, angles below about 0.81 degrees all count as 0, since
  // acos(0.9999) is about 0.0141. A zero vector gives a product of 0 and so a quarter turn.
  const float d = FocDot(a, b);
  if (d < -0.9999f) return 3.1415927f;
  if (d > 0.9999f) return 0.0f;
  return std::acos(d);
}
// v without its part along the unit axis, normalised.
V3 FocFlat(const V3& v, const V3& axis) { return FocUnit(FocSub(v, FocScale(axis, FocDot(v, axis)))); }
// Matrices here hold their axes in rows 0 to 2 and the position in row 3.
V3 FocOrigin(const SceneTargetManager::Element& e) { return FocRow(e.Transformation, 3); }

// The look-at frame of a view; a view without a direction (or with up along it) gets the world's
// axes at its eye instead of a frame of not-numbers.
KIV::GMatrix FocViewFrame(const V3& eye, const V3& interest, const V3& up) {
  KIV::GMatrix frame = KIV::GMatrix::IDENTITY;
  LookAtFrame::Set(frame, eye, interest, up);
  bool finite = true;
  // A good frame has unit axes, so a length of 0.5 or less marks a collapsed one. A not-a-number
  // fails the test as well.
  for (int r = 0; r < 3; ++r) finite = finite && FocFinite(FocRow(frame, r)) && FocLength(FocRow(frame, r)) > 0.5f;
  if (!finite) {
    frame = KIV::GMatrix::IDENTITY;
    FocSetRow(frame, 3, eye, 1.0f);
  }
  return frame;
}

// The first result of a registry query, when its property holds values of type T.
template <class T>
T* FocQueryFirst(const KIV::GString& text) {
  if (text.IsEmpty()) return nullptr;
  KIV::MetadataQuery query;
  KIV::MetadataQueryResult result;
  if (!query.Init(text.c_str()) || !query.Execute(result) || result.IsEmpty()) return nullptr;
  const KIV::Metadata::Property* property = result.GetProperty();
  // The handler comparison is what makes the cast below valid: a query that finds a property of
  // another type counts as finding nothing.
  if (property == nullptr || property->GetTypeHandler() != KIV::Metadata::GetMetadataTypeHandler<T>()) return nullptr;
  // The caller gets a raw pointer that it doesn't own. Activate keeps two of them across updates,
  // and SetCurrentId writes through one.
  return static_cast<T*>(result.GetResult(0));
}

// Every result of a query that finds scene target elements (anything else finds none).
void FocQueryElements(const KIV::GString& text, KIV::CGrowableArray<const SceneTargetManager::Element*>& out) {
  out.Clear();
  CollectMetadataQueryResults(text.c_str(), out, SceneTargetManager::Element::GetMetadata());
}

const KIV::LogContext& FocuserLog() {
  static const KIV::LogContext s_log("/camera/ObjectFocuser");
  return s_log;
}

void FocRaise(const char* path) {
  // Without a registry the event is dropped silently.
  if (EventRegistry* registry = EventRegistry::GetInstance()) registry->RaiseEvent(path, nullptr, nullptr);
}

}  // namespace focuser_detail

const CObjectId& CZL_ObjectFocuserCamBehav::TypeId() {
  // Being local to the function, the id is built on first use, so the registration at the end of
  // the code can ask for it during static initialisation.
  static const CObjectId s_id("ObjectFocuserCamBehav");
  return s_id;
}

CZL_ObjectFocuserCamBehav::SZL_Params::SZL_Params() {
  m_SmorzerConfig.ErrorHalvingTime = 0.3f;
  m_SmorzerConfig.InternalTimeStep = 1.0f / 30.0f;
}
CZL_ObjectFocuserCamBehav::SZL_Params::~SZL_Params() = default;
const CObjectId& CZL_ObjectFocuserCamBehav::SZL_Params::GetClassID() const { return TypeId(); }

CZL_ObjectFocuserCamBehav::CZL_ObjectFocuserCamBehav() {
  using namespace focuser_detail;
  // The handlers are bound from construction on, so an event can arrive before a record is set or
  // a context is known. That is why the flight code checks both for null.
  m_GoToTargetHandler.Subscribe(kGoToTargetEvent);
  m_GoToTargetHandler.Bind(this, &CZL_ObjectFocuserCamBehav::OnGoToTarget);
  m_ReturnBackHandler.Subscribe(kReturnBackEvent);
  m_ReturnBackHandler.Bind(this, &CZL_ObjectFocuserCamBehav::OnReturnBack);
  m_BeginBlurHandler.Subscribe(kBeginBlurEvent);
  m_BeginBlurHandler.Bind(this, &CZL_ObjectFocuserCamBehav::OnBeginBlur);
  m_BeginUnblurHandler.Subscribe(kBeginUnblurEvent);
  m_BeginUnblurHandler.Bind(this, &CZL_ObjectFocuserCamBehav::OnBeginUnblur);
}

CZL_ObjectFocuserCamBehav::~CZL_ObjectFocuserCamBehav() {
  // The handlers are bound to this object, so they leave their events before it goes; the focus
  // node is released last.
  m_GoToTargetHandler.Leave();
  m_ReturnBackHandler.Leave();
  m_BeginBlurHandler.Leave();
  m_BeginUnblurHandler.Leave();
  if (EventRegistry* registry = EventRegistry::GetInstance()) registry->AssignNode(m_pFocusEvent, nullptr);
}

void CZL_ObjectFocuserCamBehav::SetParams(const CZL_Behaviour::SZL_Params* record) {
  CZL_BehavRotation::SetParams(record);
  // Record() reads the pointer held by the base class, so the base call has to come first. With a
  // null record the focus event keeps its earlier node.
  const SZL_Params* p = Record();
  if (p == nullptr) return;
  if (EventRegistry* registry = EventRegistry::GetInstance()) {
    registry->AssignNode(m_pFocusEvent, p->m_FocusedTargetChangeEvent.c_str());
  }
}

void CZL_ObjectFocuserCamBehav::BindAfxCategory(CZL_AfxCategoryMng& categories) {
  m_pCategories = &categories;
  // Cleared before the checks, so that a record without a category name, or with an unknown one,
  // doesn't keep the category of an earlier binding.
  m_pBlurCategory = nullptr;
  const SZL_Params* p = Record();
  if (p == nullptr || p->m_sBlurAfxCategory.IsEmpty()) return;
  m_pBlurCategory = categories.FindCategory(p->m_sBlurAfxCategory.c_str());
  if (m_pBlurCategory == nullptr) return;
  m_pBlurCategory->SetDrivenByModifier(true);
  CZL_CameraMng* manager = GetOwner() != nullptr ? GetOwner()->FindRootManager() : nullptr;
  // If the root manager can't be reached yet, nothing is captured here and Update does it later
  // with its own context.
  if (manager != nullptr) m_BlurBlend.Capture(m_pBlurCategory->GetContent(), &manager->GetCameraData().m_AfterEffects);
}

SZL_CameraData* CZL_ObjectFocuserCamBehav::RootContext() const {
  CZL_CameraMng* manager = GetOwner() != nullptr ? GetOwner()->FindRootManager() : nullptr;
  return manager != nullptr ? &manager->GetCameraData() : m_pLastContext;
}

float CZL_ObjectFocuserCamBehav::Step(const SZL_CameraData& context) const {
  const SZL_Params* p = Record();
  const float step = p != nullptr && p->m_bUseGameTime ? context.m_fTimeStep : context.m_fRealTimeStep;
  // A step that isn't finite counts as no time passed, which keeps it out of the blur progress and
  // the swing filters.
  return std::isfinite(step) ? step : 0.0f;
}

bool CZL_ObjectFocuserCamBehav::Held(const SZL_CameraData& context) const {
  const SZL_Params* p = Record();
  // Real time is never held. The negated comparison makes a not-a-number step count as held too.
  // Holding stops the player's rotation and the navigation, while the flight and blur states still
  // run in Update.
  return p != nullptr && p->m_bUseGameTime && !(context.m_fTimeStep >= 1e-9f);
}

void CZL_ObjectFocuserCamBehav::FireFocus() {
  if (m_pFocusEvent != nullptr) m_pFocusEvent->Fire(nullptr, nullptr);
}

void CZL_ObjectFocuserCamBehav::SetCurrentId(const CObjectId& id) {
  if (m_pCurrentElementId == nullptr) return;
  *m_pCurrentElementId = id;
  FireFocus();
}

void CZL_ObjectFocuserCamBehav::ResetDirectionFilters(const SZL_CameraData& context) {
  using namespace focuser_detail;
  const SZL_Params* p = Record();
  // The view direction is split: its y goes to the height filter and its x and z to the smoother.
  // Swing puts the two together again, so both must start from the same view or the swing begins
  // with a jump.
  const V3 d = FocUnit(FocSub(context.m_vInterest, context.m_vPosition));
  m_DirectionSmoother.Reset();
  m_HeightFilter.Reset(p != nullptr ? p->m_SmorzerConfig.ErrorHalvingTime : 0.3f, d.y);
  m_HeightFilter.Update(0.0f, d.y);
  // A first update snaps the smoother to its target: with the same target it stays there.
  m_DirectionSmoother.Update({d.x, 0.0f, d.z}, 1e-6f);
}

void CZL_ObjectFocuserCamBehav::Activate(SZL_CameraData& context) {
  using namespace focuser_detail;
  m_pLastContext = &context;
  CZL_BehavRotation::Activate(context);
  const SZL_Params* p = Record();
  if (p == nullptr) return;
  // The smoother is given a pointer into the record, not values of its own.
  m_DirectionSmoother.SetConfig(&p->m_SmorzerConfig);
  m_pCurrentElementId = FocQueryFirst<CObjectId>(p->m_CurrentElementIdQuery);
  // Without a place to store the focused id the rest of the activation is skipped, and Update
  // stops after the rotation for the same reason.
  if (m_pCurrentElementId == nullptr) return;
  // Kept as a pointer, so the view reset and the sideways clamp read the matrix as it stands when
  // they run.
  m_pCameraMatrix = FocQueryFirst<KIV::GMatrix>(p->m_CameraQuery);
  if (const KIV::GMatrix* ancestor = FocQueryFirst<KIV::GMatrix>(p->m_CommonAncestorQuery)) {
    m_CommonAncestorMatrix = *ancestor;
  }
  FocQueryElements(p->m_TargetsQuery, m_Targets);
  FocQueryElements(p->m_WalkableTargetsQuery, m_WalkableTargets);
  // Writes an empty id and fires the focus event, so listeners learn that nothing is focused.
  SetCurrentId(CObjectId());
  m_HorizontalControl.SetParams(context, p->m_sHorizontalDigitalConfig);
  m_VerticalControl.SetParams(context, p->m_sVerticalDigitalConfig);
  m_bResetView = true;
  m_bPressHeld = false;
  // A copy, unlike the pointer above: it gives OnReturnBack a view to fly to when no flight to an
  // element has stored one, for example when it is called while the blur is coming in.
  m_StartMatrix = m_pCameraMatrix != nullptr ? *m_pCameraMatrix : KIV::GMatrix::IDENTITY;
  m_pWave = nullptr;
  if (GetOwner() != nullptr) {
    // If the camera has no such behaviour the pointer stays null and Update leaves out the fade.
    m_pWave = dynamic_cast<CZL_BehavWaveEffect*>(GetOwner()->FindBehaviour(GetCameraTypeId(ECameraType::BehavWaveEffect)));
  }
  ResetDirectionFilters(context);
  m_FlyTransition.Stop();
  m_iState = eFreeLook;
  focuser_detail::FocuserLog().Info("ObjectFocuser: %d target(s), %d walkable, camera matrix %s", m_Targets.Count(),
                      m_WalkableTargets.Count(), m_pCameraMatrix != nullptr ? "found" : "none");
}

void CZL_ObjectFocuserCamBehav::Update(SZL_CameraData& context) {
  using namespace focuser_detail;
  m_pLastContext = &context;
  const SZL_Params* p = Record();
  if (p == nullptr) return;
  // Taken once, so that rotation and navigation agree within one update.
  const bool held = Held(context);
  // 1. The player turns the view.
  if (!held) CZL_BehavRotation::Update(context);
  if (m_pCurrentElementId == nullptr) return;

  // 2-3. By state.
  float k = 0.0f;
  switch (m_iState) {
    case eFreeLook:
    case eSwinging:
      m_fBlurProgress = 0.0f;
      if (!held) Navigate(context);
      break;
    case eFlyingTo:
    case eHolding:
    case eFlyingBack: {
      m_fBlurProgress = 0.0f;
      const V3 eye = FocRow(m_GoalView, 3);
      // The goal is written in full first and the transition is applied on top of it. In eHolding
      // the goal alone remains, so the rotation done by the base class above has no effect on the
      // view.
      context.m_vPosition = eye;
      context.m_vUp = FocRow(m_GoalView, 1);
      context.m_vInterest = FocAdd(eye, FocRow(m_GoalView, 2));
      if (m_iState != eHolding) m_FlyTransition.Apply(context);
      // Runs in the same update as the last Apply. It also ends a flight that was stopped before
      // it began, so the completion event is still raised.
      if (!m_FlyTransition.IsRunning()) {
        if (m_iState == eFlyingBack) {
          FocRaise(kReturnCompleteEvent);
          m_iState = eFreeLook;
          focuser_detail::FocuserLog().Info("ObjectFocuser: back at the start view");
        } else if (m_iState == eFlyingTo) {
          FocRaise(kGoToCompleteEvent);
          m_iState = eHolding;
          focuser_detail::FocuserLog().Info("ObjectFocuser: the element is framed");
        }
      }
      // The state may have just changed above. A finished flight to an element now reads as
      // eHolding and gets k = 1, while a finished return reads as eFreeLook and keeps k = 0, so
      // the field of view ends where the ramp ended.
      float progress = 0.0f;
      if (m_FlyTransition.IsRunning() && m_FlyTransition.m_fDuration > 0.0f) {
        progress = m_FlyTransition.m_fElapsed / m_FlyTransition.m_fDuration;
        progress = progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
      }
      // The exponent bends the ramp. At progress 0.5 an exponent of 1 gives 0.5 in both
      // directions, while 2 gives 0.25 on the way in and 0.75 on the way back.
      const float linearity = p->m_OnScreenExtraFocalLinearity;
      if (m_iState == eFlyingTo) {
        k = std::pow(progress, linearity);
      } else if (m_iState == eHolding) {
        k = 1.0f;
      } else if (m_iState == eFlyingBack) {
        k = 1.0f - std::pow(progress, linearity);
      }
      // A negative exponent at progress 0 gives infinity; this drops it.
      if (!std::isfinite(k)) k = 0.0f;
      break;
    }
    default:  // the blur states
      // The view saved by OnBeginBlur is written back on each update, which undoes the rotation
      // already applied.
      context.m_vPosition = m_vSavedEye;
      context.m_vInterest = m_vSavedInterest;
      context.m_vUp = m_vSavedUp;
      if (m_iState == eBlurringIn) {
        // The speed is progress per unit of time: at 0.7 the full blur takes about 1.43 units.
        // Progress isn't reset when the direction changes, so an unblur that starts at 0.4 runs
        // down from 0.4.
        m_fBlurProgress += Step(context) * p->m_fBlurSpeed;
        if (m_fBlurProgress >= 1.0f) {
          m_fBlurProgress = 1.0f;
          FocRaise(kBlurCompleteEvent);
          m_iState = eBlurred;
        }
      } else if (m_iState == eBlurringOut) {
        m_fBlurProgress -= Step(context) * p->m_fBlurSpeed;
        if (m_fBlurProgress <= 0.0f) {
          m_fBlurProgress = 0.0f;
          FocRaise(kUnblurCompleteEvent);
          m_iState = eFreeLook;
        }
      } else {
        m_fBlurProgress = 1.0f;
      }
      // Progress is accumulated, so a value that isn't finite would otherwise stay in it for good.
      if (!std::isfinite(m_fBlurProgress)) m_fBlurProgress = 0.0f;
      break;
  }

  // 4. The world's field of view opens while an element is framed.
  const float world = context.m_fAfxFovOverride + (p->m_OnScreenExtraFocal - context.m_fAfxFovOverride) * k;
  if (std::isfinite(world)) context.m_fAfxFovOverride = world;

  // 5. The view back at the scene camera, looking at the default element.
  if (m_bResetView) {
    if (m_pCameraMatrix != nullptr) {
      const V3 eye = FocRow(*m_pCameraMatrix, 3);
      context.m_vPosition = eye;
      context.m_vInterest = FocAdd(eye, FocRow(*m_pCameraMatrix, 2));
      context.m_vUp = FocRow(*m_pCameraMatrix, 1);
    }
    if (m_Targets.Count() > 0) {
      // The first element stands in when the default id isn't in the list.
      const SceneTargetManager::Element* look = m_Targets[0];
      for (const SceneTargetManager::Element* e : m_Targets) {
        if (e->Id == p->m_DefaultTarget) {
          look = e;
          break;
        }
      }
      context.m_vInterest = FocOrigin(*look);
    }
    context.m_vUp = {0.0f, 1.0f, 0.0f};
    const V3 d = FocSub(context.m_vInterest, context.m_vPosition);
    // With the eye on the element there is no direction, so the earlier reference is kept.
    if (FocLength(d) > 1e-12f) m_vReferenceDirection = FocUnit(d);
    // The view has just jumped, so the filters must not carry on from the old direction.
    m_DirectionSmoother.Reset();
    m_HeightFilter.RequestReinit();
    m_bResetView = false;
  }

  // 6-8.
  if (m_BlurBlend.GetFloatCount() == 0 && m_BlurBlend.GetColorCount() == 0 && m_pBlurCategory != nullptr) {
    m_BlurBlend.Capture(m_pBlurCategory->GetContent(), &context.m_AfterEffects);
  }
  m_BlurBlend.Blend(m_fBlurProgress);
  // Zero or less leaves the context's own field of view; 60 gives about 1.047 radians.
  if (p->m_fDegFocal > 0.0f) context.m_fFov = p->m_fDegFocal * kFocuserDegToRad;
  if (m_pWave != nullptr) m_pWave->SetFadeValue(m_iState == eFreeLook || m_iState == eSwinging ? 1.0f : 0.0f);
}

void CZL_ObjectFocuserCamBehav::Navigate(SZL_CameraData& context) {
  using namespace focuser_detail;
  const float h = m_HorizontalControl.GetValue(context);
  const bool press = std::fabs(h) >= 0.2f;
  // The latch turns a held control into a single step: the value has to fall below 0.2 before
  // another press counts.
  if (!press) m_bPressHeld = false;
  if (press && !m_bPressHeld) {
    m_bPressHeld = true;
    // Only the start of a swing resets the filters. A press during a swing changes the target and
    // lets the motion run on from where it is.
    if (m_iState != eSwinging) ResetDirectionFilters(context);
    m_iState = eSwinging;
    // Exactly +-0.2 is a press that points nowhere: the current element stays selected.
    const int side = h > 0.2f ? 1 : (h < -0.2f ? -1 : 0);
    if (side != 0) SelectNext(context, side);
  }
  // The player's own rotation ends the swing. Reaching the element doesn't, so the view stays
  // drawn to it until then.
  if (m_iState == eSwinging && GetControlMagnitude() > 0.2f) m_iState = eFreeLook;
  // The automatic focus is left out while swinging, otherwise elements passed on the way would
  // take the focus from the chosen one.
  if (m_iState == eSwinging) {
    Swing(context);
  } else {
    AutoFocus(context);
  }
  // Comes last so that the side limits hold for a swing as well as for free look.
  ClampSideways(context);
}

void CZL_ObjectFocuserCamBehav::SelectNext(SZL_CameraData& context, int side) {
  using namespace focuser_detail;
  if (m_Targets.Count() == 0 || m_pCurrentElementId == nullptr) return;
  const SceneTargetManager::Element* current = nullptr;
  for (const SceneTargetManager::Element* e : m_Targets) {
    if (e->Id == *m_pCurrentElementId) {
      current = e;
      break;
    }
  }
  if (current == nullptr) {
    // When the stored id matches no element, the first one becomes the starting point. It is
    // written directly, without firing the focus event.
    current = m_Targets[0];
    *m_pCurrentElementId = current->Id;
  }
  const V3 eye = context.m_vPosition;
  KIV::GMatrix frame = KIV::GMatrix::IDENTITY;
  LookAtFrame::Set(frame, eye, FocOrigin(*current), {0.0f, 1.0f, 0.0f});
  const V3 right = FocRow(frame, 0);
  const V3 up = FocRow(frame, 1);
  // Directions are flattened against the frame's up axis, so height plays no part in choosing the
  // neighbour.
  const V3 r = FocFlat(FocSub(FocOrigin(*current), eye), up);
  const SceneTargetManager::Element* best = nullptr;
  float bestAngle = 100000.0f;
  for (const SceneTargetManager::Element* e : m_Targets) {
    if (e == current) continue;
    const V3 t = FocFlat(FocSub(FocOrigin(*e), eye), up);
    const float sideness = FocDot(t, right);
    // A sideness of exactly 0 passes for both sides, so an element straight ahead or straight
    // behind can be reached by either press.
    const bool candidate = sideness == 0.0f || (side > 0 ? sideness > 0.0f : sideness < 0.0f);
    if (!candidate) continue;
    // With r = (0, 0, 1), right = (1, 0, 0) and side 1, an element at (0.6, 0, 0.8) has angle 0.64
    // and one at (0.8, 0, 0.6) has 0.93, so the first wins. One at (-0.6, 0, 0.8) was skipped
    // above. On a tie the earlier in the list stays.
    const float angle = FocAngle(r, t);
    if (angle < bestAngle) {
      bestAngle = angle;
      best = e;
    }
  }
  if (best != nullptr) {
    // The reference keeps its height, unlike the flattened directions used for the choice, so the
    // swing also moves up or down to the element.
    m_vReferenceDirection = FocUnit(FocSub(FocOrigin(*best), eye));
    SetCurrentId(best->Id);
  } else {
    // Nothing lies on that side: the press brings the view back to the current element and no
    // event fires.
    m_vReferenceDirection = FocUnit(FocSub(FocOrigin(*current), eye));
  }
}

void CZL_ObjectFocuserCamBehav::Swing(SZL_CameraData& context) {
  // Used without a null check here and in the two methods below; Update has already returned when
  // there is no record.
  const SZL_Params* p = Record();
  const float step = Step(context);
  m_HeightFilter.SetHalvingTimes(p->m_SmorzerConfig.ErrorHalvingTime, 1.0f / 60.0f, m_HeightFilter.m_fMaxStep);
  const KIV::GVector3 flat{m_vReferenceDirection.x, 0.0f, m_vReferenceDirection.z};
  const KIV::GVector3 swung = m_DirectionSmoother.Update(flat, step);
  m_HeightFilter.Update(step, m_vReferenceDirection.y);
  const KIV::GVector3 interest{context.m_vPosition.x + swung.x, context.m_vPosition.y + m_HeightFilter.GetValue(),
                               context.m_vPosition.z + swung.z};
  // A reference straight up or down (or on the eye) has no direction to swing to: the view stays.
  const float dx = interest.x - context.m_vPosition.x, dy = interest.y - context.m_vPosition.y,
              dz = interest.z - context.m_vPosition.z;
  if (focuser_detail::FocFinite(interest) && dx * dx + dy * dy + dz * dz > 1e-12f) context.m_vInterest = interest;
}

void CZL_ObjectFocuserCamBehav::AutoFocus(SZL_CameraData& context) {
  using namespace focuser_detail;
  const SZL_Params* p = Record();
  if (m_Targets.Count() == 0 || m_pCurrentElementId == nullptr) return;
  const V3 eye = context.m_vPosition;
  const V3 d = FocUnit(FocSub(context.m_vInterest, eye));
  const SceneTargetManager::Element* best = nullptr;
  float bestAngle = 100000.0f;
  for (const SceneTargetManager::Element* e : m_Targets) {
    // Measured in full 3D from the centre of the view, unlike the flat angles in SelectNext.
    const float angle = FocAngle(d, FocUnit(FocSub(FocOrigin(*e), eye)));
    if (angle < bestAngle) {
      bestAngle = angle;
      best = e;
    }
  }
  // The product is half the cone's opening: a field of view of 60 degrees with ratio 0.6 accepts
  // elements within 18 degrees. Outside the cone the old focus stays. The id comparison keeps the
  // event from firing again for the element already focused.
  if (best != nullptr && context.m_fFov * p->m_fSelectConeFovRatio * 0.5f > bestAngle && best->Id != *m_pCurrentElementId) {
    SetCurrentId(best->Id);
  }
}

void CZL_ObjectFocuserCamBehav::ClampSideways(SZL_CameraData& context) const {
  using namespace focuser_detail;
  const SZL_Params* p = Record();
  const KIV::GMatrix& m = m_pCameraMatrix != nullptr ? *m_pCameraMatrix : KIV::GMatrix::IDENTITY;
  // The arithmetic below relies on these rows being unit length and at right angles to each other.
  const V3 right = FocRow(m, 0), up = FocRow(m, 1), forward = FocRow(m, 2);
  const V3 d = FocUnit(FocSub(context.m_vInterest, context.m_vPosition));
  const float e = FocDot(d, up);
  const V3 g = FocFlat(d, up);
  const float a = FocAngle(g, forward);
  // A positive part along row 0 selects the AtLeft limit, and anything else the AtRight one.
  const bool left = FocDot(g, right) > 0.0f;
  const float limit = (left ? p->m_fMaxDegAngleAtLeft : p->m_fMaxDegAngleAtRight) * kFocuserDegToRad;
  if (!(a > limit)) return;
  // Only the horizontal heading is clamped and the vertical part e is kept. With a limit of 60
  // degrees on the positive side and e = 0.6, horizontal is 0.8 and the new direction is 0.4
  // forward, 0.69 along row 0 and 0.6 up, again of length 1. The interest point thus ends one unit
  // from the eye.
  const V3 side = FocScale(right, left ? std::sin(limit) : -std::sin(limit));
  const V3 clamped = FocAdd(FocScale(forward, std::cos(limit)), side);
  // Rounding can take e slightly past 1; fmax keeps the root from becoming a not-a-number.
  const float horizontal = std::sqrt(std::fmax(0.0f, 1.0f - e * e));
  const V3 interest = FocAdd(FocAdd(context.m_vPosition, FocScale(clamped, horizontal)), FocScale(up, e));
  if (FocFinite(interest)) context.m_vInterest = interest;
}

void CZL_ObjectFocuserCamBehav::StartFlight() {
  const SZL_Params* p = Record();
  SZL_CameraData* root = RootContext();
  if (p == nullptr || root == nullptr) return;
  // The flight starts from the root context as it is now. Its end isn't passed here: Update takes
  // that from m_GoalView, so callers fill it in as well.
  m_FlyTransition.Start(*root, p->m_fTransitionDuration, p->m_TimeFunction, filters::eLinearInterpolation, nullptr);
}

void CZL_ObjectFocuserCamBehav::OnGoToTarget(SceneTargetManager::Element& element) {
  using namespace focuser_detail;
  m_iState = eFlyingTo;
  bool walkable = false;
  for (const SceneTargetManager::Element* e : m_WalkableTargets) walkable = walkable || e->Id == element.Id;
  const SZL_Params* p = Record();
  SZL_CameraData* root = RootContext();
  if (!walkable || p == nullptr || root == nullptr) return;
  // The view at the moment of the event is what OnReturnBack later flies to.
  m_StartMatrix = FocViewFrame(root->m_vPosition, root->m_vInterest, root->m_vUp);

  const KIV::GMatrix& t = element.Transformation;
  V3 x = FocRow(t, 0), y = FocRow(t, 1), z = FocRow(t, 2), o = FocRow(t, 3);
  const float tanHalf = std::tan(root->m_fFov * 0.5f);
  const float zLength = FocLength(z);
  // The distance at which the element's height plus its border fills the vertical field of view.
  // For height 2, ratio 0.2, 60 degrees and no offset: 2 * 1.2 * 0.5 / 0.577 = 2.08.
  const float distance = FocLength(y) * (p->m_fFrameBoderRatio + 1.0f) * 0.5f / tanHalf + p->m_fFrameDistOffset;
  // An element without depth axis, or a field of view that frames nothing, gives no goal: the view
  // stays and the flight completes at once.
  if (!(zLength > 1e-9f) || !(tanHalf > 1e-9f) || !std::isfinite(distance)) {
    m_GoalView = FocViewFrame(root->m_vPosition, root->m_vInterest, root->m_vUp);
    m_FlyTransition.Stop();
    focuser_detail::FocuserLog().Warning("ObjectFocuser: element %016llx cannot be framed (no depth axis or field of view)",
                           static_cast<unsigned long long>(element.Id.ToUInt64()));
    return;
  }
  // Rows 0 and 1 are full edges starting at a corner in row 3. When the height edge points down,
  // the corner moves to its other end and the edge is turned, which keeps the centre: corner y 2
  // with edge -2 becomes corner 0 with edge 2, and both have their middle at 1.
  if (y.y < 0.0f) {
    o = FocAdd(o, y);
    y = FocScale(y, -1.0f);
  }
  o = FocAdd(FocAdd(o, FocScale(x, 0.5f)), FocScale(y, 0.5f));
  // Dividing by the length of z makes the offset a true distance, whatever the scale of the
  // element.
  o = FocAdd(o, FocScale(z, distance / zLength));
  FocSetRow(m_GoalView, 0, x, 0.0f);
  FocSetRow(m_GoalView, 1, y, 0.0f);
  // The eye was moved along z, so looking back at the element means facing along -z. The rows keep
  // the element's edge lengths and aren't normalised.
  FocSetRow(m_GoalView, 2, FocScale(z, -1.0f), 0.0f);
  FocSetRow(m_GoalView, 3, o, 1.0f);
  StartFlight();
  focuser_detail::FocuserLog().Info("ObjectFocuser: flies to element %016llx, eye (%.3f, %.3f, %.3f)",
                      static_cast<unsigned long long>(element.Id.ToUInt64()), o.x, o.y, o.z);
}

void CZL_ObjectFocuserCamBehav::OnReturnBack() {
  // In these states there is no framed view to leave, so completion is raised at once and the
  // state is left alone.
  if (m_iState == eFreeLook || m_iState == eSwinging || m_iState == eBlurred || m_iState == eBlurringOut) {
    focuser_detail::FocRaise(focuser_detail::kReturnCompleteEvent);
    return;
  }
  m_GoalView = m_StartMatrix;
  m_iState = eFlyingBack;
  StartFlight();
  focuser_detail::FocuserLog().Info("ObjectFocuser: flies back");
}

void CZL_ObjectFocuserCamBehav::OnBeginBlur() {
  // Without a context the views saved earlier stay in use, and the blur still begins.
  if (SZL_CameraData* root = RootContext()) {
    m_vSavedEye = root->m_vPosition;
    m_vSavedInterest = root->m_vInterest;
    m_vSavedUp = root->m_vUp;
  }
  m_iState = eBlurringIn;
}

void CZL_ObjectFocuserCamBehav::OnBeginUnblur() {
  if (m_iState == eBlurringIn || m_iState == eBlurred) {
    // Only the direction changes; Update raises the completion once progress is down to 0.
    m_iState = eBlurringOut;
  } else if (m_iState != eBlurringOut) {
    focuser_detail::FocRaise(focuser_detail::kUnblurCompleteEvent);
  }
}

// ---- record ----

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ZL_MEMBER(P, m) offsetof(P, m), sizeof(P::m)

KIV::Metadata::Class* CZL_ObjectFocuserCamBehav::SZL_Params::GetMetadata() {
  using P = CZL_ObjectFocuserCamBehav::SZL_Params;
  // Static because the class description is given a pointer to it.
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_ObjectFocuserCamBehavSZL_Params", CZL_BehavRotation::SZL_Params::GetMetadata(),
                 TypeId().ToUInt64(), nullptr, &s_instancer};
  return DescribeClass<P, 26>(info, [](ClassProperties& p) {
    // Each entry ties a name to a field's offset and size. The strings repeat the field names
    // letter for letter, so renaming a field means deciding whether its published name changes as
    // well.
    p.Add<GString>("m_CameraQuery", ZL_MEMBER(P, m_CameraQuery));
    p.Add<GString>("m_CommonAncestorQuery", ZL_MEMBER(P, m_CommonAncestorQuery));
    p.Add<GString>("m_TargetsQuery", ZL_MEMBER(P, m_TargetsQuery));
    p.Add<GString>("m_WalkableTargetsQuery", ZL_MEMBER(P, m_WalkableTargetsQuery));
    p.Add<GString>("m_FocusedTargetChangeEvent", ZL_MEMBER(P, m_FocusedTargetChangeEvent));
    p.Add<GString>("m_CurrentElementIdQuery", ZL_MEMBER(P, m_CurrentElementIdQuery));
    p.Add<GReal>("m_fDegFocal", ZL_MEMBER(P, m_fDegFocal));
    p.Add<GReal>("m_fSelectConeFovRatio", ZL_MEMBER(P, m_fSelectConeFovRatio));
    p.Add<CZL_Input::SZL_Params>("m_sHorizontalDigitalConfig", ZL_MEMBER(P, m_sHorizontalDigitalConfig));
    p.Add<CZL_Input::SZL_Params>("m_sVerticalDigitalConfig", ZL_MEMBER(P, m_sVerticalDigitalConfig));
    p.Add<filters::SphericalFirstOrder::Config>("m_SmorzerConfig", ZL_MEMBER(P, m_SmorzerConfig));
    p.Add<GReal>("m_fNavigationAngleErrorDeg", ZL_MEMBER(P, m_fNavigationAngleErrorDeg));
    p.Add<GReal>("m_fMaxDegAngleAtLeft", ZL_MEMBER(P, m_fMaxDegAngleAtLeft));
    p.Add<GReal>("m_fMaxDegAngleAtRight", ZL_MEMBER(P, m_fMaxDegAngleAtRight));
    p.Add<GReal>("m_fFrameBoderRatio", ZL_MEMBER(P, m_fFrameBoderRatio));
    p.Add<GReal>("m_fFrameDistOffset", ZL_MEMBER(P, m_fFrameDistOffset));
    p.Add<GReal>("m_fTransitionDuration", ZL_MEMBER(P, m_fTransitionDuration));
    // The field is a plain int, so it is described as an enum explicitly, with the size of GInt.
    p.AddEnum<ETimeFunction>("m_TimeFunction", offsetof(P, m_TimeFunction), sizeof(GInt));
    p.Add<GString>("m_sBlurAfxCategory", ZL_MEMBER(P, m_sBlurAfxCategory));
    p.Add<GReal>("m_fBlurSpeed", ZL_MEMBER(P, m_fBlurSpeed));
    p.Add<GBool>("m_bUseGameTime", ZL_MEMBER(P, m_bUseGameTime));
    p.Add<GReal>("m_OnScreenExtraFocal", ZL_MEMBER(P, m_OnScreenExtraFocal));
    p.Add<GReal>("m_OnScreenExtraFocalLinearity", ZL_MEMBER(P, m_OnScreenExtraFocalLinearity));
    p.Add<CObjectId>("m_DefaultTarget", ZL_MEMBER(P, m_DefaultTarget));
  });
}

#undef ZL_MEMBER
#pragma GCC diagnostic pop

}  // namespace cameralib

// Initialising this global builds the record's description at start-up rather than on first
// request.
KIV::Metadata::Class* g_pObjectFocuserCamBehavParamsMetadata =
    cameralib::CZL_ObjectFocuserCamBehav::SZL_Params::GetMetadata();
// The lambda runs for its side effect, and the constant only gives it a place to run during static
// initialisation. Registration ties the type id to a function that creates the behaviour.
const bool g_bObjectFocuserRegistered = [] {
  using namespace cameralib;
  CZL_GameCameraBehavFactory::GameTable().Register(CZL_ObjectFocuserCamBehav::TypeId(),
                                                   &CreateWithAllocator<CZL_Behaviour, CZL_ObjectFocuserCamBehav>);
  return true;
}();
