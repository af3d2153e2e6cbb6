// The physics world on the rigid-body library: shapes, objects, constraints, collision filters and
// reports, queries, the terrain collision on a small adjacency map, and ragdolls.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "physics/bullet/BulletConstraints.h"
#include "physics/bullet/BulletObject.h"
#include "physics/bullet/BulletRagdoll.h"
#include "physics/bullet/BulletShapes.h"
#include "physics/bullet/BulletWorld.h"
#include "physics/bullet/TerrainCollision.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/data/ConstraintProperties.h"
#include "physics/data/ObjectProperties.h"
#include "physics/tests/TerrainTestSupport.h"
#include "physics/vehicle/CIReference.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace bullet_world_tests {

using namespace Physics;

struct ShapeDeleter {
  void operator()(BulletCollisionShape* shape) const { MemDelete(shape); }
};
using ShapePtr = std::unique_ptr<BulletCollisionShape, ShapeDeleter>;

ShapePtr Make(const CollisionShapeProperties& p, float minHullHeight = 0.0f) {
  return ShapePtr(CreateBulletCollisionShape(p, minHullHeight));
}

TEST(BulletShapes, KindsAndTheirDimensions) {
  BoxCollisionShapeProperties box;
  box.size = {2, 4, 6};
  ShapePtr b = Make(box);
  ASSERT_NE(b, nullptr);
  const btVector3 half = static_cast<btBoxShape*>(b->GetShape())->getHalfExtentsWithMargin();
  EXPECT_FLOAT_EQ(half.x(), 1.0f);
  EXPECT_FLOAT_EQ(half.z(), 3.0f);

  CylinderCollisionShapeProperties cylinder;
  cylinder.radius = 1;
  cylinder.height = 4;
  ShapePtr c = Make(cylinder);
  btTransform identity;
  identity.setIdentity();
  btVector3 lo, hi;
  c->GetShape()->getAabb(identity, lo, hi);
  EXPECT_NEAR(hi.y(), 2.0f, 1e-4f);

  ConvexHullCollisionShapeProperties hull;
  hull.vertices.PushBack({0, 0, 0});
  hull.vertices.PushBack({0.0005f, 0, 0});
  hull.vertices.PushBack({1, 0, 0});
  ShapePtr h = Make(hull, 0.5f);
  auto* hullShape = static_cast<btConvexHullShape*>(h->GetShape());
  ASSERT_EQ(hullShape->getNumPoints(), 2);
  EXPECT_FLOAT_EQ(hullShape->getUnscaledPoints()[0].y(), 0.5f);
  EXPECT_FLOAT_EQ(hullShape->getUnscaledPoints()[1].x(), 1.0f);

  MeshCollisionShapeProperties mesh;
  for (KIV::GVector3 v : {KIV::GVector3{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}) mesh.vertices.PushBack(v);
  for (uint32_t i : {0u, 1u, 2u, 1u, 3u, 2u, 0u}) mesh.indices.PushBack(i);
  ShapePtr m = Make(mesh);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(static_cast<BulletCollidableMesh*>(m.get())->GetTriangleCount(), 2) << "the seventh index is ignored";
  mesh.indices[4] = 4;  // past the four vertices
  EXPECT_EQ(Make(mesh), nullptr);

  CompoundCollisionShapeProperties compound;
  compound.childCollisionShapeProperties.PushBack(MemNew<BoxCollisionShapeProperties>());
  compound.childCollisionShapeProperties.PushBack(MemNew<BoxCollisionShapeProperties>());
  compound.childCollisionShapeProperties.PushBack(MemNew<CollisionShapeProperties>());  // unknown: skipped
  ShapePtr k = Make(compound);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(static_cast<BulletCollidableCompound*>(k.get())->GetChildCount(), 2);
  EXPECT_EQ(Make(CollisionShapeProperties()), nullptr);
}

// A flat 20 m square of 2 m cells at height 0, with a world over it.
class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    terraintest::ResetCatalogue();
    ASSERT_TRUE(terraintest::LoadMesh(m_map, Mesh()));
    m_world.reset(BulletWorld::Builder::Create(nullptr, 1000, 1000));
    ASSERT_NE(m_world, nullptr);
    m_world->SetTerrain(&m_map);
  }
  virtual trackmake::AdjMesh Mesh() const { return terraintest::GridMesh(10, 10, 2.0f, terraintest::Flat); }
  void TearDown() override {
    for (Object* object : m_objects) {
      m_world->RemoveObject(*object);
      MemDelete(object);
    }
    m_world.reset();
  }

  // An object of mass `mass` with the shape of `shape` (kept by the fixture), added to the world.
  BulletObject* Add(CollisionShapeProperties* shape, float mass, const KIV::GVector3& at, bool add = true,
                    uint64_t behaviours = 0, CIReference* state = nullptr) {
    auto& p = m_properties.emplace_back(std::make_unique<ObjectProperties>());
    p->mass = mass;
    p->collisionBehaviourType = behaviours;
    p->collisionShapeProperties = shape;
    p->shape = m_world->CreateCollisionShape(*shape, 0.0f);
    auto* object = static_cast<BulletObject*>(m_world->CreateObject(*p, state));
    if (object == nullptr) return nullptr;
    m_objects.push_back(object);
    object->SetTransform(at, KIV::GQuaternion{0, 0, 0, 1});
    if (add) m_world->AddObject(*object, false);
    return object;
  }
  static SphereCollisionShapeProperties* Sphere(float r) {
    auto* s = MemNew<SphereCollisionShapeProperties>();
    s->radius = r;
    return s;
  }
  static BoxCollisionShapeProperties* Box(const KIV::GVector3& size) {
    auto* b = MemNew<BoxCollisionShapeProperties>();
    b->size = size;
    return b;
  }
  static ConvexHullCollisionShapeProperties* Tetrahedron() {
    auto* hull = MemNew<ConvexHullCollisionShapeProperties>();
    for (KIV::GVector3 v : {KIV::GVector3{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0, 0.5f, 0}, {0, -0.5f, 0.5f}}) {
      hull->vertices.PushBack(v);
    }
    return hull;
  }
  static KIV::GVector3 Position(const Object& object) {
    KIV::GVector3 p;
    KIV::GQuaternion q;
    object.GetTransform(p, q);
    return p;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) m_world->StepFixed();
  }

  struct WorldDeleter {
    void operator()(BulletWorld* world) const { MemDelete(world); }
  };
  CZL_AdjMap m_map;
  std::unique_ptr<BulletWorld, WorldDeleter> m_world;
  std::vector<std::unique_ptr<ObjectProperties>> m_properties;  // outlive the objects
  std::vector<Object*> m_objects;
};

TEST_F(WorldTest, BodiesTakeTheirPropertiesAndBounds) {
  BulletObject* computed = Add(Box({2, 2, 2}), 2.0f, {5, 1, 5}, false);
  ASSERT_NE(computed, nullptr);
  const btVector3 shapeInertia = computed->GetBody()->getLocalInertia();
  EXPECT_GT(shapeInertia.x(), 0.0f);
  EXPECT_FLOAT_EQ(computed->GetFriction(), 0.5f) << "friction 0 gives the default";
  EXPECT_FLOAT_EQ(computed->GetRestitution(), 0.0f);
  KIV::GVector3 lo, hi;
  computed->GetLocalBounds(lo, hi);
  EXPECT_NEAR(lo.x, -0.92f, 1e-4f);
  EXPECT_NEAR(hi.y, 0.92f, 1e-4f);

  auto* p = MemNew<BoxCollisionShapeProperties>();
  m_properties.emplace_back(std::make_unique<ObjectProperties>());
  ObjectProperties& given = *m_properties.back();
  given.mass = 2.0f;
  given.inertia = {1, 1, 1};
  given.collisionShapeProperties = p;
  given.shape = m_world->CreateCollisionShape(*p, 0.0f);
  Object* object = m_world->CreateObject(given, nullptr);
  ASSERT_NE(object, nullptr);
  m_objects.push_back(object);
  const btVector3 inertia = static_cast<BulletObject*>(object)->GetBody()->getLocalInertia();
  EXPECT_FLOAT_EQ(inertia.x(), 2.0f);
  EXPECT_FLOAT_EQ(inertia.z(), 2.0f);

  ObjectProperties shapeless;
  EXPECT_EQ(m_world->CreateObject(shapeless, nullptr), nullptr) << "no body without a built shape";
}

TEST_F(WorldTest, SphereInstancesAreScaledAndLowered) {
  struct {
    KIV::GVector3 size;
    float radius, drop;
  } cases[] = {{{2, 4, 2}, 4.0f, 2.0f}, {{4, 1, 4}, 2.0f, 1.4f}};
  for (const auto& c : cases) {
    BulletObject* object = Add(Sphere(1.0f), 1.0f, {5, 10, 5}, false);
    ScaledShapeInstance instance;
    instance.unscaledShape = m_properties.back()->shape;
    instance.size = c.size;
    object->SetScale(instance);
    EXPECT_FLOAT_EQ(static_cast<btSphereShape*>(object->GetBody()->getCollisionShape())->getRadius(), c.radius);
    EXPECT_NEAR(Position(*object).y, 10.0f - c.drop, 1e-5f);
  }
}

// A still static box rebuilt in place to another size, with its shape, margin and scaling as they
// were, is measured again by the world's bounding-box pass as by the library's own.
TEST_F(WorldTest, AStillBoxRebuiltToAnotherSizeIsMeasuredAgain) {
  BulletObject* object = Add(Box({1, 1, 1}), 0.0f, {5, 3, 5});
  ASSERT_NE(object, nullptr);
  object->Activate();  // an active static body has its box passed to the broadphase every step
  btRigidBody* body = object->GetBody();
  Steps(3);
  ASSERT_TRUE(body->isActive());
  const btCollisionShape* shape = body->getCollisionShape();
  const btScalar margin = shape->getMargin();
  const btVector3 before = body->getBroadphaseHandle()->m_aabbMax;
  ScaledShapeInstance instance;
  instance.unscaledShape = m_properties.back()->shape;
  instance.size = {2, 3, 2};
  object->SetScale(instance);
  ASSERT_EQ(body->getCollisionShape(), shape);
  ASSERT_EQ(shape->getMargin(), margin);
  ASSERT_TRUE(shape->getLocalScaling() == btVector3(1, 1, 1));
  Steps(2);
  const btBroadphaseProxy* proxy = body->getBroadphaseHandle();
  const btVector3 min = proxy->m_aabbMin, max = proxy->m_aabbMax;
  EXPECT_GT(max.y(), before.y() + 0.5f);
  m_world->GetDynamicsWorld()->btCollisionWorld::updateAabbs();  // the library's own pass
  EXPECT_TRUE(proxy->m_aabbMin == min);
  EXPECT_TRUE(proxy->m_aabbMax == max);
}

// Bodies made from one record share its shape: scaling one of them leaves the others' shape as it
// was, however often it is scaled.
TEST_F(WorldTest, ScalingABodyLeavesTheBodiesSharingItsShapeAlone) {
  auto* cylinder = MemNew<CylinderCollisionShapeProperties>();
  cylinder->radius = 0.5f;
  cylinder->height = 1.0f;
  ConvexHullCollisionShapeProperties* hull = Tetrahedron();
  struct {
    const char* kind;
    CollisionShapeProperties* shape;
    uint32_t axisFlags;
    KIV::GVector3 scale;
  } cases[] = {{"box", Box({1, 1, 1}), 0, {1, 1, 1}},
               {"sphere", Sphere(0.5f), 0, {1, 1, 1}},
               {"cylinder", cylinder, 0x80, {1, 1, 1}},
               {"hull", hull, 0, {2, 3, 2}}};
  auto bounds = [](const BulletObject& object) {
    btTransform identity;
    identity.setIdentity();
    btVector3 lo, hi;
    object.GetBody()->getCollisionShape()->getAabb(identity, lo, hi);
    return hi;
  };
  for (const auto& c : cases) {
    BulletObject* scaled = Add(c.shape, 0.0f, {5, 3, 5}, false);
    ASSERT_NE(scaled, nullptr) << c.kind;
    auto* other = static_cast<BulletObject*>(m_world->CreateObject(*m_properties.back(), nullptr));
    ASSERT_NE(other, nullptr) << c.kind;
    m_objects.push_back(other);
    const btCollisionShape* shared = other->GetBody()->getCollisionShape();
    ASSERT_EQ(scaled->GetBody()->getCollisionShape(), shared) << c.kind;
    const btVector3 before = bounds(*other);
    ScaledShapeInstance instance;
    instance.axisFlags = c.axisFlags;
    instance.unscaledShape = m_properties.back()->shape;
    instance.instanceShape = m_properties.back()->shape;
    instance.scale = c.scale;
    for (KIV::GVector3 size : {KIV::GVector3{2, 3, 2}, {4, 6, 4}}) {
      instance.size = size;
      scaled->SetScale(instance);
      const btVector3 grown = bounds(*scaled);
      EXPECT_GT(grown.y(), before.y() + 0.4f) << c.kind << " " << size.y;
      EXPECT_EQ(other->GetBody()->getCollisionShape(), shared) << c.kind;
      EXPECT_TRUE(bounds(*other) == before) << c.kind << " " << size.y;
    }
    // Once `other` is gone nobody else uses the record's shape: `scaled` is rebuilt in place on it.
    m_world->RemoveObject(*other);
    MemDelete(other);
    m_objects.erase(std::find(m_objects.begin(), m_objects.end(), other));
    instance.size = {3, 4, 3};
    scaled->SetScale(instance);
    EXPECT_EQ(scaled->GetBody()->getCollisionShape(), shared) << c.kind << ": the user count fell with `other`";
    EXPECT_GT(bounds(*scaled).y(), before.y() + 0.4f) << c.kind;
  }
}

// A body scaled on a hull no other body uses, whatever shape it had before, collides with that
// hull at the instance's scale.
TEST_F(WorldTest, ABodyScaledOnAHullOfItsOwnMovesOntoIt) {
  BulletObject* object = Add(Box({1, 1, 1}), 0.0f, {5, 3, 5}, false);
  ASSERT_NE(object, nullptr);
  ObjectProperties& record = *m_properties.emplace_back(std::make_unique<ObjectProperties>());
  record.collisionShapeProperties = Tetrahedron();
  record.shape = m_world->CreateCollisionShape(*record.collisionShapeProperties, 0.0f);
  ASSERT_NE(record.shape, nullptr);
  ScaledShapeInstance instance;
  instance.unscaledShape = record.shape;
  instance.instanceShape = record.shape;
  instance.scale = {2, 3, 2};
  object->SetScale(instance);
  const btCollisionShape* shape = object->GetBody()->getCollisionShape();
  EXPECT_EQ(shape, static_cast<BulletCollisionShape*>(record.shape)->GetShape());
  EXPECT_TRUE(shape->getLocalScaling() == btVector3(2, 3, 2));
  // A ray down onto its apex meets it 1.5 m above its centre, where the box and the unscaled hull
  // end 0.5 m up (the hull's margin adds 4 cm).
  m_world->AddObject(*object, false);
  RayHit hit;
  ASSERT_TRUE(m_world->RayCast({5, 10, 5}, {5, -10, 5}, hit, 0));
  EXPECT_EQ(hit.object, object);
  EXPECT_NEAR(hit.point.y, 4.5f, 0.06f);
}

TEST_F(WorldTest, ScaledMeshesWaitForTheirInstanceMesh) {
  BulletObject* object = Add(MemNew<ScaledMeshCollisionShapeProperties>(), 0.0f, {5, 0, 5}, false);
  ASSERT_NE(object, nullptr);
  m_world->AddObject(*object, false);
  EXPECT_EQ(object->GetBody()->getBroadphaseHandle(), nullptr) << "no mesh yet: the library could not bound it";
  KIV::GVector3 lo, hi;
  object->GetLocalBounds(lo, hi);
  EXPECT_EQ(hi.x, 0.0f);

  auto* mesh = MemNew<MeshCollisionShapeProperties>();
  for (KIV::GVector3 v : {KIV::GVector3{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}) mesh->vertices.PushBack(v);
  for (uint32_t i : {0u, 1u, 2u}) mesh->indices.PushBack(i);
  m_properties.emplace_back(std::make_unique<ObjectProperties>());
  m_properties.back()->collisionShapeProperties = mesh;
  m_properties.back()->shape = m_world->CreateCollisionShape(*mesh, 0.0f);
  ScaledShapeInstance instance;
  instance.unscaledShape = m_properties[0]->shape;
  instance.instanceShape = m_properties.back()->shape;
  instance.scale = {1, 1, 1.0005f};
  object->SetScale(instance);
  EXPECT_EQ(object->GetBody()->getCollisionShape(),
            static_cast<BulletCollisionShape*>(instance.instanceShape)->GetShape())
      << "a scale this near 1 keeps the unscaled mesh";
  instance.scale = {2, 1, 2};
  object->SetScale(instance);
  ASSERT_EQ(object->GetBody()->getCollisionShape()->getShapeType(), SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE);
  m_world->AddObject(*object, false);
  EXPECT_NE(object->GetBody()->getBroadphaseHandle(), nullptr);
}

TEST_F(WorldTest, CollisionFiltersByKind) {
  auto* dynamicProps = Box({1, 1, 1});
  BulletObject* dynamic = Add(dynamicProps, 1.0f, {5, 5, 5}, false);
  dynamic->SetCollisionGroupType(0x40);
  uint16_t group = 0, mask = 0;
  m_world->ComputeCollisionFilter(*dynamic, group, mask);
  EXPECT_EQ(group, 0x41);
  EXPECT_EQ(mask, 0xFF3F);
  BulletObject* fixed = Add(Box({1, 1, 1}), 0.0f, {8, 5, 5}, false);
  m_world->ComputeCollisionFilter(*fixed, group, mask);
  EXPECT_EQ(group, 0x02);
  EXPECT_EQ(mask, 0xF73D);
}

TEST_F(WorldTest, ExternalStatesAreListedOnceAndRemovedInOrder) {
  CIReference a, b, c;
  BulletObject* oa = Add(Sphere(0.5f), 1.0f, {2, 1, 2}, true, 0, &a);
  BulletObject* ob = Add(Sphere(0.5f), 1.0f, {4, 1, 2}, true, 0, &b);
  BulletObject* oc = Add(Sphere(0.5f), 1.0f, {6, 1, 2}, true, 0, &c);
  uint16_t group, mask;
  m_world->ComputeCollisionFilter(*ob, group, mask);  // again: still one entry
  ASSERT_EQ(m_world->GetExternalObjectCount(), 3);
  m_world->RemoveObject(*ob);
  ASSERT_EQ(m_world->GetExternalObjectCount(), 2);
  EXPECT_EQ(m_world->GetExternalObject(0), oa);
  EXPECT_EQ(m_world->GetExternalObject(1), oc);
  m_world->StepFixed();  // the removed object is neither pushed nor pulled
  // The state is pushed before and pulled after each step.
  a.m_position = {2, 1, 2};
  a.m_linearVelocity = {1, 0, 0};
  m_world->StepFixed();
  EXPECT_GT(a.m_position.x, 2.0f);
}

// A pulled state is whole: its pose and world inertia are those of the pulled orientation and
// position, to the bit, and its accelerations come from the forces pushed before the step.
TEST_F(WorldTest, PulledStatesCarryTheirPoseAndInertia) {
  CIReference state;
  state.SetInertia({0.5f, 2.0f, 3.0f});
  Add(Box({1, 0.5f, 2}), 1.0f, {5, 4, 5}, true, 0, &state);
  state.m_position = {5, 4, 5};
  state.m_angularVelocity = {0.7f, 1.3f, -0.4f};
  state.m_linearVelocity = {1, 0.5f, 0};
  state.m_force = {0, 3, 0};
  state.m_torque = {1, 0, 2};
  m_world->StepFixed();
  CIReference refreshed = state;
  refreshed.Refresh();
  EXPECT_EQ(std::memcmp(&state.m_pose, &refreshed.m_pose, sizeof state.m_pose), 0);
  EXPECT_EQ(std::memcmp(&state.m_worldInverseInertia, &refreshed.m_worldInverseInertia,
                        sizeof state.m_worldInverseInertia), 0);
  EXPECT_NE(state.m_worldInverseInertia.m[0][1], 0.0f) << "the body turned";
  EXPECT_FLOAT_EQ(state.m_linearAcceleration.y, 3.0f * state.m_inverseMass);
  const KIV::GVector3 angular = refreshed.ApplyWorldInverseInertia({1, 0, 2});
  EXPECT_EQ(state.m_angularAcceleration.z, angular.z);
}

bool SameMatrix(const KIV::GMatrix& a, const KIV::GMatrix& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
KIV::GMatrix Rendered(const MotionState& state) {
  KIV::GMatrix m;
  state.GetRenderMatrix(m);
  return m;
}

// A pose set ahead of a step renders as a pose set directly until the step's transform replaces it,
// and under the offset it was set with.
TEST(MotionStates, APoseSetBeforeAStepRendersAsOneSetDirectly) {
  const KIV::GVector3 offset{0.25f, -0.5f, 0.75f}, at{6, 5, 2};
  const KIV::GQuaternion turned{0.0f, 0.38268343f, 0.0f, 0.92387953f};
  btTransform stepped(btQuaternion(0.1f, 0.2f, 0.3f, 0.9f).normalized(), btVector3(1, 2, 3));

  MotionState direct(offset), before(offset);
  direct.SetPose(at, turned);
  before.SetPoseBeforeStep(at, turned);
  EXPECT_TRUE(SameMatrix(Rendered(before), Rendered(direct)));
  btTransform a, b;
  direct.getWorldTransform(a);
  before.getWorldTransform(b);
  EXPECT_TRUE(a == b) << "the step starts from the same transform";

  direct.SetOffset({1, 1, 1});
  before.SetOffset({1, 1, 1});
  EXPECT_TRUE(SameMatrix(Rendered(before), Rendered(direct))) << "placed under the old offset";

  // A pose set directly replaces a kept one, unread.
  const KIV::GVector3 elsewhere{-3, 1, 4};
  const KIV::GQuaternion level{0.0f, 0.0f, 0.0f, 1.0f};
  MotionState onlyDirect(offset), replaced(offset);
  onlyDirect.SetPose(elsewhere, level);
  replaced.SetPoseBeforeStep(at, turned);
  replaced.SetPose(elsewhere, level);
  EXPECT_TRUE(SameMatrix(Rendered(replaced), Rendered(onlyDirect))) << "not the kept pose";

  before.SetPoseBeforeStep(at, turned);
  direct.setWorldTransform(stepped);
  before.setWorldTransform(stepped);
  EXPECT_TRUE(SameMatrix(Rendered(before), Rendered(direct))) << "the step's transform, not the pose";
}

// A transform the step sets renders as the offset times its matrix, under the offset it was set with,
// until a pose replaces it.
TEST(MotionStates, ASteppedTransformRendersUnderItsOffset) {
  const KIV::GVector3 offset{0.25f, -0.5f, 0.75f}, later{1, 1, 1};
  const btTransform stepped(btQuaternion(0.1f, 0.2f, 0.3f, 0.9f).normalized(), btVector3(1, 2, 3));
  auto product = [&](const KIV::GVector3& by) {
    KIV::GMatrix translation = KIV::GMatrix::IDENTITY, render;
    translation.m[3][0] = by.x;
    translation.m[3][1] = by.y;
    translation.m[3][2] = by.z;
    translation.Multiply(render, MatrixFromTransform(stepped));
    return render;
  };

  MotionState state(offset);
  state.SetPoseBeforeStep({6, 5, 2}, {0.0f, 0.38268343f, 0.0f, 0.92387953f});
  state.setWorldTransform(stepped);
  EXPECT_TRUE(SameMatrix(Rendered(state), product(offset)));
  btTransform synced;
  state.getWorldTransform(synced);
  EXPECT_TRUE(synced == stepped);

  state.SetOffset(later);
  EXPECT_TRUE(SameMatrix(Rendered(state), product(offset))) << "placed under the old offset";
  state.setWorldTransform(stepped);
  EXPECT_TRUE(SameMatrix(Rendered(state), product(later)));
  state.Settle();
  EXPECT_TRUE(SameMatrix(Rendered(state), product(later))) << "settled";

  MotionState direct(later);
  direct.SetPose({-3, 1, 4}, {0.0f, 0.0f, 0.0f, 1.0f});
  state.SetPose({-3, 1, 4}, {0.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_TRUE(SameMatrix(Rendered(state), Rendered(direct))) << "not the stepped transform";
}

// In a world: the body the step moves renders at the step's transform, a sleeping one at its pushed
// pose, as a body set there directly.
TEST_F(WorldTest, PushedStatesRenderAtTheirPoseUntilTheStepMovesThem) {
  const KIV::GVector3 offset{0.25f, -0.5f, 0.75f};
  const KIV::GQuaternion turned{0.0f, 0.38268343f, 0.0f, 0.92387953f};
  auto shown = [](const Object& object) {
    KIV::GMatrix m;
    object.GetMatrix(m);
    return m;
  };
  CIReference moving, sleeping;
  BulletObject* moves = Add(Sphere(0.5f), 1.0f, {2, 5, 2}, true, 0, &moving);
  BulletObject* rests = Add(Sphere(0.5f), 1.0f, {6, 5, 2}, true, 0, &sleeping);
  for (BulletObject* object : {moves, rests}) object->SetGraphicOffset(offset);
  rests->GetBody()->forceActivationState(ISLAND_SLEEPING);
  moving.m_position = {2, 5, 2};
  sleeping.m_position = {6, 5, 2};
  moving.m_orientation = sleeping.m_orientation = turned;
  moving.m_linearVelocity = {3, 0, 0};
  m_world->Step(0.5f * m_world->GetFixedTimeStep(), true);  // no substep: the shown pose lags the pushed one

  MotionState expected(offset);
  btTransform synced;
  moves->GetBody()->getMotionState()->getWorldTransform(synced);
  EXPECT_LT(synced.getOrigin().x(), 2.0f);
  expected.setWorldTransform(synced);
  EXPECT_TRUE(SameMatrix(shown(*moves), Rendered(expected)));
  expected.SetPose({6, 5, 2}, turned);
  EXPECT_TRUE(SameMatrix(shown(*rests), Rendered(expected)));
}

TEST_F(WorldTest, KinematicBodiesAreReleasedByHardHits) {
  struct {
    float impulse;
    uint64_t behaviours;
    bool released;
  } cases[] = {{4.1f, 0, true}, {3.9f, 0, false}, {0.01f, g_collisionCategoryKinematicZero.mask, true}};
  for (const auto& c : cases) {
    BulletObject* object = Add(Box({1, 1, 1}), 2.0f, {5, 1, 5}, true, g_collisionCategoryKinematic.mask | c.behaviours);
    ASSERT_TRUE(object->IsKinematic());
    m_world->ReleaseKinematic(c.impulse, object, object->GetBody());
    EXPECT_EQ(!object->IsKinematic(), c.released) << c.impulse;
  }
}

TEST_F(WorldTest, RaysWithoutMaskMeetOnlyStaticAndKinematicBodies) {
  Add(Box({1, 1, 1}), 1.0f, {2, 1, 5});  // dynamic, first on the ray
  BulletObject* wall = Add(Box({1, 1, 1}), 0.0f, {6, 1, 5});
  RayHit hit;
  ASSERT_TRUE(m_world->RayCast({0, 1, 5}, {10, 1, 5}, hit, 0));
  EXPECT_EQ(hit.object, wall);
  EXPECT_NEAR(hit.point.x, 5.5f, 0.05f);
  m_world->SetRayIgnoreMask(4);
  EXPECT_FALSE(m_world->RayCast({0, 1, 5}, {10, 1, 5}, hit, 4));
}

// A ray with a mask (the wheels' rays for bodies to ride on) meets a body only while the body's
// filter takes it both ways, however the body got that filter: each change comes after a ray that
// saw the bodies as they were.
TEST_F(WorldTest, RaysWithAMaskFollowTheBodiesFiltersAsTheyChange) {
  BulletObject* ramp = Add(Box({1, 1, 1}), 0.0f, {6, 1, 5});
  const uint32_t ground = 0x80;
  RayHit hit;
  EXPECT_FALSE(m_world->RayCast({0, 1, 5}, {10, 1, 5}, hit, ground));
  struct {
    uint16_t group, mask;
    bool met;
  } cases[] = {{0x82, 0xF73D, true}, {0x82, 0xF73C, false}, {0x02, 0xF73D, false}, {0x80, 0x0001, true}};
  for (const auto& c : cases) {
    m_world->SetObjectFilter(*ramp, c.group, c.mask);
    EXPECT_EQ(m_world->RayCast({0, 1, 5}, {10, 1, 5}, hit, ground), c.met) << c.group << " " << c.mask;
    if (c.met) {
      EXPECT_EQ(hit.object, ramp);
    }
  }
  // The filter changed where the body stands, in the world.
  m_world->SetObjectFilter(*ramp, 0x02, 0xF73D);
  EXPECT_FALSE(m_world->RayCast({0, 1, 5}, {10, 1, 5}, hit, ground));
  ramp->SetFilterGroup(0x82);
  EXPECT_TRUE(m_world->RayCast({0, 1, 5}, {10, 1, 5}, hit, ground));
  ramp->SetFilterMask(0x0000);
  EXPECT_FALSE(m_world->RayCast({0, 1, 5}, {10, 1, 5}, hit, ground));
  ramp->SetFilterMask(0xF73D);
  ASSERT_TRUE(m_world->RayCast({0, 1, 5}, {10, 1, 5}, hit, ground));

  // A body put in front of it by other code, through the library's world, then taken out again.
  btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &shape);
  btRigidBody plank(info);
  btTransform t;
  t.setIdentity();
  t.setOrigin(btVector3(3, 1, 5));
  plank.setWorldTransform(t);
  m_world->GetDynamicsWorld()->addRigidBody(&plank, 0x82, 0xF73D);
  ASSERT_TRUE(m_world->RayCast({0, 1, 5}, {10, 1, 5}, hit, ground));
  EXPECT_NEAR(hit.point.x, 2.5f, 0.05f);
  m_world->GetDynamicsWorld()->removeRigidBody(&plank);
  ASSERT_TRUE(m_world->RayCast({0, 1, 5}, {10, 1, 5}, hit, ground));
  EXPECT_NEAR(hit.point.x, 5.5f, 0.05f);
  m_world->RemoveObject(*ramp);
  EXPECT_FALSE(m_world->RayCast({0, 1, 5}, {10, 1, 5}, hit, ground));
  m_world->AddObject(*ramp, false);
}

// Rays of several masks take turns (the wheels' and the camera's within each frame, and more masks
// than the world keeps body lists for): each answers for its own mask, and a change of a body's
// filter made between the rays of one mask is seen by every mask's next ray.
TEST_F(WorldTest, RaysOfAlternatingMasksEachSeeTheBodiesAsTheyAre) {
  BulletObject* ramp = Add(Box({1, 1, 1}), 0.0f, {6, 1, 5});
  RayHit hit;
  const uint32_t masks[] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04};
  struct {
    uint16_t group;
    uint32_t metMasks;
  } cases[] = {{0x80, 0x80}, {0x40, 0x40}, {0xC0, 0xC0}, {0x3C, 0x3C}, {0x00, 0x00}, {0xFC, 0xFC}};
  for (const auto& c : cases) {
    m_world->SetObjectFilter(*ramp, c.group, 0xFFFF);
    for (int round = 0; round < 2; ++round) {
      for (uint32_t mask : masks) {
        const bool met = (c.metMasks & mask) != 0;
        ASSERT_EQ(m_world->RayCast({0, 1, 5}, {10, 1, 5}, hit, mask), met)
            << "group " << c.group << " mask " << mask << " round " << round;
        if (met) {
          EXPECT_EQ(hit.object, ramp);
        }
      }
    }
  }
  // Two masks alternating, the body taken by one of them, then by both, then by none.
  const struct {
    uint16_t group;
    bool wheels, camera;
  } turns[] = {{0x40, false, true}, {0xC0, true, true}, {0x80, true, false}, {0x00, false, false}, {0xC0, true, true}};
  for (const auto& t : turns) {
    m_world->SetObjectFilter(*ramp, t.group, 0xFFFF);
    for (int frame = 0; frame < 2; ++frame) {
      EXPECT_EQ(m_world->RayCast({0, 1, 5}, {10, 1, 5}, hit, 0x80), t.wheels) << "group " << t.group;
      EXPECT_EQ(m_world->RayCast({0, 1, 5}, {10, 1, 5}, hit, 0x40), t.camera) << "group " << t.group;
    }
  }
}

// The world's answer is the library's broadphase walk to the bit: the body, the point and the
// normal, for bodies of several shapes, two bodies in the same place (a tie the walk's order
// decides), grazing and missing rays, and a ray of no length.
TEST_F(WorldTest, RaysWithAMaskAnswerAsTheBroadphaseWalk) {
  const struct {
    CollisionShapeProperties* shape;
    KIV::GVector3 at;
  } bodies[] = {{Box({1, 1, 1}), {6, 1, 5}},        {Box({1, 1, 1}), {6, 1, 5}},      {Sphere(0.7f), {3, 1.2f, 5}},
                {Box({2, 0.2f, 3}), {12, 0.5f, 8}}, {Sphere(1.0f), {12, 2.0f, 8}},    {Box({0.5f, 4, 0.5f}), {8, 2, 14}}};
  for (const auto& b : bodies) {
    BulletObject* object = Add(b.shape, 0.0f, b.at);
    ASSERT_NE(object, nullptr);
    m_world->SetObjectFilter(*object, 0x82, 0xF73D);
  }
  Add(Box({1, 1, 1}), 0.0f, {9, 1, 5});  // not one to ride on
  Steps(1);
  const struct {
    KIV::GVector3 from, to;
  } rays[] = {{{0, 1, 5}, {10, 1, 5}},      {{10, 1, 5}, {0, 1, 5}},    {{6, 5, 5}, {6, -1, 5}},
              {{3, 3, 5}, {3, 0, 5}},       {{12, 6, 8}, {12, 0, 8}},   {{12.5f, 6, 8.5f}, {12.5f, 0, 8.5f}},
              {{0, 1.5f, 5.5f}, {10, 1.5f, 5.5f}}, {{5.5f, 3, 4.5f}, {6.5f, 0, 5.5f}}, {{8, 8, 10}, {8, 1, 18}},
              {{0, 9, 0}, {20, 9, 20}},     {{6, 1, 5}, {6, 1, 5}},     {{11, 0.55f, 7}, {13, 0.55f, 9}},
              // Down past the post's side, through it and ever further from it.
              {{8.2f, 6, 14}, {8.2f, -1, 14}}, {{8.27f, 6, 14}, {8.27f, -1, 14}}, {{8.4f, 6, 14}, {8.4f, -1, 14}},
              {{8.6f, 6, 14}, {8.6f, -1, 14}}, {{8, 6, 13.5f}, {8, -1, 13.5f}},
              // Longer than the far boxes are passed over for: down onto the post and past it.
              {{8, 1500, 14}, {8, -1, 14}}, {{8.6f, 1500, 14}, {8.6f, -1, 14}}};
  int met = 0;
  for (const auto& r : rays) {
    btCollisionWorld::ClosestRayResultCallback walk(btVector3(r.from.x, r.from.y, r.from.z),
                                                    btVector3(r.to.x, r.to.y, r.to.z));
    walk.m_collisionFilterGroup = 1;
    walk.m_collisionFilterMask = 0x80;
    m_world->GetDynamicsWorld()->rayTest(walk.m_rayFromWorld, walk.m_rayToWorld, walk);
    RayHit hit;
    const bool answered = m_world->RayCast(r.from, r.to, hit, 0x80);
    ASSERT_EQ(answered, walk.hasHit()) << r.from.x << " " << r.from.y << " " << r.from.z;
    if (!answered) continue;
    ++met;
    EXPECT_EQ(hit.object, GetContactRecord(walk.m_collisionObject)->owner);
    const float expected[6] = {walk.m_hitPointWorld.x(),  walk.m_hitPointWorld.y(),  walk.m_hitPointWorld.z(),
                               walk.m_hitNormalWorld.x(), walk.m_hitNormalWorld.y(), walk.m_hitNormalWorld.z()};
    const float answer[6] = {hit.point.x, hit.point.y, hit.point.z, hit.normal.x, hit.normal.y, hit.normal.z};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(answer[i], expected[i]) << r.from.x << " " << r.from.y << " word " << i;
  }
  EXPECT_GE(met, 7);
}

TEST_F(WorldTest, PlacementTestsRestoreTheTransform) {
  Add(Box({2, 2, 2}), 0.0f, {5, 1, 5});
  BulletObject* probe = Add(Box({1, 1, 1}), 1.0f, {15, 1, 15});
  const KIV::GVector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  EXPECT_TRUE(m_world->IsPlacementBlocked(*probe, {5.2f, 1, 5}, 5.0f, z, x, y));
  EXPECT_NEAR(Position(*probe).x, 15.0f, 1e-5f);
  EXPECT_FALSE(m_world->IsPlacementBlocked(*probe, {12, 1, 12}, 5.0f, z, x, y));
  EXPECT_NEAR(Position(*probe).z, 15.0f, 1e-5f);
}

// A body moved since the last step (a bike put back a moment before, in the same step) blocks a
// placement where it now stands, not where it stood.
TEST_F(WorldTest, APlacementTestSeesABodyMovedSinceTheLastStepWhereItNowStands) {
  BulletObject* moved = Add(Box({2, 2, 2}), 1.0f, {5, 1, 5});
  BulletObject* probe = Add(Box({1, 1, 1}), 1.0f, {40, 1, 40});
  const KIV::GVector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  moved->SetTransform({20, 1, 20}, KIV::GQuaternion{0, 0, 0, 1});
  EXPECT_TRUE(m_world->IsPlacementBlocked(*probe, {20.2f, 1, 20}, 5.0f, z, x, y));
  EXPECT_FALSE(m_world->IsPlacementBlocked(*probe, {5.2f, 1, 5}, 5.0f, z, x, y));
}

// The terrain algorithm's contacts for one body, after one step without gravity.
int TerrainContacts(BulletWorld& world, const btCollisionObject* body, btVector3* normal = nullptr,
                    float* depth = nullptr) {
  btDispatcher* dispatcher = world.GetDynamicsWorld()->getDispatcher();
  for (int m = 0; m < dispatcher->getNumManifolds(); ++m) {
    btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
    if (manifold->getBody0() != body && manifold->getBody1() != body) continue;
    if (manifold->getNumContacts() == 0) continue;
    if (normal != nullptr) *normal = manifold->getContactPoint(0).m_normalWorldOnB;
    if (depth != nullptr) *depth = manifold->getContactPoint(0).getDistance();
    return manifold->getNumContacts();
  }
  return 0;
}

TEST_F(WorldTest, TerrainContactsOfSpheresAndBorders) {
  m_world->SetGravity(0.0f);
  m_world->GetDynamicsWorld()->setGravity(btVector3(0, 0, 0));
  BulletObject* resting = Add(Sphere(0.5f), 1.0f, {5, 0.45f, 5});
  BulletObject* lifted = Add(Sphere(0.5f), 1.0f, {9, 0.6f, 9});
  BulletObject* border = Add(Box({1, 1, 1}), 1.0f, {0.3f, 0.6f, 10});
  m_world->StepFixed();
  btVector3 normal;
  float depth = 0.0f;
  EXPECT_EQ(TerrainContacts(*m_world, resting->GetBody(), &normal, &depth), 1);
  EXPECT_NEAR(normal.y(), 1.0f, 1e-5f);
  EXPECT_LT(depth, 0.0f);
  EXPECT_GT(depth, -0.1f);
  EXPECT_EQ(TerrainContacts(*m_world, lifted->GetBody()), 0);
  ASSERT_GT(TerrainContacts(*m_world, border->GetBody(), &normal), 0);
  EXPECT_NEAR(normal.y(), 0.0f, 1e-5f);
  EXPECT_GT(normal.x(), 0.9f) << "the wall pushes back into the mesh";
}

// Every terrain contact of one body after one step without gravity: (normal, depth) pairs.
std::vector<std::pair<btVector3, float>> AllTerrainContacts(BulletWorld& world, const btCollisionObject* body) {
  std::vector<std::pair<btVector3, float>> contacts;
  btDispatcher* dispatcher = world.GetDynamicsWorld()->getDispatcher();
  for (int m = 0; m < dispatcher->getNumManifolds(); ++m) {
    btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
    if (manifold->getBody0() != body && manifold->getBody1() != body) continue;
    for (int c = 0; c < manifold->getNumContacts(); ++c) {
      contacts.emplace_back(manifold->getContactPoint(c).m_normalWorldOnB, manifold->getContactPoint(c).getDistance());
    }
  }
  return contacts;
}

// 1 m cells with the cell at x 4..5, z 2..3 missing.
class NotchWorldTest : public WorldTest {
 protected:
  trackmake::AdjMesh Mesh() const override {
    return terraintest::GridMesh(8, 8, 1.0f, terraintest::Flat, {}, 0, [](int x, int z) { return !(x == 4 && z == 2); });
  }
};

TEST_F(NotchWorldTest, ANotchBetweenTwoSamplePointsGivesAWallAcrossIt) {
  // A sphere of radius 2 at (3.4, 3.5): its sample points at +x (5.4, 3.5) and -z (3.4, 1.5) lie on
  // the mesh and are reached straight from the centre, but the way between them crosses the hole.
  m_world->GetDynamicsWorld()->setGravity(btVector3(0, 0, 0));
  BulletObject* body = Add(Sphere(2.0f), 1.0f, {3.4f, 1.95f, 3.5f});
  ASSERT_NE(body, nullptr);
  m_world->StepFixed();
  int walls = 0;
  for (const auto& [normal, depth] : AllTerrainContacts(*m_world, body->GetBody())) {
    if (std::fabs(normal.y()) > 1e-4f) continue;  // the ground contact
    ++walls;
    EXPECT_NEAR(normal.x(), -std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(normal.z(), std::sqrt(0.5f), 1e-3f);
    EXPECT_LT(depth, 0.0f);
  }
  EXPECT_EQ(walls, 1);
}

TEST_F(WorldTest, ConvexShapesWithoutARoutineMeetTheTerrainThroughTheLibrary) {
  m_world->GetDynamicsWorld()->setGravity(btVector3(0, 0, 0));
  BulletObject* object = Add(Sphere(0.5f), 1.0f, {5, 0.45f, 5});
  const btVector3 centre(0, 0, 0);
  const btScalar radius = 0.5f;
  btMultiSphereShape shape(&centre, &radius, 1);
  btCollisionShape* own = object->GetBody()->getCollisionShape();
  object->GetBody()->setCollisionShape(&shape);
  m_world->StepFixed();
  btVector3 normal;
  float depth = 0.0f;
  EXPECT_GT(TerrainContacts(*m_world, object->GetBody(), &normal, &depth), 0);
  EXPECT_NEAR(std::fabs(normal.y()), 1.0f, 1e-3f);
  EXPECT_LT(depth, 0.0f);
  object->GetBody()->setCollisionShape(own);
}

TEST_F(WorldTest, ShapesDroppedOnTheGroundComeToRest) {
  auto* capsule = MemNew<CapsuleCollisionShapeProperties>();
  capsule->radius = 0.3f;
  capsule->height = 0.6f;
  auto* cylinder = MemNew<CylinderCollisionShapeProperties>();
  cylinder->radius = 0.4f;
  cylinder->height = 0.8f;
  struct {
    BulletObject* object;
    float restHeight;  // of the centre
  } drops[] = {{Add(Sphere(0.5f), 1.0f, {4, 2, 4}), 0.5f},
               {Add(Box({1, 1, 1}), 1.0f, {8, 2, 4}), 0.5f},
               {Add(capsule, 1.0f, {12, 2, 4}), 0.6f},
               {Add(cylinder, 1.0f, {16, 2, 4}), 0.4f}};
  for (const auto& d : drops) d.object->Activate();  // new bodies rest until something wakes them
  Steps(300);
  for (const auto& d : drops) {
    const KIV::GVector3 p = Position(*d.object);
    EXPECT_NEAR(p.y, d.restHeight, 0.08f) << d.restHeight;
    KIV::GVector3 v;
    d.object->GetLinearVelocity(v);
    EXPECT_LT(std::fabs(v.y), 0.05f);
  }
  // A body without a contact record does not meet the terrain.
  btSphereShape shape(0.5f);
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &shape, btVector3(0.1f, 0.1f, 0.1f));
  btRigidBody loose(info);
  btTransform t;
  t.setIdentity();
  t.setOrigin(btVector3(6, 2, 12));
  loose.setWorldTransform(t);
  m_world->GetDynamicsWorld()->addRigidBody(&loose, 1, 0xFF3F);
  Steps(120);
  EXPECT_LT(loose.getWorldTransform().getOrigin().y(), -1.0f);
  m_world->GetDynamicsWorld()->removeRigidBody(&loose);
}

TEST(BulletConstraints, HingeMotorAndSpringLimits) {
  terraintest::ResetCatalogue();
  CZL_AdjMap map;
  ASSERT_TRUE(terraintest::LoadMesh(map, terraintest::GridMesh(2, 2, 2.0f, terraintest::Flat)));
  BulletWorld* world = BulletWorld::Builder::Create(nullptr, 100, 100);
  world->SetTerrain(&map);
  BoxCollisionShapeProperties box;
  ObjectProperties p;
  p.mass = 1.0f;
  p.shape = world->CreateCollisionShape(box, 0.0f);
  Object* a = world->CreateObject(p, nullptr);
  Object* b = world->CreateObject(p, nullptr);
  HingeConstraintProperties hinge;
  Constraint* h = world->CreateConstraint(a, b, hinge);
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(static_cast<btHingeConstraint*>(h->GetBulletConstraint())->getEnableAngularMotor());
  h->SetMaxMotorImpulse(5.0f);
  EXPECT_TRUE(static_cast<btHingeConstraint*>(h->GetBulletConstraint())->getEnableAngularMotor());
  EXPECT_FLOAT_EQ(h->GetMaxMotorImpulse(), 5.0f);
  EXPECT_FLOAT_EQ(h->GetMotorTargetVelocity(), 0.0f);

  SpringConstraintProperties spring;
  spring.angularLowerLimit = {7.0f, -4.0f, 0.0f};
  spring.angularStiffness = {0.0f, 2.0f, 0.0f};
  spring.angularDamp = {3.0f, 0.0f, 0.0f};
  Constraint* s = world->CreateConstraint(a, b, spring);
  ASSERT_NE(s, nullptr);
  btVector3 lower;
  static_cast<btGeneric6DofSpringConstraint*>(s->GetBulletConstraint())->getAngularLowerLimit(lower);
  EXPECT_NEAR(lower.x(), 0.717f, 1e-3f);
  EXPECT_NEAR(lower.y(), 2.283f, 1e-3f);
  EXPECT_EQ(s->GetAngle(), 0.0f);
  EXPECT_EQ(world->CreateConstraint(a, b, ConstraintProperties()), nullptr);
  world->AddObject(*a, false);
  world->AddObject(*b, false);
  world->AddConstraint(*h);
  world->StepFixed();
  world->RemoveConstraint(*h);
  world->RemoveObject(*a);
  world->RemoveObject(*b);
  for (Constraint* c : {h, s}) MemDelete(c);
  for (Object* o : {a, b}) MemDelete(o);
  MemDelete(world);
}

class RagdollTest : public xmltest::XmlFolderTest {};

TEST_F(RagdollTest, BuildsBodiesAndJointsAndSkipsBrokenEntries) {
  ASSERT_TRUE(MakeImage(
      "Data/Physics/RagdollConfig.xml",
      "<btRagdollConfig>"
      "<RigidBody BodyName=\"Pelvis\" Mass=\"10\"><Shape ClassID=\"CapusleXShapeData\" Radius=\"0.1\" Height=\"0.4\"/>"
      "</RigidBody>"
      "<RigidBody BodyName=\"Chest\" Mass=\"8\"><Shape ClassID=\"CapusleXShapeData\" Radius=\"0.2\" Height=\"0.3\"/>"
      "</RigidBody>"
      "<RigidBody BodyName=\"Chest\" Mass=\"8\"><Shape ClassID=\"CapusleXShapeData\" Radius=\"0.2\" Height=\"0.3\"/>"
      "</RigidBody>"
      "<RigidBody BodyName=\"Flat\" Mass=\"1\"><Shape ClassID=\"CapusleXShapeData\" Radius=\"0\" Height=\"0.3\"/>"
      "</RigidBody>"
      "<RigidBody BodyName=\"NoShape\" Mass=\"1\"/>"
      "<Joint ClassID=\"HingeJointData\" JointName=\"Spine\" BodyNameA=\"Pelvis\" BodyNameB=\"Chest\""
      " NumIterations=\"20\"/>"
      "<Joint ClassID=\"ConeJointData\" JointName=\"Neck\" BodyNameA=\"Chest\" BodyNameB=\"Head\"/>"
      "<Joint ClassID=\"ConeJointData\" JointName=\"Self\" BodyNameA=\"Chest\" BodyNameB=\"Chest\"/>"
      "</btRagdollConfig>"));
  terraintest::ResetCatalogue();
  CZL_AdjMap map;
  ASSERT_TRUE(terraintest::LoadMesh(map, terraintest::GridMesh(4, 4, 2.0f, terraintest::Flat)));
  BulletWorld* world = BulletWorld::Builder::Create(nullptr, 100, 100);
  world->SetTerrain(&map);
  const int r = world->CreateRagdoll();
  ASSERT_EQ(r, 0);
  BulletRagdoll* ragdoll = world->GetRagdoll(r);
  EXPECT_EQ(ragdoll->GetBodyCount(), 3) << "no body without a shape or with a capsule of no size";
  ASSERT_EQ(ragdoll->GetJointCount(), 1) << "missing and self-joined bodies give no joint";
  EXPECT_EQ(ragdoll->GetJoint(0)->getOverrideNumSolverIterations(), 20);
  EXPECT_EQ(world->FindRagdollBody(r, "Chest"), 2) << "the later entry of a name";
  EXPECT_EQ(world->FindRagdollBody(r, "Head"), -1);

  // A capsule of radius 0.1 and height 0.4: the matrix sits 0.3 behind the body's origin.
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  m.m[3][0] = 3.0f;
  m.m[3][1] = 1.0f;
  m.m[3][2] = 3.0f;
  world->SetRagdollBodyMatrix(r, 0, m);
  EXPECT_NEAR(ragdoll->GetBody(0)->getWorldTransform().getOrigin().x(), 3.3f, 1e-5f);
  KIV::GMatrix back;
  world->GetRagdollBodyMatrix(r, 0, back);
  EXPECT_NEAR(back.m[3][0], 3.0f, 1e-5f);
  EXPECT_NEAR(back.m[0][0], 1.0f, 1e-5f);

  world->AddRagdollBone(r, "Hips", m, {0, 0, 0});
  EXPECT_EQ(world->FindRagdollBone(r, "Hips"), 0);
  EXPECT_EQ(world->FindRagdollBone(r, "hips"), -1);
  const int objects = world->GetDynamicsWorld()->getNumCollisionObjects();
  world->AddRagdollBodies(r);
  world->AddRagdollJoints(r);
  // The ragdoll lies in a world of its own, on the same terrain: its contacts never reorder the
  // contact solving of the vehicles' world.
  EXPECT_EQ(world->GetDynamicsWorld()->getNumCollisionObjects(), objects);
  ASSERT_NE(world->GetRagdollDynamicsWorld(), nullptr);
  EXPECT_EQ(world->GetRagdollDynamicsWorld()->getNumCollisionObjects(), 1 + 3) << "the terrain and the three bodies";
  for (int i = 0; i < 120; ++i) world->StepFixed();
  EXPECT_LT(ragdoll->GetBody(0)->getWorldTransform().getOrigin().y(), 0.5f) << "the ragdoll falls to the ground";
  EXPECT_GT(ragdoll->GetBody(0)->getWorldTransform().getOrigin().y(), 0.0f) << "and rests on it";
  world->RemoveRagdollJoints(r);
  world->RemoveRagdollBodies(r);
  EXPECT_EQ(world->GetRagdollDynamicsWorld()->getNumCollisionObjects(), 1);
  MemDelete(world);
}

TEST_F(RagdollTest, ABodyWithANegativeOrNonFiniteMassIsLeftOut) {
  ASSERT_TRUE(MakeImage(
      "Data/Physics/RagdollConfig.xml",
      "<btRagdollConfig>"
      "<RigidBody BodyName=\"Pelvis\" Mass=\"10\"><Shape ClassID=\"CapusleXShapeData\" Radius=\"0.1\" Height=\"0.4\"/>"
      "</RigidBody>"
      "<RigidBody BodyName=\"Negative\" Mass=\"-3\"><Shape ClassID=\"CapusleXShapeData\" Radius=\"0.1\" Height=\"0.4\"/>"
      "</RigidBody>"
      "<RigidBody BodyName=\"NotANumber\" Mass=\"nan\"><Shape ClassID=\"CapusleXShapeData\" Radius=\"0.1\" Height=\"0.4\"/>"
      "</RigidBody>"
      "<RigidBody BodyName=\"Infinite\" Mass=\"inf\"><Shape ClassID=\"CapusleXShapeData\" Radius=\"0.1\" Height=\"0.4\"/>"
      "</RigidBody>"
      "<RigidBody BodyName=\"Huge\" Mass=\"1e30\"><Shape ClassID=\"CapusleXShapeData\" Radius=\"0.1\" Height=\"0.4\"/>"
      "</RigidBody>"
      "</btRagdollConfig>"));
  BulletWorld* world = BulletWorld::Builder::Create(nullptr, 100, 100);
  const int r = world->CreateRagdoll();
  ASSERT_EQ(r, 0);
  BulletRagdoll* ragdoll = world->GetRagdoll(r);
  EXPECT_EQ(ragdoll->GetBodyCount(), 1);
  EXPECT_EQ(world->FindRagdollBody(r, "Pelvis"), 0);
  for (const char* name : {"Negative", "NotANumber", "Infinite", "Huge"}) {
    EXPECT_EQ(world->FindRagdollBody(r, name), -1) << name;
  }
  MemDelete(world);
}

// Any other number of a body or a joint that is not finite leaves that entry out like a bad mass; a
// joint to a body left out goes with it.
TEST_F(RagdollTest, ABodyOrJointWithANumberThatIsNotFiniteIsLeftOut) {
  const std::string shape = "<Shape ClassID=\"CapusleXShapeData\" Radius=\"0.1\" Height=\"0.4\"/>";
  const struct {
    const char* chest;  // attributes of the second body
    const char* joint;  // attributes of the hinge between them
    int bodies;
    int joints;
  } cases[] = {
      {"Mass=\"8\"", "LowerLimit=\"-30\" UpperLimit=\"45\"", 2, 1},
      {"Mass=\"8\" AngularDamping=\"nan\"", "LowerLimit=\"-30\" UpperLimit=\"45\"", 1, 0},
      {"Mass=\"8\" Friction=\"inf\"", "LowerLimit=\"-30\" UpperLimit=\"45\"", 1, 0},
      {"Mass=\"8\" Position=\"0,nan,0\"", "LowerLimit=\"-30\" UpperLimit=\"45\"", 1, 0},
      {"Mass=\"8\"", "LowerLimit=\"nan\" UpperLimit=\"45\"", 2, 0},
      {"Mass=\"8\"", "LowerLimit=\"-30\" UpperLimit=\"-inf\"", 2, 0},
      {"Mass=\"8\"", "LowerLimit=\"-30\" UpperLimit=\"45\" PositionA=\"inf,0,0\"", 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.chest) + " / " + c.joint);
    ASSERT_TRUE(MakeImage("Data/Physics/RagdollConfig.xml",
                          "<btRagdollConfig><RigidBody BodyName=\"Pelvis\" Mass=\"10\">" + shape +
                              "</RigidBody><RigidBody BodyName=\"Chest\" " + c.chest + ">" + shape +
                              "</RigidBody><Joint ClassID=\"HingeJointData\" JointName=\"Back\" "
                              "BodyNameA=\"Pelvis\" BodyNameB=\"Chest\" " +
                              c.joint + "/></btRagdollConfig>"));
    BulletWorld* world = BulletWorld::Builder::Create(nullptr, 100, 100);
    const int r = world->CreateRagdoll();
    ASSERT_EQ(r, 0);
    BulletRagdoll* ragdoll = world->GetRagdoll(r);
    EXPECT_EQ(ragdoll->GetBodyCount(), c.bodies);
    EXPECT_EQ(ragdoll->GetJointCount(), c.joints);
    EXPECT_EQ(world->FindRagdollBody(r, "Pelvis"), 0);
    MemDelete(world);
  }
}

// A cone joint's spans are half-angles: a negative one leaves the joint out; a swing span of 0 beside a
// wider one is given the thinnest span, as the solver divides by each span's square; two spans of
// 0 (a joint held fixed) stay as they are.
TEST_F(RagdollTest, AConeJointWithANegativeSpanIsLeftOutAndASwingSpanOf0BesideAWiderOneIsThinnest) {
  const std::string shape = "<Shape ClassID=\"CapusleXShapeData\" Radius=\"0.1\" Height=\"0.4\"/>";
  const struct {
    const char* spans;
    int joints;
    float swing1, swing2;  // radians
  } cases[] = {
      {"SwingSpan1=\"40\" SwingSpan2=\"30\" TwistSpan=\"60\"", 1, 40.0f, 30.0f},
      {"SwingSpan1=\"0\" SwingSpan2=\"40\" TwistSpan=\"60\"", 1, -1.0f, 40.0f},
      {"SwingSpan1=\"40\" TwistSpan=\"60\"", 1, 40.0f, -1.0f},
      {"TwistSpan=\"60\"", 1, 0.0f, 0.0f},
      {"SwingSpan1=\"-1\" SwingSpan2=\"40\" TwistSpan=\"60\"", 0, 0.0f, 0.0f},
      {"SwingSpan1=\"40\" SwingSpan2=\"40\" TwistSpan=\"-5\"", 0, 0.0f, 0.0f},
  };
  constexpr float kDegree = 0.0174532924f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spans);
    ASSERT_TRUE(MakeImage("Data/Physics/RagdollConfig.xml",
                          "<btRagdollConfig><RigidBody BodyName=\"Pelvis\" Mass=\"10\">" + shape +
                              "</RigidBody><RigidBody BodyName=\"Chest\" Mass=\"8\">" + shape +
                              "</RigidBody><Joint ClassID=\"ConeJointData\" JointName=\"Back\" "
                              "BodyNameA=\"Pelvis\" BodyNameB=\"Chest\" " +
                              c.spans + "/></btRagdollConfig>"));
    BulletWorld* world = BulletWorld::Builder::Create(nullptr, 100, 100);
    const int r = world->CreateRagdoll();
    ASSERT_EQ(r, 0);
    BulletRagdoll* ragdoll = world->GetRagdoll(r);
    EXPECT_EQ(ragdoll->GetBodyCount(), 2);
    ASSERT_EQ(ragdoll->GetJointCount(), c.joints);
    if (c.joints == 1) {
      auto* cone = static_cast<btConeTwistConstraint*>(ragdoll->GetJoint(0));
      // -1: the thinnest span, 0.01 rad
      EXPECT_NEAR(cone->getSwingSpan1(), c.swing1 < 0.0f ? 0.01f : c.swing1 * kDegree, 1e-6f);
      EXPECT_NEAR(cone->getSwingSpan2(), c.swing2 < 0.0f ? 0.01f : c.swing2 * kDegree, 1e-6f);
    }
    MemDelete(world);
  }
}

// The riders' ragdolls of one world are built from one reading of the file, each with bodies of its
// own; a new world reads the file again.
TEST_F(RagdollTest, TheRagdollsOfAWorldShareOneReadingOfTheFileButNotTheirBodies) {
  const std::string pelvis =
      "<RigidBody BodyName=\"Pelvis\" Mass=\"10\"><Shape ClassID=\"CapusleXShapeData\" Radius=\"0.1\" "
      "Height=\"0.4\"/></RigidBody>";
  const std::string chest =
      "<RigidBody BodyName=\"Chest\" Mass=\"8\"><Shape ClassID=\"CapusleXShapeData\" Radius=\"0.2\" "
      "Height=\"0.3\"/></RigidBody>";
  ASSERT_TRUE(MakeImage("Data/Physics/RagdollConfig.xml", "<btRagdollConfig>" + pelvis + "</btRagdollConfig>"));
  BulletWorld* world = BulletWorld::Builder::Create(nullptr, 100, 100);
  const int a = world->CreateRagdoll();
  // Changed on disk after the first ragdoll: the world's later ragdolls keep the first reading.
  ASSERT_TRUE(MakeImage("Data/Physics/RagdollConfig.xml", "<btRagdollConfig>" + pelvis + chest + "</btRagdollConfig>"));
  const int b = world->CreateRagdoll();
  ASSERT_EQ(a, 0);
  ASSERT_EQ(b, 1);
  EXPECT_EQ(world->GetRagdoll(a)->GetBodyCount(), 1);
  EXPECT_EQ(world->GetRagdoll(b)->GetBodyCount(), 1);
  EXPECT_EQ(world->FindRagdollBody(b, "Chest"), -1);
  EXPECT_NE(world->GetRagdoll(a)->GetBody(0), world->GetRagdoll(b)->GetBody(0));
  KIV::GMatrix before;
  world->GetRagdollBodyMatrix(b, 0, before);
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  m.m[3][0] = 5.0f;
  world->SetRagdollBodyMatrix(a, 0, m);
  KIV::GMatrix after;
  world->GetRagdollBodyMatrix(b, 0, after);
  EXPECT_EQ(after.m[3][0], before.m[3][0]) << "placing one ragdoll leaves the other where it was";
  world->GetRagdollBodyMatrix(a, 0, after);
  EXPECT_NEAR(after.m[3][0], 5.0f, 1e-5f);
  MemDelete(world);

  BulletWorld* next = BulletWorld::Builder::Create(nullptr, 100, 100);
  const int c = next->CreateRagdoll();
  ASSERT_EQ(c, 0);
  EXPECT_EQ(next->GetRagdoll(c)->GetBodyCount(), 2) << "a new world reads the file as it is now";
  EXPECT_EQ(next->FindRagdollBody(c, "Chest"), 1);
  MemDelete(next);
}

// A one-capsule ragdoll over flat ground, and boxes of 2 x 1 x 2 m beside the track: what a fallen
// rider lies on, or passes through.
class StandInTest : public RagdollTest {
 protected:
  void SetUp() override {
    RagdollTest::SetUp();
    ASSERT_TRUE(MakeImage(
        "Data/Physics/RagdollConfig.xml",
        "<btRagdollConfig>"
        "<RigidBody BodyName=\"Pelvis\" Mass=\"10\"><Shape ClassID=\"CapusleXShapeData\" Radius=\"0.1\" Height=\"0.4\"/>"
        "</RigidBody>"
        "</btRagdollConfig>"));
    terraintest::ResetCatalogue();
    ASSERT_TRUE(terraintest::LoadMesh(m_map, terraintest::GridMesh(4, 4, 2.0f, terraintest::Flat)));
    NewWorld();
  }
  void TearDown() override {
    FreeWorld();
    RagdollTest::TearDown();
  }
  // A new race's world over the ground, in place of the one before and its boxes.
  void NewWorld() {
    FreeWorld();
    m_world = BulletWorld::Builder::Create(nullptr, 100, 100);
    m_world->SetTerrain(&m_map);
  }
  void FreeWorld() {
    for (Object* box : m_boxes) {
      if (static_cast<BulletObject*>(box)->GetBody()->getBroadphaseHandle() != nullptr) m_world->RemoveObject(*box);
      MemDelete(box);
    }
    m_boxes.clear();
    m_properties = ObjectProperties();
    m_made.clear();
    if (m_world != nullptr) MemDelete(m_world);
    m_world = nullptr;
  }
  // A box standing on the ground at (x, 3), added to the race's world.
  Object* AddBox(float x, float mass = 0.0f, uint64_t behaviour = 0) {
    auto* shape = MemNew<BoxCollisionShapeProperties>();  // the box's own properties own it
    shape->size = {2, 1, 2};
    ObjectProperties& made = m_made.emplace_back();
    made.mass = mass;
    made.collisionBehaviourType = behaviour;
    made.collisionShapeProperties = shape;
    made.shape = m_world->CreateCollisionShape(*shape, 0.0f);
    m_properties = made;
    Object* box = m_world->CreateObject(made, nullptr);
    EXPECT_NE(box, nullptr);
    if (box == nullptr) return nullptr;
    m_boxes.push_back(box);
    box->SetTransform({x, 0.5f, 3}, KIV::GQuaternion{0, 0, 0, 1});
    m_world->AddObject(*box, false);
    return box;
  }
  // Drops the ragdoll's capsule from 2.5 m over (x, 3) and lets it settle: how high it lies.
  float Drop(int r, float x) {
    KIV::GMatrix m = KIV::GMatrix::IDENTITY;
    m.m[3][0] = x - 0.3f;  // the capsule's centre 0.3 ahead of its matrix
    m.m[3][1] = 2.5f;
    m.m[3][2] = 3.0f;
    m_world->SetRagdollBodyMatrix(r, 0, m);
    btRigidBody* pelvis = m_world->GetRagdoll(r)->GetBody(0);
    pelvis->setLinearVelocity(btVector3(0, 0, 0));
    pelvis->activate(true);
    for (int i = 0; i < 150; ++i) m_world->StepFixed();
    return pelvis->getWorldTransform().getOrigin().y();
  }
  // The ragdolls' world's only stand-in.
  const btCollisionObject* StandIn() const {
    btCollisionObjectArray& objects = m_world->GetRagdollDynamicsWorld()->getCollisionObjectArray();
    const btCollisionObject* standIn = nullptr;
    for (int i = 0; i < objects.size(); ++i) {
      if (objects[i]->getUserIndex() == BulletWorld::kRagdollStandIn) standIn = objects[i];
    }
    EXPECT_NE(standIn, nullptr);
    return standIn;
  }

  CZL_AdjMap m_map;
  BulletWorld* m_world = nullptr;
  ObjectProperties m_properties;  // of the last box made, a copy that owns nothing
  std::deque<ObjectProperties> m_made;  // each box's own, owning its shapes
  std::vector<Object*> m_boxes;
};

// A fallen rider lies against what stands beside the track: the ragdolls' world holds a stand-in of
// each static body of the race's world, placed, moved and removed with it, while the race's world
// itself stays as it was.
TEST_F(StandInTest, TheRagdollMeetsTheStaticBodiesOfTheRacesWorld) {
  // A plank 1 m high under the ragdoll, made before the ragdolls' world exists.
  Object* post = AddBox(3.0f);
  ASSERT_NE(post, nullptr);
  const int raceObjects = m_world->GetDynamicsWorld()->getNumCollisionObjects();

  const int r = m_world->CreateRagdoll();
  ASSERT_EQ(r, 0);
  m_world->AddRagdollBodies(r);
  ASSERT_NE(m_world->GetRagdollDynamicsWorld(), nullptr);
  EXPECT_EQ(m_world->GetRagdollStaticCount(), 1);
  EXPECT_EQ(m_world->GetDynamicsWorld()->getNumCollisionObjects(), raceObjects) << "the race's world is unchanged";
  // How high the body lies is read above what it lies on: the plank's top, not the ground under it.
  auto clearance = [&]() {
    float height = -1.0f;
    EXPECT_TRUE(m_world->GetRagdollBodyClearance(r, 0, height));
    return height;
  };
  EXPECT_NEAR(Drop(r, 3.0f), 1.1f, 0.05f) << "the ragdoll lies on the plank, not through it";
  EXPECT_NEAR(clearance(), 0.1f, 0.03f) << "on the plank";
  EXPECT_NEAR(Drop(r, 6.0f), 0.1f, 0.05f) << "beside it, on the ground";
  EXPECT_NEAR(clearance(), 0.1f, 0.03f) << "on the ground";

  // The plank moved by the race takes its stand-in along.
  post->SetTransform({6, 0.5f, 3}, KIV::GQuaternion{0, 0, 0, 1});
  EXPECT_NEAR(Drop(r, 6.0f), 1.1f, 0.05f);
  // Removed from the race, it is gone for the ragdoll too.
  m_world->RemoveObject(*post);
  EXPECT_EQ(m_world->GetRagdollStaticCount(), 0);
  EXPECT_NEAR(Drop(r, 6.0f), 0.1f, 0.05f);
  // One added while the ragdolls' world exists is met at once.
  m_world->AddObject(*post, false);
  EXPECT_EQ(m_world->GetRagdollStaticCount(), 1);
  EXPECT_NEAR(Drop(r, 6.0f), 1.1f, 0.05f);
  m_world->RemoveRagdollBodies(r);
}

// An invisible respawn gate the bikes ride through gets no stand-in: a fallen rider dropped on one
// lies on the ground under it. Triggers one sees (an intact breakable fence, a bush) hold the rider
// up as a plank does.
TEST_F(StandInTest, AFallenRiderPassesThroughARespawnGateOnly) {
  const uint64_t trigger = g_collisionCategoryTrigger.mask;
  struct Case {
    const char* what;
    uint64_t behaviour;
    int standIns;
    float restsAt;
  };
  const Case cases[] = {
      {"a plank", 0, 1, 1.1f},
      {"an intact breakable fence", trigger, 1, 1.1f},
      {"a bender", trigger | g_collisionCategoryBender.mask, 1, 1.1f},
      {"a respawn gate", trigger | g_collisionCategoryRespawn.mask, 0, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewWorld();
    ASSERT_NE(AddBox(3.0f, 0.0f, c.behaviour), nullptr);
    const int r = m_world->CreateRagdoll();
    ASSERT_EQ(r, 0);
    EXPECT_EQ(m_world->GetRagdollStaticCount(), c.standIns);
    m_world->AddRagdollBodies(r);
    EXPECT_NEAR(Drop(r, 3.0f), c.restsAt, 0.05f);
    m_world->RemoveRagdollBodies(r);
  }
}

// The stand-ins are compared with their bodies only after something placed a body with a stand-in,
// gave a body a mass or made it kinematic; a body that is not static is compared at every step, since
// nothing tells when the library's step moves it.
TEST_F(StandInTest, AStandInFollowsABodyGivenAMassAgainWithoutBeingPlaced) {
  Object* plank = AddBox(3.0f, 5.0f);
  ASSERT_NE(plank, nullptr);
  ObjectProperties light(m_properties);
  light.mass = 0.0f;
  plank->ApplyProperties(light);
  btRigidBody* body = static_cast<BulletObject*>(plank)->GetBody();
  ASSERT_TRUE(body->isStaticObject());
  ASSERT_EQ(m_world->CreateRagdoll(), 0);
  ASSERT_EQ(m_world->GetRagdollStaticCount(), 1);
  const btCollisionObject* standIn = StandIn();
  ASSERT_NE(standIn, nullptr);
  m_world->StepFixed();
  m_world->StepFixed();  // compared with every body static: passed over from now on until told

  ObjectProperties heavy(m_properties);
  heavy.mass = 5.0f;
  plank->ApplyProperties(heavy);
  body->setLinearVelocity(btVector3(2, 0, 0));
  body->activate(true);
  const btTransform start = body->getWorldTransform();
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    m_world->StepFixed();
    EXPECT_TRUE(standIn->getWorldTransform() == body->getWorldTransform());
  }
  EXPECT_GT(body->getWorldTransform().getOrigin().x() - start.getOrigin().x(), 0.1f) << "the plank moved";
}

// A static body of other code carries no contact record, so nothing tells when it is placed: its
// stand-in is compared at every step.
TEST_F(StandInTest, AStandInFollowsAPlainBodyOfOtherCode) {
  btBoxShape shape(btVector3(1, 0.5f, 1));
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &shape);
  info.m_startWorldTransform.setOrigin(btVector3(3, 0.5f, 3));
  btRigidBody plain(info);
  m_world->GetDynamicsWorld()->addRigidBody(&plain);
  ASSERT_EQ(m_world->CreateRagdoll(), 0);
  ASSERT_EQ(m_world->GetRagdollStaticCount(), 1);
  const btCollisionObject* standIn = StandIn();
  ASSERT_NE(standIn, nullptr);
  m_world->StepFixed();
  m_world->StepFixed();
  btTransform moved(btQuaternion(btVector3(0, 1, 0), 0.5f), btVector3(6, 0.5f, 2));
  plain.setWorldTransform(moved);
  m_world->StepFixed();
  EXPECT_TRUE(standIn->getWorldTransform() == moved);
  m_world->GetDynamicsWorld()->removeRigidBody(&plain);
  FreeWorld();  // its stand-in shares the shape on the stack
}

// The pose a fallen rider hands over is the animated one: a limb in a plank, or in the ground under
// one, must not start there (the plank holds it under itself). The ragdoll rises as a whole, its
// pose kept, onto the plank or out of the open ground; nothing taller than the rider is climbed.
TEST_F(RagdollTest, AHandedOverPoseRisesOutOfTheGroundAndThePlanks) {
  ASSERT_TRUE(MakeImage(
      "Data/Physics/RagdollConfig.xml",
      "<btRagdollConfig>"
      "<RigidBody BodyName=\"Pelvis\" Mass=\"10\"><Shape ClassID=\"CapusleXShapeData\" Radius=\"0.1\" Height=\"0.4\"/>"
      "</RigidBody>"
      "<RigidBody BodyName=\"Foot\" Mass=\"2\"><Shape ClassID=\"CapusleXShapeData\" Radius=\"0.1\" Height=\"0.4\"/>"
      "</RigidBody>"
      "</btRagdollConfig>"));
  terraintest::ResetCatalogue();
  CZL_AdjMap map;
  ASSERT_TRUE(terraintest::LoadMesh(map, terraintest::GridMesh(8, 8, 2.0f, terraintest::Flat)));
  BulletWorld* world = BulletWorld::Builder::Create(nullptr, 100, 100);
  world->SetTerrain(&map);
  // A plank 0.2 m high around x 3 and a post 3 m high around x 9, both static.
  std::deque<ObjectProperties> kept;  // each owns its shape, which the bodies use
  auto place = [&](KIV::GVector3 size, KIV::GVector3 at) {
    auto* shape = MemNew<BoxCollisionShapeProperties>();  // the properties own it
    shape->size = size;
    ObjectProperties& properties = kept.emplace_back();
    properties.mass = 0.0f;
    properties.collisionShapeProperties = shape;
    properties.shape = world->CreateCollisionShape(*shape, 0.0f);
    Object* object = world->CreateObject(properties, nullptr);
    object->SetTransform(at, KIV::GQuaternion{0, 0, 0, 1});
    world->AddObject(*object, false);
    return object;
  };
  Object* plank = place({2, 0.2f, 2}, {3, 0.1f, 3});
  Object* post = place({2, 3, 2}, {9, 1.5f, 3});
  ASSERT_NE(plank, nullptr);
  ASSERT_NE(post, nullptr);

  const int r = world->CreateRagdoll();
  ASSERT_EQ(r, 0);
  BulletRagdoll* ragdoll = world->GetRagdoll(r);
  ASSERT_EQ(ragdoll->GetBodyCount(), 2);
  EXPECT_EQ(world->GetRagdollStaticCount(), 2);
  auto centreY = [&](int body) { return ragdoll->GetBody(body)->getWorldTransform().getOrigin().y(); };
  auto handOver = [&](float x, float pelvisY, float footY) {
    world->RemoveRagdollBodies(r);
    for (int body = 0; body < 2; ++body) {
      KIV::GMatrix m = KIV::GMatrix::IDENTITY;
      m.m[3][0] = x - 0.3f;  // the capsule's centre 0.3 ahead of its matrix
      m.m[3][1] = body == 0 ? pelvisY : footY;
      m.m[3][2] = body == 0 ? 3.0f : 3.4f;
      world->SetRagdollBodyMatrix(r, body, m);
    }
    world->AddRagdollBodies(r);
  };
  struct Case {
    const char* what;
    float x, pelvisY, footY;
    float footAfter;  // the foot's centre once in the world; the pelvis keeps its height above it
  };
  const Case cases[] = {
      {"a pose clear of the ground stays", 6.0f, 1.0f, 0.5f, 0.5f},
      {"a foot in the open ground rises out of it", 6.0f, 1.0f, -0.3f, 0.1f},
      {"a foot inside the plank rises onto its top", 3.0f, 1.0f, 0.1f, 0.3f},
      {"a foot under the plank and in the ground rises onto the plank", 3.0f, 1.0f, -0.2f, 0.3f},
      {"a foot deep in a post taller than the rider is not thrown onto it", 9.0f, 1.0f, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    handOver(c.x, c.pelvisY, c.footY);
    EXPECT_NEAR(centreY(1), c.footAfter, 0.02f);
    EXPECT_NEAR(centreY(0) - centreY(1), c.pelvisY - c.footY, 1e-4f) << "the pose is kept";
    EXPECT_NEAR(ragdoll->GetStartLift(), c.footAfter - c.footY, 0.02f);
  }

  // Out of the ground, the foot stays on it.
  handOver(6.0f, 1.0f, -0.3f);
  for (int i = 0; i < 60; ++i) world->StepFixed();
  EXPECT_GT(centreY(1), 0.05f);

  // Laid on the plank, the ragdoll touches it; on the open ground it touches no static.
  handOver(3.0f, 0.42f, 0.32f);
  for (int i = 0; i < 30; ++i) world->StepFixed();
  EXPECT_EQ(ragdoll->GetTouchedStaticCount(), 1);
  EXPECT_NEAR(centreY(1), 0.3f, 0.03f) << "still on the plank";
  handOver(6.0f, 0.12f, 0.12f);
  for (int i = 0; i < 30; ++i) world->StepFixed();
  EXPECT_EQ(ragdoll->GetTouchedStaticCount(), 0);

  world->RemoveRagdollBodies(r);
  world->RemoveObject(*plank);
  world->RemoveObject(*post);
  MemDelete(plank);
  MemDelete(post);
  MemDelete(world);
}

// A rider fallen on a slope: his fall rests the pose's origin on the ground under it, so a limb
// uphill of it may start in the slope. No body starts in the ground, and none sinks into it.
TEST_F(RagdollTest, APoseHandedOverOnASlopeStartsAndStaysOutOfIt) {
  ASSERT_TRUE(MakeImage(
      "Data/Physics/RagdollConfig.xml",
      "<btRagdollConfig>"
      "<RigidBody BodyName=\"Pelvis\" Mass=\"10\"><Shape ClassID=\"CapusleXShapeData\" Radius=\"0.14\" Height=\"0.12\"/>"
      "</RigidBody>"
      "<RigidBody BodyName=\"Calf\" Mass=\"4\"><Shape ClassID=\"CapusleXShapeData\" Radius=\"0.06\" Height=\"0.3\"/>"
      "</RigidBody>"
      "</btRagdollConfig>"));
  terraintest::ResetCatalogue();
  CZL_AdjMap map;
  constexpr float kRise = 0.27f;  // 15 degrees, rising along x
  ASSERT_TRUE(terraintest::LoadMesh(map, terraintest::GridMesh(8, 8, 2.0f, [](float x, float) { return kRise * x; })));
  BulletWorld* world = BulletWorld::Builder::Create(nullptr, 100, 100);
  world->SetTerrain(&map);
  const int r = world->CreateRagdoll();
  BulletRagdoll* ragdoll = world->GetRagdoll(r);
  ASSERT_EQ(ragdoll->GetBodyCount(), 2);
  struct Case {
    const char* what;
    float calfAhead;  // how far uphill (+) or downhill (-) of the pelvis the calf lies, level with it
  };
  const Case cases[] = {{"the calf uphill", 0.8f}, {"the calf downhill", -0.8f}, {"both at one place", 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world->RemoveRagdollBodies(r);
    // The pelvis's lowest point on the ground under its middle, the calf level with it.
    const float x = 6.0f;
    const float pelvisY = kRise * x + 0.14f;
    for (int body = 0; body < 2; ++body) {
      KIV::GMatrix m = KIV::GMatrix::IDENTITY;
      const float along = body == 0 ? 0.0f : c.calfAhead;
      m.m[3][0] = x + along - (body == 0 ? 0.2f : 0.21f);  // each capsule's middle its half length ahead
      m.m[3][1] = pelvisY;
      m.m[3][2] = 5.0f + (body == 0 ? 0.0f : 0.3f);
      world->SetRagdollBodyMatrix(r, body, m);
    }
    const float before = ragdoll->GetDeepestGroundDepth();
    world->AddRagdollBodies(r);
    EXPECT_NEAR(ragdoll->GetStartLift(), before, 0.01f) << "the rise is the deepest limb's depth";
    EXPECT_LT(ragdoll->GetDeepestGroundDepth(), 0.005f) << "no body starts in the ground";
    for (int i = 0; i < 90; ++i) world->StepFixed();
    EXPECT_LT(ragdoll->GetDeepestGroundDepth(), 0.03f) << "nor sinks into it";
    if (c.calfAhead > 0.0f) {
      EXPECT_GT(before, 0.1f) << "the uphill calf was handed over in the slope";
    }
  }
  world->RemoveRagdollBodies(r);
  MemDelete(world);
}

}  // namespace bullet_world_tests
