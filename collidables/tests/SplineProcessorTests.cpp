// The spline processors: the window of bodies along the track, its slides, its pool and its slots.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <set>

#include "CollidablesTestSupport.h"
#include "collidables/CollidableMath.h"
#include "collidables/SplineCollidableObjectsProcessor.h"
#include "gamelib/raceelements/CollidableObjectRecords.h"
#include "genericlib/events/Subscriber.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "physics/bullet/BulletObject.h"
#include "physics/splines/CurveFollower.h"
#include "physics/splines/SampledSpline.h"

namespace {

using namespace colltest;
using Physics::ObjectProperties;

// Processors come from MemNew in Make, so they must go back through MemDelete and not the plain
// delete of the default deleter.
struct ProcessorDeleter {
  void operator()(CollidableObjectsProcessor* p) const { MemDelete(p); }
};
template <class P>
using ProcessorPtr = std::unique_ptr<P, ProcessorDeleter>;

// The object table is static and outlives a test, so entries would leak into the next test if
// TearDown did not empty it. Processors are locals of the test bodies and are gone before TearDown
// deletes the shapes their bodies use.
class SplineProcessorTest : public CollidablesTest {
 protected:
  const CZL_SampledSpline* Main() const { return m_play.GetSpline(0); }
  template <class P>
  ProcessorPtr<P> Make(int pool) {
    return ProcessorPtr<P>(MemNew<P>(Main(), m_play.GetSplinePackage(), CObjectId("StaticObjects"), pool, 0.0f,
                                     1000.0f, 0u));
  }
  // A box entry of the object's name with the world's shape.
  void AddEntry(const char* name, float mass = 0.0f, const char* material = nullptr, KIV::uint64 mask = 0) {
    ObjectProperties p;
    p.id = CObjectId(name);
    p.mass = mass;
    p.collisionShapeType = 1;
    p.collisionBehaviourType = mask;
    if (material != nullptr) p.materialId = CObjectId(material);
    Physics::BoxCollisionShapeProperties box;
    box.size = {1, 1, 1};
    p.shape = m_physics->CreateCollisionShape(box, -10000.0f);
    Table().InsertOrAssign(p.id, std::move(p));
  }
  static CollidableObjectTable& Table() { return CollidableObjectManager::GetObjectTable().PropertyMap; }
  void TearDown() override {
    for (auto& e : Table()) {
      MemDelete(e.value.shape);
      e.value.shape = nullptr;
    }
    Table().Clear();
    CollidablesTest::TearDown();
  }
  // Posts every so many radians round the loop, each with its entry.
  std::vector<CDeformableCollidableObj3d*> Posts(int count) {
    std::vector<CDeformableCollidableObj3d*> posts;
    for (int i = 0; i < count; ++i) {
      const std::string name = "Post" + std::to_string(i);
      AddObject(name.c_str(), OnLoop(2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(count), 5.0f),
                {0.2f, 1.0f, 0.2f});
      AddEntry(name.c_str());
      posts.push_back(Of(m_objects.back().get()));
    }
    return posts;
  }
  // Slots without a body are passed over. As the result is a set, an object held by two slots
  // counts once, so a size equal to the pool also proves that the objects differ.
  static std::set<CDeformableCollidableObj3d*> Bound(const CollidableObjectsProcessor& p) {
    std::set<CDeformableCollidableObj3d*> bound;
    for (const auto& slot : p.GetActiveObjects()) {
      if (slot.body != nullptr) bound.insert(slot.object);
    }
    return bound;
  }
};

// Sorted, the keys are -10, -5, -5, -5. A key not above its predecessor is expected 0.0001 past
// it, which gives -5, -4.9999 and -4.9998. InstanceIndex records the order of addition, so index 0
// at the second place shows that the sort leaves equal keys in order.
TEST_F(SplineProcessorTest, EqualKeysBecomeStrictlyIncreasing) {
  auto p = Make<StaticObjectsProcessor>(0);
  for (float key : {-5.0f, -10.0f, -5.0f, -5.0f}) {
    CollidableObjectInstance instance;
    instance.Position = key;
    instance.InstanceIndex = static_cast<KIV::uint32>(p->GetInstanceCount());
    p->AppendInstance(instance);
  }
  p->Initialize(m_physics.get(), Table(), false);
  const float expected[] = {-10.0f, -5.0f, -4.9999f, -4.9998f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(p->InstanceAtPosition(i).Position, expected[i], 1e-5f) << i;
  EXPECT_EQ(p->InstanceAtPosition(1).InstanceIndex, 0u) << "equal keys keep their order of addition";
}

// The pool becomes the smaller of the size asked for and the number of objects: min(8, 5) = 5 and
// min(2, 5) = 2. With keepAll it takes the number of objects, so a request for 2 grows to 5.
TEST_F(SplineProcessorTest, ThePoolShrinksToFewObjectsAndGrowsForKeepAll) {
  const std::vector<CDeformableCollidableObj3d*> posts = Posts(5);
  const struct {
    int pool;
    bool keepAll;
    int expected;
  } cases[] = {{8, false, 5}, {2, true, 5}, {2, false, 2}};
  for (const auto& c : cases) {
    auto p = Make<StaticObjectsProcessor>(c.pool);
    for (CDeformableCollidableObj3d* post : posts) p->AddObject(post, Table());
    p->Initialize(m_physics.get(), Table(), c.keepAll);
    EXPECT_EQ(p->GetPoolSize(), c.expected);
    EXPECT_EQ(static_cast<int>(Bound(*p).size()), c.expected);
  }
  // A binding that found no objects does not shrink the next binding's pool.
  auto p = Make<StaticObjectsProcessor>(4);
  p->Initialize(m_physics.get(), Table(), false);
  EXPECT_EQ(p->GetPoolSize(), 0);
  p->Clear();
  for (CDeformableCollidableObj3d* post : posts) p->AddObject(post, Table());
  p->Initialize(m_physics.get(), Table(), false);
  EXPECT_EQ(p->GetPoolSize(), 4);
  EXPECT_EQ(Bound(*p).size(), 4u);
}

// Counts what a processor tells its listeners, by body.
class SlotListener : public ProcessorObserver {
 public:
  void OnObjectBound(CollidablePoolSlot& slot) override { live.insert(slot.body); }
  // The slot must still hold its body when the release is told. erase returns 1 only for a body
  // bound and not yet released, so a second release, or one without a binding, returns 0 and
  // fails.
  void OnObjectReleased(CollidablePoolSlot& slot) override {
    EXPECT_EQ(live.erase(slot.body), 1u) << "released once, after being bound";
  }
  std::set<const Physics::Object*> live;
};

TEST_F(SplineProcessorTest, ListenersHearOfEveryBodyThatGoesWithAClearOrTheProcessor) {
  const std::vector<CDeformableCollidableObj3d*> posts = Posts(4);
  // The listener and its subscription are declared before the processor so that they outlive it:
  // the processor still reports releases while it is being destroyed.
  SlotListener listener;
  SubscriberHelper<ProcessorObserver> subscription(&listener);
  auto p = Make<StaticObjectsProcessor>(3);
  p->SetNotify(true);
  p->Subscribe(subscription);
  for (CDeformableCollidableObj3d* post : posts) p->AddObject(post, Table());
  p->Initialize(m_physics.get(), Table(), false);
  EXPECT_EQ(listener.live.size(), 3u);
  p->Clear();  // a new binding starts with a clear
  EXPECT_TRUE(listener.live.empty());
  for (CDeformableCollidableObj3d* post : posts) p->AddObject(post, Table());
  p->Initialize(m_physics.get(), Table(), false);
  EXPECT_EQ(listener.live.size(), 3u);
  p.reset();
  EXPECT_TRUE(listener.live.empty());
}

// A follower lapping the loop one and a half times: the bodies are always the pool's worth of posts
// nearest to it along the track, also across the start line.
TEST_F(SplineProcessorTest, TheStaticWindowFollowsAcrossTheStartLine) {
  const std::vector<CDeformableCollidableObj3d*> posts = Posts(40);
  auto statics = Make<StaticObjectsProcessor>(8);
  auto fixed = Make<FixedObjectsProcessor>(8);
  for (CDeformableCollidableObj3d* post : posts) {
    statics->AddObject(post, Table());
    fixed->AddObject(post, Table());
  }
  statics->Initialize(m_physics.get(), Table(), false);
  fixed->Initialize(m_physics.get(), Table(), false);
  const std::set<CDeformableCollidableObj3d*> fixedAtStart = Bound(*fixed);
  const float length = Main()->Length;
  const float spacing = length / 40.0f;
  CZL_CurveFollower follower;
  follower.Attach(Main(), m_play.GetSplinePackage(), OnLoop(0.0f));
  bool wrapped = false;
  for (int step = 0; step < 480; ++step) {
    // A lap takes 320 steps, so 480 steps make one and a half laps and pass the start line at step
    // 320.
    const float angle = 2.0f * 3.14159265f * static_cast<float>(step) / 320.0f;
    follower.Update(OnLoop(angle), 10);
    statics->Update(Table(), &follower);
    fixed->Update(Table(), &follower);
    // The range is a stretch of a closed track: when the window lies across the start line, its
    // end has a smaller value than its beginning.
    wrapped = wrapped || statics->GetRangeTo() < statics->GetRangeFrom();
    const std::set<CDeformableCollidableObj3d*> bound = Bound(*statics);
    ASSERT_EQ(bound.size(), 8u) << step;
    for (CDeformableCollidableObj3d* object : bound) {
      const CZL_SplineInfo* nearest = Main()->FindNearestSample(collidables_math::WorldBoxCentre(*object));
      float d = std::fabs(nearest->EndDistance - follower.GetCurrentSample()->EndDistance);
      // Distances on a closed loop go the shorter way round: on a track of 100, samples at 98 and
      // 3 differ by 95, and min(95, 5) gives 5.
      d = std::fmin(d, length - d);
      // The 8 nearest of evenly spaced posts reach at most about 4 spacings from the follower, so
      // this limit leaves one spacing of slack.
      EXPECT_LE(d, 5.0f * spacing) << "step " << step;
    }
  }
  EXPECT_TRUE(wrapped) << "the window crossed the start line";
  EXPECT_EQ(Bound(*fixed), fixedAtStart) << "the fixed processor never slides";
}

// Distance alone does not refuse an object. At 31 outwards a box of half size 1 is refused but one
// of 4 is accepted, and a small object that was given no sample is accepted at the same distance.
TEST_F(SplineProcessorTest, AnObjectFarFromItsSampleIsRefusedWhenSmall) {
  auto p = Make<StaticObjectsProcessor>(8);
  const int sample = Main()->IndexOf(Main()->FindNearestSample(OnLoop(0.5f)));
  const struct {
    const char* name;
    float outwards;
    float half;
    bool named;
    bool accepted;
  } cases[] = {{"Near", 5.0f, 1.0f, true, true},
               {"FarSmall", 31.0f, 1.0f, true, false},
               {"FarLarge", 31.0f, 4.0f, true, true},
               {"FarUnnamed", 31.0f, 1.0f, false, true}};
  for (const auto& c : cases) {
    AddObject(c.name, OnLoop(0.5f, c.outwards), {c.half, c.half, c.half});
    if (c.named) Of(m_objects.back().get())->SetTrackPlacement(-1, sample, 0);
    EXPECT_EQ(p->AcceptsObject(*Of(m_objects.back().get())), c.accepted) << c.name;
  }
}

TEST_F(SplineProcessorTest, AMediumWoodenFenceGetsATenthOfItsThinnestSide) {
  const struct {
    const char* name;
    float mass;
    float thinnest;
  } cases[] = {{"Fence80", 80.0f, 0.4f}, {"Fence100", 100.0f, 0.04f}, {"Fence120", 120.0f, 0.4f}};
  auto p = Make<StaticObjectsProcessor>(3);
  for (const auto& c : cases) {
    AddObject(c.name, OnLoop(0.3f), {2.0f, 0.5f, 0.2f});
    AddEntry(c.name, c.mass, "Wooden_Fence");
    p->AddObject(Of(m_objects.back().get()), Table());
  }
  p->Initialize(m_physics.get(), Table(), false);
  // The sizes are read after a Reset as well as an Initialize: thinning applied twice would give
  // 0.004, which the tolerance of 0.001 tells from 0.04.
  p->Reset(Table());
  for (const auto& slot : p->GetActiveObjects()) {
    ASSERT_NE(slot.body, nullptr);
    auto* body = static_cast<Physics::BulletObject*>(slot.body)->GetBody();
    // Bullet keeps a box's half extents less the collision margin; this call adds the margin back
    // and gives the real size.
    const btVector3 half = static_cast<const btBoxShape*>(body->getCollisionShape())->getHalfExtentsWithMargin();
    const char* name = slot.object->GetObject3d()->GetName();
    for (const auto& c : cases) {
      if (std::string(name) == c.name) {
        EXPECT_NEAR(2.0f * half.z(), c.thinnest, 1e-3f) << name;
      }
    }
    EXPECT_NEAR(2.0f * half.x(), 4.0f, 1e-3f) << name;
  }
}

TEST_F(SplineProcessorTest, AStaticTriggerSyncsOnlyWhenTiltedAndNeverIntoAChangeSet) {
  const KIV::uint64 trigger = Physics::g_collisionCategoryTrigger.mask;
  AddObject("Gate", OnLoop(0.0f), {1, 1, 1});
  AddEntry("Gate", 0.0f, nullptr, trigger);
  auto p = Make<StaticObjectsProcessor>(1);
  p->AddObject(Of(m_objects.back().get()), Table());
  p->Initialize(m_physics.get(), Table(), false);
  KIV::CGrowableArray<KIV::uint32> changes;
  p->RegisterChangeSet(&changes);
  CollidablePoolSlot& slot = p->GetActiveObjects()[0];
  ASSERT_NE(slot.body, nullptr);
  const KIV::GMatrix before = slot.object->GetCurrentTransform();
  // The tilt is about x, which scales m[1][1] by cos(angle): 0.99875 at 0.05 and 0.995 at 0.1.
  // Both changes are far above 1e-6, so a graphic that stays put at 0.05 was held back by the
  // processor, not missed by the comparison.
  for (float angle : {0.05f, 0.1f}) {
    SCOPED_TRACE(angle);
    const KIV::GQuaternion tilt{std::sin(angle / 2), 0, 0, std::cos(angle / 2)};
    slot.body->SetTransform(slot.position, tilt);
    p->SyncGraphics(nullptr);
    const bool moved = std::fabs(slot.object->GetCurrentTransform().m[1][1] - before.m[1][1]) > 1e-6f;
    EXPECT_EQ(moved, angle > 0.07f);
  }
  // The gate did move at the larger angle, yet a static trigger leaves no entry in the registered
  // change set.
  EXPECT_EQ(changes.Count(), 0);
  changes.Free();
}

TEST_F(SplineProcessorTest, NoSlotIsHandedOutPastThePool) {
  auto p = Make<StaticObjectsProcessor>(0);
  for (float key : {-1.0f, -2.0f}) {
    CollidableObjectInstance instance;
    instance.Position = key;
    instance.InstanceIndex = static_cast<KIV::uint32>(p->GetInstanceCount());
    p->AppendInstance(instance);
  }
  p->Initialize(m_physics.get(), Table(), false);
  // The question is asked at the second instance's own position, yet with a pool of 0 the answer
  // must be no, and the instance keeps the index -1, which stands for no slot.
  EXPECT_FALSE(p->ShouldSlide(0, 1, true, p->InstanceAtPosition(1).Position));
  EXPECT_EQ(p->InstanceAtPosition(1).CollidableObjectIndex, -1);
}

TEST_F(SplineProcessorTest, AWorldThatGivesNoBodyGivesNoSlot) {
  AddObject("Post", OnLoop(0.0f), {0.2f, 1, 0.2f});
  AddEntry("Post");
  struct WorldDeleter {
    void operator()(Physics::BulletWorld* w) const { MemDelete(w); }
  };
  std::unique_ptr<Physics::BulletWorld, WorldDeleter> bare(Physics::BulletWorld::Builder::Create(nullptr, 100, 100));
  auto p = Make<StaticObjectsProcessor>(1);
  p->Initialize(bare.get(), Table(), false);
  EXPECT_FALSE(p->AddSlot(Of(m_objects.back().get()), *Table().Find(CObjectId("Post")), 0, 0));
  EXPECT_EQ(p->GetActiveObjects().Count(), 0);
}

// A parameter class whose processor cannot be made.
class NullProcessorParameters : public CollidableProcessorParameters {
 public:
  const KIV::uint64& GetClassID() const override { return StaticClassID(); }
  CollidableObjectsProcessor* CreateProcessor(const CZL_SampledSpline*, const CZL_SplineLinkTable*, const CObjectId&,
                                              KIV::int32, float, float, KIV::uint64) const override {
    return nullptr;
  }
  static const KIV::uint64& StaticClassID() {
    static const KIV::uint64 s_id = KIV::Hash64("NullProcessorParameters");
    return s_id;
  }
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<NullProcessorParameters, 0>(
        {"NullProcessorParameters", CollidableProcessorParameters::GetMetadata(), StaticClassID(), nullptr},
        [](ClassProperties&) {});
  }
};

TEST_F(SplineProcessorTest, AProcessorThatCannotBeMadeIsLeftOut) {
  // Called for its effect: the class has to be described before the settings name it by ClassID.
  NullProcessorParameters::GetMetadata();
  WriteSettings("<processorParameters ClassID=\"NullProcessorParameters\" Id=\"Broken\"/>" + StaticProcessor(4) +
                kDefaultTemplate);
  AddObject("Post", OnLoop(0.0f), {0.2f, 1, 0.2f});
  ManagerPtr manager = MakeManager();
  // The settings list two processors, the broken one first. It is left out rather than stored as
  // null, so the static processor has index 0 and the binding, update and reset below run without
  // the broken one.
  ASSERT_EQ(manager->GetProcessors().Count(), 1);
  manager->BindObjects(&m_world, false);
  manager->Update();
  manager->Reset();
  EXPECT_EQ(manager->GetProcessors()[0]->GetInstanceCount(), 1);
}

}  // namespace
