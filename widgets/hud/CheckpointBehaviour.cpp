/*
 * Keeps the split box current for one vehicle, the one whose index sits in m_followed. Checkpoint
 * and end-of-lap events both arrive in Split, which drops other vehicles, has Fill write the
 * labels and grade the sector against the leader's results, and then tells the movie that the data
 * is ready. The grades live in m_sectors across events, so ApplySectors can send the whole set
 * again after each change. SetTarget has to find the vehicle in the current manager first; until
 * then the index stays -1.
 */
#include "widgets/hud/CheckpointBehaviour.h"

#include <cmath>
#include <cstdio>

#include "flow/properties/SetPropertyFunctor.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "kiv/core/LogContext.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "widgets/behaviours/BoundPropertyKey.h"
#include "widgets/controls/Label.h"
#include "widgets/core/Widget.h"
#include "widgets/hud/HudRaceReading.h"
#include "widgets/racing/FormatTimeGapText.h"

namespace Widgets {

namespace {
const KIV::LogContext& CheckpointLog() {
  static const KIV::LogContext log("/UI/RACE/HUD");
  return log;
}
// Calling the id function from a static initialiser builds the class id during start-up rather
// than at first use; the comma expression only supplies a value to store.
[[maybe_unused]] const bool g_checkpointIdsBuilt = (CheckpointBehaviourClassId(), true);

// An empty name gives null, so a field left out of the configuration is skipped by the callers.
// The cast relies on the search being limited to the Label class id.
Label* CheckpointLabel(UIElement* widget, const KIV::TString<char>& name) {
  if (name.IsEmpty()) return nullptr;
  return static_cast<Label*>(widget->FindChildOfClass(name.c_str(), LabelClassId(), false));
}
}  // namespace

const ClassID& CheckpointBehaviourClassId() {
  static const ClassID s_id("CheckpointBehaviour", &BehaviourClassId());
  return s_id;
}

// The property gets its setter and getter before it is registered, and each handler is bound to
// its method before it subscribes, so nothing can be delivered to an unbound handler.
CheckpointBehaviour::CheckpointBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  target.BindSetter(this, &CheckpointBehaviour::SetTarget);
  target.BindGetter(this, &CheckpointBehaviour::GetTargetParticipant);
  RegisterElement(&target);
  m_checkpointHandler.Bind(this, &CheckpointBehaviour::OnCheckpoint);
  m_checkpointHandler.Subscribe("Race/Vehicle/PassedCheckpoint", CAbsRace::CheckpointEventParams::GetMetadata());
  m_endLapHandler.Bind(this, &CheckpointBehaviour::OnEndLap);
  m_endLapHandler.Subscribe("Race/Session/Vehicle/EndLap", CAbsRace::VehicleEventParams::GetMetadata());
  for (Sector& sector : m_sectors) {
    sector.action = "Default";
    sector.state = "State_SplitDefault";
  }
}

// Both subscriptions end before the elements are cleared, so no race event reaches a
// half-dismantled behaviour.
CheckpointBehaviour::~CheckpointBehaviour() {
  m_checkpointHandler.Leave();
  m_endLapHandler.Leave();
  ClearElements();
}

// The index is cleared before the search, so a participant who is not found leaves -1 and not the
// previous rider's index. The first matching vehicle wins. After construction nothing else writes
// m_followed, so a changed vehicle list needs another call.
void CheckpointBehaviour::SetTarget(const CObjectId& participant) {
  m_target = participant;
  m_followed = -1;
  CZL_BaseVehicleManager* manager = Hud::CurrentVehicleManager();
  if (manager == nullptr) return;
  for (int i = 0; i < manager->GetLoopCount(); ++i) {
    CZL_BaseVehicle* vehicle = manager->GetItem(i);
    if (vehicle != nullptr && vehicle->GetParticipantObjId() == participant) {
      m_followed = i;
      break;
    }
  }
}

CAbsVehicleResults* CheckpointBehaviour::FollowedResults() {
  CAbsVehicleResults* results = nullptr;
  if (!Hud::FindVehicleResults(Hud::CurrentVehicleManager(), m_followed, nullptr, &results)) return nullptr;
  return results;
}

bool CheckpointBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  static const CObjectId s_reset("Reset");
  if (action == s_reset) Reset();
  return false;
}

// Restores the same values the constructor sets, but also applies them at once, so the widgets and
// the movie follow without waiting for the next split.
void CheckpointBehaviour::Reset() {
  for (Sector& sector : m_sectors) {
    sector.action = "Default";
    sector.state = "State_SplitDefault";
  }
  ApplySectors();
}

void CheckpointBehaviour::OnCheckpoint(CAbsRace::CheckpointEventParams& params) {
  // The finish line comes from the end of the lap.
  if (params.checkpoint < 0 || params.checkpoint >= 2) return;
  // Only 0 and 1 get this far, which keeps the value a valid index for the partial times; split 2
  // is reserved for OnEndLap.
  Split(params.m_iVehicleIndex, params.checkpoint);
}

// The checks below read the followed vehicle, while the event may name another one. That does no
// harm to the box, because Split compares the event's index with m_followed and ignores the rest.
void CheckpointBehaviour::OnEndLap(CAbsRace::VehicleEventParams& params) {
  CZL_BaseVehicle* vehicle = nullptr;
  CAbsVehicleResults* results = nullptr;
  if (!Hud::FindVehicleResults(Hud::CurrentVehicleManager(), m_followed, &vehicle, &results)) return;
  if (Hud::ComputerRides(*vehicle)) return;
  // Written as a negated comparison so that a NaN is turned away along with zero and negative
  // times.
  if (!(results->fPrevLapTime > 0.0f)) return;
  CAbsRace* race = GetCurrentRace();
  const CAbsVehicleData* data = race != nullptr ? race->GetVehicleDataOf(vehicle) : nullptr;
  // A lap that does not count leaves the box as it was: no labels, no sector change and no
  // finished event.
  if (data == nullptr || !data->ValidLap) return;
  Split(params.m_iVehicleIndex, 2);
}

void CheckpointBehaviour::Split(int vehicleIndex, int split) {
  CAbsVehicleResults* results = nullptr;
  if (!Hud::FindVehicleResults(Hud::CurrentVehicleManager(), vehicleIndex, nullptr, &results)) return;
  if (vehicleIndex != m_followed) return;
  Fill(split, *results);
  // The finish has no entry of its own among the partial times, so split 2 takes the completed
  // lap's time while 0 and 1 index the array.
  const float time = split == 2 ? results->fPrevLapTime : results->fPartialLapTime[split];
  // Logged after Fill so that the state printed is the newly chosen one. iPos counts from zero, so
  // the leader's 0 is printed as place 1.
  CheckpointLog().Info("split box: split %d, place %d, time %.3f, %s", split, results->iPos + 1,
                       std::isfinite(time) ? time : 0.0f, m_sectors[split].state.c_str());
  // Sent last, when the labels already hold their new text, because the movie takes this event as
  // the sign that the data is in place.
  SendEvent(CObjectId(split == 2 ? "FillDataFinishedFL" : "FillDataFinishedCheckpoint"), NoValue());
}

// The reference is whoever leads the race now. Without a leader or his results, the colour and the
// gap keep their former values, but position and time are still written.
void CheckpointBehaviour::Fill(int split, CAbsVehicleResults& own) {
  FastWidget* widget = GetTarget(0);
  if (widget == nullptr) return;
  CAbsRace* race = GetCurrentRace();
  CZL_BaseVehicle* leader = race != nullptr ? race->GetVehicleInPosition(0) : nullptr;
  CAbsVehicleResults* reference = leader != nullptr ? leader->GetPlayResults() : nullptr;
  const bool finish = split == 2;
  const float time = finish ? own.fPrevLapTime : own.fPartialLapTime[split];

  // 1. the sector's colour.
  if (reference != nullptr) {
    // At the finish the colour is measured against the backup of the best lap, since a leader who
    // has just improved would otherwise be compared with his own new time.
    const float best = finish ? reference->fBestLapBackup : reference->fBestPartialTime[split];
    float difference = 0.0f;
    char action[24];
    const char* state;
    // A failed comparison and a difference that is not above zero both count as best, so equalling
    // the reference to three decimals is enough.
    if (!RoundPositiveDifferenceToDecimals(time, best, &difference, 3) || !(difference > 0.0f)) {
      std::snprintf(action, sizeof(action), "%dBest", split);
      state = "State_SplitBest";
    } else {
      // Slower than the reference, so the rider's own best decides. For split 1, a difference of
      // 0.100 to the reference and none above zero to his own best gives "1Rising"; 0.050 to his
      // own best gives "1NotRising".
      const float mine = finish ? own.fBestLapBackup : own.fBestPartialTime[split];
      float toMine = 0.0f;
      if (RoundPositiveDifferenceToDecimals(time, mine, &toMine, 3) && toMine > 0.0f) {
        std::snprintf(action, sizeof(action), "%dNotRising", split);
        state = "State_SplitNotRising";
      } else {
        std::snprintf(action, sizeof(action), "%dRising", split);
        state = "State_SplitRising";
      }
    }
    // Only this split's entry changes; the other sectors keep the grade of their last passage
    // until a reset.
    m_sectors[split].action = action;
    m_sectors[split].state = state;
  }

  // 2. and 3. position and time.
  if (Label* position = CheckpointLabel(widget, m_positionField)) position->GetText().SetInt(own.iPos + 1, 0);
  if (Label* label = CheckpointLabel(widget, m_timeField)) {
    // A time that is not finite is shown as zero, so the formatter never receives a NaN or an
    // infinity.
    TextLib::TextEntry::SetTimeSeconds(label->GetText(), std::isfinite(time) ? time : 0.0f, 3, "TIME_FORMAT_2", 0);
  }

  // 4. the gap to the reference.
  Label* gapText = CheckpointLabel(widget, m_gapTxtField);
  if (gapText != nullptr && reference != nullptr) {
    float mine = finish ? own.fPrevLapTime : own.fPartialLapTime[split];
    // This starts from the current best lap, unlike the colour above. If the leader is the
    // followed rider and his lap of 92.500 equals fBestLap within 0.001, the backup replaces it,
    // as the gap would otherwise be measured against the same lap.
    float best = finish ? reference->fBestLap : reference->fBestPartialTime[split];
    // The rider who just set the best lap is compared with his previous best.
    if (finish && leader->GetIndex() == m_followed && std::fabs(mine - best) < 0.001f) best = reference->fBestLapBackup;
    float gap = 0.0f;
    const bool hasGap = RoundPositiveDifferenceToDecimals(mine, best, &gap, 3);
    if (!m_gapField.IsEmpty()) {
      if (UIElement* element = widget->FindChildOfClass(m_gapField.c_str(), WidgetClassId(), false)) {
        // The gap widget is switched on or off with the result, because without a gap the label
        // below keeps its old text.
        static_cast<Widget*>(element)->SetEnable(hasGap);
      }
    }
    if (hasGap) FormatTimeGapText(gapText->GetText(), gap, 3, false);
  }
  ApplySectors();
}

void CheckpointBehaviour::ApplySectors() {
  // m_sectors holds kSplits entries, so a longer name list would index past its end; such a list
  // is ignored as a whole, while a shorter one covers just the first sectors.
  if (m_sectorFields.Count() > kSplits) return;
  FastWidget* widget = GetTarget(0);
  for (int i = 0; i < m_sectorFields.Count(); ++i) {
    if (widget != nullptr) {
      UIElement* element = widget->FindChildOfClass(m_sectorFields[i].c_str(), WidgetClassId(), false);
      if (element != nullptr) static_cast<Widget*>(element)->SetState(m_sectors[i].state.c_str());
    }
    // The action goes out even when the widget is absent, so the movie's sectors do not depend on
    // the lookup above.
    SendEvent(CObjectId(m_sectors[i].action.c_str()), NoValue());
  }
}

void CheckpointBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Self = CheckpointBehaviour;
  r.RegisterProperty<Self, Text>("GapTxtField", &Self::SetGapTxtField, "");
  r.RegisterProperty<Self, Text>("GapField", &Self::SetGapField, "");
  r.RegisterProperty<Self, Text>("TimeField", &Self::SetTimeField, "");
  r.RegisterProperty<Self, Text>("PositionField", &Self::SetPositionField, "");
  // The list of names goes through its own functor and is inserted under the class id with a null
  // default, whereas the plain text keys default to an empty string.
  if (auto* f = NewSetFunctor<GSetPropretyFunctor1<Self, NameList>>(&Self::SetSectorFields)) {
    r.InsertProperty(CheckpointBehaviourClassId().GetId(), "SectorFields", f, CPropertiesRegister::kNullValue);
  }
  // The default agrees with the initial value of m_target.
  RegisterBoundPropertyKeys(r, CheckpointBehaviourClassId(), {{"Target", "Player0"}});
}

}  // namespace Widgets
