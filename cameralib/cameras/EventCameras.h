/*
 * Gives three cameras a common shape: a nested record, derived from the base camera's record,
 * holds the settings with their defaults, and the camera overrides Activate and Update, which both
 * receive an SZL_CameraData. What a camera has to remember between these calls lies in its own
 * private members, not in the record, so the settings stay apart from the progress of one shot.
 * The record's type identifier ties the two together when a factory builds the camera.
 */
#pragma once
// The cameras of race events: the crash view that travels round the fallen vehicle, the plain crash
// view that keeps its distance on the side away from the rider, and the finish view that rides with
// the winner for a moment and then lets it go.
#include "cameralib/BehaviourEnums.h"
#include "cameralib/Camera.h"
#include "cameralib/HalvingTimeFilter.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"

namespace KIV::Metadata {
class Class;
}

namespace cameralib {

struct SZL_CameraData;

class CZL_FallCamera : public CZL_Camera {
 public:
  // "cameralib::CZL_FallCameraSZL_Params".
  struct SZL_Params : CZL_Camera::SZL_Params {
    // Answered by the record because a factory has just the record in hand when it looks up what
    // to build; a wrong identifier would bring up a different camera, or none.
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    bool m_bPreseveStartPosition = false;
    // With these defaults the two points lie on opposite sides of the local origin along z, 3 and
    // 5 units out, so a straight path between them would pass through the origin itself.
    KIV::GVector3 m_vStartPosition{0.0f, 0.0f, 3.0f};
    KIV::GVector3 m_vEndPosition{0.0f, 0.0f, -5.0f};
    filters::EInterpolationType m_eInterpolationType = filters::eSphericalInterpolation;
    float m_fDuration = 3.0f;
    float m_fTargetVelocityHalvingTime = 0.0f;
    float m_fMaxDistanceFromTarget = 5.0f;
    float m_fDegFocal = 65.0f;
    bool m_bStartFromTrackCenter = true;
    bool m_bNoLeanInterest = true;
    KIV::GVector3 m_vLocalInterest;
  };

  void Activate(SZL_CameraData& context) override;
  void Update(SZL_CameraData& context) override;

  // These three getters return references into the camera, so a caller must copy a value that has
  // to outlive the camera or its next change.
  const KIV::GVector3& GetLocalStart() const { return m_vStart; }
  const KIV::GVector3& GetLocalEnd() const { return m_vEnd; }
  const KIV::GMatrix& GetReferenceFrame() const { return m_Frame; }

 private:
  float m_fElapsed = 0.0f;
  KIV::GVector3 m_vStart;
  KIV::GVector3 m_vEnd;
  KIV::GVector3 m_vStartVehicle;
  KIV::GVector3 m_vStartVelocity;
  // Starts as the identity, so GetReferenceFrame answers a usable frame even before the first
  // activation.
  KIV::GMatrix m_Frame = KIV::GMatrix::IDENTITY;
  HalvingTimeFilter m_Follow;
  bool m_bActive = false;
};

class CZL_Plx2001FallCamera : public CZL_Camera {
 public:
  // "cameralib::CZL_Plx2001FallCameraSZL_Params".
  struct SZL_Params : CZL_Camera::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    float m_fDistanceFromRider = 5.0f;
    float m_fHeight = 2.0f;
    float m_fDegFocal = 65.0f;
  };

  void Activate(SZL_CameraData& context) override;
  void Update(SZL_CameraData& context) override;

 private:
  KIV::GVector3 m_vLastPosition;
};

class CZL_CelebrationCamera : public CZL_Camera {
 public:
  // "cameralib::CZL_CelebrationCameraSZL_Params".
  struct SZL_Params : CZL_Camera::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    KIV::GVector3 m_vStartPosition{1.0f, 1.0f, 1.0f};
    KIV::GVector3 m_vStartInterest;
    KIV::GVector3 m_vEndPosition{1.0f, 1.0f, 1.0f};
    KIV::GVector3 m_vEndInterest;
    float m_fAnchoredTime = 1.0f;
    float m_fLeaveTargetDuration = 1.0f;
    float m_fInitialDegFocal = 100.0f;
    float m_fFinalDegFocal = 80.0f;
    float m_fFocalDiffHalving = 0.1f;
    bool m_bForceStartPos = false;
    bool m_bForceEndPos = false;
  };

  void Activate(SZL_CameraData& context) override;
  void Update(SZL_CameraData& context) override;

 private:
  float m_fElapsed = 0.0f;
  HalvingTimeFilter m_Focal;
};

}  // namespace cameralib
