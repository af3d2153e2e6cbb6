#pragma once
// A skeletal motion whose key tracks are replaced by wavelet-compressed chunks of evenly spaced
// samples: every rotation and position component of a chunk is one transformed, 16-bit quantised
// and Huffman-coded signal. Chunks are decompressed into the kit's wavelet cache and sampled there.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/motion/SkeletalMotion.h"

namespace AnimKit {

struct Transform;
class WaveletSkeletalMotion;

class WaveletChunk {
 public:
  MCORE_MEMORYOBJECTCATEGORY(310)
  WaveletChunk() = default;
  ~WaveletChunk();
  WaveletChunk(const WaveletChunk&) = delete;
  WaveletChunk& operator=(const WaveletChunk&) = delete;

  // Takes over a block from the kit allocator.
  void SetRotationData(uint8_t* data, uint32_t size);
  void SetPositionData(uint8_t* data, uint32_t size);

  uint8_t* rotationData = nullptr;
  uint8_t* positionData = nullptr;
  float rotationScale = 1.0f;
  float positionScale = 1.0f;
  float startTime = 0.0f;
  uint32_t rotationDataSize = 0;
  uint32_t positionDataSize = 0;
  uint32_t rotationDataBits = 0;
  uint32_t positionDataBits = 0;
};

class DecompressedChunk {
 public:
  MCORE_MEMORYOBJECTCATEGORY(575)
  DecompressedChunk() = default;
  ~DecompressedChunk();
  DecompressedChunk(const DecompressedChunk&) = delete;
  DecompressedChunk& operator=(const DecompressedChunk&) = delete;

  // i0 stays within 0..S-1; i1 = i0 in the last interval.
  void CalcSampleIndices(float time, uint32_t& i0, uint32_t& i1, float& fraction) const;
  void SampleNode(uint32_t subMotionIndex, float fraction, uint32_t i0, uint32_t i1, Transform& out) const;
  void SampleNodeAtTime(uint32_t subMotionIndex, float time, Transform& out) const;
  // Drops the decoded data (the chunk then samples the pose values).
  void FreeData();

  CompressedQuaternion* rotations = nullptr;  // tracks x samples, track-major
  float* positions = nullptr;                 // tracks x samples x 3, relative to the pose position
  float startTime = 0.0f;
  uint32_t samplesPerChunk = 0;
  uint32_t memorySize = 0;
  const WaveletSkeletalMotion* motion = nullptr;
  float timeSinceLastUse = 0.0f;
};

struct WaveletCompressionSettings {
  uint32_t waveletType = 0;
  uint32_t samplesPerChunk = 8;
  uint32_t sampleRate = 12;
  float rotationQuality = 100.0f;
  float positionQuality = 100.0f;
};

class WaveletSkeletalMotion : public SkeletalMotion {
 public:
  static constexpr uint16_t kNoTrack = 0xFFFF;
  struct TrackIndices {
    uint16_t position = kNoTrack;
    uint16_t rotation = kNoTrack;
  };

  explicit WaveletSkeletalMotion(const char* name);
  ~WaveletSkeletalMotion() override;

  uint32_t GetType() const override { return 3; }
  const char* GetTypeString() const override { return "WaveletSkeletalMotion"; }
  void UpdateMaxTime() override {}
  void CalcNodeTransform(const MotionInstance* instance, Transform& out, Actor* actor, uint32_t node, float time,
                         bool retarget) const override;

  // Settings may be null (the defaults); false when the source has no motion to convert.
  bool InitFromSkeletalMotion(const SkeletalMotion* source, const WaveletCompressionSettings* settings);
  void CompressChunk(WaveletChunk* chunk, const SkeletalMotion* source, float startTime);
  // False (the chunk keeps no data, so it samples the pose values) when a stream does not decode to
  // the motion's byte counts.
  bool DecompressChunk(const WaveletChunk* chunk, DecompressedChunk* out, uint32_t threadIndex) const;
  // Null past the last chunk.
  WaveletChunk* GetChunkAtTime(float time) const;
  // The chunk to sample at a time: at or past the last chunk's end its last sample.
  WaveletChunk* GetChunkForSampling(float time, float* sampleTime) const;
  // Byte-swaps the 16-bit coefficients of every chunk (a kind the motion has no tracks of is left
  // alone); false when a chunk does not decode.
  bool SwapChunkDataEndian();
  // Drops every time chunk (the motion then plays its pose values).
  void RemoveAllChunks() { FreeChunks(); }

  void AddChunk(WaveletChunk* chunk) { m_chunks.Add(chunk); }
  uint32_t GetNumChunks() const { return m_chunks.GetLength(); }
  WaveletChunk* GetChunk(uint32_t i) const { return m_chunks[i]; }
  MCore::Array<TrackIndices>& GetSubMotionMap() { return m_subMotionMap; }
  const MCore::Array<TrackIndices>& GetSubMotionMap() const { return m_subMotionMap; }

  // Layout set by the importer or by the conversion.
  void SetLayout(uint32_t waveletType, uint32_t samplesPerChunk, float chunkDuration, uint32_t numRotationTracks,
                 uint32_t numPositionTracks, float rotationQuantFactor, float positionQuantFactor);
  // The figures a motion file stores beside the layout.
  void SetStoredFigures(uint32_t decompressedRotationBytes, uint32_t decompressedPositionBytes, uint32_t chunkOverhead,
                        uint32_t compressedBytes, uint32_t optimizedBytes, uint32_t uncompressedBytes,
                        uint32_t scaleRotationOffset, float sampleSpacing) {
    m_decompressedRotationBytes = decompressedRotationBytes;
    m_decompressedPositionBytes = decompressedPositionBytes;
    m_chunkRecordBytes = chunkOverhead;
    m_compressedBytes = compressedBytes;
    m_sourceKeyBytes = optimizedBytes;
    m_uncompressedBytes = uncompressedBytes;
    m_scaleRotationOffset = scaleRotationOffset;
    m_sampleSpacing = sampleSpacing;
  }
  uint32_t GetScaleRotationOffset() const { return m_scaleRotationOffset; }
  // Samples per second of the chunks.
  float GetSampleRate() const {
    return m_chunkDuration > 0.0f ? static_cast<float>(m_samplesPerChunk) / m_chunkDuration : 0.0f;
  }
  uint32_t GetWaveletType() const { return m_waveletType; }
  uint32_t GetSamplesPerChunk() const { return m_samplesPerChunk; }
  float GetChunkDuration() const { return m_chunkDuration; }
  float GetSampleSpacing() const { return m_sampleSpacing; }
  float GetRotationQuantFactor() const { return m_rotationQuantFactor; }
  float GetPositionQuantFactor() const { return m_positionQuantFactor; }
  uint32_t GetNumRotationTracks() const { return m_numRotationTracks; }
  uint32_t GetNumPositionTracks() const { return m_numPositionTracks; }
  uint32_t GetDecompressedRotationBytes() const { return m_decompressedRotationBytes; }
  uint32_t GetDecompressedPositionBytes() const { return m_decompressedPositionBytes; }
  uint32_t GetCompressedBytes() const { return m_compressedBytes; }
  uint32_t GetUncompressedBytes() const { return m_uncompressedBytes; }
  uint32_t GetSourceKeyBytes() const { return m_sourceKeyBytes; }
  uint32_t GetChunkRecordBytes() const { return m_chunkRecordBytes; }

 protected:
  void BeginSampling(MotionInstance* instance, SampleState& state) const override;
  void SampleSubMotion(uint32_t index, uint32_t node, SampleState& state, Transform& out, bool& animatedPosition,
                       bool& animatedRotation) const override;

 private:
  void FreeChunks();
  // The decompressed chunk for the time and the time to sample it at (null: the pose values).
  const DecompressedChunk* ChunkToSample(float time, uint32_t threadIndex, float* sampleTime) const;

  MCore::Array<WaveletChunk*> m_chunks;
  MCore::Array<TrackIndices> m_subMotionMap;
  uint32_t m_waveletType = 0;
  uint32_t m_decompressedRotationBytes = 0;
  uint32_t m_decompressedPositionBytes = 0;
  uint32_t m_numRotationTracks = 0;
  uint32_t m_numPositionTracks = 0;
  float m_chunkDuration = 0.0f;
  float m_sampleSpacing = 0.0f;
  float m_positionQuantFactor = 1.0f;
  float m_rotationQuantFactor = 1.0f;
  uint32_t m_samplesPerChunk = 0;
  uint32_t m_chunkRecordBytes = 0;
  uint32_t m_compressedBytes = 0;
  uint32_t m_sourceKeyBytes = 0;
  uint32_t m_uncompressedBytes = 0;
  uint32_t m_scaleRotationOffset = 0;
};

}  // namespace AnimKit
