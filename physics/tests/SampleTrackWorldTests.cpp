// The physics world on the sample track of the game folder: shapes dropped on the start straight
// come to rest on the ground, the sample ragdoll falls and rests, and a box thrown at the outer
// border stops there.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/ZL_App.h"
#include "genericlib/MemoryHelpers.h"
#include "physics/bullet/BulletObject.h"
#include "physics/bullet/BulletRagdoll.h"
#include "physics/bullet/BulletWorld.h"
#include "physics/data/ObjectProperties.h"
#include "physics/data/ResourceManager.h"
#include "physics/terrain/AdjMapFollower.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/tests/GameFolderPhysicsTests.h"
#include "tools/trackmake/TrackBuilder.h"

namespace sampletrack_world_tests {

#if defined(ZEPH_SAMPLE_TRACK)

using namespace Physics;

class SampleTrackWorld : public physicstest::GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    CZL_App app;
    ASSERT_TRUE(app.LoadMaterials());
    std::ifstream in(ZEPH_SAMPLE_TRACK, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    ASSERT_TRUE(trackmake::ParseTrack(text.str(), m_track, error)) << error;
    m_builder = std::make_unique<trackmake::TrackBuilder>(m_track);
    ASSERT_EQ(m_map.Load("Data\\Tracks\\SampleTrack\\SampleTrack.adj"), 0);
    m_world = BulletWorld::Builder::Create(nullptr, 1000, 1000);
    m_world->SetTerrain(&m_map);
  }
  void TearDown() override {
    for (Object* object : m_objects) {
      m_world->RemoveObject(*object);
      MemDelete(object);
    }
    MemDelete(m_world);
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    GameFolderTest::TearDown();
  }

  float Ground(float x, float z) {
    CZL_AdjMapFollower probe;
    EXPECT_TRUE(probe.LocateAt(x, z, &m_map));
    return probe.GetPosition().y;
  }
  Object* Drop(CollisionShapeProperties* shape, const KIV::GVector3& at) {
    auto& p = m_properties.emplace_back(std::make_unique<ObjectProperties>());
    p->mass = 10.0f;
    p->collisionShapeProperties = shape;
    p->shape = m_world->CreateCollisionShape(*shape, 0.0f);
    Object* object = m_world->CreateObject(*p, nullptr);
    EXPECT_NE(object, nullptr);
    m_objects.push_back(object);
    object->SetTransform(at, KIV::GQuaternion{0, 0, 0, 1});
    m_world->AddObject(*object, false);
    object->Activate();
    return object;
  }
  static KIV::GVector3 Position(const Object& object) {
    KIV::GVector3 p;
    KIV::GQuaternion q;
    object.GetTransform(p, q);
    return p;
  }
  void Seconds(float seconds) {
    for (int i = 0; i < int(seconds * 60.0f); ++i) m_world->StepFixed();
  }

  trackmake::TrackDescription m_track;
  std::unique_ptr<trackmake::TrackBuilder> m_builder;
  CZL_AdjMap m_map;
  Physics::ResourceManager m_resources;  // the game's material physics, for a test that asks for it
  BulletWorld* m_world = nullptr;
  std::vector<std::unique_ptr<ObjectProperties>> m_properties;
  std::vector<Object*> m_objects;
};

TEST_F(SampleTrackWorld, ShapesComeToRestOnTheStartStraight) {
  auto* sphere = MemNew<SphereCollisionShapeProperties>();
  sphere->radius = 0.4f;
  auto* box = MemNew<BoxCollisionShapeProperties>();
  box->size = {0.8f, 0.8f, 0.8f};
  auto* capsule = MemNew<CapsuleCollisionShapeProperties>();
  capsule->radius = 0.3f;
  capsule->height = 0.6f;
  auto* cylinder = MemNew<CylinderCollisionShapeProperties>();
  cylinder->radius = 0.4f;
  cylinder->height = 0.8f;
  const auto& centre = m_builder->GetCentreLine();
  // The centre's height above the ground at rest: a capsule may stand or lie.
  struct {
    CollisionShapeProperties* shape;
    size_t sample;
    float low, high;
  } drops[] = {{sphere, 10, 0.35f, 0.45f}, {box, 20, 0.35f, 0.45f}, {capsule, 30, 0.25f, 0.65f},
               {cylinder, 40, 0.35f, 0.45f}};
  std::vector<Object*> dropped;
  for (const auto& d : drops) {
    const auto& c = centre[d.sample];
    dropped.push_back(Drop(d.shape, {c.x, Ground(c.x, c.z) + 2.0f, c.z}));
  }
  Seconds(4.0f);
  for (size_t i = 0; i < dropped.size(); ++i) {
    const KIV::GVector3 p = Position(*dropped[i]);
    const float above = p.y - Ground(p.x, p.z);
    EXPECT_GT(above, drops[i].low) << "shape " << i;
    EXPECT_LT(above, drops[i].high) << "shape " << i;
    KIV::GVector3 v;
    dropped[i]->GetLinearVelocity(v);
    EXPECT_LT(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 0.1f) << "shape " << i;
  }
}

TEST_F(SampleTrackWorld, TheRagdollFallsOntoTheStartStraightAndRests) {
  const int r = m_world->CreateRagdoll();
  ASSERT_GE(r, 0);
  BulletRagdoll* ragdoll = m_world->GetRagdoll(r);
  ASSERT_EQ(ragdoll->GetBodyCount(), 11);
  ASSERT_EQ(ragdoll->GetJointCount(), 10);
  const auto& c = m_builder->GetCentreLine()[15];
  const float ground = Ground(c.x, c.z);
  for (int b = 0; b < ragdoll->GetBodyCount(); ++b) {
    KIV::GMatrix m = KIV::GMatrix::IDENTITY;
    m.m[3][0] = c.x - 0.4f + 0.1f * float(b % 3);
    m.m[3][1] = ground + 1.0f + 0.2f * float(b);
    m.m[3][2] = c.z + 0.3f * float(b % 4);
    m_world->SetRagdollBodyMatrix(r, b, m);
  }
  m_world->AddRagdollBodies(r);
  m_world->AddRagdollJoints(r);
  Seconds(6.0f);
  for (int b = 0; b < ragdoll->GetBodyCount(); ++b) {
    const btRigidBody* body = ragdoll->GetBody(b);
    const btVector3& o = body->getWorldTransform().getOrigin();
    const float above = o.y() - Ground(o.x(), o.z());
    EXPECT_GT(above, -0.05f) << "body " << b;
    EXPECT_LT(above, 0.8f) << "body " << b;
    EXPECT_LT(body->getLinearVelocity().length(), 0.3f) << "body " << b;
  }
  m_world->RemoveRagdollJoints(r);
  m_world->RemoveRagdollBodies(r);
}

// A rider thrown off his bike in the air, over the dirt after the start straight: each body of the
// sample ragdoll (its joints left out, so each is alone) comes down at gravity's pace and slides to
// a stop on the ground, as the game's materials grip it. (A damping that held a falling body at
// 2.2 m/s had him sink through the air for a second.)
TEST_F(SampleTrackWorld, ABodyThrownOffABikeOverTheDirtLandsAndSlidesToAStop) {
  ASSERT_FALSE(m_resources.LoadMaterialPhysics("Data/Physics/MaterialPhysics.xml"));
  MemDelete(m_world);
  m_world = BulletWorld::Builder::Create(&m_resources, 1000, 1000);
  m_world->SetTerrain(&m_map);
  const auto& centre = m_builder->GetCentreLine();
  size_t at = 0;
  while (at + 1 < centre.size() && !(centre[at].material == "DIRT" && centre[at].distance >= 130.0f)) ++at;
  ASSERT_LT(at + 1, centre.size());
  ASSERT_LT(centre[at].distance, 150.0f) << "the dirt runs from 120 m to the sand at 430 m, the jump at 180 m";
  const auto& c = centre[at];
  float dx = centre[at + 1].x - c.x, dz = centre[at + 1].z - c.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  ASSERT_GT(length, 0.0f);
  dx /= length;
  dz /= length;
  const int r = m_world->CreateRagdoll();
  ASSERT_GE(r, 0);
  BulletRagdoll* ragdoll = m_world->GetRagdoll(r);
  ASSERT_EQ(ragdoll->GetBodyCount(), 11);
  // Each capsule along the way he flies, 1.5 m above the ground, a metre from the next one; thrown
  // at 11 m/s and falling at 3.7 m/s, as a rider off the top of a jump is handed over.
  const float kHeight = 1.5f, kDown = 3.7f;
  for (int b = 0; b < ragdoll->GetBodyCount(); ++b) {
    const float side = float(b - 5);
    const float x = c.x + c.sideX * side, z = c.z + c.sideZ * side;
    KIV::GMatrix m = KIV::GMatrix::IDENTITY;
    m.m[0][0] = dx;
    m.m[0][2] = dz;
    m.m[2][0] = -dz;
    m.m[2][2] = dx;
    m.m[3][0] = x;
    m.m[3][1] = Ground(x, z) + kHeight;
    m.m[3][2] = z;
    m_world->SetRagdollBodyMatrix(r, b, m);
    m_world->SetRagdollVelocity(r, b, {11.0f * dx, -kDown, 11.0f * dz});
  }
  m_world->AddRagdollBodies(r);
  // Falling freely, the lowest body meets the ground after 0.29 s; its radius gives it 0.1 s more.
  const float fall = (-kDown + std::sqrt(kDown * kDown + 2.0f * 9.81f * kHeight)) / 9.81f;
  auto above = [&](int b) {
    const btRigidBody* body = ragdoll->GetBody(b);
    // The capsule's lowest point: the lower of its end balls, less its radius.
    const auto* capsule = static_cast<const btCapsuleShape*>(body->getCollisionShape());
    const btTransform& t = body->getWorldTransform();
    const btVector3 axis = t.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
    const btVector3 low = (t.getOrigin() + axis).y() < (t.getOrigin() - axis).y() ? t.getOrigin() + axis : t.getOrigin() - axis;
    return low.y() - capsule->getRadius() - Ground(low.x(), low.z());
  };
  Seconds(fall + 0.1f);
  for (int b = 0; b < ragdoll->GetBodyCount(); ++b) EXPECT_LT(above(b), 0.05f) << "body " << b << " is down";
  Seconds(1.2f - fall - 0.1f);
  for (int b = 0; b < ragdoll->GetBodyCount(); ++b) {
    const btRigidBody* body = ragdoll->GetBody(b);
    EXPECT_LT(body->getLinearVelocity().length(), 1.0f) << "body " << b << " lies still 1.2 s after the hand-over";
    EXPECT_GT(above(b), -0.03f) << "body " << b;
    EXPECT_LT(above(b), 0.05f) << "body " << b;
  }
  m_world->RemoveRagdollBodies(r);
}

// Every surface the sample track is made of (its stretches and its apron) grips what lies on it: a
// material the physics file leaves out has no friction, and a fallen rider on the start straight's
// tarmac slid on as on ice. (The border material is that of the mesh's edge, a wall that bikes and
// riders slide along.)
TEST_F(SampleTrackWorld, EverySurfaceOfTheTrackHasItsFriction) {
  ASSERT_FALSE(m_resources.LoadMaterialPhysics("Data/Physics/MaterialPhysics.xml"));
  std::vector<std::string> surfaces = {m_track.apronMaterial};
  for (const auto& stretch : m_track.stretches) surfaces.push_back(stretch.material);
  for (const std::string& name : surfaces) {
    const CollisionLib::Material* material = CollisionLib::MaterialsCatalog::GetInstance()->FindMaterial(CObjectId(name.c_str()));
    ASSERT_NE(material, nullptr) << name;
    EXPECT_GT(m_resources.GetMaterialPhysics()[material->index].friction, 0.0f) << name;
  }
}

TEST_F(SampleTrackWorld, ABoxThrownAtTheOuterBorderStopsThere) {
  const auto& c = m_builder->GetCentreLine()[20];
  const float reach = 0.5f * m_track.width + m_track.apronWidth;
  auto* box = MemNew<BoxCollisionShapeProperties>();
  box->size = {0.8f, 0.8f, 0.8f};
  const float start = reach - 3.0f;
  const float x = c.x + c.sideX * start, z = c.z + c.sideZ * start;
  Object* thrown = Drop(box, {x, Ground(x, z) + 0.6f, z});
  thrown->SetLinearVelocity({c.sideX * 8.0f, 1.0f, c.sideZ * 8.0f});
  Seconds(3.0f);
  const KIV::GVector3 p = Position(*thrown);
  const float across = (p.x - c.x) * c.sideX + (p.z - c.z) * c.sideZ;
  EXPECT_LT(across, reach + 0.1f) << "the border holds it";
  EXPECT_GT(across, reach - 2.0f) << "it got there";
  EXPECT_GT(p.y, -1.0f);
}

#endif

}  // namespace sampletrack_world_tests
