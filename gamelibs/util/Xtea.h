#pragma once
// XTEA on 64-bit blocks with a 128-bit key (32 cycles). Blocks and keys are bytes read as
// little-endian 32-bit words: block L = bytes 0-3, R = bytes 4-7; key k[0..3] = bytes 0-15.
//
// The buffer routines work on a copy of the input and of the key (the caller's key never changes).
// In counter mode the key copy is read as two 64-bit little-endian counters (low = k[0], k[1];
// high = k[2], k[3]); both are advanced by one before each block, each wrapping on its own.
// The output buffer comes from the engine allocator (aligned storage, 32-byte alignment) and belongs
// to the caller, who frees it with IAllocator::FreeAligned(..., kAllocAligned). When it cannot be
// allocated the routines hand back null (and the encipher the length 0).
#include <cstdint>

void XteaEncipherBlock(uint8_t block[8], const uint8_t key[16]);
void XteaDecipherBlock(uint8_t block[8], const uint8_t key[16]);

// Enciphers `length` bytes, zero-padded to whole blocks; returns the padded length.
uint32_t XteaEncipherBuffer(const void* data, uint32_t length, const uint8_t key[16], uint8_t counterMode,
                            uint8_t** outBuffer);
// Deciphers the whole blocks of `length` bytes; trailing bytes of a partial block are copied as they are.
void XteaDecipherBuffer(const void* data, uint32_t length, const uint8_t key[16], uint8_t counterMode,
                        uint8_t** outBuffer);
