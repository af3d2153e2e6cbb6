#pragma once
// A held view: given by its record or taken over from the camera that was current before, in the
// world or in the vehicle's space, optionally carried along with the vehicle, or written once and then
// left to the behaviours. Two toggles put it back next to the vehicle.
#include "cameralib/Camera.h"
#include "cameralib/CameraInputs.h"
#include "genericlib/math/GVector.h"

namespace KIV::Metadata {
class Class;
}

namespace cameralib {

struct SZL_CameraData;

class CZL_StillCamera : public CZL_Camera {
 public:
  // "cameralib::CZL_StillCameraSZL_Params".
  struct SZL_Params : CZL_Camera::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    KIV::GVector3 m_vPosition{1.0f, 1.0f, 1.0f};
    KIV::GVector3 m_vAt;
    KIV::GVector3 m_vUp{0.0f, 1.0f, 0.0f};
    float m_fRadFocal = 1.134464f;
    bool m_bVehicleVisible = true;
    bool m_bCockpitVisible = false;
    bool m_bHelmetVisible = false;
    bool m_bPreserveState = false;
    bool m_bPreserveStateIgnoreUp = false;
    bool m_bPreserveVisibility = false;
    bool m_bLocalToVehicle = false;
    bool m_bSkipPositionInitialization = false;
    bool m_bIncrementalMode = false;
    bool m_bForceInterestDistance = true;
    bool m_bFollowTarget = false;
    CZL_ToogleInput::SZL_Params m_sResetPosConfig;
    CZL_ToogleInput::SZL_Params m_sResetInterestConfig;
  };

  void Activate(SZL_CameraData& context) override;
  void Update(SZL_CameraData& context) override;

 private:
  // Deactivates and activates again, so that a preserving camera takes the reset view over.
  void Restart(SZL_CameraData& context);

  KIV::GVector3 m_vEye{1.0f, 1.0f, 1.0f};
  KIV::GVector3 m_vAt;
  KIV::GVector3 m_vUp{0.0f, 1.0f, 0.0f};
  float m_fFocal = 1.134464f;
  float m_fNear = -1.0f;
  float m_fFar = -1.0f;
  float m_fWorldDegFocal = -1.0f;
  bool m_bShowVehicle = true;
  bool m_bShowCockpit = false;
  bool m_bShowHelmet = false;
  bool m_bFirstFrame = false;
  CZL_ToogleInput m_ResetPosition;
  CZL_ToogleInput m_ResetInterest;
};

}  // namespace cameralib
