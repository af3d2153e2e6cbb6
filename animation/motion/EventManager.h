#pragma once
// The registry of motion event types and of the handlers the kit notifies of motion events and of
// the other happenings of the runtime (instances starting and ending, deletions, debug lines,
// progress of long tasks, ray tests). The manager owns its handlers.
#include <atomic>
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/Lock.h"
#include "animation/mcore/String.h"
#include "animation/mcore/Vector.h"

namespace AnimKit {

class Actor;
class ActorInstance;
class BlendSetupInstance;
class BlendSetupNode;
class BlendSetupObject;
class BlendSetupTransitionCondition;
class Motion;
class MotionInstance;
struct EventInfo;
struct PlayBackInfo;

// What a ray test reports; the foot-plant code owns the rest of the record.
struct RayIntersectionResult {
  ActorInstance* actorInstance = nullptr;  // the instance being posed (the handler may skip it)
  bool hit = false;
  MCore::Vector3 point;
  MCore::Vector3 normal;
};

// Forty slots in a fixed order; every one but the destructor does nothing unless overridden.
class EventHandler {
 public:
  virtual ~EventHandler() = default;
  virtual void OnEvent(const EventInfo&) {}
  virtual void OnPlayMotion(Motion*, PlayBackInfo*) {}
  virtual void OnStartMotionInstance(MotionInstance*, PlayBackInfo*) {}
  virtual void OnDeleteMotionInstance(MotionInstance*) {}
  virtual void OnDeleteMotion(Motion*) {}
  virtual void OnStop(MotionInstance*) {}
  virtual void OnLooped(MotionInstance*) {}
  virtual void OnMaxLoopsReached(MotionInstance*) {}
  virtual void OnMaxPlayTimeReached(MotionInstance*) {}
  virtual void OnFrozenAtEnd(MotionInstance*) {}
  virtual void OnPauseChanged(MotionInstance*) {}
  virtual void OnActiveChanged(MotionInstance*) {}
  virtual void OnStartBlending(MotionInstance*) {}
  virtual void OnStopBlending(MotionInstance*) {}
  virtual void OnQueueMotionInstance(MotionInstance*, PlayBackInfo*) {}
  virtual void OnDeleteActor(Actor*) {}
  virtual void OnDeleteActorInstance(ActorInstance*) {}
  virtual void OnUpdate(float) {}
  virtual void Unused19(uint32_t, uint32_t) {}
  virtual void OnDrawLine(const MCore::Vector3&, const MCore::Vector3&, uint32_t) {}
  virtual void Unused21(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
  virtual void Unused22() {}
  virtual uint8_t OnRayIntersectionTest(const MCore::Vector3&, const MCore::Vector3&, RayIntersectionResult*) { return 0; }
  virtual void OnStateEnter(BlendSetupInstance*, BlendSetupObject*) {}
  virtual void OnStateEntering(BlendSetupInstance*, BlendSetupObject*) {}
  virtual void OnStateExit(BlendSetupInstance*, BlendSetupObject*) {}
  virtual void OnStateEnd(BlendSetupInstance*, BlendSetupObject*) {}
  virtual void OnStartTransition(BlendSetupInstance*, BlendSetupObject*) {}
  virtual void OnEndTransition(BlendSetupInstance*, BlendSetupObject*) {}
  virtual void Unused30(uint32_t, uint32_t) {}
  virtual void Unused31(uint32_t, uint32_t, uint32_t) {}
  virtual void OnParameterMaskChanged(BlendSetupNode*) {}
  virtual bool OnConditionChanged(BlendSetupInstance*, BlendSetupTransitionCondition*) { return false; }
  virtual void OnProgressStart() {}
  virtual void OnProgressEnd() {}
  virtual void OnProgressText(const char*) {}
  virtual void OnProgressValue(float) {}
  virtual void Unused38(uint32_t) {}
  virtual void Unused39(uint32_t) {}
};

class EventManager {
 public:
  MCORE_MEMORYOBJECTCATEGORY(308)

  struct EventType {
    MCore::String name;
    int32_t id = -1;
  };

  EventManager() : m_handlers(313), m_types(308) {}
  ~EventManager();
  EventManager(const EventManager&) = delete;
  EventManager& operator=(const EventManager&) = delete;

  // id -1 picks one: the next after the last record's, or the smallest free one. -1 when the name
  // is registered under another id or the id under another name.
  int32_t RegisterEventType(const char* name, int32_t id = -1);
  int32_t FindEventTypeId(const char* name) const;  // letter case ignored
  bool IsEventTypeRegistered(const char* name) const { return FindEventTypeId(name) != -1; }
  int32_t FindEventTypeIndexByName(const char* name) const;
  int32_t FindEventTypeIndex(int32_t id) const;
  bool IsEventTypeIdRegistered(int32_t id) const { return FindEventTypeIndex(id) >= 0; }
  uint32_t GetNumEventTypes() const { return m_types.GetLength(); }
  const EventType& GetEventType(uint32_t index) const { return m_types[index]; }
  int32_t GetEventTypeId(uint32_t index) const { return m_types[index].id; }
  const char* GetEventTypeString(uint32_t index) const { return m_types[index].name.AsChar(); }
  void LogRegisteredEventTypes() const;

  void AddEventHandler(EventHandler* handler) { m_handlers.Add(handler); }
  bool RemoveEventHandler(EventHandler* handler, bool deleteIt);
  void RemoveEventHandlerByIndex(uint32_t index, bool deleteIt);
  uint32_t GetNumEventHandlers() const { return m_handlers.GetLength(); }
  EventHandler* GetEventHandler(uint32_t i) const { return m_handlers[i]; }

  // Forwards, to the handlers in the order they were added (the count read once per forward).
  void OnEvent(const EventInfo& info);
  void OnPlayMotion(Motion* motion, PlayBackInfo* info);
  void OnStartMotionInstance(MotionInstance* instance, PlayBackInfo* info);
  void OnDeleteMotionInstance(MotionInstance* instance);
  void OnDeleteMotion(Motion* motion);
  void OnStop(MotionInstance* instance);
  void OnLooped(MotionInstance* instance);
  void OnMaxLoopsReached(MotionInstance* instance);
  void OnMaxPlayTimeReached(MotionInstance* instance);
  void OnFrozenAtEnd(MotionInstance* instance);
  void OnPauseChanged(MotionInstance* instance);
  void OnActiveChanged(MotionInstance* instance);
  void OnStartBlending(MotionInstance* instance);
  void OnStopBlending(MotionInstance* instance);
  void OnQueueMotionInstance(MotionInstance* instance, PlayBackInfo* info);
  void OnDeleteActor(Actor* actor);
  void OnDeleteActorInstance(ActorInstance* instance);
  void OnUpdate(float timeDelta);
  void OnDrawLine(const MCore::Vector3& start, const MCore::Vector3& end, uint32_t colour);
  // Stops after the first handler that set the hit flag and returns its answer (0 when none did).
  uint8_t OnRayIntersectionTest(const MCore::Vector3& start, const MCore::Vector3& end, RayIntersectionResult* result);
  void OnStateEnter(BlendSetupInstance* instance, BlendSetupObject* state);
  void OnStateEntering(BlendSetupInstance* instance, BlendSetupObject* state);
  void OnStateExit(BlendSetupInstance* instance, BlendSetupObject* state);
  void OnStateEnd(BlendSetupInstance* instance, BlendSetupObject* state);
  void OnStartTransition(BlendSetupInstance* instance, BlendSetupObject* transition);
  void OnEndTransition(BlendSetupInstance* instance, BlendSetupObject* transition);
  void OnParameterMaskChanged(BlendSetupNode* node);
  // The last handler's answer (false without handlers).
  bool OnConditionChanged(BlendSetupInstance* instance, BlendSetupTransitionCondition* condition);
  void OnProgressStart();
  void OnProgressEnd();
  void OnProgressText(const char* text);
  void OnProgressValue(float percentage);

  // Moves on at every forward to the handlers (from any thread): code that saw no forward since a
  // point knows no handler ran since then.
  uint32_t GetForwardCount() const { return m_forwards.load(std::memory_order_relaxed); }

 private:
  template <typename F>
  void ForEach(F call) {
    m_forwards.fetch_add(1, std::memory_order_relaxed);
    const uint32_t count = m_handlers.GetLength();
    for (uint32_t i = 0; i < count && i < m_handlers.GetLength(); ++i) {
      call(m_handlers[i]);
    }
  }

  MCore::Array<EventHandler*> m_handlers;
  MCore::Array<EventType> m_types;
  MCore::Lock m_lock;
  std::atomic<uint32_t> m_forwards{0};
};

// The kit's event manager, null while the kit is down.
EventManager* GetEventManager();
// The manager's forward count (0 while the kit is down).
uint32_t GetEventForwardCount();

// Calls the event manager when the kit is up.
template <typename F>
void NotifyEventManager(F call) {
  if (EventManager* events = GetEventManager()) {
    call(events);
  }
}

}  // namespace AnimKit
