/*
 * Keeps a first-in, first-out list of fallen riders that all elements of this class share, while
 * the limit applied is the one in the record of the element that is called. Rider::StartFall calls
 * Register, which either lists the rider, replaces the oldest entry or refuses it by setting
 * m_ragdollSuppressed. The list holds plain pointers and owns nothing, so a rider has to leave it
 * before it is destroyed.
 */
#include "physics/pilot/RagdollLimitControl.h"

#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/pilot/Rider.h"
#include "physics/reflection/PhysicsReflection.h"

namespace Physics {

PHYSICS_STATIC_CLASS_ID(RagdollLimitControl, "RagdollLimitControl")
PHYSICS_STATIC_CLASS_ID(RagdollLimitControl::Properties, "RagdollLimitControl::Properties")

KIV::CGrowableArray<Rider*>& RagdollLimitControl::ActiveRagdolls() {
  // Built at the first call, so it is ready whichever element or rider asks first.
  static KIV::CGrowableArray<Rider*> s_activeRagdolls;
  return s_activeRagdolls;
}

RagdollLimitControl::~RagdollLimitControl() { ActiveRagdolls().Clear(); }

void RagdollLimitControl::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  VehicleElement::Attach(vehicle, properties);
  m_limitProperties = dynamic_cast<Properties*>(properties);
  const int limit = m_limitProperties != nullptr ? m_limitProperties->ActiveRagdollCountLimit : 0;
  KIV::CGrowableArray<Rider*>& list = ActiveRagdolls();
  // The capacity grows and never shrinks here, so it follows the largest limit among the attached
  // elements.
  if (list.Capacity() < limit) list.Reserve(limit);
}

void RagdollLimitControl::Register(Rider* rider) {
  if (rider == nullptr) return;
  // No record of the right type counts as a limit of 0, which refuses the rider.
  const int limit = m_limitProperties != nullptr ? m_limitProperties->ActiveRagdollCountLimit : 0;
  if (limit <= 0) {
    rider->m_ragdollSuppressed = true;
    return;
  }
  KIV::CGrowableArray<Rider*>& list = ActiveRagdolls();
  // A rider that is listed already (a repeated fall without reset) is not counted twice.
  if (list.Find(rider) >= 0) return;
  // With a limit of 2 and the list A, B, a fall of C suppresses A and leaves B, C.
  if (list.Count() >= limit) {
    list[0]->m_ragdollSuppressed = true;
    list.EraseAt(0);
  }
  // A rider still marked from an earlier refusal or replacement is not listed again until
  // Rider::Reset clears the mark.
  if (!rider->m_ragdollSuppressed) list.PushBack(rider);
}

void RagdollLimitControl::Unregister(Rider* rider) { ActiveRagdolls().Remove(rider); }

VehicleElement* RagdollLimitControl::Properties::CreateElement(Vehicle* vehicle) {
  // An allocation that fails gives a null element, which is returned unattached.
  RagdollLimitControl* element = MemNew<RagdollLimitControl>();
  if (element != nullptr) element->Attach(vehicle, this);
  return element;
}

VehicleElement::Properties* RagdollLimitControl::Properties::Clone() const { return MemNew<Properties>(*this); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* RagdollLimitControl::Properties::GetMetadata() {
  using P = Properties;
  return DescribeClass<P, 1>({"Physics::RagdollLimitControl::Properties", VehicleElement::Properties::GetMetadata(),
                              GetStaticClassID().ToUInt64()},
                             [](ClassProperties& c) {
                               c.Add<GInt>("ActiveRagdollCountLimit", PHYSICS_MEMBER(P, ActiveRagdollCountLimit));
                             });
}

KIV::Metadata::Class* RagdollLimitControl::GetMetadata() {
  using E = RagdollLimitControl;
  return DescribeClass<E, 1>(
      {"Physics::RagdollLimitControl", VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) { c.Add<Properties*>("Properties1", PHYSICS_MEMBER(E, m_limitProperties)); });
}

#pragma GCC diagnostic pop

}  // namespace Physics
