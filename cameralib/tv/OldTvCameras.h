#pragma once
// Trackside TV cameras of the older camera-file format: each camera belongs to a stretch of the track
// (the track-spline samples that carry its index), places the view between up to eight key frames by
// the rider's distance along the spline and aims at the rider or along a fixed rotation, or replays a
// recorded camera track over its stretch. The set switches to the camera whose index the rider's
// sample names.
#include "cameralib/CameraPieceRecords.h"
#include "cameralib/CameraSet.h"
#include "cameralib/VcrTrack.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/TString.h"

class CZL_XmlElement;

namespace KIV::Metadata {
class Class;
}

namespace cameralib {

class CZL_OldTvCamera : public CZL_Camera {
 public:
  static constexpr int kMaxKeyFrames = 8;

  struct SZL_Params : CZL_Camera::SZL_Params {
    // "TvCameraKeyFrame".
    using SZL_KeyFrame = TvCameraKeyFrame;
    static_assert(sizeof(SZL_KeyFrame) == 36);

    const CObjectId& GetClassID() const override;
    // "cameralib::CZL_OldTvCameraSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    int m_iId = -1;  // the TV camera index of the stretch's samples
    unsigned m_uiFramesCount = 0;
    SZL_KeyFrame m_aoKeyFrames[kMaxKeyFrames];
    bool m_bIgnoreTarget = false;
    KIV::GVector3 m_vRotation;       // Euler angles (x, y, z), radians
    KIV::GString m_sTrackFileName;  // a recorded track replayed over the stretch; not reflected
  };

  // A record made from one "CAMERA" element of an old-TV file of that version (owned by the caller;
  // null when out of memory).
  static SZL_Params* ReadXml(CZL_XmlElement* element, unsigned version);

  // Only on the camera's own stretch: the track over the stretch, or the key frames' position, aim,
  // field of view and roll.
  void Update(SZL_CameraData& context) override;
  // Binds the track controller and starts the track; the collision and smoothing behaviours run
  // only with a track; a stretch shorter than 30 m switches the attached motion blur off.
  void Activate(SZL_CameraData& context) override;
  int GetMode() const override { return 1; }  // MODE_TV
  void ReloadBehaviours() override;
  // Loads the camera's track into the manager's registry at set-up.
  void SetManager(CZL_CameraMng* manager, CZL_CameraSet* parent) override;

  // The key frames interpolated at spline distance a of a spline of length L: the index of the frame
  // before a (-1 without frames), out the frame, factor the blend between it and the next.
  int InterpolateKeyFrames(SZL_Params::SZL_KeyFrame& out, float a, float length, bool clamp, float* factor) const;
  // Where a lies from the first to the last key frame, 0 to 1 when clamped.
  float GetProgress(float a, float length, bool clamp) const;
  float GetStretchFraction(float a, float length, bool clamp) const { return GetProgress(a, length, clamp); }
  // The distance between the first and the last key frame's positions; 0 with fewer than two.
  float GetKeyFrameSpan() const;
  bool IsShortStretch() const { return m_bShortStretch; }
  const VcrTrackCursor& GetTrackController() const { return m_Controller; }

 private:
  const SZL_Params* TvParams() const { return dynamic_cast<const SZL_Params*>(m_pParams); }
  void StartTrack();
  VcrTrackCursor m_Controller;
  bool m_bShortStretch = false;
};

class CZL_OldTvCameraSet : public CZL_CameraSet {
 public:
  struct SZL_Params : CZL_CameraSet::SZL_Params {
    SZL_Params();
    const CObjectId& GetClassID() const override;
    // "cameralib::CZL_OldTvCameraSetSZL_Params".
    static KIV::Metadata::Class* GetMetadata();
    // Reads an old-TV file into the record, named nameId; false when the file cannot be read or has
    // no "DEFAULT_GROUP".
    bool LoadFromXml(const char* path, const CObjectId& nameId);
    unsigned m_uiVersion = 0;
  };

  // Nothing while the rider's sample names no TV camera; else the camera of that index becomes
  // pending when the current one has another, then the set's update.
  void Update(SZL_CameraData& context) override;
  int GetMode() const override { return 1; }
};

}  // namespace cameralib
