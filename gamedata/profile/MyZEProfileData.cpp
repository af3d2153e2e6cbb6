/*
 * Keeps the player's career progress in step with the database and with the save stream.
 * Construction copies the id and type of the database's unlockable items into a fixed-size array,
 * and the item getters and setters then go through FindUnlockableItem to reach that array. Changes
 * to unlocks and experience are announced through the event registry, while two events coming the
 * other way switch IsRiderCreation. The earned experience has its own stream routine, which must
 * be registered before the save system can use it. Two free functions answer questions about an
 * unlockable straight from the database, without touching the profile.
 */
#include "gamedata/profile/MyZEProfileData.h"

#include <cstdlib>

#include "db/CrossLookups.h"
#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/conditions/Condition.h"
#include "db/conditions/UnlockableItems.h"
#include "savesystem/stream/BufferStream.h"
#include "savesystem/stream/Serializer.h"
#include "db/records/ProfileRecords.h"
#include "db/records/RaceRecords.h"
#include "gamedata/GameDataIds.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/text/TextEntry.h"

namespace GameData {

MyZEProfileData::MyZEProfileData() {
  // The list stores the address of this object's own CustomPilot, so it is valid only while the
  // profile stays at the same place in memory; the deleted copy operations keep that true.
  m_CustomPilots.PushBack(&CustomPilot);
  m_EnterRiderCreation.Subscribe("MyZE/EnterRiderCreation");
  m_EnterRiderCreation.Bind(this, &MyZEProfileData::OnEnterRiderCreation);
  m_ExitRiderCreation.Subscribe("MyZE/ExitRiderCreation");
  m_ExitRiderCreation.Bind(this, &MyZEProfileData::OnExitRiderCreation);
  Unlockables.Resize(kUnlockableCount);
  const int count = DB::GetUnlockableItemCount();
  // The smaller of the two counts bounds the loop: 40 database items fill slots 0 to 39 and leave
  // 60 at their defaults, while 120 items fill all 100 slots and the last 20 are not mirrored.
  const int mirrored = count < kUnlockableCount ? count : kUnlockableCount;
  for (int i = 0; i < mirrored && i < Unlockables.Count(); ++i) {
    const DB::UnlockableItem* item = DB::GetUnlockableItemAt(static_cast<KIV::uint32>(i));
    // A null record leaves its slot at the defaults instead of shifting later items down, so slot
    // i still corresponds to database index i.
    if (item == nullptr) continue;
    Unlockables[i].Id = item->m_Key;
    Unlockables[i].Type = item->m_Type;
  }
}

// Linear search that returns the first match. The pointer leads into Unlockables itself, so
// callers change the live item through it and must not keep it across a resize of the array.
UnlockableItem* MyZEProfileData::FindUnlockableItem(const CObjectId& id) {
  for (UnlockableItem& item : Unlockables) {
    if (item.Id == id) return &item;
  }
  return nullptr;
}

void MyZEProfileData::SetItemUnlockNotified(const CObjectId& id) {
  UnlockableItem* item = FindUnlockableItem(id);
  if (item != nullptr) item->SetUnlockNotified(true);
}

void MyZEProfileData::SetItemUnlockNotified(const CObjectId& id, bool value) {
  if (UnlockableItem* item = FindUnlockableItem(id)) item->SetUnlockNotified(value);
}

void MyZEProfileData::SetItemNew(const CObjectId& id, bool value) {
  if (UnlockableItem* item = FindUnlockableItem(id)) item->IsNew = value;
}

bool MyZEProfileData::IsItemUnlocked(const CObjectId& id) {
  const UnlockableItem* item = FindUnlockableItem(id);
  return item == nullptr || item->IsUnlocked;
}

bool MyZEProfileData::IsItemNew(const CObjectId& id) {
  const UnlockableItem* item = FindUnlockableItem(id);
  return item != nullptr && item->IsNew;
}

bool MyZEProfileData::IsItemUnlockNotified(const CObjectId& id) {
  const UnlockableItem* item = FindUnlockableItem(id);
  return item != nullptr && item->IsUnlockNotified;
}

void MyZEProfileData::SetItemUnlocked(const CObjectId& id, bool value) {
  if (UnlockableItem* item = FindUnlockableItem(id)) item->IsUnlocked = value;
  if (EventRegistry* events = EventRegistry::GetInstance()) events->RaiseEvent("MyZE/ItemUnlocked", nullptr, nullptr);
}

// Unlike SetItemUnlocked this raises no event, so listeners are not told of the bulk change.
void MyZEProfileData::SetAllItemsUnlocked(bool value) {
  for (UnlockableItem& item : Unlockables) item.IsUnlocked = value;
}

void MyZEProfileData::AddExperiencePoints(KIV::int32 points) {
  ExperiencePoints += points;
  // A levels table that gives no level for the total (none read) leaves the level as it was.
  const KIV::int32 level = DB::GetXPLevelForPoints(static_cast<KIV::uint32>(ExperiencePoints < 0 ? 0 : ExperiencePoints));
  if (level > 0) Level = level;
  if (EventRegistry* events = EventRegistry::GetInstance()) events->RaiseEvent("MyZE/XPEarned", nullptr, nullptr);
}

KIV::int32 MyZEProfileData::SumXPEarned() const {
  KIV::int32 sum = 0;
  for (const auto& entry : m_XPEarned.EarnedXP) sum += entry.value;
  return sum;
}

void XPEarned::Serialize(SaveSystem::BufferStream& stream) {
  const bool reading = stream.GetStreamMode() == SaveSystem::Stream::kModeRead;
  KIV::int32 count = EarnedXP.Count();
  if (stream.GetStreamMode() == SaveSystem::Stream::kModeVerify) {
    // The stored entries are walked, however many the live profile holds.
    if (!stream.VerifyStoredValue("Count", count) || count < 0 || count > kMaxSavedEntries) {
      stream.SetError(SaveSystem::Stream::kErrorMismatch);
      return;
    }
    // Keys and points land in locals, so this pass leaves the live map unchanged while still
    // moving through the stored entries in the order they were written.
    for (KIV::int32 i = 0; i < count; ++i) {
      CObjectId condition;
      KIV::int32 points = 0;
      SaveSystem::BufferStream::SerializeValue(stream, condition, "Key");
      SaveSystem::BufferStream::SerializeValue(stream, points, "Value");
    }
    SaveSystem::BufferStream::SerializeValue(stream, PreviousXP, "PreviousXP");
    return;
  }
  SaveSystem::BufferStream::SerializeValue(stream, count, "Count");
  if (reading) {
    // The range is tested before Clear, so a refused count such as 257 leaves the current map and
    // PreviousXP untouched; 0 is accepted and empties the map.
    if (count < 0 || count > kMaxSavedEntries) {
      stream.SetError(SaveSystem::Stream::kErrorMismatch);
      return;
    }
    EarnedXP.Clear();
    for (KIV::int32 i = 0; i < count; ++i) {
      CObjectId condition;
      KIV::int32 points = 0;
      SaveSystem::BufferStream::SerializeValue(stream, condition, "Key");
      SaveSystem::BufferStream::SerializeValue(stream, points, "Value");
      // If a stored condition occurs twice, the later points replace the earlier ones, and the map
      // ends up with fewer entries than the saved count.
      EarnedXP.InsertOrAssign(condition, points);
    }
  } else {
    for (KIV::int32 i = 0; i < EarnedXP.Count(); ++i) {
      // Copies go to the stream, so the map's keys and values are not exposed to it. The
      // key-then-value order has to match the reading loop above.
      CObjectId condition = EarnedXP[i].key;
      KIV::int32 points = EarnedXP[i].value;
      SaveSystem::BufferStream::SerializeValue(stream, condition, "Key");
      SaveSystem::BufferStream::SerializeValue(stream, points, "Value");
    }
  }
  SaveSystem::BufferStream::SerializeValue(stream, PreviousXP, "PreviousXP");
}

bool XPEarned::RegisterSerializer(SaveSystem::SerializerRegistry& registry) {
  // The registry is handed this object's address, so it is static and outlives the call.
  static SaveSystem::MethodSerializer<XPEarned, SaveSystem::BufferStream, &XPEarned::Serialize> s_serializer;
  return registry.Register(XPEarned::GetMetadata(), &s_serializer);
}

void MyZEProfileData::SetXPEarned(const CObjectId& condition, KIV::int32 amount) {
  m_XPEarned.EarnedXP.InsertOrAssign(condition, amount);
}

// The type selects which table is searched. A known type whose id has no record leaves its branch
// without returning and reaches the shared empty entry at the end, so the returned reference is
// valid in both cases.
const TextLib::TextEntry& GetUnlockableItemTitle(const CObjectId& type, const CObjectId& id) {
  if (type == GameDataIds::kUnlockablePilot) {
    if (const DB::IPilot* pilot = FindPilot(id)) return pilot->GetCompleteName();
  } else if (type == GameDataIds::kUnlockableTrack) {
    if (const DB::Track* track = DB::FindTrack(id)) return track->m_Name;
  } else if (type == GameDataIds::kUnlockableTeam) {
    if (const DB::Team* team = DB::FindTeam(id)) return team->m_ShortName;
  } else if (type == GameDataIds::kUnlockablePicture) {
    if (const DB::Picture* picture = DB::FindPicture(id)) return picture->m_Name;
  } else if (type == GameDataIds::kUnlockableVideo) {
    if (const DB::Video* video = DB::FindVideo(id)) return video->m_Name;
  } else if (type == GameDataIds::kUnlockableHelmet) {
    if (const DB::Helmet* helmet = DB::FindHelmet(id)) return helmet->m_Name;
  }
  return TextLib::EmptyStringEntry;
}

int GetUnlockableItemConditionValue(const CObjectId& id) {
  const DB::UnlockableItem* item = DB::FindUnlockableItem(id);
  if (item == nullptr) return 0;
  if (item->m_pCondition == nullptr) return 1;
  KIV::CGrowableArray<dblib::QueryText> texts;
  KIV::CGrowableArray<dblib::Condition*> conditions;
  KIV::CGrowableArray<KIV::MetadataQueryResult> results;
  // The value is taken from the first collected text, so the list is checked for being empty
  // before index 0 is read.
  if (item->m_pCondition->CollectQueries(texts, conditions, results) != 1 || texts.IsEmpty()) return 0;
  // Parsing is decimal and stops at the first character that is not a digit: "12" gives 12, and
  // text that does not start with a number gives 0.
  return static_cast<int>(std::strtol(texts[0].c_str(), nullptr, 10));
}

}  // namespace GameData
