// One minute of a replay at 60 frames a second (riders of about 713 bytes every second frame, as the
// sample settings record them) streamed to the stream file and read back while playing, against
// writing and reading the same bytes with the plain file streams. Prints the ratio and the bytes one
// minute of replay takes in the file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "BenchRatio.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "kiv/files/Streams.h"
#include "net/BitStream.h"
#include "replay/ConstantFrameRateElement.h"
#include "replay/Recordable.h"
#include "replay/ReplayController.h"
#include "replay/ReplayStreamFile.h"

namespace {

constexpr KIV::uint32 kRiderBytes = 713;
constexpr KIV::uint32 kFramesPerMinute = 3600;

class StreamRidersReplay : public Replay::RawDataReplay {
 public:
  // The buffer starts as 713 zero bytes. WriteRaw and ReadRaw both move exactly kRiderBytes
  // through it, so the two must stay equal in length, and playback overwrites what recording left
  // there.
  StreamRidersReplay() : RawDataReplay(600 * 720, 768), m_riders(kRiderBytes) {}
  void WriteRaw(NET::BitStream& stream) override { stream.WriteBytes(m_riders.data(), kRiderBytes); }
  void ReadRaw(NET::BitStream& stream, bool) override { stream.ReadBytes(m_riders.data(), kRiderBytes); }
  std::vector<KIV::uint8> m_riders;
};

KIV::uint32 g_bytesPerMinute = 0;

// The controller is built, run and deleted inside the timed loop, so its set-up and tear-down
// count towards the result, while the rider buffer is shared by all iterations.
void BM_StreamRecordAndPlay(benchmark::State& state) {
  StreamRidersReplay riders;
  for (auto _ : state) {
    auto* controller = MemNew<Replay::ReplayController>(4u, 60u, 600u, 1200u, "", "", "", "bench_replay.bin", 0u, false);
    controller->AddElement(Replay::ConstantFrameRateElement::Create(&riders, 600, true, 2), false);
    controller->Restart();
    for (KIV::uint32 frame = 1; frame <= kFramesPerMinute; ++frame) {
      // One byte changes per frame so that successive records differ. The index wraps within the
      // buffer: frame 713 writes byte 0 and frame 3,600 writes byte 35. The value wraps too, so
      // frame 256 stores 0.
      riders.m_riders[frame % kRiderBytes] = static_cast<KIV::uint8>(frame);
      controller->RecordFrame();
    }
    // Each iteration overwrites the global, so main prints the last run's figure, or 0 if a filter
    // skipped this benchmark.
    g_bytesPerMinute = controller->GetStreamFile()->GetWindowEnd(59);
    controller->EndRecording();
    controller->BeginStreamPlayback(1);
    controller->Seek(1);
    // The body is empty because PlayFrame does the work; the loop ends when it returns false.
    while (controller->PlayFrame()) {
    }
    MemDelete(controller);
  }
}
BENCHMARK(BM_StreamRecordAndPlay)->Unit(benchmark::kMillisecond);

void BM_PlainFileStreams(benchmark::State& state) {
  // Each plain record is 721 bytes, 713 plus 8.
  std::vector<KIV::uint8> record(kRiderBytes + 8, 7);
  for (auto _ : state) {
    {
      KIV::FileOutputStream out("bench_plain.bin");
      // Frames 1, 3, up to 3,599 give 1,800 writes, or 1,297,800 bytes. The read loop below must
      // use the same step to read back exactly that amount.
      for (KIV::uint32 frame = 1; frame <= kFramesPerMinute; frame += 2) out.Write(record.data(), record.size());
      out.Close();
    }
    KIV::FileInputStream in("bench_plain.bin");
    for (KIV::uint32 frame = 1; frame <= kFramesPerMinute; frame += 2) in.Read(record.data(), record.size());
    benchmark::DoNotOptimize(record.data());
  }
}
BENCHMARK(BM_PlainFileStreams)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // mkdtemp replaces the X characters in place, so this must be a writable array, not a pointer to
  // a literal.
  char folder[] = "/tmp/zeph_replay_stream_XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  // Both benchmarks use relative file names, so this must come before they run.
  std::filesystem::current_path(folder);
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("stream a replay minute and play it / plain streams", "BM_StreamRecordAndPlay",
                      "BM_PlainFileStreams");
  std::printf("%-48s %8u\n", "bytes of one minute of replay in the file", g_bytesPerMinute);
  benchmark::Shutdown();
  // Leaves the temporary folder before deleting it.
  std::filesystem::current_path("/tmp");
  std::filesystem::remove_all(folder);
  return 0;
}
