// The sample track's side objects in a race built by the race construction: the posts and tyre
// stacks near the human rider get physics bodies and the window of bodies follows him round the lap;
// a bike sent at a post stops at it; a body moved in the physics is drawn there after the engine's
// synchronisation point. The side fence dents where a bike hits it (a skinned substitute takes its
// place until its skeleton has sprung back) and the bike keeps the dents of the crash. With the sectors and the trajectory help on, the race draws its checkpoint
// lines on the track's asphalt and a track line whose window follows the human rider.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/ZL_App.h"
#include "challenges/PhysicsSimulation.h"
#include "challenges/RacePhysicsAccess.h"
#include "collidables/BreakableObjectsProcessor.h"
#include "collidables/ClothManager.h"
#include "collidables/GfxClothGroup.h"
#include "gamelib/world/OverlayObj.h"
#include "collidables/GrassManager.h"
#include "collidables/CollidableMath.h"
#include "collidables/DynamicObjectsProcessor.h"
#include "collidables/CollidableObjectManager.h"
#include "collidables/CollidableObjectManagerThreadSync.h"
#include "collidables/DeformableSkeletonManager.h"
#include "collidables/DeformableSkeletonVehicleElement.h"
#include "collidables/SplineCollidableObjectsProcessor.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/drawables/DrawableLine.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/raceelements/CollidableObjectManagerRaceElement.h"
#include "gamelib/raceelements/CollidableObjectsHandlerRaceElement.h"
#include "gamelib/raceelements/MovingBarriersRaceElement.h"
#include "gamelib/construction/RaceConstruction.h"
#include "gamelib/race/ChallengeSettings.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/world/GameWorld.h"
#include "gamelibs/objects/LightProbeSet.h"
#include "kiv/render/Controller.h"
#include "renderlib/WorldScene.h"
#include "gamelib/world/VertexLayout.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "gamelibs/objects/ObjectProperties.h"
#include "gamelibs/resources/ResourcesManager.h"
#include "gclib/track/TrackGfxKivMng.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/PVSVisibility.h"
#include "kiv/render/VertexBuffer.h"
#include "kiv/render/World.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/data/WorldFactory.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/world/Object.h"
#include "physics/world/World.h"
#include "tests/startup/tests/EngineFrames.h"
#include "tests/startup/tests/SampleTrackTest.h"
#include "tests/startup/tests/SceneRaceConstruction.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "net/BitStream.h"
#include "vehicle/CheckpointLines.h"
#include "vehicle/CollidableObjectsForwarder.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/damage/DamageComponent.h"
#include "sound/game/SoundInput.h"
#include "vehicle/sound/SoundInputProvider.h"
#include "vehicle/sound/VehicleSoundServices.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace collidables_startup {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kStaticPool = 24;

using Construction = startuptest::SceneRaceConstruction;

// The camera side: a camera standing where the test puts it.
class StandingCamera : public RaceServices::IRaceCameraAccess {
 public:
  bool SetNextCameraUpParents(CAbsRace&, const char*) override { return false; }
  bool GetCurrentCameraPosition(CAbsRace&, KIV::GVector3& position) override {
    position = at;
    return true;
  }
  KIV::GVector3 at{};
};

class CollidablesStartupTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(LoadUpdateScheduler("Data/RaceSchedulerConfiguration.xml"));
    // Track archives carry light-probe sets (the application registers the type at start).
    ASSERT_TRUE(LightProbeSet::RegisterType());
    // The physics the application starts, on the track's terrain.
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    CZL_App app;
    app.InitPhysics();
    ASSERT_EQ(&RacePhysicsAccess::Current(), &RacePhysicsAccess::Instance());
    for (int i = 0; i < 4; ++i) m_slots[i] = &m_splines[i];
    ASSERT_GE(CZL_SampledSpline::LoadPackage("Data\\Tracks\\SampleTrack\\SampleTrack.buf", m_slots, 4, nullptr), 1);
  }
  void TearDown() override {
    GraphicsManagerServices::SetGraphicsManagerAccess(nullptr);
    CTrackGfxKivMng::GetInstance()->RemoveContent(CObjectId("SampleContent"));
    startuptest::UndoPhysicsStartUp();
    GameImagesTest::TearDown();
  }
  static void RaceFrames(CRace& race, KIV::CEngine& engine, int frames) {
    for (int i = 0; i < frames; ++i) {
      race.Update(kStep, kStep, 0.0f);
      race.RunScheduledFrame();
      startuptest::EngineFrame(engine, kStep);
    }
  }
  // The distance along the loop between two points, each taken at its nearest sample.
  float AlongLoop(const KIV::GVector3& a, const KIV::GVector3& b) const {
    const float d = std::fabs(m_splines[0].FindNearestSample(a)->EndDistance - m_splines[0].FindNearestSample(b)->EndDistance);
    return std::fmin(d, m_splines[0].Length - d);
  }
  // How far along the loop the manager's target stands from the point (the race's main line is its
  // own copy of the test's).
  float TargetGap(const CollidableObjectManager& manager, const KIV::GVector3& point) const {
    const CZL_SplineInfo* target = manager.GetFollower().GetCurrentSample();
    if (target == nullptr) return 1e9f;
    const float d = std::fabs(target->EndDistance - m_splines[0].FindNearestSample(point)->EndDistance);
    return std::fmin(d, m_splines[0].Length - d);
  }
  static KIV::GVector3 Drawn(const CDeformableCollidableObj3d& object) {
    const KIV::GMatrix& m = object.GetCurrentTransform();
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
  }
  static std::string NameOf(const CDeformableCollidableObj3d& object) {
    return object.GetObject3d() != nullptr ? object.GetObject3d()->GetName() : std::string();
  }
  // Fence segments share their model's name: the model index tells them apart.
  static std::string Label(const CDeformableCollidableObj3d& object) {
    return NameOf(object) + "@" + std::to_string(object.GetModelIndex());
  }
  static std::set<std::string> BoundLabels(const CollidableObjectsProcessor& processor) {
    std::set<std::string> labels;
    for (const CollidablePoolSlot& slot : processor.GetActiveObjects()) {
      if (slot.body != nullptr && slot.object != nullptr) labels.insert(Label(*slot.object));
    }
    return labels;
  }
  static std::set<std::string> Bound(const CollidableObjectsProcessor& processor) {
    std::set<std::string> names;
    for (const CollidablePoolSlot& slot : processor.GetActiveObjects()) {
      if (slot.body != nullptr && slot.object != nullptr) names.insert(NameOf(*slot.object));
    }
    return names;
  }
  static const CollidablePoolSlot* SlotOf(const CollidableObjectsProcessor& processor, const char* name) {
    for (const CollidablePoolSlot& slot : processor.GetActiveObjects()) {
      if (slot.body != nullptr && slot.object != nullptr && NameOf(*slot.object) == name) return &slot;
    }
    return nullptr;
  }
  static KIV::GVector3 BodyPosition(const Physics::Object& body) {
    KIV::GVector3 p;
    KIV::GQuaternion q;
    body.GetTransform(p, q);
    return p;
  }
  // Stands the bike on the ground under the point, facing the direction.
  static void Place(CZL_PhysicsComponent& bike, const KIV::GVector3& at, const KIV::GVector3& facing) {
    bike.PlaceOnGround(at, facing);
  }

  // A quick race of a human and three computer riders on the sample track, without time limits.
  static CAbsRaceSettings* SampleTrackRace() {
    CTrackGfxKivMng::GetInstance()->LoadContent("Data\\Tracks\\GfxKivTracks.xml", CObjectId("SampleContent"));
    return startuptest::SampleQuickRaceSettings(4);
  }

  CZL_SampledSpline m_splines[4];
  CZL_SampledSpline* m_slots[4];
};

TEST_F(CollidablesStartupTest, TheSideObjectsGetBodiesNearTheRiderAllRoundTheLapStopABikeAndAreDrawnWhereTheyMove) {
  CAbsRaceSettings* settings = SampleTrackRace();
  racetest::LoadedRaceConfigs configs;
  EXPECT_TRUE(configs.IsLoaded());
  {
    KIV::CEngine engine;
    Construction construction(engine);
    ASSERT_TRUE(construction.worker.Start(engine.GetThreadManager()));
    RaceConstruction::RaceFactory& factory = construction.factory;
    RaceConstruction::RaceData* data = construction.Build(*settings);
    ASSERT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return data->m_bIsFinalized; }));
    auto* race = dynamic_cast<CRace*>(data->m_pRace);
    ASSERT_NE(race, nullptr);
    race->OnWorldLoaded();
    race->StartRace();
    // The race start gave each collidable-object manager (the main world's, then the second
    // world's) one synchronisation object.
    {
      PhysicsSimulation* simulation = race->GetVehicleManager()->GetPhysicsSimulation();
      ASSERT_NE(simulation, nullptr);
      std::vector<CollidableObjectManager*> synced;
      for (KIV::ThreadSync* sync : engine.GetThreadManager()->GetSyncs())
        if (auto* c = dynamic_cast<CollidableObjectManagerThreadSync*>(sync)) synced.push_back(c->GetManager());
      std::vector<CollidableObjectManager*> expected{simulation->GetCollidableObjectManager()};
      if (simulation->GetSecondCollidableObjectManager() != nullptr)
        expected.push_back(simulation->GetSecondCollidableObjectManager());
      EXPECT_EQ(synced, expected);
    }
    // The construction put the track's scene into the world: it is the world's visibility world, its
    // objects are the world's, and the track's physics objects file registered its models by index.
    CGameWorld* world = data->m_pWorld;
    ASSERT_NE(world, nullptr);
    KIV::CWorld* scene = world->GetPVSWorld();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetClassID(), KIV::CPVSWorld::kClassId);
    for (int i = 0; i < scene->GetObjects().GetCount(); ++i) {
      EXPECT_TRUE(world->GetObjects().ContainsObject(scene->GetObjects().GetAt(i)));
    }
    KIV::CObject3d* post = scene->GetObjects().GetCount() > 7 ? scene->GetObjects().GetAt(7) : nullptr;
    ASSERT_NE(post, nullptr);
    EXPECT_STREQ(post->GetName(), "TrackPost00");
    const KIV::CGrowableArray<CDeformableCollidableObj3d*>& registered = world->GetCollidableObjects().GetObjects();
    // The file's 134 models (18 of them the challenges' objects, 28 the cloth poles and bushes), the
    // 24 planks the six fence segments bring with them and the side fence's four skinned substitutes.
    EXPECT_EQ(registered.Count(), 162);
    int planks = 0;
    for (const CDeformableCollidableObj3d* object : registered) {
      ASSERT_NE(object, nullptr);
      if (object->GetModelIndex() < 0 && object->GetObject3d()->GetParent() != nullptr &&
          HasPhyTriggerProperty(object->GetObject3d()->GetParent())) {
        ++planks;
        continue;
      }
      EXPECT_EQ(scene->GetObjects().GetAt(object->GetModelIndex()), object->GetObject3d()) << NameOf(*object);
    }
    EXPECT_EQ(planks, 24);
    // The light probes along the track are the world's, and the flag pole's palette is compiled by
    // the world at every frame that renders.
    ASSERT_NE(world->GetLightProbes(), nullptr);
    EXPECT_EQ(world->GetLightProbes()->GetPointCount(), 6);
    KIV::CObject3d* pole = scene->GetObjects().Find(KIV::Hash64("FlagPole"));
    ASSERT_NE(pole, nullptr);
    auto* skin = static_cast<KIV::SkinController*>(pole->GetControllerById(KIV::SkinController::kClassId));
    ASSERT_NE(skin, nullptr);
    EXPECT_TRUE(world->IsLiveController(skin));
    EXPECT_EQ(world->GetLiveSkeletonCount(), 1) << "only the pole takes its palette from the world";
    const int compiled = skin->GetPaletteUpdates();
    for (int frame = 0; frame < 3; ++frame) startuptest::EngineFrame(engine, kStep);
    EXPECT_EQ(skin->GetPaletteUpdates(), compiled + 3);
    EXPECT_EQ(skin->GetPaletteSize(), 3);
    // The race's vehicles run on the track's own terrain.
    ASSERT_NE(data->m_pTerrain, nullptr);
    EXPECT_EQ(RacePhysicsAccess::Instance().GetRaceTerrain(), data->m_pTerrain);

    PhysicsSimulation* simulation = race->GetVehicleManager()->GetPhysicsSimulation();
    ASSERT_NE(simulation, nullptr);
    CollidableObjectManager* manager = simulation->GetCollidableObjectManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(simulation->SetupCollidables(*world, 0));
    // The quick race's "CollidableObjectsHandler" anchored the target at the end of the starting
    // spline and handed it to the first rider's play follower. The test's play side moves no
    // follower, so the target is given back to the bike for the lap below.
    ASSERT_NE(race->GetRaceFsm(), nullptr);
    auto* handler = dynamic_cast<CollidableObjectsHandlerRaceElement*>(
        race->GetRaceFsm()->GetElements().FindElement(CObjectId("CollidableObjectsHandler")));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetMainManager(), manager);
    EXPECT_EQ(handler->GetSecondaryManager(), simulation->GetSecondCollidableObjectManager());
    const auto* raceSplines = dynamic_cast<const CZL_PlayManager*>(race->GetVehicleManager()->GetPlayManager());
    ASSERT_NE(raceSplines, nullptr);
    const CZL_SampledSpline* startSpline = raceSplines->FindSpline(CObjectId("AIStartingSpline"));
    ASSERT_TRUE(startSpline != nullptr && startSpline->SampleCount > 0);
    EXPECT_FALSE(manager->IsTargetAttachedToVehicle());
    EXPECT_LT(TargetGap(*manager, startSpline->GetSample(startSpline->SampleCount - 1)->Point), 3.0f);
    manager->SetReferenceFollower(nullptr);
    manager->SetTargetAttachedToVehicle(true);
    // The settings' fixed, static and dynamic processors, then the breakable one of the fences.
    ASSERT_EQ(manager->GetProcessors().Count(), 4);
    auto* fixedProcessor = dynamic_cast<CollidableObjectsPoolProcessor*>(manager->GetProcessors()[0]);
    auto* staticProcessor = dynamic_cast<CollidableObjectsPoolProcessor*>(manager->GetProcessors()[1]);
    ASSERT_NE(staticProcessor, nullptr);
    ASSERT_NE(fixedProcessor, nullptr);
    const CollidableObjectsPoolProcessor& statics = *staticProcessor;
    const CollidableObjectsPoolProcessor& fixed = *fixedProcessor;
    // 48 posts, 12 tyre stacks, the six breakable fence segments, the eight cloth poles and the 20
    // bushes of the first bend are static objects. The fence,
    // the ramp and the start barrier are fixed; the billboard stands too far from the track; the
    // wall and the rock name shapes made of their meshes' vertices, which the track's archive does
    // not carry.
    // The challenges add six gates, two penalty objects and four barrels to the static objects, their
    // five targets and the landing target to the fixed ones.
    EXPECT_EQ(statics.GetInstanceCount(), 106);
    EXPECT_EQ(fixed.GetInstanceCount(), 9);
    EXPECT_EQ(Bound(fixed), (std::set<std::string>{"SideFence", "InfieldRamp", "StartBarrier", "ChallengeTarget0",
                                                   "ChallengeTarget1", "ChallengeTarget2", "ChallengeBonusTarget0",
                                                   "ChallengeBonusTarget1", "ChallengeLanding"}));
    EXPECT_EQ(BoundLabels(statics).size(), static_cast<size_t>(kStaticPool));

    CZL_BaseVehicle* human = race->GetVehicleManager()->FindFirstLocalVehicle();
    ASSERT_NE(human, nullptr);
    CZL_PhysicsComponent* bike = human->GetPhysicsComponent();
    ASSERT_NE(bike, nullptr);
    ASSERT_EQ(simulation->GetListener(), bike);

    // Round the lap from the grid in hops of three samples (7.5 m): the window keeps 24 bodies, all
    // within half the window's reach of the bike, and the post or stack nearest the bike always has one.
    const CZL_SampledSpline& main = m_splines[0];
    const float reach = 0.5f * kStaticPool * main.Length / 60.0f + 20.0f;
    const int first = static_cast<int>(main.FindNearestSample(BodyPosition(*bike->GetPhysicsObject())) - main.GetSample(0));
    std::set<std::string> everBound;
    for (int hop = 0; hop * 3 < main.SampleCount; ++hop) {
      SCOPED_TRACE(hop);
      const CZL_SplineInfo* sample = main.GetSample((first + hop * 3) % main.SampleCount);
      ASSERT_NE(sample, nullptr);
      Place(*bike, {sample->Point.x, sample->Point.y + 0.5f, sample->Point.z}, sample->Tangent);
      RaceFrames(*race, engine, 2);
      const KIV::GVector3 at = BodyPosition(*bike->GetPhysicsObject());
      const std::set<std::string> bound = BoundLabels(statics);
      ASSERT_EQ(bound.size(), static_cast<size_t>(kStaticPool));
      float nearest = 1e9f;
      bool nearestBound = false;
      for (int i = 0; i < statics.GetInstanceCount(); ++i) {
        const CDeformableCollidableObj3d* object = statics.InstanceAtPosition(i).object;
        ASSERT_NE(object, nullptr);
        const KIV::GVector3 centre = collidables_math::WorldBoxCentre(*object);
        const bool has = bound.count(Label(*object)) != 0;
        if (has) {
          EXPECT_LE(AlongLoop(centre, at), reach) << NameOf(*object);
        }
        const float away = collidables_math::Sub(centre, at).Length();
        if (away < nearest) {
          nearest = away;
          nearestBound = has;
        }
      }
      EXPECT_TRUE(nearestBound);
      everBound.insert(bound.begin(), bound.end());
    }
    EXPECT_EQ(everBound.size(), 106u) << "every static object had a body at some point of the lap";

    // A bike rolling at 8 m/s from the centre line straight at a tyre stack on the apron stops at it:
    // without the stack's body it would roll on past the stack's centre to the track's border.
    const CollidablePoolSlot* stack = nullptr;
    for (int tries = 0; tries < 2 && stack == nullptr; ++tries) {
      Place(*bike, {-36.0f, 1.5f, -65.0f}, {1.0f, 0.0f, 0.0f});
      RaceFrames(*race, engine, 2);
      stack = SlotOf(statics, "TyreStack01");
    }
    ASSERT_NE(stack, nullptr);
    const KIV::GVector3 stackAt = BodyPosition(*stack->body);
    Place(*bike, {stackAt.x, stackAt.y + 0.6f, stackAt.z + 6.0f}, {0.0f, 0.0f, -1.0f});
    RaceFrames(*race, engine, 1);
    bike->SetInitialSpeed(8.0f);
    float closest = 1e9f;
    for (int frame = 0; frame < 120; ++frame) {
      RaceFrames(*race, engine, 1);
      closest = std::fmin(closest, BodyPosition(*bike->GetPhysicsObject()).z - stackAt.z);
    }
    EXPECT_GT(closest, 0.5f) << "the bike's centre stayed short of the stack";

    // The start barrier's body raised 1 m in the physics: drawn there once the engine's
    // synchronisation point has run, not before.
    const CollidablePoolSlot* barrier = SlotOf(fixed, "StartBarrier");
    ASSERT_NE(barrier, nullptr);
    ASSERT_TRUE(barrier->body->IsKinematic());
    const float drawnBefore = barrier->object->GetCurrentTransform().m[3][1];
    KIV::GVector3 p;
    KIV::GQuaternion q;
    barrier->body->GetTransform(p, q);
    barrier->body->SetTransform({p.x, p.y + 1.0f, p.z}, q);
    EXPECT_FLOAT_EQ(barrier->object->GetCurrentTransform().m[3][1], drawnBefore);
    engine.GetThreadManager()->RunSyncPoint();
    EXPECT_NEAR(barrier->object->GetCurrentTransform().m[3][1], drawnBefore + 1.0f, 1e-3f);
    barrier->body->SetTransform(p, q);

    // The race's start gate (the quick race's "MovingBarriers", defaults: 30 s, 3 s, 1 m down) heard
    // of the barrier from the fixed objects' processor: it stays until the delay, is half-way down
    // after half the animation and 1 m down at its end.
    ASSERT_NE(race->GetRaceFsm(), nullptr);
    auto* gate = dynamic_cast<MovingBarriersRaceElement*>(
        race->GetRaceFsm()->GetElements().FindElement(CObjectId("MovingBarriers")));
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->IsSubscribed());
    ASSERT_EQ(gate->GetStartBarriers().Count(), 1);
    EXPECT_EQ(gate->GetStartBarriers()[0].object, barrier->object);
    EXPECT_EQ(gate->GetStartBarriers()[0].body, barrier->body);
    EXPECT_TRUE(gate->GetRaceBarriers().IsEmpty());
    const float savedRaceTime = race->RaceTime;
    RaceElement::StepInfo gateStep;
    for (const auto& [raceTime, down] : {std::pair{10.0f, 0.0f}, std::pair{31.5f, 0.5f}, std::pair{40.0f, 1.0f}}) {
      SCOPED_TRACE(raceTime);
      race->RaceTime = raceTime;
      gate->Update(&gateStep);
      EXPECT_NEAR(BodyPosition(*barrier->body).y, p.y - down, 1e-3f);
      engine.GetThreadManager()->RunSyncPoint();
      EXPECT_NEAR(barrier->object->GetCurrentTransform().m[3][1], drawnBefore - down, 1e-3f) << "drawn where it moved";
    }
    race->RaceTime = savedRaceTime;
    barrier->body->SetTransform(p, q);

    // The race element that hands the target to the camera: activated, the manager lets go of the
    // bike and the target stands at the camera on the far straight, where the window goes; the
    // element's steps move it with the camera; a camera cut places it anew; deactivated, the target
    // is back on the bike.
    RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
    StandingCamera camera;
    RaceServices::SetRaceCameraAccess(&camera);
    CollidableObjectManagerRaceElement::Config config;
    config.AttachTargetToVehicle = false;
    config.CameraDiscontinuityEventName = "Camera/Cut";
    RaceElement* element = config.CreateElement();
    ASSERT_NE(element, nullptr);
    element->Init(&config, nullptr, race);
    Place(*bike, {2.0f, 1.5f, -65.0f}, {1.0f, 0.0f, 0.0f});
    RaceFrames(*race, engine, 2);
    ASSERT_TRUE(manager->IsTargetAttachedToVehicle());
    camera.at = {0.0f, 1.0f, 65.0f};
    element->Activate(nullptr);
    EXPECT_FALSE(manager->IsTargetAttachedToVehicle());
    EXPECT_LT(TargetGap(*manager, camera.at), 3.0f);
    RaceElement::StepInfo step;
    for (int i = 1; i <= 4; ++i) {
      camera.at = {-2.0f * static_cast<float>(i), 1.0f, 65.0f};
      element->Update(&step);
      RaceFrames(*race, engine, 1);
    }
    EXPECT_LT(TargetGap(*manager, camera.at), 3.0f);
    EXPECT_TRUE(SlotOf(statics, "TrackPost31") != nullptr) << "the post beside the camera has a body";
    camera.at = {-100.0f, 1.0f, 65.0f};
    EventRegistry::GetInstance()->RaiseEvent("Camera/Cut", nullptr, nullptr);
    EXPECT_LT(TargetGap(*manager, camera.at), 3.0f);
    element->Deactivate(nullptr);
    EXPECT_TRUE(manager->IsTargetAttachedToVehicle());
    EXPECT_LT(TargetGap(*manager, BodyPosition(*bike->GetPhysicsObject())), 3.0f);
    element->Release(race);
    MemDelete(element);
    RaceServices::SetRaceCameraAccess(cameras);
    // The race scene's view keeps its PVS query over the track's scene.
    RenderLib::CWorldScene* raceScene = world->FindScene(KIV::Hash64("RaceScene"));
    ASSERT_NE(raceScene, nullptr);
    ASSERT_NE(raceScene->GetPVSVisibility(0), nullptr);
    EXPECT_EQ(raceScene->GetPVSVisibility(0)->GetWorld(), scene);

    factory.Destroy(data);
    ASSERT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return !factory.IsDestroyRunning(); }));
    startuptest::EngineFrame(engine, kStep);
    EXPECT_EQ(GetCurrentRace(), nullptr);
    engine.GetThreadManager()->RunSyncPoint();
    EXPECT_EQ(RacePhysicsAccess::Instance().GetRaceTerrain(), nullptr);
  }
  racetest::DeleteSettings(settings);
}

TEST_F(CollidablesStartupTest, WithSectorsAndTrajectoryHelpTheLinesLieOnTheTrackAndTheTrackLineFollowsTheRider) {
  CAbsRaceSettings* settings = SampleTrackRace();
  settings->TrajectoryHelp = true;
  settings->ChallengeSettings = MemNew<CZL_ChallengeSettings>();
  settings->ChallengeSettings->DrawSectors = true;
  racetest::FollowingCamera camera;
  GraphicsManagerServices::SetGraphicsManagerAccess(&camera);
  racetest::LoadedRaceConfigs configs;
  EXPECT_TRUE(configs.IsLoaded());
  {
    KIV::CEngine engine;
    Construction construction(engine);
    ASSERT_TRUE(construction.worker.Start(engine.GetThreadManager()));
    RaceConstruction::RaceData* data = construction.Build(*settings);
    ASSERT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return data->m_bIsFinalized; }));
    auto* race = dynamic_cast<CRace*>(data->m_pRace);
    ASSERT_NE(race, nullptr);
    CGameWorld* world = data->m_pWorld;
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetCollidableObjects().GetObjects().Count(), 162)
        << "the physics objects file's models and planks, and the fence's substitutes";
    race->OnWorldLoaded();
    race->StartRace();
    CZL_BaseVehicleManager* vehicles = race->GetVehicleManager();
    CZL_GraphicsManager* graphics = vehicles->GetGraphicsManager();
    ASSERT_NE(graphics, nullptr);
    // The sample track's own checkpoints lie on dirt and sand: the play manager's distances become
    // lines 40 and 90 m past the start line (asphalt) and 300 m (dirt), drawn again as at the start.
    CZL_PlayManager* play = CZL_PlayManager::Existing(*vehicles);
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->GetSpline(0), nullptr);
    const float length = play->GetSpline(0)->Length;
    delete[] play->m_pfNextCheckPointDistance;
    play->m_pfNextCheckPointDistance = new float[CZL_PlayManager::kMaxCheckpoints]();
    play->m_iCheckPointNum = 3;
    play->m_pfNextCheckPointDistance[0] = length - 300.0f;
    play->m_pfNextCheckPointDistance[1] = length - 40.0f;
    play->m_pfNextCheckPointDistance[2] = length - 90.0f;
    ASSERT_TRUE(CheckpointLinesAtRaceStart(*vehicles));

    // The checkpoint lines, read back from their vertex buffer: the strips on the asphalt lie on
    // asphalt triangles of the track's terrain, at its height; the one on dirt has collapsed.
    const auto* map = dynamic_cast<const CZL_AdjMap*>(data->m_pTerrain);
    ASSERT_NE(map, nullptr);
    KIV::CZL_DrawableLine* lines = graphics->GetDrawLine();
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(lines->IsVisible());
    EXPECT_TRUE(world->GetObjects(0).ContainsObject(lines));
    KIV::IVertexBuffer* buffer = lines->GetVertexBuffer();
    ASSERT_NE(buffer, nullptr);
    ASSERT_GE(buffer->GetNumElements(), 18u);
    const VertexLayout layout(buffer);
    auto vertex = [&](int i) {
      float p[3];
      layout.GetPosition(buffer->GetData() + static_cast<size_t>(i) * layout.GetStride(), p);
      return KIV::GVector3{p[0], p[1], p[2]};
    };
    for (int quad = 0; quad < 2; ++quad) {
      const KIV::GVector3 a = vertex(quad * 6 + 0), b = vertex(quad * 6 + 4);
      EXPECT_GT(collidables_math::Sub(a, b).Length(), 7.0f);
      for (float t : {0.05f, 0.5f, 0.95f}) {
        SCOPED_TRACE(testing::Message() << "strip " << quad << " at " << t);
        const KIV::GVector3 p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
        const int triangle = map->FindLastTriangleAt(p.x, p.z);
        ASSERT_GE(triangle, 0);
        EXPECT_TRUE(CZL_GraphicsManager::IsAsphalt(map, triangle));
        EXPECT_NEAR(p.y, map->GetTriangle(triangle).HeightAt(p.x, p.z), 0.2f);
      }
    }
    EXPECT_FLOAT_EQ(collidables_math::Sub(vertex(12), vertex(16)).Length(), 0.0f);

    // The track line: the main spline's ribbon, in the world.
    const CZL_PlayManager* splines = CZL_PlayManager::Existing(*vehicles);
    ASSERT_NE(splines, nullptr);
    const CZL_SampledSpline* main = splines->GetSpline(0);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(graphics->GetDrawableCount(), 1);
    const KIV::CZL_DrawableSpline* ribbon = graphics->GetDrawable(0);
    EXPECT_EQ(ribbon->GetSplineId(), main->Id);
    EXPECT_TRUE(world->GetObjects(0).ContainsObject(ribbon));

    // Ridden round the lap in hops of three samples, the window stands where the human's tracker
    // does, beside the bike, all round the lap.
    CZL_BaseVehicle* human = vehicles->FindFirstLocalVehicle();
    ASSERT_NE(human, nullptr);
    const CZL_PlayComponent* tracker = CZL_PlayComponent::Of(*human);
    ASSERT_NE(tracker, nullptr);
    CZL_PhysicsComponent* bike = human->GetPhysicsComponent();
    ASSERT_NE(bike, nullptr);
    camera.followed = human;
    const int n = main->SampleCount;
    const int first = main->IndexOf(main->FindNearestSample(BodyPosition(*bike->GetPhysicsObject())));
    std::set<int> quarters;
    for (int hop = 0; hop * 3 < n; ++hop) {
      SCOPED_TRACE(hop);
      const CZL_SplineInfo* sample = main->GetSample((first + hop * 3) % n);
      Place(*bike, {sample->Point.x, sample->Point.y + 0.5f, sample->Point.z}, sample->Tangent);
      RaceFrames(*race, engine, 2);
      ASSERT_FALSE(ribbon->IsHidden());
      const int centre = ribbon->GetCentre();
      ASSERT_TRUE(centre >= 0 && centre < n);
      const CZL_SplineInfo* at = tracker->GetFollower().GetCurrentSample();
      ASSERT_NE(at, nullptr);
      if (tracker->GetFollower().GetSpline() == main) {
        const int apart = std::abs(centre - main->IndexOf(at));
        EXPECT_LE(std::min(apart, n - apart), 1) << "one frame behind at most";
      }
      EXPECT_LT(AlongLoop(main->Sample[centre].Point, BodyPosition(*bike->GetPhysicsObject())), 10.0f);
      quarters.insert(centre * 4 / n);
    }
    EXPECT_EQ(quarters.size(), 4u);
    // Camera kind 1 hides it; another kind shows it again.
    camera.kind = 1;
    RaceFrames(*race, engine, 1);
    EXPECT_TRUE(ribbon->IsHidden());
    camera.kind = 0;
    RaceFrames(*race, engine, 1);
    EXPECT_FALSE(ribbon->IsHidden());
    camera.followed = nullptr;
    // By now every scene of the race world applies the graphic objects' buffered levels of detail
    // and hidden flags before it draws a view.
    ASSERT_GT(world->GetSceneCount(), 0);
    EXPECT_FALSE(graphics->AreScenesPending());
    for (int i = 0; i < world->GetSceneCount(); ++i) EXPECT_TRUE(world->GetSceneAt(i)->HasViewHooks()) << i;

    construction.factory.Destroy(data);
    ASSERT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return !construction.factory.IsDestroyRunning(); }));
    startuptest::EngineFrame(engine, kStep);
    EXPECT_EQ(GetCurrentRace(), nullptr);
    engine.GetThreadManager()->RunSyncPoint();
  }
  racetest::DeleteSettings(settings);
}


// The sample track's objects that riders push about or break (cones, hay bales, fence segments)
// stand at a track edge or beyond it, none inside the riding surface where the field rides: each
// one's centre lies at least the border's distance from its nearest sample of the main line, to one
// side or the other. (Standing in the line, a struck bale stopped in it and the riders behind fell
// over it; the cones stood among the grid's outer column.)
TEST_F(CollidablesStartupTest, NoObjectRidersPushAboutOrBreakStandsInsideTheRidingSurface) {
  CAbsRaceSettings* settings = SampleTrackRace();
  racetest::LoadedRaceConfigs configs;
  EXPECT_TRUE(configs.IsLoaded());
  {
    KIV::CEngine engine;
    Construction construction(engine);
    ASSERT_TRUE(construction.worker.Start(engine.GetThreadManager()));
    RaceConstruction::RaceData* data = construction.Build(*settings);
    ASSERT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return data->m_bIsFinalized; }));
    auto* race = dynamic_cast<CRace*>(data->m_pRace);
    ASSERT_NE(race, nullptr);
    race->OnWorldLoaded();
    CGameWorld* world = data->m_pWorld;
    ASSERT_NE(world, nullptr);
    PhysicsSimulation* simulation = race->GetVehicleManager()->GetPhysicsSimulation();
    ASSERT_NE(simulation, nullptr);
    ASSERT_TRUE(simulation->SetupCollidables(*world, 0));
    CollidableObjectManager* manager = simulation->GetCollidableObjectManager();
    ASSERT_NE(manager, nullptr);
    std::vector<const CDeformableCollidableObj3d*> objects;
    for (CollidableObjectsProcessor* p : manager->GetProcessors()) {
      if (auto* movable = dynamic_cast<DynamicObjectsProcessor*>(p); movable != nullptr && p->GetId() == CObjectId("DynamicObjects")) {
        for (int i = 0; i < movable->GetInstanceCount(); ++i) objects.push_back(movable->FindInstance(static_cast<KIV::uint32>(i))->object);
      }
    }
    for (const CDeformableCollidableObj3d* o : world->GetCollidableObjects().GetObjects()) {
      if (NameOf(*o) == "FenceWest" || NameOf(*o) == "FenceEast") objects.push_back(o);
    }
    EXPECT_EQ(objects.size(), 22u) << "12 cones, 4 bales and 6 fence segments";
    const CZL_SampledSpline& line = m_splines[0];
    for (const CDeformableCollidableObj3d* o : objects) {
      const KIV::GVector3 at = Drawn(*o);
      const CZL_SplineInfo* s = line.FindNearestSample(at);
      ASSERT_NE(s, nullptr);
      const float across = (at.x - s->Point.x) * s->Side.x + (at.z - s->Point.z) * s->Side.z;
      const bool outside = across >= s->LeftDistance - 0.05f || across <= -s->RightDistance + 0.05f;
      EXPECT_TRUE(outside) << NameOf(*o) << " at (" << at.x << ", " << at.z << "), " << across
                           << " m across the line, the borders at " << s->LeftDistance << " and -" << s->RightDistance;
    }
    construction.factory.Destroy(data);
    ASSERT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return !construction.factory.IsDestroyRunning(); }));
    startuptest::EngineFrame(engine, kStep);
  }
  racetest::DeleteSettings(settings);
}

// The sample track's movable and breakable objects in a race: a bike driven along the row of cones
// pushes them and they come to rest where they stop; a bike driven into a fence breaks it and its
// planks fall and settle where the fence stood; the replay samples recorded each frame bring every
// cone and bale back to its recorded pose on a rewind; the race's reset puts everything back whole.
TEST_F(CollidablesStartupTest, ConesArePushedAndRestFencesFallApartARewindAndARestartPutThemBack) {
  CAbsRaceSettings* settings = SampleTrackRace();
  racetest::LoadedRaceConfigs configs;
  EXPECT_TRUE(configs.IsLoaded());
  {
    KIV::CEngine engine;
    Construction construction(engine);
    ASSERT_TRUE(construction.worker.Start(engine.GetThreadManager()));
    RaceConstruction::RaceData* data = construction.Build(*settings);
    ASSERT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return data->m_bIsFinalized; }));
    auto* race = dynamic_cast<CRace*>(data->m_pRace);
    ASSERT_NE(race, nullptr);
    race->OnWorldLoaded();
    race->StartRace();
    CGameWorld* world = data->m_pWorld;
    ASSERT_NE(world, nullptr);
    PhysicsSimulation* simulation = race->GetVehicleManager()->GetPhysicsSimulation();
    ASSERT_NE(simulation, nullptr);
    ASSERT_TRUE(simulation->SetupCollidables(*world, 0));
    CollidableObjectManager* manager = simulation->GetCollidableObjectManager();
    ASSERT_NE(manager, nullptr);
    manager->SetReferenceFollower(nullptr);
    manager->SetTargetAttachedToVehicle(true);
    DynamicObjectsProcessor* movable = nullptr;
    BreakableObjectsProcessor* breakable = nullptr;
    for (CollidableObjectsProcessor* p : manager->GetProcessors()) {
      if (p->GetId() == CObjectId("DynamicObjects")) movable = dynamic_cast<DynamicObjectsProcessor*>(p);
      if (auto* b = dynamic_cast<BreakableObjectsProcessor*>(p)) breakable = b;
    }
    ASSERT_NE(movable, nullptr);
    ASSERT_NE(breakable, nullptr);
    // 12 cones and 4 bales move; two fences of three segments, four planks to a segment. The side
    // fence's skinned substitutes form a third group, of no parts.
    ASSERT_EQ(movable->GetInstanceCount(), 16);
    ASSERT_EQ(breakable->GetGroups().Count(), 3);
    for (int g = 0; g < 3; ++g) {
      const auto& group = breakable->GetGroups()[g];
      EXPECT_EQ(group.copies, g < 2 ? 3 : 0);
      EXPECT_EQ(group.partsPerCopy, g < 2 ? 4 : 0);
    }
    std::vector<CDeformableCollidableObj3d*> objects;
    std::vector<KIV::GVector3> initial;
    for (int i = 0; i < movable->GetInstanceCount(); ++i) {
      objects.push_back(movable->FindInstance(static_cast<KIV::uint32>(i))->object);
      initial.push_back(Drawn(*objects.back()));
    }
    auto coneAt = [&](const char* name) {
      for (CDeformableCollidableObj3d* o : objects)
        if (NameOf(*o) == name) return o;
      return static_cast<CDeformableCollidableObj3d*>(nullptr);
    };
    CZL_BaseVehicle* human = race->GetVehicleManager()->FindFirstLocalVehicle();
    ASSERT_NE(human, nullptr);
    CZL_PhysicsComponent* bike = human->GetPhysicsComponent();
    ASSERT_NE(bike, nullptr);
    const bool frameDebug = false;

    // From the track into three cones of the row at 8 m/s, one after the other, then 4 s at rest;
    // the three samples recorded every frame of the 10 s.
    const CollidableObjectsForwarder& forwarder = race->GetVehicleManager()->GetCollidablesForwarder();
    struct Sample {
      NET::BitStream dynamics, graphics, objects;
      std::vector<KIV::GVector3> drawn;
    };
    std::vector<std::unique_ptr<Sample>> samples;
    auto record = [&](int frames) {
      for (int frame = 0; frame < frames; ++frame) {
        RaceFrames(*race, engine, 1);
        auto sample = std::make_unique<Sample>();
        forwarder.WriteDynamicsState(sample->dynamics);
        forwarder.WriteGraphicsState(sample->graphics);
        forwarder.WriteObjectsState(sample->objects);
        // The pose each object had as the samples were written: its body's, where it has one.
        for (int i = 0; i < movable->GetInstanceCount(); ++i) {
          const CollidableObjectInstance& instance = *movable->FindInstance(static_cast<KIV::uint32>(i));
          const KIV::int32 slot = instance.CollidableObjectIndex;
          const Physics::Object* body = slot >= 0 ? movable->GetActiveObjects()[slot].body : nullptr;
          if (body == nullptr) {
            sample->drawn.push_back(Drawn(*instance.object));
            continue;
          }
          KIV::GVector3 p, offset;
          KIV::GQuaternion q;
          body->GetTransform(p, q);
          body->GetGraphicOffset(offset);
          const KIV::GVector3 turned = collidables_math::Rotate(q, offset);
          sample->drawn.push_back({p.x + turned.x, p.y + turned.y, p.z + turned.z});
        }
        samples.push_back(std::move(sample));
      }
    };
    for (const char* name : {"TrackCone00", "TrackCone03", "TrackCone06"}) {
      CDeformableCollidableObj3d* cone = coneAt(name);
      ASSERT_NE(cone, nullptr);
      const KIV::GVector3 at = Drawn(*cone);
      Place(*bike, {at.x, at.y + 0.6f, at.z + 4.0f}, {0.0f, 0.0f, -1.0f});
      RaceFrames(*race, engine, 1);
      bike->SetInitialSpeed(8.0f);
      record(119);
      if (frameDebug) {
        const KIV::GVector3 b = BodyPosition(*bike->GetPhysicsObject());
        const KIV::GVector3 c = Drawn(*cone);
        std::fprintf(stderr, "%s bike %.2f %.2f %.2f cone %.2f %.2f %.2f moving %d\n", name, b.x, b.y, b.z, c.x, c.y, c.z, movable->GetMovingSet().Count());
      }
    }
    record(240);
    int pushed = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
      const KIV::GVector3 moved = collidables_math::Sub(Drawn(*objects[i]), initial[i]);
      if (std::sqrt(moved.x * moved.x + moved.z * moved.z) > 0.3f) ++pushed;
    }
    EXPECT_GE(pushed, 3) << "the bike pushed cones out of the row";
    // Ten seconds on, every pushed cone lies still where it is drawn.
    for (const CollidablePoolSlot& slot : movable->GetActiveObjects()) {
      if (slot.body == nullptr) continue;
      EXPECT_FALSE(DynamicObjectsProcessor::IsMoving(*slot.body)) << NameOf(*slot.object);
      KIV::GMatrix body;
      slot.body->GetMatrix(body);
      EXPECT_NEAR(slot.object->GetCurrentTransform().m[3][0], body.m[3][0], 1e-3f) << NameOf(*slot.object);
    }

    // A rewind of 5 s: the objects samples up to then kept, the last one restored, the graphics
    // shown between it and the next: every cone and bale stands where it was drawn then.
    const size_t back = samples.size() - 300;
    for (size_t f = 0; f < back; ++f) {
      samples[f]->objects.SetPosition(0);
      forwarder.ReadObjectsState(samples[f]->objects, true);
    }
    samples[back]->objects.SetPosition(0);
    forwarder.ReadObjectsState(samples[back]->objects, false);
    samples[back]->graphics.SetPosition(0);
    samples[back + 1]->graphics.SetPosition(0);
    forwarder.InterpolateGraphicsState(samples[back]->graphics, samples[back + 1]->graphics, 0.0f, true, 1);
    for (size_t i = 0; i < objects.size(); ++i) {
      const KIV::GVector3 now = Drawn(*objects[i]), then = samples[back]->drawn[i];
      EXPECT_NEAR(now.x, then.x, 1e-5f) << NameOf(*objects[i]);
      EXPECT_NEAR(now.y, then.y, 1e-5f) << NameOf(*objects[i]);
      EXPECT_NEAR(now.z, then.z, 1e-5f) << NameOf(*objects[i]);
    }
    forwarder.ClearStates(false);

    // Into the first segment of the western fence: it breaks, its planks fall and settle there.
    CDeformableCollidableObj3d* fence = nullptr;
    for (CDeformableCollidableObj3d* o : world->GetCollidableObjects().GetObjects())
      if (NameOf(*o) == "FenceWest" && fence == nullptr) fence = o;
    ASSERT_NE(fence, nullptr);
    const KIV::GVector3 fenceAt = Drawn(*fence);
    Place(*bike, {fenceAt.x, fenceAt.y + 0.6f, fenceAt.z + 4.0f}, {0.0f, 0.0f, -1.0f});
    RaceFrames(*race, engine, 1);
    bike->SetInitialSpeed(8.0f);
    for (int frame = 0; frame < 180 && !fence->IsBroken(); ++frame) {
      RaceFrames(*race, engine, 1);
      if (frameDebug && frame % 20 == 0) {
        const KIV::GVector3 b = BodyPosition(*bike->GetPhysicsObject());
        std::fprintf(stderr, "fence frame %d bike %.2f %.2f %.2f fence %.2f %.2f %.2f\n", frame, b.x, b.y, b.z, fenceAt.x, fenceAt.y, fenceAt.z);
      }
    }
    ASSERT_TRUE(fence->IsBroken()) << "the bike drove into the fence";
    RaceFrames(*race, engine, 480);
    int planks = 0;
    for (const CollidablePoolSlot& slot : breakable->GetActiveObjects()) {
      if (slot.body == nullptr || slot.object == nullptr) continue;
      const KIV::GVector3 at = Drawn(*slot.object);
      if (std::fabs(at.x - fenceAt.x) > 6.0f || std::fabs(at.z - fenceAt.z) > 8.0f) continue;
      ++planks;
      EXPECT_LT(at.y, fenceAt.y + 1.2f) << "fallen";
      EXPECT_GT(at.y, fenceAt.y - 1.0f) << "on the ground, not below it";
      KIV::GVector3 lv, av;
      slot.body->GetLinearVelocity(lv);
      slot.body->GetAngularVelocity(av);
      EXPECT_FALSE(DynamicObjectsProcessor::IsMoving(*slot.body))
          << "settled: " << at.x << " " << at.y << " " << at.z << " v " << lv.x << " " << lv.y << " " << lv.z << " w "
          << av.x << " " << av.y << " " << av.z;
    }
    EXPECT_EQ(planks, 4);

    // The race's reset: every cone and bale at its first place, the fence whole.
    race->Restart(false);
    EXPECT_FALSE(fence->IsBroken());
    for (size_t i = 0; i < objects.size(); ++i) {
      EXPECT_NEAR(Drawn(*objects[i]).x, initial[i].x, 1e-4f) << NameOf(*objects[i]);
      EXPECT_NEAR(Drawn(*objects[i]).z, initial[i].z, 1e-4f) << NameOf(*objects[i]);
    }

    construction.factory.Destroy(data);
    ASSERT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return !construction.factory.IsDestroyRunning(); }));
    startuptest::EngineFrame(engine, kStep);
  }
  racetest::DeleteSettings(settings);
}

TEST_F(CollidablesStartupTest, TheSideFenceDentsWhereTheBikeHitsItAndSpringsBackWhileTheBikeKeepsItsDents) {
  CAbsRaceSettings* settings = SampleTrackRace();
  racetest::LoadedRaceConfigs configs;
  EXPECT_TRUE(configs.IsLoaded());
  {
    KIV::CEngine engine;
    Construction construction(engine);
    ASSERT_TRUE(construction.worker.Start(engine.GetThreadManager()));
    RaceConstruction::RaceData* data = construction.Build(*settings);
    ASSERT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return data->m_bIsFinalized; }));
    auto* race = dynamic_cast<CRace*>(data->m_pRace);
    ASSERT_NE(race, nullptr);
    race->OnWorldLoaded();
    race->StartRace();
    CGameWorld* world = data->m_pWorld;
    ASSERT_NE(world, nullptr);
    PhysicsSimulation* simulation = race->GetVehicleManager()->GetPhysicsSimulation();
    ASSERT_NE(simulation, nullptr);
    ASSERT_TRUE(simulation->SetupCollidables(*world, 0)) << "the deformable objects' settings were read";
    CollidableObjectManager* manager = simulation->GetCollidableObjectManager();
    ASSERT_NE(manager, nullptr);
    manager->SetReferenceFollower(nullptr);
    manager->SetTargetAttachedToVehicle(true);

    // The scene's four skinned substitutes make the fence pool.
    DeformableSkeletonManager* skeletons = simulation->GetDeformableSkeletonManager();
    ASSERT_NE(skeletons, nullptr);
    DeformableSkeletonPool* pool = nullptr;
    for (int i = 0; i < skeletons->GetPoolCount(); ++i) {
      if (skeletons->GetPool(i).GetEntryCount() > 0) pool = &skeletons->GetPool(i);
    }
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->GetEntryCount(), 4);
    EXPECT_EQ(pool->GetEntry(0).m_skeleton.Points.Count(), 24);
    for (int i = 0; i < 4; ++i) {
      ASSERT_NE(pool->GetEntry(i).m_graphicObject, nullptr);
      EXPECT_EQ(NameOf(*pool->GetEntry(i).m_graphicObject), "SideFenceSkin" + std::to_string(i));
      EXPECT_FALSE(pool->GetEntry(i).m_graphicObject->IsVisible());
    }
    CDeformableCollidableObj3d* fence = nullptr;
    for (CDeformableCollidableObj3d* o : world->GetCollidableObjects().GetObjects())
      if (NameOf(*o) == "SideFence") fence = o;
    ASSERT_NE(fence, nullptr);

    CZL_BaseVehicle* human = race->GetVehicleManager()->FindFirstLocalVehicle();
    ASSERT_NE(human, nullptr);
    CZL_PhysicsComponent* bike = human->GetPhysicsComponent();
    ASSERT_NE(bike, nullptr);
    PhysicsAnimators::DeformableSkeletonVehicleElement* shell = bike->GetDeformableSkeleton();
    ASSERT_NE(shell, nullptr) << "the sample bike's tuning gives it a skeleton";
    EXPECT_EQ(shell->DeformableSkeleton.Points.Count(), 30);
    auto* damage = dynamic_cast<DamageComponent*>(human->GetDamageComponent());
    ASSERT_NE(damage, nullptr);

    // At the fence at 8 m/s: a substitute takes its place, dented, until it has sprung back.
    const KIV::GVector3 fenceAt = Drawn(*fence);
    Place(*bike, {fenceAt.x + 1.0f, fenceAt.y + 0.6f, fenceAt.z + 4.0f}, {0.0f, 0.0f, -1.0f});
    RaceFrames(*race, engine, 1);
    bike->SetInitialSpeed(8.0f);
    CDeformableCollidableObj3d* shown = nullptr;
    EXPECT_EQ(skeletons->GetSubscription().GetPublisherCount(), race->GetVehicleManager()->GetPhysicsSimulation()->GetVehicleCount())
        << "the pools hear every rider's body";
    for (int frame = 0; frame < 180 && shown == nullptr; ++frame) {
      RaceFrames(*race, engine, 1);
      if (!pool->GetActiveEntries().IsEmpty()) shown = pool->GetActiveEntries()[0]->m_graphicObject;
    }
    ASSERT_NE(shown, nullptr) << "the bike drove into the fence";
    EXPECT_EQ(pool->GetActiveEntries()[0]->m_owner->GetUserObject(), fence);
    // The crash dented the bike's shell too, and its damage model reads the dents.
    const float level = shell->GetDamageLevel();
    EXPECT_GT(level, 0.0f);
    EXPECT_LE(level, 1.0f);
    EXPECT_FLOAT_EQ(damage->GetPartDamage(CObjectId("DeformableSkeletonVehicleElement")), level);
    // Drawn from the next frame on: the fence hidden, the substitute shown, its material's joints
    // following the dent as it grows.
    RaceFrames(*race, engine, 1);
    EXPECT_FALSE(fence->IsVisible());
    EXPECT_TRUE(shown->IsVisible());
    KIV::Material* material = shown->GetObject3d()->GetMeshAt(0)->GetMaterialAt(0);
    ASSERT_NE(material, nullptr);
    const KIV::uint32 jointsParam = KIV::Hash32("g_vMorphJoints") & 0x7FFFFFFFu;
    float largest = 0.0f;
    for (int frame = 0; frame < 60 && largest < 0.01f; ++frame) {
      RaceFrames(*race, engine, 1);
      const auto* joints = material->GetParamRaw(jointsParam);
      ASSERT_NE(joints, nullptr);
      ASSERT_EQ(joints->size(), 1024u);
      for (size_t i = 0; i < 256; ++i) {
        if (i % 4 == 3) continue;  // the high-frequency weight
        float v;
        std::memcpy(&v, joints->data() + 4 * i, 4);
        largest = std::fmax(largest, std::fabs(v));
      }
    }
    EXPECT_FALSE(fence->IsVisible());
    EXPECT_GT(largest, 0.01f) << "the substitute's joints carry the dent";
    // Meanwhile the bike kept its dents (a respawn repairs them).
    EXPECT_FLOAT_EQ(shell->GetDamageLevel(), level);
    for (int frame = 0; frame < 1200 && !pool->GetActiveEntries().IsEmpty(); ++frame) RaceFrames(*race, engine, 1);
    EXPECT_TRUE(pool->GetActiveEntries().IsEmpty()) << "the skeleton settled";
    RaceFrames(*race, engine, 1);
    EXPECT_TRUE(fence->IsVisible());
    EXPECT_FALSE(shown->IsVisible());

    construction.factory.Destroy(data);
    ASSERT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return !construction.factory.IsDestroyRunning(); }));
    startuptest::EngineFrame(engine, kStep);
  }
  racetest::DeleteSettings(settings);
}

TEST_F(CollidablesStartupTest, BannersHangBetweenTheirPolesAndTheBikeRidesThroughOneThatSwingsAndTears) {
  CAbsRaceSettings* settings = SampleTrackRace();
  racetest::LoadedRaceConfigs configs;
  EXPECT_TRUE(configs.IsLoaded());
  ASSERT_NE(PhysicsAnimators::GetClothDictionary(), nullptr) << "the application read the cloth settings";
  ASSERT_EQ(PhysicsAnimators::GetClothDictionary()->Cloth.Count(), 3);
  {
    KIV::CEngine engine;
    Construction construction(engine);
    ASSERT_TRUE(construction.worker.Start(engine.GetThreadManager()));
    RaceConstruction::RaceData* data = construction.Build(*settings);
    ASSERT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return data->m_bIsFinalized; }));
    auto* race = dynamic_cast<CRace*>(data->m_pRace);
    ASSERT_NE(race, nullptr);
    race->OnWorldLoaded();
    race->StartRace();
    CGameWorld* world = data->m_pWorld;
    ASSERT_NE(world, nullptr);
    PhysicsSimulation* simulation = race->GetVehicleManager()->GetPhysicsSimulation();
    ASSERT_NE(simulation, nullptr);
    ASSERT_TRUE(simulation->SetupCollidables(*world, 0));
    CollidableObjectManager* manager = simulation->GetCollidableObjectManager();
    ASSERT_NE(manager, nullptr);
    manager->SetReferenceFollower(nullptr);
    manager->SetTargetAttachedToVehicle(true);
    PhysicsAnimators::ClothManager* cloths = simulation->GetClothManager();
    ASSERT_NE(cloths, nullptr);
    EXPECT_EQ(cloths->GetResolvedPairCount(1), 2) << "the net's null objects";
    CZL_BaseVehicle* human = race->GetVehicleManager()->FindFirstLocalVehicle();
    ASSERT_NE(human, nullptr);
    CZL_PhysicsComponent* bike = human->GetPhysicsComponent();
    ASSERT_NE(bike, nullptr);
    EXPECT_EQ(simulation->GetClothVehicle(), bike);

    // The static processor binds the poles near the bike: the banners and both layers of the net
    // hang there, at rest until something touches them.
    auto poleName = [](const CollidablePoolSlot* slot) {
      return slot != nullptr && slot->object != nullptr ? NameOf(*slot->object) : std::string();
    };
    auto find = [&](const char* a, const char* b) -> const PhysicsAnimators::ClothManager::ClothInstance* {
      for (const auto& cloth : cloths->GetCloths()) {
        if (!cloth.IsActive()) continue;
        const std::string pa = poleName(cloth.GetPoleA()), pb = poleName(cloth.GetPoleB());
        if ((pa == a && pb == b) || (pa == b && pb == a)) return &cloth;
      }
      return nullptr;
    };
    Place(*bike, {112.0f, 1.5f, -65.0f}, {1.0f, 0.0f, 0.0f});
    RaceFrames(*race, engine, 3);
    const auto* across = find("BannerPoleA0", "BannerPoleA1");
    const auto* beside = find("BannerPoleB0", "BannerPoleB1");
    ASSERT_NE(across, nullptr);
    ASSERT_NE(beside, nullptr);
    EXPECT_EQ(across->GetType(), 0);
    EXPECT_FALSE(across->IsActivated());
    EXPECT_FALSE(across->IsTorn());
    int netLayers = 0;
    for (const auto& cloth : cloths->GetCloths()) netLayers += cloth.IsActive() && cloth.GetType() == 1 ? 1 : 0;
    EXPECT_EQ(netLayers, 2);
    // Settled: the middle of the banner hangs below the straight line between its top corners.
    const int mid = across->GetPointsPerRow() / 2;
    const KIV::GVector3 topA = across->GetPoint(0, 0), topB = across->GetPoint(0, across->GetPointsPerRow() - 1);
    EXPECT_LT(across->GetPoint(0, mid).y, (topA.y + topB.y) / 2.0f);
    EXPECT_NEAR(topA.y - Drawn(*across->GetPoleA()->object).y, 0.95f * 2.4f, 0.01f) << "near the pole's top";

    // The race construction made a group per cloth type; at the synchronisation point the banners'
    // group writes their points into its overlay object's mesh, the empty places far out of sight.
    ASSERT_EQ(simulation->GetClothGroups().Count(), 3);
    const GfxClothGroup* banners = simulation->GetClothGroups()[0];
    ASSERT_NE(banners->GetObject(), nullptr);
    EXPECT_TRUE(world->GetObjects().ContainsObject(banners->GetObject()));
    EXPECT_EQ(banners->GetMeshVerticesPerCloth(), 13 * 5);
    ASSERT_NE(banners->GetSyncronizer(), nullptr);
    EXPECT_TRUE(engine.GetThreadManager()->Contains(banners->GetSyncronizer()));
    EXPECT_NE(simulation->GetClothGroups()[1]->GetObject(), nullptr) << "the net's group";
    RaceFrames(*race, engine, 1);
    {
      const KIV::COverlayObj* overlay = banners->GetObject();
      const KIV::IVertexBuffer* buffer = overlay->GetFirstMesh(overlay->GetCurrentList())->GetVertexBufferAt(0);
      ASSERT_EQ(buffer->GetStride(), 32u);
      std::vector<KIV::GVector3> drawn;
      for (KIV::uint32 i = 0; i < buffer->GetNumElements(); ++i) {
        float p[3];
        std::memcpy(p, buffer->GetData() + 32 * i, 12);
        drawn.push_back({p[0], p[1], p[2]});
      }
      int clothsDrawn = 0;
      for (int c = 0; c < banners->GetCapacity(); ++c) {
        const KIV::GVector3& first = drawn[static_cast<size_t>(c) * 65];
        if (first.x == GfxClothGroup::kParked) continue;
        ++clothsDrawn;
        bool matches = false;
        for (const auto* cloth : {across, beside}) {
          const KIV::GVector3& p = cloth->GetPoint(0, 0);
          if (p.x == first.x && p.y == first.y && p.z == first.z) matches = true;
        }
        EXPECT_TRUE(matches) << "slot " << c << " shows a banner's first point";
      }
      EXPECT_EQ(clothsDrawn, 2);
      EXPECT_EQ(drawn.back().y, GfxClothGroup::kParked);
    }

    // A replay sample of the whole banner, for later.
    const CollidableObjectsForwarder& forwarder = race->GetVehicleManager()->GetCollidablesForwarder();
    NET::BitStream whole;
    forwarder.WriteGraphicsState(whole);

    // At 12 m/s down the straight into the banner across it: the bike wakes it, swings it and
    // tears it.
    Place(*bike, {119.0f, 1.5f, -65.0f}, {1.0f, 0.0f, 0.0f});
    RaceFrames(*race, engine, 1);
    bike->SetInitialSpeed(12.0f);
    const std::vector<KIV::GVector3> before(across->GetPositions().begin(), across->GetPositions().end());
    for (int frame = 0; frame < 150 && !across->IsTorn(); ++frame) RaceFrames(*race, engine, 1);
    EXPECT_TRUE(across->IsActivated());
    ASSERT_TRUE(across->IsTorn()) << "the bike reached the banner at x = 125";
    EXPECT_GT(BodyPosition(*bike->GetPhysicsObject()).x, 122.0f);
    float moved = 0.0f;
    for (int frame = 0; frame < 30; ++frame) RaceFrames(*race, engine, 1);
    for (int i = 0; i < across->GetRows() * across->GetPointsPerRow(); ++i) {
      moved = std::fmax(moved, collidables_math::Sub(across->GetPositions()[2 * i], before[2 * i]).Length());
    }
    EXPECT_GT(moved, 0.2f) << "the torn banner swings";
    EXPECT_FALSE(beside->IsTorn()) << "the banner beside the track was not touched";

    // The replay's graphics sample from before the crash mends it.
    NET::BitStream replay = NET::BitStream::BitStreamOnBuffer(whole.GetData(), whole.GetByteLength());
    forwarder.ReadGraphicsState(replay);
    EXPECT_FALSE(across->IsTorn());
    EXPECT_TRUE(across->IsActivated());

    construction.factory.Destroy(data);
    ASSERT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return !construction.factory.IsDestroyRunning(); }));
    startuptest::EngineFrame(engine, kStep);
  }
  racetest::DeleteSettings(settings);
}

// Counts the bush collisions a grass manager passes on.
class BushCollisions : public Physics::VehicleCollisionsObserver {
 public:
  void OnCollision(const Physics::CollisionInfo& info) override { bushes.insert(info.otherObject); }
  std::set<Physics::Object*> bushes;
};

// The human's sound component, as the game audio would hold it: one sound input.
class HumanSound : public VehicleSoundServices::ISoundAccess {
 public:
  bool HasSoundComponent(CZL_BaseVehicle& vehicle) override { return vehicle.IsLocalHuman(); }
  CodriverVoiceInput* GetCodriverVoiceInput(CZL_BaseVehicle&) override { return nullptr; }
  bool IsVoiceKindEnabled(CZL_BaseVehicle&, int) override { return false; }
  bool GetCodriverVoiceTiming(CZL_BaseVehicle&, float (&)[5]) override { return false; }
  IVehicleSoundInput* GetSoundInput(CZL_BaseVehicle& vehicle) override { return vehicle.IsLocalHuman() ? &input : nullptr; }
  SoundInput input{2};
};

TEST_F(CollidablesStartupTest, TheBikeCrossesTheBushesOfTheFirstBendTheyBendAndRiseAgainAndItsSoundHearsThem) {
  HumanSound humanSound;
  VehicleSoundServices::SetSoundAccess(&humanSound);
  struct Uninstall {
    ~Uninstall() { VehicleSoundServices::SetSoundAccess(nullptr); }
  } uninstall;
  CAbsRaceSettings* settings = SampleTrackRace();
  racetest::LoadedRaceConfigs configs;
  EXPECT_TRUE(configs.IsLoaded());
  {
    KIV::CEngine engine;
    Construction construction(engine);
    ASSERT_TRUE(construction.worker.Start(engine.GetThreadManager()));
    RaceConstruction::RaceData* data = construction.Build(*settings);
    ASSERT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return data->m_bIsFinalized; }));
    auto* race = dynamic_cast<CRace*>(data->m_pRace);
    ASSERT_NE(race, nullptr);
    race->OnWorldLoaded();
    race->StartRace();
    CGameWorld* world = data->m_pWorld;
    ASSERT_NE(world, nullptr);
    PhysicsSimulation* simulation = race->GetVehicleManager()->GetPhysicsSimulation();
    ASSERT_NE(simulation, nullptr);
    ASSERT_TRUE(simulation->SetupCollidables(*world, 0));
    CollidableObjectManager* manager = simulation->GetCollidableObjectManager();
    ASSERT_NE(manager, nullptr);
    manager->SetReferenceFollower(nullptr);
    manager->SetTargetAttachedToVehicle(true);
    // Every rider got a grass manager that hears its bike.
    CZL_BaseVehicleManager* vehicles = race->GetVehicleManager();
    for (int i = 0; i < vehicles->GetLoopCount(); ++i) {
      PhysicsAnimators::GrassManager* grass = vehicles->GetItem(i)->GetGrassManager();
      ASSERT_NE(grass, nullptr) << i;
      EXPECT_EQ(grass->GetVehicle(), vehicles->GetItem(i)->GetPhysicsComponent());
      EXPECT_TRUE(grass->GetSubscription().IsSubscribed()) << i;
    }
    CZL_BaseVehicle* human = vehicles->FindFirstLocalVehicle();
    ASSERT_NE(human, nullptr);
    CZL_PhysicsComponent* bike = human->GetPhysicsComponent();
    ASSERT_NE(bike, nullptr);
    PhysicsAnimators::GrassManager* grass = human->GetGrassManager();
    BushCollisions heard;
    SubscriberHelper<Physics::VehicleCollisionsObserver> listening(&heard);
    listening.Subscribe(&grass->GetCollisionPublisher());
    SoundInputProvider* sound = human->GetSoundInputProvider();

    // Into the bend on its centre line, through two of its bushes (at -77 and -68 degrees round the
    // bend's centre).
    auto onLine = [](float degrees) {
      const float a = degrees * 3.14159265f / 180.0f;
      return KIV::GVector3{150.0f + 65.0f * std::cos(a), 1.5f, 65.0f * std::sin(a)};
    };
    const KIV::GVector3 first = onLine(-77.0f), second = onLine(-68.0f);
    KIV::GVector3 way = collidables_math::Sub(second, first);
    way.y = 0.0f;
    way.Normalize();
    Place(*bike, {first.x - 1.5f * way.x, 1.5f, first.z - 1.5f * way.z}, way);
    RaceFrames(*race, engine, 1);
    bike->SetInitialSpeed(15.0f);
    const CollidableObjectsProcessor* statics = nullptr;
    for (const CollidableObjectsProcessor* p : manager->GetProcessors())
      if (p->GetId() == CObjectId("StaticObjects")) statics = p;
    ASSERT_NE(statics, nullptr);
    auto leanOf = [](const Physics::Object& body) {
      KIV::GVector3 p;
      KIV::GQuaternion q;
      body.GetTransform(p, q);
      const float upY = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
      return std::acos(std::fmax(-1.0f, std::fmin(1.0f, upY)));
    };
    std::set<std::string> bent;
    float largest = 0.0f;
    bool soundHeard = false;
    for (int frame = 0; frame < 120; ++frame) {
      RaceFrames(*race, engine, 1);
      for (const CollidablePoolSlot& slot : statics->GetActiveObjects()) {
        if (slot.body == nullptr || slot.object == nullptr || NameOf(*slot.object).rfind("Bush", 0) != 0) continue;
        const float lean = leanOf(*slot.body);
        if (lean > 0.1f) bent.insert(NameOf(*slot.object));
        largest = std::fmax(largest, lean);
      }
      if (!heard.bushes.empty() && sound != nullptr && sound->HasPendingCollision()) soundHeard = true;
    }
    EXPECT_GE(bent.size(), 2u) << "the bike bent bushes on its way";
    EXPECT_GT(largest, 0.3f);
    EXPECT_FALSE(heard.bushes.empty()) << "the grass manager passed the bushes on";
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(soundHeard) << "the sound input provider heard a bush";
    // The bike has gone: the benders stand up again, the thorn bushes stay as they are.
    bike->SetInitialSpeed(0.0f);
    Place(*bike, {150.0f, 1.5f, 0.0f}, {1.0f, 0.0f, 0.0f});
    for (int frame = 0; frame < 120; ++frame) RaceFrames(*race, engine, 1);
    for (const CollidablePoolSlot& slot : statics->GetActiveObjects()) {
      if (slot.body == nullptr || slot.object == nullptr || bent.count(NameOf(*slot.object)) == 0) continue;
      const bool thorn = NameOf(*slot.object) == "Bush07" || NameOf(*slot.object) == "Bush13";
      if (!thorn) {
        EXPECT_LT(leanOf(*slot.body), 0.05f) << NameOf(*slot.object);
      }
    }
    listening.UnsubscribeAll();

    construction.factory.Destroy(data);
    ASSERT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return !construction.factory.IsDestroyRunning(); }));
    startuptest::EngineFrame(engine, kStep);
  }
  racetest::DeleteSettings(settings);
}

}  // namespace collidables_startup
