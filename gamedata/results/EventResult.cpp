/*
 * Builds, fills, copies and streams the ordered list of participant results of an event. InitFor
 * fixes the item kind by installing a creator, from which AppendNewItem then makes new items, so
 * set-up has to come before participants are added. AddParticipant and RemoveParticipant shift
 * items between use and reserve by moving m_usedItems, and a spare stays out of reach of GetItem
 * until it is taken up. Race data enters through the RaceResult overrides, while Merge lets the
 * items draw on another result.
 */
#include "gamedata/results/EventResult.h"

#include "db/DBLookups.h"
#include "db/records/RiderRecords.h"
#include "db/RaceLookups.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"

namespace GameData {

template <class T>
ItemResults* EventResult::TClassTypeFactoryHelper<T>::Create() const {
  return MemNew<T>();
}

// The helper has no state beyond its type T, so a fresh one is a full copy. CopyTo relies on this
// to hand the item kind on without knowing T.
template <class T>
EventResult::ClassTypeCreatorHelperBase* EventResult::TClassTypeFactoryHelper<T>::Clone() const {
  return MemNew<TClassTypeFactoryHelper<T>>();
}

EventResult::~EventResult() {
  FreeItems();
  MemDelete(m_pItemCreator);
}

// Leaves m_usedItems and m_CreatedItems as they are; InitFor, which goes on using the object, sets
// both itself.
void EventResult::FreeItems() {
  for (ItemResults* item : m_Results) DeleteItem(item);
  m_Results.Free();
}

// Order matters: the old items go first, then the creator is replaced, and after that
// AppendNewItem may run, since it makes whatever kind the current creator stands for. All items
// start as spares, because m_usedItems is 0 until participants are added.
template <class T>
void EventResult::InitFor(int count) {
  // The clamp keeps the 8-bit casts below exact: a count of 300 gives 255 items, and -4 gives
  // none.
  if (count < 0) count = 0;
  if (count > kMaxItems) count = kMaxItems;
  // A result set up again keeps nothing of its former kind.
  FreeItems();
  m_CreatedItems = static_cast<KIV::uint8>(count);
  m_usedItems = 0;
  m_Results.Reserve(count);
  m_ItemClass = T::s_ClassID.GetId();
  MemDelete(m_pItemCreator);
  m_pItemCreator = MemNew<TClassTypeFactoryHelper<T>>();
  for (int i = 0; i < count; ++i) {
    if (AppendNewItem() == nullptr) break;
  }
  // If an item could not be made, the created count drops to what exists: 20 asked for and 12 made
  // leaves 12.
  if (m_Results.Count() < m_CreatedItems) m_CreatedItems = static_cast<KIV::uint8>(m_Results.Count());
}

// The template's body lives in this source file, so a kind used from another source file fails to
// link without its line here.
template void EventResult::InitFor<BaseFreeRaceItemResults>(int);
template void EventResult::InitFor<FreePracticeItemResults>(int);
template void EventResult::InitFor<BaseQualifyingItemResults>(int);
template void EventResult::InitFor<UniqueQualifyingItemResults>(int);
template void EventResult::InitFor<QuickRaceItemResults>(int);
template void EventResult::InitFor<Race1ItemResults>(int);
template void EventResult::InitFor<Race2ItemResults>(int);
template void EventResult::InitFor<TimeAttackItemResults>(int);
template void EventResult::InitFor<ChampItemResults>(int);
template void EventResult::InitFor<WeekendItemResults>(int);

void EventResult::InitFreePracticeResults(int count) { InitFor<FreePracticeItemResults>(count); }
void EventResult::InitUniqueQualifyingResults(int count) { InitFor<UniqueQualifyingItemResults>(count); }
void EventResult::InitQuickRaceResults(int count) { InitFor<QuickRaceItemResults>(count); }
// The two races have separate kinds because WeekendItemResults::Accumulate picks the points entry
// by the item's exact class.
void EventResult::InitRace1Results(int count) { InitFor<Race1ItemResults>(count); }
void EventResult::InitRace2Results(int count) { InitFor<Race2ItemResults>(count); }
void EventResult::InitForWeekend(int count) { InitFor<WeekendItemResults>(count); }
void EventResult::InitForChampionship(int count) { InitFor<ChampItemResults>(count); }

// Does not touch m_CreatedItems; the callers keep that count.
ItemResults* EventResult::AppendNewItem() {
  if (m_pItemCreator == nullptr || m_Results.Count() >= kMaxItems) return nullptr;
  ItemResults* item = m_pItemCreator->Create();
  if (item == nullptr) return nullptr;
  if (!m_Results.PushBack(item)) {
    // The array did not take the pointer, so nobody else would free the item.
    DeleteItem(item);
    return nullptr;
  }
  return item;
}

// Both bounds are checked, as the used count and the array length are kept separately. An index of
// -1 gives null, which lets FindParticipant pass on the result of a failed search unchecked.
ItemResults* EventResult::GetItem(int index) const {
  return index >= 0 && index < m_usedItems && index < m_Results.Count() ? m_Results[index] : nullptr;
}

namespace {
template <class T>
T* ItemOfClass(const EventResult& result, int index) {
  ItemResults* item = result.GetItem(index);
  // IsA also accepts derived kinds, so GetQuickRaceItemResults returns Race1 and Race2 items as
  // well. The cast is valid only after this check.
  return item != nullptr && item->IsA(T::s_ClassID) ? static_cast<T*>(item) : nullptr;
}
}  // namespace

FreePracticeItemResults* EventResult::GetFreePracticeItem(int index) const {
  return ItemOfClass<FreePracticeItemResults>(*this, index);
}
QuickRaceItemResults* EventResult::GetQuickRaceItemResults(int index) const {
  return ItemOfClass<QuickRaceItemResults>(*this, index);
}
UniqueQualifyingItemResults* EventResult::GetUniqueQualifyingItemResults(int index) const {
  return ItemOfClass<UniqueQualifyingItemResults>(*this, index);
}
WeekendItemResults* EventResult::GetWeekendItem(int index) const { return ItemOfClass<WeekendItemResults>(*this, index); }
ChampItemResults* EventResult::GetChampItem(int index) const { return ItemOfClass<ChampItemResults>(*this, index); }

int EventResult::IndexOfParticipant(const ParticipantId& participant) const {
  for (int i = 0; i < m_usedItems && i < m_Results.Count(); ++i) {
    if (m_Results[i] != nullptr && m_Results[i]->GetParticipant() == participant) return i;
  }
  return -1;
}

ItemResults* EventResult::FindParticipant(const ParticipantId& participant) const {
  return GetItem(IndexOfParticipant(participant));
}

// Puts the participant in the first place after the used items, reusing a spare if there is one.
// With 3 used of 5 created, item 3 is taken and m_usedItems becomes 4, with m_CreatedItems still
// 5.
bool EventResult::AddParticipant(const ParticipantId& participant) {
  if (IndexOfParticipant(participant) >= 0) return false;
  ItemResults* item = nullptr;
  if (m_usedItems < m_CreatedItems && m_usedItems < m_Results.Count()) {
    item = m_Results[m_usedItems];
  } else {
    // The counts are 8-bit: a 256th item is refused rather than wrapping them.
    if (m_CreatedItems >= kMaxItems || m_usedItems >= kMaxItems) return false;
    // Spares beyond the created count (left by RemoveParticipant) are moved to the used place.
    if (m_usedItems < m_Results.Count()) {
      item = m_Results[m_usedItems];
    } else {
      item = AppendNewItem();
    }
    if (item != nullptr) ++m_CreatedItems;
  }
  if (item == nullptr) return false;
  // A reused item may still hold the results of its former participant, so they are cleared before
  // the new one is set.
  item->ResetResults();
  item->SetParticipant(participant);
  ++m_usedItems;
  return true;
}

// The item is kept as a spare at the end of the array. With A, B and C in use, removing B gives A,
// C, B with two in use, so C moves up from index 2 to 1.
bool EventResult::RemoveParticipant(const ParticipantId& participant) {
  const int index = IndexOfParticipant(participant);
  if (index < 0) return false;
  ItemResults* item = m_Results[index];
  item->Reset();
  m_Results.EraseAt(index);
  m_Results.PushBack(item);
  --m_usedItems;
  return true;
}

// Items marked static keep their results unless all is set. EventResultsNode::Close depends on
// this when it recomputes standings.
bool EventResult::ResetResults(bool all) {
  for (int i = 0; i < m_usedItems && i < m_Results.Count(); ++i) {
    ItemResults* item = m_Results[i];
    if (item != nullptr && (all || !item->IsStatic())) item->ResetResults();
  }
  return true;
}

// Unlike ResetResults this also empties the list: the items lose their participants and become
// spares, but stay allocated.
bool EventResult::ResetItems() {
  for (int i = 0; i < m_usedItems && i < m_Results.Count(); ++i) {
    if (m_Results[i] != nullptr) m_Results[i]->Reset();
  }
  m_usedItems = 0;
  return true;
}

// Only grows the array, and the new items are spares, as m_usedItems is unchanged. Without a
// creator it does nothing.
void EventResult::EnsureItems(int count) {
  if (count > kMaxItems) count = kMaxItems;
  while (m_Results.Count() < count && m_pItemCreator != nullptr) {
    if (AppendNewItem() == nullptr) break;
  }
}

void EventResult::Resize(int count) {
  if (count < 0) count = 0;
  if (count > kMaxItems) count = kMaxItems;
  EnsureItems(count);
  // Items are dropped from the end, so the best places survive a shrink.
  while (m_Results.Count() > count) {
    DeleteItem(m_Results[m_Results.Count() - 1]);
    m_Results.EraseAt(m_Results.Count() - 1);
  }
  // Never more in use than exist.
  m_usedItems = static_cast<KIV::uint8>(count < m_Results.Count() ? count : m_Results.Count());
  if (m_CreatedItems > m_Results.Count()) m_CreatedItems = static_cast<KIV::uint8>(m_Results.Count());
}

// The destination takes over this result's item kind as well as its contents. Items it already has
// are reused, missing ones are appended, and surplus ones remain as spares. With 3 items here, 2
// of them in use, an empty destination ends with 3 created and 2 used.
void EventResult::CopyTo(EventResult& destination) const {
  if (&destination == this) return;
  destination.ResetItems();
  // The creator is replaced before the loop so that AppendNewItem on the destination makes items
  // of this result's kind.
  MemDelete(destination.m_pItemCreator);
  destination.m_pItemCreator = m_pItemCreator != nullptr ? m_pItemCreator->Clone() : nullptr;
  for (int i = 0; i < m_Results.Count(); ++i) {
    ItemResults* target = i < destination.m_Results.Count() ? destination.m_Results[i] : nullptr;
    if (target == nullptr && i >= destination.m_Results.Count()) {
      target = destination.AppendNewItem();
      if (target == nullptr) break;
      if (destination.m_CreatedItems < kMaxItems) ++destination.m_CreatedItems;
    }
    if (target != nullptr && m_Results[i] != nullptr) target->CopyFrom(*m_Results[i]);
  }
  // Appending may have stopped early, so the used count is held to the items that exist.
  const int used = m_usedItems < destination.m_Results.Count() ? m_usedItems : destination.m_Results.Count();
  destination.m_usedItems = static_cast<KIV::uint8>(used);
  destination.m_ItemClass = m_ItemClass;
}

// Unlike CopyTo this keeps its own creator and item class, so new items are of this result's kind.
// Fails if the array cannot be brought to the source's length, for instance when it must grow
// without a creator.
bool EventResult::Assign(const EventResult& source) {
  if (&source == this) return true;
  Resize(source.m_Results.Count());
  if (m_Results.Count() != source.m_Results.Count()) return false;
  for (int i = 0; i < m_Results.Count(); ++i) {
    if (m_Results[i] != nullptr && source.m_Results[i] != nullptr) m_Results[i]->CopyFrom(*source.m_Results[i]);
  }
  m_usedItems = source.m_usedItems;
  return true;
}

void EventResult::Merge(const EventResult& source) {
  for (int i = 0; i < source.m_usedItems && i < source.m_Results.Count(); ++i) {
    const ItemResults* from = source.m_Results[i];
    if (from == nullptr) continue;
    const ParticipantId participant = from->GetParticipant();
    ItemResults* item = FindParticipant(participant);
    // A participant new to this result starts from cleared results, then accumulates like the
    // others.
    if (item == nullptr && AddParticipant(participant)) item = FindParticipant(participant);
    if (item != nullptr) item->Accumulate(source);
  }
}

// Swaps the pointers, not the contents: a pointer from GetItem stays with its participant, while
// an index stays with the place.
void EventResult::SwapItems(int a, int b) {
  if (a < 0 || b < 0 || a >= m_usedItems || b >= m_usedItems || a == b) return;
  ItemResults* held = m_Results[a];
  m_Results[a] = m_Results[b];
  m_Results[b] = held;
}

void EventResult::Serialize(NET::BitStream& stream) const {
  stream.WriteUInt8(m_usedItems);
  for (int i = 0; i < m_usedItems && i < m_Results.Count(); ++i) m_Results[i]->Serialize(stream);
}

void EventResult::Deserialize(const NET::BitStream& stream) {
  const KIV::uint8 count = stream.ReadUInt8();
  if (stream.HasFailed()) return;
  EnsureItems(count);
  // A count above the items this side has or can make fails the read.
  if (count > m_Results.Count()) {
    stream.MarkFailed();
    return;
  }
  // Whole or not at all: a record cut short or refused puts the held results back.
  NET::BitStream held;
  // The snapshot has to be taken before m_usedItems changes, as Serialize writes that count and
  // that many items.
  Serialize(held);
  m_usedItems = count;
  for (int i = 0; i < count && !stream.HasFailed(); ++i) m_Results[i]->Deserialize(stream);
  // Without a complete snapshot there is nothing to put back.
  if (!stream.HasFailed() || held.HasFailed()) return;
  held.SetPosition(0);
  const KIV::uint8 before = held.ReadUInt8();
  m_usedItems = before;
  for (int i = 0; i < before && i < m_Results.Count() && !held.HasFailed(); ++i) m_Results[i]->Deserialize(held);
}

bool EventResult::SetItemFromRace(int, const CAbsVehicleData&) { return false; }
bool EventResult::SetParticipantResult(const ParticipantId&, const CAbsVehicleResults&, bool) { return false; }

// --- the race result

bool RaceResult::SetItemFromRace(int index, const CAbsVehicleData& entry) {
  // The index is checked against the whole array and m_usedItems is left alone, so a filled spare
  // stays hidden from GetItem.
  if (index < 0 || index >= m_Results.Count() || m_Results[index] == nullptr || entry.Results == nullptr) return false;
  ItemResults* item = m_Results[index];
  item->SetStatic(false);
  item->SetFromVehicleResults(entry.ParticipantHash, *entry.Results);
  return true;
}

// Updates a participant who is already listed and adds nobody. The isStatic flag decides whether
// the result survives ResetResults(false).
bool RaceResult::SetParticipantResult(const ParticipantId& participant, const CAbsVehicleResults& results,
                                      bool isStatic) {
  ItemResults* item = FindParticipant(participant);
  if (item == nullptr) return false;
  item->SetStatic(isStatic);
  item->SetFromVehicleResults(participant, results);
  return true;
}

bool RaceResult::WriteParticipantResult(const ParticipantId& participant, CAbsVehicleResults& results) {
  ItemResults* item = FindParticipant(participant);
  if (item == nullptr) return false;
  item->WriteToVehicleResults(results);
  return true;
}

// --- roster riders

void AddRosterRidersToResult(EventResult& result, const CObjectId& rosterId,
                             const KIV::CGrowableArray<CObjectId>& chosen, bool aiOnly) {
  const DB::IRoster* roster = DB::FindRoster(rosterId);
  if (roster == nullptr) return;
  for (KIV::uint32 i = 0; i < roster->GetCount(); ++i) {
    const DB::IRosterItem* entry = roster->GetAt(i);
    if (entry == nullptr) continue;
    const CObjectId rider = entry->GetId();
    // With riders R1, R2, R3 and chosen holding just R2, the result receives R1, player 0, R3;
    // with aiOnly it receives R1 and R3.
    int player = -1;
    for (int k = 0; k < chosen.Count(); ++k) {
      if (chosen[k] == rider) {
        // If two players chose the same rider, the lower player index takes it.
        player = k;
        break;
      }
    }
    if (aiOnly && player >= 0) continue;
    const CObjectId id = player >= 0 ? GetPlayerId(player) : rider;
    // A repeated identifier is refused by AddParticipant, so a rider listed twice in the roster
    // appears once.
    result.AddParticipant(ParticipantId(id));
  }
}

}  // namespace GameData
