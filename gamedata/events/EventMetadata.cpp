// The reflected classes of the event tree: the container, its participant set and configuration,
// and the pool. Member names are the save and binding names.
#include <cstddef>

#include "gamedata/events/EventConfig.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/events/EventPool.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/options/WeatherConditions.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/MapProperty.h"
#include "kiv/meta/Enum.h"

namespace GameData {

// The parameter is unnamed and unread: its type alone selects this overload. The table and the
// Enum are static, so the returned pointer stays valid and repeated calls give the same one.
const KIV::Metadata::Enum* GetEnumMetadata(EventFsmState) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"FSM_NONE", FSM_NONE}, {"FSM_IDLE", FSM_IDLE}, {"FSM_MAIN", FSM_MAIN}, {"FSM_EVENT", FSM_EVENT}, {"FSM_END", FSM_END}};
  // The 5 must equal the number of rows in kItems, so a new state needs both a row and a higher
  // count.
  static const KIV::Metadata::Enum s_enum("EventFsmState", kItems, 5);
  return &s_enum;
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* EventContainer::EventParticipants::GetMetadata() {
  using T = EventParticipants;
  // The template number equals the properties the lambda adds, here 3: Size, Capacity and the
  // array. Adding or removing a property means changing both.
  return DescribeClass<T, 3>({"GameData::EventContainer::EventParticipants"}, [](ClassProperties& p) {
    p.Add<GInt>("Size", offsetof(T, Size), sizeof(GInt));
    p.Add<GInt>("Capacity", offsetof(T, Capacity), sizeof(GInt));
    // The array covers the unused slots as well: with Size 2 and Capacity 5, the last three hold
    // the empty participant.
    p.AddArray<ParticipantId>("ParticipantIds", offsetof(T, ParticipantIds), sizeof(T::ParticipantIds));
  });
}

KIV::Metadata::Class* EventContainer::GetMetadata() {
  using T = EventContainer;
  // The 21 covers one getter and 20 stored members. The class has pure virtual methods, so it
  // cannot be instantiated itself, in line with kNotCreatable.
  return DescribeClass<T, 21, kNotCreatable>(
      {"GameData::EventContainer", nullptr, CObjectId::ValueOfName("EventContainer"), "ClassID"}, [](ClassProperties& p) {
        // No member lies behind ClassID: GetClassKey asks the virtual GetClassID, so the value
        // follows the concrete kind.
        p.AddGetter<GUInt64, T>("ClassID", &T::GetClassKey);
        // The links to the parent, the sub-events and the shared data are flagged as references
        // because the container borrows them. A new borrowed pointer needs the flag too.
        p.Add<EventContainer*>("ParentEvent", offsetof(T, ParentEvent), sizeof(void*)).SetFlag(KIV::Metadata::kPropertyReferenceOnly, true);
        p.Add<EventContainer*>("EventInProgress", offsetof(T, EventInProgress), sizeof(void*)).SetFlag(KIV::Metadata::kPropertyReferenceOnly, true);
        p.Add<EventContainer*>("EventEnded", offsetof(T, EventEnded), sizeof(void*)).SetFlag(KIV::Metadata::kPropertyReferenceOnly, true);
        p.Add<EventResult*>("Results", offsetof(T, Results), sizeof(void*)).SetFlag(KIV::Metadata::kPropertyReferenceOnly, true);
        p.Add<EventPool*>("Pool", offsetof(T, Pool), sizeof(void*)).SetFlag(KIV::Metadata::kPropertyReferenceOnly, true);
        // The property name drops the m_p prefix, so the text and the offsetof member differ.
        // Renaming the member must leave the text unchanged.
        p.Add<PlayerChoice*>("PlayerChoice", offsetof(T, m_pPlayerChoice), sizeof(void*)).SetFlag(KIV::Metadata::kPropertyReferenceOnly, true);
        p.Add<WeatherConditions*>("WeatherConditions", offsetof(T, m_pWeatherConditions), sizeof(void*)).SetFlag(KIV::Metadata::kPropertyReferenceOnly, true);
        p.Add<EventConfig*>("EventConfig", offsetof(T, m_pEventConfig), sizeof(void*)).SetFlag(KIV::Metadata::kPropertyReferenceOnly, true);
        p.Add<EventParticipants*>("EventParticipants", offsetof(T, m_pEventParticipants), sizeof(void*)).SetFlag(KIV::Metadata::kPropertyReferenceOnly, true);
        p.Add<EventParticipants*>("SubEventParticipants", offsetof(T, SubEventParticipants), sizeof(void*)).SetFlag(KIV::Metadata::kPropertyReferenceOnly, true);
        p.Add<GInt>("RandomSeed", offsetof(T, RandomSeed), sizeof(GInt));
        p.Add<GBool>("IsEnded", offsetof(T, IsEnded), sizeof(GBool));
        p.Add<GInt>("CurrentEvent", offsetof(T, CurrentEvent), sizeof(GInt));
        p.Add<GInt>("NextEvent", offsetof(T, NextEvent), sizeof(GInt));
        // EventFsmState has a fixed int32 base, so each of the three state members has that size.
        p.Add<EventFsmState>("PreviousState", offsetof(T, PreviousState), sizeof(EventFsmState));
        p.Add<EventFsmState>("CurrentState", offsetof(T, CurrentState), sizeof(EventFsmState));
        p.Add<EventFsmState>("NextState", offsetof(T, NextState), sizeof(EventFsmState));
        // History is held by value, so it is described in place with its full size and carries no
        // reference flag.
        p.Add<EventHistory>("History", offsetof(T, History), sizeof(EventHistory));
        p.Add<Options*>("Options", offsetof(T, m_pOptions), sizeof(void*)).SetFlag(KIV::Metadata::kPropertyReferenceOnly, true);
        p.Add<RaceOptions*>("RaceOptions", offsetof(T, m_pRaceOptions), sizeof(void*)).SetFlag(KIV::Metadata::kPropertyReferenceOnly, true);
      });
}

KIV::Metadata::Class* EventConfig::GetMetadata() {
  using T = EventConfig;
  return DescribeClass<T, 2>({"GameData::EventConfig", nullptr, CObjectId::ValueOfName("EventConfig"), "ClassID"},
                             [](ClassProperties& p) {
                               // The identifier is computed by a getter here as well; only
                               // EventSimulationRequired is read from storage.
                               p.AddGetter<GUInt64, T>("ClassID", &T::GetClassKey);
                               p.Add<GBool>("EventSimulationRequired", offsetof(T, EventSimulationRequired), sizeof(GBool));
                             });
}

KIV::Metadata::Class* EventPool::EventContainerItem::GetMetadata() {
  using T = EventContainerItem;
  return DescribeClass<T, 2>({"GameData::EventPool::EventContainerItem"}, [](ClassProperties& p) {
    // Not flagged as a reference, unlike the links in EventContainer: the pool owns this container
    // and deletes it in Clear. The pointer is null when the creator failed.
    p.Add<EventContainer*>("EventContainer", offsetof(T, m_pEventContainer), sizeof(void*));
    p.Add<GBool>("Used", offsetof(T, Used), sizeof(GBool));
  });
}

KIV::Metadata::Class* EventPool::EventContainerItemList::GetMetadata() {
  using T = EventContainerItemList;
  return DescribeClass<T, 1>({"GameData::EventPool::EventContainerItemList"}, [](ClassProperties& p) {
    p.AddArray<EventContainerItem>("Events", offsetof(T, Events), sizeof(T::Events));
  });
}

KIV::Metadata::Class* EventPool::GetMetadata() {
  using T = EventPool;
  return DescribeClass<T, 1, kNotCreatable>({"GameData::EventPool"}, [](ClassProperties& p) {
    // The map property is built in the slot that Next hands out, which accounts for the one
    // property declared.
    MakeMapProperty<PoolMap>(p.Next(), "Pool", offsetof(T, Pool), false);
  });
}

#pragma GCC diagnostic pop

// A const array at namespace scope has internal linkage by default; this declaration makes it
// external so that other sources can name it.
extern const KIV::Metadata::Class* const g_EventClasses[];
// Filled during static initialisation by calling the functions, so a static initialiser in another
// source may run earlier and still see null entries. The six entries have no end marker.
const KIV::Metadata::Class* const g_EventClasses[] = {
    EventContainer::EventParticipants::GetMetadata(), EventContainer::GetMetadata(), EventConfig::GetMetadata(),
    EventPool::EventContainerItem::GetMetadata(), EventPool::EventContainerItemList::GetMetadata(), EventPool::GetMetadata()};

}  // namespace GameData
