/*
 * Turns the race's viewport cameras into listener records for the sound manager. Update asks the
 * installed viewport access for the number of views, BuildRecord reads each camera and shapes its
 * axes, and the finished record goes to the listener with the same index. The access is a global
 * pointer shared by the code here, so it has to be set before an update has any effect. Without an
 * access or a race, Update does nothing.
 */
#include "modules/audio/RaceSoundListenerProvider.h"

#include "modules/audio/RaceViewportServices.h"
#include "sound/game/ZL_SoundManager.h"

namespace RaceViewportServices {
namespace {
// Null until SetRaceViewportAccess is called; a later call replaces the earlier pointer. Nothing
// here deletes it, so the installer keeps ownership.
IRaceViewportAccess* g_viewportAccess = nullptr;
}  // namespace
IRaceViewportAccess* GetRaceViewportAccess() { return g_viewportAccess; }
void SetRaceViewportAccess(IRaceViewportAccess* access) { g_viewportAccess = access; }
}  // namespace RaceViewportServices

// Kinds 0 and 1 share code 5. Kinds without a case, such as 2 or the default -1 of ViewportCamera,
// fall back to 1.
int RaceSoundListenerProvider::GetViewCode(int cameraKind) {
  switch (cameraKind) {
    case 0:
    case 1: return 5;
    case 3: return 2;
    case 4: return 3;
    case 5: return 10;
    case 6: return 7;
    case 7: return 8;
    case 8: return 9;
    default: return 1;
  }
}

int RaceSoundListenerProvider::GetViewCount() const {
  RaceViewportServices::IRaceViewportAccess* access = RaceViewportServices::GetRaceViewportAccess();
  const int count = access != nullptr && m_pRace != nullptr ? access->GetViewportCount(*m_pRace) : 0;
  // A zero or negative count becomes 1 here, while Update loops over the raw count and so touches
  // no listener in that case.
  return count > 0 ? count : 1;
}

bool RaceSoundListenerProvider::BuildRecord(int viewport, RaceSoundListener::CameraRecord& out) const {
  RaceViewportServices::IRaceViewportAccess* access = RaceViewportServices::GetRaceViewportAccess();
  RaceViewportServices::ViewportCamera camera;
  // The pointer tests come first because the call dereferences the race. On false, out is left
  // unwritten.
  if (access == nullptr || m_pRace == nullptr || !access->GetViewportCamera(*m_pRace, viewport, camera)) return false;
  // The forward axis keeps only its part across the up axis (scaled by the up's squared length, not
  // normalised again).
  KIV::GVector3 forward;
  camera.target.Subtract(camera.position, forward);
  // With the look-at point on the eye the difference has zero length, so it is left as it is to
  // avoid dividing by zero.
  if (forward.LengthSquared() > 0.0f) forward.Normalize();
  const float upSquared = camera.up.LengthSquared();
  if (upSquared > 0.0f) {
    KIV::GVector3 along;
    // Dividing by the squared length makes this right for an up of any length. With up (0,2,0) and
    // forward (0.6,0.8,0) the dot is 1.6, the factor 1.6/4 = 0.4 and along (0,0.8,0), which leaves
    // forward (0.6,0,0).
    camera.up.Scale(along, forward.Dot(camera.up) / upSquared);
    forward.Subtract(along, forward);
  }
  // The target fields describe the followed object, not the camera's look-at point, which serves
  // just to derive forward.
  out.targetVelocity = camera.followedVelocity;
  out.targetPosition = camera.followedPosition;
  out.targetForward = camera.followedForward;
  out.targetUp = camera.followedUp;
  out.cameraPosition = camera.position;
  out.cameraForward = forward;
  out.cameraUp = camera.up;
  out.cameraVelocity = camera.velocity;
  out.lookingBack = camera.lookingBack;
  out.viewCode = GetViewCode(camera.kind);
  return true;
}

void RaceSoundListenerProvider::Update(float /*elapsed*/) {
  CZL_SoundManager* sound = CZL_SoundManager::FindInstance();
  RaceViewportServices::IRaceViewportAccess* access = RaceViewportServices::GetRaceViewportAccess();
  if (sound == nullptr || access == nullptr || m_pRace == nullptr) return;
  const int count = access->GetViewportCount(*m_pRace);
  for (int i = 0; i < count; ++i) {
    RaceSoundListener::CameraRecord record;
    // A viewport without a camera is skipped and the later ones keep their own index, so listeners
    // do not shift.
    if (BuildRecord(i, record)) sound->UpdateListener(i, record);
  }
}
