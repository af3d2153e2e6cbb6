/*
 * Fills a list one row at a time from end-of-lap events. The constructor sets up two
 * subscriptions: one leads to OnVehicleEndLap, which writes the row numbered m_nextRow and then
 * advances it, the other to Reset, which HandleAction calls too. Results are taken strictly in
 * order of place, so an event for a place already written or not yet due changes no row. Row and
 * label widgets are found by names built from the configured prefix and fields.
 */
#include "widgets/hud/StandingsBehaviour.h"

#include <cstdio>

#include "flow/properties/SetPropertyFunctor.h"
#include "gamelib/race/VehicleResults.h"
#include "kiv/core/LogContext.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "widgets/controls/Label.h"
#include "widgets/core/Widget.h"
#include "widgets/hud/HudRaceReading.h"

namespace Widgets {

namespace {
struct StandingsNames {
  CObjectId startTimer{"START_TIMER"}, finished{"STANDING_FINISHED"};
};
const StandingsNames& StandingsN() {
  static const StandingsNames s_names;
  return s_names;
}
const KIV::LogContext& StandingsLog() {
  static const KIV::LogContext log("/UI/RACE/HUD");
  return log;
}
// Calling the accessors here builds the class id and the action ids during static initialization,
// not at the first event.
[[maybe_unused]] const bool g_standingsIdsBuilt = (StandingsBehaviourClassId(), StandingsN(), true);
}  // namespace

const ClassID& StandingsBehaviourClassId() {
  static const ClassID s_id("StandingsBehaviour", &BehaviourClassId());
  return s_id;
}

StandingsBehaviour::StandingsBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  m_fillHandler.Bind(this, &StandingsBehaviour::OnVehicleEndLap);
  m_fillHandler.Subscribe("Race/Session/Vehicle/PostEndLap", CAbsRace::VehicleEventParams::GetMetadata());
  m_resetHandler.Bind(this, &StandingsBehaviour::Reset);
  m_resetHandler.Subscribe("UI/EventConverted/Player/FinishRace");
}

StandingsBehaviour::~StandingsBehaviour() {
  // The handlers are bound to this object, so they must leave their events before it goes.
  m_fillHandler.Leave();
  m_resetHandler.Leave();
}

bool StandingsBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  if (action == StandingsN().finished) Reset();
  return false;
}

void StandingsBehaviour::Reset() {
  m_nextRow = 0;
  m_armed = false;
}

// Places count from 0. With m_nextRow at 2, an event for iPos 2 fills row 2, shows place 3, sends
// FILL_DATA_FINISHED_2 and leaves m_nextRow at 3. An early return leaves m_nextRow alone, so that
// row stays the next one due. A maximum of 0, the default, fills no rows.
void StandingsBehaviour::OnVehicleEndLap(CAbsRace::VehicleEventParams& params) {
  FastWidget* widget = GetTarget(0);
  if (widget == nullptr || m_nextRow >= m_maxItemCount) return;
  CZL_BaseVehicle* vehicle = nullptr;
  CAbsVehicleResults* results = nullptr;
  if (!Hud::FindVehicleResults(Hud::CurrentVehicleManager(), params.m_iVehicleIndex, &vehicle, &results)) return;
  if (results->iPos < 0 || static_cast<unsigned>(results->iPos) != m_nextRow) return;
  if (results->iPos == 0) m_armed = true;
  if (!m_armed) return;

  char rowName[160];
  Hud::FormatRowName(rowName, sizeof(rowName), m_prefixItem.c_str(), static_cast<int>(m_nextRow));
  Widget* row = Hud::FindRowWidget(widget, rowName);
  if (row == nullptr) return;

  const bool human = vehicle->IsLocalHuman();
  const bool special = Hud::IsSpecialOpponent(vehicle->GetParticipantObjId());
  const char* state;
  // The special opponent wins over the local human in all three groups. A finished leader takes an
  // end state, so no START_TIMER is sent for him.
  if (results->bFinish) {
    state = special ? "State_End_Vs" : human ? "State_End_Player" : "State_End";
  } else if (results->iPos != 0) {
    state = special ? "State_Vs" : human ? "State_Player" : "State_Default";
  } else {
    state = special ? "State_First_Vs" : human ? "State_First_Player" : "State_First";
    SendEvent(StandingsN().startTimer, NoValue());
  }
  row->SetState(state);

  if (Label* position = Hud::FindRowLabel(widget, rowName, state, m_posField.c_str())) {
    position->GetText().SetInt(results->iPos + 1, 0);
  }
  if (Label* name = Hud::FindRowLabel(widget, rowName, state, m_nameField.c_str())) {
    TextLib::TextEntry entry;
    if (Hud::GetPilotName(*vehicle, &entry)) name->SetTextEntry(entry);
  }
  StandingsLog().Info("standings row %u: place %d, vehicle %d, %s", m_nextRow, results->iPos + 1,
                       params.m_iVehicleIndex, state);
  char done[48];
  std::snprintf(done, sizeof(done), "%s_%u", "FILL_DATA_FINISHED", m_nextRow);
  SendEvent(CObjectId(done), NoValue());
  ++m_nextRow;
}

void StandingsBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Self = StandingsBehaviour;
  r.RegisterProperty<Self, Text>("NamePilotField", &Self::SetNamePilotField, "");
  r.RegisterProperty<Self, Text>("PosField", &Self::SetPosField, "");
  r.RegisterProperty<Self, Text>("PrefixItem", &Self::SetPrefixItem, "");
  r.RegisterProperty<Self, unsigned>("MaxItemCount", &Self::SetMaxItemCount, "0");
}

}  // namespace Widgets
