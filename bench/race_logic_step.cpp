// The race's logic per frame: a race of 22 participants (one local human, 21 AI riders) at the sample
// scheduler's rate (pre-physics, physics and post-physics work at 60 Hz), each frame its Update and
// its RunScheduledFrame, over 10,000 fixed-step frames. Prints the mean and 99th-percentile frame
// time and their ratios to the 16.7 ms frame budget and to the 1 ms goal.
//
// The work of the race's neighbours (physics, AI, play elements) joins this frame as they are built.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "gamelib/UpdateScheduler.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

constexpr int kFrames = 10000;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr double kGoalMs = 1.0;

constexpr const char kScheduler[] = R"(<?xml version="1.0"?>
<UpdateScheduler Frequency="60">
  <Updater ClassID="PrePhysicsUpdater" Frequency="60"/>
  <Updater ClassID="PhysicsUpdater" Frequency="60"/>
  <Updater ClassID="PostPhysicsUpdater" Frequency="60"/>
</UpdateScheduler>)";

}  // namespace

int main() {
  fuzzsupport::StartFileLayer();
  fuzzsupport::EnterTempFolder();
  fuzzsupport::WriteHostFile("RaceSchedulerConfiguration.xml", kScheduler);
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  xml->SetOptions(xml->GetOptions() | CZL_AbsXmlMng::kOptionParseText);
  if (!LoadUpdateScheduler("RaceSchedulerConfiguration.xml")) {
    std::fprintf(stderr, "race_logic_step: the scheduler did not load\n");
    return 1;
  }
  std::vector<racetest::Rider> riders(22, racetest::Rider{0x20});
  riders[0] = {0x01, 0};
  CAbsRaceSettings* settings = racetest::MakeSettings(riders);
  std::vector<double> frameMs;
  frameMs.reserve(kFrames);
  {
    racetest::TestRace race;
    race.Init(settings, nullptr);
    race.Start("TRK_Bench", true);
    race.StartRace();
    const float step = 1.0f / 60.0f;
    for (int frame = 0; frame < kFrames; ++frame) {
      const auto start = std::chrono::steady_clock::now();
      race.Update(step, step, 0.0f);
      race.RunScheduledFrame();
      const auto end = std::chrono::steady_clock::now();
      frameMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::printf("race time after %d frames: %.3f s\n", kFrames, race.RaceTime);
  }
  racetest::DeleteSettings(settings);
  ResetUpdateScheduler();

  double total = 0.0;
  for (double ms : frameMs) total += ms;
  const double mean = total / static_cast<double>(frameMs.size());
  std::sort(frameMs.begin(), frameMs.end());
  const double p99 = frameMs[static_cast<size_t>(0.99 * static_cast<double>(frameMs.size() - 1))];
  std::printf("%-48s %10.4f ms\n", "mean frame time", mean);
  std::printf("%-48s %10.4f ms\n", "99th-percentile frame time", p99);
  std::printf("%-48s %10.5f  (mean / 16.7 ms)\n", "mean to the frame budget", mean / kFrameBudgetMs);
  std::printf("%-48s %10.5f  (p99 / 16.7 ms)\n", "p99 to the frame budget", p99 / kFrameBudgetMs);
  std::printf("%-48s %10.5f  (mean / 1 ms)\n", "mean to the goal", mean / kGoalMs);
  std::printf("%-48s %10.5f  (p99 / 1 ms)\n", "p99 to the goal", p99 / kGoalMs);
  return 0;
}
