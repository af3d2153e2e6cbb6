/*
 * Answers the overprint data source's questions about the running race: whom the camera follows,
 * where it looks, and which vehicles surround a given one. Nothing is cached; each query starts
 * again from m_pRace and walks to the camera or vehicle manager. A missing link on the way gives
 * null, false, 0 or -1, so callers need no race to ask.
 */
#include "hud/overprint3d/OverprintRaceContext.h"

#include "cameralib/race/RaceCameraManager.h"
#include "cameralib/race/RaceViewManager.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/VehicleData.h"
#include "hud/overprint3d/RaceOverprintBehaviours.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace {

// The first view's race camera manager.
RaceCameraManager* RaceCameras(CAbsRace* race) {
  CZL_RaceViewManger* views = race != nullptr ? race->GetRaceViews() : nullptr;
  return views != nullptr ? views->GetRaceManager(0) : nullptr;
}

}  // namespace

CZL_BaseVehicle* OverprintRaceContext::GetCameraVehicle() {
  RaceCameraManager* cameras = RaceCameras(m_pRace);
  return cameras != nullptr ? cameras->GetFollowedVehicle() : nullptr;
}

// On false, eye and target keep the caller's values.
bool OverprintRaceContext::GetCameraView(KIV::GVector3& eye, KIV::GVector3& target) {
  RaceCameraManager* cameras = RaceCameras(m_pRace);
  if (cameras == nullptr) return false;
  const cameralib::SZL_CameraData& data = cameras->GetCameraData();
  eye = data.m_vPosition;
  target = data.m_vInterest;
  return true;
}

bool OverprintRaceContext::IsReverseView() {
  RaceCameraManager* cameras = RaceCameras(m_pRace);
  return cameras != nullptr && cameras->GetCameraData().m_bLookBack;
}

int OverprintRaceContext::GetRaceState() { return m_pRace != nullptr ? m_pRace->GetOldRaceState() : -1; }

// Only bit 0 of flags is read, as the wrap choice: 3 acts like 1, and 2 like 0. The neighbour
// comes back as an index, which GetItem turns into a vehicle.
CZL_BaseVehicle* OverprintRaceContext::WalkVehicle(CZL_BaseVehicle* from, bool ahead, unsigned flags) {
  const CZL_BaseVehicleManager* vehicles = m_pRace != nullptr ? m_pRace->GetVehicleManager() : nullptr;
  if (vehicles == nullptr || from == nullptr) return nullptr;
  const bool wrap = (flags & 1u) != 0;
  const int index = ahead ? vehicles->GetVehicleAhead(from->GetIndex(), wrap, false)
                          : vehicles->GetVehicleBehind(from->GetIndex(), wrap, false);
  return vehicles->GetItem(index);
}

int OverprintRaceContext::GetVehicleCount() {
  const CZL_BaseVehicleManager* vehicles = m_pRace != nullptr ? m_pRace->GetVehicleManager() : nullptr;
  return vehicles != nullptr ? vehicles->GetLoopCount() : 0;
}

CZL_BaseVehicle* OverprintRaceContext::GetVehicle(int index) {
  const CZL_BaseVehicleManager* vehicles = m_pRace != nullptr ? m_pRace->GetVehicleManager() : nullptr;
  return vehicles != nullptr ? vehicles->GetItem(index) : nullptr;
}

CZL_BaseVehicle* OverprintRaceContext::GetHumanVehicle() {
  if (m_pRace == nullptr) return nullptr;
  const auto& humans = m_pRace->GetHumanParticipants();
  // The count is tested before the first entry is read, and that entry may itself be null.
  return humans.Count() > 0 && humans[0] != nullptr ? humans[0]->Vehicle : nullptr;
}

bool OverprintRaceContext::GetVehicleFrame(CZL_BaseVehicle* vehicle, KIV::GVector3& position, KIV::GVector3& forward) {
  if (vehicle == nullptr) return false;
  KIV::GMatrix pose;
  KIV::GVector3 velocity;
  float speed = 0.0f;
  if (!OverprintVehicleBody(*vehicle, pose, velocity, speed)) return false;
  // Row 3 of the pose is the position and row 2 the forward axis, so an identity pose gives (0, 0,
  // 0) and (0, 0, 1). Velocity and speed are fetched only because the call delivers them together.
  position = {pose.m[3][0], pose.m[3][1], pose.m[3][2]};
  forward = {pose.m[2][0], pose.m[2][1], pose.m[2][2]};
  return true;
}
