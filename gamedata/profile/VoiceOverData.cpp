/*
 * Keeps a play count per voice-over event and a few small situation records, and describes them
 * for reflection. ResetItems lays out the item list from the database's voice-overs; FindItem and
 * ResetCounts then work on whatever that list holds, going by id. ResetCounts goes back to the
 * database for an item's mode, because the item stores only its id and count. The situation
 * records are independent of the list, and ClearSituations leaves the counts alone.
 */
#include "gamedata/profile/VoiceOverData.h"

#include <cstddef>

#include "db/ProfileLookups.h"
#include "db/records/ProfileRecords.h"
#include "genericlib/meta/DescribeClass.h"

namespace GameData {

// The search is linear and the result points into Items, so it must not be kept across a
// ResetItems. An empty id matches the first slot that has no voice-over, if there is one.
VoiceOverItem* VoiceOverData::FindItem(const CObjectId& id) {
  for (VoiceOverItem& item : Items) {
    if (item.Id == id) return &item;
  }
  return nullptr;
}

void VoiceOverData::ResetCounts(const CObjectId& mode) {
  const bool all = mode.IsEmpty();
  for (VoiceOverItem& item : Items) {
    if (all) {
      item.Count = 0;
      continue;
    }
    // The mode belongs to the database record, hence a lookup per item. An item whose id the
    // database doesn't know keeps its count here, and loses it only in a reset with the empty
    // mode.
    const DB::VoiceOver* record = DB::FindVoiceOver(item.Id);
    if (record != nullptr && record->m_Mode == mode) item.Count = 0;
  }
}

void VoiceOverData::ResetItems() {
  // Cleared before the resize so that the slots the loop below doesn't reach hold no entries from
  // the earlier list.
  Items.Clear();
  if (!Items.Resize(kItemCount)) return;
  const int count = DB::GetVoiceOverCount();
  // Both limits matter. With 50 voice-overs in the database, slots 0 to 49 are filled and 50 to 69
  // stay without an id; with 80, the last 10 get no slot and so no count.
  for (int i = 0; i < kItemCount && i < count; ++i) {
    const DB::VoiceOver* record = DB::GetVoiceOverAt(static_cast<KIV::uint32>(i));
    // A missing record still uses up its slot, with an empty id, so slot i keeps matching database
    // position i.
    Items[i].Id = record != nullptr ? record->m_Key : CObjectId();
    Items[i].Count = 0;
  }
}

// Assigning a newly constructed record restores the defaults written in the header, so a field
// added there is covered here without a change.
void VoiceOverData::ClearSituations() {
  m_MainMenuVoiceOverData = MainMenuVoiceOverData();
  m_CareerVoiceOverData = CareerVoiceOverData();
  m_TrackPreviewVoiceOverData = TrackPreviewVoiceOverData();
  m_CutSceneVoiceOverData = CutSceneVoiceOverData();
}

KIV::Metadata::Class* VoiceOverItem::GetMetadata() {
  using T = VoiceOverItem;
  return DescribeClass<T, 2>({"GameData::VoiceOverItem"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Id", offsetof(T, Id), sizeof(CObjectId));
    p.Add<GInt>("Count", offsetof(T, Count), sizeof(GInt));
  });
}

KIV::Metadata::Class* MainMenuVoiceOverData::GetMetadata() {
  using T = MainMenuVoiceOverData;
  return DescribeClass<T, 2>({"GameData::MainMenuVoiceOverData"}, [](ClassProperties& p) {
    p.Add<GBool>("PendingInvites", offsetof(T, PendingInvites), sizeof(GBool));
    p.Add<GBool>("NewDLC", offsetof(T, NewDLC), sizeof(GBool));
  });
}

KIV::Metadata::Class* CareerVoiceOverData::GetMetadata() {
  using T = CareerVoiceOverData;
  return DescribeClass<T, 2>({"GameData::CareerVoiceOverData"}, [](ClassProperties& p) {
    p.Add<GBool>("IsPostRaceMotorHome", offsetof(T, IsPostRaceMotorHome), sizeof(GBool));
    p.Add<GBool>("IsSeasonLastEvent", offsetof(T, IsSeasonLastEvent), sizeof(GBool));
  });
}

KIV::Metadata::Class* TrackPreviewVoiceOverData::GetMetadata() {
  using T = TrackPreviewVoiceOverData;
  return DescribeClass<T, 2>({"GameData::TrackPreviewVoiceOverData"}, [](ClassProperties& p) {
    p.Add<CObjectId>("CurrentWeekendSessionId", offsetof(T, CurrentWeekendSessionId), sizeof(CObjectId));
    p.Add<CObjectId>("CurrentTrackId", offsetof(T, CurrentTrackId), sizeof(CObjectId));
  });
}

KIV::Metadata::Class* CutSceneVoiceOverData::GetMetadata() {
  using T = CutSceneVoiceOverData;
  return DescribeClass<T, 2>({"GameData::CutSceneVoiceOverData"}, [](ClassProperties& p) {
    p.Add<GInt>("PlayerRacePosition", offsetof(T, PlayerRacePosition), sizeof(GInt));
    p.Add<GBool>("TeamObjectiveReached", offsetof(T, TeamObjectiveReached), sizeof(GBool));
  });
}

KIV::Metadata::Class* VoiceOverData::GetMetadata() {
  using T = VoiceOverData;
  // Four properties for five data members: the cut-scene record is left out, which is what keeps
  // it from being saved. Its class is still described above and listed below.
  return DescribeClass<T, 4, kNotCreatable>({"GameData::VoiceOverData"}, [](ClassProperties& p) {
    p.AddArray<VoiceOverItem>("Items", offsetof(T, Items), sizeof(T::Items));
    // The property names drop the m_ prefix of the members; they are separate strings and don't
    // follow a renamed member.
    p.Add<CareerVoiceOverData>("CareerVoiceOverData", offsetof(T, m_CareerVoiceOverData), sizeof(CareerVoiceOverData));
    p.Add<MainMenuVoiceOverData>("MainMenuVoiceOverData", offsetof(T, m_MainMenuVoiceOverData),
                                 sizeof(MainMenuVoiceOverData));
    p.Add<TrackPreviewVoiceOverData>("TrackPreviewVoiceOverData", offsetof(T, m_TrackPreviewVoiceOverData),
                                     sizeof(TrackPreviewVoiceOverData));
  });
}

extern const KIV::Metadata::Class* const g_VoiceOverClasses[];
const KIV::Metadata::Class* const g_VoiceOverClasses[] = {
    VoiceOverItem::GetMetadata(),          MainMenuVoiceOverData::GetMetadata(), CareerVoiceOverData::GetMetadata(),
    TrackPreviewVoiceOverData::GetMetadata(), CutSceneVoiceOverData::GetMetadata(), VoiceOverData::GetMetadata()};

}  // namespace GameData
