#pragma once
// SHA-1 over a byte stream (FIPS 180-1), computed by libcrypto.
#include <cstddef>
#include <cstdint>

class SHA1 {
 public:
  SHA1();
  virtual ~SHA1();
  SHA1(const SHA1&) = delete;
  SHA1& operator=(const SHA1&) = delete;

  void Reset();
  // Bytes given after Result are ignored.
  void Input(const void* bytes, size_t count);
  // The five words H0..H4. The first call pads and finishes; later calls give the same words. False
  // when the message was longer than 2^64 - 1 bits or the digest could not be computed.
  bool Result(uint32_t words[5]);

 private:
  void* m_context;  // EVP_MD_CTX
  uint64_t m_bits = 0;
  bool m_corrupted = false;
  bool m_computed = false;
  uint32_t m_words[5] = {};
};
