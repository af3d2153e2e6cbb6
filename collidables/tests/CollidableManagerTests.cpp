// The physics world's collidable-object manager: settings, binding, routing, the distance filter,
// the shared table and the thread sync.
#include <gtest/gtest.h>

#include "CollidablesTestSupport.h"
#include "collidables/CollidableObjectManagerThreadSync.h"
#include "collidables/SplineCollidableObjectsProcessor.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/meta/MetadataRegistry.h"

namespace {

using namespace colltest;

// Counts only the slots that hold a body, because an active slot may be without one.
int BodiesOf(const CollidableObjectManager& manager) {
  int n = 0;
  for (CollidableObjectsProcessor* p : manager.GetProcessors()) {
    for (const auto& slot : p->GetActiveObjects()) n += slot.body != nullptr ? 1 : 0;
  }
  return n;
}

// Counts the initialised event.
struct InitializedCounter {
  int count = 0;
  void On() { ++count; }
};

class CollidableManagerTest : public CollidablesTest {};

TEST_F(CollidableManagerTest, WithoutSettingsNothingGetsABodyButTheEventComes) {
  AddObject("Post", OnLoop(0.0f), {0.2f, 1, 0.2f});
  ManagerPtr manager = MakeManager();
  EXPECT_TRUE(manager->GetProcessors().IsEmpty());
  // The manager is listed under this name only while it lives. The entry holds its plain address,
  // so it must be gone once the manager is destroyed, as the end of this test checks.
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry("Physics.CollidableObjectManager");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_pObject, manager.get());

  InitializedCounter counter;
  RegistryMethodHandler<InitializedCounter, void> handler;
  handler.Bind(&counter, &InitializedCounter::On);
  // Subscribed before BindObjects, which raises the event during the call.
  handler.Subscribe(CollidableObjectManager::kInitializedEvent);
  manager->BindObjects(&m_world, false);
  EXPECT_EQ(BodiesOf(*manager), 0);
  EXPECT_EQ(counter.count, 1);
  manager.reset();
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Physics.CollidableObjectManager"), nullptr);
}

TEST_F(CollidableManagerTest, SettingsMakeProcessorsAndTemplates) {
  // Processors keep the order of the settings, so index 0 is the static one here and in the online
  // manager below.
  WriteSettings(StaticProcessor(8) +
                "<processorParameters ClassID=\"FixedProcessorParameters\" Id=\"FixedObjects\" poolSize=\"4\" "
                "minDim=\"0\" maxDim=\"1000\" skipSync=\"true\"/>"
                "<collidableObject id=\"Cone\" mass=\"1\" materialId=\"Nowhere\"/>"
                "<collidableObject id=\"Cone\" mass=\"2\"/>"
                "<collidableObjectsSettings><fixedObjectsSettings fixedObjectsMinDistance=\"40\" "
                "fixedObjectsSamplesRange=\"3\"/></collidableObjectsSettings>");
  ManagerPtr manager = MakeManager();
  ASSERT_EQ(manager->GetProcessors().Count(), 2);
  EXPECT_EQ(manager->GetProcessors()[0]->GetId(), CObjectId("StaticObjects"));
  EXPECT_TRUE(manager->GetProcessors()[0]->GetNotify());
  EXPECT_TRUE(manager->GetProcessors()[1]->GetSkipSync());
  EXPECT_EQ(manager->GetConfiguredProcessorCount(), 2);
  EXPECT_FLOAT_EQ(manager->GetFixedObjectsMinDistance(), 40.0f);
  EXPECT_EQ(manager->GetFixedObjectsSamplesRange(), 3);
  ASSERT_NE(Entry("Cone"), nullptr);
  EXPECT_FLOAT_EQ(Entry("Cone")->mass, 2.0f) << "the later template of one id wins";
  // The template that wins names no material, and its entry has the catalogue's default one.
  EXPECT_EQ(Entry("Cone")->material, CollisionLib::MaterialsCatalog::GetInstance()->FindMaterial(CObjectId("default")));

  // Online play takes the online pool size.
  ManagerPtr online = MakeManager(true);
  // The cast is unchecked and relies on the static processor coming first. The 8 in the settings
  // is the offline size.
  EXPECT_EQ(static_cast<SplineCollidableObjectsProcessor*>(online->GetProcessors()[0])->GetPoolSize(), 2);
}

TEST_F(CollidableManagerTest, BindingRoutesObjectsAndASecondBindingReusesTheProcessors) {
  WriteSettings(StaticProcessor(8) + kDefaultTemplate);
  AddObject("Post", OnLoop(0.0f), {0.2f, 1, 0.2f});
  AddObject("Crate", OnLoop(0.1f), {0.5f, 0.5f, 0.5f}, {{"PhyMass", "20"}});
  AddObject("Bike", OnLoop(0.2f), {0.5f, 0.5f, 0.5f});
  // The flag alone keeps this object out: it has no mass, like the post, and would otherwise be
  // bound in the same way.
  objtest::SetProperty(m_objects.back().get(), "IS_VEHICLE_OBJECT", [] {
    KIV::GVariant v;
    v.SetBool(true);
    return v;
  }());
  ManagerPtr manager = MakeManager();
  CollidableObjectsProcessor* statics = manager->GetProcessors()[0];
  manager->BindObjects(&m_world, false);
  // Only the post counts. The crate's mass keeps it out of the static processor, yet it still gets
  // its table entry and shape.
  EXPECT_EQ(statics->GetInstanceCount(), 1) << "the crate has mass, the bike object is skipped";
  EXPECT_NE(Entry("Crate"), nullptr) << "every bound object has its entry";
  EXPECT_NE(Entry("Crate")->shape, nullptr);
  EXPECT_EQ(Entry("Bike"), nullptr);
  EXPECT_EQ(BodiesOf(*manager), 1);
  EXPECT_EQ(m_physics->GetOptions() & 0x80u, 0x80u) << "no drivable object";

  manager->BindObjects(&m_world, true);
  ASSERT_EQ(manager->GetProcessors().Count(), 1);
  // The address is compared, so a processor made anew with the same settings would fail here. The
  // counts after it show that clearing leaves no instance or body of the first binding behind.
  EXPECT_EQ(manager->GetProcessors()[0], statics) << "cleared, not made again";
  EXPECT_EQ(statics->GetInstanceCount(), 1);
  EXPECT_EQ(BodiesOf(*manager), 1);
}

TEST_F(CollidableManagerTest, StaticOnlyBindingGivesMassiveObjectsAnEntryAndShapeButNoBody) {
  WriteSettings(StaticProcessor(8) +
                "<processorParameters ClassID=\"StaticProcessorParameters\" Id=\"Kinematic\" poolSize=\"8\" "
                "minDim=\"0\" maxDim=\"1000\"/>" +
                kDefaultTemplate);
  // The object has both mass and a kinematic type, and the settings offer a processor named
  // Kinematic. The missing body therefore comes from the static-only flag passed below.
  AddObject("Crate", OnLoop(0.1f), {0.5f, 0.5f, 0.5f}, {{"PhyMass", "20"}, {"PhyType", "KINEMATICZERO"}});
  ManagerPtr manager = MakeManager();
  manager->BindObjects(&m_world, true);
  ASSERT_NE(Entry("Crate"), nullptr);
  EXPECT_NE(Entry("Crate")->shape, nullptr);
  EXPECT_EQ(BodiesOf(*manager), 0);
}

TEST_F(CollidableManagerTest, FarObjectsAreFilteredOnlyWithAMinimumDistance) {
  const std::string settings = StaticProcessor(8) + kDefaultTemplate;
  // 40 turns the filter on and 0 turns it off. The expectations below choose their value by the
  // first character of this text, so another distance must fit that test too.
  for (const char* distance : {"40", "0"}) {
    SCOPED_TRACE(distance);
    WriteSettings(settings + "<collidableObjectsSettings><fixedObjectsSettings fixedObjectsMinDistance=\"" +
                  distance + "\"/></collidableObjectsSettings>");
    ManagerPtr manager = MakeManager();
    AddObject("Billboard", OnLoop(1.0f, 64.0f), {2, 2, 0.2f});
    AddObject("Post", OnLoop(1.2f, 6.0f), {0.2f, 1, 0.2f});
    // The billboard is placed at 64 and the post at 6. With a minimum of 40 only the billboard is
    // far, and with 0 neither is.
    EXPECT_TRUE(manager->IsFarFromTrack(*Of(m_objects[0].get())) == (distance[0] == '4'));
    EXPECT_FALSE(manager->IsFarFromTrack(*Of(m_objects[1].get())));
    manager->BindObjects(&m_world, false);
    EXPECT_EQ(manager->GetProcessors()[0]->GetInstanceCount(), distance[0] == '4' ? 1 : 2);
    // The manager goes first, then the world's list, then the objects themselves, so nothing
    // refers to an object already destroyed. The second round then binds only its own two.
    manager.reset();
    m_world.GetCollidableObjects().Clear();
    m_objects.clear();
  }
}

TEST_F(CollidableManagerTest, TheSharedTableEmptiesWithTheLastManager) {
  WriteSettings(StaticProcessor(8) + kDefaultTemplate);
  AddObject("Post", OnLoop(0.0f), {0.2f, 1, 0.2f});
  // Both managers share one table of entries and shapes. The one destroyed first has bound
  // nothing, so the entry checked below belongs to the binding of the one still alive.
  ManagerPtr first = MakeManager();
  ManagerPtr second = MakeManager();
  second->BindObjects(&m_world, true);
  first.reset();
  // The second manager's body still stands on the entry's shape.
  ASSERT_NE(Entry("Post"), nullptr);
  EXPECT_NE(Entry("Post")->shape, nullptr);
  // Steps the world with the body still in it, so a shape released too early would be used here.
  for (int i = 0; i < 3; ++i) m_physics->StepFixed();
  second.reset();
  // Only the end of the last manager empties the table; the first one's end had to leave it
  // filled.
  EXPECT_TRUE(CollidableObjectManager::GetObjectTable().PropertyMap.IsEmpty());
}

TEST_F(CollidableManagerTest, TheThreadSyncFollowsItsManager) {
  WriteSettings(StaticProcessor(8) + kDefaultTemplate);
  ManagerPtr manager = MakeManager();
  CollidableObjectManagerThreadSync* sync = CollidableObjectManagerThreadSync::Create(manager.get());
  ASSERT_NE(sync, nullptr);
  // The result tells whether the sync is finished: false while there is a manager to serve, true
  // afterwards.
  EXPECT_FALSE(sync->Synchronize()) << "kept while the manager lives";
  manager.reset();
  // The manager's end must clear this pointer, or the next Synchronize would work on a destroyed
  // object.
  EXPECT_EQ(sync->GetManager(), nullptr);
  EXPECT_TRUE(sync->Synchronize()) << "finished once it is gone";
  // A finished sync doesn't delete itself, so the test has to destroy it.
  KIV::ThreadSync::Destroy(sync);
}

}  // namespace
