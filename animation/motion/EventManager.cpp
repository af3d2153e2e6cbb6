/*
 * Keeps the table of event type names and ids, and passes each runtime notification on to the
 * registered handlers. A notification about a motion instance reaches that instance's own handlers
 * first and the manager's handlers next; state and transition notifications reach the manager's
 * handlers first and the blend setup instance last. Calls run directly on the caller's thread, and
 * each forward to the manager's handlers raises the forward count once, even with no handler
 * registered.
 */
#include "animation/motion/EventManager.h"

#include <strings.h>

#include "animation/blend/BlendSetupInstance.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Log.h"
#include "animation/motion/MotionEventTrack.h"
#include "animation/motion/MotionInstance.h"

namespace AnimKit {

// Callers must be ready for null, which is what they get while there is no kit manager.
EventManager* GetEventManager() {
  const AnimKitManager* kit = GetAnimKitManager();
  return kit ? kit->GetEventManager() : nullptr;
}

uint32_t GetEventForwardCount() {
  const EventManager* events = GetEventManager();
  return events ? events->GetForwardCount() : 0;
}

// Deletes the handlers still registered. One taken out earlier with deleteIt false belongs to
// whoever removed it.
EventManager::~EventManager() {
  for (EventHandler* h : m_handlers) {
    delete h;
  }
  m_handlers.Free();
  m_types.Free();
}

// Returns a position in the table, not an id. A null name is replaced first because strcasecmp may
// not be given null.
int32_t EventManager::FindEventTypeIndexByName(const char* name) const {
  const char* n = name ? name : "";
  for (uint32_t i = 0; i < m_types.GetLength(); ++i) {
    if (strcasecmp(m_types[i].name.AsChar(), n) == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

// -1 can serve as "not found" because RegisterEventType never stores it as an id.
int32_t EventManager::FindEventTypeId(const char* name) const {
  const int32_t i = FindEventTypeIndexByName(name);
  return i < 0 ? -1 : m_types[static_cast<uint32_t>(i)].id;
}

int32_t EventManager::FindEventTypeIndex(int32_t id) const {
  for (uint32_t i = 0; i < m_types.GetLength(); ++i) {
    if (m_types[i].id == id) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

// The lock spans the search and the append, so two threads registering at once cannot both add the
// same name or id. The Find methods take no lock themselves, which is why they can be called while
// it is held.
int32_t EventManager::RegisterEventType(const char* name, int32_t id) {
  MCore::LockGuard guard(m_lock);
  const int32_t existing = FindEventTypeIndexByName(name);
  if (id == -1) {
    if (existing >= 0) {
      // Asking for a free id under a known name returns the id it already has, so repeating the
      // call adds no record.
      return m_types[static_cast<uint32_t>(existing)].id;
    }
    int32_t candidate = m_types.IsEmpty() ? 0 : m_types.GetLast().id + 1;
    // After a last id of 7 the candidate is 8, unless 8 is taken. A last id of -2 would lead to
    // -1, the value that means "pick one" and "not found", so that case also searches from 0.
    if (m_types.IsEmpty() || FindEventTypeIndex(candidate) >= 0 || m_types.GetLast().id == -2) {
      // The smallest free id from 0.
      candidate = 0;
      // The bound keeps the increment from overflowing; an empty table stops at 0 straight away.
      while (candidate < INT32_MAX && FindEventTypeIndex(candidate) >= 0) {
        ++candidate;
      }
    }
    EventType record;
    record.name = name;
    record.id = candidate;
    m_types.Add(record);
    return candidate;
  }
  // Registering the same pair again succeeds and adds nothing. With "step" under 3, asking for
  // "STEP" with 3 gives 3, and with 4 gives -1.
  if (existing >= 0) {
    return m_types[static_cast<uint32_t>(existing)].id == id ? id : -1;
  }
  if (FindEventTypeIndex(id) >= 0) {
    return -1;
  }
  EventType record;
  record.name = name;
  record.id = id;
#pragma omp critical(AnimKitEventTypeAppend)
  m_types.Add(record);
  return id;
}

// Prints both the table index and the id, as the two need not agree.
void EventManager::LogRegisteredEventTypes() const {
  MCore::LogInfo("---------------------------------");
  MCore::LogInfo("Total Registered Events = %d", static_cast<int>(m_types.GetLength()));
  MCore::LogInfo("---------------------------------");
  for (uint32_t i = 0; i < m_types.GetLength(); ++i) {
    MCore::LogInfo("Event #%d: Name = '%s'   -    Unique ID = %d", static_cast<int>(i), m_types[i].name.AsChar(),
                   static_cast<int>(m_types[i].id));
  }
  MCore::LogInfo("---------------------------------");
}

// Handlers are matched by pointer. If this one is not registered, it is not deleted either,
// whatever deleteIt says.
bool EventManager::RemoveEventHandler(EventHandler* handler, bool deleteIt) {
  const int32_t i = m_handlers.Find(handler);
  if (i < 0) {
    return false;
  }
  RemoveEventHandlerByIndex(static_cast<uint32_t>(i), deleteIt);
  return true;
}

void EventManager::RemoveEventHandlerByIndex(uint32_t index, bool deleteIt) {
  EventHandler* h = m_handlers[index];
  // Taken out of the list before the delete, so the list holds no pointer to a handler that is
  // being destroyed. The index is not checked here.
  m_handlers.Remove(index);
  if (deleteIt) {
    delete h;
  }
}

namespace {

// A motion instance's own handlers hear of it before the manager's handlers do.
template <typename F>
void ForEachInstanceHandler(MotionInstance* instance, F call) {
  // A null instance skips only this step; the manager's handlers are still told.
  if (!instance) {
    return;
  }
  const uint32_t count = instance->GetNumEventHandlers();
  // Handlers added during the loop wait for the next notification, and the second test keeps the
  // index valid if a handler removes others.
  for (uint32_t i = 0; i < count && i < instance->GetNumEventHandlers(); ++i) {
    call(instance->GetEventHandler(i));
  }
}

}  // namespace

void EventManager::OnEvent(const EventInfo& info) {
  ForEachInstanceHandler(info.motionInstance, [&](MotionInstanceEventHandler* h) { h->OnEvent(info); });
  ForEach([&](EventHandler* h) { h->OnEvent(info); });
}
// There is only a motion here and no instance, so no instance handlers are involved.
void EventManager::OnPlayMotion(Motion* m, PlayBackInfo* info) {
  ForEach([&](EventHandler* h) { h->OnPlayMotion(m, info); });
}
void EventManager::OnStartMotionInstance(MotionInstance* m, PlayBackInfo* info) {
  ForEachInstanceHandler(m, [&](MotionInstanceEventHandler* h) { h->OnStartMotionInstance(info); });
  ForEach([&](EventHandler* h) { h->OnStartMotionInstance(m, info); });
}
// Has to be called while the instance is still alive, since its handler list is read and the
// manager's handlers receive its pointer.
void EventManager::OnDeleteMotionInstance(MotionInstance* m) {
  ForEachInstanceHandler(m, [&](MotionInstanceEventHandler* h) { h->OnDeleteMotionInstance(); });
  ForEach([&](EventHandler* h) { h->OnDeleteMotionInstance(m); });
}
void EventManager::OnDeleteMotion(Motion* m) {
  ForEach([&](EventHandler* h) { h->OnDeleteMotion(m); });
}
// An instance's own handlers get no instance argument, while the manager's handlers serve many
// instances and are told which one it is. The playback notifications below follow the same
// pattern.
void EventManager::OnStop(MotionInstance* m) {
  ForEachInstanceHandler(m, [&](MotionInstanceEventHandler* h) { h->OnStop(); });
  ForEach([&](EventHandler* h) { h->OnStop(m); });
}
void EventManager::OnLooped(MotionInstance* m) {
  ForEachInstanceHandler(m, [&](MotionInstanceEventHandler* h) { h->OnLooped(); });
  ForEach([&](EventHandler* h) { h->OnLooped(m); });
}
void EventManager::OnMaxLoopsReached(MotionInstance* m) {
  ForEachInstanceHandler(m, [&](MotionInstanceEventHandler* h) { h->OnMaxLoopsReached(); });
  ForEach([&](EventHandler* h) { h->OnMaxLoopsReached(m); });
}
void EventManager::OnMaxPlayTimeReached(MotionInstance* m) {
  ForEachInstanceHandler(m, [&](MotionInstanceEventHandler* h) { h->OnMaxPlayTimeReached(); });
  ForEach([&](EventHandler* h) { h->OnMaxPlayTimeReached(m); });
}
void EventManager::OnFrozenAtEnd(MotionInstance* m) {
  ForEachInstanceHandler(m, [&](MotionInstanceEventHandler* h) { h->OnFrozenAtEnd(); });
  ForEach([&](EventHandler* h) { h->OnFrozenAtEnd(m); });
}
void EventManager::OnPauseChanged(MotionInstance* m) {
  ForEachInstanceHandler(m, [&](MotionInstanceEventHandler* h) { h->OnPauseChanged(); });
  ForEach([&](EventHandler* h) { h->OnPauseChanged(m); });
}
void EventManager::OnActiveChanged(MotionInstance* m) {
  ForEachInstanceHandler(m, [&](MotionInstanceEventHandler* h) { h->OnActiveChanged(); });
  ForEach([&](EventHandler* h) { h->OnActiveChanged(m); });
}
void EventManager::OnStartBlending(MotionInstance* m) {
  ForEachInstanceHandler(m, [&](MotionInstanceEventHandler* h) { h->OnStartBlending(); });
  ForEach([&](EventHandler* h) { h->OnStartBlending(m); });
}
void EventManager::OnStopBlending(MotionInstance* m) {
  ForEachInstanceHandler(m, [&](MotionInstanceEventHandler* h) { h->OnStopBlending(); });
  ForEach([&](EventHandler* h) { h->OnStopBlending(m); });
}
// Both kinds of handler get the same PlayBackInfo pointer, so a change made by an instance handler
// is visible to the later ones.
void EventManager::OnQueueMotionInstance(MotionInstance* m, PlayBackInfo* info) {
  ForEachInstanceHandler(m, [&](MotionInstanceEventHandler* h) { h->OnQueueMotionInstance(info); });
  ForEach([&](EventHandler* h) { h->OnQueueMotionInstance(m, info); });
}
void EventManager::OnDeleteActor(Actor* a) {
  ForEach([&](EventHandler* h) { h->OnDeleteActor(a); });
}
void EventManager::OnDeleteActorInstance(ActorInstance* a) {
  ForEach([&](EventHandler* h) { h->OnDeleteActorInstance(a); });
}
void EventManager::OnUpdate(float dt) {
  ForEach([&](EventHandler* h) { h->OnUpdate(dt); });
}
void EventManager::OnDrawLine(const MCore::Vector3& a, const MCore::Vector3& b, uint32_t colour) {
  ForEach([&](EventHandler* h) { h->OnDrawLine(a, b, colour); });
}
// Has its own loop because ForEach cannot stop early, and therefore raises the forward count
// itself.
uint8_t EventManager::OnRayIntersectionTest(const MCore::Vector3& a, const MCore::Vector3& b, RayIntersectionResult* r) {
  m_forwards.fetch_add(1, std::memory_order_relaxed);
  const uint32_t count = m_handlers.GetLength();
  for (uint32_t i = 0; i < count && i < m_handlers.GetLength(); ++i) {
    const uint8_t answer = m_handlers[i]->OnRayIntersectionTest(a, b, r);
    // The hit flag decides, not the returned value. It should be clear on entry, or the first
    // handler ends the search. With a null result all handlers are asked and the answer is 0.
    if (r && r->hit) {
      return answer;
    }
  }
  return 0;
}
// The instance hears of the state only after all handlers have returned, so it must still be alive
// then. A null instance is simply not called.
void EventManager::OnStateEnter(BlendSetupInstance* i, BlendSetupObject* s) {
  ForEach([&](EventHandler* h) { h->OnStateEnter(i, s); });
  if (i) {
    i->OnStateEntered(s);
  }
}
void EventManager::OnStateEntering(BlendSetupInstance* i, BlendSetupObject* s) {
  ForEach([&](EventHandler* h) { h->OnStateEntering(i, s); });
  if (i) {
    i->OnStateEntering(s);
  }
}
// The names differ between the two sides: exit reaches the instance as OnStateExiting, and the end
// notification below as OnStateExited.
void EventManager::OnStateExit(BlendSetupInstance* i, BlendSetupObject* s) {
  ForEach([&](EventHandler* h) { h->OnStateExit(i, s); });
  if (i) {
    i->OnStateExiting(s);
  }
}
void EventManager::OnStateEnd(BlendSetupInstance* i, BlendSetupObject* s) {
  ForEach([&](EventHandler* h) { h->OnStateEnd(i, s); });
  if (i) {
    i->OnStateExited(s);
  }
}
// Handlers see the transition before the instance has been told that it started.
void EventManager::OnStartTransition(BlendSetupInstance* i, BlendSetupObject* t) {
  ForEach([&](EventHandler* h) { h->OnStartTransition(i, t); });
  if (i) {
    i->OnTransitionStarted(t);
  }
}
void EventManager::OnEndTransition(BlendSetupInstance* i, BlendSetupObject* t) {
  ForEach([&](EventHandler* h) { h->OnEndTransition(i, t); });
  if (i) {
    i->OnTransitionEnded(t);
  }
}
void EventManager::OnParameterMaskChanged(BlendSetupNode* n) {
  ForEach([&](EventHandler* h) { h->OnParameterMaskChanged(n); });
}
bool EventManager::OnConditionChanged(BlendSetupInstance* i, BlendSetupTransitionCondition* c) {
  bool result = false;
  // Each answer overwrites the one before, so true followed by false gives false. No handler is
  // skipped.
  ForEach([&](EventHandler* h) { result = h->OnConditionChanged(i, c); });
  return result;
}
// Each handler gets the start and then the value 0 before the next handler is called. The pair
// counts as one forward.
void EventManager::OnProgressStart() {
  ForEach([&](EventHandler* h) {
    h->OnProgressStart();
    h->OnProgressValue(0.0f);
  });
}
// Mirrors the start: 100 is sent first, so a handler sees the full value before the end.
void EventManager::OnProgressEnd() {
  ForEach([&](EventHandler* h) {
    h->OnProgressValue(100.0f);
    h->OnProgressEnd();
  });
}
void EventManager::OnProgressText(const char* text) {
  ForEach([&](EventHandler* h) { h->OnProgressText(text); });
}
void EventManager::OnProgressValue(float percentage) {
  ForEach([&](EventHandler* h) { h->OnProgressValue(percentage); });
}

}  // namespace AnimKit
