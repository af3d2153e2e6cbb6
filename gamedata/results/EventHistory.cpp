/*
 * Keeps the results of the sub-events of an event container in rows that borrow their items from
 * pools made beforehand. RegisterItemPool fills a pool and records which sub-event class its item
 * type stands for; SetRow then takes the pool's next item for a row, and Reset clears the used
 * items and makes them available again. Serialize writes each row as a sub-event class followed by
 * its item, and Deserialize rebuilds the rows through SetRow, so the reader needs pools for the
 * classes it is sent. Pools own the items and rows only point to them. The rest of the code gives
 * the item types their class identifiers and reflected descriptions.
 */
#include "gamedata/results/EventHistory.h"

#include <cstddef>

#include "gamedata/GameDataIds.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/MapProperty.h"
#include "net/BitStream.h"

namespace GameData {

// The root of the item class tree: it has no parent, and the other item classes name it directly
// or through one of the three race parents.
const ClassID EventHistoryItem::s_ClassID("EventHistoryItem", nullptr);
const EventResult& RaceHistoryItemBase::GetResults() const { return Results; }
EventResult& RaceHistoryItemBase::GetResults() { return Results; }

// These three identifiers belong to one C++ class, RaceHistoryItemBase. They exist only as parents
// in the identifier tree, so the kind of a race item is told by its ClassID and not by its C++
// base.
const ClassID RaceHistoryItemBase::s_QuickRaceClassID("QuickRaceHistoryItem", &EventHistoryItem::s_ClassID);
const ClassID RaceHistoryItemBase::s_BaseQualifyingClassID("BaseQualifyingHistoryItem", &EventHistoryItem::s_ClassID);
const ClassID RaceHistoryItemBase::s_BaseFreeRaceClassID("BaseFreeRaceHistoryItem", &EventHistoryItem::s_ClassID);
template <>
const ClassID UniqueQualifyingHistoryItem::s_ClassID("UniqueQualifyingHistoryItem",
                                                     &RaceHistoryItemBase::s_BaseQualifyingClassID);
template <>
const ClassID OLUniqueQualifyingHistoryItem::s_ClassID("OLUniqueQualifyingHistoryItem",
                                                       &RaceHistoryItemBase::s_BaseQualifyingClassID);
template <>
const ClassID FreePracticeHistoryItem::s_ClassID("FreePracticeHistoryItem", &RaceHistoryItemBase::s_BaseFreeRaceClassID);
template <>
const ClassID Race1HistoryItem::s_ClassID("Race1HistoryItem", &RaceHistoryItemBase::s_QuickRaceClassID);
template <>
const ClassID Race2HistoryItem::s_ClassID("Race2HistoryItem", &RaceHistoryItemBase::s_QuickRaceClassID);
// Unlike Race1 and Race2, the online quick race hangs directly under the root and not under
// "QuickRaceHistoryItem", so its chain of parents doesn't include the quick-race class.
template <>
const ClassID OnlineQuickRaceHistoryItem::s_ClassID("OnlineQuickRaceHistoryItem", &EventHistoryItem::s_ClassID);
const ClassID WeekendHistoryItem::s_ClassID("WeekendHistoryItem", &EventHistoryItem::s_ClassID);

// Items are deleted through the base pointer, which works for every item type because the
// destructor inherited from SerializableInterface is virtual.
void DeleteHistoryItem(EventHistoryItem* item) { MemDelete(item); }

// Goes through the virtual GetResults, so one body serves race and weekend items alike. RandomSeed
// is not written and doesn't travel with the item.
void EventHistoryItem::Serialize(NET::BitStream& stream) const { GetResults().Serialize(stream); }
void EventHistoryItem::Deserialize(const NET::BitStream& stream) { GetResults().Deserialize(stream); }

EventHistoryItem* WeekendHistoryItem::Clone() const {
  auto* copy = MemNew<WeekendHistoryItem>();
  // The copy is constructed with its own 32-entry weekend record first, and the results are then
  // copied into it. RandomSeed is not carried over.
  if (copy != nullptr) m_EventResult.CopyTo(copy->m_EventResult);
  return copy;
}

// --- the history

EventHistory::ItemRepositoryRow::~ItemRepositoryRow() {
  // The pool is the sole owner of its items, used or not. History rows that still point to them
  // must not be read after this.
  for (EventHistoryItem* item : EventArray) DeleteHistoryItem(item);
  EventArray.Free();
}

EventHistory::EventHistory(int rows) {
  // The number of rows is settled here. SetRow and Deserialize fill existing rows and never add
  // one.
  if (rows > 0) History.Resize(rows);
}

EventHistory::~EventHistory() {
  // Deleting a pool deletes its items too. The rows in History are destroyed later with the
  // member, but a HistoryRow has no destructor that would touch its pointer.
  for (ItemRepositoryRow* row : Repository) MemDelete(row);
  Repository.Free();
}

// RegisterItemPool relies on this search to refuse a second pool for the same sub-event class, so
// at most one registered pool can match.
EventHistory::ItemRepositoryRow* EventHistory::FindPool(const CObjectId& subEventClass) const {
  for (ItemRepositoryRow* row : Repository) {
    if (row != nullptr && row->Id == subEventClass) return row;
  }
  return nullptr;
}

EventHistoryItem* EventHistory::AcquireItem(const CObjectId& subEventClass) {
  ItemRepositoryRow* pool = FindPool(subEventClass);
  // UsedItems is a public, reflected field, so both ends of its range are checked before it is
  // used as an index.
  if (pool == nullptr || pool->UsedItems < 0 || pool->UsedItems >= pool->EventArray.Count()) return nullptr;
  // UsedItems is both the count of items handed out and the index of the next one. In a pool of 2
  // the calls return item 0, then item 1, then null as 2 >= 2. Single items are never given back;
  // only Reset rewinds the pool.
  return pool->EventArray[pool->UsedItems++];
}

// When the pool has nothing to give, the row is set to null and loses the item it held. An item
// replaced in a row still counts as used until the next Reset.
EventHistoryItem* EventHistory::SetRow(int index, const CObjectId& subEventClass) {
  EventHistoryItem* item = AcquireItem(subEventClass);
  if (index >= 0 && index < History.Count()) History[index].Item = item;
  return item;
}

// The reverse of the pool lookup. The map holds one sub-event class per item class, so registering
// the same item type for a second sub-event class replaces the first entry, and its items are then
// written under the later class.
CObjectId EventHistory::GetEventClassOf(const CObjectId& itemClass) const {
  const CObjectId* found = EventMap.Find(itemClass);
  return found != nullptr ? *found : GameDataIds::kInvalidEvent;
}

void EventHistory::Reset() {
  for (ItemRepositoryRow* pool : Repository) {
    if (pool == nullptr) continue;
    // Only the items handed out are cleared; the rest have not been given to a row since the last
    // Reset.
    for (int i = 0; i < pool->UsedItems && i < pool->EventArray.Count(); ++i) pool->EventArray[i]->Reset();
    pool->UsedItems = 0;
  }
  // The rows must let go of their items here: after the rewind the pools hand out the same objects
  // again, and an old row would show another sub-event's results. Pointers kept by callers go
  // stale in the same way.
  for (HistoryRow& row : History) row.Item = nullptr;
}

void EventHistory::GetItems(KIV::CGrowableArray<EventHistoryItem*>& out) const {
  out.Clear();
  // Null items are passed on as well, so that index i in the output is still row i.
  for (const HistoryRow& row : History) out.PushBack(row.Item);
}

// No row count is written: the reader goes by its own number of rows, so both sides must be built
// with the same one. With 3 rows of which only the middle one is filled, the stream holds an empty
// identifier, a class identifier and its item, then another empty identifier.
void EventHistory::Serialize(NET::BitStream& stream) const {
  for (const HistoryRow& row : History) {
    if (row.Item == nullptr) {
      stream.WriteUInt64(CObjectId().ToUInt64());
      continue;
    }
    // The item's class is turned into its sub-event class before writing, because that is the key
    // by which the reader finds a pool.
    stream.WriteUInt64(GetEventClassOf(row.Item->GetClassID().GetId()).ToUInt64());
    row.Item->Serialize(stream);
  }
}

void EventHistory::Deserialize(const NET::BitStream& stream) {
  // Gives the pools all their items back before rows are filled, and leaves null in the rows that
  // the stream marks as empty.
  Reset();
  for (int i = 0; i < History.Count(); ++i) {
    const CObjectId subEventClass = CObjectId::FromUInt64(stream.ReadUInt64());
    // Checked before the value is used, so that a failed read isn't taken for an empty row or
    // looked up as a class.
    if (stream.HasFailed()) break;
    if (subEventClass.IsEmpty()) continue;
    EventHistoryItem* item = SetRow(i, subEventClass);
    // The item's fields cannot be skipped without its class: the rest would be read out of step.
    if (item == nullptr) {
      // Marking the stream tells the caller about the failure and also triggers the Reset at the
      // end.
      stream.MarkFailed();
      break;
    }
    item->Deserialize(stream);
    if (stream.HasFailed()) break;
  }
  // The read is all or nothing: if row 3 fails, rows 0 to 2 are dropped too, and the half-read
  // item is cleared with the other used ones.
  if (stream.HasFailed()) Reset();
}

// --- reflection (the records are polymorphic: g++ gives their offsets with single inheritance)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* EventHistoryItem::GetMetadata() {
  // The class is abstract, so it is registered as not creatable.
  return DescribeClass<EventHistoryItem, 2, kNotCreatable>(
      {"GameData::EventHistoryItem", nullptr, CObjectId::ValueOfName("EventHistoryItem"), "ClassID"},
      [](ClassProperties& p) {
        // Read through a getter because the identifier comes from the virtual GetClassID and has
        // no member whose offset could be given.
        p.AddGetter<GUInt64, EventHistoryItem>("ClassID", &EventHistoryItem::GetClassKey);
        p.Add<GInt>("RandomSeed", offsetof(EventHistoryItem, RandomSeed), sizeof(GInt));
      });
}

namespace {

// The three abstract race item classes: "Results" at the shared place, no instancer.
KIV::Metadata::Class* RaceBaseClass(KIV::Metadata::Class& cls, KIV::Metadata::Property& results,
                                    const KIV::Metadata::BuildGuard& build) {
  // The three callers come here on every call, but the property is made and attached only on the
  // first. It is passed in by reference because each caller keeps its own static property for its
  // own class.
  if (build.First()) {
    MakeProperty<EventResult>(results, "Results", offsetof(RaceHistoryItemBase, Results), sizeof(EventResult), false);
    cls.SetProperties(&results, 1);
  }
  return &cls;
}

}  // namespace

// This function and the next two describe the same C++ type under three names, so each needs its
// own static guard, class and property. The guard is taken before the statics it covers.
KIV::Metadata::Class* RaceHistoryItemBase::GetQuickRaceMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::Class s_class(sizeof(RaceHistoryItemBase), nullptr, 0, "GameData::QuickRaceHistoryItem",
                                      EventHistoryItem::GetMetadata(), CObjectId::ValueOfName("QuickRaceHistoryItem"),
                                      nullptr, nullptr, nullptr);
  static KIV::Metadata::Property s_results;
  return RaceBaseClass(s_class, s_results, build);
}

KIV::Metadata::Class* RaceHistoryItemBase::GetBaseQualifyingMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::Class s_class(sizeof(RaceHistoryItemBase), nullptr, 0, "GameData::BaseQualifyingHistoryItem",
                                      EventHistoryItem::GetMetadata(),
                                      CObjectId::ValueOfName("BaseQualifyingHistoryItem"), nullptr, nullptr, nullptr);
  static KIV::Metadata::Property s_results;
  return RaceBaseClass(s_class, s_results, build);
}

KIV::Metadata::Class* RaceHistoryItemBase::GetBaseFreeRaceMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::Class s_class(sizeof(RaceHistoryItemBase), nullptr, 0, "GameData::BaseFreeRaceHistoryItem",
                                      EventHistoryItem::GetMetadata(), CObjectId::ValueOfName("BaseFreeRaceHistoryItem"),
                                      nullptr, nullptr, nullptr);
  static KIV::Metadata::Property s_results;
  return RaceBaseClass(s_class, s_results, build);
}

// A concrete race item class: a registered name under its abstract parent, no properties of its own.
#define ZEPH_RACE_HISTORY_CLASS(Alias, Name, IdName, ParentMetadata)                                            \
  template <>                                                                                                   \
  KIV::Metadata::Class* Alias::GetMetadata() {                                                                  \
    return DescribeClass<Alias>({Name, RaceHistoryItemBase::ParentMetadata(), CObjectId::ValueOfName(IdName)}); \
  }

// Each use defines the GetMetadata of one item type. The identifier name is the one given to that
// type's s_ClassID above, and the parent mirrors its parent there, so the two trees have to be
// changed together.
ZEPH_RACE_HISTORY_CLASS(UniqueQualifyingHistoryItem, "GameData::UniqueQualifyingHistoryItem", "UniqueQualifyingHistoryItem",
                        GetBaseQualifyingMetadata)
ZEPH_RACE_HISTORY_CLASS(FreePracticeHistoryItem, "GameData::FreePracticeHistoryItem", "FreePracticeHistoryItem",
                        GetBaseFreeRaceMetadata)
ZEPH_RACE_HISTORY_CLASS(Race1HistoryItem, "GameData::Race1HistoryItem", "Race1HistoryItem", GetQuickRaceMetadata)
ZEPH_RACE_HISTORY_CLASS(Race2HistoryItem, "GameData::Race2HistoryItem", "Race2HistoryItem", GetQuickRaceMetadata)
#undef ZEPH_RACE_HISTORY_CLASS

// The online items have no class of their own: they are described by their parents'.
template <>
KIV::Metadata::Class* OLUniqueQualifyingHistoryItem::GetMetadata() {
  return RaceHistoryItemBase::GetBaseQualifyingMetadata();
}
template <>
KIV::Metadata::Class* OnlineQuickRaceHistoryItem::GetMetadata() {
  return EventHistoryItem::GetMetadata();
}

KIV::Metadata::Class* WeekendHistoryItem::GetMetadata() {
  return DescribeClass<WeekendHistoryItem, 1>(
      {"GameData::WeekendHistoryItem", EventHistoryItem::GetMetadata(), CObjectId::ValueOfName("WeekendHistoryItem")},
      [](ClassProperties& p) {
        // The weekend record is a separate member of another type than the race items' Results, so
        // it has its own property and its own name.
        p.Add<EventResult>("EventResult", offsetof(WeekendHistoryItem, m_EventResult), sizeof(EventResult), false);
      });
}

KIV::Metadata::Class* EventHistory::ItemRepositoryRow::GetMetadata() {
  using Row = EventHistory::ItemRepositoryRow;
  return DescribeClass<Row, 3>({"GameData::EventHistory::ItemRepositoryRow"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Id", offsetof(Row, Id), sizeof(CObjectId));
    p.Add<GInt>("UsedItems", offsetof(Row, UsedItems), sizeof(GInt));
    // The owned flag states for reflection what the destructor does: the pointed-to items belong
    // to this array.
    p.AddArray<EventHistoryItem*>("EventArray", offsetof(Row, EventArray),
                                  sizeof(KIV::CGrowableArray<EventHistoryItem*>), false)
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

KIV::Metadata::Class* EventHistory::HistoryRow::GetMetadata() {
  using Row = EventHistory::HistoryRow;
  return DescribeClass<Row, 1>({"GameData::EventHistory::HistoryRow"}, [](ClassProperties& p) {
    // No owned flag here, since the item belongs to a pool and the row only refers to it.
    p.Add<EventHistoryItem*>("Item", offsetof(Row, Item), sizeof(EventHistoryItem*));
  });
}

KIV::Metadata::Class* EventHistory::GetMetadata() {
  return DescribeClass<EventHistory, 3, kNotCreatable>({"GameData::EventHistory"}, [](ClassProperties& p) {
    p.AddArray<ItemRepositoryRow*>("Repository", offsetof(EventHistory, Repository),
                                   sizeof(KIV::CGrowableArray<ItemRepositoryRow*>), false)
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    // The map and the history are placed by index in slots 1 and 2, after the array added first in
    // slot 0. A new property needs a free index as well as a higher count.
    MakeMapProperty<ClassMap>(p[1], "EventMap", offsetof(EventHistory, EventMap), false);
    MakeArrayProperty<HistoryRow>(p[2], "History", offsetof(EventHistory, History),
                                  sizeof(KIV::CGrowableArray<HistoryRow>), false);
  });
}

#pragma GCC diagnostic pop

extern const KIV::Metadata::Class* const g_HistoryClasses[];
// The two online item types are absent because their GetMetadata returns classes already listed:
// the base qualifying class and the root item class.
const KIV::Metadata::Class* const g_HistoryClasses[] = {
    EventHistoryItem::GetMetadata(),        RaceHistoryItemBase::GetQuickRaceMetadata(),
    RaceHistoryItemBase::GetBaseQualifyingMetadata(), RaceHistoryItemBase::GetBaseFreeRaceMetadata(),
    UniqueQualifyingHistoryItem::GetMetadata(), FreePracticeHistoryItem::GetMetadata(),
    Race1HistoryItem::GetMetadata(),        Race2HistoryItem::GetMetadata(),
    WeekendHistoryItem::GetMetadata(),      EventHistory::ItemRepositoryRow::GetMetadata(),
    EventHistory::HistoryRow::GetMetadata(), EventHistory::GetMetadata()};

}  // namespace GameData
