#pragma once
// CZL_ObjectFocuserCamBehav: a camera that looks round a scene of selectable objects (the pit box's
// items). The player turns the view freely, a left or right press swings it to the next object on
// that side, the object nearest the centre of the view takes the focus, and on the menus' events the
// camera flies to frame one object, flies back, or blurs the view behind a menu. The objects are the
// elements of a scene target manager, found by metadata queries; the menus talk to the behaviour only
// through named events.
#include "cameralib/CameraInputs.h"
#include "cameralib/HalvingTimeFilter.h"
#include "cameralib/MotionRecords.h"
#include "cameralib/cameras/SmoothTransition.h"
#include "gamelibs/data/LayeredData.h"
#include "gamelibs/data/SceneTargetManager.h"
#include "gamelibs/filters/SphericalFilters.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

namespace cameralib {

class CZL_AfxCategory;
class CZL_AfxCategoryMng;
class CZL_BehavWaveEffect;

class CZL_ObjectFocuserCamBehav : public CZL_BehavRotation {
 public:
  // "cameralib::CZL_ObjectFocuserCamBehavSZL_Params".
  struct SZL_Params : CZL_BehavRotation::SZL_Params {
    SZL_Params();
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    static KIV::Metadata::Class* GetMetadata();

    KIV::GString m_CameraQuery;          // a matrix: the scene camera
    KIV::GString m_CommonAncestorQuery;  // a matrix copied at activation
    KIV::GString m_TargetsQuery;         // the selectable elements
    KIV::GString m_WalkableTargetsQuery; // the elements the camera may fly to
    KIV::GString m_FocusedTargetChangeEvent;
    KIV::GString m_CurrentElementIdQuery;  // the focused element's id; without it only the rotation runs
    float m_fDegFocal = 60.0f;
    float m_fSelectConeFovRatio = 0.6f;
    CZL_Input::SZL_Params m_sHorizontalDigitalConfig;
    CZL_Input::SZL_Params m_sVerticalDigitalConfig;
    filters::SphericalFirstOrder::Config m_SmorzerConfig;
    float m_fNavigationAngleErrorDeg = 20.0f;  // read by nothing
    float m_fMaxDegAngleAtLeft = 90.0f;
    float m_fMaxDegAngleAtRight = 90.0f;
    float m_fFrameBoderRatio = 0.2f;
    float m_fFrameDistOffset = 0.0f;
    float m_fTransitionDuration = 1.0f;
    int m_TimeFunction = 3;  // ETimeFunction of the flights
    KIV::GString m_sBlurAfxCategory;
    float m_fBlurSpeed = 0.7f;
    bool m_bUseGameTime = false;
    float m_OnScreenExtraFocal = 80.0f;
    float m_OnScreenExtraFocalLinearity = 1.0f;
    CObjectId m_DefaultTarget;
  };

  enum EState : int {
    eFreeLook = 0,
    eSwinging = 1,
    eFlyingTo = 2,
    eHolding = 3,
    eFlyingBack = 4,
    eBlurringIn = 5,
    eBlurred = 6,
    eBlurringOut = 7,
  };

  static const CObjectId& TypeId();

  // Subscribes the four box events.
  CZL_ObjectFocuserCamBehav();
  ~CZL_ObjectFocuserCamBehav() override;

  // Keeps the record and points the focus event at its path.
  void SetParams(const CZL_Behaviour::SZL_Params* record) override;
  // The blur category, driven by this behaviour, bound to the root manager's after-effects.
  void BindAfxCategory(CZL_AfxCategoryMng& categories) override;
  // The queries run again, the element lists rebuilt, the focus cleared; the view is reset on the
  // next update; free look.
  void Activate(SZL_CameraData& context) override;
  void Update(SZL_CameraData& context) override;

  // The box events (the menus raise them through the event registry).
  void OnGoToTarget(SceneTargetManager::Element& element);
  void OnReturnBack();
  void OnBeginBlur();
  void OnBeginUnblur();

  int GetState() const { return m_iState; }
  float GetBlurProgress() const { return m_fBlurProgress; }
  const KIV::GMatrix& GetGoalView() const { return m_GoalView; }
  const KIV::GVector3& GetReferenceDirection() const { return m_vReferenceDirection; }
  int GetTargetCount() const { return m_Targets.Count(); }
  int GetWalkableTargetCount() const { return m_WalkableTargets.Count(); }
  const CZL_AfxCategory* GetBlurCategory() const { return m_pBlurCategory; }

 private:
  const SZL_Params* Record() const { return static_cast<const SZL_Params*>(m_pParams); }
  // The context of the camera's root manager, else the one of the last activation or update.
  SZL_CameraData* RootContext() const;
  float Step(const SZL_CameraData& context) const;
  bool Held(const SZL_CameraData& context) const;
  void FireFocus();
  void SetCurrentId(const CObjectId& id);
  // The smoother snapped to the view's flat direction, the height filter to its vertical part.
  void ResetDirectionFilters(const SZL_CameraData& context);
  void Navigate(SZL_CameraData& context);
  void SelectNext(SZL_CameraData& context, int side);
  void Swing(SZL_CameraData& context);
  void AutoFocus(SZL_CameraData& context);
  void ClampSideways(SZL_CameraData& context) const;
  void StartFlight();

  int m_iState = eFreeLook;
  const KIV::GMatrix* m_pCameraMatrix = nullptr;
  KIV::GMatrix m_CommonAncestorMatrix = KIV::GMatrix::IDENTITY;
  KIV::CGrowableArray<const SceneTargetManager::Element*> m_Targets;
  KIV::CGrowableArray<const SceneTargetManager::Element*> m_WalkableTargets;
  CObjectId* m_pCurrentElementId = nullptr;
  bool m_bResetView = false;
  bool m_bPressHeld = false;
  KIV::GVector3 m_vReferenceDirection{0.0f, 0.0f, 1.0f};
  EventRegistry::EventNode* m_pFocusEvent = nullptr;
  CZL_Input m_HorizontalControl;
  CZL_Input m_VerticalControl;
  filters::SphericalFirstOrder m_DirectionSmoother;
  HalvingTimeFilter m_HeightFilter;
  RegistryMethodHandler<CZL_ObjectFocuserCamBehav, SceneTargetManager::Element> m_GoToTargetHandler;
  RegistryMethodHandler<CZL_ObjectFocuserCamBehav, void> m_ReturnBackHandler;
  RegistryMethodHandler<CZL_ObjectFocuserCamBehav, void> m_BeginBlurHandler;
  RegistryMethodHandler<CZL_ObjectFocuserCamBehav, void> m_BeginUnblurHandler;
  SZL_SmoothTransitionState m_FlyTransition;
  KIV::GMatrix m_StartMatrix = KIV::GMatrix::IDENTITY;
  KIV::GMatrix m_GoalView = KIV::GMatrix::IDENTITY;
  float m_fBlurProgress = 0.0f;
  KIV::GVector3 m_vSavedEye;
  KIV::GVector3 m_vSavedInterest;
  KIV::GVector3 m_vSavedUp;
  CZL_AfxCategory* m_pBlurCategory = nullptr;
  LayeredData::ContentBlender m_BlurBlend;
  CZL_AfxCategoryMng* m_pCategories = nullptr;
  CZL_BehavWaveEffect* m_pWave = nullptr;
  SZL_CameraData* m_pLastContext = nullptr;
};

}  // namespace cameralib
