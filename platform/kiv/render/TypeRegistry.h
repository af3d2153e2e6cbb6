#pragma once
// KIV::TypeRegistry: the engine-serialisable types that archives may carry, by type identifier,
// each with its current version and its functions (identifier, create, destroy, read).
// KIV::ArchiveStream: the little-endian reader those read functions get, bounded by its block.
#include <map>
#include <mutex>
#include <vector>

#include "kiv/core/Types.h"

namespace KIV {

class KIV_API ArchiveStream {
 public:
  ArchiveStream(const uint8* data, size_t size) : m_data(data), m_size(size) {}

  // Each read answers false (and reads nothing) when the block holds fewer bytes than asked.
  bool ReadU32(uint32& out);
  bool ReadFloat(float& out);
  bool ReadBytes(void* out, size_t count);
  size_t GetRemaining() const { return m_size - m_position; }
  size_t GetPosition() const { return m_position; }

  static void AppendU32(std::vector<uint8>& out, uint32 value);
  static void AppendFloat(std::vector<uint8>& out, float value);

 private:
  const uint8* m_data;
  size_t m_size;
  size_t m_position = 0;
};

struct TypeReadResult {
  bool ok = false;
  uint32 typeId = 0;
};

struct TypeRegistryEntry {
  uint32 typeId = 0;
  uint32 version = 0;
  uint32 (*getTypeId)() = nullptr;
  void* (*create)() = nullptr;
  void (*destroy)(void*) = nullptr;
  TypeReadResult (*read)(void* object, ArchiveStream& stream, uint32 version) = nullptr;
};

class KIV_API TypeRegistry {
 public:
  static TypeRegistry& Instance();
  // Registering an identifier again replaces its entry; false for an entry without functions.
  bool Register(const TypeRegistryEntry& entry);
  bool Unregister(uint32 typeId);
  // False when the identifier is not registered.
  bool Find(uint32 typeId, TypeRegistryEntry& out) const;

 private:
  mutable std::mutex m_lock;
  std::map<uint32, TypeRegistryEntry> m_entries;
};

}  // namespace KIV
