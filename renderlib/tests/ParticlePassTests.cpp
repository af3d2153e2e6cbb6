// The particle pass: its sort from the pass's sorter, the groups by particle material, and a frame's
// particles gathered, sorted along the camera's near plane and handed to the material.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "kiv/tests/RaceFrameBehaviour.h"
#include "kiv/engine/Behaviour.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/GVariant.h"
#include "kiv/meta/PropertyCollection.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Particle.h"
#include "kiv/render/ParticleBehaviour.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/passes/ParticlePasses.h"
#include "renderlib/scene/SortingPlugIns.h"

namespace particle_pass_tests {

using namespace RenderLib;
using KIV::Particle::CParticleSystem;
using KIV::Particle::IParticleMaterial;

template <class T>
struct Released {
  void operator()(T* object) const {
    if (object != nullptr) object->Release();
  }
};
template <class T>
using Ref = std::unique_ptr<T, Released<T>>;

Ref<CParticleSystem> System(IParticleMaterial* material, KIV::uint32 budget, const char* tags = nullptr) {
  KIV::Particle::SystemDescriptor descriptor;
  descriptor.name = "Dust";
  Ref<CParticleSystem> system(KIV::NewObject<CParticleSystem>(descriptor, budget));
  system->SetParticleMaterial(material);
  if (tags != nullptr) {
    Ref<KIV::PropertyCollection> properties(KIV::NewObject<KIV::PropertyCollection>());
    KIV::GVariant value;
    value.SetString(tags);
    properties->Insert("GameTags", value);
    system->SetUserData(properties.get());
  }
  return system;
}

TEST(ParticlePassTest, TheSortFollowsThePassesSorter) {
  struct Case {
    KIV::uint32 sorter;
    bool sorts;
    float direction;
  };
  const Case cases[] = {{0, false, 1.0f}, {0xD5D3EEDDu, false, 1.0f}, {0xD332B7F1u, true, -1.0f}, {0x70E04B83u, true, 1.0f}};
  for (const Case& c : cases) {
    ParticleRenderSection pass;
    pass.SetPlugIn(CWRSPlugInInterface::Create(CWRSPlugInInterface::kSortId, c.sorter));
    pass.Initialize(nullptr, nullptr);
    EXPECT_EQ(pass.IsSorting(), c.sorts) << std::hex << c.sorter;
    if (c.sorts) {
      EXPECT_FLOAT_EQ(pass.GetSortDirection(), c.direction) << std::hex << c.sorter;
    }
  }
}

TEST(ParticlePassTest, SystemsShareTheGroupOfTheirMaterialAndTheLastOneTakesItAway) {
  ParticleRenderSection pass;
  Ref<IParticleMaterial> dust(KIV::NewObject<IParticleMaterial>("dust"));
  Ref<IParticleMaterial> rain(KIV::NewObject<IParticleMaterial>("rain"));
  Ref<CParticleSystem> a = System(dust.get(), 100, "IsDust");
  Ref<CParticleSystem> b = System(dust.get(), 50);
  Ref<CParticleSystem> drops = System(rain.get(), 200, "Splash IsWeather Heavy");
  Ref<KIV::CObject3d> plain(KIV::NewObject<KIV::CObject3d>("plain"));
  EXPECT_FALSE(pass.AddObject(plain.get()));
  ASSERT_TRUE(pass.AddObject(a.get()));
  ASSERT_TRUE(pass.AddObject(b.get()));
  ASSERT_TRUE(pass.AddObject(drops.get()));
  EXPECT_FALSE(pass.AddObject(b.get())) << "held already";
  ASSERT_EQ(pass.GetGroupCount(), 2);
  EXPECT_EQ(pass.GetGroup(0).data->GetCapacity(), 150u);
  EXPECT_FALSE(pass.GetGroup(0).weather);
  EXPECT_TRUE(pass.GetGroup(1).weather);
  EXPECT_TRUE(pass.RemoveObject(a.get()));
  EXPECT_EQ(pass.GetGroup(0).data->GetCapacity(), 50u);
  EXPECT_TRUE(pass.RemoveObject(b.get()));
  ASSERT_EQ(pass.GetGroupCount(), 1);
  EXPECT_EQ(pass.GetGroup(0).material, rain.get());
  EXPECT_FALSE(pass.RemoveObject(b.get()));
}

// A system the pass alone still holds goes when the pass lets it go: its budget leaves the group
// first, read while the system still lives.
TEST(ParticlePassTest, ASystemOnlyThePassHoldsLeavesItsGroupWithItsBudget) {
  ParticleRenderSection pass;
  Ref<IParticleMaterial> dust(KIV::NewObject<IParticleMaterial>("dust"));
  Ref<CParticleSystem> kept = System(dust.get(), 50);
  CParticleSystem* held = System(dust.get(), 100).release();
  ASSERT_TRUE(pass.AddObject(kept.get()));
  ASSERT_TRUE(pass.AddObject(held));
  held->Release();  // the pass's reference is the last
  ASSERT_EQ(pass.GetGroupCount(), 1);
  EXPECT_EQ(pass.GetGroup(0).data->GetCapacity(), 150u);
  EXPECT_TRUE(pass.RemoveObject(held));
  EXPECT_EQ(pass.GetGroup(0).data->GetCapacity(), 50u);
  EXPECT_EQ(pass.GetGroup(0).systems.size(), 1u);
}

TEST(ParticlePassTest, AFrameDrawsTheParticlesBackToFrontAndDropsThoseBehindTheNearPlane) {
  ParticleRenderSection pass;
  pass.SetPlugIn(CWRSPlugInInterface::Create(CWRSPlugInInterface::kSortId, 0xD332B7F1u));
  pass.Initialize(nullptr, nullptr);
  pass.SetMask(3);
  Ref<IParticleMaterial> dust(KIV::NewObject<IParticleMaterial>("dust", true));
  Ref<KIV::CMesh> quad(KIV::NewObject<KIV::CMesh>("quad", 4u));
  dust->AddMesh(quad.get());
  Ref<CParticleSystem> system = System(dust.get(), 10);
  system->SetParticles({0, 0, 5, 1, 0, 20, 0, 0, -3, 2, 0, 0.5f});
  ASSERT_TRUE(pass.AddObject(system.get()));
  Ref<KIV::CCamera> camera(KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0));
  camera->SetProjPerspectiveDeg(60.0f, 16.0f / 9.0f, 1.0f, 100.0f);

  pass.UpdateVisibility({camera.get()}, 0.0f, 0.0f);  // no time passes: the particles stay
  pass.Refresh();
  KIV::CRenderDevice device;
  ASSERT_EQ(pass.Render(&device, camera.get(), 0, nullptr, 0, 0.0f, 0.0f), 1);
  const auto& data = *pass.GetGroup(0).data;
  // The near plane lies 1 m ahead: z 20 first, then 5; -3 and 0.5 are behind it.
  ASSERT_EQ(data.GetCount(), 2u);
  EXPECT_FLOAT_EQ(data.GetPositions()[2], 20.0f);
  EXPECT_FLOAT_EQ(data.GetPositions()[5], 5.0f);
  EXPECT_FLOAT_EQ(pass.GetSortPlane()[3], -1.0f);
  EXPECT_EQ(dust->GetParticleCount(), 2u);
  ASSERT_TRUE(dust->HasCloudParams());
  EXPECT_FLOAT_EQ(dust->GetCloudParams()[2], 12.5f);
  EXPECT_EQ(system->GetSynchronizeCount(), 1);
  int draws = 0;
  for (const auto& call : device.GetDrawLog()) draws += call.call == "DrawIndexedPrimitive" ? 1 : 0;
  EXPECT_EQ(draws, 1);

  // A hidden system adds nothing to the next frame.
  system->SetFlags(KIV::CObject3d::kFlagHidden);
  pass.UpdateVisibility({camera.get()}, 0.0f, 0.0f);
  pass.Refresh();
  EXPECT_EQ(pass.GetGroup(0).data->GetCount(), 0u);
}

// While the devices keep no logs a plain material's particles are not put in order: the frame keeps
// and draws the same ones as with the logs, as they were gathered. A cloud material's centre sums them
// in their order, so its group is still sorted.
TEST(ParticlePassTest, WithoutLogsAFrameKeepsTheSameParticlesUnsortedButACloudsInOrder) {
  struct Frame {
    std::vector<float> plain, cloud;
    KIV::uint32 plainCount = 0, cloudCount = 0;
    float centre[4] = {};
    int draws = 0;
  };
  const std::vector<float> positions = {0, 0, 5, 1, 0, 20, 0, 0, -3, 2, 0, 0.5f, 0, 1, 9, 3, 0, 2};
  const auto frame = [&](bool logsKept) {
    KIV::CRenderDevice::SetLogsKept(logsKept);
    ParticleRenderSection pass;
    pass.SetPlugIn(CWRSPlugInInterface::Create(CWRSPlugInInterface::kSortId, 0xD332B7F1u));
    pass.Initialize(nullptr, nullptr);
    pass.SetMask(3);
    Ref<IParticleMaterial> plain(KIV::NewObject<IParticleMaterial>("plain"));
    Ref<IParticleMaterial> cloud(KIV::NewObject<IParticleMaterial>("cloud", true));
    Ref<KIV::CMesh> quad(KIV::NewObject<KIV::CMesh>("quad", 4u));
    plain->AddMesh(quad.get());
    cloud->AddMesh(quad.get());
    Ref<CParticleSystem> a = System(plain.get(), 10), b = System(cloud.get(), 10);
    a->SetParticles(positions);
    b->SetParticles(positions);
    EXPECT_TRUE(pass.AddObject(a.get()));
    EXPECT_TRUE(pass.AddObject(b.get()));
    Ref<KIV::CCamera> camera(KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0));
    camera->SetProjPerspectiveDeg(60.0f, 16.0f / 9.0f, 1.0f, 100.0f);
    pass.UpdateVisibility({camera.get()}, 0.0f, 0.0f);
    pass.Refresh();
    KIV::CRenderDevice device;
    pass.Render(&device, camera.get(), 0, nullptr, 0, 0.0f, 0.0f);
    Frame out;
    out.plain = pass.GetGroup(0).data->GetPositions();
    out.cloud = pass.GetGroup(1).data->GetPositions();
    out.plainCount = plain->GetParticleCount();
    out.cloudCount = cloud->GetParticleCount();
    std::memcpy(out.centre, cloud->GetCloudParams(), sizeof out.centre);
    out.draws = static_cast<int>(device.GetDrawLog().size());
    KIV::CRenderDevice::SetLogsKept(true);
    return out;
  };
  const Frame logged = frame(true), unlogged = frame(false);
  // In front of the near plane, 1 m ahead: z 5, 20, 9 and 2; farthest first with the logs.
  EXPECT_EQ(logged.plain, (std::vector<float>{1, 0, 20, 0, 1, 9, 0, 0, 5, 3, 0, 2}));
  EXPECT_EQ(unlogged.plain, (std::vector<float>{0, 0, 5, 1, 0, 20, 0, 1, 9, 3, 0, 2}));
  EXPECT_EQ(unlogged.plainCount, logged.plainCount);
  EXPECT_EQ(unlogged.plainCount, 4u);
  EXPECT_EQ(unlogged.cloud, logged.cloud);
  EXPECT_EQ(unlogged.cloudCount, logged.cloudCount);
  EXPECT_EQ(std::memcmp(unlogged.centre, logged.centre, sizeof logged.centre), 0);
  EXPECT_GT(logged.draws, 0);
  EXPECT_EQ(unlogged.draws, 0);
}

TEST(ParticlePassTest, UnsortedGroupsLoseTheParticlesBeyondTheirBudgetAtTheDraw) {
  ParticleRenderSection pass;
  pass.SetMask(3);
  Ref<IParticleMaterial> dust(KIV::NewObject<IParticleMaterial>("dust"));
  Ref<CParticleSystem> system = System(dust.get(), 2);
  system->SetParticles({0, 0, 5, 0, 0, 6, 0, 0, 7});
  ASSERT_TRUE(pass.AddObject(system.get()));
  Ref<KIV::CCamera> camera(KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0));
  pass.Refresh();
  EXPECT_EQ(pass.GetGroup(0).data->GetCount(), 3u);
  KIV::CRenderDevice device;
  pass.Render(&device, camera.get(), 0, nullptr, 0, 0.0f, 0.0f);
  EXPECT_EQ(pass.GetGroup(0).data->GetCount(), 2u);
  EXPECT_EQ(pass.GetSortRuns(), 0);
}

// A Refresh's gathering waits for the draw, and every entry before that draw finds the groups as a
// gathering at the Refresh leaves them: a system added or removed after it, a second Refresh and the
// pass's start-up again, each before any draw.
TEST(ParticlePassTest, EveryEntryAfterARefreshFindsTheGroupsAsItsGatheringLeavesThem) {
  ParticleRenderSection pass;
  pass.SetPlugIn(CWRSPlugInInterface::Create(CWRSPlugInInterface::kSortId, 0xD332B7F1u));
  pass.Initialize(nullptr, nullptr);
  Ref<IParticleMaterial> dust(KIV::NewObject<IParticleMaterial>("dust", true));
  Ref<CParticleSystem> a = System(dust.get(), 10), b = System(dust.get(), 10);
  a->SetParticles({0, 0, 5, 0, 0, 7});
  b->SetParticles({0, 0, 30});
  ASSERT_TRUE(pass.AddObject(a.get()));
  Ref<KIV::CCamera> camera(KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0));
  camera->SetProjPerspectiveDeg(60.0f, 16.0f / 9.0f, 1.0f, 100.0f);
  pass.UpdateVisibility({camera.get()}, 0.0f, 0.0f);

  pass.Refresh();
  EXPECT_TRUE(pass.IsGatheringPending());
  EXPECT_EQ(a->GetSynchronizeCount(), 0) << "nothing gathered before a draw or an entry";
  // Added after the Refresh: not in its gathering.
  ASSERT_TRUE(pass.AddObject(b.get()));
  EXPECT_FALSE(pass.IsGatheringPending());
  EXPECT_EQ(a->GetSynchronizeCount(), 1);
  EXPECT_EQ(b->GetSynchronizeCount(), 0);
  EXPECT_EQ(pass.GetGroup(0).data->GetCount(), 2u);
  EXPECT_FLOAT_EQ(dust->GetCloudParams()[2], 6.0f);

  // Removed after the Refresh: still in its gathering.
  pass.Refresh();
  ASSERT_TRUE(pass.RemoveObject(a.get()));
  EXPECT_EQ(pass.GetGroup(0).data->GetCount(), 3u);
  EXPECT_EQ(a->GetSynchronizeCount(), 2);
  EXPECT_EQ(b->GetSynchronizeCount(), 1);

  // Two Refreshes without a draw gather twice; a start-up again after them resets the plane the
  // gathering took.
  pass.Refresh();
  pass.Refresh();
  pass.Initialize(nullptr, nullptr);
  EXPECT_EQ(b->GetSynchronizeCount(), 3);
  EXPECT_EQ(pass.GetSortRuns(), 4);
  EXPECT_FLOAT_EQ(pass.GetSortPlane()[1], 1.0f);
  EXPECT_FLOAT_EQ(pass.GetSortPlane()[3], 0.0f);
}

namespace {

// A world that steps, gathers and draws one particle pass as the race world does, and notes what each
// draw hands to the cloud material: how many particles and their centre and radius.
class ParticleWorld : public KIV::CWorld {
 public:
  int Update(float& time, float& frameTime) override {
    pass.UpdateVisibility({camera}, time, frameTime);
    return 1;
  }
  void SyncRenderState() override { pass.Refresh(); }
  int Render(KIV::CRenderDevice* device, void*, float) override {
    pass.Render(device, camera, 0, nullptr, 0, 0.0f, 0.0f);
    drawn.push_back({static_cast<float>(material->GetParticleCount()), material->GetCloudParams()[0],
                     material->GetCloudParams()[1], material->GetCloudParams()[2], material->GetCloudParams()[3]});
    return 1;
  }
  ParticleRenderSection pass;
  KIV::CCamera* camera = nullptr;
  IParticleMaterial* material = nullptr;
  std::vector<std::vector<float>> drawn;
};

}  // namespace

// The gathering runs with the held render, on the render thread alongside the next step: every draw
// hands the material what the one-thread order hands it, with systems joining and leaving the pass in
// the steps in between.
TEST(ParticlePassTest, EveryHeldRenderDrawsTheParticlesOfTheOneThreadOrder) {
  constexpr KIV::uint32 kFrames = 8;
  constexpr float kStep = 1.0f / 60.0f;
  Ref<IParticleMaterial> dust(KIV::NewObject<IParticleMaterial>("dust", true));
  Ref<KIV::CMesh> quad(KIV::NewObject<KIV::CMesh>("quad", 4u));
  dust->AddMesh(quad.get());
  Ref<KIV::CCamera> camera(KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0));
  camera->SetProjPerspectiveDeg(60.0f, 16.0f / 9.0f, 0.5f, 100.0f);
  const auto makeSystem = [&](float x, float rate) {
    KIV::Particle::SystemDescriptor descriptor;
    descriptor.name = "Dust";
    descriptor.emitRate = rate;
    descriptor.life = 0.06f;
    Ref<CParticleSystem> system(KIV::NewObject<CParticleSystem>(descriptor, 40u));
    system->SetParticleMaterial(dust.get());
    const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 10, 1};
    system->SetLocalMatrix(at);
    return system;
  };
  // What a frame's step does to the pass: a second system, with particles of its own, joins at frame 3
  // and the first leaves at 6.
  const auto step = [](ParticleWorld& world, CParticleSystem* first, CParticleSystem* second, KIV::uint32 frame) {
    if (frame == 3) {
      second->SetParticles({2.0f, 0.0f, 12.0f, 2.5f, 0.0f, 14.0f});
      world.pass.AddObject(second);
    }
    if (frame == 6) world.pass.RemoveObject(first);
  };
  const auto setUp = [&](ParticleWorld& world) {
    world.pass.SetPlugIn(CWRSPlugInInterface::Create(CWRSPlugInInterface::kSortId, 0xD332B7F1u));
    world.pass.Initialize(nullptr, nullptr);
    world.pass.SetMask(3);
    world.camera = camera.get();
    world.material = dust.get();
  };

  std::vector<std::vector<float>> expected;
  {
    Ref<CParticleSystem> first = makeSystem(0.0f, 300.0f), second = makeSystem(2.0f, 180.0f);
    Ref<ParticleWorld> world(KIV::NewObject<ParticleWorld>());
    setUp(*world);
    world->pass.AddObject(first.get());
    KIV::CRenderDevice device;
    float time = 0.0f;
    for (KIV::uint32 frame = 1; frame <= kFrames; ++frame) {
      step(*world, first.get(), second.get(), frame);
      time += kStep;
      float t = time, dt = kStep;
      world->Update(t, dt);
      world->SyncRenderState();
      world->Render(&device, nullptr, kStep);
    }
    expected = world->drawn;
    world->pass.RemoveAll();
  }
  ASSERT_EQ(expected.size(), kFrames);
  EXPECT_NE(expected[3], expected[1]) << "the frames draw different particles";

  for (const bool threaded : {true, false}) {
    SCOPED_TRACE(threaded ? "render thread" : "one thread");
    Ref<CParticleSystem> first = makeSystem(0.0f, 300.0f), second = makeSystem(2.0f, 180.0f);
    KIV::CEngine engine;
    ASSERT_EQ(kivtest::InitRaceEngine(engine, kFrames, threaded), 1);
    auto* world = KIV::NewObject<ParticleWorld>();
    setUp(*world);
    world->pass.AddObject(first.get());
    ASSERT_TRUE(engine.AddWorld(world));
    auto* frames = new kivtest::RaceFrameBehaviour();
    frames->inStep = [&](KIV::uint32 frame) { step(*world, first.get(), second.get(), frame); };
    ASSERT_TRUE(engine.GetEntityManager()->AddBehaviour(frames, "Frames"));
    frames->Release();
    ASSERT_EQ(engine.Run(), 1);
    EXPECT_EQ(world->drawn, expected);
    world->pass.RemoveAll();
    world->Release();
  }
}

namespace {

// A behaviour that does not say its step may run with the render: each step lifts its particles.
class LiftBehaviour : public KIV::Particle::IBehaviour {
 public:
  KIV::uint32 GetClassID() const override { return 0x7E570001u; }
  const char* GetName() const override { return "Lift"; }
  void Step(KIV::Particle::ParticleBatch& batch) override {
    for (KIV::uint32 i = 0; i < batch.count; ++i) batch.positions[4 * i + 1] += 0.25f;
  }
};

}  // namespace

// Once the pass's world has an engine, the systems that step with the render step in the held render
// (or at the point), the others at once: every draw hands the material what the one-thread order
// hands it, and what the game reads of the emitters after the step, and the emitters the step changes
// (after finishing the held render, as a collision's behaviour does) are those of the one-thread order.
TEST(ParticlePassTest, EveryHeldRenderAndPresentationFindTheSystemsSteppedAsInTheOneThreadOrder) {
  constexpr KIV::uint32 kFrames = 9;
  constexpr float kStep = 1.0f / 60.0f;
  Ref<IParticleMaterial> dust(KIV::NewObject<IParticleMaterial>("dust", true));
  Ref<KIV::CMesh> quad(KIV::NewObject<KIV::CMesh>("quad", 4u));
  dust->AddMesh(quad.get());
  Ref<KIV::CCamera> camera(KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0));
  camera->SetProjPerspectiveDeg(60.0f, 16.0f / 9.0f, 0.5f, 100.0f);
  struct Scene {
    Ref<CParticleSystem> plain, lifted;
    Ref<KIV::Particle::Emitter> emitters[3];
  };
  const auto makeScene = [&] {
    Scene scene;
    KIV::Particle::SystemDescriptor descriptor;
    descriptor.name = "Dust";
    descriptor.life = 0.07f;
    scene.plain.reset(KIV::NewObject<CParticleSystem>(descriptor, 30u));
    scene.lifted.reset(KIV::NewObject<CParticleSystem>(descriptor, 30u));
    Ref<LiftBehaviour> lift(KIV::NewObject<LiftBehaviour>());
    scene.lifted->AddBehaviour(lift.get());
    const float rates[3] = {240.0f, 150.0f, 330.0f};
    for (int i = 0; i < 3; ++i) {
      scene.emitters[i].reset(KIV::NewObject<KIV::Particle::Emitter>("E"));
      const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(i), 0.5f, 8.0f + static_cast<float>(i), 1};
      scene.emitters[i]->SetLocalMatrix(at);
      const float velocity[3] = {0.0f, 3.0f, 1.0f};
      scene.emitters[i]->SetParticleVelocity(velocity);
      scene.emitters[i]->SetEmissionRate(rates[i]);
      (i == 2 ? scene.lifted : scene.plain)->AddEmitter(scene.emitters[i].get());
    }
    scene.plain->SetParticleMaterial(dust.get());
    scene.lifted->SetParticleMaterial(dust.get());
    return scene;
  };
  EXPECT_TRUE(makeScene().plain->StepsWithRender());
  EXPECT_FALSE(makeScene().lifted->StepsWithRender());
  // The race step changes an emitter as a collision does, after finishing the held render; the
  // presentation reads what the emitters emitted and changes a rate.
  const auto step = [](Scene& scene, KIV::uint32 frame) {
    if (frame == 4 || frame == 7) {
      KIV::CEngine::FinishHeldRender();
      const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1.0f, 0.0f, 6.0f + static_cast<float>(frame), 1};
      scene.emitters[0]->SetLocalMatrix(moved);
      scene.emitters[0]->SetEmissionRate(frame == 4 ? 0.0f : 400.0f);
    }
  };
  const auto present = [](Scene& scene, KIV::uint32 frame, std::vector<KIV::uint32>& read) {
    for (const auto& emitter : scene.emitters) {
      read.push_back(emitter->GetEmittedCount());
      read.push_back(emitter->GetParticleCount());
    }
    if (frame == 5) scene.emitters[1]->SetEmissionRate(0.0f);
  };
  const auto setUp = [&](ParticleWorld& world, Base3dWorld* owner, Scene& scene) {
    world.pass.SetPlugIn(CWRSPlugInInterface::Create(CWRSPlugInInterface::kSortId, 0xD332B7F1u));
    world.pass.Initialize(nullptr, owner);
    world.pass.SetMask(3);
    world.camera = camera.get();
    world.material = dust.get();
    world.pass.AddObject(scene.plain.get());
    world.pass.AddObject(scene.lifted.get());
  };

  std::vector<std::vector<float>> expected;
  std::vector<KIV::uint32> expectedRead;
  {
    Scene scene = makeScene();
    Ref<ParticleWorld> world(KIV::NewObject<ParticleWorld>());
    setUp(*world, nullptr, scene);
    EXPECT_FALSE(world->pass.HasStepSync());
    KIV::CRenderDevice device;
    float time = 0.0f;
    for (KIV::uint32 frame = 1; frame <= kFrames; ++frame) {
      step(scene, frame);
      present(scene, frame, expectedRead);
      time += kStep;
      float t = time, dt = kStep;
      world->Update(t, dt);
      world->SyncRenderState();
      world->Render(&device, nullptr, kStep);
    }
    expected = world->drawn;
    world->pass.RemoveAll();
  }
  ASSERT_EQ(expected.size(), kFrames);
  EXPECT_NE(expected[5], expected[2]) << "the frames draw different particles";

  for (const bool threaded : {true, false}) {
    SCOPED_TRACE(threaded ? "render thread" : "one thread");
    Scene scene = makeScene();
    KIV::CEngine engine;
    ASSERT_EQ(kivtest::InitRaceEngine(engine, kFrames, threaded), 1);
    Base3dWorld owner("W");
    owner.Attach(&engine, nullptr);
    auto* world = KIV::NewObject<ParticleWorld>();
    setUp(*world, &owner, scene);
    ASSERT_TRUE(world->pass.HasStepSync());
    ASSERT_TRUE(engine.AddWorld(world));
    std::vector<KIV::uint32> read;
    auto* frames = new kivtest::RaceFrameBehaviour();
    frames->inStep = [&](KIV::uint32 frame) { step(scene, frame); };
    frames->present = [&](KIV::uint32 frame) { present(scene, frame, read); };
    ASSERT_TRUE(engine.GetEntityManager()->AddBehaviour(frames, "Frames"));
    frames->Release();
    ASSERT_EQ(engine.Run(), 1);
    EXPECT_EQ(world->drawn, expected);
    EXPECT_EQ(read, expectedRead);
    world->pass.RemoveAll();
    world->Release();
  }
}

// With a synchronisation object the systems that step with the render wait for it, the others step at
// once; an entry of the pass before it runs the step first (a system added then is not in it, one
// removed then is), and every 600th step, whose count the log tells, runs whole at once.
TEST(ParticlePassTest, TheStepLeftToTheSynchronisationRunsBeforeEveryEntryAndTheLoggedStepRunsAtOnce) {
  KIV::CEngine engine;
  Base3dWorld owner("W");
  owner.Attach(&engine, nullptr);
  ParticleRenderSection pass;
  pass.Initialize(nullptr, &owner);
  ASSERT_TRUE(pass.HasStepSync());
  Ref<IParticleMaterial> dust(KIV::NewObject<IParticleMaterial>("dust"));
  const auto makeSystem = [&](bool lifted) {
    KIV::Particle::SystemDescriptor descriptor;
    descriptor.name = "Dust";
    descriptor.emitRate = 60.0f;
    descriptor.life = 100.0f;
    Ref<CParticleSystem> system(KIV::NewObject<CParticleSystem>(descriptor, 100000u));
    system->SetParticleMaterial(dust.get());
    if (lifted) {
      Ref<LiftBehaviour> lift(KIV::NewObject<LiftBehaviour>());
      system->AddBehaviour(lift.get());
    }
    return system;
  };
  Ref<CParticleSystem> plain = makeSystem(false), lifted = makeSystem(true), late = makeSystem(false);
  ASSERT_TRUE(pass.AddObject(plain.get()));
  ASSERT_TRUE(pass.AddObject(lifted.get()));
  Ref<KIV::CCamera> camera(KIV::CCameraManager::Create(Base3dWorld::kCameraClassId, 0));
  constexpr float kStep = 1.0f / 60.0f;  // one particle a step

  pass.UpdateVisibility({camera.get()}, 0.0f, kStep);
  EXPECT_TRUE(pass.IsStepPending());
  EXPECT_EQ(plain->GetParticleCount(), 0u);
  EXPECT_EQ(lifted->GetParticleCount(), 1u) << "its behaviour does not say it steps with the render";
  engine.GetThreadManager()->RunSyncPoint();
  EXPECT_FALSE(pass.IsStepPending());
  EXPECT_EQ(plain->GetParticleCount(), 1u);

  pass.UpdateVisibility({camera.get()}, 0.0f, kStep);
  ASSERT_TRUE(pass.AddObject(late.get()));
  EXPECT_EQ(plain->GetParticleCount(), 2u);
  EXPECT_EQ(late->GetParticleCount(), 0u) << "added after the step";
  pass.UpdateVisibility({camera.get()}, 0.0f, kStep);
  ASSERT_TRUE(pass.RemoveObject(plain.get()));
  EXPECT_EQ(plain->GetParticleCount(), 3u) << "removed after the step";
  EXPECT_EQ(late->GetParticleCount(), 1u);

  // Steps 4 to 599 wait for the next entry; the 600th runs whole at once.
  for (int step = 4; step < 600; ++step) pass.UpdateVisibility({camera.get()}, 0.0f, kStep);
  EXPECT_TRUE(pass.IsStepPending());
  pass.UpdateVisibility({camera.get()}, 0.0f, kStep);
  EXPECT_FALSE(pass.IsStepPending());
  EXPECT_EQ(late->GetParticleCount(), 598u);
  EXPECT_EQ(lifted->GetParticleCount(), 600u);
  pass.RemoveAll();
  owner.Attach(nullptr, nullptr);
}

// The pass and the engine's thread manager may go in either order.
TEST(ParticlePassTest, ThePassAndItsThreadManagerMayGoInEitherOrder) {
  for (const bool managerFirst : {false, true}) {
    SCOPED_TRACE(managerFirst ? "manager first" : "pass first");
    auto engine = std::make_unique<KIV::CEngine>();
    Base3dWorld owner("W");
    owner.Attach(engine.get(), nullptr);
    const int before = engine->GetThreadManager()->GetSyncCount();
    auto pass = std::make_unique<ParticleRenderSection>();
    pass->Initialize(nullptr, &owner);
    pass->Initialize(nullptr, &owner);
    ASSERT_TRUE(pass->HasStepSync());
    EXPECT_EQ(engine->GetThreadManager()->GetSyncCount(), before + 1) << "one object, however often started";
    if (managerFirst) {
      engine.reset();
      EXPECT_FALSE(pass->HasStepSync());
      pass.reset();
    } else {
      pass.reset();
      EXPECT_EQ(engine->GetThreadManager()->GetSyncCount(), before);
      engine.reset();
    }
    owner.Attach(nullptr, nullptr);
  }
}

TEST(ParticleSystemTest, StepEmitsAtItsRateUpToItsBudgetAndRetiresOldParticles) {
  KIV::Particle::SystemDescriptor descriptor;
  descriptor.emitRate = 10.0f;
  descriptor.life = 1.0f;
  CParticleSystem system(descriptor, 15);
  const float eye[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 6; ++i) system.Step(eye, 0.0f, 0.1f, 1.0f);
  EXPECT_EQ(system.GetParticleCount(), 6u);
  for (int i = 0; i < 6; ++i) system.Step(eye, 0.0f, 0.1f, 1.0f);
  EXPECT_LE(system.GetParticleCount(), 15u);
  EXPECT_GE(system.GetParticleCount(), 9u) << "the first ones retire after a second";
  EXPECT_LE(system.GetParticleCount(), 11u);
}

}  // namespace particle_pass_tests
