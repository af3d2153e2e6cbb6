/*
 * Turns a vehicle's simulated body into a ghost frame, blends frames, and ties a frame to a
 * participant as a Phantom. Capturing from a vehicle goes through the virtual CaptureFromBody, so
 * a derived state adds its own fields on either route. The phantom owns its state but only refers
 * to its configuration, which may be null.
 */
#include "challenges/Phantom.h"

#include "gamelib/play/PlayComponent.h"
#include "genericlib/CObjectId.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/GMatrix.h"
#include "physics/vehicle/Vehicle.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {
constexpr float kGhostControlThreshold = 0.1f;
}  // namespace

void Phantom::State::Reset() {
  Position = KIV::GVector3{};
  Orientation = KIV::GQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
}

void Phantom::State::CaptureFrom(const CZL_BaseVehicle& vehicle) {
  if (const CZL_PhysicsComponent* body = vehicle.GetPhysicsComponent()) CaptureFromBody(*body);
}

void Phantom::State::CaptureFromBody(const Physics::Vehicle& body) {
  const CReference& frame = body.m_reference;
  KIV::GMatrix rotation;
  frame.m_orientation.ToMatrix(rotation);
  // The centre offset as a row vector times the rotation rows.
  const KIV::GVector3& c = body.m_vCM;
  float rotated[3];
  for (int column = 0; column < 3; ++column) {
    rotated[column] = c.x * rotation.m[0][column] + c.y * rotation.m[1][column] + c.z * rotation.m[2][column];
  }
  // Subtracting the turned offset moves the point from the centre of mass to the body's own
  // origin. With the body at (10, 2, 5), offset (0, 0.5, 0) and no rotation, Position is (10, 1.5,
  // 5); if the rotation's second row is (1, 0, 0), it is (9.5, 2, 5).
  Position = KIV::GVector3{frame.m_position.x - rotated[0], frame.m_position.y - rotated[1],
                           frame.m_position.z - rotated[2]};
  Orientation = frame.m_orientation;
}

// t is not clamped: 0 gives from, 1 gives to, and values outside extend the position beyond them.
// A ghost's control flags and race distance are not blended here.
void Phantom::State::Interpolate(float t, const State& from, const State& to) {
  Position.x = from.Position.x + (to.Position.x - from.Position.x) * t;
  Position.y = from.Position.y + (to.Position.y - from.Position.y) * t;
  Position.z = from.Position.z + (to.Position.z - from.Position.z) * t;
  Orientation = KIV::GQuaternion::Slerp(from.Orientation, to.Orientation, t);
}

Phantom::Phantom(CVehicleCfg* configuration, State* state) : Configuration(configuration), m_pState(state) {}

Phantom::~Phantom() { MemDelete(m_pState); }

void Phantom::SetTrajectory(const PhantomTrajectory* trajectory) {
  // Stored before the notification, so an observer that calls GetTrajectory sees the new one.
  // Observers are told on every call, also for null or an unchanged pointer.
  m_pTrajectory = trajectory;
  const CObjectId participant = GetParticipantObjId();
  m_Publisher.Notify([&participant](PhantomEventsObserver& o) { o.OnTrajectorySet(participant); });
}

void Phantom::SetResults(const CAbsVehicleResults& results) {
  if (Configuration != nullptr) Configuration->Results = results;
}

const CObjectId& Phantom::GetParticipantObjId() const {
  // Static because the method returns a reference, which must stay valid when there is no
  // configuration.
  static const CObjectId kNone;
  return Configuration != nullptr ? Configuration->ParticipantHash.GetId() : kNone;
}

void SinglePlayerGhostState::Reset() {
  Phantom::State::Reset();
  m_bThrottle = false;
  m_bFrontBrake = false;
  m_bRearBrake = false;
  m_fRaceDistance = 0.0f;
}

void SinglePlayerGhostState::CaptureFrom(const CZL_BaseVehicle& vehicle) {
  // This call also fills the control flags, as the base reaches the overridden CaptureFromBody.
  // Only the race distance is left to fetch.
  Phantom::State::CaptureFrom(vehicle);
  if (const auto* play = dynamic_cast<const CZL_PlayComponent*>(vehicle.GetPlayComponent())) {
    m_fRaceDistance = play->RaceDistance;
  }
}

void SinglePlayerGhostState::CaptureFromBody(const Physics::Vehicle& body) {
  Phantom::State::CaptureFromBody(body);
  // The comparison is strict: a control at exactly the threshold counts as released, one at 0.15
  // as held.
  m_bThrottle = body.m_fThrottle > kGhostControlThreshold;
  m_bFrontBrake = body.m_fFrontBrake > kGhostControlThreshold;
  m_bRearBrake = body.m_fRearBrake > kGhostControlThreshold;
}

Phantom::State* SinglePlayerGhostStateFactory::CreateState() const { return MemNew<SinglePlayerGhostState>(); }

Phantom* CreatePhantom(CVehicleCfg* configuration, const PhantomStateFactory& factory) {
  Phantom::State* state = factory.CreateState();
  if (state == nullptr) return nullptr;
  Phantom* phantom = MemNew<Phantom>(configuration, state);
  // No phantom exists to own the state at this point, so it has to be deleted here or it would
  // leak.
  if (phantom == nullptr) MemDelete(state);
  return phantom;
}

void DeletePhantom(Phantom* phantom) { MemDelete(phantom); }
