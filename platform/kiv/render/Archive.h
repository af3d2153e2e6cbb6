#pragma once
// KIV::Archive: loads a graphic content archive (ArchiveFormat.h) into engine objects.
//
// BeginLoad reads the archive from a file or a memory block and builds its objects; the dynamic
// objects of the archive are then taken by class (GetDynamicObject): the pack (CResourcePack
// class) with all of them, or a texture manager (CTextureManager class) with the textures only.
// EndLoad lets go of what was not taken.
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/ArchiveFormat.h"

namespace KIV {

class Object;
class CResourcePack;

class KIV_API ArchiveLoadHelper {
 public:
  // 2D textures larger than this (0: no limit) lose top levels until they fit.
  void SetTexture2dSizeThreshold(uint32 size) { m_texture2dSizeThreshold = size; }
  uint32 GetTexture2dSizeThreshold() const { return m_texture2dSizeThreshold; }
  void SetLoadTexturesInSystemMemory(bool value) { m_texturesInSystemMemory = value; }
  bool GetLoadTexturesInSystemMemory() const { return m_texturesInSystemMemory; }

 private:
  uint32 m_texture2dSizeThreshold = 0;
  bool m_texturesInSystemMemory = false;
};

class KIV_API Archive {
 public:
  Archive() = default;
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  eArchiveResult BeginLoad(const char* path, const ArchiveLoadHelper* helper);
  eArchiveResult BeginLoad(const void* data, size_t size, const ArchiveLoadHelper* helper);
  // The object of that class with a reference for the caller, or null (before a successful
  // BeginLoad, or for another class).
  Object* GetDynamicObject(uint32 classId);
  eArchiveResult EndLoad();

  // Test switch: the next `count` loads answer `result` without reading anything (count 0 ends it);
  // `onForced` (may be null) runs each time it answers.
  static void SetForcedResult(eArchiveResult result, int count, void (*onForced)() = nullptr);

 private:
  eArchiveResult Build(const ArchiveContent& content, const ArchiveLoadHelper* helper);

  CResourcePack* m_pack = nullptr;
  bool m_loaded = false;
};

}  // namespace KIV
