/*
 * Translates a selected search result into the settings that the lobby header shows. The
 * constructor offers a request whose handler passes the result's index to ShowResult. That either
 * resets the settings or replaces the numbers in the match data by record keys, and then has the
 * panel filled again. CopySettings does nothing in this class, which leaves ShowResult to supply
 * the values.
 */
#include "screens/online/OL_SearchResultsHeaderController.h"

#include "db/CrossLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "online/MatchData.h"
#include "online/SearchManagerBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePagesAccess.h"

namespace {

// Turns a failed lookup into a default id, so the callers need no null check of their own.
template <class Record>
CObjectId KeyOr(const Record* record) {
  return record != nullptr ? record->m_Key : CObjectId();
}

}  // namespace

const ClassID& OL_SearchResultsHeaderController::StaticClassId() {
  static const Screens::PageClassId id("OL_SearchResultsHeaderController",
                                       OL_BaseLobbyHeaderController::StaticClassId());
  return id;
}

OL_SearchResultsHeaderController::OL_SearchResultsHeaderController(const ViewControllerCreationArgs& args)
    : OL_BaseLobbyHeaderController(args) {
  Widgets::IActionProvider::ActionEntry entry;
  // The handler captures this, so it must not be called once the controller is gone.
  entry.handler = [this](const Widgets::IActionProvider::Parameters& arguments) {
    // The count is tested first, so arguments[0] is not read from an empty list. A missing or
    // non-integer argument becomes -1, which clears the panel.
    const bool given = arguments.Count() > 0 && arguments[0].GetType() == KIV::kVariantInt;
    ShowResult(given ? arguments[0].GetInt() : -1);
  };
  OfferAction(CObjectId(kShowRequest), entry);
}

OL_SearchResultsHeaderController::~OL_SearchResultsHeaderController() = default;

void OL_SearchResultsHeaderController::ShowResult(int index) {
  if (index < 0) {
    ResetSettings();
    FillSettings();
    return;
  }
  ONLINE::SearchManagerBase* search = Screens::GetOnlineSearchManager();
  ONLINE::MatchData match;
  // With 5 results the indexes 0 to 4 pass. A higher index, a missing manager or a failed fill
  // skips the block, and the settings already held are shown again.
  if (search != nullptr && index < search->GetResultCount() && search->FillMatchData(index, match)) {
    // The cast makes a negative number a large unsigned one, -1 becoming 4294967295, before it is
    // looked up.
    const auto number = [&match](const char* key) { return static_cast<KIV::uint32>(match.GetIntValue(key)); };
    Settings& s = m_Settings;
    s.m_Category = KeyOr(DB::FindCategoryByNumber(number("category")));
    s.m_GameMode = KeyOr(DB::FindOnlineGameModeByCode(match.m_ValueB));
    s.m_ChampionshipRaces = number("numraces");
    s.m_ChampionshipRace = number("champstatus");
    s.m_Laps = number("racelength");
    // Kept in a variable because it is used twice: for the level's key and, further down, to tell
    // whether AI riders are enabled at all.
    const DB::AiDifficulty* ai = DB::FindAiDifficultyByNumber(number("ai"));
    s.m_AiLevel = KeyOr(ai);
    const KIV::uint32 simulation = number("simlevel");
    if (const DB::SimulationLevel* level = DB::FindSimulationLevelByNumber(simulation)) {
      s.m_SimulationLevel = level->m_Key;
    } else if (simulation == CObjectId("OL_SIMULATION_FREE").GetHash()) {
      // The free level is recognised by the hash of its id, and only after no record matched the
      // number.
      s.m_SimulationLevel = CObjectId("OL_SIMULATION_FREE");
    } else {
      s.m_SimulationLevel = CObjectId();
    }
    s.m_Session = KeyOr(DB::FindWeekendSessionByNumber(number("current_session")));
    s.m_Track = KeyOr(DB::FindTrackByNumber(number("track")));
    s.m_TrackSelection = KeyOr(DB::FindOLStageSelectionPolicyByNumber(number("track_policy")));
    // Exactly 1 means on; 0 and other values such as 2 read as off.
    s.m_Collisions = number("collisions") == 1;
    s.m_Qualifying = number("qualifying") == 1;
    s.m_AiEnabled = ai != nullptr;
  }
  FillSettings();
}
