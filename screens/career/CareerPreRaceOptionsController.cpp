/*
 * Fills the summary shown before a career race: category, track, rider and bike, race options, lap
 * count and season goals. Fill collects these from the season, race options and options modules
 * plus the database, and writes them into one view. List events are subscribed to in the
 * constructor and handled apart from Fill, by moving the focus in the option list.
 */
#include "screens/career/CareerPreRaceOptionsController.h"

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "db/records/WeekendRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "modules/ModuleInterfaces.h"
#include "screens/career/CareerPageSupport.h"
#include "widgets/views/ViewActions.h"

const ClassID& CareerPreRaceOptionsController::StaticClassId() {
  static const Screens::PageClassId id("CareerPreRaceOptionsController");
  return id;
}

CareerPreRaceOptionsController::CareerPreRaceOptionsController(const ViewControllerCreationArgs& args)
    : ViewController(args) {
  // The handler is a member bound to this object, so the subscription belongs to this page and not
  // to shared state.
  Screens::SubscribeListEvent(m_ItemChanged, this, Screens::kListItemChanged,
                              &CareerPreRaceOptionsController::OnItemChanged);
}

CareerPreRaceOptionsController::~CareerPreRaceOptionsController() = default;

void CareerPreRaceOptionsController::LoadTextureDirectly(const KIV::TString<char>& image) {
  Screens::LoadTextureDirectly(*this, image);
}

bool CareerPreRaceOptionsController::Fill() {
  CMacroController* macro = GetMacroController();
  auto* season = Screens::FindPageModule<ICareerSeasonInfoModule>(macro);
  auto* raceOptions = Screens::FindPageModule<IRaceOptionsModule>(macro);
  auto* options = Screens::FindPageModule<IOptionsModule>(macro);
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  // All three modules and the view are required, and they are tested before the first write, so a
  // failed Fill leaves the view unchanged. The database records looked up later are optional.
  if (season == nullptr || raceOptions == nullptr || options == nullptr || view == nullptr) return false;
  Widgets::DataView::ModelCommitGuard commit(view);
  const CObjectId category = season->GetCurrentCategoryId();
  if (const DB::Category* record = DB::FindCategory(category)) Screens::SetValue(view, "CatogoryImg", record->m_Logo);

  const CObjectId weekendId = season->GetCurrentEventWeekendId();
  KIV::GVariant generic;
  const DB::Track* track = nullptr;
  // The generic picture needs the parameter to be present, to be a boolean and to be true; testing
  // the type first keeps GetBool from being called on another kind of value. In all other cases
  // the event's weekend decides the track.
  if (GetParam("ShowGenericChampImg", generic) && generic.GetType() == KIV::kVariantBool && generic.GetBool()) {
    Screens::SetValue(view, "SelectedTrackName", TextLib::TextEntry::FromKey("NON_SELECTABLE", 0));
    // This branch leaves track null, so the log line at the end reports "none" although the view
    // has a picture and a name.
    Screens::SetValue(view, "TrackImg", KIV::TString<char>("TrackRandom_Icon"));
  } else if (const DB::Weekend* weekend = DB::FindWeekend(weekendId)) {
    // The weekend record leads to the track by id, and either lookup may fail; the track fields
    // are then not written.
    track = DB::FindTrack(weekend->m_Track);
    if (track != nullptr) {
      Screens::SetValue(view, "TrackImg", track->m_Icon);
      Screens::SetValue(view, "SelectedTrackName", track->m_Name);
    }
  }

  // The bike comes from the custom rider's own vehicle id. Without a custom rider none of the
  // rider and bike fields are written, and no texture is loaded.
  if (const DB::IPilot* rider = CareerPages::CustomRider()) {
    Screens::SetValue(view, "BikeImg", rider->GetRidersBikeSmallImage());
    Screens::SetValue(view, "RiderImg", rider->GetPictureImage());
    Screens::SetValue(view, "SelectedRiderName", rider->GetSurname());
    if (const DB::Vehicle* vehicle = DB::FindVehicle(rider->GetVehicleId())) {
      Screens::SetValue(view, "SelectedBikeName", vehicle->m_Name);
    }
    // The custom rider's pictures are made by the game: the view takes them as textures directly.
    LoadTextureDirectly(rider->GetPictureImage());
    LoadTextureDirectly(rider->GetRidersBikeSmallImage());
  }

  // Writes the option rows and also returns the AI difficulty, which is used here only for the
  // log.
  const KIV::int32 difficulty = Screens::FillRaceOptionRows(view, options, raceOptions);
  // The lap count depends on both the category and the weekend, so the same track can give another
  // length in another category. The weekend id is used even when the generic picture hides the
  // track.
  const KIV::int32 laps = raceOptions->GetLapsCount(category, weekendId);
  TextLib::TextEntry length = TextLib::TextEntry::FromKey("OL_RACE_LENGTH", 0);
  length.SetParamUInt(TextLib::TextEntry::ParamName(u"value"), static_cast<KIV::uint32>(laps));
  Screens::SetValue(view, "Length", length);
  Screens::FillRidingHelpsData(view, options);

  const KIV::uint32 points = season->GetTeamPointsObjective();
  Screens::SetValue(view, "TeamObjective", CareerPages::TeamObjective(points));
  const DB::IPilot* opponent = GameData::FindPilot(season->GetActualSpecialOpponentId());
  // Unlike the track fields, this one is written in either case: without an opponent it gets the
  // "EMPTY_STRING" text, so a name from an earlier fill does not stay on the page.
  Screens::SetValue(view, "SpecialOpponent",
                    opponent != nullptr ? opponent->GetCompleteName() : TextLib::TextEntry::FromKey("EMPTY_STRING", 0));
  CareerPages::Log().Info("career pre-race: track %s, %d lap(s), AI difficulty %d, team objective %u point(s), "
                          "special opponent %s",
                          track != nullptr ? CareerPages::ForLog(track->m_Name).c_str() : "none",
                          static_cast<int>(laps), static_cast<int>(difficulty), points,
                          opponent != nullptr ? CareerPages::ForLog(opponent->GetCompleteName()).c_str() : "none");
  return true;
}

// Reacts only to the option list; events of other lists return before anything is touched.
void CareerPreRaceOptionsController::OnItemChanged(Widgets::ListEventParam& param) {
  if (!Screens::IsListEventFor(param.m_szName, kOptionList)) return;
  // Both variables exist to satisfy the call to MoveListFocus; nothing here reads them afterwards.
  unsigned int was = 0;
  bool restarted = false;
  Screens::MoveListFocus(*this, Screens::FindDataView(kDataView), static_cast<unsigned int>(param.m_iItem), was, restarted);
}
