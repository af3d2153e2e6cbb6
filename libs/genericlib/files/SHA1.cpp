/*
 * Wraps a libcrypto digest context: Input feeds it, Result finishes it once and keeps the words,
 * and Reset starts a new message. After a failure Input does nothing and Result returns false
 * until a Reset succeeds.
 */
#include "genericlib/files/SHA1.h"

#include <openssl/evp.h>

namespace {
EVP_MD_CTX* Sha1Context(void* p) { return static_cast<EVP_MD_CTX*>(p); }
}  // namespace

SHA1::SHA1() : m_context(EVP_MD_CTX_new()) { Reset(); }

SHA1::~SHA1() { EVP_MD_CTX_free(Sha1Context(m_context)); }

void SHA1::Reset() {
  m_bits = 0;
  m_computed = false;
  m_corrupted = m_context == nullptr || EVP_DigestInit_ex(Sha1Context(m_context), EVP_sha1(), nullptr) != 1;
}

void SHA1::Input(const void* bytes, size_t count) {
  if (m_computed || m_corrupted || count == 0) return;
  const uint64_t bits = static_cast<uint64_t>(count) * 8;
  // Above 2^61 - 1 bytes the multiplication by 8 would wrap; the second test catches the running
  // total wrapping.
  if (count > (UINT64_MAX >> 3) || m_bits + bits < m_bits) {
    m_corrupted = true;
    return;
  }
  m_bits += bits;
  if (EVP_DigestUpdate(Sha1Context(m_context), bytes, count) != 1) m_corrupted = true;
}

bool SHA1::Result(uint32_t words[5]) {
  if (m_corrupted) return false;
  // A context can be finished only once per initialisation, so repeated calls are answered from
  // m_words.
  if (!m_computed) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(Sha1Context(m_context), digest, &length) != 1 || length != 20) {
      m_corrupted = true;
      return false;
    }
    // The digest bytes are the words H0..H4, most significant byte first.
    for (int i = 0; i < 5; ++i) {
      m_words[i] = static_cast<uint32_t>(digest[4 * i]) << 24 | static_cast<uint32_t>(digest[4 * i + 1]) << 16 |
                   static_cast<uint32_t>(digest[4 * i + 2]) << 8 | static_cast<uint32_t>(digest[4 * i + 3]);
    }
    m_computed = true;
  }
  for (int i = 0; i < 5; ++i) words[i] = m_words[i];
  return true;
}
