/*
 * Judges jump landings by how many wheels stand on target objects and turns the verdict into a
 * score or an abort. Init hooks two handlers into the jump manoeuvre: the evaluated event takes a
 * first wheel count, and the scored event, which relies on it, compares the deciding count with
 * the vehicle's number of wheels. When the first count was partial, Update supplies a second one.
 * Separately, bind and release notifications keep m_Targets current, and Update searches that list
 * for the nearest jump. The target mask set in Init serves both the wheel count and the list
 * filter.
 */
#include "challenges/JumpMechanic.h"

#include <cstddef>

#include "ai/AIComponent.h"
#include "challenges/ChallengePlayElement.h"
#include "challenges/JumpManouver.h"
#include "challenges/TrackObjectRules.h"
#include "collidables/CollidableObjectManager.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/splines/SampledSpline.h"
#include "physics/wheels/Wheel.h"
#include "physics/world/Object.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {
// Starting value of the nearest-gap search and therefore its limit: a target 1000000 or more units
// ahead is not reported.
constexpr float kNoJump = 1000000.0f;
}

const CObjectId& JumpMechanic::Params::StaticClassID() {
  static const CObjectId s_id("JumpMechanicParams");
  return s_id;
}
const CObjectId& JumpMechanic::Settings::StaticClassID() {
  static const CObjectId s_id("JumpMechanicMechanicSettings");
  return s_id;
}
const CObjectId& JumpMechanic::StaticClassID() {
  static const CObjectId s_id("JumpMechanic");
  return s_id;
}

ChallengeMechanic* JumpMechanic::Params::CreateMechanic() const { return MemNew<JumpMechanic>(); }

// The handlers are bound here because Init passes their addresses to the manoeuvre, which may call
// them from then on.
JumpMechanic::JumpMechanic() {
  m_evaluatedHandler.Bind(this, &JumpMechanic::OnLandingEvaluated);
  m_scoredHandler.Bind(this, &JumpMechanic::OnLandingScored);
  m_processorSubscription.SetMultiple();
}

// Unsubscribing comes first, so that no bind or release notification touches m_Targets once it is
// freed. Free drops the array of pointers; the objects belong to others.
JumpMechanic::~JumpMechanic() {
  m_processorSubscription.UnsubscribeAll();
  m_Targets.Free();
}

void JumpMechanic::Init(const ChallengeMechanic::Params* params, const ChallengeMechanic::Settings* settings,
                        ChallengePlayElement* playElement) {
  ChallengeMechanic::Init(params, settings, playElement);
  // m_poManouver belongs to the base class, so this follows the base Init. With any manoeuvre
  // other than a JumpManouver the landing handlers stay unhooked and no landing is judged.
  if (auto* jump = dynamic_cast<JumpManouver*>(m_poManouver)) {
    jump->SubscribeLandingEvaluated(&m_evaluatedHandler);
    jump->SubscribeLandingScored(&m_scoredHandler);
  }
  SubscribeToProcessors();
  const auto* p = dynamic_cast<const Params*>(params);
  // Params of another type leave the mask at 0, which matches nothing: no object enters m_Targets
  // and CountWheelsOnTarget returns 0.
  m_uiTargetMask = p != nullptr ? CollisionBehaviourMask(p->TargetCollisionBehaviourType) : 0;
  Reset();
}

void JumpMechanic::OnObjectBound(CollidablePoolSlot& slot) {
  CDeformableCollidableObj3d* object = slot.object;
  // An object already listed is skipped, so the single Remove on release leaves no stale pointer
  // behind.
  if (object == nullptr || m_Targets.Find(object) >= 0) return;
  // A slot with a body is judged by the body's own mask; without one the mask is worked out from
  // the object. One shared bit is enough: mask 6 against target mask 4 gives 4, so the object is
  // listed.
  const KIV::uint64 mask = slot.body != nullptr ? slot.body->GetBehaviourMask() : TrackObjectMask(*object);
  if ((mask & m_uiTargetMask) != 0) m_Targets.PushBack(object);
}

// UpdateNearestJump dereferences the listed pointers, so an object has to leave the list when its
// slot is released.
void JumpMechanic::OnObjectReleased(CollidablePoolSlot& slot) { m_Targets.Remove(slot.object); }

// Works from the wheels' current contacts and not from m_Targets. Wheels are counted one by one,
// so two wheels on the same object give 2, and a missing vehicle gives 0.
KIV::uint32 JumpMechanic::CountWheelsOnTarget() const {
  const CZL_PhysicsComponent* vehicle = m_poPlayElement != nullptr ? m_poPlayElement->GetVehicle() : nullptr;
  if (vehicle == nullptr) return 0;
  KIV::uint32 count = 0;
  for (KIV::uint32 i = 0; i < vehicle->GetNumWheels(); ++i) {
    const Physics::Object* under = vehicle->GetWheel(i)->m_sContact.m_hitObject;
    if (under != nullptr && under->GetUserObject() != nullptr && (under->GetBehaviourMask() & m_uiTargetMask) != 0) {
      ++count;
    }
  }
  return count;
}

// The AI component's answer wins when there is one; otherwise the wheels on the ground are
// counted. Without a vehicle the result is true, which keeps Update from taking a second count.
bool JumpMechanic::IsAirborne() const {
  const auto* ai = m_poPlayElement != nullptr ? dynamic_cast<const CZL_AIComponent*>(m_poPlayElement->GetAIComponent()) : nullptr;
  if (ai != nullptr) return ai->AreAllWheelsOffGround();
  const CZL_PhysicsComponent* vehicle = m_poPlayElement != nullptr ? m_poPlayElement->GetVehicle() : nullptr;
  return vehicle == nullptr || vehicle->CountWheelsOnGround() == 0;
}

void JumpMechanic::OnLandingEvaluated() {
  const CZL_PhysicsComponent* vehicle = m_poPlayElement != nullptr ? m_poPlayElement->GetVehicle() : nullptr;
  const KIV::uint32 wheels = vehicle != nullptr ? vehicle->GetNumWheels() : 0;
  m_uiNumWheelsOnRampAtFirstEvaluation = CountWheelsOnTarget();
  // Only a partial count asks for a second look. With two wheels, 0 and 2 are final, while 1 sets
  // the flag and leaves the decision to the count Update takes on the ground.
  if (m_uiNumWheelsOnRampAtFirstEvaluation != 0 && m_uiNumWheelsOnRampAtFirstEvaluation != wheels) {
    m_bPerformSecondEvaluation = true;
  }
}

void JumpMechanic::OnLandingScored() {
  const CZL_PhysicsComponent* vehicle = m_poPlayElement != nullptr ? m_poPlayElement->GetVehicle() : nullptr;
  const KIV::uint32 wheels = vehicle != nullptr ? vehicle->GetNumWheels() : 0;
  // The flag picks which count decides. With two wheels, a first count of 1 followed by a second
  // count of 2 is accepted; a first count of 0 is rejected straight away.
  const bool accepted = m_bPerformSecondEvaluation ? m_uiNumWheelsOnRampAtSecondEvaluation == wheels
                                                   : m_uiNumWheelsOnRampAtFirstEvaluation == wheels;
  if (m_poManouver == nullptr) return;
  if (accepted) {
    const Settings* s = OwnSettings();
    // The score is assigned, not added to: a counter score of 200 with a multiplier of 1.5 gives
    // 300. Without settings of this type the multiplier is 1.
    m_fScore = m_poManouver->GetCounter().GetScore() * (s != nullptr ? s->ScoreMultiplier : 1.0f);
  } else {
    m_poManouver->Abort();
  }
}

void JumpMechanic::UpdateNearestJump() {
  const CZL_PlayComponent* play = m_poPlayElement != nullptr ? m_poPlayElement->GetPlayComponent() : nullptr;
  const CZL_SampledSpline* spline = play != nullptr ? play->GetMainSpline() : nullptr;
  const CZL_SplineInfo* rider = play != nullptr ? CZL_PlayComponent::CurrentSampleOf(play->GetVehicle()) : nullptr;
  float best = kNoJump;
  bool found = false;
  if (spline != nullptr && rider != nullptr) {
    for (const CDeformableCollidableObj3d* object : m_Targets) {
      const KIV::GVector3 at = TrackObjectPosition(*object);
      const CZL_SplineInfo* sample = spline->FindNearestSample(at);
      if (sample == nullptr) continue;
      // EndDistance shrinks towards the end of the track, so a positive gap means the target is
      // ahead: rider at 500 and target at 420 give 80.
      const float gap = rider->EndDistance - sample->EndDistance;
      // Written as negated comparisons so that a NaN gap is rejected too, along with targets
      // behind the rider and those no nearer than the best so far.
      if (!(gap >= 0.0f) || !(gap < best)) continue;
      const KIV::GMatrix& m = object->GetCurrentTransform();
      // The object's -Z axis must face along the track.
      const KIV::GVector3 back{-m.m[2][0], -m.m[2][1], -m.m[2][2]};
      if (back.Dot(sample->Tangent) < 0.0f) continue;
      m_NearestJump.Transformation = m;
      const KIV::CAABoundingBox& box = object->GetCollisionBox();
      // The offset is the height of the collision box along Y, or 0 for an empty box, whose
      // extents would mean nothing.
      m_NearestJump.Offset = {0.0f, box.IsEmpty() ? 0.0f : box.GetMax()[1] - box.GetMin()[1], 0.0f};
      m_NearestJump.Distance = gap;
      best = gap;
      found = true;
    }
  }
  // Only Distance is reset. Transformation and Offset keep their last values, so a reader has to
  // check for a negative Distance first.
  if (!found) m_NearestJump.Distance = -1.0f;
}

void JumpMechanic::SubscribeToProcessors() {
  // Makes the call from every Update cheap and keeps a second subscription from being made.
  if (m_processorSubscription.IsSubscribed()) return;
  if (CollidableObjectManager* manager = FindTrackObjectManager()) {
    manager->SubscribeToNotifyingProcessors(m_processorSubscription);
  }
}

void JumpMechanic::Update(float dt) {
  // The race makes its play elements before its physics has a collidable-object manager: the
  // processors are listened to once there is one.
  SubscribeToProcessors();
  if (m_poManouver == nullptr || m_bEnded || !m_bRunning) return;
  ChallengeMechanic::Update(dt);
  UpdateNearestJump();
  // The count is refreshed on each grounded update while the flag is set, so OnLandingScored sees
  // the latest one.
  if (m_bPerformSecondEvaluation && !IsAirborne()) m_uiNumWheelsOnRampAtSecondEvaluation = CountWheelsOnTarget();
}

// Clears the landing verdict but keeps m_Targets and the mask, since those follow the bound bodies
// and the params, not the attempt.
void JumpMechanic::Reset() {
  ChallengeMechanic::Reset();
  m_uiNumWheelsOnRampAtFirstEvaluation = 0;
  m_uiNumWheelsOnRampAtSecondEvaluation = 0;
  m_bPerformSecondEvaluation = false;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* JumpMechanic::JumpInformation::GetMetadata() {
  using J = JumpMechanic::JumpInformation;
  // The template argument equals the number of properties added in the lambda, here 3; keep the
  // two in step when adding a field.
  return DescribeClass<J, 3>({"JumpInformation"}, [](ClassProperties& p) {
    p.Add<GMatrix>("Transformation", offsetof(J, Transformation), sizeof(GMatrix));
    p.Add<GVector3>("Offset", offsetof(J, Offset), sizeof(GVector3));
    p.Add<GReal>("Distance", offsetof(J, Distance), sizeof(GReal));
  });
}

KIV::Metadata::Class* JumpMechanic::Params::GetMetadata() {
  using P = JumpMechanic::Params;
  return DescribeClass<P, 1>(
      {"JumpMechanicParams", ChallengeMechanic::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<CObjectId>("TargetCollisionBehaviourType", offsetof(P, TargetCollisionBehaviourType), sizeof(CObjectId));
      });
}

KIV::Metadata::Class* JumpMechanic::Settings::GetMetadata() {
  using S = JumpMechanic::Settings;
  return DescribeClass<S, 1>({"JumpMechanicMechanicSettings", ChallengeMechanic::Settings::GetMetadata(),
                              StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("ScoreMultiplier", offsetof(S, ScoreMultiplier), sizeof(GReal));
                             });
}

KIV::Metadata::Class* JumpMechanic::GetMetadata() {
  using M = JumpMechanic;
  return DescribeClass<M, 4>({"JumpMechanic", ChallengeMechanic::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GBool>("m_bPerformSecondEvaluation", offsetof(M, m_bPerformSecondEvaluation),
                                            sizeof(GBool));
                               p.Add<GInt>("m_uiNumWheelsOnRampAtFirstEvaluation",
                                           offsetof(M, m_uiNumWheelsOnRampAtFirstEvaluation), sizeof(GInt));
                               p.Add<GInt>("m_uiNumWheelsOnRampAtSecondEvaluation",
                                           offsetof(M, m_uiNumWheelsOnRampAtSecondEvaluation), sizeof(GInt));
                               // Registered as "NearestJump" without the member prefix, and
                               // described as a nested record through JumpInformation's own
                               // metadata.
                               p.Add<JumpMechanic::JumpInformation>("NearestJump", offsetof(M, m_NearestJump),
                                                                    sizeof(JumpMechanic::JumpInformation));
                             });
}

#pragma GCC diagnostic pop
