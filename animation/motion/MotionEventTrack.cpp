/*
 * Stores a motion's timed events sorted by start and reports the ones whose start or end a
 * playback window crosses. Scan picks the events and Emit turns each into an EventInfo, which goes
 * either straight to the event manager or into an EventBuffer. A buffer lets blend nodes set
 * emitter and weights before Trigger sends the records on. The table forwards a window to its
 * enabled tracks. Events hold their parameter as an index into the track's own strings, so they
 * mean nothing apart from that track.
 */
#include "animation/motion/MotionEventTrack.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupUniqueData.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Log.h"
#include "animation/motion/EventManager.h"
#include "animation/motion/MotionInstance.h"

namespace AnimKit {
namespace {

// Allows indexes 0 to 65534, which keeps a real index from colliding with the mark.
constexpr uint32_t kMaxParameters = 65535;  // 0xFFFF marks an unset index

// One shared string that lives until the program ends, so GetParameterString can return its
// address rather than null.
const MCore::String& EmptyText() {
  static const MCore::String empty;
  return empty;
}

}  // namespace

void MotionEvent::SetEventTypeByName(const char* name) {
  const EventManager* events = GetEventManager();
  // Without an event manager the type becomes -1, which GetEventTypeString reports as an empty
  // string.
  m_typeId = events ? events->FindEventTypeId(name) : -1;
}

const char* MotionEvent::GetEventTypeString() const {
  const EventManager* events = GetEventManager();
  if (!events || m_typeId == -1) {
    return "";
  }
  const int32_t i = events->FindEventTypeIndex(m_typeId);
  return i < 0 ? "" : events->GetEventTypeString(static_cast<uint32_t>(i));
}

// An event whose start and end nearly coincide has no separate end, so Scan reports it once
// instead of twice.
bool MotionEvent::IsTickEvent() const { return std::fabs(m_start - m_end) <= 1e-6f; }

// ---------------------------------------------------------------------------------------------

MotionEventTrack::MotionEventTrack(const char* name, Motion* motion) : MotionEventTrack(motion) { SetName(name); }

void MotionEventTrack::SetName(const char* name) { m_nameId = MCore::GenerateStringId(name); }

const char* MotionEventTrack::GetName() const { return MCore::GetStringById(m_nameId); }

// Equal texts share one index, and null counts as the empty text. The search comes before the
// limit test, so a full track still accepts texts it already has and gives -1 only for new ones.
int32_t MotionEventTrack::AddParameter(const char* text) {
  const int32_t found = FindParameterIndex(text);
  if (found >= 0) {
    return found;
  }
  if (m_parameters.GetLength() >= kMaxParameters) {
    return -1;
  }
  const int32_t index = static_cast<int32_t>(m_parameters.GetLength());
  m_parameters.Add(MCore::String(text));
  // List and map must grow together, since the map's value is the text's position in m_parameters.
  m_parameterIndex.emplace(text ? text : "", index);
  return index;
}

int32_t MotionEventTrack::FindParameterIndex(const char* text) const {
  const auto found = m_parameterIndex.find(text ? text : "");
  return found == m_parameterIndex.end() ? -1 : found->second;
}

const char* MotionEventTrack::GetParameter(uint32_t index) const { return GetParameterString(index)->AsChar(); }

const MCore::String* MotionEventTrack::GetParameterString(uint32_t index) const {
  // An index out of range, the unset mark included, gives the empty text.
  return index < m_parameters.GetLength() ? &m_parameters[index] : &EmptyText();
}

uint64_t MotionEventTrack::NextEventsStamp() {
  // A track may be built on any thread; 0 is never drawn.
  static std::atomic<uint64_t> last{0};
  // fetch_add returns the value before the addition, so the first stamp is 1. Relaxed order is
  // enough because only the number's uniqueness matters, not the order of other memory accesses.
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Keeps the events sorted by start, which Scan relies on to stop early. Returns the new event's
// index; an index from an earlier call goes stale when a later insert lands at or before it.
int32_t MotionEventTrack::InsertEvent(const MotionEvent& e) {
  TouchEvents();
  const uint32_t n = m_events.GetLength();
  const float start = e.GetStartTime();
  if (n == 0 || start >= m_events[n - 1].GetStartTime()) {
    m_events.Add(e);
    return static_cast<int32_t>(n);
  }
  if (start <= m_events[0].GetStartTime()) {
    m_events.Insert(0, e);
    return 0;
  }
  for (uint32_t i = 0; i + 1 < n; ++i) {
    // With starts at 1, 2 and 3, a new event at 2 fits the first pair and goes to index 1, ahead
    // of its equal. Only a start equal to the last one goes behind.
    if (m_events[i].GetStartTime() <= start && start <= m_events[i + 1].GetStartTime()) {
      m_events.Insert(i + 1, e);
      return static_cast<int32_t>(i + 1);
    }
  }
  // Reached when no pair fits, as with a NaN start, which fails every comparison above.
  m_events.Add(e);
  return static_cast<int32_t>(n);
}

int32_t MotionEventTrack::AddEvent(float start, float end, const char* typeName, const char* parameter) {
  const EventManager* events = GetEventManager();
  const int32_t typeId = events ? events->FindEventTypeId(typeName) : -1;
  // The type is checked before the parameter is added, so a refused event leaves no unused text in
  // the track.
  if (typeId == -1) {
    MCore::LogWarning(
        "MotionEventTrack::AddEvent - *** WARNING: Event type '%s' has not yet been registered at the AKIT event "
        "manager! Event will not be added! ***",
        typeName ? typeName : "");
    return -1;
  }
  const int32_t parameterIndex = AddParameter(parameter);
  // The parameter list is full; the event is dropped without a log message.
  if (parameterIndex < 0) {
    return -1;
  }
  return InsertEvent(MotionEvent(start, end, typeId, static_cast<uint16_t>(parameterIndex)));
}

int32_t MotionEventTrack::AddEvent(float start, float end, int32_t typeId, const char* parameter) {
  const EventManager* events = GetEventManager();
  const int32_t index = events ? events->FindEventTypeIndex(typeId) : -1;
  if (index < 0) {
    MCore::LogWarning(
        "MotionEventTrack::AddEvent - *** WARNING: Event type with ID %d has not yet been registered at the AKIT "
        "event manager! Event will not be added! ***",
        static_cast<int>(typeId));
    return -1;
  }
  // The id is turned into its name, and the overload called here looks the id up again from that
  // name.
  return AddEvent(start, end, events->GetEventTypeString(static_cast<uint32_t>(index)), parameter);
}

int32_t MotionEventTrack::AddEvent(float time, int32_t typeId, const char* parameter) {
  const EventManager* events = GetEventManager();
  const int32_t index = events ? events->FindEventTypeIndex(typeId) : -1;
  if (index < 0) {
    MCore::LogInfo(
        "MotionEventTrack::AddEvent - *** WARNING: Event type with ID %d has not yet been registered at the AKIT "
        "event manager! Event will not be added! ***",
        static_cast<int>(typeId));
    return -1;
  }
  // Passing the same time twice makes a tick event.
  return AddEvent(time, time, events->GetEventTypeString(static_cast<uint32_t>(index)), parameter);
}

int32_t MotionEventTrack::AddEvent(float time, const char* typeName, const char* parameter) {
  return AddEvent(time, time, typeName, parameter);
}

void MotionEventTrack::CopyTo(MotionEventTrack& target) const {
  if (&target == this) {
    return;
  }
  target.m_nameId = m_nameId;
  target.m_events.CopyFrom(m_events);
  // The copy takes over the source's stamp along with its events, so a stamp can be shared by
  // several tracks.
  target.m_eventsStamp = m_eventsStamp;
  // The copied events refer to texts by index, so list and map have to come along unchanged.
  target.m_parameters.CopyFrom(m_parameters);
  target.m_parameterIndex = m_parameterIndex;
  target.m_enabled = m_enabled;
}

template <typename Fire>
void MotionEventTrack::Emit(const MotionEvent& e, bool isStart, const EventManager* events, ActorInstance* actorInstance,
                            MotionInstance* motionInstance, Fire& fire) const {
  EventInfo info;
  info.actorInstance = actorInstance;
  info.motionInstance = motionInstance;
  // This is the event's start time even in the record for its end; isEventStart tells the two
  // apart.
  info.time = e.GetStartTime();
  info.eventTypeId = e.GetEventTypeId();
  // Points into the track's own list, so a buffered record must not outlive the track or a change
  // to its parameters.
  info.parameter = GetParameterString(e.GetParameterIndex());
  const int32_t typeIndex = events ? events->FindEventTypeIndex(e.GetEventTypeId()) : -1;
  // Stays null when the type is not registered or there is no manager, so readers have to check
  // it.
  info.eventType = typeIndex < 0 ? nullptr : &events->GetEventType(static_cast<uint32_t>(typeIndex));
  info.isEventStart = isStart;
  fire(info);
}

// Most windows cross no event: a record is made, with the event manager's entry, only for one that does.
template <typename Hit>
[[gnu::always_inline]] inline void MotionEventTrack::Scan(float from, float to, Hit hit) const {
  // Playing forward, the window includes from but not to. An event at 1 is skipped by the window 0
  // to 1 and fires in 1 to 2, so adjoining windows report it once. An empty window reports
  // nothing.
  if (to >= from) {
    for (uint32_t i = 0; i < m_events.GetLength(); ++i) {
      const MotionEvent& e = m_events[i];
      // Events are sorted by start, so the ones behind this start after the window as well.
      if (e.GetStartTime() > to) {
        break;
      }
      if (from <= e.GetStartTime() && e.GetStartTime() < to) {
        hit(e, true);
      }
      if (from <= e.GetEndTime() && e.GetEndTime() < to && !e.IsTickEvent()) {
        hit(e, false);
      }
    }
    return;
  }
  // Playing backward, the window includes from but not to, and the roles swap because an event's
  // end is reached first. For an event from 2 to 3 and a window from 3.5 down to 1.5, passing 3 is
  // reported as the start and passing 2 as the end.
  for (uint32_t i = m_events.GetLength(); i > 0; --i) {
    const MotionEvent& e = m_events[i - 1];
    if (e.GetStartTime() < to) {
      break;
    }
    if (to < e.GetEndTime() && e.GetEndTime() <= from) {
      hit(e, true);
    }
    // The test above has already reported a tick event, so it is left out here.
    if (to < e.GetStartTime() && e.GetStartTime() <= from && !e.IsTickEvent()) {
      hit(e, false);
    }
  }
}

void MotionEventTrack::ProcessEvents(float from, float to, ActorInstance* actorInstance, MotionInstance* motionInstance) const {
  EventManager* events = GetEventManager();
  if (!events) {
    return;
  }
  auto fire = [&](const EventInfo& i) { events->OnEvent(i); };
  // OnEvent runs in the middle of the scan while e refers into m_events, so its handlers must not
  // add or remove events of this track.
  Scan(from, to, [&](const MotionEvent& e, bool isStart) {
    Emit(e, isStart, events, actorInstance, motionInstance, fire);
  });
}

void MotionEventTrack::ExtractEvents(float from, float to, MotionInstance* motionInstance, EventBuffer& buffer) const {
  // The event manager and the actor instance are looked up for an event that fires, not for every
  // window: adding to the buffer changes neither.
  auto add = [&](const EventInfo& i) { buffer.AddEvent(i); };
  // Unlike ProcessEvents, this works without an event manager: the records are still buffered,
  // with a null eventType.
  Scan(from, to, [&](const MotionEvent& e, bool isStart) {
    ActorInstance* actorInstance = motionInstance ? motionInstance->GetActorInstance() : nullptr;
    Emit(e, isStart, GetEventManager(), actorInstance, motionInstance, add);
  });
}

// ---------------------------------------------------------------------------------------------

void MotionEventTable::RemoveTrack(uint32_t index, bool deleteIt) {
  MotionEventTrack* track = m_tracks[index];
  // Cleared before the track may be deleted, so m_syncTrack does not point at a track the table no
  // longer holds. With deleteIt false the caller takes over the track.
  if (track == m_syncTrack) {
    m_syncTrack = nullptr;
  }
  m_tracks.Remove(index);
  if (deleteIt) {
    delete track;
  }
}

void MotionEventTable::RemoveAllTracks(bool deleteThem) {
  while (!m_tracks.IsEmpty()) {
    // Going through RemoveTrack also clears the sync track, and starting from the back spares
    // moving the remaining entries.
    RemoveTrack(m_tracks.GetLength() - 1, deleteThem);
  }
  m_tracks.Free();
}

// The comparison is case-sensitive, null searches for the empty name, and the first of several
// equal names wins.
int32_t MotionEventTable::FindTrackIndexByName(const char* name) const {
  for (uint32_t i = 0; i < m_tracks.GetLength(); ++i) {
    if (std::strcmp(m_tracks[i]->GetName(), name ? name : "") == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

MotionEventTrack* MotionEventTable::FindTrackByName(const char* name) const {
  const int32_t i = FindTrackIndexByName(name);
  return i < 0 ? nullptr : m_tracks[static_cast<uint32_t>(i)];
}

// An existing track named "Sync" is reused, so repeated calls add no second one. A new track joins
// m_tracks and is deleted with the others.
void MotionEventTable::AutoCreateSyncTrack(Motion* motion) {
  MotionEventTrack* sync = FindTrackByName("Sync");
  if (!sync) {
    sync = new MotionEventTrack("Sync", motion);
    m_tracks.Add(sync);
  }
  m_syncTrack = sync;
}

void MotionEventTable::ProcessEvents(float from, float to, ActorInstance* actorInstance, MotionInstance* motionInstance) const {
  // Tracks run one after the other, so events come in time order within a track but not across
  // tracks.
  for (const MotionEventTrack* t : m_tracks) {
    if (t->IsEnabled()) {
      t->ProcessEvents(from, to, actorInstance, motionInstance);
    }
  }
}

void MotionEventTable::ExtractEvents(float from, float to, MotionInstance* motionInstance, EventBuffer& buffer) const {
  for (const MotionEventTrack* t : m_tracks) {
    if (t->IsEnabled()) {
      t->ExtractEvents(from, to, motionInstance, buffer);
    }
  }
}

void MotionEventTable::CopyTo(MotionEventTable& target, Motion* targetMotion) const {
  if (&target == this) {
    // Without this test a table copied onto itself would delete the tracks it is about to read.
    return;
  }
  target.RemoveAllTracks(true);
  for (const MotionEventTrack* t : m_tracks) {
    MotionEventTrack* copy = new MotionEventTrack(targetMotion);
    t->CopyTo(*copy);
    target.m_tracks.Add(copy);
    // The sync pointer has to name the copy, not the source's track, which can be deleted on its
    // own.
    if (t == m_syncTrack) {
      target.m_syncTrack = copy;
    }
  }
}

// --- Event buffers of blend setup nodes ---------------------------------------------------------

void EventBuffer::SetEmitter(BlendSetupNode* node) {
  // UpdateWeights finds its node through this pointer, so the emitter has to be set first.
  for (EventInfo& e : m_events) {
    e.emitter = node;
  }
}

// Call it after SetEmitter and before Trigger, or the records go out with their old weights.
// Records without an emitter, or whose node has no data for this instance, keep the weights they
// have.
void EventBuffer::UpdateWeights(BlendSetupInstance* instance) {
  for (EventInfo& e : m_events) {
    const NodeUniqueData* d = e.emitter ? e.emitter->FindUniqueNodeData(instance) : nullptr;
    if (d) {
      e.globalWeight = d->GetGlobalWeight();
      e.localWeight = d->GetLocalWeight();
    }
  }
}

void EventBuffer::Trigger() const {
  EventManager* events = GetEventManager();
  if (!events) {
    return;
  }
  // The buffer is not emptied, so a second call sends the same events again.
  for (const EventInfo& e : m_events) {
    events->OnEvent(e);
  }
}

void EventBuffer::Log() const {
  for (uint32_t i = 0; i < m_events.GetLength(); ++i) {
    const EventInfo& e = m_events[i];
    // Emit leaves the type null for an unregistered event, which is then printed with an empty
    // name.
    const auto* type = static_cast<const EventManager::EventType*>(e.eventType);
    MCore::LogInfo("Event #%d: (time=%f) (type=%s) (param=%s) (emitter=%s) (locWeight=%.4f  globWeight=%.4f)",
                   static_cast<int>(i), static_cast<double>(e.time), type ? type->name.AsChar() : "",
                   e.parameter ? e.parameter->AsChar() : "", e.emitter ? e.emitter->GetName() : "",
                   static_cast<double>(e.localWeight), static_cast<double>(e.globalWeight));
  }
}

}  // namespace AnimKit
