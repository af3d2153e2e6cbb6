#pragma once
// FreeCameraModule: the game module behind photo mode. Bound to a race camera manager, it finds the
// manager's photo set ("PhotoModeSet": its cameras "PhotoModeCameras", the still "NoMovement" and the
// presets behaviour laid over them), pushes and pops the set, steps between the photo cameras, turns
// their movement behaviours on and off and sets the photo image effects.
#include "cameralib/CameraMng.h"
#include "genericlib/events/Subscriber.h"
#include "genericlib/math/GVector.h"
#include "modules/ModuleInterfaces.h"

namespace cameralib {
class CZL_Behaviour;
class CZL_Camera;
class CZL_CameraSet;
class PhotoModeExtraEffectBehaviour;
}  // namespace cameralib

class FreeCameraModule : public IFreeCameraModule {
 public:
  FreeCameraModule() : m_Subscription(&m_Listener) {}
  FreeCameraModule(const FreeCameraModule&) = delete;
  FreeCameraModule& operator=(const FreeCameraModule&) = delete;

  static const ClassID s_ClassID;  // "FreeCameraModule", parent "IFreeCameraModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Forgets what the previous manager gave and binds this one (null: nothing bound). A manager
  // without the photo set leaves the module unbound.
  void LoadPhotoModeCameras(cameralib::CZL_CameraMng* manager);

  void GetCameraState(CameraState& out) override;
  void NextCamera() override;
  void PreviousCamera() override;
  void SetMode(KIV::int32 mode) override;
  bool IsRotationEnabled() override;
  void SetMovementEnabled(bool on) override;
  void Update() override;
  void ResetEffects() override;
  bool IsCockpitCamera() override;
  bool SetEffectValue(const char* name, float value) override;
  // "SETAFX_Clut" and "SETAFX_Vignetting" choose the presets' look-up texture and vignetting.
  bool SetExtraEffect(const char* name, int value) override;
  int GetExtraEffect(const char* name) override;

  bool IsActive() const { return m_bActive; }
  bool IsBound() const { return m_pSet != nullptr; }
  cameralib::CZL_CameraSet* GetPhotoSet() const { return m_pSet; }
  cameralib::CZL_CameraSet* GetPhotoCameras() const { return m_pCameras; }
  cameralib::CZL_Camera* GetNoMovement() const { return m_pNoMovement; }
  cameralib::PhotoModeExtraEffectBehaviour* GetExtraEffectBehaviour() const { return m_pExtraEffect; }
  // The photo camera at the cameras' current index (null when unbound).
  cameralib::CZL_Camera* GetCurrentPhotoCamera() const;
  const KIV::GVector3& GetUp() const { return m_vUp; }
  const KIV::GVector3& GetForward() const { return m_vForward; }
  // Whether the manager shows the photo set (since its last switch).
  bool IsOnScreen() const { return m_bOnScreen; }

 private:
  // Tells when the manager's view comes to the photo set and when it leaves it.
  class SwitchListener : public cameralib::CZL_CameraMng::Listener {
   public:
    explicit SwitchListener(FreeCameraModule* owner) : m_pOwner(owner) {}
    void OnCameraChanged(const cameralib::CZL_CameraMng::CameraSwitchParams& params) override;

   private:
    FreeCameraModule* m_pOwner;
  };

  // The rotation behaviour moves by the flag; the mover and the collision the other way.
  void SetBehaviours(cameralib::CZL_Camera* camera, bool rotation);

  cameralib::CZL_CameraMng* m_pManager = nullptr;
  cameralib::CZL_CameraSet* m_pSet = nullptr;
  cameralib::CZL_CameraSet* m_pCameras = nullptr;
  cameralib::CZL_Camera* m_pNoMovement = nullptr;
  cameralib::PhotoModeExtraEffectBehaviour* m_pExtraEffect = nullptr;
  KIV::GVector3 m_vUp{0.0f, 1.0f, 0.0f};
  KIV::GVector3 m_vForward{0.0f, 0.0f, 1.0f};
  bool m_bActive = false;
  bool m_bOnScreen = false;
  SwitchListener m_Listener{this};
  SubscriberHelper<cameralib::CZL_CameraMng::Listener> m_Subscription;
};
