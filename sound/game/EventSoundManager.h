#pragma once
// EventSoundManager: the event sounds of one context (the menu, or a race on a track with an event
// type). It keeps the sections of the merged settings that match the context, loads their sound
// libraries, keeps a small pool of streams for the streamed libraries and makes one sound event
// handler per binding; the handlers subscribe to their events themselves. The menu's manager updates
// its handlers every frame, a race's only while race audio runs.
//
// The manager is the object of a resource: CreateEventSoundManagerResource makes it from the
// resource parameters "TrackName" and "EventTypeId" and makes it the sound manager's current one.
#include "genericlib/CObjectId.h"
#include "genericlib/text/TextReplacer.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

class CZL_SoundLib;
class CZL_SoundStream;
class SoundEventHandler;
struct EventSoundManagerSettings;
struct EventSoundSection;
struct SoundEventSettings;

namespace ResourceManagement {
class GraphicResourceManagerBase;
class ResourceFiles;
class ResourceParam;
template <class T>
class ResourceImpl;
}  // namespace ResourceManagement

class EventSoundManager {
 public:
  // The menu's context, and the two event types the race's loading names its sounds' context by.
  static const KIV::TString<char> kMenuContextName;
  static const CObjectId kMenuContextId;
  static const KIV::TString<char> kChallengeRaceTypeName;
  static const CObjectId kChallengeRaceTypeId;
  static const KIV::TString<char> kOtherRaceTypeName;
  static const CObjectId kOtherRaceTypeId;
  // More streams than this are not made, whatever the files ask for.
  static constexpr int kMaxStreamPlayers = 16;

  // Takes the conditions and modifiers of every binding of the matching sections; those of the
  // other sections are deleted.
  EventSoundManager(EventSoundManagerSettings& settings, const CObjectId& trackId, const CObjectId& eventTypeId);
  ~EventSoundManager();
  EventSoundManager(const EventSoundManager&) = delete;
  EventSoundManager& operator=(const EventSoundManager&) = delete;

  static bool SectionMatches(const EventSoundSection& section, const CObjectId& trackId, const CObjectId& eventTypeId);

  void Update(float seconds, bool raceAudioRunning);
  void StopAll();
  // The vehicles' sound components go: no modifier keeps one.
  void ForgetAudioVehicles();

  bool IsRaceContext() const { return m_bRaceContext; }
  int GetHandlerCount() const { return m_handlers.Count(); }
  SoundEventHandler* GetHandler(int index) const { return m_handlers[index]; }
  int GetSoundLibCount() const { return m_soundLibs.Count(); }
  CZL_SoundLib* GetSoundLib(int index) const { return m_soundLibs[index]; }
  int GetStreamCount() const { return m_streams.Count(); }
  CZL_SoundStream* GetStream(int index) const { return m_streams[index]; }
  // The library name with "[LANGUAGE]" replaced.
  void ResolveLibraryName(KIV::TString<char>& name) const { m_replacer.Apply(name); }

 private:
  void AddSection(const KIV::CGrowableArray<KIV::TString<char>>& libraryNames,
                  KIV::CGrowableArray<SoundEventSettings>& settings, const char* defaultStopEvent, int streamCount);

  KIV::CGrowableArray<CZL_SoundLib*> m_soundLibs;
  KIV::CGrowableArray<SoundEventHandler*> m_handlers;
  TextReplacer m_replacer;
  KIV::CGrowableArray<CZL_SoundStream*> m_streams;
  bool m_bRaceContext = false;
};

// The resource's constructor ("CreateEventSounds") and its destroy counterpart.
bool CreateEventSoundManagerResource(ResourceManagement::GraphicResourceManagerBase* manager,
                                     ResourceManagement::ResourceImpl<EventSoundManager>* resource,
                                     const ResourceManagement::ResourceFiles& files,
                                     const ResourceManagement::ResourceParam& param);
void DestroyEventSoundManagerResource(ResourceManagement::GraphicResourceManagerBase* manager,
                                      ResourceManagement::ResourceImpl<EventSoundManager>* resource);
