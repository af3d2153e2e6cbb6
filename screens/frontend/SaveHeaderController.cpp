/*
 * Shows the content of a save on a panel before it is loaded. OnEnter takes the header from the
 * save-header module and picks the title by its type, then Fill writes the date and title and, for
 * a header that also describes a race weekend, the rider, team, track and session. Fill is static
 * and uses nothing of the page, so it can run without a controller.
 */
#include "screens/frontend/SaveHeaderController.h"

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "genericlib/text/TextEntry.h"
#include "modules/ModuleInterfaces.h"
#include "modules/saves/SaveHeaders.h"
#include "kiv/core/LogContext.h"
#include "screens/common/SmallHelpers.h"
#include "screens/frontend/SaveSelectionPageView.h"

const ClassID& SaveHeaderController::StaticClassId() {
  static const Screens::PageClassId id("SaveHeaderController");
  return id;
}

void SaveHeaderController::OnEnter() {
  ISaveHeaderModule* module = Screens::FindPageModule<ISaveHeaderModule>(m_pMacroController);
  // A header the mode registered but found nothing to load for (no save, or a weekend not started)
  // describes no save: the panel keeps what it showed.
  if (module == nullptr || !module->IsLoadable()) return;
  SaveGame::BaseSaveHeader* header = module->GetHeader();
  if (header == nullptr) return;
  // The type only chooses the title key. Which fields get filled is decided later, in Fill, by the
  // header's class.
  switch (header->GetHeaderType()) {
    case SaveGame::BaseSaveHeader::kTypeChampionship:
      Fill(*header, "CHAMPIONSHIP_MODE");
      break;
    case SaveGame::BaseSaveHeader::kTypeGrandPrix:
      Fill(*header, "GRAND_PRIX_MODE");
      break;
    default:
      break;
  }
}

// True means only that the view was found and the date and title were written. The rider, team or
// track may still be missing.
bool SaveHeaderController::Fill(const SaveGame::BaseSaveHeader& header, const char* titleKey) {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (view == nullptr) return false;
  Widgets::DataView::ModelCommitGuard commit(view);
  using Param = TextLib::TextEntry::ParamName;
  // The order of the date parts comes from the localized format text. The code only supplies
  // values by parameter name, so these names must match the ones used in that text.
  TextLib::TextEntry date = TextLib::TextEntry::FromKey("DATE_TIME_FORMAT", 0);
  // The stored bytes are signed: an unset field shows as -1, never as 255.
  date.SetParamInt(Param(u"yyyy"), header.Year);
  date.SetParamInt(Param(u"mm"), header.Month);
  date.SetParamInt(Param(u"dd"), header.Day);
  date.SetParamInt(Param(u"hh"), header.Hour);
  date.SetParamInt(Param(u"min"), header.Minute);
  date.SetParamInt(Param(u"ss"), header.Second);
  Screens::SetValue(view, "Date", date);
  Screens::SetValue(view, "Title", TextLib::TextEntry::FromKey(titleKey, 0));

  const auto* weekend = dynamic_cast<const SaveGame::ChampSaveHeader*>(&header);
  // A header of another class has no weekend data. It still counts as filled, with the date and
  // title alone.
  if (weekend == nullptr) return true;
  // The dashes stand for missing records in the log line only; the panel's own field is left alone
  // in that case.
  std::string rider = "-", team = "-", track = "-";
  if (const DB::IPilot* pilot = GameData::FindPilot(weekend->PilotHash)) {
    Screens::SetValue(view, "Rider", pilot->GetCompleteName());
    rider = Screens::ShownTextUtf8(pilot->GetCompleteName());
  }
  if (const DB::Team* record = DB::FindTeam(weekend->TeamId)) {
    Screens::SetValue(view, "Team", record->m_Name);
    team = Screens::ShownTextUtf8(record->m_Name);
  }
  if (const DB::Track* record = DB::FindTrack(weekend->TrackId)) {
    Screens::SetValue(view, "Track", record->m_Name);
    track = Screens::ShownTextUtf8(record->m_Name);
  }
  // Unlike the three lookups above, the session is written without a check, from the session
  // identifier together with the weekend set it belongs to.
  const TextLib::TextEntry session = DB::GetWeekendSessionName(weekend->SessionId, weekend->WeekendSetId);
  Screens::SetValue(view, "Session", session);
  SaveSlotsLog().Info("save header panel: %s, rider %s, team %s, track %s, session %s",
                      Screens::ShownTextUtf8(TextLib::TextEntry::FromKey(titleKey, 0)).c_str(), rider.c_str(),
                      team.c_str(), track.c_str(), Screens::ShownTextUtf8(session).c_str());
  return true;
}
