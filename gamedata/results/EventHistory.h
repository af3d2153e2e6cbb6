#pragma once
// The history of an event container: one row per sub-event slot (the sessions of a weekend, the
// weekends of a championship), each pointing to a history item that keeps the results of the
// sub-event played there. Items are not allocated while playing: each container kind registers, at
// construction, a pool of items per sub-event class, and a row takes an item from the pool of the
// class played in it. The event map turns an item class back into its sub-event class, so that a
// history travels by class identifier.
#include "gamedata/events/EventInfo.h"
#include "gamedata/results/EventResult.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "net/SerializableInterface.h"

namespace GameData {

class EventHistoryItem : public NET::SerializableInterface {
 public:
  // The results record, then (race items) the event information, which writes nothing.
  void Serialize(NET::BitStream& stream) const override;
  void Deserialize(const NET::BitStream& stream) override;
  virtual const EventResult& GetResults() const = 0;
  virtual EventResult& GetResults() = 0;
  virtual bool AssignResults(const EventResult& source) { return GetResults().Assign(source); }
  virtual const ClassID& GetClassID() const = 0;
  virtual void ResetResults() { GetResults().ResetResults(false); }
  virtual void Reset() { GetResults().ResetItems(); }
  // A new item of the same class holding a copy of the results; null without memory.
  virtual EventHistoryItem* Clone() const = 0;
  virtual EventResult& GetResultsForWrite() { return GetResults(); }

  bool IsA(const ClassID& id) const { return GetClassID().IsA(id); }
  const CObjectId& GetClassKey() const { return GetClassID().GetId(); }

  static const ClassID s_ClassID;
  static KIV::Metadata::Class* GetMetadata();

  KIV::int32 RandomSeed = 0;
};

void DeleteHistoryItem(EventHistoryItem* item);

// The race items' shared part: the results record at one place for every race item class. Its
// virtual functions are defined in EventHistory.cpp, so that its virtual table is made there only:
// made in every unit that used the class, the copies differed for the link-time optimiser.
class RaceHistoryItemBase : public EventHistoryItem {
 public:
  const EventResult& GetResults() const override;
  EventResult& GetResults() override;

  static const ClassID s_QuickRaceClassID;       // "QuickRaceHistoryItem"
  static const ClassID s_BaseQualifyingClassID;  // "BaseQualifyingHistoryItem"
  static const ClassID s_BaseFreeRaceClassID;    // "BaseFreeRaceHistoryItem"
  static KIV::Metadata::Class* GetQuickRaceMetadata();
  static KIV::Metadata::Class* GetBaseQualifyingMetadata();
  static KIV::Metadata::Class* GetBaseFreeRaceMetadata();

  RaceResult Results;
};

template <class R, int N, class Info>
class TRaceHistoryItem : public RaceHistoryItemBase {
 public:
  TRaceHistoryItem() { Results.InitFor<R>(N); }
  TRaceHistoryItem(const TRaceHistoryItem&) = delete;
  TRaceHistoryItem& operator=(const TRaceHistoryItem&) = delete;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void Reset() override {
    m_Info.Reset();
    Results.ResetItems();
  }
  EventHistoryItem* Clone() const override {
    auto* copy = MemNew<TRaceHistoryItem>();
    if (copy != nullptr) Results.CopyTo(copy->Results);
    return copy;
  }

  static const ClassID s_ClassID;
  static KIV::Metadata::Class* GetMetadata();

  Info m_Info;
};

using UniqueQualifyingHistoryItem = TRaceHistoryItem<UniqueQualifyingItemResults, 32, EventInfo>;
using OLUniqueQualifyingHistoryItem = TRaceHistoryItem<UniqueQualifyingItemResults, 12, EventInfo>;
using FreePracticeHistoryItem = TRaceHistoryItem<FreePracticeItemResults, 32, EventInfo>;
using Race1HistoryItem = TRaceHistoryItem<Race1ItemResults, 32, EventInfo>;
using Race2HistoryItem = TRaceHistoryItem<Race2ItemResults, 32, EventInfo>;
using OnlineQuickRaceHistoryItem = TRaceHistoryItem<QuickRaceItemResults, 12, QuickRaceInfo>;

template <> const ClassID UniqueQualifyingHistoryItem::s_ClassID;
template <> const ClassID OLUniqueQualifyingHistoryItem::s_ClassID;
template <> const ClassID FreePracticeHistoryItem::s_ClassID;
template <> const ClassID Race1HistoryItem::s_ClassID;
template <> const ClassID Race2HistoryItem::s_ClassID;
template <> const ClassID OnlineQuickRaceHistoryItem::s_ClassID;
template <> KIV::Metadata::Class* UniqueQualifyingHistoryItem::GetMetadata();
template <> KIV::Metadata::Class* OLUniqueQualifyingHistoryItem::GetMetadata();
template <> KIV::Metadata::Class* FreePracticeHistoryItem::GetMetadata();
template <> KIV::Metadata::Class* Race1HistoryItem::GetMetadata();
template <> KIV::Metadata::Class* Race2HistoryItem::GetMetadata();
template <> KIV::Metadata::Class* OnlineQuickRaceHistoryItem::GetMetadata();

class WeekendHistoryItem : public EventHistoryItem {
 public:
  WeekendHistoryItem() { m_EventResult.InitForWeekend(32); }
  WeekendHistoryItem(const WeekendHistoryItem&) = delete;
  WeekendHistoryItem& operator=(const WeekendHistoryItem&) = delete;

  const EventResult& GetResults() const override { return m_EventResult; }
  EventResult& GetResults() override { return m_EventResult; }
  const ClassID& GetClassID() const override { return s_ClassID; }
  EventHistoryItem* Clone() const override;

  static const ClassID s_ClassID;
  static KIV::Metadata::Class* GetMetadata();

  EventResult m_EventResult;
};

class EventHistory : public NET::SerializableInterface {
 public:
  struct ItemRepositoryRow {
    ~ItemRepositoryRow();
    static KIV::Metadata::Class* GetMetadata();

    CObjectId Id;
    KIV::int32 UsedItems = 0;
    KIV::CGrowableArray<EventHistoryItem*> EventArray;  // owned
  };
  struct HistoryRow {
    static KIV::Metadata::Class* GetMetadata();
    EventHistoryItem* Item = nullptr;  // borrowed from a pool
  };
  using ClassMap = KIV::MapArray<CObjectId, CObjectId, CObjectIdLess>;

  explicit EventHistory(int rows = 0);
  EventHistory(const EventHistory&) = delete;
  EventHistory& operator=(const EventHistory&) = delete;
  ~EventHistory() override;

  // False when a pool of that sub-event class exists already.
  template <class T>
  bool RegisterItemPool(const CObjectId& subEventClass, int capacity);
  // The pool's next item, or null (no such pool, or exhausted).
  EventHistoryItem* AcquireItem(const CObjectId& subEventClass);
  EventHistoryItem* SetRow(int index, const CObjectId& subEventClass);
  // The sub-event class of an item class; "INVALID_EVENT" when unmapped.
  CObjectId GetEventClassOf(const CObjectId& itemClass) const;
  void Reset();

  // Per row: the sub-event class of its item (64 bits) and the item, or the empty-name identifier.
  void Serialize(NET::BitStream& stream) const override;
  // A row naming a class that no pool can supply fails the read and leaves the history reset.
  void Deserialize(const NET::BitStream& stream) override;

  int GetRowCount() const { return History.Count(); }
  EventHistoryItem* GetItem(int row) const { return row >= 0 && row < History.Count() ? History[row].Item : nullptr; }
  // The rows' items in row order (null for empty rows), as the standings functions read them.
  void GetItems(KIV::CGrowableArray<EventHistoryItem*>& out) const;

  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<ItemRepositoryRow*> Repository;  // owned
  ClassMap EventMap;
  KIV::CGrowableArray<HistoryRow> History;

 private:
  ItemRepositoryRow* FindPool(const CObjectId& subEventClass) const;
};

template <class T>
bool EventHistory::RegisterItemPool(const CObjectId& subEventClass, int capacity) {
  if (FindPool(subEventClass) != nullptr) return false;
  ItemRepositoryRow* row = MemNew<ItemRepositoryRow>();
  if (row == nullptr) return false;
  row->Id = subEventClass;
  for (int i = 0; i < capacity; ++i) {
    T* item = MemNew<T>();
    if (item == nullptr || !row->EventArray.PushBack(item)) {
      DeleteHistoryItem(item);
      break;
    }
  }
  if (!Repository.PushBack(row)) {
    MemDelete(row);
    return false;
  }
  EventMap.InsertOrAssign(T::s_ClassID.GetId(), subEventClass);
  return true;
}

}  // namespace GameData
