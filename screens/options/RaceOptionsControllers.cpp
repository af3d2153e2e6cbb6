/*
 * Runs two options pages, one for race length, sessions and AI difficulty and one for realism
 * settings, on which choices stay in the page until they are saved. OnEnter translates the stored
 * options into list indices and puts the same index in m_Current and m_Initial. List events change
 * m_Current only, HasChanges compares the two maps, and Save translates the current indices back
 * into values through the same view lists. OnEnter therefore has to run before the other steps
 * mean anything, and an index is valid only for the list it was taken from.
 */
#include "screens/options/RaceOptionsControllers.h"

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "genericlib/text/TextEntry.h"
#include "modules/ModuleInterfaces.h"

namespace {

constexpr const char* kRaceOptionsView = "RaceOptionsListDataView";
constexpr const char* kRealismOptionsView = "RealismOptionsListDV";

// The id of a list event's name: the empty-name id for an empty name.
CObjectId RaceOptionsEventId(const Widgets::ListEventParam& param) {
  return CObjectId(param.m_szName != nullptr ? param.m_szName : "");
}

// The index of the damage value whose preset key ("TextValue") names the stored preset; 0 when none
// does.
KIV::uint32 RealismPresetIndex(Widgets::DataView::IArrayModel* list, const CObjectId& stored) {
  // Answers 0 both for a match in the first row and for no match, so the caller cannot tell these
  // apart. Rows with an empty key are passed over before the comparison.
  if (list == nullptr) return 0;
  for (unsigned i = 0; i < list->GetCount(); ++i) {
    KIV::TString<char> key;
    if (Screens::ReadValueAt(list->GetItem(i), "TextValue", key) && !key.IsEmpty() && CObjectId(key.c_str()) == stored) {
      return i;
    }
  }
  return 0;
}

}  // namespace

// ---- race page

const ClassID& RaceOptionsController::StaticClassId() {
  static const Screens::PageClassId id("RaceOptionsController");
  return id;
}

// The names become the ids by which list events and the view's ButtonID values are matched, so
// their spelling is part of the contract with the view data. Correcting a letter here alone would
// cut the option off from its list.
RaceOptionsController::RaceOptionsController(const ViewControllerCreationArgs& args)
    : ViewController(args),
      m_RaceLength("RaceLenghtValueChanged"),
      m_RaceSessions("RaceSessionValueChanged"),
      m_AiDifficulty("AiDifficultyValueChanged") {
  Screens::SubscribeListEvent(m_ItemChanged, this, Screens::kListItemChanged, &RaceOptionsController::OnListItemChanged);
}

RaceOptionsController::~RaceOptionsController() = default;

void RaceOptionsController::OnEnter() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kRaceOptionsView);
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  CMacroController* macro = GetMacroController();
  auto* choices = Screens::FindPageModule<IPlayerChoices>(macro);
  Widgets::DataView::IArrayModel* sessions = Screens::FindArrayChild(view, "RaceSessionValues");
  if (choices != nullptr) {
    // Emptied first, so that sets from an earlier entry cannot linger. The array has to be filled
    // before the stored session is looked up in it further down.
    m_SessionSets.Clear();
    choices->GetAvailableRaceSessionSets(&m_SessionSets);
    if (sessions != nullptr) {
      // The list gets one row per set, and row i stands for m_SessionSets[i]. Save relies on this
      // when it uses the index of a list event directly in the array.
      sessions->Resize(static_cast<unsigned>(m_SessionSets.Count()));
      for (int i = 0; i < m_SessionSets.Count(); ++i) {
        const DB::OptionWeekendSessionSet* set = DB::FindOptionWeekendSessionSet(m_SessionSets[i]);
        // A set without a record leaves its row's text unwritten, but the row stays, so the rows
        // after it keep the right index.
        if (set != nullptr) Screens::SetRowValue(sessions, static_cast<unsigned>(i), "TextValue", set->m_Name);
      }
    }
  }
  Widgets::DataView::IArrayModel* lengths = Screens::FindArrayChild(view, "RaceLengthValues");
  if (auto* options = Screens::FindPageModule<IRaceOptionsModule>(macro)) {
    // The value is compared exactly. With rows 0.25, 0.5 and 1.0 and a stored 0.5 the index is 1;
    // a stored 0.3 matches no row and gives 0.
    const KIV::uint32 length = Screens::FindOptionValueIndex(lengths, "PercentageValue", options->GetRaceLengthPercentage());
    Screens::OptionEntry(m_Current, m_RaceLength) = length;
    Screens::OptionEntry(m_Initial, m_RaceLength) = length;
    const KIV::uint32 difficulty = Screens::FindOptionValueIndex(Screens::FindArrayChild(view, "AiDifficultyValues"),
                                                                 "IntValue", options->GetAiDifficulty());
    Screens::OptionEntry(m_Current, m_AiDifficulty) = difficulty;
    Screens::OptionEntry(m_Initial, m_AiDifficulty) = difficulty;
    // The session is stored as an id, not as a list value, so its index comes from m_SessionSets.
    // When the stored id is not among the sets, the loop writes neither map.
    const CObjectId& set = options->GetWeekendSession();
    for (int i = 0; i < m_SessionSets.Count(); ++i) {
      if (m_SessionSets[i] != set) continue;
      Screens::OptionEntry(m_Current, m_RaceSessions) = static_cast<KIV::uint32>(i);
      Screens::OptionEntry(m_Initial, m_RaceSessions) = static_cast<KIV::uint32>(i);
      break;
    }
  }
  if (Widgets::DataView::IArrayModel* buttons = Screens::FindArrayChild(view, "Buttons")) {
    for (unsigned i = 0; i < buttons->GetCount(); ++i) {
      KIV::TString<char> button;
      if (!Screens::ReadValueAt(buttons->GetItem(i), "ButtonID", button)) continue;
      // ButtonID has to hold the event name of the option, since that is the key of the maps. An
      // id not in m_Current is inserted with 0; HasChanges later inserts 0 for it in m_Initial
      // too, so this alone does not count as a change.
      const unsigned index = Screens::OptionEntry(m_Current, CObjectId(button.c_str()));
      Screens::SetRowValue(buttons, i, "CurrentIndex", index);
    }
  }
  // FillLaps uses the player choices without testing the pointer, so it may be called only when
  // the module was found.
  if (choices != nullptr) FillLaps(lengths);
}

// Works out the lap count shown for each race length given as a percentage. Rows that force a
// fixed number of laps keep the count they came with, which Save later hands to the options.
void RaceOptionsController::FillLaps(Widgets::DataView::IArrayModel* lengths) {
  if (lengths == nullptr) return;
  auto* choices = Screens::FindPageModule<IPlayerChoices>(GetMacroController());
  const CObjectId* category = choices->GetCategoryId();
  const CObjectId categoryId = category != nullptr ? *category : CObjectId("");
  // The championship lists its weekends; the chosen weekend stands for the chosen track.
  const CObjectId weekend = choices->GetWeekendId();
  for (unsigned i = 0; i < lengths->GetCount(); ++i) {
    Widgets::DataView::IModel* item = lengths->GetItem(i);
    bool forced = false;
    int laps = 0;
    // The laps read here only prove that the row has such a property; the value is replaced below.
    // A row lacking either property is left alone, like a forced one.
    if (!Screens::ReadValueAt(item, "ForceIntLaps", forced) || !Screens::ReadValueAt(item, "LapsCountValue", laps) || forced) {
      continue;
    }
    float percentage = 0.0f;
    // A row without a percentage shows 0 laps.
    laps = Screens::ReadValueAt(item, "PercentageValue", percentage)
               ? DB::GetChampionshipWeekendLaps(percentage, categoryId, weekend)
               : 0;
    Screens::SetRowValue(lengths, i, "LapsCountValue", laps);
  }
}

void RaceOptionsController::OnListItemChanged(Widgets::ListEventParam& param) {
  const CObjectId id = RaceOptionsEventId(param);
  // Other lists raise the same kind of event. Their ids must stay out of m_Current, because
  // HasChanges walks every key in it and a foreign index other than 0 would look like a change.
  if (id != m_RaceLength && id != m_RaceSessions && id != m_AiDifficulty) return;
  Screens::OptionEntry(m_Current, id) = static_cast<KIV::uint32>(param.m_iItem);
}

// Compares indices, so going from row 1 to row 2 and back to row 1 leaves nothing to save. Missing
// keys are inserted into m_Initial as 0, which is why the method is not const.
bool RaceOptionsController::HasChanges() { return Screens::OptionMapsDiffer(m_Current, m_Initial); }

void RaceOptionsController::Save() {
  auto* options = Screens::FindPageModule<IRaceOptionsModule>(GetMacroController());
  Widgets::DataView::IModel* view = Screens::FindDataView(kRaceOptionsView);
  if (options == nullptr || view == nullptr) return;
  Widgets::DataView::IArrayModel* lengths = Screens::FindArrayChild(view, "RaceLengthValues");
  const KIV::uint32 length = Screens::OptionEntry(m_Current, m_RaceLength);
  options->SetRaceLengthPercentage(Screens::OptionValueAt<float>(lengths, length, "PercentageValue"));
  // Only a row with forced laps sets a lap count; for the others the percentage alone is passed
  // on.
  if (Screens::OptionValueAt<bool>(lengths, length, "ForceIntLaps")) {
    options->SetLapsCount(Screens::OptionValueAt<int>(lengths, length, "LapsCountValue"));
  }
  // With three sets on offer, index 2 stores the third one, while an index of 3 fails the test
  // below and leaves the option as it was.
  const KIV::uint32 session = Screens::OptionEntry(m_Current, m_RaceSessions);
  // A session index past the sets offered now names no set: the stored one stays.
  if (session < static_cast<KIV::uint32>(m_SessionSets.Count())) options->SetWeekendSession(m_SessionSets[static_cast<int>(session)]);
  // The type asked for has to be the type held by the property: OptionValueAt answers 0 for
  // another type, just as it does for an index past the end.
  options->SetAiDifficulty(Screens::OptionValueAt<int>(Screens::FindArrayChild(view, "AiDifficultyValues"),
                                                       Screens::OptionEntry(m_Current, m_AiDifficulty), "IntValue"));
}

void RaceOptionsController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  // Going back and confirming both save on this page. Only BACK_CONFIRM leaves without writing the
  // choices to the options.
  if (Screens::OptionActionIs(name.c_str(), "BACK_PRESSED") || Screens::OptionActionIs(name.c_str(), "OK_PRESSED")) {
    if (HasChanges()) {
      // The values are written before the action goes out, so the options already hold them when
      // SAVE_OPTIONS is handled.
      Save();
      SendAction(Screens::kSaveOptionsLabel);
    } else {
      SendAction(Screens::kBackLabel);
    }
  } else if (Screens::OptionActionIs(name.c_str(), "BACK_CONFIRM")) {
    SendAction(Screens::kBackLabel);
  }
}

// ---- realism page

const ClassID& RealismOptionsController::StaticClassId() {
  static const Screens::PageClassId id("RealismOptionsController");
  return id;
}

RealismOptionsController::RealismOptionsController(const ViewControllerCreationArgs& args)
    : ViewController(args),
      m_Focus("RealismOptFocusChanged"),
      m_BikeDamage("BikeDamage"),
      m_TyreWear("TyreWear"),
      m_TechProblems("TechProblems"),
      m_Rewinds("Rewinds"),
      m_DisciplinaryFlags("DisciplinaryFlags") {
  Screens::SubscribeListEvent(m_ItemChanged, this, Screens::kListItemChanged, &RealismOptionsController::OnListItemChanged);
}

RealismOptionsController::~RealismOptionsController() = default;

void RealismOptionsController::OnEnter() {
  auto* options = Screens::FindPageModule<IRaceOptionsModule>(GetMacroController());
  Widgets::DataView::IModel* view = Screens::FindDataView(kRealismOptionsView);
  if (options == nullptr || view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  // Writing the same index to both maps is what makes the page open without changes; setting only
  // one of them could make HasChanges answer true before the player touches anything.
  auto both = [this](const CObjectId& id, KIV::uint32 index) {
    Screens::OptionEntry(m_Current, id) = index;
    Screens::OptionEntry(m_Initial, id) = index;
  };
  // The rewinds a race allows are the player's own count (a simulation level may still force
  // another): the page shows that count where there is one.
  auto* helps = Screens::FindPageModule<IOptionsModule>(GetMacroController());
  const KIV::int32 rewinds = helps != nullptr ? helps->GetRewindsCount(false) : options->GetRewindsCount();
  // The cast picks the type of the lookup: the rows hold unsigned values, and a signed argument
  // would match none and give 0. With rows 0, 1, 3 and 5 and a stored count of 3, the index is 2.
  both(m_Rewinds, Screens::FindOptionValueIndex(Screens::FindArrayChild(view, "RewindValues"), "IntValue",
                                                 static_cast<unsigned int>(rewinds)));
  both(m_TechProblems, 0);
  // Damage is stored as a preset id, so it is looked up by the key text of each row instead of by
  // a typed value.
  both(m_BikeDamage, RealismPresetIndex(Screens::FindArrayChild(view, "BikeDamageValues"), options->GetBikeDamage()));
  both(m_TyreWear, Screens::FindOptionValueIndex(Screens::FindArrayChild(view, "TyreWearValues"), "BoolValue", options->GetTyreWear()));
  both(m_DisciplinaryFlags, Screens::FindOptionValueIndex(Screens::FindArrayChild(view, "DisciplinaryFlagValues"), "BoolValue",
                                                          options->GetDisciplinaryFlags()));
  if (Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Options")) {
    for (unsigned i = 0; i < rows->GetCount(); ++i) {
      KIV::TString<char> option;
      if (!Screens::ReadValueAt(rows->GetItem(i), "OptionId", option)) continue;
      // Runs after the indices are set, since it copies them into the rows. OptionId has to be one
      // of the names given in the constructor; another name shows 0.
      const unsigned index = Screens::OptionEntry(m_Current, CObjectId(option.c_str()));
      Screens::SetRowValue(rows, i, "CurrentIndex", index);
    }
  }
}

void RealismOptionsController::OnListItemChanged(Widgets::ListEventParam& param) {
  const CObjectId id = RaceOptionsEventId(param);
  // Focus moves only change the help text. Their id is kept out of the maps, so looking through
  // the options never counts as a change.
  if (id == m_Focus) {
    Widgets::DataView::IModel* view = Screens::FindDataView(kRealismOptionsView);
    Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Options");
    // The row is checked while it is still signed, before the cast to unsigned below could turn a
    // negative item into a huge index.
    if (rows == nullptr || !Screens::IsRowOf(param.m_iItem, static_cast<int>(rows->GetCount()))) return;
    TextLib::TextEntry info;
    // A row without a help text returns before anything is written, so the text of the row before
    // it stays on screen.
    if (!Screens::ReadValueAt(rows->GetItem(static_cast<unsigned>(param.m_iItem)), "InfoText", info)) return;
    Widgets::DataView::ModelCommitGuard commit(view);
    Screens::SetValue(view, "OptionInfoText", info);
    return;
  }
  if (id == m_BikeDamage || id == m_TyreWear || id == m_TechProblems || id == m_Rewinds || id == m_DisciplinaryFlags) {
    Screens::OptionEntry(m_Current, id) = static_cast<KIV::uint32>(param.m_iItem);
  }
}

bool RealismOptionsController::HasChanges() { return Screens::OptionMapsDiffer(m_Current, m_Initial); }

// Writes the chosen values to the options without sending an action or touching m_Initial, so
// HasChanges still answers true afterwards.
void RealismOptionsController::Save() {
  auto* options = Screens::FindPageModule<IRaceOptionsModule>(GetMacroController());
  Widgets::DataView::IModel* view = Screens::FindDataView(kRealismOptionsView);
  if (options == nullptr || view == nullptr) return;
  options->SetTyreWear(Screens::OptionValueAt<bool>(Screens::FindArrayChild(view, "TyreWearValues"),
                                                    Screens::OptionEntry(m_Current, m_TyreWear), "BoolValue"));
  // Read as unsigned, matching the lookup in OnEnter, then converted to the signed count the
  // modules take. Index 2 in rows 0, 1, 3 and 5 stores 3 in both modules.
  const auto rewinds = static_cast<KIV::int32>(Screens::OptionValueAt<unsigned int>(
      Screens::FindArrayChild(view, "RewindValues"), Screens::OptionEntry(m_Current, m_Rewinds), "IntValue"));
  options->SetRewindsCount(rewinds);
  // The race settings take their rewinds from the player's options, not from the race options.
  if (auto* helps = Screens::FindPageModule<IOptionsModule>(GetMacroController())) helps->SetRewindsCount(rewinds);
  options->SetDisciplinaryFlags(Screens::OptionValueAt<bool>(Screens::FindArrayChild(view, "DisciplinaryFlagValues"),
                                                             Screens::OptionEntry(m_Current, m_DisciplinaryFlags), "BoolValue"));
  // The damage choice is kept as the race's damage preset; a list without preset keys keeps the one
  // stored.
  const KIV::TString<char> preset = Screens::OptionValueAt<KIV::TString<char>>(
      Screens::FindArrayChild(view, "BikeDamageValues"), Screens::OptionEntry(m_Current, m_BikeDamage), "TextValue");
  if (!preset.IsEmpty()) {
    options->SetBikeDamage(CObjectId(preset.c_str()));
    Screens::OptionsPageLog().Info("realism: bike damage preset %s", preset.c_str());
  }
}

void RealismOptionsController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  // Unlike on the race page, going back with changes saves nothing and sends no action: it opens a
  // dialog and the page stays. BACK_CONFIRM then leaves without calling Save, while OK_PRESSED
  // saves without asking.
  if (Screens::OptionActionIs(name.c_str(), "BACK_PRESSED")) {
    if (HasChanges()) {
      ShowDialog("LEAVE_DIALOG");
    } else {
      SendAction(Screens::kBackLabel);
    }
  } else if (Screens::OptionActionIs(name.c_str(), "OK_PRESSED")) {
    if (HasChanges()) {
      Save();
      SendAction(Screens::kSaveOptionsLabel);
    } else {
      SendAction(Screens::kBackLabel);
    }
  } else if (Screens::OptionActionIs(name.c_str(), "BACK_CONFIRM")) {
    SendAction(Screens::kBackLabel);
  }
}
