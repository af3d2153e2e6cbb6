#include "challenges/Phantom.h"

#include "genericlib/CObjectId.h"
#include "genericlib/MemoryHelpers.h"
#include "vehicle/VehicleCfg.h"

void Phantom::State::Reset() {
  Position = KIV::GVector3{};
  Orientation = KIV::GQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
}

void Phantom::State::Interpolate(float t, const State& from, const State& to) {
  Position.x = from.Position.x + (to.Position.x - from.Position.x) * t;
  Position.y = from.Position.y + (to.Position.y - from.Position.y) * t;
  Position.z = from.Position.z + (to.Position.z - from.Position.z) * t;
  Orientation = KIV::GQuaternion::Slerp(from.Orientation, to.Orientation, t);
}

Phantom::Phantom(CVehicleCfg* configuration, State* state) : Configuration(configuration), m_pState(state) {}

Phantom::~Phantom() { MemDeleteTagged(m_pState, 0, "", 0, ""); }

void Phantom::SetResults(const CAbsVehicleResults& results) {
  if (Configuration != nullptr) Configuration->Results = results;
}

const CObjectId& Phantom::GetParticipantObjId() const {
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

Phantom::State* SinglePlayerGhostStateFactory::CreateState() const { return MemNew<SinglePlayerGhostState>(); }

Phantom* CreatePhantom(CVehicleCfg* configuration, const PhantomStateFactory& factory) {
  Phantom::State* state = factory.CreateState();
  if (state == nullptr) return nullptr;
  Phantom* phantom = MemNew<Phantom>(configuration, state);
  if (phantom == nullptr) MemDeleteTagged(state, 0, "", 0, "");
  return phantom;
}

void DeletePhantom(Phantom* phantom) { MemDeleteTagged(phantom, 0, "", 0, ""); }
