/*
 * Fills one row of a timed HUD box from a vehicle's race results and runs the clock that starts,
 * pauses and closes such a box. A behaviour fills its rows first and then starts its timer; from
 * then on its per-frame update drives the timer, which answers through events sent by that
 * behaviour. The action ids live in function statics shared by the boxes.
 */
#include "widgets/hud/HudBoxParts.h"

#include <cmath>

#include "gamelib/race/VehicleResults.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/controls/Label.h"
#include "widgets/core/Widget.h"
#include "widgets/hud/HudRaceReading.h"

namespace Widgets::Hud {

const CObjectId& HudEndActionId() {
  static const CObjectId s_id("END");
  return s_id;
}
const CObjectId& HudFillDataFinishedId() {
  static const CObjectId s_id("FillDataFinished");
  return s_id;
}

namespace {
const CObjectId& HudTimeoutActionId() {
  static const CObjectId s_id("Timeout");
  return s_id;
}
// Calls the id functions during static initialisation, so the ids exist before the first box asks
// for them.
[[maybe_unused]] const bool g_hudBoxIdsBuilt = (HudEndActionId(), HudFillDataFinishedId(), HudTimeoutActionId(), true);
}  // namespace

bool FillHudRow(UIElement* widget, CZL_BaseVehicleManager* manager, int row, int vehicleIndex, const RowFill& fill) {
  CZL_BaseVehicle* vehicle = nullptr;
  CAbsVehicleResults* results = nullptr;
  if (widget == nullptr || !FindVehicleResults(manager, vehicleIndex, &vehicle, &results)) return false;

  char rowName[160] = "";
  const char* state = "";
  if (fill.prefix != nullptr && fill.prefix[0] != '\0') {
    FormatRowName(rowName, sizeof(rowName), fill.prefix, row);
    // The special opponent is tested first, so he keeps State_VS even when he is also the target
    // vehicle. The chosen state also becomes the middle segment of the label paths below.
    if (IsSpecialOpponent(vehicle->GetParticipantObjId())) {
      state = "State_VS";
    } else if (vehicleIndex == fill.targetIndex) {
      state = "State_Player";
    } else {
      state = "State_Default";
    }
    if (Widget* rowWidget = FindRowWidget(widget, rowName)) rowWidget->SetState(state);
  }

  if (Label* position = FindRowLabel(widget, rowName, state, fill.positionField)) {
    // iPos counts from zero: the leader's 0 is written as 1.
    position->GetText().SetInt(results->iPos + 1, 0);
  }
  if (fill.timeField != nullptr && fill.timeField[0] != '\0') {
    if (Label* time = FindRowLabel(widget, rowName, state, fill.timeField)) {
      // A lap time that is no number shows as none rather than as a formatted NaN.
      const float seconds = std::isfinite(fill.lapTime) ? fill.lapTime : 0.0f;
      TextLib::TextEntry::SetTimeSeconds(time->GetText(), seconds, 3, "TIME_FORMAT_2", 0);
    }
  }
  if (Label* name = FindRowLabel(widget, rowName, state, fill.nameField)) {
    TextLib::TextEntry entry;
    if (IHudQueryAccess* access = GetHudQueryAccess()) {
      if (access->GetParticipantName(vehicle->GetParticipantObjId(), &entry)) name->SetTextEntry(entry);
    }
  }
  return true;
}

HudBoxTimer::HudBoxTimer(const char* startAction, const char* pauseAction) : m_start(startAction), m_pause(pauseAction) {}

// With a time-out of 1.0 and frames of 0.5 the elapsed time reads 0, 0.5, 1.0 and 1.5 at the
// check, so the fourth update sends the time-out, after that frame's start action. Paused frames
// add no time, and a time-out of zero or less never closes the box.
void HudBoxTimer::Update(Behaviour& behaviour, float frameTime, float timeout) {
  if (!m_running) return;
  if (IsRacePaused()) {
    behaviour.SendEvent(m_pause, Behaviour::NoValue());
    return;
  }
  behaviour.SendEvent(m_start, Behaviour::NoValue());
  // Compared before this frame's time is added.
  if (timeout > 0.0f && m_elapsed > timeout) {
    behaviour.SendEvent(HudTimeoutActionId(), Behaviour::NoValue());
    Stop();
    return;
  }
  m_elapsed += frameTime;
}

}  // namespace Widgets::Hud
