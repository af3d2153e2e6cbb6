#pragma once
// CZL_GameCamera: a camera of the game's views. Its record carries the view mode, the path of the
// camera shown while the rider looks back (resolved once the tree is attached) and parameter records
// by bike model, so that one camera can be placed differently for each model.
#include "cameralib/Camera.h"
#include "cameralib/CameraModes.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"

namespace cameralib {

class CZL_GameCamera : public CZL_Camera {
 public:
  // The parameters used while the followed vehicle has this model.
  struct SZL_ModelParams {
    CObjectId m_piModelNameHash;
    CZL_Camera::SZL_Params* m_psParams = nullptr;  // owned by the record that holds the entry
  };

  struct SZL_Params : CZL_Camera::SZL_Params {
    SZL_Params() = default;
    // Destroys the model entries' records, the last first.
    ~SZL_Params() override;
    KIV::CGrowableArray<SZL_ModelParams> m_psModelParams;
    EZL_Mode m_eMode = MODE_REAR_NEAR;
    KIV::GString m_LookBackCamera;  // path from the outermost set; empty: none
  };

  // The record of the first model entry whose hash is model, else the camera's own record (also with
  // no entries); null without a record.
  const CZL_Camera::SZL_Params* FindModelParams(const CObjectId& model) const;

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
