// The breakable objects: their pool of part bodies, which copy of the parts a break takes, how
// the parts take the broken object's place, and the race restart that repairs everything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CollidablesTestSupport.h"
#include "collidables/BreakableObjectsProcessor.h"
#include "collidables/DynamicObjectsProcessor.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/world/Object.h"

namespace breakable_tests {

using namespace colltest;

// The tests work at two levels. Some build a processor straight from group sizes and check the
// pool arithmetic and the choice of copies without any game object. The others go through a
// fixture that builds fences in a game world, writes a settings document, binds a real manager and
// picks out its breakable processor. There the fences must exist before the binding, and the
// processor pointer is only borrowed from the manager. Processors come from MemNew, so the smart
// pointer returns them through MemDelete.
struct Deleter {
  void operator()(CollidableObjectsProcessor* p) const { MemDelete(p); }
};
using BreakablePtr = std::unique_ptr<BreakableObjectsProcessor, Deleter>;

// Each pair is the number of parts in one copy and the number of part objects in the group, so {4,
// 60} means 15 copies of four.
BreakablePtr FromGroups(std::initializer_list<std::pair<int, int>> groups, int pool) {
  KIV::CGrowableArray<BreakableObjectsProcessor::GroupDescription> list;
  for (const auto& [parts, objects] : groups) {
    BreakableObjectsProcessor::GroupDescription d;
    d.partsPerCopy = parts;
    d.partObjects = objects;
    list.PushBack(d);
  }
  BreakableObjectsSettings settings;
  settings.poolSize = pool;
  BreakablePtr p(MemNew<BreakableObjectsProcessor>(list, settings));
  // The descriptions are freed as soon as the constructor returns, so the processor must not refer
  // to this list later.
  list.Free();
  return p;
}

TEST(BreakablePool, ThePoolIsWholeBlocksOfTheLargestCopyAndNoMoreThanTheParts) {
  // The requested size is rounded up to whole blocks of the largest copy: 50 with four parts gives
  // 13 blocks, or 52 bodies, while five parts fit exactly at 50. The cap counts only the parts of
  // groups with a full copy, so {4, 3} with {2, 8} gives 8 and not 11.
  const struct {
    std::initializer_list<std::pair<int, int>> groups;
    int pool, expected, maxParts;
  } cases[] = {
      {{{4, 60}}, 50, 52, 4},
      {{{5, 60}}, 50, 50, 5},
      {{{3, 9}, {4, 60}}, 50, 52, 4},
      {{{4, 60}}, 0, 4, 4},            // a pool of 0 is one block
      {{{4, 12}}, 1 << 30, 12, 4},     // never more bodies than parts
      {{{4, 3}, {2, 8}}, 50, 8, 2},    // a group short of one copy counts for nothing
      {{{4, 3}}, 50, 0, 0},
  };
  for (const auto& c : cases) {
    BreakablePtr p = FromGroups(c.groups, c.pool);
    EXPECT_EQ(p->GetPoolSize(), c.expected) << c.pool;
    EXPECT_EQ(p->GetMaxParts(), c.maxParts);
  }
  // The middle group has three parts where a copy needs four, so it has no copies and takes no
  // instance numbers: the third group starts at 9, right after the first, and ends at 9 + 4 = 13.
  BreakablePtr p = FromGroups({{3, 9}, {4, 3}, {2, 4}}, 50);
  ASSERT_EQ(p->GetGroups().Count(), 3);
  EXPECT_EQ(p->GetGroups()[0].copies, 3);
  EXPECT_EQ(p->GetGroups()[1].copies, 0);
  EXPECT_EQ(p->GetGroups()[2].firstInstance, 9);
  EXPECT_EQ(p->GetGroups()[2].endInstance, 13);
}

TEST(BreakablePool, NewCopiesComeInOrderThenTheFarthestIsReused) {
  BreakablePtr p = FromGroups({{4, 12}}, 50);
  // A local copy of the group, which ChooseCopy updates: each call records where the chosen copy
  // now stands, and the later calls depend on that.
  BreakableObjectsProcessor::PartGroup group = p->GetGroups()[0];
  // Without a followed rider the copy farthest from the new break goes.
  EXPECT_EQ(p->ChooseCopy(group, {0, 0, 0}), 0);
  EXPECT_EQ(p->ChooseCopy(group, {10, 0, 0}), 1);
  EXPECT_EQ(p->ChooseCopy(group, {20, 0, 0}), 2);
  // All three copies are in use at x = 0, 10 and 20. From 18 they are 18, 8 and 2 away, so copy 0
  // is taken and moves to 18.
  EXPECT_EQ(p->ChooseCopy(group, {18, 0, 0}), 0);
  // The distances from -5 are now 23, 15 and 25, so copy 2 goes. Had copy 0 still counted as
  // standing at 0, it would be only 5 away.
  EXPECT_EQ(p->ChooseCopy(group, {-5, 0, 0}), 2) << "copy 0 stands at 18 now";
  group.copyList.Free();
  group.order.Free();
  group.templates.Free();
}

// Two fences of one model (a trigger with four planks each) and a mass-0 sign part, in a manager
// bound to a game world.
class BreakableProcessorTest : public CollidablesTest {
 protected:
  // Builds a trigger box with its planks as hidden children, stacked 0.3 m apart, and registers
  // only the trigger. Fences of the same name also share their plank names, so they count as
  // copies of one model and share the property entries.
  KIV::CObject3d* Fence(const char* name, const KIV::GVector3& at, int planks, const char* plankMass = "8") {
    KIV::CObject3d* trigger = KIV::NewObject<KIV::CObject3d>(name);
    const float lo[3] = {-2, 0, -0.1f}, hi[3] = {2, 1.2f, 0.1f};
    objtest::Ref<KIV::CMesh> mesh(objtest::MakeMesh(name, lo, hi));
    trigger->SetMesh(mesh);
    trigger->SetLocalBoundingBox(lo, hi);
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at.x, at.y, at.z, 1};
    trigger->SetLocalMatrix(m);
    objtest::SetString(trigger, "PhyTrigger", "Breakable");
    for (int i = 0; i < planks; ++i) {
      const std::string plankName = std::string(name) + "Plank" + std::to_string(i);
      KIV::CObject3d* plank = KIV::NewObject<KIV::CObject3d>(plankName.c_str());
      const float plo[3] = {-2, 0, -0.05f}, phi[3] = {2, 0.2f, 0.05f};
      objtest::Ref<KIV::CMesh> plankMesh(objtest::MakeMesh(plankName.c_str(), plo, phi));
      plank->SetMesh(plankMesh);
      plank->SetLocalBoundingBox(plo, phi);
      const float pm[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.3f * static_cast<float>(i), 0, 1};
      plank->SetLocalMatrix(pm);
      // The last plank is the mass-0 part, whatever mass the caller passes for the others.
      objtest::SetString(plank, "PhyMass", i == planks - 1 ? "0" : plankMass);
      plank->SetFlags(plank->GetFlags() | KIV::CObject3d::kFlagHidden);
      trigger->AddChild(plank);
      // The parent keeps the plank alive from here on.
      plank->Release();
    }
    m_objects.emplace_back(trigger);
    m_world.GetCollidableObjects().RegisterObject3d(nullptr, trigger);
    return trigger;
  }
  // Call this after the last fence is made, since the binding takes the objects from the world.
  // The settings are written before the manager is created. The pool of 4 holds a single
  // four-plank copy, and the mass of 5 differs from the planks' own 8 so that an override shows.
  void Bind() {
    WriteSettings(StaticProcessor(8) + kDefaultTemplate +
                  "<breakableObjectsSettings poolSize=\"4\" mass=\"5\" linearDamping=\"0.1\" angularDamping=\"0.2\"/>");
    m_manager = MakeManager();
    m_manager->BindObjects(&m_world, false);
    for (CollidableObjectsProcessor* p : m_manager->GetProcessors()) {
      // The pointer stays null if the manager made no breakable processor, so tests check it
      // before use.
      if (auto* b = dynamic_cast<BreakableObjectsProcessor*>(p)) m_breakable = b;
    }
  }
  void TearDown() override {
    // The manager goes first, while the objects it was bound to are still there; the base class
    // then takes down the rest.
    m_manager.reset();
    CollidablesTest::TearDown();
  }
  // Finds the body that currently stands for the trigger by searching the active slots of every
  // processor. Returns null if the trigger holds no slot.
  Physics::Object* TriggerBody(KIV::CObject3d* trigger) {
    for (CollidableObjectsProcessor* p : m_manager->GetProcessors()) {
      for (const CollidablePoolSlot& slot : p->GetActiveObjects()) {
        if (slot.body != nullptr && slot.object == Of(trigger)) return slot.body;
      }
    }
    return nullptr;
  }
  // The translation is in the fourth row of the matrix, so [3][1] is the height.
  static float Y(const CDeformableCollidableObj3d& object) { return object.GetCurrentTransform().m[3][1]; }

  ManagerPtr m_manager;
  BreakableObjectsProcessor* m_breakable = nullptr;
};

TEST_F(BreakableProcessorTest, PartsWaitBelowTheTrackMassLessOnesKeepTheirPropertiesAndAResetPutsThemBack) {
  KIV::CObject3d* a = Fence("Fence", {10, 0, 50}, 4);
  Fence("Fence", {-10, 0, 50}, 4);
  Bind();
  ASSERT_NE(m_breakable, nullptr);
  ASSERT_EQ(m_breakable->GetInstanceCount(), 8);
  ASSERT_EQ(m_breakable->GetGroups().Count(), 1);
  EXPECT_EQ(m_breakable->GetGroups()[0].copies, 2);
  EXPECT_EQ(m_breakable->GetPoolSize(), 4);
  EXPECT_EQ(m_breakable->GetGroups()[0].templates.Count(), 4);
  for (int i = 0; i < 8; ++i) {
    const CollidableObjectInstance& part = m_breakable->InstanceByIndex(i);
    const ObjectInstanceState* state = ObjectInstanceState::Of(part);
    // Two copies of four planks make eight instances, and the mass-0 plank is the last of each
    // copy: indices 3 and 7.
    if (i % 4 == 3) {
      EXPECT_EQ(state, nullptr) << "a part of mass 0 gets no record";
      continue;
    }
    ASSERT_NE(state, nullptr);
    // Parts wait 10000 m below their place in the fence: plank 2 of either copy is at 0.6 - 10000.
    EXPECT_FLOAT_EQ(state->initialPosition.y, 0.3f * static_cast<float>(i % 4) - 10000.0f);
  }
  Physics::ObjectProperties* sign = Entry("FencePlank3");
  ASSERT_NE(sign, nullptr);
  // Taken before the break, to show later that the break left this entry alone.
  const float signDamping = sign->linearDamping;

  // A bike touches the first fence twice: one break, the parts where the fence stood.
  Physics::Object* trigger = TriggerBody(a);
  ASSERT_NE(trigger, nullptr);
  Physics::CollisionInfo touch;
  touch.otherObject = trigger;
  // The second touch meets a fence that is already broken and must not use up another copy, so the
  // break count stays at 1.
  for (int i = 0; i < 2; ++i) m_manager->OnVehicleCollision(touch);
  EXPECT_TRUE(Of(a)->IsBroken());
  EXPECT_EQ(m_breakable->GetGroups()[0].breaks, 1);
  EXPECT_EQ(m_breakable->GetNextSlot(), 0) << "pool of one block: round robin back to 0";
  EXPECT_EQ(m_breakable->GetSlotGroupOwner(0), Of(a));
  // All four parts get a body, the mass-0 one included.
  for (int i = 0; i < 4; ++i) {
    const CollidablePoolSlot& slot = m_breakable->GetActiveObjects()[i];
    ASSERT_NE(slot.body, nullptr);
    EXPECT_NEAR(slot.position.x, 10.0f, 1e-4f);
    // The body stands at the plank's place less the plank's graphic origin offset.
    const Physics::ObjectProperties* entry = Entry(("FencePlank" + std::to_string(i)).c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_NEAR(slot.position.y, 0.3f * static_cast<float>(i) - entry->graphicOriginOffset.y, 1e-4f) << i;
  }
  Physics::ObjectProperties* plank = Entry("FencePlank0");
  ASSERT_NE(plank, nullptr);
  // The plank was made with mass 8, so 5 shows that the settings replaced it.
  EXPECT_FLOAT_EQ(plank->mass, 5.0f);
  EXPECT_FLOAT_EQ(plank->linearDamping, 0.1f);
  EXPECT_FLOAT_EQ(sign->linearDamping, signDamping) << "the mass-0 part keeps its properties";
  // The parts are released as dynamic bodies at the next step.
  EXPECT_EQ(ObjectInstanceState::Of(m_breakable->InstanceByIndex(0))->pendingWake, 1);
  m_manager->Update();
  EXPECT_EQ(ObjectInstanceState::Of(m_breakable->InstanceByIndex(0))->pendingWake, 0);

  m_manager->Reset();
  EXPECT_FALSE(Of(a)->IsBroken());
  EXPECT_EQ(m_breakable->GetGroups()[0].breaks, 0);
  EXPECT_EQ(m_breakable->GetSlotGroupOwner(0), nullptr);
  // Stops before index 3, which has no record of a starting place. The tolerance is 1e-3 because
  // neighbouring floats near 10000 are already about 0.001 apart.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(Y(*m_breakable->InstanceByIndex(i).object), 0.3f * static_cast<float>(i) - 10000.0f, 1e-3f);
  }
}

// The group has a copy for each fence, but the pool has bodies for only one, so the second break
// has to take over the block that the first one holds.
TEST_F(BreakableProcessorTest, TheSecondBreakOfAOneBlockPoolTakesTheFirstObjectsParts) {
  KIV::CObject3d* a = Fence("Fence", {10, 0, 50}, 4);
  KIV::CObject3d* b = Fence("Fence", {-10, 0, 50}, 4);
  Bind();
  ASSERT_NE(m_breakable, nullptr);
  CollidableObjectTable& table = CollidableObjectManager::GetObjectTable().PropertyMap;
  EXPECT_EQ(m_breakable->Break(Of(a), table), 0);
  EXPECT_EQ(m_breakable->Break(Of(b), table), 0);
  EXPECT_FALSE(Of(a)->IsVisible()) << "the first fence's parts were taken away";
  EXPECT_EQ(m_breakable->GetSlotGroupOwner(0), Of(b));
  // Slot 0 has moved from the first fence at x = 10 to the second at x = -10.
  EXPECT_NEAR(m_breakable->GetActiveObjects()[0].position.x, -10.0f, 1e-4f);
}

// A trigger without planks has no parts to break into. Either no breakable processor exists or
// Break answers -1, and in both cases the trigger stays whole.
TEST_F(BreakableProcessorTest, AGroupShortOfOneCopyNeverBreaks) {
  KIV::CObject3d* lone = Fence("Lone", {0, 0, 50}, 0);
  Bind();
  // SUCCEED doesn't end the test; the null check in the next line is what keeps Break from being
  // called without a processor.
  if (m_breakable == nullptr) SUCCEED() << "no part group at all";
  EXPECT_TRUE(m_breakable == nullptr || m_breakable->Break(Of(lone), CollidableObjectManager::GetObjectTable().PropertyMap) == -1);
  EXPECT_FALSE(Of(lone)->IsBroken());
}

}  // namespace breakable_tests
