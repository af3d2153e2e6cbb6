/*
 * Holds the settings of each player (wheel, video, riding helps, simulation level) together with
 * one set of sound volumes, and passes them on to the input filter and the controller settings.
 * Nearly all access goes through GetPlayerOptions, which turns a bad index into null: setters then
 * do nothing and getters answer a fallback. Wheel values reach the input axes as soon as they are
 * set, whereas sound volumes wait for ApplySoundOptions. The helps are stored per player, but a
 * getter that honours the simulation level lets a locked database preset override the stored
 * value. Online play works on a copy of the helps made by EnterOnlineMode, and m_bOnlineLevels
 * separately chooses which of two level ids is in use.
 */
#include "gamedata/options/Options.h"

#include "app/VEKSettings.h"
#include "kiv/core/LogContext.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/OptionRecords.h"
#include "db/records/RaceRecords.h"

namespace GameData {

const char* const kSteeringWheelAxisConfigurationPath = "Data/SteeringWheelAxisConfiguration.xml";

namespace {

// GetSimulationLevelId returns a reference, so its answer for an unknown player has to be an
// object that outlives the call.
const CObjectId& NoSimulationLevel() {
  static const CObjectId id;
  return id;
}

// Without a database record the answer is a default-constructed one, so the video getters can read
// a field from it without a null check.
const DB::DefaultVideoOptions& DatabaseDefaultVideo() {
  static const DB::DefaultVideoOptions none;
  const DB::DefaultVideoOptions* video = DB::GetDefaultVideoOptions();
  return video != nullptr ? *video : none;
}

// The percentage taken as unsigned, so that a negative one reads as a large fraction (clamped to 1).
float WheelFraction(KIV::int32 percentage) { return static_cast<float>(static_cast<KIV::uint32>(percentage)) / 100.0f; }

}  // namespace

// Both level ids start on the same entry, so offline and online play agree until one of them is
// set.
Options::RidingHelps::RidingHelps() : SimulationLevelId("LowSimMenu"), OLSimulationLevelId("LowSimMenu") {}

// The ranges are read once for each PlayerOptions constructed, so every player's configurator has
// its own.
Options::PlayerOptions::PlayerOptions() {
  // A missing or unreadable file keeps the default ranges.
  m_Configurator.ReadRanges(kSteeringWheelAxisConfigurationPath);
}

// Hands all six percentages to the configurator as fractions, 25 becoming 0.25, and then writes
// the result into the axes of the input filter. The order matters: Apply has to come last, or the
// axes would keep the values from before.
void Options::PlayerOptions::ApplyWheelOptions() {
  m_Configurator.SetAcceleratorDeadZone(WheelFraction(WheelOptions.AccDeadzone));
  m_Configurator.SetAcceleratorSensitivity(WheelFraction(WheelOptions.AccSensitivity));
  m_Configurator.SetBrakeDeadZone(WheelFraction(WheelOptions.BrakeDeadzone));
  m_Configurator.SetBrakeSensitivity(WheelFraction(WheelOptions.BrakeSensitivity));
  m_Configurator.SetSteerDeadZone(WheelFraction(WheelOptions.SteeringDeadzone));
  m_Configurator.SetSteerLinearity(WheelFraction(WheelOptions.SteeringLinearity));
  m_Configurator.Apply(m_InputFilter.AxesProperties);
}

// The online helps start as a copy of the offline ones. Calling this again overwrites the online
// copy, so changes made to it since the first call are lost.
void Options::PlayerOptions::EnterOnlineMode() {
  m_bIsOnline = true;
  RidingHelpsOnline = RidingHelps;
}

// Two players exist from the start, so indices 0 and 1 are valid unless ResizePlayerOptions
// changes the count.
Options::Options() { ResizePlayerOptions(2); }

// A negative count is refused before the array is touched; otherwise the answer is that of the
// resize.
bool Options::ResizePlayerOptions(int count) { return count >= 0 && m_PlayerOptions.Resize(count); }

// With two players, 0 and 1 give an entry while -1 and 2 give null. The pointer leads into the
// array, so it should not be kept across ResizePlayerOptions.
Options::PlayerOptions* Options::GetPlayerOptions(int index) {
  return index >= 0 && index < m_PlayerOptions.Count() ? &m_PlayerOptions[index] : nullptr;
}

const Options::PlayerOptions* Options::GetPlayerOptions(int index) const {
  return index >= 0 && index < m_PlayerOptions.Count() ? &m_PlayerOptions[index] : nullptr;
}

// Field is a pointer to a member of RidingHelps, which lets one function serve all eight help
// setters. The write goes to the active helps, the same set the getters read when no preset
// overrides them.
template <class T, class Field>
void Options::SetHelp(int index, Field field, const T& value) {
  if (Options::PlayerOptions* player = GetPlayerOptions(index)) Store(player->GetActiveRidingHelps().*field, value);
}

// --- wheel

#define ZEPH_WHEEL_OPTION(Name)                                                          \
  void Options::Set##Name(KIV::int32 value, int index) {                                 \
    Options::PlayerOptions* player = GetPlayerOptions(index);                            \
    if (player == nullptr) return;                                                       \
    Store(player->WheelOptions.Name, value);                                             \
    player->ApplyWheelOptions();                                                         \
  }                                                                                      \
  KIV::int32 Options::Get##Name(int index) const {                                       \
    const Options::PlayerOptions* player = GetPlayerOptions(index);                      \
    return player != nullptr ? player->WheelOptions.Name : 0;                            \
  }
// Each setter stores its one value and then applies all six again, so the axes never lag behind
// the stored options. A getter answers 0 for an unknown player.
ZEPH_WHEEL_OPTION(AccDeadzone)
ZEPH_WHEEL_OPTION(AccSensitivity)
ZEPH_WHEEL_OPTION(BrakeDeadzone)
ZEPH_WHEEL_OPTION(BrakeSensitivity)
ZEPH_WHEEL_OPTION(SteeringLinearity)
ZEPH_WHEEL_OPTION(SteeringDeadzone)
#undef ZEPH_WHEEL_OPTION

void Options::ApplyWheelOptions(int index) {
  // Serves values that reached WheelOptions by another way than the setters above, which already
  // apply them.
  if (Options::PlayerOptions* player = GetPlayerOptions(index)) player->ApplyWheelOptions();
}

// --- video

#define ZEPH_VIDEO_OPTION(Type, Name, Fallback)                                      \
  void Options::Set##Name(Type value, int index) {                                   \
    if (Options::PlayerOptions* player = GetPlayerOptions(index)) Store(player->VideoOptions.Name, value); \
  }                                                                                  \
  Type Options::Get##Name(int index) const {                                         \
    const Options::PlayerOptions* player = GetPlayerOptions(index);                  \
    return player != nullptr ? player->VideoOptions.Name : (Fallback);               \
  }
// The third argument is evaluated inside the getter and only for an unknown player, so the
// database is not asked in the normal case. The names do not always match: ShowPlayerIndicator
// falls back on m_RiderName. Gamma and camera distance use a plain 1.0.
ZEPH_VIDEO_OPTION(KIV::int32, HudAlpha, DatabaseDefaultVideo().m_HudAlpha)
ZEPH_VIDEO_OPTION(bool, MeterUnit, DatabaseDefaultVideo().m_UnitsOfLengthMeters)
ZEPH_VIDEO_OPTION(bool, CelsiusUnit, DatabaseDefaultVideo().m_UnitsOfTemperatureCelsius)
ZEPH_VIDEO_OPTION(bool, MapDirectional, DatabaseDefaultVideo().m_DirectionalHelpMap)
ZEPH_VIDEO_OPTION(bool, ArrowsDirectional, DatabaseDefaultVideo().m_DirectionalHelpArrows)
ZEPH_VIDEO_OPTION(bool, PositionIndicator, DatabaseDefaultVideo().m_PositionIndicator)
ZEPH_VIDEO_OPTION(bool, Timing, DatabaseDefaultVideo().m_Timing)
ZEPH_VIDEO_OPTION(bool, LapIndicator, DatabaseDefaultVideo().m_LapIndicator)
ZEPH_VIDEO_OPTION(bool, Gauge, DatabaseDefaultVideo().m_Gauge)
ZEPH_VIDEO_OPTION(bool, InfoBox, DatabaseDefaultVideo().m_InfoBox)
ZEPH_VIDEO_OPTION(bool, RewindHudEnabled, DatabaseDefaultVideo().m_RewindHud)
ZEPH_VIDEO_OPTION(bool, ShowPlayerIndicator, DatabaseDefaultVideo().m_RiderName)
ZEPH_VIDEO_OPTION(float, GammaCorrection, 1.0f)
ZEPH_VIDEO_OPTION(float, CustomCameraDist, 1.0f)
#undef ZEPH_VIDEO_OPTION

// --- riding helps

void Options::SetAutoBrake(KIV::int32 value, int index) { SetHelp(index, &RidingHelps::AutoBrake, value); }
// The help setters do not look at the simulation level. A value is stored even while a preset
// locks that help, and shows again in the getter once the lock no longer applies or the level is
// not honoured.
void Options::SetJointBrakes(bool value, int index) { SetHelp(index, &RidingHelps::JointBrakes, value); }
void Options::SetSteeringHelp(bool value, int index) { SetHelp(index, &RidingHelps::SteeringHelp, value); }
void Options::SetAutoRiderWeight(bool value, int index) { SetHelp(index, &RidingHelps::AutoRiderWeight, value); }
void Options::SetAutoTransmission(bool value, int index) { SetHelp(index, &RidingHelps::AutoTransmission, value); }
void Options::SetIdealTrajectoryEnabled(bool value, int index) {
  SetHelp(index, &RidingHelps::IdealTrajectoryEnabled, value);
}
void Options::SetIdealTrajectoryAllTrackEnabled(bool value, int index) {
  SetHelp(index, &RidingHelps::IdealTrajectoryAllTrackEnabled, value);
}
void Options::SetRewindsCount(KIV::int32 value, int index) { SetHelp(index, &RidingHelps::RewindsCount, value); }

namespace {
// The rider-options preset of player 0's simulation level, when the getter honours it.
const DB::RiderOptionsPreset* ForcingRiderOptionsPreset(const Options& options, bool honourLevel) {
  // The level is read from player 0 whatever player the getter was asked about, so one level
  // governs the helps of all players. Which of the two ids counts depends on m_bOnlineLevels. When
  // the level is not honoured, no lookup is made.
  return honourLevel ? DB::FindRiderOptionsPreset(options.GetSimulationLevelId(0)) : nullptr;
}
}  // namespace

// A preset's value counts when the preset locks it on the player.
#define ZEPH_HELP_GETTER(Type, Name, Member, Option)                                                \
  Type Options::Get##Name(int index, bool honourLevel) const {                                      \
    const Options::PlayerOptions* player = GetPlayerOptions(index);                                 \
    if (player == nullptr) return Type();                                                           \
    const DB::RiderOptionsPreset* preset = ForcingRiderOptionsPreset(*this, honourLevel);                       \
    if (preset != nullptr && preset->Option.m_Locked) return preset->Option.m_Value;                \
    return player->GetActiveRidingHelps().Member;                                                   \
  }
// The player is checked first, so an unknown index gives false or 0 even if a preset locks the
// help. For example, with 5 rewinds stored and a preset value of 2, the getter answers 2 if the
// preset locks it and 5 if it does not, or if honourLevel is false.
ZEPH_HELP_GETTER(bool, JointBrakes, JointBrakes, m_JointBrakes)
ZEPH_HELP_GETTER(bool, SteeringHelp, SteeringHelp, m_SteeringHelp)
ZEPH_HELP_GETTER(bool, AutoRiderWeight, AutoRiderWeight, m_RiderWeight)
ZEPH_HELP_GETTER(bool, AutoTransmission, AutoTransmission, m_Transmission)
ZEPH_HELP_GETTER(KIV::int32, RewindsCount, RewindsCount, m_Rewinds)
#undef ZEPH_HELP_GETTER

KIV::int32 Options::GetAutoBrake(int index, bool honourLevel) const {
  // Written out by hand because the lock carries no value of its own here: it names another
  // database record that holds it.
  const Options::PlayerOptions* player = GetPlayerOptions(index);
  if (player == nullptr) return 0;
  const DB::RiderOptionsPreset* preset = ForcingRiderOptionsPreset(*this, honourLevel);
  if (preset != nullptr && preset->m_AutoBrakes.m_Locked) {
    const DB::AutoBrakesPreset* autoBrakes = DB::FindAutoBrakesPreset(preset->m_AutoBrakes.m_Preset);
    // Once the preset locks the help, the player's own value is out of play. A reference that
    // finds no record therefore gives 0, not the stored setting.
    return autoBrakes != nullptr ? autoBrakes->m_Value : 0;
  }
  return player->GetActiveRidingHelps().AutoBrake;
}

// Follows the same path as GetAutoBrake: the lock names a switch record, and a record that is not
// found reads as disabled.
bool Options::GetIdealTrajectoryEnabled(int index, bool honourLevel) const {
  const Options::PlayerOptions* player = GetPlayerOptions(index);
  if (player == nullptr) return false;
  const DB::RiderOptionsPreset* preset = ForcingRiderOptionsPreset(*this, honourLevel);
  if (preset != nullptr && preset->m_IdealTrajectory.m_Locked) {
    const DB::SwitchPreset* trajectory = DB::FindIdealTrajectoryPreset(preset->m_IdealTrajectory.m_Preset);
    return trajectory != nullptr && trajectory->m_Enabled;
  }
  return player->GetActiveRidingHelps().IdealTrajectoryEnabled;
}

bool Options::GetIdealTrajectoryAllTrackEnabled(int index, bool honourLevel) const {
  const Options::PlayerOptions* player = GetPlayerOptions(index);
  if (player == nullptr) return false;
  const DB::RiderOptionsPreset* preset = ForcingRiderOptionsPreset(*this, honourLevel);
  // One lock, m_IdealTrajectory, governs both trajectory getters, so they are always overridden
  // together.
  if (preset != nullptr && preset->m_IdealTrajectory.m_Locked) {
    const DB::SwitchPreset* trajectory = DB::FindIdealTrajectoryPreset(preset->m_IdealTrajectory.m_Preset);
    // The field has the opposite sense of the answer: m_Second set gives false, m_Second clear
    // gives true. m_Enabled is not consulted, so this can be true while GetIdealTrajectoryEnabled
    // is false; whoever needs to know whether the line is shown has to ask both.
    return trajectory != nullptr && !trajectory->m_Second;
  }
  return player->GetActiveRidingHelps().IdealTrajectoryAllTrackEnabled;
}

// --- simulation level and online play

void Options::SetSimulationLevelId(const CObjectId& id, int index) {
  // Sets only the id. The helps themselves are not rewritten, as the getters look up the level's
  // preset each time they are asked.
  Options::PlayerOptions* player = GetPlayerOptions(index);
  if (player == nullptr) return;
  Options::RidingHelps& helps = player->GetActiveRidingHelps();
  // The comparison has to come before the assignment below, which would make both ids equal. Only
  // a real change of the offline level marks the options as changed; setting the same id again, or
  // setting the online level, does not.
  if (id != helps.SimulationLevelId && !m_bOnlineLevels) m_bChanged = true;
  (m_bOnlineLevels ? helps.OLSimulationLevelId : helps.SimulationLevelId) = id;
}

// The reference is to the stored id itself, so a later SetSimulationLevelId shows through it. Copy
// the id if the old value is needed.
const CObjectId& Options::GetSimulationLevelId(int index) const {
  const Options::PlayerOptions* player = GetPlayerOptions(index);
  if (player == nullptr) return NoSimulationLevel();
  const Options::RidingHelps& helps = player->GetActiveRidingHelps();
  return m_bOnlineLevels ? helps.OLSimulationLevelId : helps.SimulationLevelId;
}

// Works on the active helps of each player and leaves the offline id as it was. m_bChanged is not
// set, in line with SetSimulationLevelId for the online level.
void Options::CopySimulationLevelToOnline() {
  for (Options::PlayerOptions& player : m_PlayerOptions) {
    Options::RidingHelps& helps = player.GetActiveRidingHelps();
    helps.OLSimulationLevelId = helps.SimulationLevelId;
  }
}

// Switches the helps of every player but leaves m_bOnlineLevels alone, so the choice between the
// two level ids is made separately.
void Options::EnterOnlineMode() {
  for (Options::PlayerOptions& player : m_PlayerOptions) player.EnterOnlineMode();
}

// --- defaults and sound

void Options::ApplyDefaults(const DB::DefaultRaceOptionsContextList& defaults, int index) {
  // An unknown index skips only the player's part; the sound defaults below are applied
  // regardless.
  if (Options::PlayerOptions* player = GetPlayerOptions(index)) {
    Options::VideoOptions& video = player->VideoOptions;
    const DB::DefaultVideoOptions& source = defaults.m_Video;
    video.HudAlpha = source.m_HudAlpha;
    video.MeterUnit = source.m_UnitsOfLengthMeters;
    video.CelsiusUnit = source.m_UnitsOfTemperatureCelsius;
    video.MapDirectional = source.m_DirectionalHelpMap;
    video.ArrowsDirectional = source.m_DirectionalHelpArrows;
    video.PositionIndicator = source.m_PositionIndicator;
    video.Timing = source.m_Timing;
    video.LapIndicator = source.m_LapIndicator;
    video.Gauge = source.m_Gauge;
    video.ShowPlayerIndicator = source.m_RiderName;
    video.InfoBox = source.m_InfoBox;
    video.RewindHudEnabled = source.m_RewindHud;
    // Gamma comes from a record of its own and not from the video defaults. The camera distance
    // and the wheel options get no default here and keep their values.
    video.GammaCorrection = defaults.m_Gamma.m_DefaultCorrection;
    // From here on the setters are used, so the values land in the active helps and the level in
    // whichever id m_bOnlineLevels selects. A different offline level therefore also marks the
    // options as changed.
    SetSimulationLevelId(defaults.m_SimulationLevel, index);
    SetJointBrakes(defaults.m_JointBrakes, index);
    SetAutoBrake(defaults.m_AutoBrake, index);
    SetSteeringHelp(defaults.m_SteeringHelp, index);
    SetAutoRiderWeight(defaults.m_RiderWeightAuto, index);
    SetIdealTrajectoryEnabled(defaults.m_IdealTrajectoryEnabled, index);
    SetIdealTrajectoryAllTrackEnabled(defaults.m_IdealTrajectoryAllTrack, index);
    SetAutoTransmission(defaults.m_TransmissionAuto, index);
    SetRewindsCount(defaults.m_RewindsCount, index);
  }
  // The volumes belong to all players together, so applying the defaults for one index resets them
  // for everyone. They are only stored here; ApplySoundOptions makes them take effect.
  const DB::DefaultAudioOptions& audio = defaults.m_Audio;
  m_SoundOptions.RaceEffectsVolume = audio.m_EffectsVolume;
  m_SoundOptions.SpecialEffectsVolume = audio.m_SpecialEffectsVolume;
  m_SoundOptions.MusicRaceVolume = audio.m_RaceMusicVolume;
  m_SoundOptions.MusicMenuVolume = audio.m_MenuMusicVolume;
  m_SoundOptions.SpeechVolume = audio.m_SpeechVolume;
  m_SoundOptions.EngineVolume = audio.m_EngineVolume;
  m_SoundOptions.MenuEffectsVolume = audio.m_MenuEffectsVolume;
}

// Keeps the settings and, next to them, the pointer to their key bindings that is saved with the
// options. Null clears both. The settings are not owned here and must outlive their use by
// ApplySoundOptions and KeepControllerBindingsSaved.
void Options::SetControllerConfig(CVEKSettings* settings) {
  m_poControllerConfig = settings;
  m_pSavedControllerConfig = settings != nullptr ? settings->GetSavedControllerConfigs() : nullptr;
}

// Called after the options were read back, it tells whether the bindings came with them and
// reconnects the field if they did not. The answer is false as well when there are no settings or
// they have no bindings.
bool Options::KeepControllerBindingsSaved() {
  static const KIV::LogContext log("/GAME/OPTIONS");
  SaveSystem::Serializable* bindings = m_poControllerConfig != nullptr ? m_poControllerConfig->GetSavedControllerConfigs() : nullptr;
  if (bindings == nullptr) return false;
  // A save without the record read the field back as null.
  const bool held = m_pSavedControllerConfig == bindings;
  if (!held) {
    log.Info("the saved options hold no key bindings: the default bindings are kept");
    // Points the field at the live bindings again, so that the options refer to them from now on.
    m_pSavedControllerConfig = bindings;
  } else {
    log.Info("the key bindings were read back with the options");
  }
  // This is the state found on entry: the answer stays false even though the field has just been
  // reconnected.
  return held;
}

// Copies the stored volumes into the settings and has them applied; until then a change to
// m_SoundOptions has no effect there. Without settings nothing happens.
void Options::ApplySoundOptions() {
  if (m_poControllerConfig == nullptr) return;
  KIV::uint8* volumes = m_poControllerConfig->EditVolumes();
  if (volumes != nullptr) {
    // Brings a volume to a tenth and drops the remainder: 100 gives 10, 75 gives 7 and 9 gives 0.
    // Volumes must not be negative, because the value is taken as unsigned and then cut to 8 bits,
    // which would turn -10 into 152.
    auto tenth = [](KIV::int32 volume) { return static_cast<KIV::uint8>(static_cast<KIV::uint32>(volume) / 10u); };
    // The slot numbers are those of the settings' volume table and do not follow the order of the
    // fields in m_SoundOptions.
    volumes[6] = tenth(m_SoundOptions.EngineVolume);
    volumes[2] = tenth(m_SoundOptions.RaceEffectsVolume);
    volumes[3] = tenth(m_SoundOptions.SpecialEffectsVolume);
    volumes[1] = tenth(m_SoundOptions.MusicMenuVolume);
    volumes[0] = tenth(m_SoundOptions.MusicRaceVolume);
    volumes[5] = tenth(m_SoundOptions.SpeechVolume);
  }
  // Runs even when there is no volume table to fill, so the other settings are still applied.
  m_poControllerConfig->Apply();
}

// --- the modules' per-player values

InputFilter::Properties* Options::GetPlayerOptionsBlock(int index) {
  // Gives write access to the same filter whose axes ApplyWheelOptions fills, so axis values
  // changed through this pointer last only until the wheel options are applied again.
  Options::PlayerOptions* player = GetPlayerOptions(index);
  return player != nullptr ? &player->m_InputFilter : nullptr;
}

#define ZEPH_PLAYER_VALUE(Type, Name, Member)                                                  \
  void Options::Set##Name(Type value, int index) {                                             \
    if (Options::PlayerOptions* player = GetPlayerOptions(index)) Store(player->Member, value); \
  }                                                                                            \
  Type Options::Get##Name(int index) const {                                                   \
    const Options::PlayerOptions* player = GetPlayerOptions(index);                            \
    return player != nullptr ? player->Member : Type();                                        \
  }
// Plain stored values with no database fallback: an unknown player reads as false or 0, which a
// caller cannot tell from a stored false or 0.
ZEPH_PLAYER_VALUE(bool, PlayerFlag, m_bPlayerFlag)
ZEPH_PLAYER_VALUE(KIV::int32, PlayerValue, m_PlayerValue)
ZEPH_PLAYER_VALUE(KIV::int32, PlayerValueA, m_PlayerValueA)
ZEPH_PLAYER_VALUE(KIV::int32, PlayerValueB, m_PlayerValueB)
#undef ZEPH_PLAYER_VALUE

}  // namespace GameData
