// Fuzz target: any bytes as the player's configuration "Data\ZOptions.xml" (XML text, served from
// the RAM drive), read by CZL_ZPlayerCfg::LoadOptions; the families found are walked. Seed the
// corpus with data/Data/ZOptions.xml.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"
#include "xmllib/ZL_XmlDoc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  return 0;
}

// Returns early for an empty input or one above 1u << 18 (262144) bytes, so the size fits the int
// casts below.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 18)) return 0;
  unsigned char* block = CZL_RamDrive::AllocateBlock(static_cast<int>(size));
  if (block == nullptr) return 0;
  std::memcpy(block, data, size);
  if (!CZL_RamDrive::GetInstance()->Insert("Data\\ZOptions.xml", block, static_cast<int>(size), 1, nullptr)) return 0;
  CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
  const KIV::uint32 options = mng->GetOptions();
  // Turns text parsing on and the caller image option off, and keeps the other options. The
  // manager is a shared instance, so the saved value is put back before returning.
  mng->SetOptions((options | CZL_AbsXmlMng::kOptionParseText) & ~CZL_AbsXmlMng::kOptionCallerImage);
  CZL_ZPlayerCfg::LoadOptions("Data\\ZOptions.xml");
  // Volatile makes each read of a model's fields count, so the walk is not optimised away.
  volatile unsigned sum = 0;
  for (const char* name : {"GenericMessage", "", "Message"}) {
    if (const CZL_ZDialogFamily* family = CZL_ZPlayerCfg::FindDialogFamily(name)) {
      for (const CZL_ZDialogModel* model : *family) sum = sum + model->m_uButtonCount + model->m_name.Length();
    }
  }
  // Comes after the walk, which still uses family and model pointers taken from the configuration.
  CZL_ZPlayerCfg::Reset();
  mng->SetOptions(options);
  CZL_RamDrive::GetInstance()->ReleaseAll();
  return 0;
}
