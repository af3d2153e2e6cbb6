#pragma once
// MyZEProfileModule: the player's career-wide profile as the menus see it: experience and level, the
// experience the last event earned (by condition), the unlockable items with their "new" and
// "notified" marks, the outcome of the player's last session (XPStats) and the custom rider with its
// edit notifications. It works on the main-menu configuration's profile data (not owned); without
// data every operation does nothing or answers 0.
#include "kiv/core/GrowableArray.h"
#include "modules/ModuleInterfaces.h"

namespace GameData {
class DynamicPilot;
class EventResult;
class MyZEProfileData;
}  // namespace GameData

class MyZEProfileModule : public IMyZEProfile {
 public:
  // "MyZEProfileModule", parent "IMyZEProfile".
  static const ClassID s_ClassID;
  // The one condition that AddExperience records.
  static constexpr const char* kBaseModifier = "XPBaseModifier";
  static constexpr int kSlotCount = 3;

  explicit MyZEProfileModule(GameData::MyZEProfileData* data);
  const ClassID& GetClassID() const override { return s_ClassID; }

  KIV::int32 GetCredits() const override;
  KIV::int32 GetLevel() const override;
  KIV::int32 GetExperiencePoints() const override;
  void AddExperience(KIV::int32 points) override;
  void CollectSessionStats(const CObjectId& context, IModuleHandler* resultsHandler) override;
  void AwardExperience(const CObjectId& context) override;
  void OpenSessionAward() override { m_bSessionAwardOpen = true; }
  bool IsSessionAwardOpen() const override { return m_bSessionAwardOpen; }
  const KIV::int32* GetXPEarned(const CObjectId& condition) const override;
  KIV::int32 SumXPEarned() const override;
  KIV::int32 GetExperienceBeforeAward() const override;
  const CObjectId* GetContextId() const override { return &m_ContextId; }
  void UpdateUnlockables() override;
  bool IsItemUnlocked(const CObjectId& item) override;
  bool IsItemNew(const CObjectId& item) override;
  void SetItemUnlockNotified(const CObjectId& item, bool value) override;
  void SetItemNew(const CObjectId& item, bool value) override;
  void CollectUnnotifiedUnlocks(KIV::CGrowableArray<CObjectId>& out) override;
  void MarkUnlockedNotified() override;
  void SetAllItemsUnlocked(bool value) override;
  const CObjectId& GetSlotId(int slot) const override;
  void SetSlotId(int slot, const CObjectId& id) override;

  KIV::int32 GetRiderNumber() const override;
  void SetRiderNumber(KIV::int32 number, bool previewOnly) override;
  CObjectId GetRiderTeam() const override;
  void SetRiderTeam(const CObjectId& team) override;
  CObjectId GetRiderVehicle() const override;
  CObjectId GetRiderNation() const override;
  void SetRiderNation(const CObjectId& nation) override;
  const char16_t* GetRiderName() const override;
  const char16_t* GetRiderSurname() const override;
  const char16_t* GetRiderNickname() const override;
  const char16_t* GetRiderShortName() const override;
  KIV::int32 GetRiderAge() const override;
  void SetRiderAge(KIV::int32 age) override;
  KIV::int32 GetRiderHeight() const override;
  void SetRiderHeight(KIV::int32 height) override;
  CObjectId GetRiderRidingStyle() const override;
  void SetRiderRidingStyle(const CObjectId& style) override;
  void SetRiderSurname(const char16_t* text) override;
  void SetRiderName(const char16_t* text) override;
  void SetRiderNickname(const char16_t* text) override;
  void SetRiderShortName(const char16_t* text) override;
  GameData::XPStats* GetXPStats() override;
  void SetRiderPortrait(const CObjectId& portrait) override;
  CObjectId GetRiderPortrait() const override;
  void SetRiderHelmet(const CObjectId& helmet, bool previewOnly) override;
  CObjectId GetRiderHelmet() const override;
  void SetRiderColor(const CObjectId& color, bool previewOnly) override;
  CObjectId GetRiderColor() const override;
  void SetRiderFont(const CObjectId& font) override;
  CObjectId GetRiderFont() const override;
  void SetRiderEngineer(const CObjectId& engineer) override;
  CObjectId GetRiderEngineer() const override;
  void SetRiderManager(const CObjectId& manager) override;
  CObjectId GetRiderManager() const override;
  void AddListener(IRiderCustomListener* listener) override;
  void RemoveListener(IRiderCustomListener* listener) override;
  void NotifyAll() override;
  void SetNeedCareerReset(bool value) override;
  bool GetNeedCareerReset() const override;
  void SetXPGameMode(const CObjectId& gameMode) override;
  // The second stored identifier: the custom rider's category chosen on the category page.
  void SetSecondStoredId(const CObjectId& id) { SetSlotId(1, id); }
  const CObjectId& GetSecondStoredId() const { return GetSlotId(1); }

  GameData::MyZEProfileData* GetData() const { return m_pData; }

 private:
  GameData::DynamicPilot* Rider() const;
  void Notify(const char* key, const KIV::GVariant* value);
  void NotifyId(const char* key, const CObjectId& value);

  // The steps of CollectSessionStats, on m_pResultsHandler.
  void CollectRaceStats();
  void CollectChampionshipStats();
  // The player's item of one kind of session; false when the session is not found or its result is
  // empty.
  bool CollectSession(const ClassID& containerClass, GameData::EventResult& buffer);
  // Whether the in-race results (or the results module) hold a session of the class.
  bool IsSessionMissing(const ClassID& containerClass);

  GameData::MyZEProfileData* m_pData;
  CObjectId m_ContextId;
  bool m_bSessionAwardOpen = true;
  CObjectId m_Slots[kSlotCount];
  IModuleHandler* m_pResultsHandler = nullptr;
  KIV::CGrowableArray<IRiderCustomListener*> m_Listeners;
};
