#pragma once
// The playlist camera: it plays a list of tracks, each a camera node of a scene that an engine
// animator moves over a stretch of one animation, with the track's speed, easing, field of view,
// clipping planes and point of interest. Its place in the list survives deactivation.
//
// The track list is prepared at the first activation: the scene is the world of the record's name
// (found through the installed scene finder), the nodes and the animator are found by name in it, and
// each track's stretch is the time span of its camera node's keys in the animation (the whole
// animation when the node has none). A track whose camera node is not in the scene is left out.
#include <vector>

#include "cameralib/Camera.h"
#include "cameralib/CameraPieceRecords.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

namespace KIV {
class CAnimator;
class CObject3d;
class CWorld;
}  // namespace KIV
namespace KIV::Metadata {
class Class;
}

namespace cameralib {

struct SZL_CameraData;

class CZL_PlaylistCamera : public CZL_Camera {
 public:
  using SZL_TrackParams = PlaylistCameraTrackParams;

  // "cameralib::CZL_PlaylistCameraSZL_Params".
  struct SZL_Params : CZL_Camera::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    // Its speed multiplies every track's; its focal, plane and distance values stand in where a track
    // gives none.
    SZL_TrackParams m_oGenericParams;
    KIV::CGrowableArray<SZL_TrackParams> m_aTrackParams;  // in play order
    bool m_bShuffle = false;       // carried only: the tracks play in list order
    bool m_bResetOnOnter = false;  // each activation starts again from the first track
    KIV::GString m_sSceneName;
    KIV::GString m_szAnimatorName;
    KIV::GString m_szAnimationName;
  };

  // A prepared track: its nodes (a reference held on each while prepared), its stretch of the animation in seconds and its record.
  struct Track {
    KIV::CObject3d* m_pCamera = nullptr;
    KIV::CObject3d* m_pTarget = nullptr;  // null: look along the camera node
    float m_fStart = 0.0f;
    float m_fEnd = 0.0f;
    const SZL_TrackParams* m_pParams = nullptr;
  };

  // The world that holds a scene of that name, or null.
  using SceneFinder = KIV::CWorld* (*)(const char* name);
  static void SetSceneFinder(SceneFinder finder);
  static SceneFinder GetSceneFinder();

  CZL_PlaylistCamera() = default;
  CZL_PlaylistCamera(const CZL_PlaylistCamera&) = delete;
  CZL_PlaylistCamera& operator=(const CZL_PlaylistCamera&) = delete;
  ~CZL_PlaylistCamera() override;

  int GetMode() const override { return 7; }
  void Activate(SZL_CameraData& context) override;
  void Update(SZL_CameraData& context) override;

  // Track i with the time at its start; an index outside the list changes nothing.
  void SelectTrack(int index);
  // Moves by `step` tracks round the list, then on past tracks already played to their end.
  void AdvanceTrack(int step);

  // The tracks as prepared (tests prepare their own); references are taken on the nodes and animator.
  void SetTracks(std::vector<Track> tracks, KIV::CAnimator* animator, int animation);
  const std::vector<Track>& GetTracks() const { return m_Tracks; }
  int GetTrackIndex() const { return m_iTrack; }
  float GetTime() const { return m_fTime; }
  bool IsPrepared() const { return m_bPrepared; }

 private:
  const SZL_Params* Record() const;
  void PrepareTracks();
  void ReleaseTracks();

  std::vector<Track> m_Tracks;
  KIV::CAnimator* m_pAnimator = nullptr;  // a reference held
  int m_iAnimation = 0;
  int m_iTrack = 0;
  float m_fTime = 0.0f;
  bool m_bPrepared = false;
};

}  // namespace cameralib
