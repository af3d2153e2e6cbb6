/*
 * Carries the motion of an animated bike node over to the physics body while a trick runs. Reset
 * looks up the trick, rider and input elements of the vehicle, the first Update that finds a trick
 * container resolves the animation and its node indices, and later ones compare the node's pose
 * with the one stored the step before. Outside a trick the base transform follows the rider's
 * orientation, so the next trick starts from it. The m_animating flag also decides whether input
 * and fall detection are on.
 */
#include "gamelib/raceelements/TrickBikeAnimator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "gamelib/raceelements/ScrubVehicleElement.h"
#include "gamelib/raceelements/VehicleAnimationAccess.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/pilot/Rider.h"
#include "physics/vehicle/Vehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"


const CObjectId& TrickBikeAnimator::Properties::GetStaticClassID() {
  static const CObjectId s_id("TrickBikeAnimator::Properties");
  return s_id;
}

const CObjectId& TrickBikeAnimator::GetStaticClassID() {
  static const CObjectId s_id("TrickBikeAnimator");
  return s_id;
}

Physics::VehicleElement* TrickBikeAnimator::Properties::CreateElement(Physics::Vehicle* vehicle) {
  TrickBikeAnimator* element = MemNew<TrickBikeAnimator>();
  if (element != nullptr) element->Attach(vehicle, this);
  return element;
}

Physics::VehicleElement::Properties* TrickBikeAnimator::Properties::Clone() const { return MemNew<Properties>(*this); }

TrickBikeAnimator::TrickBikeAnimator() : m_respawnSubscription(this) {}

TrickBikeAnimator::~TrickBikeAnimator() { m_respawnSubscription.UnsubscribeAll(); }

bool TrickBikeAnimator::IsOwnedByRaceVehicle() const {
  const auto* physics = dynamic_cast<const CZL_PhysicsComponent*>(m_vehicle);
  return physics != nullptr && physics->GetOwner() != nullptr;
}

// Keeps the orientation only: the translation row is cleared, so the animation is turned to the
// rider without being moved to him.
KIV::GMatrix TrickBikeAnimator::RiderBase() const {
  KIV::GMatrix base = m_rider != nullptr ? m_rider->m_transformation : KIV::GMatrix::IDENTITY;
  base.m[3][0] = base.m[3][1] = base.m[3][2] = 0.0f;
  base.m[3][3] = 1.0f;
  return base;
}

void TrickBikeAnimator::Reset() {
  if (m_vehicle == nullptr) return;
  m_tricks = m_vehicle->FindElementById(CObjectId("TRICKS"));
  m_rider = dynamic_cast<Physics::Rider*>(m_vehicle->FindElementById(CObjectId("Rider")));
  m_inputHandler = m_vehicle->FindElementById(CObjectId("InputHandler"));
  if (m_rider != nullptr) SetRiderFallDetection(*m_rider, !m_animating);
  // Only a vehicle whose physics component has an owner is subscribed; the destructor ends the
  // subscription.
  if (IsOwnedByRaceVehicle()) m_vehicle->SubscribeRespawnObserver(m_respawnSubscription);
}

void TrickBikeAnimator::ResolveAnimation() {
  // Cleared before anything can fail, so the lookup is made once. If it fails, the bike node stays
  // at -1 and Update stops after switching input and fall detection. m_tricks must not be null
  // here; Update has checked it.
  m_firstUpdate = false;
  IRiderAnimationAccess* access = GetRiderAnimationAccess();
  const auto* physics = dynamic_cast<const CZL_PhysicsComponent*>(m_vehicle);
  CZL_BaseVehicle* owner = physics != nullptr ? physics->GetOwner() : nullptr;
  m_animation = access != nullptr && owner != nullptr ? access->FindBehaviour(*owner) : nullptr;
  m_bikeNode = m_handleNode = -1;
  TrickContainerView container;
  ITrickElementAccess* tricks = GetTrickElementAccess();
  if (m_animation == nullptr || tricks == nullptr || !tricks->GetContainer(*m_tricks, container)) return;
  m_bikeNode = access->GetNodeIndex(*m_animation, container.VehicleAnimName);
  m_handleNode = access->GetNodeIndex(*m_animation, container.HandleAnimName);
}

void TrickBikeAnimator::Update() {
  ITrickElementAccess* tricks = GetTrickElementAccess();
  TrickContainerView container;
  if (m_vehicle == nullptr || m_tricks == nullptr || tricks == nullptr || !tricks->GetContainer(*m_tricks, container)) {
    return;
  }
  if (m_firstUpdate) ResolveAnimation();
  // m_animating still holds the result of the last step, so input goes off one step after a trick
  // begins and comes back one step after it ends.
  if (m_inputHandler != nullptr) m_inputHandler->SetActive(!m_animating);
  if (m_rider != nullptr) SetRiderFallDetection(*m_rider, !m_animating);
  IRiderAnimationAccess* access = GetRiderAnimationAccess();
  if (m_bikeNode < 0 || access == nullptr || m_animation == nullptr) return;

  // Both node poses are taken relative to the animation's root and then turned by the base
  // transform, so the root's own movement does not reach the body.
  const KIV::GMatrix rootInverse = animated_motion::RigidInverse(access->GetRootTransform(*m_animation));
  KIV::GMatrix bikeNode = access->GetNodeTransform(*m_animation, m_bikeNode);
  bikeNode.Orthonormalize();
  const KIV::GMatrix handleNode =
      m_handleNode >= 0 ? access->GetNodeTransform(*m_animation, m_handleNode) : KIV::GMatrix::IDENTITY;
  KIV::GMatrix relative;
  KIV::GMatrix A;
  KIV::GMatrix H;
  bikeNode.Multiply(relative, rootInverse);
  relative.Multiply(A, m_baseTransform);
  handleNode.Multiply(relative, rootInverse);
  relative.Multiply(H, m_baseTransform);

  if (container.HasCurrentTrick && !container.CurrentTrickFinished) {
    const bool riderDown = m_rider != nullptr && (m_rider->IsFallen() || m_rider->m_fallRequested);
    if (!riderDown) {
      CIReference& body = m_vehicle->m_reference;
      // Force, torque and spin are cleared so that they do not add to the motion taken from the
      // animation.
      body.m_force = {};
      body.m_torque = {};
      body.m_angularVelocity = {};
      const KIV::GMatrix D = animated_motion::MotionBetween(m_previousBikeNode, A);
      // A move at or above the jump limit is not applied to the body.
      if (animated_motion::TranslationLengthSquared(D) >= animated_motion::kNodeJumpSquared) return;
      animated_motion::MoveBody(body, D);
    }
    const KIV::GQuaternion q = H.ToQuaternion();
    // The angle is twice the arc cosine of w, with its sign taken from x: w = 0.966 gives about
    // 0.52 radians, or 30 degrees. The clamp matters because rounding can push w just past 1,
    // where acos gives NaN.
    float angle = 2.0f * std::acos(std::clamp(q.w, -1.0f, 1.0f));
    if (q.x < 0.0f) angle = -angle;
    // On the first step of a trick the previous angle is set to the current one, so the offset
    // does not jump. After that only changes are added: from 0.10 to 0.15 adds 0.05.
    if (!m_animating) m_previousHandleAngle = angle;
    m_steeringOffset += angle - m_previousHandleAngle;
    m_previousHandleAngle = angle;
    if (riderDown) m_baseTransform = RiderBase();
    m_animating = true;
  } else {
    m_baseTransform = RiderBase();
    m_previousHandleAngle = 0.0f;
    m_animating = false;
  }
  // Stored outside tricks as well, so the first step of a trick has a recent pose to measure its
  // motion from.
  m_previousBikeNode = A;
  m_previousHandleNode = H;
}

// m_animation is null until the first Update has resolved it, and a respawn before that does
// nothing.
void TrickBikeAnimator::OnRespawn() {
  IRiderAnimationAccess* access = GetRiderAnimationAccess();
  if (access != nullptr && m_animation != nullptr) access->Reset(*m_animation);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* TrickBikeAnimator::Properties::GetMetadata() {
  using P = Properties;
  return DescribeClass<P, 1>(
      {"TrickBikeAnimator::Properties", Physics::VehicleElement::Properties::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) { c.Add<GReal>("Unused", offsetof(P, Unused), sizeof(float)); });
}

KIV::Metadata::Class* TrickBikeAnimator::GetMetadata() {
  using E = TrickBikeAnimator;
  return DescribeClass<E, 1, kNotCreatable>(
      {"TrickBikeAnimator", Physics::VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) { c.Add<Properties*>("m_properties", offsetof(E, m_properties), sizeof(void*)); });
}

#pragma GCC diagnostic pop
