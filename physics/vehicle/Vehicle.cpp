#include "physics/vehicle/Vehicle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/Ran0Random.h"
#include "physics/vehicle/VectorMath.h"

using namespace physics_math;

namespace Physics {

// ---- Input

void Vehicle::Input::Clear() { std::memset(this, 0, sizeof *this); }

void Vehicle::Input::ApplyRearBrakeAndClutch() {
  bShiftUp = 0;
  bShiftDown = 0;
  bReverse = 0;
  cRearBrake = 127;
  cSteer = 0;
  cClutch = 127;
}

// ---- Records

Vehicle::Properties::~Properties() {
  TransmissionPart::Properties* const roots[] = {
      Transmission,           CentralDifferential.FirstPart, CentralDifferential.SecondPart,
      FrontDifferential.FirstPart, FrontDifferential.SecondPart, RearDifferential.FirstPart,
      RearDifferential.SecondPart};
  // The embedded records are not the tree's to delete, even where the data made a pointer refer to
  // one of them.
  const void* const keep[] = {&CentralDifferential, &FrontDifferential, &RearDifferential};
  Transmission = nullptr;
  for (Differential::Properties* embedded : {&CentralDifferential, &FrontDifferential, &RearDifferential}) {
    embedded->FirstPart = nullptr;
    embedded->SecondPart = nullptr;
  }
  TransmissionPart::Properties::DestroyTrees(roots, 7, keep, 3);
}

Vehicle::DataProperties::~DataProperties() {
  // A list entry the data made refer to another entry is deleted once.
  for (int i = 0; i < m_elements.Count(); ++i) {
    VehicleElement::Properties* record = m_elements[i];
    if (record == nullptr) continue;
    for (int j = i + 1; j < m_elements.Count(); ++j) {
      if (m_elements[j] == record) m_elements[j] = nullptr;
    }
    MemDeleteTagged(record, 0, "", 0, "");
  }
  m_elements.Free();
}

// ---- Construction

Vehicle::Vehicle(const CObjectId& catalogId) : m_catalogId(catalogId) {
  m_reference.ResetToIdentity();
  m_reference.m_mass = 10.0f;
  m_reference.m_inverseMass = 0.1f;
  m_reference.m_inverseInertia = {1.0f, 1.0f, 1.0f};
  m_reference.UpdateInertiaTensor();
  m_sInput.Clear();
  m_sData.fBrakeEfficiency = 1.0f;
  m_sData.fDistance = 0.0f;
  // The input handler reads the steering damage every step: no damage until the first repair.
  m_sData.steerDamage = 0.0f;
  m_sData.iRespawnTimer = 0;
  m_sData.iRandSeed = 0;
}

Vehicle::~Vehicle() { DestroyElements(); }

void Vehicle::DestroyElements() {
  for (VehicleElement* element : m_elements) MemDeleteTagged(element, 0, "", 0, "");
  m_elements.Clear();
}

void Vehicle::MoveBy(const KIV::GVector3& offset) {
  m_reference.m_position = m_reference.m_position + offset;
  Row(m_reference.m_pose, 3) = Row(m_reference.m_pose, 3) + offset;
}

// ---- Elements

void Vehicle::ApplyProperties(DataProperties& data) {
  m_poProperties = &data.m_vehicle;
  // Slots the reader could not fill are left out, on both paths.
  int records = 0;
  bool rebind = true;
  for (VehicleElement::Properties* record : data.m_elements) {
    if (record == nullptr) continue;
    if (records >= m_elements.Count() || m_elements[records]->GetBoundClassId() != record->GetClassID()) {
      rebind = false;
    }
    ++records;
  }
  if (rebind && records == m_elements.Count()) {
    int index = 0;
    for (VehicleElement::Properties* record : data.m_elements) {
      if (record != nullptr) m_elements[index++]->Attach(this, record);
    }
  } else {
    DestroyElements();
    for (VehicleElement::Properties* record : data.m_elements) {
      if (record == nullptr) continue;
      if (VehicleElement* element = record->CreateElement(this)) {
        if (!m_elements.PushBack(element)) MemDeleteTagged(element, 0, "", 0, "");
      }
    }
  }
  for (VehicleElement* element : m_elements) element->Reset();
  m_lifecyclePublisher.Notify([](VehicleLifecycleObserver& observer) { observer.OnPropertiesApplied(); });
}

VehicleElement* Vehicle::FindElementById(const CObjectId& id) const {
  for (VehicleElement* element : m_elements) {
    if (element->GetProperties() != nullptr && element->GetProperties()->id == id) return element;
  }
  return nullptr;
}

// ---- Step

void Vehicle::PreStep() {
  for (VehicleElement* element : m_elements) {
    if (element->IsStepping()) element->PreUpdate();
  }
}

void Vehicle::ApplyForces() {
  CIReference& body = m_reference;
  body.m_force.y -= GetGravity() * body.m_mass;
  for (VehicleElement* element : m_elements) {
    if (element->IsStepping()) element->Update();
  }
  if (m_poProperties != nullptr) {
    const KIV::GVector3& v = body.m_linearVelocity;
    const float speed = std::sqrt(LengthSquared(v));
    body.m_force = body.m_force + v * (-m_poProperties->fAirDrag * m_fSlipstream * speed);
  }
}

void Vehicle::IntegrateStep(float dt, bool always) {
  if (!WorldSimulatesRigidBodies() || always) m_reference.Integrate(dt);
  UpdateDrivetrain(dt);
}

void Vehicle::UpdateDrivetrain(float dt) {
  (void)dt;
  for (VehicleElement* element : m_elements) {
    if (element->IsStepping()) element->PostUpdate();
  }
}

void Vehicle::PostStep() {
  UpdateMotionFrame();
  m_collisions.Flush();
  m_lifecyclePublisher.Notify([](VehicleLifecycleObserver& observer) { observer.OnStepped(); });
}

void Vehicle::UpdateMotionFrame() {
  const KIV::GVector3& v = m_reference.m_linearVelocity;
  const KIV::GVector3& forward = m_reference.GetAxis(2);
  m_fSpeed = std::sqrt(LengthSquared(v));
  m_velocityDirection = m_fSpeed > 0.1f ? v * (1.0f / m_fSpeed) : forward;
  const float f = Dot(forward, v);
  if (f > 10.0f) {
    m_travelDirection = m_velocityDirection;
  } else if (f < 1.0f) {
    m_travelDirection = forward;
  } else {
    m_travelDirection = forward + (m_velocityDirection - forward) * ((f - 1.0f) / 9.0f);
    m_travelDirection.Normalize();
  }
}

void Vehicle::ApplySlipstream(const Vehicle& leader) {
  if ((m_uiFlags & (kFlagNoSlipstream | kFlagNoSlipstreamToo)) != 0 || m_poProperties == nullptr) return;
  const Properties& tuning = *m_poProperties;
  const KIV::GVector3 d = m_reference.m_position - leader.m_reference.m_position;
  const KIV::GVector3& u = leader.m_travelDirection;
  const float a = Dot(d, u);
  if (!(a < 0.0f && a > -tuning.fSlipstreamRange)) return;
  const float l = Dot(d, KIV::GVector3{u.z, u.y, -u.x});
  const float s = 1.0f - tuning.fSlipstreamStrength * std::exp(a * tuning.fSlipstreamDistanceFactor -
                                                               l * l * tuning.fSlipstreamSideDistanceFactor);
  m_fSlipstream = std::min(m_fSlipstream, s);
}

void Vehicle::RollBackfire(float chance, float effectChance) {
  const float u = Ran0Random::NextFloatBelowOne(m_sData.iRandSeed);
  if (!(u < chance)) return;
  m_exhaustPublisher.Notify([](ExhaustEventObserver& observer) { observer.OnBackfire(); });
  if (u < effectChance) m_exhaustPublisher.Notify([](ExhaustEventObserver& observer) { observer.OnBackfireEffect(); });
}

void Vehicle::NotifyExhaustActive() {
  m_exhaustPublisher.Notify([](ExhaustEventObserver& observer) { observer.OnExhaustActive(); });
}

}  // namespace Physics
