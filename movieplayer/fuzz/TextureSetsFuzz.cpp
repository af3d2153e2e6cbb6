// Fuzz target: any bytes as "Data\UI\TextureLibrarySets.xml" (XML text, served from the RAM drive),
// read by TextureLibrarySets::LoadContent, then a few sets loaded and released again in a texture
// manager with no files behind it (cycles and unknown names included). Seed the corpus with
// data/Data/UI/TextureLibrarySets.xml.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "movieplayer/textures/TextureLibrarySets.h"
#include "ui/textures/TextureManager.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {
UI::TextureManager* g_manager = nullptr;
const CObjectId kContent("FUZZ_CONTENT");
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  g_manager = new UI::TextureManager(nullptr, "Fuzz", nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 18)) return 0;
  unsigned char* block = CZL_RamDrive::AllocateBlock(static_cast<int>(size));
  if (block == nullptr) return 0;
  std::memcpy(block, data, size);
  const char* name = TextureLibrarySets::kFileName;
  if (!CZL_RamDrive::GetInstance()->Insert(name, block, static_cast<int>(size), 1, nullptr)) return 0;
  CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
  const KIV::uint32 options = mng->GetOptions();
  mng->SetOptions((options | CZL_AbsXmlMng::kOptionParseText) & ~CZL_AbsXmlMng::kOptionCallerImage);
  TextureLibrarySets* sets = TextureLibrarySets::GetInstance();
  sets->LoadContent(name, kContent, nullptr);
  for (const char* set : {"MainMenuSet", "OverprintSet", "", "A"}) {
    sets->LoadLibrariesForTexture(g_manager, CObjectId(set));
    sets->UnloadLibrariesForTexture(g_manager, CObjectId(set));
  }
  sets->UnloadContent(kContent);
  g_manager->UnloadAll();
  mng->SetOptions(options);
  CZL_RamDrive::GetInstance()->ReleaseAll();
  return 0;
}
