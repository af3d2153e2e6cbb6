/*
 * Turns wheel contacts, the vehicle's attitude and collisions into calls on a trick container that
 * another object owns. Attach copies the properties and joins the vehicle's collision
 * notifications, Reset looks up the input handler through which the rider is reached, and
 * SetContainer supplies the container; while there is none, Update just tracks the airborne flag.
 * Update advances the container, then compares wheel contact with the step before to open or close
 * a session, and last writes the attitude flag. OnCollision may close a session between two
 * updates.
 */
#include "challenges/TrickVehicleElement.h"

#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "gamelib/raceelements/VehicleAnimationAccess.h"
#include "physics/input/BikeInputHandler.h"
#include "physics/pilot/Rider.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/wheels/Wheel.h"
#include "kiv/core/CachedCast.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.2957763671875f;

// What the trick-bike animator reads of a "TRICKS" element: its container's animation names and the
// trick in progress (cleared when its animation has run, so one in progress is never finished).
class TrickElementAccess : public ITrickElementAccess {
 public:
  // The slot is taken only when empty, so an access object installed earlier stays in place.
  TrickElementAccess() {
    if (GetTrickElementAccess() == nullptr) SetTrickElementAccess(this);
  }
  // Returns false with the view untouched for an element of another type or one without a
  // container, so the view may be read only after true.
  bool GetContainer(Physics::VehicleElement& tricks, TrickContainerView& view) override {
    // Every step: the cast is remembered for the element's type.
    auto* element = KIV::CachedDynamicCast<TrickVehicleElement>(&tricks);
    const TrickContainer* container = element != nullptr ? element->GetContainer() : nullptr;
    if (container == nullptr) return false;
    view.VehicleAnimName = container->m_VehicleAnimName.c_str();
    view.HandleAnimName = container->m_HandleAnimName.c_str();
    view.HasCurrentTrick = container->GetTrickInProgress() != nullptr;
    view.CurrentTrickFinished = false;
    return true;
  }
};

// Installed with the program's start-up objects.
TrickElementAccess s_trickElementAccess;

}  // namespace

// The id is built on the first call, so it is ready when the globals at the end of this file ask
// for it during start-up.
const CObjectId& TrickVehicleElement::Properties::GetStaticClassID() {
  static const CObjectId s_id("TrickVehicleElement::Properties");
  return s_id;
}

const CObjectId& TrickVehicleElement::GetStaticClassID() {
  static const CObjectId s_id("TrickVehicleElement");
  return s_id;
}

Physics::VehicleElement* TrickVehicleElement::Properties::CreateElement(Physics::Vehicle* vehicle) {
  TrickVehicleElement* element = MemNew<TrickVehicleElement>();
  if (element != nullptr) element->Attach(vehicle, this);
  return element;
}

Physics::VehicleElement::Properties* TrickVehicleElement::Properties::Clone() const { return MemNew<Properties>(*this); }

TrickVehicleElement::TrickVehicleElement() : m_collisionSubscription(this) {}

TrickVehicleElement::~TrickVehicleElement() { m_collisionSubscription.UnsubscribeAll(); }

void TrickVehicleElement::Attach(Physics::Vehicle* vehicle, Physics::VehicleElement::Properties* properties) {
  Physics::VehicleElement::Attach(vehicle, properties);
  if (auto* own = dynamic_cast<Properties*>(properties)) SetProperties(*own);
  if (m_vehicle != nullptr) m_vehicle->SubscribeCollisionsObserver(m_collisionSubscription);
}

// Copies the pointer to the window, not the window, which must therefore outlive the element. The
// pitch limits are turned into sines here and follow a changed window only after another call,
// while JumpConditionsMet reads the lean limits from the window itself.
void TrickVehicleElement::SetProperties(const Properties& properties) {
  m_properties.enabled = properties.enabled;
  m_properties.id = properties.id;
  m_properties.JumpConditions = properties.JumpConditions;
  const TrickContainer::JumpConditions* window = properties.JumpConditions;
  if (window == nullptr) return;
  // A limit of 30 degrees becomes 0.5, which compares directly with the y of a unit axis. Sine
  // rises throughout -90 to 90 degrees, so limits in that range keep their order.
  m_sinMinPitch = std::sin(window->MinPitchDeg * kRadiansPerDegree);
  m_sinMaxPitch = std::sin(window->MaxPitchDeg * kRadiansPerDegree);
  m_sinMinLean = std::sin(window->MinLeanDeg * kRadiansPerDegree);
  m_sinMaxLean = std::sin(window->MaxLeanDeg * kRadiansPerDegree);
}

// Stores both pointers and neither starts nor ends a session, so handing over the same container
// each frame disturbs nothing.
void TrickVehicleElement::SetContainer(KIV::CInputManager* input, TrickContainer* container) {
  m_pInput = input;
  m_pContainer = container;
}

// With no input handler or no rider the answer is false, so such a vehicle can still open a
// session.
bool TrickVehicleElement::RiderFallen() const {
  const Physics::Rider* rider = m_pInputHandler != nullptr ? m_pInputHandler->GetRider() : nullptr;
  return rider != nullptr && rider->IsFallen();
}

void TrickVehicleElement::MakeRiderFall() {
  Physics::Rider* rider = m_pInputHandler != nullptr ? m_pInputHandler->GetRider() : nullptr;
  if (rider != nullptr) rider->RequestFall();
}

void TrickVehicleElement::Reset() {
  // Until the first Reset there is no handler: the rider counts as not fallen, fall requests do
  // nothing and the lean reads as 0. An element with this id but of another type also gives null.
  m_pInputHandler = m_vehicle != nullptr
                        ? dynamic_cast<Physics::BikeInputHandler*>(m_vehicle->FindElementById(CObjectId("InputHandler")))
                        : nullptr;
  // With the flag cleared, a bike reset in mid-air counts as taking off at the next Update.
  m_bAirborne = false;
  if (m_pContainer != nullptr) {
    m_pContainer->EndSession(false);
    m_pContainer->ClearTrickInProgress();
  }
}

bool TrickVehicleElement::JumpConditionsMet() const {
  if (m_vehicle == nullptr) return false;
  const float pitch = m_vehicle->m_reference.GetAxis(2).y;
  const float up = m_vehicle->m_reference.GetAxis(1).y;
  // Pitches of 30 and 150 degrees have the same sine, 0.5; the up axis tells them apart, as it
  // points down at 150. The test also refuses a bike lying on its side or upside down.
  if (pitch < m_sinMinPitch || pitch > m_sinMaxPitch || up <= 0.0f) return false;
  const float lean = m_pInputHandler != nullptr ? m_pInputHandler->m_currentLean * kDegreesPerRadian : 0.0f;
  const TrickContainer::JumpConditions* window = m_properties.JumpConditions;
  // Without a window the lean must be 35 to 45 degrees: 0.7 rad is about 40.1 and passes, while
  // -0.7, or the 0 of a missing handler, fails.
  const float minLean = window != nullptr ? window->MinLeanDeg : 35.0f;
  const float maxLean = window != nullptr ? window->MaxLeanDeg : 45.0f;
  return lean >= minLean && lean <= maxLean;
}

void TrickVehicleElement::Update() {
  // The container runs before the landing test, so a trick it clears in this step no longer causes
  // a fall below.
  if (m_pContainer != nullptr) {
    Input::InputUpdateParams frame;
    frame.m_pInputManager = m_pInput;
    frame.m_fFrameTime = m_vehicle != nullptr ? m_vehicle->GetStepTime() : Physics::Vehicle::kDefaultStepTime;
    m_pContainer->Update(&frame);
  }
  // One wheel on the ground is enough to count as grounded, so a wheelie opens no session. A
  // vehicle without wheels is never airborne.
  bool airborne = false;
  if (m_vehicle != nullptr && m_vehicle->GetNumWheels() > 0) {
    airborne = true;
    for (KIV::uint32 i = 0; i < m_vehicle->GetNumWheels(); ++i) {
      if (m_vehicle->GetWheel(i)->m_bOnGround) airborne = false;
    }
  }
  // Acts only on the step of take-off. If the rider has fallen by then, the flag is still set
  // below and the whole jump goes without a session.
  if (airborne && !m_bAirborne && !RiderFallen() && m_pContainer != nullptr) {
    m_pContainer->StartSession();
  } else if (!airborne && m_bAirborne) {
    // The trick must be looked at before ClearTrickInProgress, or the fall would never be
    // requested.
    if (m_pContainer != nullptr && m_pContainer->GetTrickInProgress() != nullptr) MakeRiderFall();
    if (m_pContainer != nullptr) {
      m_pContainer->EndSession(false);
      m_pContainer->ClearTrickInProgress();
    }
  }
  m_bAirborne = airborne;
  // Written after the container has run, so its next Update is the first to find this step's
  // attitude.
  if (m_pContainer != nullptr) m_pContainer->SetJumpConditionsMet(JumpConditionsMet());
}

void TrickVehicleElement::OnCollision(const Physics::CollisionInfo&) {
  if (m_pContainer == nullptr || RiderFallen() || m_pContainer->GetTrickInProgress() == nullptr) return;
  // Clearing the trick makes further contacts return at the test above and keeps the landing from
  // requesting a second fall. The airborne flag stays set, so no new session opens before the bike
  // has touched down and taken off again.
  MakeRiderFall();
  m_pContainer->EndSession(false);
  m_pContainer->ClearTrickInProgress();
}

// --- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* TrickVehicleElement::Properties::GetMetadata() {
  using P = Properties;
  // The template number matches the count of properties added in the lambda; a new property needs
  // both changed.
  return DescribeClass<P, 1>(
      {"TrickVehicleElement::Properties", Physics::VehicleElement::Properties::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& p) {
        p.Add<TrickContainer::JumpConditions*>("JumpConditions", offsetof(P, JumpConditions), sizeof(void*));
      });
}

KIV::Metadata::Class* TrickVehicleElement::GetMetadata() {
  using E = TrickVehicleElement;
  return DescribeClass<E, 1, kNotCreatable>(
      {"TrickVehicleElement", Physics::VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& p) { p.Add<Properties>("m_properties", offsetof(E, m_properties), sizeof(Properties)); });
}

#pragma GCC diagnostic pop

KIV::Metadata::Class* g_pTrickVehicleElementPropertiesMetadata = TrickVehicleElement::Properties::GetMetadata();
KIV::Metadata::Class* g_pTrickVehicleElementMetadata = TrickVehicleElement::GetMetadata();
