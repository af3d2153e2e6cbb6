// Fuzz target: any bytes as "Data\UI\NavigationInputConfigurations.xml" (XML text, served from the
// RAM drive), read by CZL_ZPlayer::LoadNavigationInputConfigurations, then every configuration's
// binds looked up. Seed the corpus with data/Data/UI/NavigationInputConfigurations.xml.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {
// Created once at start-up and used for every input, so whatever a load leaves in the player is
// still there at the next run.
CZL_ZPlayer* g_player = nullptr;
}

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
  const char* name = CZL_ZPlayer::kNavigationConfigurationsFile;
  // The drive serves the block under the same name the load below asks for, so the insert has to
  // come first.
  if (!CZL_RamDrive::GetInstance()->Insert(name, block, static_cast<int>(size), 1, nullptr)) return 0;
  CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
  const KIV::uint32 options = mng->GetOptions();
  mng->SetOptions((options | CZL_AbsXmlMng::kOptionParseText) & ~CZL_AbsXmlMng::kOptionCallerImage);
  g_player->LoadNavigationInputConfigurations(name);
  // The input need not define these keys; a lookup that gives null is skipped.
  for (const char* key : {"TabbedPage", "", "Page"}) {
    if (const auto* binds = g_player->FindNavigationInputConfiguration(KIV::CObjectId(key))) {
      for (const CZL_ZPlayer::NavigationBind& b : *binds) {
        // Checks what the loader must guarantee for any input: no negative code, and an object
        // name that ends inside its array, so at most sizeof - 1 characters. The trap kills the
        // process, which makes the fuzzer report the input as a crash.
        if (b.code < 0 || std::strlen(b.object) >= sizeof b.object) __builtin_trap();
      }
    }
  }
  // Options are process-wide state on the manager instance, so they are restored before the next
  // input reads them.
  mng->SetOptions(options);
  CZL_RamDrive::GetInstance()->ReleaseAll();
  return 0;
}
