// Cameras that last a time: timed cameras and their fraction, VCR player cameras playing a recorded
// track round a moving rider, spline-attached TV cameras along a closed track, and the behaviour that
// drives a timed camera from the race clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ProbeCameras.h"
#include "cameralib/CameraMng.h"
#include "cameralib/EasingCurves.h"
#include "cameralib/TrackBehaviours.h"
#include "cameralib/VcrTrack.h"
#include "cameralib/cameras/CameraSetVariants.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/tracks/TimedCameras.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/render/Camera.h"
#include "physics/splines/SplineRangeMapper.h"
#include "renderlib/Base3dWorld.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace timed_cameras_tests {

using namespace cameralib;

// A closed track along x: a point's parameter is its x.
class LineTrack : public curvelib::AbstractParametricCurve<KIV::GVector3> {
 public:
  float GetParameter(const KIV::GVector3& point) const override { return point.x; }
  float GetLength() const override { return 1000.0f; }
};

class TrackManager : public CZL_CameraMng {
 public:
  TrackManager() : CZL_CameraMng("TimedCams", 0, nullptr) {}
  const curvelib::AbstractParametricCurve<KIV::GVector3>* GetTrackSpline() const override { return &m_Track; }
  LineTrack m_Track;
};

// A rider that may ride off the guidance line.
class Rider : public probe::ScriptedTarget {
 public:
  bool FollowsGuidanceSpline() const override { return m_bGuided; }
  bool m_bGuided = true;
};

// Writes a track file: count key frames, key i at local (i, 2, 0) looking at (i, 0, 5), focal 0.5.
void WriteTrack(const char* path, int count, float length) {
  FILE* f = std::fopen(path, "wb");
  ASSERT_NE(f, nullptr);
  auto put = [&](const void* p) { std::fwrite(p, 4, 1, f); };
  const int one = 1;
  const float speed = 1.0f;
  put(&count);
  put(&length);
  put(&speed);
  for (int i = 0; i < count; ++i) {
    const float x = static_cast<float>(i);
    const float v[12] = {x, 2, 0, x, 0, 5, 0, 1, 0, 0.5f, 1, 100};
    put(&one);
    for (int s = 0; s < 3; ++s) {
      put(&one);
      for (int j = 0; j < 3; ++j) put(&v[s * 3 + j]);
    }
    for (int j = 9; j < 12; ++j) put(&v[j]);
  }
  std::fclose(f);
}

class TimedCameraTree : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    XmlFolderTest::SetUp();
    engineCamera.SetViewport(0, 0, 1280, 720, 0.0f, 1.0f);
    world.Initialize(1);
    manager.GetCameraData().m_pTarget = &rider;
  }
  template <class P>
  P* Read(const std::string& element) {
    CZL_XmlDoc* doc = Parse("Data/Cameras/Timed.xml", "<?xml version=\"1.0\"?>\n" + element);
    if (doc == nullptr) return nullptr;
    XmlMetadataReader reader;
    return static_cast<P*>(reader.ReadElement(doc->GetRoot(), nullptr, P::GetMetadata()));
  }
  void Build() {
    manager.SetParams(&root);
    manager.ReloadBehaviours();
    manager.AttachBehaviours(&manager);
  }
  void Frame(float step) {
    SZL_CameraFrame frame;
    frame.m_pEngineCamera = &engineCamera;
    frame.m_fRealTimeStep = step;
    frame.m_fGameTimeStep = step;
    frame.m_pWorld = &world;
    manager.Update(frame);
  }
  template <class T>
  T* Find(const char* path) {
    return dynamic_cast<T*>(manager.FindByPath(path));
  }
  CZL_TimedCameraSet::SZL_Params* AddTimedSet(const char* name) {
    auto* set = MemNew<CZL_TimedCameraSet::SZL_Params>();
    set->SetNameId(name);
    set->m_bStartWithRandomCamera = false;
    root.AddCamera(set);
    return set;
  }

  CZL_CameraMng::SZL_Params root;  // outlives the manager
  Rider rider;
  KIV::CCamera engineCamera{0};
  RenderLib::Base3dWorld world{"TimedCamerasWorld"};
  TrackManager manager;
};

// ---- timed camera ----

TEST(TimedCamera, WritesTheFractionOfItsDurationBeforeItsBehavioursRun) {
  struct Case {
    float domain, elapsed, fraction;
  } cases[] = {{0.0f, 3.0f, 0.0f}, {4.0f, 6.0f, 1.0f}, {4.0f, 1.0f, 0.25f}, {4.0f, -2.0f, 0.0f}, {0.00005f, 1.0f, 0.0f}};
  for (const Case& c : cases) {
    CZL_TimedCamera::SZL_Params record;
    CZL_TimedCamera camera;
    camera.SetParams(&record);
    camera.SetTime(c.elapsed, c.domain);
    SZL_CameraData context;
    camera.UpdateBehaviours(context);
    EXPECT_FLOAT_EQ(context.m_fTimedFraction, c.fraction) << c.domain << " " << c.elapsed;
    EXPECT_FLOAT_EQ(context.m_fTimedDuration, c.domain);
  }
  SZL_CameraData fresh;
  EXPECT_EQ(fresh.m_fTimedFraction, -1.0f);
  EXPECT_EQ(fresh.m_fTimedDuration, 1.0f);
  EXPECT_EQ(fresh.m_fRaceClock, 0.0f);

  CZL_TimedCamera::SZL_Params record;
  EXPECT_EQ(record.m_fDomainDuration, 4.0f);
  EXPECT_EQ(record.m_eTimeFunction, 1);
  CZL_TimedCamera camera;
  camera.SetParams(&record);
  EXPECT_TRUE(camera.SetTime(3.0f, 4.0f));
  EXPECT_FALSE(camera.SetTime(5.0f, 4.0f)) << "past its duration";
  camera.SetTime(1.0f, 4.0f);
  EXPECT_EQ(camera.GetMappedTime(), 1.0f) << "linear";
  record.m_eTimeFunction = eFunctionSShapedPolynomial;
  EXPECT_FLOAT_EQ(camera.GetMappedTime(), EvaluateEasingCurve(2, 0.25f) * 4.0f);
  camera.SetTime(9.0f, 4.0f);
  EXPECT_FLOAT_EQ(camera.GetMappedTime(), 4.0f) << "the easing holds the end of the domain";
}

TEST_F(TimedCameraTree, ATimedSetCyclesThreeTimedCamerasByTheirDurations) {
  CZL_TimedCameraSet::SZL_Params* set = AddTimedSet("Tv");
  set->m_bRepeat = true;
  const float durations[] = {1.0f, 2.0f, 3.0f};
  const char* names[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    auto* camera = MemNew<CZL_TimedCamera::SZL_Params>();
    camera->SetNameId(names[i]);
    camera->m_fDomainDuration = durations[i];
    set->AddCamera(camera);
  }
  Build();
  // Which camera shows in each half second of two rounds of 6 s.
  std::string seen;
  for (int frame = 0; frame < 24; ++frame) {
    Frame(0.5f);
    CZL_Camera* leaf = manager.GetLeafCamera();
    seen += leaf == Find<CZL_Camera>("Tv\\A") ? 'A' : leaf == Find<CZL_Camera>("Tv\\B") ? 'B' : 'C';
  }
  // Runs of one camera: a shows at 0, 0.5 and 1 s (its end included), b up to 3 s, c up to 6 s, then
  // the sequence starts again at 0.5 s.
  std::vector<std::pair<char, int>> runs;
  for (char c : seen) {
    if (runs.empty() || runs.back().first != c) runs.push_back({c, 0});
    ++runs.back().second;
  }
  ASSERT_GE(runs.size(), 5u) << seen;
  EXPECT_EQ(runs[0], std::make_pair('A', 3)) << seen;
  EXPECT_EQ(runs[1], std::make_pair('B', 4)) << seen;
  EXPECT_EQ(runs[2], std::make_pair('C', 6)) << seen;
  EXPECT_EQ(runs[3], std::make_pair('A', 2)) << seen;
  EXPECT_EQ(runs[4].first, 'B') << seen;
}

TEST_F(TimedCameraTree, AVcrPlayerCameraPlaysItsTrackRoundTheMovingRiderOverItsTime) {
  WriteTrack("Ten.trk", 10, 5.0f);
  CZL_TimedCameraSet::SZL_Params* set = AddTimedSet("Replay");
  for (const char* name : {"Fly", "Again"}) {
    auto* player = Read<CZL_VcrPlayerCamera::SZL_Params>("<VcrPlayerCamera szTrackName=\"Ten.trk\"/>");
    ASSERT_NE(player, nullptr);
    player->SetNameId(name);
    set->AddCamera(player);
  }
  Build();
  EXPECT_EQ(manager.GetCameraData().m_TrackRegistry.GetCount(), 1) << "two cameras naming one file share a track";
  auto* fly = Find<CZL_VcrPlayerCamera>("Replay\\Fly");
  ASSERT_NE(fly, nullptr);
  EXPECT_FLOAT_EQ(fly->GetDuration(), 5.0f) << "the track's length, known from set-up";

  // The rider moves 1 m along z per frame of 0.25 s; the track is local to it.
  float z = 0.0f;
  for (int frame = 0; frame < 10; ++frame) {
    rider.Place(100.0f, 0.0f, z);
    Frame(0.25f);
    z += 1.0f;
  }
  // The tenth frame showed the track at 2.25 s: halfway between key frames 4 and 5.
  const SZL_CameraData& view = manager.GetCameraData();
  EXPECT_EQ(manager.GetLeafCamera(), fly);
  EXPECT_NEAR(view.m_vPosition.x, 104.5f, 1e-3f);
  EXPECT_NEAR(view.m_vPosition.y, 2.0f, 1e-3f);
  EXPECT_NEAR(view.m_vPosition.z, 9.0f, 1e-3f) << "carried by the rider";
  EXPECT_NEAR(view.m_vInterest.z, 14.0f, 1e-3f);
  EXPECT_NEAR(view.m_fFov, 0.5f, 1e-6f);
  EXPECT_NEAR(view.m_fTimedFraction, 2.25f / 5.0f, 1e-5f);
  // After 5 s the set moves on to the second camera, which starts its track again.
  for (int frame = 0; frame < 12; ++frame) {
    rider.Place(100.0f, 0.0f, z);
    Frame(0.25f);
  }
  EXPECT_EQ(manager.GetLeafCamera(), Find<CZL_Camera>("Replay\\Again"));
  // The 22nd frame is 5.25 s into the set: 0.25 s into the second track, key frame 0.5.
  EXPECT_NEAR(manager.GetCameraData().m_vPosition.x, 100.5f, 1e-3f);

  // A name without a file leaves an empty registered track that plays nothing.
  CZL_VcrPlayerCamera::SZL_Params missingRecord;
  missingRecord.szTrackName = "Missing.trk";
  CZL_VcrPlayerCamera missing;
  missing.SetParams(&missingRecord);
  missing.BindManager(&manager, nullptr);
  SZL_CameraData& context = manager.GetCameraData();
  missing.Activate(context);
  ASSERT_NE(missing.GetTrack(), nullptr);
  EXPECT_EQ(missing.GetDuration(), 0.0f);
  context.m_vPosition = {7.0f, 7.0f, 7.0f};
  missing.Update(context);
  EXPECT_EQ(context.m_vPosition.x, 7.0f);
  missing.Deactivate(context);
  EXPECT_EQ(missing.GetTrack(), nullptr);
}

TEST_F(TimedCameraTree, SplineAttachedCamerasTakeTheirStretchesOfAClosedTrack) {
  auto* set = MemNew<CZL_SplineCameraSet::SZL_Params>();
  set->SetNameId("Tv");
  root.AddCamera(set);
  // Listed out of track order: the set orders them.
  for (float at : {900.0f, 100.0f, 400.0f}) {
    auto* camera = Read<CZL_SplineAttachedCamera::SZL_Params>(
        "<SplineAttachedCamera m_vActivationPoint=\"" + std::to_string(at) + ",0,0\" m_bVehicleAttachedMotionBlur=\"false\"/>");
    ASSERT_NE(camera, nullptr);
    camera->SetNameId(std::to_string(static_cast<int>(at)).c_str());
    set->AddCamera(camera);
  }
  Build();
  auto* first = Find<CZL_SplineAttachedCamera>("Tv\\100");
  auto* middle = Find<CZL_SplineAttachedCamera>("Tv\\400");
  auto* last = Find<CZL_SplineAttachedCamera>("Tv\\900");
  ASSERT_TRUE(first != nullptr && middle != nullptr && last != nullptr);
  EXPECT_FLOAT_EQ(first->GetStartPosition(), 100.0f);
  EXPECT_FLOAT_EQ(first->GetDuration(), 300.0f);
  EXPECT_FLOAT_EQ(middle->GetDuration(), 500.0f);
  EXPECT_FLOAT_EQ(last->GetDuration(), 200.0f) << "900 round the end to 100";
  EXPECT_EQ(first->GetMode(), 1) << "a TV camera";
  EXPECT_EQ(first->GetOwnerSet(), Find<CZL_CameraSet>("Tv"));

  rider.m_bOnTrack = true;
  struct Case {
    float distance;
    CZL_Camera* camera;
    float fraction;
  } cases[] = {{450.0f, middle, 0.1f}, {950.0f, last, 0.25f}, {50.0f, last, 0.75f}, {100.0f, first, 0.0f}};
  for (const Case& c : cases) {
    rider.m_fTrackDistance = c.distance;
    manager.GetCameraData().m_AfterEffects.MotionBlur.TargetModeSpeed = true;
    Frame(1.0f / 60.0f);
    Frame(1.0f / 60.0f);
    EXPECT_EQ(manager.GetLeafCamera(), c.camera) << c.distance;
    EXPECT_NEAR(manager.GetCameraData().m_fTimedFraction, c.fraction, 1e-5f) << c.distance;
    EXPECT_EQ(manager.GetMode(), 1);
    EXPECT_FALSE(manager.GetCameraData().m_AfterEffects.MotionBlur.TargetModeSpeed) << "the record's motion blur mode";
  }
}

// ---- the timed behaviour ----

TEST_F(TimedCameraTree, TheTimedBehaviourDrivesItsCameraFromTheRaceClock) {
  auto* holder = MemNew<CZL_TimedCamera::SZL_Params>();
  holder->SetNameId("Holder");
  auto* behaviour = MemNew<CZL_TimedCamBehaviour::SZL_Params>();
  behaviour->m_CameraName = "Driven";
  behaviour->m_ResetEventName = "Camera/TimedCams/Go";
  holder->m_oBehaviours.PushBack(behaviour);
  root.AddCamera(holder);
  CZL_TimedCameraSet::SZL_Params* set = AddTimedSet("Driven");
  for (float d : {4.0f, 5.0f, 6.0f}) {
    auto* camera = MemNew<CZL_TimedCamera::SZL_Params>();
    camera->m_fDomainDuration = d;
    set->AddCamera(camera);
  }
  Build();
  CZL_Camera* holderCamera = Find<CZL_Camera>("Holder");
  ASSERT_NE(holderCamera, nullptr);
  ASSERT_EQ(holderCamera->GetBehaviourCount(), 1);
  auto* timed = dynamic_cast<CZL_TimedCamBehaviour*>(holderCamera->GetBehaviour(0));
  ASSERT_NE(timed, nullptr);
  SZL_CameraData& context = manager.GetCameraData();
  auto* driven = Find<CZL_TimedCameraSet>("Driven");
  driven->Activate(context);

  EventRegistry::GetInstance()->RaiseEvent("Camera/TimedCams/Go", nullptr, nullptr);
  EXPECT_FLOAT_EQ(timed->GetDuration(), 15.0f) << "4 + 5 + 6";
  context.m_fRaceClock = 6.0f;
  timed->Update(context);
  EXPECT_FLOAT_EQ(driven->GetElapsed(), 6.0f) << "the set's time is the race clock";

  // 20 s of a 15 s duration: off the guidance line the behaviour keeps driving.
  rider.m_bGuided = false;
  context.m_fRaceClock = 20.0f;
  timed->Update(context);
  EXPECT_FLOAT_EQ(timed->GetElapsed(), 20.0f);
  // Under guidance it stops, then takes the clock again and drives on the frame after.
  rider.m_bGuided = true;
  timed->Update(context);
  EXPECT_EQ(timed->GetElapsed(), -1.0f);
  context.m_fRaceClock = 21.0f;
  timed->Update(context);
  EXPECT_EQ(timed->GetElapsed(), 21.0f);
  timed->Update(context);
  EXPECT_EQ(timed->GetElapsed(), -1.0f) << "still past its duration";

  // Nothing to drive and no reset: the duration stays the first 1 s, so the clock runs past it.
  CZL_TimedCamBehaviour::SZL_Params record;
  record.m_fDuration = 10.0f;
  CZL_TimedCamBehaviour lone;
  lone.SetParams(&record);
  lone.SetOwner(nullptr, nullptr);
  context.m_fRaceClock = 2.0f;
  lone.Update(context);
  EXPECT_EQ(lone.GetElapsed(), 2.0f);
  lone.Update(context);
  EXPECT_EQ(lone.GetElapsed(), -1.0f);
}

TEST(BehavRecorder, TheFactoryMakesItAndItBindsItsControlsOnActivation) {
  CZL_BehavRecorder::SZL_Params record;
  CZL_Behaviour* made = CZL_BehaviourFactory::Instance()->Create(&record);
  auto* recorder = dynamic_cast<CZL_BehavRecorder*>(made);
  ASSERT_NE(recorder, nullptr);
  SZL_CameraData context;
  recorder->Activate(context);
  recorder->Update(context);
  EXPECT_EQ(recorder->GetController().GetCurrentTrack(), nullptr) << "it records nothing by itself";
  CZL_BehaviourFactory::Instance()->Destroy(made);
}

}  // namespace timed_cameras_tests
