#pragma once
// Physics::TyreDecay: the tyres' temperature and tread. Every step each tyre on the ground heats or
// cools from its slip, its rolling and its contact with air and ground, and wears by its slip work;
// before the next force pass the temperature and the remaining tread set the grip factor the
// wheel's traction is scaled by. The tyre's material numbers are the wheel's blended terrain record
// ("m_decay"). Statuses are made when the element is attached and survive vehicle resets.
#include "kiv/core/GrowableArray.h"
#include "physics/vehicle/VehicleElement.h"

namespace Physics {

class Wheel;
class World;

class TyreDecay : public VehicleElement {
 public:
  class Properties;

  struct TyreStatus {
    float Temperature = 60.0f;
    float Wear = 2.0f;  // remaining tread, in the unit of "fSpess"
    float GripFactor = 1.0f;
    float WearPercentage = 1.0f;
    float TemperatureDecayFactor = 1.0f;
    float WearDecayFactor = 1.0f;

    static KIV::Metadata::Class* GetMetadata();
  };

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // One status per wheel, filled from the wheel's tyre record and the tuning's decay factors.
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  // The grip factor of every tyre, written into the wheel for the force pass.
  void PreUpdate() override;
  // Heating and wear of the tyres on the ground.
  void PostUpdate() override;

  // The grip factor of a tyre at temperature with this much tread left.
  static float ComputeGripFactor(float temperature, float wear, float referenceTemperature, float tempFactor,
                          float spessLimit, float spessFactor);
  // One step of heating and wear of a tyre on the ground; a tyre record that would divide by zero
  // (fK, fSpess, fKcons or the radius 0) leaves the status as it is.
  void UpdateTyre(TyreStatus& status, const Wheel& wheel, float dt, float airTemperature, float groundTemperature) const;

  const TyreStatus* GetStatus(int wheel) const {
    return wheel >= 0 && wheel < m_tyreStatus.Count() ? &m_tyreStatus[wheel] : nullptr;
  }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<TyreStatus> m_tyreStatus;  // "TyreStatus", one per wheel

 private:
  const Properties& DecayProperties() const;
};

class TyreDecay::Properties : public VehicleElement::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  VehicleElement* CreateElement(Vehicle* vehicle) override;
  VehicleElement::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float DistanceFactor = 1.0f;  // time scale of heating and wear
  float TempDecayFactor = 1.0f;
  float WearDecayFactor = 1.0f;
  float TractiveTempDecayFactor = 1.0f;
  float TractiveWearDecayFactor = 1.0f;
};

}  // namespace Physics
