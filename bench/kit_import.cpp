// Kit file import from memory: the sample rider's files (skeleton, seven motions, motion set) and a
// synthetic 200-node actor with a 60-submotion motion (1,000 position and 1,000 rotation keys per
// submotion), against one pass that byte-swaps every 32-bit word of the same buffers, the least any
// reader of these files does.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "animation/actor/Actor.h"
#include "animation/importer/Importer.h"
#include "animation/importer/KitFileWriter.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/motion/MotionManager.h"
#include "animation/motion/MotionSet.h"
#include "animation/motion/SkeletalMotion.h"
#include "animation/tests/support/SampleActors.h"

namespace {

// A file that can't be opened yields an empty vector and no error, which BM_ImportRider relies on
// to notice missing data.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Files {
  std::vector<uint8_t> actor;
  std::vector<std::vector<uint8_t>> motions;
  // Stays empty for the synthetic files; Import then skips the motion set, and the swapping pass
  // and the byte count get nothing from it.
  std::vector<uint8_t> set;
};

Files RiderFiles() {
  Files f;
  const std::string dir = ZEPH_RIDER_DATA;
  f.actor = ReadFile(dir + "/Rider.xac");
  for (const char* m : {"Stand", "RideCenter", "RideLeft", "RideRight", "Tuck", "Air", "Fall"}) {
    f.motions.push_back(ReadFile(dir + "/" + m + ".xsm"));
  }
  f.set = ReadFile(dir + "/Rider.mos");
  return f;
}

Files SyntheticFiles() {
  Files f;
  AnimKit::KitFileWriter actor;
  actor.ActorHeader();
  std::vector<AnimKit::KitNode> nodes(200);
  for (size_t i = 0; i < nodes.size(); ++i) {
    nodes[i].name = "Bone" + std::to_string(i);
    // The nodes form a binary tree laid out by index: the children of node i are 2i + 1 and 2i +
    // 2, so a parent comes before its children. Node 0 is tested first because i is unsigned and i
    // - 1 would wrap.
    nodes[i].parent = i == 0 ? -1 : static_cast<int32_t>((i - 1) / 2);
    nodes[i].position[1] = 0.1f;
    // Keeps the child counts in step with the parent links. With 200 nodes, 0 to 98 gain two
    // children each, node 99 gains only node 199, and the rest gain none.
    if (i > 0) ++nodes[(i - 1) / 2].numChildren;
  }
  AnimKit::WriteNodesChunk(actor, nodes);
  f.actor = actor.Data();
  AnimKit::KitFileWriter motion;
  motion.MotionHeader(false);
  AnimKit::WriteMotionInfoChunk(motion, 3, 30, 0.001f, 21, "bench", "synthetic", "Dec 20 2026", "Synthetic");
  std::vector<AnimKit::KitSubMotion> subs(60);
  for (size_t s = 0; s < subs.size(); ++s) {
    // Takes every third bone, Bone0 to Bone177, so each submotion names a node that the synthetic
    // actor has.
    subs[s].name = "Bone" + std::to_string(s * 3);
    for (int k = 0; k < 1000; ++k) {
      // Key times rise in steps of 1/30, from 0 to 33.3 for the last key.
      const float t = static_cast<float>(k) / 30.0f;
      // The remainders make neighbouring keys differ: the position repeats after 7 keys, the
      // rotation after 11. Over 60 submotions this comes to 120,000 keys.
      subs[s].positionKeys.push_back({t, {0.0f, 0.1f + 0.001f * static_cast<float>(k % 7), 0.0f}});
      subs[s].rotationKeys.push_back({t, {0.0f, 0.0f, 0.01f * static_cast<float>(k % 11), 1.0f}});
    }
  }
  AnimKit::WriteSubMotionsChunk(motion, 2, subs);
  f.motions.push_back(motion.Data());
  return f;
}

// One full import, with its teardown inside the measured time. The buffers are only read, so the
// same Files serve every iteration.
void Import(const Files& f) {
  AnimKit::Importer* importer = AnimKit::GetImporter();
  AnimKit::Actor* actor = importer->LoadActorFromMemory(f.actor.data(), static_cast<uint32_t>(f.actor.size()));
  benchmark::DoNotOptimize(actor);
  delete actor;
  for (const auto& m : f.motions) {
    // The returned motion is not kept or deleted here; the Clear call at the end of the pass deals
    // with the motion manager's contents before the next pass loads the same files again.
    benchmark::DoNotOptimize(importer->LoadSkeletalMotionFromMemory(m.data(), static_cast<uint32_t>(m.size())));
  }
  if (!f.set.empty()) {
    benchmark::DoNotOptimize(importer->LoadMotionSetFromMemory(f.set.data(), static_cast<uint32_t>(f.set.size())));
  }
  AnimKit::GetMotionManager()->Clear(true);
}

// Every 32-bit word of every buffer byte-swapped into a scratch copy.
void SwapWords(const Files& f, std::vector<uint8_t>& scratch) {
  auto pass = [&](const std::vector<uint8_t>& b) {
    // The scratch buffer keeps its capacity between passes, so allocation stops after the first
    // round. Growing back after a smaller buffer still zero-fills the added bytes, and that is
    // part of the measured time.
    scratch.resize(b.size());
    // A tail shorter than a word is left out: a 10-byte buffer gives 2 words and its last 2 bytes
    // are not swapped.
    const size_t words = b.size() / 4;
    for (size_t i = 0; i < words; ++i) {
      uint32_t v;
      // Copying through memcpy avoids reading the bytes through a pointer of another type.
      std::memcpy(&v, b.data() + 4 * i, 4);
      v = __builtin_bswap32(v);
      std::memcpy(scratch.data() + 4 * i, &v, 4);
    }
    benchmark::DoNotOptimize(scratch.data());
  };
  pass(f.actor);
  for (const auto& m : f.motions) pass(m);
  pass(f.set);
}

size_t Bytes(const Files& f) {
  size_t n = f.actor.size() + f.set.size();
  for (const auto& m : f.motions) n += m.size();
  return n;
}

void BM_ImportRider(benchmark::State& state) {
  // Set up before the first GetImporter call and alive until the benchmark returns. The swapping
  // benchmarks use no importer and so have no scope.
  AnimKitSamples::KitScope kit;
  AnimKit::GetImporter()->SetLogging(false);
  // Read before the loop, so disk access is not timed.
  const Files f = RiderFiles();
  if (f.actor.empty()) {
    state.SkipWithError("the sample rider files are not staged (build the game_data target)");
    return;
  }
  for (auto _ : state) Import(f);
  // Both sides of a ratio count the same bytes per iteration, so their throughput figures can be
  // compared directly too.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes(f)));
}

void BM_SwapRider(benchmark::State& state) {
  const Files f = RiderFiles();
  std::vector<uint8_t> scratch;
  for (auto _ : state) SwapWords(f, scratch);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes(f)));
}

void BM_ImportSynthetic(benchmark::State& state) {
  AnimKitSamples::KitScope kit;
  AnimKit::GetImporter()->SetLogging(false);
  const Files f = SyntheticFiles();
  for (auto _ : state) Import(f);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes(f)));
}

void BM_SwapSynthetic(benchmark::State& state) {
  const Files f = SyntheticFiles();
  std::vector<uint8_t> scratch;
  for (auto _ : state) SwapWords(f, scratch);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes(f)));
}

}  // namespace

BENCHMARK(BM_ImportRider);
BENCHMARK(BM_SwapRider);
BENCHMARK(BM_ImportSynthetic);
BENCHMARK(BM_SwapSynthetic);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nImport from memory / one byte-swapping pass over the same buffers:\n");
  reporter.PrintRatio("sample rider files", "BM_ImportRider", "BM_SwapRider");
  reporter.PrintRatio("200-node actor, 60-submotion motion", "BM_ImportSynthetic", "BM_SwapSynthetic");
  benchmark::Shutdown();
  return 0;
}
