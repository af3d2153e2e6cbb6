// Fuzz target: any bytes as the saved main-menu configuration, loaded the way the save system loads
// the game progression (verified, then read into a fresh configuration), and then served by the
// modules the main menu builds over its records: options, menu selections, set-up slots, photo
// presets and the player pads. An even first byte gives the bytes as they are; an odd one patches
// them into a configuration the game saved, so that the reader gets far into a real record.
// Nothing may crash, and nothing the options hand to the renderer or the mixer may be out of range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/VEKSettings.h"
#include "cameralib/GlobalBrightnessOffset.h"
#include "db/save/ObjectIdSerializer.h"
#include "gamedata/profile/DynamicPhotoAfxPreset.h"
#include "gamedata/profile/DynamicPreset.h"
#include "gamedata/profile/MainMenuConfig.h"
#include "gamedata/profile/PhantomDataSlots.h"
#include "kiv/meta/GVariant.h"
#include "modules/choices/UIPlayerSelectionsModule.h"
#include "modules/options/DefaultDynamicPhotoAfxPresetModule.h"
#include "modules/options/DefaultGlobalVehicleSettingsModule.h"
#include "modules/options/DefaultOptionsModule.h"
#include "modules/services/PlayerProfileModule.h"
#include "savesystem/stream/Serializable.h"
#include "savesystem/stream/Serializer.h"

namespace {

SaveSystem::SerializerRegistry& MainMenuFuzzRegistry() {
  static SaveSystem::SerializerRegistry* registry = [] {
    auto* made = new SaveSystem::SerializerRegistry();
    DB::ObjectIdSerializer::Register(*made);
    SaveSystem::Serializable::RegisterSerializer(*made);
    GameData::PhantomDataSlots::RegisterSerializer(*made);
    return made;
  }();
  return *registry;
}

// A configuration as a new profile saves it.
const std::vector<uint8_t>& SavedMainMenuConfig() {
  static const std::vector<uint8_t> image = [] {
    SaveSystem::SerializerContext context{&MainMenuFuzzRegistry(), true, 0};
    GameData::MainMenuConfig config(nullptr);
    const KIV::int32 size = context.CalculateSize(GameData::MainMenuConfig::GetMetadata(), &config);
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    if (!bytes.empty()) {
      context.Serialize(GameData::MainMenuConfig::GetMetadata(), &config, bytes.data(), static_cast<KIV::uint32>(bytes.size()));
    }
    return bytes;
  }();
  return image;
}

void CheckFinite(float value) {
  if (!std::isfinite(value)) std::abort();
}

// What the main menu's modules make of the loaded records.
void ServeMainMenuConfig(GameData::MainMenuConfig& config, CVEKSettings& settings) {
  DefaultOptionsModule options(&config.GetOptions());
  options.ApplyAll();
  CheckFinite(GlobalBrightnessOffset);
  if (GlobalBrightnessOffset < -1.0f || GlobalBrightnessOffset > 1.0f) std::abort();
  for (int i = 0; i < kVolumeCount; ++i) {
    if (settings.GetVolumes()[i] > 10) std::abort();
  }
  for (int player = -1; player < 4; ++player) {
    options.GetHudAlpha(true, player);
    options.GetMeterUnit(true, player);
    options.GetRewindHudEnabled(true, player);
    options.GetCameraIndex(player);
    options.SetCameraIndex(2, player);
  }
  options.GetJointBrakes(true);
  options.GetAutoBrake(true);
  options.GetRewindsCount(true);
  options.GetIdealTrajectoryEnabled(true);
  options.ToPlayerLength(1000.0f);
  options.ToPlayerTemperature(20.0f);
  options.SaveWheelOptions();
  options.SetAccDeadzone(options.GetAccDeadzone() + 1);
  options.RestoreWheelOptions();
  options.SetGammaCorrection(options.GetGammaCorrection());
  options.ApplyGamma();
  CheckFinite(GlobalBrightnessOffset);

  UIPlayerSelectionsModule selections(&config.GetUIPlayerSelections());
  static const char* const kContexts[] = {"Official_QuickRace", "TimeAttack", "Official_Championship",
                                          "Online_QuickRace", "Online_Season", "Career"};
  for (const char* context : kContexts) {
    selections.SetCurrentContext(CObjectId(context));
    selections.GetCategory();
    selections.GetPilot(CObjectId("MX1"));
    selections.GetTeam(CObjectId("MX2"));
    selections.GetTrack();
  }
  KIV::CGrowableArray<CObjectId> tracks;
  selections.GetChampTracks(tracks);
  if (tracks.Count() > config.GetUIPlayerSelections().ChampConfig.Count()) std::abort();
  selections.SetChampTracks(tracks);
  KIV::GVariant value;
  value.SetInt(1);
  selections.SetValue(CObjectId("FOCUS"), value);
  if (selections.RemoveValue(CObjectId("FOCUS")) != 1) std::abort();

  DefaultGlobalVehicleSettingsModule presets(&config.GetDynamicPresetAddon());
  const int used = presets.GetUsedPresetCount();
  if (used < 0 || used > presets.GetPresetCount()) std::abort();
  for (int i = 0; i <= used; ++i) {
    GameData::DynamicPreset* preset = presets.GetUsedPreset(i);
    if ((preset == nullptr) != (i == used)) std::abort();
    if (preset != nullptr) presets.IsPresetEmpty(preset->GetId());
  }
  if (GameData::DynamicPreset* first = presets.GetPreset(0)) {
    GameData::DynamicPreset copy;
    copy.Assign(*first);
    presets.SavePresetByKey(first->GetId(), copy, u"FUZZ");
    presets.DeleteUsedPreset(0);
  }

  DefaultDynamicPhotoAfxPresetModule photos(&config.GetDynamicPhotoAfxPresetAddon());
  for (int i = 0; i <= photos.GetPresetCount(); ++i) {
    const DB::IPhotoAfxPreset* preset = photos.GetPhotoPreset(i);
    if ((preset == nullptr) != (i == photos.GetPresetCount())) std::abort();
  }
  photos.FindPhotoPreset(CObjectId("SEPIA"));

  PlayerProfileModule pads;
  for (int pad = 0; pad < 5; ++pad) pads.AddPad(pad);
  if (pads.GetPadCount() != PlayerProfileModule::kMaxPads) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> body;
  const bool saved = size > 0 && (data[0] & 1) != 0;
  if (saved) {
    // Patches of (offset low, offset high, byte) into a saved configuration.
    body = SavedMainMenuConfig();
    for (size_t i = 1; i + 2 < size && !body.empty(); i += 3) {
      const size_t at = (static_cast<size_t>(data[i]) | (static_cast<size_t>(data[i + 1]) << 8)) % body.size();
      body[at] = data[i + 2];
    }
  } else if (size > 0) {
    body.assign(data + 1, data + size);
  }
  CVEKSettings settings;
  SaveSystem::SerializerContext context{&MainMenuFuzzRegistry(), true, 0};
  GameData::MainMenuConfig config(&settings);
  const KIV::uint32 length = static_cast<KIV::uint32>(body.size());
  // As the save system reads the game progression: only a body that verifies is read.
  const bool verified =
      !body.empty() && context.Verify(GameData::MainMenuConfig::GetMetadata(), &config, body.data(), length);
  if (verified) context.Deserialize(GameData::MainMenuConfig::GetMetadata(), &config, body.data(), length);
  // A configuration as the game saved it loads, and saves again the same.
  if (saved && size < 4) {
    if (!verified) std::abort();
    std::vector<uint8_t> again(body.size());
    const KIV::int32 errors = context.Serialize(GameData::MainMenuConfig::GetMetadata(), &config, again.data(), length);
    if (errors != 0 || again != body) std::abort();
  }
  ServeMainMenuConfig(config, settings);
  GlobalBrightnessOffset = 0.0f;
  return 0;
}
