// Wavelet-compressed motions and the wavelet cache: the chunk layout from the settings, "Ride"
// round-tripped with every wavelet kind, byte-order swaps, refused streams, sampling at the end, the
// cache's budget, ageing and entries, and sampling from parallel threads.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "animation/actor/Transform.h"
#include "animation/wavelet/WaveletCache.h"
#include "animation/wavelet/WaveletSkeletalMotion.h"
#include "support/MotionScene.h"

namespace {

using AnimKit::DecompressedChunk;
using AnimKit::WaveletCache;
using AnimKit::WaveletCompressionSettings;
using AnimKit::WaveletSkeletalMotion;
using AnimKitSamples::MotionScene;

// Converts with one quality for rotations and positions. The default of 8 samples at 12 per second
// gives chunks of 0.6667 s. A failed conversion is reported with EXPECT, because ASSERT cannot be
// used in a function that returns a value.
std::unique_ptr<WaveletSkeletalMotion> Convert(const AnimKit::SkeletalMotion* source, uint32_t type,
                                               float quality = 100.0f, uint32_t samples = 8, uint32_t rate = 12) {
  WaveletCompressionSettings s;
  s.waveletType = type;
  s.samplesPerChunk = samples;
  s.sampleRate = rate;
  s.rotationQuality = s.positionQuality = quality;
  auto motion = std::make_unique<WaveletSkeletalMotion>("RideWavelet");
  EXPECT_TRUE(motion->InitFromSkeletalMotion(source, &s));
  return motion;
}

// The keyframed sample of a submotion.
AnimKit::Transform KeySample(const AnimKit::SkeletalSubMotion* s, float time) {
  AnimKit::Transform t;
  // The pose value stands in wherever a track is absent. The position track writes into its
  // argument, while the rotation track returns its sample.
  t.position = s->posePosition;
  if (s->GetPositionTrack()) s->GetPositionTrack()->Sample(time, t.position);
  t.rotation = s->GetRotationTrack() ? s->GetRotationTrack()->Sample(time) : s->poseRotation.ToQuaternion();
  return t;
}

float RotationError(const MCore::Quaternion& a, const MCore::Quaternion& b) {
  // The absolute value treats q and -q as equal, and the cap at 1 keeps rounding from giving a
  // negative error. For unit quaternions the error is 1 - cos(angle / 2), so 0.002 allows a
  // difference of about 7 degrees.
  const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 1.0f - std::fmin(dot, 1.0f);
}

TEST(WaveletMotion, SettingsGiveTheChunkLayout) {
  MotionScene scene;
  struct Case {
    uint32_t samples, rate;
    float quality;
    uint32_t expectSamples;
    float expectDuration, expectSpacing, expectFactor;
  };
  // Sample counts go up to a power of two, 9 becoming 16, and are at least 2. Duration is samples
  // / rate, 16 / 12 = 1.3333, and spacing divides it by samples - 1, 1.3333 / 15 = 0.0889. A rate
  // of 0 gives the same layout as 12. The factor grows by 0.4 per point of quality lost: 1 + 50 *
  // 0.4 = 21; a quality of -5 counts as 1.
  const Case cases[] = {{8, 12, 100, 8, 0.6667f, 0.0952f, 1.0f},
                        {9, 12, 50, 16, 1.3333f, 0.0889f, 21.0f},
                        {1, 0, 1, 2, 0.1667f, 0.1667f, 40.6f},  // fewer than 2 samples and no rate
                        {0, 12, -5, 2, 0.1667f, 0.1667f, 40.6f}};
  for (const Case& c : cases) {
    auto m = Convert(scene.motions.ride, 0, c.quality, c.samples, c.rate);
    EXPECT_EQ(m->GetSamplesPerChunk(), c.expectSamples) << c.samples;
    EXPECT_NEAR(m->GetChunkDuration(), c.expectDuration, 1e-4f) << c.samples;
    EXPECT_NEAR(m->GetSampleSpacing(), c.expectSpacing, 1e-4f) << c.samples;
    EXPECT_NEAR(m->GetRotationQuantFactor(), c.expectFactor, 1e-4f) << c.quality;
    // The motion lasts 2 s, so chunks of 0.6667 s need three. The small subtraction stops a
    // quotient such as 3.00001 from being rounded up to four.
    EXPECT_EQ(m->GetNumChunks(), static_cast<uint32_t>(std::ceil(2.0f / m->GetChunkDuration() - 1e-4f)));
    EXPECT_EQ(m->GetType(), 3u);
    EXPECT_STREQ(m->GetTypeString(), "WaveletSkeletalMotion");
  }
}

TEST(WaveletMotion, RideRoundTripsWithEveryKind) {
  MotionScene scene;
  const AnimKit::SkeletalMotion* ride = scene.motions.ride;
  WaveletCache* cache = AnimKit::GetWaveletCache();
  ASSERT_NE(cache, nullptr);
  for (uint32_t type : {0u, 1u, 2u}) {
    for (float quality : {100.0f, 50.0f}) {
      // Each motion lives for one pass only; its destructor takes its chunks out of the shared
      // cache before the next kind is tried.
      auto m = Convert(ride, type, quality);
      ASSERT_EQ(m->GetNumSubMotions(), ride->GetNumSubMotions());
      EXPECT_GT(m->GetCompressedBytes(), 0u);
      EXPECT_EQ(m->GetEventTable().GetNumTracks(), ride->GetEventTable().GetNumTracks());
      // Quality 100 keeps the poses close; quality 50 only loosely (a larger quantisation step).
      const float rotationTolerance = quality == 100.0f ? 0.002f : 0.2f;
      const float positionTolerance = quality == 100.0f ? 0.01f : 0.5f;
      float worstRotation = 0, worstPosition = 0;
      for (float time = 0.0f; time < ride->GetMaxTime(); time += 0.05f) {
        // Asked for again at every step, because the time decides the chunk: with 0.6667 s chunks,
        // 0.65 falls into the first and 0.70 into the second.
        DecompressedChunk* chunk = cache->GetChunk(time, m.get(), 0);
        ASSERT_NE(chunk, nullptr) << time;
        for (uint32_t i = 0; i < ride->GetNumSubMotions(); ++i) {
          AnimKit::Transform got;
          chunk->SampleNodeAtTime(i, time, got);
          const AnimKit::Transform want = KeySample(ride->GetSubMotion(i), time);
          // Only the worst error over all nodes and times is kept, so a single bad sample is
          // enough to fail the check.
          worstRotation = std::fmax(worstRotation, RotationError(got.rotation, want.rotation));
          worstPosition = std::fmax(worstPosition, (got.position - want.position).Length());
        }
      }
      EXPECT_LT(worstRotation, rotationTolerance) << "type " << type << " quality " << quality;
      EXPECT_LT(worstPosition, positionTolerance) << "type " << type << " quality " << quality;
    }
  }
}

TEST(WaveletMotion, TwoByteOrderSwapsRestoreTheChunks) {
  MotionScene scene;
  auto m = Convert(scene.motions.ride, 2);
  std::vector<std::vector<uint8_t>> before;
  for (uint32_t i = 0; i < m->GetNumChunks(); ++i) {
    const auto* c = m->GetChunk(i);
    // The bytes are copied, since a saved pointer would show the swapped data afterwards.
    before.emplace_back(c->rotationData, c->rotationData + c->rotationDataSize);
  }
  ASSERT_TRUE(m->SwapChunkDataEndian());
  // One swap has to change the bytes; otherwise a swap that did nothing would pass the round trip.
  EXPECT_NE(std::vector<uint8_t>(m->GetChunk(0)->rotationData,
                                 m->GetChunk(0)->rotationData + m->GetChunk(0)->rotationDataSize),
            before[0]);
  ASSERT_TRUE(m->SwapChunkDataEndian());
  for (uint32_t i = 0; i < m->GetNumChunks(); ++i) {
    const auto* c = m->GetChunk(i);
    EXPECT_EQ(std::vector<uint8_t>(c->rotationData, c->rotationData + c->rotationDataSize), before[i]) << i;
    // After swapping, the bit count covers whole bytes, whatever number of bits the coder had used
    // in the last one.
    EXPECT_EQ(c->rotationDataBits, c->rotationDataSize * 8);
  }
}

TEST(WaveletMotion, AStreamOfTheWrongSizeSamplesThePoseValues) {
  MotionScene scene;
  auto m = Convert(scene.motions.ride, 0);
  AnimKit::WaveletChunk* chunk = m->GetChunk(0);
  // Re-code a shorter stream into the first chunk.
  uint8_t* coded = nullptr;
  uint32_t size = 0;
  // Ten bytes code and decode well, but they are not the amount a chunk's rotations need, so it is
  // the size check after decoding that has to refuse them.
  const std::vector<uint8_t> shortData(10, 1);
  // The cache hands out its compressor as const, while Compress is not a const method, hence the
  // cast.
  ASSERT_TRUE(const_cast<AnimKit::HuffmanCompressor&>(AnimKit::GetWaveletCache()->GetCompressor())
                  .Compress(shortData.data(), 10, &coded, &size, false));
  chunk->SetRotationData(coded, size);
  DecompressedChunk out;
  EXPECT_FALSE(m->DecompressChunk(chunk, &out, 0));
  EXPECT_EQ(out.rotations, nullptr);
  EXPECT_EQ(out.memorySize, 28u);
  AnimKit::Transform t;
  // Sampling a chunk without rotation data still has to give a usable transform, taken from the
  // submotion's pose value.
  out.SampleNodeAtTime(0, 0.1f, t);
  const AnimKit::SkeletalSubMotion* s = m->GetSubMotion(0);
  EXPECT_EQ(t.rotation.w, s->poseRotation.ToQuaternion().w);
}

TEST(WaveletMotion, SampleIndicesStayInsideTheChunk) {
  MotionScene scene;
  auto m = Convert(scene.motions.ride, 0, 100, 8, 12);
  DecompressedChunk* chunk = AnimKit::GetWaveletCache()->GetChunk(0.0f, m.get(), 0);
  ASSERT_NE(chunk, nullptr);
  struct Case {
    float time;
    uint32_t i0, i1;
  };
  const float spacing = m->GetSampleSpacing();
  // Eight samples have the indices 0 to 7. Halfway past sample 6 the pair is 6 and 7; from sample
  // 7 on there is no later neighbour, so both indices stay at 7. Times before the chunk are held
  // at its first pair.
  const Case cases[] = {{0.0f, 0, 1}, {spacing * 1.5f, 1, 2}, {spacing * 6.5f, 6, 7}, {spacing * 7.0f, 7, 7},
                        {5.0f, 7, 7}, {-1.0f, 0, 1}};
  for (const Case& c : cases) {
    // Starting values that no correct result has, so an output left unwritten fails the checks.
    uint32_t i0 = 99, i1 = 99;
    float f = -1;
    chunk->CalcSampleIndices(c.time, i0, i1, f);
    EXPECT_EQ(i0, c.i0) << c.time;
    EXPECT_EQ(i1, c.i1) << c.time;
    EXPECT_GE(f, 0.0f);
    EXPECT_LE(f, 1.0f);
  }
  // At exactly the end there is no chunk; sampling uses the last chunk's last sample.
  auto whole = Convert(scene.motions.ride, 0, 100, 8, 4);  // 2 s chunks: 2 s is a whole multiple
  EXPECT_EQ(whole->GetChunkAtTime(whole->GetMaxTime()), nullptr);
  float sampleTime = 0;
  // A chunk's end is exclusive, so the plain lookup finds none at 2 s. The sampling lookup falls
  // back to the last chunk and also returns the time to sample it at.
  EXPECT_EQ(whole->GetChunkForSampling(whole->GetMaxTime(), &sampleTime), whole->GetChunk(whole->GetNumChunks() - 1));
  EXPECT_NEAR(sampleTime, 2.0f, 1e-5f);
}

TEST(WaveletCacheBudget, EvictsTheLongestIdleUntilWithinBudget) {
  MotionScene scene;
  WaveletCache* cache = AnimKit::GetWaveletCache();
  auto a = Convert(scene.motions.ride, 0);
  auto b = Convert(scene.motions.ride, 0);
  // Adds a chunk that holds no samples, only a claimed size, so the budget can be tested with
  // chosen numbers. Once added, the cache decides when the chunk goes, which is why the test does
  // not delete it.
  auto add = [&](WaveletSkeletalMotion* m, float start, uint32_t bytes) {
    auto* c = new DecompressedChunk;
    c->motion = m;
    c->startTime = start;
    c->samplesPerChunk = m->GetSamplesPerChunk();
    c->memorySize = bytes;
    cache->AddChunk(c);
    return c;
  };
  DecompressedChunk* a0 = add(a.get(), 0.0f, 1000000);
  DecompressedChunk* b0 = add(b.get(), 0.0f, 1000000);
  // The three sizes add up to 1000000 + 1000000 + 97152 = 2097152, the default budget to the byte.
  DecompressedChunk* a1 = add(a.get(), a->GetChunkDuration(), 97152);
  EXPECT_EQ(cache->GetUsedBytes(), 2097152u);
  cache->Update(0.5f);  // exactly the budget: nothing goes
  EXPECT_EQ(cache->GetUsedBytes(), 2097152u);
  // Equal ages: the earlier entry's chunk goes first; one byte over evicts.
  add(b.get(), b->GetChunkDuration(), 1);
  cache->Shrink(nullptr);
  uint32_t e = 0, k = 0;
  EXPECT_FALSE(cache->FindChunkLocation(a0, &e, &k));  // compared by address only
  EXPECT_TRUE(cache->FindChunkLocation(b0, &e, &k));
  EXPECT_TRUE(cache->FindChunkLocation(a1, &e, &k));
  // One byte too many costs a whole chunk: 2097153 - 1000000 = 1097153. Eviction stops there, as
  // the rest fits.
  EXPECT_EQ(cache->GetUsedBytes(), 1097153u);
  // The protected chunk stays even over budget.
  cache->SetMaxBytes(10);
  // The long idle time makes this chunk the first candidate, so only its being passed to Shrink
  // can keep it.
  b0->timeSinceLastUse = 100.0f;
  cache->Shrink(b0);
  EXPECT_TRUE(cache->FindChunkLocation(b0, &e, &k));
  // Put back because the cache is reached through a global getter and not owned by the test.
  cache->SetMaxBytes(WaveletCache::kDefaultMaxBytes);
}

TEST(WaveletCacheBudget, HitsMissesCoverageAndEntries) {
  MotionScene scene;
  WaveletCache* cache = AnimKit::GetWaveletCache();
  auto m = Convert(scene.motions.ride, 1);
  DecompressedChunk* first = cache->GetChunk(0.1f, m.get(), 0);
  ASSERT_NE(first, nullptr);
  // 0.2 lies in the same chunk as 0.1, so the second request returns the same pointer and counts
  // as the hit; the first was the miss.
  EXPECT_EQ(cache->GetChunk(0.2f, m.get(), 0), first);
  EXPECT_EQ(cache->GetNumHits(), 1u);
  EXPECT_EQ(cache->GetNumMisses(), 1u);
  EXPECT_EQ(cache->GetUsedBytes(), first->memorySize);
  // The chunk's end belongs to the next chunk.
  const float end = first->startTime + 7 * m->GetSampleSpacing();
  EXPECT_EQ(cache->FindChunk(end, m.get()), nullptr);
  DecompressedChunk* second = cache->GetChunk(end, m.get(), 0);
  EXPECT_NE(second, first);
  // Ends the frame: the counters start again from zero and each cached chunk grows older by the
  // time passed.
  cache->Update(0.1f);
  EXPECT_EQ(cache->GetNumHits(), 0u);
  EXPECT_EQ(cache->GetNumMisses(), 0u);
  EXPECT_FLOAT_EQ(first->timeSinceLastUse, 0.1f);
  const uint32_t entries = cache->GetNumEntries();
  EXPECT_TRUE(cache->RemoveChunk(first, true));
  // An entry belongs to a motion and stays while it still has a chunk, here the second one.
  EXPECT_EQ(cache->GetNumEntries(), entries);
  EXPECT_TRUE(cache->RemoveChunk(second, true));  // the last chunk takes the entry along
  EXPECT_EQ(cache->GetNumEntries(), entries - 1);
  EXPECT_FALSE(cache->RemoveChunk(second, false));
  // Fills the cache again, so that the destructor below has a chunk to drop.
  cache->GetChunk(0.1f, m.get(), 0);
  m.reset();  // the motion's destructor drops its chunks
  EXPECT_EQ(cache->GetNumEntries(), entries - 1);
  EXPECT_EQ(cache->GetUsedBytes(), 0u);
}

TEST(WaveletCacheThreads, ParallelSamplingMatchesASerialFrame) {
  MotionScene scene;
  WaveletCache* cache = AnimKit::GetWaveletCache();
  auto m = Convert(scene.motions.ride, 2);
  const uint32_t nodes = m->GetNumSubMotions();
  constexpr int kInstances = 22;
  // Computes one frame of poses with the given number of threads. The cache is emptied first, so
  // every frame begins with misses and the threads really decompress instead of reading what an
  // earlier frame left behind.
  auto frame = [&](int threads) {
    std::vector<float> poses(kInstances * nodes * 7);
    while (cache->GetNumEntries() > 0) cache->RemoveMotion(m.get());
#pragma omp parallel for num_threads(threads) schedule(static, 1)
    // Handing out iterations one at a time puts neighbouring times on different threads, which
    // then ask for the same missing chunk together. The last time is 0.09 * 21 = 1.89, inside the
    // 2 s motion.
    for (int i = 0; i < kInstances; ++i) {
      const float time = 0.09f * float(i);
      DecompressedChunk* chunk = cache->GetChunk(time, m.get(), static_cast<uint32_t>(omp_get_thread_num()));
      for (uint32_t n = 0; n < nodes && chunk; ++n) {
        AnimKit::Transform t;
        chunk->SampleNodeAtTime(n, time, t);
        // Every instance and node has its own seven floats, so the threads write without a lock.
        float* o = &poses[(i * nodes + n) * 7];
        o[0] = t.position.x, o[1] = t.position.y, o[2] = t.position.z;
        o[3] = t.rotation.x, o[4] = t.rotation.y, o[5] = t.rotation.z, o[6] = t.rotation.w;
      }
    }
    // Called once the parallel loop has finished; a step of zero ends the frame without ageing the
    // chunks.
    cache->Update(0.0f);
    return poses;
  };
  const std::vector<float> serial = frame(1);
  for (int threads : {1, 2, omp_get_max_threads()}) {
    // The floats must be equal, not just close: the number of threads may not influence the
    // decoded values. Running one thread again also shows that decompressing twice gives the same
    // result.
    EXPECT_EQ(frame(threads), serial) << threads;
  }
}

// The poses a decompressed chunk gives at its samples, every node.
std::vector<float> ChunkPoses(const DecompressedChunk& chunk, uint32_t nodes) {
  std::vector<float> poses;
  const float spacing = chunk.motion->GetSampleSpacing();
  for (uint32_t k = 0; k < chunk.samplesPerChunk; ++k) {
    for (uint32_t n = 0; n < nodes; ++n) {
      AnimKit::Transform t;
      // A quarter of the way to the next sample, so that interpolation takes part in the
      // comparison and not only the stored samples. After the last sample the time is held at that
      // sample.
      chunk.SampleNodeAtTime(n, chunk.startTime + spacing * (float(k) + 0.25f), t);
      poses.insert(poses.end(), {t.position.x, t.position.y, t.position.z, t.rotation.x, t.rotation.y,
                                 t.rotation.z, t.rotation.w});
    }
  }
  return poses;
}

// Threads of their own (the resource worker beside the game thread: both number 0 for OpenMP) and
// indices beyond the slots (a larger team than at the cache's making) decompress side by side and
// each gets what a lone thread gets.
TEST(WaveletCacheThreads, CallersSharingASlotDecompressAsAloneThreadDoes) {
  MotionScene scene;
  WaveletCache* cache = AnimKit::GetWaveletCache();
  // Sixteen samples at 30 per second make chunks of 0.5333 s, four for this motion. At least two
  // are required so that threads can work on different data at the same time.
  auto m = Convert(scene.motions.ride, 2, 100.0f, 16, 30);
  const uint32_t nodes = m->GetNumSubMotions();
  const uint32_t chunks = m->GetNumChunks();
  ASSERT_GE(chunks, 2u);
  std::vector<std::vector<float>> alone(chunks);
  for (uint32_t c = 0; c < chunks; ++c) {
    DecompressedChunk out;
    ASSERT_TRUE(m->DecompressChunk(m->GetChunk(c), &out, 0));
    alone[c] = ChunkPoses(out, nodes);
  }
  const uint32_t slots = cache->GetNumThreadSlots();
  // Two threads share index 0, and the other three use numbers at or past the slot count.
  const uint32_t indices[] = {0, 0, slots, slots + 1, 2 * slots};
  // Results are counted in atomics while the threads run and checked by the main thread
  // afterwards.
  std::atomic<int> failed{0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < std::size(indices); ++t) {
    // The thread number is captured by value, because the loop variable changes while earlier
    // threads are already running.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 60; ++round) {
        // In each round, threads with neighbouring numbers decode different chunks. If two callers
        // mixed their working memory, one would get poses that differ from its chunk's reference.
        const uint32_t c = (t + static_cast<uint32_t>(round)) % chunks;
        DecompressedChunk out;
        if (!m->DecompressChunk(m->GetChunk(c), &out, indices[t])) {
          ++failed;
        } else if (ChunkPoses(out, nodes) != alone[c]) {
          ++wrong;
        }
      }
    });
  }
  // All threads are joined before the counters are read, and before the local data they refer to
  // goes out of scope.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(wrong.load(), 0);

  // Through the cache, an index beyond the slots is served too.
  while (cache->GetNumEntries() > 0) cache->RemoveMotion(m.get());
  // The cache was emptied above, so this request has to decompress with the large index and cannot
  // be answered from a stored chunk.
  DecompressedChunk* chunk = cache->GetChunk(0.0f, m.get(), slots + 3);
  ASSERT_NE(chunk, nullptr);
  EXPECT_EQ(ChunkPoses(*chunk, nodes), alone[0]);
}

}  // namespace
