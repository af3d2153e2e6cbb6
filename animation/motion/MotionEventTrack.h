#pragma once
// Timed, typed events of a motion: one track is a start-sorted list of events with a pool of
// parameter texts; the table holds a motion's tracks, among them "Sync".
#include <cstdint>
#include <string>
#include <unordered_map>

#include "animation/mcore/Array.h"
#include "animation/mcore/String.h"

namespace AnimKit {

class ActorInstance;
class BlendSetupInstance;
class BlendSetupNode;
class EventManager;
class Motion;
class MotionInstance;
struct EventManagerEventType;

// One fired event as the handlers receive it.
struct EventInfo {
  float time = 0.0f;  // the event's start, also when its end fired
  int32_t eventTypeId = -1;
  const MCore::String* parameter = nullptr;
  const void* eventType = nullptr;  // the registered type record (EventManager::EventType)
  ActorInstance* actorInstance = nullptr;
  MotionInstance* motionInstance = nullptr;
  BlendSetupNode* emitter = nullptr;
  float globalWeight = 1.0f;
  float localWeight = 1.0f;
  bool isEventStart = true;
};

// The events of one frame, copied by value. Emptying keeps the storage, so a buffer grows only when
// a frame brings more events than before.
class EventBuffer {
 public:
  explicit EventBuffer(uint16_t category = 308) : m_events(category) {}
  EventBuffer(const EventBuffer& other) = default;
  EventBuffer& operator=(const EventBuffer& other) {
    if (this != &other) {
      m_events.Clear(false);
      for (const EventInfo& e : other.m_events) {
        m_events.Add(e);
      }
    }
    return *this;
  }
  void AddEvent(const EventInfo& info) { m_events.Add(info); }
  uint32_t GetNumEvents() const { return m_events.GetLength(); }
  const EventInfo& GetEvent(uint32_t i) const { return m_events[i]; }
  EventInfo& GetEvent(uint32_t i) { return m_events[i]; }
  void Clear() { m_events.Clear(false); }
  uint32_t GetCapacity() const { return m_events.GetMaxLength(); }

  // Blend setup side: the node that collected the events, their weights from the emitters'
  // records in an instance, and the hand-over to the event manager.
  void SetEmitter(BlendSetupNode* node);
  void UpdateWeights(BlendSetupInstance* instance);
  void Trigger() const;
  void Log() const;

 private:
  MCore::Array<EventInfo> m_events;
};

class MotionEvent {
 public:
  MotionEvent() = default;
  MotionEvent(float time, int32_t typeId, uint16_t parameterIndex)
      : m_start(time), m_end(time), m_typeId(typeId), m_parameterIndex(parameterIndex) {}
  MotionEvent(float start, float end, int32_t typeId, uint16_t parameterIndex)
      : m_start(start), m_end(end), m_typeId(typeId), m_parameterIndex(parameterIndex) {}

  float GetStartTime() const { return m_start; }
  float GetEndTime() const { return m_end; }
  int32_t GetEventTypeId() const { return m_typeId; }
  uint16_t GetParameterIndex() const { return m_parameterIndex; }
  void SetStartTime(float t) { m_start = t; }
  void SetEndTime(float t) { m_end = t; }
  void SetEventTypeId(int32_t id) { m_typeId = id; }
  void SetParameterIndex(uint16_t i) { m_parameterIndex = i; }
  void SetEventTypeByName(const char* name);
  const char* GetEventTypeString() const;
  bool IsTickEvent() const;
  void ConvertToTickEvent() { m_end = m_start; }

 private:
  float m_start = 0.0f;
  float m_end = 0.0f;
  int32_t m_typeId = -1;
  uint16_t m_parameterIndex = 0xFFFF;
};

class MotionEventTrack {
 public:
  MCORE_MEMORYOBJECTCATEGORY(308)

  explicit MotionEventTrack(Motion* motion) : m_events(308), m_parameters(308), m_motion(motion) {}
  MotionEventTrack(const char* name, Motion* motion);

  void SetName(const char* name);
  const char* GetName() const;
  int32_t GetNameId() const { return m_nameId; }
  Motion* GetMotion() const { return m_motion; }
  bool IsEnabled() const { return m_enabled; }
  void SetIsEnabled(bool enabled) { m_enabled = enabled; }

  // The index the event went to, or -1 (unregistered type, or a full parameter pool).
  int32_t AddEvent(float start, float end, const char* typeName, const char* parameter);
  int32_t AddEvent(float start, float end, int32_t typeId, const char* parameter);
  int32_t AddEvent(float time, int32_t typeId, const char* parameter);
  int32_t AddEvent(float time, const char* typeName, const char* parameter);
  // The index of an equal text (letter case counts), else of the appended one; -1 when the pool
  // would pass 65,535 texts (events address it with 16 bits).
  int32_t AddParameter(const char* text);
  int32_t FindParameterIndex(const char* text) const;
  const char* GetParameter(uint32_t index) const;
  const MCore::String* GetParameterString(uint32_t index) const;
  uint32_t GetNumParameters() const { return m_parameters.GetLength(); }
  uint32_t GetNumEvents() const { return m_events.GetLength(); }
  // The writable event counts as edited: take it afresh for each edit.
  MotionEvent& GetEvent(uint32_t i) {
    TouchEvents();
    return m_events[i];
  }
  const MotionEvent& GetEvent(uint32_t i) const { return m_events[i]; }
  void RemoveEvent(uint32_t index) {
    m_events.Remove(index);
    TouchEvents();
  }
  void RemoveAllEvents() {
    m_events.Free();
    TouchEvents();
  }
  // Changes with every change of the events, to a number drawn from one count for all tracks: two
  // tracks, or one track at two moments, of the same number hold the same events. A copy of the
  // events made at one number is still good while the track keeps it.
  uint64_t GetEventsStamp() const { return m_eventsStamp; }
  void RemoveAllParameters() {
    m_parameters.Free();
    m_parameterIndex.clear();
  }
  void Clear() {
    RemoveAllEvents();
    RemoveAllParameters();
  }
  void ReserveEvents(uint32_t n) { m_events.Reserve(n); }
  void ReserveParameters(uint32_t n) { m_parameters.Reserve(n); }
  void CopyTo(MotionEventTrack& target) const;

  // Fires the events whose start or end the window crossed (forward: [from, to), backward:
  // (to, from]).
  void ProcessEvents(float from, float to, ActorInstance* actorInstance, MotionInstance* motionInstance) const;
  // The same scan into a buffer; the actor instance is the motion instance's.
  void ExtractEvents(float from, float to, MotionInstance* motionInstance, EventBuffer& buffer) const;

 private:
  template <typename Fire>
  void Emit(const MotionEvent& e, bool isStart, const EventManager* events, ActorInstance* actorInstance,
            MotionInstance* motionInstance, Fire& fire) const;
  // Calls hit(event, isStart) for each start or end the window crossed.
  template <typename Hit>
  void Scan(float from, float to, Hit hit) const;
  int32_t InsertEvent(const MotionEvent& e);
  static uint64_t NextEventsStamp();
  void TouchEvents() { m_eventsStamp = NextEventsStamp(); }

  MCore::Array<MotionEvent> m_events;
  MCore::Array<MCore::String> m_parameters;
  // Text to pool index: a track can hold up to 65535 texts, and every added event looks its text up.
  std::unordered_map<std::string, int32_t> m_parameterIndex;
  Motion* m_motion;
  int32_t m_nameId = -1;
  bool m_enabled = true;
  uint64_t m_eventsStamp = NextEventsStamp();
};

class MotionEventTable {
 public:
  MotionEventTable() : m_tracks(308) {}
  ~MotionEventTable() { RemoveAllTracks(true); }
  MotionEventTable(const MotionEventTable&) = delete;
  MotionEventTable& operator=(const MotionEventTable&) = delete;

  void AddTrack(MotionEventTrack* track) { m_tracks.Add(track); }
  void InsertTrack(uint32_t index, MotionEventTrack* track) { m_tracks.Insert(index, track); }
  void RemoveTrack(uint32_t index, bool deleteIt);
  void RemoveAllTracks(bool deleteThem);
  void ReserveTracks(uint32_t n) { m_tracks.Reserve(n); }
  uint32_t GetNumTracks() const { return m_tracks.GetLength(); }
  MotionEventTrack* GetTrack(uint32_t i) const { return m_tracks[i]; }
  int32_t FindTrackIndexByName(const char* name) const;
  MotionEventTrack* FindTrackByName(const char* name) const;
  void AutoCreateSyncTrack(Motion* motion);
  MotionEventTrack* GetSyncTrack() const { return m_syncTrack; }
  void ProcessEvents(float from, float to, ActorInstance* actorInstance, MotionInstance* motionInstance) const;
  void ExtractEvents(float from, float to, MotionInstance* motionInstance, EventBuffer& buffer) const;
  void CopyTo(MotionEventTable& target, Motion* targetMotion) const;

 private:
  MCore::Array<MotionEventTrack*> m_tracks;
  MotionEventTrack* m_syncTrack = nullptr;
};

}  // namespace AnimKit
