#pragma once
// Physics::AntiRollBar: couples the suspensions of an axle. In the force pass the difference of the
// two compressions times the bar's stiffness is added to the first suspension's load and taken from
// the second's, so the compression integration that follows pushes the more compressed side out
// and pulls the other in. A bar without two valid suspension indices does nothing.
#include "kiv/core/GrowableArray.h"
#include "physics/vehicle/VehicleElement.h"

namespace Physics {

class AntiRollBar : public VehicleElement {
 public:
  class Properties : public VehicleElement::Properties {
   public:
    const CObjectId& GetClassID() const override { return GetStaticClassID(); }
    VehicleElement* CreateElement(Vehicle* vehicle) override;
    VehicleElement::Properties* Clone() const override;

    static const CObjectId& GetStaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float Stiffness = 0.0f;               // N/m; 0 couples nothing
    KIV::CGrowableArray<KIV::int32> Wheels;  // suspension indices; the first two are coupled
  };

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // Takes its own copy of the record.
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  void Update() override;

  const Properties& GetOwnProperties() const { return m_ownProperties; }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  Properties m_ownProperties;  // "Properties1"
};

}  // namespace Physics
