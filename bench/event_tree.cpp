// A three-level event tree (championship, weekend, session, with 32 riders in the weekend's results)
// written and read back by a second pool's tree, against copying its bytes into a second stream.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchRatio.h"
#include "gamedata/tests/EventTestKinds.h"
#include "net/BitStream.h"

namespace {

using namespace GameData;
using namespace gamedatatest;

constexpr KIV::uint32 kBufferBytes = 16 * 1024;

// A pool with its championship root driven into the first weekend's second session.
struct Tree {
  Tree() {
    FillTestPool(pool);
    root = pool.Acquire(ChampionshipClass());
    root->SetPool(&pool);
  }
  ~Tree() { pool.Clear(); }
  void Play() {
    RaceEvent* raceEvent = nullptr;
    for (int i = 0; i < 3; ++i) root->Advance(raceEvent);
    EventContainer* weekend = root->EventInProgress;
    for (int i = 0; i < 32; ++i) {
      weekend->GetRowResults(0)->AddParticipant(ParticipantId(CObjectId(("PIL_" + std::to_string(i)).c_str())));
    }
    root->Update();
    root->Advance(raceEvent);
  }
  EventPool pool;
  EventContainer* root = nullptr;
};

void BM_TreeRoundTrip(benchmark::State& state) {
  Tree source, reader;
  source.Play();
  NET::BitStream out = NET::BitStream::BitStreamSized(kBufferBytes);
  for (auto _ : state) {
    out.Reset();
    source.root->Serialize(out);
    const NET::BitStream in = NET::BitStream::BitStreamOnBuffer(out.GetData(), out.GetByteLength());
    reader.root->Deserialize(in);
    benchmark::DoNotOptimize(reader.root->EventInProgress);
  }
  state.counters["bytes"] = out.GetByteLength();
}

// The same bytes copied from one stream into another.
void BM_StreamCopy(benchmark::State& state) {
  Tree source;
  source.Play();
  NET::BitStream out = NET::BitStream::BitStreamSized(kBufferBytes);
  source.root->Serialize(out);
  NET::BitStream copy = NET::BitStream::BitStreamSized(kBufferBytes);
  for (auto _ : state) {
    copy.CopyFrom(out);
    benchmark::DoNotOptimize(copy.GetData());
  }
  state.counters["bytes"] = out.GetByteLength();
}

}  // namespace

BENCHMARK(BM_TreeRoundTrip);
BENCHMARK(BM_StreamCopy);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime of a tree written and read back / its bytes copied into a second stream:\n");
  reporter.PrintRatio("three-level event tree", "BM_TreeRoundTrip", "BM_StreamCopy");
  benchmark::Shutdown();
  return 0;
}
