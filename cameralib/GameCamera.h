#pragma once
// CZL_GameCamera: a camera of the game's views. Its record carries the view mode and the path of the
// camera shown while the rider looks back, which is resolved once the tree is attached.
#include "cameralib/Camera.h"
#include "cameralib/CameraModes.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"

namespace cameralib {

class CZL_GameCamera : public CZL_Camera {
 public:
  struct SZL_Params : CZL_Camera::SZL_Params {
    EZL_Mode m_eMode = MODE_REAR_NEAR;
    KIV::GString m_LookBackCamera;  // path from the outermost set; empty: none
  };

  // The record's mode (a record that is no game camera record counts as the default).
  int GetMode() const override;
  // The behaviours' owners, then the look-back camera from root (null when the path is empty or
  // names nothing).
  void AttachBehaviours(CZL_CameraSet* root) override;
  CZL_Camera* GetLookBackCamera() const { return m_pLookBackCamera; }

 private:
  CZL_Camera* m_pLookBackCamera = nullptr;
};

}  // namespace cameralib
