// Fuzz target: any bytes as the colour table "Data\ColorsDictionary.xml" (XML text, served from
// the RAM drive), read by CZL_ZColorTable::Load; a skin then applies names of it. Seed the corpus
// with data/Data/ColorsDictionary.xml.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "movieplayer/skins/ISkinManager.h"
#include "movieplayer/skins/ZL_ZColorTable.h"
#include "ui/render/Renderer.h"
#include "xmllib/ZL_XmlDoc.h"

// Sets up the file system and default device once, before libFuzzer passes any input, and every
// run shares them. Each run serves its bytes from the RAM drive, loads them with the XML options
// switched, then puts the options back and empties the drive for the next input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The cap of 262144 bytes, itself accepted, also keeps the casts of size to int in range.
  if (size == 0 || size > (1u << 18)) return 0;
  unsigned char* block = CZL_RamDrive::AllocateBlock(static_cast<int>(size));
  if (block == nullptr) return 0;
  std::memcpy(block, data, size);
  if (!CZL_RamDrive::GetInstance()->Insert(CZL_ZColorTable::kFileName, block, static_cast<int>(size), 1, nullptr)) {
    return 0;
  }
  CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
  const KIV::uint32 options = mng->GetOptions();
  // Turns text parsing on and the caller-image option off, leaving the other bits as they were;
  // the saved value goes back in at the end.
  mng->SetOptions((options | CZL_AbsXmlMng::kOptionParseText) & ~CZL_AbsXmlMng::kOptionCallerImage);
  CZL_ZColorTable table;
  table.Load(CZL_ZColorTable::kFileName);
  // The skin is given the table's address, so the table is declared first and destroyed last.
  RGBTechniqueSkinManager skin(&table, KIV::CObjectId("White"));
  skin.Reapply();
  const KIV::CObjectId names[4] = {KIV::CObjectId("Black"), KIV::CObjectId("Highlight"), KIV::CObjectId(""),
                                   KIV::CObjectId("White")};
  skin.SetColorsByName(names);
  UI::ColorTransform record;
  skin.GetColors(&record);
  mng->SetOptions(options);
  CZL_RamDrive::GetInstance()->ReleaseAll();
  return 0;
}
