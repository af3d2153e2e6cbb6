/*
 * Plays a list of tracks, each putting the view on a scene node while an animator moves it through
 * a stretch of one animation. The first activation resolves the record's names into nodes, an
 * animator and time spans, then hands them to SetTracks, which takes the references that
 * ReleaseTracks later drops. Update advances the time, changes track at the end of a stretch,
 * drives the animator and reads the nodes back into the context. The scene finder is shared by all
 * playlist cameras and must be installed before that first activation, because preparation is not
 * repeated.
 */
#include "cameralib/cameras/PlaylistCamera.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "cameralib/CameraData.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/EasingCurves.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"

namespace cameralib {

namespace {

CZL_PlaylistCamera::SceneFinder g_SceneFinder = nullptr;

bool PlaylistFinite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A node's world axes and position as read from its matrix; the axes keep whatever scale the
// matrix carries.
struct PlaylistNodeFrame {
  KIV::GVector3 position, up, forward;
};

// Each basis vector is a run of three floats in the matrix: up at 4, forward at 8, translation at
// 12. On a non-finite value the frame has already been written, so callers must use it only when
// this returns true.
bool PlaylistReadNode(const KIV::CObject3d* node, PlaylistNodeFrame& frame) {
  if (node == nullptr) return false;
  float w[16];
  node->ComputeWorldMatrix(w);  // worked out from the parents each time: never stale
  frame.up = {w[4], w[5], w[6]};
  frame.forward = {w[8], w[9], w[10]};
  frame.position = {w[12], w[13], w[14]};
  return PlaylistFinite(frame.up) && PlaylistFinite(frame.forward) && PlaylistFinite(frame.position);
}

void PlaylistPlaceOnNode(SZL_CameraData& context, const PlaylistNodeFrame& frame) {
  context.m_vPosition = frame.position;
  context.m_vUp = frame.up;
  context.m_vInterest = {frame.position.x + frame.forward.x, frame.position.y + frame.forward.y,
                         frame.position.z + frame.forward.z};
}

// The first of the values that is above 0, else `otherwise`.
float PlaylistFirstSet(float a, float b, float otherwise) { return a > 0.0f ? a : (b > 0.0f ? b : otherwise); }

// a to b by f when both are set, the one that is set otherwise; 0 when neither is.
float PlaylistBlendSet(float a, float b, float f) {
  // For example 40 and 60 at 0.25 give 45, while 40 and 0 give 40 at any fraction, because 0 means
  // "not given" and must not pull the blend down.
  if (a > 0.0f && b > 0.0f) return a + (b - a) * f;
  return PlaylistFirstSet(a, b, 0.0f);
}

// Depth-first search in which the first match wins, the object itself included. The depth limit
// bounds the recursion should the hierarchy be very deep or loop back on itself.
KIV::CObject3d* PlaylistFindNode(KIV::CObject3d* object, KIV::uint64 id, int depth) {
  if (object == nullptr || depth > 64) return nullptr;
  if (object->GetNameId() == id) return object;
  for (int i = 0; i < object->GetChildCount(); ++i) {
    if (KIV::CObject3d* found = PlaylistFindNode(object->GetChildAt(i), id, depth + 1)) return found;
  }
  return nullptr;
}

// A node of the scene by name: a top-level object of either object list, or one of their children.
KIV::CObject3d* PlaylistFindSceneNode(KIV::CWorld& world, const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  const KIV::uint64 id = KIV::Hash64(name);
  for (int which = 0; which < 2; ++which) {
    KIV::TManager<KIV::CObject3d>& objects = world.GetObjects(which);
    // The direct lookup comes before the walk, so a top-level object wins over a nested one of the
    // same name in the same list. A match anywhere in list 0 still wins over list 1.
    if (KIV::CObject3d* top = objects.Find(id)) return top;
    for (int i = 0; i < objects.GetCount(); ++i) {
      if (KIV::CObject3d* found = PlaylistFindNode(objects.GetAt(i), id, 0)) return found;
    }
  }
  return nullptr;
}

}  // namespace

const CObjectId& CZL_PlaylistCamera::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::PlaylistCamera);
}

void CZL_PlaylistCamera::SetSceneFinder(SceneFinder finder) { g_SceneFinder = finder; }
CZL_PlaylistCamera::SceneFinder CZL_PlaylistCamera::GetSceneFinder() { return g_SceneFinder; }

// Null when there is no record or it is of another type, so callers check the result before using
// it.
const CZL_PlaylistCamera::SZL_Params* CZL_PlaylistCamera::Record() const {
  return dynamic_cast<const SZL_Params*>(m_pParams);
}

CZL_PlaylistCamera::~CZL_PlaylistCamera() { ReleaseTracks(); }

// Tracks hold plain pointers and have no destructor of their own, so the references must be
// dropped before the list is cleared. The current index and time are left as they are.
void CZL_PlaylistCamera::ReleaseTracks() {
  for (Track& track : m_Tracks) {
    KIV::SafeRelease(track.m_pCamera);
    KIV::SafeRelease(track.m_pTarget);
  }
  m_Tracks.clear();
  KIV::SafeRelease(m_pAnimator);
}

void CZL_PlaylistCamera::SetTracks(std::vector<Track> tracks, KIV::CAnimator* animator, int animation) {
  ReleaseTracks();
  m_Tracks = std::move(tracks);
  for (Track& track : m_Tracks) {
    if (track.m_pCamera != nullptr) track.m_pCamera->AddRef();
    if (track.m_pTarget != nullptr) track.m_pTarget->AddRef();
  }
  m_pAnimator = animator;
  if (m_pAnimator != nullptr) m_pAnimator->AddRef();
  // The index is stored as given; PrepareTracks passes 0 when the record names no animation or one
  // the animator does not have.
  m_iAnimation = animation;
  // Keeps a later Activate from preparing the record's tracks over a list that was set directly.
  m_bPrepared = true;
}

void CZL_PlaylistCamera::PrepareTracks() {
  // Set before anything can fail, so a missing scene is reported once and not searched for again
  // at each activation.
  m_bPrepared = true;
  const SZL_Params* record = Record();
  if (record == nullptr || record->m_aTrackParams.Count() == 0) return;
  const char* scene = record->m_sSceneName.c_str();
  KIV::CWorld* world = g_SceneFinder != nullptr ? g_SceneFinder(scene) : nullptr;
  if (world == nullptr) {
    CameraLibLog().Warning("PlaylistCamera: no scene \"%s\": the playlist has no tracks", scene);
    return;
  }
  KIV::CAnimator* animator = record->m_szAnimatorName.IsEmpty()
                                 ? nullptr
                                 : world->GetAnimators().Find(KIV::Hash64(record->m_szAnimatorName.c_str()));
  int animation = 0;
  const KIV::CAnimation* keys = nullptr;
  if (animator != nullptr) {
    if (!record->m_szAnimationName.IsEmpty()) {
      const int named = animator->FindAnimationIndex(KIV::Hash64(record->m_szAnimationName.c_str()));
      if (named >= 0) animation = named;
    }
    keys = animator->GetBlendedAnimation(animation);
  }
  std::vector<Track> tracks;
  for (int i = 0; i < record->m_aTrackParams.Count(); ++i) {
    const SZL_TrackParams& params = record->m_aTrackParams[i];
    Track track;
    // Points into the record's own array, so the record must outlive the tracks and its array must
    // not be reallocated while they are in use.
    track.m_pParams = &params;
    track.m_pCamera = PlaylistFindSceneNode(*world, params.m_szNullObjectName);
    if (track.m_pCamera == nullptr) {
      CameraLibLog().Warning("PlaylistCamera: track %d's camera node \"%.64s\" is not in \"%s\": the track is left out", i,
                             params.m_szNullObjectName, scene);
      continue;
    }
    track.m_pTarget = PlaylistFindSceneNode(*world, params.m_szNullTargetName);
    // Without an animator this is skipped and the stretch stays 0 to 0; Update then places the
    // view on the node and goes no further.
    if (keys != nullptr && !keys->GetNodeKeyRange(track.m_pCamera->GetNameId(), track.m_fStart, track.m_fEnd)) {
      track.m_fStart = 0.0f;
      track.m_fEnd = keys->GetDuration();
    }
    tracks.push_back(track);
  }
  CameraLibLog().Info("PlaylistCamera: %d of %d track(s) in \"%s\"%s", static_cast<int>(tracks.size()),
                      record->m_aTrackParams.Count(), scene, animator != nullptr ? "" : " (no animator)");
  SetTracks(std::move(tracks), animator, animation);
}

void CZL_PlaylistCamera::SelectTrack(int index) {
  // Also makes SelectTrack(0) harmless on an empty list, which Activate relies on.
  if (index < 0 || index >= static_cast<int>(m_Tracks.size())) return;
  m_iTrack = index;
  m_fTime = m_Tracks[static_cast<size_t>(index)].m_fStart;
}

void CZL_PlaylistCamera::AdvanceTrack(int step) {
  const int n = static_cast<int>(m_Tracks.size());
  if (n == 0) return;
  // The remainder keeps the sign of the dividend, hence the correction below: with 3 tracks,
  // stepping -1 from track 0 gives -1, then 2.
  int a = (m_iTrack + step) % n;
  if (a < 0) a += n;
  SelectTrack(a);
  // SelectTrack has just put the time at the track's start, so the end test is true here only for
  // an empty or reversed stretch. Such tracks and those without a camera node are stepped over,
  // and the bound ends the search when no track qualifies.
  for (int i = 0; i <= n; ++i) {
    const Track& track = m_Tracks[static_cast<size_t>(m_iTrack)];
    if (!(m_fTime >= track.m_fEnd) && track.m_pCamera != nullptr) break;
    SelectTrack((m_iTrack + 1) % n);
  }
}

void CZL_PlaylistCamera::Activate(SZL_CameraData& context) {
  CZL_Camera::Activate(context);
  if (!m_bPrepared) PrepareTracks();
  const SZL_Params* record = Record();
  if (record != nullptr && record->m_bResetOnOnter) {
    SelectTrack(0);
  } else if (m_iTrack + 1 < static_cast<int>(m_Tracks.size())) {
    SelectTrack(m_iTrack + 1);
  } else {
    SelectTrack(0);
  }
}

void CZL_PlaylistCamera::Update(SZL_CameraData& context) {
  CZL_Camera::Update(context);
  const SZL_Params* record = Record();
  if (record == nullptr || m_Tracks.empty()) return;
  // SetTracks does not touch the index, so a shorter list can leave it out of range.
  if (m_iTrack < 0 || m_iTrack >= static_cast<int>(m_Tracks.size())) SelectTrack(0);
  const SZL_TrackParams& generic = record->m_oGenericParams;
  {
    const SZL_TrackParams* params = m_Tracks[static_cast<size_t>(m_iTrack)].m_pParams;
    const float speed = (params != nullptr ? params->m_fSpeedFactor : 1.0f) * generic.m_fSpeedFactor;
    const float step = speed * context.m_fRealTimeStep;
    // A non-finite step is dropped, since adding it once would spoil the time for all later
    // updates.
    if (std::isfinite(step)) m_fTime += step;
  }
  if (m_fTime >= m_Tracks[static_cast<size_t>(m_iTrack)].m_fEnd) {
    // The new track begins at its own start; time run past the old end is not carried over. The
    // cut is marked because the view jumps to another node.
    AdvanceTrack(1);
    context.MarkCut();
  }
  const Track& track = m_Tracks[static_cast<size_t>(m_iTrack)];
  PlaylistNodeFrame node;
  // Placed before the animation is driven, so a track with no stretch or no parameters still gives
  // a view when the code returns early below.
  if (PlaylistReadNode(track.m_pCamera, node)) PlaylistPlaceOnNode(context, node);
  const float span = track.m_fEnd - track.m_fStart;
  if (!(span > 0.0f) || track.m_pParams == nullptr) return;
  const SZL_TrackParams& params = *track.m_pParams;
  // With a stretch from 2 to 6 and the time at 3 the fraction is 0.25. Easing bends only the
  // animation time; focal and target distance follow this linear fraction.
  const float fraction = (m_fTime - track.m_fStart) / span;

  // The animation moves the nodes to the track's (eased) time.
  if (m_pAnimator != nullptr) {
    const float animTime = params.m_eTimeFunction == eFunctionLinear
                               ? m_fTime
                               : EvaluateEasingCurve(params.m_eTimeFunction, fraction) * span + track.m_fStart;
    if (std::isfinite(animTime)) {
      m_pAnimator->SetAnimTime(m_iAnimation, animTime);
      m_pAnimator->ManualUpdate();
    }
  }

  // The track's values are tried first, then the generic start, the generic end and finally 60
  // degrees, which is about 1.047 radians. Generic values are not blended with each other.
  float degrees = PlaylistBlendSet(params.m_fStartDegFocal, params.m_fEndDegFocal, fraction);
  if (!(degrees > 0.0f)) degrees = PlaylistFirstSet(generic.m_fStartDegFocal, generic.m_fEndDegFocal, 60.0f);
  const float focal = static_cast<float>(degrees * 0.017453292519943295);
  if (focal > 0.0f && std::isfinite(focal)) context.m_fFov = focal;

  // Read again because the animator may have moved the node since the first placement.
  if (PlaylistReadNode(track.m_pCamera, node)) {
    PlaylistNodeFrame target;
    KIV::GVector3 interest;
    if (track.m_pTarget != nullptr) {
      interest = PlaylistReadNode(track.m_pTarget, target) ? target.position : node.position;
    } else {
      // Without a target node the point of interest lies this far along the node's forward axis,
      // scaled by that axis's length; 1 is the last resort.
      float d = PlaylistBlendSet(params.m_fStartTargetDist, params.m_fEndTargetDist, fraction);
      if (!(d > 0.0f)) d = PlaylistFirstSet(generic.m_fStartTargetDist, generic.m_fEndTargetDist, 1.0f);
      interest = {node.position.x + node.forward.x * d, node.position.y + node.forward.y * d,
                  node.position.z + node.forward.z * d};
    }
    if (PlaylistFinite(interest)) {
      context.m_vPosition = node.position;
      context.m_vUp = node.up;
      context.m_vInterest = interest;
    }
  }
  // -1 stands for "given by neither", in which case the plane already in the context is kept.
  const float nearPlane = PlaylistFirstSet(params.m_fNearPlane, generic.m_fNearPlane, -1.0f);
  const float farPlane = PlaylistFirstSet(params.m_fFarPlane, generic.m_fFarPlane, -1.0f);
  if (nearPlane > 0.0f) context.m_fNear = nearPlane;
  if (farPlane > 0.0f) context.m_fFar = farPlane;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Offset and size come from the same member, so the two cannot disagree. The record has virtual
// functions, which is why the offsetof warning is silenced around this part.
#define ZL_PLAYLIST(P, m) offsetof(P, m), sizeof(P::m)

KIV::Metadata::Class* CZL_PlaylistCamera::SZL_Params::GetMetadata() {
  using P = CZL_PlaylistCamera::SZL_Params;
  // Static because the class description is given its address and must not be left pointing at a
  // dead local.
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_PlaylistCameraSZL_Params", CZL_Camera::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::PlaylistCamera).ToUInt64(), nullptr, &s_instancer};
  // The 7 matches the number of properties added below; change both together.
  return DescribeClass<P, 7>(info, [](ClassProperties& p) {
    p.Add<PlaylistCameraTrackParams>("m_oGenericParams", ZL_PLAYLIST(P, m_oGenericParams));
    p.AddArray<PlaylistCameraTrackParams>("m_aTrackParams", ZL_PLAYLIST(P, m_aTrackParams));
    p.Add<GBool>("m_bShuffle", ZL_PLAYLIST(P, m_bShuffle));
    p.Add<GBool>("m_bResetOnOnter", ZL_PLAYLIST(P, m_bResetOnOnter));
    p.Add<GString>("m_sSceneName", ZL_PLAYLIST(P, m_sSceneName));
    p.Add<GString>("m_szAnimatorName", ZL_PLAYLIST(P, m_szAnimatorName));
    p.Add<GString>("m_szAnimationName", ZL_PLAYLIST(P, m_szAnimationName));
  });
}

#undef ZL_PLAYLIST
#pragma GCC diagnostic pop

}  // namespace cameralib

// Initialised at namespace scope, so the description is built during static initialisation and not
// at the first use of a camera.
KIV::Metadata::Class* g_pPlaylistCameraRecordMetadata = cameralib::CZL_PlaylistCamera::SZL_Params::GetMetadata();
// The lambda is called on the spot for its side effect; the bool merely gives the registration a
// variable to initialise.
const bool g_bPlaylistCameraRegistered = [] {
  using namespace cameralib;
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::PlaylistCamera),
                                         &CreateWithAllocator<CZL_Camera, CZL_PlaylistCamera>);
  return true;
}();
