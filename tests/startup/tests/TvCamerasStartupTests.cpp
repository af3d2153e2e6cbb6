// The sample track's trackside TV cameras and after-effect categories of the game folder: the old-TV
// file read into a set that follows a rider from stretch to stretch (the flyby camera replaying the
// shipped flyby round the rider), the category file with its parameter files, and the brightness
// correction record.
#include <gtest/gtest.h>

#include <cmath>

#include "cameralib/AfxCategories.h"
#include "cameralib/BaseTarget.h"
#include "cameralib/CameraMng.h"
#include "cameralib/afx/AfxBehaviours.h"
#include "cameralib/tv/OldTvCameras.h"
#include "gamelib/construction/RaceConstruction.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/render/Camera.h"
#include "renderlib/Base3dWorld.h"
#include "tests/startup/tests/StartupTestSupport.h"

namespace tv_cameras_startup {

using namespace cameralib;

constexpr const char* kTvFile = "Data\\Cameras\\SampleTrack_TvCameras.xml";

// A rider on the sample lap: where it is, heading along +z, and the TV stretch its sample names.
class LapRider : public CZL_BaseTarget {
 public:
  const KIV::GMatrix& GetMatrix(int) const override { return m_Frame; }
  void UpdateParts(SZL_CameraData& context) override {
    context.m_TargetFrame.SetTargetMatrix(m_Frame);
    context.m_TargetFrame.m_bHasTrackPosition = true;
    context.m_TargetFrame.m_fTrackDistance = m_fDistance;
    context.m_TargetFrame.m_fTrackLength = 320.0f;
    context.m_TargetFrame.m_iTvCameraIndex = m_iStretch;
  }
  // Along the lap: stretches of 60, 80, 80 and 100 m end at 60, 140, 220 and 320 m.
  void RideTo(float distance) {
    m_fDistance = distance;
    m_iStretch = distance < 60.0f ? 0 : distance < 140.0f ? 1 : distance < 220.0f ? 2 : 3;
    m_Frame.m[3][0] = 0.0f;
    m_Frame.m[3][2] = distance;
  }
  KIV::GMatrix m_Frame = KIV::GMatrix::IDENTITY;
  float m_fDistance = 0.0f;
  int m_iStretch = -1;
};

class TvCamerasTest : public startuptest::GameImagesTest {};

TEST_F(TvCamerasTest, TheSampleTvSetFollowsTheRiderRoundTheLap) {
  if (IsSkipped()) return;
  CZL_CameraMng::SZL_Params root;
  auto* set = MemNew<CZL_OldTvCameraSet::SZL_Params>();
  ASSERT_TRUE(set->LoadFromXml(kTvFile, CObjectId("Tv Cameras")));
  ASSERT_EQ(set->m_psCameras.Count(), 4);
  root.AddCamera(set);

  LapRider rider;
  KIV::CCamera engineCamera{0};
  engineCamera.SetViewport(0, 0, 1280, 720, 0.0f, 1.0f);
  RenderLib::Base3dWorld world{"SampleTvWorld"};
  world.Initialize(1);
  CZL_CameraMng manager("SampleTv", 0, nullptr);
  manager.GetCameraData().m_pTarget = &rider;
  manager.SetParams(&root);
  manager.ReloadBehaviours();
  manager.AttachBehaviours(&manager);
  ASSERT_EQ(manager.GetCameraData().m_TrackRegistry.GetCount(), 1);
  EXPECT_FALSE(manager.GetCameraData().m_TrackRegistry.GetAt(0)->IsEmpty()) << "the shipped flyby";

  const char* names[] = {"StartGate", "BermCrane", "Flyby", "JumpsHandHeld"};
  CZL_Camera* cameras[4];
  for (int i = 0; i < 4; ++i) {
    cameras[i] = manager.FindByPath((std::string("Tv Cameras\\") + names[i]).c_str());
    ASSERT_NE(cameras[i], nullptr) << names[i];
  }
  EXPECT_EQ(cameras[3]->GetBehaviourCount(), 3) << "vibration, anticipation and noise";

  // Ride the lap in steps of 2 m; the camera on screen is the one of the rider's stretch.
  int shown[4] = {0, 0, 0, 0};
  for (float d = 1.0f; d < 320.0f; d += 2.0f) {
    rider.RideTo(d);
    SZL_CameraFrame frame;
    frame.m_pEngineCamera = &engineCamera;
    frame.m_fRealTimeStep = 1.0f / 30.0f;
    frame.m_fGameTimeStep = 1.0f / 30.0f;
    frame.m_pWorld = &world;
    manager.Update(frame);
    manager.Update(frame);  // a switch shows from the frame after it was asked for
    const SZL_CameraData& view = manager.GetCameraData();
    ASSERT_EQ(manager.GetLeafCamera(), cameras[rider.m_iStretch]) << "at " << d;
    ++shown[rider.m_iStretch];
    ASSERT_TRUE(std::isfinite(view.m_vPosition.x) && std::isfinite(view.m_vInterest.z)) << d;
    if (rider.m_iStretch == 0) {
      // The gate camera's key frames stand at z 20, 40 and 20 for 60, 30 and 0 m of the stretch (its
      // offset of 40 m over the 60 m stretch); it aims ahead of the rider.
      const float z = d >= 30.0f ? 20.0f + 20.0f * (60.0f - d) / 30.0f : 40.0f - 20.0f * (30.0f - d) / 30.0f;
      EXPECT_NEAR(view.m_vPosition.z, z, 0.05f) << d;
      EXPECT_NEAR(view.m_vInterest.z, d + 1.5f, 1e-3f) << d;
    } else if (rider.m_iStretch == 1) {
      EXPECT_TRUE(view.m_bTargetIgnored) << "the berm shot looks along its rotation";
      EXPECT_NEAR(view.m_vPosition.z, 95.0f, 1e-3f);
    } else if (rider.m_iStretch == 2) {
      // The flyby stays within its 6 m circle round the rider.
      const float dx = view.m_vPosition.x - rider.m_Frame.m[3][0];
      const float dz = view.m_vPosition.z - rider.m_Frame.m[3][2];
      EXPECT_LT(std::sqrt(dx * dx + dz * dz), 6.5f) << d;
    }
  }
  for (int i = 0; i < 4; ++i) EXPECT_GT(shown[i], 10) << names[i];
  EXPECT_EQ(manager.GetMode(), 1) << "TV";
}

TEST_F(TvCamerasTest, TheSampleCategoriesLoadAndTheBrightnessCorrectionResolves) {
  if (IsSkipped()) return;
  CZL_AfxCategoryMng categories;
  categories.SetDataPath("Data\\Cameras\\Afx");
  // As the race camera load sets them from the track's descriptor and the race's weather.
  ResourceManagement::SceneFileTable files;
  Ze_LoadingStep::RegisterTrackLabels(files);
  ASSERT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
  char trackFile[ResourceManagement::SceneFileTable::kPathLength + 1] = {};
  ASSERT_TRUE(files.GetSceneDatabaseEntry("AfxConfig", trackFile, sizeof trackFile));
  EXPECT_STREQ(trackFile, "Data\\Cameras\\Afx\\SampleTrack\\AfxParamsTrack.xml");
  categories.SetVariable("AfxConfig", trackFile);
  categories.SetVariable("Weather", "Clear");
  ASSERT_TRUE(categories.LoadFile("Data\\Cameras\\Afx\\SampleTrack_AfxFlow.xml"));
  EXPECT_EQ(categories.GetCategoryCount(), 8);
  EXPECT_EQ(categories.GetParamFileCount(), 3) << "the common values, the track's and the weather's";
  RenderLib::CZL_AfterEffectsConfig tv;
  ASSERT_TRUE(categories.CopyCategoryParams("TvCameras", tv));
  EXPECT_FLOAT_EQ(tv.Dof.Intensity, 0.8f);
  EXPECT_FLOAT_EQ(tv.Bloom.CLUT.Exposure, 1.1f) << "from the track";
  EXPECT_TRUE(tv.Flare.FlaresActive);
  EXPECT_FLOAT_EQ(tv.Flare.Flares[0].Size, 0.3f);
  EXPECT_TRUE(tv.Haze.HazeActive) << "the track's haze";
  EXPECT_TRUE(tv.Flare.RadialGlowActive) << "the track's sun in clear weather";
  RenderLib::CZL_AfterEffectsConfig lookBack;
  ASSERT_TRUE(categories.CopyCategoryParams("LookBack", lookBack));
  EXPECT_EQ(lookBack.Dof.Intensity, 0.0f);
  EXPECT_TRUE(lookBack.MotionBlur.Active) << "from the game cameras";
  RenderLib::CZL_AfterEffectsConfig dusk;
  ASSERT_TRUE(categories.CopyCategoryParams("SampleTrack_Dusk", dusk)) << "[Dir] is the track's folder";
  EXPECT_FLOAT_EQ(dusk.Bloom.CLUT.Exposure, 0.7f);
  EXPECT_EQ(categories.FindCategory("Track")->GetSplineSampleKeyCount(), 2);

  // The race's weather picks its layer between the track and the cameras.
  struct WeatherCase {
    const char* weather;
    bool rain;
    bool sunGlow;
    float farHaze;
  };
  for (const WeatherCase& c : {WeatherCase{"Clear", false, true, 0.35f}, WeatherCase{"Cloudy", false, false, 0.5f},
                               WeatherCase{"Wet", false, false, 0.6f}, WeatherCase{"Rain", true, false, 0.7f}}) {
    CZL_AfxCategoryMng weathered;
    weathered.SetDataPath("Data\\Cameras\\Afx");
    weathered.SetVariable("AfxConfig", trackFile);
    weathered.SetVariable("Weather", c.weather);
    ASSERT_TRUE(weathered.LoadFile("Data\\Cameras\\Afx\\SampleTrack_AfxFlow.xml")) << c.weather;
    RenderLib::CZL_AfterEffectsConfig game;
    ASSERT_TRUE(weathered.CopyCategoryParams("GameCameras", game)) << c.weather;
    EXPECT_EQ(game.Rain.Active, c.rain) << c.weather;
    EXPECT_EQ(game.Drops.DoRender, c.rain) << c.weather << ": drops on the lens";
    EXPECT_EQ(game.Flare.RadialGlowActive, c.sunGlow) << c.weather;
    EXPECT_TRUE(game.Haze.HazeActive) << c.weather;
    EXPECT_FLOAT_EQ(game.Haze.FarStrength, c.farHaze) << c.weather;
    EXPECT_TRUE(game.MotionBlur.Active) << c.weather << ": the game cameras' own values stay";
  }

  XmlMetadataReader reader;
  auto* gamma = static_cast<CZL_AfxCorrectionBehaviour::SZL_Params*>(reader.ReadFile(
      "Data\\Cameras\\GammaCorrectionParams.xml", nullptr, CZL_AfxCorrectionBehaviour::SZL_Params::GetMetadata()));
  ASSERT_NE(gamma, nullptr);
  ASSERT_EQ(gamma->m_aParameters.Count(), 2);
  CZL_AfxCorrectionBehaviour correction;
  correction.SetParams(gamma);
  SZL_CameraData context;
  correction.Activate(context);
  EXPECT_GE(correction.GetOffset(0), 0);
  EXPECT_GE(correction.GetOffset(1), 0);
  context.m_AfterEffects.Bloom.CLUT.Exposure = 1.0f;
  correction.SetNormalizedMultiplier(1.0f);
  correction.Update(context);
  EXPECT_FLOAT_EQ(context.m_AfterEffects.Bloom.CLUT.Exposure, 1.3f) << "full brightness";
  CZL_AfxCorrectionBehaviour::SZL_Params::GetMetadata()->GetInstancer()->Destroy(gamma);
}

}  // namespace tv_cameras_startup
