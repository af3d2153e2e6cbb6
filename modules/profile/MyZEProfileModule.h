#pragma once
// MyZEProfileModule: the player's career-wide profile as the menus see it: experience and level, the
// experience the last event earned (by condition), the unlockable items with their "new" and
// "notified" marks, and the custom rider with its edit notifications. It works on the main-menu
// configuration's profile data (not owned); without data every operation does nothing or answers 0.
#include "kiv/core/GrowableArray.h"
#include "modules/ModuleInterfaces.h"

namespace GameData {
class DynamicPilot;
class MyZEProfileData;
}  // namespace GameData

class MyZEProfileModule : public IMyZEProfile {
 public:
  // "MyZEProfileModule", parent "IMyZEProfile".
  static const ClassID s_ClassID;
  // The one condition that AddExperiencePoints records.
  static constexpr const char* kBaseModifier = "XPBaseModifier";

  explicit MyZEProfileModule(GameData::MyZEProfileData* data);
  const ClassID& GetClassID() const override { return s_ClassID; }

  KIV::int32 GetCredits() const override;
  KIV::int32 GetLevel() const override;
  KIV::int32 GetExperiencePoints() const override;
  void AddExperiencePoints(KIV::int32 points) override;
  void ComputeEventXP(const CObjectId& context) override;
  const KIV::int32* GetEarnedXP(const CObjectId& condition) const override;
  KIV::int32 GetEarnedXPTotal() const override;
  KIV::int32 GetPreviousXP() const override;
  const CObjectId* GetCurrentContext() const override { return &m_CurrentContext; }
  int CheckUnlocks() override;
  bool IsItemUnlocked(const CObjectId& item) override;
  bool IsItemNew(const CObjectId& item) override;
  void SetItemUnlockNotified(const CObjectId& item, bool value) override;
  void SetItemNew(const CObjectId& item, bool value) override;
  void GetUnnotifiedUnlocks(KIV::CGrowableArray<CObjectId>& out) override;
  void MarkUnlocksNotified() override;
  void UnlockAll() override;

  KIV::int32 GetRiderNumber() const override;
  void SetRiderNumber(KIV::int32 number, bool notifyOnly) override;
  CObjectId GetRiderTeam() const override;
  void SetRiderTeam(const CObjectId& team, bool notifyOnly) override;
  CObjectId GetRiderVehicle() const override;
  CObjectId GetRiderNation() const override;
  void SetRiderNation(const CObjectId& nation, bool notifyOnly) override;
  void SetRiderSurname(const char16_t* text, bool notifyOnly) override;
  void SetRiderName(const char16_t* text, bool notifyOnly) override;
  void SetRiderNickname(const char16_t* text, bool notifyOnly) override;
  void SetRiderShortName(const char16_t* text, bool notifyOnly) override;
  KIV::int32 GetRiderAge() const override;
  void SetRiderAge(KIV::int32 age, bool notifyOnly) override;
  KIV::int32 GetRiderHeight() const override;
  void SetRiderHeight(KIV::int32 height, bool notifyOnly) override;
  CObjectId GetRiderRidingStyle() const override;
  void SetRiderRidingStyle(const CObjectId& style, bool notifyOnly) override;
  CObjectId GetRiderPortrait() const override;
  void SetRiderPortrait(const CObjectId& portrait, bool notifyOnly) override;
  CObjectId GetRiderHelmet() const override;
  void SetRiderHelmet(const CObjectId& helmet, bool notifyOnly) override;
  CObjectId GetRiderColor() const override;
  void SetRiderColor(const CObjectId& color, bool notifyOnly) override;
  CObjectId GetRiderFont() const override;
  void SetRiderFont(const CObjectId& font, bool notifyOnly) override;
  CObjectId GetRiderEngineer() const override;
  void SetRiderEngineer(const CObjectId& engineer, bool notifyOnly) override;
  CObjectId GetRiderManager() const override;
  void SetRiderManager(const CObjectId& manager, bool notifyOnly) override;
  void AddRiderListener(IRiderCustomListener* listener) override;
  void RemoveRiderListener(IRiderCustomListener* listener) override;
  void NotifyRiderAll() override;
  void SetNeedCareerReset(bool value) override;
  bool GetNeedCareerReset() const override;
  void SetXPGameMode(const CObjectId& gameMode) override;
  // The second stored identifier: the custom rider's category chosen on the category page.
  void SetSecondStoredId(const CObjectId& id) { m_SecondStoredId = id; }
  const CObjectId& GetSecondStoredId() const { return m_SecondStoredId; }

  GameData::MyZEProfileData* GetData() const { return m_pData; }

 private:
  GameData::DynamicPilot* Rider() const;
  void NotifyRider(const char* key, const KIV::GVariant& value);
  void NotifyRider(const char* key, const CObjectId& value);
  void NotifyRider(const char* key, KIV::int32 value);
  void NotifyRider(const char* key, const char16_t* value);

  GameData::MyZEProfileData* m_pData;
  CObjectId m_CurrentContext;
  KIV::CGrowableArray<IRiderCustomListener*> m_RiderListeners;
  CObjectId m_SecondStoredId{""};
};
