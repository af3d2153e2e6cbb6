#pragma once
// The event containers of one game-mode configuration. They are made at set-up, by class, through
// the registry of container creators, and are never made or deleted while the game mode runs: the
// tree acquires them when it descends into a sub-event and gives them back, reset, when it leaves.
#include "genericlib/ClassID.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Registry.h"
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
}

namespace GameData {

class EventContainer;

// The creators of the container kinds, keyed by the 64-bit identifier of the class name.
using EventContainerRegistry = KIV::TRegistry<EventContainer, KIV::uint64>;

EventContainerRegistry* GetEventContainerRegistry();
// A new container of the class; null when no creator is registered or the creator failed.
EventContainer* CreateEventContainer(const ClassID& classId);
// Registers the creator of every container kind of the game (each pool's constructor calls it).
void RegisterEventContainerCreators();

// Exists once; the pools make sure it does.
class EventFactory {
 public:
  static EventFactory* GetInstance();
};

class EventPool {
 public:
  struct EventContainerItem {
    static KIV::Metadata::Class* GetMetadata();
    EventContainer* m_pEventContainer = nullptr;  // owned by the pool
    bool Used = false;
  };
  struct EventContainerItemList {
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<EventContainerItem> Events;
  };
  struct ClassIDLess {
    bool operator()(const ClassID& a, const ClassID& b) const { return a.GetId().ToUInt64() < b.GetId().ToUInt64(); }
  };
  using PoolMap = KIV::MapArray<ClassID, EventContainerItemList, ClassIDLess>;

  EventPool();
  EventPool(const EventPool&) = delete;
  EventPool& operator=(const EventPool&) = delete;
  // Deletes what Clear has not deleted yet.
  ~EventPool();

  // Makes count containers of the class unless the pool has the class already. A creator that
  // fails leaves an item without container, which is never handed out.
  void AddEventType(const ClassID& classId, int count, KIV::uint8 reserved = 0);
  // A free container of the class or of a kind derived from it (the first matching entry in
  // identifier order); null when that entry has none free.
  EventContainer* Acquire(const ClassID& classId);
  // Resets the container and marks it free; false when the pool does not hold it.
  bool Release(EventContainer* container);
  // Resets, then deletes every container and empties the pool.
  void Clear();

  int CountFree(const ClassID& classId) const;

  static KIV::Metadata::Class* GetMetadata();

  PoolMap Pool;
};

}  // namespace GameData
