#pragma once
// Collision-shape descriptions: plain reflected records that the physics world turns into shapes.
// A data element picks its class by its "type" attribute ("Box", "Sphere", "ConvexHull", "Mesh",
// "ScaledMesh", "Capsule", "Cylinder", "Cone", "Compound").
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Physics {

// A shape built by the physics world from a description.
class CollisionShape {
 public:
  virtual ~CollisionShape() = default;
};

class CollisionShapeProperties {
 public:
  virtual const CObjectId& GetClassID() const { return GetStaticClassID(); }
  virtual ~CollisionShapeProperties() = default;
  // A new record of the same class with the same values (a compound's children cloned too); null
  // when memory runs out.
  virtual CollisionShapeProperties* Clone() const;
  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  // Make the shape from the object's graphics data when it has any.
  bool preferGfxDataIfAvailable = false;
};

// One shape class: its identifier string and its metadata.
#define PHYSICS_SHAPE_CLASS(Name)                                                     \
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }         \
  CollisionShapeProperties* Clone() const override;                                   \
  static const CObjectId& GetStaticClassID();                                         \
  static KIV::Metadata::Class* GetMetadata();                                         \
  Name() = default;                                                                   \
  Name(const Name&) = default;                                                        \
  Name& operator=(const Name&) = default

class BoxCollisionShapeProperties : public CollisionShapeProperties {
 public:
  PHYSICS_SHAPE_CLASS(BoxCollisionShapeProperties);
  KIV::GVector3 size{0.1f, 0.1f, 0.1f};
};

class SphereCollisionShapeProperties : public CollisionShapeProperties {
 public:
  PHYSICS_SHAPE_CLASS(SphereCollisionShapeProperties);
  float radius = 0.1f;
};

class ConvexHullCollisionShapeProperties : public CollisionShapeProperties {
 public:
  PHYSICS_SHAPE_CLASS(ConvexHullCollisionShapeProperties);
  ~ConvexHullCollisionShapeProperties() override { vertices.Free(); }
  KIV::CGrowableArray<KIV::GVector3> vertices;
};

class MeshCollisionShapeProperties : public CollisionShapeProperties {
 public:
  PHYSICS_SHAPE_CLASS(MeshCollisionShapeProperties);
  ~MeshCollisionShapeProperties() override {
    vertices.Free();
    indices.Free();
  }
  KIV::CGrowableArray<KIV::GVector3> vertices;
  KIV::CGrowableArray<KIV::uint32> indices;
};

class ScaledMeshCollisionShapeProperties : public CollisionShapeProperties {
 public:
  PHYSICS_SHAPE_CLASS(ScaledMeshCollisionShapeProperties);
  KIV::GVector3 m_scaling{1.0f, 1.0f, 1.0f};
};

class CapsuleCollisionShapeProperties : public CollisionShapeProperties {
 public:
  PHYSICS_SHAPE_CLASS(CapsuleCollisionShapeProperties);
  float radius = 0.1f;
  float height = 0.1f;
};

class CylinderCollisionShapeProperties : public CollisionShapeProperties {
 public:
  PHYSICS_SHAPE_CLASS(CylinderCollisionShapeProperties);
  float radius = 0.1f;
  float height = 0.1f;
};

class ConeCollisionShapeProperties : public CollisionShapeProperties {
 public:
  PHYSICS_SHAPE_CLASS(ConeCollisionShapeProperties);
  float radius = 0.1f;
  float height = 0.1f;
};

// Owns its children: each is deleted once, also where the data made two entries refer to one.
class CompoundCollisionShapeProperties : public CollisionShapeProperties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  CollisionShapeProperties* Clone() const override;
  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();
  CompoundCollisionShapeProperties() = default;
  CompoundCollisionShapeProperties(const CompoundCollisionShapeProperties&) = delete;
  CompoundCollisionShapeProperties& operator=(const CompoundCollisionShapeProperties&) = delete;
  ~CompoundCollisionShapeProperties() override;

  KIV::CGrowableArray<CollisionShapeProperties*> childCollisionShapeProperties;
};

#undef PHYSICS_SHAPE_CLASS

}  // namespace Physics
