#pragma once
// The orbit camera: the player turns the view round the bike with two controls, at a distance that
// follows the record's through a filter and shortens at once when the camera collides. It reports
// camera mode 8.
#include "cameralib/Camera.h"
#include "cameralib/CameraInputs.h"
#include "cameralib/HalvingTimeFilter.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"

namespace KIV::Metadata {
class Class;
}

namespace cameralib {

struct SZL_CameraData;

class CZL_OrbitCamera : public CZL_Camera {
 public:
  // "cameralib::CZL_OrbitCameraSZL_Params".
  struct SZL_Params : CZL_Camera::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    float m_fDistance = 5.0f;
    KIV::GVector2 m_vLinearVelocity{0.6f, 0.6f};  // turning speed of the horizontal and vertical control
    float m_fMinVerticalAngle = -0.17453292f;
    float m_fMaxVerticalAngle = 0.6981317f;
    float m_fMinHorizontalAngle = -5000.0f;  // kept with the record; the view does not use them
    float m_fMaxHorizontalAngle = 5000.0f;
    KIV::GVector3 m_vCameraOffset;           // world offset added to the eye
    KIV::GVector3 m_vAtOffset{0.0f, 0.5f, 0.0f};  // interest point in the orbit frame
    bool m_bScreenSpaceRotation = true;
    bool m_bConservaativeLocalPos = false;   // start from the current view
    KIV::GVector3 m_DefaultLocalPos;
    float m_fDistanceHanvingTime = 0.1f;
    float m_fCollisionDistance = 2.0f;
    CZL_Input::SZL_Params m_HorizController;
    CZL_Input::SZL_Params m_VerticalController;
  };

  // Listens to "Camera/Collision".
  CZL_OrbitCamera();
  ~CZL_OrbitCamera() override;

  int GetMode() const override { return 8; }
  // The base's update; the controls mark the rotation in use; the eye turned round the orbit frame;
  // the view from the eye point (plus the world offset) at the interest offset, the frame's up.
  void Update(SZL_CameraData& context) override;
  // The base's activation, the collision flag cleared, both controls bound, the eye at the record's
  // default point, the height limits from the record's angles and distance, the distance filter
  // reset to the record's distance.
  void Activate(SZL_CameraData& context) override;

  // The frame the orbit turns in: the context's target frame, rebuilt when stale.
  static const KIV::GMatrix& GetTargetFrame(SZL_CameraData& context);
  // Turns the eye point by the controls over the frame's real time step (along the view's right and
  // up directions turned into the frame, or round the frame's vertical axis), keeps it between the
  // height limits and scales it to the filtered distance (which a collision sets back first).
  void UpdateOrbit(SZL_CameraData& context, const KIV::GMatrix& frame);
  // "Camera/Collision": the distance starts again from the collision distance at the next update.
  void OnCollision() { m_bReset = true; }

  const KIV::GVector3& GetEyePoint() const { return m_vEye; }
  void SetEyePoint(const KIV::GVector3& eye) { m_vEye = eye; }
  float GetLowestHeight() const { return m_fLowest; }
  float GetHighestHeight() const { return m_fHighest; }
  bool IsResetPending() const { return m_bReset; }
  float GetFilteredDistance() const { return m_Distance.GetValue(); }

 private:
  const SZL_Params* OrbitParams() const;

  KIV::GVector3 m_vEye{0.0f, 0.0f, -1.0f};
  float m_fLowest = -10.0f;
  float m_fHighest = 10.0f;
  CZL_Input m_Horizontal;
  CZL_Input m_Vertical;
  bool m_bReset = false;
  RegistryMethodHandler<CZL_OrbitCamera, void> m_CollisionHandler;
  HalvingTimeFilter m_Distance;
};

}  // namespace cameralib
