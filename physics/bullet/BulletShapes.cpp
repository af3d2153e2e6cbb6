/*
 * Turns shape descriptions into wrappers that own library shapes. The class ID of a description
 * picks the branch, and compounds recurse through the same function for their children. The
 * library shapes keep plain pointers to mesh copies and child shapes, so destructors delete the
 * outer shape before what it refers to. A wrapper can exist without a usable shape, which is why
 * IsUsableShape is asked before a child joins a compound.
 */
#include "physics/bullet/BulletShapes.h"

#include <btBulletCollisionCommon.h>

#include <cstring>

#include "genericlib/MemoryHelpers.h"

namespace Physics {

// Called from the destructors of the derived kinds, since the base destructor deletes nothing.
// Clearing the pointer makes a repeated call harmless.
void BulletCollisionShape::DeleteShape() {
  delete m_shape;
  m_shape = nullptr;
}

// Takes ownership of the new shape. Passing the current shape must change nothing, or the stored
// pointer would refer to a deleted object. Whatever still points to the old shape has to be moved
// off it beforehand.
void BulletCollisionShape::ReplaceShape(btCollisionShape* shape) {
  if (shape == m_shape) return;
  delete m_shape;
  m_shape = shape;
}

// The order follows the references: the shape uses the index-vertex array, which uses the two
// copies.
BulletCollidableMesh::~BulletCollidableMesh() {
  DeleteShape();
  delete m_mesh;
  MemFree(m_vertices);
  MemFree(m_indices);
}

// Meant for one call per object, as the members are assigned without releasing earlier ones. After
// a false return, copies already made stay in the members for the destructor to free.
bool BulletCollidableMesh::Build(const MeshCollisionShapeProperties& properties) {
  const int vertexCount = properties.vertices.Count();
  // Leftover indices are dropped: 8 indices give 2 triangles, so 6 are checked and copied.
  const int triangles = properties.indices.Count() / 3;
  // Indices past the vertices would make the library read outside the copies.
  for (int i = 0; i < triangles * 3; ++i) {
    // With 4 vertices, index 3 passes and index 4 refuses the whole mesh.
    if (properties.indices[i] >= uint32_t(vertexCount)) return false;
  }
  if (vertexCount > 0) {
    m_vertices = static_cast<float*>(MemAllocAligned(sizeof(float) * 3 * size_t(vertexCount), 16));
    if (m_vertices == nullptr) return false;
    for (int i = 0; i < vertexCount; ++i) {
      m_vertices[3 * i] = properties.vertices[i].x;
      m_vertices[3 * i + 1] = properties.vertices[i].y;
      m_vertices[3 * i + 2] = properties.vertices[i].z;
    }
  }
  if (triangles > 0) {
    m_indices = static_cast<uint32_t*>(MemAllocAligned(sizeof(uint32_t) * 3 * size_t(triangles), 16));
    if (m_indices == nullptr) return false;
    std::memcpy(m_indices, &properties.indices[0], sizeof(uint32_t) * 3 * size_t(triangles));
  }
  m_triangleCount = triangles;
  // This record holds only pointers, counts and strides. The strides must match the tightly packed
  // copies above: 12 bytes for a vertex and 12 for a triangle.
  btIndexedMesh mesh;
  mesh.m_numTriangles = triangles;
  mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m_indices);
  mesh.m_triangleIndexStride = 3 * sizeof(uint32_t);
  mesh.m_numVertices = vertexCount;
  mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(m_vertices);
  mesh.m_vertexStride = 3 * sizeof(float);
  mesh.m_indexType = PHY_INTEGER;
  mesh.m_vertexType = PHY_FLOAT;
  m_mesh = new btTriangleIndexVertexArray();
  m_mesh->addIndexedMesh(mesh, PHY_INTEGER);
  m_mesh->setScaling(btVector3(1, 1, 1));
  // The library cannot build a hierarchy over no triangles: an empty mesh keeps no shape.
  if (triangles > 0) m_shape = new btBvhTriangleMeshShape(m_mesh, true, true);
  // An empty mesh also counts as success, so callers can meet a wrapper whose GetShape is null.
  return true;
}

BulletCollidableCompound::BulletCollidableCompound() { m_shape = new btCompoundShape(true); }

BulletCollidableCompound::~BulletCollidableCompound() {
  // The library compound doesn't own its child shapes, so it goes first and the child wrappers
  // then delete theirs.
  DeleteShape();
  for (BulletCollisionShape* child : m_children) MemDelete(child);
  m_children.Free();
}

bool IsUsableShape(const btCollisionShape* shape) {
  if (shape == nullptr) return false;
  if (shape->getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE) {
    return static_cast<const btScaledBvhTriangleMeshShape*>(shape)->getChildShape() != nullptr;
  }
  return true;
}

// Takes ownership in both outcomes: a refused child is deleted at once, so the caller must not
// touch it afterwards.
void BulletCollidableCompound::AddChild(BulletCollisionShape* child) {
  if (child == nullptr || !IsUsableShape(child->GetShape())) {
    MemDelete(child);
    return;
  }
  // Children get no offset of their own; they all share the compound's origin.
  btTransform identity;
  identity.setIdentity();
  static_cast<btCompoundShape*>(m_shape)->addChildShape(identity, child->GetShape());
  m_children.PushBack(child);
}

namespace {

btVector3 ShapeVector(const KIV::GVector3& v) { return btVector3(v.x, v.y, v.z); }

BulletCollisionShape* MakeHull(const ConvexHullCollisionShapeProperties& hull, float minHullHeight) {
  auto* shape = new btConvexHullShape();
  const int count = hull.vertices.Count();
  for (int i = 0; i < count; ++i) {
    const btVector3 v = ShapeVector(hull.vertices[i]);
    bool near = false;
    // Compares with every earlier input point, even dropped ones, and before heights are raised.
    // Points at x = 0, 0.0006 and 0.0012 therefore leave only the first.
    for (int j = 0; j < i && !near; ++j) near = v.distance(ShapeVector(hull.vertices[j])) < 0.001f;
    if (near) continue;
    // With a minimum of 0.1, a y of -0.5 becomes 0.1 and a y of 2 stays. False postpones the
    // bounds update, so the recalculation after the loop is required.
    shape->addPoint(btVector3(v.x(), btMax(v.y(), btScalar(minHullHeight)), v.z()), false);
  }
  shape->recalcLocalAabb();
  return MemNew<BulletCollidableConvexHull>(shape);
}

}  // namespace

namespace {
// Compounds nested deeper than this are refused: data that made a compound its own descendant
// would otherwise recurse without end.
constexpr int kMaxCompoundDepth = 16;
BulletCollisionShape* CreateShape(const CollisionShapeProperties& properties, float minHullHeight, int depth);
}  // namespace

BulletCollisionShape* CreateBulletCollisionShape(const CollisionShapeProperties& properties, float minHullHeight) {
  return CreateShape(properties, minHullHeight, 0);
}

namespace {
// The casts below rest entirely on the ID comparison. The caller owns the result.
BulletCollisionShape* CreateShape(const CollisionShapeProperties& properties, float minHullHeight, int depth) {
  const CObjectId& kind = properties.GetClassID();
  if (kind == BoxCollisionShapeProperties::GetStaticClassID()) {
    const auto& box = static_cast<const BoxCollisionShapeProperties&>(properties);
    // The library wants half extents: a size of (2, 4, 6) becomes (1, 2, 3).
    return MemNew<BulletCollidableBox>(new btBoxShape(ShapeVector(box.size) * 0.5f));
  }
  if (kind == SphereCollisionShapeProperties::GetStaticClassID()) {
    return MemNew<BulletCollidableSphere>(
        new btSphereShape(static_cast<const SphereCollisionShapeProperties&>(properties).radius));
  }
  if (kind == ConvexHullCollisionShapeProperties::GetStaticClassID()) {
    return MakeHull(static_cast<const ConvexHullCollisionShapeProperties&>(properties), minHullHeight);
  }
  if (kind == MeshCollisionShapeProperties::GetStaticClassID()) {
    auto* mesh = MemNew<BulletCollidableMesh>();
    if (mesh != nullptr && !mesh->Build(static_cast<const MeshCollisionShapeProperties&>(properties))) {
      MemDelete(mesh);
      return nullptr;
    }
    return mesh;
  }
  if (kind == ScaledMeshCollisionShapeProperties::GetStaticClassID()) {
    const auto& scaled = static_cast<const ScaledMeshCollisionShapeProperties&>(properties);
    // Only the scaling is known here. Until ReplaceShape supplies a shape with a mesh,
    // IsUsableShape is false, so a compound drops such a child.
    return MemNew<BulletScaledCollidableMesh>(new btScaledBvhTriangleMeshShape(nullptr, ShapeVector(scaled.m_scaling)));
  }
  if (kind == CapsuleCollisionShapeProperties::GetStaticClassID()) {
    const auto& capsule = static_cast<const CapsuleCollisionShapeProperties&>(properties);
    // The library's height excludes the caps: radius 0.5 and height 1 stand 2 tall along y.
    return MemNew<BulletCollidableCapsule>(new btCapsuleShape(capsule.radius, capsule.height));
  }
  if (kind == CylinderCollisionShapeProperties::GetStaticClassID()) {
    const auto& cylinder = static_cast<const CylinderCollisionShapeProperties&>(properties);
    return MemNew<BulletCollidableCylinder>(
        new btCylinderShape(btVector3(cylinder.radius, cylinder.height * 0.5f, cylinder.radius)));
  }
  if (kind == ConeCollisionShapeProperties::GetStaticClassID()) {
    const auto& cone = static_cast<const ConeCollisionShapeProperties&>(properties);
    return MemNew<BulletCollidableCone>(new btConeShape(cone.radius, cone.height));
  }
  if (kind == CompoundCollisionShapeProperties::GetStaticClassID()) {
    const auto& compound = static_cast<const CompoundCollisionShapeProperties&>(properties);
    // The outermost compound has depth 0, so 16 nested levels are built; the next yields null and
    // its parent goes on without it.
    if (depth >= kMaxCompoundDepth) return nullptr;
    auto* shape = MemNew<BulletCollidableCompound>();
    if (shape == nullptr) return nullptr;
    for (const CollisionShapeProperties* child : compound.childCollisionShapeProperties) {
      if (child != nullptr) shape->AddChild(CreateShape(*child, minHullHeight, depth + 1));
    }
    return shape;
  }
  return nullptr;
}
}  // namespace

}  // namespace Physics
