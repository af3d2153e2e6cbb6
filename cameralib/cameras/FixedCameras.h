#pragma once
// Two replay cameras that hold a view: the fixed camera shows a view given as a frame, in the world or
// in the followed vehicle's space; the freeze camera keeps the view the previous camera left and
// carries it along with the vehicle.
#include "cameralib/Camera.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"

namespace KIV::Metadata {
class Class;
}

namespace cameralib {

struct SZL_CameraData;

class CZL_FixedCamera : public CZL_Camera {
 public:
  // "cameralib::CZL_FixedCameraSZL_Params".
  struct SZL_Params : CZL_Camera::SZL_Params {
    SZL_Params();
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    // Rows right, up, forward, position; by default the look from (1, 1, 1) at the origin.
    KIV::GMatrix m_CameraMatrix;
    float m_fDegFocal = 65.0f;
    bool m_bVehicleVisible = true;
    bool m_bCockpitVisible = false;
    bool m_bHelmetVisible = false;
    bool m_bLocalToTarget = false;
  };

  void Update(SZL_CameraData& context) override;
};

class CZL_FreezeCamera : public CZL_Camera {
 public:
  // "cameralib::CZL_FreezeCameraSZL_Params".
  struct SZL_Params : CZL_Camera::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    bool m_bFrameTargetCenter = false;  // look at the target's position, not the kept offset
  };

  // The next frame captures the view left by the previous camera.
  void Activate(SZL_CameraData& context) override;
  void Update(SZL_CameraData& context) override;

 private:
  KIV::GVector3 m_vEyeOffset{1.0f, 1.0f, 1.0f};
  KIV::GVector3 m_vInterestOffset;
  KIV::GVector3 m_vUp{0.0f, 1.0f, 0.0f};
  float m_fFocal = 1.0471976f;
  float m_fNear = 0.1f;
  float m_fFar = 1000.0f;
  bool m_bCapture = false;
};

}  // namespace cameralib
