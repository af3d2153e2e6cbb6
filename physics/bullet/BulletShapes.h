#pragma once
// Collision shapes on the rigid-body library: each wrapper owns its library shape and whatever the
// library needs to outlive it (mesh copies, compound children). Built by the world from the shape
// descriptions of the physics data.
#include <cstdint>

#include "kiv/core/GrowableArray.h"
#include "physics/data/CollisionShapeProperties.h"

class btCollisionShape;
class btTriangleIndexVertexArray;

namespace Physics {

class BulletCollisionShape : public CollisionShape {
 public:
  BulletCollisionShape() = default;
  BulletCollisionShape(const BulletCollisionShape&) = delete;
  BulletCollisionShape& operator=(const BulletCollisionShape&) = delete;
  // Deletes nothing: each kind deletes its library shape first.
  ~BulletCollisionShape() override = default;

  btCollisionShape* GetShape() const { return m_shape; }
  // Replaces the library shape in place (the scaled instances of objects); the old one is deleted.
  void ReplaceShape(btCollisionShape* shape);

 protected:
  void DeleteShape();
  btCollisionShape* m_shape = nullptr;
};

#define PHYSICS_BULLET_SHAPE(Name)          \
  class Name : public BulletCollisionShape { \
   public:                                   \
    explicit Name(btCollisionShape* shape) { m_shape = shape; } \
    ~Name() override { DeleteShape(); }      \
  };
PHYSICS_BULLET_SHAPE(BulletCollidableBox)
PHYSICS_BULLET_SHAPE(BulletCollidableSphere)
PHYSICS_BULLET_SHAPE(BulletCollidableCapsule)
PHYSICS_BULLET_SHAPE(BulletCollidableCylinder)
PHYSICS_BULLET_SHAPE(BulletCollidableCone)
PHYSICS_BULLET_SHAPE(BulletCollidableConvexHull)
PHYSICS_BULLET_SHAPE(BulletScaledCollidableMesh)
#undef PHYSICS_BULLET_SHAPE

// A triangle mesh over its own copies of the vertices and indices (the library refers to them).
class BulletCollidableMesh : public BulletCollisionShape {
 public:
  BulletCollidableMesh() = default;
  ~BulletCollidableMesh() override;
  // False when the indices reach past the vertices or memory is short.
  bool Build(const MeshCollisionShapeProperties& properties);
  int GetTriangleCount() const { return m_triangleCount; }

 private:
  btTriangleIndexVertexArray* m_mesh = nullptr;
  float* m_vertices = nullptr;
  uint32_t* m_indices = nullptr;
  int m_triangleCount = 0;
};

class BulletCollidableCompound : public BulletCollisionShape {
 public:
  BulletCollidableCompound();
  ~BulletCollidableCompound() override;
  void AddChild(BulletCollisionShape* child);
  int GetChildCount() const { return m_children.Count(); }

 private:
  KIV::CGrowableArray<BulletCollisionShape*> m_children;  // owned
};

// False for no shape and for a scaled mesh that has no mesh yet (the library cannot bound it).
bool IsUsableShape(const btCollisionShape* shape);

// The wrapper for a description (kinds tried as Box, Sphere, ConvexHull, Mesh, ScaledMesh, Capsule,
// Cylinder, Cone, Compound); null for an unknown kind, a mesh whose indices reach past its vertices,
// or short memory. Hull points are raised to at least minHullHeight. Free with MemDeleteTagged.
BulletCollisionShape* CreateBulletCollisionShape(const CollisionShapeProperties& properties, float minHullHeight);

}  // namespace Physics
