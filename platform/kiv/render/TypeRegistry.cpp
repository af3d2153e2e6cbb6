/*
 * Reads and writes little-endian values in a byte block, and keeps a locked table of type entries
 * by identifier. The typed reads all go through ReadBytes, which alone checks the bounds and moves
 * the position.
 */
#include "kiv/render/TypeRegistry.h"

#include <cstring>

namespace KIV {

bool ArchiveStream::ReadBytes(void* out, size_t count) {
  // Compared with what is left rather than by adding to the position, so a huge count cannot
  // overflow; the position never passes the size.
  if (count > GetRemaining()) return false;
  if (count != 0) std::memcpy(out, m_data + m_position, count);
  m_position += count;
  return true;
}

bool ArchiveStream::ReadU32(uint32& out) {
  uint8 b[4];
  if (!ReadBytes(b, 4)) return false;
  // Bytes 78 56 34 12 (hex) give 0x12345678 whatever the processor's byte order.
  out = static_cast<uint32>(b[0]) | (static_cast<uint32>(b[1]) << 8) | (static_cast<uint32>(b[2]) << 16) |
        (static_cast<uint32>(b[3]) << 24);
  return true;
}

bool ArchiveStream::ReadFloat(float& out) {
  uint32 bits;
  if (!ReadU32(bits)) return false;
  // Copies the bit pattern; a cast would convert the number instead.
  std::memcpy(&out, &bits, 4);
  return true;
}

void ArchiveStream::AppendU32(std::vector<uint8>& out, uint32 value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8>(value >> (8 * i)));
}

void ArchiveStream::AppendFloat(std::vector<uint8>& out, float value) {
  uint32 bits;
  std::memcpy(&bits, &value, 4);
  AppendU32(out, bits);
}

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry* registry = new TypeRegistry();  // lives for the whole process
  return *registry;
}

bool TypeRegistry::Register(const TypeRegistryEntry& entry) {
  if (entry.create == nullptr || entry.destroy == nullptr || entry.read == nullptr) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  m_entries[entry.typeId] = entry;
  return true;
}

bool TypeRegistry::Unregister(uint32 typeId) {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_entries.erase(typeId) != 0;
}

bool TypeRegistry::Find(uint32 typeId, TypeRegistryEntry& out) const {
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_entries.find(typeId);
  if (it == m_entries.end()) return false;
  // The entry is copied out, so the caller can use it after the lock is gone, even if it is
  // unregistered meanwhile.
  out = it->second;
  return true;
}

}  // namespace KIV
