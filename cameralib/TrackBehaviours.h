#pragma once
// The behaviours that replay a recorded camera track, take their view from outside code with a smooth
// blend, refer to another camera and switch cameras after a time. The referencing and timed records
// are read here; the behaviours that run them come with the cameras.
#include "cameralib/Behaviour.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/TString.h"

namespace KIV::Metadata {
class Class;
}

namespace cameralib {

class BaseVcrTrack;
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

  // The track of szTrackName in the context's registry (the library's when the context has none).
  void Activate(SZL_CameraData& context) override;
  void Deactivate(SZL_CameraData& context) override;
  // The track at the context's playback position x its length.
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

// Runs another camera of the tree inside this one (the behaviour comes with the cameras).
class CZL_CamReferencerBehav {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_CamReferencerBehavSZL_Params".
    static KIV::Metadata::Class* GetMetadata();
    KIV::GString m_sCameraPath;  // camera names separated by "\\"
  };
};

// Switches to another camera after a time. The reset event restarts the clock with the duration of
// the camera to switch to; counting towards the switch and the switch itself come with the cameras.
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
  // The elapsed time runs once a reset started it.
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
