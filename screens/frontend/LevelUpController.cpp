/*
 * Fills the level-up page from the player's profile: the experience totals, a line for each source
 * of points, one step for each level passed and the items unlocked along the way. OnEnter counts
 * the steps first, because FillUnlocks groups the items by step and WriteMaxUnlockedItems looks up
 * the count for the step the view is on. Afterwards the view's own actions drive the page: SKIP
 * jumps to the end and LEVELED_UP updates the item count. OnExit marks the unlocks as notified.
 * m_stepCount and m_unlockedCounts link these parts and have to agree.
 */
#include "screens/frontend/LevelUpController.h"

#include <cstdio>

#include "db/CrossLookups.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/conditions/Achievements.h"
#include "db/conditions/ConditionActions.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "gamedata/common/GameDataQueries.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "db/conditions/UnlockableItems.h"
#include "genericlib/queries/QueryResultAccess.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "modules/ModuleInterfaces.h"

namespace {

const KIV::LogContext& LevelUpLog() {
  static const KIV::LogContext log("/UI/SCREENS/LEVEL_UP");
  return log;
}

constexpr const char* kView = "LevelUpDV";

// The pointer leads into the action's own record, so it is good only as long as that record is.
// Null means the action has no such property.
const KIV::TString<char>* PropertyOf(const DB::ConditionActionSet& action, const char* name) {
  const DB::PropertyRecord* property = action.m_Properties.FindProperty(CObjectId(name));
  return property != nullptr ? &property->m_Value : nullptr;
}

// The first value the query finds; false when it finds none.
bool RunQuery(const char* text, KIV::MetadataQueryResult& result) {
  // The tests run in this order so that an invalid query is not executed and an empty result is
  // not read. After true, callers can use result 0 without checking it.
  const KIV::MetadataQuery query(text, nullptr);
  return query.IsValid() && query.Execute(result) && result.Count() > 0 && result.GetResult(0) != nullptr;
}

// "1st", "2nd" ...: the number and the suffix the texts give it.
TextLib::TextEntry Ordinal(KIV::int32 position) {
  TextLib::TextEntry entry;
  // The position goes in as an unsigned number, so it must not be negative.
  TextLib::TextEntry::SetOrdinal("NUMBER_SUFFIX", 4, u"pos", u"suffix", static_cast<KIV::uint32>(position), entry);
  return entry;
}

}  // namespace

const ClassID& LevelUpController::StaticClassId() {
  static const Screens::PageClassId id("LevelUpController");
  return id;
}

void LevelUpController::OnEnter() {
  // Comes before the lookups, so the achievements are checked even when there is no profile or
  // view to fill.
  DB::CheckAchievements("ZE_LEVEL_UP", false);
  auto* profile = Screens::FindPageModule<IMyZEProfile>(m_pMacroController);
  Widgets::DataView::IModel* view = Screens::FindDataView(kView);
  if (profile == nullptr || view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);

  const KIV::int32 start = profile->GetExperienceBeforeAward();
  // The level held before the award. A negative total is taken as 0 before the cast, since -1 as
  // an unsigned number would be over four billion points.
  const KIV::int32 firstLevel = DB::GetXPLevelForPoints(static_cast<KIV::uint32>(start < 0 ? 0 : start));
  Screens::SetValue(view, "TotalXP", static_cast<unsigned>(profile->GetExperiencePoints()));
  Screens::SetValue(view, "TotalPoints", static_cast<unsigned>(profile->SumXPEarned()));
  Screens::SetValue(view, "CurrentLevel", static_cast<unsigned>(profile->GetLevel()));
  FillRecapLines(view, *profile);

  // A profile whose level is below the one its old experience gives has no step to animate.
  const KIV::int32 steps = profile->GetLevel() + 1 - firstLevel;
  // Both the first and the last level count: from level 4 to level 6 gives 6 + 1 - 4 = 3 steps,
  // and an award without a new level still gives one. A negative difference becomes 0 before the
  // cast, which would otherwise ask for a huge array.
  const unsigned stepCount = steps > 0 ? static_cast<unsigned>(steps) : 0u;
  if (Widgets::DataView::IArrayModel* levelSteps = Screens::FindArrayChild(view, "LevelSteps")) {
    levelSteps->Resize(stepCount);
    for (unsigned k = 0; k < stepCount; ++k) {
      // Step k stands for level firstLevel + k and runs from that level's threshold to the next
      // level's.
      const KIV::int32 level = firstLevel + static_cast<KIV::int32>(k);
      Screens::SetRowValue(levelSteps, k, "Level", static_cast<unsigned>(level));
      Screens::SetRowValue(levelSteps, k, "NextXPLevel", static_cast<unsigned>(DB::GetXPThresholdForLevel(level + 1)));
      Screens::SetRowValue(levelSteps, k, "PreviousXPLevel", static_cast<unsigned>(DB::GetXPThresholdForLevel(level)));
    }
  }
  Screens::SetValue(view, "CurrentLevelStep", 0);
  // Starts from the points before the award, while "TotalXP" already holds the new total. SKIP
  // later sets this value to the new total in one go.
  Screens::SetValue(view, "CurrentXP", static_cast<unsigned>(start));

  // Has to be set before the two calls below: FillUnlocks sizes its counts by it, and may put it
  // back to 0, and WriteMaxUnlockedItems uses it as its bound.
  m_stepCount = stepCount;
  FillUnlocks(view, *profile, firstLevel);
  WriteMaxUnlockedItems(view);
  LevelUpLog().Info("level-up recap: %d XP earned, levels %d to %d, %d item(s) unlocked",
                    static_cast<int>(profile->SumXPEarned()), static_cast<int>(firstLevel),
                    static_cast<int>(profile->GetLevel()), m_stepCount > 0 ? m_unlockedCounts[static_cast<int>(m_stepCount) - 1] : 0);
}

void LevelUpController::FillRecapLines(Widgets::DataView::IModel* view, IMyZEProfile& profile) {
  Widgets::DataView::IArrayModel* lines = Screens::FindArrayChild(view, "XPPointList");
  const CObjectId* contextId = profile.GetContextId();
  const DB::ConditionActionContext* context = contextId != nullptr ? DB::FindConditionActionContext(*contextId) : nullptr;
  if (lines == nullptr || context == nullptr) return;
  // The view decides how many lines there are. Lines beyond the context's items are disabled, and
  // items beyond the lines are not shown.
  for (unsigned d = 0; d < lines->GetCount(); ++d) {
    Widgets::DataView::IModel* line = lines->GetItem(d);
    if (line == nullptr) continue;
    const bool enabled = d < static_cast<unsigned>(context->m_Items.Count()) && context->m_Items[static_cast<int>(d)] != nullptr;
    Screens::SetValue(line, "IsEnabled", enabled);
    if (!enabled) continue;
    const CObjectId& actionId = context->m_Items[static_cast<int>(d)]->m_Key;
    const DB::ConditionActionSet* action = DB::FindXPConditionAction(actionId);
    if (action == nullptr) continue;
    if (const KIV::TString<char>* text = PropertyOf(*action, "RecapText")) {
      Screens::SetValue(line, "Text", TextLib::TextEntry::FromKey(text->c_str(), 0));
      const KIV::int32* earned = profile.GetXPEarned(actionId);
      // A source without an entry, or with a negative amount, shows as 0 points.
      Screens::SetValue(line, "Points", static_cast<unsigned>(earned != nullptr && *earned > 0 ? *earned : 0));
    }
    // Comes after "IsEnabled" was set to true above, because a championship line may switch itself
    // off again in here.
    WriteLineParameter(line, *action);
  }
}

// The action's "RecapId" selects how the value is shown and its "RecapQuery" fetches it. If either
// is missing or the query finds nothing, "Param" is not written.
void LevelUpController::WriteLineParameter(Widgets::DataView::IModel* line, const DB::ConditionActionSet& action) {
  const KIV::TString<char>* recapId = PropertyOf(action, "RecapId");
  const KIV::TString<char>* recapQuery = PropertyOf(action, "RecapQuery");
  if (recapId == nullptr || recapQuery == nullptr) return;
  const CObjectId kind(recapId->c_str());
  KIV::MetadataQueryResult result;
  if (!RunQuery(recapQuery->c_str(), result)) return;
  // Read once for all the kinds that show a number. DAMAGES and GAME_MODE ignore it and take the
  // same first result as an id instead.
  const KIV::int32 number = static_cast<KIV::int32>(QueryResultIntAt(result, 0));
  CObjectId id;

  if (kind == CObjectId("POSITION")) {
    // A position of 0 or below means there is none to show, so the text is the empty one and not
    // an ordinal.
    Screens::SetValue(line, "Param", number <= 0 ? TextLib::TextEntry::FromKey("EMPTY_STRING", 0) : Ordinal(number));
  } else if (kind == CObjectId("BEATEN_OPPONENTS") || kind == CObjectId("LAP_DONE")) {
    Screens::SetValue(line, "Param", static_cast<unsigned>(number < 0 ? 0 : number));
  } else if (kind == CObjectId("MEDAL_WON")) {
    Screens::SetValue(line, "Param", GetMedalText(number));
  } else if (kind == CObjectId("DAMAGES")) {
    CopyIdAt(result, id, 0);
    if (const DB::BikeDamagePreset* preset = DB::FindBikeDamagePreset(id)) Screens::SetValue(line, "Param", preset->m_Text);
  } else if (kind == CObjectId("AI_DIFFICULTY")) {
    Screens::SetValue(line, "Param", DB::FindAiDifficultySettings(number));
  } else if (kind == CObjectId("GAME_MODE")) {
    CopyIdAt(result, id, 0);
    KIV::GVariant online;
    // An id made from an empty name and a default one differ in how they are built, but both count
    // as no game mode here.
    if (id == CObjectId("") || id == CObjectId()) {
      Screens::SetValue(line, "Param", TextLib::TextEntry::FromKey("EMPTY_STRING", 0));
    } else if (GetParam("IsOnlineChamp", online) && online.GetType() == KIV::kVariantBool && online.GetBool()) {
      Screens::SetValue(line, "Param", TextLib::TextEntry::FromKey("CHAMPIONSHIP", 0));
    } else {
      TextLib::TextEntry text;
      DB::GetGameModeText(id, text);
      Screens::SetValue(line, "Param", text);
    }
  } else if (kind == CObjectId("CHAMPIONSHIP_POSITION")) {
    KIV::MetadataQueryResult ended;
    // The position is shown only for a championship that has ended. When the query finds nothing,
    // the line is disabled just as for one still running.
    if (!RunQuery("MyZE/XPStats/IsChampionshipEnded", ended)) {
      Screens::SetValue(line, "IsEnabled", false);
      return;
    }
    // A bool is one byte: the first word would read past it.
    const bool isEnded = *static_cast<const bool*>(ended.GetResult(0));
    Screens::SetValue(line, "IsEnabled", isEnded);
    if (isEnded && number != 0) Screens::SetValue(line, "Param", Ordinal(number));
  }
}

// Sorts the profile's unnotified unlocks by the level that grants them and stores for each step
// how many items are shown by then.
void LevelUpController::FillUnlocks(Widgets::DataView::IModel* view, IMyZEProfile& profile, KIV::int32 firstLevel) {
  KIV::CGrowableArray<CObjectId> collected;
  profile.CollectUnnotifiedUnlocks(collected);
  KIV::CGrowableArray<CObjectId> unlocked;
  unlocked.Resize(collected.Count());
  // Items whose level lies outside the steps are not copied over, so the entries at the end keep
  // this blank id. The loop over the rows passes over an entry whose type is not found.
  for (int i = 0; i < unlocked.Count(); ++i) unlocked[i] = CObjectId("");
  // The array only grows, so after a longer recap it can hold more entries than there are steps;
  // m_stepCount is the bound to use, not Count(). If growing fails, the step count drops to 0 and
  // no reader touches the array.
  if (static_cast<KIV::uint32>(m_unlockedCounts.Count()) < m_stepCount &&
      !m_unlockedCounts.Resize(static_cast<int>(m_stepCount))) {
    m_stepCount = 0;
    return;
  }
  auto* stats = Screens::FindPageModule<IGameStatsModule>(m_pMacroController);
  int written = 0;
  for (KIV::uint32 step = 0; step < m_stepCount; ++step) {
    for (const CObjectId& item : collected) {
      // With a first level of 4, an item whose condition value is 6 belongs to step 2. Running the
      // steps outside and the items inside leaves the list ordered by level.
      if (GameData::GetUnlockableItemConditionValue(item) != firstLevel + static_cast<KIV::int32>(step)) continue;
      if (stats != nullptr) stats->MarkItemUnlocked(item);
      if (written < unlocked.Count()) unlocked[written++] = item;
    }
    // A running total, not the step's own number: 2 items on the first step, none on the second
    // and 1 on the third store 2, 2 and 3. The last entry is therefore the total for the whole
    // recap.
    m_unlockedCounts[static_cast<int>(step)] = written;
  }

  Widgets::DataView::IArrayModel* items = Screens::FindArrayChild(view, "UnlockedItemList");
  if (items != nullptr) {
    items->Resize(static_cast<unsigned>(unlocked.Count()));
    for (int i = 0; i < unlocked.Count(); ++i) {
      const DB::UnlockableItem* record = DB::FindUnlockableItem(unlocked[i]);
      const DB::UnlockableType* type = record != nullptr ? DB::FindUnlockableType(record->m_Type) : nullptr;
      if (type == nullptr) continue;
      const unsigned row = static_cast<unsigned>(i);
      Screens::SetRowValue(items, row, "Type", type->m_Name);
      Screens::SetRowValue(items, row, "Icon", type->m_Icon);
      Screens::SetRowValue(items, row, "Name", GameData::GetUnlockableItemTitle(record->m_Type, record->m_Key));
    }
  }
  Screens::SetValue(view, "CurrentUnlockedItem", 0);
}

// Reads the step back from the view, which is where it advances, and publishes the number of items
// reached by then. A step outside the range leaves the old value standing.
void LevelUpController::WriteMaxUnlockedItems(Widgets::DataView::IModel* view) {
  int step = 0;
  if (!Screens::ReadIntChild(view, "CurrentLevelStep", step)) return;
  if (step < 0 || static_cast<KIV::uint32>(step) >= m_stepCount) return;
  Screens::SetValue(view, "MaxUnlockedItems", static_cast<unsigned>(m_unlockedCounts[step]));
}

void LevelUpController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  auto* profile = Screens::FindPageModule<IMyZEProfile>(m_pMacroController);
  Widgets::DataView::IModel* view = Screens::FindDataView(kView);
  if (profile == nullptr || view == nullptr) return;
  if (name.Equals("SKIP")) {
    Widgets::DataView::ModelCommitGuard commit(view);
    Widgets::DataView::IArrayModel* steps = Screens::FindArrayChild(view, "LevelSteps");
    const unsigned count = steps != nullptr ? steps->GetCount() : 0u;
    // The last step's index. Without any steps it is -1, a value WriteMaxUnlockedItems turns away.
    Screens::SetValue(view, "CurrentLevelStep", static_cast<int>(count) - 1);
    const KIV::int32 earned = profile->SumXPEarned();
    // Nothing earned shows the empty text in place of a 0.
    if (earned != 0) {
      Screens::SetValue(view, "CurrentTotalPoints", static_cast<unsigned>(earned));
    } else {
      Screens::SetValue(view, "CurrentTotalPoints", TextLib::TextEntry::FromKey("EMPTY_STRING", 5));
    }
    Screens::SetValue(view, "CurrentXP", static_cast<unsigned>(profile->GetExperiencePoints()));
    LevelUpLog().Info("level-up bar skipped to step %d of %u: %d XP", static_cast<int>(count) - 1, count,
                      static_cast<int>(profile->GetExperiencePoints()));
  } else if (name.Equals("LEVELED_UP")) {
    // The step is not passed along with the action, so the count is looked up for whatever step
    // the view holds now.
    Widgets::DataView::ModelCommitGuard commit(view);
    WriteMaxUnlockedItems(view);
  }
}

void LevelUpController::OnExit() {
  // Done on leaving, not on entering, so the unlocks still count as unnotified while the page is
  // up.
  if (auto* profile = Screens::FindPageModule<IMyZEProfile>(m_pMacroController)) profile->MarkUnlockedNotified();
}
