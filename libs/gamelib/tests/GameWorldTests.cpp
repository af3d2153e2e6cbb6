// The race's game world: its race scenes by camera count and switches, the loaded gate of its
// frame, the world clock against the race clock, the first frames' clears, the focus point's
// threshold and the render functions' clears of the race targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gamelib/AbsRace/Race.h"
#include "gamelib/world/GameWorld.h"
#include "gamelib/world/ThreadWorldData.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadManager.h"
#include "renderlib/RenderFunction.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/WorldRenderSection.h"
#include "renderlib/WorldScene.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace gameworld_tests {

// Stand-ins for the visibility kinds, which the world does not make yet.
template <KIV::uint32 kId>
class VisibilityPass : public RenderLib::CWorldRenderSection {
 public:
  // kId goes to the base as the class id, which GetClassId() reports later, so sections built here
  // can be told apart by kind although they share one template.
  VisibilityPass() : RenderLib::CWorldRenderSection("", kId) {}
  // Register() takes the address of a function without arguments, so each instantiation brings its
  // own static Create() with kId already fixed.
  static RenderLib::CWorldRenderSection* Create() { return MemNew<VisibilityPass<kId>>(); }
};

// The race's scene records, over the pass kinds the world makes and the stand-ins above.
constexpr const char* kRaceWorldXml = R"xml(<?xml version="1.0"?>
<WorldXmlConfig WorldName="GameWorldTest">
  <WorldRenderSection ClassId="Clear" WRSectionName="ClearSection"/>
  <WorldRenderSection ClassId="PVS" WRSectionName="OpaqueSection"/>
  <WorldRenderSection ClassId="Grass" WRSectionName="GrassSection"/>
  <WorldRenderSection ClassId="EnvmapPVS" WRSectionName="EnvMapSection"/>
  <WorldRenderSection ClassId="Default" WRSectionName="DynamicSection"/>
  <WorldRenderSection ClassId="SplitScreen" WRSectionName="SplitScreenBegin"/>
  <WorldRenderSection ClassId="SplitScreen" WRSectionName="SplitScreenEnd"/>
  <WorldRenderSection ClassId="Default" WRSectionName="PhotoModeSection"/>
  <WorldRenderSection ClassId="$(PhotoModeUpscaler)" WRSectionName="FinalCopy"/>
  <Scene Type="Shadowmap"/>
  <Scene Type="ShadowMapLowRes"/>
  <Scene Type="Reflection"><RenderSectionName Name="DynamicSection"/></Scene>
  <Scene Type="Reflection_SkyOnly"/>
  <Scene Type="EnvMap"><RenderSectionName Name="EnvMapSection"/></Scene>
  <Scene Type="RearviewMirror"/>
  <Scene Type="WaterDrop"/>
  <Scene Type="Race" SupportSplitScreen="true">
    <RenderSectionName Name="ClearSection" OutputRenderTarget="COLOR_DEFAULT" OutputDepthTarget="DEPTH_DEFAULT"/>
    <RenderSectionName Name="SplitScreenBegin"/>
    <RenderSectionName Name="OpaqueSection" PreRenderFunction="PreWholeRender" OutputRenderTarget="COLOR_DEFAULT" OutputDepthTarget="DEPTH_DEFAULT"/>
    <RenderSectionName Name="GrassSection" OutputRenderTarget="COLOR_DEFAULT" OutputDepthTarget="DEPTH_DEFAULT"/>
    <RenderSectionName Name="DynamicSection" OutputRenderTarget="COLOR_DEFAULT" OutputDepthTarget="DEPTH_DEFAULT"/>
    <RenderSectionName Name="SplitScreenEnd"/>
    <RenderSectionName Name="FinalCopy" PostRenderFunction="PostWholeRender" InputRenderTarget="COLOR_DEFAULT" OutputRenderTarget="COLOR_BACKBUFFER"/>
  </Scene>
  <Scene Type="PhotoMode"><RenderSectionName Name="PhotoModeSection"/></Scene>
</WorldXmlConfig>
)xml";

// The fixture holds one engine, one target set, one device and one reference to a world. The world
// is a raw pointer, released in TearDown(), which runs before the members it was attached to are
// destroyed.
class GameWorldTest : public xmltest::XmlFolderTest {
 protected:
  // SetUp() registers these ids and TearDown() unregisters the same list, so an id added here also
  // needs its own Register() line.
  static constexpr KIV::uint32 kStandIns[3] = {RenderLib::SectionClass::kPVS, RenderLib::SectionClass::kGrassPVS,
                                               RenderLib::SectionClass::kEnvmapPVS};
  // The order matters: the base call comes before Write(), and the file, the section kinds and the
  // targets must all exist before NewWorld() attaches a world and loads the configuration.
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    Write("World.xml", kRaceWorldXml);
    // GetRegistry() is reached without a world, so entries made here outlive one test unless
    // TearDown() takes them out again.
    auto* registry = RenderLib::CWorldRenderSection::GetRegistry();
    // The id is a template argument and must be a compile-time constant, so a loop over kStandIns
    // can't replace these three lines.
    registry->Register(kStandIns[0], &VisibilityPass<kStandIns[0]>::Create);
    registry->Register(kStandIns[1], &VisibilityPass<kStandIns[1]>::Create);
    registry->Register(kStandIns[2], &VisibilityPass<kStandIns[2]>::Create);
    RenderLib::RenderTargetParams params;
    params.width = 64;
    params.height = 64;
    targets.Configure(params);
    targets.CreateTargets(&engine);
    NewWorld();
  }
  // The world goes first, while the targets, the engine and the registered section kinds it was
  // built from still exist. Clearing the current race keeps a race made by one test out of the
  // next.
  void TearDown() override {
    world->Release();
    SetCurrentRace(nullptr);
    for (KIV::uint32 id : kStandIns) RenderLib::CWorldRenderSection::GetRegistry()->Unregister(id);
    xmltest::XmlFolderTest::TearDown();
  }
  // A world attached to the targets with the race's configuration and no cameras of its own.
  void NewWorld() {
    // The pointer is null on the first call, from SetUp(). Later calls come from tests that need a
    // fresh world and give back the previous one here.
    if (world != nullptr) world->Release();
    world = static_cast<CGameWorld*>(CGameWorld::Create());
    world->Attach(&engine, &targets);
    // A failing ASSERT returns from NewWorld() alone. When SetUp() made the call, googletest then
    // skips the test body; a call from within a test body carries on after it.
    ASSERT_TRUE(world->LoadConfiguration("World.xml", "", "", 1));
    // With slot 0 emptied, the cameras from AddCameras() are the ones that count, so AddCameras(2)
    // means two cameras and a split screen.
    world->SetCurrentCamera(nullptr, 0);
  }
  void AddCameras(int count) {
    for (int i = 0; i < count; ++i) {
      KIV::CCamera* camera = KIV::CCameraManager::Create(1, 0);
      world->AddCamera(camera);
      // This gives back the reference from Create(). The tests reach the camera through the world
      // afterwards, so from here on the world's reference keeps it alive.
      camera->Release();
    }
  }
  // Names come in the world's scene order, so comparing two lists checks the order as well as the
  // membership.
  std::vector<std::string> SceneNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < world->GetSceneCount(); ++i) names.push_back(world->GetSceneAt(i)->GetName());
    return names;
  }
  // One frame as the engine runs it: update, synchronisation, render.
  int Frame(float frameTime = 1.0f / 60.0f) {
    float time = 0.0f;
    float dt = frameTime;
    world->Update(time, dt);
    world->SyncRenderState();
    return world->Render(&device, nullptr, frameTime);
  }

  // Members are destroyed in reverse order, so the engine, which CreateTargets() received,
  // outlives the targets.
  KIV::CEngine engine;
  RenderLib::PrivateRenderTargetManager targets;
  KIV::CRenderDevice device;
  CGameWorld* world = nullptr;
};

// A second camera drops RaceEnvMap and switches the reflection to its sky-only record, while
// turning the reflection off drops just RaceReflection and leaves the environment map in place.
TEST_F(GameWorldTest, RaceScenesFollowTheCameraCountAndTheReflectionSwitch) {
  struct Case {
    const char* name;
    int cameras;
    bool reflection;
    std::vector<std::string> scenes;
    // Null means that no reflection scene may exist; otherwise this is the Type of the XML record
    // the scene must be built from.
    const char* reflectionConfig;
  };
  const Case cases[] = {
      {"one camera", 1, true,
       {"RaceShadowmap", "RaceShadowmapLowRes", "RaceReflection", "RaceEnvMap", "RaceRearviewMirror", "RaceWaterDrop",
        "RaceScene", "PhotoMode"},
       "Reflection"},
      {"split screen", 2, true,
       {"RaceShadowmap", "RaceShadowmapLowRes", "RaceReflection", "RaceRearviewMirror", "RaceWaterDrop", "RaceScene",
        "PhotoMode"},
       "Reflection_SkyOnly"},
      {"reflection off", 1, false,
       {"RaceShadowmap", "RaceShadowmapLowRes", "RaceEnvMap", "RaceRearviewMirror", "RaceWaterDrop", "RaceScene",
        "PhotoMode"},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new world, since cameras and scenes of the case before would
    // otherwise add to the list.
    NewWorld();
    AddCameras(c.cameras);
    // The switch and the cameras have to be set before SetupRaceScenes(), which picks its scenes
    // from them.
    world->SetReflectionEnabled(c.reflection);
    EXPECT_TRUE(world->SetupRaceScenes());
    world->SyncRenderState();  // the scenes join the world here
    EXPECT_EQ(SceneNames(), c.scenes);
    RenderLib::CWorldScene* reflection = world->FindScene("RaceReflection");
    if (c.reflectionConfig == nullptr) {
      EXPECT_EQ(reflection, nullptr);
      const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
      world->SetRaceReflectionBounds(lo, hi);  // nothing to do
    } else {
      ASSERT_NE(reflection, nullptr);
      // The scene keeps the name RaceReflection in both variants, so only the configured name
      // tells the full record from the sky-only one.
      EXPECT_EQ(reflection->GetConfiguredName(), c.reflectionConfig);
    }
  }
}

// The race construction gives the track's extent right after making the scenes, before they joined
// the world: the reflection gets it once the world is loaded; later bounds replace it at once.
TEST_F(GameWorldTest, ReflectionBoundsGivenBeforeTheSceneJoinedReachItWhenTheWorldIsLoaded) {
  // The steps go: make the scenes, give the bounds, join the scenes, load the world. FindScene()
  // can't serve the early call, so the world has to remember the bounds itself.
  AddCameras(1);
  ASSERT_TRUE(world->SetupRaceScenes());
  const float lo[3] = {-200.0f, -60.0f, -250.0f}, hi[3] = {200.0f, 6.0f, 80.0f};
  world->SetRaceReflectionBounds(lo, hi);
  world->SyncRenderState();  // the scenes join the world here
  RenderLib::CWorldScene* reflection = world->FindScene("RaceReflection");
  ASSERT_NE(reflection, nullptr);
  // Joining alone must not hand over the bounds; that happens in OnWorldLoaded().
  EXPECT_FALSE(reflection->HasBounds());
  world->OnWorldLoaded();
  ASSERT_TRUE(reflection->HasBounds());
  // Exact comparison is right here because the values are passed on and not recalculated.
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(reflection->GetBoundsMin()[a], lo[a]);
    EXPECT_EQ(reflection->GetBoundsMax()[a], hi[a]);
  }
  // After the load there is no synchronisation between the call and the check: the upper z bound
  // goes from 80 to 1 at once.
  const float lo2[3] = {-1.0f, -1.0f, -1.0f}, hi2[3] = {1.0f, 1.0f, 1.0f};
  world->SetRaceReflectionBounds(lo2, hi2);
  EXPECT_EQ(reflection->GetBoundsMax()[2], 1.0f);
}

TEST_F(GameWorldTest, UpdateAndRenderDoNothingUntilTheWorldIsLoaded) {
  AddCameras(1);
  // The engine's own count is the baseline: the world's data must not change it before the load,
  // and it must return to it after DropThreadWorldData().
  const int engineSyncs = engine.GetThreadManager()->GetSyncCount();
  world->SetupRaceScenes();
  // A result of 1 is no sign of work done; the empty call log below is what shows that nothing was
  // rendered.
  EXPECT_EQ(Frame(), 1);
  float time = 0.0f, dt = 1.0f / 60.0f;
  EXPECT_EQ(world->Update(time, dt), 1);
  EXPECT_TRUE(device.GetCallLog().empty());
  // The thread world data waits for the load before it reaches the thread manager.
  EXPECT_EQ(world->GetPendingSyncCount(), 1);
  EXPECT_EQ(engine.GetThreadManager()->GetSyncCount(), engineSyncs);

  int heard = 0;
  // A local class can't use the test's local variables, so the counter is passed in by pointer.
  struct Listener {
    int* count;
    void OnEvent(EventRegistry::EventNode*) { ++*count; }
  } listener{&heard};
  // Declared after the listener, the handler is destroyed before it and never holds a pointer to a
  // dead object. It subscribes before OnWorldLoaded(), as the event is raised during that call.
  RegistryMethodHandlerMultiple<Listener> handler;
  handler.Bind(&listener, &Listener::OnEvent);
  handler.Subscribe("GameWorld/WorldLoaded");
  world->OnWorldLoaded();
  EXPECT_EQ(heard, 1);
  EXPECT_TRUE(world->IsLoaded());
  // The load moves the waiting entry from the world to the thread manager: the pending count falls
  // from 1 to 0 and the manager now contains the data.
  EXPECT_EQ(world->GetPendingSyncCount(), 0);
  EXPECT_TRUE(engine.GetThreadManager()->Contains(world->GetThreadWorldData()));
  EXPECT_EQ(Frame(), 1);
  const std::vector<std::string> log = device.GetCallLog();
  // rfind(text, 0) can match at index 0 alone, so comparing it with 0 is a "starts with" test. The
  // rest of the logged line is left open.
  const auto opaque = std::find_if(log.begin(), log.end(), [](const std::string& line) {
    return line.rfind("Pass RaceScene OpaqueSection 0x0C9C58E9 viewport 0 out 1/1", 0) == 0;
  });
  EXPECT_NE(opaque, log.end());
  world->DropThreadWorldData();
  EXPECT_EQ(engine.GetThreadManager()->GetSyncCount(), engineSyncs);
}

TEST_F(GameWorldTest, TheFirstThreeRenderedFramesEndWithAClearOfTheImage) {
  AddCameras(1);
  world->SetupRaceScenes();
  // The load comes before the scenes join, the reverse of the bounds test above, so the first
  // rendered frame directly follows both.
  world->OnWorldLoaded();
  world->SyncRenderState();
  std::vector<bool> cleared;
  // Five frames, so that two of them lie past the third and show that the clearing stops.
  for (int frame = 0; frame < 5; ++frame) {
    device.ClearCallLog();
    if (frame == 0) {
      world->Render(&device, nullptr, 1.0f / 60.0f);  // the frame right after the load
    } else {
      Frame();
    }
    const std::vector<std::string> log = device.GetCallLog();
    ASSERT_FALSE(log.empty());
    // The clear has to be the last call of the frame. One earlier in the log, such as a clear at
    // the start of the scene, doesn't count.
    cleared.push_back(log.back().rfind("Clear 7", 0) == 0);
    if (frame == 1) {
      // Targets 3, 4, 0 and 1 in turn (the scene pair, 3 and 4 being 0 and 1 without multisampling), then
      // the targets reset and a last clear.
      const std::vector<std::string> tail(log.end() - 11, log.end());
      // The tail has eleven entries: index 0 is a clear, index 9 the reset and index 10 the final
      // clear already seen through log.back(). Taking it requires a log of at least eleven calls.
      EXPECT_EQ(tail.front().rfind("Clear", 0), 0u);
      EXPECT_EQ(std::count(tail.begin(), tail.end(), "SetRenderTarget 0 SceneTarget"), 4);
      EXPECT_EQ(tail[9], "ResetRenderTargets 0");
    }
  }
  EXPECT_EQ(cleared, (std::vector<bool>{true, true, true, false, false}));
}

// The scale is the race clock's advance divided by the frame time. An advance above two seconds
// counts as a jump and gives 0, and so does a clock that runs backwards.
TEST_F(GameWorldTest, AClockJumpAboveTwoSecondsGivesNoTimeScaleSpike) {
  AddCameras(1);
  world->SetupRaceScenes();
  world->OnWorldLoaded();
  CRace* race = MemNew<CRace>();
  // The world isn't handed the race; it finds it as the current one, so this must come before
  // Update().
  race->MakeCurrent();
  race->RaceStarted = true;
  struct Step {
    float raceTime;
    float scale;
  };
  // At 1/60 s per frame: from 0 to 0.5 gives 0.5 * 60 = 30, one frame further gives 1, the leap to
  // 12 is about 11.5 s and gives 0, 1/30 s more gives 2, and falling back to 1 gives 0. Each step
  // builds on the race time of the one before, so their order can't change.
  const Step steps[] = {{0.5f, 30.0f}, {0.5f + 1.0f / 60.0f, 1.0f}, {12.0f, 0.0f}, {12.0f + 1.0f / 30.0f, 2.0f}, {1.0f, 0.0f}};
  for (const Step& s : steps) {
    race->RaceTime = s.raceTime;
    float time = 0.0f, dt = 1.0f / 60.0f;
    world->Update(time, dt);
    // Near 12 a float resolves about 1e-6, which the division by 1/60 enlarges to some 6e-5, so
    // the tolerance must be wider than that.
    EXPECT_NEAR(world->GetTimeScale(), s.scale, 1e-3f) << s.raceTime;
  }
  // Without a positive frame time the scale is 0.
  race->RaceTime = 1.5f;
  // The race clock has moved on by 0.5 s, within the two-second limit, so the 0 comes from the
  // zero frame time, which can't be divided by.
  float time = 0.0f, dt = 0.0f;
  world->Update(time, dt);
  EXPECT_EQ(world->GetTimeScale(), 0.0f);
  race->Destroy();
}

TEST_F(GameWorldTest, AFocusPointWithinTheThresholdRaisesNoFlag) {
  // The synchronisation gives a known start with the flag down.
  world->SyncRenderState();
  EXPECT_FALSE(world->IsFocusPointChanged());
  // Each axis is below the threshold although the vector is about 0.00137 long, more than the
  // 0.0011 that raises the flag below. The comparison is therefore made per axis and not on the
  // distance.
  const float near[3] = {0.0009f, -0.0009f, 0.0005f};
  world->SetFocusPoint(near);
  EXPECT_FALSE(world->IsFocusPointChanged());
  // Against the point above, no axis differs by more than 0.0009. The flag still rises, so a point
  // within the threshold isn't stored and small steps add up against the last accepted point.
  const float moved[3] = {0.0f, 0.0f, 0.0011f};
  world->SetFocusPoint(moved);
  EXPECT_TRUE(world->IsFocusPointChanged());
  const int before = world->GetFocusPointUpdates();
  world->SyncRenderState();
  // The changed point is counted once, at the synchronisation and not in SetFocusPoint().
  EXPECT_EQ(world->GetFocusPointUpdates(), before + 1);
  EXPECT_FLOAT_EQ(world->GetFocusPoint()[2], 0.0011f);
}

// Each mirror's target takes the reflection through its plane, as a row-vector matrix: a point
// times the matrix is the point mirrored. A zero normal leaves the target as it was.
TEST_F(GameWorldTest, MirrorTargetsTakeTheReflectionThroughTheirPlane) {
  KIV::CObject3d source;
  KIV::CObject3d floor, raised, slanted, broken;
  // Multiplies a row vector by the 4x4 matrix, with the translation in elements 12 to 14. A
  // column-vector matrix would put it elsewhere and fail on the raised plane.
  auto mirrored = [](const KIV::CObject3d& target, const float p[3], float out[3]) {
    const float* m = target.GetLocalMatrix();
    for (int c = 0; c < 3; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
  };
  // A new Mirror starts with a zero offset and a normal along y, which is why the floor sets
  // neither.
  CGameWorld::Mirror plane;
  plane.source = &source;
  plane.target = &floor;  // y = 0
  world->AddMirror(plane);
  // The same struct is changed after it was added, so AddMirror() must keep a copy. For y = 3 the
  // image is 2 * 2 - 3 = 1; with the normal's length of 5 not divided out it would be 3 - 2 * 5 *
  // 5 = -47.
  plane.offset[1] = 2.0f;  // y = 2, the normal not of unit length
  plane.normal[1] = 5.0f;
  plane.target = &raised;
  world->AddMirror(plane);
  CGameWorld::Mirror diagonal;
  diagonal.source = &source;
  // The normal (1, -1, 0) swaps x and y. For (3, 1, 7) the dot product is 2 and the squared length
  // 2, so the image is the point minus twice the normal: (1, 3, 7).
  diagonal.normal[0] = 1.0f;  // x = y
  diagonal.normal[1] = -1.0f;
  diagonal.target = &slanted;
  world->AddMirror(diagonal);
  CGameWorld::Mirror flat;
  flat.source = &source;
  // This leaves the normal at zero length, which can't be normalised.
  flat.normal[1] = 0.0f;
  flat.target = &broken;
  world->AddMirror(flat);
  world->UpdateMirrors();

  struct Case {
    const KIV::CObject3d* target;
    float point[3];
    float image[3];
  };
  const Case cases[] = {{&floor, {1, 3, -2}, {1, -3, -2}},
                        {&raised, {1, 3, -2}, {1, 1, -2}},
                        {&slanted, {3, 1, 7}, {1, 3, 7}},
                        {&broken, {1, 3, -2}, {1, 3, -2}}};  // untouched: still the identity
  for (const Case& k : cases) {
    float out[3];
    mirrored(*k.target, k.point, out);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[c], k.image[c], 1e-5f) << c;
  }
}

TEST_F(GameWorldTest, RenderFunctionsClearTheRaceTargets) {
  // The function is made from its hashed name plus the world it works on. The test owns the result
  // and releases it at the end.
  RenderLib::IRenderFunction* pre =
      RenderLib::IRenderFunction::Create(KIV::Hash32("PreWholeRender"), "PreWholeRender", world);
  ASSERT_NE(pre, nullptr);
  EXPECT_EQ(pre->GetClassId(), KIV::Hash32("PreWholeRender"));
  // Before the world took its targets only the current target is cleared.
  EXPECT_EQ(pre->Execute(&device), 1);
  std::vector<std::string> log = device.GetCallLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("Clear 7", 0), 0u);

  // Counts whole lines and not prefixes, so a clear with other flags or another colour isn't
  // mistaken for the white one.
  const auto whiteClears = [&] {
    const std::vector<std::string> calls = device.GetCallLog();
    return std::count(calls.begin(), calls.end(), "Clear 7 FFFFFFFF 1 0");
  };
  struct Case {
    const char* name;
    bool withTarget6;
    long white;
  };
  for (const Case& c : {Case{"with target 6", true, 1}, Case{"without target 6", false, 0}}) {
    SCOPED_TRACE(c.name);
    // The fixture's world has no race scenes yet, so each case sets up its own world. Its target
    // manager is local to the loop body and must outlive it, hence the Release() at the end of the
    // case.
    CGameWorld* other = static_cast<CGameWorld*>(CGameWorld::Create());
    RenderLib::PrivateRenderTargetManager own;
    RenderLib::RenderTargetParams params;
    params.width = 32;
    params.height = 32;
    own.Configure(params);
    own.CreateTargets(&engine);
    // Target 6 is taken away before Attach() and SetupRaceScenes(), so the world never gets to see
    // it.
    if (!c.withTarget6) own.SetTarget(6, nullptr);
    other->Attach(&engine, &own);
    other->SetupRaceScenes();
    // Drops whatever the setup logged; otherwise the first-entry check below would look at the
    // wrong call.
    device.ClearCallLog();
    other->PreWholeRender(&device);
    EXPECT_EQ(whiteClears(), c.white);
    log = device.GetCallLog();
    // Push as the first call and pop as the last mean that the caller's render targets are
    // restored, with or without target 6.
    EXPECT_EQ(log.front(), "PushRenderTargets");
    EXPECT_EQ(log.back(), "PopRenderTargets");
    device.ClearCallLog();
    other->FillAlphaMask(&device);
    log = device.GetCallLog();
    // Two alpha clears are expected in both cases, so FillAlphaMask() doesn't depend on target 6.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Clear 2 FF000000 1 0"), 2);
    EXPECT_NE(std::find(log.begin(), log.end(), "SetRenderState 0 0 8"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "SetRenderState 3 62 0"), log.end());
    other->Release();
  }
  pre->Release();
}

// The photo-mode switch reaches the three visibility section kinds and marks all their cells for a
// refresh; the environment-map section keeps its own value, and an unchanged switch touches nothing.
TEST_F(GameWorldTest, ThePhotoModeSwitchReachesTheVisibilitySectionsOnlyWhenItChanges) {
  AddCameras(1);
  ASSERT_TRUE(world->SetupRaceScenes());
  std::vector<RenderLib::CWorldRenderSection*> visibility, others;
  for (int i = 0; i < world->GetSectionCount(); ++i) {
    RenderLib::CWorldRenderSection* section = world->GetSectionAt(i);
    // Gives every section three cells, so that there is something to mark and the loops over the
    // cells test something.
    section->SetCellCount(3);
    (section->IsVisibilitySection() ? visibility : others).push_back(section);
  }
  // The search runs over the others alone: finding the section there also shows that
  // IsVisibilitySection() is false for the environment map.
  RenderLib::CWorldRenderSection* envmap = nullptr;
  for (RenderLib::CWorldRenderSection* section : others)
    if (section->GetClassId() == RenderLib::SectionClass::kEnvmapPVS) envmap = section;
  // Without this check, an empty list would let every loop below pass without testing anything.
  ASSERT_GE(visibility.size(), 2u);
  ASSERT_NE(envmap, nullptr);
  const bool before = envmap->GetPhotoMode();

  world->RequestPhotoMode(true);  // as applied already
  world->SyncRenderState();
  for (RenderLib::CWorldRenderSection* section : visibility)
    for (int cell = 0; cell < 3; ++cell) EXPECT_FALSE(section->IsCellMarked(cell)) << section->GetName();

  // A real change this time, from on to off. The request takes effect at the synchronisation,
  // which also marks the cells.
  world->RequestPhotoMode(false);
  world->SyncRenderState();
  for (RenderLib::CWorldRenderSection* section : visibility) {
    EXPECT_FALSE(section->GetPhotoMode()) << section->GetName();
    for (int cell = 0; cell < 3; ++cell) EXPECT_TRUE(section->IsCellMarked(cell)) << section->GetName();
  }
  for (RenderLib::CWorldRenderSection* section : others)
    for (int cell = 0; cell < 3; ++cell) EXPECT_FALSE(section->IsCellMarked(cell)) << section->GetName();
  EXPECT_EQ(envmap->GetPhotoMode(), before);
}

TEST_F(GameWorldTest, TheThreadWorldDataSuspendsTheDevicePointerUntilItGoes) {
  // A manager of its own, apart from the engine's, lets the test run the sync point and the
  // removal by hand.
  KIV::CThreadManager manager;
  void* held = device.GetEngineHeldPointer();
  auto* data = manager.CreateSync<CThreadWorldData>(&device);
  ASSERT_TRUE(manager.Add(data));
  // Fills the view point of the slot the game side currently writes, before the sync point runs.
  data->GetViewPoint(data->GameIndex()).set = true;
  manager.RunSyncPoint();
  EXPECT_TRUE(data->IsDetached());
  EXPECT_EQ(device.GetEngineHeldPointer(), nullptr);
  // The data isn't touched after this call; what counts is that its removal puts back the very
  // pointer saved at the start.
  manager.Remove(data, true);
  EXPECT_EQ(device.GetEngineHeldPointer(), held);
}

}  // namespace gameworld_tests

namespace gameworld_tests {

TEST_F(GameWorldTest, CamerasGetTheSetUpRecordAndScenesTheirCamerasWhenTheCameraListChanges) {
  AddCameras(1);
  world->SetupRaceScenes();
  // Four different values, so that a mix-up of position and size shows in the record.
  KIV::SViewport viewport;
  viewport.x = 7;
  viewport.y = 8;
  viewport.width = 9;
  viewport.height = 10;
  // Set before the load, because the first camera already has its record, with this size, right
  // after OnWorldLoaded().
  targets.SetViewport(viewport);
  world->OnWorldLoaded();
  KIV::CCamera* first = world->GetCurrentCamera(0);
  ASSERT_TRUE(first->HasSetupRecord());
  // Width sits in the low 32 bits and height in the high ones: 9 + 10 * 2^32 = 42949672969.
  EXPECT_EQ(first->GetSetupRecord()[1], 9u | (10ull << 32)) << "the scene viewport's size";
  EXPECT_TRUE(first->IsFrustumDirty());
  // Lowers the flag by hand, so that the check at the end can tell whether adding a second camera
  // set the first one up again.
  first->ClearFrustumDirty();
  world->SyncRenderState();
  RenderLib::CWorldScene* race = world->FindScene("RaceScene");
  ASSERT_NE(race, nullptr);
  // The first frame passes the cameras to the scene, the second must not repeat it, and the frame
  // after a camera was added does it once more: 1, 1, 2.
  Frame();
  EXPECT_EQ(race->GetCameraUpdateCount(), 1);
  Frame();
  EXPECT_EQ(race->GetCameraUpdateCount(), 1);  // nothing changed
  AddCameras(1);
  Frame();
  EXPECT_EQ(race->GetCameraUpdateCount(), 2);
  EXPECT_EQ(race->GetCameras().size(), 2u);
  EXPECT_FALSE(first->IsFrustumDirty());  // it had its record already
  EXPECT_TRUE(world->GetCurrentCamera(1)->HasSetupRecord());
}

}  // namespace gameworld_tests
