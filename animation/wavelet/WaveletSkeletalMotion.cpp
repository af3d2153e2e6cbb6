/*
 * Converts a keyed skeletal motion into fixed-length chunks of wavelet-transformed, quantised and
 * Huffman-coded samples, and plays it back from them. InitFromSkeletalMotion fixes the layout and
 * track numbering, then CompressChunk builds the streams for one chunk at a time. In playback a
 * time is mapped to a chunk, the shared cache supplies its decompressed form, and SampleNode
 * blends two neighbouring samples. DecompressChunk reverses the compression steps in opposite
 * order, so both sides must agree on signal layout, scale and quantisation factor. Where decoded
 * data is absent, sampling falls back to the pose values of the sub-motion.
 */
#include "animation/wavelet/WaveletSkeletalMotion.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "animation/actor/ActorInstance.h"
#include "animation/actor/Transform.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Wavelet.h"
#include "animation/motion/MotionInstance.h"
#include "animation/wavelet/WaveletCache.h"

namespace AnimKit {

namespace {

// The same category ids that WaveletChunk and DecompressedChunk declare in their class bodies, so
// array and sample memory is booked with its owner.
constexpr uint16_t kChunkCategory = 310;
constexpr uint16_t kDecompressedCategory = 575;
// Base value of memorySize, which a chunk without decoded data still reports.
constexpr uint32_t kDecompressedRecordBytes = 28;

// Rounds up to a power of two, at least 2: 0 gives 2, 8 stays 8, 9 gives 16. The second test stops
// at the top bit, since one more doubling would wrap to 0 and the loop would never end.
uint32_t NextPowerOfTwo(uint32_t n) {
  uint32_t p = 2;
  while (p < n && p < 0x80000000u) {
    p *= 2;
  }
  return p;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Scales the block to at most 1 and stores it as 16-bit values; returns the scale.
float Quantise(const float* values, uint32_t count, float factor, int16_t* out) {
  // One peak serves the whole block, so a single large coefficient makes the steps coarser for the
  // other tracks too.
  float scale = 0.0f;
  for (uint32_t i = 0; i < count; ++i) {
    scale = std::fmax(scale, std::fabs(values[i]));
  }
  // A nearly silent block is not divided by its tiny peak; its values then truncate to 0.
  const float divide = scale > 0.000001f ? scale : 1.0f;
  for (uint32_t i = 0; i < count; ++i) {
    const float c = values[i] / divide;
    // A factor of 1 uses the full 16-bit range, while 21 maps the peak to 32767 / 21 = 1560. The
    // cast truncates toward zero, so small coefficients become 0.
    out[i] = static_cast<int16_t>(Clamp(c * 32767.0f / factor, -32768.0f, 32767.0f));
  }
  return scale;
}

// Codes the 16-bit values with the cache's coder into a new block; false without a cache or memory.
bool Encode(const int16_t* values, uint32_t count, uint8_t** out, uint32_t* size) {
  // The coder lives in the cache, so nothing can be coded before the cache exists.
  WaveletCache* cache = GetWaveletCache();
  if (!cache) {
    return false;
  }
  // The coder is only read when coding with its fixed tree.
  return const_cast<HuffmanCompressor&>(cache->GetCompressor())
      .Compress(reinterpret_cast<const uint8_t*>(values), count * 2, out, size, false);
}

}  // namespace

WaveletChunk::~WaveletChunk() {
  MCore::Free(rotationData);
  MCore::Free(positionData);
}

// The old block is freed first, so data must be a different block. A null block forces size and
// bit count to 0, whatever size was passed.
void WaveletChunk::SetRotationData(uint8_t* data, uint32_t size) {
  MCore::Free(rotationData);
  rotationData = data;
  rotationDataSize = data ? size : 0;
  rotationDataBits = rotationDataSize * 8;
}

void WaveletChunk::SetPositionData(uint8_t* data, uint32_t size) {
  MCore::Free(positionData);
  positionData = data;
  positionDataSize = data ? size : 0;
  positionDataBits = positionDataSize * 8;
}

DecompressedChunk::~DecompressedChunk() { FreeData(); }

// Nulls the pointers because the record outlives its data: SampleNode tests them to choose the
// pose values, and the destructor calls this again.
void DecompressedChunk::FreeData() {
  MCore::Free(rotations);
  MCore::Free(positions);
  rotations = nullptr;
  positions = nullptr;
}

// Turns a time into two sample indices and a blend weight. With 8 samples over 0.667 s the spacing
// is 0.0952 s, so 0.25 s into the chunk gives 2.625: i0 = 2, i1 = 3, fraction = 0.625.
void DecompressedChunk::CalcSampleIndices(float time, uint32_t& i0, uint32_t& i1, float& fraction) const {
  const float spacing = motion ? motion->GetSampleSpacing() : 0.0f;
  const uint32_t last = samplesPerChunk > 0 ? samplesPerChunk - 1 : 0;
  const float d = time - startTime;
  float index = spacing > 0.0f ? std::floor(d / spacing) : 0.0f;
  if (!(index >= 0.0f)) {
    index = 0.0f;  // also NaN
  }
  // The limit is tested as a float because casting a value too large for uint32_t is undefined.
  i0 = index >= static_cast<float>(last) ? last : static_cast<uint32_t>(index);
  i1 = i0 + 1 > last ? i0 : i0 + 1;
  fraction = spacing > 0.0f ? Clamp((d - spacing * static_cast<float>(i0)) / spacing, 0.0f, 1.0f) : 0.0f;
}

// Writes position and rotation only, and leaves out untouched for an index outside the motion. The
// indices must come from CalcSampleIndices on this same chunk, as they are not range-checked here.
void DecompressedChunk::SampleNode(uint32_t subMotionIndex, float fraction, uint32_t i0, uint32_t i1,
                                   Transform& out) const {
  if (!motion || subMotionIndex >= motion->GetNumSubMotions()) {
    return;
  }
  const SkeletalSubMotion* s = motion->GetSubMotion(subMotionIndex);
  const WaveletSkeletalMotion::TrackIndices map = subMotionIndex < motion->GetSubMotionMap().GetLength()
                                                      ? motion->GetSubMotionMap()[subMotionIndex]
                                                      : WaveletSkeletalMotion::TrackIndices();
  const uint32_t S = samplesPerChunk;
  // Decoded positions are offsets from the pose position, so they are added to it; rotations are
  // absolute and replace the pose rotation.
  out.position = s->posePosition;
  if (map.position != WaveletSkeletalMotion::kNoTrack && positions && map.position < motion->GetNumPositionTracks()) {
    // Samples lie track after track: with 8 samples per chunk, track 2 at sample 3 starts at float
    // (2 * 8 + 3) * 3 = 57.
    const float* a = positions + (map.position * S + i0) * 3;
    const float* b = positions + (map.position * S + i1) * 3;
    out.position += MCore::Vector3(a[0] + (b[0] - a[0]) * fraction, a[1] + (b[1] - a[1]) * fraction,
                                   a[2] + (b[2] - a[2]) * fraction);
  }
  if (map.rotation != WaveletSkeletalMotion::kNoTrack && rotations && map.rotation < motion->GetNumRotationTracks()) {
    out.rotation = MCore::Quaternion::NLerp(rotations[map.rotation * S + i0].ToQuaternion(),
                                            rotations[map.rotation * S + i1].ToQuaternion(), fraction);
  } else {
    out.rotation = s->poseRotation.ToQuaternion();
  }
}

void DecompressedChunk::SampleNodeAtTime(uint32_t subMotionIndex, float time, Transform& out) const {
  uint32_t i0 = 0, i1 = 0;
  float fraction = 0.0f;
  CalcSampleIndices(time, i0, i1, fraction);
  SampleNode(subMotionIndex, fraction, i0, i1, out);
}

WaveletSkeletalMotion::WaveletSkeletalMotion(const char* name)
    : SkeletalMotion(name), m_chunks(kChunkCategory), m_subMotionMap(16) {}

// Decompressed chunks in the cache hold a raw pointer to this motion, so they have to leave the
// cache before it dies.
WaveletSkeletalMotion::~WaveletSkeletalMotion() {
  FreeChunks();
  if (WaveletCache* cache = GetWaveletCache()) {
    cache->RemoveMotion(this);
  }
  m_subMotionMap.Free();
}

// The motion owns its chunks, including those handed over through AddChunk.
void WaveletSkeletalMotion::FreeChunks() {
  for (WaveletChunk* c : m_chunks) {
    delete c;
  }
  m_chunks.Clear(true);
}

void WaveletSkeletalMotion::SetLayout(uint32_t waveletType, uint32_t samplesPerChunk, float chunkDuration,
                                      uint32_t numRotationTracks, uint32_t numPositionTracks, float rotationQuantFactor,
                                      float positionQuantFactor) {
  m_waveletType = waveletType;
  m_samplesPerChunk = samplesPerChunk;
  m_chunkDuration = chunkDuration;
  // Dividing by samples - 1 puts the first and last sample on the chunk's two edges. The last
  // sample of one chunk thus shares its time with the first of the next, and blending never needs
  // two chunks.
  m_sampleSpacing = samplesPerChunk > 1 ? chunkDuration / static_cast<float>(samplesPerChunk - 1) : 0.0f;
  m_numRotationTracks = numRotationTracks;
  m_numPositionTracks = numPositionTracks;
  m_rotationQuantFactor = rotationQuantFactor;
  m_positionQuantFactor = positionQuantFactor;
  // Four components per rotation and three per position, two bytes each. DecompressChunk rejects a
  // kind whose stored byte count differs from this product.
  m_decompressedRotationBytes = numRotationTracks * 4 * samplesPerChunk * 2;
  m_decompressedPositionBytes = numPositionTracks * 3 * samplesPerChunk * 2;
}

bool WaveletSkeletalMotion::InitFromSkeletalMotion(const SkeletalMotion* source,
                                                   const WaveletCompressionSettings* settings) {
  // Runs before the null test, so a failed call also leaves the motion without chunks.
  FreeChunks();
  if (!source) {
    return false;
  }
  WaveletCompressionSettings s = settings ? *settings : WaveletCompressionSettings();
  s.rotationQuality = Clamp(s.rotationQuality, 1.0f, 100.0f);
  s.positionQuality = Clamp(s.positionQuality, 1.0f, 100.0f);
  // Fewer than 2 samples or no rate would give no spacing and no end to the chunks.
  if (s.sampleRate == 0) {
    s.sampleRate = 12;
  }
  m_waveletType = s.waveletType <= MCore::Wavelet::TYPE_CDF97 ? s.waveletType : 0;
  // Never below 2, which keeps the divisor of the sample spacing at 1 or more.
  m_samplesPerChunk = NextPowerOfTwo(s.samplesPerChunk);
  // 8 samples at a rate of 12 last 0.667 s. The spacing is that duration over 7, or 0.0952 s,
  // slightly wider than 1/12 s.
  m_chunkDuration = static_cast<float>(m_samplesPerChunk) / static_cast<float>(s.sampleRate);
  m_sampleSpacing = m_chunkDuration / static_cast<float>(m_samplesPerChunk - 1);
  SetMaxTime(source->GetMaxTime());
  m_chunkRecordBytes = m_compressedBytes = m_sourceKeyBytes = m_uncompressedBytes = 0;
  m_numRotationTracks = m_numPositionTracks = 0;

  m_subMotionMap.Clear(true);
  // Tracks are numbered in sub-motion order, skipping those without keys. CompressChunk walks the
  // source with the same order and test, so the number is also the track's place in the stream;
  // change both together.
  uint16_t nextPosition = 0, nextRotation = 0;
  for (uint32_t i = 0; i < source->GetNumSubMotions(); ++i) {
    const SkeletalSubMotion* from = source->GetSubMotion(i);
    auto* to = new SkeletalSubMotion(from->GetName());
    to->bindPosePosition = from->bindPosePosition;
    to->bindPoseRotation = from->bindPoseRotation;
    to->posePosition = from->posePosition;
    to->poseRotation = from->poseRotation;
    to->maxError = from->maxError;
    AddSubMotion(to);
    TrackIndices map;
    if (from->GetPositionTrack() && from->GetPositionTrack()->GetNumKeys() > 0) {
      map.position = nextPosition++;
    }
    if (from->GetRotationTrack() && from->GetRotationTrack()->GetNumKeys() > 0) {
      map.rotation = nextRotation++;
    }
    m_subMotionMap.Add(map);
  }
  // Quality 100 gives factor 1, 50 gives 21 and 1 gives 40.6. Both factors must be set before the
  // loop below, because CompressChunk quantises with them.
  m_positionQuantFactor = (100.0f - s.positionQuality) * 0.4f + 1.0f;
  m_rotationQuantFactor = (100.0f - s.rotationQuality) * 0.4f + 1.0f;

  // The last chunk may run past the end: 1.5 s with chunks of 0.667 s gives starts 0, 0.667 and
  // 1.333. A motion of zero length gets no chunks and plays its pose. Multiplying by k avoids the
  // drift of a running sum.
  for (uint32_t k = 0; static_cast<float>(k) * m_chunkDuration < GetMaxTime(); ++k) {
    auto* chunk = new WaveletChunk;
    m_chunks.Add(chunk);
    CompressChunk(chunk, source, static_cast<float>(k) * m_chunkDuration);
  }
  const uint32_t numChunks = m_chunks.GetLength();
  for (uint32_t i = 0; i < source->GetNumSubMotions(); ++i) {
    const SkeletalSubMotion* from = source->GetSubMotion(i);
    if (m_subMotionMap[i].rotation != kNoTrack) {
      // An estimate from the covered duration, whereas m_sourceKeyBytes counts the keys the source
      // really has.
      m_uncompressedBytes += static_cast<uint32_t>(20.0f * numChunks * 30.0f * m_chunkDuration);
      m_sourceKeyBytes += 12 * from->GetRotationTrack()->GetNumKeys();
    }
    if (m_subMotionMap[i].position != kNoTrack) {
      m_uncompressedBytes += static_cast<uint32_t>(16.0f * numChunks * 30.0f * m_chunkDuration);
      m_sourceKeyBytes += 16 * from->GetPositionTrack()->GetNumKeys();
    }
  }
  m_chunkRecordBytes = numChunks * 36;
  // Added rather than assigned, since CompressChunk has already summed the stream sizes here.
  m_compressedBytes += numChunks * 36 + 4 * GetNumSubMotions();
  source->GetEventTable().CopyTo(GetEventTable(), this);
  return true;
}

// Samples the source at even steps from startTime and fills both streams of the chunk. It reads
// the layout and quantisation factors of the motion, so these must be set beforehand.
void WaveletSkeletalMotion::CompressChunk(WaveletChunk* chunk, const SkeletalMotion* source, float startTime) {
  if (!chunk || !source) {
    return;
  }
  WaveletCache* cache = GetWaveletCache();
  // A transform of its own: compression may run beside decompressions on any thread.
  const std::unique_ptr<MCore::Wavelet> transform(cache ? MCore::CreateWavelet(m_waveletType) : nullptr);
  MCore::Wavelet* wavelet = transform.get();
  const uint32_t S = m_samplesPerChunk;
  chunk->startTime = startTime;
  // Recounted for each chunk; without the reset the counts would grow with the number of chunks
  // and no longer fit the streams.
  m_numRotationTracks = m_numPositionTracks = 0;

  MCore::Array<float> signals(kChunkCategory);
  MCore::Array<int16_t> quantised(kChunkCategory);
  for (uint32_t i = 0; i < source->GetNumSubMotions(); ++i) {
    const QuaternionKeyTrack* track = source->GetSubMotion(i)->GetRotationTrack();
    if (!track || track->GetNumKeys() == 0) {
      continue;
    }
    // An index, not a pointer, because Resize may move the array. Each component is a run of its
    // own, so with 8 samples the z run of track 1 starts at (4 + 2) * 8 = 48.
    const uint32_t base = signals.GetLength();
    signals.Resize(base + 4 * S);
    for (uint32_t k = 0; k < S; ++k) {
      // Unit length bounds each component to -1..1 before the transform.
      const MCore::Quaternion q = track->Sample(startTime + static_cast<float>(k) * m_sampleSpacing).Normalized();
      signals[base + k] = q.x;
      signals[base + S + k] = q.y;
      signals[base + 2 * S + k] = q.z;
      signals[base + 3 * S + k] = q.w;
    }
    for (uint32_t c = 0; c < 4 && wavelet; ++c) {
      wavelet->Transform(&signals[base + c * S], S);
    }
    ++m_numRotationTracks;
  }
  if (!signals.IsEmpty()) {
    quantised.Resize(signals.GetLength());
    chunk->rotationScale = Quantise(signals.GetPtr(), signals.GetLength(), m_rotationQuantFactor, quantised.GetPtr());
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // When coding fails the chunk keeps no stream for this kind, and DecompressChunk later reports
    // false for it.
    if (Encode(quantised.GetPtr(), quantised.GetLength(), &data, &size)) {
      chunk->SetRotationData(data, size);
      m_compressedBytes += size;
    }
    m_decompressedRotationBytes = signals.GetLength() * 2;
  }

  // Must be empty again, since the position runs are placed from the array's current length.
  signals.Clear(false);
  for (uint32_t i = 0; i < source->GetNumSubMotions(); ++i) {
    const SkeletalSubMotion* s = source->GetSubMotion(i);
    const VectorKeyTrack* track = s->GetPositionTrack();
    if (!track || track->GetNumKeys() == 0) {
      continue;
    }
    const uint32_t base = signals.GetLength();
    signals.Resize(base + 3 * S);
    for (uint32_t k = 0; k < S; ++k) {
      // Starting from the pose yields a zero offset wherever Sample leaves p unchanged. Storing
      // offsets keeps the peak, and with it the quantisation step, small for nodes that sit far
      // from their parent but move little.
      MCore::Vector3 p = s->posePosition;
      track->Sample(startTime + static_cast<float>(k) * m_sampleSpacing, p);
      p -= s->posePosition;
      signals[base + k] = p.x;
      signals[base + S + k] = p.y;
      signals[base + 2 * S + k] = p.z;
    }
    for (uint32_t c = 0; c < 3 && wavelet; ++c) {
      wavelet->Transform(&signals[base + c * S], S);
    }
    ++m_numPositionTracks;
  }
  if (!signals.IsEmpty()) {
    // The length has to match exactly, as Encode takes its count from this array, which still has
    // the rotation size.
    quantised.Resize(signals.GetLength());
    chunk->positionScale = Quantise(signals.GetPtr(), signals.GetLength(), m_positionQuantFactor, quantised.GetPtr());
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (Encode(quantised.GetPtr(), quantised.GetLength(), &data, &size)) {
      chunk->SetPositionData(data, size);
      m_compressedBytes += size;
    }
    m_decompressedPositionBytes = signals.GetLength() * 2;
  }
}

bool WaveletSkeletalMotion::DecompressChunk(const WaveletChunk* chunk, DecompressedChunk* out,
                                            uint32_t threadIndex) const {
  if (!out) {
    return false;
  }
  // The record is made valid before the early returns: with motion set and no data, it can still
  // be sampled and gives the pose values.
  out->FreeData();
  out->motion = this;
  out->startTime = chunk ? chunk->startTime : 0.0f;
  out->samplesPerChunk = m_samplesPerChunk;
  out->memorySize = kDecompressedRecordBytes;
  WaveletCache* cache = GetWaveletCache();
  if (!chunk || !cache || m_samplesPerChunk == 0) {
    return false;
  }
  const HuffmanCompressor& coder = cache->GetCompressor();
  // Held until the function returns, because both the decoded values and the transform belong to
  // the slot.
  WaveletCache::ThreadSlotLease slot = cache->LeaseThreadSlot(threadIndex);
  MCore::Wavelet* wavelet = slot.GetWavelet(m_waveletType);
  const uint32_t S = m_samplesPerChunk;
  const MCore::CoordinateSystemConverter* system = MCore::GetCoordinateSystem();
  const bool convert = system && !system->IsIdentity();

  // Decodes one kind into the thread's float buffer, dequantised; null when the stream does not
  // decode to exactly the expected bytes.
  auto decode = [&](const uint8_t* data, uint32_t size, uint32_t expectedBytes, float scale, float factor) -> float* {
    const uint32_t count = expectedBytes / 2;
    // The size is checked before decoding and the written count after it. A short decode would
    // otherwise leave bytes of an earlier chunk in the shared buffer to be read as samples.
    if (!data || expectedBytes == 0 || coder.CalcDecompressedSize(data, size) != expectedBytes) {
      return nullptr;
    }
    uint8_t* bytes = slot.GetByteBuffer(expectedBytes);
    float* floats = slot.GetFloatBuffer(count);
    uint32_t written = 0;
    if (!bytes || !floats || !coder.Decompress(data, size, bytes, expectedBytes, &written) || written != expectedBytes) {
      return nullptr;
    }
    // Undoes Quantise. With scale 2 and factor 21, a coefficient of 1.0 was stored as 0.5 * 32767
    // / 21 = 780 and returns as 21 * 2 * 780 / 32767 = 0.9998.
    const float step = scale * (1.0f / 32767.0f);
    for (uint32_t i = 0; i < count; ++i) {
      int16_t q;
      // Copied by memcpy, which needs neither alignment nor an int16_t object in the byte buffer.
      std::memcpy(&q, bytes + i * 2, 2);
      floats[i] = factor * (step * static_cast<float>(q));
    }
    return floats;
  };

  bool ok = true;
  if (m_numRotationTracks > 0) {
    const uint32_t expected = m_numRotationTracks * 4 * S * 2;
    float* values = expected == m_decompressedRotationBytes
                        ? decode(chunk->rotationData, chunk->rotationDataSize, expected, chunk->rotationScale,
                                 m_rotationQuantFactor)
                        : nullptr;
    if (values && wavelet) {
      out->memorySize += 4 * (expected / 2);
      out->rotations = static_cast<CompressedQuaternion*>(
          MCore::Allocate(sizeof(CompressedQuaternion) * m_numRotationTracks * S, kDecompressedCategory));
      // The inverse transform works in place on the slot's floats, one component run at a time;
      // the samples are then gathered across the four runs.
      for (uint32_t t = 0; t < m_numRotationTracks && out->rotations; ++t) {
        float* signal = values + t * 4 * S;
        for (uint32_t c = 0; c < 4; ++c) {
          wavelet->InverseTransform(signal + c * S, S);
        }
        for (uint32_t k = 0; k < S; ++k) {
          MCore::Quaternion q(signal[k], signal[S + k], signal[2 * S + k], signal[3 * S + k]);
          // Quantisation disturbs unit length, so it is restored here; a zero quaternion becomes
          // the identity instead of dividing by 0.
          const float length = q.Length();
          q = length > 0.0f ? MCore::Quaternion(q.x / length, q.y / length, q.z / length, q.w / length)
                            : MCore::Quaternion(0, 0, 0, 1);
          if (convert) {
            system->ConvertQuaternions(&q, 1);
          }
          out->rotations[t * S + k] = CompressedQuaternion::FromQuaternion(q);
        }
      }
    } else {
      ok = false;
    }
  }
  // Decoding positions reuses the float buffer that held the rotations, so the rotations must be
  // fully stored in the chunk by now.
  if (m_numPositionTracks > 0) {
    const uint32_t expected = m_numPositionTracks * 3 * S * 2;
    float* values = expected == m_decompressedPositionBytes
                        ? decode(chunk->positionData, chunk->positionDataSize, expected, chunk->positionScale,
                                 m_positionQuantFactor)
                        : nullptr;
    if (values && wavelet) {
      // Four bytes per float: one track of 8 samples expects 48 coded bytes and adds 4 * 24 = 96.
      out->memorySize += 4 * (expected / 2);
      out->positions =
          static_cast<float*>(MCore::Allocate(sizeof(float) * m_numPositionTracks * S * 3, kDecompressedCategory));
      for (uint32_t t = 0; t < m_numPositionTracks && out->positions; ++t) {
        float* signal = values + t * 3 * S;
        for (uint32_t c = 0; c < 3; ++c) {
          wavelet->InverseTransform(signal + c * S, S);
        }
        for (uint32_t k = 0; k < S; ++k) {
          MCore::Vector3 p(signal[k], signal[S + k], signal[2 * S + k]);
          if (convert) {
            system->ConvertPositions(&p, 1);
          }
          float* o = out->positions + (t * S + k) * 3;
          o[0] = p.x;
          o[1] = p.y;
          o[2] = p.z;
        }
      }
    } else {
      ok = false;
    }
  }
  // One bad kind drops both, so a node never combines decoded rotations with a failed position
  // stream.
  if (!ok) {
    out->FreeData();  // the pose values serve
    out->memorySize = kDecompressedRecordBytes;
  }
  return ok;
}

// The chunk is computed from the time, not searched for, and its startTime is not consulted.
// Chunks must therefore be added in time order, without gaps and of equal duration.
WaveletChunk* WaveletSkeletalMotion::GetChunkAtTime(float time) const {
  if (!(m_chunkDuration > 0.0f) || !(time >= 0.0f)) {
    // A negative time gives the first chunk; NaN, an empty list or a missing duration gives null.
    return m_chunks.IsEmpty() || !(m_chunkDuration > 0.0f) ? nullptr : (time < 0.0f ? m_chunks[0] : nullptr);
  }
  const float index = std::floor(time / m_chunkDuration);
  // Compared as a float so that huge or infinite times return before the cast.
  if (index >= static_cast<float>(m_chunks.GetLength())) {
    return nullptr;
  }
  return m_chunks[static_cast<uint32_t>(index)];
}

WaveletChunk* WaveletSkeletalMotion::GetChunkForSampling(float time, float* sampleTime) const {
  *sampleTime = time;
  // With three chunks of 0.667 s, time 2.5 finds none and is moved to the last sample of the
  // third, 1.333 + 7 * 0.0952 = 2.0. A negative time is moved to the first chunk's start, and NaN
  // stays without a chunk.
  WaveletChunk* chunk = GetChunkAtTime(time);
  if (!chunk && !m_chunks.IsEmpty() && time >= 0.0f) {
    // At or past the end (a frozen instance sits at exactly the end): the last chunk's last sample.
    chunk = m_chunks.GetLast();
    *sampleTime = chunk->startTime + m_sampleSpacing * static_cast<float>(m_samplesPerChunk - 1);
  } else if (chunk && time < 0.0f) {
    *sampleTime = chunk->startTime;
  }
  return chunk;
}

// The streams are Huffman-coded bytes, so the values can't be swapped in place: each stream is
// decoded, swapped and coded again. A failing stream keeps its old data while the others go on, so
// after false the chunks may differ in byte order.
bool WaveletSkeletalMotion::SwapChunkDataEndian() {
  WaveletCache* cache = GetWaveletCache();
  if (!cache) {
    return false;
  }
  const HuffmanCompressor& coder = cache->GetCompressor();
  MCore::Array<uint8_t> scratch(kChunkCategory);
  bool ok = true;
  auto swap = [&](uint8_t*& data, uint32_t& size, uint32_t& bits) {
    if (!data) {
      return;
    }
    const uint32_t decoded = coder.CalcDecompressedSize(data, size);
    // An odd byte count can't hold whole 16-bit values.
    if (decoded == HuffmanCompressor::kInvalidSize || decoded % 2 != 0) {
      ok = false;
      return;
    }
    // The scratch only grows and is shared by the streams, so its length says nothing about the
    // current one; decoded is passed on instead.
    if (scratch.GetLength() < decoded + 4096) {
      scratch.Resize(decoded + 4096);
    }
    uint32_t written = 0;
    if (!coder.Decompress(data, size, scratch.GetPtr(), decoded, &written) || written != decoded) {
      ok = false;
      return;
    }
    for (uint32_t i = 0; i + 1 < decoded; i += 2) {
      const uint8_t t = scratch[i];
      scratch[i] = scratch[i + 1];
      scratch[i + 1] = t;
    }
    uint8_t* coded = nullptr;
    uint32_t codedSize = 0;
    if (!const_cast<HuffmanCompressor&>(coder).Compress(scratch.GetPtr(), decoded, &coded, &codedSize, false)) {
      ok = false;
      return;
    }
    // The old block is released only once its replacement exists. The parameters are references,
    // so this updates the chunk's own fields.
    MCore::Free(data);
    data = coded;
    size = codedSize;
    bits = codedSize * 8;
  };
  for (WaveletChunk* c : m_chunks) {
    if (m_numRotationTracks > 0) {
      swap(c->rotationData, c->rotationDataSize, c->rotationDataBits);
    }
    if (m_numPositionTracks > 0) {
      swap(c->positionData, c->positionDataSize, c->positionDataBits);
    }
  }
  return ok;
}

const DecompressedChunk* WaveletSkeletalMotion::ChunkToSample(float time, uint32_t threadIndex,
                                                              float* sampleTime) const {
  // On null *sampleTime is left alone, so callers set it beforehand.
  WaveletCache* cache = GetWaveletCache();
  float t = time;
  const WaveletChunk* chunk = cache ? GetChunkForSampling(time, &t) : nullptr;
  if (!chunk) {
    return nullptr;
  }
  *sampleTime = t;
  // The chunk's end is not covered: the end sample is looked up inside its chunk.
  const float lookup = t == time ? time : chunk->startTime + 0.5f * m_chunkDuration;
  // For time 2.5 in the example of three 0.667 s chunks, the lookup uses 1.333 + 0.333 = 1.667,
  // well inside the last chunk, while *sampleTime stays 2.0. The result belongs to the cache and
  // may be evicted later, so it must not be kept.
  return cache->GetChunk(lookup, const_cast<WaveletSkeletalMotion*>(this), threadIndex);
}

void WaveletSkeletalMotion::CalcNodeTransform(const MotionInstance* instance, Transform& out, Actor* actor,
                                              uint32_t node, float time, bool retarget) const {
  const ActorInstance* actorInstance = instance->GetActorInstance();
  const MCore::Array<int16_t>& links = instance->GetMotionLinks();
  // A node without a valid link keeps the actor's local transform and skips retargeting and
  // mirroring.
  if (node >= links.GetLength() || links[node] < 0 || static_cast<uint32_t>(links[node]) >= GetNumSubMotions()) {
    out = actorInstance->GetLocalTransform(node);
    return;
  }
  const uint32_t index = static_cast<uint32_t>(links[node]);
  const SkeletalSubMotion* s = GetSubMotion(index);
  float sampleTime = time;
  const DecompressedChunk* chunk = ChunkToSample(time, actorInstance->GetThreadIndex(), &sampleTime);
  if (chunk) {
    chunk->SampleNodeAtTime(index, sampleTime, out);
  } else {
    out.position = s->posePosition;
    out.rotation = s->poseRotation.ToQuaternion();
  }
  if (retarget) {
    // Shifts the position by the difference between the two bind poses: a bone bound at 1.2 on the
    // actor and 1.0 in the motion moves by 0.2. Rotation is not adjusted.
    out.position += actorInstance->GetTransformData().GetBindTransforms()[node].position - s->bindPosePosition;
  }
  MirrorNodeThroughSource(instance, actor, node, out);
}

// Finds the chunk and the blend position once for the instance's current time. The tracks of a
// chunk share their sample times, so SampleSubMotion can reuse the result for each sub-motion.
void WaveletSkeletalMotion::BeginSampling(MotionInstance* instance, SampleState& state) const {
  float sampleTime = instance->GetCurrentTime();
  const DecompressedChunk* chunk =
      ChunkToSample(sampleTime, instance->GetActorInstance()->GetThreadIndex(), &sampleTime);
  state.time = sampleTime;
  state.data = chunk;
  // Without a chunk the indices stay unset here; SampleSubMotion then takes the pose and does not
  // read them.
  if (chunk) {
    chunk->CalcSampleIndices(sampleTime, state.i0, state.i1, state.fraction);
  }
}

void WaveletSkeletalMotion::SampleSubMotion(uint32_t index, uint32_t, SampleState& state, Transform& out,
                                            bool& animatedPosition, bool& animatedRotation) const {
  const SkeletalSubMotion* s = GetSubMotion(index);
  const TrackIndices map = index < m_subMotionMap.GetLength() ? m_subMotionMap[index] : TrackIndices();
  const auto* chunk = static_cast<const DecompressedChunk*>(state.data);
  // The flags tell the caller which parts come from decoded samples; out is filled with pose
  // values for the rest.
  animatedPosition = chunk && chunk->positions && map.position != kNoTrack;
  animatedRotation = chunk && chunk->rotations && map.rotation != kNoTrack;
  if (chunk) {
    chunk->SampleNode(index, state.fraction, state.i0, state.i1, out);
  } else {
    out.position = s->posePosition;
    out.rotation = s->poseRotation.ToQuaternion();
  }
}

}  // namespace AnimKit
