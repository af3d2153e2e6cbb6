/*
 * Keeps the grid's data view in step with an online race. OnEnter reads whether the page is shown
 * in the box, registers with the session and the race's network manager, and fills the grid; their
 * notifications then refill it or start the stage. FillGrid takes the order from the race event
 * and the player data from the lobby, linked by participant id. List events separately choose
 * which two rows are visible. The destructor withdraws the observers and gives the bike back.
 */
#include "screens/online/OL_StartingGridController.h"

#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/VehicleData.h"
#include "genericlib/text/TextEntry.h"
#include "online/race/NetRaceMng.h"
#include "online/session/ISessionModule.h"
#include "online/session/OnlineSessionBase.h"
#include "screens/online/OnlineLobbyAccess.h"
#include "screens/online/OnlinePagesAccess.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace {

// In FillGrid a pilot from this list takes the bike's maker from the team and needs no vehicle of
// their own to show a number.
bool IsCustomPilot(const CObjectId& id) {
  for (const CObjectId& custom : GameDataIds::kCustomPilots) {
    if (custom == id) return true;
  }
  return false;
}

// The box pages hold the player's bike while they are shown.
void SetFirstBikeInput(bool enabled) {
  // Any link from the race to the vehicle may be missing, and the call then does nothing, so it
  // may be made without a current race.
  CAbsRace* race = GetCurrentRace();
  CAbsVehicleData* first = race != nullptr ? race->GetVehicleData(0) : nullptr;
  if (first != nullptr && first->Vehicle != nullptr) first->Vehicle->SetInputEnabled(enabled);
}

}  // namespace

const ClassID& OL_StartingGridController::StaticClassId() {
  static const Screens::PageClassId id("OL_StartingGridController", OL_BaseController::StaticClassId());
  return id;
}

// The subscription is bound to this object here but handed to the game-mode module only in
// OnEnter.
OL_StartingGridController::OL_StartingGridController(const ViewControllerCreationArgs& args)
    : OL_BaseController(args), m_JoinSubscription(this) {}

// The managers are looked up again rather than kept, so one that no longer exists is skipped.
// Those still there must drop this observer before the object goes, or they would notify a dead
// page.
OL_StartingGridController::~OL_StartingGridController() {
  m_ListHandler.Leave();
  // Only the box page switched the input off, so only it switches it on again.
  if (m_bInBox) SetFirstBikeInput(true);
  if (ONLINE::NetRaceMng* network = Screens::GetRaceNetManager(GetCurrentRace())) network->RemoveObserver(this);
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) session->RemoveObserver(this);
}

void OL_StartingGridController::OnEnter() {
  KIV::GVariant inBox;
  // A missing parameter or one that is not a boolean counts as outside the box; the type is
  // checked before the value is read.
  m_bInBox = GetParam("IsInBox", inBox) && inBox.GetType() == KIV::kVariantBool && inBox.GetBool();
  // Borrowed, not owned. It is set before the list event and FillGrid, which both read the lobby's
  // participants through it.
  m_pLobby = Screens::GetOnlineLobbyConfiguration(GetMacroController());
  Screens::SubscribeListEvent(m_ListHandler, this, Screens::kListItemChanged, &OL_StartingGridController::OnListEvent);
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) {
    if (auto* gameMode = session->Find<ONLINE::IGameModeSessionModule>()) gameMode->AddSubscriber(m_JoinSubscription);
    session->AddObserver(this);
    // The race's manager marks the local player on the grid and begins the start.
    if (!m_bInBox) session->Notify(ONLINE::NetRaceMng::kNoteOnGrid, 0);
  }
  if (CAbsRace* race = GetCurrentRace()) {
    ONLINE::NetRaceMng* network = Screens::GetRaceNetManager(race);
    if (m_bInBox) {
      SetFirstBikeInput(false);
      if (network != nullptr) network->BeginStartSync(0);
    }
    if (network != nullptr) network->AddObserver(this);
  }
  // Filling comes last because it reads the box flag, the lobby and the network entries set up
  // above.
  FillGrid();
}

void OL_StartingGridController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (!name.Equals("CONFIRM_LEAVE_RACE")) return;
  // The forced exit is set before the action goes out, so whoever handles the action finds the
  // mode in place.
  if (BaseRaceMacroController* race = AsRaceMacroController(GetMacroController())) {
    race->SetLeaveMode(BaseRaceMacroController::kExitForced);
  }
  // The qualified call goes straight to ViewController's version, past any in OL_BaseController.
  ViewController::SendAction("LEAVE_RACE_CONFIRMED");
}

void OL_StartingGridController::OnNotify(IObject* source, int code, int value) {
  (void)value;
  if (source == nullptr) return;
  // A code has meaning only together with its source. The manager's branch therefore returns on
  // its own, so that its codes are not read as session codes, and a source that is neither current
  // object is ignored.
  ONLINE::NetRaceMng* network = Screens::GetRaceNetManager(GetCurrentRace());
  if (network != nullptr && source == network) {
    if (code == ONLINE::NetRaceMng::kNoteStartMoment) {
      SendAction("START_STAGE");
    } else if (code == ONLINE::NetRaceMng::kNotePeerReady || code == ONLINE::NetRaceMng::kNoteReachedGrid) {
      FillGrid();
      RefreshView();
    }
    return;
  }
  ONLINE::OnlineSessionBase* session = GetOnlineSession();
  if (session != nullptr && source == session && (code == kNotePlayerLeft || code == kNoteGameEnded)) {
    FillGrid();
    RefreshView();
  }
}

// Rows count from 1 and the highlighted item from 0. With 7 participants there are (7 + 2) / 3 = 3
// rows: item 4 gives rows 2 and 3, item 6 gives 3 and 0. No participants give 0 and 0, and a
// negative item counts as the first row. The 2 is kColumns - 1 and must change with it.
void OL_StartingGridController::ComputeRows(int participants, int highlighted, unsigned& first, unsigned& second) {
  const int rows = (participants + 2) / kColumns;
  const int shown = highlighted < 1 ? 1 : highlighted / kColumns + 1;
  first = shown <= rows ? static_cast<unsigned>(shown) : 0u;
  second = shown + 1 <= rows ? static_cast<unsigned>(shown + 1) : 0u;
}

void OL_StartingGridController::OnListEvent(Widgets::ListEventParam& event) {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Rows");
  const GameData::ParticipantsList* participants = m_pLobby != nullptr ? m_pLobby->m_pParticipants : nullptr;
  if (rows == nullptr || participants == nullptr) return;
  unsigned first = 0, second = 0;
  ComputeRows(participants->GetUsed(), event.m_iItem, first, second);
  // The array only grows here; both items must exist before they are written.
  if (rows->GetCount() < 2) rows->Resize(2);
  rows->GetItem(0)->SetValueAt<unsigned>("", &first);
  rows->GetItem(1)->SetValueAt<unsigned>("", &second);
  view->Commit();
}

void OL_StartingGridController::FillGrid() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (view == nullptr) return;
  Screens::SetValue(view, "OnOff", m_bInBox);
  const GameData::ParticipantsList* order = Screens::GetOnlineRaceEventParticipants(GetMacroController());
  const GameData::ParticipantsList* lobby = m_pLobby != nullptr ? m_pLobby->m_pParticipants : nullptr;
  Widgets::DataView::IArrayModel* sources = Screens::FindArrayChild(view, "Sources");
  // The early commit still publishes the box flag when there is no order or no array to fill.
  if (order == nullptr || sources == nullptr) {
    view->Commit();
    return;
  }
  const unsigned count = static_cast<unsigned>(order->GetUsed());
  sources->Resize(count);
  Screens::SetValue(view, "NumPlayers", count);
  ONLINE::NetRaceMng* network = Screens::GetRaceNetManager(GetCurrentRace());
  for (unsigned i = 0; i < count; ++i) {
    Widgets::DataView::IModel* item = sources->GetItem(i);
    const GameData::Participant* listed = order->GetParticipant(static_cast<int>(i));
    // The race order decides the slot, but the player data hangs on the lobby's participant with
    // the same id. Without a lobby or a match there is no add-on, and the slot is passed over
    // below.
    const GameData::Participant* participant =
        listed != nullptr && lobby != nullptr ? lobby->FindParticipant(listed->GetId()) : nullptr;
    const auto* addOn = participant != nullptr ? participant->FindAddOn<ONLINE::OLPlayerDataAddOn>() : nullptr;
    if (item == nullptr || addOn == nullptr) continue;
    // Missing player data costs only the name; bike, number and state are still written.
    if (addOn->GetPlayerData()) {
      TextLib::TextEntry name;
      name.SetLiteral(addOn->GetPlayerData()->Name.c_str());
      Screens::SetValue(item, "Name", name);
    }
    const CObjectId& riderId = addOn->GetRiderId();
    if (const DB::IPilot* rider = GameData::FindPilot(riderId)) {
      const bool custom = IsCustomPilot(riderId);
      const DB::VehiclesConstructor* maker = custom ? GameData::FindTeamVehicleConstructor(rider->GetTeamId())
                                                    : GameData::FindPilotVehicleConstructor(riderId);
      // A rider who is not custom needs a vehicle for either value. The number does not depend on
      // the maker, which may be missing.
      if (custom || GameData::FindPilotVehicle(riderId) != nullptr) {
        if (maker != nullptr) item->SetStringAt("Moto", maker->m_Manufacturer);
        Screens::SetValue(item, "Number", static_cast<int>(rider->GetNumber()));
      }
    }
    // All three flags are written on each pass, so a refill clears a state that no longer holds.
    bool ready = false, notReady = false, offline = false;
    if (!m_bInBox) {
      // Slot 0 is shown as position 1. Outside the box the three flags stay false.
      Screens::SetValue(item, "Position", i + 1);
    } else if (const ONLINE::NetRaceMng::Entry* entry = network != nullptr ? network->GetEntry(static_cast<int>(i)) : nullptr) {
      // The manager's entry is fetched by slot number, so its order must match the race's. An AI
      // rider shows no flag. For a player exactly one is true: a lost connection shows offline
      // even if the ready flag is still set.
      if (!entry->IsAI()) {
        offline = !entry->IsConnected();
        ready = entry->IsConnected() && entry->Has(ONLINE::NetRaceMng::kFlagReady);
        notReady = entry->IsConnected() && !ready;
      }
    }
    Screens::SetValue(item, "Ready", ready);
    Screens::SetValue(item, "NoReady", notReady);
    Screens::SetValue(item, "Offline", offline);
  }
  view->Commit();
}
