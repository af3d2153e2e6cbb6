/*
 * Shows a time attack's laps in the pit box and grades each lap and sector against the best times.
 * OnEnter reads the validity filter and the colours, copies the three reference laps from the
 * results module and then calls Fill, which fetches the lap list and writes the view. EvaluateLap
 * and EvaluateSector work on those copies, so the copies and the colours must be in place before
 * Fill. The grades therefore stay fixed to the moment of entry, until OnEnter runs again.
 */
#include "screens/race/TimeAttackBoxSessionInfoController.h"

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "db/records/WeekendRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/GVariant.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "screens/common/PageContract.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"

namespace {

const KIV::LogContext& TimeAttackBoxLog() {
  static const KIV::LogContext log("/UI/Controller/TimeAttackBox");
  return log;
}

// Sets both the number of sector rows and the index limit in EvaluateSector, so it must not exceed
// the length of SectorTimes.
constexpr int kSectors = 3;
constexpr KIV::uint16 kLapIndexDigits = 3;

// Converts the channels to float without scaling them: a channel of 255 becomes 255.0, not 1.0.
KIV::GVector4 ColourValue(const KIV::GColor& colour) {
  KIV::GVector4 value;
  value.Set(static_cast<float>(colour.r), static_cast<float>(colour.g), static_cast<float>(colour.b),
            static_cast<float>(colour.a));
  return value;
}

// The rider's complete name; the empty text without a rider the database knows.
TextLib::TextEntry RiderName(const CObjectId& riderId) {
  const DB::IPilot* rider = GameData::FindPilot(riderId);
  return rider != nullptr ? rider->GetCompleteName() : TextLib::TextEntry();
}

// A missing maker gives an empty name, so callers can pass a lookup's result without testing it.
KIV::TString<char> ConstructorPicture(const DB::VehiclesConstructor* maker) {
  return maker != nullptr ? maker->m_Manufacturer : KIV::TString<char>();
}

}  // namespace

const ClassID& TimeAttackBoxSessionInfoController::StaticClassId() {
  static const Screens::PageClassId id("TimeAttackBoxSessionInfoController");
  return id;
}

TimeAttackBoxSessionInfoController::TimeAttackBoxSessionInfoController(const ViewControllerCreationArgs& args)
    : ViewController(args) {}

TimeAttackBoxSessionInfoController::~TimeAttackBoxSessionInfoController() { m_Laps.Free(); }

// A colour changes only if the table has its name. Without a page factory, a player or an entry,
// the white default stays and the page still works.
void TimeAttackBoxSessionInfoController::ReadColours() {
  Widgets::Descriptors::CPageFactory* pages = Widgets::Descriptors::CPageFactory::GetInstance();
  CZL_ZPlayer* player = pages != nullptr ? pages->GetPlayer() : nullptr;
  if (player == nullptr) return;
  const struct {
    const char* name;
    KIV::GColor* colour;
  } named[] = {{"PLAYER_BEST", &m_PlayerBestColour}, {"SESSION_BEST", &m_SessionBestColour}, {"NOT_BEST", &m_NotBestColour}};
  for (const auto& entry : named) {
    KIV::uint32 packed = 0;
    if (player->GetColorTable().Find(CObjectId(entry.name), &packed)) *entry.colour = KIV::GColor::FromPacked(packed);
  }
}

void TimeAttackBoxSessionInfoController::OnEnter() {
  m_pResults = Screens::FindPageModule<ITimeAttackResultsModule>(GetMacroController());
  KIV::GVariant validOnly;
  // A parameter that is absent or not a bool leaves the filter at its default, which is to list
  // valid laps only.
  if (GetParam(kValidOnlyParam, validOnly) && validOnly.GetType() == KIV::kVariantBool) m_bValidOnly = validOnly.GetBool();
  ReadColours();
  if (m_pResults == nullptr) {
    TimeAttackBoxLog().Info("the box page has no time-attack results to show");
    return;
  }
  // Counted with the same filter that Fill passes to ListLaps; the row numbers rely on the count
  // and the list agreeing.
  m_iLapCount = m_pResults->GetLapCount(m_bValidOnly);
  m_BestOverall = *m_pResults->GetBestLap();
  m_SessionBest = *m_pResults->GetSessionBest();
  m_IdealLap = *m_pResults->GetIdealLap();
  Fill();
}

// The tests run from the strictest grade down, and the first match wins. With a player's best of
// 90.0 s and a session best of 91.5 s, 90.0 is "Player_Best", 91.2 is "Session_Best" and 92.0 is
// "Not_Best". Every path sets the colour if the caller asks for one; null is accepted.
CObjectId TimeAttackBoxSessionInfoController::EvaluateLap(float time, KIV::GColor* colour) const {
  if (time <= m_BestOverall.LapTime) {
    if (colour != nullptr) *colour = m_PlayerBestColour;
    return CObjectId("Player_Best");
  }
  if (time <= m_SessionBest.LapTime) {
    if (colour != nullptr) *colour = m_SessionBestColour;
    return CObjectId("Session_Best");
  }
  if (colour != nullptr) *colour = m_NotBestColour;
  return CObjectId("Not_Best");
}

// The session's bar is the ideal lap's sector time, not the sector of the session's best lap. The
// range check also protects the array reads below, so a bad sector number yields "Not_Best"
// instead of reading outside SectorTimes.
CObjectId TimeAttackBoxSessionInfoController::EvaluateSector(int sector, float time, KIV::GColor* colour) const {
  // A sector without a time (a track without checkpoints) is no best, however the bests read.
  if (sector < 0 || sector >= kSectors || time >= TimeAttackLap::kNoTime) {
    if (colour != nullptr) *colour = m_NotBestColour;
    return CObjectId("Not_Best");
  }
  // Both limits must be met, because the best lap need not hold the fastest sector. With 30.0 s in
  // the best lap and 29.8 s in the ideal lap, a 29.9 s sector beats the first but not the second,
  // and ends as "Not_Best". With an ideal of 30.4 s, a 30.0 s sector is "Player_Best" and a 30.2 s
  // one "Session_Best".
  if (time <= m_BestOverall.SectorTimes[sector] && time <= m_IdealLap.SectorTimes[sector]) {
    if (colour != nullptr) *colour = m_PlayerBestColour;
    return CObjectId("Player_Best");
  }
  if (time <= m_IdealLap.SectorTimes[sector]) {
    if (colour != nullptr) *colour = m_SessionBestColour;
    return CObjectId("Session_Best");
  }
  if (colour != nullptr) *colour = m_NotBestColour;
  return CObjectId("Not_Best");
}

// Needs m_pResults, which it uses without a test; OnEnter returns before this call when the module
// is missing.
void TimeAttackBoxSessionInfoController::Fill() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  auto* choices = Screens::FindPageModule<IPlayerChoices>(GetMacroController());
  // Empties the list so that laps from an earlier entry can't remain in it.
  m_Laps.Clear();
  m_pResults->ListLaps(m_Laps, m_bValidOnly);
  TimeAttackBoxLog().Info("the box shows %d lap(s), the session's best %.3f s, the player's best %.3f s", m_Laps.Count(),
                          static_cast<double>(m_SessionBest.LapTime), static_cast<double>(m_BestOverall.LapTime));
  // Guards the read of element 0, as a session may have no laps that pass the filter.
  if (!m_Laps.IsEmpty()) {
    const TimeAttackLap& newest = m_Laps[0];
    TimeAttackBoxLog().Info("the newest lap, %d: %.3f s, sectors %.3f %.3f %.3f s", static_cast<int>(newest.LapNumber),
                            static_cast<double>(newest.LapTime), static_cast<double>(newest.SectorTimes[0]),
                            static_cast<double>(newest.SectorTimes[1]), static_cast<double>(newest.SectorTimes[2]));
  }
  // The lap list is already loaded and logged at this point, so GetLaps works even if the page has
  // no view.
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);

  const CObjectId playerRider = choices != nullptr ? choices->GetPilotId(0) : CObjectId();
  if (choices != nullptr) {
    if (const DB::Weekend* weekend = DB::FindWeekend(choices->GetWeekendId())) {
      Screens::SetValue(view, "WeekendName", weekend->m_Name);
    }
    if (const DB::Track* track = DB::FindTrack(choices->GetTrackId())) {
      Screens::SetValue(view, "TrackImg", track->m_TimeAttackPicture);
      Screens::SetValue(view, "BkgTrackImg", track->m_Picture);
    }
  }

  // The player's best on the track: his name, and the maker of the bike that rode it (the player's
  // own bike when the record names none).
  Screens::SetValue(view, "PlayerBestLap/IsValid", m_BestOverall.Valid);
  if (choices != nullptr) {
    Screens::SetValue(view, "PlayerBestLap/PilotName", RiderName(playerRider));
    const CObjectId* vehicle = m_pResults->GetVehicleId();
    const DB::VehiclesConstructor* maker =
        vehicle != nullptr && !vehicle->IsEmpty() ? DB::FindVehicleConstructorOfVehicle(*vehicle)
                                                        : GameData::FindPilotVehicleConstructor(playerRider);
    Screens::SetValue(view, "PlayerBestLap/ConstructorImg", ConstructorPicture(maker));
  }
  // The time is written only for a valid record; "IsValid" above is written either way, so the
  // page can tell the two cases apart.
  if (m_BestOverall.Valid) Screens::SetValue(view, "PlayerBestLap/LapTime", m_BestOverall.LapTime);

  // Unlike the record above, the maker here comes from the rider alone and not from the results
  // module's vehicle id. An unknown rider leaves both fields unwritten.
  if (choices != nullptr && GameData::FindPilot(playerRider) != nullptr) {
    Screens::SetValue(view, "SessionBestLap/PilotName", RiderName(playerRider));
    Screens::SetValue(view, "SessionBestLap/ConstructorImg",
                      ConstructorPicture(GameData::FindPilotVehicleConstructor(playerRider)));
  }
  if (m_SessionBest.Valid) {
    Screens::SetValue(view, "SessionBestLap/LapTime", m_SessionBest.LapTime);
    // The record minus the session's best, so a slower session gives a negative number: 90.0 -
    // 91.5 = -1.5.
    Screens::SetValue(view, "SessionBestLap/BestLapTimeDelta", m_BestOverall.LapTime - m_SessionBest.LapTime);
  }

  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Laps");
  if (rows == nullptr) return;
  rows->Resize(static_cast<unsigned>(m_Laps.Count()));
  for (int i = 0; i < m_Laps.Count(); ++i) {
    const TimeAttackLap& lap = m_Laps[i];
    const unsigned row = static_cast<unsigned>(i);
    TextLib::TextEntry index;
    // The list runs newest first, so the numbers count down: with 5 laps, row 0 shows 5 and row 4
    // shows 1. This is a position in the filtered list, while "LapNum" carries the lap's own
    // number.
    index.SetIntPadded(m_iLapCount - i, kLapIndexDigits);
    Screens::SetRowValue(rows, row, "LapIndexTxt", index);
    Screens::SetRowValue(rows, row, "LapNum", static_cast<unsigned>(lap.LapNumber));
    Screens::SetRowValue(rows, row, "LapTime", lap.LapTime);
    Screens::SetRowValue(rows, row, "IsValid", lap.Valid);
    KIV::GColor colour;
    // This call fills colour, so it has to come before the line that writes "ColorEvaluation". The
    // same variable serves the sectors below, where the order matters again.
    Screens::SetRowValue(rows, row, "LapEvaluation", EvaluateLap(lap.LapTime, &colour));
    Screens::SetRowValue(rows, row, "ColorEvaluation", ColourValue(colour));
    Widgets::DataView::IModel* item = rows->GetItem(row);
    Widgets::DataView::IArrayModel* sectors = Screens::FindArrayChild(item, "Sectors");
    // A row without a "Sectors" child keeps the lap values just written, and the loop goes on with
    // the next lap.
    if (sectors == nullptr) continue;
    sectors->Resize(kSectors);
    for (int s = 0; s < kSectors; ++s) {
      const unsigned srow = static_cast<unsigned>(s);
      Screens::SetRowValue(sectors, srow, "SectorTime", lap.SectorTimes[s]);
      Screens::SetRowValue(sectors, srow, "SectorEvaluation", EvaluateSector(s, lap.SectorTimes[s], &colour));
      Screens::SetRowValue(sectors, srow, "ColorEvaluation", ColourValue(colour));
    }
  }
}
