#pragma once
// Cameras that last a time: a timed camera tells its behaviours which fraction of its duration has
// passed (whoever drives it sets the elapsed time: timed and spline sets, the timed behaviour); a VCR
// player camera plays a recorded track over its time; a spline-attached camera is a timed TV camera
// that belongs to a point of the track and lasts the stretch to the next one.
#include "cameralib/Camera.h"
#include "cameralib/cameras/CameraSetVariants.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/TString.h"

namespace KIV::Metadata {
class Class;
}

namespace cameralib {

class BaseVcrTrack;
class VcrTrackRegistry;

class CZL_TimedCamera : public CZL_Camera, public ITimedCamera {
 public:
  // "TimedCamera".
  struct SZL_Params : CZL_Camera::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    float m_fSpeedFactor = 1.0f;      // carried with the record
    float m_fDomainDuration = 4.0f;   // seconds
    float m_fFadeDuration = -1.0f;    // carried with the record
    int m_eTimeFunction = 1;          // ETimeFunction: elapsed time -> track time of a VCR player
    bool m_bEnableVisibilityCheck = true;
  };

  // TimedFraction = elapsed / the record's domain duration clamped to [0, 1] (0 for a domain within
  // 0.0001 of 0), TimedDuration = the domain; then the behaviours.
  void UpdateBehaviours(SZL_CameraData& context) override;

  // The record's domain duration (0 without a timed record).
  float GetDuration() const override;
  void SetDuration(float duration) override;
  // Elapsed = time, the record's domain = duration; true when GetDuration() covers the time.
  bool SetTime(float time, float duration) override;
  bool Restart(float time, float duration) { return SetTime(time, duration); }
  float GetElapsed() const { return m_fElapsed; }
  // The elapsed time through the record's time function over the domain (linear: the elapsed time).
  float GetMappedTime() const;

 protected:
  SZL_Params* TimedParams() const;
  float m_fElapsed = 0.0f;
};

class CZL_VcrPlayerCamera : public CZL_TimedCamera {
 public:
  // "cameralib::CZL_VcrPlayerCameraSZL_Params".
  struct SZL_Params : CZL_TimedCamera::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    KIV::GString szTrackName;  // the track's name: the path of its file
  };

  // The camera's own update, then the track at the mapped time.
  void Update(SZL_CameraData& context) override;
  // Finds the track (loaded at set-up) in the context's registry.
  void Activate(SZL_CameraData& context) override;
  void Deactivate(SZL_CameraData& context) override;
  // Loads the track into the manager's registry, so it is there before the camera first shows.
  void SetManager(CZL_CameraMng* manager, CZL_CameraSet* parent) override;
  // The track's length; 0 without a track.
  float GetDuration() const override;

  const BaseVcrTrack* GetTrack() const { return m_pTrack; }

 private:
  VcrTrackRegistry* m_pRegistry = nullptr;
  BaseVcrTrack* m_pTrack = nullptr;       // while active
  BaseVcrTrack* m_pLoadedTrack = nullptr;  // found at set-up: the duration a set sequences by
};

class CZL_SplineAttachedCamera : public CZL_TimedCamera, public ISplineAttachedCamera {
 public:
  // "SplineAttachedCamera".
  struct SZL_Params : CZL_TimedCamera::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    KIV::GVector3 m_vActivationPoint;
    float m_fActualLength = -1.0f;  // the camera's duration
    bool m_bVehicleAttachedMotionBlur = true;
    float m_fVisibilityInterestDistance = 2.0f;
    float m_fStreamingInterestDistance = 0.0f;
    bool m_bEnableVisibilityCheckAttached = true;  // "m_bEnableVisibilityCheck" of this record
    bool m_CanOverrideFocal = true;
  };

  // The camera's update, then the motion blur's vehicle-attached mode from the record.
  void Update(SZL_CameraData& context) override;
  int GetMode() const override { return 1; }  // MODE_TV
  void SetManager(CZL_CameraMng* manager, CZL_CameraSet* parent) override {
    (void)manager;
    m_pOwnerSet = parent;
  }
  // m_fActualLength (-1 without a record).
  float GetDuration() const override;
  // The stretch a spline set gives the camera is its length too.
  void SetDuration(float duration) override;

  // Where the activation point lies along the track.
  void ComputeStartPosition(const curvelib::AbstractParametricCurve<KIV::GVector3>& spline) override;
  float GetStartPosition() const override { return m_fStartPosition; }
  CZL_CameraSet* GetOwnerSet() const { return m_pOwnerSet; }

 private:
  SZL_Params* AttachedParams() const;
  CZL_CameraSet* m_pOwnerSet = nullptr;
  float m_fStartPosition = -1.0f;
};

}  // namespace cameralib
