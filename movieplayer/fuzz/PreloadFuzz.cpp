// Fuzz target: any bytes as "Data\PreloadFiles.xml" (XML text, served from the RAM drive), read by
// CZL_FlinxPreloader::LoadContent, then every list of a few contexts preloaded and unloaded through a
// player with no files behind it, and the content unloaded. Seed the corpus with
// data/Data/PreloadFiles.xml.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "movieplayer/player/ZL_FlinxPreloader.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {
CZL_ZPlayer* g_player = nullptr;
const CObjectId kContent("FUZZ_CONTENT");
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  g_player = new CZL_ZPlayer(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 18)) return 0;
  unsigned char* block = CZL_RamDrive::AllocateBlock(static_cast<int>(size));
  if (block == nullptr) return 0;
  std::memcpy(block, data, size);
  const char* name = CZL_FlinxPreloader::kFileName;
  if (!CZL_RamDrive::GetInstance()->Insert(name, block, static_cast<int>(size), 1, nullptr)) return 0;
  CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
  const KIV::uint32 options = mng->GetOptions();
  mng->SetOptions((options | CZL_AbsXmlMng::kOptionParseText) & ~CZL_AbsXmlMng::kOptionCallerImage);
  CZL_FlinxPreloader::SetPlayer(g_player, CZL_RamDrive::GetInstance());
  {
    CZL_FlinxPreloader preloader;
    preloader.LoadContent(name, kContent, nullptr);
    for (const char* key : {"MainMenu", "", "A"}) {
      const CObjectId id = key[0] != '\0' ? CObjectId(key) : CObjectId();
      preloader.PreloadFiles(id);
      preloader.PreloadFonts(id);
      preloader.PreloadResources(id);
      preloader.PreloadPages(id);
      preloader.PreloadTexts(id);
      preloader.UnloadFiles(id);
      preloader.UnloadPages(id);
    }
    preloader.UnloadContent(kContent);
  }
  CZL_FlinxPreloader::SetPlayer(nullptr, nullptr);
  mng->SetOptions(options);
  CZL_RamDrive::GetInstance()->ReleaseAll();
  return 0;
}
