/*
 * Hashes narrow nicks and empties a result set for reuse.
 */
#include "net/StatsReadResults.h"

namespace NET {

uint32_t StatsReadResults::NickHash(const char* nick) {
  uint32_t hash = 0;
  if (nick == nullptr) return hash;
  for (const char* at = nick; *at != '\0'; ++at) {
    // The sign extension changes the hash from byte 0x80 up: 0xE9 adds 0xFFFFFFE9, modulo 2^32.
    const auto byte = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*at)));
    hash = byte + hash * 65599u;
  }
  return hash;
}

void StatsReadResults::Clear() {
  m_customTableId = -1;
  m_totalCount = 0;
  m_columns.Clear();
  m_rows.Clear();
}

}  // namespace NET
