// What a track object's Phy* properties make of its physics record, and its collision shape.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "CollidablesTestSupport.h"
#include "collidables/CollidableMath.h"
#include "collidables/CollidableObjectsProcessor.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/VertexBuffer.h"
#include "physics/bullet/BulletShapes.h"

namespace {

using namespace colltest;
using Physics::ObjectProperties;

// The tests share a manager and a table entry "Heavy", which an object uses as a template by
// naming it in PhyMaterial. Its shape type is left at its default, which is why the case naming it
// expects shape 0.
class TrackObjectPropertiesTest : public CollidablesTest {
 protected:
  void SetUp() override {
    CollidablesTest::SetUp();
    // An ASSERT that fails in the base SetUp returns only from that function, so this one must
    // stop by itself before it uses what was not set up.
    if (HasFatalFailure()) return;
    m_manager = MakeManager();
    auto& table = CollidableObjectManager::GetObjectTable().PropertyMap;
    ObjectProperties heavy;
    heavy.id = CObjectId("Heavy");
    heavy.materialId = CObjectId("DIRT");
    heavy.mass = 300.0f;
    heavy.linearDamping = 0.25f;
    heavy.angularDamping = 0.75f;
    table.InsertOrAssign(heavy.id, std::move(heavy));
  }
  // The record the manager reads for an object with these properties, from a template of shape 1.
  ObjectProperties Read(std::initializer_list<std::pair<const char*, KIV::GVariant>> values) {
    KIV::CObject3d* object = AddObject("Thing", {}, {1, 1, 1});
    for (const auto& [name, value] : values) objtest::SetProperty(object, name, value);
    ObjectProperties properties;
    properties.collisionShapeType = 1;
    properties.id = CObjectId("Thing");
    m_manager->ReadObjectProperties(properties, *Of(object));
    return properties;
  }
  // The variant's type matters as much as its value: a PhyType set through Int is ignored where
  // one set through Text is read.
  static KIV::GVariant Text(const char* text) {
    KIV::GVariant v;
    v.SetString(text);
    return v;
  }
  static KIV::GVariant Real(float value) {
    KIV::GVariant v;
    v.SetReal(value);
    return v;
  }
  static KIV::GVariant Int(int value) {
    KIV::GVariant v;
    v.SetInt(value);
    return v;
  }
  static KIV::uint64 Mask(const Physics::CollisionCategory& category) { return category.mask; }

  ManagerPtr m_manager;
};

TEST_F(TrackObjectPropertiesTest, PropertiesMakeTheRecord) {
  using namespace Physics;
  const KIV::uint64 trigger = Mask(g_collisionCategoryTrigger), kinematic = Mask(g_collisionCategoryKinematic);
  struct Case {
    const char* label;
    std::initializer_list<std::pair<const char*, KIV::GVariant>> values;
    KIV::int32 shape;
    KIV::int32 group;
    KIV::uint64 mask;
    float mass;
  };
  // Shape, group and mask start as 1, 0x40 and 0, the record of a static object that stops the
  // camera. A mass above 0 clears 0x40 and brings in a kinematic mask; a trigger clears 0x40 too,
  // and a ramp adds 0x80, giving 0xC0. Wooden_Fence raises a mass above 0 to at least 80: 20
  // becomes 80, 100 stays, 0 stays 0. Naming Heavy replaces the mass of 5 with 300, though PhyMass
  // is listed first.
  const Case cases[] = {
      {"nothing: the template, static, stops the camera", {}, 1, 0x40, 0, 0.0f},
      {"hemisphere then cone: the shape comes last", {{"PhyType", Text("Hemisphere")}, {"PhyShape", Text("Cone")}}, 64, 0x40, 0, 0.0f},
      {"fence of 20 weighs 80", {{"PhyMaterial", Text("Wooden_Fence")}, {"PhyMass", Real(20)}}, 1, 0, kinematic, 80.0f},
      {"fence of 0 stays static", {{"PhyMaterial", Text("Wooden_Fence")}, {"PhyMass", Real(0)}}, 1, 0x40, 0, 0.0f},
      {"fence of 100 stays 100", {{"PhyMaterial", Text("Wooden_Fence")}, {"PhyMass", Real(100)}}, 1, 0, kinematic, 100.0f},
      {"a named template replaces the mass", {{"PhyMass", Real(5)}, {"PhyMaterial", Text("Heavy")}}, 0, 0, kinematic, 300.0f},
      {"a static breakable is a trigger", {{"PhyTrigger", Text("Breakable")}}, 1, 0, trigger, 0.0f},
      {"mass makes kinematic", {{"PhyMass", Real(5)}}, 1, 0, kinematic, 5.0f},
      {"kinematic-zero keeps it dynamic", {{"PhyMass", Real(5)}, {"PhyType", Text("KINEMATICZERO")}}, 1, 0,
       Mask(g_collisionCategoryKinematicZero), 5.0f},
      {"a numeric type is ignored", {{"PhyType", Int(2)}}, 1, 0x40, 0, 0.0f},
      {"an unknown shape keeps the template's", {{"PhyShape", Text("Blob")}}, 1, 0x40, 0, 0.0f},
      {"a ramp is drivable", {{"PhyGroupType", Text("Ramp")}}, 1, 0xC0, Mask(g_collisionCategoryLaunchingRamp), 0.0f},
      {"ignoring the camera", {{"PhyIgnoreCameraCollision", Text("true")}}, 1, 0, 0, 0.0f},
      {"a bender", {{"PhyType", Text("Bender")}}, 1, 0, trigger | Mask(g_collisionCategoryBender), 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ObjectProperties p = Read(c.values);
    EXPECT_EQ(p.collisionShapeType, c.shape);
    EXPECT_EQ(p.collisionGroupType, c.group);
    EXPECT_EQ(p.collisionBehaviourType, c.mask);
    EXPECT_FLOAT_EQ(p.mass, c.mass);
    // Taking over the template Heavy must not take over its id, since records are stored in the
    // table by id.
    EXPECT_EQ(p.id, CObjectId("Thing")) << "the object keeps its own id";
    // Reading properties makes no shape; that is left to CreateCollisionShape.
    EXPECT_EQ(p.shape, nullptr);
  }
  // A named template wins over the object's own damping too: 0.1 is given, 0.25 comes out.
  const ObjectProperties heavy = Read({{"PhyLinearDamping", Real(0.1f)}, {"PhyMaterial", Text("Heavy")}});
  EXPECT_FLOAT_EQ(heavy.linearDamping, 0.25f);
  EXPECT_FLOAT_EQ(heavy.angularDamping, 0.75f);
  EXPECT_NE(heavy.material, nullptr);
}

TEST_F(TrackObjectPropertiesTest, LateCategoriesAreLookedUpOnce) {
  // The category table belongs to the process and keeps what is added, so a second run of this
  // test in one process could not begin with the category missing.
  if (Physics::CollisionCategoryTable::Find(CObjectId("RaceBarrier")) != nullptr) {
    GTEST_SKIP() << "another test of this process made the category";
  }
  const KIV::GVariant barrier = Text("RaceBarrier");
  // This first read must come before the category is made: it stores the failed lookup, which the
  // read after FindOrAdd still uses. Only after ForgetCategoryLookups is the new category found.
  EXPECT_EQ(Read({{"PhyGroupType", barrier}}).collisionBehaviourType, 0u);
  const Physics::CollisionCategory* made = Physics::CollisionCategoryTable::FindOrAdd(CObjectId("RaceBarrier"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Read({{"PhyGroupType", barrier}}).collisionBehaviourType, 0u) << "the missing category is kept missing";
  CollidableObjectManager::ForgetCategoryLookups();
  EXPECT_EQ(Read({{"PhyGroupType", barrier}}).collisionBehaviourType,
            made->mask | Physics::g_collisionCategoryKinematic.mask);
}

// The codes are bits and may be combined, so the order of testing decides: 8 | 2 gives class 6
// because 8 is tested before 2, and 2 | 64 gives class 1 because 2 comes before 64. A code of 0
// falls in class 0 with 1, and 16 and 1024 share class 2. Of these cases, only those with bit 8
// take no pooled shape.
TEST_F(TrackObjectPropertiesTest, ShapeClassesTakeTheFirstBitThatMatches) {
  const struct {
    KIV::int32 code;
    int shapeClass;
    bool pooled;
  } cases[] = {{1, 0, true}, {0, 0, true}, {2, 1, true}, {4, 5, true}, {8, 6, false}, {16, 2, true},
               {32, 3, true}, {64, 4, true}, {1024, 2, true}, {8 | 2, 6, false}, {2 | 64, 1, true}};
  for (const auto& c : cases) {
    ObjectProperties p;
    p.collisionShapeType = c.code;
    EXPECT_EQ(GetShapeClass(p), c.shapeClass) << c.code;
    EXPECT_EQ(UsesPooledShape(p), c.pooled) << c.code;
  }
}

// The shape of a box entry: its size signed by the object's mirroring, its body placed at the box
// centre unless it bends.
TEST_F(TrackObjectPropertiesTest, BoxShapesFollowTheObject) {
  auto& table = CollidableObjectManager::GetObjectTable().PropertyMap;
  // Half size 1 gives a full size of 2, signed by the scale, so -2 when mirrored. The offset of -1
  // in y is half the height of 2; a bender keeps offset 0.
  const struct {
    const char* name;
    float scale;
    const char* type;
    float size;
    float offsetY;
  } cases[] = {{"Plain", 1.0f, nullptr, 2.0f, -1.0f}, {"Mirrored", -1.0f, nullptr, -2.0f, -1.0f},
               {"Bent", 1.0f, "Bender", 2.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KIV::CObject3d* object = AddObject(c.name, {}, {1, 1, 1}, {}, c.scale);
    if (c.type != nullptr) objtest::SetString(object, "PhyType", c.type);
    ObjectProperties p;
    p.id = CObjectId(c.name);
    m_manager->ReadObjectProperties(p, *Of(object));
    table.InsertOrAssign(p.id, std::move(p));
    // The entry has to be in the table first, since the shape is made into the entry stored under
    // the object's name.
    m_manager->CreateCollisionShape(*Of(object));
    const ObjectProperties* entry = Entry(c.name);
    ASSERT_NE(entry->shape, nullptr);
    auto* box = dynamic_cast<Physics::BulletCollidableBox*>(entry->shape);
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(entry->graphicOriginOffset.y, c.offsetY);
    EXPECT_NEAR(static_cast<btBoxShape*>(box->GetShape())->getHalfExtentsWithMargin().x(), c.size / 2, 1e-4)
        << "the world receives the signed size";
    Physics::CollisionShape* first = entry->shape;
    m_manager->CreateCollisionShape(*Of(object));
    EXPECT_EQ(entry->shape, first) << "an entry's shape is made once";
  }
}

// Mesh and hull entries read the render mesh; without indices or vertices they get no shape.
TEST_F(TrackObjectPropertiesTest, MeshAndHullShapesComeFromTheRenderMesh) {
  auto& table = CollidableObjectManager::GetObjectTable().PropertyMap;
  KIV::CObject3d* wall = AddObject("Wall", {}, {1, 1, 1}, {{"PhyShape", "CMesh"}});
  KIV::CObject3d* rock = AddObject("Rock", {}, {1, 1, 1}, {{"PhyShape", "ConvexHull"}});
  KIV::CObject3d* bare = AddObject("Bare", {}, {1, 1, 1}, {{"PhyShape", "CMesh"}});
  // Texture coordinates come first and take two floats, so the position starts at byte 8 of a
  // vertex. A reader that took the position to be at offset 0 would get wrong points here.
  const KIV::VertexElement elements[] = {{KIV::kVertexTypeFloat2, KIV::kVertexUsageTexCoord, 0},
                                         {KIV::kVertexTypeFloat3, KIV::kVertexUsagePosition, 0},
                                         KIV::kVertexElementEnd};
  for (KIV::CObject3d* object : {wall, rock}) {
    Ref<KIV::IVertexBuffer> vertices(KIV::NewObject<KIV::IVertexBuffer>(4u, elements));
    auto* bytes = static_cast<KIV::uint8*>(vertices->LockData(KIV::kLockWrite));
    const float points[4][3] = {{-1, 0, -1}, {1, 0, -1}, {-1, 2, 1}, {1, 2, 1}};
    for (int i = 0; i < 4; ++i) std::memcpy(bytes + i * vertices->GetStride() + 8, points[i], sizeof points[i]);
    vertices->UnlockData();
    object->GetMesh()->AddVertexBuffer(vertices);
    Ref<KIV::CIndexBuffer> indices(KIV::NewObject<KIV::CIndexBuffer>(6u, KIV::CIndexBuffer::kFormatIndex16));
    KIV::uint16* index = indices->Lock(KIV::kLockWrite);
    // Two triangles, (0, 1, 2) and (1, 3, 2), share the edge between points 1 and 2; hence the
    // triangle count of 2 below.
    for (KIV::uint16 i : {0, 1, 2, 1, 3, 2}) *index++ = i;
    indices->Unlock();
    object->GetMesh()->SetIndexBuffer(indices);
  }
  for (KIV::CObject3d* object : {wall, rock, bare}) {
    ObjectProperties p;
    p.id = CObjectId(object->GetName());
    m_manager->ReadObjectProperties(p, *Of(object));
    table.InsertOrAssign(p.id, std::move(p));
    m_manager->CreateCollisionShape(*Of(object));
  }
  auto* mesh = dynamic_cast<Physics::BulletCollidableMesh*>(Entry("Wall")->shape);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetTriangleCount(), 2);
  ASSERT_NE(Entry("Rock")->shape, nullptr);
  EXPECT_FLOAT_EQ(Entry("Rock")->graphicOriginOffset.y, -1.0f) << "the hull is centred on the box";
  EXPECT_EQ(Entry("Bare")->shape, nullptr) << "a mesh without indices";

  Physics::MeshCollisionShapeProperties read;
  // The origin is taken off each position: point 2 is (-1, 2, 1), so with origin (0, 1, 0) its y
  // is 2 - 1 = 1.
  CollidableObjectManager::FillMeshShape(wall->GetMesh(), {0, 1, 0}, read);
  ASSERT_EQ(read.vertices.Count(), 4);
  EXPECT_FLOAT_EQ(read.vertices[2].y, 1.0f) << "positions relative to the origin";
  EXPECT_EQ(read.indices.Count(), 6);
}

}  // namespace
