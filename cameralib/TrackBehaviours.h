#pragma once
// The behaviours that replay a recorded camera track, take their view from outside code with a smooth
// blend, refer to another camera and switch cameras after a time. The referencing and timed records
// are read here; the behaviours that run them come with the cameras.
#include "cameralib/Behaviour.h"
#include "cameralib/BehaviourEnums.h"
#include "cameralib/CameraInputs.h"
#include "cameralib/VcrTrack.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/TString.h"

namespace KIV {
class CInputManager;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace cameralib {

class BaseVcrTrack;
class CZL_BaseTarget;
class VcrTrackRegistry;

class CZL_BehavVcrPlayer : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "BehavVcrPlayer".
    static KIV::Metadata::Class* GetMetadata();
    KIV::GString szTrackName;
  };

  // Loads the track into the manager's registry at set-up.
  void SetOwner(CZL_CameraSet* root, CZL_Camera* camera) override;
  // The track of szTrackName in the context's registry (null when it was not loaded).
  void Activate(SZL_CameraData& context) override;
  void Deactivate(SZL_CameraData& context) override;
  // The track at the timed camera's fraction of its length: the whole track once over the camera's
  // duration.
  void Update(SZL_CameraData& context) override;

  const BaseVcrTrack* GetTrack() const { return m_pTrack; }

 private:
  VcrTrackRegistry* m_pRegistry = nullptr;
  BaseVcrTrack* m_pTrack = nullptr;
};

class CZL_ExternalSetBehav : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_ExternalSetBehavSZL_Params".
    static KIV::Metadata::Class* GetMetadata();
    float m_fInterpolationDuration = 2.0f;
  };

  struct View {
    KIV::GVector3 m_vPosition;
    KIV::GVector3 m_vInterest{0.0f, 0.0f, 1.0f};
    KIV::GVector3 m_vUp{0.0f, 1.0f, 0.0f};
    float m_fFovDeg = 0.0f;
  };

  // Outside code's sources (null: that value is the camera's own); the field of view in degrees, only
  // above 0.
  void SetSources(const KIV::GVector3* position, const KIV::GVector3* interest, const float* fovDeg) {
    m_pPosition = position;
    m_pInterest = interest;
    m_pFovDeg = fovDeg;
  }
  // Blends from the last view written over the record's duration.
  void StartBlend();
  void Update(SZL_CameraData& context) override;

  const View& GetLastView() const { return m_LastView; }
  float GetTimeLeft() const { return m_fTimeLeft; }
  // The last blend weight (1 outside a blend).
  float GetWeight() const { return m_fWeight; }

 private:
  const KIV::GVector3* m_pPosition = nullptr;
  const KIV::GVector3* m_pInterest = nullptr;
  const float* m_pFovDeg = nullptr;
  View m_StartView;
  View m_LastView;
  float m_fTimeLeft = -1.0f;
  float m_fWeight = 1.0f;
  bool m_bFlag = false;
};

// Runs another camera of the tree inside this one: its provider, update and behaviours write this
// camera's view.
class CZL_CamReferencerBehav : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_CamReferencerBehavSZL_Params".
    static KIV::Metadata::Class* GetMetadata();
    KIV::GString m_sCameraPath;  // camera names separated by "\\"
  };

  // Finds the referenced camera under m_sCameraPath below root.
  void SetOwner(CZL_CameraSet* root, CZL_Camera* camera) override;
  // Looks again through the context's manager when none was found; activates the referenced camera.
  void Activate(SZL_CameraData& context) override;
  void Deactivate(SZL_CameraData& context) override;
  // Runs the referenced camera on this context (nothing without one, nor inside its own run).
  void Update(SZL_CameraData& context) override;

  const CZL_Camera* GetReferenced() const { return m_pReferenced; }

 private:
  // A referenced camera that leads back here (itself, an owner) would run without end.
  bool Refers(const CZL_Camera* camera) const;
  CZL_Camera* m_pReferenced = nullptr;
  bool m_bRunning = false;
};

// Lets the player step through the targets and the cameras with four buttons; leaving the camera can
// give back the target it started with.
class CZL_BehavCameraSwitch : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavCameraSwitchSZL_Params".
    static KIV::Metadata::Class* GetMetadata();
    CZL_ToogleInput::SZL_Params m_sNextTargetConfig;
    CZL_ToogleInput::SZL_Params m_sPrevTargetConfig;
    CZL_ToogleInput::SZL_Params m_sNextCameraConfig;
    CZL_ToogleInput::SZL_Params m_sPrevCameraConfig;
    bool m_bNeverSmoothTrasition = false;
    bool m_bRestoreTargetOnExit = true;
    float m_fTransitionMaxDistance = 0.0f;
    float m_fTransitionDuration = 2.0f;
    filters::EInterpolationType m_eTransitionInterpolationType = filters::eCylindricalInterpolation;
    int m_iState = 2;  // kept for the behaviour, not data
  };

  // Binds the four buttons and remembers the current target (nothing during a target switch).
  void Activate(SZL_CameraData& context) override;
  // With m_bRestoreTargetOnExit the remembered target becomes pending (nothing during a switch).
  void Deactivate(SZL_CameraData& context) override;
  // A pressed target button follows the next (previous) target of the manager, the owner camera
  // deactivated and activated round the change; a camera button selects the owner's next (previous)
  // sibling.
  void Update(SZL_CameraData& context) override;

  CZL_BaseTarget* GetStartTarget() const { return m_pStartTarget; }

 private:
  void StepTarget(SZL_CameraData& context, int direction);
  CZL_ToogleInput m_NextTarget;
  CZL_ToogleInput m_PrevTarget;
  CZL_ToogleInput m_NextCamera;
  CZL_ToogleInput m_PrevCamera;
  CZL_BaseTarget* m_pStartTarget = nullptr;
};

// The pad controls of a camera-track recorder: bound on activation; recording itself is a tool's.
class CZL_BehavRecorder : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavRecorderSZL_Params".
    static KIV::Metadata::Class* GetMetadata();
    CZL_ToogleInput::SZL_Params m_oPlayConfig;
    CZL_ToogleInput::SZL_Params m_oRecConfig;
    CZL_ToogleInput::SZL_Params m_oSaveController;
    CZL_ToogleInput::SZL_Params m_oNextTrackConfig;
    CZL_ToogleInput::SZL_Params m_oPrevTrackConfig;
    CZL_ExtendedInput::SZL_Params m_oSpeedConfig;
  };

  // Binds the five buttons and the speed axis from the record; keeps the context's input manager.
  void Activate(SZL_CameraData& context) override;
  void Update(SZL_CameraData& context) override { (void)context; }

  VcrTrackCursor& GetController() { return m_Controller; }
  const CZL_ToogleInput& GetPlayInput() const { return m_Play; }
  const CZL_ExtendedInput& GetSpeedInput() const { return m_Speed; }

 private:
  VcrTrackCursor m_Controller;
  CZL_ToogleInput m_Play;
  CZL_ToogleInput m_Rec;
  CZL_ToogleInput m_Save;
  CZL_ToogleInput m_NextTrack;
  CZL_ToogleInput m_PrevTrack;
  CZL_ExtendedInput m_Speed;
  KIV::CInputManager* m_pInputManager = nullptr;
};

// Drives a named timed camera (or timed set) from the race clock; the reset event restarts it with
// the duration of what it drives.
class CZL_TimedCamBehaviour : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_TimedCamBehaviourSZL_Params".
    static KIV::Metadata::Class* GetMetadata();
    KIV::GString m_CameraName;
    KIV::GString m_ResetEventName;
    float m_fDuration = -1.0f;  // -1: the switched-to camera's own durations
  };

  CZL_TimedCamBehaviour();
  ~CZL_TimedCamBehaviour() override;
  CZL_TimedCamBehaviour(const CZL_TimedCamBehaviour&) = delete;
  CZL_TimedCamBehaviour& operator=(const CZL_TimedCamBehaviour&) = delete;

  // Finds the camera to switch to under m_CameraName and listens to m_ResetEventName.
  void SetOwner(CZL_CameraSet* root, CZL_Camera* camera) override;
  // Duration = the record's; a timed camera's own, or the sum of a set's timed children; elapsed 0.
  void OnReset();
  // Stopped (time < 0): takes the race clock and waits a frame. Else time = race clock; past the
  // duration with a target under guidance it stops; otherwise the driven camera runs on the context
  // and gets the time (a timed camera with the duration, a timed set its sequence time).
  void Update(SZL_CameraData& context) override;

  const CZL_Camera* GetSwitchCamera() const { return m_pSwitchCamera; }
  float GetElapsed() const { return m_fElapsed; }
  float GetDuration() const { return m_fDuration; }

 private:
  CZL_Camera* m_pSwitchCamera = nullptr;
  RegistryMethodHandler<CZL_TimedCamBehaviour, void> m_ResetHandler;
  float m_fElapsed = -1.0f;
  float m_fDuration = 1.0f;
};

}  // namespace cameralib
