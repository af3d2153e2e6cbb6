// The deformable skeleton pools: lending entries to hit bodies, taking the least deformed one back,
// the substitutes shown through the queued graphic commands, and the manager that builds a pool per
// group of skinned substitutes from "Data\Physics\DeformableObjects.xml".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "collidables/DeformableSkeletonManager.h"
#include "collidables/tests/SkeletonTestSupport.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "gamelibs/objects/DeformableCollidableObj3dManager.h"
#include "gamelibs/tests/ObjectTestSupport.h"
#include "kiv/render/Controller.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/world/Object.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using Pool = DeformableSkeletonPool;
using Obj = CDeformableCollidableObj3d;
using V3 = KIV::GVector3;

// A body that keeps its pose and motion.
class Body : public Physics::Object {
 public:
  // Only the translation row is written. The member initialiser has already made the matrix an
  // identity, so every body here is unrotated, which Hit relies on.
  explicit Body(const V3& at) { m_matrix.m[3][0] = at.x, m_matrix.m[3][1] = at.y, m_matrix.m[3][2] = at.z; }
  void GetMatrix(KIV::GMatrix& out) const override { out = m_matrix; }
  void GetLinearVelocity(V3& out) const override { out = linear; }
  void GetAngularVelocity(V3& out) const override { out = angular; }
  void SetLinearVelocity(const V3& v) override { linear = v; }
  void SetAngularVelocity(const V3& v) override { angular = v; }
  // The starting motion has non-zero parts in both vectors, so that a scaled velocity can be told
  // from an untouched one.
  V3 linear{3.0f, 0.0f, -4.0f};
  V3 angular{0.0f, 2.0f, 0.0f};

 private:
  KIV::GMatrix m_matrix = KIV::GMatrix::IDENTITY;
};

// Shared setup for the pool and manager tests. The objects are cleared in TearDown while the set
// that lists them still exists, and pools local to a test body are gone by then.
class PoolTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    XmlFolderTest::SetUp();
    // The temporary stream closes at the end of this statement, so the skeleton file is complete
    // before a pool loads it.
    std::ofstream("Fence.skl", std::ios::binary)
        << skeltest::SkeletonBytes::Of(skeltest::PanelPoints(), skeltest::PanelLinks()).bytes;
    settings.SkeletonFileName = KIV::TString<char>("Fence.skl");
    settings.Type = CObjectId("DeformableObjects");
    settings.CollisionBehaviourType = CObjectId("BENDER");
  }
  void TearDown() override {
    m_objects.clear();
    XmlFolderTest::TearDown();
  }
  // A skinned substitute whose skin has the bones (object frame), listed in the set's group.
  Obj* Substitute(const std::vector<V3>& bones) {
    // The g_vMorphJoints parameter gives the object joint morph data, which Joints() depends on.
    Obj* d = Deformable("Substitute", "g_vMorphJoints");
    auto* skin = static_cast<KIV::SkinController*>(KIV::ControllerManager::Create(KIV::SkinController::kClassId));
    std::vector<float> flat;
    for (const V3& b : bones) flat.insert(flat.end(), {b.x, b.y, b.z});
    skin->SetSkeleton(0, flat.data(), static_cast<int>(bones.size()));
    d->GetObject3d()->SetController(skin);
    // The object holds the controller from here on, so the reference from Create is dropped.
    skin->Release();
    // Registering finds the group but does not list the member, so the object is added to it
    // explicitly. A negative index would mean that no group took it.
    const KIV::int32 group = m_set.RegisterDeformable(d->GetObject3d());
    EXPECT_GE(group, 0);
    m_set.AddGroupMember(group, d);
    return d;
  }
  // The panel's points as bones, in reverse order.
  static std::vector<V3> ReversedPanel() {
    // Reversing makes bone i match point 11 - i. In file order each bone would map to its own
    // index, which is also what an untouched joint table holds, so a binding that did nothing
    // would pass.
    std::vector<V3> bones;
    const auto points = skeltest::PanelPoints();
    for (auto it = points.rbegin(); it != points.rend(); ++it) bones.push_back({it->x, it->y, it->z});
    return bones;
  }
  // A plain object drawn for a hit body.
  Obj* Deformable(const char* name, const char* param) {
    KIV::Material* material = objtest::MakeMaterial(name, {param});
    const float lo[3] = {0, 0, -0.1f}, hi[3] = {2.5f, 1.0f, 0.1f};
    objtest::Ref<KIV::CMesh> mesh(objtest::MakeMesh(name, lo, hi, material));
    // The mesh keeps the material in use, so the local reference can go.
    material->Release();
    KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(name);
    object->SetMesh(mesh);
    // From here m_objects owns the 3D object and releases it in TearDown.
    m_objects.emplace_back(object);
    Obj* d = KIV::NewObject<Obj>();
    d->SetManager(&m_set);
    EXPECT_TRUE(d->Init(object, 0));
    m_set.AddObject(d);
    // The creation reference is given up here, so the returned pointer is borrowed: callers must
    // not release it or use it after the objects are cleared.
    d->Release();
    return d;
  }
  // A body at the point, drawn by a fence object of its own.
  Body& Fence(const V3& at) {
    // Bodies are held by pointer because tests keep references to several of them. Growing the
    // vector moves the pointers, not the bodies.
    m_bodies.push_back(std::make_unique<Body>(at));
    // The user object links a body to what is drawn for it. The pool takes it as the source to
    // hide while a substitute stands in.
    m_bodies.back()->SetUserObject(Deformable("Fence", "g_DiffuseMap"));
    m_bodies.back()->SetBehaviourMask(Physics::g_collisionCategoryBender.mask);
    return *m_bodies.back();
  }
  // A contact on the body at its local point (1, 0.5, 0), a point of the panel, pushing along -z.
  static Physics::CollisionInfo Hit(Body& body, float impulse = 6000.0f) {
    KIV::GMatrix m;
    body.GetMatrix(m);
    // Adding the translation is enough because the bodies are unrotated: a body at (10, 0, 5) is
    // hit at (11, 0.5, 5).
    const V3 world{m.m[3][0] + 1.0f, m.m[3][1] + 0.5f, m.m[3][2]};
    Physics::CollisionInfo info;
    info.Set({}, world, {}, {0.0f, 0.0f, -1.0f}, impulse, 0, Physics::NoCollisionMaterial(), nullptr, &body);
    return info;
  }
  static const Obj::MorphJointNoiseData& Joints(const Obj* d) {
    // The cast is unchecked, so this may only be called for objects made with the g_vMorphJoints
    // material.
    return *static_cast<const Obj::MorphJointNoiseData*>(d->GetMorphData());
  }
  static void Steps(Pool& pool, int n) {
    for (int i = 0; i < n; ++i) pool.Update();
  }

  struct Release {
    void operator()(KIV::CObject3d* object) const { KIV::SafeRelease(object); }
  };
  // Pools keep a pointer to these settings instead of a copy. They must outlive the pool, and a
  // change made after Init still takes effect.
  Pool::Settings settings;
  CDeformableCollidableObj3dManager m_set;
  std::vector<std::unique_ptr<KIV::CObject3d, Release>> m_objects;
  std::vector<std::unique_ptr<Body>> m_bodies;
};

// Follows one loan from start to end: bind the substitute, hit the body, let the dent grow, flush,
// settle, return the entry. Visibility is checked on both sides of a flush because the collision
// and the steps only queue commands.
TEST_F(PoolTest, EntriesCopyTheFileTheSubstitutesJointsFollowTheNearestPointsAndAHitShowsTheSubstitute) {
  Pool pool;
  ASSERT_TRUE(pool.Init(&settings, 2));
  ASSERT_EQ(pool.GetEntryCount(), 2);
  EXPECT_EQ(pool.GetEntry(1).m_skeleton.Points.Count(), 12);
  // Entries share one skeleton settings block by address.
  EXPECT_EQ(pool.GetEntry(1).m_skeleton.m_settings, &settings.SkeletonSettings);
  Obj* substitute = Substitute(ReversedPanel());
  pool.BindGraphicObject(0, substitute);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Joints(substitute).m_jointIndices[i], 11 - i) << i;
  // The panel has 12 points, so slots 0 to 11 are rewritten and slot 12 keeps its own index.
  EXPECT_EQ(Joints(substitute).m_jointIndices[12], 12) << "the rest of the table is untouched";

  Body& fence = Fence({10.0f, 0.0f, 5.0f});
  pool.OnCollision(Hit(fence));
  ASSERT_EQ(pool.GetActiveEntries().Count(), 1);
  EXPECT_EQ(pool.GetActiveEntries()[0], &pool.GetEntry(0));
  EXPECT_EQ(pool.GetEntry(0).m_owner, &fence);
  ASSERT_EQ(pool.GetCommands().Count(), 1);
  // Nothing on screen changes before the flush.
  EXPECT_TRUE(fence.GetUserObject()->IsVisible());
  // The growing dent moves the points over the next steps; each step queues the displacements.
  Steps(pool, 10);
  // One bind from the hit plus one displacement command for each of 10 steps makes 11.
  EXPECT_EQ(pool.GetCommands().Count(), 11);
  pool.FlushGraphicCommands();
  EXPECT_EQ(pool.GetCommands().Count(), 0);
  EXPECT_FALSE(fence.GetUserObject()->IsVisible());
  EXPECT_TRUE(substitute->IsVisible());
  float moved = 0.0f;
  for (const KIV::GVector4& j : Joints(substitute).m_joints) moved += std::fabs(j.x) + std::fabs(j.y) + std::fabs(j.z);
  EXPECT_GT(moved, 0.0f) << "the joints carry the dent";

  // Settled, the entry goes back and the fence shows again.
  settings.DeactivationThreshold = 1e9f;
  // The raised threshold reaches the existing pool through its settings pointer. The steps are
  // still needed, since a growing dent keeps its entry lent whatever the threshold.
  Steps(pool, 200);
  EXPECT_TRUE(pool.GetActiveEntries().IsEmpty());
  EXPECT_EQ(pool.GetEntry(0).m_owner, nullptr);
  // The entry is already free, but its unbind is only queued, so the fence reappears with this
  // flush.
  pool.FlushGraphicCommands();
  EXPECT_TRUE(fence.GetUserObject()->IsVisible());
  EXPECT_FALSE(substitute->IsVisible());
}

// The first body is hit harder and given more steps than the second, so entry 1 is the less
// deformed and must be the one the third body gets.
TEST_F(PoolTest, WithEveryEntryLentTheLeastDeformedIsTakenBackItsUnbindBeforeTheNewBind) {
  Pool pool;
  ASSERT_TRUE(pool.Init(&settings, 2));
  Obj* a = Substitute(ReversedPanel());
  Obj* b = Substitute(ReversedPanel());
  pool.BindGraphicObject(0, a);
  pool.BindGraphicObject(1, b);
  Body& first = Fence({0, 0, 0});
  Body& second = Fence({10, 0, 0});
  Body& third = Fence({20, 0, 0});
  pool.OnCollision(Hit(first, 8000.0f));
  Steps(pool, 5);
  pool.OnCollision(Hit(second, 4000.0f));
  Steps(pool, 1);
  // Emptying the queue here leaves only the takeover's commands to be counted further down.
  pool.FlushGraphicCommands();
  ASSERT_EQ(pool.GetActiveEntries().Count(), 2);
  // Guards the premise of the test: if the deformations were the other way round, entry 0 would be
  // the right one to take.
  ASSERT_LT(pool.GetEntry(1).m_totalDeformation, pool.GetEntry(0).m_totalDeformation);

  pool.OnCollision(Hit(third));
  ASSERT_EQ(pool.GetActiveEntries().Count(), 2);
  EXPECT_EQ(pool.GetActiveEntries()[0], &pool.GetEntry(0)) << "the other entry keeps its place";
  EXPECT_EQ(pool.GetActiveEntries()[1], &pool.GetEntry(1));
  EXPECT_EQ(pool.GetEntry(1).m_owner, &third);
  // Both commands target the same substitute, so their order matters. The unbind hides b and shows
  // the second fence, then the bind shows b for the third. The other way round, b would end up
  // hidden while in use.
  ASSERT_EQ(pool.GetCommands().Count(), 2);
  const Pool::GraphicCommand& unbind = pool.GetCommands()[0];
  const Pool::GraphicCommand& bind = pool.GetCommands()[1];
  EXPECT_TRUE(unbind.target == b && !unbind.bind && unbind.source == second.GetUserObject());
  EXPECT_TRUE(bind.target == b && bind.bind && bind.source == third.GetUserObject() && bind.copyMaterials);
  pool.FlushGraphicCommands();
  EXPECT_TRUE(second.GetUserObject()->IsVisible());
  EXPECT_FALSE(third.GetUserObject()->IsVisible());
  // The first fence keeps its loan and so stays replaced by its own substitute.
  EXPECT_FALSE(first.GetUserObject()->IsVisible());
  EXPECT_TRUE(b->IsVisible());
}

// With the threshold this high, deformation alone can never hold an entry, so the entry staying
// lent after three steps must be due to the growing dent.
TEST_F(PoolTest, ASecondHitAddsToTheBodysEntryAndAGrowingDentKeepsItLent) {
  settings.DeactivationThreshold = 1e9f;  // only a growing dent keeps an entry
  Pool pool;
  ASSERT_TRUE(pool.Init(&settings, 2));
  Body& fence = Fence({0, 0, 0});
  pool.OnCollision(Hit(fence));
  EXPECT_EQ(pool.GetEntry(0).m_skeleton.PersistentCollisions.Count(), 1);
  Steps(pool, 3);
  ASSERT_EQ(pool.GetActiveEntries().Count(), 1) << "growing: lent although below the threshold";
  pool.OnCollision(Hit(fence));
  ASSERT_EQ(pool.GetActiveEntries().Count(), 1);
  // A body that already owns an entry is served from it, even with another entry free.
  EXPECT_EQ(pool.GetEntry(1).m_owner, nullptr);
  EXPECT_EQ(pool.GetEntry(0).m_skeleton.PersistentCollisions.Count(), 2) << "no reset: the dents add up";
  // Both dents grown, nothing keeps the entry.
  Steps(pool, 120);
  EXPECT_TRUE(pool.GetActiveEntries().IsEmpty());
}

// The kept share is 1 minus the reduction. With 0.25, linear x goes from 3 to 2.25, linear z from
// -4 to -3 and angular y from 2 to 1.5.
TEST_F(PoolTest, TheVelocityReductionTakesItsShareOfTheHitBodysMotion) {
  struct Case {
    float reduction;
    float keep;
  };
  for (const Case& c : {Case{1.0f, 0.0f}, Case{0.0f, 1.0f}, Case{0.25f, 0.75f}}) {
    settings.CollisionVelocityRedution = c.reduction;
    Pool pool;
    ASSERT_TRUE(pool.Init(&settings, 1));
    // Each case needs a new body, because the hit changes the velocities it is measured on.
    Body& fence = Fence({0, 0, 0});
    pool.OnCollision(Hit(fence));
    EXPECT_FLOAT_EQ(fence.linear.x, 3.0f * c.keep) << c.reduction;
    EXPECT_FLOAT_EQ(fence.linear.z, -4.0f * c.keep) << c.reduction;
    EXPECT_FLOAT_EQ(fence.angular.y, 2.0f * c.keep) << c.reduction;
  }
}

// These inputs must degrade quietly: a pool without entries ignores hits, and an object that gets
// no joint mapping can still be bound as a substitute.
TEST_F(PoolTest, EmptyPoolsIgnoreHitsBadSkeletonsGiveNoEntriesAndOddSkinsNoJoints) {
  Pool empty;
  // Asking for zero entries counts as success, unlike a skeleton that cannot be loaded.
  EXPECT_TRUE(empty.Init(&settings, 0));
  Body& fence = Fence({0, 0, 0});
  empty.OnCollision(Hit(fence));
  EXPECT_TRUE(empty.GetActiveEntries().IsEmpty());
  EXPECT_TRUE(empty.GetCommands().IsEmpty());

  settings.SkeletonFileName = KIV::TString<char>("Missing.skl");
  Pool broken;
  EXPECT_FALSE(broken.Init(&settings, 3));
  // A failed load leaves no entries at all, not three empty ones, and the hit that follows must
  // cope with that.
  EXPECT_EQ(broken.GetEntryCount(), 0);
  broken.OnCollision(Hit(fence));
  settings.SkeletonFileName = KIV::TString<char>("Fence.skl");

  // More bones than points, or than the joint table holds: bound, but without joint indices.
  Pool pool;
  ASSERT_TRUE(pool.Init(&settings, 2));
  // Twelve panel bones plus one make 13, one more than the skeleton has points.
  std::vector<V3> thirteen = ReversedPanel();
  thirteen.push_back({9, 9, 9});
  Obj* tooMany = Substitute(thirteen);
  pool.BindGraphicObject(0, tooMany);
  EXPECT_EQ(pool.GetEntry(0).m_graphicObject, tooMany);
  // Each slot still holds its own index. A mapping of the reversed bones would have put 11 in slot
  // 0.
  for (int i = 0; i < 13; ++i) EXPECT_EQ(Joints(tooMany).m_jointIndices[i], i);
  // An object without a skin is bound as it is.
  Obj* plain = Deformable("Plain", "g_vMorphJoints");
  pool.BindGraphicObject(1, plain);
  EXPECT_EQ(pool.GetEntry(1).m_graphicObject, plain);
}

// Calling Init on a pool in use replaces its entries. Commands still queued refer to the old ones,
// so they have to be carried out first, along with the unbinds that give lent bodies their own
// look back.
TEST_F(PoolTest, RebuildingAPoolDeliversTheUnbindsOfItsLentEntriesFirst) {
  Pool pool;
  ASSERT_TRUE(pool.Init(&settings, 1));
  Obj* substitute = Substitute(ReversedPanel());
  pool.BindGraphicObject(0, substitute);
  Body& fence = Fence({0, 0, 0});
  pool.OnCollision(Hit(fence));
  pool.FlushGraphicCommands();
  ASSERT_FALSE(fence.GetUserObject()->IsVisible());
  pool.OnCollision(Hit(fence));  // a queued command that points into the entry
  ASSERT_TRUE(pool.Init(&settings, 1));
  // No flush is called after the second Init, so the empty queue and the restored visibility are
  // the work of Init itself.
  EXPECT_TRUE(pool.GetCommands().IsEmpty());
  EXPECT_TRUE(fence.GetUserObject()->IsVisible());
  EXPECT_FALSE(substitute->IsVisible());
}

// ---- the manager

class SkeletonManagerTest : public PoolTest {
 protected:
  void WriteSettings(const std::string& pools) {
    ASSERT_TRUE(MakeImage("Data/Physics/DeformableObjects.xml",
                          "<DeformableObjectsProcessorSettings>" + pools + "</DeformableObjectsProcessorSettings>"));
  }
  // The second argument fills CollisionBehaviourType, the collision group whose hits the pool
  // takes. The group of substitutes is chosen by the first, Type.
  static std::string PoolOf(const char* type, const char* group) {
    return std::string("<Pool Type=\"") + type + "\" CollisionBehaviourType=\"" + group +
           "\" SkeletonFileName=\"Fence.skl\" DeactivationThreshold=\"0.05\" CollisionVelocityRedution=\"0.5\">"
           "<SkeletonSettings CollisionType=\"eBell\"/></Pool>";
  }
};

TEST_F(SkeletonManagerTest, APoolPerGroupWithTheGroupsSubstitutesHitsOfItsCollisionGroupOnly) {
  // The substitutes are registered before Init because the manager sizes each pool by its group's
  // members: two here, so two entries, bound in the order they were added.
  Obj* a = Substitute(ReversedPanel());
  Obj* b = Substitute(ReversedPanel());
  WriteSettings(PoolOf("Other", "YELDER") + PoolOf("DeformableObjects", "BENDER"));
  DeformableSkeletonManager manager;
  ASSERT_TRUE(manager.Init(DeformableSkeletonManager::kSettingsFile, &m_set));
  // The file lists two pools but the set has one group. The element of type "Other" matches no
  // group and adds no pool.
  ASSERT_EQ(manager.GetPoolCount(), 1);
  DeformableSkeletonPool& pool = manager.GetPool(0);
  ASSERT_EQ(pool.GetEntryCount(), 2);
  EXPECT_EQ(pool.GetEntry(0).m_graphicObject, a);
  EXPECT_EQ(pool.GetEntry(1).m_graphicObject, b);
  EXPECT_EQ(manager.GetPoolMask(0), Physics::g_collisionCategoryBender.mask);
  ASSERT_NE(pool.GetSettings(), nullptr);
  EXPECT_FLOAT_EQ(pool.GetSettings()->CollisionVelocityRedution, 0.5f);
  EXPECT_EQ(pool.GetSettings()->SkeletonSettings.eCollisionType, PhysicsAnimators::DeformableSkeleton::eBell);
  EXPECT_EQ(pool.GetSettings()->DeformationIterations, 4) << "the defaults stay for what the file omits";

  Body& fence = Fence({0, 0, 0});
  fence.SetBehaviourMask(Physics::g_collisionCategoryYelder.mask);
  manager.OnCollision(Hit(fence));
  EXPECT_TRUE(pool.GetActiveEntries().IsEmpty()) << "another collision group";
  // Sharing one bit with the pool's mask is enough, so the extra trigger bit does not keep the hit
  // out.
  fence.SetBehaviourMask(Physics::g_collisionCategoryBender.mask | Physics::g_collisionCategoryTrigger.mask);
  manager.OnCollision(Hit(fence));
  EXPECT_EQ(pool.GetActiveEntries().Count(), 1);
  manager.Update();
  manager.FlushGraphicCommands();
  EXPECT_FALSE(fence.GetUserObject()->IsVisible());
  EXPECT_TRUE(a->IsVisible());
}

// Both files lead to a pool with a zero mask: in the first no element has the group's type, in the
// second the collision group's name is unknown. Init still succeeds and keeps one pool for the
// group.
TEST_F(SkeletonManagerTest, AGroupWithoutPoolSettingsOrAnUnknownCollisionGroupNeverDeforms) {
  Substitute(ReversedPanel());
  for (const std::string& pools : {PoolOf("Fences", "BENDER"), PoolOf("DeformableObjects", "NoSuchGroup")}) {
    WriteSettings(pools);
    DeformableSkeletonManager manager;
    ASSERT_TRUE(manager.Init(DeformableSkeletonManager::kSettingsFile, &m_set));
    ASSERT_EQ(manager.GetPoolCount(), 1);
    EXPECT_EQ(manager.GetPoolMask(0), 0u);
    Body& fence = Fence({0, 0, 0});
    // With every bit set the body would match any non-zero mask, so only the pool's zero mask can
    // turn the hit away.
    fence.SetBehaviourMask(~0ull);
    manager.OnCollision(Hit(fence));
    EXPECT_TRUE(manager.GetPool(0).GetActiveEntries().IsEmpty()) << pools;
    EXPECT_TRUE(fence.GetUserObject()->IsVisible());
  }
}

// Each file has one value out of range: too many or negative iterations, a reduction that is NaN
// or above 1, an infinite strength, a negative threshold. Init still returns true, and the group's
// pool stays in place with no entries and a zero mask.
TEST_F(SkeletonManagerTest, SettingsThatWouldHangTheStepOrSpreadNaNLeaveTheirPoolOut) {
  Substitute(ReversedPanel());
  for (const char* bad : {"DeformationIterations=\"100000000\"", "DeformationIterations=\"-1\"",
                          "CollisionVelocityRedution=\"nan\"", "CollisionVelocityRedution=\"2\"",
                          "AdjustingStrength=\"inf\"", "DeactivationThreshold=\"-1\""}) {
    // The rest of the element is valid, so an empty pool can only come from the one bad attribute.
    WriteSettings(std::string("<Pool Type=\"DeformableObjects\" CollisionBehaviourType=\"BENDER\" "
                              "SkeletonFileName=\"Fence.skl\" ") + bad + "/>");
    DeformableSkeletonManager manager;
    ASSERT_TRUE(manager.Init(DeformableSkeletonManager::kSettingsFile, &m_set));
    ASSERT_EQ(manager.GetPoolCount(), 1);
    EXPECT_EQ(manager.GetPool(0).GetEntryCount(), 0) << bad;
    EXPECT_EQ(manager.GetPoolMask(0), 0u) << bad;
  }
  // The nested skeleton settings are checked too: a NaN there empties the pool just as one in the
  // pool's own attributes does.
  WriteSettings("<Pool Type=\"DeformableObjects\" CollisionBehaviourType=\"BENDER\" SkeletonFileName=\"Fence.skl\">"
                "<SkeletonSettings MaxRadius=\"nan\"/></Pool>");
  DeformableSkeletonManager manager;
  ASSERT_TRUE(manager.Init(DeformableSkeletonManager::kSettingsFile, &m_set));
  EXPECT_EQ(manager.GetPool(0).GetEntryCount(), 0);
}

TEST_F(SkeletonManagerTest, AnUnreadableSettingsFileLeavesTheManagerAsItWas) {
  Substitute(ReversedPanel());
  WriteSettings(PoolOf("DeformableObjects", "BENDER"));
  DeformableSkeletonManager manager;
  ASSERT_TRUE(manager.Init(DeformableSkeletonManager::kSettingsFile, &m_set));
  // The second Init runs on a manager already in use. On failure it must keep the old pools,
  // entries and settings together, since the pools go on using those settings.
  EXPECT_FALSE(manager.Init("Data\\Physics\\Missing.xml", &m_set));
  ASSERT_EQ(manager.GetPoolCount(), 1);
  EXPECT_EQ(manager.GetPool(0).GetEntryCount(), 1);
  EXPECT_EQ(manager.GetSettings().Pool.Count(), 1);
}

// ---- the offsets file

class OffsetsTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    XmlFolderTest::SetUp();
    std::ofstream("Panel.skl", std::ios::binary)
        << skeltest::SkeletonBytes::Of(skeltest::PanelPoints(), skeltest::PanelLinks()).bytes;
    ASSERT_TRUE(skeleton.Load("Panel.skl", 0.0f, 0.0f));
  }
  // The file in its one format: a line per point, then two empty lines.
  static std::string Lines(int count, float dx) {
    // Bone names count from 1 while the offsets use the index from 0: with dx 0.01, index 3 gives
    // "BONE_v4"; 0.0300; -0.2500; 0.0000.
    std::string text;
    for (int i = 0; i < count; ++i) {
      char line[96];
      std::snprintf(line, sizeof line, "\"BONE_v%d\"; %.4f; %.4f; %.4f\n", i + 1, dx * i, -0.25f, 0.0f);
      text += line;
    }
    return text + "\n\n";
  }
  PhysicsAnimators::DeformableSkeleton skeleton;
};

// Reading is all or nothing: a file is applied only when every point has a valid line.
TEST_F(OffsetsTest, AWholeFileSetsEveryPointFromItsRestPositionAShortOrMissingOneChangesNothing) {
  Write("DeformableSkeletonOffsets.txt", Lines(12, 0.01f));
  ASSERT_TRUE(ReadDeformableSkeletonOffsets(skeleton));
  for (int i = 0; i < 12; ++i) {
    // Offsets are added to the rest position, not to the current one: point 3 ends 0.03 further
    // along x and 0.25 lower in y.
    EXPECT_NEAR(skeleton.Points[i].x, skeleton.BasePoints[i].x + 0.01f * i, 1e-4f) << i;
    EXPECT_NEAR(skeleton.Points[i].y, skeleton.BasePoints[i].y - 0.25f, 1e-6f) << i;
  }
  EXPECT_GT(skeleton.DamageLevel, 0.0f);

  // The successful read moved the points, so they are put back to rest first. Otherwise the checks
  // against BasePoints below would fail even when nothing changed.
  skeleton.Reset();
  // The three texts are one line short of the 12 points, a field that is not a number, and an
  // empty file. In the first, all 11 lines are well formed, yet none may be applied.
  for (const std::string& text : {Lines(11, 0.01f), std::string("\"BONE_v1\"; 0.5; x; 0\n"), std::string()}) {
    Write("DeformableSkeletonOffsets.txt", text);
    EXPECT_FALSE(ReadDeformableSkeletonOffsets(skeleton)) << text;
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(skeleton.Points[i].y, skeleton.BasePoints[i].y);
  }
  EXPECT_FALSE(ReadDeformableSkeletonOffsets(skeleton, "NoSuchFile.txt"));
}

}  // namespace
