#pragma once
// CZL_GameCamera: a camera of the game's views. Its record carries the view mode, the path of the
// camera shown while the rider looks back (resolved once the tree is attached) and parameter records
// by bike model, so that one camera can be placed differently for each model.
#include "cameralib/Camera.h"
#include "cameralib/CameraInputs.h"
#include "cameralib/CameraModes.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"

namespace cameralib {

class CZL_GameCamera : public CZL_Camera {
 public:
  // "cameralib::CZL_GameCamera::SZL_ModelParams": the parameters used while the followed vehicle
  // has this model.
  struct SZL_ModelParams {
    CObjectId m_piModelNameHash;
    CZL_Camera::SZL_Params* m_psParams = nullptr;  // owned by the record that holds the entry
    static KIV::Metadata::Class* GetMetadata();
  };

  // "cameralib::CZL_GameCameraSZL_Params" (the type identifier of the base camera record).
  struct SZL_Params : CZL_Camera::SZL_Params {
    // Game cameras see from 0.1 m on.
    SZL_Params() { m_fNearPlane = 0.1f; }
    // Destroys the model entries' records, the last first.
    ~SZL_Params() override;
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<SZL_ModelParams> m_psModelParams;
    EZL_Mode m_eMode = MODE_REAR_NEAR;
    CZL_Input::SZL_Params m_LookBackInput;
    KIV::GString m_LookBackCamera;  // path from the outermost set; empty: none
    bool m_bForceLookBack = false;
  };

  CZL_GameCamera() = default;
  ~CZL_GameCamera() override = default;

  // The record of the first model entry whose hash is model, else the camera's own record (also with
  // no entries); null without a record.
  const CZL_Camera::SZL_Params* FindModelParams(const CObjectId& model) const;

  // The base's update, then looking back: with a running game clock the wish (input at 0.5 or more,
  // or forced) switches the look-back camera on or off; while it shows, it runs its own frame. The
  // flag is ORed into the context's look-back and returned (derived cameras then skip their view).
  void Update(SZL_CameraData& context) override;
  bool UpdateGameCamera(SZL_CameraData& context);
  // The base's activation, the look-back input bound to the context's input manager, the look-back
  // camera too while looking back.
  void Activate(SZL_CameraData& context) override;
  void Deactivate(SZL_CameraData& context) override;
  // The behaviours run only while the camera's own view shows.
  void UpdateBehaviours(SZL_CameraData& context) override;
  // The record's mode (a record that is no game camera record counts as the default).
  int GetMode() const override;
  // The behaviours' owners, then the look-back camera from root (null when the path is empty or
  // names nothing).
  void AttachBehaviours(CZL_CameraSet* root) override;
  CZL_Camera* GetLookBackCamera() const { return m_pLookBackCamera; }
  bool IsLookBackCameraShown() const { return m_bLookBack; }

 protected:
  CZL_Input m_LookBackInput;
  CZL_Camera* m_pLookBackCamera = nullptr;
  bool m_bLookBack = false;
};

}  // namespace cameralib
