#pragma once
// The player's career-wide progress outside any one game mode: credits, experience and level, the
// custom rider, the state of every unlockable item and the experience the last event earned. The
// main-menu configuration holds one and saves it with the profile.
#include "gamedata/common/PilotLookups.h"
#include "gamedata/profile/DynamicPilot.h"
#include "genericlib/CObjectId.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
}

namespace SaveSystem {
class BufferStream;
class SerializerRegistry;
}  // namespace SaveSystem

namespace GameData {

// One database unlockable item as the profile tracks it. Type is the id of "Pilot", "Track", "Team",
// "Video", "Picture" or "Helmet".
struct UnlockableItem {
  CObjectId Id;
  CObjectId Type;
  bool IsNew = false;
  bool IsUnlocked = false;
  bool IsUnlockNotified = false;

  void SetUnlockNotified(bool flag) { IsUnlockNotified = flag; }

  static KIV::Metadata::Class* GetMetadata();
};

// The outcome of the last event as the experience rules see it; the profile screens bind to its
// members by path ("MyZE/XPStats/IsChampionshipEnded").
struct XPStats {
  CObjectId GameMode;
  KIV::int32 AIDifficulty = 0;
  CObjectId DamagePreset;
  KIV::int32 ChampionshipPosition = 0;
  KIV::int32 ChampionshipBeatenOpponents = 0;
  KIV::int32 RealEventMedal = 0;
  bool IsChampionshipEnded = false;
  KIV::int32 Position = 0;
  KIV::int32 BeatenOpponents = 0;
  KIV::int32 LapNum = 0;
  CObjectId Category;
  KIV::int32 AINumber = 0;
  bool IsTimeValid = false;
  bool IsNS = false;
  bool IsNC = false;
  bool IsDS = false;
  bool IsDNF = false;
  bool IsPositionValid = false;
  bool IsQualOLPositionValid = false;

  static KIV::Metadata::Class* GetMetadata();
};

// The experience the last event earned, by condition, and the experience before it.
struct XPEarned {
  using EarnedMap = KIV::MapArray<CObjectId, KIV::int32, CObjectIdLess>;
  // The most entries a saved record may hold.
  static constexpr KIV::int32 kMaxSavedEntries = 256;
  EarnedMap EarnedXP;
  KIV::int32 PreviousXP = 0;

  static KIV::Metadata::Class* GetMetadata();
  // Saved as its number of entries, each condition and its points, then PreviousXP: the entries
  // read back take the saved number (a record's member count would have to match the live one).
  void Serialize(SaveSystem::BufferStream& stream);
  static bool RegisterSerializer(SaveSystem::SerializerRegistry& registry);
};

class MyZEProfileData {
 public:
  static constexpr int kUnlockableCount = 100;

  // Level 1, no credits or experience; the custom rider in the custom-rider list; 100 unlockable
  // items, the first of them mirroring the database's items in database order.
  MyZEProfileData();
  MyZEProfileData(const MyZEProfileData&) = delete;
  MyZEProfileData& operator=(const MyZEProfileData&) = delete;

  // The profile's item of the id, or null.
  UnlockableItem* FindUnlockableItem(const CObjectId& id);
  // Nothing when the profile holds no such item.
  void SetItemUnlockNotified(const CObjectId& id);
  void SetItemUnlockNotified(const CObjectId& id, bool value);
  void SetItemNew(const CObjectId& id, bool value);
  // An item the profile does not hold counts as unlocked, not new and not notified.
  bool IsItemUnlocked(const CObjectId& id);
  bool IsItemNew(const CObjectId& id);
  bool IsItemUnlockNotified(const CObjectId& id);
  // Sets the item's flag when held, then always raises "MyZE/ItemUnlocked".
  void SetItemUnlocked(const CObjectId& id, bool value);
  void SetAllItemsUnlocked(bool value);
  // Adds to ExperiencePoints, takes the level of the new total from the XP levels table and raises
  // "MyZE/XPEarned".
  void AddExperiencePoints(KIV::int32 points);
  // The sum of the experience earned by condition, 0 when empty.
  KIV::int32 SumXPEarned() const;
  // Inserts the amount under the condition, or replaces the one stored there.
  void SetXPEarned(const CObjectId& condition, KIV::int32 amount);

  DynamicPilot& GetCustomPilot() { return CustomPilot; }
  // The list the main-menu configuration registers for FindPilot; it holds the custom rider.
  PilotArray& GetCustomPilotList() { return m_CustomPilots; }
  XPStats& GetXPStats() { return m_XPStats; }
  XPEarned& GetXPEarned() { return m_XPEarned; }

  static KIV::Metadata::Class* GetMetadata();

  bool NeedCareerReset = false;
  KIV::int32 Credits = 0;
  KIV::int32 ExperiencePoints = 0;
  KIV::int32 Level = 1;
  bool IsRiderCreation = false;
  DynamicPilot CustomPilot;
  PilotArray m_CustomPilots;
  XPStats m_XPStats;
  XPEarned m_XPEarned;
  KIV::CGrowableArray<UnlockableItem> Unlockables;

 private:
  void OnEnterRiderCreation() { IsRiderCreation = true; }
  void OnExitRiderCreation() { IsRiderCreation = false; }

  RegistryMethodHandler<MyZEProfileData, void> m_EnterRiderCreation;
  RegistryMethodHandler<MyZEProfileData, void> m_ExitRiderCreation;
};

// The text to show for an unlockable item of a type; the "EMPTY_STRING" entry for another type or an
// id no record has.
const TextLib::TextEntry& GetUnlockableItemTitle(const CObjectId& type, const CObjectId& id);
// The value its condition tests against (the level at which it unlocks): 1 without a condition, 0
// for an unknown item or a query that gives no result.
int GetUnlockableItemConditionValue(const CObjectId& id);

}  // namespace GameData
