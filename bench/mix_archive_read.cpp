// Reading every entry of a 50 MB .mix archive (half of the entries compressed) through the game's
// file objects, against reading the same bytes as plain files through the same file objects, and
// against zlib's inflate alone over the compressed half held in memory.
//
// The fixture (archive and plain copies) is made in a temporary folder at start and removed at exit.
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "genericlib/files/EnFile.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixWriter.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 200;
constexpr size_t kFileSize = 256 * 1024;  // 200 x 256 KB = 50 MB

// The entries of compressed belong to the even-numbered files: compressed[i] holds file 2i.
// totalBytes counts all 200 files at their unpacked size, which is the number a full read must
// reach.
struct Fixture {
  std::string folder;
  std::vector<std::string> names;                 // "Data\Bench\fNNN.bin"
  std::vector<std::vector<uint8_t>> compressed;   // the raw deflate bytes of the compressed half
  std::vector<size_t> compressedSizes;            // their sizes after inflate
  size_t totalBytes = 0;
};

Fixture g_fixture;

// The contents depend on the index alone, so every run gets the same bytes. Even files are
// repetitive text and odd ones are noise that deflate can hardly shrink.
std::vector<uint8_t> MakeContents(int index) {
  std::vector<uint8_t> out(kFileSize);
  if (index % 2 == 0) {
    // Text-like: deflate shrinks it.
    std::string text;
    for (int line = 0; text.size() < kFileSize; ++line)
      text += "entry " + std::to_string(index) + " line " + std::to_string(line * 37 % 1000) + " of the benchmark data\n";
    std::copy(text.begin(), text.begin() + static_cast<long>(kFileSize), out.begin());
  } else {
    // A xorshift generator, of which each step yields its low byte. A state of zero would stay
    // zero for good; none of the indexes used here gives that seed.
    unsigned x = 2166136261u + static_cast<unsigned>(index);
    for (uint8_t& b : out) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      b = static_cast<uint8_t>(x);
    }
  }
  return out;
}

bool MakeFixture() {
  char pattern[] = "/tmp/zeph_bench_mix_XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return false;
  g_fixture.folder = pattern;
  // The names built below are relative, both in the archive and on disk, so they resolve only from
  // this folder.
  fs::current_path(g_fixture.folder);
  fs::create_directories("Data/Bench");
  MixArchiveWriter writer;
  std::string error;
  for (int i = 0; i < kFiles; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "Data\\Bench\\f%03d.bin", i);
    const std::vector<uint8_t> contents = MakeContents(i);
    const bool pack = i % 2 == 0;
    if (!writer.Add(name, contents, pack ? MixArchiveWriter::Storage::kCompressed : MixArchiveWriter::Storage::kStored, error))
      return false;
    // The plain copy has the same path with forward slashes. ReadEveryEntry can then open one list
    // of backslash names on either device.
    std::string plain = name;
    for (char& c : plain)
      if (c == '\\') c = '/';
    std::ofstream(plain, std::ios::binary).write(reinterpret_cast<const char*>(contents.data()),
                                                 static_cast<std::streamsize>(contents.size()));
    if (pack) {
      std::vector<uint8_t> deflated;
      // Deflated a second time, apart from the archive, so that BM_InflateOnly has the packed
      // bytes in memory without reading any file.
      if (!MixArchiveWriter::Deflate(contents, deflated)) return false;
      g_fixture.compressed.push_back(std::move(deflated));
      g_fixture.compressedSizes.push_back(contents.size());
    }
    g_fixture.names.push_back(name);
    g_fixture.totalBytes += contents.size();
  }
  if (!writer.Write("Data/Bench.mix", true, error)) return false;
  // Only the benchmark's archive may be opened: no other candidate of the folder chain is tried.
  AddValidLib("DATA\\BENCH.MIX", false);
  // Comes after the archive has been written and its name registered, so both are in place when
  // the file system is created.
  return CMixerFileSystem::Create() != nullptr;
}

// Returns the bytes read from all files, or 0 as soon as one does not open. Zero cannot equal
// totalBytes, so the callers report that case as a short read too.
size_t ReadEveryEntry(int device, std::vector<char>& buffer) {
  size_t total = 0;
  CEnFile file;
  for (const std::string& name : g_fixture.names) {
    if (!file.Open(name.c_str(), "rb", device)) return 0;
    // With elements of size 1 the result is a byte count. The buffer's size sets the piece: a 256
    // KB file takes 64 full reads at 4096 bytes or one at 262144, and then a last read that
    // returns nothing and ends the loop.
    int got;
    while ((got = file.Read(buffer.data(), 1, static_cast<int>(buffer.size()))) > 0) total += static_cast<size_t>(got);
    file.Close();
  }
  return total;
}

void BM_ArchiveEntries(benchmark::State& state) {
  std::vector<char> buffer(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    const size_t n = ReadEveryEntry(kFileDeviceArchives, buffer);
    if (n != g_fixture.totalBytes) state.SkipWithError("archive read short");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_fixture.totalBytes));
}

// Differs from BM_ArchiveEntries only in the device, so the names, buffer sizes and checks stay
// comparable.
void BM_PlainFiles(benchmark::State& state) {
  std::vector<char> buffer(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    const size_t n = ReadEveryEntry(kFileDeviceFolders, buffer);
    if (n != g_fixture.totalBytes) state.SkipWithError("plain read short");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_fixture.totalBytes));
}

// zlib's raw inflate of the compressed half, from memory into one buffer.
void BM_InflateOnly(benchmark::State& state) {
  std::vector<uint8_t> out(kFileSize);
  size_t produced = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < g_fixture.compressed.size(); ++i) {
      // Zeroing leaves the allocator fields null, which makes zlib use its own; inflateInit2 reads
      // them.
      z_stream z{};
      // Negative window bits mean a raw deflate stream, with no zlib header or checksum, in a 32
      // KB window.
      inflateInit2(&z, -15);
      z.next_in = g_fixture.compressed[i].data();
      z.avail_in = static_cast<uInt>(g_fixture.compressed[i].size());
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      // One call has to do the whole job. The output buffer is exactly the unpacked size of a
      // file, so anything but the end of the stream is an error.
      if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
      // Adds up over all iterations, so it is not multiplied by their number at the end. One
      // iteration yields 100 files, or 26,214,400 bytes, half of what the archive benchmark reads.
      produced += z.total_out;
      inflateEnd(&z);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(produced));
}

}  // namespace

// The arguments become part of the result names, such as BM_ArchiveEntries/4096, and main builds
// the same names from its list of pieces.
BENCHMARK(BM_ArchiveEntries)->Arg(4096)->Arg(262144)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFiles)->Arg(4096)->Arg(262144)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Saved before MakeFixture moves into the temporary folder, so that the program can leave that
  // folder before removing it.
  const fs::path start = fs::current_path();
  if (!MakeFixture()) {
    std::fprintf(stderr, "mix_archive_read: the fixture cannot be made\n");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime ratios for the 50 MB set (below 1 is faster):\n");
  for (const char* piece : {"4096", "262144"}) {
    const std::string a = std::string("BM_ArchiveEntries/") + piece;
    reporter.PrintRatio((std::string("archive / plain files, reads of ") + piece).c_str(), a,
                        std::string("BM_PlainFiles/") + piece);
    reporter.PrintRatio((std::string("archive / inflate alone, reads of ") + piece).c_str(), a, "BM_InflateOnly");
  }
  benchmark::Shutdown();
  // The archive lies in the folder about to be deleted, so it is closed first.
  CloseAllArchives();
  fs::current_path(start);
  std::error_code ec;
  fs::remove_all(g_fixture.folder, ec);
  return 0;
}
