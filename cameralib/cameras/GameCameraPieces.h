#pragma once
// The chase camera's angles and the spline TV camera's placement: the parts of those game cameras
// that the camera library itself computes, from the parameter record of the followed bike's model.
#include "cameralib/GameCamera.h"
#include "genericlib/math/GVector.h"

class CZL_SampledSpline;

namespace cameralib {

struct SZL_CameraData;

// The camera that follows behind the bike: its heading follows the bike's course, its pitch the
// ground the bike rides on.
class CZL_Plx2001Camera : public CZL_GameCamera {
 public:
  // "cameralib::CZL_Plx2001CameraSZL_Params".
  struct SZL_Params : CZL_GameCamera::SZL_Params {
    const CObjectId& GetClassID() const override;
    float m_fAngleXFactor = 1.0f;          // scale of the ground pitch into the camera's pitch
    bool m_bDisableLoockingBack = false;  // ignore the context's look-back
  };

  // From the model's record: looking back (unless the record disables it), the heading of the
  // bike's horizontal velocity above 5 m/s (else of its matrix's forward row) and the pitch of the
  // forward row scaled by the record, negated while looking back.
  void ComputeAngles(const SZL_CameraData& context);
  float GetYaw() const { return m_fYaw; }
  float GetPitch() const { return m_fPitch; }
  bool IsLookingBack() const { return m_bLookingBack; }

 private:
  float m_fYaw = 0.0f;
  float m_fPitch = 0.0f;
  bool m_bLookingBack = false;
};

// The camera that waits beside the track ahead of the bike and watches it pass.
class CZL_SplineTVCamera : public CZL_GameCamera {
 public:
  // "cameralib::CZL_SplineTVCameraSZL_Params".
  struct SZL_Params : CZL_GameCamera::SZL_Params {
    const CObjectId& GetClassID() const override;
    float m_fPlaceDistance = 50.0f;    // ahead of the bike along the track
    float m_fPlaceHeight = 4.0f;       // above the track's point
    float m_fChangeDistance = -10.0f;  // past the placement the camera moves on (negative: before)
    float m_fSideDisplacement = 5.0f;  // beside the track's point
    bool m_bRandomSidePosition = true;
  };

  // Places the camera ahead of the bike at track distance position (10 m ahead on a track shorter
  // than 200 m), raised and moved to one side of the track (drawn at random when the record says
  // so). False, nothing changed, without a spline or a sample there.
  bool Place(const SZL_CameraData& context, float position, const CZL_SampledSpline* spline);
  const KIV::GVector3& GetPosition() const { return m_vPosition; }
  float GetStartDistance() const { return m_fStartDistance; }
  float GetChangeDistance() const { return m_fChangeDistance; }
  bool IsOnOtherSide() const { return m_bOtherSide; }
  // The side draws of every spline TV camera share one generator; tests restart it.
  static void ResetSideGenerator(int seed);

 private:
  KIV::GVector3 m_vPosition;
  float m_fStartDistance = 0.0f;
  float m_fChangeDistance = 0.0f;
  bool m_bOtherSide = false;
};

}  // namespace cameralib
