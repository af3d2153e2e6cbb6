/*
 * Turns the settings sections that fit a context into sound libraries, streams and handlers, and
 * takes them down again. The constructor resolves the language folder first, because AddSection
 * applies it to each library name, then sends every section either to AddSection or to release.
 * Handlers of all matching sections share one list and one stream pool, which Update, StopAll and
 * ForgetAudioVehicles then work on. The two resource functions at the end connect a manager to the
 * sound manager as its current one.
 */
#include "sound/game/EventSoundManager.h"

#include <cstdio>
#include <map>

#include "gamelibs/resources/Resource.h"
#include "gamelibs/resources/ResourceFiles.h"
#include "gamelibs/resources/ResourceParam.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "sound/game/EventSoundSettings.h"
#include "sound/game/SoundEventHandler.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/WavePack.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_SoundLib.h"
#include "sound/library/ZL_SoundStream.h"

// Statics in one source file are initialised in the order they are written, so each name has to
// stay above the id built from it.
const KIV::TString<char> EventSoundManager::kMenuContextName("Menu");
const CObjectId EventSoundManager::kMenuContextId(kMenuContextName.c_str());
const KIV::TString<char> EventSoundManager::kChallengeRaceTypeName("Challange");
const CObjectId EventSoundManager::kChallengeRaceTypeId(kChallengeRaceTypeName.c_str());
const KIV::TString<char> EventSoundManager::kOtherRaceTypeName("OtherRace");
const CObjectId EventSoundManager::kOtherRaceTypeId(kOtherRaceTypeName.c_str());

namespace {
using TemplateMap = std::map<CObjectId, CZL_SoundTemplate*, CObjectIdLess>;

}  // namespace

EventSoundManager::EventSoundManager(EventSoundManagerSettings& settings, const CObjectId& trackId,
                                     const CObjectId& eventTypeId)
    : m_replacer(false, 16) {
  // A missing or empty folder name falls back to "UkEnglish", so "[LANGUAGE]" in a library name is
  // always replaced by some text.
  const char* folder = GetLocalisationFolder();
  m_replacer.AddKey("LANGUAGE", folder != nullptr && folder[0] != '\0' ? folder : "UkEnglish");
  m_bRaceContext = trackId != kMenuContextId;
  for (EventSoundSection& section : settings.Section) {
    if (SectionMatches(section, trackId, eventTypeId)) {
      AddSection(section.SoundLibName, section.Settings, settings.EventToRaiseOnStop.c_str(),
                 settings.StreamPlayerCount);
    } else {
      // Destroying a settings record frees neither its condition nor its modifiers, so a section
      // that is passed over must be released here or they leak.
      ReleaseSectionSettings(section);
    }
  }
}

// The order matters: handlers hold templates that belong to the libraries, and some hold a stream,
// so they must go while both still exist. Without an audio manager the libraries are not
// destroyed, only their pointers are dropped.
EventSoundManager::~EventSoundManager() {
  // Each handler stops its sound and raises its stop event when it was sounding.
  for (int i = m_handlers.Count() - 1; i >= 0; --i) MemDelete(m_handlers[i]);
  m_handlers.Free();
  for (CZL_SoundStream* stream : m_streams) delete stream;
  m_streams.Free();
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  for (CZL_SoundLib* library : m_soundLibs) {
    if (audio != nullptr) audio->DestroySoundLib(library);
  }
  m_soundLibs.Free();
  m_replacer.Clear();
  // A manager that goes without its resource's destroy step leaves no dangling current manager.
  if (CZL_SoundManager* sound = CZL_SoundManager::FindInstance()) {
    if (sound->GetEventSoundManager() == this) sound->ClearEventSoundManager();
  }
}

// In the menu only Type counts; Track and RaceType are ignored. In a race a menu section never
// matches, and an empty Track or RaceType stands for any. A section with no Track and RaceType
// "OtherRace" therefore applies on every track, but only to that event type.
bool EventSoundManager::SectionMatches(const EventSoundSection& section, const CObjectId& trackId,
                                       const CObjectId& eventTypeId) {
  if (trackId == kMenuContextId) return section.Type == kMenuContextId;
  if (section.Type == kMenuContextId) return false;
  const bool anyTrack = section.Track.IsEmpty();
  const bool anyType = section.RaceType.IsEmpty();
  return (anyTrack || section.Track == trackId) && (anyType || section.RaceType == eventTypeId);
}

void EventSoundManager::AddSection(const KIV::CGrowableArray<KIV::TString<char>>& libraryNames,
                                   KIV::CGrowableArray<SoundEventSettings>& settings, const char* defaultStopEvent,
                                   int streamCount) {
  // Templates are indexed by the id of their wave's resource name, banks and streamed libraries
  // apart, because the two need different handlers. The maps live only for this call; the handlers
  // keep the template pointers.
  TemplateMap banks;
  TemplateMap streamed;
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  for (const KIV::TString<char>& libraryName : libraryNames) {
    KIV::TString<char> name = libraryName;
    m_replacer.Apply(name);
    CZL_SoundLib* library = audio != nullptr ? audio->CreateSoundLib(name.c_str(), true, false) : nullptr;
    // A library that can't be made is skipped. Bindings that name its sounds then find no template
    // and end up with an empty handler.
    if (library == nullptr) continue;
    TemplateMap& map = library->IsStreamed() ? streamed : banks;
    for (int i = 0; i < library->GetWaveCount(); ++i) {
      CZL_SoundTemplate* soundTemplate = library->GetSoundTemplate(i);
      if (soundTemplate == nullptr) continue;
      const CWave* wave = soundTemplate->GetWave();
      const CObjectId key = wave != nullptr ? CObjectId(wave->m_resourceName.c_str()) : CObjectId();
      // A name that occurs twice among libraries of the same kind keeps the template loaded last.
      map[key] = soundTemplate;
    }
    m_soundLibs.PushBack(library);
  }

  if (!streamed.empty()) {
    if (streamCount > kMaxStreamPlayers) {
      SoundLibLog().Error("%d streams asked for: %d are made", streamCount, kMaxStreamPlayers);
      streamCount = kMaxStreamPlayers;
    }
    // The pool only grows up to the count and is not refilled per section: with a count of 2, the
    // first section with a streamed library makes streams 0 and 1, and later sections reuse them.
    // A count of zero or less makes none.
    while (m_streams.Count() < streamCount) {
      char streamName[32];
      std::snprintf(streamName, sizeof streamName, "EventStreamManager%d", m_streams.Count());
      m_streams.PushBack(new CZL_SoundStream(streamName, true));
    }
  }

  for (SoundEventSettings& binding : settings) {
    const CObjectId key(binding.SoundName.c_str());
    SoundEventHandler* handler = nullptr;
    // Banks are searched first, so a sound present in both kinds plays from the bank and its
    // stream index is ignored.
    if (auto bank = banks.find(key); bank != banks.end()) {
      handler = MemNew<BankSoundEventHandler>(bank->second, binding, defaultStopEvent);
    } else if (auto stream = streamed.find(key); stream != streamed.end()) {
      const int index = binding.UseStreamPlayerIndex;
      // The index comes from the settings file and is checked against the pool. With two streams,
      // 0 and 1 are valid, while 2 or -1 leaves the binding without a player.
      CZL_SoundStream* player = index >= 0 && index < m_streams.Count() ? m_streams[index] : nullptr;
      if (player != nullptr) {
        handler = MemNew<StreamSoundEventHandler>(stream->second, player, binding, defaultStopEvent);
      } else {
        SoundLibLog().Error("\"%s\": no stream %d: the binding plays nothing", binding.SoundName.c_str(), index);
      }
    }
    // A binding without a playable sound still gets a handler, built from the same settings and
    // default stop event.
    if (handler == nullptr) handler = MemNew<EmptySoundEventHandler>(binding, defaultStopEvent);
    if (handler != nullptr) m_handlers.PushBack(handler);
    // What no handler took (out of memory) goes now.
    ReleaseSettingsObjects(binding);
  }
}

void EventSoundManager::Update(float seconds, bool raceAudioRunning) {
  // While race audio is stopped the handlers see no time at all, and the skipped seconds are not
  // made up later.
  if (m_bRaceContext && !raceAudioRunning) return;
  for (int i = 0; i < m_handlers.Count(); ++i) m_handlers[i]->Update(seconds);
}

void EventSoundManager::StopAll() {
  for (int i = 0; i < m_handlers.Count(); ++i) m_handlers[i]->StopAndNotify();
}

// Both calls are needed: one clears the vehicle given to the modifiers, the other the targets they
// hold themselves.
void EventSoundManager::ForgetAudioVehicles() {
  for (int i = 0; i < m_handlers.Count(); ++i) {
    m_handlers[i]->SetModifiersVehicle(nullptr);
    m_handlers[i]->ForgetModifierTargets();
  }
}

// ---- the resource

bool CreateEventSoundManagerResource(ResourceManagement::GraphicResourceManagerBase*,
                                     ResourceManagement::ResourceImpl<EventSoundManager>* resource,
                                     const ResourceManagement::ResourceFiles&,
                                     const ResourceManagement::ResourceParam& param) {
  if (resource == nullptr) return false;
  const auto& trackName = param.GetAttribute(CObjectId("TrackName"));
  const auto& eventType = param.GetAttribute(CObjectId("EventTypeId"));
  // An empty track name selects the menu, so the menu's resource needs no "TrackName".
  const CObjectId trackId = trackName.IsEmpty() ? EventSoundManager::kMenuContextId : CObjectId(trackName.c_str());
  const CObjectId eventTypeId(eventType.c_str());
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  EventSoundManager* manager = sound->CreateEventSoundManager(trackId, eventTypeId);
  resource->SetObject(manager);
  sound->SetEventSoundManager(manager);
  return true;
}

void DestroyEventSoundManagerResource(ResourceManagement::GraphicResourceManagerBase*,
                                      ResourceManagement::ResourceImpl<EventSoundManager>*) {
  CZL_SoundManager::GetInstance()->ClearEventSoundManager();
}
