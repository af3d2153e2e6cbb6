/*
 * Turns checkpoint and pit events into the look of the split box. A checkpoint of the tracked
 * vehicle goes through TrackedResults to UpdateSplit, which rates the sector, stores an event name
 * and a state in m_sectors and writes the labels; Apply then pushes all the stored sectors out.
 * Reset takes the same way out with default values. The label and sector widgets are searched by
 * name on each update, so nothing is cached that a rebuilt page could leave dangling.
 */
#include "screens/online/OL_CheckpointBehaviour.h"

#include <cmath>
#include <cstdio>

#include "flow/properties/SetPropertyFunctor.h"
#include "gamelib/race/VehicleResults.h"
#include "kiv/core/LogContext.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "widgets/behaviours/BoundPropertyKey.h"
#include "widgets/controls/Label.h"
#include "widgets/core/Widget.h"
#include "widgets/hud/HudRaceReading.h"
#include "widgets/racing/FormatTimeGapText.h"

namespace Widgets {

namespace {
const KIV::LogContext& OnlineHudLog() {
  static const KIV::LogContext log("/UI/ONLINE/HUD");
  return log;
}
// Its initialiser calls the id function, so the class id is built during static initialisation and
// not at first use.
[[maybe_unused]] const bool g_olCheckpointIdsBuilt = (OL_CheckpointBehaviourClassId(), true);

const char* const kDefaultEvent = "Default";
const char* const kDefaultState = "State_SplitDefault";

// An empty name means the page does not use that field, and the callers skip a null label. The
// search is limited to the label class, which is what makes the downcast valid.
Label* ChildLabel(UIElement* widget, const KIV::TString<char>& name) {
  if (name.IsEmpty()) return nullptr;
  return static_cast<Label*>(widget->FindChildOfClass(name.c_str(), LabelClassId(), false));
}

Widget* ChildWidget(UIElement* widget, const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  return static_cast<Widget*>(widget->FindChildOfClass(name, WidgetClassId(), false));
}

// Time since the lap's start at the checkpoint, the lap's time at the finish line.
float OwnSectorTime(const CAbsVehicleResults& own, int sector) {
  // The finish line takes the time of the lap just closed, not a slot of the partial times.
  return sector == OL_CheckpointBehaviour::kFinishLine ? own.fPrevLapTime : own.fPartialLapTime[sector];
}
float OwnBestSectorTime(const CAbsVehicleResults& own, int sector) {
  return sector == OL_CheckpointBehaviour::kFinishLine ? own.fBestLap : own.fBestPartialTime[sector];
}
}  // namespace

const ClassID& OL_CheckpointBehaviourClassId() {
  static const ClassID s_id("OL_CheckpointBehaviour", &BehaviourClassId());
  return s_id;
}

OL_CheckpointBehaviour::OL_CheckpointBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  // The page's Target property is routed through these two methods, which store and return the id
  // without changing m_tracked.
  target.BindSetter(this, &OL_CheckpointBehaviour::SetTarget);
  target.BindGetter(this, &OL_CheckpointBehaviour::GetTargetParticipant);
  RegisterElement(&target);
  m_checkpointHandler.Bind(this, &OL_CheckpointBehaviour::OnCheckpoint);
  m_checkpointHandler.Subscribe("Race/Vehicle/PassedCheckpoint", CAbsRace::CheckpointEventParams::GetMetadata());
  m_enterPitHandler.Bind(this, &OL_CheckpointBehaviour::OnEnterPit);
  m_enterPitHandler.Subscribe("Race/Vehicle/EnterPit", CAbsRace::VehicleEventParams::GetMetadata());
  for (Sector& sector : m_sectors) {
    sector.event = kDefaultEvent;
    sector.state = kDefaultState;
  }
}

OL_CheckpointBehaviour::~OL_CheckpointBehaviour() {
  // The handlers are bound to this object, so they leave before its members are destroyed.
  m_checkpointHandler.Leave();
  m_enterPitHandler.Leave();
  ClearElements();
}

void OL_CheckpointBehaviour::OnTargetAdded(UIElement*) {
  // Starts on the first widget only; a second target would otherwise clear sectors already rated.
  if (GetTargetCount() == 1) Start();
}

void OL_CheckpointBehaviour::Start() {
  m_tracked = -1;
  // Called for its side effect of setting m_tracked; the result is not needed yet.
  TrackedResults();
  Reset();
}

// Once an index is found it is kept until Start clears it. While it is -1 each call searches
// again, and null means there is no race or no results yet.
CAbsVehicleResults* OL_CheckpointBehaviour::TrackedResults() {
  CZL_BaseVehicleManager* manager = Hud::CurrentVehicleManager();
  if (manager == nullptr) return nullptr;
  if (m_tracked < 0) {
    for (int i = 0; i < manager->GetLoopCount(); ++i) {
      const CZL_BaseVehicle* vehicle = manager->GetItem(i);
      if (vehicle != nullptr && vehicle->IsLocalHuman()) {
        m_tracked = i;
        break;
      }
    }
  }
  CAbsVehicleResults* results = nullptr;
  if (!Hud::FindVehicleResults(manager, m_tracked, nullptr, &results)) return nullptr;
  return results;
}

bool OL_CheckpointBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  static const CObjectId s_reset("Reset");
  if (action == s_reset) Reset();
  // Returns false for Reset as well, so the return value does not tell whether the action was
  // used.
  return false;
}

void OL_CheckpointBehaviour::Reset() {
  for (Sector& sector : m_sectors) {
    sector.event = kDefaultEvent;
    sector.state = kDefaultState;
  }
  Apply();
}

void OL_CheckpointBehaviour::OnEnterPit(CAbsRace::VehicleEventParams& params) {
  CZL_BaseVehicleManager* manager = Hud::CurrentVehicleManager();
  const CZL_BaseVehicle* vehicle = manager != nullptr ? manager->GetItem(params.m_iVehicleIndex) : nullptr;
  // Asks the vehicle itself and not m_tracked, so it works even before a vehicle is tracked.
  if (vehicle == nullptr || !vehicle->IsLocalHuman()) return;
  Reset();
}

void OL_CheckpointBehaviour::OnCheckpoint(CAbsRace::CheckpointEventParams& params) {
  // The slots are indexed by the checkpoint: another number would write past them.
  if (params.checkpoint < 0 || params.checkpoint >= kSectors) return;
  // Must run before the comparison, since this call may be the one that sets m_tracked.
  CAbsVehicleResults* own = TrackedResults();
  if (own == nullptr || params.m_iVehicleIndex != m_tracked) return;
  UpdateSplit(params.checkpoint, *own);
  SendEvent(CObjectId(params.checkpoint == kFinishLine ? "FillDataFinishedFL" : "FillDataFinishedCheckpoint"),
            NoValue());
}

// Rates one sector, then writes place, time and gap. Each label is optional, but without a target
// widget nothing is stored or sent.
void OL_CheckpointBehaviour::UpdateSplit(int sector, const CAbsVehicleResults& own) {
  FastWidget* widget = GetTarget(0);
  if (widget == nullptr) return;
  const Screens::OnlineBestSectors* best = Screens::GetCurrentBestSectors();
  const float time = OwnSectorTime(own, sector);

  // 1. The sector's colour: against the best of every rider, then against his own best.
  float toBest = 0.0f;
  // hasGap is false when there is no table of best times or the helper gives no difference. The
  // time then counts as the best, and the gap widget is switched off if the table exists.
  const bool hasGap = best != nullptr && RoundPositiveDifferenceToDecimals(time, best->time[sector], &toBest, 3);
  char event[32];
  const char* state;
  if (!hasGap || !(toBest > 0.0f)) {
    std::snprintf(event, sizeof(event), "%dBest", sector);
    state = "State_SplitBest";
  } else {
    float toOwn = 0.0f;
    // Reached only with a gap to the overall best. If there is also a gap above zero to his own
    // best, the sector is NotRising, otherwise Rising: 0.250 behind the best of all and 0.100
    // behind his own gives NotRising.
    if (RoundPositiveDifferenceToDecimals(time, OwnBestSectorTime(own, sector), &toOwn, 3) && toOwn > 0.0f) {
      // The name starts with the sector number, so sector 1 sends 1NotRising. OnCheckpoint has
      // limited the number, so the text fits the buffer easily.
      std::snprintf(event, sizeof(event), "%dNotRising", sector);
      state = "State_SplitNotRising";
    } else {
      std::snprintf(event, sizeof(event), "%dRising", sector);
      state = "State_SplitRising";
    }
  }
  m_sectors[sector].event = event;
  m_sectors[sector].state = state;

  // 2. and 3. Place and time; a time that is no number shows as none.
  if (Label* position = ChildLabel(widget, m_positionField)) position->GetText().SetInt(own.iPos + 1, 0);
  if (Label* label = ChildLabel(widget, m_timeField)) {
    // The finish shows the whole race time, while the colour above was rated on the lap time.
    const float shown = sector == kFinishLine ? own.fRaceTime : time;
    TextLib::TextEntry::SetTimeSeconds(label->GetText(), std::isfinite(shown) ? shown : 0.0f, 3, "TIME_FORMAT_2", 0);
  }

  // 4. The gap to the best of every rider.
  if (Label* gapText = ChildLabel(widget, m_gapTxtField); gapText != nullptr && best != nullptr) {
    if (Widget* gap = ChildWidget(widget, m_gapField.c_str())) gap->SetEnable(hasGap);
    if (hasGap) FormatTimeGapText(gapText->GetText(), toBest, 3, false);
  }
  OnlineHudLog().Info("split box: sector %d, place %d, %s", sector, own.iPos + 1, state);
  Apply();
}

// Sends every listed sector again, not only the one that changed. The events go out even without a
// widget; only the states need one.
void OL_CheckpointBehaviour::Apply() {
  // Each name is paired with the slot of the same index, so a list longer than the slots would
  // read past m_sectors.
  if (m_sectorFields.Count() > kSectors) return;
  FastWidget* widget = GetTarget(0);
  for (int i = 0; i < m_sectorFields.Count(); ++i) {
    if (widget != nullptr) {
      if (Widget* element = ChildWidget(widget, m_sectorFields[i].c_str())) element->SetState(m_sectors[i].state.c_str());
    }
    SendEvent(CObjectId(m_sectors[i].event.c_str()), NoValue());
  }
}

void OL_CheckpointBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Self = OL_CheckpointBehaviour;
  r.RegisterProperty<Self, Text>("GapTxtField", &Self::SetGapTxtField, "");
  r.RegisterProperty<Self, Text>("GapField", &Self::SetGapField, "");
  r.RegisterProperty<Self, Text>("TimeField", &Self::SetTimeField, "");
  r.RegisterProperty<Self, Text>("PositionField", &Self::SetPositionField, "");
  // The order of the names matters: the first belongs to checkpoint 0, and the name at index
  // kFinishLine to the finish line.
  if (auto* f = NewSetFunctor<GSetPropretyFunctor1<Self, NameList>>(&Self::SetSectorFields)) {
    r.InsertProperty(OL_CheckpointBehaviourClassId().GetId(), "SectorFields", f, CPropertiesRegister::kNullValue);
  }
}

}  // namespace Widgets
