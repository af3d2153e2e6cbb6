/*
 * Serves the player's options to the menus and the race by passing most reads and writes straight
 * to the options record. Volumes take a longer path: a setter updates the module's own copy and
 * the sound settings, and the record receives the copies only in StoreVolumes. Gamma, riding helps
 * and the ideal line are stored first and take effect in a separate Apply call. Wheel values,
 * gamma and camera distance belong to player 0, while the HUD and riding-help values follow
 * CurrentPlayer, which is worked out afresh on each call. Nearly every method tolerates a null
 * record, doing nothing or returning a fallback.
 */
#include "modules/options/DefaultOptionsModule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/VEKSettings.h"
#include "cameralib/GlobalBrightnessOffset.h"
#include "db/RaceLookups.h"
#include "db/records/OptionRecords.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/options/Options.h"
#include "gamelib/raceelements/SplineHelperRaceElement.h"
#include "genericlib/queries/CachedMetadataQuery.h"
#include "kiv/core/LogContext.h"
#include "modules/Module.h"
#include "modules/options/OptionsAccess.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/VehicleData.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

const ClassID DefaultOptionsModule::s_ClassID("DefaultOptionsModule", &IOptionsModule::s_ClassID);
const char* const DefaultOptionsModule::kChangedEvent = "UI/Options/Changed";

namespace {

// The function-local static is built on the first call, so logging does not depend on the order in
// which static objects of different source files are initialised.
const KIV::LogContext& OptionsModuleLog() {
  static const KIV::LogContext log("/GAME/MODULES/OPTIONS");
  return log;
}


// The settings' volume bytes (value / 10).
enum SettingsByte { kByteMusicRace, kByteMusicMenu, kByteRaceEffects, kByteSpecialEffects, kByteMenuEffects, kByteSpeech, kByteEngine };

}  // namespace

// Takes its starting state from the record without touching the sound: the volumes go into the
// copies as they are, with no clamping and no Apply. ApplyAll is the call that makes them heard.
// With a null record both the wheel snapshot and the volume copies keep the 50s from their member
// initialisers.
DefaultOptionsModule::DefaultOptionsModule(GameData::Options* options, void* application)
    : m_pOptions(options), m_pApplication(application) {
  if (m_pOptions != nullptr) {
    SaveWheelOptions();
    const GameData::Options::SoundOptions& sound = m_pOptions->m_SoundOptions;
    m_Volumes[kEngine] = sound.EngineVolume;
    m_Volumes[kMusicRace] = sound.MusicRaceVolume;
    m_Volumes[kMusicMenu] = sound.MusicMenuVolume;
    m_Volumes[kRaceEffects] = sound.RaceEffectsVolume;
    m_Volumes[kSpecialEffects] = sound.SpecialEffectsVolume;
    m_Volumes[kMenuEffects] = sound.MenuEffectsVolume;
    m_Volumes[kSpeech] = sound.SpeechVolume;
  }
  // The node is fetched once and kept, so firing the event needs no lookup by name. Without a
  // registry it stays null and FireChanged does nothing.
  if (EventRegistry* registry = EventRegistry::GetInstance()) m_pChangedNode = registry->AcquireNode(kChangedEvent, 0, false);
}

// Gives back the event node taken in the constructor. The registry is looked up again because it
// may be gone by now, in which case the node pointer is simply dropped. The options record is not
// deleted, as the module does not own it.
DefaultOptionsModule::~DefaultOptionsModule() {
  if (m_pChangedNode != nullptr) {
    if (EventRegistry* registry = EventRegistry::GetInstance()) registry->ReleaseNode(m_pChangedNode);
    m_pChangedNode = nullptr;
  }
  m_Listeners.Free();
}

// Picks the player index that the "current player" methods hand to the record. It asks the profile
// module every time, so a change of main pad takes effect with the next call. A main pad of 1
// gives player 1, while -1 or no profile module gives player 0. There is no upper limit here, so
// callers with fixed-size targets check the index themselves.
int DefaultOptionsModule::CurrentPlayer() {
  // The first held pad; a slot emptied by RemovePad (-1) leaves player 0.
  IPlayerProfileModule* profiles = FindModuleOf<IPlayerProfileModule>(handler);
  if (profiles == nullptr) return 0;
  const int pad = profiles->GetMainPad();
  return pad < 0 ? 0 : pad;
}

// The controller configuration attached to the record wins over the global settings object. The
// result can be null when neither exists, so each caller tests it before use.
CVEKSettings* DefaultOptionsModule::Settings() const {
  if (m_pOptions != nullptr && m_pOptions->GetControllerConfig() != nullptr) return m_pOptions->GetControllerConfig();
  return CVEKSettings::GetInstance();
}

void DefaultOptionsModule::FireChanged() {
  if (m_pChangedNode != nullptr) m_pChangedNode->Fire(nullptr, nullptr);
}

// ---- listeners, online mode

void DefaultOptionsModule::AddListener(IOptionsListener* listener) { m_Listeners.PushBack(listener); }

// Takes out the one entry that Find reports and ignores a listener that is not in the list.
// AddListener does not look for duplicates, so a listener added twice needs two removals.
void DefaultOptionsModule::RemoveListener(IOptionsListener* listener) {
  const int index = m_Listeners.Find(listener);
  if (index >= 0) m_Listeners.EraseAt(index);
}

// Tells the registered listeners in the order they were added. This is separate from the
// "UI/Options/Changed" event, which FireChanged raises; neither triggers the other.
void DefaultOptionsModule::NotifyListeners() {
  // By index: a listener may leave the list while it is told.
  for (int i = 0; i < m_Listeners.Count(); ++i) {
    if (m_Listeners[i] != nullptr) m_Listeners[i]->OnOptionsChanged();
  }
}

// Brings the stored options into effect. LoadVolumes must run before StoreVolumes: it replaces the
// copies with the record's values clamped to 0-100, and the store then writes them back. A
// recorded volume of 130 is therefore played as 100 and ends up as 100 in the record. In the other
// order the old copies would overwrite the record first.
void DefaultOptionsModule::ApplyAll() {
  ApplyGamma();
  LoadVolumes();
  StoreVolumes();
}

// Zero selects offline; any other number counts as online.
void DefaultOptionsModule::SetOnlineMode(KIV::int32 online) {
  if (m_pOptions != nullptr) m_pOptions->SetOnlineLevels(online != 0);
}

void DefaultOptionsModule::CopySimulationLevelToOnline() {
  if (m_pOptions != nullptr) m_pOptions->CopySimulationLevelToOnline();
}

// ---- wheel (player 0)

void DefaultOptionsModule::SetAccDeadzone(KIV::int32 value) {
  if (m_pOptions != nullptr) m_pOptions->SetAccDeadzone(value, 0);
}
void DefaultOptionsModule::SetAccSensitivity(KIV::int32 value) {
  if (m_pOptions != nullptr) m_pOptions->SetAccSensitivity(value, 0);
}
void DefaultOptionsModule::SetBrakeDeadzone(KIV::int32 value) {
  if (m_pOptions != nullptr) m_pOptions->SetBrakeDeadzone(value, 0);
}
void DefaultOptionsModule::SetBrakeSensitivity(KIV::int32 value) {
  if (m_pOptions != nullptr) m_pOptions->SetBrakeSensitivity(value, 0);
}
void DefaultOptionsModule::SetSteeringLinearity(KIV::int32 value) {
  if (m_pOptions != nullptr) m_pOptions->SetSteeringLinearity(value, 0);
}
void DefaultOptionsModule::SetSteeringDeadzone(KIV::int32 value) {
  if (m_pOptions != nullptr) m_pOptions->SetSteeringDeadzone(value, 0);
}
KIV::int32 DefaultOptionsModule::GetAccDeadzone() { return m_pOptions != nullptr ? m_pOptions->GetAccDeadzone(0) : 0; }
KIV::int32 DefaultOptionsModule::GetAccSensitivity() { return m_pOptions != nullptr ? m_pOptions->GetAccSensitivity(0) : 0; }
KIV::int32 DefaultOptionsModule::GetBrakeDeadzone() { return m_pOptions != nullptr ? m_pOptions->GetBrakeDeadzone(0) : 0; }
KIV::int32 DefaultOptionsModule::GetBrakeSensitivity() {
  return m_pOptions != nullptr ? m_pOptions->GetBrakeSensitivity(0) : 0;
}
KIV::int32 DefaultOptionsModule::GetSteeringLinearity() {
  return m_pOptions != nullptr ? m_pOptions->GetSteeringLinearity(0) : 0;
}
KIV::int32 DefaultOptionsModule::GetSteeringDeadzone() {
  return m_pOptions != nullptr ? m_pOptions->GetSteeringDeadzone(0) : 0;
}

// Remembers player 0's six wheel values so that RestoreWheelOptions can undo later edits. The
// constructor calls it too, so a restore without an earlier explicit save returns to the values
// the module started with. Each call overwrites the previous snapshot, which makes this a single
// level of undo.
void DefaultOptionsModule::SaveWheelOptions() {
  if (m_pOptions == nullptr) return;
  m_WheelSnapshot[0] = m_pOptions->GetAccDeadzone(0);
  m_WheelSnapshot[1] = m_pOptions->GetAccSensitivity(0);
  m_WheelSnapshot[2] = m_pOptions->GetBrakeDeadzone(0);
  m_WheelSnapshot[3] = m_pOptions->GetBrakeSensitivity(0);
  m_WheelSnapshot[4] = m_pOptions->GetSteeringLinearity(0);
  m_WheelSnapshot[5] = m_pOptions->GetSteeringDeadzone(0);
}

// Each index must name the same value as in SaveWheelOptions; a swap in one of the two would put,
// say, a deadzone into a sensitivity. The snapshot is left intact, so restoring twice gives the
// same result.
void DefaultOptionsModule::RestoreWheelOptions() {
  SetAccDeadzone(m_WheelSnapshot[0]);
  SetAccSensitivity(m_WheelSnapshot[1]);
  SetBrakeDeadzone(m_WheelSnapshot[2]);
  SetBrakeSensitivity(m_WheelSnapshot[3]);
  SetSteeringLinearity(m_WheelSnapshot[4]);
  SetSteeringDeadzone(m_WheelSnapshot[5]);
}

// Hands out player 0's control block from the record itself, not a copy, so the caller must not
// keep the pointer longer than the record lives.
InputFilter::Properties* DefaultOptionsModule::GetPlayerControlBlock() {
  return m_pOptions != nullptr ? m_pOptions->GetPlayerOptionsBlock(0) : nullptr;
}

// ---- the current player's small values

bool DefaultOptionsModule::GetMotionEnabled() { return m_pOptions != nullptr && m_pOptions->GetPlayerFlag(CurrentPlayer()); }
void DefaultOptionsModule::SetMotionEnabled(bool value) {
  if (m_pOptions != nullptr) m_pOptions->SetPlayerFlag(value, CurrentPlayer());
}
KIV::int32 DefaultOptionsModule::GetMotionSensitivity() {
  return m_pOptions != nullptr ? m_pOptions->GetPlayerValueA(CurrentPlayer()) : 0;
}
void DefaultOptionsModule::SetMotionSensitivity(KIV::int32 value) {
  if (m_pOptions != nullptr) m_pOptions->SetPlayerValueA(value, CurrentPlayer());
}
KIV::int32 DefaultOptionsModule::GetMoveSensitivity() {
  return m_pOptions != nullptr ? m_pOptions->GetPlayerValueB(CurrentPlayer()) : 0;
}
void DefaultOptionsModule::SetMoveSensitivity(KIV::int32 value) {
  if (m_pOptions != nullptr) m_pOptions->SetPlayerValueB(value, CurrentPlayer());
}
KIV::int32 DefaultOptionsModule::GetControlSchemeIndex() {
  return m_pOptions != nullptr ? m_pOptions->GetPlayerValue(CurrentPlayer()) : 0;
}
void DefaultOptionsModule::SetControlSchemeIndex(KIV::int32 value) {
  if (m_pOptions != nullptr) m_pOptions->SetPlayerValue(value, CurrentPlayer());
}

// Works on the player index it is given, not on the current player. The field is written directly,
// so the changed flag has to be raised here by hand.
void DefaultOptionsModule::SetCameraIndex(KIV::int32 value, int index) {
  if (m_pOptions == nullptr) return;
  GameData::Options::PlayerOptions* player = m_pOptions->GetPlayerOptions(index);
  // Choosing the camera that is already set leaves the changed flag alone, so it does not by
  // itself make the options look edited.
  if (player == nullptr || player->CameraIndex == value) return;
  player->CameraIndex = value;
  m_pOptions->SetChanged(true);
}

KIV::int32 DefaultOptionsModule::GetCameraIndex(int index) {
  const GameData::Options::PlayerOptions* player = m_pOptions != nullptr ? m_pOptions->GetPlayerOptions(index) : nullptr;
  return player != nullptr ? player->CameraIndex : 0;
}

// ---- changed flags

bool DefaultOptionsModule::HasChanged() {
  const bool record = m_pOptions != nullptr && m_pOptions->IsChanged();
  CVEKSettings* settings = Settings();
  // An edit on either side is enough: the game options record and the controller and sound
  // settings each carry a changed flag of their own.
  return record || (settings != nullptr && settings->GetCurrent().changed != 0);
}

// Passes the same state to both places, so one call with false after saving covers the record as
// well as the settings.
void DefaultOptionsModule::SetChanged(bool changed) {
  if (m_pOptions != nullptr) m_pOptions->SetChanged(changed);
  if (CVEKSettings* settings = Settings()) settings->Snapshot().changed = changed ? 1 : 0;
}

bool DefaultOptionsModule::GetAuxiliaryFlag() { return m_pOptions != nullptr && m_pOptions->GetModuleFlag(); }
void DefaultOptionsModule::SetAuxiliaryFlag(bool value) {
  if (m_pOptions != nullptr) m_pOptions->SetModuleFlag(value);
}

// ---- volumes

void DefaultOptionsModule::SetVolume(Volume volume, int settingsByte, KIV::int32 value) {
  // The menus work in 0-100; anything else would drive the mixer past its range.
  value = value < 0 ? 0 : (value > 100 ? 100 : value);
  // The copy is updated before the settings are looked up, so the chosen value is kept for
  // StoreVolumes even when there are no settings to play it through.
  m_Volumes[volume] = value;
  CVEKSettings* settings = Settings();
  if (settings == nullptr) return;
  KIV::uint8* bytes = settings->EditVolumes();
  if (bytes == nullptr) return;
  // The settings hold coarser steps than the menus. A value of 75 becomes 7, 100 becomes 10, and
  // anything from 0 to 9 becomes 0. The exact 75 survives only in m_Volumes, which is why the
  // record is filled from there and not from these bytes. The clamp above also keeps the unsigned
  // cast from turning a negative value into a huge one.
  bytes[settingsByte] = static_cast<KIV::uint8>(static_cast<KIV::uint32>(value) / 10u);
  settings->Apply();
}

void DefaultOptionsModule::SetEngineVolume(KIV::int32 value) { SetVolume(kEngine, kByteEngine, value); }
void DefaultOptionsModule::SetRaceEffectsVolume(KIV::int32 value) { SetVolume(kRaceEffects, kByteRaceEffects, value); }
void DefaultOptionsModule::SetSpecialEffectsVolume(KIV::int32 value) {
  SetVolume(kSpecialEffects, kByteSpecialEffects, value);
}
void DefaultOptionsModule::SetMenuEffectsVolume(KIV::int32 value) { SetVolume(kMenuEffects, kByteMenuEffects, value); }
void DefaultOptionsModule::SetMusicMenuVolume(KIV::int32 value) { SetVolume(kMusicMenu, kByteMusicMenu, value); }
void DefaultOptionsModule::SetMusicRaceVolume(KIV::int32 value) { SetVolume(kMusicRace, kByteMusicRace, value); }
void DefaultOptionsModule::SetSpeechVolume(KIV::int32 value) { SetVolume(kSpeech, kByteSpeech, value); }

// Like the other volume getters, this reads the record and not the copy. With 50 stored,
// SetEngineVolume(80) is heard at once but the getter still answers 50 until StoreVolumes runs;
// GetVolumeCopy gives the 80.
KIV::int32 DefaultOptionsModule::GetEngineVolume() { return m_pOptions != nullptr ? m_pOptions->m_SoundOptions.EngineVolume : 0; }
KIV::int32 DefaultOptionsModule::GetRaceEffectsVolume() {
  return m_pOptions != nullptr ? m_pOptions->m_SoundOptions.RaceEffectsVolume : 0;
}
KIV::int32 DefaultOptionsModule::GetSpecialEffectsVolume() {
  return m_pOptions != nullptr ? m_pOptions->m_SoundOptions.SpecialEffectsVolume : 0;
}
KIV::int32 DefaultOptionsModule::GetMenuEffectsVolume() {
  return m_pOptions != nullptr ? m_pOptions->m_SoundOptions.MenuEffectsVolume : 0;
}
KIV::int32 DefaultOptionsModule::GetMusicMenuVolume() {
  return m_pOptions != nullptr ? m_pOptions->m_SoundOptions.MusicMenuVolume : 0;
}
KIV::int32 DefaultOptionsModule::GetMusicRaceVolume() {
  return m_pOptions != nullptr ? m_pOptions->m_SoundOptions.MusicRaceVolume : 0;
}
KIV::int32 DefaultOptionsModule::GetSpeechVolume() { return m_pOptions != nullptr ? m_pOptions->m_SoundOptions.SpeechVolume : 0; }

// Commits the volume copies to the record, the step an options page needs when its changes are to
// be kept. The volume bytes are not rewritten here because SetVolume already set them; the
// settings are only applied again.
void DefaultOptionsModule::StoreVolumes() {
  if (m_pOptions == nullptr) return;
  GameData::Options::SoundOptions& sound = m_pOptions->m_SoundOptions;
  sound.EngineVolume = m_Volumes[kEngine];
  sound.MusicRaceVolume = m_Volumes[kMusicRace];
  sound.MusicMenuVolume = m_Volumes[kMusicMenu];
  sound.RaceEffectsVolume = m_Volumes[kRaceEffects];
  sound.SpecialEffectsVolume = m_Volumes[kSpecialEffects];
  sound.MenuEffectsVolume = m_Volumes[kMenuEffects];
  sound.SpeechVolume = m_Volumes[kSpeech];
  if (CVEKSettings* settings = Settings()) settings->Apply();
}

// Drops volume changes that were not stored and goes back to the record's values. If the record
// holds 50 and the slider was moved to 80, the copy returns to 50 and the settings byte to 5. Each
// setter applies the settings, so one load means up to seven applies.
void DefaultOptionsModule::LoadVolumes() {
  if (m_pOptions == nullptr) return;
  // Taken by value, so all seven calls below use the volumes as they were before the first apply.
  const GameData::Options::SoundOptions sound = m_pOptions->m_SoundOptions;
  SetEngineVolume(sound.EngineVolume);
  SetRaceEffectsVolume(sound.RaceEffectsVolume);
  SetSpecialEffectsVolume(sound.SpecialEffectsVolume);
  SetMenuEffectsVolume(sound.MenuEffectsVolume);
  SetMusicMenuVolume(sound.MusicMenuVolume);
  SetMusicRaceVolume(sound.MusicRaceVolume);
  SetSpeechVolume(sound.SpeechVolume);
}

// ---- HUD (current player)

void DefaultOptionsModule::SetHudAlpha(KIV::int32 value) {
  if (m_pOptions != nullptr) m_pOptions->SetHudAlpha(value, CurrentPlayer());
}
void DefaultOptionsModule::SetMeterUnit(bool value) {
  if (m_pOptions == nullptr) return;
  m_pOptions->SetMeterUnit(value, CurrentPlayer());
  // Told even when the unit stays: the HUD pages refresh on it.
  FireChanged();
}
void DefaultOptionsModule::SetCelsiusUnit(bool value) {
  if (m_pOptions == nullptr) return;
  m_pOptions->SetCelsiusUnit(value, CurrentPlayer());
  FireChanged();
}
void DefaultOptionsModule::SetMapDirectional(bool value) {
  if (m_pOptions != nullptr) m_pOptions->SetMapDirectional(value, CurrentPlayer());
}
void DefaultOptionsModule::SetArrowsDirectional(bool value) {
  if (m_pOptions != nullptr) m_pOptions->SetArrowsDirectional(value, CurrentPlayer());
}
void DefaultOptionsModule::SetPositionIndicator(bool value) {
  if (m_pOptions != nullptr) m_pOptions->SetPositionIndicator(value, CurrentPlayer());
}
void DefaultOptionsModule::SetTiming(bool value) {
  if (m_pOptions != nullptr) m_pOptions->SetTiming(value, CurrentPlayer());
}
void DefaultOptionsModule::SetLapIndicator(bool value) {
  if (m_pOptions != nullptr) m_pOptions->SetLapIndicator(value, CurrentPlayer());
}
void DefaultOptionsModule::SetGauge(bool value) {
  if (m_pOptions != nullptr) m_pOptions->SetGauge(value, CurrentPlayer());
}
void DefaultOptionsModule::SetShowPlayerIndicator(bool value) {
  if (m_pOptions != nullptr) m_pOptions->SetShowPlayerIndicator(value, CurrentPlayer());
}
void DefaultOptionsModule::SetInfoBox(bool value) {
  if (m_pOptions != nullptr) m_pOptions->SetInfoBox(value, CurrentPlayer());
}
void DefaultOptionsModule::SetRewindHudEnabled(bool value) {
  if (m_pOptions != nullptr) m_pOptions->SetRewindHudEnabled(value, CurrentPlayer());
}

// Only stores the percentage, for player 0; the picture changes when ApplyGamma runs. The finite
// test has to come before the clamp, since comparisons with NaN are false and it would pass
// through. A value of 130 is stored as 100 and -5 as 0.
void DefaultOptionsModule::SetGammaCorrection(float value) {
  // A percentage; a value that is no number is refused (it would reach the renderer).
  if (m_pOptions == nullptr || !std::isfinite(value)) return;
  m_pOptions->SetGammaCorrection(std::clamp(value, 0.0f, 100.0f), 0);
}

// Turns the stored percentage into two outputs: a value inside the database's gamma range for the
// world, and a brightness offset from -1 to 1.
void DefaultOptionsModule::ApplyGamma() {
  if (m_pOptions == nullptr) return;
  IOptionsWorldAccess* world = GetOptionsWorldAccess();
  // A world access that has no application yet stops everything, the offset included. With no
  // world access at all the method goes on and still sets the offset.
  if (world != nullptr && !world->HasApplication()) return;
  // A loaded percentage outside 0-100 (or no number) is read as its nearest sound value.
  const float stored = m_pOptions->GetGammaCorrection(0);
  // A stored value that is not finite becomes 0.5, the middle of the scale, instead of one of its
  // ends.
  const float g = std::isfinite(stored) ? std::clamp(stored, 0.0f, 100.0f) * 0.01f : 0.5f;
  // Linear mapping from 0-1 onto the database range: with limits of 1 and 3, a stored 75 gives 1 +
  // 0.75 * 2 = 2.5. Without a range entry the world option is left as it was.
  if (const DB::ValueRange* range = DB::GetDefaultGammaOptions()) {
    if (world != nullptr) world->ApplyWorldOption(range->m_MinValue + g * (range->m_MaxValue - range->m_MinValue));
  }
  // Centres the scale on zero: 50 percent gives 0, 75 gives 0.5, 0 gives -1 and 100 gives 1.
  GlobalBrightnessOffset = 2.0f * g - 1.0f;
}

// Infinite and NaN distances are dropped and the old one stays. Finite values are passed on
// without a range check here.
void DefaultOptionsModule::SetCustomCameraDist(float value) {
  if (m_pOptions != nullptr && std::isfinite(value)) m_pOptions->SetCustomCameraDist(value, 0);
}

// The index counts only when useIndex is true; otherwise it is ignored and the current player is
// read. Without a record the database's default video options answer, and without those the result
// is 0.
KIV::int32 DefaultOptionsModule::GetHudAlpha(bool useIndex, int index) {
  if (m_pOptions != nullptr) return m_pOptions->GetHudAlpha(useIndex ? index : CurrentPlayer());
  const DB::DefaultVideoOptions* defaults = DB::GetDefaultVideoOptions();
  return defaults != nullptr ? defaults->m_HudAlpha : 0;
}

// Shared body of the HUD flag getters. The getter is a pointer to a const member of the record
// class, called with the chosen player. The fallback is an ordinary argument, so callers work it
// out even when a record exists and it goes unused.
bool DefaultOptionsModule::VideoFlag(bool useIndex, int index, bool (GameData::Options::*getter)(int) const, bool fallback) {
  if (m_pOptions != nullptr) return (m_pOptions->*getter)(useIndex ? index : CurrentPlayer());
  return fallback;
}

namespace {
// The field is a template argument, so each HUD flag gets its own small reader of the database
// defaults. Missing defaults read as false.
template <bool DB::DefaultVideoOptions::*Member>
bool DefaultFlag() {
  const DB::DefaultVideoOptions* defaults = DB::GetDefaultVideoOptions();
  return defaults != nullptr && defaults->*Member;
}
}  // namespace

bool DefaultOptionsModule::GetMeterUnit(bool useIndex, int index) {
  return VideoFlag(useIndex, index, &GameData::Options::GetMeterUnit, DefaultFlag<&DB::DefaultVideoOptions::m_UnitsOfLengthMeters>());
}
bool DefaultOptionsModule::GetCelsiusUnit(bool useIndex, int index) {
  return VideoFlag(useIndex, index, &GameData::Options::GetCelsiusUnit,
                   DefaultFlag<&DB::DefaultVideoOptions::m_UnitsOfTemperatureCelsius>());
}
bool DefaultOptionsModule::GetMapDirectional(bool useIndex, int index) {
  return VideoFlag(useIndex, index, &GameData::Options::GetMapDirectional,
                   DefaultFlag<&DB::DefaultVideoOptions::m_DirectionalHelpMap>());
}
bool DefaultOptionsModule::GetArrowsDirectional(bool useIndex, int index) {
  return VideoFlag(useIndex, index, &GameData::Options::GetArrowsDirectional,
                   DefaultFlag<&DB::DefaultVideoOptions::m_DirectionalHelpArrows>());
}
bool DefaultOptionsModule::GetPositionIndicator(bool useIndex, int index) {
  return VideoFlag(useIndex, index, &GameData::Options::GetPositionIndicator,
                   DefaultFlag<&DB::DefaultVideoOptions::m_PositionIndicator>());
}
bool DefaultOptionsModule::GetTiming(bool useIndex, int index) {
  return VideoFlag(useIndex, index, &GameData::Options::GetTiming, DefaultFlag<&DB::DefaultVideoOptions::m_Timing>());
}
bool DefaultOptionsModule::GetLapIndicator(bool useIndex, int index) {
  return VideoFlag(useIndex, index, &GameData::Options::GetLapIndicator, DefaultFlag<&DB::DefaultVideoOptions::m_LapIndicator>());
}
bool DefaultOptionsModule::GetGauge(bool useIndex, int index) {
  return VideoFlag(useIndex, index, &GameData::Options::GetGauge, DefaultFlag<&DB::DefaultVideoOptions::m_Gauge>());
}
// The default for this flag comes from the field called m_RiderName; the two names differ but
// belong together here.
bool DefaultOptionsModule::GetShowPlayerIndicator(bool useIndex, int index) {
  return VideoFlag(useIndex, index, &GameData::Options::GetShowPlayerIndicator,
                   DefaultFlag<&DB::DefaultVideoOptions::m_RiderName>());
}
bool DefaultOptionsModule::GetInfoBox(bool useIndex, int index) {
  return VideoFlag(useIndex, index, &GameData::Options::GetInfoBox, DefaultFlag<&DB::DefaultVideoOptions::m_InfoBox>());
}
bool DefaultOptionsModule::GetRewindHudEnabled(bool useIndex, int index) {
  return VideoFlag(useIndex, index, &GameData::Options::GetRewindHudEnabled, DefaultFlag<&DB::DefaultVideoOptions::m_RewindHud>());
}

// The fallback of 50 is the middle of the scale, which ApplyGamma turns into a brightness offset
// of 0. With a record the stored number is returned as it is, even if ApplyGamma would clamp it.
float DefaultOptionsModule::GetGammaCorrection() { return m_pOptions != nullptr ? m_pOptions->GetGammaCorrection(0) : 50.0f; }
float DefaultOptionsModule::GetCustomCameraDist() { return m_pOptions != nullptr ? m_pOptions->GetCustomCameraDist(0) : 0.0f; }

// ---- the running race

void DefaultOptionsModule::ApplyRidingHelpsToVehicle() {
  // Copies the current player's riding helps and motion settings from the record into the bike he
  // has in the running race. Without a race, a record or a matching bike nothing happens.
  CAbsRace* race = GetCurrentRace();
  if (m_pOptions == nullptr || race == nullptr) return;
  const int player = CurrentPlayer();
  // CurrentPlayer has no upper limit, and only player indices 0 and 1 are handled here.
  if (player < 0 || player >= 2) return;
  // The player's bike: his local human vehicle, else (a bike nobody rides, as in a headless run)
  // the local vehicle of his player index.
  const CAbsVehicleData* data = race->GetLocalPlayerData(player);
  for (int i = 0; data == nullptr && i < race->GetParticipantCount(); ++i) {
    const CAbsVehicleData* candidate = race->GetVehicleData(i);
    const CVehicleCfg* cfg = candidate != nullptr ? candidate->m_pConfig : nullptr;
    // Remote and AI vehicles are passed over, so their configuration is not overwritten even if
    // they carry the same player index. The loop stops at the first match because its condition
    // tests data.
    if (cfg != nullptr && cfg->PlayerIndex == player && !cfg->IsRemote() && !cfg->IsAI()) data = candidate;
  }
  CVehicleCfg* config = data != nullptr ? data->m_pConfig : nullptr;
  if (config == nullptr || data->Vehicle == nullptr) return;
  // A configuration without the "Realism" group has no such settings.
  int written = 0;
  if (BoxSettings* realism = config->m_pPhysicsRealismSettings) {
    // Counts only the settings the group accepts, so the log shows how many of the eight took
    // effect. On/off helps are written as 1 or 0, while the brake help and the sensitivities are
    // already numbers and go in unchanged.
    auto set = [realism, &written](const CObjectId& name, KIV::int32 value) {
      if (realism->SetValue(name, value)) ++written;
    };
    set(GameDataIds::kAutomaticTransmission, GetAutoTransmission(true) ? 1 : 0);
    set(GameDataIds::kJoinedBrakes, GetJointBrakes(true) ? 1 : 0);
    set(GameDataIds::kAutobrake, GetAutoBrake(true));
    set(GameDataIds::kAutoRider, GetAutoRiderWeight(true) ? 1 : 0);
    set(GameDataIds::kSteeringAssistance, GetSteeringHelp(true) ? 1 : 0);
    set(GameDataIds::kSixAxisEnabled, GetMotionEnabled() ? 1 : 0);
    set(GameDataIds::kSixAxisSensibility, GetMotionSensitivity());
    set(GameDataIds::kMoveSensibility, GetMoveSensitivity());
  }
  CZL_PhysicsComponent* physics = data->Vehicle != nullptr ? data->Vehicle->GetPhysicsComponent() : nullptr;
  // Must stay after the writes above, so that the physics component reapplies the new values and
  // not the old ones.
  if (physics != nullptr) physics->ReapplySettings();
  OptionsModuleLog().Info("the riding helps of player %d reach his bike: %d realism setting(s)", player, written);
}

void DefaultOptionsModule::ApplyIdealTrajectory() {
  if (m_pOptions == nullptr) return;
  const int player = CurrentPlayer();
  // The index goes into the query text as an array position, so a player beyond the element's
  // screens is turned away first.
  if (player >= SplineHelperRaceElement::kScreens) return;
  char text[96];
  // For player 1 this gives "Race.SplineHelperRaceElement/Settings[0]/Active[1]", about 50
  // characters, well within the buffer.
  std::snprintf(text, sizeof text, "Race.SplineHelperRaceElement/Settings[0]/Active[%d]", player);
  CachedMetadataQuery query;
  query.SetText(text);
  // Nothing without a running race that has the element.
  if (!query.ResolveSingle() || query.GetResult().GetClass() != SplineHelperRaceElement::PlayerSettings::GetMetadata()) {
    return;
  }
  // The cast is unchecked; it relies on the class comparison above having confirmed that the
  // result is a PlayerSettings.
  auto* settings = static_cast<SplineHelperRaceElement::PlayerSettings*>(query.GetSingle());
  // Both flags are written to the live race element, so the ideal line follows the options without
  // a restart of the race.
  settings->Active = GetIdealTrajectoryEnabled(true);
  settings->AllTrack = GetIdealTrajectoryAllTrackEnabled(true);
}

// ---- riding helps (current player)

void DefaultOptionsModule::SetSimulationLevelId(const CObjectId& id) {
  if (m_pOptions != nullptr) m_pOptions->SetSimulationLevelId(id, CurrentPlayer());
}
// Returns a reference, so a missing record needs a real object to refer to, and the shared null id
// serves as one.
const CObjectId& DefaultOptionsModule::GetSimulationLevelId() {
  return m_pOptions != nullptr ? m_pOptions->GetSimulationLevelId(CurrentPlayer()) : ModuleNullId();
}
void DefaultOptionsModule::SetJointBrakes(bool value) {
  if (m_pOptions != nullptr) m_pOptions->SetJointBrakes(value, CurrentPlayer());
}
// The forced argument goes to the record untouched, here and in the other riding-help getters. The
// two methods that write into the running race pass true.
bool DefaultOptionsModule::GetJointBrakes(bool forced) {
  return m_pOptions != nullptr && m_pOptions->GetJointBrakes(CurrentPlayer(), forced);
}
void DefaultOptionsModule::SetAutoBrake(KIV::int32 value) {
  if (m_pOptions != nullptr) m_pOptions->SetAutoBrake(value, CurrentPlayer());
}
KIV::int32 DefaultOptionsModule::GetAutoBrake(bool forced) {
  return m_pOptions != nullptr ? m_pOptions->GetAutoBrake(CurrentPlayer(), forced) : 0;
}
void DefaultOptionsModule::SetSteeringHelp(bool value) {
  if (m_pOptions != nullptr) m_pOptions->SetSteeringHelp(value, CurrentPlayer());
}
bool DefaultOptionsModule::GetSteeringHelp(bool forced) {
  return m_pOptions != nullptr && m_pOptions->GetSteeringHelp(CurrentPlayer(), forced);
}
void DefaultOptionsModule::SetAutoRiderWeight(bool value) {
  if (m_pOptions != nullptr) m_pOptions->SetAutoRiderWeight(value, CurrentPlayer());
}
bool DefaultOptionsModule::GetAutoRiderWeight(bool forced) {
  return m_pOptions != nullptr && m_pOptions->GetAutoRiderWeight(CurrentPlayer(), forced);
}
void DefaultOptionsModule::SetAutoTransmission(bool value) {
  if (m_pOptions != nullptr) m_pOptions->SetAutoTransmission(value, CurrentPlayer());
}
bool DefaultOptionsModule::GetAutoTransmission(bool forced) {
  return m_pOptions != nullptr && m_pOptions->GetAutoTransmission(CurrentPlayer(), forced);
}
void DefaultOptionsModule::SetIdealTrajectoryEnabled(bool value) {
  if (m_pOptions != nullptr) m_pOptions->SetIdealTrajectoryEnabled(value, CurrentPlayer());
}
bool DefaultOptionsModule::GetIdealTrajectoryEnabled(bool forced) {
  return m_pOptions != nullptr && m_pOptions->GetIdealTrajectoryEnabled(CurrentPlayer(), forced);
}
void DefaultOptionsModule::SetIdealTrajectoryAllTrackEnabled(bool value) {
  if (m_pOptions != nullptr) m_pOptions->SetIdealTrajectoryAllTrackEnabled(value, CurrentPlayer());
}
bool DefaultOptionsModule::GetIdealTrajectoryAllTrackEnabled(bool forced) {
  return m_pOptions != nullptr && m_pOptions->GetIdealTrajectoryAllTrackEnabled(CurrentPlayer(), forced);
}
void DefaultOptionsModule::SetRewindsCount(KIV::int32 value) {
  if (m_pOptions != nullptr) m_pOptions->SetRewindsCount(value, CurrentPlayer());
}
// A missing record reads as no rewinds.
KIV::int32 DefaultOptionsModule::GetRewindsCount(bool forced) {
  return m_pOptions != nullptr ? m_pOptions->GetRewindsCount(CurrentPlayer(), forced) : 0;
}
