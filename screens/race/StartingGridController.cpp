/*
 * Fills the starting grid page from the loaded race and keeps its three row labels in step with
 * the list. OnEnter picks up the modules and the category, which decides the page size, and then
 * calls Fill once. Fill walks the slots of the grid that FindGrid returns, matches a slot to its
 * race vehicle and writes the slot's row in "Sources". Later changes come from OnListEvent, which
 * touches just the row labels. The page size must be set before Fill runs, because the row count
 * and the scroll count are worked out from it.
 */
#include "screens/race/StartingGridController.h"

#include "db/DBLookups.h"
#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/ProfileRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "db/records/WeekendRecords.h"
#include "career/CareerModuleInterfaces.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/results/ItemResults.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/StartingGridRaceElement.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/race/VehicleData.h"
#include "genericlib/math/GVector.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace {

const KIV::LogContext& StartingGridLog() {
  static const KIV::LogContext log("/UI/Controller/StartingGrid");
  return log;
}

TextLib::TextEntry GridKeyText(const char* key, KIV::uint16 index) {
  TextLib::TextEntry entry;
  entry.SetKeyName(key, index);
  return entry;
}

// Linear search by participant id, since a grid slot names a participant and not a vehicle index.
// Null means that no vehicle of the race carries the id; Fill then leaves that slot's row without
// data.
const CAbsVehicleData* GridVehicleOf(const CAbsRace& race, const CObjectId& participant) {
  for (int i = 0; i < race.GetParticipantCount(); ++i) {
    const CAbsVehicleData* data = race.GetVehicleData(i);
    if (data != nullptr && data->ParticipantHash.GetId() == participant) return data;
  }
  return nullptr;
}

// The caller must have checked vehicle.Vehicle, which is read here without a test. The local human
// test comes first, so a player's own row never gets the rival's state; without the queries module
// there are no rival marks.
const char* GridRowState(const CAbsVehicleData& vehicle, const CObjectId& participant, int localPlayers,
                     ICareerDynamicQueriesModule* queries) {
  if (vehicle.Vehicle->IsLocalHuman()) {
    if (localPlayers <= 1) return "State_Player";
    return participant == CObjectId("Player1") ? "State_Player_P2" : "State_Player_P1";
  }
  if (queries != nullptr && queries->IsSpecialOpponent(vehicle.ParticipantHash)) return "State_VS";
  return "State_Default";
}

}  // namespace

const ClassID& StartingGridController::StaticClassId() {
  static const Screens::PageClassId id("StartingGridController");
  return id;
}

StartingGridController::StartingGridController(const ViewControllerCreationArgs& args) : ViewController(args) {}

StartingGridController::~StartingGridController() { m_ListHandler.Leave(); }

// The division drops the remainder and one screen is added: 22 riders at 9 to a screen give (2 +
// 1) * 9 = 27 rows, and 18 riders also give 27. A page size of 0 returns the rider count and so
// avoids dividing by zero.
KIV::uint32 StartingGridController::RowCount(KIV::uint32 riders, KIV::uint32 pageSize) {
  if (pageSize == 0) return riders;
  return (riders / pageSize + 1) * pageSize;
}

// Three items share a row, so item 7 gives 7 / 3 + 1 = 3. Zero and negative items, such as a list
// without a focus, give row 1.
int StartingGridController::FirstRowLabel(int item) { return item <= 0 ? 1 : item / 3 + 1; }

// Null covers three cases: no race, a race without a state machine, and an element of that name
// which is missing or of another type, as the dynamic_cast turns both into null.
StartingGridRaceElement* StartingGridController::FindGrid(CAbsRace* race) {
  RaceFsm* fsm = race != nullptr ? race->GetRaceFsm() : nullptr;
  if (fsm == nullptr) return nullptr;
  return dynamic_cast<StartingGridRaceElement*>(fsm->GetElements().FindElement(CObjectId("StartingGrid")));
}

void StartingGridController::OnEnter() {
  Screens::SubscribeListEvent(m_ListHandler, this, Screens::kListItemChanged, &StartingGridController::OnListEvent);
  m_pChoices = Screens::FindPageModule<IPlayerChoices>(GetMacroController());
  m_pParticipants = Screens::FindPageModule<IParticipantsModule>(GetMacroController());
  if (m_pChoices != nullptr) {
    const CObjectId* category = m_pChoices->GetCategoryId();
    m_Category = category != nullptr ? *category : CObjectId();
    const DB::Category* record = DB::FindCategory(m_Category);
    // The same category flag picks the picture layout in Fill, so page size and layout have to
    // change together. A category that the database lacks gets the text size.
    m_uPageSize = record != nullptr && record->m_PreferPicNumber ? kPicturePageSize : kTextPageSize;
  }
  Fill();
}

void StartingGridController::Fill() {
  CAbsRace* race = GetCurrentRace();
  const StartingGridRaceElement* grid = FindGrid(race);
  const KIV::uint32 riders = grid != nullptr ? static_cast<KIV::uint32>(grid->GetSlots().Count()) : 0u;
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (view == nullptr || m_pChoices == nullptr || m_pParticipants == nullptr) {
    StartingGridLog().Info("starting grid: %u slot(s), no grid page to fill", riders);
    return;
  }
  // The guard lives until the function returns, so it also spans the early returns below.
  Widgets::DataView::ModelCommitGuard commit(view);
  if (const DB::Track* track = DB::FindTrack(m_pChoices->GetTrackId())) {
    view->SetBoolAt("IsFirstCornerToLeft", track->m_FirstCornerToLeft);
  }
  if (const DB::Weekend* weekend = DB::FindWeekend(m_pChoices->GetWeekendId())) {
    Screens::SetValue(view, "TrackName", weekend->m_Name);
  }
  const DB::Category* category = DB::FindCategory(m_Category);
  const bool pictures = category != nullptr && category->m_PreferPicNumber;
  view->SetBoolAt("PreferPicNumber", pictures);
  // Track, weekend and layout values are already written here, so the page keeps its heading even
  // when there is no grid to list.
  if (race == nullptr || grid == nullptr) return;

  const KIV::uint32 rows = RowCount(riders, m_uPageSize);
  // The count is unsigned, so riders - 1 would wrap around for an empty grid. The result is the
  // index of the last screen that holds a rider: 22 riders at 9 to a screen give 21 / 9 = 2, and
  // 18 give 1.
  if (riders > 0) Screens::SetValue(view, "ScrollCount", (riders - 1) / m_uPageSize);
  Widgets::DataView::IArrayModel* sources = Screens::FindArrayChild(view, "Sources");
  // Sized to whole screens, so there are rows past the last rider; the loop below stops at the
  // rider count and leaves those alone. "Textures" gets one entry for each rider instead.
  if (sources != nullptr) sources->Resize(rows);
  if (pictures) {
    if (Widgets::DataView::IArrayModel* textures = Screens::FindArrayChild(view, "Textures")) textures->Resize(riders);
  }
  if (sources == nullptr) return;

  int filled = 0;
  unsigned playerSlot = 0;
  const int localPlayers = m_pChoices->GetNumPlayers();
  auto* queries = Screens::FindPageModule<ICareerDynamicQueriesModule>(GetMacroController());
  auto* profile = Screens::FindPageModule<IMyZEProfile>(GetMacroController());
  for (KIV::uint32 e = 0; e < riders && e < sources->GetCount(); ++e) {
    const StartingGridRaceElement::StartingOrderEntry* entry = grid->GetSlots()[static_cast<int>(e)];
    const CAbsVehicleData* vehicle = entry != nullptr ? GridVehicleOf(*race, entry->Participant) : nullptr;
    Widgets::DataView::IModel* item = sources->GetItem(e);
    // A skipped slot still keeps its row, since e indexes slots and rows alike and later riders
    // must not move up.
    if (vehicle == nullptr || vehicle->Vehicle == nullptr || item == nullptr) continue;
    const bool custom = GameData::IsCustomPilotId(vehicle->PilotHash);
    item->SetBoolAt("IsCustom", custom);
    item->SetStringAt("State", KIV::TString<char>(GridRowState(*vehicle, entry->Participant, localPlayers, queries)));
    const DB::IPilot* rider = GameData::FindPilot(vehicle->PilotHash);
    // An unknown rider leaves a row with its state and custom mark but no name, number or
    // position, and it isn't counted as filled.
    if (rider == nullptr) continue;
    // Only the picture layout with a known nation gets a colour. Regular riders get plain white; a
    // custom rider gets the profile's colour, and no value is written if that can't be found.
    if (pictures && DB::FindNation(rider->GetNationId()) != nullptr) {
      KIV::GVector4 colour;
      const DB::Color* own = custom && profile != nullptr ? DB::FindColor(profile->GetRiderColor()) : nullptr;
      if (!custom) {
        colour.Set(255.0f, 255.0f, 255.0f, 255.0f);
        Screens::SetValue(item, "RiderColor", colour);
      } else if (own != nullptr) {
        colour.Set(static_cast<float>(own->m_R), static_cast<float>(own->m_G), static_cast<float>(own->m_B), 255.0f);
        Screens::SetValue(item, "RiderColor", colour);
      }
    }
    Screens::SetValue(item, "Name", rider->GetSurname());
    Screens::SetValue(item, "Number", static_cast<int>(rider->GetNumber()));
    Screens::SetValue(item, "Position", static_cast<unsigned>(entry->Position));
    ++filled;
    // Keeps the first local player met in slot order; 0 stands for none yet. The value is used
    // only in the log line at the end.
    if (vehicle->Vehicle->IsLocalHuman() && playerSlot == 0) playerSlot = static_cast<unsigned>(entry->Position);

    // The sources of the time run from weakest to strongest, each replacing the one before: play
    // results set a keyed text, then a black flag or a qualifying lap overrides it. "Time" is
    // written only if one of them applied.
    bool hasTime = false;
    TextLib::TextEntry time;
    if (vehicle->Vehicle->GetPlayResults() != nullptr) {
      time = GridKeyText("EMPTY_STRING", 2);
      hasTime = true;
    }
    const GameData::Participant* participant = m_pParticipants->FindParticipant(vehicle->ParticipantHash);
    const auto* info = participant != nullptr ? participant->FindAddOn<GameData::ParticipantInfoAddOn>() : nullptr;
    // Stays null without the add-on, without a qualifying item, or when the item is another kind
    // of result, and the time chosen above then stands.
    const auto* qualifying =
        info != nullptr ? dynamic_cast<const GameData::BaseQualifyingItemResults*>(info->QualifyingItem) : nullptr;
    if (qualifying != nullptr) {
      // The flag is tested before the lap, so a black-flagged rider shows no lap time even if one
      // was set. The lap itself needs a time above zero and exactly one local player.
      if (qualifying->BlackFlag) {
        time = GridKeyText("EMPTY_STRING", 2);
        hasTime = true;
      } else if (qualifying->BestLapTime > 0.0f && localPlayers == 1) {
        TextLib::TextEntry::SetTimeSeconds(time, qualifying->BestLapTime, 3, "TIME_FORMAT_2", 0);
        hasTime = true;
      }
    }
    if (hasTime) Screens::SetValue(item, "Time", time);
  }
  StartingGridLog().Info("starting grid: %d of %u slot(s) shown, %u to a screen (%u rows), the first local player in slot %u",
                         filled, riders, m_uPageSize, rows, playerSlot);
}

// The event's source isn't checked, only its item index. Item 7 gives the labels 3, 4 and 5;
// without the view there is nothing to update.
void StartingGridController::OnListEvent(Widgets::ListEventParam& event) {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (view == nullptr) return;
  const int first = FirstRowLabel(event.m_iItem);
  Widgets::DataView::ModelCommitGuard commit(view);
  Screens::SetValue(view, "Row1", first);
  Screens::SetValue(view, "Row2", first + 1);
  Screens::SetValue(view, "Row3", first + 2);
}
