#pragma once
// Physics::FallCollisionShape: while the rider is off, the vehicle's own physics object carries
// another collision shape (a bike lying on its side needs another hull than a ridden one); the
// normal shape comes back when the rider is up. The replacement is built lazily from the record's
// own shape description, or else from a graphic mesh of the vehicle; when none can be built the
// element switches itself off.
#include "physics/vehicle/VehicleElement.h"

namespace Physics {

class CollisionShape;
class ObjectProperties;

class FallCollisionShape : public VehicleElement {
 public:
  class Properties;

  FallCollisionShape() = default;
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // Deletes the replacement shape.
  ~FallCollisionShape() override;
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  void Reset() override;
  void PreUpdate() override;
  void Update() override;

  void CreateReplacementShape();

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  Properties* m_shapeProperties = nullptr;       // "Properties1"
  CollisionShape* m_replacementShape = nullptr;  // owned
  CollisionShape* m_normalShape = nullptr;       // the catalog entry's, not owned
  bool m_replacementApplied = false;
  VehicleElement* m_rider = nullptr;  // the element with the identifier "Rider"
  bool m_enable = true;               // "Enable": false after a failed build
};

class FallCollisionShape::Properties : public VehicleElement::Properties {
 public:
  Properties() = default;
  // Copies the values and makes its own copy of the physics description (without a built shape).
  Properties(const Properties& other);
  Properties& operator=(const Properties&) = delete;
  ~Properties() override;

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  VehicleElement* CreateElement(Vehicle* vehicle) override;
  VehicleElement::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  ObjectProperties* PhysicsProperties = nullptr;  // owned; its shape description gives the replacement
  CObjectId CollisionShapeReplacementId;          // else the graphic mesh; the empty id: no replacement
};

// A deep copy of a physics description: its own shape description, no built shape; null when
// source is null or memory runs out.
ObjectProperties* CloneObjectProperties(const ObjectProperties* source);

}  // namespace Physics
