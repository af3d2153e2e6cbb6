#include "physics/wheels/Suspension.h"

#include <algorithm>

#include "genericlib/MemoryHelpers.h"
#include "physics/reflection/PhysicsReflection.h"

namespace Physics {

// ---- Record

Suspension::Properties::Properties(const Properties& other) { *this = other; }

Suspension::Properties& Suspension::Properties::operator=(const Properties& other) {
  if (this == &other) return *this;
  m_springStiffness = other.m_springStiffness;
  m_maxCompression = other.m_maxCompression;
  m_maxSpeed = other.m_maxSpeed;
  m_preloadCompression = other.m_preloadCompression;
  if (other.m_damperProperties == nullptr) {
    MemDeleteTagged(m_damperProperties, 0, "", 0, "");
    m_damperProperties = nullptr;
    return *this;
  }
  Damper::Properties* written = other.m_damperProperties->Clone(m_damperProperties);
  if (written != m_damperProperties) {
    MemDeleteTagged(m_damperProperties, 0, "", 0, "");
    m_damperProperties = written;
  }
  return *this;
}

Suspension::Properties::~Properties() { MemDeleteTagged(m_damperProperties, 0, "", 0, ""); }

// ---- Suspension

Suspension::~Suspension() { DestroyDamper(); }

void Suspension::DestroyDamper() {
  MemDeleteTagged(m_damper, 0, "", 0, "");
  m_damper = nullptr;
}

void Suspension::SetProperties(Properties* properties) {
  m_properties = properties;
  Damper::Properties* record = properties != nullptr ? properties->m_damperProperties : nullptr;
  if (record == nullptr) {
    DestroyDamper();
    return;
  }
  const Damper::Properties* current = m_damper != nullptr ? m_damper->GetProperties() : nullptr;
  if (current == nullptr || current->GetClassID() != record->GetClassID()) {
    DestroyDamper();
    m_damper = record->CreateDamper();
  }
  if (m_damper != nullptr) m_damper->SetProperties(record);
}

void Suspension::SetRestLoad(float load) {
  m_minCompression = 0.0f;
  m_restLoad = load;
  if (m_properties == nullptr) return;
  m_maxCompression = m_properties->m_maxCompression;
  // A spring without stiffness has no rest compression (no division by zero).
  m_restCompression = m_properties->m_springStiffness > 0.0f ? load / m_properties->m_springStiffness : 0.0f;
  m_preloadCompression = std::max(m_properties->m_preloadCompression, 0.0f);
}

void Suspension::SetSpringDamage(float damage) { m_backupable.m_efficiency = std::clamp(1.0f - damage, 0.0f, 1.0f); }

void Suspension::SetDamperDamage(float damage) {
  m_backupable.m_damperEfficiency = std::clamp(1.0f - damage, 0.0f, 1.0f);
}

void Suspension::AddSpringAndDamperLoad() {
  if (m_properties == nullptr) return;
  const float c = m_backupable.m_compression;
  const float k = m_properties->m_springStiffness;
  // Extended beyond zero the spring pulls; compressed it pushes once past the preload.
  const float spring = c > 0.0f ? k * std::max(c - m_preloadCompression, 0.0f) : k * c;
  m_load += spring * m_backupable.m_efficiency;
  m_damperForce = m_damper != nullptr ? m_damper->ComputeForce(m_backupable.m_compressionSpeed) : 0.0f;
  m_load += m_backupable.m_damperEfficiency * m_damperForce;
  m_force = m_worldSpaceDirection * m_load;
}

void Suspension::IntegrateCompression(float dt, float wheelMass) {
  if (m_properties == nullptr) return;
  const float a = wheelMass > 0.0f ? -m_load / wheelMass : 0.0f;
  const float w0 = m_backupable.m_compressionSpeed;
  const float w1 = w0 + a * dt;
  const float vmax = m_properties->m_maxSpeed;
  float& c = m_backupable.m_compression;
  float& speed = m_backupable.m_compressionSpeed;
  if (w0 * w1 < 0.0f) {
    c += 0.5f * dt * w0;
    speed = 0.0f;
  } else if (w1 > vmax) {
    c += (w0 + vmax) * 0.5f * dt;
    speed = vmax;
  } else if (w1 < -vmax) {
    c += (w0 - vmax) * 0.5f * dt;
    speed = -vmax;
  } else {
    c += (0.5f * a * dt + w0) * dt;
    speed = w1;
  }
}

void Suspension::Reset() {
  m_backupable.m_compression = m_restCompression;
  m_backupable.m_compressionSpeed = 0.0f;
  m_toGroundCompression = 0.0f;
  m_load = 0.0f;
  m_damperForce = 0.0f;
  m_force = KIV::GVector3{};
}

// ---- Metadata

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* Suspension::Properties::GetMetadata() {
  static KIV::Metadata::InstancerImpl<Properties> s_instancer;
  static KIV::Metadata::ActionContainer<Properties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Properties), nullptr, 0, "Physics::Suspension::Properties", nullptr, 0,
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[5];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    using P = Properties;
    MakeProperty<GReal>(s_properties[0], "m_springStiffness", PHYSICS_MEMBER(P, m_springStiffness), false);
    MakeProperty<GReal>(s_properties[1], "m_maxCompression", PHYSICS_MEMBER(P, m_maxCompression), false);
    MakeProperty<GReal>(s_properties[2], "m_maxSpeed", PHYSICS_MEMBER(P, m_maxSpeed), false);
    MakeProperty<GReal>(s_properties[3], "m_preloadCompression", PHYSICS_MEMBER(P, m_preloadCompression), false);
    MakeOwnedProperty<Damper::Properties*>(s_properties[4], "m_damperProperties",
                                           PHYSICS_MEMBER(P, m_damperProperties));
    s_class.SetProperties(s_properties, 5);
  }
  return &s_class;
}

KIV::Metadata::Class* Suspension::Backupable::GetMetadata() {
  static KIV::Metadata::InstancerImpl<Backupable> s_instancer;
  static KIV::Metadata::ActionContainer<Backupable> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Backupable), nullptr, 0, "Physics::Suspension::Backupable", nullptr, 0,
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[4];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    using B = Backupable;
    MakeProperty<GReal>(s_properties[0], "m_compression", PHYSICS_MEMBER(B, m_compression), false);
    MakeProperty<GReal>(s_properties[1], "m_compressionSpeed", PHYSICS_MEMBER(B, m_compressionSpeed), false);
    MakeProperty<GReal>(s_properties[2], "m_efficiency", PHYSICS_MEMBER(B, m_efficiency), false);
    MakeProperty<GReal>(s_properties[3], "m_damperEfficiency", PHYSICS_MEMBER(B, m_damperEfficiency), false);
    s_class.SetProperties(s_properties, 4);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

}  // namespace Physics
