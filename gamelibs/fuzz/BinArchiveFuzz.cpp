// Fuzz target: any bytes as a graphic content archive (".bin"): read, built into engine objects and
// taken both as a pack and as a texture manager.
#include <cstddef>
#include <cstdint>

#include "kiv/render/Archive.h"
#include "kiv/render/ArchiveFormat.h"
#include "kiv/render/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KIV::ArchiveContent content;
  if (KIV::ParseArchive(data, size, content) == KIV::kArchiveOk) (void)KIV::DumpArchive(content);
  KIV::Archive archive;
  KIV::ArchiveLoadHelper helper;
  helper.SetTexture2dSizeThreshold(64);
  if (archive.BeginLoad(data, size, &helper) == KIV::kArchiveOk) {
    if (KIV::Object* pack = archive.GetDynamicObject(KIV::CResourcePack::kClassId)) pack->Release();
    if (KIV::Object* textures = archive.GetDynamicObject(KIV::CTextureManager::kClassId)) textures->Release();
  }
  archive.EndLoad();
  return 0;
}
