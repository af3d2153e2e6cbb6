// One sample the size of 22 compressed riders (about 713 bytes) recorded every frame into a raw-data
// buffer that overwrites its oldest samples, against a plain copy of the same bytes into a ring of
// blocks. Prints the ratio recording / copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchRatio.h"
#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"
#include "replay/ConstantFrameRateElement.h"
#include "replay/Recordable.h"

namespace {

constexpr KIV::uint32 kSampleBytes = 713;
constexpr KIV::uint32 kSamples = 600;

// A recordable whose record is a block of rider bytes.
class RidersReplay : public Replay::RawDataReplay {
 public:
  RidersReplay() : RawDataReplay(kSampleBytes * 300, 768), m_riders(kSampleBytes) {
    for (KIV::uint32 i = 0; i < kSampleBytes; ++i) m_riders[i] = static_cast<KIV::uint8>(i * 7);
  }
  void WriteRaw(NET::BitStream& stream) override { stream.WriteBytes(m_riders.data(), kSampleBytes); }
  void ReadRaw(NET::BitStream& stream, bool) override { stream.ReadBytes(m_riders.data(), kSampleBytes); }
  std::vector<KIV::uint8> m_riders;
};

void BM_RecordRawBuffer(benchmark::State& state) {
  RidersReplay riders;
  Replay::ConstantFrameRateElement* element = Replay::ConstantFrameRateElement::Create(&riders, kSamples, true, 1);
  element->SetOverwritable(true);
  KIV::uint32 frame = 1;
  for (auto _ : state) {
    riders.m_riders[frame % kSampleBytes] ^= 1;
    benchmark::DoNotOptimize(element->Record(frame++));
  }
  MemDelete(element);
}
BENCHMARK(BM_RecordRawBuffer);

void BM_PlainCopy(benchmark::State& state) {
  std::vector<KIV::uint8> riders(kSampleBytes, 3);
  std::vector<KIV::uint8> ring(static_cast<size_t>(kSampleBytes + 4) * kSamples);
  KIV::uint32 frame = 1;
  for (auto _ : state) {
    riders[frame % kSampleBytes] ^= 1;
    KIV::uint8* block = ring.data() + static_cast<size_t>(frame % kSamples) * (kSampleBytes + 4);
    std::memcpy(block, &kSampleBytes, 4);
    std::memcpy(block + 4, riders.data(), kSampleBytes);
    benchmark::DoNotOptimize(block);
    benchmark::ClobberMemory();
    ++frame;
  }
}
BENCHMARK(BM_PlainCopy);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("record a 713-byte sample / plain copy", "BM_RecordRawBuffer", "BM_PlainCopy");
  benchmark::Shutdown();
  return 0;
}
