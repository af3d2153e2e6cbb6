#include "raknet/MessageSigning.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace RakNet {

bool HMAC_SHA1(const void* key, size_t keyBytes, const void* message, size_t messageBytes,
               unsigned char digest[kSha1DigestBytes]) {
  if (digest == nullptr || (key == nullptr && keyBytes != 0) || (message == nullptr && messageBytes != 0)) {
    return false;
  }
  constexpr size_t kBlock = 64;
  if (keyBytes > kBlock) keyBytes = kBlock;
  static const unsigned char kNothing = 0;
  unsigned int length = 0;
  const unsigned char* out =
      HMAC(EVP_sha1(), key != nullptr ? key : &kNothing, static_cast<int>(keyBytes),
           message != nullptr ? static_cast<const unsigned char*>(message) : &kNothing, messageBytes, digest, &length);
  return out != nullptr && length == kSha1DigestBytes;
}

std::string Base64Encoding(const unsigned char* data, size_t bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes + 2) / 3 * 4 + (bytes / 57 + 1) * 2);
  int column = 0;
  auto put = [&](char c) {
    out += c;
    if (++column == 76) {
      out += "\r\n";
      column = 0;
    }
  };
  size_t i = 0;
  for (; i + 3 <= bytes; i += 3) {
    const unsigned v = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8) | data[i + 2];
    put(kAlphabet[(v >> 18) & 63]);
    put(kAlphabet[(v >> 12) & 63]);
    put(kAlphabet[(v >> 6) & 63]);
    put(kAlphabet[v & 63]);
  }
  if (i < bytes) {
    const bool two = i + 1 < bytes;
    const unsigned v = (unsigned(data[i]) << 16) | (two ? unsigned(data[i + 1]) << 8 : 0u);
    put(kAlphabet[(v >> 18) & 63]);
    put(kAlphabet[(v >> 12) & 63]);
    put(two ? kAlphabet[(v >> 6) & 63] : '=');
    put('=');
  }
  if (column != 0 || out.empty()) out += "\r\n";
  return out;
}

}  // namespace RakNet
