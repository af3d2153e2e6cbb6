// Collision reports of the physics world: what registered objects hear of their contacts (terrain
// material, direction), triggers and the world observers, contacts without impulse, and the
// friction the contact hook combines.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "physics/bullet/BulletObject.h"
#include "physics/bullet/BulletWorld.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/data/ObjectProperties.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/tests/TerrainTestSupport.h"

namespace bullet_report_tests {

using namespace Physics;

// Stores each report by value in arrival order, so `seen.back()` is the most recent one.
struct Collisions : VehicleCollisionsObserver {
  void OnCollision(const CollisionInfo& c) override { seen.push_back(c); }
  std::vector<CollisionInfo> seen;
};
// Keeps bare pointers without owning them; they stay valid until `TearDown` frees the objects.
struct Hits : WorldObserver {
  void OnObjectHit(Object* object) override { hit.push_back(object); }
  std::vector<Object*> hit;
};

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    terraintest::ResetCatalogue();
    ASSERT_TRUE(terraintest::LoadMesh(m_map, terraintest::GridMesh(6, 6, 2.0f, terraintest::Flat)));
    m_world = BulletWorld::Builder::Create(nullptr, 500, 500);
    m_world->SetTerrain(&m_map);
  }
  // Objects leave the world before they are freed, and the world goes last. `m_map` and
  // `m_properties` are members destroyed after this returns, so they outlive the world and objects
  // that were built on them.
  void TearDown() override {
    for (Object* object : m_objects) {
      m_world->RemoveObject(*object);
      MemDelete(object);
    }
    MemDelete(m_world);
  }
  // Mass 0 gives an immovable box in Bullet, 1 a moving one. `report` registers the object for
  // collision reports.
  BulletObject* Add(float mass, const KIV::GVector3& at, bool report, uint64_t behaviours = 0, float friction = 0.0f) {
    auto* box = MemNew<BoxCollisionShapeProperties>();
    box->size = {1, 1, 1};
    // `p` refers to a vector slot, so it holds only until the next `emplace_back`. The properties
    // themselves sit on the heap and keep their address as the vector grows.
    auto& p = m_properties.emplace_back(std::make_unique<ObjectProperties>());
    p->mass = mass;
    p->friction = friction;
    p->collisionBehaviourType = behaviours;
    p->collisionShapeProperties = box;
    p->shape = m_world->CreateCollisionShape(*box, 0.0f);
    auto* object = static_cast<BulletObject*>(m_world->CreateObject(*p, nullptr));
    m_objects.push_back(object);
    object->SetTransform(at, KIV::GQuaternion{0, 0, 0, 1});
    m_world->AddObject(*object, report);
    object->Activate();
    return object;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) m_world->StepFixed();
  }

  CZL_AdjMap m_map;
  BulletWorld* m_world = nullptr;
  std::vector<std::unique_ptr<ObjectProperties>> m_properties;
  std::vector<Object*> m_objects;
};

TEST_F(ReportTest, ARegisteredBodyHearsOfTheGroundWithItsMaterial) {
  BulletObject* box = Add(1.0f, {5, 0.6f, 5}, true);
  BulletObject* quiet = Add(1.0f, {9, 0.6f, 5}, false);
  Collisions heard, unheard;
  // Declared after the observers, the helpers are destroyed before them, and both are gone before
  // `TearDown` frees the boxes they subscribe to.
  SubscriberHelper<VehicleCollisionsObserver> a{&heard}, b{&unheard};
  a.Subscribe(&box->GetObserverPublisher());
  b.Subscribe(&quiet->GetObserverPublisher());
  Steps(30);
  ASSERT_FALSE(heard.seen.empty());
  EXPECT_TRUE(unheard.seen.empty()) << "only registered objects are told";
  const CollisionInfo& c = heard.seen.back();
  EXPECT_EQ(c.ownObject, box);
  EXPECT_EQ(c.otherObject, nullptr) << "the terrain body has no object";
  EXPECT_GT(c.impulse, 0.0f);
  EXPECT_LT(c.contactNormal.y, -0.9f) << "from the box towards the ground";
  EXPECT_EQ(c.contactMaterial.id, CObjectId("DIRT")) << "the triangle's material";
}

TEST_F(ReportTest, ContactsWithoutImpulseAreReportedOnlyForTriggers) {
  // Two overlapping boxes that do not push each other, neither of them a trigger.
  BulletObject* a = Add(0.0f, {3, 3, 3}, true);
  BulletObject* b = Add(1.0f, {3.3f, 3, 3}, true);
  // Bullet still detects the overlap but its solver applies no impulse, which gives a contact with
  // nothing to report.
  b->GetBody()->setCollisionFlags(b->GetBody()->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  // Without gravity the box stays 0.3 from the other's centre, so the overlap lasts through the
  // steps.
  b->SetGravity({0, 0, 0});
  Collisions heard;
  SubscriberHelper<VehicleCollisionsObserver> s{&heard};
  s.Subscribe(&a->GetObserverPublisher());
  Steps(3);
  EXPECT_TRUE(heard.seen.empty());

  // A trigger overlapping a registered body: reported, and the world observers hear of the trigger.
  BulletObject* gate = Add(1.0f, {9, 3, 9}, false, g_collisionCategoryTrigger.mask);
  gate->SetGravity({0, 0, 0});
  // The centres are 0.4 apart, so the pair overlaps from the first step.
  BulletObject* rider = Add(0.0f, {9.4f, 3, 9}, true);
  Collisions riderHeard;
  Hits hits;
  SubscriberHelper<VehicleCollisionsObserver> r{&riderHeard};
  r.Subscribe(&rider->GetObserverPublisher());
  // This one subscribes to the world, not to an object, so it hears of the gate although the gate
  // was added with `report` false.
  SubscriberHelper<WorldObserver> w{&hits};
  m_world->SubscribeObserver(w);
  Steps(3);
  ASSERT_FALSE(riderHeard.seen.empty());
  EXPECT_EQ(riderHeard.seen.back().otherObject, gate);
  ASSERT_FALSE(hits.hit.empty());
  EXPECT_EQ(hits.hit.back(), gate);
  KIV::GVector3 v;
  rider->GetLinearVelocity(v);
  EXPECT_EQ(v.x, 0.0f) << "a trigger pushes nothing";
}

TEST_F(ReportTest, TheContactHookClampsTheFrictionProduct) {
  // The product is held within -10 and 10: 4 * 3 = 12 becomes 10, -4 * 3 = -12 becomes -10, and
  // 0.5 * 0.8 = 0.4 passes unchanged.
  struct {
    float lower, upper, combined;
  } cases[] = {{4.0f, 3.0f, 10.0f}, {-4.0f, 3.0f, -10.0f}, {0.5f, 0.8f, 0.4f}};
  // Boxes of earlier cases stay in the world, so each pair gets its own place: x = 2, 5, then 8.
  float x = 2.0f;
  for (const auto& c : cases) {
    BulletObject* floor = Add(0.0f, {x, 2.0f, 8}, false, 0, c.lower);
    BulletObject* top = Add(1.0f, {x, 2.95f, 8}, false, 0, c.upper);
    // Bullet calls the contact-added hook when either body carries this flag, so setting it on the
    // floor is enough.
    floor->GetBody()->setCollisionFlags(floor->GetBody()->getCollisionFlags() |
                                        btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // One step is enough: the centres are 0.95 apart with boxes of size 1, so they already touch.
    Steps(1);
    btDispatcher* dispatcher = m_world->GetDynamicsWorld()->getDispatcher();
    bool found = false;
    for (int m = 0; m < dispatcher->getNumManifolds(); ++m) {
      btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
      // Bullet may store the two bodies in either order.
      const bool pair = (manifold->getBody0() == floor->GetBody() && manifold->getBody1() == top->GetBody()) ||
                        (manifold->getBody1() == floor->GetBody() && manifold->getBody0() == top->GetBody());
      // A manifold can exist while the pair has no contact points, and then point 0 holds nothing
      // to read.
      if (!pair || manifold->getNumContacts() == 0) continue;
      EXPECT_FLOAT_EQ(manifold->getContactPoint(0).m_combinedFriction, c.combined);
      found = true;
    }
    // Without this check a case whose pair never met would pass, as the loop would compare
    // nothing.
    EXPECT_TRUE(found) << c.combined;
    x += 3.0f;
  }
}

}  // namespace bullet_report_tests
