#pragma once
// NET::BitStream: the bit-granular message buffer of the network layer.
//
// Layout (a contract: peers and stored records depend on it bit for bit):
// - bit 0 of the stream is the most significant bit of byte 0; a value of n bits written at
//   position p occupies bits p .. p+n-1, most significant bit first;
// - multi-byte integers are written as whole bytes, least significant byte first, each byte most
//   significant bit first;
// - no position is ever aligned implicitly.
//
// One cursor (the position, in bits) is shared by reading and writing; the length is the high-water
// mark of everything written (or the whole of an external buffer). Every write advances the position
// and raises the length to it.
//
// The stream never grows. A write that does not fit in the capacity writes nothing, leaves position
// and length as they were, marks the stream failed and returns false. A read that would go past the
// length reads nothing, leaves the position, marks the stream failed and yields zeros. Once failed,
// every further read and write fails the same way until Reset, SetBuffer or CopyFrom, so a caller can
// run a whole record and test HasFailed once at the end. Lengths and counts read from a stream are to
// be checked against GetRemainingBits before anything is allocated or copied for them.
//
// Writes replace exactly the bits they cover; a write that ends at or beyond the length clears the
// rest of its last byte, so the bytes of a stream never carry stale bits beyond its data.
#include <bit>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "kiv/core/Types.h"

namespace NET {

class BitStream {
 public:
  static constexpr KIV::uint32 kInlineCapacity = 1024;
  // Largest buffer whose length in bits fits the 32-bit length.
  static constexpr KIV::uint32 kMaxCapacity = 0xFFFFFFFFu / 8;

  // Empty writable stream on the inline buffer (capacity 1024 bytes).
  BitStream();
  ~BitStream();
  BitStream(const BitStream&) = delete;
  BitStream& operator=(const BitStream&) = delete;

  // Writable stream on a heap buffer of exactly `capacity` bytes from the NET memory pool. When the
  // buffer cannot be had (capacity 0, above kMaxCapacity, pool exhausted) the stream has capacity 0
  // and is marked failed.
  static BitStream BitStreamSized(KIV::uint32 capacity);
  // Read-only stream over `size` external bytes, which must outlive the stream: length size x 8.
  static BitStream BitStreamOnBuffer(const void* bytes, KIV::uint32 size);
  // The stream a default one is after SetBuffer(bytes, size), made without clearing the inline
  // buffer that it never uses: for a record written straight into the caller's block.
  static BitStream BitStreamOnWritableBuffer(void* bytes, KIV::uint32 size);

  // Reads and writes go to `size` external bytes from now on: length size x 8, position 0.
  void SetBuffer(void* bytes, KIV::uint32 size);
  // Replaces the contents with the other stream's bytes, as many as fit (min(other's byte length,
  // capacity)); length = the bytes copied x 8, position = min(other's position, length). False when
  // not everything fitted or this stream has no write buffer.
  bool CopyFrom(const BitStream& other);
  // Returns the heap buffer to the NET memory pool. A stream that was using it is left empty with
  // capacity 0.
  void ReleaseHeapBuffer();

  // Position and length 0, failure cleared; the buffer stays.
  void Reset();
  // Position raised to the next multiple of 8 (reading) ...
  void AlignReadPosition() const;
  // ... or the same when writing, with the length raised to the position (the skipped bits are 0).
  bool AlignWritePosition();

  KIV::uint32 GetPosition() const { return m_position; }
  // False (position kept) beyond the capacity.
  bool SetPosition(KIV::uint32 bitPosition) const;
  KIV::uint32 GetLength() const { return m_length; }
  KIV::uint32 GetByteLength() const { return static_cast<KIV::uint32>((KIV::uint64(m_length) + 7) / 8); }
  KIV::uint32 GetCapacity() const { return m_capacity; }
  // Bits between the position and the length (0 when the position is at or past the length).
  KIV::uint32 GetRemainingBits() const { return m_position < m_length ? m_length - m_position : 0; }
  const KIV::uint8* GetData() const { return m_readBuffer; }
  KIV::uint8* GetWriteBuffer() { return m_writeBuffer; }
  bool IsReadOnly() const { return m_writeBuffer == nullptr; }
  bool HasFailed() const { return m_failed; }
  // For readers that find a value out of range: the stream fails as if a read had run past its end.
  void MarkFailed() const { Fail(); }

  // Writers. Each returns false (and changes nothing) when the stream is failed or the value does not
  // fit.
  // The fixed-width writers are the per-field calls of every state record: the common case (a sound
  // stream written at or before its end, with room) is stored here in a few instructions; the rest
  // goes through the checked writers.
  bool WriteBit(bool value) { return TryPutOrdered(value ? 1u : 0u, 1) || WriteBitChecked(value); }
  // `count` (1..32) one-bit fields in one store: the low `count` bits of `flags`, the highest first,
  // the same as WriteBit of each in turn (and, without room, as those calls one after another).
  bool WriteFlags(KIV::uint32 flags, KIV::uint32 count) {
    const KIV::uint32 ordered = OrderedFlags(flags, count);
    return TryPutOrdered(ordered, count) || WriteFlagsChecked(ordered, count);
  }
  bool WriteUInt8(KIV::uint8 value) { return TryPutOrdered(value, 8) || WriteUInt8Checked(value); }
  bool WriteUInt16(KIV::uint16 value) {
    return TryPutOrdered(__builtin_bswap16(value), 16) || WriteUInt16Checked(value);
  }
  bool WriteUInt32(KIV::uint32 value) {
    return TryPutOrdered(__builtin_bswap32(value), 32) || WriteUInt32Checked(value);
  }
  // WriteBit then WriteUInt32, in one store where both have their room; without it, those two calls.
  bool WriteBitAndUInt32(bool bit, KIV::uint32 value) {
    if (TryPutOrdered(KIV::uint64(bit ? 1u : 0u) << 32 | __builtin_bswap32(value), 33)) return true;
    const bool first = WriteBit(bit);
    return WriteUInt32(value) && first;
  }
  // WriteUIntBits of a 1..31-bit field then WriteBit, in one store where both have their room;
  // without it, those two calls.
  bool WriteUIntBitsAndBit(KIV::uint32 value, KIV::uint32 bitCount, bool bit) {
    if (bitCount != 0 && bitCount < 32 &&
        TryPutOrdered(KIV::uint64(OrderedUIntBits(value, bitCount)) << 1 | (bit ? 1u : 0u), bitCount + 1)) {
      return true;
    }
    const bool first = WriteUIntBits(value, bitCount);
    return WriteBit(bit) && first;
  }
  bool WriteUInt64(KIV::uint64 value) {  // low 32-bit half, then high half
    // As two 32-bit fields when both have their room: the second one's store decides the tail.
    if (m_position <= m_length && KIV::uint64(m_position >> 3) + 12 <= m_writeRoom) {
      const KIV::uint64 ordered = __builtin_bswap64(value);
      TryPutOrdered(ordered >> 32, 32);
      TryPutOrdered(ordered & 0xFFFFFFFFull, 32);
      return true;
    }
    return WriteUInt64Checked(value);
  }
  bool WriteBytes(const void* bytes, KIV::uint32 count);
  // `count` 32-bit fields, the same bits as WriteUInt32 of each in turn, stored as one block: a record's
  // run of raw values costs one room check. All or nothing: without room for the whole run nothing
  // is written and the stream fails.
  // Inline up to the store: every record's runs end here, most of them a few fields long.
  bool WriteUInt32s(const KIV::uint32* values, KIV::uint32 count) {
    return TryWriteUInt32s(values, count) || WriteUInt32sChecked(values, count);
  }
  // WriteUInt32s where the buffer holds the fields as it stands (a sound stream, not past its length,
  // nothing to grow); false otherwise, with the stream untouched.
  bool TryWriteUInt32s(const KIV::uint32* values, KIV::uint32 count) {
    if (count == 0 || m_position > m_length ||
        KIV::uint64(m_position) + KIV::uint64(count) * 32 > KIV::uint64(m_writeRoom) * 8) {
      return false;
    }
    PutWords(values, count);
    return true;
  }
  // The first n bits of the buffer: n / 8 whole bytes, then the n mod 8 most significant bits of the
  // next byte.
  bool WriteBits(const void* bytes, KIV::uint32 bitCount);
  // WriteBits where a sound stream has room for the bits; false otherwise, with the stream untouched
  // (not failed), so that the caller may write the same bits another way. Like every writer it keeps
  // the bits after its last one in their byte where data follows.
  bool TryWriteBits(const void* bytes, KIV::uint32 bitCount);
  // TryWriteBits of a block kept already placed at a bit offset: `placed` holds the block's bits from
  // bit `shift` (0..7, the most significant bit being bit 0) of its first byte on, in
  // (shift + bitCount + 7) / 8 bytes whose other bits are 0 (what a write of the block at position
  // `shift` of an empty stream leaves). Where the position lies at that offset in its byte the block
  // goes out as whole bytes, the same bits as TryWriteBits of the block; false otherwise, with the
  // stream untouched, also when the position's offset is another one.
  bool TryWritePlacedBits(const void* placed, KIV::uint32 bitCount, KIV::uint32 shift);
  // Appends what the other stream holds (its bytes up to its length in bits) at the position; the
  // other stream may be this one.
  bool WriteStreamBits(const BitStream& other);
  // The low n bits of the value: n / 8 whole bytes lowest first, then the remaining n mod 8 bits as
  // the top bits of one byte. n = 0 or n >= the value's width writes the whole value.
  bool WriteUIntBits(KIV::uint32 value, KIV::uint32 bitCount) {
    if (bitCount == 0 || bitCount >= 32) return WriteUInt32(value);
    return TryPutOrdered(OrderedUIntBits(value, bitCount), bitCount) || WriteUInt64Bits(value, bitCount);
  }
  // The bits the writers store, in the stream's order in the low bits: WriteFlags' `count` flags and
  // WriteUIntBits' field of 1..31 bits.
  static KIV::uint32 OrderedFlags(KIV::uint32 flags, KIV::uint32 count) {
    return count >= 32 ? flags : flags & ((1u << count) - 1);
  }
  static KIV::uint32 OrderedUIntBits(KIV::uint32 value, KIV::uint32 bitCount) {
    const KIV::uint32 whole = bitCount >> 3;
    const KIV::uint32 rest = bitCount & 7;
    KIV::uint32 ordered = whole == 0 ? 0 : __builtin_bswap32(value) >> (32 - 8 * whole);
    if (rest != 0) ordered = (ordered << rest) | ((value >> (8 * whole)) & ((1u << rest) - 1));
    return ordered;
  }
  // Inline, as WriteUIntBits: the records give a constant width, which folds the field's store.
  bool WriteInt32Bits(KIV::int32 value, KIV::uint32 bitCount) {
    return WriteUIntBits(static_cast<KIV::uint32>(value), bitCount);
  }
  bool WriteUInt16Bits(KIV::uint16 value, KIV::uint32 bitCount);
  bool WriteUInt8Bits(KIV::uint8 value, KIV::uint32 bitCount);
  bool WriteInt8Bits(KIV::int8 value, KIV::uint32 bitCount);
  bool WriteUInt64Bits(KIV::uint64 value, KIV::uint32 bitCount);
  // n bits over [min, max]: 0 at or below min, 2^n - 1 at or above max, else
  // (value - min) x (2^n - 1) / (max - min) truncated toward zero. n = 0 or n > 32 means 32.
  // Inline: the records call it per value with a constant width, which folds the field's store.
  bool WriteQuantizedFloat(float value, float minValue, float maxValue, KIV::uint32 bitCount) {
    const KIV::uint32 bits = bitCount == 0 || bitCount >= 32 ? 32 : bitCount;
    return WriteUIntBits(Quantize(value, minValue, maxValue, bits), bits);
  }
  // The n-bit value (n 1..32) that WriteQuantizedFloat stores for `value`: its step among the
  // 2^n - 1 steps over [min, max].
  static KIV::uint32 Quantize(float value, float minValue, float maxValue, KIV::uint32 bits) {
    const KIV::uint64 steps = (KIV::uint64(1) << bits) - 1;
    if (value <= minValue) return 0;
    if (value >= maxValue) return static_cast<KIV::uint32>(steps);
    // The step is the extended-precision quotient truncated. Between min and max the exact quotient
    // lies in (0, steps); its double (four roundings of 2^-53 on a value below 2^32) is within 2^-19
    // of it and the extended one within 2^-30, so a double more than 2^-18 from a whole number
    // truncates to the same step. Nearer one, and for NaN, the extended quotient is worked out.
    const double scaled = (static_cast<double>(value) - static_cast<double>(minValue)) *
                          static_cast<double>(steps) /
                          (static_cast<double>(maxValue) - static_cast<double>(minValue));
    if (scaled < 0x1p32) {  // false for NaN
      const auto step = static_cast<KIV::int64>(scaled);
      const double rest = scaled - static_cast<double>(step);
      if (rest > 0x1p-18 && rest < 1.0 - 0x1p-18) return static_cast<KIV::uint32>(step);
    }
    return QuantizeExtended(value, minValue, maxValue, steps);
  }
  // steps[k] = Quantize(values[k], -ranges[k], ranges[k], 16) for k below count: four values at a
  // time, across two registers, through the same double steps where a value lies inside its range
  // with a quotient clear of a whole step, each other value by itself.
  static void Quantize16(const float* values, const float* ranges, KIV::uint16* steps, KIV::uint32 count);
  // Quantize in extended precision, truncated toward zero (NaN, with no order with min and max,
  // gives 0), for a value strictly between min and max.
  [[gnu::noinline]] static KIV::uint32 QuantizeExtended(float value, float minValue, float maxValue,
                                                        KIV::uint64 steps);
  bool WriteBlock12(const void* bytes);  // 12 bytes in memory order
  bool Write16Bytes(const void* bytes);  // 16 bytes in memory order
  bool WriteBlock24(const void* bytes);  // 24 bytes in memory order
  bool WriteRaw16(KIV::uint16 value);    // two bytes, lowest first
  bool WriteRaw32(KIV::uint32 value);    // four bytes, lowest first
  bool WriteChar(char value);

  // Readers; on failure they yield 0 (destination bytes cleared) and leave the position.
  bool ReadBit() const;
  KIV::uint8 ReadUInt8() const;
  KIV::uint16 ReadUInt16() const;
  KIV::uint32 ReadUInt32() const;
  KIV::uint64 ReadUInt64() const;
  float ReadFloat() const;  // the 32 bits of WriteUInt32 as an IEEE single
  bool ReadBytes(void* dest, KIV::uint32 count) const;
  // n / 8 whole bytes, then the remaining bits into the top of the next destination byte (its low bits
  // 0): (n + 7) / 8 destination bytes.
  bool ReadBits(void* dest, KIV::uint32 bitCount) const;
  KIV::uint32 ReadUIntBits(KIV::uint32 bitCount) const;
  KIV::int32 ReadInt32Bits(KIV::uint32 bitCount) const;  // sign-extended from bit n - 1
  KIV::uint16 ReadUInt16Bits(KIV::uint32 bitCount) const;
  KIV::uint8 ReadUInt8Bits(KIV::uint32 bitCount) const;
  KIV::int8 ReadInt8Bits(KIV::uint32 bitCount) const;  // sign-extended from bit n - 1
  // The same into `out`; false (out 0) when the stream fails.
  bool ReadInt8Bits(KIV::int8& out, KIV::uint32 bitCount) const;
  KIV::uint64 ReadUInt64Bits(KIV::uint32 bitCount) const;
  // min + (max - min) x v / (2^n - 1) for the n-bit v (v = 0, so min, on failure).
  float ReadQuantizedFloat(float minValue, float maxValue, KIV::uint32 bitCount) const;
  // `count` values of ReadQuantizedFloat(minValue, maxValue, bitCount) into out[0, count): in one pass
  // where the stream holds all of them, else one by one, so the same values are read and the stream
  // fails at the same one.
  void ReadQuantizedFloats(float minValue, float maxValue, KIV::uint32 bitCount, float* out, KIV::uint32 count) const;
  // out[k] = ReadQuantizedFloat(-ranges[k], ranges[k], 16) for k below count, where the stream is sound
  // and holds all of them: true. Else nothing is read and the position stays: false.
  bool ReadQuantized16(const float* ranges, float* out, KIV::uint32 count) const;
  bool ReadBlock12(void* dest) const;
  bool ReadBlock16(void* dest) const;
  KIV::uint16 ReadRaw16() const;
  char ReadChar() const;

 private:
  friend class BitRun;
  struct SizedTag {};
  struct OnBufferTag {};
  struct OnWritableBufferTag {};
  BitStream(SizedTag, KIV::uint32 capacity);
  BitStream(OnBufferTag, const void* bytes, KIV::uint32 size);
  BitStream(OnWritableBufferTag, void* bytes, KIV::uint32 size);

  // Whether the stream is sound, writable and has room for `bits` more bits at the position.
  bool HasRoom(KIV::uint64 bits) const;
  // Checks room for a write of `bits`, marking the stream failed when there is none; clears any gap
  // between the length and the position.
  bool BeginWrite(KIV::uint64 bits);
  // Clears any gap between the length and the position, to 0.
  void ClearGap();
  // Stores `bitCount` bits from `bytes` at the position with no check: the caller has seen room for
  // them and cleared the gap (BeginWrite, or HasRoom and ClearGap).
  void StoreBitsUnchecked(const KIV::uint8* bytes, KIV::uint32 bitCount);
  // Stores `n` (1..33) bits, given in the stream's order in the low bits of `ordered`, at the
  // position when the stream is sound, the position is not past the length and eight bytes from the
  // position's byte are in the buffer; false (nothing changed) otherwise. The bits before the field in
  // its first byte are kept, those after it in its last byte kept when data follows, else cleared; the
  // bytes beyond are stored back unchanged.
  bool TryPutOrdered(KIV::uint64 ordered, KIV::uint32 n) {
    const KIV::uint32 p = m_position;
    const KIV::uint32 length = m_length;
    const KIV::uint32 byte = p >> 3;
    if (p > length || KIV::uint64(byte) + 8 > m_writeRoom) return false;
    const KIV::uint32 s = p & 7;
    // The bits kept are those before the field and those from `cut` on: the field's end, or the end
    // of its last byte when nothing follows it.
    const KIV::uint32 next = p + n;
    const KIV::uint32 cut = next >= length ? (s + n + 7) & ~7u : s + n;
    const KIV::uint64 all = ~KIV::uint64(0);
    const KIV::uint64 keep = ~(all >> s) | (all >> cut);
    KIV::uint8* at = m_writeBuffer + byte;
    KIV::uint64 word;
    std::memcpy(&word, at, 8);
    word = __builtin_bswap64(word);
    // `ordered` has no bits above its n: moved to the top of the word and down to the position.
    word = (word & keep) | ((ordered << (64 - n)) >> s);
    word = __builtin_bswap64(word);
    std::memcpy(at, &word, 8);
    m_position = next;
    if (next > length) m_length = next;
    return true;
  }
  // `word` moved down by `shift` (0..7) bits under the low `shift` bits of `previous`. One double
  // shift on x86-64 (at shift 0 it leaves the word as it is), where the portable form takes five steps
  // more for every eight bytes of a run.
  static KIV::uint64 ShiftedUnder(KIV::uint64 previous, KIV::uint64 word, KIV::uint32 shift) {
#if defined(__x86_64__)
    asm("shrdq %%cl, %1, %0" : "+r"(word) : "r"(previous), "c"(shift) : "cc");
    return word;
#else
    // `previous` is shifted up by 63 - shift and one more, so that none of it is left at shift 0.
    return ((previous << (63 - shift)) << 1) | (word >> shift);
#endif
  }
  // Stores the `count` bytes of `source` at `at`, moved down by `shift` (0..7) bits under the bits
  // before them, which `previous` holds in its low `shift` bits: eight bytes at a time (then four)
  // read as one word in the stream's order, then byte by byte. Off a byte boundary the byte the block
  // ends in (its last bits lie there, so its room was checked with the write) gets them, and keeps
  // what follows them only when `dataFollows`.
  static void PutShifted(KIV::uint8* at, const KIV::uint8* source, KIV::uint32 count, KIV::uint32 shift,
                         KIV::uint64 previous, bool dataFollows) {
    // Two words a step: the loop's count and test once for every sixteen bytes.
#pragma GCC unroll 2
    for (const KIV::uint8* const eights = source + (count & ~7u); source != eights; source += 8, at += 8) {
      KIV::uint64 block;
      std::memcpy(&block, source, 8);
      block = __builtin_bswap64(block);
      const KIV::uint64 out = __builtin_bswap64(ShiftedUnder(previous, block, shift));
      std::memcpy(at, &out, 8);
      previous = block;
    }
    // `previous` is shifted up by 31 - shift and one more, so that none of it is left at shift 0.
    if ((count & 4) != 0) {
      KIV::uint32 block;
      std::memcpy(&block, source, 4);
      block = __builtin_bswap32(block);
      const KIV::uint32 out =
          __builtin_bswap32(static_cast<KIV::uint32>((previous << (31 - shift)) << 1) | (block >> shift));
      std::memcpy(at, &out, 4);
      previous = block;
      source += 4;
      at += 4;
    }
    // None for a run of 32-bit fields, whose count the callers' inlining knows to be a multiple of 4.
    const KIV::uint32 rest = count & 3;
    for (KIV::uint32 k = 0; k < rest; ++k) {
      at[k] = static_cast<KIV::uint8>((source[k] >> shift) | ((previous << (8 - shift)) & 0xFFu));
      previous = source[k];
    }
    if (shift != 0) {
      const KIV::uint32 after = dataFollows ? at[rest] & (0xFFu >> shift) : 0;
      at[rest] = static_cast<KIV::uint8>(((previous << (8 - shift)) & 0xFFu) | after);
    }
  }
  // Stores `count` (at least 1) 32-bit fields, each its four bytes lowest first, at the position of a
  // stream with room that is not past its length, as PutBytes stores the fields' bytes.
  void PutWords(const KIV::uint32* values, KIV::uint32 count) {
    static_assert(std::endian::native == std::endian::little);
    const KIV::uint32 p = m_position;
    const KIV::uint32 shift = p & 7;
    const KIV::uint32 next = p + count * 32;
    KIV::uint8* at = m_writeBuffer + (p >> 3);
    // Before the first field stand the bits of its first byte before the position (none at shift 0).
    PutShifted(at, reinterpret_cast<const KIV::uint8*>(values), count * 4, shift,
               shift != 0 ? at[0] >> (8 - shift) : 0, next < m_length);
    m_position = next;
    if (next > m_length) m_length = next;
  }
  [[gnu::noinline]] bool WriteUInt32sChecked(const KIV::uint32* values, KIV::uint32 count);
  // Marks the stream failed; no write goes through the stores above until the failure is cleared.
  void Fail() const {
    m_failed = true;
    m_writeRoom = 0;
  }
  // The room of the stores above after the buffer or the failure changed.
  void UpdateWriteRoom() { m_writeRoom = m_failed || m_writeBuffer == nullptr ? 0 : m_capacity; }
  bool WriteBitChecked(bool value);
  bool WriteFlagsChecked(KIV::uint32 flags, KIV::uint32 count);
  bool WriteUInt8Checked(KIV::uint8 value);
  bool WriteUInt16Checked(KIV::uint16 value);
  bool WriteUInt32Checked(KIV::uint32 value);
  bool WriteUInt64Checked(KIV::uint64 value);
  void EndWrite();
  bool BeginRead(KIV::uint64 bits) const;
  // Stores the top `bits` (1..8) of `value` at the position and advances it; room was checked.
  void PutBits(KIV::uint8 value, KIV::uint32 bits);
  // The `bits` (1..8) at the position, as the top bits of the result; room was checked.
  KIV::uint8 GetBits(KIV::uint32 bits) const;
  // Stores `count` (at least 1) bytes at the position, advances it and raises the length to it; room
  // was checked.
  void PutBytes(const KIV::uint8* bytes, KIV::uint32 count);
  [[gnu::noinline]] bool WriteBytesChecked(const void* bytes, KIV::uint32 count);
  void GetBytes(KIV::uint8* dest, KIV::uint32 count) const;
  void PutLowBits(KIV::uint64 value, KIV::uint32 bitCount);
  KIV::uint64 GetLowBits(KIV::uint32 bitCount) const;
  // GetLowBits of a field of 1..32 bits whose first byte has eight bytes of the buffer from it, in
  // one load; room was checked.
  KIV::uint32 GetFieldBits(KIV::uint32 bitCount) const;
  void ClearBits(KIV::uint32 from, KIV::uint32 to);

  KIV::uint8 m_inline[kInlineCapacity];
  KIV::uint8* m_writeBuffer = nullptr;  // null for a read-only stream
  const KIV::uint8* m_readBuffer = nullptr;
  KIV::uint32 m_capacity = 0;           // bytes of the buffer in use
  KIV::uint8* m_heapBuffer = nullptr;   // from the NET memory pool; null unless sized
  KIV::uint32 m_heapSize = 0;
  KIV::uint32 m_length = 0;             // bits
  mutable KIV::uint32 m_position = 0;   // bits; reading moves it on a const stream
  mutable bool m_failed = false;
  // m_capacity while the stream is writable and sound, else 0: the one room check of the stores.
  mutable KIV::uint32 m_writeRoom = 0;
};

// A record's consecutive 32-bit fields gathered and written as one run (WriteUInt32s): the same bits
// as writing each in turn. The writer flushes before a field of another width and at the record's
// end (the destructor flushes what is left).
template <KIV::uint32 N>
class FieldRun {
 public:
  explicit FieldRun(BitStream& stream) : m_stream(stream) {}
  ~FieldRun() { Flush(); }
  FieldRun(const FieldRun&) = delete;
  FieldRun& operator=(const FieldRun&) = delete;

  void UInt32(KIV::uint32 value) {
    if (m_count == N) FlushFull();
    m_values[m_count++] = value;
  }
  void Real(float value) { UInt32(std::bit_cast<KIV::uint32>(value)); }
  // The values in turn, the same as Real of each, unrolled: where the run's count is known (from its
  // start or a flush, with no other write of the stream between) each field is then a single store.
  void Reals(std::initializer_list<float> values) { Reals(values.begin(), values.size()); }
  template <std::size_t K>
  void Reals(const float (&values)[K]) {
    Reals(values, K);
  }
  void Flush() {
    if (m_count != 0) m_stream.WriteUInt32s(m_values, m_count);
    m_count = 0;
  }

 private:
  // A full run's flush, out of line: a field then stays a store and a test wherever it is gathered.
  [[gnu::noinline]] void FlushFull() { Flush(); }
  void Reals(const float* values, std::size_t count) {
#pragma GCC unroll 32
    for (std::size_t k = 0; k < count; ++k) Real(values[k]);
  }

  BitStream& m_stream;
  KIV::uint32 m_count = 0;
  KIV::uint32 m_values[N];
};

// A record's consecutive fields of any width gathered in a register, stored into the buffer a 32-bit
// word at a time as they fill one, with the position and length moved once when the run is flushed:
// the same bytes, position and length as writing each field in turn. The run gathers only where the
// stream is sound, not past its length and has room for a window of fields and the last store after
// it; one that fills its window is flushed and gathers on in the next, and a stream without that room
// gets each field from its own writer, exactly as the single writes. The writer flushes before any
// write of its own to the stream and at the record's end (the destructor flushes what is left). A run
// takes the stream's position when it is made, so that its first field gathers at once; the next
// field after a flush starts gathering again from the stream's position then.
//
// A field takes the same register steps whether the run gathers or not: while it does not (after a
// flush, on a stream without room) the window is empty, so the field's store reaches the window's
// end and the out-of-line step opens the run or hands the field on. The field steps then test
// nothing but the window's end, and the compiler keeps the register, its count and the window in
// registers from one field to the next.
class BitRun {
 public:
  // The bytes of fields one window holds, sized so that a record's fields seldom reach its end.
  static constexpr KIV::uint32 kWindowBytes = 256;
  // The bytes a stream needs from the position's byte on for a window to open: the window's and
  // those of the last store after it.
  static constexpr KIV::uint32 kWindowRoom = kWindowBytes + 16;

  explicit BitRun(BitStream& stream) : m_stream(stream) { Open(); }
  ~BitRun() { Flush(); }
  BitRun(const BitRun&) = delete;
  BitRun& operator=(const BitRun&) = delete;

  // The fields of the writers of the same names, inline: a field is then a few register steps.
  [[gnu::always_inline]] void Bit(bool value) { Put(value ? 1u : 0u, 1); }
  [[gnu::always_inline]] void Flags(KIV::uint32 flags, KIV::uint32 count) {  // count 1..32
    // Without room the single writes store what fits of several flags one by one: those go to them.
    if (count == 1 || m_gathering || (!m_open && Open())) {
      Put(BitStream::OrderedFlags(flags, count), count);
    } else {
      m_stream.WriteFlags(flags, count);
    }
  }
  [[gnu::always_inline]] void UInt8(KIV::uint8 value) { Put(value, 8); }
  [[gnu::always_inline]] void UInt32(KIV::uint32 value) { Put32(__builtin_bswap32(value)); }
  [[gnu::always_inline]] void Real(float value) { UInt32(std::bit_cast<KIV::uint32>(value)); }
  // Several 32-bit fields in turn, as Real or UInt32 writes each. The count of pending bits stays the
  // same across them, so where none of their words reaches the window's end they are stored from
  // locals with the register and the window written back once; elsewhere each goes as its own field.
  [[gnu::always_inline]] void Reals(std::initializer_list<float> values) {
    Words(values, [](float value) { return std::bit_cast<KIV::uint32>(value); });
  }
  [[gnu::always_inline]] void UInt32s(std::initializer_list<KIV::uint32> values) {
    Words(values, [](KIV::uint32 value) { return value; });
  }
  [[gnu::always_inline]] void UIntBits(KIV::uint32 value, KIV::uint32 bitCount) {
    if (bitCount == 0 || bitCount >= 32) {
      UInt32(value);
    } else {
      Put(BitStream::OrderedUIntBits(value, bitCount), bitCount);
    }
  }
  // The stream, for a write of its own after a flush.
  BitStream& Stream() { return m_stream; }
  // True while the fields go into the register rather than to the stream's writers: from the making
  // on, where the stream has room for a window, so that a record smaller than one cannot fail in it.
  bool IsGathering() const { return m_gathering; }
  // Stores what is gathered and moves the stream's position and length past it.
  void Flush() {
    if (m_gathering) Commit();
    m_open = m_gathering = false;
    Idle();
  }

 private:
  // The register's count while the run does not gather: a field then always completes a word.
  static constexpr KIV::uint64 kIdleBits = 32;
  // The type of the buffer's words: unaligned, and 32-bit, which no field the inline steps read
  // has (they read only the 64-bit register and count, the window's pointers and the flags), so
  // that a store leaves the register and the window where the compiler holds them.
  typedef KIV::uint32 Word __attribute__((aligned(1)));

  // Takes the stream's position and gathers from there when the stream has the room; else the run
  // stays idle. True when it gathers.
  bool Open();
  // An empty window over the spare word and an empty register counting kIdleBits: the next field
  // stores its word there and reaches the window's end with its own bits alone in the register and
  // its width in the count (kIdleBits still for a 32-bit field).
  void Idle() {
    m_acc = 0;
    m_bits = kIdleBits;
    m_at = m_end = reinterpret_cast<KIV::uint8*>(&m_spare);
  }
  // Writes the register's last bits (fewer than a word) and moves the stream past the run, as the
  // last single write would have left it.
  void Commit();
  // The window's end: a gathering run's window is committed and the next one opened, an idle run
  // opens for the field it was given or hands it to the stream as its single write would.
  [[gnu::noinline]] void NextWindow();
  // The fields of Reals and UInt32s, each value's 32 bits given by `bits`. From locals, two fields
  // make one 64-bit block in the stream's order, stored under the pending bits with one double
  // shift (the count of pending bits is the same for every block); an odd last field goes alone.
  template <typename T, typename Bits>
  [[gnu::always_inline]] void Words(std::initializer_list<T> values, Bits bits) {
    KIV::uint8* const at = m_at;
    const std::size_t size = values.size();
    if (at + 4 * size < m_end) {
      KIV::uint64 acc = m_acc;
      const KIV::uint64 count = m_bits;
      const T* const value = values.begin();
      KIV::uint8* out = at;
#pragma GCC unroll 16
      for (std::size_t k = 0; k + 2 <= size; k += 2) {
        const KIV::uint64 block = KIV::uint64(__builtin_bswap32(bits(value[k]))) << 32 |
                                  __builtin_bswap32(bits(value[k + 1]));
        const KIV::uint64 word =
            __builtin_bswap64(BitStream::ShiftedUnder(acc, block, static_cast<KIV::uint32>(count)));
        std::memcpy(out, &word, 8);
        out += 8;
        acc = block;
      }
      if (size % 2 != 0) {
        acc = (acc << 32) | __builtin_bswap32(bits(value[size - 1]));
        *reinterpret_cast<Word*>(out) = __builtin_bswap32(static_cast<KIV::uint32>(acc >> count));
        out += 4;
      }
      m_acc = acc;
      m_at = out;
    } else {
#pragma GCC unroll 32
      for (T value : values) UInt32(bits(value));
    }
  }
  // `n` (1..32) bits in the stream's order in the low bits of `ordered`, nothing above them.
  [[gnu::always_inline]] void Put(KIV::uint32 ordered, KIV::uint32 n) {
    const KIV::uint64 acc = (m_acc << n) | ordered;
    const KIV::uint64 bits = m_bits + n;
    if (bits < 32) {
      m_acc = acc;
      m_bits = bits;
      return;
    }
    StoreWord(static_cast<KIV::uint32>(acc >> (bits - 32)), acc, bits - 32);
  }
  // A 32-bit field: the register, fewer than 32 bits before it, then holds a word to store and as
  // many bits after it as before.
  [[gnu::always_inline]] void Put32(KIV::uint32 ordered) {
    const KIV::uint64 acc = (m_acc << 32) | ordered;
    const KIV::uint64 bits = m_bits;
    StoreWord(static_cast<KIV::uint32>(acc >> bits), acc, bits);
  }
  // The register's word stored in the stream's order, then the register and its count kept as `acc`
  // and `bits`. Each way out writes the members itself, the window's end before its call: the next
  // field's writes then replace those of the way on, so the compiler keeps the register, its count
  // and the window in registers from field to field and stores them only where a call reads them.
  [[gnu::always_inline]] void StoreWord(KIV::uint32 word, KIV::uint64 acc, KIV::uint64 bits) {
    KIV::uint8* const at = m_at;
    *reinterpret_cast<Word*>(at) = __builtin_bswap32(word);
    if (at + 4 >= m_end) [[unlikely]] {
      m_acc = acc;
      m_bits = bits;
      m_at = at + 4;
      NextWindow();
      return;
    }
    m_acc = acc;
    m_bits = bits;
    m_at = at + 4;
  }

  BitStream& m_stream;
  bool m_open = false;       // the run took the stream's position (until a flush)
  bool m_gathering = false;  // ... and gathers into the register
  KIV::uint32 m_start = 0;   // the stream's position at the opening
  KIV::uint32 m_spare = 0;   // the idle run's window
  KIV::uint8* m_at = reinterpret_cast<KIV::uint8*>(&m_spare);   // the byte of the register's first bit
  KIV::uint8* m_end = reinterpret_cast<KIV::uint8*>(&m_spare);  // the end of the window
  KIV::uint64 m_acc = 0;     // its low m_bits bits are the stream's bits from m_at on
  KIV::uint64 m_bits = kIdleBits;  // kIdleBits with nothing pending while the run is idle (see Idle)
};

}  // namespace NET
