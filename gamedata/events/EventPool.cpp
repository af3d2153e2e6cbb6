/*
 * Creates event containers in batches per class and lends them out through a Used flag, so taking
 * and returning one allocates nothing. Constructing a pool fills the shared creator registry,
 * AddEventType then builds a batch, and Acquire and Release flip the flag on those same objects. A
 * borrower holds a plain pointer that the pool still owns, so Clear and the destructor end
 * borrowed containers too.
 */
#include "gamedata/events/EventPool.h"

#include "gamedata/events/ChampionshipContainer.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/events/QuickRaceContainers.h"
#include "gamedata/events/TimedSessionContainers.h"
#include "gamedata/events/WeekendContainer.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Singleton.h"

namespace GameData {

EventContainerRegistry* GetEventContainerRegistry() { return &EventContainerRegistry::Instance(); }

EventContainer* CreateEventContainer(const ClassID& classId) {
  EventContainerRegistry* registry = GetEventContainerRegistry();
  return registry != nullptr ? registry->Create(classId.GetId().ToUInt64()) : nullptr;
}

namespace {
// Each kind's creator: a new container from the engine allocator, null without memory.
template <class T>
EventContainer* CreateContainer() {
  return MemNew<T>();
}

// The name and T are paired by hand and must denote the same class, because Release later searches
// by the container's own GetClassID.
template <class T>
void RegisterCreator(EventContainerRegistry& registry, const char* name) {
  registry.Register(CObjectId::ValueOfName(name), &CreateContainer<T>);
}
}  // namespace

void RegisterEventContainerCreators() {
  EventContainerRegistry* registry = GetEventContainerRegistry();
  if (registry == nullptr) return;
  // One line per container kind; the base kinds, "QuickRaceContainer" and "TimeAttackContainer" get
  // none.
  RegisterCreator<ChampionshipContainer>(*registry, "ChampionshipContainer");
  RegisterCreator<WeekendContainer>(*registry, "WeekendContainer");
  RegisterCreator<FreePracticeContainer>(*registry, "FreePracticeContainer");
  RegisterCreator<UniqueQualifyingContainer>(*registry, "UniqueQualifyingContainer");
  RegisterCreator<OLUniqueQualifyingContainer>(*registry, "OLUniqueQualifyingContainer");
  RegisterCreator<Race1Container>(*registry, "Race1Container");
  RegisterCreator<Race2Container>(*registry, "Race2Container");
  RegisterCreator<OnlineQuickRaceContainer>(*registry, "OnlineQuickRaceContainer");
  RegisterCreator<SprintSeasonRaceContainer>(*registry, "SprintSeasonRaceContainer");
}

EventFactory* EventFactory::GetInstance() { return KIV::TSingleton<EventFactory>::GetInstance(); }

EventPool::EventPool() {
  EventFactory::GetInstance();
  // Must come before AddEventType, which stores an item without container when no creator is
  // found.
  RegisterEventContainerCreators();
}

EventPool::~EventPool() { Clear(); }

// The first call for a class fixes its batch: with 3 made, a later call for 5 returns at once and
// leaves 3.
void EventPool::AddEventType(const ClassID& classId, int count, KIV::uint8) {
  if (Pool.Find(classId) != nullptr) return;
  EventContainerItemList list;
  list.Events.Reserve(count > 0 ? count : 0);
  for (int i = 0; i < count; ++i) {
    EventContainerItem item;
    item.m_pEventContainer = CreateEventContainer(classId);
    // A container the list could not take has no owner, so it is deleted here and the batch stays
    // shorter.
    if (!list.Events.PushBack(item)) {
      MemDelete(item.m_pEventContainer);
      break;
    }
  }
  // The pointers are noted before list is moved into Insert, so they can still be deleted if the
  // insertion is refused.
  KIV::CGrowableArray<EventContainer*> made;
  for (const EventContainerItem& item : list.Events) made.PushBack(item.m_pEventContainer);
  if (Pool.Insert(classId, static_cast<EventContainerItemList&&>(list)).first == nullptr) {
    for (EventContainer* container : made) MemDelete(container);
  }
}

EventContainer* EventPool::Acquire(const ClassID& classId) {
  for (PoolMap::Entry& entry : Pool) {
    if (entry.key.GetId() != classId.GetId() && !entry.key.IsA(classId)) continue;
    for (EventContainerItem& item : entry.value.Events) {
      // An item whose creator failed holds nothing to hand out.
      if (item.Used || item.m_pEventContainer == nullptr) continue;
      item.Used = true;
      return item.m_pEventContainer;
    }
    return nullptr;
  }
  return nullptr;
}

// The lookup uses the container's own class, since Acquire may have answered a base class with a
// derived kind. Used is not tested: a second release resets again and returns true.
bool EventPool::Release(EventContainer* container) {
  if (container == nullptr) return false;
  EventContainerItemList* list = Pool.Find(container->GetClassID());
  if (list == nullptr) return false;
  for (EventContainerItem& item : list->Events) {
    if (item.m_pEventContainer != container) continue;
    container->Reset();
    item.Used = false;
    return true;
  }
  return false;
}

// Two passes, because containers point at one another through EventInProgress and EventEnded: a
// Reset must not reach a sub-event already deleted.
void EventPool::Clear() {
  for (PoolMap::Entry& entry : Pool) {
    for (EventContainerItem& item : entry.value.Events) {
      if (item.m_pEventContainer != nullptr) item.m_pEventContainer->Reset();
    }
  }
  for (PoolMap::Entry& entry : Pool) {
    for (EventContainerItem& item : entry.value.Events) {
      MemDelete(item.m_pEventContainer);
      item.m_pEventContainer = nullptr;
    }
    entry.value.Events.Free();
  }
  Pool.Free();
}

// Matches the exact class, unlike Acquire, so a base class can give 0 while a derived kind is
// free. Of 4 items, 1 used and 1 without container, 2 count.
int EventPool::CountFree(const ClassID& classId) const {
  int free = 0;
  for (const PoolMap::Entry& entry : Pool) {
    if (entry.key.GetId() != classId.GetId()) continue;
    for (const EventContainerItem& item : entry.value.Events) {
      if (!item.Used && item.m_pEventContainer != nullptr) ++free;
    }
  }
  return free;
}

}  // namespace GameData
