#pragma once
// Recently decompressed chunks of every wavelet motion under a byte budget, shared by all actor
// instances; the per-thread scratch memory and transforms of decompression; the one coder through
// which wavelet motions code their chunk data.
#include <omp.h>

#include <cstdint>
#include <mutex>

#include "animation/mcore/Array.h"
#include "animation/mcore/Memory.h"
#include "animation/wavelet/HuffmanCompressor.h"

namespace MCore {
class Wavelet;
}

namespace AnimKit {

class DecompressedChunk;
class WaveletSkeletalMotion;

class WaveletCache {
 public:
  MCORE_MEMORYOBJECTCATEGORY(575)
  static constexpr uint32_t kDefaultMaxBytes = 0x200000;

  WaveletCache();
  ~WaveletCache();
  WaveletCache(const WaveletCache&) = delete;
  WaveletCache& operator=(const WaveletCache&) = delete;

  // The chunk covering the time, decompressed on a miss with the thread's slot; null for a time the
  // motion has no chunk for.
  DecompressedChunk* GetChunk(float time, WaveletSkeletalMotion* motion, uint32_t threadIndex);
  void Update(float timeStep);
  // Evicts the longest-idle chunks until within budget; the protected one stays.
  void Shrink(const DecompressedChunk* protectedChunk = nullptr);
  void RemoveMotion(const WaveletSkeletalMotion* motion);
  bool RemoveChunk(DecompressedChunk* chunk, bool deleteChunk);
  // No lock: callers hold it or run outside parallel sections.
  DecompressedChunk* FindChunk(float time, const WaveletSkeletalMotion* motion) const;
  int32_t FindMotionEntryIndex(const WaveletSkeletalMotion* motion) const;
  bool FindChunkLocation(const DecompressedChunk* chunk, uint32_t* entryIndex, uint32_t* chunkIndex) const;
  // Adds a chunk decompressed elsewhere (the cache owns it from now on).
  void AddChunk(DecompressedChunk* chunk);

 private:
  struct ThreadSlot;

 public:
  // A thread slot held for one decompression. The slots are as many as OpenMP's threads when the
  // cache was made; a thread index beyond them (a larger team later) shares slot index mod count, and
  // threads outside OpenMP's numbering may pass the same index: the lease makes such callers take
  // turns, so no two use one slot's buffers and transforms at once.
  class ThreadSlotLease {
   public:
    ~ThreadSlotLease();
    ThreadSlotLease(const ThreadSlotLease&) = delete;
    ThreadSlotLease& operator=(const ThreadSlotLease&) = delete;
    // Grown on demand (category 0), never shrunk; null when memory runs out.
    float* GetFloatBuffer(uint32_t numFloats);
    uint8_t* GetByteBuffer(uint32_t numBytes);
    // Null for an unknown type.
    MCore::Wavelet* GetWavelet(uint32_t waveletType) const;

   private:
    friend class WaveletCache;
    explicit ThreadSlotLease(ThreadSlot& slot);
    ThreadSlot& m_slot;
  };
  // Blocks while another caller holds the same slot.
  ThreadSlotLease LeaseThreadSlot(uint32_t threadIndex);
  uint32_t GetNumThreadSlots() const { return m_threads.GetLength(); }

  const HuffmanCompressor& GetCompressor() const { return m_compressor; }
  uint32_t GetUsedBytes() const { return m_usedBytes; }
  uint32_t GetMaxBytes() const { return m_maxBytes; }
  void SetMaxBytes(uint32_t bytes) { m_maxBytes = bytes; }
  uint32_t GetNumHits() const { return m_hits; }
  uint32_t GetNumMisses() const { return m_misses; }
  uint32_t GetNumEntries() const { return m_entries.GetLength(); }
  uint32_t GetNumChunks(uint32_t entryIndex) const { return m_entries[entryIndex].chunks->GetLength(); }
  DecompressedChunk* GetChunkAt(uint32_t entryIndex, uint32_t chunkIndex) const {
    return (*m_entries[entryIndex].chunks)[chunkIndex];
  }

 private:
  struct Entry {
    WaveletSkeletalMotion* motion = nullptr;
    MCore::Array<DecompressedChunk*>* chunks = nullptr;
  };
  struct ThreadSlot {
    std::mutex lock;
    float* floats = nullptr;
    uint32_t floatCapacity = 0;
    uint8_t* bytes = nullptr;
    uint32_t byteCapacity = 0;
    MCore::Wavelet* wavelets[3] = {nullptr, nullptr, nullptr};
  };
  void AddChunkLocked(DecompressedChunk* chunk);
  void RemoveAt(uint32_t entryIndex, uint32_t chunkIndex, bool deleteChunk);

  MCore::Array<Entry> m_entries;
  MCore::Array<ThreadSlot*> m_threads;
  uint32_t m_usedBytes = 0;
  uint32_t m_maxBytes = kDefaultMaxBytes;
  uint32_t m_hits = 0;
  uint32_t m_misses = 0;
  HuffmanCompressor m_compressor;
  omp_lock_t m_lock;
};

WaveletCache* GetWaveletCache();

}  // namespace AnimKit
