#pragma once
// The behaviours that smooth what a camera computes before its view is written: the angular smorzer
// (the direction to the interest), the interest smorzer (yaw and pitch lag of the interest about the
// target), the linear smorzer (heights of camera and interest in bands about the target), the
// screen-space smorzer (the target's place on screen, roll and distance) and the anticipation (the
// interest pushed ahead for a while after activation). "Smorzer" is the library's word for a damper.
//
// Each record lists its own members after the base record's; the XML names are the member names
// (the angular record also publishes its filter's members flat).
#include "cameralib/Behaviour.h"
#include "cameralib/CameraMng.h"
#include "cameralib/FunctionalDependency.h"
#include "cameralib/HalvingTimeFilter.h"
#include "kiv/core/GrowableArray.h"
#include "cameralib/SecondOrderFilter.h"
#include "gamelibs/filters/SecondOrderFilterConfig.h"
#include "gamelibs/filters/SphericalFilters.h"

namespace cameralib {

// The general smorzer: three spring-damper filters for position, target and up. Its per-frame work
// belongs to the race cameras; the record and the filter set-up are here.
class CZL_BehavSmorzer : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    SZL_Params() = default;
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavSmorzerSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    float m_fNaturalFrequency = 1.0f;
    float m_fCorrectionFactor = 0.6f;
    float m_fViscousFrictionFactor = 0.0f;
    float m_fExtraNaturalFrequency = -1.0f;
    float m_fExtraCorrectionFactor = -1.0f;
    float m_fExtraViscousFrictionFactor = -1.0f;
    float m_fMaxNoiseAmplitude = 0.0f;
    float m_fMinDistFromInterest = -1.0f;
    bool m_bApplyOnPosition = true;
    bool m_bPositionApplyXAxis = true;
    bool m_bPositionApplyYAxis = true;
    bool m_bPositionApplyZAxis = true;
    bool m_bApplyOnTarget = false;
    bool m_bApplyOnUp = true;
    bool m_bClampLocalPosition = false;
    bool m_bWorkOnNegativeTime = false;
    KIV::GVector3 m_vLocalPositionClamping{0.5f, 0.5f, 0.5f};
    bool m_bInitialPositionVelAsTargetVel = true;
    bool m_bUseGameTime = true;
    bool m_bMixTimes = false;
    bool m_bIgnoreTargetSpeed = false;
    CZL_FunctionalDependency::SZL_Params m_sDependency;
  };

  CZL_BehavSmorzer();
  // Leaves the manager's listeners.
  ~CZL_BehavSmorzer() override;

  // Damps position, interest and up (see the record's flags); a cut restarts the filters on the
  // view. Nothing that is not finite reaches the view: such a result keeps the undamped value.
  void Update(SZL_CameraData& context) override;
  // The filters start on the current view; the cut listener joins the manager's listeners and the
  // dependency is bound.
  void Activate(SZL_CameraData& context) override;
  void Deactivate(SZL_CameraData& context) override;
  // The three filters from the record's natural frequency, correction and viscous friction.
  void ResetFilters();

  const SecondOrderVectorFilter& GetFilter(int index) const { return m_Filters[index]; }
  bool IsCutPending() const { return m_bCut; }

 protected:
  // The manager's cuts reach the smorzer through this listener.
  class DiscontinuityChecker : public CZL_CameraMng::Listener {
   public:
    explicit DiscontinuityChecker(CZL_BehavSmorzer& owner) : m_owner(owner) {}
    void OnCut() override { m_owner.m_bCut = true; }

   private:
    CZL_BehavSmorzer& m_owner;
  };

  void ConfigureFilters(float f, float c, float v);
  // Position and interest: the filter's value with the masked axes taken from the input.
  KIV::GVector3 FilterPoint(SecondOrderVectorFilter& filter, float dt, const KIV::GVector3& input,
                            const KIV::GVector3& velocity) const;

  SecondOrderVectorFilter m_Filters[3];  // position, interest, up
  CZL_FunctionalDependency m_Dependency;
  float m_fLastDependency = 0.0f;
  DiscontinuityChecker m_Checker{*this};
  SubscriberHelper<CZL_CameraMng::Listener> m_CheckerSubscription{&m_Checker};
  bool m_bCut = false;
  unsigned m_uUpdates = 0;
};

class CZL_BehavScreenSpaceSmorzer : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    SZL_Params() = default;
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    static KIV::Metadata::Class* GetMetadata();

    filters::SecondOrderFilterConfig m_PositionFilter;
    filters::SecondOrderFilterConfig m_RollFilter;
    filters::SecondOrderFilterConfig m_DistFilter;
    float m_fCameraMoveFactor = 0.5f;
    bool m_bInitialPositionVelAsTargetVel = true;
    bool m_bUseGameTime = true;
    bool m_bIgnoreTargetSpeed = false;
    bool m_bWorkOnNegativeTime = false;
    bool m_bFilterPos = true;
    bool m_bFilterRoll = false;
    bool m_bFilterDist = false;
    float m_fDistance = 5.0f;
  };

  CZL_BehavScreenSpaceSmorzer();
  // Damps where the followed target lies on screen (moves the interest), the camera's distance
  // from it (moves the position) and the view's roll (moves up).
  void Update(SZL_CameraData& context) override;
  // The three filters from their records; the next update starts them from its input.
  void Activate(SZL_CameraData& context) override;

  const SecondOrderVector2Filter& GetPositionFilter() const { return m_PositionFilter; }
  const SmorzerState& GetRollFilter() const { return m_RollFilter; }
  const SmorzerState& GetDistFilter() const { return m_DistFilter; }
  bool NeedsReinit() const { return m_bReinit; }

 protected:
  SecondOrderVector2Filter m_PositionFilter;
  SmorzerState m_RollFilter;
  SmorzerState m_DistFilter;
  bool m_bReinit = false;
};

class CZL_BehavAngularSmorzer : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    SZL_Params();
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // m_FilterParams, then ten of its members under their own names (flag 8).
    static KIV::Metadata::Class* GetMetadata();

    filters::SphericalSecondOrder::Config m_FilterParams;
  };

  void Update(SZL_CameraData& context) override;
  void Activate(SZL_CameraData& context) override;
  void SetOwner(CZL_CameraSet* root, CZL_Camera* camera) override;

  const filters::SphericalSecondOrder& GetFilter() const { return m_Filter; }

 private:
  void BindFilter();

  filters::SphericalSecondOrder m_Filter;
};

class CZL_BehavInterestSmorzer : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    SZL_Params() = default;
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    static KIV::Metadata::Class* GetMetadata();

    float m_fXFactor = 1.0f;  // pitch lag
    float m_fYFactor = 1.0f;  // yaw lag
  };

  // 1 for a lag of 1 or more, else 20 x dt x lag clamped to [0, 1].
  static float BlendFactor(float lag, float dt);

  void Update(SZL_CameraData& context) override;
  void Activate(SZL_CameraData& context) override {
    (void)context;
    m_bReinit = true;
  }

 private:
  bool m_bReinit = true;
  KIV::GVector3 m_vOffset;  // the smoothed interest minus the target
};

class CZL_BehavLinearSmorzer : public CZL_Behaviour {
 public:
  // A start height of exactly this value is unset: the height at activation is used.
  static constexpr float kUnsetHeight = -1000000.0f;

  struct SZL_Params : CZL_Behaviour::SZL_Params {
    SZL_Params() = default;
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    static KIV::Metadata::Class* GetMetadata();

    float m_fVerticalFactor = 1.0f;
    float m_fVerticalLowerLimit = -10.0f;
    float m_fVerticalUpperLimit = 10.0f;
    float m_fInterestFactor = 1.0f;
    float m_fInterestLowerLimit = -10.0f;
    float m_fInterestUpperLimit = 10.0f;
    float m_fStartPositionHeight = kUnsetHeight;
    float m_fStartInterestHeight = kUnsetHeight;
  };

  void Update(SZL_CameraData& context) override;
  void Activate(SZL_CameraData& context) override {
    (void)context;
    m_bReinit = true;
  }

 private:
  bool m_bReinit = true;
  KIV::GVector3 m_vLastPosition;
  KIV::GVector3 m_vStartPositionOffset;
  KIV::GVector3 m_vLastInterest;
  KIV::GVector3 m_vStartInterestOffset;
};

class CZL_BehavAnticipation : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    SZL_Params() = default;
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    static KIV::Metadata::Class* GetMetadata();

    float m_fMultMax = 15.0f;
    float m_fMultInit = 7.0f;
  };

  void Update(SZL_CameraData& context) override;
  void Activate(SZL_CameraData& context) override;
  float GetMultiplier() const { return m_fMultiplier; }

 private:
  float m_fMultiplier = 0.0f;
};

// The television-style framing behaviour belongs to the race cameras; its records are the camera
// files' and are described here.
// The TV operator: aims at the importance-weighted centre of the context's interest points, holds and
// fades points that jump (respawns), smooths the aim and frames the points with a field of view that
// changes in eased steps.
class CZL_RealTvBehaviour : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    SZL_Params() = default;
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    static KIV::Metadata::Class* GetMetadata();

    // The behaviour's working values, not data.
    int m_iReserved0;
    int m_iReserved1;
    int m_iReserved2;
    float m_fBeginFramedHalvingTime = 0.3f;
    float m_fExitFramedHalvingTime = 0.3f;
    float m_fSingleTargetRadius = 2.0f;
    float m_fMinDegFocal = -1.0f;
    float m_fMaxDegFocal = -1.0f;
    bool m_bComputeInterest = true;
    bool m_bFilterInterest = true;
    bool m_bComputeFocal = true;
    bool m_bComputeDof = false;
    filters::SphericalSecondOrder::Config m_RotationalFilter;
    float m_fMinDistToUseForFocal = 10.0f;
    float m_fMaxDistToUseForFocal = 30.0f;
    float m_fTeleportDetectionFactor = 5.0f;
    float m_fTeleportFadeDuration = 3.0f;
    float m_fVelocityAnticipationTime = 1.0f;
    float m_fLimitImportance = 0.5f;
    float m_fFocalChangeTime = 0.5f;
    float m_fFocalChangeThereshold = 0.0f;
    float m_fDofMargin = 2.0f;
    float m_fDofFadeRange = 20.0f;
  };

  // The per-target state the behaviour keeps ("RealTvBehaviourTargetInfo", not creatable).
  struct TargetInfo {
    const void* m_pTarget = nullptr;
    float m_fImportance = 0.0f;
    KIV::GVector3 m_PrevPos;
    KIV::GVector3 m_PrevVelocity;
    float m_fTeleportTimer = -1.0f;
    // How much the point is framed (0 to 1), damped by the record's halving times.
    float m_fWeight = 0.0f;
    HalvingTimeDamper m_Damper;
    bool m_bReset = false;       // the next update snaps the weight
    bool m_bFirstUpdate = true;  // no previous position yet
    static KIV::Metadata::Class* GetMetadata();
  };

  // Published as "Cameras.RaceCameras.TvCameraState" (when no other TV behaviour is).
  CZL_RealTvBehaviour();
  ~CZL_RealTvBehaviour() override;
  // "RealTvBehaviour" ("m_TargetInfos").
  static KIV::Metadata::Class* GetMetadata();

  // The points' states afresh, the focal decision at once; the record published as
  // "Cameras.RaceCameras.TvCameraParams".
  void Activate(SZL_CameraData& context) override;
  void Update(SZL_CameraData& context) override;

  const KIV::CGrowableArray<TargetInfo>& GetTargetInfos() const { return m_TargetInfos; }
  float GetTargetFocal() const { return m_fTargetFocal; }
  float GetTimeSinceDecision() const { return m_fTimeSinceDecision; }

 private:
  const SZL_Params* Record() const { return static_cast<const SZL_Params*>(m_pParams); }
  void ComputeInterest(SZL_CameraData& context);
  void ComputeFocal(SZL_CameraData& context);

  KIV::CGrowableArray<TargetInfo> m_TargetInfos;
  filters::SphericalSecondOrder m_Filter;
  float m_fStartFocal = -1.0f;
  float m_fTargetFocal = -1.0f;
  float m_fTimeSinceDecision = 1000.0f;
  float m_fLastTimedFraction = 0.0f;
  bool m_bPublished = false;
  bool m_bParamsPublished = false;
};

}  // namespace cameralib
