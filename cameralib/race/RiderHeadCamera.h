#pragma once
// RiderHeadCamera: the helmet view through the followed rider's animated head. It places the view
// from the head joint while the cameras run, and once more after the riders were animated (the
// manager's late pass), so the view does not lag the head by a frame.
#include "cameralib/GameCamera.h"
#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"

namespace KIV {
class CCamera;
}

namespace cameralib {

class RiderHeadCamera : public CZL_GameCamera {
 public:
  // "RiderHeadCamera"; the camera uses the record of the followed model's entry.
  struct SZL_Params : CZL_GameCamera::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    KIV::GVector3 m_vPosition;                      // eye in the head frame
    KIV::GVector3 m_vInterest{0.0f, 0.0f, 1.0f};    // looked-at point in the head frame
    float m_fDegFocal = 65.0f;                      // used above 0
    float m_fFixAngleWithOrizon = 0.0f;             // 0 keeps the head's pitch, 1 levels the view
    bool m_bShowCockpit = true;
    bool m_bShowHelmet = true;
    bool m_bShowTarget = false;
    bool m_bShowRider = false;
  };

  static const CObjectId& TypeId();

  // Leaves the late cameras (the manager destroys its tree while its list still exists).
  ~RiderHeadCamera() override;

  // The head frame of a joint matrix: right = -joint up, up = joint right, forward and position the
  // joint's; the forward row turned towards the horizontal by fix, then made orthonormal.
  static KIV::GMatrix HeadFrame(const KIV::GMatrix& joint, float fix);

  void Update(SZL_CameraData& context) override;
  // The camera's activation, then a place in the root manager's late cameras.
  void Activate(SZL_CameraData& context) override;
  void Deactivate(SZL_CameraData& context) override;
  // While this is the manager's leaf camera and its target has a head joint: the engine camera looks
  // through the head as it is now.
  void LateUpdate(CZL_CameraMng& manager, KIV::CCamera* engineCamera) override;

  const CObjectId& GetFollowedModel() const { return m_FollowedModel; }
  bool HasJoint() const { return m_bHasJoint; }

 private:
  const SZL_Params* ModelRecord() const;

  CObjectId m_FollowedModel;
  bool m_bHasJoint = false;  // the target had a head joint at the last update
  CZL_CameraMng* m_pLateManager = nullptr;
};

}  // namespace cameralib
