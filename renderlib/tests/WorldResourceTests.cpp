// Objects given to the world reach its passes at the synchronisation point: by their property
// names and category, their shadow bits, or the pass without flags; removal takes them out again.
// Dynamic reflections join and leave the world's table the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/tests/RaceFrameBehaviour.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Behaviour.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/GVariant.h"
#include "kiv/meta/PropertyCollection.h"
#include "kiv/render/Manager.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadManager.h"
#include "renderlib/ThreadReflectionMatrix.h"
#include "renderlib/WorldRenderSection.h"
#include "renderlib/world/Base3dWorld.h"
#include "renderlib/world/WorldConfigXml.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace world_resource_tests {

using namespace RenderLib;

constexpr KIV::uint32 kResourceTestKind = 0x7E570011u;

class ResourceTestPass : public CWorldRenderSection {
 public:
  ResourceTestPass() : CWorldRenderSection("", kResourceTestKind) {}
};

class WorldResourceTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    CWorldRenderSection::GetRegistry()->Register(kResourceTestKind,
                                                 [] { return static_cast<CWorldRenderSection*>(MemNew<ResourceTestPass>()); });
  }
  void TearDown() override {
    for (KIV::CObject3d* object : m_objects) object->Release();
    sWorldXmlConfigXML::GetMetadata()->GetInstancer()->Destroy(m_config);
    CWorldRenderSection::GetRegistry()->Unregister(kResourceTestKind);
    xmltest::XmlFolderTest::TearDown();
  }
  // One pass per (name, object flag, object filter) into the world.
  void MakePasses(Base3dWorld& world, const std::vector<std::vector<std::string>>& passes) {
    std::string body;
    for (const auto& pass : passes) {
      body += "<WorldRenderSection WRSectionName=\"" + pass[0] + "\"><ClassId>0x7E570011</ClassId><ObjectFlag>" +
              pass[1] + "</ObjectFlag>";
      if (pass.size() > 2) body += "<ObjectFilter>" + pass[2] + "</ObjectFilter>";
      body += "</WorldRenderSection>";
    }
    Write("World.xml", "<?xml version=\"1.0\"?><WorldXmlConfig WorldName=\"T\">" + body + "</WorldXmlConfig>");
    XmlMetadataReader reader;
    m_config = static_cast<sWorldXmlConfigXML*>(reader.ReadFile("World.xml", nullptr, sWorldXmlConfigXML::GetMetadata()));
    ASSERT_NE(m_config, nullptr);
    for (int i = 0; i < m_config->WorldRenderSection.Count(); ++i) {
      ASSERT_NE(world.CreateRenderSection(m_config->WorldRenderSection[i]), nullptr);
    }
  }
  // An object with shadow flags and user properties (name, text value).
  KIV::CObject3d* Object(const char* name, KIV::uint32 flags,
                         const std::vector<std::pair<const char*, const char*>>& properties) {
    KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(name);
    object->SetFlags(flags);
    if (!properties.empty()) {
      auto* collection = KIV::NewObject<KIV::PropertyCollection>();
      for (const auto& property : properties) {
        KIV::GVariant value;
        value.SetString(property.second);
        collection->Insert(property.first, value);
      }
      object->SetUserData(collection);
      collection->Release();
    }
    m_objects.push_back(object);
    return object;
  }
  static std::vector<std::string> Held(const CWorldRenderSection* section) {
    std::vector<std::string> names;
    for (int i = 0; i < section->GetObjects().GetSize(); ++i) names.push_back(section->GetObjects().GetAt(i)->GetName());
    return names;
  }
  static bool Transfer(Base3dWorld& world, KIV::TManager<KIV::CObject3d>& objects) {
    return world.TransferResources(&objects, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  static bool Remove(Base3dWorld& world, KIV::TManager<KIV::CObject3d>& objects) {
    return world.RemoveResources(&objects, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  sWorldXmlConfigXML* m_config = nullptr;
  std::vector<KIV::CObject3d*> m_objects;
};

using NameList = std::vector<std::string>;

TEST_F(WorldResourceTest, ObjectsReachThePassesOfTheirFlagsCategoryAndShadowBitsAtTheNextSynchronisation) {
  Base3dWorld world("W");
  world.Attach(nullptr, nullptr);
  MakePasses(world, {{"TrackSection", "Track"}, {"FenceSection", "Fence"}, {"ShadowPass", "ShadowCast", "ShadowCast"},
                     {"FlaggedPass", "Reflected"}});
  CWorldRenderSection* noFlag = world.AddNoFlagRenderSection();
  ASSERT_NE(noFlag, nullptr);
  KIV::TManager<KIV::CObject3d> objects;
  objects.Add(Object("track", 0, {{"KIV_Category", "Track"}}));
  objects.Add(Object("fence", 0x20, {{"KIV_Category", "Fence"}}));
  objects.Add(Object("both", 0, {{"KIV_Category", "Track"}, {"Reflected", "yes"}}));
  objects.Add(Object("caster", 0x20, {}));
  objects.Add(Object("plain", 0, {}));
  objects.Add(Object("unknown", 0, {{"KIV_Category", "Nothing"}}));
  objects.Add(Object("hidden", 0x20, {{"KIV_Category", "Track"}, {"NotRenderable", "1"}}));
  ASSERT_TRUE(Transfer(world, objects));

  CWorldRenderSection* track = world.FindRenderSection("TrackSection");
  CWorldRenderSection* shadow = world.FindRenderSection("ShadowPass");
  EXPECT_TRUE(Held(track).empty()) << "the passes change only at the synchronisation point";
  world.SyncRenderState();
  EXPECT_EQ(Held(track), (NameList{"track", "both"}));
  EXPECT_EQ(Held(world.FindRenderSection("FenceSection")), (NameList{"fence"}));
  EXPECT_EQ(Held(world.FindRenderSection("FlaggedPass")), (NameList{"both"}));
  EXPECT_EQ(Held(shadow), (NameList{"fence", "caster"}));
  // Nothing else took them: a category no pass is filed under counts as none.
  EXPECT_EQ(Held(noFlag), (NameList{"plain", "unknown"}));

  // Removal takes them out of the same passes, by the category they had when it was asked for.
  KIV::TManager<KIV::CObject3d> gone;
  gone.Add(m_objects[0]);
  gone.Add(m_objects[4]);
  ASSERT_TRUE(Remove(world, gone));
  auto* properties = static_cast<KIV::PropertyCollection*>(m_objects[0]->GetUserData());
  properties->Remove(KIV::Hash64("KIV_Category"));
  EXPECT_EQ(Held(track), (NameList{"track", "both"}));
  world.SyncRenderState();
  EXPECT_EQ(Held(track), (NameList{"both"}));
  EXPECT_EQ(Held(noFlag), (NameList{"unknown"}));
  EXPECT_EQ(world.GetObjects(0).GetSize(), 5);
}

TEST_F(WorldResourceTest, CockpitShadowCastersNeverFallToTheNoFlagPassWhileCockpitPassesExist) {
  struct Case {
    bool cockpitPass;
    KIV::uint32 flags;
    NameList cockpit;
    NameList noFlag;
  } const kCases[] = {
      {true, 0x40, {"o"}, {}},
      {false, 0x40, {}, {"o"}},
      {true, 0x00, {}, {"o"}},
      {true, 0x60, {"o"}, {}},  // the shadow pass took it too
  };
  for (const Case& c : kCases) {
    Base3dWorld world("W");
    if (c.cockpitPass) {
      MakePasses(world, {{"Shadow", "ShadowCast", "ShadowCast"}, {"Cockpit", "ShadowCastCockpit", "ShadowCastCockpit"}});
    } else {
      MakePasses(world, {{"Shadow", "ShadowCast", "ShadowCast"}});
    }
    CWorldRenderSection* noFlag = world.AddNoFlagRenderSection();
    KIV::TManager<KIV::CObject3d> objects;
    objects.Add(Object("o", c.flags, {}));
    ASSERT_TRUE(Transfer(world, objects));  // no queue yet: at once
    CWorldRenderSection* cockpit = world.FindRenderSection("Cockpit");
    EXPECT_EQ(cockpit != nullptr ? Held(cockpit) : NameList{}, c.cockpit) << c.flags;
    EXPECT_EQ(Held(noFlag), c.noFlag) << c.flags << " cockpit pass " << c.cockpitPass;
    sWorldXmlConfigXML::GetMetadata()->GetInstancer()->Destroy(m_config);
    m_config = nullptr;
  }
}

TEST_F(WorldResourceTest, WithoutFiledPassesOrObjectsNothingIsQueuedOrDistributed) {
  Base3dWorld world("W");
  world.Attach(nullptr, nullptr);
  // Eight null managers, then an empty one: nothing to do, and success.
  EXPECT_TRUE(world.TransferResources(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  KIV::TManager<KIV::CObject3d> empty;
  EXPECT_TRUE(Transfer(world, empty));
  EXPECT_TRUE(Remove(world, empty));
  // A world with no pass filed under a flag distributes nothing (the object still joins the world).
  KIV::TManager<KIV::CObject3d> objects;
  objects.Add(Object("plain", 0x20, {{"KIV_Category", "Track"}}));
  ASSERT_TRUE(Transfer(world, objects));
  world.SyncRenderState();
  EXPECT_EQ(world.GetObjects(0).GetSize(), 1);
  EXPECT_EQ(world.GetSectionCount(), 0);
}

TEST_F(WorldResourceTest, DynamicReflectionsJoinOnceAndLeaveWithEveryKeyOfTheirMatrix) {
  Base3dWorld world("W");
  world.Attach(nullptr, nullptr);
  MakePasses(world, {{"Mirror", "Track"}});
  CWorldRenderSection* mirror = world.FindRenderSection("Mirror");
  mirror->SetReflectionMode(CWorldRenderSection::kReflectionDynamic);
  KIV::TManager<KIV::CObject3d> objects;
  KIV::CObject3d* a = Object("a", 0, {{"KIV_Category", "Track"}});
  KIV::CObject3d* b = Object("b", 0, {});
  objects.Add(a);
  ASSERT_TRUE(Transfer(world, objects));
  world.SyncRenderState();
  mirror->SetObjectsChanged(false);

  CThreadReflectionMatrix first, second;
  world.AddDynamicReflection(a, &first);
  world.AddDynamicReflection(b, &first);
  EXPECT_EQ(world.GetDynamicReflectionCount(), 0) << "queued";
  world.SyncRenderState();
  EXPECT_EQ(world.GetDynamicReflectionCount(), 2);
  EXPECT_TRUE(mirror->HaveObjectsChanged()) << "the pass holding a hands its objects over again";

  // A key already there keeps its matrix and marks nothing.
  mirror->SetObjectsChanged(false);
  world.AddDynamicReflection(a, &second);
  world.SyncRenderState();
  EXPECT_EQ(world.FindDynamicReflection(a), &first);
  EXPECT_FALSE(mirror->HaveObjectsChanged());

  world.RemoveDynamicReflection(&first);
  world.SyncRenderState();
  EXPECT_EQ(world.GetDynamicReflectionCount(), 0);
  EXPECT_TRUE(mirror->HaveObjectsChanged());
}

TEST_F(WorldResourceTest, TerminateEmptiesTheWorldAndEndsItsQueuesAtTheNextSynchronisation) {
  Base3dWorld world("W");
  world.Attach(nullptr, nullptr);
  MakePasses(world, {{"TrackSection", "Track"}});
  KIV::TManager<KIV::CObject3d> objects;
  KIV::CObject3d* track = Object("track", 0, {{"KIV_Category", "Track"}});
  objects.Add(track);
  ASSERT_TRUE(Transfer(world, objects));
  world.SetEnabledAll(3);
  world.SyncRenderState();
  ASSERT_EQ(world.FindRenderSection("TrackSection")->GetObjects().GetSize(), 1);
  const int refs = track->GetRefCount();
  const int syncsBefore = world.GetSyncCount();

  world.Terminate();
  EXPECT_EQ(world.GetSectionCount(), 1) << "nothing changes before the synchronisation point";
  world.SyncRenderState();
  EXPECT_TRUE(world.IsCleared());
  EXPECT_EQ(world.GetSectionCount(), 0);
  EXPECT_EQ(world.FindRenderSection("TrackSection"), nullptr);
  EXPECT_EQ(world.GetObjects(0).GetSize(), 0);
  EXPECT_EQ(world.GetEnabledFlags(), 0u);
  EXPECT_EQ(world.GetCommandQueue(0), nullptr);
  EXPECT_EQ(world.GetCommandQueue(1), nullptr);
  // The world and its pass let go of the object: only the test's own holders remain.
  EXPECT_EQ(track->GetRefCount(), refs - 2);
  // Later frames run no step and change nothing; commands asked for now run at once.
  world.SyncRenderState();
  EXPECT_EQ(world.GetSyncCount(), syncsBefore + 2);
  world.SetEnabledAll(3);
  EXPECT_EQ(world.GetEnabledFlags(), 3u);
}

TEST_F(WorldResourceTest, OneTransferredObjectReachesItsPassesAndWithTheFlagTheSecondObjectsToo) {
  Base3dWorld world("W");
  world.Attach(nullptr, nullptr);
  MakePasses(world, {{"TrackSection", "Track"}});
  KIV::CObject3d* line = Object("line", 0, {{"KIV_Category", "Track"}});
  KIV::CObject3d* spline = Object("spline", 0, {{"KIV_Category", "Track"}});
  EXPECT_TRUE(world.TransferObject(nullptr, 1));
  EXPECT_TRUE(world.TransferObject(line, 0));
  EXPECT_TRUE(world.TransferObject(spline, 1));
  world.SyncRenderState();
  EXPECT_EQ(Held(world.FindRenderSection("TrackSection")), (NameList{"line", "spline"}));
  EXPECT_TRUE(world.GetObjects(0).ContainsObject(line));
  EXPECT_FALSE(world.GetObjects(1).ContainsObject(line));
  EXPECT_TRUE(world.GetObjects(1).ContainsObject(spline));
}


namespace {

// A world whose render notes its enabled flags, which its passes draw by.
class FlagsDrawWorld : public Base3dWorld {
 public:
  using Base3dWorld::Base3dWorld;
  int Render(KIV::CRenderDevice*, void*, float) override {
    drawn.push_back(GetEnabledFlags());
    return 1;
  }
  std::vector<KIV::uint32> drawn;
};

// A render-side object that takes its time, as a busy render thread does: the held render's world
// synchronisation comes after it, so a command queued without waiting for that render would be in it.
class SlowHeldSync : public KIV::ThreadSync {
 public:
  SlowHeldSync() { SetRunsWithRender(true); }
  bool Synchronize() override {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    return false;
  }
};

}  // namespace

// The world synchronises with the held render, alongside the next race step: a command the step
// queues (which finishes the held render first) reaches the render of its own frame, as in the
// one-thread order, not the one the held render still draws.
TEST(WorldQueueTest, ACommandQueuedInAStepReachesTheRenderOfItsFrameWhileTheWorldSynchronisesWithTheRender) {
  constexpr KIV::uint32 kFrames = 8;
  // Flags without rendering or animation: the world's step keeps to its flags.
  const auto step = [](Base3dWorld& world, KIV::uint32 frame) {
    if (frame == 3) world.SetEnabledAll(4u);
    if (frame == 6) world.SetEnabledAll(8u);
  };
  std::vector<KIV::uint32> expected;
  {
    FlagsDrawWorld world("W");
    world.Attach(nullptr, nullptr);
    for (KIV::uint32 frame = 1; frame <= kFrames; ++frame) {
      step(world, frame);
      world.SyncRenderState();
      world.Render(nullptr, nullptr, 0.0f);
    }
    expected = world.drawn;
  }
  ASSERT_EQ(expected, (std::vector<KIV::uint32>{0u, 0u, 4u, 4u, 4u, 8u, 8u, 8u}));

  for (const bool threaded : {true, false}) {
    SCOPED_TRACE(threaded ? "render thread" : "one thread");
    KIV::CEngine engine;
    ASSERT_EQ(kivtest::InitRaceEngine(engine, kFrames, threaded), 1);
    KIV::CThreadManager* threads = engine.GetThreadManager();
    ASSERT_TRUE(threads->Add(threads->CreateSync<SlowHeldSync>()));
    auto* world = KIV::NewObject<FlagsDrawWorld>("W");
    world->Attach(&engine, nullptr);
    ASSERT_TRUE(engine.AddWorld(world));
    auto* frames = new kivtest::RaceFrameBehaviour();
    frames->inStep = [&](KIV::uint32 frame) { step(*world, frame); };
    ASSERT_TRUE(engine.GetEntityManager()->AddBehaviour(frames, "Frames"));
    frames->Release();
    ASSERT_EQ(engine.Run(), 1);
    EXPECT_EQ(world->drawn, expected);
    world->Release();
  }
}

}  // namespace world_resource_tests
