/*
 * Enciphers and deciphers bytes with XTEA, either one block in place or a whole buffer into a
 * newly allocated copy. The buffer routines allocate, copy the input and let RunBlocks apply
 * Encipher or Decipher to each block of the copy. Both directions step the counters the same way
 * from the caller's key, so a buffer only reads back with the same key and the same counterMode.
 */
#include "gamelibs/util/Xtea.h"

#include <cstring>

#include "kiv/core/Allocator.h"

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;
constexpr int kCycles = 32;

// Builds the word from single bytes, so the result depends neither on the machine's byte order nor
// on the alignment of p.
uint32_t LoadWord(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

void StoreWord(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

struct Key {
  uint32_t k[4];
};

Key LoadKey(const uint8_t* key) {
  return Key{{LoadWord(key), LoadWord(key + 4), LoadWord(key + 8), LoadWord(key + 12)}};
}

void Encipher(uint8_t* block, const Key& key) {
  uint32_t left = LoadWord(block);
  uint32_t right = LoadWord(block + 4);
  uint32_t sum = 0;
  for (int i = 0; i < kCycles; ++i) {
    left += (((right << 4) ^ (right >> 5)) + right) ^ (sum + key.k[sum & 3]);
    // The sum moves between the two halves, so each half picks its key word from a different
    // value; Decipher relies on this exact order.
    sum += kDelta;
    right += (((left << 4) ^ (left >> 5)) + left) ^ (sum + key.k[(sum >> 11) & 3]);
  }
  StoreWord(block, left);
  StoreWord(block + 4, right);
}

void Decipher(uint8_t* block, const Key& key) {
  uint32_t left = LoadWord(block);
  uint32_t right = LoadWord(block + 4);
  // Starts from the sum Encipher ends with, reduced modulo 2^32 (0xC6EF3720), and undoes each
  // cycle backwards: right first, then the sum, then left.
  uint32_t sum = kDelta * kCycles;
  for (int i = 0; i < kCycles; ++i) {
    right -= (((left << 4) ^ (left >> 5)) + left) ^ (sum + key.k[(sum >> 11) & 3]);
    sum -= kDelta;
    left -= (((right << 4) ^ (right >> 5)) + right) ^ (sum + key.k[sum & 3]);
  }
  StoreWord(block, left);
  StoreWord(block + 4, right);
}

// Adds one to the 64-bit counter made of words lo (low half) and hi; a carry out of bit 63 is lost.
void Advance(uint32_t& lo, uint32_t& hi) {
  // With lo = 0xFFFFFFFF and hi = 0 the result is lo = 0, hi = 1.
  if (++lo == 0) ++hi;
}

// P bytes of aligned storage (at least one byte, so that an empty input still gets a buffer).
uint8_t* AllocateOutput(uint32_t size) {
  return static_cast<uint8_t*>(
      KIV::IAllocator::Instance()->AllocateAligned(size > 0 ? size : 1, 32, "", 0, "", KIV::kAllocAligned));
}

// Runs `cipher` over every whole block of the buffer with the key copy, stepping the counters first
// in counter mode.
template <class Cipher>
void RunBlocks(uint8_t* buffer, uint32_t length, const uint8_t* keyBytes, uint8_t counterMode, Cipher cipher) {
  Key key = LoadKey(keyBytes);
  for (uint32_t offset = 0; offset + 8 <= length; offset += 8) {
    if (counterMode != 0) {
      // The step comes before the cipher, so even the first block uses the key plus one, not the
      // key as given.
      Advance(key.k[0], key.k[1]);
      Advance(key.k[2], key.k[3]);
    }
    cipher(buffer + offset, key);
  }
}

}  // namespace

void XteaEncipherBlock(uint8_t block[8], const uint8_t key[16]) { Encipher(block, LoadKey(key)); }

void XteaDecipherBlock(uint8_t block[8], const uint8_t key[16]) { Decipher(block, LoadKey(key)); }

uint32_t XteaEncipherBuffer(const void* data, uint32_t length, const uint8_t key[16], uint8_t counterMode,
                            uint8_t** outBuffer) {
  *outBuffer = nullptr;
  if (length > UINT32_MAX - 7) return 0;  // no padded length fits
  // Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16.
  const uint32_t padded = (length + 7u) & ~7u;
  uint8_t* buffer = AllocateOutput(padded);
  if (buffer == nullptr) return 0;
  if (length > 0) std::memcpy(buffer, data, length);
  std::memset(buffer + length, 0, padded - length);
  RunBlocks(buffer, padded, key, counterMode, Encipher);
  *outBuffer = buffer;
  // An empty input also returns 0 but with a buffer to free, so failure shows in a null *outBuffer
  // and not in the length.
  return padded;
}

void XteaDecipherBuffer(const void* data, uint32_t length, const uint8_t key[16], uint8_t counterMode,
                        uint8_t** outBuffer) {
  *outBuffer = nullptr;
  uint8_t* buffer = AllocateOutput(length);
  if (buffer == nullptr) return;
  if (length > 0) std::memcpy(buffer, data, length);
  RunBlocks(buffer, length, key, counterMode, Decipher);
  *outBuffer = buffer;
}
