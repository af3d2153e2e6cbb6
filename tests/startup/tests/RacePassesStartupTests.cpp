// The culled, shadow, particle, height-map and terrain passes of the sample track in a race built by
// the race construction over the track's scene: one frame's render log shows the track and the grass
// drawn per viewport after culling, the shadow map's three cascades, the start's dust drawn back to
// front, the height map made around the camera and the tessellated ground's rings; two races give the
// same frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gamelib/RaceServices.h"
#include "app/ZL_App.h"
#include "challenges/RacePhysicsAccess.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/construction/RaceConstruction.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/world/GameWorld.h"
#include "gamelibs/objects/LightProbeSet.h"
#include "gclib/track/TrackGfxKivMng.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/targets/RenderTargetManager.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "tests/startup/tests/EngineFrames.h"
#include "tests/startup/tests/SampleTrackTest.h"
#include "tests/startup/tests/SceneRaceConstruction.h"
#include "tests/startup/tests/StartupTestSupport.h"

namespace race_passes_startup {

constexpr float kPassStep = 1.0f / 60.0f;

class RacePassesStartupTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(LoadUpdateScheduler("Data/RaceSchedulerConfiguration.xml"));
    ASSERT_TRUE(LightProbeSet::RegisterType());
    // No race element switches the cameras here (a start-up run earlier in this program installs
    // the access that lets the start lights take the view): the passes are those of the cameras
    // the race starts on.
    m_previousCameras = RaceServices::GetRaceCameraAccess();
    RaceServices::SetRaceCameraAccess(nullptr);
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    CZL_App app;
    app.InitPhysics();
  }
  void TearDown() override {
    ::unsetenv("ZEPH_LOG");
    KIV::LogContext::ReloadFilter();
    CTrackGfxKivMng::GetInstance()->RemoveContent(CObjectId("SampleContent"));
    startuptest::UndoPhysicsStartUp();
    ResetUpdateScheduler();
    RaceServices::SetRaceCameraAccess(m_previousCameras);
    GameImagesTest::TearDown();
  }
  RaceServices::IRaceCameraAccess* m_previousCameras = nullptr;

  // A quick race of four riders on the sample track: a second of racing, then the render log of
  // the next frame. night: the track is lit as a night track, and the log covers the whole second.
  // weather: the race's weather, seen through the race's own cameras (else the world's view camera).
  std::string RaceFrameLog(bool night = false, const char* weather = nullptr) {
    CTrackGfxKivMng::GetInstance()->LoadContent("Data\\Tracks\\GfxKivTracks.xml", CObjectId("SampleContent"));
    CAbsRaceSettings* settings = startuptest::SampleQuickRaceSettings(4);
    if (weather != nullptr) settings->Weather = CObjectId(weather);
    if (night) {
      CTrackGfxKiv* track = CTrackGfxKivMng::GetInstance()->FindTrack(settings->Track);
      EXPECT_NE(track, nullptr);
      if (track != nullptr) track->m_bNight = true;
    }
    racetest::LoadedRaceConfigs configs;
    EXPECT_TRUE(configs.IsLoaded());
    std::string frame;
    {
      KIV::CEngine engine;
      // The shared targets as the program's start makes them.
      RenderLib::RenderTargetParams params;
      params.width = 1280;
      params.height = 720;
      params.force16x9 = true;
      params.configPath = "Data\\RenderTargetConfiguration.xml";
      RenderLib::RenderTargetManager::GetInstance()->Configure(params);
      EXPECT_TRUE(RenderLib::RenderTargetManager::GetInstance()->CreateTargets(&engine));
      startuptest::SceneRaceConstruction construction(engine);
      EXPECT_TRUE(construction.worker.Start(engine.GetThreadManager()));
      RaceConstruction::RaceData* data = construction.Build(*settings);
      EXPECT_TRUE(startuptest::FramesUntil(engine, kPassStep, [&] { return data->m_bIsFinalized; }));
      auto* race = dynamic_cast<CRace*>(data->m_pRace);
      if (race != nullptr) {
        race->OnWorldLoaded();
        race->StartRace();
        // The passes are checked from the world's own view camera at the start, looking down the
        // straight: the race's cameras (which would stand behind a rider on the grid) are taken away.
        if (weather == nullptr) race->SetRaceViews(nullptr);
        auto step = [&] {
          race->Update(kPassStep, kPassStep, 0.0f);
          race->RunScheduledFrame();
          startuptest::EngineFrame(engine, kPassStep);
        };
        if (!night) {
          for (int i = 0; i < 60; ++i) step();
        }
        ::setenv("ZEPH_LOG", "/LIBS/RENDERLIB", 1);
        KIV::LogContext::ReloadFilter();
        testing::internal::CaptureStderr();
        for (int i = night ? 0 : 60; i <= 60; ++i) step();
        frame = testing::internal::GetCapturedStderr();
        ::unsetenv("ZEPH_LOG");
        KIV::LogContext::ReloadFilter();
      }
      construction.factory.Destroy(data);
      EXPECT_TRUE(startuptest::FramesUntil(engine, kPassStep, [&] { return !construction.factory.IsDestroyRunning(); }));
      startuptest::EngineFrame(engine, kPassStep);
      engine.GetThreadManager()->RunSyncPoint();
      RenderLib::PrivateRenderTargetManager::GetShared()->ReleaseAll();
    }
    racetest::DeleteSettings(settings);
    CTrackGfxKivMng::GetInstance()->RemoveContent(CObjectId("SampleContent"));
    return frame;
  }
};

// The race camera stands at the start looking down the straight (+z): the start gate and the flag
// pole 20 m ahead and the big screen beyond them are drawn, the generator behind it is culled; the
// grass patches beside the gate are drawn, the start's dust too, sorted back to front (the
// photographers' flashes are the second particle group, dark). Of the sixteen flag marshals round the
// lap the two on the far straight ahead are drawn too; the others, the crowd and the grandstands along
// the straights are track objects out of view: counted, not drawn.
TEST_F(RacePassesStartupTest, AFrameCullsTheTrackShadowsInThreeCascadesAndDrawsDustHeightsAndTerrain) {
  const std::string log = RaceFrameLog();
  ASSERT_FALSE(log.empty());
  SCOPED_TRACE(log);
  auto has = [&log](const std::string& text) { return log.find(text) != std::string::npos; };
  EXPECT_TRUE(has("culled pass OpaqueSection: viewport 0, 5 of 28 objects drawn"));
  EXPECT_TRUE(has("culled pass GrassSection: viewport 0, 2 of 2 objects drawn"));
  // The shadow map's three cascades, the casters drawn into each.
  for (int cascade = 0; cascade < 3; ++cascade) {
    EXPECT_TRUE(has("shadow pass ShadowSection: viewport 0 cascade " + std::to_string(cascade) + ","));
  }
  EXPECT_FALSE(has("shadow pass ShadowSection: viewport 0 cascade 3,"));
  EXPECT_TRUE(has("culled pass ShadowSection: viewport 0, 2 of 3 objects drawn"));
  const size_t dust = log.find("particle pass ParticleSection: viewport 0, 2 groups, ");
  ASSERT_NE(dust, std::string::npos);
  int particles = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + dust, "particle pass ParticleSection: viewport 0, 2 groups, %d particles", &particles), 1);
  EXPECT_GT(particles, 0);
  EXPECT_NE(log.find("drawn back to front", dust), std::string::npos);
  EXPECT_TRUE(has("height map HeightmapSection generated: 28 objects"));
  // The tessellated ground under the camera: its rings over the height map's cells, its patch.
  const size_t rings = log.find("terrain pass TerrainSection: viewport 0 rings ");
  ASSERT_NE(rings, std::string::npos);
  int inner = 0, middle = 0, outer = 0, patches = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + rings, "terrain pass TerrainSection: viewport 0 rings %d/%d/%d cells, %d patches",
                        &inner, &middle, &outer, &patches),
            4);
  EXPECT_GT(inner + middle + outer, 0);
  EXPECT_GT(patches, 0);
  // The same race gives the same frame.
  EXPECT_EQ(RaceFrameLog(), log);
}

// Behind the riders: the sky box around the camera, the gradient dome (in the race view and mirrored
// in the reflection), the clouds of the track's cloud file, the environment map's faces of this
// frame and the dynamic reflection.
TEST_F(RacePassesStartupTest, AFrameDrawsTheSkyTheCloudsTheEnvironmentMapAndTheReflection) {
  const std::string log = RaceFrameLog();
  ASSERT_FALSE(log.empty());
  const auto has = [&log](const std::string& text) { return log.find(text) != std::string::npos; };
  EXPECT_TRUE(has("sky box pass SkyboxSection: viewport 0, 1 objects")) << log;
  EXPECT_TRUE(has("sky dome pass SkySection: viewport 0, 466 vertices in 1 passes of SkyGradient\n"));
  EXPECT_TRUE(has("sky dome pass ReflectionSkySection: viewport 0, 466 vertices in 1 passes of SkyGradient, reflected"));
  const size_t clouds = log.find("cloud pass CloudSection: viewport 0, ");
  ASSERT_NE(clouds, std::string::npos);
  int shown = 0, total = 0;
  unsigned vertices = 0, triangles = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + clouds, "cloud pass CloudSection: viewport 0, %d of %d clouds shown, %u vertices, %u triangles",
                        &shown, &total, &vertices, &triangles), 4);
  EXPECT_EQ(total, 16);
  EXPECT_GT(shown, 0);
  EXPECT_GT(vertices, 0u);
  EXPECT_GT(triangles, 0u);
  // The map's line follows a line for each face drawn, with that face's camera.
  int faces = 0, faceCameras = 0;
  bool summary = false;
  for (size_t at = log.find("environment map RaceEnvMap: "); at != std::string::npos && !summary;
       at = log.find("environment map RaceEnvMap: ", at + 1)) {
    int face = -1;
    if (std::sscanf(log.c_str() + at, "environment map RaceEnvMap: face %d seen from", &face) == 1) {
      ++faceCameras;
    } else {
      summary = std::sscanf(log.c_str() + at, "environment map RaceEnvMap: %d faces", &faces) == 1;
    }
  }
  ASSERT_TRUE(summary) << log;
  EXPECT_GE(faces, 1);
  EXPECT_LE(faces, 6);
  EXPECT_EQ(faceCameras, faces);
  EXPECT_TRUE(has("reflection RaceReflection: 3 passes into DynamicReflection, cloud shadows drawn")) << log;
}

// A night race on the same track: the lamps' pass builds its cube map from the track's lamps (the
// sun and the two lamps by the start are of the lamp class) at the first frame, the start gate's
// material switches to its lamp-lit technique and reads the lamps' light entries, and each frame
// lights the cube map around the
// viewport (at the world's focus point: this race has no race camera to move it); the night switches
// the clouds and the dynamic shadows off.
TEST_F(RacePassesStartupTest, ANightRaceLightsTheLampsCubeMapAndTheGateSamplesIt) {
  const std::string log = RaceFrameLog(true);
  ASSERT_FALSE(log.empty());
  SCOPED_TRACE(log);
  const auto count = [&log](const std::string& text) {
    int found = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
    return found;
  };
  EXPECT_EQ(count("planar shadow pass PlanarShadowSection: 3 lamps, 3 light objects"), 1);
  EXPECT_EQ(count("planar shadow pass PlanarShadowSection: 1 materials sample the lamps' cube map"), 1);
  EXPECT_EQ(count("planar shadow pass PlanarShadowSection: 1 material(s) read the light entries of 3 lamp(s)"), 1);
  const int frames = count("sky dome pass SkySection: viewport 0, ");
  EXPECT_GE(frames, 60);
  EXPECT_EQ(count("planar shadow pass PlanarShadowSection: viewport 0, "), frames);
  EXPECT_EQ(count("of 3 lamps lit the cube map at "), frames);
  EXPECT_EQ(count("; the light entries start with the lamp "), frames);
  // The night's switches reach the passes at the world's next synchronisation: from the second
  // frame on no cloud and no dynamic shadow is drawn.
  const size_t first = log.find("sky dome pass SkySection: viewport 0, ");
  const size_t second = log.find("sky dome pass SkySection: viewport 0, ", first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(log.find("cloud pass CloudSection: ", second), std::string::npos);
  EXPECT_EQ(log.find("shadow pass ShadowSection: ", second), std::string::npos);
}

// A race in the rain seen through the race's cameras: the weather's layer of the track's
// after-effects makes rain streak through every frame and drops run down the lens, over a thicker
// haze, and the sun behind the clouds does not glow.
TEST_F(RacePassesStartupTest, ARainRaceDrawsTheRainAndTheDropsOnTheLens) {
  const std::string log = RaceFrameLog(false, "Rain");
  ASSERT_FALSE(log.empty());
  SCOPED_TRACE(log);
  const auto has = [&log](const std::string& text) { return log.find(text) != std::string::npos; };
  EXPECT_TRUE(has("after-effect pass Rain: viewport 0 drawn by its effect"));
  EXPECT_TRUE(has("after-effect pass WaterDrops: viewport 0 drawn by its effect"));
  const size_t mixer = log.find("mixer: viewport 0 combines");
  ASSERT_NE(mixer, std::string::npos);
  const std::string line = log.substr(mixer, log.find('\n', mixer) - mixer);
  EXPECT_NE(line.find(" haze"), std::string::npos) << line;
  EXPECT_EQ(line.find(" radial-glow"), std::string::npos) << line;
  EXPECT_FALSE(has("after-effect pass Flare: viewport 0 drawn"));
}

}  // namespace race_passes_startup
