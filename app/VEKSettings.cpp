/*
 * Keeps the player's options and passes them on to the mixer, the localisation folder and the RAM
 * drive. The constructor seeds the record from the launcher's values, publishes it through a
 * file-level pointer and reads the language table. Change detection rests on two copies of the
 * options block: the current one, and a kept one that snapshots and language changes update.
 * Editing values alters only the record; the Apply methods carry them to the mixer and the
 * language files. The game model owns the record and deletes it before it destroys the sound
 * manager.
 */
#include "app/VEKSettings.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/ZL_App.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/input/ControllerScripts.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/RamDrive.h"
#include "genericlib/textstruct/RWStruct.h"
#include "kiv/core/LogContext.h"
#include "launcher/Vestibule.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/ZL_Mixer.h"

namespace {

const KIV::LogContext& VEKSettingsLog() {
  static const KIV::LogContext log("/GAME/APP/OPTIONS");
  return log;
}

// Set by the constructor and cleared by the destructor only while it still points to the object
// being destroyed, so a newer record stays reachable.
CVEKSettings* g_pVEKSettings = nullptr;

constexpr const char* kVEKLanguageTable = CVEKSettings::kLanguageTablePath;

// The mixer channels of the volumes, in the record's order.
constexpr int kVEKVolumeChannels[kVolumeCount] = {13, 12, 9, 8, 11, 10, 14};

// The graphic flags that the launcher's integers at offsets 0, 4, 8, 12, 16, 20 and 24 clear.
constexpr int kVEKGraphicFlagOfSetting[7] = {0, 1, 2, 3, 4, 6, 7};

}  // namespace

// SetCurrentOptions relies on this list to notice edits: an option added to the block must be
// compared here too, or its change goes unseen.
bool SVEKOptions::SameValues(const SVEKOptions& o) const {
  return iDifficultyLevel == o.iDifficultyLevel && language == o.language && languageFlag == o.languageFlag &&
         iNotGhostCar == o.iNotGhostCar && iNumOpponents == o.iNumOpponents && iXScreenOffset == o.iXScreenOffset &&
         iYScreenOffset == o.iYScreenOffset && bBrakeControl == o.bBrakeControl &&
         bTractionControl == o.bTractionControl && iOpponentsNumber == o.iOpponentsNumber &&
         iOpponentsLevel == o.iOpponentsLevel && bShowRacingLine == o.bShowRacingLine &&
         uScrubHelpMode == o.uScrubHelpMode && SamePads(o);
}

bool SVEKOptions::SamePads(const SVEKOptions& o) const {
  for (int i = 0; i < kPadSlots; ++i) {
    if (pads[i].vibrationOff != o.pads[i].vibrationOff) return false;
  }
  return true;
}

// The result points into the caller's block, so it is valid only as long as that block is.
SVEKOptions::PadSlot* CVEKSettings::GetPadSlot(SVEKOptions& block, int slot) {
  return slot >= 0 && slot < SVEKOptions::kPadSlots ? &block.pads[slot] : nullptr;
}

CVEKSettings::CVEKSettings() {
  m_oControllerCfg.UseGameActionMaps();
  // The graphic options of the launcher.
  int quality = 0;
  if (GetVideoMultiSampleQuality(&quality)) {
    m_graphics.multisampleLevel = MapMultiSampleQuality(quality);
  }
  if (const GameSettingsStruct* launcher = GetGameSettingsStruct()) {
    const KIV::int32 values[7] = {launcher->m_iFog,     launcher->m_iDepthOfField,   launcher->m_iWetEffects,
                                  launcher->m_iFixedOn, launcher->m_iDynamicShadows, launcher->m_iParticles,
                                  launcher->m_iMotionBlur};
    for (int i = 0; i < 7; ++i) {
      // The flags start at 1 and only a launcher value of 0 clears one; any other number leaves it
      // on. Entry 5, the particles, clears flag 6, and no entry reaches flags 5 and 8.
      if (values[i] == 0) m_graphics.flags[kVEKGraphicFlagOfSetting[i]] = 0;
    }
    if (launcher->m_iWetEffects == 0) m_graphics.tenthFlag = 0;
    m_graphics.value = launcher->m_iHeightmapPreset;
  }

  g_pVEKSettings = this;
  // The current offsets start at 0, so until Snapshot or EditVolumes refreshes the kept copy,
  // SetCurrentOptions sees any block with offsets other than -1 as changed.
  m_kept.iXScreenOffset = -1;
  m_kept.iYScreenOffset = -1;

  // The volumes are the mixer's: they are set only when the sound library has one (the record's
  // defaults stand otherwise).
  if (CZL_Mixer::GetInstanceSlot() != nullptr) {
    for (KIV::uint8& volume : m_volumes) volume = 10;
    int speakers = 1;
    // Set again after a failure, so that nothing the getter may have left in the variable is used.
    if (!GetSpeakersConfiguration(&speakers)) speakers = 1;
    m_speakerConfiguration = static_cast<KIV::int8>(speakers);
    m_bVolumesChanged = 0;
  }
  m_current.changed = 0;
  m_bLanguageChanged = 0;

  unsigned language = 0;
  if (!GetLanguageID(&language)) language = 0;
  m_current.language = static_cast<KIV::uint8>(language);
  // The table is loaded directly below, so the kept language is made equal here and a later
  // SetLanguage with the same index does not reload it.
  m_kept.language = m_current.language;
  LoadLanguageTable();
}

SaveSystem::Serializable* CVEKSettings::GetSavedControllerConfigs() {
  return m_oControllerCfg.CanMoveBindings() ? &m_oControllerCfg : nullptr;
}

CVEKSettings::~CVEKSettings() {
  if (g_pVEKSettings == this) g_pVEKSettings = nullptr;
}

CVEKSettings* CVEKSettings::GetInstance() { return g_pVEKSettings; }

const char* CVEKSettings::GetLanguageTablePath() {
  m_current.languageFlag = 0;
  return kVEKLanguageTable;
}

int CVEKSettings::LanguageRecordIndex(int language) {
  static constexpr int kRecords[kLanguageCount] = {0, 4, 2, 1, 3};
  return language >= 0 && language < kLanguageCount ? kRecords[language] : 0;
}

// Reads the records one by one into the same three locals and remembers the folder of the wanted
// one. The folder is set only after the whole table has passed, so no failure can leave it half
// changed.
bool CVEKSettings::LoadLanguageTable() {
  // One character more than a folder may have, so that a longer one is seen and refused.
  char folder[kMaxLanguageFolderLength + 2] = {};
  KIV::int32 languageCode = 0;
  KIV::int32 kmUnit = 0;
  RWStructField fields[3] = {};
  std::strcpy(fields[0].name, "szDir");
  fields[0].type = kRWFieldString;
  // The field offsets hold the full addresses of the locals, which is why Read below is given a
  // null base.
  fields[0].offset = reinterpret_cast<intptr_t>(folder);
  fields[0].count = 1;
  fields[0].size = static_cast<int>(sizeof folder);
  std::strcpy(fields[1].name, "dwLangCode");
  fields[1].type = kRWFieldInt;
  fields[1].offset = reinterpret_cast<intptr_t>(&languageCode);
  fields[1].count = 1;
  fields[1].size = static_cast<int>(sizeof languageCode);
  std::strcpy(fields[2].name, "iKmUnit");
  fields[2].type = kRWFieldInt;
  fields[2].offset = reinterpret_cast<intptr_t>(&kmUnit);
  fields[2].count = 1;
  fields[2].size = static_cast<int>(sizeof kmUnit);
  const RWStructDescription description = {0, 3, fields};

  // Language 1 wants record 4. The signed cast turns a byte such as 200 into -56, which selects
  // record 0 like any other index out of range.
  const int wanted = LanguageRecordIndex(static_cast<KIV::int8>(m_current.language));
  // Cleared before the file is opened, so a missing table leaves the text empty and can be told
  // from a damaged one.
  m_languageTableDamage.clear();
  CRWStruct reader;
  const int slot = reader.Open(GetLanguageTablePath(), true);
  if (slot < 0) {
    VEKSettingsLog().Warning("the language table %s cannot be read", kVEKLanguageTable);
    return false;
  }
  // Every record is read, not only the language's: a damaged "EndStruct" runs a record into the
  // next, and the reader then gives the language the folder of a later record without a word.
  const int count = reader.ReadCount(slot);
  char text[kMaxLanguageFolderLength + 128];
  std::string chosen;
  bool found = false;
  if (count <= 0) {
    std::snprintf(text, sizeof text, "its record count is %d: it names no language", count);
    m_languageTableDamage = text;
  }
  // The loop stops at the first damage, so the text names the earliest fault.
  for (int record = 0; record < count && m_languageTableDamage.empty(); ++record) {
    // Emptied for each record: otherwise one without "szDir" would keep the previous record's
    // folder and pass the check for an empty name.
    folder[0] = '\0';
    if (!reader.Read(slot, nullptr, &description, false)) {
      std::snprintf(text, sizeof text, "the file ends before the \"EndStruct\" of record %d of its %d", record, count);
      m_languageTableDamage = text;
    } else if (folder[0] == '\0') {
      std::snprintf(text, sizeof text, "record %d of its %d gives no \"szDir\" (its localisation folder)", record,
                    count);
      m_languageTableDamage = text;
    } else if (std::strlen(folder) > static_cast<size_t>(kMaxLanguageFolderLength)) {
      std::snprintf(text, sizeof text, "the \"szDir\" of record %d is longer than %d characters", record,
                    kMaxLanguageFolderLength);
      m_languageTableDamage = text;
    } else if (record == wanted) {
      // Copied, because the next record is read into the same buffer.
      chosen = folder;
      found = true;
    }
  }
  reader.Close(slot);
  // This must come before the use of the chosen folder: the wanted record may have been found
  // before a later one proved damaged.
  if (!m_languageTableDamage.empty()) {
    VEKSettingsLog().Error("the language table %s is damaged: %s", kVEKLanguageTable, m_languageTableDamage.c_str());
    return false;
  }
  if (found) SetLocalisationFolder(chosen.c_str());
  // Reached when the table is intact but too short, for example when language 1 wants record 4 and
  // there are only three records.
  if (!found) VEKSettingsLog().Warning("no usable record %d in the language table", wanted);
  return found;
}

// The files are released even when the table could not be loaded; its result is not looked at
// here.
void CVEKSettings::ReloadLanguage() {
  LoadLanguageTable();
  if (CZL_RamDrive* drive = CZL_RamDrive::GetInstance()) drive->ReleaseByKey(kLanguageFilesKey);
}

void CVEKSettings::SetLanguage(KIV::uint8 index) {
  m_current.language = index >= kLanguageCount ? 0 : index;
  // The comparison is with the kept language, not the current one, because Apply passes in the
  // current value itself. With 0 kept and 3 current, the reload runs and 3 becomes the kept
  // language.
  if (m_current.language == m_kept.language) return;
  ReloadLanguage();
  m_bLanguageChanged = 1;
  m_kept.language = m_current.language;
}

void CVEKSettings::ClampLanguage() {
  const KIV::int8 language = static_cast<KIV::int8>(m_current.language);
  if (language < 0 || language >= kLanguageCount) m_current.language = 0;
}

void CVEKSettings::ClampAndReloadLanguage() {
  ClampLanguage();
  ReloadLanguage();
}

// The returned reference is the live block, so edits through it count at once but do not set
// `changed`; only SetCurrentOptions does.
SVEKOptions& CVEKSettings::Snapshot() {
  m_kept = m_current;
  std::memcpy(m_keptVolumes, m_volumes, sizeof m_volumes);
  // The two bytes after the seven volumes, at indexes 7 and 8, hold the speaker configuration and
  // the volumes' changed flag.
  m_keptVolumes[kVolumeCount] = static_cast<KIV::uint8>(m_speakerConfiguration);
  m_keptVolumes[kVolumeCount + 1] = m_bVolumesChanged;
  return m_current;
}

// The pointer covers kVolumeCount live bytes; the mixer hears nothing of an edit until
// ApplyVolumes runs.
KIV::uint8* CVEKSettings::EditVolumes() {
  m_kept = m_current;
  return m_volumes;
}

void CVEKSettings::SetCurrentOptions(const SVEKOptions& block) {
  m_current = block;
  // The flag is only raised here: a block that arrives with `changed` already set keeps it, even
  // if its values match the kept copy.
  if (!m_current.SameValues(m_kept)) m_current.changed = 1;
}

void CVEKSettings::Apply() {
  ApplyVolumes();
  SetLanguage(m_current.language);
  // (Each pad's vibration goes to the input manager here once the controller configurations exist.)
}

void CVEKSettings::ApplyVolumes() {
  CZL_SoundManager* sound = CZL_SoundManager::FindInstance();
  const soundLib::AudioConfig* config = sound != nullptr ? sound->GetAudioConfig() : nullptr;
  CZL_Mixer* mixer = CZL_Mixer::GetInstanceSlot();
  if (config == nullptr || mixer == nullptr) return;
  // The channels run from 8 to 14, so taking 8 away gives option groups 0 to 6: the music volume
  // has channel 13 and uses group 5.
  for (int volume = 0; volume < kVolumeCount; ++volume) {
    // The sound manager's channel table holds the option groups from entry 8 on.
    const CObjectId group = config->UIOptionChannelsGroupLink.OptionGroup(VolumeChannel(volume) - 8);
    // A volume whose option group has no id is skipped; the others are still applied.
    if (group == CObjectId()) continue;
    if (VolumeLevelDiffers(mixer->GetGroupVolumeAttenuator(group), m_volumes[volume])) {
      mixer->SetGroupVolumeAttenuator(group, VolumeLevel(m_volumes[volume]));
      VEKSettingsLog().Info("the mixer's volume %d is now %.1f", volume, static_cast<double>(VolumeLevel(m_volumes[volume])));
    }
  }
}

void CVEKSettings::ApplyAll() {
  // The controller scripts of every device first, the keyboard becoming the device of the input maps.
  LoadAllControllerScripts();
  // Reloaded without a comparison, since Apply skips the language when it equals the kept one, as
  // it does when the stored options name the launcher's language.
  ClampAndReloadLanguage();
  Apply();
}

int CVEKSettings::VolumeChannel(int volume) {
  return volume >= 0 && volume < kVolumeCount ? kVEKVolumeChannels[volume] : -1;
}

float CVEKSettings::VolumeLevel(KIV::uint8 volume) { return static_cast<float>(volume) / 10.0f; }

// Neighbouring volume bytes lie 0.1 apart, so the tolerance absorbs float rounding without hiding
// a real step, such as 0.7 to 0.8.
bool CVEKSettings::VolumeLevelDiffers(float mixerLevel, KIV::uint8 volume) {
  return std::fabs(mixerLevel - VolumeLevel(volume)) > 0.0001f;
}

// The sound manager is asked for first because the record's constructor checks whether a mixer
// exists.
CVEK_GameModel::CVEK_GameModel() {
  CZL_SoundManager::GetInstance();
  m_pSettings = MemNew<CVEKSettings>();
  if (m_pSettings == nullptr) VEKSettingsLog().Error("out of memory creating the options record");
}

void CVEK_GameModel::ApplySettings() {
  if (m_pSettings == nullptr) return;
  m_pSettings->ApplyAll();
  // (Then a music album in mixer slot 0 is reset, once the sound manager exists.)
}

// The record goes first, which also clears the pointer behind CVEKSettings::GetInstance, and the
// sound manager after it, the reverse of the constructor's order.
CVEK_GameModel::~CVEK_GameModel() {
  MemDelete(m_pSettings);
  m_pSettings = nullptr;
  CZL_SoundManager::DestroyInstance();
}
