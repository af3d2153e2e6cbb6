/*
 * Turns a snapshot of match settings into display texts and values through database lookups and
 * writes them into a shared data view. OnEnter has the subclass take the snapshot with
 * CopySettings and then shows it; a match-data note from the session shows the same snapshot again
 * without copying it anew. FillSettings does the writing and ends with a single Commit. The object
 * registers with the online session when constructed and leaves it when destroyed.
 */
#include "screens/online/OL_BaseLobbyHeaderController.h"

#include <string>

#include "db/CrossLookups.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "flow/layers/LayerManager.h"
#include "gamedata/GameDataIds.h"
#include "genericlib/text/TextEntry.h"
#include "online/session/OnlineSessionBase.h"
#include "screens/common/PageContract.h"
#include "widgets/dataview/IModel.h"

namespace {

TextLib::TextEntry Named(const char* key) { return TextLib::TextEntry::FromKey(key, 0); }
TextLib::TextEntry Empty() { return TextLib::TextEntry::FromKey("EMPTY_STRING", 5); }

// The digits are plain ASCII, so widening them one char at a time gives the right UTF-16 text; 12
// stays two characters.
TextLib::TextEntry Decimal(KIV::uint32 value) {
  const std::string digits = std::to_string(value);
  const std::u16string text(digits.begin(), digits.end());
  TextLib::TextEntry entry;
  entry.SetLiteral(text.c_str());
  return entry;
}

// An unset flag writes the empty text instead of false, so unknown and switched off stay distinct
// in the view.
template <class T>
void SetFlagOrEmpty(Widgets::DataView::IModel* view, const char* name, const std::optional<T>& flag) {
  if (flag.has_value()) {
    Screens::SetValue(view, name, static_cast<bool>(*flag));
  } else {
    Screens::SetValue(view, name, Empty());
  }
}

}  // namespace

const ClassID& OL_BaseLobbyHeaderController::StaticClassId() {
  static const Screens::PageClassId id("OL_BaseLobbyHeaderController", OL_BaseController::StaticClassId());
  return id;
}

OL_BaseLobbyHeaderController::OL_BaseLobbyHeaderController(const ViewControllerCreationArgs& args)
    : OL_BaseController(args) {
  // CopySettings is pure virtual here and cannot run during construction, so the snapshot starts
  // blank and is taken in OnEnter.
  ResetSettings();
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) session->AddObserver(this);
}

// The session is asked afresh: the one observed at construction may have ended meanwhile.
OL_BaseLobbyHeaderController::~OL_BaseLobbyHeaderController() {
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) session->RemoveObserver(this);
}

void OL_BaseLobbyHeaderController::OnEnter() {
  CopySettings();
  FillSettings();
}

void OL_BaseLobbyHeaderController::OnNotify(IObject* source, int code, int value) {
  (void)value;
  // The null test matters while there is no session: a null source would otherwise equal the null
  // session and pass.
  if (code != ONLINE::kNoteMatchData || source == nullptr || source != GetOnlineSession()) return;
  FillSettings();
}

Widgets::DataView::IModel* OL_BaseLobbyHeaderController::FindView() const {
  Layers::LayerManager* layers = Layers::g_pLayerManager;
  if (layers == nullptr) return nullptr;
  return layers->FindSharedDataView(CObjectId(GetViewId()), CObjectId(GetDataViewId()));
}

void OL_BaseLobbyHeaderController::FillSettings() {
  Widgets::DataView::IModel* view = FindView();
  if (view == nullptr) return;
  const Settings& s = m_Settings;
  const DB::Category* category = DB::FindCategory(s.m_Category);
  Screens::SetValue(view, "Category", category != nullptr ? category->m_Name : Empty());
  Screens::SetValue(view, "GameMode", s.m_GameMode);
  Screens::SetValue(view, "Laps", s.m_Laps.has_value() ? Decimal(*s.m_Laps) : Empty());
  const DB::WeekendSession* session = DB::FindWeekendSession(s.m_Session);
  Screens::SetValue(view, "Session", session != nullptr ? session->m_Name : Empty());
  TextLib::TextEntry ai = Empty();
  // Switched off gives NO_AI, switched on with a known level gives that level's text, and an unset
  // flag or an unknown level keeps the empty text.
  if (s.m_AiEnabled.has_value() && !*s.m_AiEnabled) {
    ai = Named("NO_AI");
  } else if (s.m_AiEnabled.has_value()) {
    if (const DB::AiDifficulty* level = DB::FindAiDifficulty(s.m_AiLevel)) ai = level->m_Text;
  }
  Screens::SetValue(view, "AILevel", ai);
  const DB::NamedDescribed* policy = DB::FindOLStageSelectionPolicy(s.m_TrackSelection);
  Screens::SetValue(view, "TrackSelection", policy != nullptr ? policy->m_Name : Empty());
  const DB::Track* track = DB::FindTrack(s.m_Track);
  // Without a track record, a known selection policy reads as NOT_SELECTED; with neither, the
  // field is empty.
  Screens::SetValue(view, "TrackText", track != nullptr ? track->m_Name : policy != nullptr ? Named("NOT_SELECTED") : Empty());
  TextLib::TextEntry simulation = Empty();
  // A record comes first; failing that, the free choice is recognised by its identifier's hash,
  // and another identifier leaves the text empty.
  if (const DB::SimulationLevel* level = DB::FindSimulationLevel(s.m_SimulationLevel)) {
    simulation = level->m_Text;
  } else if (s.m_SimulationLevel.GetHash() == CObjectId("OL_SIMULATION_FREE").GetHash()) {
    simulation = Named("OL_SIMULATION_FREE");
  }
  Screens::SetValue(view, "SimulationSelection", simulation);
  SetFlagOrEmpty(view, "CollisionEnabled", s.m_Collisions);
  SetFlagOrEmpty(view, "QualifyingEnabled", s.m_Qualifying);
  // These two fields are written just for an online championship with both numbers set. The stored
  // race counts from 0, so a stored 2 with 5 races shows race 3 of 5.
  if (s.m_GameMode == GameDataIds::kOnlineChampionship && s.m_ChampionshipRaces.has_value() &&
      s.m_ChampionshipRace.has_value()) {
    Screens::SetValue(view, "ChampionshipNumRaces", static_cast<unsigned>(*s.m_ChampionshipRaces));
    // A damaged race number of all ones would wrap to race 0.
    const KIV::uint32 race = *s.m_ChampionshipRace;
    Screens::SetValue(view, "ChampionshipCurrentRace", static_cast<unsigned>(race == 0xFFFFFFFFu ? race : race + 1));
  }
  view->Commit();
}
