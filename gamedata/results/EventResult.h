#pragma once
// The result of one event: one item per participant in classification order (an item's index is
// the participant's place). The items of one result are of one kind, made by its item creator; the
// first "usedItems" are in use, the others are spares kept for reuse. RaceResult adds the operations
// that fill items from a race's per-vehicle results and write them back.
#include "gamedata/results/ItemResults.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "net/SerializableInterface.h"

class CAbsVehicleData;
class CAbsVehicleResults;

namespace GameData {

class EventResult : public NET::SerializableInterface {
 public:
  // Makes items of one kind.
  class ClassTypeCreatorHelperBase {
   public:
    virtual ~ClassTypeCreatorHelperBase() = default;
    virtual ItemResults* Create() const = 0;
    virtual ClassTypeCreatorHelperBase* Clone() const = 0;
  };
  template <class T>
  class TClassTypeFactoryHelper : public ClassTypeCreatorHelperBase {
   public:
    ItemResults* Create() const override;
    ClassTypeCreatorHelperBase* Clone() const override;
  };

  // The most items a result can count (its counts are 8-bit).
  static constexpr int kMaxItems = 255;

  EventResult() = default;
  EventResult(const EventResult&) = delete;
  EventResult& operator=(const EventResult&) = delete;
  ~EventResult() override;

  // "usedItems" in 8 bits, then each used item. The reader must be set up with the same kind.
  void Serialize(NET::BitStream& stream) const override;
  void Deserialize(const NET::BitStream& stream) override;
  virtual bool SetItemFromRace(int index, const CAbsVehicleData& entry);
  virtual bool SetParticipantResult(const ParticipantId& participant, const CAbsVehicleResults& results, bool isStatic);

  // Set-up for n items (at most 255) of one kind.
  void InitFreePracticeResults(int count);
  void InitUniqueQualifyingResults(int count);
  void InitQuickRaceResults(int count);
  void InitRace1Results(int count);
  void InitRace2Results(int count);
  void InitForWeekend(int count);
  void InitForChampionship(int count);
  // The set-up of item kind T (one of the kinds above).
  template <class T>
  void InitFor(int count);

  // Null at or past "usedItems".
  ItemResults* GetItem(int index) const;
  FreePracticeItemResults* GetFreePracticeItem(int index) const;
  QuickRaceItemResults* GetQuickRaceItemResults(int index) const;
  UniqueQualifyingItemResults* GetUniqueQualifyingItemResults(int index) const;
  WeekendItemResults* GetWeekendItem(int index) const;
  ChampItemResults* GetChampItem(int index) const;
  ItemResults* FindParticipant(const ParticipantId& participant) const;
  ItemResults* GetParticipantResult(const ParticipantId& participant) const { return FindParticipant(participant); }
  int IndexOfParticipant(const ParticipantId& participant) const;
  int GetUsedCount() const { return m_usedItems; }
  int GetCreatedCount() const { return m_CreatedItems; }
  // Every item, spares included.
  int GetItemCount() const { return m_Results.Count(); }
  const CObjectId& GetItemClass() const { return m_ItemClass; }

  // False when the participant is present or no item can be had (a 256th item included).
  bool AddParticipant(const ParticipantId& participant);
  bool AddParticipantOf(const ItemResults& item) { return AddParticipant(item.GetParticipant()); }
  bool RemoveParticipant(const ParticipantId& participant);
  // The used items' results (only the non-static ones unless all).
  bool ResetResults(bool all);
  bool ResetItems();
  void EnsureItems(int count);
  void Resize(int count);
  void CopyTo(EventResult& destination) const;
  bool Assign(const EventResult& source);
  void Merge(const EventResult& source);

  // Swaps two used items (the standings' sorts).
  void SwapItems(int a, int b);

  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<ItemResults*> m_Results;  // owned
  ClassTypeCreatorHelperBase* m_pItemCreator = nullptr;  // owned
  CObjectId m_ItemClass;
  KIV::uint8 m_CreatedItems = 0;
  KIV::uint8 m_usedItems = 0;

 private:
  // A new item from the creator appended to the array; null when none could be made.
  ItemResults* AppendNewItem();
  void FreeItems();
};

class RaceResult : public EventResult {
 public:
  bool SetItemFromRace(int index, const CAbsVehicleData& entry) override;
  bool SetParticipantResult(const ParticipantId& participant, const CAbsVehicleResults& results, bool isStatic) override;
  virtual bool WriteParticipantResult(const ParticipantId& participant, CAbsVehicleResults& results);
};

// Adds the riders of a roster, in roster order: a rider chosen by local player k (chosen[k]) takes
// that player's identifier; with aiOnly the chosen riders are left out.
void AddRosterRidersToResult(EventResult& result, const CObjectId& rosterId,
                             const KIV::CGrowableArray<CObjectId>& chosen, bool aiOnly);

}  // namespace GameData
