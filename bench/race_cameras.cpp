// The race's camera frame: the race camera manager's frame over a game camera set holding the chase
// camera and the on-bike and rear cameras (the chase camera current), with its late pass, for a rider
// riding a circle; 10,000 frames timed one by one (mean and 99th percentile against the 16.7 ms
// frame budget), then the same frames of a bare camera manager whose one camera writes the view, as
// the baseline of bench/camera_frame. Then the chase camera alone against the chase camera with its
// behaviour chain as the sample camera file gives it (smorzer, collision, shake), its rider riding
// the sample track's centre line over the track's ground: the chain's cost as a ratio. Then the
// replay set's fixed and freeze cameras (each half of the frames) against the game set's frame. Last,
// a trackside TV camera over a field of 22 riders: alone, and with the TV operator behaviour framing
// the 22 interest points the multiple-targets behaviour offers it each frame.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CollisionBehaviours.h"
#include "cameralib/ShakeBehaviours.h"
#include "cameralib/SmoothingBehaviours.h"
#include "cameralib/CameraData.h"
#include "cameralib/cameras/FixedCameras.h"
#include "cameralib/cameras/GameCameraPieces.h"
#include "cameralib/cameras/OnBikeCameras.h"
#include "cameralib/race/RaceCameraManager.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/render/Camera.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/AdjMapFollower.h"
#include "renderlib/world/Base3dWorld.h"
#include "tools/trackmake/TrackBuilder.h"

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

// The sample track's ground and a rider riding its centre line at 15 m/s on its own ground follower.
struct TrackRider : CZL_BaseTarget {
  TrackRider() {
    std::ifstream in(ZEPH_SAMPLE_TRACK_SOURCE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    trackmake::TrackDescription description;
    if (!trackmake::ParseTrack(text.str(), description, error)) return;
    trackmake::TrackBuilder builder(description);
    const std::vector<uint8_t> bytes = trackmake::WriteAdj(builder.BuildMesh(), 5);
    if (map.LoadFromBuffer(bytes.data(), bytes.size(), false) != 0) return;
    line = builder.GetCentreLine();
    if (line.size() < 2) return;
    ground.reset(map.CreateFollowerAt(line[0].x, line[0].z));
  }
  bool Ready() const { return ground != nullptr; }
  const KIV::GMatrix& GetMatrix(int) const override { return frame; }
  float GetSpeed() const override { return 15.0f; }
  void UpdateParts(SZL_CameraData& context) override {
    context.m_TargetFrame.m_Matrix = frame;
    context.m_TargetFrame.m_fSpeed = 15.0f;
    context.m_TargetFrame.m_vVelocity = {frame.m[2][0] * 15.0f, frame.m[2][1] * 15.0f, frame.m[2][2] * 15.0f};
    context.m_TargetFrame.m_pTerrainFollower = ground.get();
  }
  // Frame n: 0.25 m further along the line, on the ground.
  void Move(int n) {
    const float along = 0.25f * static_cast<float>(n);
    const size_t count = line.size();
    const size_t i = static_cast<size_t>(along) % count;
    const float f = along - std::floor(along);
    const trackmake::CentreSample& a = line[i];
    const trackmake::CentreSample& b = line[(i + 1) % count];
    float dx = b.x - a.x, dz = b.z - a.z;
    const float l = std::sqrt(dx * dx + dz * dz);
    if (l > 1e-6f) {
      dx /= l;
      dz /= l;
    }
    const KIV::GVector3 p{a.x + (b.x - a.x) * f, 100.0f, a.z + (b.z - a.z) * f};
    ground->MoveTo(p);
    frame = KIV::GMatrix::IDENTITY;
    frame.m[2][0] = dx;
    frame.m[2][2] = dz;
    frame.m[0][0] = dz;
    frame.m[0][2] = -dx;
    frame.m[3][0] = p.x;
    frame.m[3][1] = ground->GetPosition().y;
    frame.m[3][2] = p.z;
  }
  CZL_AdjMap map;
  std::vector<trackmake::CentreSample> line;
  std::unique_ptr<CollisionLib::TerrainFollower> ground;
  KIV::GMatrix frame = KIV::GMatrix::IDENTITY;
};

// The race tree with the chase camera alone; with chain, the chase record carries the sample file's
// smorzer, collision and shake.
CZL_CameraMng::SZL_Params* ChaseTree(bool chain) {
  auto* main = MemNew<CZL_CameraMng::SZL_Params>();
  auto* cameras = MemNew<CZL_CameraSet::SZL_Params>();
  cameras->SetNameId("Cameras");
  auto* game = MemNew<CZL_CameraSet::SZL_Params>();
  game->SetNameId("Game Cameras");
  auto* chase = MemNew<CZL_Plx2001Camera::SZL_Params>();
  if (chain) {
    auto* smorzer = MemNew<CZL_BehavSmorzer::SZL_Params>();
    smorzer->m_fNaturalFrequency = 1.6f;
    smorzer->m_fExtraNaturalFrequency = 2.4f;
    smorzer->m_fExtraCorrectionFactor = 0.8f;
    smorzer->m_fMinDistFromInterest = 1.5f;
    smorzer->m_sDependency.m_sInputName = "Velocity";
    smorzer->m_sDependency.m_fInputStart = 40.0f;
    smorzer->m_sDependency.m_fInputEnd = 120.0f;
    auto* collision = MemNew<CZL_BehavCollision::SZL_Params>();
    collision->m_fCollTrackThreshold = 0.3f;
    collision->m_fPersistentResolutionHalvingTime = 0.3f;
    auto* shake = MemNew<CZL_BehavShake::SZL_Params>();
    shake->m_vMaxShift = {0.02f, 0.04f, 0.0f};
    shake->m_fMaxFrequency = 12.0f;
    shake->m_sAmplitudeDependency.m_sInputName = "Velocity";
    shake->m_sAmplitudeDependency.m_fInputStart = 20.0f;
    shake->m_sAmplitudeDependency.m_fInputEnd = 140.0f;
    shake->m_sFrequencyDependency.m_sInputName = "AccelerationY";
    shake->m_sFrequencyDependency.m_fInputEnd = 30.0f;
    chase->m_oBehaviours.PushBack(smorzer);
    chase->m_oBehaviours.PushBack(collision);
    chase->m_oBehaviours.PushBack(shake);
  }
  game->AddCamera(chase);
  cameras->AddCamera(game);
  main->AddCamera(cameras);
  return main;
}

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

// A trackside camera at (20, 6, 0) looking at the field's centre, the view a TV camera builds.
class TracksideTv : public CZL_Camera {
 public:
  void Update(SZL_CameraData& context) override {
    CZL_Camera::Update(context);
    context.m_vPosition = {20.0f, 6.0f, 0.0f};
    context.m_vInterest = {0.0f, 0.0f, 0.0f};
    context.m_vUp = {0.0f, 1.0f, 0.0f};
  }
};

// The 22 riders of frame n, strung out round a 50 m circle at 15 m/s, as interest points.
void OfferField(SZL_CameraData& context, int n) {
  context.m_InterestPoints.Clear();
  context.m_fTotalInterestImportance = 0.0f;
  for (int r = 0; r < 22; ++r) {
    const float a = 0.005f * static_cast<float>(n) - 0.06f * static_cast<float>(r);
    context.AddInterestPoint({50.0f * std::sin(a), 0.0f, 50.0f * std::cos(a)},
                             {15.0f * std::cos(a), 0.0f, -15.0f * std::sin(a)}, r == 0 ? 300.0f : 100.0f);
  }
  context.m_iMainInterestPoint = 0;
}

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
  // The chase camera alone, then with its behaviour chain, on the sample track.
  TrackRider trackRider;
  Figures alone, chained;
  int behaviours = 0;
  if (trackRider.Ready()) {
    for (int pass = 0; pass < 2; ++pass) {
      CZL_CameraMng::SZL_Params* tree = ChaseTree(pass == 1);
      {
        RaceCameraManager manager(pass == 1 ? "BenchChaseChain" : "BenchChaseAlone", 0, nullptr);
        manager.SetParams(tree);
        manager.ReloadBehaviours();
        manager.Setup(nullptr, nullptr);
        manager.GetCameraData().m_pTarget = &trackRider;
        const Figures f = Time(kFrames, [&](int i) {
          trackRider.Move(i);
          manager.FrameUpdate(static_cast<float>(i) / 60.0f, 1.0f / 60.0f, &world, nullptr);
          manager.RunLateCameras(&engine);
        });
        (pass == 1 ? chained : alone) = f;
        if (CZL_Camera* leaf = manager.GetLeafCamera()) behaviours = pass == 1 ? leaf->GetBehaviourCount() : behaviours;
      }
      MemDelete(tree);
    }
  }
  // The replay set: the camera beside the bike, then the frozen view, over the game set's chase camera.
  Figures replay;
  {
    auto* tree = MemNew<CZL_CameraMng::SZL_Params>();
    auto* set = MemNew<CZL_CameraSet::SZL_Params>();
    set->SetNameId("Cameras");
    auto* gameSet = MemNew<CZL_CameraSet::SZL_Params>();
    gameSet->SetNameId("Game Cameras");
    gameSet->AddCamera(MemNew<CZL_Plx2001Camera::SZL_Params>());
    auto* replaySet = MemNew<CZL_CameraSet::SZL_Params>();
    replaySet->SetNameId("Replay");
    auto* beside = MemNew<CZL_FixedCamera::SZL_Params>();
    beside->m_bLocalToTarget = true;
    replaySet->AddCamera(beside);
    replaySet->AddCamera(MemNew<CZL_FreezeCamera::SZL_Params>());
    set->AddCamera(gameSet);
    set->AddCamera(replaySet);
    tree->AddCamera(set);
    {
      RaceCameraManager manager("BenchReplayCameras", 0, nullptr);
      manager.SetParams(tree);
      manager.ReloadBehaviours();
      manager.Setup(nullptr, nullptr);
      manager.GetCameraData().m_pTarget = &rider;
      manager.UseReplayCameras();
      replay = Time(kFrames, [&](int i) {
        if (i == kFrames / 2 && manager.GetReplaySet() != nullptr) manager.GetReplaySet()->SelectNextChild();
        rider.Move(i);
        manager.FrameUpdate(static_cast<float>(i) / 60.0f, 1.0f / 60.0f, &world, nullptr);
        manager.RunLateCameras(&engine);
      });
    }
    MemDelete(tree);
  }
  // The TV camera alone, then with the TV operator over the 22 riders' points.
  Figures tvAlone, tvField;
  for (int pass = 0; pass < 2; ++pass) {
    CZL_Camera::SZL_Params record;
    TracksideTv tv;
    tv.SetParams(&record);
    CZL_RealTvBehaviour::SZL_Params operatorRecord;
    operatorRecord.m_bFilterInterest = false;
    operatorRecord.m_fMinDegFocal = 8.0f;
    operatorRecord.m_fMaxDegFocal = 60.0f;
    CZL_RealTvBehaviour tvOperator;
    tvOperator.SetParams(&operatorRecord);
    SZL_CameraData context;
    context.m_fTimeStep = context.m_fRealTimeStep = 1.0f / 60.0f;
    tv.Activate(context);
    if (pass == 1) tvOperator.Activate(context);
    const Figures f = Time(kFrames, [&](int i) {
      OfferField(context, i);
      tv.Update(context);
      if (pass == 1) tvOperator.Update(context);
    });
    (pass == 1 ? tvField : tvAlone) = f;
  }
  world.SetCurrentCamera(nullptr, 0);
  std::printf("TV camera alone, %d frames:\n", kFrames);
  std::printf("  mean %8.2f us   99th percentile %8.2f us\n", tvAlone.mean, tvAlone.p99);
  std::printf("TV camera with the TV operator over 22 interest points:\n");
  std::printf("  mean %8.2f us   99th percentile %8.2f us\n", tvField.mean, tvField.p99);
  if (tvAlone.mean > 0.0) std::printf("ratio TV set with 22 points / TV camera alone (mean) %8.3f\n", tvField.mean / tvAlone.mean);
  std::printf("replay camera frame (fixed camera beside the bike, then the frozen view), %d frames:\n", kFrames);
  std::printf("  mean %8.2f us   99th percentile %8.2f us\n", replay.mean, replay.p99);
  if (race.mean > 0.0) std::printf("ratio replay set / game set (mean) %8.3f\n", replay.mean / race.mean);
  std::printf("race camera frame (chase camera current, late pass), %d frames:\n", kFrames);
  std::printf("  mean %8.2f us   99th percentile %8.2f us   (%.3f%% / %.3f%% of the 16.7 ms budget)\n", race.mean,
              race.p99, 100.0 * race.mean / 16667.0, 100.0 * race.p99 / 16667.0);
  std::printf("bare camera manager frame (one camera writing the view):\n");
  std::printf("  mean %8.2f us   99th percentile %8.2f us\n", bare.mean, bare.p99);
  if (bare.mean > 0.0) std::printf("ratio race / bare (mean) %8.3f\n", race.mean / bare.mean);
  if (!trackRider.Ready()) {
    std::printf("the sample track could not be built: no chase camera behaviour chain figures\n");
    return 1;
  }
  std::printf("chase camera alone on the sample track:\n");
  std::printf("  mean %8.2f us   99th percentile %8.2f us\n", alone.mean, alone.p99);
  std::printf("chase camera with its behaviour chain (%d behaviours: smorzer, collision, shake):\n", behaviours);
  std::printf("  mean %8.2f us   99th percentile %8.2f us\n", chained.mean, chained.p99);
  if (alone.mean > 0.0) std::printf("ratio chain / chase alone (mean) %8.3f\n", chained.mean / alone.mean);
  return 0;
}
