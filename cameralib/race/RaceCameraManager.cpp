/*
 * Runs the cameras of one race viewport: it picks the followed vehicle, gathers what the cameras
 * need to know about it, updates them and passes the outcome to the renderer. Setup must come
 * first, since it finds the camera sets the selection methods switch between. FrameUpdate then
 * drives each frame, filling the shared camera data before the base Update and reading it
 * afterwards for the viewport record, the ground clearance and the log. A change of followed
 * vehicle is only requested by FollowVehicle and takes effect when the pending target is applied.
 * The terrain followers used for rays and eye clearance are owned here and rebuilt when the race's
 * terrain changes.
 */
#include "cameralib/race/RaceCameraManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cameralib/CameraData.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/GlobalSettings.h"
#include "cameralib/race/FinishlineCamera.h"
#include "cameralib/race/RiderHeadCamera.h"
#include "cameralib/targets/HvrCameraTarget.h"
#include "cameralib/targets/HvrTargetList.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/flags/FlagAI.h"
#include "gamelib/race/VehicleData.h"
#include "kiv/core/CachedCast.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/World.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/Terrain.h"
#include "physics/world/World.h"
#include "physics/wheels/Wheel.h"
#include "renderlib/world/Base3dWorld.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

using cameralib::CZL_Camera;
using cameralib::CZL_CameraSet;
using cameralib::ECameraType;
using cameralib::GetCameraTypeId;

// A null root gives null, so Setup can look up nested sets without testing each level. IsSet is
// what justifies the static_cast; a plain camera at the path counts as no set.
CZL_CameraSet* RaceSetAt(CZL_Camera* root, const char* path) {
  CZL_Camera* camera = root != nullptr ? root->FindByPath(path) : nullptr;
  return camera != nullptr && camera->IsSet() ? static_cast<CZL_CameraSet*>(camera) : nullptr;
}

// The type is read from the camera's record, so a camera without one matches no type.
bool RaceCameraIsType(const CZL_Camera* camera, ECameraType type) {
  return camera != nullptr && camera->GetParams() != nullptr && camera->GetParams()->GetClassID() == GetCameraTypeId(type);
}

bool RaceCameraIsRaceType(const CZL_Camera* camera, const CObjectId& type) {
  return camera != nullptr && camera->GetParams() != nullptr && camera->GetParams()->GetClassID() == type;
}

bool RaceCameraNamed(const CZL_Camera* camera, const char* name) {
  return camera != nullptr && camera->GetParams() != nullptr && camera->GetParams()->m_szCameraName == CObjectId(name);
}

bool RaceVectorFinite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The kind of camera the view shows, as the log names it.
const char* RaceCameraKind(const CZL_Camera* leaf) {
  // The results are string literals, which is why FrameUpdate may keep the bare pointer in
  // m_szShownKind. A null leaf matches nothing and ends as "other".
  return RaceCameraIsType(leaf, ECameraType::Plx2001Camera)         ? "chase"
         : RaceCameraIsType(leaf, ECameraType::InternalCamera)      ? "internal"
         : RaceCameraIsType(leaf, ECameraType::PhysicCockpitCamera) ? "cockpit"
         : RaceCameraIsType(leaf, ECameraType::RearCamera)          ? "rear"
         : RaceCameraIsType(leaf, ECameraType::SplineCamera)        ? "spline"
         : RaceCameraIsType(leaf, ECameraType::Plx2001FallCamera)   ? "crash"
         : RaceCameraIsType(leaf, ECameraType::FallCamera)          ? "fall"
         : RaceCameraIsRaceType(leaf, cameralib::RiderHeadCamera::TypeId())   ? "helmet"
         : RaceCameraIsRaceType(leaf, cameralib::FinishlineCamera::TypeId())  ? "finish-line"
                                                                    : "other";
}

}  // namespace

RaceCameraManager::RaceCameraManager(const char* name, int viewport, CZL_HvrTargetList* targets)
    : cameralib::CZL_CameraMng(name, viewport, targets) {}

RaceCameraManager::~RaceCameraManager() {
  // Taken back only if PublishHighlighted succeeded at least once, under the name built by the
  // same function.
  if (m_bPublished) KIV::MetadataRegistry::RemoveEntry(HighlightedEntryName(GetViewportIndex()).c_str());
  delete m_pRayFollower;  // terrains make their followers with new
  delete m_pEyeFollower;
}

// Keeps the lowest height of the eye above the ground for the camera now showing. It only feeds
// the log line in FrameUpdate and moves no camera.
void RaceCameraManager::MeasureEyeClearance() {
  auto* terrain = static_cast<CollisionLib::Terrain*>(m_pRace != nullptr ? m_pRace->GetTerrain() : nullptr);
  const KIV::GVector3& eye = GetCameraData().m_vPosition;
  if (terrain == nullptr || terrain->IsSuspended() || !RaceVectorFinite(eye)) return;
  // The line every two seconds tells the camera showing then; what another camera did before it
  // took the view (a fall camera cutting in) is not that camera's.
  const void* camera = GetLeafCamera();
  if (camera != m_pClearanceCamera) {
    m_pClearanceCamera = camera;
    // A huge start value that the first real measurement replaces; the log treats anything from
    // 1e29 up as "nothing measured".
    m_fLowestEyeClearance = 1e30f;
  }
  // A follower belongs to one terrain, so a new terrain needs a new follower before the walk.
  if (m_pEyeFollower == nullptr || m_pEyeFollower->GetTerrain() != terrain) {
    delete m_pEyeFollower;
    m_pEyeFollower = terrain->CreateFollowerAt(eye.x, eye.z);
    if (m_pEyeFollower == nullptr) return;
  }
  using WalkEnd = CollisionLib::TerrainFollower::WalkEnd;
  const auto reached = [&] { return !m_pEyeFollower->MoveTo(eye) && m_pEyeFollower->GetLastWalkEnd() == WalkEnd::kReached; };
  // A cut to a camera far off loses the walk from the last eye: the ground is found afresh there.
  if (!reached() && (!m_pEyeFollower->Locate(eye) || !reached())) return;
  // Outside the ground there is no height to compare with, so the lowest value stays as it was.
  if (!m_pEyeFollower->IsOnTerrain()) return;
  // The height difference is positive below the ground, so it is negated: an eye 1.5 m up gives
  // -1.5 and a clearance of 1.5. An eye under the ground gives a negative clearance.
  const float clearance = -m_pEyeFollower->GetHeightDifference();
  if (std::isfinite(clearance)) m_fLowestEyeClearance = std::min(m_fLowestEyeClearance, clearance);
}

// Finds the first place where a segment goes under the terrain by walking a follower along it in
// steps and then halving the step that crossed. The follower is kept between calls, so a ray
// begins by walking from where the last one ended. The hit outputs are written only when the
// result is true.
bool RaceCameraManager::TerrainRay(const KIV::GVector3& start, const KIV::GVector3& end, KIV::GVector3& hitPoint,
                                   KIV::GVector3& hitNormal) {
  auto* terrain = static_cast<CollisionLib::Terrain*>(m_pRace != nullptr ? m_pRace->GetTerrain() : nullptr);
  if (terrain == nullptr || terrain->IsSuspended()) return false;
  if (m_pRayFollower == nullptr || m_pRayFollower->GetTerrain() != terrain) {
    delete m_pRayFollower;
    m_pRayFollower = terrain->CreateFollowerAt(start.x, start.z);
    if (m_pRayFollower == nullptr) return false;
  }
  CollisionLib::TerrainFollower& walker = *m_pRayFollower;
  // The start must lie over the ground: a ray from outside the borders tells nothing.
  if (walker.MoveTo(start) || !walker.IsOnTerrain()) return false;
  // The ray already starts below the ground, so the start itself is the hit and no walking is
  // needed.
  if (walker.GetHeightDifference() > 0.0f) {
    hitPoint = start;
    hitNormal = walker.GetNormal();
    return true;
  }
  const KIV::GVector3 d{end.x - start.x, end.y - start.y, end.z - start.z};
  // The vertical part counts too, so a steep ray is sampled as finely as a flat one.
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Samples half a metre apart (at most 256); a crossing is narrowed down between two of them.
  const int samples = std::min(256, std::max(1, static_cast<int>(std::ceil(length / 0.5f))));
  // The last fraction known to be above the ground; together with the current sample it brackets
  // the crossing.
  float before = 0.0f;
  for (int i = 1; i <= samples; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(samples);
    const KIV::GVector3 q{start.x + d.x * t, start.y + d.y * t, start.z + d.z * t};
    const bool border = walker.MoveTo(q);
    if (border) {
      // Stopped at the edge of the map: the wall stands where the walker stopped.
      const KIV::GVector3& at = walker.GetPosition();
      const float hx = at.x - start.x, hz = at.z - start.z;
      // The follower stops in the horizontal plane, so the share of the ray covered is measured
      // there and the height is taken from the ray. From (0, 10, 0) towards (10, 0, 0), a stop at
      // x = 4 gives f = 0.4, a hit height of 6 and a normal of (-1, 0, 0).
      const float across = std::sqrt(d.x * d.x + d.z * d.z);
      const float f = across > 1e-6f ? std::min(1.0f, std::sqrt(hx * hx + hz * hz) / across) : 0.0f;
      hitPoint = {at.x, start.y + d.y * f, at.z};
      hitNormal = across > 1e-6f ? KIV::GVector3{-d.x / across, 0.0f, -d.z / across} : KIV::GVector3{0.0f, 1.0f, 0.0f};
      return true;
    }
    if (walker.GetHeightDifference() > 0.0f) {
      // Low stays above the ground and high below it while the gap halves. Eight halvings shrink a
      // half-metre step to about 2 mm.
      float low = before, high = t;
      for (int k = 0; k < 8; ++k) {
        const float m = 0.5f * (low + high);
        walker.MoveTo({start.x + d.x * m, start.y + d.y * m, start.z + d.z * m});
        (walker.GetHeightDifference() > 0.0f ? high : low) = m;
      }
      // The last trial may have ended on the low side, so the follower is moved to the final point
      // before its height and normal are read.
      walker.MoveTo({start.x + d.x * high, start.y + d.y * high, start.z + d.z * high});
      hitPoint = {start.x + d.x * high, walker.GetPosition().y, start.z + d.z * high};
      hitNormal = walker.GetNormal();
      return true;
    }
    before = t;
  }
  return false;
}

// Casts against the terrain and against the solid objects and returns the nearer hit. The physics
// world is reached through the followed vehicle, so with nobody followed only the terrain can
// answer.
bool RaceCameraManager::RayQuery(const KIV::GVector3& start, const KIV::GVector3& end, KIV::GVector3& hitPoint,
                                 KIV::GVector3& hitNormal) {
  const KIV::GVector3 d{end.x - start.x, end.y - start.y, end.z - start.z};
  const float length2 = d.x * d.x + d.y * d.y + d.z * d.z;
  // Rays shorter than a millimetre are refused. The sum of squares also turns non-finite when an
  // end coordinate does, so the end needs no test of its own.
  if (!std::isfinite(length2) || !RaceVectorFinite(start) || length2 < 0.001f * 0.001f) return false;
  KIV::GVector3 point, normal;
  bool hit = TerrainRay(start, end, point, normal);
  CZL_BaseVehicle* vehicle = GetFollowedVehicle();
  CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
  Physics::World* world = physics != nullptr ? physics->GetWorld() : nullptr;
  Physics::RayHit solid;
  // The solid objects: the nearer hit wins.
  if (world != nullptr && world->RayCast(start, end, solid, 64u) && RaceVectorFinite(solid.point)) {
    // Squared distances from the start are enough to tell which hit is nearer.
    const float a = (solid.point.x - start.x) * (solid.point.x - start.x) +
                    (solid.point.y - start.y) * (solid.point.y - start.y) +
                    (solid.point.z - start.z) * (solid.point.z - start.z);
    const float b = (point.x - start.x) * (point.x - start.x) + (point.y - start.y) * (point.y - start.y) +
                    (point.z - start.z) * (point.z - start.z);
    // The terrain's distance counts only if the terrain was hit, because otherwise its point was
    // never filled in. On a tie the terrain hit stays.
    if (!hit || a < b) {
      point = solid.point;
      normal = solid.normal;
      hit = true;
    }
  }
  if (!hit || !RaceVectorFinite(point)) return false;
  hitPoint = point;
  hitNormal = normal;
  return true;
}

// The first viewport's name has no number and later ones count from 2: viewport 1 gives
// "Physics.Vehicles.Highlighed2". Publishing and removal both take the name from here, so they
// cannot drift apart.
KIV::GString RaceCameraManager::HighlightedEntryName(int viewport) {
  char name[64];
  if (viewport == 0) {
    std::snprintf(name, sizeof(name), "Physics.Vehicles.Highlighed");
  } else {
    std::snprintf(name, sizeof(name), "Physics.Vehicles.Highlighed%d", viewport + 1);
  }
  return KIV::GString(name);
}

// Binds the manager to a race: looks up the camera sets, picks the starting game camera, selects
// the game set and follows the first human's vehicle. Camera sets absent from the data stay null,
// and the methods that use them allow for it.
void RaceCameraManager::Setup(CAbsRace* race, const CZL_SampledSpline* trackSpline) {
  m_pRace = race;
  m_pTrackSpline = trackSpline;
  m_TrackSplineCurve.Spline = trackSpline;
  AttachBehaviours(this);
  // The main set has to be found first, since the other four are looked up beneath it.
  m_pMainSet = RaceSetAt(this, "Cameras");
  m_pGameSet = RaceSetAt(m_pMainSet, "Game Cameras");
  m_pHighlightsSet = RaceSetAt(m_pMainSet, "Highlights");
  m_pWarmupSet = RaceSetAt(m_pMainSet, "Warmup");
  m_pReplaySet = RaceSetAt(m_pMainSet, "Replay");
  // The game camera the player's settings start this view with.
  const int mode = cameralib::CZL_GlobalSettings::GetInstance()->GetModeSettings(GetViewportIndex()).m_DefalultMode;
  if (m_pGameSet != nullptr) {
    for (int i = 0; i < m_pGameSet->GetChildCount(); ++i) {
      const CZL_Camera* child = m_pGameSet->GetChild(static_cast<unsigned>(i));
      bool match = false;
      // Near and far accept the same two types, so they both start with whichever matching camera
      // stands first in the set.
      if (mode == cameralib::MODE_REAR_NEAR || mode == cameralib::MODE_REAR_FAR) {
        match = RaceCameraIsType(child, ECameraType::RearCamera) || RaceCameraIsType(child, ECameraType::Plx2001Camera);
      } else if (mode == cameralib::MODE_INSIDE) {
        match = RaceCameraIsType(child, ECameraType::InternalCamera) ||
                RaceCameraIsType(child, ECameraType::PhysicCockpitCamera);
      }
      // The first match wins; without one the game set keeps its own selection.
      if (match) {
        m_pGameSet->SetNextCamera(child);
        break;
      }
    }
  }
  if (auto* targets = dynamic_cast<CZL_HvrTargetList*>(GetTargetList())) targets->SetRace(race);
  UseGameCameras();
  CZL_BaseVehicle* first = nullptr;
  if (race != nullptr && race->GetHumanParticipants().Count() > 0 && race->GetHumanParticipants()[0] != nullptr) {
    first = race->GetHumanParticipants()[0]->Vehicle;
  }
  // The vehicle may be missing or have no camera target yet. The target then stays empty and
  // FrameUpdate tries again each frame.
  FollowVehicle(first, true);
  ApplyPendingTarget();
}

// Only files a request: GetFollowedVehicle keeps returning the old vehicle until
// ApplyPendingTarget runs. A null vehicle requests an empty target.
void RaceCameraManager::FollowVehicle(CZL_BaseVehicle* vehicle, bool reset) {
  cameralib::CZL_BaseTarget* target = vehicle != nullptr ? vehicle->GetCameraTarget() : nullptr;
  cameralib::SZL_CameraData& c = GetCameraData();
  // A reset onto the target already followed makes no cut, so repeated calls do not break a
  // running view.
  if (reset && target != c.m_pTarget) Cut();
  c.SetPendingTarget(target);
}

// Derived from the current target and not stored, so it is null while a target of another kind, or
// none, is followed.
CZL_BaseVehicle* RaceCameraManager::GetFollowedVehicle() const {
  const auto* target =
      KIV::CachedDynamicCast<const cameralib::CZL_HvrCameraTarget>(const_cast<RaceCameraManager*>(this)->GetCameraData().m_pTarget);
  return target != nullptr ? target->GetVehicle() : nullptr;
}

cameralib::CZL_BaseTarget* RaceCameraManager::GetFollowedTarget() { return GetCameraData().m_pTarget; }

// The index is a selection rule for ChooseVehicle, not a participant number: 1 steps to the
// vehicle behind, for example.
cameralib::CZL_BaseTarget* RaceCameraManager::GetTargetByIndex(int index) {
  CZL_BaseVehicle* vehicle = ChooseVehicle(GetFollowedVehicle(), index);
  return vehicle != nullptr ? vehicle->GetCameraTarget() : nullptr;
}

// Finds the participant that owns the target, because following works by vehicle. A target nobody
// owns leaves found null, and an empty target is requested.
bool RaceCameraManager::FollowTarget(cameralib::CZL_BaseTarget* target) {
  CZL_BaseVehicle* found = nullptr;
  const int count = m_pRace != nullptr ? m_pRace->GetParticipantCount() : 0;
  for (int i = 0; i < count; ++i) {
    const CAbsVehicleData* data = m_pRace->GetVehicleData(i);
    if (data != nullptr && data->Vehicle != nullptr && data->Vehicle->GetCameraTarget() == target) found = data->Vehicle;
  }
  FollowVehicle(found, false);
  FillTargetFrame();
  return true;
}

bool RaceCameraManager::GetSmoothTransition(CZL_Camera* from, CZL_Camera* to, SZL_SmoothTransition& transition) {
  // Views going to the crash camera get their own half-second blend. The fields are filled before
  // the base call, which sees them and decides the result.
  if (RaceCameraNamed(to, "CrashCamera")) {
    transition.m_fDuration = 0.5f;
    transition.m_eInterpolationType = static_cast<filters::EInterpolationType>(2);
    transition.m_eInterpolationFunction = static_cast<cameralib::ETimeFunction>(4);
    transition.m_bCustomSmooth = true;
  }
  return cameralib::CZL_CameraMng::GetSmoothTransition(from, to, transition);
}

// Picks a participant relative to start: 2 is the first human, 1 the vehicle behind, 3 a random
// one, and the last branch the vehicle ahead. It passes over invisible vehicles for at most as
// many tries as there are participants; if none is visible, the last one tried is returned.
CZL_BaseVehicle* RaceCameraManager::ChooseVehicle(CZL_BaseVehicle* start, int selection) {
  const int count = m_pRace != nullptr ? m_pRace->GetParticipantCount() : 0;
  // No participants: nothing to choose from.
  if (count <= 0) return nullptr;
  // A small generator of our own: fixed-step runs stay reproducible.
  m_uRandom = m_uRandom * 1103515245u + 12345u;
  const CZL_BaseVehicleManager* vehicles = m_pRace->GetVehicleManager();
  CZL_BaseVehicle* current = start;
  for (int attempt = 0; attempt < count; ++attempt) {
    int index = 0;
    // There is nothing to be ahead of or behind without a current vehicle, so both rules turn into
    // "first human". Selection is overwritten, so later tries keep to that rule.
    if ((current == nullptr && (selection == 0 || selection == 1)) || selection == 2) {
      const auto& humans = m_pRace->GetHumanParticipants();
      index = 1;
      if (humans.Count() > 0 && humans[0] != nullptr && humans[0]->Vehicle != nullptr) index = humans[0]->Vehicle->GetIndex();
      selection = 2;
    } else if (selection == 1) {
      index = vehicles != nullptr ? vehicles->GetVehicleBehind(current->GetIndex(), true, false) : current->GetIndex() + 1;
      // A negative answer means no vehicle was found behind; the next participant number stands
      // in.
      if (index < 0) index = current->GetIndex() + 1;
    } else if (selection == 3) {
      m_uRandom = m_uRandom * 1103515245u + 12345u;
      // The high bits are used because the low bits of a generator like this repeat after short
      // cycles.
      index = static_cast<int>((m_uRandom >> 16) % static_cast<unsigned>(count));
    } else {
      index = vehicles != nullptr ? vehicles->GetVehicleAhead(current->GetIndex(), true, false) : current->GetIndex() - 1;
      if (index < 0 && current->GetIndex() - 1 >= 0) index = current->GetIndex() - 1;
    }
    // The numbers wrap like a ring: with four participants, 4 becomes 0 and a negative index
    // becomes 3.
    if (index >= count) index = 0;
    if (index < 0) index = count - 1;
    const CAbsVehicleData* data = m_pRace->GetVehicleData(index);
    current = data != nullptr ? data->Vehicle : nullptr;
    // Arriving back at start means there was no other choice, so it is accepted even if it is
    // invisible.
    if (current == start || (current != nullptr && current->IsVisible)) break;
  }
  return current;
}

// Two levels are switched: the root to the main set, then the main set to the game cameras. The
// root needs it because it can show a camera outside the main set, such as the semaphore camera.
// The special mode is not written here.
void RaceCameraManager::UseGameCameras() {
  SetNextCamera(m_pMainSet);
  if (m_pMainSet != nullptr) m_pMainSet->SetNextCamera(m_pGameSet);
}

// The mode name is recorded along with the selection; RaceCameraAccess compares it with an empty
// id to tell whether an override is on.
void RaceCameraManager::UseSpecialSet(const char* mode, CZL_CameraSet* set) {
  m_SpecialCameraMode = CObjectId(mode);
  SetNextCamera(m_pMainSet);
  if (m_pMainSet != nullptr) m_pMainSet->SetNextCamera(set);
}

void RaceCameraManager::UseHighlightsCameras() { UseSpecialSet("Highlights", m_pHighlightsSet); }
void RaceCameraManager::UseWarmupCameras() { UseSpecialSet("Warmup", m_pWarmupSet); }
void RaceCameraManager::UseReplayCameras() { UseSpecialSet("Replay", m_pReplaySet); }

void RaceCameraManager::CycleGameCamera() {
  // In the pits FillTargetFrame has pushed the helmet camera onto this set, so the player's choice
  // is held until it is popped.
  if (m_bInPit) return;
  CZL_Camera* current = GetCurrentChild();
  if (current != m_pMainSet) {
    // From the start lights the button goes to the game camera at index 1. With fewer than two
    // game cameras, SetGameCameraIndex ignores the request.
    if (RaceCameraNamed(current, "SemaphoreCamera")) {
      UseGameCameras();
      SetGameCameraIndex(1);
    }
    return;
  }
  // Cycling is limited to when the game set is showing, so the button does not change a hidden
  // selection during highlights or replay.
  if (m_pMainSet != nullptr && m_pGameSet != nullptr && m_pMainSet->GetCurrentChild() == m_pGameSet) m_pGameSet->SelectNextChild();
}

void RaceCameraManager::NextReplayCamera() {
  if (m_pMainSet == nullptr || m_pReplaySet == nullptr) return;
  if (GetCurrentChild() == m_pMainSet && m_pMainSet->GetCurrentChild() == m_pReplaySet) m_pReplaySet->SelectNextChild();
}

int RaceCameraManager::GetGameCameraIndex() const {
  if (m_pGameSet == nullptr) return -1;
  const unsigned index = m_pGameSet->GetCurrentIndex();
  // The unsigned comparison also turns away a "no selection" index that would be negative as an
  // int.
  return index < static_cast<unsigned>(m_pGameSet->GetChildCount()) ? static_cast<int>(index) : -1;
}

void RaceCameraManager::SetGameCameraIndex(int index) {
  if (m_pGameSet == nullptr || index < 0 || index >= m_pGameSet->GetChildCount()) return;
  m_pGameSet->SetNextCamera(m_pGameSet->GetChild(static_cast<unsigned>(index)));
}

// Looks at the game set's own selection, even while another set is on the screen. The physics
// cockpit camera does not count as internal.
bool RaceCameraManager::IsInternalCameraCurrent() const {
  const CZL_Camera* current = m_pGameSet != nullptr ? m_pGameSet->GetCurrentChild() : nullptr;
  return RaceCameraIsType(current, ECameraType::InternalCamera);
}

// With no pending leaf the answer is false, the same as for a camera attached to a spline.
bool RaceCameraManager::IsPendingLeafOffSpline() {
  const CZL_Camera* leaf = GetPendingLeafCamera();
  return leaf != nullptr && !RaceCameraIsType(leaf, ECameraType::SplineAttachedCamera);
}

void RaceCameraManager::PublishHighlighted(CZL_BaseVehicle* vehicle) {
  const KIV::GString name = HighlightedEntryName(GetViewportIndex());
  if (vehicle == nullptr) return;
  // The flag is only ever raised, so one successful entry is enough for the destructor to remove
  // the name.
  if (KIV::MetadataRegistry::AddEntry(name.c_str(), vehicle, CZL_BaseVehicle::GetMetadata())) m_bPublished = true;
}

// Copies the followed vehicle's state into the frame the cameras read. It must run after the
// pending target is applied and before Update. With no vehicle followed it returns early and the
// frame keeps its former contents.
void RaceCameraManager::FillTargetFrame() {
  CZL_BaseVehicle* vehicle = GetFollowedVehicle();
  cameralib::CZL_HvrCameraTarget* target = vehicle != nullptr ? vehicle->GetCameraTarget() : nullptr;
  if (target == nullptr) return;
  cameralib::SZL_TargetFrame& frame = GetCameraData().m_TargetFrame;
  frame.SetTargetMatrix(target->GetMatrix(0));
  if (vehicle != m_pHighlighted) {
    // The model the cameras place themselves for.
    m_ModelHash = vehicle->vehicleId;
    // The helmet camera was pushed for the previous vehicle. Popping it and clearing the flag lets
    // the pit test below start afresh and push again if the new vehicle is in the pits too.
    if (m_bInPit && m_pGameSet != nullptr) {
      m_pGameSet->PopCameraByPath("CameraCockpit_Helmet");
      m_bInPit = false;
    }
    m_pHighlighted = vehicle;
    PublishHighlighted(vehicle);
  }
  frame.m_ModelHash = m_ModelHash;
  const bool inPit = FlagAI::IsInPits(vehicle->GetAIComponent());
  // Acts only when the pit state changes, so each push is matched by one pop; pushing every frame
  // would pile up helmet cameras.
  if (inPit != m_bInPit && m_pGameSet != nullptr) {
    if (inPit) {
      m_pGameSet->PushCameraByPath("CameraCockpit_Helmet");
    } else {
      m_pGameSet->PopCameraByPath("CameraCockpit_Helmet");
    }
    m_bInPit = inPit;
  }
  // A vehicle that is not active may still hold old motion values, so the cameras are told it
  // stands still.
  if (vehicle->IsActive) {
    frame.m_fSpeed = target->GetSpeed();
    frame.m_vVelocity = target->GetVelocity();
  } else {
    frame.m_fSpeed = 0.0f;
    frame.m_vVelocity = {};
  }
  if (!std::isfinite(frame.m_fSpeed)) frame.m_fSpeed = 0.0f;
  if (!RaceVectorFinite(frame.m_vVelocity)) frame.m_vVelocity = {};
  // The ground under the body: the follower the physics walks with the first wheel, while its
  // terrain is in service.
  frame.m_pTerrainFollower = nullptr;
  const CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent();
  if (physics != nullptr && physics->GetNumWheels() > 0 && physics->GetWheel(0) != nullptr) {
    CollisionLib::TerrainFollower* ground = physics->GetWheel(0)->GetTerrainFollower();
    if (ground != nullptr && ground->GetTerrain() != nullptr && !ground->GetTerrain()->IsSuspended()) {
      // A borrowed pointer that stays with the wheel; it is looked up again each frame and must
      // not be deleted here.
      frame.m_pTerrainFollower = ground;
    }
  }
  FillTrackPosition(*vehicle, *target);
}

// Tells the cameras how far along the track the followed body is and which TV camera covers that
// stretch. A sample flag of 3 selects TV camera 2, and a flag of 0 gives -1.
void RaceCameraManager::FillTrackPosition(CZL_BaseVehicle& vehicle, const cameralib::CZL_HvrCameraTarget& target) {
  cameralib::SZL_TargetFrame& frame = GetCameraData().m_TargetFrame;
  const CZL_CurveFollower* own = target.GetTrackFollower();
  const CZL_PhysicsComponent* physics = vehicle.GetPhysicsComponent();
  // Without a track position all the fields are reset together, so no distance of an earlier
  // vehicle is left behind.
  if (own == nullptr || own->GetSpline() == nullptr || physics == nullptr) {
    frame.m_bHasTrackPosition = false;
    frame.m_fTrackDistance = 0.0f;
    frame.m_fTrackLength = 0.0f;
    frame.m_iTvCameraIndex = -1;
    return;
  }
  // A copy: the vehicle's own follower stays where its play component left it.
  target.GetFollowerAtBody(m_TrackFollower);
  const CZL_SplineInfo* sample = m_TrackFollower.GetCurrentSample();
  const float distance = m_TrackFollower.GetDistance();
  const float length = m_TrackFollower.GetSpline()->Length;
  frame.m_bHasTrackPosition = sample != nullptr && std::isfinite(distance);
  frame.m_fTrackDistance = frame.m_bHasTrackPosition ? distance : 0.0f;
  // Zero stands for an unknown length, so a reader has to test it before dividing by it.
  frame.m_fTrackLength = std::isfinite(length) && length > 0.0f ? length : 0.0f;
  // The track description's TV stretches mark their samples with the camera index + 1 (0: none).
  frame.m_iTvCameraIndex = sample != nullptr ? static_cast<int>(sample->SampleFlagsB) - 1 : -1;
  // Logged once per stretch; the stored index keeps the message from repeating each frame.
  if (frame.m_iTvCameraIndex != m_iLoggedTvIndex) {
    CameraLibLog().Info("%s: participant %d enters the stretch of TV camera %d at %.1f m of %.1f m", GetName(),
                        vehicle.GetIndex(), frame.m_iTvCameraIndex, frame.m_fTrackDistance, frame.m_fTrackLength);
    m_iLoggedTvIndex = frame.m_iTvCameraIndex;
  }
}

void RaceCameraManager::FillHeadFrame() {
  CZL_BaseVehicle* vehicle = GetFollowedVehicle();
  if (vehicle == nullptr) return;
  cameralib::SZL_HeadFrame& head = GetCameraData().m_HeadFrame;
  // No rider head object yet: the identity, not dazed.
  head.m_PreviousMatrix = head.m_Matrix;
  // The old matrix was saved just above; overwriting it first would make the previous and current
  // frames the same.
  head.m_Matrix = KIV::GMatrix::IDENTITY;
  head.m_bValid = true;
  head.m_fDazement = 0.0f;
  const cameralib::CZL_HvrCameraTarget* target = vehicle->GetCameraTarget();
  const float tuck = target != nullptr ? target->GetTuckedIn() : 0.0f;
  // The sign is turned round for the head frame: a tuck of 0.4 is stored as -0.4.
  head.m_fTuck = std::isfinite(tuck) ? -tuck : 0.0f;
}

// Hands the renderer the ground beneath the followed vehicle and flags for the kind of camera
// showing. Called after Update, so the leaf camera is this frame's. With no target the ground
// values are left as they were.
void RaceCameraManager::WriteViewportRecord(KIV::CWorld* world) {
  auto* base = KIV::CachedDynamicCast<RenderLib::Base3dWorld>(world);
  RenderLib::ViewportRecord* record = base != nullptr ? base->GetViewportRecord(GetViewportIndex()) : nullptr;
  if (record == nullptr) return;
  CZL_BaseVehicle* vehicle = GetFollowedVehicle();
  const cameralib::CZL_HvrCameraTarget* target = vehicle != nullptr ? vehicle->GetCameraTarget() : nullptr;
  if (target != nullptr) {
    // The ground under the followed bike from its wheels' contacts.
    const CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent();
    const KIV::uint32 wheels = physics != nullptr ? physics->GetNumWheels() : 0;
    const KIV::GMatrix& body = target->GetMatrix(0);
    // The body's origin and straight up are the defaults, and they stand for any wheel count other
    // than four or two.
    KIV::GVector3 point{body.m[3][0], body.m[3][1], body.m[3][2]};
    KIV::GVector3 normal{0.0f, 1.0f, 0.0f};
    if (wheels == 4) {
      KIV::GVector3 p[4];
      for (KIV::uint32 i = 0; i < 4; ++i) p[i] = physics->GetWheel(i)->m_sContact.m_positionNoBump;
      // The normal is the cross product of the contact patch's two diagonals. Contacts at (0,0,0),
      // (1,0,0), (0,0,1) and (1,0,1) give (0, -2, 0), which is scaled to length 1 and turned
      // upwards below.
      const KIV::GVector3 d1{p[3].x - p[0].x, p[3].y - p[0].y, p[3].z - p[0].z};
      const KIV::GVector3 d2{p[2].x - p[1].x, p[2].y - p[1].y, p[2].z - p[1].z};
      normal = {d1.y * d2.z - d1.z * d2.y, d1.z * d2.x - d1.x * d2.z, d1.x * d2.y - d1.y * d2.x};
      point = {(p[0].x + p[1].x + p[2].x + p[3].x) * 0.25f, (p[0].y + p[1].y + p[2].y + p[3].y) * 0.25f,
               (p[0].z + p[1].z + p[2].z + p[3].z) * 0.25f};
    } else if (wheels == 2) {
      // Two contacts span no plane, so the wheels' own contact normals are averaged instead.
      const Physics::Wheel* a = physics->GetWheel(0);
      const Physics::Wheel* b = physics->GetWheel(1);
      normal = {(a->m_sContact.m_normal.x + b->m_sContact.m_normal.x) * 0.5f,
                (a->m_sContact.m_normal.y + b->m_sContact.m_normal.y) * 0.5f,
                (a->m_sContact.m_normal.z + b->m_sContact.m_normal.z) * 0.5f};
      point = {(a->m_sContact.m_positionNoBump.x + b->m_sContact.m_positionNoBump.x) * 0.5f,
               (a->m_sContact.m_positionNoBump.y + b->m_sContact.m_positionNoBump.y) * 0.5f,
               (a->m_sContact.m_positionNoBump.z + b->m_sContact.m_positionNoBump.z) * 0.5f};
    }
    const float length2 = normal.x * normal.x + normal.y * normal.y + normal.z * normal.z;
    // Written as a negated comparison so that a NaN length also falls back to straight up.
    if (!(length2 > 1e-10f) || !std::isfinite(length2)) {
      normal = {0.0f, 1.0f, 0.0f};
    } else {
      normal *= 1.0f / std::sqrt(length2);
    }
    // Which way the cross product points depends on the wheel order, so a downward normal is
    // flipped.
    if (normal.y < 0.0f) normal = {-normal.x, -normal.y, -normal.z};
    if (!RaceVectorFinite(point)) point = {body.m[3][0], body.m[3][1], body.m[3][2]};
    const KIV::GVector3 velocity = GetCameraData().m_TargetFrame.m_vVelocity;
    const float values[4][3] = {{point.x, point.y, point.z},
                                {body.m[3][0], body.m[3][1], body.m[3][2]},
                                {normal.x, normal.y, normal.z},
                                {velocity.x, velocity.y, velocity.z}};
    // The rows of values are point, body position, normal and velocity; the order must match the
    // four assignments.
    for (int i = 0; i < 3; ++i) {
      record->groundPoint[i] = values[0][i];
      record->groundReferencePoint[i] = values[1][i];
      record->groundNormal[i] = values[2][i];
      record->groundVelocity[i] = values[3][i];
    }
  }
  // What kind of camera shows the view, for the visibility passes.
  CZL_Camera* leaf = GetLeafCamera();
  const bool timed = RaceCameraIsType(leaf, ECameraType::TimedCamera);
  record->visibilityFlags[0] = !timed;
  record->visibilityFlags[1] = !RaceCameraIsType(leaf, ECameraType::SplineAttachedCamera) && !RaceCameraNamed(leaf, "PhotoMode_1");
  record->visibilityFlags[2] = true;
  record->visibilityFlags[3] = !timed && !RaceCameraIsType(leaf, ECameraType::InternalCamera);
  // Only the first viewport clears the point. While a timed camera shows a followed vehicle,
  // whatever is already in the record is kept.
  if (GetViewportIndex() == 0 && !(timed && vehicle != nullptr)) {
    record->visibilityPointSet = false;
    record->visibilityPoint[0] = record->visibilityPoint[1] = record->visibilityPoint[2] = 0.0f;
  }
  // A record was found, so base cannot be null here.
  HandViewportFocus(*base);
}

void RaceCameraManager::HandViewportFocus(RenderLib::Base3dWorld& world) {
  // The view is about the followed bike: the shadows and the lamps' cube map centre on it and the
  // depth of field focuses on it; without one, on what the camera looks at.
  const cameralib::SZL_CameraData& c = GetCameraData();
  KIV::GVector3 focus = c.m_vInterest;
  KIV::GVector3 velocity{};
  if (GetFollowedVehicle() != nullptr) {
    const KIV::GMatrix& bike = c.m_TargetFrame.m_Matrix;
    const KIV::GVector3 at{bike.m[3][0], bike.m[3][1], bike.m[3][2]};
    if (RaceVectorFinite(at)) focus = at;
    if (RaceVectorFinite(c.m_TargetFrame.m_vVelocity)) velocity = c.m_TargetFrame.m_vVelocity;
  }
  // Nothing is sent for a broken focus, so the world keeps the one it was last given.
  if (!RaceVectorFinite(focus)) return;
  KIV::GVector3 direction{c.m_vInterest.x - c.m_vPosition.x, c.m_vInterest.y - c.m_vPosition.y,
                          c.m_vInterest.z - c.m_vPosition.z};
  const float length2 = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
  if (length2 > 1e-12f && std::isfinite(length2)) {
    direction *= 1.0f / std::sqrt(length2);
  } else {
    // Eye and interest coincide, so there is no direction to scale; a fixed forward avoids
    // dividing by zero.
    direction = {0.0f, 0.0f, 1.0f};
  }
  const float point[3] = {focus.x, focus.y, focus.z};
  const float forward[3] = {direction.x, direction.y, direction.z};
  const float motion[3] = {velocity.x, velocity.y, velocity.z};
  world.SetViewportFocus(GetViewportIndex(), point, point, forward, motion);
}

// Entry i always belongs to participant i. Missing or hidden vehicles keep their place as invalid
// entries, which preserves the numbering.
void RaceCameraManager::FillParticipants() {
  std::vector<cameralib::SZL_ParticipantRecord>& list = GetCameraData().m_Participants;
  const int count = m_pRace != nullptr ? m_pRace->GetParticipantCount() : 0;
  list.resize(count > 0 ? static_cast<size_t>(count) : 0u);
  for (int i = 0; i < count; ++i) {
    const CAbsVehicleData* data = m_pRace->GetVehicleData(i);
    CZL_BaseVehicle* vehicle = data != nullptr ? data->Vehicle : nullptr;
    cameralib::CZL_HvrCameraTarget* target = vehicle != nullptr ? vehicle->GetCameraTarget() : nullptr;
    cameralib::SZL_ParticipantRecord& record = list[static_cast<size_t>(i)];
    // When this is false the matrix and velocity may be left from an earlier frame, so readers
    // must check the flag first.
    record.m_bValid = target != nullptr && vehicle->IsVisible;
    if (record.m_bValid) {
      record.m_Matrix = target->GetMatrix(0);
      record.m_vVelocity = target->GetVelocity();
      if (!RaceVectorFinite(record.m_vVelocity)) record.m_vVelocity = {};
    }
  }
}

// Order matters: the target is settled, then the shared data is filled, then Update lets the
// cameras read it. Visibility, viewport record, clearance and log come last, because they describe
// the view that was just computed.
void RaceCameraManager::FrameUpdate(float time, float step, KIV::CWorld* world, KIV::CInputManager* input) {
  // The bikes' camera targets are made after the cameras load: until one is followed, the view
  // goes to the first human's bike as soon as it has one.
  if (GetCameraData().m_pTarget == nullptr && GetCameraData().m_pPendingTarget == nullptr && m_pRace != nullptr) {
    FollowVehicle(ChooseVehicle(nullptr, 2), true);
  }
  ApplyPendingTarget();
  GetCameraData().m_fCameraTime = time;
  FillTargetFrame();
  FillHeadFrame();
  FillParticipants();
  // The race's ground keeps the cameras out of it; a negative step is a rewinding replay.
  GetCameraData().m_pCollisionWorld = m_pRace != nullptr ? m_pRace->GetTerrain() : nullptr;
  // The sign of the step is split off: -0.016 reaches the cameras as a step of 0.016 with the
  // backwards flag set, so their timing never sees a negative duration.
  GetCameraData().m_bClockBackwards = step < 0.0f;
  cameralib::SZL_CameraFrame frame(world, GetViewportIndex(), std::fabs(step), std::fabs(step), step < 0.0f);
  // The caller's input manager is used only if the frame did not already come with one.
  if (frame.m_pInputManager == nullptr) frame.m_pInputManager = input;
  // The render world keeps its viewports' cameras itself.
  if (frame.m_pEngineCamera == nullptr) {
    if (auto* base = KIV::CachedDynamicCast<RenderLib::Base3dWorld>(world)) frame.m_pEngineCamera = base->GetCurrentCamera(GetViewportIndex());
  }
  Update(frame);
  if (CZL_BaseVehicle* vehicle = GetFollowedVehicle()) {
    const cameralib::SZL_TargetFrame& shown = GetCameraData().m_TargetFrame;
    // Read after Update, so the flags are this frame's. The vehicle is hidden only when target,
    // cockpit and rider are all switched off.
    vehicle->SetVisible(shown.m_bShowTarget || shown.m_bShowCockpit || shown.m_bShowRider);
  }
  WriteViewportRecord(world);
  // Stored after Update, so the clock the cameras saw during it was the previous frame's.
  if (m_pRace != nullptr) GetCameraData().m_fRaceClock = m_pRace->RaceTime;
  MeasureEyeClearance();
  // The view going over to another camera of the race (a cut or the start of a blend).
  CZL_Camera* shown = GetLeafCamera();
  if (frame.m_pEngineCamera != nullptr && shown != m_pShownCamera) {
    const char* kind = RaceCameraKind(shown);
    // Still null for the first camera shown, which therefore is recorded without being logged as a
    // change.
    if (m_szShownKind != nullptr) {
      CameraLibLog().Info("%s: the view goes from the %s camera to the %s camera, game camera %d", GetName(), m_szShownKind,
                          kind, GetGameCameraIndex());
    }
    m_pShownCamera = shown;
    m_szShownKind = kind;
  }
  // Every two seconds of camera time: what the view shows.
  if (frame.m_pEngineCamera != nullptr && (m_uFrames++ % 120u) == 0u) {
    const cameralib::SZL_CameraData& c = GetCameraData();
    CZL_BaseVehicle* vehicle = GetFollowedVehicle();
    const KIV::GMatrix& bike = c.m_TargetFrame.m_Matrix;
    // Offsets from the bike to the eye in world axes; the dot products with the bike's rows below
    // turn them into its own frame. With the nose along +z and the eye 3 m back, dz is -3 and
    // behind becomes 3.
    const float dx = c.m_vPosition.x - bike.m[3][0], dy = c.m_vPosition.y - bike.m[3][1], dz = c.m_vPosition.z - bike.m[3][2];
    // How far behind the bike the eye stands, along the bike's nose.
    const float behind = -(dx * bike.m[2][0] + dy * bike.m[2][1] + dz * bike.m[2][2]);
    // Where the eye sits on the bike: along its own right, up and nose.
    const float right = dx * bike.m[0][0] + dy * bike.m[0][1] + dz * bike.m[0][2];
    const float up = dx * bike.m[1][0] + dy * bike.m[1][1] + dz * bike.m[1][2];
    const char* kind = RaceCameraKind(GetLeafCamera());
    // The metres above are the world height dy, while the last triple is measured along the bike's
    // own axes, so the two differ when the bike leans.
    CameraLibLog().Info("%s: %s camera (game camera %d) follows participant %d at %.1f m/s: eye (%.2f, %.2f, %.2f), bike (%.2f, %.2f, %.2f), "
                        "%.2f m behind, %.2f m above; the eye kept at least %.2f m above the ground; in the bike's frame "
                        "(%.2f, %.2f, %.2f)",
                        GetName(), kind, GetGameCameraIndex(), vehicle != nullptr ? vehicle->GetIndex() : -1,
                        c.m_TargetFrame.m_fSpeed, c.m_vPosition.x, c.m_vPosition.y, c.m_vPosition.z, bike.m[3][0],
                        bike.m[3][1], bike.m[3][2], behind, dy, m_fLowestEyeClearance < 1e29f ? m_fLowestEyeClearance : 0.0f,
                        right, up, -behind);
    // Starts a new measuring period, so each line reports only the lowest clearance since the line
    // before.
    m_fLowestEyeClearance = 1e30f;
  }
}
