/*
 * Supplies the race's sound listeners with the eye and the followed bike of each view.
 * GetViewportCamera copies them from the view's camera manager at each call, after checking that
 * the camera data is usable. The one thing remembered between calls is the race last logged.
 */
#include "modules/audio/RaceCameraViewportAccess.h"

#include <cmath>

#include "cameralib/CameraData.h"
#include "cameralib/CameraSet.h"
#include "cameralib/race/RaceCameraManager.h"
#include "cameralib/race/RaceViewManager.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "kiv/core/LogContext.h"

namespace {

const KIV::LogContext& ListenerLog() {
  static const KIV::LogContext log("/GAME/MODULES/RACE_LISTENERS");
  return log;
}

// The race whose views were last told of (one line per race).
const CAbsRace* g_toldRace = nullptr;

// NaN and infinity both fail, so one bad component rejects the whole vector.
bool Finite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void RaceCameraViewportAccess::Install() {
  static RaceCameraViewportAccess s_access;
  RaceViewportServices::SetRaceViewportAccess(&s_access);
}

int RaceCameraViewportAccess::GetViewportCount(CAbsRace& race) {
  CZL_RaceViewManger* views = race.GetRaceViews();
  return views != nullptr ? views->GetManagerCount() : 0;
}

bool RaceCameraViewportAccess::GetViewportCamera(CAbsRace& race, int viewport, RaceViewportServices::ViewportCamera& out) {
  CZL_RaceViewManger* views = race.GetRaceViews();
  RaceCameraManager* manager = views != nullptr ? views->GetRaceManager(viewport) : nullptr;
  if (manager == nullptr) return false;
  // Both false returns come before the first write to out, so a caller's earlier values survive a
  // failed call.
  const cameralib::SZL_CameraData& c = manager->GetCameraData();
  // Until the first frame has placed the eye there is nothing to hear from.
  if (c.m_pTarget == nullptr || !Finite(c.m_vPosition) || !Finite(c.m_vInterest) || !Finite(c.m_vUp)) return false;
  out.position = c.m_vPosition;
  out.target = c.m_vInterest;
  out.up = c.m_vUp;
  // The eye's own speed is not kept by the cameras: the listener hears it at rest.
  out.velocity = {};
  const cameralib::CZL_Camera* leaf = manager->GetLeafCamera();
  // -1 stands for a view without a leaf camera; the rest of the data is still delivered.
  out.kind = leaf != nullptr ? leaf->GetMode() : -1;
  out.lookingBack = c.m_bLookBack;
  const cameralib::SZL_TargetFrame& frame = c.m_TargetFrame;
  const KIV::GMatrix& m = frame.m_Matrix;
  // A velocity that is not finite becomes zero instead of failing the view, since the eye can be
  // used without it.
  out.followedVelocity = Finite(frame.m_vVelocity) ? frame.m_vVelocity : KIV::GVector3{};
  // The matrix keeps its axes in rows: row 3 is the position, row 2 forward and row 1 up. Reading
  // columns instead would mix the axes.
  out.followedPosition = {m.m[3][0], m.m[3][1], m.m[3][2]};
  out.followedForward = {m.m[2][0], m.m[2][1], m.m[2][2]};
  out.followedUp = {m.m[1][0], m.m[1][1], m.m[1][2]};
  // Limited to view 0 so that a split-screen race logs one line, not one per view. The stored
  // pointer is compared but not followed, so it may outlive its race.
  if (g_toldRace != &race && viewport == 0) {
    g_toldRace = &race;
    ListenerLog().Info("race sound listeners: %d view(s) hear the race cameras; view 0 from (%.2f, %.2f, %.2f), camera kind %d, "
                       "following the bike at (%.2f, %.2f, %.2f)",
                       views->GetManagerCount(), out.position.x, out.position.y, out.position.z, out.kind,
                       out.followedPosition.x, out.followedPosition.y, out.followedPosition.z);
  }
  return true;
}
