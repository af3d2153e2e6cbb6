// Fuzz target of the race records' readers: any bytes, served from the RAM drive as a document's
// binary image or (bit 3 of the first byte) as its XML text, read as the game configuration, the
// vehicles' cockpit records, a set-up file or race settings, or taken as the text of a rumble-table
// file. What was read is then used as the game would (look-ups, presets, appliers) and freed so that
// the next input starts afresh.
#include <cstdint>

#include "gamelib/config/NamedFloatTables.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/setup/BoxSettings.h"
#include "gamelib/setup/SettingApplier.h"
#include "gamelib/setup/SettingsPropertiesCatalog.h"
#include "gclib/ZL_GameFileMng.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "vehicle/VehicleCfg.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

void UseSetUp(SettingsPropertiesCatalog& catalog, const CObjectId& group) {
  const BoxSettings::Properties* properties = catalog.FindProperties(group);
  if (properties == nullptr) return;
  BoxSettings box(properties);
  box.ApplyPreset(CObjectId("Default"));
  for (const BoxSettings::Preset* preset : properties->m_Presets) {
    if (preset != nullptr) box.ApplyPreset(preset->id);
  }
  // The appliers over a record of their own class: race settings have floats and flags to bind.
  CAbsRaceSettings record;
  for (int i = 0; i < box.GetSettingCount(); ++i) {
    BoxSettings::Setting* setting = box.GetSetting(i);
    setting->SetValue(setting->GetValue() + 1);
    SettingEntry entry(setting);
    entry.Bind(&record, CAbsRaceSettings::GetMetadata());
    entry.Apply();
    entry.Reset();
  }
  CVehicleCfg config;
  config.SetBoxSettings(&box);
}

void UseRaceSettings(const CAbsRaceSettings& settings) {
  for (int i = 0; i < settings.Partecipant.Count(); ++i) {
    if (const CVehicleCfg* config = settings.GetParticipant(i)) {
      config->IsLocalHuman();
      config->FindPlayElement(CObjectId("Skills"));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  if (data[0] % 5 == 4) {
    LoadNamedFloatTablesFromText(reinterpret_cast<const char*>(body), length);
    FindNamedFloatTable(RumbleEffectIds::kWallColli);
    ClearNamedFloatTables();
    return 0;
  }
  // Images test the binary reader, texts reach the record readers more often (an image is checked
  // whole before anything is read).
  const bool text = (data[0] & 8) != 0;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  const KIV::uint32 options = xml->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText;
  xml->SetOptions(text ? options | CZL_AbsXmlMng::kOptionParseText : options);
  if (fuzzsupport::ServeFromRam(text ? "Fuzz.xml" : "Fuzz.bml", body, length)) {
    switch (data[0] % 5) {
      case 0: {
        CZL_GameFileMng files;
        files.ReadGameConfig("Fuzz.xml", "GameConfig");
        files.GetGameConfig()->FindPaceNoteIcon(1);
        // The same document as a track's "Game" element.
        if (CZL_XmlDoc* doc = xml->OpenDocument("Fuzz.xml", true)) {
          CZL_GameConfig::TrackGame track;
          if (xml->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr) CZL_GameConfig::ReadTrackGame(doc->GetRoot(), track);
          xml->Close(doc);
        }
        break;
      }
      case 1: {
        CZL_GameFileMng files;
        files.ReadVehicles("Fuzz.xml", "Vehicle");
        files.FindVehicle(CObjectId("BIKE"));
        break;
      }
      case 2: {
        SettingsPropertiesCatalog catalog;
        if (catalog.AddSettingsFile("Fuzz.xml")) {
          UseSetUp(catalog, CObjectId("BIKE"));
          UseSetUp(catalog, CObjectId());
        }
        break;
      }
      default: {
        XmlMetadataReader reader;
        const KIV::Metadata::Class* cls = CAbsRaceSettings::GetMetadata();
        if (auto* settings = static_cast<CAbsRaceSettings*>(reader.ReadFile("Fuzz.xml", nullptr, cls))) {
          UseRaceSettings(*settings);
          cls->GetInstancer()->Destroy(settings);
        }
        break;
      }
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
