#pragma once
// CZL_CameraMng: the outermost camera set of a view and its bridge to the engine. It owns the camera
// data of its frames; once per frame (Update with the frame record) it fills the data, runs the current
// chain of cameras, detects cuts, drives the engine camera and the render world's viewport, blends
// smoothly after a switch, and tells its listeners and the event registry ("Camera/" + name +
// "/Switch", "/Changed", "/Discontinuity") of switches and cuts. Its records and data are published in
// the metadata registry under "Cameras." + name. It can be frozen (both time steps become 0).
#include <atomic>

#include "cameralib/CameraData.h"
#include "cameralib/CameraSet.h"
#include "cameralib/EasingCurves.h"
#include "cameralib/EventHandle.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/Publisher.h"
#include "kiv/core/TString.h"

namespace KIV {
class CCamera;
}
namespace curvelib {
template <class Point>
class AbstractParametricCurve;
}

namespace cameralib {

class CZL_BaseTarget;
class CZL_BaseTargetList;
class CZL_CameraTargetOwner;
class SplineParameterSpecializer;

class CZL_CameraMng : public CZL_CameraSet {
 public:
  // One smooth transition ("SZL_SmoothTransition"); the defaults are those of a switch.
  struct SZL_SmoothTransition {
    float m_fDuration = 2.0f;  // seconds of real time
    bool m_bCommutative = false;
    bool m_bCustomSmooth = false;  // no blend, but no cut either
    filters::EInterpolationType m_eInterpolationType = filters::eCylindricalInterpolation;
    ETimeFunction m_eInterpolationFunction = eFunctionSShapedPolynomial;
    static KIV::Metadata::Class* GetMetadata();
  };
  // "SZL_SmoothTransitionRule": the transition of switches from or to a named camera.
  struct SZL_SmoothTransitionRule {
    CObjectId m_FromCamera;
    CObjectId m_ToCamera;
    SZL_SmoothTransition m_TransitionInfo;
    static KIV::Metadata::Class* GetMetadata();
  };
  // "SZL_SmoothTransitionRuleSet": the rules in file order.
  struct SZL_SmoothTransitionRuleSet {
    KIV::CGrowableArray<SZL_SmoothTransitionRule> m_oRules;
    static KIV::Metadata::Class* GetMetadata();
  };
  // "cameralib::CZL_CameraMngSZL_Params": the manager's record.
  struct SZL_Params : CZL_CameraSet::SZL_Params {
    // "CZL_CameraMngSZL_ParamsEntry": a scene object whose world matrix is offered as a custom target.
    struct Entry {
      CObjectId Object;
      CObjectId Target;
      static KIV::Metadata::Class* GetMetadata();
    };
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<Entry> CustomTargetsFromScene;
  };
  // "cameralibCameraSwitchParams": what a switch notification carries.
  struct CameraSwitchParams {
    CZL_Camera* m_pPrevious = nullptr;
    CZL_Camera* m_pNew = nullptr;
    CZL_Camera* m_pNewLeaf = nullptr;
    CObjectId NewCameraName;
    CObjectId PrevCameraName;
    CObjectId NewLeafCameraName;
    static KIV::Metadata::Class* GetMetadata();
  };
  using FrameInput = SZL_CameraFrame;

  // Observers of switches, cuts, target changes and input use, called in subscription order.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void OnCameraChanged(const CameraSwitchParams& params) { (void)params; }
    virtual void OnTargetChanged(SZL_CameraData& context, CZL_BaseTarget* previous, CZL_BaseTarget* next) {
      (void)context;
      (void)previous;
      (void)next;
    }
    virtual void OnCut() {}
    virtual void OnInputUsageChanged(unsigned previous, unsigned next) {
      (void)previous;
      (void)next;
    }
  };

  CZL_CameraMng() : CZL_CameraMng("", 0, nullptr) {}
  CZL_CameraMng(const char* name, int viewport, CZL_BaseTargetList* targets);
  ~CZL_CameraMng() override;

  bool IsManager() const override { return true; }

  // The set's update, only while the manager has a record.
  void Update(SZL_CameraData& context) override;
  // The frame: nothing without an engine camera.
  void Update(const SZL_CameraFrame& frame);
  // The set's reload, then the manager bound down the tree and the record published as ".All".
  void ReloadBehaviours() override;

  SZL_CameraData& GetCameraData() { return m_Data; }
  // How hard the player moved the camera in the last frame: the largest camera input it read (0
  // while nothing moves it).
  virtual float GetMovementValue() const { return m_fMovementValue; }
  const char* GetName() const { return m_Name.c_str(); }
  int GetViewportIndex() const { return m_iViewport; }
  CZL_BaseTargetList* GetTargetList() const { return m_pTargetList; }

  // ---- what derived managers answer ----
  virtual CZL_BaseTarget* GetFollowedTarget() { return nullptr; }
  virtual CZL_BaseTarget* GetTargetByIndex(int index) {
    (void)index;
    return nullptr;
  }
  virtual bool FollowTarget(CZL_BaseTarget* target) {
    (void)target;
    return false;
  }
  // The collision query of camera behaviours; no hit in the base.
  virtual bool RayQuery(const KIV::GVector3& start, const KIV::GVector3& end, KIV::GVector3& hitPoint,
                        KIV::GVector3& hitNormal) {
    (void)start;
    (void)end;
    (void)hitPoint;
    (void)hitNormal;
    return false;
  }
  bool CastRay(const KIV::GVector3& start, const KIV::GVector3& end, KIV::GVector3& hitPoint, KIV::GVector3& hitNormal) {
    return RayQuery(start, end, hitPoint, hitNormal);
  }
  // The track spline spline camera sets use; none in the base.
  virtual const curvelib::AbstractParametricCurve<KIV::GVector3>* GetTrackSpline() const { return nullptr; }
  // Tells the listeners and raises "Switch".
  virtual void NotifyCameraChanged(CZL_Camera* previous, CZL_Camera* next);
  virtual void OnCut(SZL_CameraData& context);
  // Whether a switch from one leaf camera to another blends, and how (see the rules).
  virtual bool GetSmoothTransition(CZL_Camera* from, CZL_Camera* to, SZL_SmoothTransition& transition);
  // Whether a change of followed target blends; never in the base.
  virtual bool GetTargetSwitchTransition(CZL_BaseTarget* target, SZL_SmoothTransition& transition) {
    (void)target;
    (void)transition;
    return false;
  }

  // ---- rules, targets ----
  // Kept (not owned) and published as ".SmoothTransitions"; null removes them.
  void SetSmoothTransitionRules(SZL_SmoothTransitionRuleSet* rules);
  SZL_SmoothTransitionRuleSet* GetSmoothTransitionRules() const { return m_pRules; }
  // The object's camera target becomes the pending target; with reset a change is a cut.
  CZL_BaseTarget* FollowObject(CZL_CameraTargetOwner* object, bool reset);
  CZL_CameraTargetOwner* GetFollowedObject() const;
  CZL_CameraTargetOwner* GetPendingFollowedObject() const;
  // The pending target becomes the followed one (blended or cut), the listeners are told.
  void ApplyPendingTarget();
  bool SetCustomTarget(const CObjectId& id, const KIV::GMatrix* matrix);
  const KIV::GMatrix* FindCustomTarget(const CObjectId& id) const;
  // Each manager's child "Tv Cameras" (the name the race's TV set is loaded under) becomes pending.
  static void SelectTvCamerasInSets(CZL_CameraMng* const* managers, int count);
  // Marks a cut, zeroes the view velocity and ends the running transition.
  void Cut();

  // ---- listeners ----
  PublisherHelper<Listener>& GetListeners() { return m_Listeners; }
  bool IsCutPending() const { return m_bCutPending; }
  void ClearCutPending() { m_bCutPending = false; }

  // ---- the cameras run after the frame (not owned) ----
  bool AddLateCamera(CZL_Camera* camera) { return m_LateCameras.PushBack(camera); }
  // The first equal entry leaves the list (the later ones move down); others leave it unchanged.
  void RemoveLateCamera(const CZL_Camera* camera);
  // LateUpdate(this, engine camera) of each late camera in list order.
  void RunLateCameras(KIV::CCamera* engineCamera);
  int GetLateCameraCount() const { return m_LateCameras.Count(); }

  // The one-byte flag of the manager; the argument is not used.
  void RaiseFlag(int ignored) {
    (void)ignored;
    m_bFlag = true;
  }
  bool IsFlagRaised() const { return m_bFlag; }

  // The freeze (pause) counter: frozen while above 0 (read atomically).
  void Freeze() { m_FreezeCount.fetch_add(1); }
  void Unfreeze() { m_FreezeCount.fetch_sub(1); }
  bool IsFrozen() const { return m_FreezeCount.fetch_add(0) != 0; }

  void SetSplineParameterSpecializer(SplineParameterSpecializer* specializer) { m_pSpecializer = specializer; }
  SplineParameterSpecializer* GetSplineParameterSpecializer() const { return m_pSpecializer; }

  // The target next to the current one (0 next, 1 previous; the base manager knows none).
  virtual CZL_BaseTarget* GetNeighbourTarget(int direction) {
    (void)direction;
    return nullptr;
  }
  bool SelectNeighbourTarget(int direction);

  // The registry name of one of the manager's entries ("Cameras." + name + suffix).
  KIV::GString RegistryName(const char* suffix) const;
  // "Camera/" + name + suffix.
  KIV::GString EventPath(const char* suffix) const;
  CZL_Camera* GetLastLeaf() const { return m_pLastLeaf; }

 private:
  void Publish(const char* suffix, void* object, const KIV::Metadata::Class* cls);
  void Unpublish(const char* suffix);
  void RaiseNamedEvent(EventRegistry::EventNode* node, const char* suffix, const KIV::Metadata::Class* cls, void* params);

  SZL_CameraData m_Data;
  float m_fMovementValue = 0.0f;
  HalvingTimeVectorFilter m_ViewVelocity;
  PublisherHelper<Listener> m_Listeners{8};
  KIV::GString m_Name;
  int m_iViewport = 0;
  bool m_bStarted = false;
  bool m_bLastLookBack = false;
  mutable std::atomic<int> m_FreezeCount{0};
  CZL_BaseTargetList* m_pTargetList = nullptr;
  CZL_Camera* m_pLastLeaf = nullptr;
  unsigned m_uLastInputUsage = 0;
  SZL_SmoothTransitionRuleSet* m_pRules = nullptr;
  EventRegistry::EventNode* m_pDiscontinuityEvent = nullptr;
  EventHandle m_SwitchEvent;
  EventRegistry::EventNode* m_pChangedEvent = nullptr;
  KIV::CGrowableArray<KIV::GString> m_RegistryEntries;
  KIV::CGrowableArray<CObjectId> m_CustomTargetIds;  // sorted, in step with the matrices
  KIV::CGrowableArray<const KIV::GMatrix*> m_CustomTargets;
  bool m_bCutPending = false;
  KIV::CGrowableArray<CZL_Camera*> m_LateCameras;
  bool m_bFlag = false;
  SplineParameterSpecializer* m_pSpecializer = nullptr;
};

}  // namespace cameralib
