// The computer rider's cost on the sample track (its lines built with the track generator's code):
//   BM_AIUpdate          one motocross AI component's update per frame, the rider moved along the
//                        racing line at 15 m/s
//   BM_SpeedProfiles     the speed profiles of the track's lines, as built when a race loads
//   BM_ManagerFrame      the race's AI manager over 22 riders (21 computer riders and the human's
//                        component), pre-update and update per frame, the riders spread along the line;
//                        then 10,000 such frames timed one by one (mean and 99th percentile)
//   BM_BikeFrame         the same field of road-bike AI components, each of the 21 computer riders
//                        also running its collision avoidance step (gather, lateral plan, collision
//                        cone) per frame; printed against the motocross field
//   BM_TarvexFrame       the same field of road-racing AI components on the racing line, their
//                        collision avoidance run by their state
//   BM_CarFrame          the same field of car AI components following the line with both assists
//   BM_Frame             an empty loop of one frame's bookkeeping (the baseline)
// Goals: as shares of the 16.7 ms frame, one update is a small fraction of a per-cent and the six
// profiles at load stay below a frame's time.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <type_traits>
#include <vector>

#include "BenchRatio.h"
#include "ai/AIManager.h"
#include "ai/AIParameters.h"
#include "ai/BikeAIComponent.h"
#include "ai/CarAIComponent.h"
#include "ai/TarvexAIComponent.h"
#include "ai/MotoXAIComponent.h"
#include "genericlib/MemoryHelpers.h"
#include "physics/splines/SampledSpline.h"
#include "tools/trackmake/TrackSplines.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

constexpr double kFrameNs = 1e9 / 60.0;

struct Track {
  Track() {
    vehicle.SetPhysicsComponent(&physics);
    physics.SetOwner(&vehicle);
    physics.m_uiFlags = CZL_PhysicsComponent::kFlagAI;
    std::ifstream in(ZEPH_SAMPLE_TRACK_SOURCE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    trackmake::TrackDescription description;
    if (!trackmake::ParseTrack(text.str(), description, error)) return;
    const trackmake::TrackBuilder builder(description);
    const trackmake::TrackSplines built = trackmake::BuildTrackSplines(builder, description);
    const std::string bytes = trackmake::WriteSplinePackage(built.splines, built.links, 9);
    for (int i = 0; i < kSlots; ++i) slots[i] = &splines[i];
    count = CZL_SampledSpline::LoadPackageFromBuffer(bytes.data(), bytes.size(), slots, kSlots, nullptr);
  }
  static constexpr int kSlots = 8;
  CZL_SampledSpline splines[kSlots];
  CZL_SampledSpline* slots[kSlots] = {};
  int count = 0;
  AI_Parameters params;
  CZL_BaseVehicle vehicle;
  CZL_PhysicsComponent& physics = *MemNew<CZL_PhysicsComponent>(CObjectId("TB"), false);  // the vehicle's
};

Track& SampleTrack() {
  static Track track;
  return track;
}

void BM_AIUpdate(benchmark::State& state) {
  Track& t = SampleTrack();
  if (t.count <= 0) return state.SkipWithError("the sample track did not build");
  MotoXAIComponent ai;
  ai.SetOwner(&t.vehicle);
  ai.m_poAIParams = &t.params;
  ai.Init(nullptr, t.slots, t.count, nullptr, t.splines[0].Sample[0].Point);
  ai.SelectSpline(CObjectId("AIGuidanceSpline"), true);
  ai.RequestStateByName("FollowRacingLine");
  const CZL_SampledSpline& line = t.splines[0];
  KIV::int32 random = 1;
  float along = 0.0f;
  for (auto _ : state) {
    along += 15.0f / 60.0f;
    const int i = int(along) % line.SampleCount;
    t.physics.m_reference.m_position = line.Sample[i].Point;
    t.physics.m_fSpeed = 15.0f;
    ai.Update(&random, 1.0f / 60.0f);
    benchmark::DoNotOptimize(t.physics.m_sInput.cThrottle);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SpeedProfiles(benchmark::State& state) {
  Track& t = SampleTrack();
  if (t.count <= 0) return state.SkipWithError("the sample track did not build");
  for (auto _ : state) {
    MotoXAIComponent ai;
    ai.SetOwner(&t.vehicle);
    ai.m_poAIParams = &t.params;
    ai.Init(nullptr, t.slots, t.count, nullptr, t.splines[0].Sample[0].Point);
    benchmark::DoNotOptimize(ai.FindParamsById(CObjectId("AIGuidanceSpline")));
  }
  state.counters["lines"] = double(t.count);
}

constexpr int kRiders = 22;

// One rider of the field: its own vehicle, physics and component.
template <class Component>
struct FieldRider {
  CVehicleCfg config;
  CZL_BaseVehicle vehicle;
  CZL_PhysicsComponent& physics = *MemNew<CZL_PhysicsComponent>(CObjectId("TB"), false);  // the vehicle's
  Component ai;
  FieldRider() { vehicle.SetPhysicsComponent(&physics); }
  ~FieldRider() { vehicle.SetConfig(nullptr); }
};

// The field on the racing line, run by the race's AI manager.
template <class Component>
struct Field {
  explicit Field(Track& t) : line(t.splines[0]) {
    for (int i = 0; i < kRiders; ++i) {
      FieldRider<Component>& r = *riders.emplace_back(std::make_unique<FieldRider<Component>>());
      r.vehicle.SetConfig(&r.config);
      r.physics.SetOwner(&r.vehicle);
      r.ai.SetOwner(&r.vehicle);
      r.ai.m_poAIParams = &t.params;
      r.vehicle.SetAIComponent(&r.ai);
      r.physics.m_uiFlags = CZL_PhysicsComponent::kFlagAI;
      r.physics.m_reference.m_position = line.Sample[(i * 7) % line.SampleCount].Point;
      list.PushBack(&r.vehicle);
    }
    // The human rides too; its component runs in the same pass.
    riders[0]->config.Flags = CVehicleCfg::kFlagHuman;
    manager.Setup(kRiders, 0, 0, &list);
    // The manager's InitAll with the track's lines (the play manager's, in a race).
    for (int i = 0; i < kRiders; ++i) {
      riders[i]->ai.Init(nullptr, t.slots, t.count, nullptr, riders[i]->physics.m_reference.m_position);
      riders[i]->ai.SetVehicles(&manager.GetPhysicsList()[0], kRiders, i);
      riders[i]->ai.SelectSpline(CObjectId("AIGuidanceSpline"), true);
      riders[i]->ai.RequestStateByName(std::is_same_v<Component, CZL_CarAIComponent> ? "FollowSpline" : "FollowRacingLine");
    }
  }
  // One fixed-step frame: the riders moved on at 15 m/s, then the AI pre-update and update.
  void Frame() {
    along += 15.0f / 60.0f;
    for (int i = 0; i < kRiders; ++i) {
      riders[i]->physics.m_reference.m_position = line.Sample[(int(along) + i * 7) % line.SampleCount].Point;
      riders[i]->physics.m_fSpeed = 15.0f;
    }
    manager.PreUpdate();
    manager.Update(along, 1.0f / 60.0f);
    if constexpr (std::is_same_v<Component, CZL_BikeAIComponent>) {
      for (int i = 1; i < kRiders; ++i) riders[i]->ai.RunCollisionAvoidance(1.0f / 60.0f);
    }
  }
  const CZL_SampledSpline& line;
  std::vector<std::unique_ptr<FieldRider<Component>>> riders;
  KIV::CGrowableArray<CZL_BaseVehicle*> list;
  CZL_AIManager manager{1};
  float along = 0.0f;
};

template <class Component>
void RunFieldFrames(benchmark::State& state) {
  Track& t = SampleTrack();
  if (t.count <= 0) return state.SkipWithError("the sample track did not build");
  Field<Component> field(t);
  for (auto _ : state) {
    field.Frame();
    benchmark::DoNotOptimize(field.riders[1]->physics.m_sInput.cThrottle);
  }
  state.SetItemsProcessed(state.iterations() * kRiders);
}

void BM_ManagerFrame(benchmark::State& state) { RunFieldFrames<MotoXAIComponent>(state); }
void BM_BikeFrame(benchmark::State& state) { RunFieldFrames<CZL_BikeAIComponent>(state); }
void BM_TarvexFrame(benchmark::State& state) { RunFieldFrames<TarvexAIComponent>(state); }
void BM_CarFrame(benchmark::State& state) { RunFieldFrames<CZL_CarAIComponent>(state); }

// 10,000 frames timed one by one: mean and 99th percentile in microseconds (false without a track).
bool TimeFieldFrames(double& mean, double& p99) {
  Track& t = SampleTrack();
  if (t.count <= 0) return false;
  Field<MotoXAIComponent> field(t);
  constexpr int kFrames = 10000;
  std::vector<double> us(kFrames);
  for (double& u : us) {
    const auto a = std::chrono::steady_clock::now();
    field.Frame();
    const auto b = std::chrono::steady_clock::now();
    u = std::chrono::duration<double, std::micro>(b - a).count();
  }
  double sum = 0.0;
  for (double u : us) sum += u;
  mean = sum / kFrames;
  std::sort(us.begin(), us.end());
  p99 = us[kFrames * 99 / 100];
  return true;
}

void BM_Frame(benchmark::State& state) {
  float x = 0.0f;
  for (auto _ : state) {
    x += 1.0f / 60.0f;
    benchmark::DoNotOptimize(x);
  }
}

}  // namespace

BENCHMARK(BM_AIUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpeedProfiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ManagerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BikeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TarvexFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CarFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Times are in microseconds: as shares of the 16.7 ms frame.
  const double frameUs = kFrameNs / 1000.0;
  for (const char* name : {"BM_AIUpdate", "BM_SpeedProfiles", "BM_ManagerFrame", "BM_BikeFrame", "BM_TarvexFrame", "BM_CarFrame"}) {
    const double t = reporter.Time(name);
    if (t >= 0.0) std::printf("%-48s %8.5f  (%s / 16.7 ms frame)\n", name, t / frameUs, name);
  }
  const double field = reporter.Time("BM_ManagerFrame");
  if (field >= 0.0) std::printf("%-48s %8.5f  (per rider / 16.7 ms frame)\n", "BM_ManagerFrame per rider", field / kRiders / frameUs);
  // Every rider's component builds its profiles when the race loads.
  const double profiles = reporter.Time("BM_SpeedProfiles");
  if (profiles >= 0.0) {
    std::printf("%-48s %8.5f  (22 riders' profiles at race load / 16.7 ms frame)\n", "BM_SpeedProfiles x 22", profiles * kRiders / frameUs);
  }
  double mean = 0.0, p99 = 0.0;
  if (TimeFieldFrames(mean, p99)) {
    std::printf("%-48s %8.5f  (mean frame / 16.7 ms frame)\n", "22 riders, 10000 frames, mean", mean / frameUs);
    std::printf("%-48s %8.5f  (99th percentile / 16.7 ms frame)\n", "22 riders, 10000 frames, p99", p99 / frameUs);
  }
  reporter.PrintRatio("update / empty frame bookkeeping", "BM_AIUpdate", "BM_Frame");
  reporter.PrintRatio("bike field with avoidance / motocross field", "BM_BikeFrame", "BM_ManagerFrame");
  reporter.PrintRatio("road-racing field / motocross field", "BM_TarvexFrame", "BM_ManagerFrame");
  reporter.PrintRatio("car field / motocross field", "BM_CarFrame", "BM_ManagerFrame");
  benchmark::Shutdown();
  return 0;
}
