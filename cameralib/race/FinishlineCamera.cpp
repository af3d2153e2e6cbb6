/*
 * Places a camera by blending two recorded framings around the finish line. Activate and a pending
 * restart request both set the glide time and capture the target's matrix. Update then finds the
 * finish point and track direction and hands them to Frame, which writes the view into the context
 * and advances the time. MoveStart, MoveEnd and PlayPause touch only the record, so their effect
 * shows at the next Update. The metadata at the end describes the framings, the duration and these
 * three actions.
 */
#include "cameralib/race/FinishlineCamera.h"

#include <cmath>
#include <cstddef>

#include "cameralib/CameraData.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/race/RaceCameraManager.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayManager.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/Terrain.h"

namespace cameralib {

namespace {

constexpr float kFinishDegToRad = 0.01745329238474369f;

KIV::GVector3 FinishAdd(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
KIV::GVector3 FinishScale(const KIV::GVector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float FinishLerp(float a, float b, float t) { return a + (b - a) * t; }

bool FinishFinite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The ground height under p, p's own height when the terrain gives none.
float FinishGroundHeightAt(const CAbsRace& race, const KIV::GVector3& p) {
  auto* terrain = static_cast<CollisionLib::Terrain*>(race.GetTerrain());
  if (terrain == nullptr || terrain->IsSuspended()) return p.y;
  CollisionLib::TerrainFollower* follower = terrain->CreateFollowerAt(p.x, p.z);
  if (follower == nullptr) return p.y;
  float height = p.y;
  // A height counts only when MoveTo returns false and the follower is then on the terrain. The
  // difference is added to p's own height: p.y 10 with a difference of -2.5 gives ground at 7.5.
  if (!follower->MoveTo(p) && follower->IsOnTerrain()) {
    const float ground = p.y + follower->GetHeightDifference();
    if (std::isfinite(ground)) height = ground;
  }
  delete follower;  // terrains make their followers with new
  return height;
}

}  // namespace

const CObjectId& FinishlineCamera::TypeId() {
  static const CObjectId s_id("FinishlineCamera");
  return s_id;
}

const CObjectId& FinishlineCamera::SZL_Params::GetClassID() const { return TypeId(); }

void FinishlineCamera::Activate(SZL_CameraData& context) {
  CZL_Camera::Activate(context);
  m_fMoveTime = 0.0f;
  m_bFinishTold = false;
  // Captured here and not on each update, so a framing with m_bFrameTarget aims at where the
  // target stood when the glide began and does not follow it.
  GetCameraTargetMatrix(context, m_StartTarget);
}

bool FinishlineCamera::FindFinish(const SZL_CameraData& context, KIV::GVector3& point, KIV::GVector3& direction) {
  const auto* manager = dynamic_cast<const RaceCameraManager*>(context.m_pManager);
  const CAbsRace* race = manager != nullptr ? manager->GetRace() : nullptr;
  const CZL_PlayManager* play = race != nullptr ? CZL_PlayManager::OfRace(*race) : nullptr;
  // Every vehicle's configuration names line 0 here; the first local vehicle's is that one.
  const CZL_SplineInfo* line = play != nullptr ? play->GetVehicleFinishLine(0) : nullptr;
  // A null manager, race or play manager also ends here, which is why race and play can be
  // dereferenced below.
  if (line == nullptr) return false;
  point = line->Point;
  point.y = FinishGroundHeightAt(*race, point);
  direction = line->Tangent;
  if (const CZL_SampledSpline* spline = play->GetSpline(0)) {
    if (const CZL_SplineInfo* previous = line->GetNeighbour(*spline, -1)) {
      // The flattened step from the neighbour to the line replaces the tangent: from (0, 0) to (3,
      // 4) in x and z it is 5 long and gives (0.6, 0, 0.8). Points that coincide keep the tangent,
      // which avoids a division by zero.
      KIV::GVector3 d{point.x - previous->Point.x, 0.0f, point.z - previous->Point.z};
      const float length = std::sqrt(d.x * d.x + d.z * d.z);
      if (length > 1e-6f) direction = FinishScale(d, 1.0f / length);
    }
  }
  return FinishFinite(point) && FinishFinite(direction);
}

void FinishlineCamera::Update(SZL_CameraData& context) {
  CZL_Camera::Update(context);
  SZL_Params* record = GetFinishParams();
  if (record == nullptr) return;
  // Zero or more is a request: MoveEnd with a duration of 1.5 moves the glide time to 1.5, the
  // final framing. It goes back to -1 so that it acts once.
  if (record->m_fRestartTime >= 0.0f) {
    m_fMoveTime = record->m_fRestartTime;
    record->m_fRestartTime = -1.0f;
    GetCameraTargetMatrix(context, m_StartTarget);
  }
  KIV::GVector3 point, direction{0.0f, 0.0f, 1.0f};
  const bool found = FindFinish(context, point, direction);
  // FindFinish may have written non-finite values before it returned false, so both are set again.
  if (!found) {
    point = {};
    direction = {0.0f, 0.0f, 1.0f};
  }
  if (!m_bFinishTold) {
    m_bFinishTold = true;
    if (found) {
      CameraLibLog().Info("FinishlineCamera: frames the finish line at (%.2f, %.2f, %.2f), the track running along (%.2f, %.2f)",
                          point.x, point.y, point.z, direction.x, direction.z);
    } else {
      CameraLibLog().Info("FinishlineCamera: the race has no finish line; the view stands at the world's origin");
    }
  }
  Frame(context, point, direction);
}

void FinishlineCamera::Frame(SZL_CameraData& context, const KIV::GVector3& finishPoint,
                             const KIV::GVector3& trackDirection) {
  SZL_Params* record = GetFinishParams();
  if (record == nullptr) return;
  const KIV::GVector3& p = finishPoint;
  const KIV::GVector3& d = trackDirection;
  const KIV::GVector3 side{d.z, 0.0f, -d.x};  // (0, 1, 0) x D
  // A transition of no length shows the final framing at once.
  float a = record->m_fTransitionDuration > 0.0f ? m_fMoveTime / record->m_fTransitionDuration : 1.0f;
  // NaN would pass both comparisons of the clamp below unchanged, so it has to be caught first. At
  // 0.75 of 1.5 seconds, a is 0.5.
  if (!std::isfinite(a)) a = 1.0f;
  a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
  const SZL_Params::State& s0 = record->m_InitialState;
  const SZL_Params::State& s1 = record->m_FinalState;
  const float distance = FinishLerp(s0.m_fDistanceFromTarget, s1.m_fDistanceFromTarget, a);
  const float horizontal = FinishLerp(s0.m_fHorizontalOffset, s1.m_fHorizontalOffset, a);
  const float vertical = FinishLerp(s0.m_fVerticalOffset, s1.m_fVerticalOffset, a);
  const float roll = FinishLerp(s0.m_fDegRoll, s1.m_fDegRoll, a);
  const float focal = FinishLerp(s0.m_fDegFocal, s1.m_fDegFocal, a);
  // Turns a framing's interest into a world point. Each is converted before the blend, so the two
  // framings may use different spaces.
  const auto lookAt = [&](const SZL_Params::State& s) {
    if (s.m_bFrameTarget) {
      KIV::GVector3 out;
      KIV::GMatrix::TransformCoord(out, s.m_vIntereset, m_StartTarget);
      return out;
    }
    return FinishAdd(FinishAdd(FinishAdd(p, FinishScale(d, s.m_vIntereset.z)), FinishScale(side, s.m_vIntereset.x)),
               KIV::GVector3{0.0f, s.m_vIntereset.y, 0.0f});
  };
  const KIV::GVector3 l0 = lookAt(s0), l1 = lookAt(s1);
  const KIV::GVector3 interest{FinishLerp(l0.x, l1.x, a), FinishLerp(l0.y, l1.y, a), FinishLerp(l0.z, l1.z, a)};
  // A distance below the sideways offset has no point on the track line: the eye stands beside P.
  const float squared = distance * distance - horizontal * horizontal;
  const float j = squared > 0.0f ? std::sqrt(squared) : 0.0f;
  const KIV::GVector3 eye = FinishAdd(FinishAdd(FinishAdd(p, FinishScale(d, j)), FinishScale(side, horizontal)), KIV::GVector3{0.0f, vertical, 0.0f});
  if (FinishFinite(eye) && FinishFinite(interest)) {
    context.SetPosition(eye);
    context.m_vInterest = interest;
  }
  if (focal > 0.0f && std::isfinite(focal)) context.m_fFov = focal * kFinishDegToRad;
  if (std::isfinite(roll)) context.SetRoll(roll * kFinishDegToRad);
  // Advanced after the framing, so a fresh glide shows its time 0 first. The time may run past the
  // duration, where a stays 1. A non-finite step is skipped because it would spoil the sum for
  // good.
  if (record->m_bPlaying && std::isfinite(context.m_fTimeStep)) m_fMoveTime += context.m_fTimeStep;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Gives Add two arguments, the member's offset and its size. The warning is off because SZL_Params
// has virtual functions, for which GCC questions offsetof.
#define ZL_MEMBER(P, m) offsetof(P, m), sizeof(P::m)

KIV::Metadata::Class* FinishlineCamera::SZL_Params::State::GetMetadata() {
  using S = FinishlineCamera::SZL_Params::State;
  return DescribeClass<S, 7>({"FinishlineCameraState"}, [](ClassProperties& p) {
    p.Add<GReal>("m_fDistanceFromTarget", ZL_MEMBER(S, m_fDistanceFromTarget));
    p.Add<GReal>("m_fHorizontalOffset", ZL_MEMBER(S, m_fHorizontalOffset));
    p.Add<GReal>("m_fVerticalOffset", ZL_MEMBER(S, m_fVerticalOffset));
    p.Add<GReal>("m_fDegRoll", ZL_MEMBER(S, m_fDegRoll));
    p.Add<GReal>("m_fDegFocal", ZL_MEMBER(S, m_fDegFocal));
    p.Add<GVector3>("m_vIntereset", ZL_MEMBER(S, m_vIntereset));
    p.Add<GBool>("m_bFrameTarget", ZL_MEMBER(S, m_bFrameTarget));
  });
}

KIV::Metadata::Class* FinishlineCamera::SZL_Params::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using P = FinishlineCamera::SZL_Params;
  static KIV::Metadata::ActionImpl<P> s_start("MoveStart", &P::MoveStart);
  static KIV::Metadata::ActionImpl<P> s_end("MoveEnd", &P::MoveEnd);
  static KIV::Metadata::ActionImpl<P> s_play("PlayPause", &P::PlayPause);
  static const KIV::Metadata::Action* const s_list[] = {&s_start, &s_end, &s_play};
  static KIV::Metadata::ActionContainer<P> s_actions(s_list, 3);
  static const RecordInstancer<P> s_instancer;
  static const char* const kName = "FinishlineCamera";
  static KIV::Metadata::Class s_class(sizeof(P), nullptr, 0, kName, CZL_Camera::SZL_Params::GetMetadata(),
                                      TypeId().ToUInt64(), nullptr, &s_instancer, &s_actions);
  // Room for the three members described below. m_fRestartTime and m_bPlaying are not among them:
  // they are run-time state that the actions change.
  static KIV::Metadata::Property s_properties[3];
  if (build.First()) {
    ClassProperties p(s_properties, 3, kName);
    p.Add<State>("m_InitialState", ZL_MEMBER(P, m_InitialState));
    p.Add<State>("m_FinalState", ZL_MEMBER(P, m_FinalState));
    p.Add<GReal>("m_fTransitionDuration", ZL_MEMBER(P, m_fTransitionDuration));
    s_class.SetProperties(s_properties, p.Count());
  }
  return &s_class;
}

#undef ZL_MEMBER
#pragma GCC diagnostic pop

}  // namespace cameralib
