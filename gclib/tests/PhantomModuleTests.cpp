// The ghosts' module: depths in front of camera 0, fading, the few slots the nearest ghosts hold,
// their tints, hand-over and release; the slot pool and the colour conversions it relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "challenges/Phantom.h"
#include "challenges/PhantomsRegister.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/ViewHooks.h"
#include "kiv/render/RenderObjects.h"
#include "gclib/modules/PhantomModule.h"
#include "challenges/PhantomTrajectory.h"
#include "gamelib/drawables/DrawablePhantomSpline.h"
#include "gamelib/replay/GhostReplay.h"
#include "gamelib/world/GraphicResourceSource.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/threads/ThreadManager.h"
#include "genericlib/MemoryHelpers.h"
#include "gamelib/world/GameWorld.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/Camera.h"
#include "kiv/render/ColorSpace.h"
#include "kiv/render/World.h"
#include "libs/xmllib/tests/XmlTestSupport.h"
#include "vehicle/VehicleCfg.h"

namespace {

using GraphicModule::PhantomModule;

// A ghost of its own participant, placed at depth z in front of the test camera.
struct Ghost {
  explicit Ghost(const std::string& name, float z = 100.0f, KIV::uint32 colour = 0xFFFFFFFFu) {
    config.ParticipantHash = ParticipantId::ParticipantIdFromId(CObjectId(name.c_str()));
    phantom = std::make_unique<Phantom>(&config, MemNew<Phantom::State>());
    phantom->GetState()->Position = KIV::GVector3{1.0f, 2.0f, z};
    phantom->PackedColor = colour;
  }
  const CObjectId& Id() const { return config.ParticipantHash.GetId(); }
  CVehicleCfg config;
  std::unique_ptr<Phantom> phantom;
  GCLib::BufferController graphic;
};

class PhantomModuleTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    m_world = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
    ASSERT_NE(m_world, nullptr);
    KIV::CCamera* camera = KIV::CCameraManager::Create(1, 0);
    m_world->SetCurrentCamera(camera);  // at the origin, looking along +z
    camera->Release();
    m_module = std::make_unique<PhantomModule>();
    m_module->OnNotify(GraphicModule::NotifyParams<4>(nullptr, reinterpret_cast<std::uintptr_t>(m_world)));
    m_module->SetRegister(&m_register);
  }
  void TearDown() override {
    m_module.reset();
    m_ghosts.clear();
    m_world->Release();
    xmltest::XmlFolderTest::TearDown();
  }
  Ghost& Add(const std::string& name, float z = 100.0f, KIV::uint32 colour = 0xFFFFFFFFu) {
    m_ghosts.push_back(std::make_unique<Ghost>(name, z, colour));
    Ghost& ghost = *m_ghosts.back();
    m_register.Add(ghost.phantom.get());
    m_module->SetGraphic(ghost.Id(), &ghost.graphic);
    return ghost;
  }
  void Frame() { m_module->Update(0.0f, 1.0f / 60); }

  KIV::CWorld* m_world = nullptr;
  PhantomsRegister m_register;
  std::unique_ptr<PhantomModule> m_module;
  std::vector<std::unique_ptr<Ghost>> m_ghosts;
};

TEST_F(PhantomModuleTest, TheFadeFollowsTheDepthAndHidesOutOfRange) {
  struct Case {
    float depth;
    float fade;
    bool hidden;
  };
  const Case cases[] = {{17.5f, 0.5f, false}, {205.0f, 0.5f, false}, {100.0f, 1.0f, false}, {15.0f, 0.0f, true},
                        {210.0f, 0.0f, true}, {15.1f, 0.02f, true},  {-5.0f, 0.0f, true}};
  Ghost& ghost = Add("G1");
  ASSERT_TRUE(m_module->IsReady());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    ghost.phantom->GetState()->Position.z = c.depth;
    Frame();
    const PhantomModule::PhantomEntry* entry = m_module->FindEntry(ghost.Id());
    ASSERT_NE(entry, nullptr);
    EXPECT_FLOAT_EQ(entry->depth, c.depth);
    EXPECT_NEAR(m_module->Fade(*entry), c.fade, 1e-5f);
    EXPECT_EQ(ghost.graphic.m_bHidden, c.hidden);
    if (!c.hidden) {
      ASSERT_EQ(ghost.graphic.m_ShaderParams.Count(), 3) << "one frame's three vectors, not a growing list";
      EXPECT_NEAR(ghost.graphic.m_ShaderParams[1].w, c.fade, 1e-5f);
      EXPECT_FLOAT_EQ(ghost.graphic.m_ShaderParams[0].x, 0.1f);
      EXPECT_FLOAT_EQ(ghost.graphic.m_WorldMatrix.m[3][2], c.depth);
    }
  }
}

TEST_F(PhantomModuleTest, SixGhostsInRangeShareFiveSlotsAndTheFarthestWaitsForAFreedOne) {
  for (int i = 0; i < 6; ++i) Add("G" + std::to_string(i), 30.0f + 10.0f * static_cast<float>(i));
  Frame();
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m_ghosts[i]->graphic.m_bHidden, i == 5) << "the five nearest are drawn";
  }
  // The nearest leaves the range: its slot is freed this frame and taken by the farthest next frame.
  m_ghosts[0]->phantom->GetState()->Position.z = 300.0f;
  Frame();
  EXPECT_TRUE(m_ghosts[0]->graphic.m_bHidden);
  EXPECT_TRUE(m_ghosts[5]->graphic.m_bHidden) << "the slot is freed after the farthest asked this frame";
  Frame();
  EXPECT_FALSE(m_ghosts[5]->graphic.m_bHidden);
  EXPECT_EQ(m_module->GetPool().GetLevel(0).usedCount, 5);
}

TEST_F(PhantomModuleTest, TheSwitchHidesEveryGhostAndEqualDepthsKeepTheirOrder) {
  Ghost& a = Add("A", 50.0f);
  Ghost& b = Add("B", 50.0f);
  Frame();
  EXPECT_EQ(m_module->GetEntry(0).participant, a.Id());
  EXPECT_EQ(m_module->GetEntry(1).participant, b.Id());
  m_module->PhantomVisible = false;
  Frame();
  EXPECT_TRUE(a.graphic.m_bHidden);
  EXPECT_TRUE(b.graphic.m_bHidden);
  // A locked graphic keeps its flag.
  m_module->PhantomVisible = true;
  b.graphic.m_bLocked = true;
  Frame();
  EXPECT_FALSE(a.graphic.m_bHidden);
  EXPECT_TRUE(b.graphic.m_bHidden);
  // The switch is reachable by its registry path.
  void* object = nullptr;
  const KIV::Metadata::Class* cls = nullptr;
  ASSERT_TRUE(KIV::MetadataRegistry::GetInstance()->FindEntry(KIV::Hash64(PhantomModule::kRegistryName), &object, &cls));
  EXPECT_EQ(object, m_module.get());
}

// The ghost's model in the world: its bike's and rider's root objects stand at the ghost while it is
// drawn and are hidden in both views when it is not (out of range, or gone from the register); they
// are hidden from the moment the model is given, before any frame. Its colours are the shader
// vectors of the buffer controller the bike's root carries.
TEST_F(PhantomModuleTest, TheGhostsModelObjectsStandAtTheGhostAndHideWithIt) {
  GCLib::BufferControllersManager* buffers = GCLib::BufferControllersManager::GetInstance();
  const auto settle = [buffers]() {
    buffers->Synchronise();
    GCLib::ApplyHiddenView(0);
    GCLib::ApplyHiddenView(1);
  };
  settle();
  settle();
  Ghost& ghost = Add("Modelled", 100.0f, 0xFF00FF00u);
  KIV::CObject3d* bike = KIV::NewObject<KIV::CObject3d>("GhostBike");
  KIV::CObject3d* rider = KIV::NewObject<KIV::CObject3d>("GhostRider");
  KIV::CObject3d* roots[] = {bike, rider};
  EXPECT_FALSE(m_module->SetGraphicObjects(CObjectId("Nobody"), roots, 2)) << "no entry, no model";
  ASSERT_TRUE(m_module->SetGraphicObjects(ghost.Id(), roots, 2));
  const auto hidden = [](const KIV::CObject3d* object) { return (object->GetFlags() & 1u) != 0; };
  settle();
  EXPECT_TRUE(hidden(bike));
  EXPECT_TRUE(hidden(rider));

  struct Case {
    float depth;
    bool drawn;
  };
  const Case cases[] = {{100.0f, true}, {210.0f, false}, {17.5f, true}, {15.0f, false}};
  float lastDrawn = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    ghost.phantom->GetState()->Position.z = c.depth;
    Frame();
    settle();
    EXPECT_EQ(hidden(bike), !c.drawn);
    EXPECT_EQ(hidden(rider), !c.drawn);
    if (c.drawn) lastDrawn = c.depth;
    // Both roots at the ghost's position while drawn; a hidden ghost leaves them where it was last seen.
    for (const KIV::CObject3d* root : {bike, rider}) {
      EXPECT_FLOAT_EQ(root->GetLocalMatrix()[12], 1.0f);
      EXPECT_FLOAT_EQ(root->GetLocalMatrix()[13], 2.0f);
      EXPECT_FLOAT_EQ(root->GetLocalMatrix()[14], lastDrawn);
    }
  }
  const GCLib::BufferController* graphic = GCLib::GetBufferController(bike);
  ASSERT_NE(graphic, nullptr);
  EXPECT_EQ(m_module->FindEntry(ghost.Id())->graphic, graphic);
  ghost.phantom->GetState()->Position.z = 100.0f;
  Frame();
  ASSERT_EQ(graphic->m_ShaderParams.Count(), 3);
  EXPECT_FLOAT_EQ(graphic->m_ShaderParams[1].y, 1.0f) << "green";
  EXPECT_FLOAT_EQ(graphic->m_ShaderParams[1].w, 1.0f);
  settle();
  EXPECT_FALSE(hidden(bike));

  // The ghost leaves the race: its model goes out of sight.
  m_register.Remove(ghost.Id());
  settle();
  EXPECT_TRUE(hidden(bike));
  EXPECT_TRUE(hidden(rider));
  m_module.reset();  // lets its references go
  settle();
  settle();
  EXPECT_EQ(bike->GetRefCount(), 1);
  bike->Release();
  rider->Release();
}

TEST_F(PhantomModuleTest, ColoursHueShiftExclusionAndRelease) {
  Ghost& blue = Add("Blue", 100.0f, 0x80FF0000u);  // bytes 0, 0, 255, 128
  const PhantomModule::PhantomEntry* entry = m_module->FindEntry(blue.Id());
  ASSERT_NE(entry, nullptr);
  EXPECT_FLOAT_EQ(entry->colour.x, 0.0f);
  EXPECT_FLOAT_EQ(entry->colour.y, 0.0f);
  EXPECT_FLOAT_EQ(entry->colour.z, 1.0f);
  EXPECT_NEAR(entry->colour.w, 0.502f, 1e-3f);
  EXPECT_NEAR(entry->shiftedColour.x, 0.0f, 1e-5f);
  EXPECT_NEAR(entry->shiftedColour.y, 0.0f, 1e-5f);
  EXPECT_NEAR(entry->shiftedColour.z, 1.0f, 1e-5f);
  EXPECT_NEAR(entry->shiftedColour.w, 0.502f, 1e-3f);

  // A ghost that leaves the register keeps its entry, hidden, at the released depth.
  Frame();
  EXPECT_FALSE(blue.graphic.m_bHidden);
  m_register.Remove(blue.Id());
  entry = m_module->FindEntry(blue.Id());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->ghost, nullptr);
  EXPECT_FLOAT_EQ(entry->depth, PhantomModule::kReleasedDepth);
  EXPECT_TRUE(blue.graphic.m_bHidden);
  Frame();
  EXPECT_FLOAT_EQ(m_module->FindEntry(blue.Id())->depth, PhantomModule::kReleasedDepth);
}

TEST_F(PhantomModuleTest, TheExcludedParticipantAndAHueShiftFromTheElement) {
  CZL_XmlDoc* doc = Parse("Data/Phantom.xml",
                                "<Module m_HueShift=\"120\" m_ExcludedPhanthom=\"Excluded\" m_fadeInMinDistance=\"5\" "
                                "m_SlotPhantomNumber=\"9\"/>");
  ASSERT_NE(doc, nullptr);
  m_module->LoadConfig(doc->GetRoot());
  EXPECT_FLOAT_EQ(m_module->GetConfig().m_HueShift, 120.0f);
  EXPECT_FLOAT_EQ(m_module->GetConfig().m_fadeInMinDistance, 5.0f);
  EXPECT_EQ(m_module->GetPool().GetLevel(0).capacity, 5) << "the pool keeps the slots it was built with";

  Ghost& excluded = Add("Excluded");
  EXPECT_EQ(m_module->FindEntry(excluded.Id()), nullptr);
  Ghost& red = Add("Red", 100.0f, 0xFF0000FFu);
  const PhantomModule::PhantomEntry* entry = m_module->FindEntry(red.Id());
  ASSERT_NE(entry, nullptr);
  // Red turned by 120 degrees is green.
  EXPECT_NEAR(entry->shiftedColour.x, 0.0f, 1e-4f);
  EXPECT_NEAR(entry->shiftedColour.y, 1.0f, 1e-4f);
  EXPECT_NEAR(entry->shiftedColour.z, 0.0f, 1e-4f);
}

TEST_F(PhantomModuleTest, AFadeConfigurationThatDoesNotRiseKeepsTheDefaults) {
  CZL_XmlDoc* doc = Parse("Data/Phantom.xml", "<Module m_fadeInMinDistance=\"30\" m_fadeInMaxDistance=\"30\"/>");
  ASSERT_NE(doc, nullptr);
  m_module->LoadConfig(doc->GetRoot());
  EXPECT_FLOAT_EQ(m_module->GetConfig().m_fadeInMinDistance, 15.0f);
  EXPECT_FLOAT_EQ(m_module->GetConfig().m_fadeInMaxDistance, 20.0f);
}

TEST_F(PhantomModuleTest, AnUnusableTrailSizeKeepsTheDefault) {
  struct Case {
    const char* edge;
    const char* height;
    float wantEdge;
    float wantHeight;
  };
  const Case cases[] = {{"3", "0.5", 3.0f, 0.5f},  {"0", "-1", 2.0f, -1.0f}, {"-2", "nan", 2.0f, 0.1f},
                        {"nan", "inf", 2.0f, 0.1f}, {"inf", "0", 2.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    PhantomModule module;
    const std::string text = std::string("<Module m_SplineEdgeLength=\"") + c.edge + "\" m_SplineYOffset=\"" + c.height + "\"/>";
    CZL_XmlDoc* doc = Parse("Data/Phantom.xml", text);
    ASSERT_NE(doc, nullptr);
    module.LoadConfig(doc->GetRoot());
    EXPECT_FLOAT_EQ(module.GetConfig().m_SplineEdgeLength, c.wantEdge);
    EXPECT_FLOAT_EQ(module.GetConfig().m_SplineYOffset, c.wantHeight);
  }
}

TEST_F(PhantomModuleTest, AHandOverMovesOwnerKeyColoursAndGraphic) {
  Ghost& a = Add("A", 50.0f, 0xFF00FF00u);
  PhantomModule::PhantomEntry* entry = const_cast<PhantomModule::PhantomEntry*>(m_module->FindEntry(a.Id()));
  ASSERT_NE(entry, nullptr);
  entry->key = CObjectId("Seat1");
  const void* owner = entry->owner;
  const CObjectId b("B");
  m_module->OnGhostHandedOver(a.Id(), b, CObjectId("Other"));
  EXPECT_EQ(m_module->FindEntry(b), nullptr) << "a key that is not A's hands nothing over";

  m_module->OnGhostHandedOver(a.Id(), b, CObjectId("Seat1"));
  const PhantomModule::PhantomEntry* to = m_module->FindEntry(b);
  const PhantomModule::PhantomEntry* from = m_module->FindEntry(a.Id());
  ASSERT_NE(to, nullptr);
  ASSERT_NE(from, nullptr);
  EXPECT_EQ(to->key, CObjectId("Seat1"));
  EXPECT_EQ(to->owner, owner);
  EXPECT_EQ(to->graphic, &a.graphic);
  EXPECT_FLOAT_EQ(to->colour.y, 1.0f);
  EXPECT_EQ(from->owner, nullptr);
  EXPECT_EQ(from->graphic, nullptr);
  EXPECT_FLOAT_EQ(from->depth, PhantomModule::kReleasedDepth);
  Frame();
  EXPECT_EQ(m_module->FindEntry(b)->ghost, nullptr) << "B has no ghost of its own yet: nothing prepares the graphic it took";
  EXPECT_FALSE(a.graphic.m_bHidden) << "the graphic went with the hand-over, shown as it was";
}

// A ghost run 2 s long along x: a trail sample every 3 m.
PhantomTrajectory StraightTrajectory() {
  GhostReplay run;
  run.SetCapacity(121);
  run.SetFramesPerSecond(60);
  for (int i = 0; i < 121; ++i) run.GetBuffer()->Append()->Position = {0.1f * float(i), 0.0f, 0.0f};
  PhantomTrajectory trajectory(PhantomSplineConfiguration{});
  trajectory.Build(run, nullptr);
  return trajectory;
}

TEST_F(PhantomModuleTest, TheFollowEventDrawsThatGhostsTrailUntilTheGhostLeaves) {
  const PhantomTrajectory trajectory = StraightTrajectory();
  ASSERT_EQ(trajectory.GetSamples().Count(), 5);
  Ghost& a = Add("A");
  Ghost& b = Add("B");
  // Without a drawer a follow event is only heard.
  a.phantom->SetTrajectory(&trajectory);
  EXPECT_TRUE(m_module->GetFollowed().IsEmpty());

  KIV::CRenderDevice device;
  DeviceResourceSource source(&device);
  KIV::CThreadManager threads;
  ASSERT_TRUE(m_module->CreateSplineDrawer(&source, &threads));
  DrawablePhantomSpline* trail = m_module->GetSplineDrawer();
  ASSERT_NE(trail, nullptr);
  a.phantom->SetTrajectory(&trajectory);
  ASSERT_TRUE(trail->IsRunning());
  EXPECT_EQ(trail->GetTrajectory(), &trajectory);
  EXPECT_EQ(m_module->GetFollowed(), a.Id());
  ASSERT_EQ(trail->GetSampleCount(), 5);
  // The element's edge length and height: the squares 2 m wide, 0.1 m above the samples.
  EXPECT_FLOAT_EQ(trail->GetSamples()[2].transform.m[3][1], trajectory.GetSamples()[2].pose.m[3][1] + 0.1f);
  for (int i = 0; i < 8; ++i) threads.RunSyncPoint();
  EXPECT_GT(m_world->GetObjects().GetSize(), 0) << "the restarted trail joins the world";

  // A ghost without a trajectory stops the trail and is not followed.
  b.phantom->SetTrajectory(nullptr);
  EXPECT_FALSE(trail->IsRunning());
  EXPECT_EQ(m_module->GetFollowed(), a.Id());
  a.phantom->SetTrajectory(&trajectory);
  ASSERT_TRUE(trail->IsRunning());
  // Another ghost's leaving keeps it; the followed ghost's leaving ends it.
  m_register.Remove(b.Id());
  EXPECT_TRUE(trail->IsRunning());
  m_register.Remove(a.Id());
  EXPECT_FALSE(trail->IsRunning());
  EXPECT_TRUE(m_module->GetFollowed().IsEmpty());
  for (int i = 0; i < 4; ++i) threads.RunSyncPoint();
  EXPECT_EQ(threads.GetSyncCount(), 0) << "the stopped trail's scheduler is let go";
  // Another world ends the drawer, which holds the world it draws into.
  m_module->SetWorld(nullptr);
  EXPECT_EQ(m_module->GetSplineDrawer(), nullptr);
  EXPECT_FALSE(m_module->CreateSplineDrawer(&source, &threads)) << "no world to draw into";
}

// The clock of a test ghost's player.
struct TestClock : PhantomClock {
  float GetPhantomTime() const override { return seconds; }
  float seconds = 0.0f;
};

// A run of 200 s along x at 30 frames/s: 1.5 m between the trail's half-second samples, 400 of them,
// in four chunks of 128 (the last one of 16).
PhantomTrajectory LongTrajectory() {
  GhostReplay run;
  run.SetCapacity(6000);
  run.SetFramesPerSecond(30);
  for (int i = 0; i < 6000; ++i) run.GetBuffer()->Append()->Position = {0.1f * float(i), 0.0f, 0.0f};
  PhantomTrajectory trajectory(PhantomSplineConfiguration{});
  trajectory.Build(run, nullptr);
  return trajectory;
}

TEST_F(PhantomModuleTest, ThePlayedGhostsTrailIsShownAroundItsTimeAndAGhostNothingPlaysStaysAtItsStart) {
  const PhantomTrajectory trajectory = LongTrajectory();
  ASSERT_EQ(trajectory.GetSamples().Count(), 400);
  KIV::CRenderDevice device;
  DeviceResourceSource source(&device);
  KIV::CThreadManager threads;
  ASSERT_TRUE(m_module->CreateSplineDrawer(&source, &threads));
  DrawablePhantomSpline* trail = m_module->GetSplineDrawer();
  ASSERT_EQ(trail->GetSamplesPerChunk(), 128);
  const auto shown = [trail]() {
    std::string chunks;
    for (int i = 0; i < trail->GetChunkCount(); ++i) {
      chunks += (trail->GetChunkModel(i)->GetFlags() & KIV::CObject3d::kFlagHidden) != 0 ? '-' : 'x';
    }
    return chunks;
  };
  Ghost& played = Add("Played");
  TestClock clock;
  clock.seconds = 90.0f;
  played.phantom->SetClock(&clock);
  played.phantom->SetTrajectory(&trajectory);
  ASSERT_TRUE(trail->IsRunning());
  ASSERT_EQ(trail->GetChunkCount(), 4);
  EXPECT_EQ(m_module->GetFollowedClock(), &clock);
  EXPECT_EQ(shown(), "xx--") << "followed, the trail starts at the run's beginning";
  // Each update shows the chunk of the ghost's time (its last sample at or before it) and the two
  // beside it.
  const struct {
    float seconds;
    const char* chunks;
  } cases[] = {{63.9f, "xx--"}, {64.0f, "xxx-"}, {130.0f, "-xxx"}, {199.9f, "--xx"},
               {500.0f, "--xx"}, {-4.0f, "xx--"}, {std::nanf(""), "xx--"}};
  for (const auto& c : cases) {
    clock.seconds = c.seconds;
    Frame();
    EXPECT_EQ(shown(), c.chunks) << c.seconds << " s";
  }
  // A ghost whose player is gone stops its trail and the clock is dropped with it.
  m_register.Remove(played.Id());
  EXPECT_FALSE(trail->IsRunning());
  EXPECT_EQ(m_module->GetFollowedClock(), nullptr);

  // Nothing plays this one: its trail stays at its start, whatever the updates.
  Ghost& still = Add("Still");
  clock.seconds = 130.0f;
  still.phantom->SetTrajectory(&trajectory);
  ASSERT_TRUE(trail->IsRunning());
  EXPECT_EQ(m_module->GetFollowedClock(), nullptr);
  Frame();
  EXPECT_EQ(shown(), "xx--");
}

// In a race world the depths are taken from view 0's camera.
TEST(PhantomModuleRaceWorld, DepthsComeFromTheFirstViewsCamera) {
  CGameWorld* world = static_cast<CGameWorld*>(CGameWorld::Create());
  KIV::CCamera* camera = KIV::CCameraManager::Create(1, 0);
  const float placed[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 40, 1};  // 40 m along +z
  camera->SetLocalMatrix(placed);
  world->AddCamera(camera);
  camera->Release();
  PhantomsRegister ghosts;
  {
    Ghost ghost("G", 100.0f);
    PhantomModule module;
    module.OnNotify(GraphicModule::NotifyParams<4>(nullptr, reinterpret_cast<std::uintptr_t>(static_cast<KIV::CWorld*>(world))));
    module.SetRegister(&ghosts);
    ghosts.Add(ghost.phantom.get());
    module.SetGraphic(ghost.Id(), &ghost.graphic);
    module.Update(0.0f, 0.1f);
    EXPECT_FLOAT_EQ(module.FindEntry(ghost.Id())->depth, 60.0f);
    EXPECT_FALSE(ghost.graphic.m_bHidden);
    module.SetRegister(nullptr);
    EXPECT_EQ(module.FindEntry(ghost.Id())->ghost, nullptr) << "leaving the register releases its ghosts";
  }
  world->Release();
}

TEST(ColorSpaceTest, RoundTripsAndHueTurns) {
  struct Case {
    float r, g, b, shift, er, eg, eb;
  };
  const Case cases[] = {
      {0, 0, 255, 0, 0, 0, 255},       {255, 0, 0, 120, 0, 255, 0},   {255, 0, 0, 240, 0, 0, 255},
      {255, 0, 0, -120, 0, 0, 255},    {128, 128, 128, 90, 128, 128, 128}, {0, 0, 0, 30, 0, 0, 0},
      {255, 128, 0, 360, 255, 128, 0}, {10, 200, 90, 0, 10, 200, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b << " + " << c.shift);
    float h = 0, s = 0, v = 0;
    KIV::RGB2HSV(c.r, c.g, c.b, h, s, v);
    EXPECT_GE(h, 0.0f);
    EXPECT_LT(h, 360.0f);
    float r = 0, g = 0, b = 0;
    KIV::HSV2RGB(h + c.shift, s, v, r, g, b);
    EXPECT_NEAR(r, c.er, 0.01f);
    EXPECT_NEAR(g, c.eg, 0.01f);
    EXPECT_NEAR(b, c.eb, 0.01f);
  }
}

}  // namespace
