// What the race screens ask each frame in a championship: the race as it stands fed into the
// results tree (a copy of championship, weekend and race) and propagated, so that the weekend and
// championship tables are recomputed; against sorting the same race result alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchRatio.h"
#include "gamedata/events/ChampionshipContainer.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/QuickRaceContainers.h"
#include "gamedata/events/Standings.h"
#include "gamedata/events/WeekendContainer.h"
#include "gamedata/results/EventHistory.h"
#include "gamedata/results/EventResultsNode.h"
#include "gamelib/race/VehicleResults.h"

namespace {

using namespace GameData;

constexpr int kRiders = 22;
constexpr int kWeekendsPlayed = 3;

// Builds the id from text, "PIL_0" to "PIL_21", so every table filled through this helper refers
// to the same riders.
ParticipantId Rider(int i) { return ParticipantId(CObjectId(("PIL_" + std::to_string(i)).c_str())); }

// All riders are entered first, then given their results by id.
void FillRace(RaceResult& race, int shift) {
  race.InitRace1Results(32);
  for (int i = 0; i < kRiders; ++i) race.AddParticipant(Rider(i));
  for (int i = 0; i < kRiders; ++i) {
    CAbsVehicleResults record;
    record.bFinish = record.m_bFinishedOnTrack = true;
    // 7 and 22 share no factor, so each remainder from 0 to 21 occurs once and no two riders tie.
    // With shift 0, rider 1 gets 607 s and position 8, and rider 4 gets 28 % 22 = 6, so 606 s and
    // position 7. Time and position use the same expression and must be changed together.
    record.fRaceTime = 600.0f + static_cast<float>((i * 7 + shift) % kRiders);
    record.iPos = (i * 7 + shift) % kRiders + 1;
    record.iLap = 5;
    race.SetParticipantResult(Rider(i), record, false);
  }
}

// A championship after three weekends, in race 1 of the fourth.
struct ChampionshipChain {
  ChampionshipChain() {
    table.InitForChampionship(32);
    weekendTable.InitForWeekend(32);
    for (int i = 0; i < kRiders; ++i) {
      table.AddParticipant(Rider(i));
      weekendTable.AddParticipant(Rider(i));
    }
    // The bound is inclusive: rows 0 to 2 are the weekends played and row 3 is the one in
    // progress.
    for (int row = 0; row <= kWeekendsPlayed; ++row) {
      EventResult& results = champ.History.SetRow(row, ContainerClass::WeekendContainer.GetId())->GetResults();
      for (int i = 0; i < kRiders; ++i) {
        results.AddParticipant(Rider(i));
        WeekendItemResults* item = results.GetWeekendItem(i);
        // Points stay between 0 and 25 and vary by rider and row: rider 6 in row 1 gets 31 % 26 =
        // 5 here and 19 in the next slot.
        item->Points[0] = static_cast<KIV::uint32>((i * 5 + row) % 26);
        item->Points[1] = static_cast<KIV::uint32>((i * 3 + row) % 26);
        item->CurrentPointsIndex = 1;
      }
    }
    weekend.History.SetRow(0, ContainerClass::FreePracticeContainer.GetId());
    weekend.History.SetRow(1, ContainerClass::UniqueQualifyingContainer.GetId());
    EventHistoryItem* raceRow = weekend.History.SetRow(2, ContainerClass::Race1Container.GetId());
    champ.Results = &table;
    // Counted from zero, so 3 selects the fourth row filled above.
    champ.CurrentEvent = kWeekendsPlayed;
    champ.CurrentState = FSM_EVENT;
    champ.EventInProgress = &weekend;
    weekend.Results = &weekendTable;
    weekend.CurrentEvent = 2;
    weekend.CurrentState = FSM_EVENT;
    weekend.EventInProgress = &race;
    // Points into the weekend's own history row rather than at a separate table, so it is valid
    // only as long as that row is.
    race.Results = raceRow != nullptr ? &raceRow->GetResults() : nullptr;
    race.CurrentState = FSM_MAIN;
  }
  // The containers point at one another and at the member tables, so the links are cut before any
  // member is destroyed. Without this, the weekend would still point at the race, which is
  // destroyed first.
  ~ChampionshipChain() {
    champ.EventInProgress = nullptr;
    weekend.EventInProgress = nullptr;
    champ.Results = weekend.Results = race.Results = nullptr;
  }
  EventResult table;
  EventResult weekendTable;
  ChampionshipContainer champ;
  WeekendContainer weekend;
  Race1Container race;
};

void BM_FeedChampionshipTree(benchmark::State& state) {
  ChampionshipChain chain;
  // Built once outside the timed loop, so only feeding and propagating the result is measured.
  EventResultsNode tree(chain.champ);
  RaceResult race;
  FillRace(race, 0);
  for (auto _ : state) {
    tree.SetLeafResultAndPropagate(race);
    benchmark::DoNotOptimize(tree.NodeResults.GetItem(0));
  }
}

void BM_SortRaceAlone(benchmark::State& state) {
  RaceResult race;
  FillRace(race, 0);
  RaceResult copy;
  copy.InitRace1Results(32);
  for (auto _ : state) {
    // Restores the unsorted race before each sort; otherwise every iteration after the first would
    // sort a table already in order. The cost of this copy is part of the time.
    copy.Assign(race);
    QuickRaceStandings(nullptr, 0, &copy);
    benchmark::DoNotOptimize(copy.GetItem(0));
  }
}

}  // namespace

BENCHMARK(BM_FeedChampionshipTree);
BENCHMARK(BM_SortRaceAlone);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime to feed a race into a championship's results tree / sorting the race alone:\n");
  // These strings must equal the names of the two registered functions.
  reporter.PrintRatio("championship results tree", "BM_FeedChampionshipTree", "BM_SortRaceAlone");
  benchmark::Shutdown();
  return 0;
}
