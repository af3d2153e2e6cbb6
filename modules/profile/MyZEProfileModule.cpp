#include "modules/profile/MyZEProfileModule.h"

#include <cmath>

#include "db/conditions/Condition.h"
#include "db/conditions/ConditionActions.h"
#include "db/conditions/UnlockableItems.h"
#include "gamedata/profile/DynamicPilot.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/GVariant.h"

const ClassID MyZEProfileModule::s_ClassID("MyZEProfileModule", &IMyZEProfile::s_ClassID);

namespace {
const KIV::LogContext& ProfileLog() {
  static const KIV::LogContext log("/GAME/MODULES/PROFILE");
  return log;
}
}  // namespace

MyZEProfileModule::MyZEProfileModule(GameData::MyZEProfileData* data) : m_pData(data) {}

KIV::int32 MyZEProfileModule::GetCredits() const { return m_pData != nullptr ? m_pData->Credits : 0; }
KIV::int32 MyZEProfileModule::GetLevel() const { return m_pData != nullptr ? m_pData->Level : 0; }
KIV::int32 MyZEProfileModule::GetExperiencePoints() const { return m_pData != nullptr ? m_pData->ExperiencePoints : 0; }

void MyZEProfileModule::AddExperiencePoints(KIV::int32 points) {
  if (m_pData == nullptr) return;
  m_pData->AddExperiencePoints(points);
  CheckUnlocks();
  m_pData->GetXPEarned().EarnedXP.Clear();
  m_pData->GetXPEarned().PreviousXP = m_pData->ExperiencePoints;
  m_pData->SetXPEarned(CObjectId(kBaseModifier), points);
}

void MyZEProfileModule::ComputeEventXP(const CObjectId& context) {
  m_CurrentContext = context;
  if (m_pData == nullptr) return;
  m_pData->GetXPEarned().EarnedXP.Clear();
  const DB::ConditionActionContext* actions = DB::FindConditionActionContext(context);
  if (actions == nullptr) {
    ProfileLog().Warning("no condition-action context %016llX: no experience earned",
                         static_cast<unsigned long long>(context.ToUInt64()));
    return;
  }
  // Every action works on what the first one gave.
  float first = 0.0f;
  for (int i = 0; i < actions->m_Items.Count(); ++i) {
    const DB::ConditionActionContextItem* item = actions->m_Items[i];
    if (item == nullptr) continue;
    if (i == 0) {
      first = DB::EvaluateXPConditionAction(item->m_Key, 0.0f);
      m_pData->SetXPEarned(item->m_Key, static_cast<KIV::int32>(first));
    } else {
      m_pData->SetXPEarned(item->m_Key,
                           static_cast<KIV::int32>(std::floor(DB::EvaluateXPConditionAction(item->m_Key, first))));
    }
  }
  m_pData->GetXPEarned().PreviousXP = m_pData->ExperiencePoints;
  m_pData->AddExperiencePoints(m_pData->SumXPEarned());
}

const KIV::int32* MyZEProfileModule::GetEarnedXP(const CObjectId& condition) const {
  return m_pData != nullptr ? m_pData->GetXPEarned().EarnedXP.Find(condition) : nullptr;
}

KIV::int32 MyZEProfileModule::GetEarnedXPTotal() const { return m_pData != nullptr ? m_pData->SumXPEarned() : 0; }
KIV::int32 MyZEProfileModule::GetPreviousXP() const {
  return m_pData != nullptr ? m_pData->GetXPEarned().PreviousXP : 0;
}

int MyZEProfileModule::CheckUnlocks() {
  const int count = DB::GetUnlockableItemCount();
  if (m_pData == nullptr) return count;
  for (int i = 0; i < count; ++i) {
    const DB::UnlockableItem* item = DB::GetUnlockableItemAt(static_cast<KIV::uint32>(i));
    if (item == nullptr) continue;
    if (item->m_pCondition != nullptr && !item->m_pCondition->Evaluate(nullptr)) continue;
    // Held items only: an item the profile does not hold already counts as unlocked.
    GameData::UnlockableItem* held = m_pData->FindUnlockableItem(item->m_Key);
    if (held == nullptr || held->IsUnlocked) continue;
    m_pData->SetItemUnlocked(item->m_Key, true);
    m_pData->SetItemUnlockNotified(item->m_Key, false);
    m_pData->SetItemNew(item->m_Key, true);
  }
  return count;
}

bool MyZEProfileModule::IsItemUnlocked(const CObjectId& item) { return m_pData == nullptr || m_pData->IsItemUnlocked(item); }
bool MyZEProfileModule::IsItemNew(const CObjectId& item) { return m_pData != nullptr && m_pData->IsItemNew(item); }

void MyZEProfileModule::SetItemUnlockNotified(const CObjectId& item, bool value) {
  if (m_pData != nullptr) m_pData->SetItemUnlockNotified(item, value);
}

void MyZEProfileModule::SetItemNew(const CObjectId& item, bool value) {
  if (m_pData != nullptr) m_pData->SetItemNew(item, value);
}

void MyZEProfileModule::GetUnnotifiedUnlocks(KIV::CGrowableArray<CObjectId>& out) {
  out.Clear();
  if (m_pData == nullptr) return;
  const int count = DB::GetUnlockableItemCount();
  for (int i = 0; i < count; ++i) {
    const DB::UnlockableItem* item = DB::GetUnlockableItemAt(static_cast<KIV::uint32>(i));
    if (item == nullptr) continue;
    const GameData::UnlockableItem* held = m_pData->FindUnlockableItem(item->m_Key);
    if (held != nullptr && held->IsUnlocked && !held->IsUnlockNotified) out.PushBack(item->m_Key);
  }
}

void MyZEProfileModule::MarkUnlocksNotified() {
  if (m_pData == nullptr) return;
  for (GameData::UnlockableItem& item : m_pData->Unlockables) {
    if (item.IsUnlocked) item.IsUnlockNotified = true;
  }
}

void MyZEProfileModule::UnlockAll() {
  if (m_pData != nullptr) m_pData->SetAllItemsUnlocked(true);
}

// ---- the custom rider ----------------------------------------------------------------------------

GameData::DynamicPilot* MyZEProfileModule::Rider() const { return m_pData != nullptr ? &m_pData->CustomPilot : nullptr; }

void MyZEProfileModule::NotifyRider(const char* key, const KIV::GVariant& value) {
  const KIV::uint64 id = CObjectId(key).ToUInt64();
  // A listener may remove itself while it is told.
  KIV::CGrowableArray<IRiderCustomListener*> listeners = m_RiderListeners;
  for (IRiderCustomListener* listener : listeners) {
    if (listener != nullptr) listener->OnRiderValue(id, value);
  }
}

void MyZEProfileModule::NotifyRider(const char* key, const CObjectId& value) {
  KIV::GVariant variant;
  variant.SetUInt64(value.ToUInt64());
  NotifyRider(key, variant);
}

void MyZEProfileModule::NotifyRider(const char* key, KIV::int32 value) {
  KIV::GVariant variant;
  variant.SetInt(value);
  NotifyRider(key, variant);
}

void MyZEProfileModule::NotifyRider(const char* key, const char16_t* value) {
  KIV::GVariant variant;
  variant.SetWString(value != nullptr ? value : u"");
  NotifyRider(key, variant);
}

KIV::int32 MyZEProfileModule::GetRiderNumber() const { return Rider() != nullptr ? Rider()->RaceNumber : 0; }
void MyZEProfileModule::SetRiderNumber(KIV::int32 number, bool notifyOnly) {
  if (!notifyOnly && Rider() != nullptr) Rider()->SetRaceNumber(number);
  NotifyRider("NUMBER", number);
}

CObjectId MyZEProfileModule::GetRiderTeam() const { return Rider() != nullptr ? Rider()->TeamKey : CObjectId(); }
void MyZEProfileModule::SetRiderTeam(const CObjectId& team, bool notifyOnly) {
  // The team's vehicle and the online session's player data follow the team once those exist.
  if (!notifyOnly && Rider() != nullptr) Rider()->SetTeamKey(team);
  NotifyRider("TEAM", team);
}

CObjectId MyZEProfileModule::GetRiderVehicle() const { return Rider() != nullptr ? Rider()->GetVehicleId() : CObjectId(); }

CObjectId MyZEProfileModule::GetRiderNation() const { return Rider() != nullptr ? Rider()->NationKey : CObjectId(); }
void MyZEProfileModule::SetRiderNation(const CObjectId& nation, bool notifyOnly) {
  if (!notifyOnly && Rider() != nullptr) Rider()->SetNationKey(nation);
  NotifyRider("NATION", nation);
}

void MyZEProfileModule::SetRiderSurname(const char16_t* text, bool notifyOnly) {
  if (!notifyOnly && Rider() != nullptr) Rider()->SetSurname(text);
  NotifyRider("SURNAME", text);
}
void MyZEProfileModule::SetRiderName(const char16_t* text, bool notifyOnly) {
  if (!notifyOnly && Rider() != nullptr) Rider()->SetName(text);
  NotifyRider("NAME", text);
}
void MyZEProfileModule::SetRiderNickname(const char16_t* text, bool notifyOnly) {
  if (!notifyOnly && Rider() != nullptr) Rider()->SetNickName(text);
  NotifyRider("NICKNAME", text);
}
void MyZEProfileModule::SetRiderShortName(const char16_t* text, bool notifyOnly) {
  if (!notifyOnly && Rider() != nullptr) Rider()->SetShortName(text);
  NotifyRider("SHORTNAME", text);
}

KIV::int32 MyZEProfileModule::GetRiderAge() const { return Rider() != nullptr ? Rider()->Age : 0; }
void MyZEProfileModule::SetRiderAge(KIV::int32 age, bool notifyOnly) {
  if (!notifyOnly && Rider() != nullptr) Rider()->SetAge(age);
  NotifyRider("AGE", age);
}

KIV::int32 MyZEProfileModule::GetRiderHeight() const { return Rider() != nullptr ? Rider()->Height : 0; }
void MyZEProfileModule::SetRiderHeight(KIV::int32 height, bool notifyOnly) {
  if (!notifyOnly && Rider() != nullptr) Rider()->SetHeight(height);
  NotifyRider("HEIGHT", height);
}

CObjectId MyZEProfileModule::GetRiderRidingStyle() const { return Rider() != nullptr ? Rider()->RidingStyleId : CObjectId(); }
void MyZEProfileModule::SetRiderRidingStyle(const CObjectId& style, bool notifyOnly) {
  if (!notifyOnly && Rider() != nullptr) Rider()->SetRidingStyleId(style);
  NotifyRider("RIDINGSTYLE", style);
}

CObjectId MyZEProfileModule::GetRiderPortrait() const { return Rider() != nullptr ? Rider()->Portrait : CObjectId(); }
void MyZEProfileModule::SetRiderPortrait(const CObjectId& portrait, bool notifyOnly) {
  if (!notifyOnly && Rider() != nullptr) Rider()->SetPortrait(portrait);
  NotifyRider("PORTRAIT", portrait);
}

CObjectId MyZEProfileModule::GetRiderHelmet() const { return Rider() != nullptr ? Rider()->GetHelmetId() : CObjectId(); }
void MyZEProfileModule::SetRiderHelmet(const CObjectId& helmet, bool notifyOnly) {
  if (!notifyOnly && Rider() != nullptr && Rider()->GetHelmetId() != helmet) {
    Rider()->SetHelmetId(helmet);
    if (EventRegistry* events = EventRegistry::GetInstance()) {
      events->RaiseEvent("MyZE/RiderCustomChangedHelmet", nullptr, nullptr);
    }
  }
  NotifyRider("HELMET", helmet);
}

CObjectId MyZEProfileModule::GetRiderColor() const { return Rider() != nullptr ? Rider()->Color : CObjectId(); }
void MyZEProfileModule::SetRiderColor(const CObjectId& color, bool notifyOnly) {
  if (!notifyOnly && Rider() != nullptr) Rider()->SetColor(color);
  NotifyRider("COLOR", color);
}

CObjectId MyZEProfileModule::GetRiderFont() const { return Rider() != nullptr ? Rider()->Font : CObjectId(); }
void MyZEProfileModule::SetRiderFont(const CObjectId& font, bool notifyOnly) {
  if (!notifyOnly && Rider() != nullptr) Rider()->SetFont(font);
  NotifyRider("FONT", font);
}

CObjectId MyZEProfileModule::GetRiderEngineer() const { return Rider() != nullptr ? Rider()->EngineerKey : CObjectId(); }
void MyZEProfileModule::SetRiderEngineer(const CObjectId& engineer, bool notifyOnly) {
  if (!notifyOnly && Rider() != nullptr) Rider()->SetEngineerKey(engineer);
  NotifyRider("ENGINEER", engineer);
}

CObjectId MyZEProfileModule::GetRiderManager() const { return Rider() != nullptr ? Rider()->PersonalManager : CObjectId(); }
void MyZEProfileModule::SetRiderManager(const CObjectId& manager, bool notifyOnly) {
  if (!notifyOnly && Rider() != nullptr) Rider()->SetPersonalManager(manager);
  NotifyRider("MANAGER", manager);
}

void MyZEProfileModule::AddRiderListener(IRiderCustomListener* listener) {
  if (listener != nullptr && m_RiderListeners.Find(listener) < 0) m_RiderListeners.PushBack(listener);
}

void MyZEProfileModule::RemoveRiderListener(IRiderCustomListener* listener) { m_RiderListeners.Remove(listener); }

void MyZEProfileModule::NotifyRiderAll() { NotifyRider("ALL", KIV::GVariant()); }

void MyZEProfileModule::SetNeedCareerReset(bool value) {
  if (m_pData != nullptr) m_pData->NeedCareerReset = value;
}

bool MyZEProfileModule::GetNeedCareerReset() const { return m_pData != nullptr && m_pData->NeedCareerReset; }

void MyZEProfileModule::SetXPGameMode(const CObjectId& gameMode) {
  if (m_pData != nullptr) m_pData->GetXPStats().GameMode = gameMode;
}
