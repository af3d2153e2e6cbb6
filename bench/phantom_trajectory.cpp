// A challenge ghost of 18,000 frames (five minutes at 60 frames a second, laps of a 1 km loop at
// 20 m/s): building its drawn trajectory against reading its file. Prints the ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "BenchRatio.h"
#include "challenges/PhantomTrajectory.h"
#include "gamelib/replay/GhostReplay.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"

namespace {

// 18,000 / 60 = 300 s, which at 20 m/s makes 6,000 m or six laps.
constexpr int kFrames = 18000;
// A relative name, so main changes to its temporary folder before the file is written or read.
constexpr const char* kFile = "BenchGhost.bin";

// Fills the ghost for the build benchmark and for the file, so both work on identical frames. The
// capacity is set before the first Append.
void RecordGhost(GhostReplay& ghost) {
  ghost.SetCapacity(kFrames);
  ghost.SetFramesPerSecond(60);
  const float radius = 1000.0f / (2.0f * 3.14159265f);
  for (int i = 0; i < kFrames; ++i) {
    SinglePlayerGhostState* frame = ghost.GetBuffer()->Append();
    // Distance over radius gives the angle. The radius is about 159.15 m, so frame 60, at 20 m,
    // has a = 0.126, and a lap closes every 3,000 frames.
    const float a = 20.0f * float(i) / 60.0f / radius;
    frame->Position = {radius * std::cos(a), 0.5f * std::sin(3.0f * a), radius * std::sin(a)};
    // A turn of -a about the Y axis in half-angle form, which keeps the quaternion at unit length
    // and turns the heading along the circle.
    frame->Orientation = KIV::GQuaternion{0.0f, std::sin(-0.5f * a), 0.0f, std::cos(-0.5f * a)};
    // The controls change every 90 frames in a cycle of 270: frames 0 to 89 brake and 90 to 269
    // are on the throttle, never both.
    frame->m_bThrottle = (i / 90) % 3 != 0;
    frame->m_bFrontBrake = (i / 90) % 3 == 0;
    frame->m_fRaceDistance = 20.0f * float(i) / 60.0f;
  }
}

void BM_BuildTrajectory(benchmark::State& state) {
  GhostReplay ghost;
  RecordGhost(ghost);
  PhantomTrajectory trajectory(PhantomSplineConfiguration{});
  for (auto _ : state) {
    // The same trajectory object is rebuilt each time, so its construction is not timed.
    trajectory.Build(ghost, nullptr);
    benchmark::DoNotOptimize(trajectory.GetSamples().Count());
  }
  state.counters["samples"] = double(trajectory.GetSamples().Count());
}
BENCHMARK(BM_BuildTrajectory)->Unit(benchmark::kMillisecond);

void BM_ReadGhostFile(benchmark::State& state) {
  GhostReplay ghost;
  // Only the capacity is prepared; the frames come from the file that main saved beforehand.
  ghost.SetCapacity(kFrames);
  for (auto _ : state) {
    if (!LoadGhostFile(kFile, ghost)) state.SkipWithError("the ghost file did not load");
    benchmark::DoNotOptimize(ghost.GetFrameCount());
  }
}
BENCHMARK(BM_ReadGhostFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/zeph_phantom_trajectory_XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  std::filesystem::current_path(folder);
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  {
    GhostReplay ghost;
    RecordGhost(ghost);
    if (!SaveGhostFile(kFile, ghost)) {
      std::fprintf(stderr, "the ghost file could not be written\n");
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("build the trajectory / read the ghost file", "BM_BuildTrajectory", "BM_ReadGhostFile");
  benchmark::Shutdown();
  // Leaves the temporary folder before it is removed.
  std::filesystem::current_path("/tmp");
  std::filesystem::remove_all(folder);
  return 0;
}
