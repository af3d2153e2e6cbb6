/*
 * Keeps decompressed motion chunks in memory, grouped by motion and found by time, and frees those
 * idle longest once their bytes exceed m_maxBytes. GetChunk searches under m_lock, decompresses a
 * missing chunk without it and locks again to insert the result; Update ages the chunks and then
 * shrinks the cache. Thread slots have locks of their own and lend scratch buffers and wavelets
 * through a lease. Update, Shrink and the Remove methods take no lock, so they rely on no other
 * thread using the cache meanwhile.
 */
#include "animation/wavelet/WaveletCache.h"

#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Wavelet.h"
#include "animation/wavelet/WaveletSkeletalMotion.h"

namespace AnimKit {

namespace {

constexpr uint16_t kArrayCategory = 1;

// Chunk k covers [start, start + (S - 1) x spacing).
bool Covers(const DecompressedChunk* chunk, float time) {
  // Nine samples 0.125 apart from 2.0 cover 2.0 up to but not including 3.0, so adjoining chunks
  // do not both claim a border time. Without a motion, or with fewer than two samples, the span is
  // empty.
  const float spacing = chunk->motion ? chunk->motion->GetSampleSpacing() : 0.0f;
  const float end = chunk->startTime + static_cast<float>(chunk->samplesPerChunk > 0 ? chunk->samplesPerChunk - 1 : 0) * spacing;
  return time >= chunk->startTime && time < end;
}

template <typename T>
T* Grow(T* block, uint32_t& capacity, uint32_t needed) {
  // Capacity counts elements and does not go down. It changes only when the allocation succeeds,
  // and the callers store only a non-null result, so a failure leaves the slot's pointer and
  // capacity as they were.
  if (needed <= capacity && block) {
    return block;
  }
  T* grown = static_cast<T*>(MCore::Reallocate(block, sizeof(T) * (needed ? needed : 1), 0));
  if (grown) {
    capacity = needed;
  }
  return grown;
}

}  // namespace

WaveletCache* GetWaveletCache() {
  AnimKitManager* kit = GetAnimKitManager();
  return kit ? kit->GetWaveletCache() : nullptr;
}

WaveletCache::WaveletCache() : m_entries(kArrayCategory), m_threads(kArrayCategory) {
  m_entries.Reserve(1000);
  omp_init_lock(&m_lock);
  const int threads = omp_get_max_threads();
  m_threads.Resize(threads > 0 ? static_cast<uint32_t>(threads) : 1);
  for (ThreadSlot*& slot : m_threads) {
    slot = new ThreadSlot;
    // The order matters: GetWavelet uses the wavelet type as the index into this array.
    slot->wavelets[0] = new MCore::HaarWavelet;
    slot->wavelets[1] = new MCore::D4Wavelet;
    slot->wavelets[2] = new MCore::CDF97Wavelet;
  }
  m_compressor.InitFromFrequencies(HuffmanCompressor::kDefaultFrequencies, HuffmanCompressor::kNumSymbols);
}

WaveletCache::~WaveletCache() {
  omp_destroy_lock(&m_lock);
  for (ThreadSlot* slot : m_threads) {
    MCore::Free(slot->floats);
    MCore::Free(slot->bytes);
    for (MCore::Wavelet* w : slot->wavelets) {
      delete w;
    }
    delete slot;
  }
  for (Entry& e : m_entries) {
    for (DecompressedChunk* c : *e.chunks) {
      delete c;
    }
    delete e.chunks;
  }
  m_entries.Free();
  m_threads.Free();
}

// Motions are matched by ID, not by address. The search reads the ID through each stored pointer,
// so a motion has to stay alive until RemoveMotion has dropped its entry.
int32_t WaveletCache::FindMotionEntryIndex(const WaveletSkeletalMotion* motion) const {
  if (!motion) {
    return -1;
  }
  for (uint32_t i = 0; i < m_entries.GetLength(); ++i) {
    if (m_entries[i].motion->GetID() == motion->GetID()) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

DecompressedChunk* WaveletCache::FindChunk(float time, const WaveletSkeletalMotion* motion) const {
  const int32_t entry = FindMotionEntryIndex(motion);
  if (entry < 0) {
    return nullptr;
  }
  for (DecompressedChunk* c : *m_entries[static_cast<uint32_t>(entry)].chunks) {
    if (Covers(c, time)) {
      return c;
    }
  }
  return nullptr;
}

bool WaveletCache::FindChunkLocation(const DecompressedChunk* chunk, uint32_t* entryIndex, uint32_t* chunkIndex) const {
  for (uint32_t e = 0; e < m_entries.GetLength(); ++e) {
    const int32_t found = m_entries[e].chunks->Find(const_cast<DecompressedChunk*>(chunk));
    if (found >= 0) {
      *entryIndex = e;
      *chunkIndex = static_cast<uint32_t>(found);
      return true;
    }
  }
  return false;
}

// The caller holds m_lock. The cache owns the chunk from here on, and its memorySize must not
// change afterwards, as the same amount is subtracted on removal.
void WaveletCache::AddChunkLocked(DecompressedChunk* chunk) {
  auto* motion = const_cast<WaveletSkeletalMotion*>(chunk->motion);
  int32_t entry = FindMotionEntryIndex(motion);
  if (entry < 0) {
    Entry e;
    e.motion = motion;
    e.chunks = new MCore::Array<DecompressedChunk*>(kArrayCategory);
    e.chunks->Reserve(motion->GetNumChunks());
    m_entries.Add(e);
    entry = static_cast<int32_t>(m_entries.GetLength() - 1);
  }
  m_entries[static_cast<uint32_t>(entry)].chunks->Add(chunk);
  m_usedBytes += chunk->memorySize;
}

// Takes ownership in either case: a chunk without a motion cannot be filed and is deleted.
void WaveletCache::AddChunk(DecompressedChunk* chunk) {
  if (!chunk || !chunk->motion) {
    delete chunk;
    return;
  }
  omp_set_lock(&m_lock);
  AddChunkLocked(chunk);
  omp_unset_lock(&m_lock);
}

// Evicts nothing itself, so m_usedBytes can pass the limit until the next Shrink. The cache keeps
// ownership of the returned chunk, which stays valid until it is evicted or removed.
DecompressedChunk* WaveletCache::GetChunk(float time, WaveletSkeletalMotion* motion, uint32_t threadIndex) {
  if (!motion) {
    return nullptr;
  }
  omp_set_lock(&m_lock);
  DecompressedChunk* found = FindChunk(time, motion);
  if (found) {
    ++m_hits;
    found->timeSinceLastUse = 0.0f;
    omp_unset_lock(&m_lock);
    return found;
  }
  ++m_misses;
  const WaveletChunk* compressed = motion->GetChunkAtTime(time);
  omp_unset_lock(&m_lock);
  if (!compressed) {
    return nullptr;
  }
  // Decompressed outside the lock, with this thread's slot (the motion leases it).
  auto* chunk = new DecompressedChunk;
  // Has to fill in the chunk's motion and memorySize, since AddChunkLocked reads both.
  motion->DecompressChunk(compressed, chunk, threadIndex);
  omp_set_lock(&m_lock);
  AddChunkLocked(chunk);
  omp_unset_lock(&m_lock);
  return chunk;
}

// Hits and misses therefore count from one Update to the next. Ageing comes before shrinking, so
// eviction sees the current idle times.
void WaveletCache::Update(float timeStep) {
  m_hits = 0;
  m_misses = 0;
  for (Entry& e : m_entries) {
    for (DecompressedChunk* c : *e.chunks) {
      c->timeSinceLastUse += timeStep;
    }
  }
  Shrink(nullptr);
}

// Passing false for deleteChunk hands the chunk over to the caller. Indices found earlier may be
// stale after this call, because an entry goes away with its last chunk.
void WaveletCache::RemoveAt(uint32_t entryIndex, uint32_t chunkIndex, bool deleteChunk) {
  Entry& e = m_entries[entryIndex];
  DecompressedChunk* chunk = (*e.chunks)[chunkIndex];
  // Clamped at zero, as an unsigned total would otherwise wrap.
  m_usedBytes -= chunk->memorySize <= m_usedBytes ? chunk->memorySize : m_usedBytes;
  e.chunks->Remove(chunkIndex);
  if (e.chunks->IsEmpty()) {
    delete e.chunks;
    m_entries.Remove(entryIndex);
  }
  if (deleteChunk) {
    delete chunk;
  }
}

// With a limit of 100 and chunks of 60, 50 and 40 bytes idle for 3, 1 and 2, the 60 goes first and
// 90 remain, which ends the loop. It also ends when the protected chunk is the one idle longest,
// so usage can stay above the limit.
void WaveletCache::Shrink(const DecompressedChunk* protectedChunk) {
  while (m_usedBytes > m_maxBytes) {
    uint32_t bestEntry = 0, bestChunk = 0;
    const DecompressedChunk* best = nullptr;
    for (uint32_t e = 0; e < m_entries.GetLength(); ++e) {
      const MCore::Array<DecompressedChunk*>& chunks = *m_entries[e].chunks;
      for (uint32_t c = 0; c < chunks.GetLength(); ++c) {
        if (!best || chunks[c]->timeSinceLastUse > best->timeSinceLastUse) {
          best = chunks[c];
          bestEntry = e;
          bestChunk = c;
        }
      }
    }
    if (!best || best == protectedChunk) {
      return;
    }
    RemoveAt(bestEntry, bestChunk, true);
  }
}

void WaveletCache::RemoveMotion(const WaveletSkeletalMotion* motion) {
  const int32_t entry = FindMotionEntryIndex(motion);
  if (entry < 0) {
    return;
  }
  Entry& e = m_entries[static_cast<uint32_t>(entry)];
  for (DecompressedChunk* c : *e.chunks) {
    m_usedBytes -= c->memorySize <= m_usedBytes ? c->memorySize : m_usedBytes;
    delete c;
  }
  delete e.chunks;
  m_entries.Remove(static_cast<uint32_t>(entry));
}

bool WaveletCache::RemoveChunk(DecompressedChunk* chunk, bool deleteChunk) {
  uint32_t e = 0, c = 0;
  if (!chunk || !FindChunkLocation(chunk, &e, &c)) {
    return false;
  }
  RemoveAt(e, c, deleteChunk);
  return true;
}

// An index past the end wraps: with 8 slots, thread 9 shares slot 1 and the lease makes one wait
// for the other. The constructor creates at least one slot, so the modulus is not zero.
WaveletCache::ThreadSlotLease WaveletCache::LeaseThreadSlot(uint32_t threadIndex) {
  return ThreadSlotLease(*m_threads[threadIndex % m_threads.GetLength()]);
}

WaveletCache::ThreadSlotLease::ThreadSlotLease(ThreadSlot& slot) : m_slot(slot) { m_slot.lock.lock(); }

WaveletCache::ThreadSlotLease::~ThreadSlotLease() { m_slot.lock.unlock(); }

// The buffer belongs to the slot and is reused by later leases. Asking for a larger one may move
// it, so earlier pointers from this method should be dropped.
float* WaveletCache::ThreadSlotLease::GetFloatBuffer(uint32_t numFloats) {
  float* grown = Grow(m_slot.floats, m_slot.floatCapacity, numFloats);
  if (grown) {
    m_slot.floats = grown;
  }
  return grown;
}

uint8_t* WaveletCache::ThreadSlotLease::GetByteBuffer(uint32_t numBytes) {
  uint8_t* grown = Grow(m_slot.bytes, m_slot.byteCapacity, numBytes);
  if (grown) {
    m_slot.bytes = grown;
  }
  return grown;
}

MCore::Wavelet* WaveletCache::ThreadSlotLease::GetWavelet(uint32_t waveletType) const {
  return waveletType <= 2 ? m_slot.wavelets[waveletType] : nullptr;
}

}  // namespace AnimKit
