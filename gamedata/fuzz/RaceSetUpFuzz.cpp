// Fuzz target of the set-up catalogue as a race session uses it: any bytes cut into a bikes' set-up
// file and a skills file, served from the RAM drive as binary images or (bit 0 of the first byte) as
// XML texts, read into the game's catalogue. A race event then gives a player, an AI rider and a
// hidden rider their set-ups and realism settings from it, with a race length taken from the input,
// and the set-ups are moved through their positions and presets. Nothing may crash, hang or read out
// of bounds, and everything is freed before the next input.
#include <cstdint>
#include <cstring>

#include "gamedata/events/RaceEvent.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/setup/BoxSettings.h"
#include "gamelib/setup/SettingsPropertiesCatalog.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "vehicle/VehicleCfg.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

// Every position of every setting, then every preset of the group.
void WalkSetUp(BoxSettings* box) {
  if (box == nullptr) return;
  for (int i = 0; i < box->GetSettingCount(); ++i) {
    BoxSettings::Setting* setting = box->GetSetting(i);
    for (KIV::int32 value : {-1, 0, 1, 7, 1 << 30}) setting->SetValue(value);
    setting->GetValue();
  }
  if (const BoxSettings::Properties* properties = box->GetProperties()) {
    for (const BoxSettings::Preset* preset : properties->m_Presets) {
      if (preset != nullptr) box->ApplyPreset(preset->id);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace GameData;
  if (size < 5 || size > (1u << 20)) return 0;
  const bool text = (data[0] & 1) != 0;
  float percentage = 0.0f;
  std::memcpy(&percentage, data + 1, sizeof(percentage));
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  const KIV::uint32 options = xml->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText;
  xml->SetOptions(text ? options | CZL_AbsXmlMng::kOptionParseText : options);

  const std::vector<std::string> parts = fuzzsupport::Split(data + 5, size - 5, 2);
  // The reader asks for the document; the file layer serves its image unless texts are parsed.
  const char* const documents[] = {"Box.xml", "Skill.xml"};
  const char* const served[] = {text ? "Box.xml" : "Box.bml", text ? "Skill.xml" : "Skill.bml"};
  SettingsPropertiesCatalog* catalog = SettingsPropertiesCatalog::GetInstance();
  for (int i = 0; i < 2; ++i) {
    if (fuzzsupport::ServeFromRam(served[i], parts[i].data(), parts[i].size())) catalog->AddSettingsFile(documents[i]);
  }

  {
    RaceOptions raceOptions;
    raceOptions.SetRaceLengthPercentage(percentage);
    raceOptions.TyreWear = (data[0] & 2) != 0;
    Options playerOptions;
    PlayerChoice choice;
    choice.m_bWeatherChanged = (data[0] & 4) != 0;
    choice.NumPlayers = (data[0] & 8) != 0 ? 2 : 1;
    RaceEvent raceEvent;
    RaceEventData& race = raceEvent.GetData();
    race.m_pRaceOptions = &raceOptions;
    race.m_pOptions = &playerOptions;
    race.m_pPlayerChoice = &choice;
    const KIV::uint8 kFlags[] = {CVehicleCfg::kFlagHuman, CVehicleCfg::kFlagAI, 0x80};
    const char* const kRiders[] = {"Player0", "AI_RIDER", "HIDDEN_RIDER"};
    for (int i = 0; i < 3; ++i) {
      auto* config = MemNew<CVehicleCfg>();
      if (config == nullptr) break;
      config->Flags = kFlags[i];
      config->CreateBoxSettings(catalog->FindProperties(CObjectId("BIKE")));
      if (!race.RacingVehicles.PushBack(VehicleEntry{ParticipantId::ParticipantIdFromId(CObjectId(kRiders[i])), config})) {
        MemDelete(config);
      }
    }
    raceEvent.Prepare();
    CAbsRaceSettings settings;
    raceEvent.FillRaceSettings(settings);
    for (const VehicleEntry& entry : race.RacingVehicles) {
      WalkSetUp(entry.m_pConfig->m_pBoxSettings);
      WalkSetUp(entry.m_pConfig->m_pPhysicsRealismSettings);
    }
    raceEvent.Reset();
  }
  catalog->Clear();
  fuzzsupport::ResetFileLayer();
  return 0;
}
