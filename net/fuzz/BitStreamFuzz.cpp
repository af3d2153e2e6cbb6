// Reads random streams with every reader of NET::BitStream.
//
// The input is split into a script (the first byte gives its length) and the stream bytes. Each
// script step picks a reader and its bit count; the value read is written with the matching writer
// into a stream as large as the input and into a small one that soon refuses writes. Checks:
// - no reader reaches outside the data (the sanitizers watch the buffers, which are exactly sized);
// - a failed read leaves the position and yields zeros; a failed write leaves the stream unchanged;
// - while only exact readers ran, the written stream repeats the bits read, bit for bit.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/BitStream.h"

namespace {

[[noreturn]] void FuzzFail() { std::abort(); }

void FuzzCheck(bool ok) {
  if (!ok) FuzzFail();
}

bool SameBits(const KIV::uint8* a, const KIV::uint8* b, KIV::uint32 bits) {
  if (std::memcmp(a, b, bits / 8) != 0) return false;
  if (bits % 8 == 0) return true;
  const KIV::uint8 mask = static_cast<KIV::uint8>(0xFF << (8 - bits % 8));
  return (a[bits / 8] & mask) == (b[bits / 8] & mask);
}

struct FuzzSinks {
  const NET::BitStream* in;
  NET::BitStream* big;
  NET::BitStream* small;
};

// Writes with the matching writer into both sinks; the small one must be unchanged when it refuses.
template <class Write>
void FuzzWriteBoth(FuzzSinks& sinks, Write write) {
  if (sinks.in->HasFailed()) return;  // nothing was read
  FuzzCheck(write(*sinks.big) || sinks.big->HasFailed());
  NET::BitStream& s = *sinks.small;
  const KIV::uint32 position = s.GetPosition();
  const KIV::uint32 length = s.GetLength();
  KIV::uint8 before[16];
  std::memcpy(before, s.GetData(), s.GetCapacity());
  if (!write(s)) {
    FuzzCheck(s.HasFailed());
    FuzzCheck(s.GetPosition() == position && s.GetLength() == length);
    FuzzCheck(std::memcmp(before, s.GetData(), s.GetCapacity()) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t scriptLength = data[0] < size - 1 ? data[0] : size - 1;
  const uint8_t* script = data + 1;
  const size_t streamSize = size - 1 - scriptLength;
  // An exactly sized copy, so that any read beyond the data is caught.
  std::vector<KIV::uint8> bytes(script + scriptLength, data + size);
  const KIV::uint8* streamData = bytes.empty() ? nullptr : bytes.data();

  const NET::BitStream in = NET::BitStream::BitStreamOnBuffer(streamData, static_cast<KIV::uint32>(streamSize));
  NET::BitStream big = NET::BitStream::BitStreamSized(static_cast<KIV::uint32>(streamSize) + 1);
  NET::BitStream small = NET::BitStream::BitStreamSized(16);
  FuzzSinks sinks{&in, &big, &small};
  bool exact = true;  // every read so far has a writer that repeats its bits

  for (size_t step = 0; step < scriptLength; step += 2) {
    const unsigned op = script[step] % 24;
    const KIV::uint32 n = step + 1 < scriptLength ? script[step + 1] % 70 : 7;
    const KIV::uint32 position = in.GetPosition();
    bool zero = true;  // the value read was zero (checked when the read failed)

    switch (op) {
      case 0: {
        const bool v = in.ReadBit();
        zero = !v;
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteBit(v); });
        break;
      }
      case 1: {
        const KIV::uint8 v = in.ReadUInt8();
        zero = v == 0;
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteUInt8(v); });
        break;
      }
      case 2: {
        const KIV::uint16 v = in.ReadUInt16();
        zero = v == 0;
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteUInt16(v); });
        break;
      }
      case 3: {
        const KIV::uint32 v = in.ReadUInt32();
        zero = v == 0;
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteUInt32(v); });
        break;
      }
      case 4: {
        const KIV::uint64 v = in.ReadUInt64();
        zero = v == 0;
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteUInt64(v); });
        break;
      }
      case 5: {
        const float v = in.ReadFloat();
        KIV::uint32 bits;
        std::memcpy(&bits, &v, 4);
        zero = bits == 0;
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteUInt32(bits); });
        break;
      }
      case 6: {
        KIV::uint8 buf[70];
        std::memset(buf, 0xA5, sizeof(buf));
        const KIV::uint32 count = n;
        const bool ok = in.ReadBytes(buf, count);
        for (KIV::uint32 k = 0; k < count; ++k) zero = zero && buf[k] == 0;
        FuzzCheck(ok || zero);
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteBytes(buf, count); });
        break;
      }
      case 7: {
        KIV::uint8 buf[9];
        std::memset(buf, 0xA5, sizeof(buf));
        const KIV::uint32 bitCount = n;
        const bool ok = in.ReadBits(buf, bitCount);
        const KIV::uint32 used = (bitCount + 7) / 8;
        for (KIV::uint32 k = 0; k < used; ++k) zero = zero && buf[k] == 0;
        FuzzCheck(ok || zero);
        // The low bits of a partial last byte are 0.
        if (ok && bitCount % 8 != 0) FuzzCheck((buf[bitCount / 8] & (0xFF >> (bitCount % 8))) == 0);
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteBits(buf, bitCount); });
        break;
      }
      case 8: {
        const KIV::uint32 v = in.ReadUIntBits(n);
        zero = v == 0;
        if (n != 0 && n < 32) FuzzCheck((v >> n) == 0);
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteUIntBits(v, n); });
        break;
      }
      case 9: {
        const KIV::int32 v = in.ReadInt32Bits(n);
        zero = v == 0;
        if (n != 0 && n < 32) FuzzCheck(v >= -(KIV::int64(1) << (n - 1)) && v < (KIV::int64(1) << (n - 1)));
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteInt32Bits(v, n); });
        break;
      }
      case 10: {
        const KIV::uint16 v = in.ReadUInt16Bits(n);
        zero = v == 0;
        if (n != 0 && n < 16) FuzzCheck((v >> n) == 0);
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteUInt16Bits(v, n); });
        break;
      }
      case 11: {
        const KIV::uint8 v = in.ReadUInt8Bits(n);
        zero = v == 0;
        if (n != 0 && n < 8) FuzzCheck((v >> n) == 0);
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteUInt8Bits(v, n); });
        break;
      }
      case 12: {
        const KIV::int8 v = in.ReadInt8Bits(n);
        zero = v == 0;
        if (n != 0 && n < 8) FuzzCheck(v >= -(1 << (n - 1)) && v < (1 << (n - 1)));
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteInt8Bits(v, n); });
        break;
      }
      case 13: {
        const KIV::uint64 v = in.ReadUInt64Bits(n);
        zero = v == 0;
        if (n != 0 && n < 64) FuzzCheck((v >> n) == 0);
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteUInt64Bits(v, n); });
        break;
      }
      case 14: {
        const KIV::uint32 bits = n % 33;
        const float v = in.ReadQuantizedFloat(-100.0f, 250.0f, bits);
        zero = v == -100.0f;
        FuzzCheck(v >= -100.0f && v <= 250.0f);
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteQuantizedFloat(v, -100.0f, 250.0f, bits); });
        exact = false;  // a value between steps may come back one step lower
        break;
      }
      case 15: {
        KIV::uint8 buf[12];
        const bool ok = in.ReadBlock12(buf);
        for (KIV::uint8 b : buf) zero = zero && b == 0;
        FuzzCheck(ok || zero);
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteBlock12(buf); });
        break;
      }
      case 16: {
        KIV::uint8 buf[16];
        const bool ok = in.ReadBlock16(buf);
        for (KIV::uint8 b : buf) zero = zero && b == 0;
        FuzzCheck(ok || zero);
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.Write16Bytes(buf); });
        break;
      }
      case 17: {
        const KIV::uint16 v = in.ReadRaw16();
        zero = v == 0;
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteRaw16(v); });
        break;
      }
      case 18: {
        const char v = in.ReadChar();
        zero = v == 0;
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteChar(v); });
        break;
      }
      case 19: {
        // A count read from the stream, checked against what remains before it is used.
        const KIV::uint8 count = in.ReadUInt8();
        zero = count == 0;
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteUInt8(count); });
        if (!in.HasFailed() && count <= in.GetRemainingBits() / 8) {
          std::vector<KIV::uint8> text(count);
          FuzzCheck(in.ReadBytes(text.data(), count));
          FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteBytes(text.data(), count); });
        }
        break;
      }
      case 20:
        in.AlignReadPosition();
        exact = false;
        break;
      case 21:
        in.SetPosition(n * 13);
        exact = false;
        break;
      case 22: {
        NET::BitStream copy = NET::BitStream::BitStreamSized(n + 1);
        const bool all = copy.CopyFrom(in);
        FuzzCheck(all == (in.GetByteLength() <= n + 1));
        FuzzCheck(copy.GetLength() <= copy.GetCapacity() * 8 && copy.GetPosition() <= copy.GetLength());
        if (copy.GetLength() != 0) FuzzCheck(SameBits(copy.GetData(), in.GetData(), copy.GetLength()));
        break;
      }
      default: {
        const KIV::uint32 v = in.ReadUIntBits(n % 32);
        zero = v == 0;
        FuzzWriteBoth(sinks, [&](NET::BitStream& s) { return s.WriteUIntBits(v, n % 32); });
        break;
      }
    }

    if (in.HasFailed() && op < 20) {
      // A failed read leaves the position and yields zeros.
      FuzzCheck(zero);
      FuzzCheck(in.GetPosition() == position);
    }
    FuzzCheck(in.GetLength() == streamSize * 8);
    FuzzCheck(big.GetLength() <= big.GetCapacity() * 8 && small.GetLength() <= 16 * 8);
    if (in.HasFailed()) break;
  }

  // The bits read came out again unchanged.
  if (exact && !big.HasFailed()) {
    FuzzCheck(big.GetLength() == in.GetPosition());
    if (big.GetLength() != 0) FuzzCheck(SameBits(big.GetData(), in.GetData(), big.GetLength()));
  }
  return 0;
}
