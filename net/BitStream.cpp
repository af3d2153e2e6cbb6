#include "net/BitStream.h"

#include <bit>
#include <cassert>
#include <cstring>
#include <vector>

#include "net/NetMemoryPool.h"

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#define NET_BITSTREAM_SSE2 1
#endif
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target)
#include <immintrin.h>
#define NET_BITSTREAM_WIDE 1
#endif
#endif

namespace NET {

using KIV::int32;
using KIV::int8;
using KIV::uint16;
using KIV::uint32;
using KIV::uint64;
using KIV::uint8;

namespace {
// The top `bits` (1..8) of a byte.
inline uint32 BitStreamTopMask(uint32 bits) { return (0xFFu << (8 - bits)) & 0xFFu; }

// Stores the low `n` (1..64) bits of `ordered`, most significant first, at bit `p` of `buffer`. The
// bits of byte p / 8 before p are kept; the bits after the field in its last byte are kept when
// `keepTail` (data follows), else cleared; nothing beyond that byte is touched.
inline void BitStreamPutOrdered(uint8* buffer, uint32 p, uint64 ordered, uint32 n, bool keepTail) {
  const uint32 s = p & 7;
  if (s + n > 64) {
    BitStreamPutOrdered(buffer, p, ordered >> 32, n - 32, true);
    BitStreamPutOrdered(buffer, p + n - 32, ordered & 0xFFFFFFFFull, 32, keepTail);
    return;
  }
  uint8* at = buffer + (p >> 3);
  const uint32 bytes = (s + n + 7) >> 3;
  uint64 word = ordered << (64 - s - n);
  if (s != 0) word |= uint64(at[0] & BitStreamTopMask(s)) << 56;
  const uint32 tail = bytes * 8 - s - n;
  if (keepTail && tail != 0) word |= uint64(at[bytes - 1] & ((1u << tail) - 1)) << (64 - 8 * bytes);
  for (uint32 k = 0; k < bytes; ++k) at[k] = static_cast<uint8>(word >> (56 - 8 * k));
}

// The low `bits` (1..64) of a value in the stream's order: its whole bytes lowest first, each from its
// top bit down, then its remaining bits from the highest down.
inline uint64 BitStreamOrderedBits(uint64 value, uint32 bits) {
  const uint32 whole = bits >> 3;
  const uint32 rest = bits & 7;
  uint64 ordered = whole == 0 ? 0 : __builtin_bswap64(value) >> (64 - 8 * whole);
  if (rest != 0) ordered = (ordered << rest) | ((value >> (8 * whole)) & ((uint64(1) << rest) - 1));
  return ordered;
}

// Stores the low `bits` (1..64) of `value` at `position` of a stream whose room was checked, moves
// the position past it and raises the length to it. Inlined into each fixed-width writer, where the
// width is a constant and the ordering and store fold to a few instructions.
inline void BitStreamStoreField(uint8* buffer, uint32& position, uint32& length, uint64 value, uint32 bits) {
  BitStreamPutOrdered(buffer, position, BitStreamOrderedBits(value, bits), bits, position + bits < length);
  position += bits;
  if (position > length) length = position;
}

// The width of a field of a value `fullWidth` bits wide: 0, or a count from the full width up, means
// the full width.
inline uint32 BitStreamFieldBits(uint32 bitCount, uint32 fullWidth) {
  return bitCount == 0 || bitCount >= fullWidth ? fullWidth : bitCount;
}

// A field of `bits` bits with bit bits - 1 copied into the bits above it.
inline uint32 BitStreamSignExtend(uint32 value, uint32 bits) {
  if (bits >= 32 || ((value >> (bits - 1)) & 1u) == 0) return value;
  return value | (~0u << bits);
}
}  // namespace

BitStream::BitStream()
    : m_writeBuffer(m_inline), m_readBuffer(m_inline), m_capacity(kInlineCapacity), m_writeRoom(kInlineCapacity) {
  std::memset(m_inline, 0, sizeof(m_inline));
}

BitStream::BitStream(SizedTag, uint32 capacity) : m_failed(true) {
  if (capacity == 0 || capacity > kMaxCapacity) return;
  m_heapBuffer = static_cast<uint8*>(PoolAllocBytes(capacity));
  if (m_heapBuffer == nullptr) return;
  std::memset(m_heapBuffer, 0, capacity);
  m_heapSize = capacity;
  m_writeBuffer = m_heapBuffer;
  m_readBuffer = m_heapBuffer;
  m_capacity = capacity;
  m_failed = false;
  UpdateWriteRoom();
}

BitStream::BitStream(OnBufferTag, const void* bytes, uint32 size) {
  if (size == 0) return;
  if (bytes == nullptr || size > kMaxCapacity) {
    Fail();
    return;
  }
  m_readBuffer = static_cast<const uint8*>(bytes);
  m_capacity = size;
  m_length = size * 8;
}

BitStream::BitStream(OnWritableBufferTag, void* bytes, uint32 size) {
  SetBuffer(bytes, size);
}

BitStream::~BitStream() { ReleaseHeapBuffer(); }

BitStream BitStream::BitStreamSized(uint32 capacity) { return BitStream(SizedTag{}, capacity); }

BitStream BitStream::BitStreamOnBuffer(const void* bytes, uint32 size) {
  return BitStream(OnBufferTag{}, bytes, size);
}

BitStream BitStream::BitStreamOnWritableBuffer(void* bytes, uint32 size) {
  return BitStream(OnWritableBufferTag{}, bytes, size);
}

void BitStream::SetBuffer(void* bytes, uint32 size) {
  m_position = 0;
  m_failed = false;
  if (bytes == nullptr || size == 0 || size > kMaxCapacity) {
    m_writeBuffer = nullptr;
    m_readBuffer = nullptr;
    m_capacity = 0;
    m_length = 0;
    m_failed = size != 0;
    UpdateWriteRoom();
    return;
  }
  m_writeBuffer = static_cast<uint8*>(bytes);
  m_readBuffer = m_writeBuffer;
  m_capacity = size;
  m_length = size * 8;
  UpdateWriteRoom();
}

bool BitStream::CopyFrom(const BitStream& other) {
  // Taken first: the other stream may be this one.
  const uint32 otherBytes = other.m_readBuffer != nullptr ? other.GetByteLength() : 0;
  const uint32 otherPosition = other.m_position;
  const uint8* source = other.m_readBuffer;
  m_length = 0;
  m_position = 0;
  m_failed = false;
  if (m_writeBuffer == nullptr) {
    Fail();
    return false;
  }
  UpdateWriteRoom();
  const uint32 count = otherBytes < m_capacity ? otherBytes : m_capacity;
  if (count != 0 && source != m_writeBuffer) std::memmove(m_writeBuffer, source, count);
  m_length = count * 8;
  m_position = otherPosition < m_length ? otherPosition : m_length;
  return count == otherBytes;
}

void BitStream::ReleaseHeapBuffer() {
  if (m_heapBuffer == nullptr) return;
  if (m_writeBuffer == m_heapBuffer || m_readBuffer == m_heapBuffer) {
    // Nothing may point into the block once it is back in the pool.
    m_writeBuffer = nullptr;
    m_readBuffer = nullptr;
    m_capacity = 0;
    m_length = 0;
    m_position = 0;
    UpdateWriteRoom();
  }
  PoolFree(m_heapBuffer);
  m_heapBuffer = nullptr;
  m_heapSize = 0;
}

void BitStream::Reset() {
  m_position = 0;
  m_length = 0;
  m_failed = false;
  UpdateWriteRoom();
}

void BitStream::AlignReadPosition() const { m_position = (m_position + 7) & ~7u; }

bool BitStream::AlignWritePosition() {
  if (!BeginWrite(0)) return false;
  const uint32 aligned = (m_position + 7) & ~7u;
  const uint32 dataEnd = m_length > m_position ? m_length : m_position;
  if (aligned > dataEnd) ClearBits(dataEnd, aligned);
  m_position = aligned;
  EndWrite();
  return true;
}

bool BitStream::SetPosition(uint32 bitPosition) const {
  if (bitPosition > uint64(m_capacity) * 8) return false;
  m_position = bitPosition;
  return true;
}

// ---- core bit access ------------------------------------------------------------------------------

inline bool BitStream::HasRoom(uint64 bits) const {
  return !m_failed && m_writeBuffer != nullptr && m_position + bits <= uint64(m_capacity) * 8;
}

inline bool BitStream::BeginWrite(uint64 bits) {
  if (!HasRoom(bits)) {
    Fail();
    return false;
  }
  ClearGap();
  return true;
}

inline void BitStream::ClearGap() {
  // Bits skipped over by moving the position past the data become 0, never stale bytes.
  if (m_position > m_length) ClearBits(m_length, m_position);
}

inline void BitStream::EndWrite() {
  if (m_position > m_length) m_length = m_position;
}

inline bool BitStream::BeginRead(uint64 bits) const {
  if (m_failed || m_readBuffer == nullptr || m_position + bits > m_length) {
    Fail();
    return false;
  }
  return true;
}

void BitStream::ClearBits(uint32 from, uint32 to) {
  while (from < to) {
    const uint32 s = from & 7;
    const uint32 n = (to - from) < 8 - s ? (to - from) : 8 - s;
    const uint32 mask = (BitStreamTopMask(n) >> s) & 0xFFu;
    m_writeBuffer[from >> 3] = static_cast<uint8>(m_writeBuffer[from >> 3] & ~mask);
    from += n;
  }
}

inline void BitStream::PutBits(uint8 value, uint32 bits) {
  const uint32 p = m_position;
  const uint32 i = p >> 3;
  const uint32 s = p & 7;
  const uint32 top = BitStreamTopMask(bits);
  // A 16-bit window over bytes i and i + 1, byte i in the high half.
  const uint32 windowValue = ((value & top) << 8) >> s;
  uint32 clearMask = (top << 8) >> s;
  if (p + bits >= m_length) {
    // Writing at the end: whatever follows in the last byte is not data.
    clearMask = s + bits <= 8 ? ((0xFFu >> s) << 8) : (0xFFFFu >> s);
  }
  m_writeBuffer[i] = static_cast<uint8>((m_writeBuffer[i] & ~(clearMask >> 8)) | (windowValue >> 8));
  if (s + bits > 8) {
    m_writeBuffer[i + 1] =
        static_cast<uint8>((m_writeBuffer[i + 1] & ~(clearMask & 0xFFu)) | (windowValue & 0xFFu));
  }
  m_position = p + bits;
}

inline uint8 BitStream::GetBits(uint32 bits) const {
  const uint32 p = m_position;
  const uint32 i = p >> 3;
  const uint32 s = p & 7;
  uint32 window = uint32(m_readBuffer[i]) << 8;
  if (s + bits > 8) window |= m_readBuffer[i + 1];
  m_position = p + bits;
  return static_cast<uint8>(((window << s) >> 8) & BitStreamTopMask(bits));
}

void BitStream::PutBytes(const uint8* bytes, uint32 count) {
  if ((m_position & 7) == 0) {
    std::memcpy(m_writeBuffer + (m_position >> 3), bytes, count);
    m_position += count * 8;
    EndWrite();
    return;
  }
  // Off a byte boundary (a record appends kept blocks of encoded state at any bit). Each source bit
  // lands `shift` bits later, so output byte j is the low bits of source byte j - 1 followed by the
  // high bits of source byte j; before the first source byte stand the bits already in the first
  // output byte, which are kept. Long blocks are made sixteen bytes at a time by shifting each byte
  // right and the same bytes moved one byte on left, each under its byte mask; the rest by the store
  // of the runs of 32-bit fields.
  const uint32 shift = m_position & 7;
  const uint32 end = m_position + count * 8;
  uint8* at = m_writeBuffer + (m_position >> 3);
  // The bits before the next source byte's in their low `shift` bits (the kept bits of the first byte).
  uint64 previous = at[0] >> (8 - shift);
  uint32 k = 0;
#ifdef NET_BITSTREAM_SSE2
  if (count >= 16) {
    const __m128i right = _mm_cvtsi32_si128(static_cast<int>(shift));
    const __m128i left = _mm_cvtsi32_si128(static_cast<int>(8 - shift));
    // The bits of an output byte that come from its own source byte.
    const __m128i low = _mm_set1_epi8(static_cast<char>(0xFFu >> shift));
    __m128i carried = _mm_cvtsi32_si128(static_cast<int>(previous));
    for (; k + 16 <= count; k += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
      const __m128i before = _mm_or_si128(_mm_slli_si128(block, 1), carried);
      // 16-bit lane shifts: the bits one byte pushes into its neighbour fall outside the mask.
      const __m128i out = _mm_or_si128(_mm_and_si128(_mm_srl_epi16(block, right), low),
                                       _mm_andnot_si128(low, _mm_sll_epi16(before, left)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + k), out);
      carried = _mm_srli_si128(block, 15);
    }
    previous = bytes[k - 1];
  }
#endif
  PutShifted(at + k, bytes + k, count - k, shift, previous, end < m_length);
  m_position = end;
  EndWrite();
}

void BitStream::GetBytes(uint8* dest, uint32 count) const {
  if ((m_position & 7) == 0) {
    std::memcpy(dest, m_readBuffer + (m_position >> 3), count);
    m_position += count * 8;
    return;
  }
  for (uint32 k = 0; k < count; ++k) dest[k] = GetBits(8);
}

inline uint64 BitStream::GetLowBits(uint32 bitCount) const {
  const uint32 whole = bitCount / 8;
  const uint32 rest = bitCount % 8;
  uint64 value = 0;
  for (uint32 k = 0; k < whole; ++k) value |= uint64(GetBits(8)) << (8 * k);
  if (rest != 0) value |= uint64(GetBits(rest) >> (8 - rest)) << (8 * whole);
  return value;
}

inline uint32 BitStream::GetFieldBits(uint32 bitCount) const {
  const uint32 p = m_position;
  uint64 word;
  std::memcpy(&word, m_readBuffer + (p >> 3), 8);
  // The field's bits in the stream's order, the first highest (the form OrderedUIntBits makes).
  const uint32 ordered = static_cast<uint32>((__builtin_bswap64(word) << (p & 7)) >> (64 - bitCount));
  m_position = p + bitCount;
  // Back in the value's order: the whole bytes lowest first, then the remaining bits above them.
  const uint32 whole = bitCount >> 3;
  const uint32 rest = bitCount & 7;
  uint32 value = whole == 0 ? 0 : __builtin_bswap32((ordered >> rest) << (32 - 8 * whole));
  if (rest != 0) value |= (ordered & ((1u << rest) - 1)) << (8 * whole);
  return value;
}

// ---- writers ----------------------------------------------------------------------------------------

// Every fixed-width value is written as its low bits, least significant byte first.
// The writers of the state records call these per field: each stores its field itself rather than
// through a call of WriteUInt64Bits with a width known only at run time.
bool BitStream::WriteBitChecked(bool value) {
  if (!BeginWrite(1)) return false;
  BitStreamStoreField(m_writeBuffer, m_position, m_length, value ? 1 : 0, 1);
  return true;
}

bool BitStream::WriteFlagsChecked(uint32 flags, uint32 count) {
  bool written = true;
  for (uint32 k = count; k-- > 0;) written = WriteBit(((flags >> k) & 1u) != 0) && written;
  return written;
}

bool BitStream::WriteUInt8Checked(uint8 value) {
  if (!BeginWrite(8)) return false;
  BitStreamStoreField(m_writeBuffer, m_position, m_length, value, 8);
  return true;
}

bool BitStream::WriteUInt16Checked(uint16 value) {
  if (!BeginWrite(16)) return false;
  BitStreamStoreField(m_writeBuffer, m_position, m_length, value, 16);
  return true;
}

bool BitStream::WriteUInt32Checked(uint32 value) {
  if (!BeginWrite(32)) return false;
  BitStreamStoreField(m_writeBuffer, m_position, m_length, value, 32);
  return true;
}

bool BitStream::WriteUInt64Checked(uint64 value) {
  if (!BeginWrite(64)) return false;
  BitStreamStoreField(m_writeBuffer, m_position, m_length, value, 64);
  return true;
}

bool BitStream::WriteBytes(const void* bytes, uint32 count) {
  // The records' case first: a block with room, written at or before the end (no gap to clear).
  if (count != 0 && bytes != nullptr && m_position <= m_length &&
      m_position + uint64(count) * 8 <= uint64(m_writeRoom) * 8) {
    PutBytes(static_cast<const uint8*>(bytes), count);
    return true;
  }
  return WriteBytesChecked(bytes, count);
}

bool BitStream::WriteBytesChecked(const void* bytes, uint32 count) {
  if (count != 0 && bytes == nullptr) {
    Fail();
    return false;
  }
  if (!BeginWrite(uint64(count) * 8)) return false;
  if (count != 0) PutBytes(static_cast<const uint8*>(bytes), count);
  return true;
}

bool BitStream::WriteUInt32sChecked(const uint32* values, uint32 count) {
  // Each field is its four bytes lowest first: the values' own bytes on this little-endian build.
  static_assert(std::endian::native == std::endian::little);
  if (count > kMaxCapacity / 4) {
    Fail();
    return false;
  }
  return WriteBytes(values, count * 4);
}

bool BitStream::WriteBits(const void* bytes, uint32 bitCount) {
  if (bitCount != 0 && bytes == nullptr) {
    Fail();
    return false;
  }
  if (!BeginWrite(bitCount)) return false;
  StoreBitsUnchecked(static_cast<const uint8*>(bytes), bitCount);
  return true;
}

bool BitStream::TryWriteBits(const void* bytes, uint32 bitCount) {
  if (bytes == nullptr || !HasRoom(bitCount)) return false;
  ClearGap();
  StoreBitsUnchecked(static_cast<const uint8*>(bytes), bitCount);
  return true;
}

bool BitStream::TryWritePlacedBits(const void* placed, uint32 bitCount, uint32 shift) {
  if (placed == nullptr || bitCount == 0 || (m_position & 7) != shift || !HasRoom(bitCount)) return false;
  ClearGap();
  const uint32 end = m_position + bitCount;
  const uint32 count = (shift + bitCount + 7) / 8;
  uint8* const at = m_writeBuffer + (m_position >> 3);
  // The bits before the block in its first byte, and after it in its last one where data follows
  // there, stay; the placed copy has 0 in both.
  const uint8 first = at[0];
  const uint8 last = at[count - 1];
  std::memcpy(at, placed, count);
  at[0] = static_cast<uint8>(at[0] | (first & ~(0xFFu >> shift)));
  const uint32 tail = (shift + bitCount) & 7;
  if (tail != 0 && end < m_length) at[count - 1] = static_cast<uint8>(at[count - 1] | (last & (0xFFu >> tail)));
  m_position = end;
  EndWrite();
  return true;
}

inline void BitStream::StoreBitsUnchecked(const uint8* source, uint32 bitCount) {
  const uint32 whole = bitCount / 8;
  const uint32 rest = bitCount % 8;
  if (whole != 0) PutBytes(source, whole);
  if (rest != 0) PutBits(source[whole], rest);
  EndWrite();
}

bool BitStream::WriteStreamBits(const BitStream& other) {
  const uint32 bits = other.GetLength();
  if (bits == 0) return !m_failed;
  if (&other != this) return WriteBits(other.GetData(), bits);
  // The source bytes would change under the write: append from a copy.
  std::vector<uint8> copy(m_readBuffer, m_readBuffer + GetByteLength());
  return WriteBits(copy.data(), bits);
}

bool BitStream::WriteUInt16Bits(uint16 value, uint32 bitCount) {
  return WriteUInt64Bits(value, BitStreamFieldBits(bitCount, 16));
}

bool BitStream::WriteUInt8Bits(uint8 value, uint32 bitCount) {
  return WriteUInt64Bits(value, BitStreamFieldBits(bitCount, 8));
}

bool BitStream::WriteInt8Bits(int8 value, uint32 bitCount) {
  return WriteUInt8Bits(static_cast<uint8>(value), bitCount);
}

bool BitStream::WriteUInt64Bits(uint64 value, uint32 bitCount) {
  const uint32 bits = BitStreamFieldBits(bitCount, 64);
  if (!BeginWrite(bits)) return false;
  // The field's bits in the stream's order go in one store of their bytes.
  BitStreamStoreField(m_writeBuffer, m_position, m_length, value, bits);
  return true;
}

uint32 BitStream::QuantizeExtended(float value, float minValue, float maxValue, uint64 steps) {
  const long double scaled = (static_cast<long double>(value) - static_cast<long double>(minValue)) *
                             static_cast<long double>(steps) /
                             (static_cast<long double>(maxValue) - static_cast<long double>(minValue));
  if (!(scaled >= 0.0L)) return 0;
  if (scaled >= static_cast<long double>(steps)) return static_cast<uint32>(steps);
  return static_cast<uint32>(scaled);
}

#ifdef NET_BITSTREAM_WIDE
namespace {

bool WideStepsAvailable() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx");
}

// Quantize16's groups of four in one register of four doubles, where the processor has them: the
// same conversions, differences, product, quotient and truncation in each lane as the two-lane steps
// (each rounded as the single double operation is), and the same tests of which lanes take their
// step. Returns the values done: the whole groups of four.
[[gnu::target("avx"), gnu::noinline]] uint32 Quantize16Wide(const float* values, const float* ranges, uint16* steps,
                                                           uint32 count) {
  const __m256d stepCount = _mm256_set1_pd(65535.0);
  const __m256d clearAbove = _mm256_set1_pd(0x1p-18);
  const __m256d clearBelow = _mm256_set1_pd(1.0 - 0x1p-18);
  const __m256d sign = _mm256_set1_pd(-0.0);
  const __m128i bias32 = _mm_set1_epi32(0x8000);
  const __m128i bias16 = _mm_set1_epi16(static_cast<short>(0x8000));
  uint32 k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m256d value = _mm256_cvtps_pd(_mm_loadu_ps(values + k));
    const __m256d maxValue = _mm256_cvtps_pd(_mm_loadu_ps(ranges + k));
    const __m256d minValue = _mm256_xor_pd(maxValue, sign);  // the double of -range
    const __m256d scaled =
        _mm256_div_pd(_mm256_mul_pd(_mm256_sub_pd(value, minValue), stepCount), _mm256_sub_pd(maxValue, minValue));
    const __m128i step = _mm256_cvttpd_epi32(scaled);
    const __m256d rest = _mm256_sub_pd(scaled, _mm256_cvtepi32_pd(step));
    const __m256d inside =
        _mm256_and_pd(_mm256_cmp_pd(value, minValue, _CMP_GT_OQ), _mm256_cmp_pd(value, maxValue, _CMP_LT_OQ));
    const __m256d clear =
        _mm256_and_pd(_mm256_cmp_pd(rest, clearAbove, _CMP_GT_OQ), _mm256_cmp_pd(rest, clearBelow, _CMP_LT_OQ));
    const __m128i four = _mm_sub_epi32(step, bias32);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(steps + k), _mm_xor_si128(_mm_packs_epi32(four, four), bias16));
    const int taken = _mm256_movemask_pd(_mm256_and_pd(inside, clear));
    if (taken != 15) {
      for (uint32 j = 0; j < 4; ++j) {
        if ((taken >> j & 1) == 0) {
          steps[k + j] = static_cast<uint16>(BitStream::Quantize(values[k + j], -ranges[k + j], ranges[k + j], 16));
        }
      }
    }
  }
  return k;
}

}  // namespace
#endif

void BitStream::Quantize16(const float* values, const float* ranges, uint16* steps, uint32 count) {
  auto quantize = [&](uint32 j) { steps[j] = static_cast<uint16>(Quantize(values[j], -ranges[j], ranges[j], 16)); };
  uint32 k = 0;
#ifdef NET_BITSTREAM_WIDE
  static const bool wide = WideStepsAvailable();
  if (wide) k = Quantize16Wide(values, ranges, steps, count);
#endif
#ifdef NET_BITSTREAM_SSE2
  // Quantize's steps four at a time, in the two lanes of each of two registers: the same conversions,
  // differences, product and quotient, each rounded as the single double operation is. A lane's step
  // is the truncated quotient where Quantize takes it too: the value strictly inside its range (no NaN
  // passes) and the quotient more than 2^-18 from a whole step (it stays below 2^16, so 32-bit
  // truncation is exact).
  const __m128d stepCount = _mm_set1_pd(65535.0);
  const __m128d clearAbove = _mm_set1_pd(0x1p-18);
  const __m128d clearBelow = _mm_set1_pd(1.0 - 0x1p-18);
  const __m128d sign = _mm_set1_pd(-0.0);
  // Steps of a lane that passed are below 2^16: biased into the signed range for the saturating pack.
  const __m128i bias32 = _mm_set1_epi32(0x8000);
  const __m128i bias16 = _mm_set1_epi16(static_cast<short>(0x8000));
  auto pair = [&](__m128d value, __m128d maxValue, __m128i& step) {
    const __m128d minValue = _mm_xor_pd(maxValue, sign);  // the double of -range
    const __m128d scaled =
        _mm_div_pd(_mm_mul_pd(_mm_sub_pd(value, minValue), stepCount), _mm_sub_pd(maxValue, minValue));
    step = _mm_cvttpd_epi32(scaled);
    const __m128d rest = _mm_sub_pd(scaled, _mm_cvtepi32_pd(step));
    const __m128d inside = _mm_and_pd(_mm_cmpgt_pd(value, minValue), _mm_cmplt_pd(value, maxValue));
    const __m128d clear = _mm_and_pd(_mm_cmpgt_pd(rest, clearAbove), _mm_cmplt_pd(rest, clearBelow));
    return _mm_and_pd(inside, clear);
  };
  for (; k + 4 <= count; k += 4) {
    const __m128 value = _mm_loadu_ps(values + k);
    const __m128 range = _mm_loadu_ps(ranges + k);
    __m128i low, high;
    const __m128d takenLow = pair(_mm_cvtps_pd(value), _mm_cvtps_pd(range), low);
    const __m128d takenHigh =
        pair(_mm_cvtps_pd(_mm_movehl_ps(value, value)), _mm_cvtps_pd(_mm_movehl_ps(range, range)), high);
    const __m128i four = _mm_sub_epi32(_mm_unpacklo_epi64(low, high), bias32);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(steps + k), _mm_xor_si128(_mm_packs_epi32(four, four), bias16));
    // Bit j: value k + j took its step here. Only the others are redone, most of them a value at or
    // beyond its range's end, which Quantize answers at once.
    const int taken = _mm_movemask_pd(takenLow) | _mm_movemask_pd(takenHigh) << 2;
    if (taken != 15) {
      for (uint32 j = 0; j < 4; ++j) {
        if ((taken >> j & 1) == 0) quantize(k + j);
      }
    }
  }
#endif
  for (; k < count; ++k) quantize(k);
}

bool BitStream::WriteBlock12(const void* bytes) { return WriteBytes(bytes, 12); }
bool BitStream::Write16Bytes(const void* bytes) { return WriteBytes(bytes, 16); }
bool BitStream::WriteBlock24(const void* bytes) { return WriteBytes(bytes, 24); }
bool BitStream::WriteRaw16(uint16 value) { return WriteUInt16(value); }
bool BitStream::WriteRaw32(uint32 value) { return WriteUInt32(value); }
bool BitStream::WriteChar(char value) { return WriteUInt8(static_cast<uint8>(value)); }

// ---- readers ----------------------------------------------------------------------------------------

bool BitStream::ReadBit() const { return ReadUInt64Bits(1) != 0; }
uint8 BitStream::ReadUInt8() const { return static_cast<uint8>(ReadUInt64Bits(8)); }
uint16 BitStream::ReadUInt16() const { return static_cast<uint16>(ReadUInt64Bits(16)); }
uint32 BitStream::ReadUInt32() const { return static_cast<uint32>(ReadUInt64Bits(32)); }
uint64 BitStream::ReadUInt64() const { return ReadUInt64Bits(64); }

float BitStream::ReadFloat() const { return std::bit_cast<float>(ReadUInt32()); }

bool BitStream::ReadBytes(void* dest, uint32 count) const {
  if (count != 0 && dest == nullptr) {
    Fail();
    return false;
  }
  if (!BeginRead(uint64(count) * 8)) {
    if (count != 0) std::memset(dest, 0, count);
    return false;
  }
  if (count != 0) GetBytes(static_cast<uint8*>(dest), count);
  return true;
}

bool BitStream::ReadBits(void* dest, uint32 bitCount) const {
  const uint32 whole = bitCount / 8;
  const uint32 rest = bitCount % 8;
  const uint32 destBytes = whole + (rest != 0 ? 1 : 0);
  if (bitCount != 0 && dest == nullptr) {
    Fail();
    return false;
  }
  if (!BeginRead(bitCount)) {
    if (destBytes != 0) std::memset(dest, 0, destBytes);
    return false;
  }
  uint8* out = static_cast<uint8*>(dest);
  if (whole != 0) GetBytes(out, whole);
  if (rest != 0) out[whole] = GetBits(rest);
  return true;
}

uint32 BitStream::ReadUIntBits(uint32 bitCount) const {
  return static_cast<uint32>(ReadUInt64Bits(BitStreamFieldBits(bitCount, 32)));
}

int32 BitStream::ReadInt32Bits(uint32 bitCount) const {
  const uint32 bits = BitStreamFieldBits(bitCount, 32);
  return static_cast<int32>(BitStreamSignExtend(ReadUIntBits(bits), bits));
}

uint16 BitStream::ReadUInt16Bits(uint32 bitCount) const {
  return static_cast<uint16>(ReadUInt64Bits(BitStreamFieldBits(bitCount, 16)));
}

uint8 BitStream::ReadUInt8Bits(uint32 bitCount) const {
  return static_cast<uint8>(ReadUInt64Bits(BitStreamFieldBits(bitCount, 8)));
}

bool BitStream::ReadInt8Bits(int8& out, uint32 bitCount) const {
  const bool wasFailed = m_failed;
  out = ReadInt8Bits(bitCount);
  return !wasFailed && !m_failed;
}

int8 BitStream::ReadInt8Bits(uint32 bitCount) const {
  const uint32 bits = BitStreamFieldBits(bitCount, 8);
  return static_cast<int8>(static_cast<uint8>(BitStreamSignExtend(ReadUInt8Bits(bits), bits)));
}

uint64 BitStream::ReadUInt64Bits(uint32 bitCount) const {
  const uint32 bits = BitStreamFieldBits(bitCount, 64);
  if (!BeginRead(bits)) return 0;
  // A field of up to 32 bits away from the buffer's end is taken in one load instead of byte by byte.
  if (bits <= 32 && uint64(m_position >> 3) + 8 <= m_capacity) return GetFieldBits(bits);
  return GetLowBits(bits);
}

namespace {
// min + (max - min) x quantized / steps, worked out in extended precision.
inline float BitStreamDequantize(float minValue, float maxValue, uint32 quantized, uint64 steps) {
  const long double value =
      static_cast<long double>(minValue) +
      (static_cast<long double>(maxValue) - static_cast<long double>(minValue)) *
          static_cast<long double>(quantized) / static_cast<long double>(steps);
  return static_cast<float>(value);
}
}  // namespace

float BitStream::ReadQuantizedFloat(float minValue, float maxValue, uint32 bitCount) const {
  const uint32 bits = BitStreamFieldBits(bitCount, 32);
  return BitStreamDequantize(minValue, maxValue, ReadUIntBits(bits), (uint64(1) << bits) - 1);
}

void BitStream::ReadQuantizedFloats(float minValue, float maxValue, uint32 bitCount, float* out, uint32 count) const {
  const uint32 bits = BitStreamFieldBits(bitCount, 32);
  if (m_failed || m_readBuffer == nullptr || m_position + uint64(bits) * count > m_length) {
    for (uint32 k = 0; k < count; ++k) out[k] = ReadQuantizedFloat(minValue, maxValue, bitCount);
    return;
  }
  // The records' common 16-bit width gets its own loop, where the field's shifts are constants.
  auto read = [&](uint32 width) {
    const uint64 steps = (uint64(1) << width) - 1;
    for (uint32 k = 0; k < count; ++k) {
      const uint32 quantized =
          uint64(m_position >> 3) + 8 <= m_capacity ? GetFieldBits(width) : static_cast<uint32>(GetLowBits(width));
      out[k] = BitStreamDequantize(minValue, maxValue, quantized, steps);
    }
  };
  if (bits == 16) {
    read(16);
  } else {
    read(bits);
  }
}

bool BitStream::ReadQuantized16(const float* ranges, float* out, uint32 count) const {
  if (m_failed || m_readBuffer == nullptr || m_position + uint64(16) * count > m_length) return false;
  // Every field has the same offset in its bytes: the first byte's bits past it, the whole second
  // byte and (at an offset) the third byte's bits before it, in the stream's order. A third byte is
  // only taken at an offset, where the field's last bit lies in it.
  const uint32 shift = m_position & 7;
  const uint8* bytes = m_readBuffer + (m_position >> 3);
  for (uint32 k = 0; k < count; ++k, bytes += 2) {
    const uint32 window = uint32(bytes[0]) << 16 | uint32(bytes[1]) << 8 | (shift != 0 ? bytes[2] : 0u);
    const uint32 ordered = (window << shift) >> 8 & 0xffffu;
    // Back in the value's order: the first byte lowest.
    const uint32 quantized = (ordered >> 8) | (ordered & 0xffu) << 8;
    out[k] = BitStreamDequantize(-ranges[k], ranges[k], quantized, 0xffffu);
  }
  m_position += 16 * count;
  return true;
}

bool BitStream::ReadBlock12(void* dest) const { return ReadBytes(dest, 12); }
bool BitStream::ReadBlock16(void* dest) const { return ReadBytes(dest, 16); }
uint16 BitStream::ReadRaw16() const { return ReadUInt16(); }
char BitStream::ReadChar() const { return static_cast<char>(ReadUInt8()); }

// ---- runs of fields -----------------------------------------------------------------------------------

bool BitRun::Open() {
  const BitStream& s = m_stream;
  const uint32 p = s.m_position;
  m_open = true;
  m_gathering = p <= s.m_length && uint64(p >> 3) + kWindowRoom <= s.m_writeRoom;
  if (!m_gathering) {
    Idle();
    return false;
  }
  m_start = p;
  m_at = s.m_writeBuffer + (p >> 3);
  m_end = m_at + kWindowBytes;
  // The bits of the first byte before the position go through the register unchanged.
  m_bits = p & 7;
  m_acc = m_bits != 0 ? m_at[0] >> (8 - m_bits) : 0;
  return true;
}

void BitRun::Commit() {
  BitStream& s = m_stream;
  const uint32 last = static_cast<uint32>(m_bits);  // the bits after the last word, fewer than 32
  const uint32 end = static_cast<uint32>(m_at - s.m_writeBuffer) * 8 + last;
  if (end == m_start) return;  // no field came
  // The fields go where the run was opened: nothing else may write to the stream before a flush.
  assert(s.m_position == m_start);
  if (last != 0) {
    // The single writes kept the bits after the last field in its byte where data followed it (its
    // end before the length the run found: the length then only rose to the fields' ends) and
    // cleared them where none did; the bytes after it they stored back unchanged.
    const uint32 cut = end >= s.m_length ? (last + 7) & ~7u : last;
    uint64 word;
    std::memcpy(&word, m_at, 8);
    word = __builtin_bswap64(word);
    const uint64 bits = (m_acc & ((uint64(1) << last) - 1)) << (64 - last);
    word = __builtin_bswap64((word & (~uint64(0) >> cut)) | bits);
    std::memcpy(m_at, &word, 8);
  }
  s.m_position = end;
  if (end > s.m_length) s.m_length = end;
}

void BitRun::NextWindow() {
  if (m_gathering) {
    Commit();
    Open();
    return;
  }
  // Idle: the field's bits alone in the register, its width in the count.
  const uint32 n = static_cast<uint32>(m_bits);
  const uint32 ordered = static_cast<uint32>(m_acc);
  if (m_open) {
    Idle();
  } else if (Open()) {
    Put(ordered, n);
    return;
  }  // a failed opening leaves the run idle
  // The single writes store a field whole or not at all, as a block of its bits does.
  const uint32 bytes = __builtin_bswap32(ordered << (32 - n));
  m_stream.WriteBits(&bytes, n);
}

}  // namespace NET
