// The race construction end to end on the sample track: the factory builds an offline race of 22
// riders over the resource worker and fixed-step synchronisation points, the world announces itself
// loaded, the engine renders it every frame while the race runs 600 frames, and the destroy sequence
// leaves no world, race or resource behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "renderlib/scene/SceneEnvSettings.h"
#include "renderlib/targets/RenderTargetManager.h"
#include "renderlib/world/WorldConfigXml.h"
#include "gamelib/AbsRace/Race.h"
#include "kiv/meta/MetadataRegistry.h"
#include "cameralib/race/RaceViewManager.h"
#include "cameralib/GlobalBrightnessOffset.h"
#include "cameralib/SplineParameterSpecializer.h"
#include "cameralib/afx/AfxBehaviours.h"
#include "gamelib/drawables/DrawableLine.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/ChallengeSettings.h"
#include "gamelib/world/VertexLayout.h"
#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/construction/RaceConstruction.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelib/world/GameWorld.h"
#include "gclib/track/TrackGfxKivMng.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/VertexBuffer.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/AdjMap.h"
#include "renderlib/Base3dWorld.h"
#include "hud/overprint3d/GuiLayerSet.h"
#include "tests/startup/tests/EngineFrames.h"
#include "tests/startup/tests/SampleTrackTest.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "ui/pages/Page.h"
#include "vehicle/GameObjectComponent.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "gamelib/race/VehicleData.h"

namespace race_construction_end_to_end {

// Grid size asked of the sample settings by both tests, and the vehicle count the finished race is
// checked against.
constexpr int kConstructionRiders = 22;
// Seconds per frame, handed to the race update and to the engine frame alike so both advance by
// the same amount: the 600 frames of the long run make 600 / 60 = 10 seconds of race time.
constexpr float kConstructionStep = 1.0f / 60.0f;

// Stands in for the resource side of the construction: it lends out the test's engine and, instead
// of releasing anything, notes which ids it was asked to release. The tests hand its address to
// SetupRaceData, so it has to outlive the destroy sequence; both tests declare it one scope
// outside the factory.
class ConstructionResources : public RaceConstruction::IRaceResourceManager {
 public:
  // The engine is borrowed, not owned. The tests declare it ahead of this object, so it is also
  // destroyed after it.
  explicit ConstructionResources(KIV::CEngine* engine) : m_engine(engine) {}
  KIV::CEngine* GetEngine() override { return m_engine; }
  // Ids are appended and the list is not cleared, so the emptiness check after the destroy covers
  // the build, the run and the destroy together.
  void ReleaseResource(const CObjectId& id) override { released.push_back(id); }
  std::vector<CObjectId> released;

 private:
  KIV::CEngine* m_engine;
};

// Sets up the process-wide state a race build depends on (camera access, render-target groups,
// update scheduler, game images) and undoes it afterwards, so that the tests give the same result
// in whatever order they run within one process.
class RaceConstructionEndToEndTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    // These races are built without the program's camera access (whose camera setters would put the
    // race on the start lights' camera), which an earlier start-up in this process may have left
    // installed: the race's own cameras, with their after-effects, draw it, whatever ran before.
    m_previousCameraAccess = RaceServices::GetRaceCameraAccess();
    // Saving and clearing come ahead of the base set-up and its early return: googletest runs
    // TearDown even after a skipped or failed SetUp, and TearDown would otherwise put back the
    // null default in place of the access that was installed.
    RaceServices::SetRaceCameraAccess(nullptr);
    GameImagesTest::SetUp();
    // A skip or a fatal assert inside the base SetUp leaves only that function, so it has to be
    // asked for here before any more configuration files are read. The test body does not run in
    // either case.
    if (IsSkipped() || HasFatalFailure()) return;
    // The render-target groups as the program's start reads them (they outlive a test, so a test
    // that configured them earlier in this process would otherwise decide which sections draw).
    RenderLib::RenderTargetParams targets;
    // 1280 by 720 is itself 16:9 (1280 / 720 = 1.78), so the size and the forced ratio agree.
    targets.width = 1280;
    targets.height = 720;
    targets.force16x9 = true;
    targets.configPath = "Data\\RenderTargetConfiguration.xml";
    RenderLib::RenderTargetManager::GetInstance()->Configure(targets);
    // A fatal failure here keeps the test body from starting, while TearDown still resets the
    // scheduler.
    ASSERT_TRUE(LoadUpdateScheduler("Data/RaceSchedulerConfiguration.xml"));
  }
  // Undoes the set-up in reverse: content and scheduler first, then the base class, and the camera
  // access last because it was taken first. It also runs when a test stopped early, so the removal
  // may come for content that was not loaded.
  void TearDown() override {
    CTrackGfxKivMng::GetInstance()->RemoveContent(CObjectId("SampleContent"));
    ResetUpdateScheduler();
    GameImagesTest::TearDown();
    RaceServices::SetRaceCameraAccess(m_previousCameraAccess);
  }
  // Null is a proper saved value too: it means no access was installed before the test, and
  // TearDown then puts null back.
  RaceServices::IRaceCameraAccess* m_previousCameraAccess = nullptr;
};

// The nested scopes set the lifetimes. The factory goes first, then one last synchronisation point
// runs while the steps still exist, then the steps, the worker and the engine go, and the settings
// are deleted at the very end.
TEST_F(RaceConstructionEndToEndTest, TheFactoryBuildsRunsAndDestroysARaceOnTheSampleTrack) {
  // The content id has to match the one TearDown removes, or the tracks would stay in the shared
  // manager for the tests that follow.
  CTrackGfxKivMng::GetInstance()->LoadContent("Data\\Tracks\\GfxKivTracks.xml", CObjectId("SampleContent"));
  ASSERT_NE(CTrackGfxKivMng::GetInstance()->FindTrack(CObjectId("SampleTrack")), nullptr);
  CAbsRaceSettings* settings = startuptest::SampleQuickRaceSettings(kConstructionRiders);
  // With "DrawSectors" set, the checkpoint lines are drawn at the start from the play manager's
  // checkpoint distances.
  settings->ChallengeSettings = MemNew<CZL_ChallengeSettings>();
  settings->ChallengeSettings->DrawSectors = true;
  racetest::LoadedRaceConfigs configs;
  EXPECT_TRUE(configs.IsLoaded());
  {
    // Locals die in reverse order of declaration, so the engine comes first: the worker is started
    // on its thread manager and the resources keep a pointer to it.
    KIV::CEngine engine;
    WorkingThread worker;
    // The worker has to be running before Build, since the factory is given it for the work of the
    // sequence.
    ASSERT_TRUE(worker.Start(engine.GetThreadManager()));
    ConstructionResources resources(&engine);
    Ze_LoadingStep loading;
    RaceConstruction::TransferStep transfer;
    Ze_SetupStep setup;
    Ze_RestorePhysicsPositionStep restore;
    RaceConstruction::DestroyStep destroy;
    {
      // The factory takes the addresses of the worker and the steps, so its scope lies inside
      // theirs and ends sooner.
      RaceConstruction::RaceFactory factory;
      factory.SetWorker(&worker);
      // The order of adding matters: loading makes the vehicles and their components, and the
      // set-up step that starts the race comes after it.
      factory.AddBuildStep(&loading);
      factory.AddBuildStep(&transfer);
      factory.AddBuildStep(&setup);
      // The restore step goes ahead of the destroy step, while there is still a race to work on.
      factory.AddDestroyStep(&restore);
      factory.AddDestroyStep(&destroy);

      // The record is reached through a raw pointer from here until factory.Destroy. After that
      // call the checks look at the factory, the engine and the globals, but no longer at the
      // record.
      auto* data = MemNew<RaceConstruction::RaceData>();
      factory.SetupRaceData(RenderLib::WorldSelection(), *settings, &resources, CObjectId(), data);
      // Written after SetupRaceData, so that nothing that call fills in can replace it, and before
      // Build starts the sequence.
      data->m_iPriority = 200;
      factory.Build(data);
      // Build returns before the race is ready; the sequence needs engine frames to move on. The
      // assert ends the test if the record is not finalised, before the race and world pointers
      // are read.
      ASSERT_TRUE(startuptest::FramesUntil(engine, kConstructionStep, [&] { return data->m_bIsFinalized; }));

      // The record holds the race by a more general type. The cast gives null both for a missing
      // race and for one of another class, so the next line covers the two cases.
      auto* race = dynamic_cast<CRace*>(data->m_pRace);
      ASSERT_NE(race, nullptr);
      CGameWorld* world = data->m_pWorld;
      ASSERT_NE(world, nullptr);
      EXPECT_EQ(GetCurrentRace(), race);
      EXPECT_EQ(race->GetVehicleManager()->GetVehicleCount(), kConstructionRiders);
      // The loading step made every vehicle the owner of its components.
      int owned = 0;
      for (CZL_BaseVehicle* vehicle : race->GetVehicleManager()->GetVehicles()) {
        ASSERT_NE(vehicle, nullptr);
        if (vehicle->GetDamageComponent() == nullptr) continue;
        EXPECT_EQ(vehicle->GetDamageComponent()->GetOwner(), vehicle);
        ++owned;
      }
      // Vehicles without a damage component are passed over in the loop, so without this check the
      // loop would succeed even if no vehicle had one.
      EXPECT_GT(owned, 0);
      EXPECT_STREQ(race->Trackname, "SampleTrack");
      EXPECT_NE(dynamic_cast<CZL_AdjMap*>(data->m_pTerrain), nullptr);
      EXPECT_NE(race->GetMarkers(), nullptr);
      EXPECT_EQ(race->GetCheckpoints().Segments.Count(), 1);
      EXPECT_EQ(race->GetTrackInfoRecord().StartClockHour, 15);  // read without the "Data\" prefix
      EXPECT_FLOAT_EQ(race->GetTrackInfoRecord().RespawnDistance, 12.0f);
      // Only the file name is searched for, which leaves the folder in front of it free to differ.
      EXPECT_NE(world->GetEnvironmentPath().find("SampleTrack_ENV.xml"), std::string::npos);
      EXPECT_NE(world->GetRenderPipePath().find("SampleTrack_World.xml"), std::string::npos);
      // The world read the track's render pipeline, environment and world settings.
      ASSERT_NE(world->GetWorldConfig(), nullptr);
      EXPECT_STREQ(world->GetWorldConfig()->GetWorldName(), "SampleTrack");
      EXPECT_EQ(world->GetEnvironmentTag(), "@sampletrack");
      ASSERT_NE(world->GetEnvironment(), nullptr);
      EXPECT_FLOAT_EQ(world->GetEnvironment()->m_sCamera.fFarPlane, 1800.0f);
      ASSERT_NE(world->GetEnvironment()->m_pWorldSettingContainer, nullptr);
      EXPECT_EQ(world->GetEnvironment()->m_pWorldSettingContainer->Settings.Count(), 2);
      ASSERT_EQ(engine.GetWorldCount(), 1);
      EXPECT_EQ(engine.GetWorldAt(0), world);
      // The race's cameras: one manager for the race's view, built from the game folder's main
      // camera record and smoothing rules.
      ASSERT_NE(race->GetRaceViews(), nullptr);
      ASSERT_EQ(race->GetRaceViews()->GetManagerCount(), 1);
      cameralib::CZL_CameraMng* cameras = race->GetRaceCameraManager();
      ASSERT_EQ(cameras, race->GetRaceViews()->GetManager(0));
      EXPECT_STREQ(cameras->GetName(), "RaceCameras");
      ASSERT_NE(race->GetRaceViews()->GetMainRecord(), nullptr);
      EXPECT_EQ(race->GetRaceViews()->GetMainRecord()->CustomTargetsFromScene.Count(), 1);
      EXPECT_EQ(race->GetRaceViews()->GetSmoothingRules().m_oRules.Count(), 4);
      // Addresses are compared, not contents: the manager has to use the rule set held by the
      // race's views, so that set must live as long as the cameras do.
      EXPECT_EQ(cameras->GetSmoothTransitionRules(), &race->GetRaceViews()->GetSmoothingRules());
      // The same entry is looked up again after the destroy and must then be null. Finding it here
      // is what gives the later check its meaning.
      EXPECT_NE(KIV::MetadataRegistry::GetEntry("Cameras.RaceCameras.CameraData"), nullptr);
      // The track's camera files: its old-TV set, its collision ranges along the main line, its
      // after-effect flow, and the brightness correction over every camera.
      CZL_RaceViewManger* views = race->GetRaceViews();
      ASSERT_NE(views->GetTvRecord(), nullptr);
      EXPECT_EQ(views->GetTvRecord()->m_psCameras.Count(), 4);
      ASSERT_NE(views->GetSplineParameterSpecializer(), nullptr);
      EXPECT_EQ(views->GetSplineParameterSpecializer()->m_oRanges.Count(), 2);
      EXPECT_EQ(cameras->GetSplineParameterSpecializer(), views->GetSplineParameterSpecializer());
      const CZL_PlayManager* mainLine = CZL_PlayManager::OfRace(*race);
      ASSERT_NE(mainLine, nullptr);
      ASSERT_NE(cameras->GetTrackSpline(), nullptr) << "the spline cameras run along the main line";
      // Lengths are compared rather than addresses, so the check holds whether the cameras share
      // the play manager's spline 0 or have one of their own.
      EXPECT_FLOAT_EQ(cameras->GetTrackSpline()->GetLength(), mainLine->GetSpline(0)->Length);
      EXPECT_EQ(views->GetAfxCategories().GetCategoryCount(), 8) << "with the weather's layer";
      EXPECT_STREQ(views->GetAfxCategories().GetNamePrefix(), "SampleTrack_AFX");
      EXPECT_STREQ(views->GetAfxCategories().GetVariable("Weather"), "Cloudy") << "the sample race's weather";
      RenderLib::CZL_AfterEffectsConfig tvLook;
      EXPECT_TRUE(views->GetAfxCategories().CopyCategoryParams("TvCameras", tvLook));
      EXPECT_TRUE(tvLook.Haze.HazeActive) << "the track's own after-effect file";
      EXPECT_EQ(views->GetCorrectionCount(), 1);
      int corrections = 0;
      // The behaviours are of mixed types; the cast picks out the corrections and the rest are
      // skipped. The count after the loop has to agree with the one the views report.
      for (const cameralib::CZL_Behaviour::SZL_Params* behaviour : views->GetMainRecord()->m_oBehaviours) {
        const auto* correction = dynamic_cast<const cameralib::CZL_AfxCorrectionBehaviour::SZL_Params*>(behaviour);
        if (correction == nullptr) continue;
        ++corrections;
        ASSERT_NE(correction->m_pValueSource, nullptr);
        // The global is changed after the correction was built, so reading 0.4 back shows that the
        // source looks at the live value and not at one taken during the build. It is shared by
        // the whole process, hence the save and restore; a failed EXPECT does not return, so the
        // restore still happens.
        const float brightness = GlobalBrightnessOffset;
        GlobalBrightnessOffset = 0.4f;
        EXPECT_FLOAT_EQ(correction->m_pValueSource(), 0.4f) << "the options' brightness drives it";
        GlobalBrightnessOffset = brightness;
      }
      EXPECT_EQ(corrections, 1);

      int heard = 0;
      // Counts through a pointer to the test's own variable. The handler is bound to this object's
      // address and is declared after it, so it is destroyed first.
      struct Listener {
        int* count;
        void OnEvent(EventRegistry::EventNode*) { ++*count; }
      } listener{&heard};
      RegistryMethodHandlerMultiple<Listener> handler;
      handler.Bind(&listener, &Listener::OnEvent);
      // Subscribing has to come before the first OnWorldLoaded call, or the single event would go
      // by unheard.
      handler.Subscribe("GameWorld/WorldLoaded");
      race->OnWorldLoaded();
      race->OnWorldLoaded();  // once loaded, nothing more
      EXPECT_EQ(heard, 1);
      EXPECT_TRUE(world->IsLoaded());

      KIV::CRenderDevice* device = engine.GetRenderDevice();
      // Emptied so that the counts of 600 below cover the run alone and not the frames spent
      // building.
      device->ClearCallLog();
      // Frames drawn during the build may already have been counted, so the check after the run is
      // made against this starting value.
      const KIV::uint32 rendered = engine.GetWorldFramesRendered();
      race->StartRace();
      // The checkpoint lines drawn when the set-up step started the race.
      ASSERT_NE(race->GetVehicleManager()->GetGraphicsManager(), nullptr);
      KIV::CZL_DrawableLine* line = race->GetVehicleManager()->GetGraphicsManager()->GetDrawLine();
      ASSERT_NE(line, nullptr);
      EXPECT_TRUE(line->IsVisible());
      EXPECT_TRUE(world->GetObjects(0).ContainsObject(line));
      KIV::IVertexBuffer* buffer = line->GetVertexBuffer();
      ASSERT_NE(buffer, nullptr);
      // Takes the stride and the place of the position from the buffer itself, so the test does
      // not depend on one fixed vertex format.
      const VertexLayout layout(buffer);
      // Vertex i starts i strides into the data, so vertex 10 lies 10 strides in. The index is
      // widened before the multiplication, which keeps the offset out of int arithmetic.
      auto vertex = [&](int i, float p[3]) {
        layout.GetPosition(buffer->GetData() + static_cast<size_t>(i) * layout.GetStride(), p);
      };
      // One strip a checkpoint of the play manager, in order along the lap: the sample track's two
      // lie on dirt, off the asphalt, so that each strip has no width, and each stands on the main
      // line at its checkpoint.
      const CZL_PlayManager* play = CZL_PlayManager::Existing(*race->GetVehicleManager());
      ASSERT_NE(play, nullptr);
      ASSERT_EQ(play->GetCheckpointCount(), 2);
      const CZL_SampledSpline& main = *play->GetSpline(0);
      std::vector<float> along;
      // The play manager's distances count back from the end of the line, so they are turned into
      // distances from its start: on a line of 1008, a checkpoint 300 before the end lies 708
      // along.
      for (int c = 0; c < play->GetCheckpointCount(); ++c) along.push_back(main.Length - play->GetCheckpointDistances()[c]);
      // Turning the distances round also reverses their order, so they are sorted to pair entry 0
      // with the first strip on the lap.
      std::sort(along.begin(), along.end());
      // Two checkpoints with six vertices each, the two triangles of a quad, make 12.
      ASSERT_EQ(buffer->GetNumElements(), 12u);
      for (int quad = 0; quad < 2; ++quad) {
        SCOPED_TRACE(quad);
        float a[3], b[3];
        // Each strip owns six vertices in a row: strip 0 is read at 0 and 4, strip 1 at 6 and 10.
        // Equal x and z in the pair show a strip without width; the height is not compared.
        vertex(quad * 6 + 0, a);
        vertex(quad * 6 + 4, b);
        EXPECT_FLOAT_EQ(a[0], b[0]);
        EXPECT_FLOAT_EQ(a[2], b[2]);
        const CZL_SplineInfo* at = main.FindNearestSample(KIV::GVector3{a[0], a[1], a[2]});
        ASSERT_NE(at, nullptr);
        // The sample's distance also counts back from the end and is converted the same way. The
        // spline is made of separate samples, so the nearest one may lie a little off the
        // checkpoint: for one at 708, anything from 703 to 713 passes.
        EXPECT_NEAR(main.Length - at->EndDistance, along[quad], 5.0f);
      }
      // Race update, scheduler frame and engine frame run in this order, so that what is drawn is
      // the state just computed.
      for (int frame = 0; frame < 600; ++frame) {
        race->Update(kConstructionStep, kConstructionStep, 0.0f);
        race->RunScheduledFrame();
        startuptest::EngineFrame(engine, kConstructionStep);
      }
      // Exactly one rendered world frame per engine frame: a dropped frame or one drawn twice
      // fails here.
      EXPECT_EQ(engine.GetWorldFramesRendered(), rendered + 600);
      EXPECT_GT(race->ActualFrameCount, 0);
      const std::vector<std::string> log = device->GetCallLog();
      // Every frame walks the race scene: its begin, a pass record per pass the world makes, in the
      // order of the scene's record, and its end.
      for (const char* line : {"Scene RaceShadowmap", "Scene RaceScene", "EndScene RaceScene"}) {
        // The count compares whole lines, so "Scene RaceScene" does not also match inside
        // "EndScene RaceScene".
        EXPECT_EQ(std::count(log.begin(), log.end(), line), 600) << line;
      }
      std::vector<std::string> lastFrame;
      // Searches from the back for the last scene begin. The base of a reverse iterator is the
      // element after the one found, so with the begin at index 40 the walk starts at 41 and stops
      // at the scene's end.
      for (auto it = std::find(log.rbegin(), log.rend(), "Scene RaceScene").base(); it != log.end() && *it != "EndScene RaceScene"; ++it) {
        // A match at position 0 means the line starts with the prefix. The text from " viewport"
        // on is cut off, leaving "Pass RaceScene Bloom 0x6B3CA15C" for that pass.
        if (it->rfind("Pass RaceScene ", 0) == 0) lastFrame.push_back(it->substr(0, it->find(" viewport")));
      }
      // Comparing the vectors checks order and number at once: 20 passes, with the split marks
      // present for a single player too. Some numbers occur twice, as with DynamicSection and
      // AlphaSection, so the name is needed to tell those passes apart.
      EXPECT_EQ(lastFrame, (std::vector<std::string>{"Pass RaceScene ClearSection 0x72ECBF8E",
                                                     "Pass RaceScene SplitScreenBegin 0x5CF624C0",
                                                     "Pass RaceScene OpaqueSection 0x0C9C58E9",
                                                     "Pass RaceScene TerrainSection 0x9A43A223",
                                                     "Pass RaceScene DynamicSection 0xBE811119",
                                                     "Pass RaceScene GrassSection 0x93A35543",
                                                     "Pass RaceScene SkyboxSection 0xAC8CFD6F",
                                                     "Pass RaceScene SkySection 0xF31C4399",
                                                     "Pass RaceScene CloudSection 0xAF11ED57",
                                                     "Pass RaceScene InteractiveWaterSection 0x15EC6642",
                                                     "Pass RaceScene ParticleSection 0xFA196B0F",
                                                     "Pass RaceScene AlphaSection 0xBE811119",
                                                     "Pass RaceScene SplitScreenEnd 0x5CF624C0",
                                                     "Pass RaceScene MotionBlur 0xA9F8BBCC",
                                                     "Pass RaceScene Bloom 0x6B3CA15C",
                                                     "Pass RaceScene DepthOfField 0xAA218E0A",
                                                     "Pass RaceScene Mixer 0x26D07A82",
                                                     "Pass RaceScene Vignetting 0xAE1234EF",
                                                     "Pass RaceScene BlitRealTimeScreen 0xCC79C4D9",
                                                     "Pass RaceScene FinalCopy 0xCC79C4D9"}));
      // Searches the whole log by prefix, so the first frame with such a line is enough and
      // whatever follows the listed inputs may vary.
      const auto clear = std::find_if(log.begin(), log.end(), [](const std::string& line) {
        return line.rfind("Pass RaceScene ClearSection 0x72ECBF8E viewport 0 out 1/1 in 0/0/0", 0) == 0;
      });
      EXPECT_NE(clear, log.end()) << "the clear writes the scene colour and depth";
      const auto copy = std::find_if(log.begin(), log.end(), [](const std::string& line) {
        return line.rfind("Pass RaceScene FinalCopy 0xCC79C4D9 viewport 0 out 2/0 in 1/0/0 resolve 31", 0) == 0;
      });
      EXPECT_NE(copy, log.end()) << "the final copy reads the scene target and resolves as the last pass";
      // The loading gave the race its 3D overprint pages and the race's frames run them: presented
      // after the last step, as the game presents its frames, the rev gauge stands over the first
      // rider's bike.
      race->Update(kConstructionStep, kConstructionStep, 0.0f);
      GuiLayerSet* layers = race->GetGuiLayers();
      ASSERT_NE(layers, nullptr);
      EXPECT_EQ(GuiLayerSet::GetRaceLayers(), layers);
      EXPECT_EQ(layers->GetLoadedPages().size(), 8u);
      // A missing page is reported with a non-fatal failure, so the destroy sequence below still
      // runs.
      if (const UI::Page* gauge = layers->FindGuiElementById(CObjectId("RevGauge3D"))) {
        const KIV::GVector3 bike = race->VehicleData[0]->Vehicle->GetPhysicsComponent()->m_reference.m_position;
        EXPECT_NEAR(gauge->m_Transform.m[3][0], bike.x, 1e-3f);
        // Row 3 of the transform holds the translation. The gauge shares the bike's x and z and
        // stands 1.2 higher: a bike at height 2.0 puts it at 3.2.
        EXPECT_NEAR(gauge->m_Transform.m[3][1], bike.y + 1.2f, 1e-3f);
        EXPECT_NEAR(gauge->m_Transform.m[3][2], bike.z, 1e-3f);
      } else {
        ADD_FAILURE() << "no rev gauge page";
      }
      device->ClearCallLog();

      factory.Destroy(data);
      // Like the build, the destroy is spread over frames and has to be driven until the factory
      // reports it finished.
      ASSERT_TRUE(startuptest::FramesUntil(engine, kConstructionStep, [&] { return !factory.IsDestroyRunning(); }));
      // One more whole frame passes before the checks, so they see the engine after it has run
      // without the race.
      startuptest::EngineFrame(engine, kConstructionStep);
      EXPECT_EQ(engine.GetWorldCount(), 0);
      EXPECT_EQ(GetCurrentRace(), nullptr);
      EXPECT_EQ(GuiLayerSet::GetRaceLayers(), nullptr) << "the race's pages went with it";
      EXPECT_TRUE(resources.released.empty());
      EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Cameras.RaceCameras.CameraData"), nullptr)
          << "the race's cameras went with it";
    }
    // The sequences' sync steps retire at the next synchronisation point.
    engine.GetThreadManager()->RunSyncPoint();
  }
  // Deleted last, once the race, the factory and the engine that worked with the settings are
  // gone.
  racetest::DeleteSettings(settings);
}

// The same build with two players on a split screen. It looks at a single frame and checks which
// passes repeat per viewport, and with which viewport number.
TEST_F(RaceConstructionEndToEndTest, TwoPlayersGetTheSplitBlockOfTheRaceSceneOncePerViewport) {
  CTrackGfxKivMng::GetInstance()->LoadContent("Data\\Tracks\\GfxKivTracks.xml", CObjectId("SampleContent"));
  CAbsRaceSettings* settings = startuptest::SampleQuickRaceSettings(kConstructionRiders);
  // Has to be set before SetupRaceData is given the settings; the world is then expected to have
  // two cameras.
  settings->SplitScreenPlayers = 2;
  racetest::LoadedRaceConfigs configs;
  {
    KIV::CEngine engine;
    WorkingThread worker;
    ASSERT_TRUE(worker.Start(engine.GetThreadManager()));
    // The same nesting as in the first test: engine, worker, resources and steps outside, the
    // factory inside.
    ConstructionResources resources(&engine);
    Ze_LoadingStep loading;
    RaceConstruction::TransferStep transfer;
    Ze_SetupStep setup;
    Ze_RestorePhysicsPositionStep restore;
    RaceConstruction::DestroyStep destroy;
    {
      RaceConstruction::RaceFactory factory;
      factory.SetWorker(&worker);
      factory.AddBuildStep(&loading);
      factory.AddBuildStep(&transfer);
      factory.AddBuildStep(&setup);
      factory.AddDestroyStep(&restore);
      factory.AddDestroyStep(&destroy);
      auto* data = MemNew<RaceConstruction::RaceData>();
      factory.SetupRaceData(RenderLib::WorldSelection(), *settings, &resources, CObjectId(), data);
      data->m_iPriority = 200;
      factory.Build(data);
      ASSERT_TRUE(startuptest::FramesUntil(engine, kConstructionStep, [&] { return data->m_bIsFinalized; }));
      auto* race = dynamic_cast<CRace*>(data->m_pRace);
      ASSERT_NE(race, nullptr);
      CGameWorld* world = data->m_pWorld;
      ASSERT_NE(world, nullptr);
      EXPECT_EQ(world->GetNumberOfCameras(), 2) << "one camera per player";
      race->OnWorldLoaded();
      KIV::CRenderDevice* device = engine.GetRenderDevice();
      race->StartRace();
      for (int frame = 0; frame < 10; ++frame) {
        race->Update(kConstructionStep, kConstructionStep, 0.0f);
        race->RunScheduledFrame();
        // Cleared after the updates and right before each engine frame, so when the loop ends the
        // log holds the tenth frame alone.
        device->ClearCallLog();
        startuptest::EngineFrame(engine, kConstructionStep);
      }
      // The last frame: the passes between the split marks once per viewport, the others once.
      const std::vector<std::string> log = device->GetCallLog();
      std::vector<std::string> passes;
      for (const std::string& line : log) {
        // Cut at " out" and not at " viewport" as in the first test: the viewport number has to
        // stay, since it is what tells the two rounds of the split block apart.
        if (line.rfind("Pass RaceScene ", 0) == 0) passes.push_back(line.substr(0, line.find(" out")));
      }
      // 31 passes: the clear, two rounds of 11 (SplitScreenBegin and ten sections), SplitScreenEnd
      // and seven closing passes. Viewport 0 finishes its whole round before viewport 1 begins.
      // The begin mark repeats with each round, while the end mark comes once, under viewport 0.
      EXPECT_EQ(passes, (std::vector<std::string>{"Pass RaceScene ClearSection 0x72ECBF8E viewport 0",
                                                  "Pass RaceScene SplitScreenBegin 0x5CF624C0 viewport 0",
                                                  "Pass RaceScene OpaqueSection 0x0C9C58E9 viewport 0",
                                                  "Pass RaceScene TerrainSection 0x9A43A223 viewport 0",
                                                  "Pass RaceScene DynamicSection 0xBE811119 viewport 0",
                                                  "Pass RaceScene GrassSection 0x93A35543 viewport 0",
                                                  "Pass RaceScene SkyboxSection 0xAC8CFD6F viewport 0",
                                                  "Pass RaceScene SkySection 0xF31C4399 viewport 0",
                                                  "Pass RaceScene CloudSection 0xAF11ED57 viewport 0",
                                                  "Pass RaceScene InteractiveWaterSection 0x15EC6642 viewport 0",
                                                  "Pass RaceScene ParticleSection 0xFA196B0F viewport 0",
                                                  "Pass RaceScene AlphaSection 0xBE811119 viewport 0",
                                                  "Pass RaceScene SplitScreenBegin 0x5CF624C0 viewport 1",
                                                  "Pass RaceScene OpaqueSection 0x0C9C58E9 viewport 1",
                                                  "Pass RaceScene TerrainSection 0x9A43A223 viewport 1",
                                                  "Pass RaceScene DynamicSection 0xBE811119 viewport 1",
                                                  "Pass RaceScene GrassSection 0x93A35543 viewport 1",
                                                  "Pass RaceScene SkyboxSection 0xAC8CFD6F viewport 1",
                                                  "Pass RaceScene SkySection 0xF31C4399 viewport 1",
                                                  "Pass RaceScene CloudSection 0xAF11ED57 viewport 1",
                                                  "Pass RaceScene InteractiveWaterSection 0x15EC6642 viewport 1",
                                                  "Pass RaceScene ParticleSection 0xFA196B0F viewport 1",
                                                  "Pass RaceScene AlphaSection 0xBE811119 viewport 1",
                                                  "Pass RaceScene SplitScreenEnd 0x5CF624C0 viewport 0",
                                                  "Pass RaceScene MotionBlur 0xA9F8BBCC viewport 0",
                                                  "Pass RaceScene Bloom 0x6B3CA15C viewport 0",
                                                  "Pass RaceScene DepthOfField 0xAA218E0A viewport 0",
                                                  "Pass RaceScene Mixer 0x26D07A82 viewport 0",
                                                  "Pass RaceScene Vignetting 0xAE1234EF viewport 0",
                                                  "Pass RaceScene BlitRealTimeScreen 0xCC79C4D9 viewport 0",
                                                  "Pass RaceScene FinalCopy 0xCC79C4D9 viewport 0"}));
      // Starts the destroy sequence; the record is not read after this call.
      factory.Destroy(data);
      ASSERT_TRUE(startuptest::FramesUntil(engine, kConstructionStep, [&] { return !factory.IsDestroyRunning(); }));
      startuptest::EngineFrame(engine, kConstructionStep);
      EXPECT_EQ(engine.GetWorldCount(), 0);
    }
    // As in the first test, the last synchronisation point comes between the end of the factory
    // and the end of the steps.
    engine.GetThreadManager()->RunSyncPoint();
  }
  racetest::DeleteSettings(settings);
}

}  // namespace race_construction_end_to_end
