#pragma once
// KIV::TextureCache: textures the engine keeps by file path (case and separators ignored), so that a
// texture asked for again is not read a second time. Find hands out a reference.
#include <map>
#include <mutex>
#include <string>

#include "kiv/core/Singleton.h"
#include "kiv/core/Types.h"

namespace KIV {

class ITexture;

struct TextureInfo {
  uint32 width = 0;
  uint32 height = 0;
};

class KIV_API TextureCache {
 public:
  ~TextureCache();
  // The cached texture of the path with one reference for the caller, or null. `ownership` is the
  // engine's mode value and changes nothing here.
  ITexture* Find(const char* path, TextureInfo* info, int ownership);
  // The cache holds its own reference; a second texture of the same path replaces the first.
  void Add(const char* path, ITexture* texture);
  bool Remove(const char* path);
  void Clear();
  int GetCount() const;

 private:
  static std::string Key(const char* path);
  mutable std::mutex m_lock;
  std::map<std::string, ITexture*> m_textures;
};

}  // namespace KIV
