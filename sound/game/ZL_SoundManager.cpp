/*
 * Runs the sound of a race through one manager object: configuration, vehicle sounds, track
 * ambience, event sounds and listeners. The first GetInstance call loads the audio configuration.
 * CreateSoundComponent, PrepareVehicleSounds and SetupVehicleSounds then give each registered
 * vehicle a car script, and the components draw their sounds from pools keyed by script name.
 * Update advances music, ambience and event sounds first; while vehicle sounds are on and the
 * compressor is ready, it goes on to level control, culling and the components.
 * ReleaseVehicleSounds undoes a race in a fixed order, because components, compressor and pools
 * hold pointers to one another.
 */
#include "sound/game/ZL_SoundManager.h"

#include <cstddef>
#include <cstdio>

#include "db/ContentHandlers.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/TextCodec.h"
#include "sound/game/DefaultVehicleConfig.h"
#include "sound/game/EventSoundManager.h"
#include "sound/game/EventSoundSettings.h"
#include "sound/game/SoundScript.h"
#include "sound/game/TurbineSound.h"
#include "sound/game/SoundInput.h"
#include "sound/game/VEK_CarEngineSound.h"
#include "sound/game/VEK_CarCollisionSoundsManager.h"
#include "sound/game/VEK_CarWheelsSoundManager.h"
#include "sound/game/VEK_DamagaSound.h"
#include "sound/game/VehicleSoundAccess.h"
#include "sound/game/ZL_AmbientSoundsManager.h"
#include "sound/game/ZL_EnvironmentSoundComponent.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/SoundXml.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_JukeBox.h"
#include "sound/library/ZL_Mixer.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

// A pool of objects read from scripts: the first object of a script reads it, later ones are
// clones, each in the first free place after the one it copies (null when none is free there).
template <typename T, int N, typename Make>
T* SoundManagerFromPool(T* (&pool)[N], const char* scriptName, Make&& make) {
  // A null name gives no sound and takes no place in the pool.
  if (scriptName == nullptr) return nullptr;
  for (int i = 0; i < N; ++i) {
    const T* read = pool[i];
    // Script names are compared without regard to case, so two spellings of one script share a
    // single read.
    if (read == nullptr || !KIV::Metadata::TextCodec::EqualsNoCase(read->GetScriptName(), scriptName)) continue;
    // With script A in place 0, B in place 1 and place 2 empty, a second request for A is cloned
    // into place 2. The scan may start at i itself, since that place is known to be taken.
    for (int j = i; j < N; ++j) {
      if (pool[j] != nullptr) continue;
      pool[j] = read->Clone();
      pool[j]->SetActive(true);
      return pool[j];
    }
    // A script that is already in the pool is not read a second time, even when no clone finds
    // room.
    return nullptr;
  }
  for (T*& place : pool) {
    if (place != nullptr) continue;
    // A failed read leaves the place null, so it stays available and the next request for the same
    // script tries the read again.
    place = make();
    if (place != nullptr) place->SetActive(true);
    return place;
  }
  return nullptr;
}

// Setting each place to null lets the pool be emptied twice, as happens when the destructor
// releases after an explicit release.
template <typename T, int N>
void SoundManagerEmptyPool(T* (&pool)[N]) {
  for (T*& object : pool) {
    delete object;
    object = nullptr;
  }
}

}  // namespace

namespace {

// Made by GetInstance and deleted by DestroyInstance; FindInstance reads it without creating
// anything.
CZL_SoundManager* g_pSoundManager = nullptr;
// Set by PrepareVehicleSounds and cleared by ReleaseVehicleSounds. It gates the vehicle part of
// Update and belongs to the file, not to one manager.
bool g_bCompressorReady = false;

// Registry names of the published objects. Adding and removing use the same constants, so an entry
// is found again under the name it was given.
constexpr const char* kAudioConfigEntry = "Sfx.AudioConfig";
constexpr const char* kDefaultVehicleConfigEntry = "Sfx.DefaultVehicleConfig";
constexpr const char* kSoundManagerEntry = "Sfx.SoundManager";

// Another manager (tests make several) may have published its own object under the name since.
void SoundManagerRemoveOwnEntry(const char* name, const void* object) {
  // The entry goes only if it still points at this very object. A null object matches nothing, so
  // callers may pass a configuration that was never loaded.
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry(name);
  if (object != nullptr && entry != nullptr && entry->m_pObject == object) KIV::MetadataRegistry::RemoveEntry(name);
}

// Both ends are included. A NaN fails both comparisons and counts as outside, which sends
// SetPaused to its fixed values.
bool SoundManagerWithinUnit(float value) { return value >= 0.0f && value <= 1.0f; }

// The slot is looked up at each use and can be empty, so callers test the result before they touch
// a channel.
CZL_Mixer* SoundManagerMixer() { return CZL_Mixer::GetInstanceSlot(); }

}  // namespace

// ---- life cycle and configuration -----------------------------------------------------------------

CZL_SoundManager* CZL_SoundManager::GetInstance() {
  if (g_pSoundManager != nullptr) return g_pSoundManager;
  // The pointer is stored before the configuration loads, so a GetInstance call reached during the
  // load returns this object and does not build a second one.
  g_pSoundManager = new CZL_SoundManager();
  // The result is not needed here: after a failed load m_pAudioConfig stays null and the channel
  // switches below return without effect.
  g_pSoundManager->LoadAudioGeneralSettings(kAudioConfigFile);
  // The vehicles' sound inputs are fed through the manager from now on.
  if (VehicleSoundServices::GetSoundAccess() == nullptr) VehicleSoundServices::SetSoundAccess(&VehicleSoundAccess::Instance());
  return g_pSoundManager;
}

// Returns null while no manager exists, for callers that must not bring one to life just by
// asking.
CZL_SoundManager* CZL_SoundManager::FindInstance() { return g_pSoundManager; }

void CZL_SoundManager::DestroyInstance() {
  // The pointer is cleared only after the destructor has run, so FindInstance still returns the
  // manager while it is being torn down.
  delete g_pSoundManager;
  g_pSoundManager = nullptr;
  // Only the access that GetInstance installs is withdrawn; one set by somebody else stays in
  // place.
  if (VehicleSoundServices::GetSoundAccess() == &VehicleSoundAccess::Instance()) VehicleSoundServices::SetSoundAccess(nullptr);
}

bool CZL_SoundManager::IsCompressorReady() { return g_bCompressorReady; }

CZL_SoundManager::CZL_SoundManager() : m_vehicleScripts(CObjectIdLess()), m_eventSettingsFiles(CObjectIdLess()) {
  m_vehicleScripts.Reserve(kMaxVehicles);
  m_eventSettingsFiles.Reserve(kMaxEventSettingsFiles);
  m_apoRegisteredSoundComponents.Reserve(kMaxVehicles);
  // Publishes the manager itself in the registry; the destructor takes the entry out again.
  KIV::MetadataRegistry::AddEntry(kSoundManagerEntry, this, GetMetadata());
}

CZL_SoundManager::~CZL_SoundManager() {
  // The database's content registry must not call a manager that is gone.
  const CObjectId handlerName("EventSoundManager");
  // The cast gives the address of the IDataContentList base, which can differ from the address of
  // the whole object. A handler registered by another object under this name is left alone.
  if (ContentHandlers::Find(handlerName) == static_cast<IDataContentList*>(this)) ContentHandlers::Unregister(handlerName);
  // The entries go before the objects they point at are deleted, so the registry does not hold a
  // dangling pointer in between.
  SoundManagerRemoveOwnEntry(kAudioConfigEntry, m_pAudioConfig);
  SoundManagerRemoveOwnEntry(kDefaultVehicleConfigEntry, m_pDefaultVehicleConfig);
  SoundManagerRemoveOwnEntry(kSoundManagerEntry, this);
  // This must come before m_pAudioConfig is deleted: the release ends a pause through SetPaused,
  // which needs the configuration to find the voice channel and would otherwise leave its
  // attenuator lowered.
  ReleaseVehicleSounds();
  delete m_pAudioConfig;
  m_pAudioConfig = nullptr;
  delete m_pDefaultVehicleConfig;
  m_pDefaultVehicleConfig = nullptr;
  SoundLibLog().Info("game audio: %u frames updated", m_uUpdateCount);
}

bool CZL_SoundManager::LoadDefaultVehicleConfig(const char* fileName) {
  // The file is read into a fresh object that replaces the current one only on success, so a bad
  // file leaves the earlier defaults in force.
  auto* config = new DefaultVehicleConfig();
  XmlMetadataReader reader;
  if (fileName == nullptr || reader.ReadFile(fileName, config, DefaultVehicleConfig::GetMetadata()) == nullptr) {
    delete config;
    return false;
  }
  // The old entry is matched by its pointer, so it has to go while m_pDefaultVehicleConfig still
  // names the old object.
  SoundManagerRemoveOwnEntry(kDefaultVehicleConfigEntry, m_pDefaultVehicleConfig);
  delete m_pDefaultVehicleConfig;
  m_pDefaultVehicleConfig = config;
  KIV::MetadataRegistry::AddEntry(kDefaultVehicleConfigEntry, m_pDefaultVehicleConfig, DefaultVehicleConfig::GetMetadata());
  return true;
}

// Merges the registered settings files into one record and builds an event sound manager from it.
// The result is only returned, not stored: it takes part in Update once it is passed to
// SetEventSoundManager. With audio disabled the result is null.
EventSoundManager* CZL_SoundManager::CreateEventSoundManager(const CObjectId& trackId, const CObjectId& eventTypeId) {
  EventSoundManagerSettings merged;
  // The count starts at one, so there is at least one stream player even when no file asks for
  // any.
  merged.StreamPlayerCount = 1;
  for (int i = 0; i < m_eventSettingsFiles.Count(); ++i) {
    const std::string& fileName = m_eventSettingsFiles[i].value;
    EventSoundManagerSettings file;
    XmlMetadataReader reader;
    // An unreadable file is logged and skipped; the remaining files are still merged.
    if (reader.ReadFile(fileName.c_str(), &file, EventSoundManagerSettings::GetMetadata()) == nullptr) {
      SoundLibLog().Error("event sounds: \"%s\" could not be read", fileName.c_str());
      continue;
    }
    // The first file that names a stop event wins, the largest player count wins, and sections add
    // up. Files with counts 0, 3 and 2 give 3; stop events of none, A and B give A.
    if (merged.EventToRaiseOnStop.IsEmpty()) merged.EventToRaiseOnStop = file.EventToRaiseOnStop;
    if (file.StreamPlayerCount > merged.StreamPlayerCount) merged.StreamPlayerCount = file.StreamPlayerCount;
    for (const EventSoundSection& section : file.Section) merged.Section.PushBack(section);
  }
  EventSoundManager* manager = nullptr;
  if (!g_bAudioDisabled) manager = MemNew<EventSoundManager>(merged, trackId, eventTypeId);
  // The handlers took their bindings' objects; whatever is left (audio off) goes here.
  for (EventSoundSection& section : merged.Section) ReleaseSectionSettings(section);
  return manager;
}

// The pointer is borrowed: neither a replacement here, nor ClearEventSoundManager, nor the
// destructor deletes the object, so its owner has to clear it before deleting it.
void CZL_SoundManager::SetEventSoundManager(EventSoundManager* manager) { m_pEventSoundManager = manager; }

void CZL_SoundManager::ClearEventSoundManager() { m_pEventSoundManager = nullptr; }

bool CZL_SoundManager::LoadAudioGeneralSettings(const char* fileName) {
  // Without it the components keep their constructor attenuators.
  LoadDefaultVehicleConfig(kDefaultVehicleConfigFile);
  // As with the vehicle defaults, a failed read returns before any member changes, so the previous
  // configuration and the values copied from it stay in use.
  auto* config = new soundLib::AudioConfig();
  XmlMetadataReader reader;
  if (fileName == nullptr || reader.ReadFile(fileName, config, soundLib::AudioConfig::GetMetadata()) == nullptr) {
    delete config;
    return false;
  }
  SoundManagerRemoveOwnEntry(kAudioConfigEntry, m_pAudioConfig);
  delete m_pAudioConfig;
  m_pAudioConfig = config;
  KIV::MetadataRegistry::AddEntry(kAudioConfigEntry, m_pAudioConfig, soundLib::AudioConfig::GetMetadata());
  SoundLibLog().Info("game audio: %s read", fileName);

  const float tunnel = config->fTunnelEnvAttenuation.value;
  // Zero or a negative value keeps the present attenuator. SoundCheck takes the failing condition,
  // and the value is stored before it is checked: 1.5 is both used and reported.
  if (tunnel > 0.0f) {
    m_fAmbienceTunnelAttenuator = tunnel;
    SoundCheck(tunnel > 1.0f, "CZL_SoundManager::LoadAudioGeneralSettings", "invalid m_fAmbienceTunnelAttenuator ");
  }
  // From here on values are copied into members, so a later edit of the configuration object does
  // not reach them. The channel and group ids are the exception: the switches read them through
  // m_pAudioConfig at each call.
  m_crowdProperties = config->CrowdProperties;
  m_compressorProperties = config->AudioCompressorProperties;
  m_fPauseAttenuator = config->PauseStreamProperties.fPauseMusicAttenuator;
  const soundLib::WindEffectPreset& wind = config->WindEffectPreset;
  // The array is addressed by the kWind constants, whose order need not follow the fields of the
  // preset; each line pairs one constant with one field.
  m_windEffectPreset[kWindMinVolume] = wind.m_minVolWindEffectAmount;
  m_windEffectPreset[kWindMaxVolume] = wind.m_maxVolWindEffectAmount;
  m_windEffectPreset[kWindMaxTolerance] = wind.m_windMaxTolerance;
  m_windEffectPreset[kWindMinTolerance] = wind.m_windMinTolerance;
  m_windEffectPreset[kWindMinFrequency] = wind.m_minFreqWindEffectAmount;
  m_windEffectPreset[kWindMaxFrequency] = wind.m_maxFreqWindEffectAmount;
  const KIV::GWString& scripts = config->CodriverVoiceConfig.CodriverVoiceScripts;
  SoundWideToLatin1(scripts.c_str(), m_codriverVoiceScripts, static_cast<size_t>(scripts.Length()));
  m_bCodriverVoiceActive = config->CodriverVoiceConfig.CodriverVoiceActive;
  m_engineLoadPreset = config->InputLoadEnginePreset;
  m_revEngineConfig = config->RevEngineConfig;
  m_cullPreset.m_cullRange = config->CullConfig.cullRange;
  m_cullPreset.m_maxCullVehicles = config->CullConfig.maxCullVehicles;
  m_cullPreset.m_cullHighlightedBased = config->CullConfig.cullHighlightedBased;
  return true;
}

// ---- vehicle-to-script table --------------------------------------------------------------------

bool CZL_SoundManager::InsertBinding(const CObjectId& vehicleId, const std::string& scriptName) {
  // A second binding for the same vehicle replaces the first. A null result means the table did
  // not take the entry, and the load reports this as false.
  return m_vehicleScripts.InsertOrAssign(vehicleId, scriptName) != nullptr;
}

bool CZL_SoundManager::LoadSoundScriptBinding() { return LoadSoundScriptBindingFile(kVehicleBindingFile); }

bool CZL_SoundManager::LoadSoundScriptBindingFile(const char* fileName) {
  // Bindings handed over through SetScriptBindings take precedence over the file until
  // ClearScriptBindings resets the flag, which each race release does.
  if (m_bBindingsSupplied) return true;
  // The table is emptied before anything can fail, so after a failed load no vehicle keeps a
  // script from an earlier file.
  m_vehicleScripts.Clear();
  if (fileName == nullptr) return false;
  constexpr const char* kLabel = "CZL_SoundManager::LoadSoundScriptBinding";
  char message[300];
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = xml != nullptr ? xml->OpenDocument(fileName, true) : nullptr;
  if (doc == nullptr) {
    std::snprintf(message, sizeof message, "could not open %s", fileName);
    SoundCheck(true, kLabel, message);
    return false;
  }
  // From here on the document is open, so each way out of the function has to close it.
  if (!xml->ReadOrWrite(doc, false)) {
    std::snprintf(message, sizeof message, "could not Serialize %s", fileName);
    SoundCheck(true, kLabel, message);
    xml->Close(doc);
    return false;
  }
  // False means that at least one entry was refused, not that the table is empty: the good entries
  // stay bound.
  bool result = true;
  CZL_XmlElement* root = doc->GetRoot();
  for (CZL_XmlElement* child = root != nullptr ? root->GetFirstChild() : nullptr; child != nullptr;
       child = child->GetNext()) {
    // Nodes that are not elements are passed over without affecting the result, whereas an element
    // of another name turns it false.
    if (!child->IsElement()) continue;
    if (!SoundXmlIsNamed(child, "Vehicle")) {
      result = false;
      continue;
    }
    // A key or script cut to the buffer would bind another vehicle or script: such entries are left
    // out and the load reports it.
    std::string key;
    std::string script;
    if (!SoundWideToLatin1(child->GetAttributeW(u"key"), key, kMaxNameLength) ||
        !SoundWideToLatin1(child->GetAttributeW(u"scriptSound"), script, kMaxNameLength)) {
      SoundCheck(true, kLabel, "too long text");
      result = false;
      continue;
    }
    if (!InsertBinding(CObjectId(key.c_str()), script)) result = false;
  }
  xml->Close(doc);
  return result;
}

void CZL_SoundManager::SetScriptBindings(const ScriptBinding* bindings, int count) {
  // Entries are added to what the table already holds. A null list ends the loop before its first
  // step.
  for (int i = 0; bindings != nullptr && i < count; ++i) InsertBinding(bindings[i].vehicleId, bindings[i].scriptName);
  // Only a list with entries holds the file back. An empty one resets the flag, and the next file
  // load then clears the table and fills it from the file.
  m_bBindingsSupplied = bindings != nullptr && count > 0;
}

void CZL_SoundManager::ClearScriptBindings() {
  m_vehicleScripts.Clear();
  m_bBindingsSupplied = false;
}

// With an empty table the result is false and name is left untouched. An unknown vehicle also
// gives false, but name then reads "ScriptNotFound", so callers must go by the result and not by
// the text.
bool CZL_SoundManager::GetVehicleScript(const CObjectId& vehicleId, std::string& name) const {
  if (m_vehicleScripts.IsEmpty()) return false;
  name = "ScriptNotFound";
  const std::string* found = m_vehicleScripts.Find(vehicleId);
  if (found == nullptr) return false;
  name = *found;
  return true;
}

// ---- ambience bindings --------------------------------------------------------------------------

bool CZL_SoundManager::LoadAmbienceBinding() { return LoadAmbienceBindingFile(kAmbienceBindingFile); }

bool CZL_SoundManager::LoadAmbienceBindingFile(const char* fileName) {
  // Read into a local record and moved over only on success, so a failed read keeps the previous
  // bindings.
  AmbienceSongsTracksBinding record;
  XmlMetadataReader reader;
  if (fileName == nullptr || reader.ReadFile(fileName, &record, AmbienceSongsTracksBinding::GetMetadata()) == nullptr) {
    return false;
  }
  m_ambienceBindings.TrackAmbienceConfiguration = std::move(record.TrackAmbienceConfiguration);
  return true;
}

// Say track A has weather w1 with song 3, and DefaultTrack has w1 with song 1 and w2 with songs 5
// and 7. Then A with w1 gives 3, A with w2 gives 7, and A with an unlisted weather gives -1.
int CZL_SoundManager::GetAmbienceSongIndex(const CObjectId& trackId, const CObjectId& weatherId) const {
  static const CObjectId kDefaultTrack("DefaultTrack");
  int fallback = -1;
  for (const TrackAmbienceConfiguration& track : m_ambienceBindings.TrackAmbienceConfiguration) {
    // An entry of the track itself answers at once with its first matching weather, wherever it
    // stands in the list. If it lacks the weather, the search goes on, so a later entry or the
    // fallback can still answer.
    if (track.TrackId == trackId) {
      for (const AmbienceSoundConfiguration& weather : track.AmbienceSoundConfiguration) {
        if (weather.WeatherId == weatherId) return weather.SongIndex;
      }
    } else if (fallback < 0 && track.TrackId == kDefaultTrack) {
      // The last matching weather of the fallback entry wins.
      for (const AmbienceSoundConfiguration& weather : track.AmbienceSoundConfiguration) {
        if (weather.WeatherId == weatherId) fallback = weather.SongIndex;
      }
    }
  }
  // Any negative fallback is returned as -1, the value that stands for no song.
  return fallback >= 0 ? fallback : -1;
}

// ---- event-sound settings files -----------------------------------------------------------------

void CZL_SoundManager::AddEventSoundSettingsFile(const char* fileName, const CObjectId& contentId) {
  // A second file under the same content id replaces the first, so each id adds at most one file
  // to the merge in CreateEventSoundManager.
  m_eventSettingsFiles.InsertOrAssign(contentId, fileName != nullptr ? fileName : "");
}

void CZL_SoundManager::RemoveEventSoundSettingsFile(const CObjectId& contentId) {
  m_eventSettingsFiles.Erase(contentId);
}

bool CZL_SoundManager::LoadPackage(const char* path, const CObjectId& package, const char* /*elementName*/) {
  // The path is only noted. The file is opened when the event sound manager is created, so the
  // true result says nothing about whether it can be read.
  AddEventSoundSettingsFile(path, package);
  return true;
}

void CZL_SoundManager::RemovePackage(const CObjectId& package) { RemoveEventSoundSettingsFile(package); }

// ---- race set-up and release --------------------------------------------------------------------

CZL_SoundComponent* CZL_SoundManager::CreateSoundComponent(int wheelCount) {
  // The component list and the cull tables have a place per vehicle and no more.
  if (m_apoRegisteredSoundComponents.Count() >= kMaxVehicles) {
    SoundCheck(true, "CZL_SoundManager::CreateSoundComponent", "too many sound components");
    return nullptr;
  }
  // The component starts without a script name; SetupVehicleSounds supplies one. The list owns it,
  // and its position there is the index by which it is later paired with a vehicle id.
  auto* component = new CZL_SoundComponent("", wheelCount);
  // If the list refuses the component, nobody else would own it, so it is deleted here.
  if (!m_apoRegisteredSoundComponents.PushBack(component)) {
    delete component;
    return nullptr;
  }
  return component;
}

CZL_SoundComponent* CZL_SoundManager::GetAudioVehicle(int index) const {
  return index >= 0 && index < m_apoRegisteredSoundComponents.Count() ? m_apoRegisteredSoundComponents[index] : nullptr;
}

void CZL_SoundManager::PrepareVehicleSounds() {
  m_bVehicleSoundsOn = false;
  // The compressor is initialised once per race: a second call only switches the vehicle sounds
  // off, and ReleaseVehicleSounds clears the flag for the next race.
  if (!g_bCompressorReady) {
    m_compressor.Init(m_compressorProperties);
    g_bCompressorReady = true;
  }
}

void CZL_SoundManager::SetupVehicleSounds(const CObjectId* vehicleIds, int vehicleCount, bool wet, int voiceVariant,
                                          const std::vector<std::string>& environmentScripts,
                                          const CZL_SampledSpline* environmentContext) {
  // The result is ignored because a partly loaded table still serves the vehicles it names.
  LoadSoundScriptBinding();
  LoadAmbienceBinding();
  m_isWet = wet;
  int heard = 0;
  // Component i belongs to vehicleIds[i]. Components beyond the ids are left as they are, and a
  // null list configures none.
  for (int i = 0; i < m_apoRegisteredSoundComponents.Count() && i < vehicleCount && vehicleIds != nullptr; ++i) {
    CZL_SoundComponent* component = m_apoRegisteredSoundComponents[i];
    std::string script;
    // A vehicle without a binding is skipped altogether: its component is not initialised and does
    // not join the compressor.
    if (!GetVehicleScript(vehicleIds[i], script)) continue;
    // Wet flag, script name and default attenuators have to be in place before Init reads the
    // scripts. Copying the defaults afterwards would overwrite whatever Init had put there.
    component->SetWet(wet);
    component->SetCarScriptFile(script.c_str());
    if (m_pDefaultVehicleConfig != nullptr) component->m_sAttenuators = m_pDefaultVehicleConfig->DefaultAttenuators;
    if (!component->Init(environmentScripts, environmentContext, voiceVariant, false)) {
      // A bike whose scripts are missing or damaged rides on silently: said once per vehicle.
      SoundLibLog().Error("vehicle %d: its sound scripts (\"%s\") could not all be read", i, script.c_str());
    }
    // Counted by the engine sound actually obtained, so a vehicle whose Init failed on some other
    // script still counts as heard.
    if (component->GetEngine() != nullptr) ++heard;
    m_compressor.AddComponent(component);
  }
  SoundLibLog().Info("race sounds: %d of %d vehicle(s) with an engine sound", heard, vehicleCount);
}

// Ends a race and returns the manager to its state before set-up, keeping the configuration and
// the ambience bindings. With nothing registered it still runs through, so calling it again does
// no harm.
void CZL_SoundManager::ReleaseVehicleSounds() {
  if (!m_apoRegisteredSoundComponents.IsEmpty()) {
    int running = 0;
    // The running engines are counted now because the sounds are deleted further down.
    for (int i = 0; i < m_apoRegisteredSoundComponents.Count(); ++i) {
      const VEK_CarEngineSound* engine = m_apoRegisteredSoundComponents[i]->GetEngine();
      if (engine != nullptr && engine->IsRunning()) ++running;
    }
    SoundLibLog().Info("race sounds: the vehicles heard in %u frame(s), %d of %d engine(s) running at the end",
                       m_uVehicleFrames, running, m_apoRegisteredSoundComponents.Count());
  }
  m_uVehicleFrames = 0;
  g_bCompressorReady = false;
  m_bVehicleSoundsOn = false;
  ClearScriptBindings();
  // The compressor was given pointers to the components, so it drops them before the components
  // are deleted.
  m_compressor.Clear();
  // Ends a pause still in force, so the voice channel does not enter the next race with a lowered
  // attenuator.
  SetPaused(false, true);
  // The components hand their engine sounds back to the pool as they go, so they go first.
  m_highlightSoundComponent = nullptr;
  DeleteSoundComponents();
  SoundManagerEmptyPool(m_enginePool);
  SoundManagerEmptyPool(m_turbinePool);
  SoundManagerEmptyPool(m_wheelsPool);
  for (int i = 0; i < kCollisionPoolSize; ++i) {
    delete m_collisionPool[i];
    m_collisionPool[i] = nullptr;
    delete m_damagePool[i];
    m_damagePool[i] = nullptr;
  }
  delete m_environmentSlot;
  m_environmentSlot = nullptr;
  if (m_pAmbientSoundsManager != nullptr) {
    if (m_pAmbientSoundsManager->m_bPlaying) SoundLibLog().Info("race sounds: the track's ambience stops");
    // Both flags are cleared and one Update with no elapsed time is run, so the ambience can act
    // on the stop before it is deleted.
    m_pAmbientSoundsManager->m_bActive = false;
    m_pAmbientSoundsManager->m_bPlaying = false;
    m_pAmbientSoundsManager->Update(0);
    delete m_pAmbientSoundsManager;
    m_pAmbientSoundsManager = nullptr;
  }
  // Zero means no decision yet. Since CullVehicles assigns only 1 or 2 to a vehicle, its next pass
  // sees a change for each one and calls SetCulled.
  for (int i = 0; i < kMaxVehicles; ++i) m_iCullVehicles[i] = m_iCullVehiclesOld[i] = 0;
  DeleteListeners();
}

void CZL_SoundManager::DeleteSoundComponents() {
  // The event sounds outlive the race's vehicles: their modifiers must not keep pointing at them.
  if (m_pEventSoundManager != nullptr) m_pEventSoundManager->ForgetAudioVehicles();
  // The list owns its components; it is cleared right after, so no deleted pointer can be reached
  // through it.
  for (int i = 0; i < m_apoRegisteredSoundComponents.Count(); ++i) delete m_apoRegisteredSoundComponents[i];
  m_apoRegisteredSoundComponents.Clear();
}

void CZL_SoundManager::ResetSounds() {
  // Forgetting the states makes the next culling pass hand each vehicle its state anew, even if
  // that state is the same as before.
  for (int i = 0; i < kMaxVehicles; ++i) m_iCullVehicles[i] = m_iCullVehiclesOld[i] = 0;
  if (m_pEventSoundManager != nullptr) m_pEventSoundManager->StopAll();
  // The pools are walked instead of the components, which reaches each of these sounds whichever
  // component holds it.
  for (VEK_CarWheelsSoundManager* wheels : m_wheelsPool) {
    if (wheels != nullptr) wheels->Reset();
  }
  for (VEK_CarCollisionSoundsManager* collision : m_collisionPool) {
    if (collision != nullptr) collision->Reset();
  }
  // (The event sounds stop here with those sounds.)
  if (m_environmentSlot != nullptr) m_environmentSlot->ResetSounds();
}

CZL_EnvironmentSoundComponent* CZL_SoundManager::GetEnvironmentComponent(const std::vector<std::string>& scripts,
                                                                         const CZL_SampledSpline* context) {
  // One place, and none while no component is registered.
  if (scripts.empty() || m_apoRegisteredSoundComponents.Count() == 0) return nullptr;
  // The place holds one already: a clone would need a free place after it, and there is none.
  if (m_environmentSlot != nullptr) return nullptr;
  // The component enters the slot only after its scripts were read. Once it is there, later calls
  // in the same race return null, so the caller that got it is the only one to receive it here.
  auto* component = new CZL_EnvironmentSoundComponent(m_crowdProperties);
  if (!component->ReadScript(scripts, context, false)) {
    delete component;
    return nullptr;
  }
  m_environmentSlot = component;
  return component;
}

void CZL_SoundManager::AssignEnvironmentComponent() {
  // The component is detached and taken from all vehicles first, so that no former holder keeps a
  // pointer to it when the highlighted one receives it.
  if (m_environmentSlot != nullptr) m_environmentSlot->Attach(false, nullptr);
  for (int i = 0; i < m_apoRegisteredSoundComponents.Count(); ++i) {
    m_apoRegisteredSoundComponents[i]->SetEnvironmentComponent(nullptr);
  }
  for (int i = 0; i < m_apoRegisteredSoundComponents.Count(); ++i) {
    CZL_SoundComponent* component = m_apoRegisteredSoundComponents[i];
    if (!component->m_bIsHighlighted) continue;
    component->SetEnvironmentComponent(m_environmentSlot);
    if (m_environmentSlot != nullptr) m_environmentSlot->Attach(true, component);
  }
}

void CZL_SoundManager::SetHighlightSoundComponent(CZL_SoundComponent* component, bool tvMode) {
  // Repeating the current component returns here, so a change of tvMode alone does not take effect
  // through this call.
  if (component == m_highlightSoundComponent) return;
  if (CZL_SoundComponent* old = m_highlightSoundComponent) {
    // The old component loses its flag before the new one gets it, which keeps at most one
    // highlighted. The environment component is not moved here; Update does that on its next pass.
    old->m_bIsHighlighted = false;
    ApplyTVMode(old, tvMode);
  }
  m_highlightSoundComponent = component;
  if (component != nullptr) {
    component->m_bIsHighlighted = true;
    ApplyTVMode(component, tvMode);
  }
}

void CZL_SoundManager::ApplyTVMode(CZL_SoundComponent* component, bool tvMode) {
  if (component != nullptr) component->SetExternalTVMode(tvMode);
}

// ---- vehicle sound pools ------------------------------------------------------------------------

VEK_CarEngineSound* CZL_SoundManager::GetPooledEngine(int place) const {
  // Null stands both for an index outside the pool and for an empty place, so a walk over the pool
  // has to test each result.
  return place >= 0 && place < kEnginePoolSize ? m_enginePool[place] : nullptr;
}


VEK_CarEngineSound* CZL_SoundManager::GetEngineSound(const char* scriptName, bool tolerant) {
  return SoundManagerFromPool(m_enginePool, scriptName, [&]() -> VEK_CarEngineSound* {
    auto* engine = new VEK_CarEngineSound("Engine");
    // The defaults go in before the script is read. The other way round they would overwrite the
    // values taken from the script.
    if (m_pDefaultVehicleConfig != nullptr) engine->Config() = m_pDefaultVehicleConfig->DefaultEngineConfig;
    if (engine->ReadScript(scriptName, tolerant)) return engine;
    delete engine;
    return nullptr;
  });
}

TurbineSound* CZL_SoundManager::GetTurbineSound(const char* scriptName, bool /*ignored*/) {
  // A name that stands for no sound returns before the pool is searched, so it neither takes a
  // place nor counts as a failed read.
  if (SoundScriptIsNone(scriptName)) return nullptr;
  // (The default turbine configuration comes with the vehicle defaults' turbine record.)
  return SoundManagerFromPool(m_turbinePool, scriptName, [&]() -> TurbineSound* {
    auto* turbine = new TurbineSound("Turbine");
    if (turbine->ReadScript(scriptName)) return turbine;
    delete turbine;
    return nullptr;
  });
}

TurbineSound* CZL_SoundManager::GetPooledTurbine(int place) const {
  return place >= 0 && place < kTurbinePoolSize ? m_turbinePool[place] : nullptr;
}

VEK_CarWheelsSoundManager* CZL_SoundManager::GetWheelsSound(const char* scriptName, KIV::uint32 wheelCount,
                                                            bool tolerant) {
  if (SoundScriptIsNone(scriptName)) return nullptr;
  // The pool goes by script name alone. wheelCount and tolerant are used only for the first read
  // of a script; a later request for the same name receives a clone of that object.
  return SoundManagerFromPool(m_wheelsPool, scriptName, [&]() -> VEK_CarWheelsSoundManager* {
    auto* wheels = new VEK_CarWheelsSoundManager("Wheels", wheelCount, true);
    if (wheels->ReadScript(scriptName, tolerant)) return wheels;
    delete wheels;
    return nullptr;
  });
}

VEK_CarCollisionSoundsManager* CZL_SoundManager::GetCollisionSound(const char* scriptName, bool tolerant) {
  if (SoundScriptIsNone(scriptName)) return nullptr;
  return SoundManagerFromPool(m_collisionPool, scriptName, [&]() -> VEK_CarCollisionSoundsManager* {
    auto* collision = new VEK_CarCollisionSoundsManager("Collision");
    if (collision->ReadScript(scriptName, tolerant)) return collision;
    delete collision;
    return nullptr;
  });
}

VEK_CarCollisionSoundsManager* CZL_SoundManager::GetPooledCollision(int place) const {
  return place >= 0 && place < kCollisionPoolSize ? m_collisionPool[place] : nullptr;
}

VEK_DamagaSound* CZL_SoundManager::GetDamageSound(const char* scriptName, bool tolerant) {
  if (SoundScriptIsNone(scriptName)) return nullptr;
  return SoundManagerFromPool(m_damagePool, scriptName, [&]() -> VEK_DamagaSound* {
    auto* damage = new VEK_DamagaSound("Damage", true);
    if (damage->ReadScript(scriptName, tolerant)) return damage;
    delete damage;
    return nullptr;
  });
}

VEK_DamagaSound* CZL_SoundManager::GetPooledDamage(int place) const {
  return place >= 0 && place < kDamagePoolSize ? m_damagePool[place] : nullptr;
}

VEK_CarWheelsSoundManager* CZL_SoundManager::GetPooledWheels(int place) const {
  return place >= 0 && place < kWheelsPoolSize ? m_wheelsPool[place] : nullptr;
}

// ---- culling ------------------------------------------------------------------------------------

void CZL_SoundManager::CullVehicles() {
  // Without a highlighted vehicle the pass is skipped and the last states stay in force.
  if (m_highlightSoundComponent == nullptr) return;
  const KIV::GVector3 listener = SoundListenerPosition();
  const KIV::GVector3 highlighted = SoundVehiclePosition(*m_highlightSoundComponent);
  const int count = m_apoRegisteredSoundComponents.Count();
  // Insertion into a list sorted by rising distance, after the equal ones (ties keep index order).
  float distances[kMaxVehicles];
  // order[k] is the index of the vehicle at rank k and distances[k] its distance; the two arrays
  // are shifted together.
  int order[kMaxVehicles];
  // Places without a vehicle get a very large distance so that the arrays are filled throughout;
  // the second loop skips them by index.
  for (int i = 0; i < kMaxVehicles; ++i) {
    m_iCullVehiclesOld[i] = m_iCullVehicles[i];
    float d = 999999.0f;
    if (i < count) {
      KIV::GVector3 offset;
      SoundVehiclePosition(*m_apoRegisteredSoundComponents[i])
          .Subtract(m_cullPreset.m_cullHighlightedBased ? highlighted : listener, offset);
      d = offset.Length();
    }
    int at = i;
    // Distances 30, 10, 20 build up as 30, then 10 30, then 10 20 30, which leaves order as 1, 2,
    // 0. The strict comparison is what keeps equal distances in index order.
    while (at > 0 && distances[at - 1] > d) {
      distances[at] = distances[at - 1];
      order[at] = order[at - 1];
      --at;
    }
    distances[at] = d;
    order[at] = i;
  }
  // The count is compared unsigned: a negative maximum sets no limit.
  const auto maxHeard = static_cast<unsigned>(m_cullPreset.m_maxCullVehicles);
  // Vehicles are taken from the nearest outwards. With a maximum of 2, a range of 50 and distances
  // 10, 20 and 30, the first two get state 2 (heard) and the third state 1 (culled). A vehicle
  // exactly at the range is still heard.
  unsigned heard = 0;
  for (int k = 0; k < kMaxVehicles; ++k) {
    const int i = order[k];
    if (i >= count) continue;
    CZL_SoundComponent* component = m_apoRegisteredSoundComponents[i];
    int state = 1;
    if (heard < maxHeard && distances[k] <= m_cullPreset.m_cullRange) {
      const IVehicleSoundInput* input = component->GetSoundInput();
      // A vehicle with flag 2 or 3 set stays at state 1 and does not use up one of the heard
      // places, so the next one in order can have it.
      const bool exempt = input != nullptr && (input->GetVehicleFlags()[2] || input->GetVehicleFlags()[3]);
      if (!exempt) {
        ++heard;
        state = 2;
      }
    }
    m_iCullVehicles[i] = state;
    // The component is told only when its state changes, not each frame.
    if (state != m_iCullVehiclesOld[i]) component->SetCulled(state == 1);
  }
  // Places without a vehicle go back to undecided, so a component registered there later is told
  // its first state.
  for (int i = count; i < kMaxVehicles; ++i) m_iCullVehicles[i] = 0;
}

// ---- per frame ----------------------------------------------------------------------------------

void CZL_SoundManager::Update(float dt, bool force) {
  if (g_bAudioDisabled) return;
  ++m_uUpdateCount;
  // Music, ambience and event sounds come before the vehicle check, so they go on while no race is
  // set up.
  MusicAmbienceMutex(dt);
  if (m_pEventSoundManager != nullptr) m_pEventSoundManager->Update(dt, g_bCompressorReady);
  if (!m_bVehicleSoundsOn || !g_bCompressorReady) return;
  ++m_uVehicleFrames;
  // Without listener 0 there is nothing to hand to the engine.
  if (!m_listeners.IsEmpty()) m_listeners[0]->ApplyToEngine();
  m_compressor.Measure();
  m_compressor.Apply();
  // Culling precedes the component updates at the end, so a changed state already holds for this
  // frame.
  CullVehicles();
  // The environment component follows the highlighted vehicle.
  if (force) {
    AssignEnvironmentComponent();
  } else {
    for (int i = 0; i < m_apoRegisteredSoundComponents.Count(); ++i) {
      const CZL_SoundComponent* c = m_apoRegisteredSoundComponents[i];
      if (!c->m_bIsHighlighted) continue;
      // The environment component is assigned again if the highlighted vehicle is culled, has not
      // yet been marked as highlighted before, or holds one that is no longer attached. The flag
      // is read before the components update below.
      if (c->m_bCulled || !c->m_bWasHighlighted ||
          (c->GetEnvironmentComponent() != nullptr && !c->GetEnvironmentComponent()->IsAttached())) {
        AssignEnvironmentComponent();
        // One assignment covers all components, so the search can stop.
        break;
      }
    }
  }
  // The components come last, after the listener, the compressor, the culling and the environment
  // assignment have settled this frame's state.
  for (int i = 0; i < m_apoRegisteredSoundComponents.Count(); ++i) m_apoRegisteredSoundComponents[i]->Update(dt, force);
}

// Keeps the track's ambience and the chosen music track from sounding together, then passes the
// track to the jukebox. It runs each frame that audio is enabled.
void CZL_SoundManager::MusicAmbienceMutex(float dt) {
  SoundCheck(m_bAmbOn && m_iAmbienceTrack != -1, "CZL_SoundManager::MusicAmbienceMutex", "No.");
  if (CZL_AmbientSoundsManager* ambience = m_pAmbientSoundsManager) {
    // A chosen music track wins. The result is written back to m_bAmbOn, so the ambience does not
    // return by itself when the track ends; it has to be asked for again.
    const bool active = m_iAmbienceTrack == -1 && m_bAmbOn;
    m_bAmbOn = active;
    const bool wasPlaying = ambience->m_bPlaying;
    if (active != ambience->m_bActive) {
      ambience->m_bActive = active;
      // On being switched off, the ambience gets an extra Update with no elapsed time, so it sees
      // the stop before the regular call below.
      if (!active) {
        ambience->m_bPlaying = false;
        ambience->Update(0);
      }
    }
    // Seconds become whole milliseconds: 0.0167 gives 16. The test also keeps a negative time away
    // from the conversion to unsigned, which would be undefined.
    ambience->Update(dt > 0.0f ? static_cast<KIV::uint32>(dt * 1000.0f) : 0u);
    // Compared with the state at the start of the call, so that each start or stop is logged once
    // and not in each frame.
    if (ambience->m_bPlaying != wasPlaying) {
      if (!ambience->m_bPlaying) {
        SoundLibLog().Info("race sounds: the track's ambience stops");
      } else if (ambience->GetPlayer()->IsPlaying()) {
        SoundLibLog().Info("race sounds: the track's ambience plays song %d", ambience->GetSongIndex());
      } else {
        SoundLibLog().Warning("race sounds: the track's ambience song %d does not play", ambience->GetSongIndex());
      }
    }
  }
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  if (CZL_JukeBox* jukebox = audio != nullptr ? audio->GetJukeBox() : nullptr) {
    // Called each frame with the current choice, where -1 means no track.
    jukebox->SelectMusic(m_iAmbienceTrack, dt, -1);
  }
}

// ---- switches -----------------------------------------------------------------------------------

void CZL_SoundManager::EnableGameSounds(bool enable) {
  CZL_Mixer* mixer = SoundManagerMixer();
  // Without a mixer or a configuration the switch does nothing and does not remember the request,
  // so it has to be repeated once both exist.
  if (mixer == nullptr || m_pAudioConfig == nullptr) return;
  const CObjectId& group = m_pAudioConfig->SoundManagerChannelsGroupLink.GameSoundGroup;
  if (enable) mixer->EnableChannelGroup(group, false);
  else mixer->DisableChannelGroup(group, false);
}

void CZL_SoundManager::EnableEngineSounds(bool enable) {
  CZL_Mixer* mixer = SoundManagerMixer();
  if (mixer == nullptr || m_pAudioConfig == nullptr) return;
  const CObjectId& channel = m_pAudioConfig->SoundManagerChannelsGroupLink.EngineSoundChannel;
  if (enable) mixer->EnableChannel(channel, true);
  else mixer->DisableChannel(channel, true);
}

void CZL_SoundManager::EnableMusicChannel(bool enable) {
  CZL_Mixer* mixer = SoundManagerMixer();
  if (mixer == nullptr || m_pAudioConfig == nullptr) return;
  const CObjectId& channel = m_pAudioConfig->SoundManagerChannelsGroupLink.MusicSoundChannel;
  if (enable) mixer->EnableChannel(channel, true);
  else mixer->DisableChannel(channel, true);
}

void CZL_SoundManager::SyncMusicChannel() {
  CZL_Mixer* mixer = SoundManagerMixer();
  if (mixer == nullptr || m_pAudioConfig == nullptr) return;
  // Brings the switch into line with the volume: a music volume of zero disables the channel and
  // any positive one enables it.
  EnableMusicChannel(mixer->GetVolume(m_pAudioConfig->SoundManagerChannelsGroupLink.MusicSoundChannel) > 0.0f);
}

// Lowers the voice channel for a pause and restores it afterwards. forceResume overrides pause, so
// a call with both set resumes.
void CZL_SoundManager::SetPaused(bool pause, bool forceResume) {
  CZL_Mixer* mixer = SoundManagerMixer();
  if (mixer == nullptr || m_pAudioConfig == nullptr) return;
  const CObjectId& channel = m_pAudioConfig->SoundManagerChannelsGroupLink.VoiceSoundChannel;
  if (!forceResume && pause) {
    // A second pause would otherwise save the lowered value as the original. With an original of
    // 0.8 and a pause factor of 0.5 the channel goes to 0.4; saving again would make 0.4 the value
    // restored later.
    if (m_bPaused) return;
    m_bPaused = true;
    m_fOriginalAttenuator = mixer->GetVolumeAttenuator(channel);
    const float product = m_fPauseAttenuator * m_fOriginalAttenuator;
    // A product outside 0 to 1 is replaced by 0.5, so a bad factor still gives a reduced but
    // audible level.
    mixer->SetMasterVolumeAttenuator(channel, SoundManagerWithinUnit(product) ? product : 0.5f);
    return;
  }
  // A resume without a pause is ignored; it would otherwise write an attenuator that was not saved
  // for it.
  if (!m_bPaused) return;
  m_bPaused = false;
  mixer->SetMasterVolumeAttenuator(channel, SoundManagerWithinUnit(m_fOriginalAttenuator) ? m_fOriginalAttenuator : 1.0f);
}

void CZL_SoundManager::SetAmbienceTrack(int index) {
  if (index == m_iAmbienceTrack) return;
  m_iAmbienceTrack = index;
  if (index == -1) SoundLibLog().Info("music: the ambience track stops");
  else SoundLibLog().Info("music: ambience track %d", index);
  // Choosing a track turns the ambience off. Choosing -1 does not turn it back on; that takes
  // SetAmbientSoundsActive.
  if (index != -1) m_bAmbOn = false;
}

void CZL_SoundManager::SetAmbientSoundsActive(bool active) {
  if (active == m_bAmbOn) return;
  m_bAmbOn = active;
  // The counterpart of SetAmbienceTrack: switching the ambience on drops the track, so the two
  // setters never leave both chosen, which is what MusicAmbienceMutex checks.
  if (active) m_iAmbienceTrack = -1;
}

CZL_AmbientSoundsManager* CZL_SoundManager::LoadAmbienceSoundsManager(int songIndex, int /*reserved*/) {
  // The first song stays for the whole race: until ReleaseVehicleSounds deletes the manager, a
  // call with another index returns the existing one unchanged.
  if (m_pAmbientSoundsManager != nullptr) return m_pAmbientSoundsManager;
  // The channel id comes from the audio configuration, so the ambience cannot be routed without
  // it.
  if (SoundManagerMixer() == nullptr || m_pAudioConfig == nullptr) return nullptr;
  m_pAmbientSoundsManager = new CZL_AmbientSoundsManager(songIndex);
  m_pAmbientSoundsManager->SetChannel(m_pAudioConfig->SoundManagerChannelsGroupLink.EnvironmentSoundChannel);
  SoundLibLog().Info("race sounds: the track's ambience is song %d", songIndex);
  return m_pAmbientSoundsManager;
}

// ---- listeners ----------------------------------------------------------------------------------

void CZL_SoundManager::CreateSoundListeners(int count) {
  // New listeners are added to those already there; a count of zero or less adds none.
  for (int i = 0; i < count; ++i) {
    auto* listener = new RaceSoundListener();
    listener->LoadRaceSoundListenerPreset(RaceSoundListener::kPresetFile, true);
    // If the list is full, the surplus listener is deleted and the rest are not made. There can
    // then be fewer than asked for, and GetListener gives null for the others.
    if (!m_listeners.PushBack(listener)) {
      delete listener;
      return;
    }
  }
}

void CZL_SoundManager::DeleteListeners() {
  // Listener 0 goes last; the others build their frames against it.
  for (int i = m_listeners.Count() - 1; i >= 0; --i) delete m_listeners[i];
  m_listeners.Clear();
}

RaceSoundListener* CZL_SoundManager::GetListener(int index) const {
  return index >= 0 && index < m_listeners.Count() ? m_listeners[index] : nullptr;
}

void CZL_SoundManager::UpdateListener(int index, const RaceSoundListener::CameraRecord& record) {
  RaceSoundListener* listener = GetListener(index);
  if (listener == nullptr) return;
  listener->Refresh(record);
  // The frame relates this listener to listener 0 as it stands now, so listener 0 has to be
  // refreshed first for the others to use its current position.
  if (m_listeners.Count() > 1) listener->BuildFrame(*m_listeners[0]);
}

int CZL_SoundManager::FindNearestListener(const KIV::GVector3& position, bool force) const {
  const int count = m_listeners.Count();
  // With one listener or none the answer is 0, so the result alone does not prove that a listener
  // exists.
  if (count <= 1) return 0;
  int nearest = 0;
  float nearestSquared = 0.0f;
  float firstSquared = 0.0f;
  for (int i = 0; i < count; ++i) {
    KIV::GVector3 offset;
    position.Subtract(m_listeners[i]->GetPosition(), offset);
    const float squared = offset.LengthSquared();
    if (i == 0) firstSquared = squared;
    // Squared distances order the same way as distances and save the root. On a tie the lower
    // index stays.
    if (i == 0 || squared < nearestSquared) {
      nearest = i;
      nearestSquared = squared;
    }
  }
  // A vehicle stays with listener 0 until another listener is clearly nearer.
  if (force || nearest == 0 || firstSquared - nearestSquared >= 9.0f) return nearest;
  // The margin is a difference of squares, not of distances. At 5 units from listener 0 and 4 from
  // another it is 25 - 16 = 9, so the other is chosen; at 10 and 9.6 it is 100 - 92.16 = 7.84, and
  // listener 0 keeps the vehicle.
  return 0;
}

namespace {

// A local player without a listener (or a negative index) is heard through listener 0.
int SoundManagerListenerOrMain(int index, int count) { return index > 0 && index < count ? index : 0; }

}  // namespace

int CZL_SoundManager::MapToListener(int index, const KIV::GVector3& position, KIV::GVector3& out) const {
  // With two listeners, index 1 stays 1, while 2 and -1 become 0. Listener 0 needs no mapping, so
  // this path also serves when the list is empty.
  const int used = SoundManagerListenerOrMain(index, m_listeners.Count());
  if (used == 0) {
    out = position;
    return 0;
  }
  const KIV::GMatrix& frame = m_listeners[used]->GetFrame();
  // The work is done on a copy, so out may be the same object as position.
  KIV::GVector3 mapped = position;
  mapped.RotateBy(frame);
  // Row 3 of the frame holds the translation, which is added after the rotation. Directions go
  // through MapDirectionToListener, which leaves it out.
  out = {mapped.x + frame.m[3][0], mapped.y + frame.m[3][1], mapped.z + frame.m[3][2]};
  return used;
}

// Also true for an index that has no listener, since that vehicle is heard through listener 0.
bool CZL_SoundManager::IsMainListener(int index) const { return SoundManagerListenerOrMain(index, m_listeners.Count()) == 0; }

void CZL_SoundManager::MapDirectionToListener(int index, const KIV::GVector3& direction, KIV::GVector3& out) const {
  const int used = SoundManagerListenerOrMain(index, m_listeners.Count());
  // The copy matters: MapVelocityToListener passes one object as both input and output.
  KIV::GVector3 mapped = direction;
  if (used != 0) mapped.RotateBy(m_listeners[used]->GetFrame());
  out = mapped;
}

void CZL_SoundManager::MapMatrixToListener(int index, const KIV::GMatrix& matrix, KIV::GMatrix& out) const {
  const int used = SoundManagerListenerOrMain(index, m_listeners.Count());
  if (used == 0) {
    out = matrix;
    return;
  }
  // Multiplied into a separate matrix, so out may be the same object as matrix.
  KIV::GMatrix mapped;
  matrix.Multiply(mapped, m_listeners[used]->GetFrame());
  out = mapped;
}

float CZL_SoundManager::MapSpeedToListener(int index, float speed) const {
  const int used = SoundManagerListenerOrMain(index, m_listeners.Count());
  if (used == 0) return speed;
  // Keeps the difference between vehicle and listener speed when the vehicle is moved over to
  // listener 0. At speed 50 with its own listener at 40 and listener 0 at 30 the result is 40, so
  // the vehicle is still 10 faster than the listener. The result can be negative.
  return speed - (m_listeners[used]->GetVelocity().Length() - m_listeners[0]->GetVelocity().Length());
}

void CZL_SoundManager::MapVelocityToListener(int index, const KIV::GVector3& velocity, KIV::GVector3& out) const {
  const float length = velocity.Length();
  // A standing vehicle has no direction to map.
  if (!(length > 0.0f)) {
    // This also spares the division by length below, which would otherwise be a division by zero.
    out = {0.0f, 0.0f, 0.0f};
    return;
  }
  // Length and direction are mapped separately and multiplied again at the end. If the mapped
  // speed is negative, the resulting vector points the opposite way.
  const float speed = MapSpeedToListener(index, length);
  KIV::GVector3 direction = {velocity.x / length, velocity.y / length, velocity.z / length};
  MapDirectionToListener(index, direction, direction);
  out = {direction.x * speed, direction.y * speed, direction.z * speed};
}

// ---- reflection ---------------------------------------------------------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* CZL_SoundManager::GetMetadata() {
  using C = CZL_SoundManager;
  // Describes the fields that can be reached by name through the registry. Each name, offset and
  // size must match its field, because access goes through the raw address.
  return DescribeClass<C, 12, kNotCreatable>({"CZL_SoundManager"}, [](ClassProperties& p) {
    p.Add<soundLib::AudioConfig*>("m_pAudioConfig", offsetof(C, m_pAudioConfig), sizeof(soundLib::AudioConfig*));
    p.Add<GBool>("m_bVehicleSoundsOn", offsetof(C, m_bVehicleSoundsOn), sizeof(bool));
    // The field lies inside the nested preset, so its offset is that of the preset in the manager
    // plus its own offset in the preset.
    p.Add<GReal>("m_cullPreset.m_cullRange", offsetof(C, m_cullPreset) + offsetof(CullPreset, m_cullRange),
                 sizeof(float));
    p.Add<GInt>("m_cullPreset.m_maxCullVehicles",
                offsetof(C, m_cullPreset) + offsetof(CullPreset, m_maxCullVehicles), sizeof(int));
    p.Add<GBool>("m_cullPreset.m_cullHighlightedBased",
                 offsetof(C, m_cullPreset) + offsetof(CullPreset, m_cullHighlightedBased), sizeof(bool));
    p.Add<GReal>("m_fAmbienceTunnelAttenuator", offsetof(C, m_fAmbienceTunnelAttenuator), sizeof(float));
    p.Add<GBool>("m_isWet", offsetof(C, m_isWet), sizeof(bool));
    p.Add<GBool>("m_bPaused", offsetof(C, m_bPaused), sizeof(bool));
    p.Add<GReal>("m_fOriginalAttenuator", offsetof(C, m_fOriginalAttenuator), sizeof(float));
    p.Add<GBool>("m_bAmbOn", offsetof(C, m_bAmbOn), sizeof(bool));
  });
}
#pragma GCC diagnostic pop

// Initialising this static describes the class at program start, before any manager is made.
// Nothing reads the variable, hence the attribute.
[[maybe_unused]] static KIV::Metadata::Class* const g_pSoundManagerMetadata = CZL_SoundManager::GetMetadata();
