/*
 * Binds an element to a vehicle and a tuning record, and describes both classes to the reflection
 * system. A record makes its own element through CreateElement, which attaches it at once. After
 * that the element reads its enabled state and identifier through the record pointer, so the
 * record must outlive it.
 */
#include "physics/vehicle/VehicleElement.h"

#include "genericlib/MemoryHelpers.h"
#include "physics/reflection/PhysicsReflection.h"

namespace Physics {

PHYSICS_STATIC_CLASS_ID(VehicleElement, "VehicleElement")

PHYSICS_STATIC_CLASS_ID(VehicleElement::Properties, "VehicleElement::Properties")

void VehicleElement::Attach(Vehicle* vehicle, Properties* properties) {
  m_vehicle = vehicle;
  m_properties = properties;
  // A copy of the class identifier, readable without going through the record; unbinding with null
  // resets it to the default.
  m_boundClassId = properties != nullptr ? properties->GetClassID() : CObjectId();
}

bool VehicleElement::IsStepping() const { return m_active && m_properties != nullptr && m_properties->enabled; }

const CObjectId* VehicleElement::GetIdAddress() const {
  // Static, so the returned address stays valid and callers get a pointer even when no record is
  // bound.
  static const CObjectId s_none;
  return m_properties != nullptr ? &m_properties->id : &s_none;
}

VehicleElement* VehicleElement::Properties::CreateElement(Vehicle* vehicle) {
  VehicleElement* element = MemNew<VehicleElement>();
  // Returns null, with nothing attached, if the allocation fails.
  if (element != nullptr) element->Attach(vehicle, this);
  return element;
}

// This copies the base part only. A derived record has to override Clone, or its copy would lose
// its class and added fields.
VehicleElement::Properties* VehicleElement::Properties::Clone() const { return MemNew<Properties>(*this); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* VehicleElement::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<VehicleElement> s_instancer;
  static KIV::Metadata::ActionContainer<VehicleElement> s_actions;
  static KIV::Metadata::Class s_class(sizeof(VehicleElement), nullptr, 0, "Physics::VehicleElement", nullptr, 0,
                                      "ClassID", &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[3];
  // The property table is filled on the first build only; other calls just return the finished
  // static class.
  if (build.First()) {
    MakeClassIdProperty<VehicleElement>(s_properties[0], "ClassID");
    // The identifier lives in the record, not in the element, so it is reached through a getter
    // instead of a member offset.
    MakeGetterProperty<CObjectId, VehicleElement>(s_properties[1], "ID", &VehicleElement::GetIdAddress, true);
    MakeProperty<VehicleElement::Properties*>(s_properties[2], "Properties",
                                              PHYSICS_MEMBER(VehicleElement, m_properties), false);
    s_class.SetProperties(s_properties, 3);
  }
  return &s_class;
}

KIV::Metadata::Class* VehicleElement::Properties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Properties> s_instancer;
  static KIV::Metadata::ActionContainer<Properties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Properties), nullptr, 0, "Physics::VehicleElement::Properties", nullptr, 0,
                                      "ClassID", &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[3];
  if (build.First()) {
    MakeClassIdProperty<Properties>(s_properties[0], "ClassID");
    MakeProperty<CObjectId>(s_properties[1], "ID", PHYSICS_MEMBER(Properties, id), true);
    MakeProperty<GBool>(s_properties[2], "Enabled", PHYSICS_MEMBER(Properties, enabled), false);
    s_class.SetProperties(s_properties, 3);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

}  // namespace Physics
