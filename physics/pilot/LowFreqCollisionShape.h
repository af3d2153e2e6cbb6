#pragma once
// Physics::LowFreqCollisionShape: a second physics object of the vehicle. Without a rider (a car)
// it lives for good in the low-frequency world the simulation makes when the world factory asks
// for one; with a rider it is in the world only while the rider is down.
#include "physics/vehicle/VehicleElement.h"

namespace Physics {

class CollisionShape;
class Object;
class ObjectProperties;
class World;

class LowFreqCollisionShape : public VehicleElement {
 public:
  class Properties;

  LowFreqCollisionShape() = default;
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // Takes the object out of its world, then deletes it and its shape.
  ~LowFreqCollisionShape() override;
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  void PreUpdate() override;
  void Update() override;

  void CreateObject();
  // The low-frequency world when there is one, else the vehicle's world.
  World* TargetWorld() const;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  Properties* m_shapeProperties = nullptr;  // "Properties1"
  Object* m_physicsObject = nullptr;        // owned
  CollisionShape* m_collisionShape = nullptr;  // owned
  KIV::int32 m_collisionGroup = 0;
  KIV::int32 m_collisionMask = 0;
  bool m_inWorld = false;
  VehicleElement* m_rider = nullptr;  // the element with the identifier "Rider", or null
  bool m_buildTried = false;          // the object is built once; a record that cannot give one stays idle
};

class LowFreqCollisionShape::Properties : public VehicleElement::Properties {
 public:
  Properties() = default;
  Properties(const Properties& other);
  Properties& operator=(const Properties&) = delete;
  ~Properties() override;

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  VehicleElement* CreateElement(Vehicle* vehicle) override;
  VehicleElement::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  ObjectProperties* PhysicsProperties = nullptr;  // owned; without it the element stays idle
  KIV::int32 CollideWith = 0;                     // group and mask in the low-frequency world; the object's tag
};

}  // namespace Physics
