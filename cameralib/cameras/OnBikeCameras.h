#pragma once
// The cameras that ride with the followed bike: the rider's-eye view (it reacts to lean, the rider's
// posture and wheelies), the cockpit view shaken by the bike's cockpit physics, and the fixed view
// from behind whose field of view widens with speed. Each places itself from the record of the
// followed bike's model, every frame.
#include "cameralib/CameraPieceRecords.h"
#include "cameralib/GameCamera.h"
#include "cameralib/HalvingTimeFilter.h"
#include "genericlib/math/GVector.h"

namespace cameralib {

struct SZL_CameraData;

class CZL_InternalCamera : public CZL_GameCamera {
 public:
  // "cameralib::CZL_InternalCameraSZL_Params".
  struct SZL_Params : CZL_GameCamera::SZL_Params {
    // "Vibration": not used by the view.
    using SZL_Vibration = InternalCameraVibration;
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    bool m_bPLX2001 = false;  // the procedural head model
    KIV::GVector3 m_vLocalPos{0.0f, 0.6f, -0.3f};
    KIV::GVector3 m_vLocalPosBack{0.0f, 0.6f, 0.2f};
    KIV::GVector3 m_vLocalInterest{0.0f, 0.5f, 7.0f};
    KIV::GVector3 m_vRiderRearOffset{0.0f, 0.0f, -0.1f};
    KIV::GVector3 m_vRiderFrontOffset{0.0f, 0.0f, 0.1f};
    KIV::GVector3 m_vRiderInterestOffset;
    KIV::GVector3 m_vRiderFrontOffsetLeaning;
    KIV::GVector3 m_vRiderInterestOffsetLeaning;
    float m_fLeaningThreshold = 0.0f;     // degrees
    float m_fLeaningInclination = -1.0f;  // degrees; not positive: no leaning blend
    float m_fInterestOffsetLinearity = 1.0f;
    KIV::GVector3 m_vSideOffset;
    KIV::GVector3 m_vWheeleOffset;
    bool m_bShowCockpit = true;
    bool m_bShowHelmet = true;
    bool m_bShowTarget = false;
    bool m_bShowTargetBack = false;
    bool m_bShowRider = false;
    bool m_bEnvPlanarEnable = false;
    bool m_bDoNotLean = false;  // rigid on the bike
    float m_fInclinationFactor = 0.0f;
    float m_fCockpitInclinationFactor = 0.3f;
    float m_fUpErrorHalvingTime = 0.1f;
    float m_fRiderErrorHalvingTime = 0.1f;
    float m_fStillRadFocal = 1.0471976f;
    float m_fMaxRadFocal = 1.3962634f;
    float m_fMinFocalMsSpeed = 2.7777779f;
    float m_fMaxFocalMsSpeed = 41.666668f;
    float m_fSpeedDirectionLimitLow = 3.0f;
    float m_fSpeedDirectionLimitHigh = 10.0f;
    float m_fSpeedDirectionFactor = 1.0f;
    SZL_Vibration m_sVibration;
  };

  CZL_InternalCamera();
  void Activate(SZL_CameraData& context) override;
  void Update(SZL_CameraData& context) override;

 private:
  const SZL_Params& ModelRecord(const SZL_CameraData& context) const;
  HalvingTimeVectorFilter m_UpFilter;
  HalvingTimeFilter m_RiderFilter;
  HalvingTimeFilter m_WheelieFilter;
};

class CZL_PhysicCockpitCamera : public CZL_GameCamera {
 public:
  // "cameralib::CZL_PhysicCockpitCameraSZL_Params".
  struct SZL_Params : CZL_GameCamera::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    KIV::GVector3 m_vLocalPos{0.0f, 0.6f, -0.3f};  // pivot of the cockpit physics
    KIV::GVector3 m_vDriverLocalPos;
    KIV::GVector3 m_vLocalPosBack{0.0f, 0.6f, 0.2f};
    KIV::GVector3 m_vLocalInterest{0.0f, 0.5f, 7.0f};
    float m_fSpeedTargetFactor = 0.0f;
    float m_fSpeedTargetLinearity = 0.0f;
    bool m_bShowCockpit = true;
    bool m_bShowHelmet = false;
    bool m_bShowTarget = false;
    bool m_bShowTargetBack = false;
    bool m_bShowUIGauge = true;
    bool m_bEnvPlanarEnable = false;
    bool m_bLookToApex = true;
    float m_fUpErrorHalvingTime = 0.1f;
    float m_fRiderErrorHalvingTime = 0.1f;
    float m_fStillRadFocal = 1.0471976f;
    float m_fMaxRadFocal = 1.3962634f;
    float m_fMinFocalMsSpeed = 10.0f;
    float m_fMaxFocalMsSpeed = 41.666668f;
    float m_fMovementPercentage = 1.0f;  // 0 rigid, 1 the full cockpit motion
    KIV::GString m_sDamageAfxCategory;
    KIV::GString m_sLookBackAfxCategory;
    float m_fUpDownNearPlane = -1.0f;
    float m_fUpDownIncrementalHeight = -1.0f;
  };

  void Update(SZL_CameraData& context) override;

 private:
  const SZL_Params& ModelRecord(const SZL_CameraData& context) const;
};

class CZL_RearCamera : public CZL_GameCamera {
 public:
  // "cameralib::CZL_RearCameraSZL_Params".
  struct SZL_Params : CZL_GameCamera::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    KIV::GVector3 m_vLocalPos{0.0f, 2.2f, -3.0f};
    KIV::GVector3 m_vLocalInterest{0.0f, 0.5f, 10.0f};
    float m_fStillRadFocal = 1.0471976f;
    float m_fMaxRadFocal = 1.0471976f;
    float m_fMaxFocalMsSpeed = 27.777779f;
    float m_fFocalDamperHalvingTime = 0.1f;
  };

  void Activate(SZL_CameraData& context) override;
  void Update(SZL_CameraData& context) override;

 private:
  const SZL_Params& ModelRecord(const SZL_CameraData& context) const;
  HalvingTimeFilter m_FocalFilter;
};

// The focal angle of the on-bike cameras: t = speed / (max - min), clamped to [0, 1] (a range or a
// maximum of 0 or less gives the widest angle at any positive speed).
float OnBikeFocal(float speed, float still, float widest, float minSpeed, float maxSpeed);

}  // namespace cameralib
