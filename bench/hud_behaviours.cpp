// The race HUD's behaviours over 1,000 race frames of a 22-rider field: every frame the riders move
// round a loop and their split times grow, a rider passes a checkpoint, every tenth frame one overtakes
// another and every sixtieth one ends a lap. Once with no HUD listening (the race's side alone) and once
// with every HUD behaviour on one page (boxes, finish list, queue, split and gap boxes, lap, speed,
// lights, flags, bar and track map with a dot per rider) updated every frame. Prints the ratio and the
// HUD's share of the frame.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "widgets/controls/Image.h"
#include "widgets/hud/CheckpointBehaviour.h"
#include "widgets/hud/CommonFillOverprintBehaviour.h"
#include "widgets/hud/GapBehaviour.h"
#include "widgets/hud/OvertakeBehaviour.h"
#include "widgets/hud/QueueOverprintBehaviour.h"
#include "widgets/hud/StandingsBehaviour.h"
#include "widgets/hud/TrackMapBehaviour.h"
#include "widgets/hud/ValueBehaviours.h"
#include "widgets/tests/HudTestSupport.h"

namespace {

constexpr int kRiders = 22;
constexpr int kFrames = 1000;
constexpr float kStep = 1.0f / 60.0f;

template <class Params>
void RaiseHud(const char* path, Params params) {
  EventRegistry::GetInstance()->RaiseEvent(path, Params::GetMetadata(), &params);
}

// The race's side of a frame: riders moved, times advanced, the frame's events raised.
void RaceFrame(hudtest::HudRace& race, int frame) {
  const float t = float(frame) * kStep;
  for (int i = 0; i < kRiders; ++i) {
    const float a = 0.05f * t * (1.0f + 0.01f * float(i)) + 0.1f * float(i);
    race.vehicles[i]->MoveTo({300.0f * std::cos(a), 0.0f, 300.0f * std::sin(a)});
    CAbsVehicleResults& r = race.Results(i);
    r.fPartialRaceTime[frame % 3] = t + 0.1f * float(i);
    r.fPartialLapTime[frame % 3] = 20.0f + 0.1f * float(i);
  }
  CAbsRace::CheckpointEventParams split(frame % kRiders);
  split.checkpoint = frame % 2;
  split.checkpointLapTime = 20.0f + 0.1f * float(frame % kRiders);
  RaiseHud("Race/Vehicle/PassedCheckpoint", split);
  if (frame % 10 == 0) RaiseHud("Race/Vehicle/Overtake", CAbsRace::VehiclePairEventParams((frame / 10) % kRiders, (frame / 10 + 1) % kRiders));
  if (frame % 60 == 0) {
    CAbsRace::EndLapEventParams lap((frame / 60) % kRiders);
    lap.lapTime = 61.0f;
    RaiseHud("Race/Vehicle/EndLap", lap);
    RaiseHud("Race/Session/Vehicle/PostEndLap", CAbsRace::VehicleEventParams((frame / 60) % kRiders, CObjectId()));
  }
}

struct HudPage {
  HudPage() : box("Row", 3, {"State_Default", "State_Player", "State_VS"}, {}) {
    using namespace Widgets;
    for (int i = 0; i < kRiders; ++i) {
      char name[32];
      std::snprintf(name, sizeof(name), "MOV_Dot_%02d", i);
      map.AddChild(new Widget(name, nullptr));
    }
    map.AddChild(new Bitmap("IMG_MAP", nullptr));
    auto* trackMap = new TrackMapBehaviour("map", nullptr);
    map.AddChild(trackMap);
    behaviours.push_back(trackMap);

    auto add = [this](Behaviour* b) {
      box.box.AddChild(b);
      behaviours.push_back(b);
    };
    auto* fill = new CommonFillOverprintBehaviour("fill", nullptr);
    fill->SetPrefix("Row");
    fill->SetEventPath("Race/Vehicle/PassedCheckpoint");
    fill->SetTimeout(2.0f);
    add(fill);
    auto* lap = new EndLapOverprintBehaviour("lap", nullptr);
    lap->SetPrefix("Row");
    lap->SetEventPathTime("Race/Vehicle/EndLap");
    lap->SetTimeout(2.0f);
    add(lap);
    auto* overtake = new OvertakeBehaviour("overtake", nullptr);
    overtake->SetPrefix("Row");
    overtake->SetTarget("Hud");
    add(overtake);
    auto* standings = new StandingsBehaviour("standings", nullptr);
    standings->SetPrefixItem("Row");
    standings->SetMaxItemCount(3);
    add(standings);
    auto* queue = new QueueOverprintBehaviour("queue", nullptr);
    QueueOverprintBehaviour::Entry entry;
    for (const char* item : {"Hud", "Overtake", "Race/Vehicle/Overtake", "1", "2"}) entry.PushBack(item);
    queue->AddEvent(entry);
    queue->targetIndex.Set(0);
    add(queue);
    auto* checkpoint = new CheckpointBehaviour("split", nullptr);
    checkpoint->target.Set(CObjectId("RIDER_0"));
    add(checkpoint);
    auto* gap = new GapBehaviour("gap", nullptr);
    gap->SetPrefix("Row");
    gap->targetIndex.Set(0);
    add(gap);
    add(new SemaphoreBehaviour("lights", nullptr));
    add(new FlagsBehaviour("flags", nullptr));
    lapLabel.AddChild(lapCounter);
    speedLabel.AddChild(speed);
    lapCounter->maxNumLap.Set(3);
  }
  void Frame(hudtest::HudRace& race, int frame) {
    lapCounter->currentLap.Set(race.Results(0).iLap);
    speed->value.Set(20.0f + 0.01f * float(frame));
    for (Widgets::Behaviour* b : behaviours) b->Update(kStep);
    // The movie ends each queued box after a second.
    if (frame % 60 == 59) box.box.PostAction(CObjectId("ANIM_ENDED"), Widgets::Behaviour::NoValue(), CObjectId());
  }

  hudtest::HudBox box;
  Widgets::Widget map{"Map", nullptr};
  Widgets::Label lapLabel{"Lap", nullptr};
  Widgets::Label speedLabel{"Speed", nullptr};
  Widgets::CheckLapBehaviour* lapCounter = new Widgets::CheckLapBehaviour("laps", nullptr);
  Widgets::SpeedBehaviour* speed = new Widgets::SpeedBehaviour("speed", nullptr);
  std::vector<Widgets::Behaviour*> behaviours;  // owned by their widgets
};

void BM_RaceFramesAlone(benchmark::State& state) {
  hudtest::HudRace race(kRiders);
  race.SetLocalHuman(0);
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) RaceFrame(race, frame);
  }
}

void BM_RaceFramesWithHud(benchmark::State& state) {
  hudtest::HudRace race(kRiders);
  race.SetLocalHuman(0);
  HudPage page;
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) {
      RaceFrame(race, frame);
      page.Frame(race, frame);
    }
  }
}

}  // namespace

BENCHMARK(BM_RaceFramesAlone)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_RaceFramesWithHud)->Unit(benchmark::kMillisecond)->Repetitions(3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n1,000 race frames of 22 riders with the HUD's behaviours / the race's side alone:\n");
  reporter.PrintRatio("hud behaviours", "BM_RaceFramesWithHud", "BM_RaceFramesAlone");
  const double alone = reporter.Time("BM_RaceFramesAlone"), with = reporter.Time("BM_RaceFramesWithHud");
  if (alone > 0 && with > 0) std::printf("%-48s %8.1f %%\n", "the HUD's share of the frame", 100.0 * (with - alone) / with);
  std::printf("%-48s %8.4f ms\n", "HUD time per frame", (with - alone) / kFrames);
  benchmark::Shutdown();
  return 0;
}
