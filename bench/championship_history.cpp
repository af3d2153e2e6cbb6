// A championship history (22 weekend rows of 32 items, about 7 KB) written and read back through its
// records, against the same bits written and read through the bare stream.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "gamedata/results/EventHistory.h"
#include "net/BitStream.h"

namespace {

using namespace GameData;

// Each iteration writes a full championship into a reset stream, then reads it back through a
// second stream over the same bytes. The record version goes through EventHistory and its
// registered item pool, while the bare version repeats the field layout by hand. The two must stay
// in step: a change to what the history serializes has to be copied into the bare loops, or the
// ratio compares different data. The bytes counter of each benchmark shows whether the sizes still
// agree.
constexpr int kRows = 22;
constexpr int kItems = 32;
// An item takes 2 + 64 + 3 * 5 = 81 bits, so a row with its 72-bit header is 2,664 bits or 333
// bytes, and 22 rows come to 7,326 bytes.
constexpr KIV::uint32 kBufferBytes = 16 * 1024;  // the default stream holds 1024 bytes

void FillChampionship(EventHistory& history) {
  // The pool is registered before SetRow asks for items under the same id, with room for one item
  // per row.
  history.RegisterItemPool<WeekendHistoryItem>(CObjectId("WeekendContainer"), kRows);
  for (int row = 0; row < kRows; ++row) {
    EventResult& results = history.SetRow(row, CObjectId("WeekendContainer"))->GetResults();
    for (int i = 0; i < kItems; ++i) {
      results.AddParticipant(ParticipantId(CObjectId(("PIL_" + std::to_string(i)).c_str())));
      WeekendItemResults* item = results.GetWeekendItem(i);
      // The remainder keeps points within 0 to 25, which fits the 5 bits used in the bare stream.
      // Row 3, item 5 gets 38 % 26 = 12 here and 18 on the next line.
      item->Points[0] = static_cast<KIV::uint32>((i * 7 + row) % 26);
      item->Points[1] = static_cast<KIV::uint32>((i * 3 + row) % 26);
      item->CurrentPointsIndex = 1;
    }
  }
}

void BM_HistoryRecords(benchmark::State& state) {
  EventHistory history(kRows);
  FillChampionship(history);
  EventHistory reader(kRows);
  // The reader needs the same pool id and size as the writer, but its rows are filled only by
  // Deserialize.
  reader.RegisterItemPool<WeekendHistoryItem>(CObjectId("WeekendContainer"), kRows);
  NET::BitStream out = NET::BitStream::BitStreamSized(kBufferBytes);
  for (auto _ : state) {
    // Without the reset each iteration would append to the last one and the stream would keep
    // growing.
    out.Reset();
    history.Serialize(out);
    const NET::BitStream in = NET::BitStream::BitStreamOnBuffer(out.GetData(), out.GetByteLength());
    reader.Deserialize(in);
    benchmark::DoNotOptimize(reader.GetItem(kRows - 1));
  }
  // Every iteration writes the same amount, so the last length times the iteration count is the
  // total. Bytes are counted once, though they are both written and read.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * out.GetByteLength());
  state.counters["bytes"] = out.GetByteLength();
}

// The same fields in the same order, straight through the stream.
void BM_BareStream(benchmark::State& state) {
  NET::BitStream out = NET::BitStream::BitStreamSized(kBufferBytes);
  std::vector<KIV::uint64> ids(kItems);
  for (int i = 0; i < kItems; ++i) ids[i] = CObjectId(("PIL_" + std::to_string(i)).c_str()).ToUInt64();
  const KIV::uint64 weekend = CObjectId("WeekendContainer").ToUInt64();
  KIV::uint64 sink = 0;
  for (auto _ : state) {
    out.Reset();
    for (int row = 0; row < kRows; ++row) {
      out.WriteUInt64(weekend);
      out.WriteUInt8(kItems);
      for (int i = 0; i < kItems; ++i) {
        out.WriteUIntBits(0, 2);
        out.WriteUInt64(ids[i]);
        out.WriteUIntBits(static_cast<KIV::uint32>((i * 7 + row) % 26), 5);
        out.WriteUIntBits(static_cast<KIV::uint32>((i * 3 + row) % 26), 5);
        out.WriteUIntBits(1, 5);
      }
    }
    const NET::BitStream in = NET::BitStream::BitStreamOnBuffer(out.GetData(), out.GetByteLength());
    for (int row = 0; row < kRows; ++row) {
      sink += in.ReadUInt64();
      const int count = in.ReadUInt8();
      for (int i = 0; i < count; ++i) {
        sink += in.ReadUIntBits(2);
        sink += in.ReadUInt64();
        // C++ leaves the order of these three reads open, but all are 5 bits wide, so the sum is
        // the same either way.
        sink += in.ReadUIntBits(5) + in.ReadUIntBits(5) + in.ReadUIntBits(5);
      }
    }
    benchmark::DoNotOptimize(sink);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * out.GetByteLength());
  state.counters["bytes"] = out.GetByteLength();
}

}  // namespace

BENCHMARK(BM_HistoryRecords);
BENCHMARK(BM_BareStream);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime of a history round trip / the same bits through the bare stream (1 = no overhead):\n");
  // Both names must match the registered functions, and the ratio can only be printed after the
  // run has filled the reporter.
  reporter.PrintRatio("championship history", "BM_HistoryRecords", "BM_BareStream");
  benchmark::Shutdown();
  return 0;
}
