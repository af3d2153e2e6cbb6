// The after-effects in a race frame on the sample track: the render targets made as the program
// makes them at start, the race built by the factory, the race camera's after-effects configuration
// switching bloom, colour table, depth of field, motion blur, flares, rain and vignetting on, and the
// frame's passes and engine effects read back from the device log and the world's scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cameralib/CameraMng.h"
#include "cameralib/race/RaceViewManager.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/construction/RaceConstruction.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelib/world/GameWorld.h"
#include "gamelibs/resources/EngineArchive.h"
#include "gclib/track/TrackGfxKivMng.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/World.h"
#include "kiv/render/afx/AfterFX.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/VignettingRenderSection.h"
#include "renderlib/afx/ZL_AfterEffectsConfig.h"
#include "renderlib/passes/AfterEffectPasses.h"
#include "renderlib/scene/WorldScene.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/targets/RenderTargetManager.h"
#include "tests/startup/tests/EngineFrames.h"
#include "tests/startup/tests/SampleTrackTest.h"
#include "tests/startup/tests/StartupTestSupport.h"

namespace afx_race_frame {

// Builds a race on the sample track, draws 20 engine frames with the after-effects switched on and
// checks what the last frame did. RunRace owns the order of things: engine, shared render targets,
// worker, race factory, then Drive, then the teardown in reverse. Drive hands the configuration to
// the world before each engine frame and copies the device log and the effects' last parameters
// into a FrameRecord. The record holds plain values, so the tests can compare it after the engine
// is gone. The step is fixed, so two runs advance by the same amounts.
constexpr float kStep = 1.0f / 60.0f;

// The race's resources: the after-effects' texture set is the sample track's pack, read through the
// engine archive (the game's resource module does not hand one over yet).
class FrameResources : public RaceConstruction::IRaceResourceManager {
 public:
  explicit FrameResources(KIV::CEngine* engine) : m_engine(engine) {}
  ~FrameResources() override { KIV::SafeRelease(m_textures); }
  KIV::CEngine* GetEngine() override { return m_engine; }
  void ReleaseResource(const CObjectId&) override {}
  // Creates the manager on the first call and returns the same one afterwards. The pointer is set
  // before the archive is read, so a failed load is recorded once as a test failure and not tried
  // again. The destructor releases the reference taken here.
  KIV::CManagerBase* GetAfterEffectsTextures() override {
    if (m_textures == nullptr) {
      m_textures = KIV::CTextureManager::Create();
      EXPECT_TRUE(LoadEngineArchiveWithRetry(m_engine->GetRenderDevice(), "Data\\Tracks\\SampleTrack\\SampleTrack.bin",
                                             m_textures, nullptr, nullptr));
    }
    return m_textures;
  }

 private:
  KIV::CEngine* m_engine;
  KIV::CTextureManager* m_textures = nullptr;
};

// What the race camera asks of the after-effects.
void EnableEffects(RenderLib::CZL_AfterEffectsConfig& c) {
  c.Bloom.Bloom.BloomEnable = true;
  c.Bloom.Bloom.Strength = 2.5f;
  c.Bloom.CLUT.CLUTEnable = true;
  c.Bloom.CLUT.CLUTTexture = "SampleCLUT";
  c.Dof.Active = true;
  // With the camera target off, the focus comes from FocusPlaneDistance below; the first test
  // reads the 12 back as the first number of SetFocusRange.
  c.Dof.UseCameraTarget = false;
  c.Dof.Intensity = 0.75f;
  c.Dof.FocusPlaneDistance = 12.0f;
  c.Dof.FocusRange = 4.0f;
  c.MotionBlur.Active = true;
  c.MotionBlur.Desaturation = 0.25f;
  c.Flare.GlowActive = true;
  c.Flare.FlaresActive = true;
  c.Flare.RadialGlowActive = true;
  c.Flare.FadeTime = 2.0f;
  // Zero is an edge case: the effect receives 0.01 in its place, which the first test checks in
  // the last number of SetFlareOccluderData.
  c.Flare.OccluderSize = 0.0f;
  c.Rain.Active = true;
  c.Rain.MistIntensity = 0.5f;
  c.Vignetting.VignettingActive = true;
  c.Vignetting.Rectangular = true;
  c.Vignetting.Left = true;
  c.Vignetting.Right = false;
  c.Vignetting.Extent = 0.25f;
}

// What is left of a race once its engine is destroyed. A vector stays empty when its effect was
// not found, so a missing effect shows up as a failed comparison or size check in the tests and
// not as a null access in Drive.
struct FrameRecord {
  std::vector<std::string> passes;  // the after-effect passes of the last frame, with their targets
  std::vector<std::string> log;     // the whole last frame
  // 1 when the flare slot has a controller for that viewport, 0 when it has none; index 0 and 1
  // are the viewports.
  int flareControllers[2] = {0, 0};
  std::vector<float> dofFocus, dofIntensity, bloomParameters, blurParameters, flareOccluder, mist, vignetting;
  float clutTable = 0.0f;
};

class AfterEffectRaceFrameTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    // An ASSERT or skip in the base SetUp leaves that function alone, so the state has to be asked
    // for here before loading anything on top of it.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(LoadUpdateScheduler("Data/RaceSchedulerConfiguration.xml"));
    CTrackGfxKivMng::GetInstance()->LoadContent("Data\\Tracks\\GfxKivTracks.xml", CObjectId("SampleContent"));
  }
  void TearDown() override {
    CTrackGfxKivMng::GetInstance()->RemoveContent(CObjectId("SampleContent"));
    ResetUpdateScheduler();
    GameImagesTest::TearDown();
  }

  // One race of `players` on screen, 20 frames with the configuration on viewport 0.
  FrameRecord RunRace(int players) {
    FrameRecord record;
    CAbsRaceSettings* settings = startuptest::SampleQuickRaceSettings(4);
    settings->SplitScreenPlayers = players;
    racetest::LoadedRaceConfigs configs;
    {
      // The block bounds the engine's life. Locals die in reverse order, so the resources release
      // their textures and the worker goes while the engine still exists. The settings are deleted
      // after the block because the race was built from them.
      KIV::CEngine engine;
      // The shared targets as the program's start makes them.
      RenderLib::RenderTargetParams params;
      params.width = 1280;
      params.height = 720;
      params.force16x9 = true;
      params.configPath = "Data\\RenderTargetConfiguration.xml";
      RenderLib::RenderTargetManager::GetInstance()->Configure(params);
      EXPECT_TRUE(RenderLib::RenderTargetManager::GetInstance()->CreateTargets(&engine));
      WorkingThread worker;
      EXPECT_TRUE(worker.Start(engine.GetThreadManager()));
      FrameResources resources(&engine);
      // The steps are declared outside the factory's block because the factory is given their
      // addresses; this way they outlive it.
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
        // The build is spread over engine frames, so frames are run until the data reports itself
        // finalized. The race and world pointers are read after that.
        EXPECT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return data->m_bIsFinalized; }));
        auto* race = dynamic_cast<CRace*>(data->m_pRace);
        CGameWorld* world = data->m_pWorld;
        // With either pointer null the record stays empty, and the tests fail on its contents.
        // Destroy below still runs in that case.
        if (race != nullptr && world != nullptr) Drive(engine, *race, *world, record);
        factory.Destroy(data);
        // Destroying is spread over frames as well. The factory must not leave its block while the
        // destroy steps are still running.
        EXPECT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return !factory.IsDestroyRunning(); }));
        startuptest::EngineFrame(engine, kStep);
      }
      engine.GetThreadManager()->RunSyncPoint();
      // The private targets belong to a shared manager and not to this scope, so they are released
      // by hand while the engine that they were made with is still there.
      RenderLib::PrivateRenderTargetManager::GetShared()->ReleaseAll();
    }
    racetest::DeleteSettings(settings);
    return record;
  }

  static void Drive(KIV::CEngine& engine, CRace& race, CGameWorld& world, FrameRecord& record) {
    race.OnWorldLoaded();
    race.StartRace();
    // The race camera's configuration, handed to the world the way its camera manager hands it each
    // frame (the race's views have no engine camera yet, so the manager itself stops short of it).
    RenderLib::CZL_AfterEffectsConfig config;
    // Both configurations are declared outside the loop because the world is handed their
    // addresses in each turn.
    EnableEffects(config);
    const RenderLib::CZL_AfterEffectsConfig plain;
    KIV::CRenderDevice* device = engine.GetRenderDevice();
    for (int frame = 0; frame < 20; ++frame) {
      race.Update(kStep, kStep, 0.0f);
      race.RunScheduledFrame();
      // Handed over after the race's update and before the engine frame that draws. Viewport 1
      // gets a default configuration, also in a race with one player, so the changed values belong
      // to viewport 0.
      world.SetViewportPendingSettings(0, &config, nullptr);
      world.SetViewportPendingSettings(1, &plain, nullptr);
      // Cleared before each engine frame, so the log read after the loop holds the twentieth frame
      // and nothing of the 19 before it.
      device->ClearCallLog();
      startuptest::EngineFrame(engine, kStep);
    }
    record.log = device->GetCallLog();
    static const char* const kAfterEffects[] = {"Rain", "HeatDistortion", "MotionBlur", "Bloom", "DepthOfField",
                                                "Flare", "Fog", "Mixer", "Vignetting", "FinalCopy"};
    for (const std::string& line : record.log) {
      if (line.rfind("Pass RaceScene ", 0) != 0) continue;
      // 15 is the length of "Pass RaceScene ". From "Pass RaceScene Rain 0xA9F8BBCD viewport 0
      // ..." the name is "Rain", and the line is recorded from that word on. Passes of the scene
      // that are not after-effects are left out.
      const std::string name = line.substr(15, line.find(' ', 15) - 15);
      if (std::find(std::begin(kAfterEffects), std::end(kAfterEffects), name) != std::end(kAfterEffects)) {
        record.passes.push_back(line.substr(15));
      }
    }
    using S = RenderLib::CWorldScene;
    RenderLib::CWorldScene* scene = world.FindScene("RaceScene");
    if (scene == nullptr) {
      ADD_FAILURE() << "no race scene";
      return;
    }
    // Gives null both for an empty slot and for a section without the engine effect interface,
    // since dynamic_cast on null is null. The callers below test the result before reading from
    // it.
    auto engineEffect = [scene](int slot, int viewport) -> KIV::AfterFXBase* {
      auto* section = dynamic_cast<RenderLib::IAfterEffectRenderSection*>(scene->GetAfterEffectSection(slot));
      return section != nullptr ? section->GetEngineEffect(viewport) : nullptr;
    };
    for (int v = 0; v < 2; ++v) record.flareControllers[v] = scene->GetAfterEffectController(S::kSlotFlare, v) != nullptr;
    if (KIV::AfterFXBase* dof = engineEffect(S::kSlotDof, 0)) {
      record.dofFocus = dof->GetLast("SetFocusRange");
      record.dofIntensity = dof->GetLast("SetIntensity");
    }
    if (auto* bloom = dynamic_cast<KIV::AFX_EffectBased_Bloom*>(engineEffect(S::kSlotBloom, 0))) {
      record.bloomParameters = bloom->GetLast("SetBloomParameters");
      KIV::ITexture* table = bloom->GetCLUTTexture(0, 0);
      // Written as 1 for the named table and 0 for another or none, so the lookup through
      // GetCLUTTexture has to end at the texture of the sample pack.
      record.clutTable = table != nullptr && std::strcmp(table->GetName(), "SampleCLUT") == 0 ? 1.0f : 0.0f;
    }
    if (KIV::AfterFXBase* blur = engineEffect(S::kSlotMotionBlur, 0)) record.blurParameters = blur->GetLast("SetParameters");
    if (KIV::AfterFXBase* flare = engineEffect(S::kSlotFlare, 0)) record.flareOccluder = flare->GetLast("SetFlareOccluderData");
    if (KIV::AfterFXBase* rain = engineEffect(S::kSlotRain, 0)) record.mist = rain->GetLast("SetMistIntensity");
    // The vignetting section is cast to its own class, whose GetEngineEffect takes no viewport, so
    // it does not go through the lambda above.
    if (auto* vignetting = dynamic_cast<RenderLib::VignettingRenderSection*>(scene->GetAfterEffectSection(S::kSlotVignetting))) {
      if (vignetting->GetEngineEffect() != nullptr) record.vignetting = vignetting->GetEngineEffect()->GetLast("SetFreeRectParameters");
    }
  }
};

// Checks the pass order first, then the engine effects drawn, then the numbers set in
// EnableEffects as each effect last received them. A changed order or target shows up as a
// whole-list mismatch.
TEST_F(AfterEffectRaceFrameTest, TheCameraConfigurationReachesEveryEffectInListOrder) {
  const FrameRecord first = RunRace(1);
  // In the scene's order with the targets each reads and writes: the sun's occlusion measured into
  // the scene's depth, the rain in the split block, the haze never drawn, the heat without a source;
  // the mixer composes what bloom, depth of field and flares made, the vignetting and the final copy
  // follow.
  EXPECT_EQ(first.passes, (std::vector<std::string>{"Flare 0x6F94FDF5 viewport 0 out 0/1 in 0/0/0 resolve 31",
                                                    "Rain 0xA9F8BBCD viewport 0 out 1/0 in 0/0/0 resolve 31",
                                                    "MotionBlur 0xA9F8BBCC viewport 0 out 1/0 in 1/1/0 resolve 31",
                                                    "Bloom 0x6B3CA15C viewport 0 out 0/0 in 1/0/0 resolve 0",
                                                    "DepthOfField 0xAA218E0A viewport 0 out 0/0 in 1/1/0 resolve 0",
                                                    "Flare 0x6F94FDF5 viewport 0 out 0/0 in 0/1/0 resolve 0",
                                                    "Mixer 0x26D07A82 viewport 0 out 1/0 in 1/0/0 resolve 31",
                                                    "Vignetting 0xAE1234EF viewport 0 out 1/0 in 1/0/0 resolve 31",
                                                    "FinalCopy 0xCC79C4D9 viewport 0 out 2/0 in 1/0/0 resolve 31"}));
  // Each engine effect drew viewport 0 in that order.
  std::vector<std::string> drawn;
  for (const std::string& line : first.log) {
    // "AFX " is four characters; the ten after it are "0x" and eight hex digits, which identify
    // the effect.
    if (line.rfind("AFX 0x", 0) == 0) drawn.push_back(line.substr(4, 10));
  }
  EXPECT_EQ(drawn, (std::vector<std::string>{"0xef1a881c", "0xef1a881b", "0x913c9feb", "0xd45c47be", "0xf49e0d23",
                                             "0x6d0762c8", "0x7815ebef"}));
  EXPECT_EQ(first.dofIntensity, (std::vector<float>{0.75f, 0.0f}));
  EXPECT_EQ(first.dofFocus, (std::vector<float>{12.0f, 4.0f, 50.0f, 0.0f})) << "the plane's distance, not the target's";
  // The size checks on bloom and blur are ASSERTs where a wrong size would make an index below
  // read past the end; bloom's values themselves are not compared.
  ASSERT_EQ(first.bloomParameters.size(), 6u);
  EXPECT_EQ(first.clutTable, 1.0f) << "the colour table of the pack";
  ASSERT_EQ(first.blurParameters.size(), 8u);
  EXPECT_FLOAT_EQ(first.blurParameters[1], 0.25f);
  EXPECT_EQ(first.flareOccluder, (std::vector<float>{0.0f, 2.0f, 0.01f})) << "an occluder size of 0 is taken as 0.01";
  EXPECT_EQ(first.mist, std::vector<float>{0.5f});
  // Of the four sides EnableEffects sets Left to true and Right to false; the extent of 0.25
  // arrives in the fifth number and the last three are 0.
  EXPECT_EQ(first.vignetting, (std::vector<float>{-0.1f, -0.1f, -0.1f, -0.1f, 0.25f, 0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(first.flareControllers[0], 1);
  EXPECT_EQ(first.flareControllers[1], 0);

  // A complete second run with a new engine, race and teardown. Anything left over from the first,
  // or any order that depends on timing, would change the log.
  const FrameRecord second = RunRace(1);
  EXPECT_EQ(second.log, first.log) << "two runs draw the same frame";
}

// The first test expects no flare controller on viewport 1; here the second player makes one
// appear there, and the rain pass is found twice in the same frame.
TEST_F(AfterEffectRaceFrameTest, TwoViewportsGetOneControllerSetEach) {
  const FrameRecord record = RunRace(2);
  EXPECT_EQ(record.flareControllers[0], 1);
  EXPECT_EQ(record.flareControllers[1], 1);
  EXPECT_EQ(std::count_if(record.passes.begin(), record.passes.end(),
                          [](const std::string& p) { return p.rfind("Rain ", 0) == 0; }),
            2)
      << "the rain is drawn in the split block, once per viewport";
}

}  // namespace afx_race_frame
