#pragma once
// Physics::RagdollLimitControl: caps how many fallen riders of the whole race have their ragdoll at
// the same time. Every vehicle's element acts on one program-wide list of riders, oldest fall
// first; a new fall beyond the limit takes the ragdoll from the rider that fell first. Riders that
// lose their ragdoll or are refused one are marked ragdoll-suppressed until their next reset.
#include "kiv/core/GrowableArray.h"
#include "physics/vehicle/VehicleElement.h"

namespace Physics {

class Rider;

class RagdollLimitControl : public VehicleElement {
 public:
  class Properties;

  RagdollLimitControl() = default;
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // Every rider leaves the shared list.
  ~RagdollLimitControl() override;
  // Grows the shared list to hold this element's limit.
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;

  // A rider fell: it joins the list unless the limit refuses it; the oldest one leaves a full list
  // suppressed.
  void Register(Rider* rider);
  // A rider got up: it leaves the list when it is in it; its mark is the rider's own to clear.
  void Unregister(Rider* rider);

  // The riders with a running ragdoll, oldest fall first (shared by every vehicle).
  static KIV::CGrowableArray<Rider*>& ActiveRagdolls();

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  Properties* m_limitProperties = nullptr;  // "Properties1", the element's record
};

class RagdollLimitControl::Properties : public VehicleElement::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  VehicleElement* CreateElement(Vehicle* vehicle) override;
  VehicleElement::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  // A record that does not give the limit refuses every ragdoll.
  KIV::int32 ActiveRagdollCountLimit = 0;
};

}  // namespace Physics
