// The sample camera files as the game reads them (binary images through the metadata reader): the
// main record and the smoothing rules drive a manager whose sets hold probe cameras round a rider
// riding a circle; scripted switches give the blends the rules name, no cut, and the same engine
// camera matrices on a second run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "ProbeCameras.h"
#include "cameralib/CameraMng.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/render/Camera.h"
#include "xmllib/tests/XmlTestSupport.h"
#include "renderlib/Base3dWorld.h"

namespace samplecameras_tests {

using cameralib::CZL_CameraMng;
using cameralib::CZL_CameraSet;

std::string SampleText(const char* name) {
  std::ifstream in(std::string(CAMERALIB_SAMPLE_DATA) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SampleCameras : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    XmlFolderTest::SetUp();
    ASSERT_TRUE(MakeImage("Data/Cameras/RaceCameraManager.xml", SampleText("RaceCameraManager.xml")));
    ASSERT_TRUE(MakeImage("Data/Cameras/RaceSmoothingRules.xml", SampleText("RaceSmoothingRules.xml")));
  }

  template <class T>
  T* Read(const char* path) {
    XmlMetadataReader reader;
    return static_cast<T*>(reader.ReadFile(path, nullptr, T::GetMetadata()));
  }

  struct Frame {
    float local[16];
    bool cut;
    bool blending;
    float duration;
    int type;
    int function;
  };

  // One race of 600 fixed-step frames with the script's switches; the frames as the engine saw them.
  std::vector<Frame> Race() {
    auto* main = Read<CZL_CameraMng::SZL_Params>("Data\\Cameras\\RaceCameraManager.xml");
    auto* rules = Read<CZL_CameraMng::SZL_SmoothTransitionRuleSet>("Data\\Cameras\\RaceSmoothingRules.xml");
    EXPECT_NE(main, nullptr);
    EXPECT_NE(rules, nullptr);
    if (main == nullptr || rules == nullptr) return {};
    // The race's camera sets, as the camera files of the race would add them.
    auto* game = MemNew<CZL_CameraSet::SZL_Params>();
    game->SetNameId("Game");
    game->AddCamera(probe::MakeProbe("Chase", "race", {0.0f, 2.5f, -6.0f}));
    game->AddCamera(probe::MakeProbe("CrashCamera", "race", {5.0f, 1.0f, 2.0f}));
    auto* tv = MemNew<CZL_CameraSet::SZL_Params>();
    tv->SetNameId("TV");
    tv->AddCamera(probe::MakeProbe("TV_Gate", "race", {-12.0f, 4.0f, 10.0f}));
    tv->AddCamera(probe::MakeProbe("TV_Helicopter", "race", {0.0f, 30.0f, -5.0f}));
    main->AddCamera(game);
    main->AddCamera(tv);

    RenderLib::Base3dWorld world("SampleCameras");
    world.Initialize(1);
    KIV::CCamera engine(0);
    engine.SetViewport(0, 0, 1280, 720, 0.0f, 1.0f);
    probe::ScriptedTarget rider;
    std::vector<Frame> frames;
    {
      CZL_CameraMng manager("RaceCameras", 0, nullptr);
      manager.SetSmoothTransitionRules(rules);
      manager.SetParams(main);
      manager.ReloadBehaviours();
      manager.AttachBehaviours(&manager);
      manager.GetCameraData().m_pTarget = &rider;
      // The main record's own cameras (the start lights', the finish's) come first; the race shows
      // its game cameras.
      manager.SelectCameraByPath("Game\\Chase");
      cameralib::SZL_CameraFrame record;
      record.m_pEngineCamera = &engine;
      record.m_pWorld = &world;
      record.m_fRealTimeStep = record.m_fGameTimeStep = 1.0f / 60.0f;
      for (int f = 0; f < 600; ++f) {
        // 12 m/s round a circle of 40 m.
        const float a = 0.3f * static_cast<float>(f) / 60.0f;
        rider.m_Frame.m[3][0] = 40.0f * std::cos(a);
        rider.m_Frame.m[3][2] = 40.0f * std::sin(a);
        rider.m_Frame.m[2][0] = -std::sin(a);
        rider.m_Frame.m[2][2] = std::cos(a);
        rider.m_Frame.m[0][0] = std::cos(a);
        rider.m_Frame.m[0][2] = std::sin(a);
        if (f == 100) manager.SelectCameraByPath("TV\\TV_Gate");
        if (f == 250) manager.SelectCameraByPath("TV\\TV_Helicopter");
        if (f == 400) manager.SelectCameraByPath("Game\\CrashCamera");
        if (f == 500) manager.SelectCameraByPath("Game\\Chase");
        const int cuts = world.GetViewportRecord(0)->cuts;
        manager.Update(record);
        Frame out{};
        std::memcpy(out.local, engine.GetLocalMatrix(), sizeof out.local);
        out.cut = world.GetViewportRecord(0)->cuts != cuts;
        const cameralib::SZL_SmoothTransitionState& blend = manager.GetCameraData().m_SmoothTransition;
        out.blending = blend.IsRunning();
        out.duration = blend.m_fDuration;
        out.type = blend.m_iType;
        out.function = blend.m_iFunction;
        frames.push_back(out);
      }
      manager.SetSmoothTransitionRules(nullptr);
    }
    CZL_CameraMng::SZL_Params::GetMetadata()->GetInstancer()->Destroy(main);
    CZL_CameraMng::SZL_SmoothTransitionRuleSet::GetMetadata()->GetInstancer()->Destroy(rules);
    return frames;
  }
};

TEST_F(SampleCameras, TheMainRecordAndTheRulesReadAsTheGameReadsThem) {
  auto* main = Read<CZL_CameraMng::SZL_Params>("Data\\Cameras\\RaceCameraManager.xml");
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(main->CustomTargetsFromScene.Count(), 1);
  EXPECT_EQ(main->CustomTargetsFromScene[0].Object, CObjectId("StartGantry"));
  EXPECT_EQ(main->CustomTargetsFromScene[0].Target, CObjectId("StartLine"));
  CZL_CameraMng::SZL_Params::GetMetadata()->GetInstancer()->Destroy(main);

  auto* rules = Read<CZL_CameraMng::SZL_SmoothTransitionRuleSet>("Data\\Cameras\\RaceSmoothingRules.xml");
  ASSERT_NE(rules, nullptr);
  ASSERT_EQ(rules->m_oRules.Count(), 4);
  EXPECT_TRUE(rules->m_oRules[0].m_TransitionInfo.m_bCommutative);
  EXPECT_EQ(rules->m_oRules[1].m_ToCamera, CObjectId("CrashCamera"));
  EXPECT_FLOAT_EQ(rules->m_oRules[1].m_TransitionInfo.m_fDuration, 0.5f);
  EXPECT_EQ(rules->m_oRules[1].m_TransitionInfo.m_eInterpolationFunction, cameralib::eFunctionPseudoExponential);
  EXPECT_EQ(rules->m_oRules[3].m_TransitionInfo.m_eInterpolationType, filters::eSphericalInterpolation);
  EXPECT_FALSE(rules->m_oRules[2].m_TransitionInfo.m_bCommutative) << "unset values keep the switch defaults";
  CZL_CameraMng::SZL_SmoothTransitionRuleSet::GetMetadata()->GetInstancer()->Destroy(rules);
}

TEST_F(SampleCameras, SixHundredFramesOfScriptedSwitchesBlendAsTheRulesSayAndReplayAlike) {
  const std::vector<Frame> first = Race();
  ASSERT_EQ(first.size(), 600u);
  // Each switch blends for what its rule gives: chase to gate by the commutative chase rule, gate to
  // helicopter by the later of two rules, into the crash camera by its own rule, back to the chase
  // camera by the default.
  const struct {
    int frame;
    float duration;
    int type;
    int function;
  } switches[] = {{100, 1.0f, 1, 2}, {250, 1.5f, 3, 5}, {400, 0.5f, 2, 4}, {500, 2.0f, 2, 2}};
  for (const auto& s : switches) {
    const Frame& f = first[s.frame];
    EXPECT_TRUE(f.blending) << s.frame;
    EXPECT_FLOAT_EQ(f.duration, s.duration) << s.frame;
    EXPECT_EQ(f.type, s.type) << s.frame;
    EXPECT_EQ(f.function, s.function) << s.frame;
    const int length = static_cast<int>(std::lround(s.duration * 60.0f));
    if (s.frame + length - 2 < 600) {
      EXPECT_TRUE(first[s.frame + length - 2].blending) << s.frame;
    }
    if (s.frame + length + 1 < 600) {
      EXPECT_FALSE(first[s.frame + length + 1].blending) << s.frame;
    }
  }
  int cuts = 0;
  for (const Frame& f : first) cuts += f.cut ? 1 : 0;
  EXPECT_EQ(cuts, 0) << "every switch blends";
  // Before each switch the engine camera shows the camera of the script, placed from the rider.
  const float a = 0.3f * 99.0f / 60.0f;
  const float chaseX = 40.0f * std::cos(a) + 6.0f * std::sin(a);
  EXPECT_NEAR(first[99].local[12], chaseX, 1e-3f);
  EXPECT_NEAR(first[99].local[13], 2.5f, 1e-4f);
  // The second race sees the same frames, bit for bit.
  const std::vector<Frame> second = Race();
  ASSERT_EQ(second.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    ASSERT_EQ(std::memcmp(first[i].local, second[i].local, sizeof first[i].local), 0) << "frame " << i;
  }
}

}  // namespace samplecameras_tests
