/*
 * Presents a race vehicle to the cameras as a set of frames, track data and named values. Most
 * getters read the physics or track state live, while UpdateParts stores the numbered frames once
 * per call, so those are as old as its last run. Collisions arrive through a subscription made in
 * the constructor; they feed a damped intensity and are passed on as events. The rider's head
 * joint is copied from the metadata registry, both in UpdateParts and on request through
 * RefreshJointMatrix. Without a vehicle or its physics, the getters return neutral values.
 */
#include "cameralib/targets/HvrCameraTarget.h"

#include <cmath>
#include <cstring>

#include "cameralib/CameraData.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventParams.h"
#include "kiv/core/CachedCast.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/pilot/Rider.h"
#include "physics/splines/CurveFollower.h"
#include "physics/splines/SampledSpline.h"
#include "physics/world/Object.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace cameralib {

namespace {

using KIV::GMatrix;
using KIV::GVector3;

// Also writes the fourth column, so setting all four rows leaves a complete affine matrix.
void SetRow(GMatrix& m, int row, const GVector3& v) {
  m.m[row][0] = v.x;
  m.m[row][1] = v.y;
  m.m[row][2] = v.z;
  m.m[row][3] = row == 3 ? 1.0f : 0.0f;
}

GVector3 Row(const GMatrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

GVector3 Normalised(GVector3 v, const GVector3& fallback) {
  const float length = v.Length();
  // Written as a negated test so that a NaN length also takes the fallback.
  if (!(length > 1e-6f)) return fallback;
  return {v.x / length, v.y / length, v.z / length};
}

GVector3 Cross(const GVector3& a, const GVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Rows right, up, forward from a look direction and an up hint; a look along the hint keeps the
// hint's own frame rather than a degenerate one.
GMatrix LookAt(const GVector3& direction, const GVector3& upHint, const GVector3& position) {
  const GVector3 forward = Normalised(direction, {0.0f, 0.0f, 1.0f});
  // An up hint of (0, 1, 0) and a forward of (0, 0, 1) give a right of (1, 0, 0); the product
  // shrinks to nothing as the two line up, and then the fixed axis is used.
  GVector3 right = Normalised(Cross(upHint, forward), {1.0f, 0.0f, 0.0f});
  const GVector3 up = Cross(forward, right);
  GMatrix m = GMatrix::IDENTITY;
  SetRow(m, 0, right);
  SetRow(m, 1, up);
  SetRow(m, 2, forward);
  SetRow(m, 3, position);
  return m;
}

}  // namespace

// A named value read from the target through one of its member functions.
class CZL_HvrCameraTarget::MemberStateVar : public BaseStateVar {
 public:
  using Reader = float (CZL_HvrCameraTarget::*)() const;
  // Holds a reference to the target, so a variable must not be used after its target is gone. The
  // target owns these variables and deletes them in its destructor.
  MemberStateVar(const char* name, const CZL_HvrCameraTarget& target, Reader reader)
      : BaseStateVar(CObjectId(name)), m_target(target), m_reader(reader) {}
  float GetValue(const CZL_FunctionalDependencySource&) const override { return (m_target.*m_reader)(); }

 private:
  const CZL_HvrCameraTarget& m_target;
  Reader m_reader;
};

// Three subscriptions drive one flag: entering the page sets it, and leaving the page or
// destroying the race clears it. Without the last one, a race destroyed with the page open would
// leave the flag set for the next.
CZL_HvrCameraTarget::CameraTuningPageListener::CameraTuningPageListener()
    : m_enter(*this, true), m_exit(*this, false), m_destroy(*this, false) {}

CZL_HvrCameraTarget::CameraTuningPageListener& CZL_HvrCameraTarget::CameraTuningPageListener::Get() {
  // Kept for the whole process (never destroyed at exit, after the event registry's last use).
  static CameraTuningPageListener* const listener = new CameraTuningPageListener();
  return *listener;
}

void CZL_HvrCameraTarget::CameraTuningPageListener::Listen() {
  m_enter.Subscribe("3thPersonTuning/Enter");
  m_exit.Subscribe("3thPersonTuning/Exit");
  m_destroy.Subscribe("Race/LifeTime/Destroy");
}

// Subscribes to the vehicle, takes the two event nodes and publishes the named variables. Several
// names are bound to constant readers, so that a lookup by those names still finds a variable.
CZL_HvrCameraTarget::CZL_HvrCameraTarget(CZL_BaseVehicle* vehicle)
    : m_pVehicle(vehicle),
      m_part0(GMatrix::IDENTITY),
      m_collisionListener(*this),
      m_respawnSubscription(this) {
  for (GMatrix& part : m_parts) part = GMatrix::IDENTITY;
  // Start values only; Bind replaces both halving times.
  m_collisionDamper.m_fRisingHalvingTime = 1.0f;
  m_collisionDamper.m_fFallingHalvingTime = 1.0f;
  m_groundValue.SetHalvingTimes(0.1f, 1.0f / 60.0f, 2.0f);
  if (CZL_PhysicsComponent* physics = GetPhysics()) {
    physics->SubscribeRespawnObserver(m_respawnSubscription);
    physics->SubscribeCollisionsObserver(m_collisionListener.GetSubscription());
  }
  EventRegistry* events = EventRegistry::GetInstance();
  events->AssignNode(m_pObstacleEvent, kObstacleEvent);
  events->AssignNode(m_pVehicleEvent, kVehicleEvent);
  // Tells the node which parameter class its events carry, the same one OnCollision passes to
  // Fire.
  if (m_pObstacleEvent != nullptr) m_pObstacleEvent->SetParams(VectorEventParams::GetMetadata());
  if (m_pVehicleEvent != nullptr) m_pVehicleEvent->SetParams(VectorEventParams::GetMetadata());
  CameraTuningPageListener::Get().Listen();
  using T = CZL_HvrCameraTarget;
  const struct {
    const char* name;
    MemberStateVar::Reader reader;
  } vars[] = {{"Velocity", &T::GetVelocityKmh},
              {"Acceleration", &T::GetAcceleration},
              {"AccelerationY", &T::GetAccelerationY},
              {"Deceleration", &T::GetDeceleration},
              {"RpmFactor", &T::GetZero},
              {"TorqueFactor", &T::GetZero},
              {"CollisionIntestity", &T::GetCollisionIntensity},
              {"Fall", &T::GetFall},
              {"FallTimeRatio", &T::GetMinusOne},
              {"Dazement", &T::GetZero},
              {"RacePause", &T::GetRacePause},
              {"TuckedIn", &T::GetTuckedIn},
              {"RiderMovement", &T::GetRiderMovement},
              {"RiderWeight", &T::GetRiderWeight},
              {"Scrub", &T::GetZero}};
  for (const auto& v : vars) AddOwnedStateVar(MemNew<MemberStateVar>(v.name, *this, v.reader));
}

// Takes ownership in every case: a variable that can't be stored is deleted here, and a stored one
// is left to the destructor even if AddStateVar refuses it. The caller must not delete it.
bool CZL_HvrCameraTarget::AddOwnedStateVar(BaseStateVar* variable) {
  if (variable == nullptr) return false;
  if (!m_ownedVars.PushBack(variable)) {
    MemDelete(variable);
    return false;
  }
  return AddStateVar(variable);
}

// The subscriptions go first, so that no respawn or collision call reaches a target that is being
// taken apart.
CZL_HvrCameraTarget::~CZL_HvrCameraTarget() {
  m_respawnSubscription.UnsubscribeAll();
  m_collisionListener.GetSubscription().UnsubscribeAll();
  EventRegistry* events = EventRegistry::GetInstance();
  events->AssignNode(m_pObstacleEvent, nullptr);
  events->AssignNode(m_pVehicleEvent, nullptr);
  for (int i = 0; i < m_ownedVars.Count(); ++i) MemDelete(m_ownedVars[i]);
  m_ownedVars.Free();
}

CZL_PhysicsComponent* CZL_HvrCameraTarget::GetPhysics() const {
  return m_pVehicle != nullptr ? m_pVehicle->GetPhysicsComponent() : nullptr;
}

// Rebuilds the cached body frame although the method is const, so part 0 follows the physics
// whenever it is asked for.
void CZL_HvrCameraTarget::RebuildBodyMatrix() const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) {
    m_part0 = GMatrix::IDENTITY;
    return;
  }
  const CIReference& body = physics->m_reference;
  // Every element is written: the rows of the pose, the position and the fourth column.
  SetRow(m_part0, 0, Row(body.m_pose, 0));
  SetRow(m_part0, 1, Row(body.m_pose, 1));
  SetRow(m_part0, 2, Row(body.m_pose, 2));
  SetRow(m_part0, 3, body.m_position);
}

// Indices from 1 to kPartCount give the frames stored by UpdateParts; any other index gives the
// body frame of this moment. That reference is to a shared cache, so a later call for part 0
// overwrites what it shows.
const GMatrix& CZL_HvrCameraTarget::GetMatrix(int index) const {
  if (index >= 1 && index <= kPartCount) return m_parts[index - 1];
  RebuildBodyMatrix();
  return m_part0;
}

float CZL_HvrCameraTarget::GetSpeed() const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  return physics != nullptr ? physics->m_fSpeed : 0.0f;
}

GVector3 CZL_HvrCameraTarget::GetVelocity() const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  return physics != nullptr ? physics->m_reference.m_linearVelocity : GVector3{};
}

// Metres per second to kilometres per hour: 20 becomes 72.
float CZL_HvrCameraTarget::GetVelocityKmh() const { return GetSpeed() * 3.6f; }

float CZL_HvrCameraTarget::GetFall() const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  return physics != nullptr && physics->Rider != nullptr && physics->Rider->IsFallen() ? 1.0f : 0.0f;
}

// The acceleration projected on the body's forward row, so it is negative while the vehicle
// brakes.
float CZL_HvrCameraTarget::GetAcceleration() const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return 0.0f;
  return Row(physics->m_reference.m_pose, 2).Dot(physics->m_reference.m_linearAcceleration);
}

// The size of the vertical acceleration without its sign, so rising and dropping read alike.
float CZL_HvrCameraTarget::GetAccelerationY() const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  return physics != nullptr ? std::fabs(physics->m_reference.m_linearAcceleration.y) : 0.0f;
}

// An open tuning page reads as no pause, even though the race is paused, so that the cameras keep
// reacting while they are tuned.
float CZL_HvrCameraTarget::GetRacePause() const {
  const CAbsRace* race = GetCurrentRace();
  if (race == nullptr || !race->IsPaused()) return 0.0f;
  return CameraTuningPageListener::Get().IsPageOpen() ? 0.0f : 1.0f;
}

float CZL_HvrCameraTarget::GetTuckedIn() const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  return physics != nullptr && physics->Rider != nullptr ? physics->Rider->m_tuckedIn : 0.0f;
}

float CZL_HvrCameraTarget::GetRiderMovement() const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  return physics != nullptr && physics->Rider != nullptr ? physics->Rider->m_riderPosition : 0.0f;
}

float CZL_HvrCameraTarget::GetRiderWeight() const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  return physics != nullptr && physics->Rider != nullptr ? physics->Rider->m_riderWeight : 0.0f;
}

// Restarts the damped values for a new use of the target. The ground value starts from the present
// mean over the wheels, so it doesn't have to climb from an old or zero value.
void CZL_HvrCameraTarget::Bind(SZL_CameraData& context) {
  m_collisionDamper.m_fRisingHalvingTime = 0.0f;
  m_collisionDamper.m_fFallingHalvingTime = 0.1f;
  m_collisionDamper.SetTimeStep(context.m_fTimeStep);
  float ground = 0.0f;
  if (const CZL_PhysicsComponent* physics = GetPhysics()) {
    const KIV::uint32 wheels = physics->GetNumWheels();
    for (KIV::uint32 i = 0; i < wheels; ++i) ground += physics->GetWheel(i)->GetGroundDeformation();
    // A vehicle without wheels keeps 0 rather than dividing by zero.
    if (wheels > 0) ground /= static_cast<float>(wheels);
  }
  m_groundValue.SetHalvingTimes(0.2f, 1.0f / 60.0f, m_groundValue.m_fMaxStep);
  m_groundValue.Reset(0.2f, ground);
  // Makes the next OnCollision take its impulse as it comes instead of approaching it from an
  // intensity left from before.
  m_bResetIntensity = true;
}

// Takes the middle of the local bounds and carries it into the world along the pose rows. A local
// centre of (0, 0.5, 0) ends up half a unit from the body position along its up row. On false,
// point is left unchanged.
bool CZL_HvrCameraTarget::GetBoundsCentre(GVector3& point) const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr || physics->GetPhysicsObject() == nullptr) return false;
  const CIReference& body = physics->m_reference;
  GVector3 low, high;
  physics->GetPhysicsObject()->GetLocalBounds(low, high);
  const GVector3 c{(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
  point = {body.m_position.x + c.x * body.m_pose.m[0][0] + c.y * body.m_pose.m[1][0] + c.z * body.m_pose.m[2][0],
           body.m_position.y + c.x * body.m_pose.m[0][1] + c.y * body.m_pose.m[1][1] + c.z * body.m_pose.m[2][1],
           body.m_position.z + c.x * body.m_pose.m[0][2] + c.y * body.m_pose.m[1][2] + c.z * body.m_pose.m[2][2]};
  return true;
}

// Returns a follower only if it has a current sample, which is why the callers dereference the
// sample unchecked. The spline may still be null and is tested separately wherever it is needed.
const CZL_CurveFollower* CZL_HvrCameraTarget::GetTrackFollower() const {
  const auto* play = m_pVehicle != nullptr ? KIV::CachedDynamicCast<const CZL_PlayComponent>(m_pVehicle->GetPlayComponent()) : nullptr;
  if (play == nullptr || play->GetFollower().GetCurrentSample() == nullptr) return nullptr;
  return &play->GetFollower();
}

// The midpoint between the left and right track edges at the current sample; the base class
// answers when there is no sample or no spline.
GVector3 CZL_HvrCameraTarget::GetTrackCentre() const {
  const CZL_CurveFollower* follower = GetTrackFollower();
  if (follower == nullptr || follower->GetSpline() == nullptr) return CZL_BaseTarget::GetTrackCentre();
  const CZL_SplineInfo& sample = *follower->GetCurrentSample();
  const GVector3 left = sample.GetLeftPoint(*follower->GetSpline());
  const GVector3 right = sample.GetRightPoint(*follower->GetSpline());
  return {(left.x + right.x) * 0.5f, (left.y + right.y) * 0.5f, (left.z + right.z) * 0.5f};
}

GVector3 CZL_HvrCameraTarget::GetTrackDirection() const {
  const CZL_CurveFollower* follower = GetTrackFollower();
  return follower != nullptr ? follower->GetCurrentSample()->Tangent : CZL_BaseTarget::GetTrackDirection();
}

GVector3 CZL_HvrCameraTarget::GetTrackSide() const {
  const CZL_CurveFollower* follower = GetTrackFollower();
  return follower != nullptr ? follower->GetCurrentSample()->Side : CZL_BaseTarget::GetTrackSide();
}

bool CZL_HvrCameraTarget::FollowsGuidanceSpline() const {
  const CZL_CurveFollower* follower = GetTrackFollower();
  return follower != nullptr && follower->GetSpline() != nullptr &&
         std::strcmp(follower->GetSpline()->Name, "AIGuidanceSpline") == 0;
}

// Works on a copy, so the play component's own follower isn't moved by a camera asking for its
// place. On false, out is unchanged.
bool CZL_HvrCameraTarget::GetFollowerAtBody(CZL_CurveFollower& out) const {
  const CZL_CurveFollower* own = GetTrackFollower();
  if (own == nullptr || own->GetSpline() == nullptr) return false;
  out = *own;
  if (const CZL_PhysicsComponent* physics = GetPhysics()) {
    const GVector3& body = physics->m_reference.m_position;
    // A position that is not finite is not fed to the copy, which then stays at the follower's own
    // sample.
    if (std::isfinite(body.x) && std::isfinite(body.y) && std::isfinite(body.z)) out.Update(body);
  }
  return true;
}

bool CZL_HvrCameraTarget::GetTrackFrame(GMatrix& out) const {
  const CZL_CurveFollower* own = GetTrackFollower();
  if (own == nullptr) return false;
  CZL_CurveFollower follower = *own;
  // The result can be ignored: without a spline the copy made above stays as it is and still gives
  // a usable frame.
  GetFollowerAtBody(follower);
  const GVector3 forward = Normalised(follower.GetDirection(), {0.0f, 0.0f, 1.0f});
  out = LookAt(forward, {0.0f, 1.0f, 0.0f}, follower.GetPosition());
  return true;
}

// Folds the impulse into the intensity, then sends the contact velocity scaled by impulse over
// mass to the matching event. Hits during the respawn countdown are dropped, so the reset itself
// does not shake the camera.
void CZL_HvrCameraTarget::OnCollision(const Physics::CollisionInfo& collision) {
  if (m_fRespawnCountdown > 0.0f) return;
  if (m_bResetIntensity) {
    m_bResetIntensity = false;
    m_fCollisionIntensity = collision.impulse;
  } else {
    m_fCollisionIntensity = m_collisionDamper.Approach(m_fCollisionIntensity, collision.impulse);
  }
  const CZL_PhysicsComponent* physics = GetPhysics();
  const float mass = physics != nullptr ? physics->m_reference.m_mass : 0.0f;
  // A body without mass carries no payload (no division by zero).
  const float scale = mass > 0.0f ? collision.impulse / mass : 0.0f;
  VectorEventParams params;
  // An impulse of 300 on a mass of 150 gives a scale of 2, so a contact velocity of (1, 0, 3) is
  // sent as (2, 0, 6).
  params.Value = {collision.contactVelocity.x * scale, collision.contactVelocity.y * scale,
                  collision.contactVelocity.z * scale};
  EventRegistry::EventNode* node = nullptr;
  // Flag value 1 goes to the vehicle event, 0 and 2 to the obstacle event. Any other value has
  // already changed the intensity but sends nothing.
  if (collision.collisionFlags == 1) {
    node = m_pVehicleEvent;
  } else if (collision.collisionFlags == 0 || collision.collisionFlags == 2) {
    node = m_pObstacleEvent;
  }
  if (node == nullptr) return;
  // Stored before the listener test, so the last payload is known even when nobody hears the
  // event.
  m_lastPayload = params.Value;
  // Several hits a frame on a bike: the walk of the node chain's locks only when someone listens.
  if (node->IsHeard()) node->Fire(VectorEventParams::GetMetadata(), &params);
}

// Recomputes the stored frames from one reading of the body. Parts are numbered from 1 for callers
// but stored from 0, so m_parts[4] is part 5. Without physics all frames keep their last values.
void CZL_HvrCameraTarget::UpdateParts(SZL_CameraData& context) {
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  const CIReference& body = physics->m_reference;
  const GVector3 position = body.m_position;
  const GVector3 bodyUp = Row(body.m_pose, 1);
  const GVector3 bodyForward = Row(body.m_pose, 2);

  // Contact sums: all wheels, even minus odd (front minus rear on a bike), first two minus the rest.
  GVector3 sum{}, alongA{}, acrossB{};
  const KIV::uint32 wheels = physics->GetNumWheels();
  for (KIV::uint32 i = 0; i < wheels; ++i) {
    const GVector3& p = physics->GetWheel(i)->m_sContact.m_positionBump;
    sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z};
    const float a = (i % 2 == 0) ? 1.0f : -1.0f;
    const float b = i < 2 ? 1.0f : -1.0f;
    alongA = {alongA.x + a * p.x, alongA.y + a * p.y, alongA.z + a * p.z};
    acrossB = {acrossB.x + b * p.x, acrossB.y + b * p.y, acrossB.z + b * p.z};
  }

  // Counts down by the frame's step; once it is at or below 0, OnCollision accepts hits again.
  if (m_fRespawnCountdown > 0.0f) m_fRespawnCountdown -= context.m_fTimeStep;

  // Part 1, the contact frame; without wheels (or with coinciding contacts) the body frame.
  const GVector3 forward1 = Normalised(alongA, bodyForward);
  const float along = acrossB.Dot(forward1);
  // Takes out the share of the vector that runs along forward1, so the right row is square to it.
  // If nothing is left, the body's up and forward1 give the right row, and failing that the body's
  // own right.
  GVector3 right1 = {acrossB.x - along * forward1.x, acrossB.y - along * forward1.y, acrossB.z - along * forward1.z};
  right1 = Normalised(right1, Normalised(Cross(bodyUp, forward1), Row(body.m_pose, 0)));
  const GVector3 up1 = Cross(forward1, right1);
  // The frame sits at the mean of the contact points, or at the body when there are no wheels to
  // average.
  const GVector3 average = wheels > 0 ? GVector3{sum.x / wheels, sum.y / wheels, sum.z / wheels} : position;
  GMatrix& part1 = m_parts[0];
  part1 = GMatrix::IDENTITY;
  SetRow(part1, 0, right1);
  SetRow(part1, 1, up1);
  SetRow(part1, 2, forward1);
  SetRow(part1, 3, average);

  // The heading: the velocity once the bike runs on the ground, blended in between 2 and 6 m/s.
  GVector3 heading = bodyForward;
  // In the air the heading stays the body's forward.
  if (physics->CountWheelsOnGround() > 0) {
    const GVector3& velocity = body.m_linearVelocity;
    const float v = velocity.Length();
    if (v > 6.0f) {
      heading = Normalised(velocity, bodyForward);
    } else if (v > 2.0f) {
      const GVector3 dir = Normalised(velocity, bodyForward);
      // The blend is 0 at 2 m/s, 0.5 at 4 and 1 at 6, so it meets the cases on either side without
      // a jump.
      const float t = (v - 2.0f) * 0.25f;
      heading = {bodyForward.x + (dir.x - bodyForward.x) * t, bodyForward.y + (dir.y - bodyForward.y) * t,
                 bodyForward.z + (dir.z - bodyForward.z) * t};
    }
  }
  // Parts 2 and 4 share the heading: the first leans with the body, the second is built on the
  // world's up.
  m_parts[1] = LookAt(heading, bodyUp, position);
  m_parts[3] = LookAt(heading, {0.0f, 1.0f, 0.0f}, position);

  // Part 5: the rider's ground heading at the body (the rider object's own frame is not kept apart).
  if (physics->Rider != nullptr) {
    GVector3 r = body.m_linearVelocity;
    GVector3 f{0.0f, 0.0f, 1.0f};
    if (r.Length() > 0.1f) {
      r.y = 0.0f;
      // Tested again after flattening, because a nearly vertical velocity, such as 5 m/s straight
      // down, leaves no ground direction. The world's forward axis is then kept.
      if (r.Length() > 0.1f) f = Normalised(r, f);
    }
    GMatrix& part5 = m_parts[4];
    part5 = GMatrix::IDENTITY;
    const GVector3 up{0.0f, 1.0f, 0.0f};
    SetRow(part5, 0, Cross(up, f));
    SetRow(part5, 1, up);
    SetRow(part5, 2, f);
    SetRow(part5, 3, position);
  }

  // Part 6 has the contact frame's orientation but sits at the body, so part 1 has to be finished
  // before this copy.
  m_parts[5] = part1;
  SetRow(m_parts[5], 3, position);
  m_parts[6] = LookAt(bodyForward, bodyUp, position);

  // Part 8: the rider animation's joint matrix of this vehicle, copied now (the record it publishes
  // may go with the animation); the identity until one was ever found.
  QueryJoints();
  m_parts[7] = m_bHasJoint ? m_jointMatrix : GMatrix::IDENTITY;
}

// Renews the joint copies only; part 8 keeps the matrix stored by the last UpdateParts.
void CZL_HvrCameraTarget::RefreshJointMatrix() { QueryJoints(); }

// Keeps the addresses of the two joint matrices between registry changes and copies the values
// through them on each call. Running the queries every time would give the same addresses at a
// higher cost.
void CZL_HvrCameraTarget::QueryJoints() {
  const int slot = m_pVehicle != nullptr ? m_pVehicle->GetIndex() : -1;
  // The records' addresses are looked up again only after the global registry changed (it has no
  // parent, so its count covers every entry the queries reach) or the slot did: between changes the
  // queries find the same fixed arrays of the same objects. The count is read before the lookup.
  const KIV::uint64 changes = KIV::MetadataRegistry::GetInstance()->GetChangeCount();
  if (changes != m_jointSourcesStamp || slot != m_jointSourcesSlot) {
    static const KIV::MetadataQuery s_jointQuery("GraphicsManager.Modules.AnimKit/JointWorldMatrix", nullptr);
    static const KIV::MetadataQuery s_secondJointQuery("GraphicsManager.Modules.AnimKit/SecondJointWorldMatrix", nullptr);
    const KIV::MetadataQuery* queries[] = {&s_jointQuery, &s_secondJointQuery};
    for (int k = 0; k < 2; ++k) {
      // Cleared before the query, so a failed lookup can't leave an address from before the
      // change.
      m_pJointSources[k] = nullptr;
      KIV::MetadataQueryResult result;
      // The results are indexed by the vehicle's index; a slot beyond the last result means that
      // this vehicle has no joint there.
      if (slot >= 0 && queries[k]->Execute(result) && slot < result.GetNumOfResults()) {
        m_pJointSources[k] = static_cast<const GMatrix*>(result.GetResult(slot));
      }
    }
    m_jointSourcesStamp = changes;
    m_jointSourcesSlot = slot;
  }
  // The values are copied every time: the animation writes them each frame.
  GMatrix* copies[] = {&m_jointMatrix, &m_secondJointMatrix};
  bool* found[] = {&m_bHasJoint, &m_bHasSecondJoint};
  for (int k = 0; k < 2; ++k) {
    // Without a source, the last copy and its found flag stay, so a joint that disappears leaves
    // the head frame where it was last seen.
    if (m_pJointSources[k] == nullptr) continue;
    *copies[k] = *m_pJointSources[k];
    *found[k] = true;
  }
}

}  // namespace cameralib
