/*
 * Makes the contacts between convex bodies and the game's terrain inside Bullet. The configuration
 * hands every pair with a terrain shape to one create function, whose algorithm keeps a manifold
 * for the pair over the steps. In each step the algorithm moves the body's own follower to the
 * body's origin, and the contact generator then sends copies of it to points of the shape, reading
 * ground height, normals and border stops where they end. The follower must therefore be in place
 * before any contact is made. Height grids and the triangle mesh share the routines but treat the
 * border differently, and on the mesh a convex kind without a routine is tested by the library
 * against the one triangle under the follower.
 */
#include "physics/bullet/TerrainCollision.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <btBulletCollisionCommon.h>

#include "physics/bullet/BulletObject.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/AdjMapFollower.h"
#include "physics/terrain/HeightMapTerrain.h"

using CollisionLib::TerrainFollower;

btTerrainMeshShape::btTerrainMeshShape(CollisionLib::Terrain* terrain) : m_terrain(terrain) {
  // Both the configuration and the algorithm know the terrain by this number, and the algorithm
  // casts the shape on the strength of it.
  m_shapeType = kShapeType;
}

void btTerrainMeshShape::getAabb(const btTransform&, btVector3& aabbMin, btVector3& aabbMax) const {
  if (m_terrain == nullptr) {
    aabbMin.setValue(0, 0, 0);
    aabbMax.setValue(0, 10, 0);
    return;
  }
  const KIV::GVector3& lo = m_terrain->GetBoxMin();
  const KIV::GVector3& hi = m_terrain->GetBoxMax();
  aabbMin.setValue(lo.x, lo.y, lo.z);
  // The top is raised by 10, so a terrain whose highest point is 5 pairs with bodies up to a
  // height of 15.
  aabbMax.setValue(hi.x, hi.y + 10.0f, hi.z);
}

// ---- contacts ----

namespace {

using Physics::FromBt;
using Physics::ToBt;

// Border depths are measured in the ground plane, so height differences must not enter the dot
// product with the border's normal.
btVector3 Horizontal(const btVector3& v) { return btVector3(v.x(), 0, v.z()); }

// Contact generation for one body against the terrain with followers of type F (copied on the
// stack for every probe).
template <class F>
class TerrainContacts {
 public:
  TerrainContacts(F& follower, btManifoldResult* result, bool terrainFirst, bool borderSamples)
      : m_follower(follower), m_result(result), m_terrainFirst(terrainFirst), m_borderSamples(borderSamples) {}

  // The point lies on the terrain, the normal points from it to the body, and a negative depth is
  // penetration. Only the triangle index depends on the order of the pair: the manifold lists the
  // convex body first, and Bullet compares that with the result's wrappers and swaps the sides
  // itself.
  void Add(const btVector3& normal, const btVector3& point, btScalar depth, int index) {
    if (m_terrainFirst) {
      m_result->setShapeIdentifiersA(0, index);
    } else {
      m_result->setShapeIdentifiersB(0, index);
    }
    m_result->addContactPoint(normal, point, depth);
  }

  // A wall contact when a walk from the body's follower to p is stopped at the border.
  bool AddBorderContact(const btVector3& p) {
    // A copy walks, so the body's follower stays where it is for the next probe.
    F walker(m_follower);
    if (!walker.MoveTo(FromBt(p))) return false;
    AddStopContact(walker, p);
    return true;
  }

  // The body's sample points against the mesh's edge, as against a vertical wall. One walker goes to
  // the first point and then round the points from the last to the first; where its way from one
  // point to the next is cut by a border, a fresh walk from the body tells a point beyond the edge
  // (a wall contact at its stop) from a notch between two points inside (a wall across the notch).
  void AddBorderContacts(const btVector3* points, int count) {
    // Height grids leave here, since their walls come from the single walks that are stopped
    // (AddBorderStop).
    if (!m_borderSamples || count <= 0) return;
    F walker(m_follower);
    // The first walk starts at the body. If it is already cut, its wall is the only one made here
    // and the other points are not tried.
    if (walker.MoveTo(FromBt(points[0]))) {
      AddStopContact(walker, points[0]);
      return;
    }
    int previous = 0;
    // With six points the way is 0, 5, 4, 3, 2, 1, 0, which closes the ring. After a cut the
    // walker goes on from its stop, not from the point it missed.
    for (int i = count - 1; i >= 0; --i) {
      const btVector3& p = points[i];
      if (walker.MoveTo(FromBt(p))) {
        F fresh(m_follower);
        if (fresh.MoveTo(FromBt(p))) {
          AddStopContact(fresh, p);
        } else if (fresh.MoveTo(FromBt(points[previous]))) {
          // The fresh walker has reached p and was stopped on its way back to the previous point,
          // while the first walker was stopped coming the other way, so the two stops lie on the
          // two sides of the notch.
          AddNotchWall(ToBt(fresh.GetPosition()), ToBt(walker.GetPosition()), p, points[previous]);
        }
      }
      previous = i;
    }
  }

  // A walker stopped at the border on its way to p: a wall there, when p lies beyond it.
  void AddStopContact(F& walker, const btVector3& p) {
    const btVector3 n = ToBt(walker.GetBorderNormal());
    const btVector3 stop = ToBt(walker.GetPosition());
    // The border's normal points into the terrain, so a point beyond the edge gives a negative
    // depth. With the stop at x = 10, the normal (-1, 0, 0) and p at x = 10.5, the depth is -0.5
    // and the contact lies at x = 10 at p's height.
    const btScalar depth = Horizontal(p - stop).dot(n);
    if (depth < 0.0f) Add(n, btVector3(stop.x(), p.y(), stop.z()), depth, walker.GetTriangleIndex());
  }

  // Two points inside the mesh whose straight way crosses a border: a wall at the middle of the two
  // stops, facing the body across the way from p to q.
  void AddNotchWall(const btVector3& stopA, const btVector3& stopB, const btVector3& p, const btVector3& q) {
    const btVector3 middle = (stopA + stopB) * 0.5f;
    F probe(m_follower);
    // The result of the walk is not needed: what counts is how far from the middle the probe ends.
    probe.MoveTo(FromBt(middle));
    btVector3 normal = Horizontal(ToBt(m_follower.GetPosition()) - middle);
    btVector3 along = Horizontal(q - p);
    if (along.length2() > 0.0f) {
      along.normalize();
      // Taking away the part along the way from p to q leaves a normal square to that way, on the
      // body's side. When p and q share the same x and z there is no such part, and the normal
      // points straight at the body.
      normal -= along * normal.dot(along);
    }
    // A body standing on the line through the notch gives no direction to push in, and normalizing
    // a zero vector would give no usable normal.
    if (normal.length2() <= 0.0f) return;
    normal.normalize();
    // A probe stopped on the body's side of the middle gives a negative depth: with the normal (0,
    // 0, 1), the middle at z = -2 and the probe at z = -1.7, it is -0.3. A probe that ends at the
    // middle gives zero and no wall.
    const btScalar depth = Horizontal(middle - ToBt(probe.GetPosition())).dot(normal);
    if (depth == 0.0f) return;
    Add(normal, btVector3(middle.x(), p.y(), middle.z()), depth, probe.GetTriangleIndex());
  }

  // A body point p: walked to and, when below the ground, pushed back onto it. False when the walk
  // was stopped at a border.
  bool AddGroundContact(const btVector3& p) {
    F walker(m_follower);
    if (walker.MoveTo(FromBt(p))) {
      // On the mesh the border is left to the caller, through AddBorderContacts or
      // AddBorderContact, or the same stop would be added twice.
      if (!m_borderSamples) AddBorderStop(walker, p);
      return false;
    }
    const btScalar below = walker.GetHeightDifference();  // ground - point
    // True here means only that the walk was not cut. A point on or above the ground makes no
    // contact.
    if (below <= 0.0f) return true;
    const btVector3 n = ToBt(walker.GetNormal());
    // The vertical gap turned into the distance along the normal: 0.5 below ground with n.y = 0.8
    // gives d = 0.4, so the contact lies 0.4 along the normal from p, with depth -0.4.
    const btScalar d = below * n.y();
    Add(n, p + n * d, -d, walker.GetTriangleIndex());
    return true;
  }

  // A point outside a height grid: a wall at the grid's edge.
  void AddBorderStop(F& walker, const btVector3& p) {
    const btVector3 n = ToBt(walker.GetBorderNormal());
    const btVector3 stop = ToBt(walker.GetPosition());
    const btScalar depth = Horizontal(p - stop).dot(n);
    if (depth < 0.0f) Add(n, p, depth, walker.GetTriangleIndex());
  }

  void Sphere(const btTransform& t, btScalar r, bool stopped) {
    const btVector3 c = t.getOrigin();
    const btMatrix3x3& b = t.getBasis();
    const btVector3 samples[6] = {c + b.getColumn(0) * r, c - b.getColumn(0) * r, c + b.getColumn(1) * r,
                                  c - b.getColumn(1) * r, c + b.getColumn(2) * r, c - b.getColumn(2) * r};
    AddBorderContacts(samples, 6);
    // The centre's walk was cut, so the follower stands at the border and its ground is not the
    // ground under the sphere. The sphere gets a wall instead: a centre 0.2 beyond the edge with
    // radius 0.5 gives depth -0.7.
    if (stopped) {
      const btVector3 n = ToBt(m_follower.GetBorderNormal());
      const btVector3 f = ToBt(m_follower.GetPosition());
      const btScalar depth = Horizontal(c - f).dot(n) - r;
      if (depth < 0.0f) Add(n, btVector3(f.x(), c.y(), f.z()), depth, m_follower.GetTriangleIndex());
      return;
    }
    const btVector3 n = ToBt(m_follower.GetNormal());
    const btScalar ground = m_follower.GetPosition().y;
    // Distance from the centre to the plane of the ground, not the vertical height: a centre 1
    // above ground with n.y = 0.8 gives 0.8, so a sphere of radius 1 gets depth -0.2.
    const btScalar dist = n.dot(c) - n.dot(btVector3(c.x(), ground, c.z()));
    if (dist < r) Add(n, c - n * dist, dist - r, m_follower.GetTriangleIndex());
  }

  // Each end is treated as a sphere with its own walk, since the two may stand over different
  // triangles. The straight part between them is not tested against the ground.
  void Capsule(const btTransform& t, btScalar halfHeight, btScalar radius) {
    const btMatrix3x3& b = t.getBasis();
    const btVector3 up = b.getColumn(1);
    const btVector3 ends[2] = {t.getOrigin() + up * halfHeight, t.getOrigin() - up * halfHeight};
    btVector3 samples[8];
    for (int e = 0; e < 2; ++e) {
      samples[4 * e] = ends[e] + b.getColumn(0) * radius;
      samples[4 * e + 1] = ends[e] - b.getColumn(0) * radius;
      samples[4 * e + 2] = ends[e] + b.getColumn(2) * radius;
      samples[4 * e + 3] = ends[e] - b.getColumn(2) * radius;
    }
    AddBorderContacts(samples, 8);
    for (const btVector3& centre : ends) {
      F walker(m_follower);
      if (walker.MoveTo(FromBt(centre))) {
        if (!m_borderSamples) AddBorderStop(walker, centre);
        // An end cut off by the border has no ground under it to measure against.
        continue;
      }
      const btVector3 n = ToBt(walker.GetNormal());
      const btScalar d = (centre.y() - walker.GetPosition().y) * n.y();
      if (radius - d > 0.0f) Add(n, centre - n * d, d - radius, walker.GetTriangleIndex());
    }
  }

  // The point of a disc (centre, axis, radius) that lies lowest towards the ground.
  btVector3 LowestRim(const btVector3& centre, const btVector3& axis, btScalar radius) const {
    // The slope under the body's follower serves for every disc of the shape, even where the rim
    // hangs over another triangle. It only picks the point; the contact's normal comes from that
    // point's own walk.
    const btVector3 n = ToBt(m_follower.GetNormal());
    btVector3 side = axis.cross(n);
    btVector3 towards = side.cross(axis);  // in the disc's plane, along n's part in it
    // For a unit axis this is the squared sine of the angle between axis and normal, so a disc
    // within about 0.6 degrees of flat counts as flat. A wheel with axis (1, 0, 0) on level ground
    // gives (0, 1, 0), which is turned to (0, -1, 0): the rim point straight below.
    if (towards.length2() > 0.0001f) {
      towards.normalize();
      if (towards.dot(n) > 0.0f) towards = -towards;
    } else {
      towards.setValue(0, 0, 0);  // the disc lies flat on the ground: the centre is as low as any point
    }
    return centre + towards * radius;
  }

  // The axis is the local y column, so the transform must have gone through AlongY. Each cap gives
  // at most one ground contact, at its lowest rim point.
  void Cylinder(const btTransform& t, btScalar halfHeight, btScalar radius) {
    const btMatrix3x3& b = t.getBasis();
    const btVector3 axis = b.getColumn(1);
    const btVector3 caps[2] = {t.getOrigin() + axis * halfHeight, t.getOrigin() - axis * halfHeight};
    btVector3 samples[8];
    for (int e = 0; e < 2; ++e) {
      samples[4 * e] = caps[e] + b.getColumn(0) * radius;
      samples[4 * e + 1] = caps[e] - b.getColumn(0) * radius;
      samples[4 * e + 2] = caps[e] + b.getColumn(2) * radius;
      samples[4 * e + 3] = caps[e] - b.getColumn(2) * radius;
    }
    AddBorderContacts(samples, 8);
    for (const btVector3& cap : caps) AddGroundContact(LowestRim(cap, axis, radius));
  }

  void Cone(const btTransform& t, btScalar height, btScalar radius) {
    const btMatrix3x3& b = t.getBasis();
    const btVector3 axis = b.getColumn(1);
    // The origin lies halfway up the cone: with height 2 the apex is 1 above it along the axis and
    // the base 1 below.
    const btVector3 apex = t.getOrigin() + axis * (height * 0.5f);
    const btVector3 base = t.getOrigin() - axis * (height * 0.5f);
    const btVector3 samples[5] = {apex, base + b.getColumn(0) * radius, base - b.getColumn(0) * radius,
                                  base + b.getColumn(2) * radius, base - b.getColumn(2) * radius};
    AddBorderContacts(samples, 5);
    AddGroundContact(LowestRim(base, axis, radius));
    AddGroundContact(apex);
  }

  void Polyhedron(const btTransform& t, const btPolyhedralConvexShape& shape, bool stopped) {
    const int count = shape.getNumVertices();
    if (count <= 0) return;
    if (stopped) {
      const btVector3 n = ToBt(m_follower.GetBorderNormal());
      const btVector3 f = ToBt(m_follower.GetPosition());
      // Starting from zero leaves out vertices on the inner side of the border. Of those beyond it
      // only the deepest makes a contact, and bestPoint is set only when there is one.
      btScalar best = 0.0f;
      btVector3 bestPoint;
      for (int i = 0; i < count; ++i) {
        btVector3 v;
        shape.getVertex(i, v);
        v = t(v);
        const btScalar d = Horizontal(v - f).dot(n);
        if (d < best) {
          best = d;
          bestPoint = v;
        }
      }
      if (best < 0.0f) Add(n, bestPoint, best, m_follower.GetTriangleIndex());
      return;
    }
    for (int k = 0; k < count; ++k) {
      // Vertex 0 first, then the last down to the first, each walked to from the body's follower.
      const int i = k == 0 ? 0 : count - k;
      btVector3 v;
      shape.getVertex(i, v);
      v = t(v);
      // On the mesh a vertex whose walk was cut is walked again for its wall. On a height grid
      // AddGroundContact has already added it.
      if (!AddGroundContact(v) && m_borderSamples) AddBorderContact(v);
    }
  }

  // Contacts of a convex shape at a transform; false for a shape kind the terrain does not handle.
  bool Shape(const btCollisionShape& shape, const btTransform& t, bool stopped) {
    const int type = shape.getShapeType();
    if (type == SPHERE_SHAPE_PROXYTYPE) {
      const auto& sphere = static_cast<const btSphereShape&>(shape);
      Sphere(t, sphere.getRadius(), stopped);
    } else if (type == CAPSULE_SHAPE_PROXYTYPE) {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      Capsule(AlongY(t, capsule.getUpAxis()), capsule.getHalfHeight(), capsule.getRadius());
    } else if (type == CYLINDER_SHAPE_PROXYTYPE) {
      const auto& cylinder = static_cast<const btCylinderShape&>(shape);
      const btVector3 half = cylinder.getHalfExtentsWithMargin();
      // The half height must be picked by the shape's own up axis, because the extents are in the
      // shape's frame and are not turned by AlongY.
      const int up = cylinder.getUpAxis();
      Cylinder(AlongY(t, up), half[up], cylinder.getRadius());
    } else if (type == CONE_SHAPE_PROXYTYPE) {
      const auto& cone = static_cast<const btConeShape&>(shape);
      Cone(AlongY(t, cone.getConeUpIndex()), cone.getHeight(), cone.getRadius());
    } else if (type >= BOX_SHAPE_PROXYTYPE && type <= CUSTOM_POLYHEDRAL_SHAPE_TYPE) {
      // Bullet numbers its polyhedral kinds in one run from the box on, and the cast relies on
      // that.
      Polyhedron(t, static_cast<const btPolyhedralConvexShape&>(shape), stopped);
    } else {
      // On the mesh this sends the shape to CollideWithTriangle. On a height grid the answer is
      // not used, so such a shape gets no contact there.
      return false;
    }
    return true;
  }

 private:
  // The transform turned so that a shape's up axis (0, 1 or 2) is its local y axis.
  static btTransform AlongY(const btTransform& t, int upAxis) {
    if (upAxis == 1) return t;
    btMatrix3x3 b = t.getBasis();
    const btVector3 x = b.getColumn(0), y = b.getColumn(1), z = b.getColumn(2);
    if (upAxis == 0) {
      // The new columns are y, x and -z. Swapping two axes alone would mirror the frame, and the
      // minus keeps it a rotation; the other case uses x, z and -y for the same reason. The shapes
      // turned here are round about their axis, so the change of sides does not alter them.
      b.setValue(y.x(), x.x(), -z.x(), y.y(), x.y(), -z.y(), y.z(), x.z(), -z.z());
    } else {
      b.setValue(x.x(), z.x(), -y.x(), x.y(), z.y(), -y.y(), x.z(), z.z(), -y.z());
    }
    return btTransform(b, t.getOrigin());
  }

  // Stands at the body's origin, or at the border where the way there was cut. Every probe moves a
  // copy, so all walks of a step start from this place.
  F& m_follower;
  btManifoldResult* m_result;
  bool m_terrainFirst;
  // True for the triangle mesh, where the shape's points are walked round in a ring; false for
  // height grids, where each stopped walk makes its own wall.
  bool m_borderSamples;
};

// A convex shape the terrain has no routine for meets the follower's triangle through the library's
// own algorithm for the pair, with the triangle standing in for the terrain for this one call.
void CollideWithTriangle(btDispatcher* dispatcher, btPersistentManifold* manifold, bool terrainFirst,
                         const btCollisionObjectWrapper* convexWrap, const btCollisionObjectWrapper* terrainWrap,
                         const CZL_AdjMapFollower& follower, const CZL_AdjMap& map, const btDispatcherInfo& info,
                         btManifoldResult* result) {
  const CZL_StcTriangle& triangle = follower.GetTriangle();
  btVector3 corners[3];
  for (int k = 0; k < 3; ++k) {
    if (triangle.vertices[k] >= static_cast<KIV::uint32>(map.GetVertexCount())) return;
    const CZL_AdjVertex& v = map.GetVertex(triangle.vertices[k]);
    // The corner's height comes from the triangle's own surface at that x and z, not from the
    // vertex.
    corners[k].setValue(v.x, triangle.HeightAt(v.x, v.z), v.z);
  }
  btTriangleShape shape(corners[0], corners[1], corners[2]);
  shape.setMargin(terrainWrap->getCollisionShape()->getMargin());
  const int index = follower.GetTriangleIndex();
  // The wrapper keeps the terrain's collision object, so the contacts belong to the terrain's
  // body. It and the shape live on this stack frame, so nothing may hold on to them after the
  // return.
  btCollisionObjectWrapper triangleWrap(terrainWrap, &shape, terrainWrap->getCollisionObject(),
                                        terrainWrap->getWorldTransform(), -1, index);
  const btCollisionObjectWrapper* first = terrainFirst ? &triangleWrap : convexWrap;
  const btCollisionObjectWrapper* second = terrainFirst ? convexWrap : &triangleWrap;
  // The wrapper's shape is a plain triangle, so the lookup finds the library's algorithm and not
  // this one again. Passing the manifold puts its points among the pair's own.
  btCollisionAlgorithm* algorithm = dispatcher->findAlgorithm(first, second, manifold, BT_CONTACT_POINT_ALGORITHMS);
  if (algorithm == nullptr) return;
  const btCollisionObjectWrapper* savedFirst = result->getBody0Wrap();
  const btCollisionObjectWrapper* savedSecond = result->getBody1Wrap();
  // The result works out local contact points from its wrappers, so they must be the ones being
  // tested. The saved ones go back afterwards, because triangleWrap ends with this call.
  result->setBody0Wrap(first);
  result->setBody1Wrap(second);
  result->setShapeIdentifiersA(-1, 0);
  result->setShapeIdentifiersB(-1, index);
  algorithm->processCollision(first, second, info, result);
  result->setBody0Wrap(savedFirst);
  result->setBody1Wrap(savedSecond);
  // The algorithm was built in memory from the dispatcher, so it is destroyed by hand before that
  // memory is given back.
  algorithm->~btCollisionAlgorithm();
  dispatcher->freeCollisionAlgorithm(algorithm);
}

}  // namespace

// ---- algorithm ----

btAdjCollisionAlgorithm::btAdjCollisionAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* body0,
                                                 const btCollisionObjectWrapper* body1, bool terrainFirst)
    : btActivatingCollisionAlgorithm(ci, body0, body1), m_terrainFirst(terrainFirst), m_dispatcher(ci.m_dispatcher1) {
  const btCollisionObject* convex = (terrainFirst ? body1 : body0)->getCollisionObject();
  const btCollisionObject* terrain = (terrainFirst ? body0 : body1)->getCollisionObject();
  // The convex body comes first whatever the order of the pair; processCollision sets the bodies
  // in the same order.
  m_manifold = m_dispatcher->getNewManifold(convex, terrain);
  m_manifold->clearManifold();
}

btAdjCollisionAlgorithm::~btAdjCollisionAlgorithm() {
  if (m_manifold != nullptr) {
    m_manifold->clearManifold();
    m_dispatcher->releaseManifold(m_manifold);
  }
}

void btAdjCollisionAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
  if (m_manifold != nullptr) manifolds.push_back(m_manifold);
}

void btAdjCollisionAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                               const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                                               btManifoldResult* result) {
  const btCollisionObjectWrapper* convexWrap = m_terrainFirst ? body1 : body0;
  const btCollisionObjectWrapper* terrainWrap = m_terrainFirst ? body0 : body1;
  if (m_manifold == nullptr || terrainWrap->getCollisionShape()->getShapeType() != btTerrainMeshShape::kShapeType) {
    return;
  }
  CollisionLib::Terrain* terrain = static_cast<const btTerrainMeshShape*>(terrainWrap->getCollisionShape())->GetTerrain();
  Physics::ContactRecord* record = Physics::GetContactRecord(convexWrap->getCollisionObject());
  // A body without a record or a follower passes through the terrain with no contact.
  if (terrain == nullptr || record == nullptr || record->follower == nullptr) return;
  const btCollisionShape* shape = convexWrap->getCollisionShape();
  btTransform transform = convexWrap->getWorldTransform();
  // The contacts go into the manifold set here, so this must come before any routine adds one.
  result->setPersistentManifold(m_manifold);
  m_manifold->setBodies(convexWrap->getCollisionObject(), terrainWrap->getCollisionObject());

  const bool heightMap = terrain->GetKind() == CollisionLib::kHeightmapTerrainKind ||
                         terrain->GetKind() == CollisionLib::kMultiHeightmapTerrainKind;
  if (heightMap) {
    // A compound body meets a height grid with its first child.
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      if (compound->getNumChildShapes() == 0) return;
      transform = transform * compound->getChildTransform(0);
      shape = compound->getChildShape(0);
    }
    if (!shape->isConvex()) return;
    auto* grid = dynamic_cast<CollisionLib::HeightmapTerrainFollower*>(record->follower);
    if (grid == nullptr) return;
    bool handled;
    // The derived kind must be asked for first: a multi follower also passes as a plain one, and
    // copying it as such for the probes would cut off its own part.
    if (auto* multi = dynamic_cast<CollisionLib::MultiHeightmapTerrainFollower*>(grid)) {
      const bool stopped = multi->MoveTo(FromBt(transform.getOrigin()));
      TerrainContacts<CollisionLib::MultiHeightmapTerrainFollower> contacts(*multi, result, m_terrainFirst, false);
      handled = contacts.Shape(*shape, transform, stopped);
    } else {
      const bool stopped = grid->MoveTo(FromBt(transform.getOrigin()));
      TerrainContacts<CollisionLib::HeightmapTerrainFollower> contacts(*grid, result, m_terrainFirst, false);
      handled = contacts.Shape(*shape, transform, stopped);
    }
    (void)handled;
  } else {
    // Bullet's number for a compound lies above this limit, so a compound body gets no contact on
    // the mesh, while on a height grid its first child is used.
    if (shape->getShapeType() > 19) return;  // not convex
    auto* follower = dynamic_cast<CZL_AdjMapFollower*>(record->follower);
    if (follower == nullptr) return;
    auto* map = dynamic_cast<CZL_AdjMap*>(terrain);
    if (map == nullptr) return;
    // Only a follower that has no triangle yet is placed: by the record's hint when that is a
    // valid index, otherwise by a search at the body's x and z. When the search fails there is no
    // contact in this step. Later steps walk on from where the last one ended.
    if (!follower->IsOnTerrain()) {
      const btVector3& o = transform.getOrigin();
      if (record->triangleHint >= 0 && record->triangleHint < map->GetTriangleCount()) {
        follower->PlaceOnTriangle(record->triangleHint, map);
      } else if (!follower->LocateAt(o.x(), o.z(), map)) {
        return;
      }
    }
    const bool stopped = follower->MoveTo(FromBt(transform.getOrigin()));
    TerrainContacts<CZL_AdjMapFollower> contacts(*follower, result, m_terrainFirst, true);
    if (!contacts.Shape(*shape, transform, stopped)) {
      CollideWithTriangle(m_dispatcher, m_manifold, m_terrainFirst, convexWrap, terrainWrap, *follower, *map, info,
                          result);
    }
  }
  // The manifold is not emptied between steps, so points kept from earlier ones are measured again
  // here, and those that have come apart are dropped.
  if (m_manifold->getNumContacts() > 0) result->refreshContactPoints();
}

btCollisionAlgorithm* btAdjCollisionAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
  void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(btAdjCollisionAlgorithm));
  // One create function serves both orders of the pair, so the side of the terrain is read from
  // the shapes and kept for the algorithm's life.
  const bool terrainFirst = body0->getCollisionShape()->getShapeType() == btTerrainMeshShape::kShapeType;
  return new (memory) btAdjCollisionAlgorithm(ci, body0, body1, terrainFirst);
}

// ---- configuration ----

btAdjCollisionConfiguration::btAdjCollisionConfiguration(const btDefaultCollisionConstructionInfo& info)
    : btDefaultCollisionConfiguration(info) {
  void* memory = btAlignedAlloc(sizeof(btAdjCollisionAlgorithm::CreateFunc), 16);
  m_terrainCreateFunc = new (memory) btAdjCollisionAlgorithm::CreateFunc;
  for (int i = 0; i < MAX_BROADPHASE_COLLISION_TYPES; ++i) {
    for (int j = 0; j < MAX_BROADPHASE_COLLISION_TYPES; ++j) {
      // In a constructor the virtual call reaches this class's own override, so terrain pairs give
      // the terrain's create function, set just above, and are marked false.
      m_plainConvexPairs[i][j] = getCollisionAlgorithmCreateFunc(i, j) == m_convexConvexCreateFunc;
    }
  }
}

bool btAdjCollisionConfiguration::IsPlainConvexPair(int type0, int type1) const {
  // Read before anything else, so that every call watches the count.
  if (static_cast<const btConvexConvexAlgorithm::CreateFunc*>(m_convexConvexCreateFunc)->m_numPerturbationIterations !=
      0) {
    // Once set this stays set: Bullet's convex algorithms take the count when they are made, so
    // one made while it was not zero may still be in use after it has gone back to zero.
    m_perturbedEver = true;
  }
  return !m_perturbedEver && type0 >= 0 && type0 < MAX_BROADPHASE_COLLISION_TYPES && type1 >= 0 &&
         type1 < MAX_BROADPHASE_COLLISION_TYPES && m_plainConvexPairs[type0][type1];
}

btAdjCollisionConfiguration::~btAdjCollisionConfiguration() {
  // Built with placement new in aligned memory, so it takes an explicit destructor call and the
  // matching free instead of delete.
  m_terrainCreateFunc->~CreateFunc();
  btAlignedFree(m_terrainCreateFunc);
}

btCollisionAlgorithmCreateFunc* btAdjCollisionConfiguration::getCollisionAlgorithmCreateFunc(int type0, int type1) {
  // A compound against the terrain comes here too, so the library does not split it into children
  // and processCollision sees it whole.
  if (type0 == btTerrainMeshShape::kShapeType || type1 == btTerrainMeshShape::kShapeType) return m_terrainCreateFunc;
  return btDefaultCollisionConfiguration::getCollisionAlgorithmCreateFunc(type0, type1);
}
