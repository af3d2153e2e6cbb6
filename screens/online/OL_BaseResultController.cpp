/*
 * Fills the columns that online result tables share and keeps the page's links to the game's
 * modules. The constructor looks the modules up and subscribes to result updates and list events;
 * entering stores the local peer id and then has the derived page fill itself. Rows are tied to
 * participants through m_Shown, whose order must match the list, because a list event brings only
 * a row index. Any module may be null, so the row helpers test for it and fall back to blank or
 * false answers.
 */
#include "screens/online/OL_BaseResultController.h"

#include <cmath>

#include "db/DBLookups.h"
#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/ProfileRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/online/PlayerData.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/math/GVector.h"
#include "genericlib/text/TextEntry.h"
#include "modules/ModuleInterfaces.h"
#include "online/session/OnlineSessionBase.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"
#include "widgets/racing/FormatTimeGapText.h"

namespace {

// Decides two things in WriteRiderColumns: whether the profile colour may be used, and whether the
// maker is looked up by team or by rider.
bool IsCustomRider(const CObjectId& id) {
  for (const CObjectId& custom : GameDataIds::kCustomPilots) {
    if (custom == id) return true;
  }
  return false;
}

// A time beyond any race keeps its value: rounding it would overflow.
float Round3(float value) {
  // NaN, infinities and magnitudes above 1,000,000 pass through unrounded; 83.4567 comes out as
  // about 83.457.
  if (!std::isfinite(value) || std::fabs(value) > 1.0e6f) return value;
  return RoundTo3Decimals(value);
}

}  // namespace

const ClassID& OL_BaseResultController::StaticClassId() {
  static const Screens::PageClassId id("OL_BaseResultController", OL_BaseController::StaticClassId());
  return id;
}

OL_BaseResultController::OL_BaseResultController(const ViewControllerCreationArgs& args) : OL_BaseController(args) {
  CMacroController* macro = GetMacroController();
  // The lookups are made once and the pointers kept, so a module not found here stays null for the
  // whole life of the page.
  m_pChoices = Screens::FindPageModule<IPlayerChoices>(macro);
  m_pRaceOptions = Screens::FindPageModule<IRaceOptionsModule>(macro);
  m_pParticipants = Screens::FindPageModule<IParticipantsModule>(macro);
  m_pResults = Screens::FindPageModule<IInRaceResults>(macro);
  m_UpdateHandler.Bind(this, &OL_BaseResultController::OnUpdateResults);
  m_UpdateHandler.Subscribe("Race/UpdateResults");
  Screens::SubscribeListEvent(m_ListHandler, this, Screens::kListItemChanged, &OL_BaseResultController::OnListEvent);
}

OL_BaseResultController::~OL_BaseResultController() {
  // Both handlers hold this object, so they leave before its members are torn down and no event
  // can reach a half-destroyed page.
  m_UpdateHandler.Leave();
  m_ListHandler.Leave();
}

void OL_BaseResultController::ReadLocalGuid() {
  const ONLINE::OnlineSessionBase* session = GetOnlineSession();
  // 0 stands for having no session.
  m_uLocalGuid = session != nullptr ? session->GetLocalPeerId() : 0;
}

void OL_BaseResultController::OnEnter() {
  // The id has to be read first, so that FillPage can already tell the local player's row by it.
  ReadLocalGuid();
  FillPage();
}

const ParticipantId* OL_BaseResultController::RowParticipant(int row) const {
  return row >= 0 && row < m_Shown.Count() ? &m_Shown[row] : nullptr;
}

void OL_BaseResultController::OnListEvent(Widgets::ListEventParam& event) {
  const ParticipantId* participant = RowParticipant(event.m_iItem);
  if (participant == nullptr || m_pParticipants == nullptr) return;
  // The highlight moves only when the module still knows the participant; an index outside the
  // rows or an unknown participant leaves the former one in place.
  if (const GameData::Participant* known = m_pParticipants->FindParticipant(*participant)) m_Highlighted = known->GetId();
}

bool OL_BaseResultController::IsDisconnected(const ParticipantId& participant) {
  const GameData::Participant* known = m_pParticipants != nullptr ? m_pParticipants->FindParticipant(participant) : nullptr;
  const auto* info = known != nullptr ? known->FindAddOn<GameData::OLParticipantInfoAddOn>() : nullptr;
  // A participant without the online add-on, or one the module does not know, counts as still
  // connected.
  return info != nullptr && info->HasLeft != 0;
}

bool OL_BaseResultController::IsLocalRow(const ParticipantId& participant) {
  return m_pParticipants != nullptr && m_pParticipants->IsHuman(participant) && m_pParticipants->IsLocal(participant);
}

void OL_BaseResultController::TimeText(TextLib::TextEntry& out, float seconds) {
  TextLib::TextEntry::SetTimeSeconds(out, Round3(seconds), 3, "TIME_FORMAT_2", 0);
}

void OL_BaseResultController::GapText(TextLib::TextEntry& out, float seconds) {
  FormatTimeGapText(out, Round3(seconds), 3, false);
}

void OL_BaseResultController::KeyText(TextLib::TextEntry& out, const char* key, KIV::uint16 index) {
  out.SetKeyName(key, index);
}

bool OL_BaseResultController::WriteRiderColumns(Widgets::DataView::IModel* item, const ParticipantId& participant,
                                                bool withNation, bool customLook, bool withMaker) {
  if (item == nullptr) return false;
  const GameData::Participant* known = m_pParticipants != nullptr ? m_pParticipants->FindParticipant(participant) : nullptr;
  const CObjectId riderId = m_pParticipants != nullptr ? m_pParticipants->GetRiderId(participant) : CObjectId();
  const DB::IPilot* rider = GameData::FindPilot(riderId);
  // The online display name wins over the rider's database name. When neither can be had, the
  // "Name" column is not written and keeps what it held.
  if (const auto* info = known != nullptr ? known->FindAddOn<GameData::OLParticipantInfoAddOn>() : nullptr) {
    Screens::SetValue(item, "Name", info->GetDisplayName());
  } else if (known != nullptr && rider != nullptr) {
    Screens::SetValue(item, "Name", rider->GetCompleteName());
  }
  TextLib::TextEntry level;
  // The blank entry is the starting value and is written for AI riders and for players whose data
  // cannot be found, so a reused row never keeps the level of the participant shown there before.
  KeyText(level, "EMPTY_STRING", 5);
  if (m_pParticipants != nullptr && m_pParticipants->IsHuman(participant)) {
    const ONLINE::OnlineSessionBase* session = GetOnlineSession();
    const ONLINE::PlayerDataRef data = session != nullptr ? session->GetPlayerData(participant.GetKey()) : ONLINE::PlayerDataRef();
    if (const DB::SimulationLevel* sim = data ? DB::FindSimulationLevel(data->SimulationLevelId) : nullptr) level = sim->m_Text;
  }
  Screens::SetValue(item, "SimLevel", level);
  const CObjectId* categoryId = m_pChoices != nullptr ? m_pChoices->GetCategoryId() : nullptr;
  const DB::Category* category = categoryId != nullptr ? DB::FindCategory(*categoryId) : nullptr;
  // Only a category that prefers picture numbers turns this off; with no category the number is
  // text.
  item->SetBoolAt("IsTextNumber", category == nullptr || !category->m_PreferPicNumber);
  // From here on the columns need the rider's record, so an unknown rider ends the row with the
  // name and level handling done and false returned.
  if (rider == nullptr) return false;
  const bool custom = IsCustomRider(riderId);
  Screens::SetValue(item, "DriverNum", static_cast<int>(rider->GetNumber()));
  KIV::GVector4 colour;
  // White is the default and stays when the rider is not a custom one, customLook is off, or the
  // profile or its colour is not found. Components run from 0 to 255, not from 0 to 1.
  colour.Set(255.0f, 255.0f, 255.0f, 255.0f);
  if (custom && customLook) {
    if (auto* profile = Screens::FindPageModule<IMyZEProfile>(GetMacroController())) {
      if (const DB::Color* own = DB::FindColor(profile->GetRiderColor())) {
        colour.Set(static_cast<float>(own->m_R), static_cast<float>(own->m_G), static_cast<float>(own->m_B), 255.0f);
      }
    }
  }
  Screens::SetValue(item, "DriverColor", colour);
  if (withNation) {
    if (const DB::Nation* nation = DB::FindNation(rider->GetNationId())) Screens::SetValue(item, "Nation", nation->m_Name);
  }
  // A custom rider's maker comes from the team he rides for, any other rider's from his own id.
  const DB::VehiclesConstructor* maker = custom ? GameData::FindTeamVehicleConstructor(rider->GetTeamId())
                                                : GameData::FindPilotVehicleConstructor(riderId);
  if (maker != nullptr) {
    // The maker's name is left out for custom riders even when withMaker is set, while the logo
    // below is written for both kinds.
    if (withMaker && !custom) Screens::SetValue(item, "Manufacturer", maker->m_Name);
    item->SetStringAt("ManufacturerLogo", maker->m_Manufacturer);
  }
  return true;
}
