/*
 * Gathers the outcome of a session into the profile's XP statistics, turns condition actions into
 * experience, unlocks items whose conditions hold, and edits the custom rider. CollectSessionStats
 * reads the other modules through a results handler, and AwardExperience books the points of a
 * context's actions. Rider setters store the value and then tell the registered listeners, while
 * preview calls only tell them. All of this works on one profile data object given to the
 * constructor; without it, writes do nothing and reads give fallback values.
 */
#include "modules/profile/MyZEProfileModule.h"

#include <cmath>

#include "db/conditions/Condition.h"
#include "db/conditions/ConditionActions.h"
#include "db/conditions/UnlockableItems.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/profile/DynamicPilot.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamedata/results/EventResult.h"
#include "gamelib/race/ParticipantId.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/GVariant.h"
#include "modules/Module.h"
#include "modules/results/OnlineInRaceResultsModule.h"
#include "modules/results/ParticipantsQueryAccess.h"

const ClassID MyZEProfileModule::s_ClassID("MyZEProfileModule", &IMyZEProfile::s_ClassID);

namespace {

// A static inside the function is built on first use, so logging does not depend on the order in
// which global objects are constructed.
const KIV::LogContext& ProfileLog() {
  static const KIV::LogContext log("/GAME/MODULES/PROFILE");
  return log;
}

// The session kinds a session's outcome is read from, in the order they are tried.
constexpr int kSessionParticipants = 32;

// The class id is tested first because static_cast checks nothing at run time. Null means either
// no results or results of another kind, and callers treat both as offline.
OnlineInRaceResultsModule* AsOnlineResults(IInRaceResults* results) {
  return results != nullptr && results->GetClassID().IsA(OnlineInRaceResultsModule::s_ClassID)
             ? static_cast<OnlineInRaceResultsModule*>(results)
             : nullptr;
}

// The in-race results' two session tests: the online module answers them itself, the offline one
// holds the event or not.
bool InRaceFindsSession(IInRaceResults* results, const ClassID& containerClass) {
  if (OnlineInRaceResultsModule* online = AsOnlineResults(results)) return online->FindSession(containerClass, false);
  return results->HoldsEvent(containerClass, true);
}
bool InRaceHasSession(IInRaceResults* results, const ClassID& containerClass) {
  if (OnlineInRaceResultsModule* online = AsOnlineResults(results)) return online->HasSession(containerClass);
  return results->HoldsEvent(containerClass, false);
}

// The results module's two tests: results present, session present.
bool ResultsHold(IResultsModule* results, const ClassID& containerClass, bool both) {
  if (results == nullptr) return false;
  const bool present = results->IsEventCompleted(containerClass);
  const bool session = results->IsEventRunningOrCompleted(containerClass);
  return both ? present && session : present || session;
}

}  // namespace

MyZEProfileModule::MyZEProfileModule(GameData::MyZEProfileData* data) : m_pData(data) {}

// Without profile data these getters answer 0.
KIV::int32 MyZEProfileModule::GetCredits() const { return m_pData != nullptr ? m_pData->Credits : 0; }
KIV::int32 MyZEProfileModule::GetLevel() const { return m_pData != nullptr ? m_pData->Level : 0; }
KIV::int32 MyZEProfileModule::GetExperiencePoints() const { return m_pData != nullptr ? m_pData->ExperiencePoints : 0; }

void MyZEProfileModule::AddExperience(KIV::int32 points) {
  if (m_pData == nullptr) return;
  m_pData->AddExperiencePoints(points);
  // Runs after the points are added, so a condition that looks at the profile's experience sees
  // the new total.
  UpdateUnlockables();
  m_pData->GetXPEarned().EarnedXP.Clear();
  m_pData->GetXPEarned().PreviousXP = m_pData->ExperiencePoints;
  // The list was cleared above, so these points are its only entry, booked under kBaseModifier.
  m_pData->SetXPEarned(CObjectId(kBaseModifier), points);
}

void MyZEProfileModule::AwardExperience(const CObjectId& context) {
  m_ContextId = context;
  m_bSessionAwardOpen = false;
  if (m_pData == nullptr) return;
  // Cleared before the lookup, so that an unknown context leaves an empty list and not the amounts
  // of the previous award.
  m_pData->GetXPEarned().EarnedXP.Clear();
  const DB::ConditionActionContext* actions = DB::FindConditionActionContext(context);
  if (actions == nullptr) {
    ProfileLog().Warning("no condition-action context %016llX: no experience earned",
                         static_cast<unsigned long long>(context.ToUInt64()));
    return;
  }
  // Every action works on what the first one gave.
  float first = 0.0f;
  // The first action sets the base and each later one gets that base as input, not the running
  // sum, so the order among the later actions does not change their input. The test is on the
  // index: if item 0 is null it is skipped and the later ones work on 0.
  for (int i = 0; i < actions->m_Items.Count(); ++i) {
    const DB::ConditionActionContextItem* item = actions->m_Items[i];
    if (item == nullptr) continue;
    if (i == 0) {
      first = DB::EvaluateXPConditionAction(item->m_Key, 0.0f);
      // The whole number is booked, but the unrounded value stays in first. A result of 250.7 is
      // booked as 250, while later actions receive 250.7.
      m_pData->SetXPEarned(item->m_Key, static_cast<KIV::int32>(first));
    } else {
      // Rounds down before the conversion, which matters for penalties: -2.5 becomes -3, where the
      // conversion alone would give -2.
      const float value = std::floor(DB::EvaluateXPConditionAction(item->m_Key, first));
      // A rule that yields no number (a division by zero) earns nothing rather than a stray amount.
      m_pData->SetXPEarned(item->m_Key, std::isfinite(value) ? static_cast<KIV::int32>(value) : 0);
    }
  }
  // Taken before the points are added, so that GetExperienceBeforeAward can give the starting
  // total. With 1000 points and 250 earned it holds 1000.
  m_pData->GetXPEarned().PreviousXP = m_pData->ExperiencePoints;
  m_pData->AddExperiencePoints(m_pData->SumXPEarned());
}

// Null means nothing was booked for that condition, which differs from a booked 0. Do not keep the
// pointer past the next award, since that clears the list.
const KIV::int32* MyZEProfileModule::GetXPEarned(const CObjectId& condition) const {
  return m_pData != nullptr ? m_pData->GetXPEarned().EarnedXP.Find(condition) : nullptr;
}

KIV::int32 MyZEProfileModule::SumXPEarned() const { return m_pData != nullptr ? m_pData->SumXPEarned() : 0; }
KIV::int32 MyZEProfileModule::GetExperienceBeforeAward() const {
  return m_pData != nullptr ? m_pData->GetXPEarned().PreviousXP : 0;
}

// ---- the session's outcome -------------------------------------------------------------------------

void MyZEProfileModule::CollectSessionStats(const CObjectId& context, IModuleHandler* resultsHandler) {
  m_ContextId = context;
  if (m_pData == nullptr) return;
  // Set before the collecting steps below, because they all look up their modules through it.
  // Without a handler from the caller, the module's own is used.
  m_pResultsHandler = resultsHandler != nullptr ? resultsHandler : handler;
  GameData::XPStats& stats = m_pData->GetXPStats();
  // Must run before CollectChampionshipStats: it resets the championship position and the ended
  // flag, and in the other order it would wipe what was just collected.
  CollectRaceStats();
  CollectChampionshipStats();
  IRaceOptionsModule* raceOptions = FindModuleOf<IRaceOptionsModule>(m_pResultsHandler);
  // A missing options module writes 0 and an empty id, so the values of an earlier session do not
  // remain.
  stats.AIDifficulty = raceOptions != nullptr ? raceOptions->GetAiDifficulty() : 0;
  stats.DamagePreset = raceOptions != nullptr ? raceOptions->GetBikeDamage() : CObjectId();
  // Stays 0 unless a time attack event is held and the first player has a result of that type.
  stats.LapNum = 0;
  if (IInRaceResults* inRace = FindModuleOf<IInRaceResults>(m_pResultsHandler)) {
    if (inRace->HoldsEvent(GameData::ContainerClass::TimeAttackContainer, true)) {
      const GameData::ItemResults* item =
          inRace->FindParticipantResult(GameData::ContainerClass::TimeAttackContainer, ParticipantId(GameDataIds::kPlayers[0]));
      if (item != nullptr && item->IsA(GameData::TimeAttackItemResults::s_ClassID)) {
        stats.LapNum = static_cast<const GameData::TimeAttackItemResults*>(item)->LapsDone;
      }
    }
  }
  IPlayerChoices* choices = FindModuleOf<IPlayerChoices>(m_pResultsHandler);
  // Both the module and the category it returns can be null; either case stores an empty id.
  const CObjectId* category = choices != nullptr ? choices->GetCategoryId() : nullptr;
  stats.Category = category != nullptr ? *category : CObjectId();
}

// Looks for the outcome in the race, then qualifying, then practice, and stops at the first that
// has results. When both race and qualifying results exist, the race counts.
void MyZEProfileModule::CollectRaceStats() {
  GameData::XPStats& stats = m_pData->GetXPStats();
  // The resets come before the early return, so a session without participants reads as -1 for the
  // positions and the medal, and not as the previous outcome.
  stats.Position = -1;
  stats.ChampionshipPosition = -1;
  stats.BeatenOpponents = 0;
  stats.IsChampionshipEnded = false;
  stats.RealEventMedal = -1;
  IParticipantsQueryAccess* participants = GetParticipantsQueryAccess();
  if (FindModuleOf<IInRaceResults>(m_pResultsHandler) == nullptr || participants == nullptr ||
      !participants->HasParticipants(m_pResultsHandler)) {
    return;
  }
  GameData::EventResult race;
  // Each kind of session prepares its own buffer, because the item types differ and CollectSession
  // later picks its rules by the type of the item.
  race.InitQuickRaceResults(kSessionParticipants);
  if (CollectSession(GameData::ContainerClass::BaseQuickRaceContainer, race)) return;
  GameData::EventResult qualifying;
  qualifying.InitUniqueQualifyingResults(kSessionParticipants);
  if (CollectSession(GameData::ContainerClass::BaseQualifyingContainer, qualifying)) return;
  GameData::EventResult practice;
  practice.InitFreePracticeResults(kSessionParticipants);
  // The last attempt, so its answer is not needed: if it finds nothing, Position stays at the -1
  // set above.
  CollectSession(GameData::ContainerClass::BaseFreeRaceContainer, practice);
}

// Online, one positive sign out of the four tests is enough. Offline, a single source must pass
// both of its tests, either the results module or the in-race results. Example: without a results
// module, finds true and has false mean present online but missing offline. The in-race results
// must exist, which CollectSession checks before calling.
bool MyZEProfileModule::IsSessionMissing(const ClassID& containerClass) {
  IInRaceResults* inRace = FindModuleOf<IInRaceResults>(m_pResultsHandler);
  IResultsModule* results = FindModuleOf<IResultsModule>(m_pResultsHandler);
  const bool finds = InRaceFindsSession(inRace, containerClass);
  const bool has = InRaceHasSession(inRace, containerClass);
  if (AsOnlineResults(inRace) != nullptr) return !ResultsHold(results, containerClass, false) && !finds && !has;
  return !ResultsHold(results, containerClass, true) && !(finds && has);
}

// Returns true once this session has supplied the outcome, which stops the search in
// CollectRaceStats. False lets it go on to the next kind.
bool MyZEProfileModule::CollectSession(const ClassID& containerClass, GameData::EventResult& buffer) {
  IInRaceResults* inRace = FindModuleOf<IInRaceResults>(m_pResultsHandler);
  IParticipantsQueryAccess* participants = GetParticipantsQueryAccess();
  if (inRace == nullptr || participants == nullptr) return false;
  GameData::XPStats& stats = m_pData->GetXPStats();
  stats.AINumber = 0;
  if (IsSessionMissing(containerClass)) return false;
  IResultsModule* results = FindModuleOf<IResultsModule>(m_pResultsHandler);
  // The results module is preferred when there is one; the in-race results fill the buffer only in
  // its absence.
  const bool filled = results != nullptr ? results->GetEventResult(containerClass, &buffer)
                                         : inRace->GetEventResult(containerClass, &buffer, true);
  const int count = buffer.GetUsedCount();
  // A successful call with no used items still counts as nothing found.
  if (!filled || count == 0) return false;
  int playerIndex = -1;
  // Ends at the first participant who is both human and local. That index later becomes the
  // position, so the buffer's order is taken as the ranking.
  for (int i = 0; i < count && playerIndex < 0; ++i) {
    const GameData::ItemResults* item = buffer.GetItem(i);
    if (item == nullptr) continue;
    const ParticipantId& participant = item->GetParticipant();
    const bool human = participants->IsHuman(m_pResultsHandler, participant);
    if (human && participants->IsLocal(m_pResultsHandler, participant)) {
      playerIndex = i;
    } else if (!human) {
      // A human who is not local reaches neither branch and is not counted here.
      ++stats.AINumber;
    }
  }
  if (playerIndex < 0) {
    stats.Position = 1;
    stats.BeatenOpponents = count - 1;
    return true;
  }
  const GameData::ItemResults* item = buffer.GetItem(playerIndex);
  // Null for qualifying and practice items, which makes the three race-only flags below false for
  // them.
  const GameData::QuickRaceItemResults* race =
      item->IsA(GameData::QuickRaceItemResults::s_ClassID) ? static_cast<const GameData::QuickRaceItemResults*>(item) : nullptr;
  stats.IsDNF = item->m_DidNotFinish;
  if (race != nullptr) {
    stats.IsTimeValid = race->IsTimeValid;
  } else if (item->IsA(GameData::BaseQualifyingItemResults::s_ClassID)) {
    // These items carry no validity flag that is read here, so a best lap above 0 stands for a
    // valid time.
    stats.IsTimeValid = static_cast<const GameData::BaseQualifyingItemResults*>(item)->BestLapTime > 0.0f;
  } else if (item->IsA(GameData::BaseFreeRaceItemResults::s_ClassID)) {
    stats.IsTimeValid = static_cast<const GameData::BaseFreeRaceItemResults*>(item)->m_fBestLapTime > 0.0f;
  } else {
    stats.IsTimeValid = false;
  }
  // At most one of these three flags can be true: IsNC needs an invalid time and Retired, IsNS an
  // invalid time without Retired, and IsDS a valid time with both Retired and BlackFlag.
  stats.IsNC = race != nullptr && !race->IsTimeValid && race->Retired && !race->BlackFlag;
  stats.IsNS = race != nullptr && !race->IsTimeValid && !race->Retired;
  stats.IsDS = race != nullptr && race->IsTimeValid && race->Retired && race->BlackFlag;
  const bool online = m_ContextId == CObjectId("ONLINE_QUICK_RACE") || m_ContextId == CObjectId("ONLINE_CHAMPIONSHIP");
  // IsNC and IsNS imply an invalid time, which already fails the second test, so the online
  // exception matters only for IsDS. A result with IsDS true and IsDNF false is a valid position
  // online and an invalid one offline.
  stats.IsPositionValid = !stats.IsDNF && stats.IsTimeValid && (online || (!stats.IsNC && !stats.IsNS && !stats.IsDS));
  stats.IsQualOLPositionValid = stats.IsTimeValid;
  // The index counts from 0 and the position from 1. Index 2 of 10 gives position 3 and 10 - 2 - 1
  // = 7 beaten opponents.
  stats.Position = playerIndex + 1;
  stats.BeatenOpponents = count - playerIndex - 1;
  return true;
}

void MyZEProfileModule::CollectChampionshipStats() {
  GameData::XPStats& stats = m_pData->GetXPStats();
  const ClassID& championship = GameData::ContainerClass::ChampionshipContainer;
  IInRaceResults* inRace = FindModuleOf<IInRaceResults>(m_pResultsHandler);
  IResultsModule* results = FindModuleOf<IResultsModule>(m_pResultsHandler);
  // One source is enough to go on. This also guarantees that the in-race results exist wherever
  // the code below finds no results module.
  if (inRace == nullptr && results == nullptr) return;
  // Online results accept either test, while the offline branches demand both, the same rule as in
  // IsSessionMissing. Offline, the results module decides alone when it exists.
  if (inRace != nullptr && AsOnlineResults(inRace) != nullptr) {
    stats.IsChampionshipEnded = InRaceFindsSession(inRace, championship) || InRaceHasSession(inRace, championship);
  } else if (results != nullptr) {
    stats.IsChampionshipEnded = ResultsHold(results, championship, true);
  } else {
    stats.IsChampionshipEnded = InRaceFindsSession(inRace, championship) && InRaceHasSession(inRace, championship);
  }
  // Leaves the championship position at the -1 set by CollectRaceStats; so does a standing that
  // cannot be filled.
  if (!stats.IsChampionshipEnded) return;
  // (The career's own standings answer here first once the career queries module exists.)
  GameData::EventResult standing;
  standing.InitForChampionship(kSessionParticipants);
  const bool filled = results != nullptr ? results->GetEventResult(championship, &standing)
                                         : inRace->GetEventResult(championship, &standing, true);
  if (!filled) return;
  IParticipantsQueryAccess* participants = GetParticipantsQueryAccess();
  const int count = standing.GetUsedCount();
  int index = 0;
  for (int i = 0; participants != nullptr && i < count; ++i) {
    const GameData::ItemResults* item = standing.GetItem(i);
    if (item == nullptr) continue;
    if (participants->IsHuman(m_pResultsHandler, item->GetParticipant()) &&
        participants->IsLocal(m_pResultsHandler, item->GetParticipant())) {
      index = i;
      break;
    }
  }
  stats.ChampionshipPosition = index + 1;
  // The same count as for a race: the leader, index 0 of 8, has beaten 8 - 0 - 1 = 7.
  stats.ChampionshipBeatenOpponents = count - index - 1;
}

// ---- unlockables -----------------------------------------------------------------------------------

void MyZEProfileModule::UpdateUnlockables() {
  // Goes through every item of the database and only ever unlocks: a condition that no longer
  // holds does not lock an item again.
  if (m_pData == nullptr) return;
  const int count = DB::GetUnlockableItemCount();
  for (int i = 0; i < count; ++i) {
    const DB::UnlockableItem* item = DB::GetUnlockableItemAt(static_cast<KIV::uint32>(i));
    if (item == nullptr) continue;
    // An item without a condition is unlocked on the first pass.
    if (item->m_pCondition != nullptr && !item->m_pCondition->Evaluate(nullptr)) continue;
    // Items already unlocked are left alone. Without this test each pass would reset their flags,
    // and they would be announced and marked new again.
    if (m_pData->IsItemUnlocked(item->m_Key)) continue;
    m_pData->SetItemUnlocked(item->m_Key, true);
    // Together with the unlock above, this puts the item in the list of CollectUnnotifiedUnlocks
    // until it is marked as notified.
    m_pData->SetItemUnlockNotified(item->m_Key, false);
    m_pData->SetItemNew(item->m_Key, true);
  }
}

// Without profile data every item counts as unlocked, while IsItemNew below answers false.
bool MyZEProfileModule::IsItemUnlocked(const CObjectId& item) { return m_pData == nullptr || m_pData->IsItemUnlocked(item); }
bool MyZEProfileModule::IsItemNew(const CObjectId& item) { return m_pData != nullptr && m_pData->IsItemNew(item); }

void MyZEProfileModule::SetItemUnlockNotified(const CObjectId& item, bool value) {
  if (m_pData != nullptr) m_pData->SetItemUnlockNotified(item, value);
}

void MyZEProfileModule::SetItemNew(const CObjectId& item, bool value) {
  if (m_pData != nullptr) m_pData->SetItemNew(item, value);
}

// Replaces the content of the array, also when there is no data. The keys come in database order,
// and items the profile has no record of are left out.
void MyZEProfileModule::CollectUnnotifiedUnlocks(KIV::CGrowableArray<CObjectId>& out) {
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

// Meant to follow CollectUnnotifiedUnlocks: it marks all unlocked items at once, so an unlock
// added between the two calls would never appear in that list.
void MyZEProfileModule::MarkUnlockedNotified() {
  if (m_pData == nullptr) return;
  // Iterates by reference, since a copy of the item would lose the change.
  for (GameData::UnlockableItem& item : m_pData->Unlockables) {
    if (item.IsUnlocked) item.IsUnlockNotified = true;
  }
}

void MyZEProfileModule::SetAllItemsUnlocked(bool value) {
  if (m_pData != nullptr) m_pData->SetAllItemsUnlocked(value);
}

// A slot outside 0 to kSlotCount - 1 reads as the null id, and SetSlotId ignores it.
const CObjectId& MyZEProfileModule::GetSlotId(int slot) const {
  return slot >= 0 && slot < kSlotCount ? m_Slots[slot] : ModuleNullId();
}

void MyZEProfileModule::SetSlotId(int slot, const CObjectId& id) {
  if (slot >= 0 && slot < kSlotCount) m_Slots[slot] = id;
}

// ---- the custom rider ----------------------------------------------------------------------------

GameData::DynamicPilot* MyZEProfileModule::Rider() const { return m_pData != nullptr ? &m_pData->CustomPilot : nullptr; }

// The key says what changed. A null value tells listeners only that; where a value is given it
// belongs to the caller's local variable, so it must be read during the call and not kept.
void MyZEProfileModule::Notify(const char* key, const KIV::GVariant* value) {
  const CObjectId id(key);
  // A listener may remove itself while it is told.
  KIV::CGrowableArray<IRiderCustomListener*> listeners = m_Listeners;
  // The round runs on the copy, so a listener added meanwhile first hears of the next change.
  for (IRiderCustomListener* listener : listeners) {
    if (listener != nullptr) listener->OnRiderValue(id, value);
  }
}

void MyZEProfileModule::NotifyId(const char* key, const CObjectId& value) {
  KIV::GVariant variant;
  // An id travels as its 64-bit number, so a listener has to read it back as an unsigned 64-bit
  // value.
  variant.SetUInt64(value.ToUInt64());
  Notify(key, &variant);
}

KIV::int32 MyZEProfileModule::GetRiderNumber() const { return Rider() != nullptr ? Rider()->RaceNumber : 0; }
// With previewOnly the listeners hear the new number but the rider keeps the old one. Example:
// with 12 stored, a preview of 27 announces 27 while GetRiderNumber still gives 12.
void MyZEProfileModule::SetRiderNumber(KIV::int32 number, bool previewOnly) {
  if (Rider() == nullptr) return;
  if (!previewOnly) Rider()->SetRaceNumber(number);
  KIV::GVariant variant;
  // The number is sent along because in a preview a listener could not get it from GetRiderNumber.
  variant.SetInt(number);
  Notify("NUMBER", &variant);
}

CObjectId MyZEProfileModule::GetRiderTeam() const { return Rider() != nullptr ? Rider()->TeamKey : CObjectId(); }
void MyZEProfileModule::SetRiderTeam(const CObjectId& team) {
  if (Rider() == nullptr) return;
  Rider()->SetTeamKey(team);
  // The custom rider rides the bike of the team's first rider. (The online session's player data
  // takes the team here once the online sessions exist.)
  Rider()->SetVehicleId(GameData::GetTeamVehicleId(team));
  // Told once both team and vehicle are stored, so a listener that reads them back gets a matching
  // pair.
  Notify("TEAM", nullptr);
}

CObjectId MyZEProfileModule::GetRiderVehicle() const { return Rider() != nullptr ? Rider()->GetVehicleId() : CObjectId(); }

CObjectId MyZEProfileModule::GetRiderNation() const { return Rider() != nullptr ? Rider()->NationKey : CObjectId(); }
void MyZEProfileModule::SetRiderNation(const CObjectId& nation) {
  if (Rider() == nullptr) return;
  Rider()->SetNationKey(nation);
  Notify("NATION", nullptr);
}

// Without a rider the four name getters return an empty string and not null, so the text can be
// used directly.
const char16_t* MyZEProfileModule::GetRiderName() const { return Rider() != nullptr ? Rider()->Name : u""; }
const char16_t* MyZEProfileModule::GetRiderSurname() const { return Rider() != nullptr ? Rider()->Surname : u""; }
const char16_t* MyZEProfileModule::GetRiderNickname() const { return Rider() != nullptr ? Rider()->NickName : u""; }
const char16_t* MyZEProfileModule::GetRiderShortName() const { return Rider() != nullptr ? Rider()->ShortName : u""; }

void MyZEProfileModule::SetRiderSurname(const char16_t* text) {
  if (Rider() == nullptr) return;
  // Stored before the notice, which carries no value: a listener that asks for the surname then
  // gets the new one.
  Rider()->SetSurname(text);
  Notify("SURNAME", nullptr);
}
void MyZEProfileModule::SetRiderName(const char16_t* text) {
  if (Rider() == nullptr) return;
  Rider()->SetName(text);
  Notify("NAME", nullptr);
}
void MyZEProfileModule::SetRiderNickname(const char16_t* text) {
  if (Rider() == nullptr) return;
  Rider()->SetNickName(text);
  KIV::GVariant variant;
  // Null text is announced as an empty string, so the variant holds text in every case.
  variant.SetWString(text != nullptr ? text : u"");
  Notify("NICKNAME", &variant);
}
void MyZEProfileModule::SetRiderShortName(const char16_t* text) {
  if (Rider() == nullptr) return;
  Rider()->SetShortName(text);
  Notify("SHORTNAME", nullptr);
}

KIV::int32 MyZEProfileModule::GetRiderAge() const { return Rider() != nullptr ? Rider()->Age : 0; }
void MyZEProfileModule::SetRiderAge(KIV::int32 age) {
  if (Rider() == nullptr) return;
  Rider()->SetAge(age);
  Notify("AGE", nullptr);
}

KIV::int32 MyZEProfileModule::GetRiderHeight() const { return Rider() != nullptr ? Rider()->Height : 0; }
void MyZEProfileModule::SetRiderHeight(KIV::int32 height) {
  if (Rider() == nullptr) return;
  Rider()->SetHeight(height);
  Notify("HEIGHT", nullptr);
}

CObjectId MyZEProfileModule::GetRiderRidingStyle() const { return Rider() != nullptr ? Rider()->RidingStyleId : CObjectId(); }
void MyZEProfileModule::SetRiderRidingStyle(const CObjectId& style) {
  if (Rider() == nullptr) return;
  Rider()->SetRidingStyleId(style);
  Notify("RIDINGSTYLE", nullptr);
}

// Gives the live statistics, so writing through the pointer changes the profile data.
GameData::XPStats* MyZEProfileModule::GetXPStats() { return m_pData != nullptr ? &m_pData->GetXPStats() : nullptr; }

CObjectId MyZEProfileModule::GetRiderPortrait() const { return Rider() != nullptr ? Rider()->Portrait : CObjectId(); }
void MyZEProfileModule::SetRiderPortrait(const CObjectId& portrait) {
  if (Rider() == nullptr) return;
  Rider()->SetPortrait(portrait);
  Notify("PORTRAIT", nullptr);
}

CObjectId MyZEProfileModule::GetRiderHelmet() const { return Rider() != nullptr ? Rider()->GetHelmetId() : CObjectId(); }
// Has two audiences. Listeners are told on every call, also for a preview or the helmet already
// worn, while the registry event is raised only when the stored helmet really changes.
void MyZEProfileModule::SetRiderHelmet(const CObjectId& helmet, bool previewOnly) {
  if (Rider() == nullptr) return;
  // Compared before storing, because afterwards the two ids would no longer differ and the event
  // would never be raised.
  if (!previewOnly && Rider()->GetHelmetId() != helmet) {
    Rider()->SetHelmetId(helmet);
    // The helmet is already stored here, so without a registry only the event is lost.
    if (EventRegistry* events = EventRegistry::GetInstance()) {
      events->RaiseEvent("MyZE/RiderCustomChangedHelmet", nullptr, nullptr);
    }
  }
  NotifyId("HELMET", helmet);
}

CObjectId MyZEProfileModule::GetRiderColor() const { return Rider() != nullptr ? Rider()->Color : CObjectId(); }
// Works like the rider number: a preview announces the color without storing it.
void MyZEProfileModule::SetRiderColor(const CObjectId& color, bool previewOnly) {
  if (Rider() == nullptr) return;
  if (!previewOnly) Rider()->SetColor(color);
  NotifyId("COLOR", color);
}

CObjectId MyZEProfileModule::GetRiderFont() const { return Rider() != nullptr ? Rider()->Font : CObjectId(); }
// There is no preview for the font: the announced id is also stored.
void MyZEProfileModule::SetRiderFont(const CObjectId& font) {
  if (Rider() == nullptr) return;
  Rider()->SetFont(font);
  NotifyId("FONT", font);
}

CObjectId MyZEProfileModule::GetRiderEngineer() const { return Rider() != nullptr ? Rider()->EngineerKey : CObjectId(); }
void MyZEProfileModule::SetRiderEngineer(const CObjectId& engineer) {
  if (Rider() == nullptr) return;
  Rider()->SetEngineerKey(engineer);
  Notify("ENGINEER", nullptr);
}

CObjectId MyZEProfileModule::GetRiderManager() const { return Rider() != nullptr ? Rider()->PersonalManager : CObjectId(); }
void MyZEProfileModule::SetRiderManager(const CObjectId& manager) {
  if (Rider() == nullptr) return;
  Rider()->SetPersonalManager(manager);
  Notify("MANAGER", nullptr);
}

void MyZEProfileModule::AddListener(IRiderCustomListener* listener) {
  // Null is refused on entry; the loop in Notify also skips null entries.
  if (listener != nullptr) m_Listeners.PushBack(listener);
}

void MyZEProfileModule::RemoveListener(IRiderCustomListener* listener) { m_Listeners.Remove(listener); }

// Changes nothing itself; it sends the key ALL without a value, for listeners that have to refresh
// everything.
void MyZEProfileModule::NotifyAll() { Notify("ALL", nullptr); }

void MyZEProfileModule::SetNeedCareerReset(bool value) {
  if (m_pData != nullptr) m_pData->NeedCareerReset = value;
}

// Without profile data no reset is reported as needed.
bool MyZEProfileModule::GetNeedCareerReset() const { return m_pData != nullptr && m_pData->NeedCareerReset; }

// The game mode has to be given here, because CollectSessionStats fills the other statistics but
// does not set this one.
void MyZEProfileModule::SetXPGameMode(const CObjectId& gameMode) {
  if (m_pData != nullptr) m_pData->GetXPStats().GameMode = gameMode;
}
