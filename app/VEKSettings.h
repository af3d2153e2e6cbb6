#pragma once
// CVEKSettings: the game's options record (difficulty, opponents, riding helps, screen offsets, the
// seven sound volumes, the language and the graphic options handed over by the launcher), owned by
// the game model CVEK_GameModel and reached through CVEKSettings::GetInstance().
//
// The option screens edit it through a working copy: they take a snapshot (Snapshot, EditVolumes),
// change the current values, and the record notices what changed (SetCurrentOptions).
//
// The language is chosen through the language table "Data\loc_e.dat", a text-struct file of records
// ("szDir" the localisation folder, "dwLangCode", "iKmUnit"); the game's language index selects the
// record: 0 -> 0, 1 -> 4, 2 -> 2, 3 -> 1, 4 -> 3 (any other index -> 0).
//
// Main thread only.
#include <string>

#include "app/input/ControllerConfig.h"
#include "genericlib/IObject.h"
#include "kiv/core/Types.h"

// The options block: what the option screens edit as one piece.
struct SVEKOptions {
  KIV::int8 iDifficultyLevel = 1;
  KIV::uint8 language = 0;      // the language index, 0 to 4
  KIV::uint8 languageFlag = 0;  // cleared whenever the language table's path is taken
  KIV::uint8 iNotGhostCar = 0;
  KIV::uint8 iNumOpponents = 0;
  KIV::int16 iXScreenOffset = 0;
  KIV::int16 iYScreenOffset = 0;
  bool bBrakeControl = false;
  bool bTractionControl = false;
  KIV::int16 iOpponentsNumber = 7;
  KIV::int16 iOpponentsLevel = 0;
  bool bShowRacingLine = true;
  KIV::uint32 uScrubHelpMode = 1;
  // The options of each pad slot.
  struct PadSlot {
    KIV::uint8 vibrationOff = 0;
  };
  static constexpr int kPadSlots = 4;
  PadSlot pads[kPadSlots];
  KIV::uint8 changed = 0;  // set when a replaced block differs from the kept copy

  // Every value but `changed`.
  bool SameValues(const SVEKOptions& other) const;
  bool SamePads(const SVEKOptions& other) const;
};

// The graphic options handed over by the launcher.
struct SVEKGraphicOptions {
  static constexpr int kFlagCount = 9;
  KIV::uint8 flags[kFlagCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  float aspectRatio = 1.7777778f;
  KIV::uint8 tenthFlag = 1;
  KIV::int32 multisampleLevel = 0;
  KIV::int32 value = 1;
};

// The volumes in their order in the record.
enum EVEKVolume : int {
  kVolumeMusic = 0,
  kVolumeMenuMusic = 1,
  kVolumeSoundFX = 2,
  kVolumeSpecialFX = 3,
  kVolumeMenuFX = 4,
  kVolumeVoice = 5,
  kVolumeEngine = 6,
  kVolumeCount = 7,
};

class CVEKSettings : public IObject {
 public:
  static constexpr int kLanguageCount = 5;
  // Longest localisation folder name the table may give.
  static constexpr int kMaxLanguageFolderLength = 259;
  static constexpr const char* kLanguageTablePath = "Data\\loc_e.dat";
  static constexpr KIV::uint8 kMaxVolume = 10;
  // The RAM drive's key of the language-dependent files.
  static constexpr KIV::uint32 kLanguageFilesKey = 3;

  // Takes the launcher's values (language, speakers, graphic options) and applies the language.
  CVEKSettings();
  ~CVEKSettings() override;
  CVEKSettings(const CVEKSettings&) = delete;
  CVEKSettings& operator=(const CVEKSettings&) = delete;

  // The options record, or null.
  static CVEKSettings* GetInstance();

  // "Data\loc_e.dat" (clears the language flag).
  const char* GetLanguageTablePath();
  // Reads the table's record of the current language and sets the localisation folder from it. A
  // missing table or one with fewer records leaves the folder as it was; false then. A table that is
  // there is read whole: a record count that is no positive number, a file that ends before the
  // "EndStruct" of a record of that count (cut short, or a record run into the next through its
  // damaged "EndStruct"), or a record without its "szDir" or with one longer than
  // kMaxLanguageFolderLength, is damage (GetLanguageTableDamage) and leaves the folder as it was;
  // false then.
  bool LoadLanguageTable();
  // What the last LoadLanguageTable found wrong in a table that is there ("" when nothing).
  const std::string& GetLanguageTableDamage() const { return m_languageTableDamage; }
  // LoadLanguageTable, then the RAM drive forgets the language-dependent files.
  void ReloadLanguage();
  // An index of 5 or more becomes 0; a language other than the kept one is applied and noted.
  void SetLanguage(KIV::uint8 index);
  // A current language outside 0 to 4 becomes 0.
  void ClampLanguage();
  void ClampAndReloadLanguage();

  // Keeps a copy for change detection and hands out the block to edit.
  SVEKOptions& Snapshot();
  // The settings of a pad slot of a block (0 to 3); null outside.
  static SVEKOptions::PadSlot* GetPadSlot(SVEKOptions& block, int slot);
  // Keeps a copy of the block and hands out the volumes to edit.
  KIV::uint8* EditVolumes();
  // Replaces the block; `changed` is set when it differs from the kept copy.
  void SetCurrentOptions(const SVEKOptions& block);
  // Applies the volumes and the language (pad vibration joins with the input code).
  void Apply();
  // The seven volumes become the attenuators of the audio configuration's option groups (volume / 10)
  // where the mixer's differs by more than 0.0001; nothing without a configuration or a mixer.
  void ApplyVolumes();
  // Everything the stored options decide at start-up: the language (clamped and reloaded), then Apply.
  void ApplyAll();

  const SVEKOptions& GetCurrent() const { return m_current; }
  const SVEKOptions& GetKept() const { return m_kept; }
  const KIV::uint8* GetVolumes() const { return m_volumes; }
  KIV::int8 GetSpeakerConfiguration() const { return m_speakerConfiguration; }
  bool HaveVolumesChanged() const { return m_bVolumesChanged != 0; }
  bool HasLanguageChanged() const { return m_bLanguageChanged != 0; }
  const SVEKGraphicOptions& GetGraphics() const { return m_graphics; }
  // The five devices' key bindings, each record on its device's "GameActionMap".
  SControllerConfigContainer& GetControllerConfigs() { return m_oControllerCfg; }
  // What the options' save writes as its controller configuration: the bindings record while the
  // engine holds every device's map (they can be fetched and read back), null otherwise.
  SaveSystem::Serializable* GetSavedControllerConfigs();

  // Set when the game progression changed since it was last saved.
  KIV::uint8 GetGameProgressionChanged() const { return m_bGameProgressionChanged; }
  void SetGameProgressionChanged(KIV::uint8 changed) { m_bGameProgressionChanged = changed; }

  // The record of the language table that holds a language index.
  static int LanguageRecordIndex(int language);
  // The sound mixer's channel of a volume (EVEKVolume), -1 for none.
  static int VolumeChannel(int volume);
  // A volume byte (0 to 10) as the mixer's level.
  static float VolumeLevel(KIV::uint8 volume);
  // Whether the mixer's level differs from the byte's by more than 0.0001.
  static bool VolumeLevelDiffers(float mixerLevel, KIV::uint8 volume);

 private:
  SVEKOptions m_current;
  KIV::uint8 m_volumes[kVolumeCount] = {10, 10, 10, 10, 10, 10, 10};
  KIV::int8 m_speakerConfiguration = 1;
  KIV::uint8 m_bVolumesChanged = 0;
  SVEKGraphicOptions m_graphics;
  SVEKOptions m_kept;
  KIV::uint8 m_keptVolumes[kVolumeCount + 2] = {};
  KIV::uint8 m_bLanguageChanged = 0;
  KIV::uint8 m_bGameProgressionChanged = 0;
  SControllerConfigContainer m_oControllerCfg;
  std::string m_languageTableDamage;
};

// The game model: the options record and the start-up state of the game flow.
class CVEK_GameModel : public IObject {
 public:
  CVEK_GameModel();
  ~CVEK_GameModel() override;
  CVEK_GameModel(const CVEK_GameModel&) = delete;
  CVEK_GameModel& operator=(const CVEK_GameModel&) = delete;

  // Applies the stored options (CVEKSettings::ApplyAll); nothing without an options record.
  void ApplySettings();
  void SetStartupState(KIV::int32 state) { m_iStartupState = state; }
  KIV::int32 GetStartupState() const { return m_iStartupState; }
  // Null when it could not be created.
  CVEKSettings* GetSettings() const { return m_pSettings; }

 private:
  KIV::uint8 m_bFlag = 1;
  KIV::int32 m_iValue = 0;
  KIV::int32 m_iStartupState = 0;
  CVEKSettings* m_pSettings = nullptr;
};
