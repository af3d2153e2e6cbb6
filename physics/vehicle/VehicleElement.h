#pragma once
// Physics::VehicleElement: a pluggable component of a vehicle (input handler, rider, driver aid,
// aerodynamics, collision shapes, ...), configured by a tuning record derived from
// Physics::VehicleElement::Properties whose class decides the element's class. The vehicle owns its
// elements in the order of the records and drives them through the hooks below; a disabled record
// (or an inactive element) skips the per-step hooks only.
//
// The base classes do nothing: a record class the data names but nobody registered yields an inert
// base element.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace NET {
class BitStream;
}

namespace Physics {

class Vehicle;

class VehicleElement {
 public:
  class Properties;

  VehicleElement() = default;
  VehicleElement(const VehicleElement&) = delete;
  VehicleElement& operator=(const VehicleElement&) = delete;

  virtual const CObjectId& GetClassID() const { return GetStaticClassID(); }
  virtual ~VehicleElement() = default;
  // Binds the element to its vehicle and record; remembers the record's class.
  virtual void Attach(Vehicle* vehicle, Properties* properties);
  virtual void Reset() {}
  virtual void PreUpdate() {}
  virtual void Update() {}
  virtual void PostUpdate() {}
  virtual void WriteNetState(NET::BitStream&) {}
  virtual void ReadNetState(NET::BitStream&) {}
  virtual void WriteCompactNetState(NET::BitStream&) {}
  virtual void ReadCompactNetState(NET::BitStream&) {}
  // The vehicle was moved rigidly: delta takes the old body pose to the new one.
  virtual void OnVehicleMoved(const KIV::GMatrix& delta, const KIV::GVector3& oldPosition) {
    (void)delta;
    (void)oldPosition;
  }

  // Whether the per-step hooks run: the element is active and its record enabled.
  bool IsStepping() const;
  // The identifier in the bound record (the empty name without one).
  const CObjectId* GetIdAddress() const;

  Vehicle* GetVehicle() const { return m_vehicle; }
  Properties* GetProperties() const { return m_properties; }
  const CObjectId& GetBoundClassId() const { return m_boundClassId; }
  bool IsActive() const { return m_active; }
  void SetActive(bool active) { m_active = active; }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 protected:
  Vehicle* m_vehicle = nullptr;  // not owned
  CObjectId m_boundClassId;
  Properties* m_properties = nullptr;  // not owned: the vehicle's tuning data owns it
  bool m_active = true;
};

class VehicleElement::Properties {
 public:
  Properties() = default;
  Properties(const Properties&) = default;
  Properties& operator=(const Properties&) = default;

  virtual const CObjectId& GetClassID() const { return GetStaticClassID(); }
  virtual ~Properties() = default;
  // A new element of the class that belongs to this record, attached to the vehicle; null when
  // there is none (the vehicle then has no element for the record).
  virtual VehicleElement* CreateElement(Vehicle* vehicle);
  // A new record of the same class with the same values.
  virtual Properties* Clone() const;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool enabled = true;
  CObjectId id;
};

}  // namespace Physics
