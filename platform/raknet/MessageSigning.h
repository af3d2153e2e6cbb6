#pragma once
// HMAC-SHA1 and the Base64 text of the connection layer, as the online service's signed requests use
// them.
#include <cstddef>
#include <string>

namespace RakNet {

constexpr int kSha1DigestBytes = 20;

// HMAC-SHA1 of the message under the key (64-byte block, ipad 0x36, opad 0x5C). A key longer than one
// block is cut to its first 64 bytes, as the service expects, not hashed down. False when the digest
// could not be computed.
bool HMAC_SHA1(const void* key, size_t keyBytes, const void* message, size_t messageBytes,
               unsigned char digest[kSha1DigestBytes]);

// Standard Base64 with "=" padding; CR LF after every 76 output characters and at the end.
std::string Base64Encoding(const unsigned char* data, size_t bytes);

}  // namespace RakNet
