// The race's camera frame: the race camera manager's frame over a game camera set holding the chase
// camera and the on-bike and rear cameras (the chase camera current), with its late pass, for a rider
// riding a circle; 10,000 frames timed one by one (mean and 99th percentile against the 16.7 ms
// frame budget), then the same frames of a bare camera manager whose one camera writes the view, as
// the baseline of bench/camera_frame.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraMng.h"
#include "cameralib/cameras/GameCameraPieces.h"
#include "cameralib/cameras/OnBikeCameras.h"
#include "cameralib/race/RaceCameraManager.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/render/Camera.h"
#include "renderlib/world/Base3dWorld.h"

namespace {

using namespace cameralib;

struct CircleRider : CZL_BaseTarget {
  KIV::GMatrix frame = KIV::GMatrix::IDENTITY;
  const KIV::GMatrix& GetMatrix(int) const override { return frame; }
  float GetSpeed() const override { return 15.0f; }
  void UpdateParts(SZL_CameraData& context) override {
    context.m_TargetFrame.m_Matrix = frame;
    context.m_TargetFrame.m_fSpeed = 15.0f;
    context.m_TargetFrame.m_vVelocity = {frame.m[2][0] * 15.0f, 0.0f, frame.m[2][2] * 15.0f};
  }
  void Move(int n) {
    const float a = 0.005f * static_cast<float>(n);
    frame.m[3][0] = 50.0f * std::sin(a);
    frame.m[3][2] = 50.0f * std::cos(a);
    frame.m[2][0] = std::cos(a);
    frame.m[2][2] = -std::sin(a);
    frame.m[0][0] = -std::sin(a);
    frame.m[0][2] = -std::cos(a);
  }
};

// A camera that only writes the view behind the rider.
class BareChase : public CZL_Camera {
 public:
  void Update(SZL_CameraData& context) override {
    CZL_Camera::Update(context);
    KIV::GMatrix t;
    GetCameraTargetMatrix(context, t);
    context.m_vInterest = {t.m[3][0], t.m[3][1] + 1.0f, t.m[3][2]};
    context.m_vPosition = {t.m[3][0] - 3.0f * t.m[2][0], t.m[3][1] + 1.0f, t.m[3][2] - 3.0f * t.m[2][2]};
  }
};

struct Figures {
  double mean = 0.0;
  double p99 = 0.0;
};

template <class Step>
Figures Time(int frames, Step&& step) {
  std::vector<double> us(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    step(i);
    us[static_cast<size_t>(i)] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }
  Figures f;
  for (double v : us) f.mean += v;
  f.mean /= static_cast<double>(frames);
  std::sort(us.begin(), us.end());
  f.p99 = us[static_cast<size_t>(frames * 99 / 100)];
  return f;
}

}  // namespace

int main() {
  constexpr int kFrames = 10000;
  RenderLib::Base3dWorld world("BenchRaceWorld");
  world.Initialize(1);
  KIV::CCamera engine(0);
  engine.SetViewport(0, 0, 1280, 720, 0.0f, 1.0f);
  world.SetCurrentCamera(&engine, 0);

  // The race tree as the camera files give it: the main record > "Cameras" > "Game Cameras".
  auto* main = MemNew<CZL_CameraMng::SZL_Params>();
  auto* cameras = MemNew<CZL_CameraSet::SZL_Params>();
  cameras->SetNameId("Cameras");
  auto* game = MemNew<CZL_CameraSet::SZL_Params>();
  game->SetNameId("Game Cameras");
  game->AddCamera(MemNew<CZL_Plx2001Camera::SZL_Params>());
  game->AddCamera(MemNew<CZL_InternalCamera::SZL_Params>());
  game->AddCamera(MemNew<CZL_PhysicCockpitCamera::SZL_Params>());
  game->AddCamera(MemNew<CZL_RearCamera::SZL_Params>());
  cameras->AddCamera(game);
  main->AddCamera(cameras);
  CircleRider rider;
  Figures race;
  {
    RaceCameraManager manager("BenchRaceCameras", 0, nullptr);
    manager.SetParams(main);
    manager.ReloadBehaviours();
    manager.Setup(nullptr, nullptr);
    manager.GetCameraData().m_pTarget = &rider;
    race = Time(kFrames, [&](int i) {
      rider.Move(i);
      manager.FrameUpdate(static_cast<float>(i) / 60.0f, 1.0f / 60.0f, &world, nullptr);
      manager.RunLateCameras(&engine);
    });
  }
  MemDelete(main);

  Figures bare;
  {
    CZL_CameraMng::SZL_Params root;
    CZL_CameraMng manager("BenchBare", 0, nullptr);
    manager.SetParams(&root);
    CZL_Camera::SZL_Params record;
    auto* chase = MemNew<BareChase>();
    chase->SetParams(&record);
    manager.AddChild(chase);
    manager.SetManager(&manager, &manager);
    manager.GetCameraData().m_pTarget = &rider;
    SZL_CameraFrame frame;
    frame.m_pEngineCamera = &engine;
    frame.m_pWorld = &world;
    frame.m_fRealTimeStep = frame.m_fGameTimeStep = 1.0f / 60.0f;
    bare = Time(kFrames, [&](int i) {
      rider.Move(i);
      manager.Update(frame);
    });
  }
  world.SetCurrentCamera(nullptr, 0);
  std::printf("race camera frame (chase camera current, late pass), %d frames:\n", kFrames);
  std::printf("  mean %8.2f us   99th percentile %8.2f us   (%.3f%% / %.3f%% of the 16.7 ms budget)\n", race.mean,
              race.p99, 100.0 * race.mean / 16667.0, 100.0 * race.p99 / 16667.0);
  std::printf("bare camera manager frame (one camera writing the view):\n");
  std::printf("  mean %8.2f us   99th percentile %8.2f us\n", bare.mean, bare.p99);
  if (bare.mean > 0.0) std::printf("ratio race / bare (mean) %8.3f\n", race.mean / bare.mean);
  return 0;
}
