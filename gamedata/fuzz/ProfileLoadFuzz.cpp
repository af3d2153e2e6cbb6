// Fuzz target of the profile load: any bytes served as the saved profile's XML (bit 0 of the first
// byte: as text, otherwise as a binary image), read by the metadata reader into a fresh main-menu
// configuration, which then runs its after-load step. Nothing may crash, hang or read out of bounds.
#include <cstdint>

#include "gamedata/profile/MainMenuConfig.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "xmllib/ZL_XmlDoc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const bool text = (data[0] & 1) != 0;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  const KIV::uint32 options = xml->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText;
  xml->SetOptions(text ? options | CZL_AbsXmlMng::kOptionParseText : options);
  if (fuzzsupport::ServeFromRam(text ? "Profile.xml" : "Profile.bml", data + 1, size - 1)) {
    GameData::MainMenuConfig config(nullptr);
    XmlMetadataReader reader;
    if (reader.ReadFile("Profile.xml", &config, GameData::MainMenuConfig::GetMetadata()) != nullptr) {
      if (const KIV::Metadata::Action* action = GameData::MainMenuConfig::GetMetadata()->GetAction("OnPostLoad")) {
        action->Invoke(&config);
      }
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
