/*
 * Collects up to three standings rows around the player and hands them to the movie in two steps.
 * The player's own split starts a round: Split stores his time, place and split, fills the rows
 * that are already known and keeps a show action. The rider behind completes the round when he
 * reaches the same split one place lower, before or after OnShow has displayed the box. The
 * running timer blocks a new round, and Reset returns the shared state to values that match no
 * rider.
 */
#include "widgets/hud/GapBehaviour.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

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
#include "widgets/views/View.h"

namespace Widgets {

namespace {
[[maybe_unused]] const bool g_gapIdsBuilt = (GapBehaviourClassId(), true);

const KIV::LogContext& GapLog() {
  static const KIV::LogContext log("/UI/RACE/HUD");
  return log;
}

// The caller must keep split within 0 to 2, since 0 and 1 index the array directly. These are race
// times, not lap times, so two riders can be subtracted from each other.
float SplitRaceTime(const CAbsVehicleResults& results, int split) {
  return split == 2 ? results.fPrevRaceTime : results.fPartialRaceTime[split];
}
}  // namespace

const ClassID& GapBehaviourClassId() {
  static const ClassID s_id("GapBehaviour", &BehaviourClassId());
  return s_id;
}

GapBehaviour::GapBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  RegisterElement(&targetIndex);
  m_checkpointHandler.Bind(this, &GapBehaviour::OnCheckpoint);
  m_checkpointHandler.Subscribe("Race/Vehicle/PassedCheckpoint", CAbsRace::CheckpointEventParams::GetMetadata());
  m_endLapHandler.Bind(this, &GapBehaviour::OnPostEndLap);
  m_endLapHandler.Subscribe("Race/Vehicle/PostEndLap", CAbsRace::VehicleEventParams::GetMetadata());
  // Bound without a subscription, because the path of the show event depends on the scope given to
  // SetTarget.
  m_showHandler.Bind(this, &GapBehaviour::OnShow);
  if (ownerView != nullptr) ownerView->AddBehaviour(this);
}

// The view releases the behaviour before the three subscriptions end and the elements are cleared.
GapBehaviour::~GapBehaviour() {
  if (View* view = GetOwnerView()) view->RemoveBehaviour(this);
  m_checkpointHandler.Leave();
  m_endLapHandler.Leave();
  m_showHandler.Leave();
  ClearElements();
}

void GapBehaviour::SetTarget(const Text& scope) {
  char path[192];
  const int n = std::snprintf(path, sizeof(path), "UI/%s/Race/Vehicle/PassedCheckpoint", scope.c_str());
  // A truncated path would name a different event, so it is dropped and the box stops listening
  // for its show. The fixed text takes 33 characters, which leaves 158 for the scope besides the
  // terminator.
  if (n < 0 || n >= static_cast<int>(sizeof(path))) {
    m_showHandler.Leave();
    return;
  }
  m_showHandler.Subscribe(path);
}

bool GapBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  if (action == Hud::HudEndActionId()) Reset();
  return false;
}

// The idle values cannot occur in a round: places start at 1, splits run from 0 to 2 and position
// classes from 0 to 2. The two stored actions are left alone, since their flags decide whether
// they count.
void GapBehaviour::Reset() {
  m_timer.Stop();
  m_awaitingNext = false;
  m_nextPending = false;
  m_lastTime = 0.0f;
  m_positionClass = 3;
  m_position = -1;
  m_split = 99;
  m_hasShow = false;
  m_hasNext = false;
}

void GapBehaviour::SetTitle(const char* key) {
  FastWidget* widget = GetTarget(0);
  if (widget == nullptr || m_titleField.IsEmpty()) return;
  if (UIElement* title = widget->FindChildOfClass(m_titleField.c_str(), LabelClassId(), false)) {
    static_cast<Label*>(title)->SetTextKey(key, 0);
  }
}

void GapBehaviour::OnCheckpoint(CAbsRace::CheckpointEventParams& params) {
  // The finish line is left to OnPostEndLap, which handles it as split 2.
  if (params.checkpoint > 1 || params.checkpoint < 0) return;
  SetTitle("BOX_TITLE_SPLIT_TIME");
  Split(params.m_iVehicleIndex, params.checkpointLapTime, params.checkpoint);
}

void GapBehaviour::OnPostEndLap(CAbsRace::VehicleEventParams& params) {
  CAbsVehicleResults* results = nullptr;
  if (!Hud::FindVehicleResults(Hud::CurrentVehicleManager(), params.m_iVehicleIndex, nullptr, &results)) return;
  // A rider who has finished the race neither opens the box nor completes it.
  if (results->bFinish) return;
  SetTitle("BOX_TITLE_LAP_TIME");
  Split(params.m_iVehicleIndex, results->fPrevLapTime, 2);
}

void GapBehaviour::Split(int vehicleIndex, float time, int split) {
  CZL_BaseVehicleManager* manager = Hud::CurrentVehicleManager();
  CAbsVehicleResults* results = nullptr;
  if (!Hud::FindVehicleResults(manager, vehicleIndex, nullptr, &results)) return;
  const int player = targetIndex.GetStored();
  // A new round starts only while the timer stands still, so a box on display is not overwritten.
  // Before the show the player may pass another split, and the round then starts over.
  if (vehicleIndex == player && !m_timer.IsRunning()) {
    // Clears leftovers of a round that was not shown. The four fields after it must be set before
    // any row is filled, because the fill methods read them.
    Reset();
    m_lastTime = time;
    m_position = results->iPos + 1;
    m_split = split;
    // With 10 vehicles, place 1 gives class 0, place 10 gives 1 and place 4 gives 2. The leader is
    // tested first, so a rider alone in the race counts as leader and not as last.
    m_positionClass = m_position == 1 ? 0 : m_position == manager->GetVehicleCount() ? 1 : 2;
    if (m_positionClass == 0) {
      m_awaitingNext = true;
      // Nobody is ahead of the leader, so his own row comes first and row 1 stays free for the
      // rider behind.
      FillPlayerRow(0);
      m_showAction = CObjectId("FillDataPoleFinished");
      m_hasShow = true;
    } else if (FillNeighbour(manager->GetVehicleAhead(player, false, false), 0)) {
      // Reached only if the rider ahead took row 0. If he could not be filled, the flags keep
      // their reset values: no show action and no wait for the rider behind.
      FillPlayerRow(1);
      // The last rider has nobody behind him, so only the middle class waits.
      m_awaitingNext = m_positionClass == 2;
      m_showAction = CObjectId(m_positionClass == 1 ? "FillDataLastPositionFinished" : "FillDataMiddleFinished");
      m_hasShow = true;
    }
    GapLog().Info("gap box: player place %d at split %d, rider ahead %s", m_position, split,
                  m_positionClass == 0 ? "none (leader)" : m_hasShow ? "filled" : "without a gap");
    return;
  }
  if (vehicleIndex == player) {
    GapLog().Info("gap box: player place %d at split %d while the box shows, not filled again", results->iPos + 1, split);
  }
  // iPos counts from zero and m_position from one, so equality picks the rider directly behind:
  // for a player in place 4, that is iPos 4, place 5. The split must match too, or the times would
  // belong to different points of the lap.
  if (!m_awaitingNext || results->iPos != m_position || split != m_split) return;
  // Cleared before the attempt, so the rider behind gets a single try even if no gap can be
  // formed.
  m_awaitingNext = false;
  const bool next = FillNeighbour(vehicleIndex, m_positionClass == 0 ? 1 : 2);
  GapLog().Info("gap box: rider behind (vehicle %d) at split %d %s", vehicleIndex, split, next ? "filled" : "without a gap");
  if (next) {
    m_nextAction = CObjectId(m_positionClass == 0 ? "FillDataNextVehiclePoleFinished" : "FillDataNextVehicleMiddleFinished");
    m_hasNext = true;
  }
  // Shown already: the movie adds the row now. Before the show the row is simply part of the box.
  if (m_nextPending) {
    // Without a gap no event goes out, but the wait still ends, as both flags are cleared either
    // way.
    if (m_hasNext) SendEvent(m_nextAction, NoValue());
    m_hasNext = false;
    m_nextPending = false;
  }
}

void GapBehaviour::FillPlayerRow(int row) {
  CZL_BaseVehicleManager* manager = Hud::CurrentVehicleManager();
  // A missing manager becomes a null vehicle, which FillRow ignores.
  FillRow(row, manager != nullptr ? manager->GetItem(targetIndex.GetStored()) : nullptr, 0, 0.0f, true);
}

bool GapBehaviour::FillNeighbour(int neighbourIndex, int row) {
  CZL_BaseVehicleManager* manager = Hud::CurrentVehicleManager();
  CZL_BaseVehicle* neighbour = nullptr;
  CAbsVehicleResults* other = nullptr;
  CAbsVehicleResults* player = nullptr;
  // Nobody ahead of the leader (nor behind the last): no gap, no show action.
  if (!Hud::FindVehicleResults(manager, neighbourIndex, &neighbour, &other)) return false;
  if (!Hud::FindVehicleResults(manager, targetIndex.GetStored(), nullptr, &player)) return false;
  // m_split is 99 after a reset and would index outside the partial times.
  if (m_split < 0 || m_split > 2) return false;
  int laps = 0;
  float gap = 0.0f;
  // Laps are compared first, because times at the same split of different laps give no meaningful
  // gap.
  if (other->iLap != player->iLap) {
    // Player minus other: with the player on lap 5, a rider on lap 6 gives -1 and one on lap 4
    // gives 1. FillRow turns the sign into text.
    laps = player->iLap - other->iLap;
  } else if (!RoundPositiveDifferenceToDecimals(SplitRaceTime(*other, m_split), SplitRaceTime(*player, m_split), &gap, 3)) {
    // No row is written, so the caller can treat the rider as absent.
    return false;
  }
  FillRow(row, neighbour, laps, gap, false);
  return true;
}

void GapBehaviour::FillRow(int row, const CZL_BaseVehicle* participant, int lapDifference, float timeGap,
                           bool playerRow) {
  FastWidget* widget = GetTarget(0);
  if (participant == nullptr || widget == nullptr) return;

  // The row and the state it shows; with an empty prefix, or without the row, both stay empty and
  // the labels are looked up by the paths as they come out.
  char rowName[160] = "";
  const char* state = "";
  if (!m_prefix.IsEmpty()) {
    Hud::FormatRowName(rowName, sizeof(rowName), m_prefix.c_str(), row);
    if (Widget* rowWidget = Hud::FindRowWidget(widget, rowName)) {
      if (playerRow) {
        state = "State_Player";
      } else {
        state = Hud::IsSpecialOpponent(participant->GetParticipantObjId()) ? "State_VS" : "State_Default";
      }
      // The state is set before the labels are looked up, since its name is also part of each
      // lookup below.
      rowWidget->SetState(state);
    }
  }

  if (Label* position = Hud::FindRowLabel(widget, rowName, state, m_positionField.c_str())) {
    const CAbsVehicleResults* results = participant->GetPlayResults();
    if (playerRow) {
      // The player's row uses the place stored at his split, so it stays in step with his stored
      // time even if iPos has moved on.
      position->GetText().SetInt(m_position, 0);
    } else if (results != nullptr) {
      position->GetText().SetInt(results->iPos + 1, 0);
    }
  }

  if (Label* time = Hud::FindRowLabel(widget, rowName, state, m_timeField.c_str())) {
    TextLib::TextEntry text;
    if (playerRow) {
      // A time that is no number shows as none rather than as a formatted NaN.
      TextLib::TextEntry::SetTimeSeconds(text, std::isfinite(m_lastTime) ? m_lastTime : 0.0f, 3, "TIME_FORMAT_2", 0);
    } else if (lapDifference != 0) {
      // The sign travels as a separate parameter, so the count is made positive. A difference of
      // -2 gives the plural key with "-" and 2; a difference of 1 gives the singular key with "+"
      // and 1.
      const int count = std::abs(lapDifference);
      text.SetKeyName(count == 1 ? "FORMAT_SIGN_LAP_GAP" : "FORMAT_SIGN_LAPS_GAP", 0);
      text.SetParamText(TextLib::TextEntry::ParamName(u"sign"),
                        TextLib::TextEntry::ParamText(lapDifference > 0 ? u"+" : u"-"));
      text.SetParamInt(TextLib::TextEntry::ParamName(u"laps"), count);
    } else {
      FormatTimeGapText(text, timeGap, 3, false);
    }
    time->SetTextEntry(text);
  }

  if (Label* name = Hud::FindRowLabel(widget, rowName, state, m_nameField.c_str())) {
    TextLib::TextEntry entry;
    if (Hud::IHudQueryAccess* access = Hud::GetHudQueryAccess()) {
      // If the name cannot be obtained, the label keeps its previous text.
      if (access->GetParticipantName(participant->GetParticipantObjId(), &entry)) name->SetTextEntry(entry);
    }
  }
}

void GapBehaviour::OnShow() {
  GapLog().Info("gap box shown");
  // Nothing was prepared, for instance because the rider ahead had no gap, so the movie is told to
  // take back its animation.
  if (!m_hasShow) {
    SendEvent(CObjectId("UndoGapAnimation"), NoValue());
  } else {
    SendEvent(m_showAction, NoValue());
    // The action is used up, so a second show without a new round takes the undo branch.
    m_hasShow = false;
  }
  // Remembers whether the rider behind is still to come. If so, Split must announce his row by a
  // separate event; if not, his row went out with the box.
  m_nextPending = m_awaitingNext;
  // Started in both branches, so even an undone show holds back new rounds while the timer runs.
  m_timer.Start();
}

void GapBehaviour::Update(float frameTime) {
  TBehaviour::Update(frameTime);
  if (GetTarget(0) == nullptr) return;
  // The time-out is passed on unchecked, so its default of -1 reaches the timer as it is.
  m_timer.Update(*this, frameTime, m_timeout);
}

void GapBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Self = GapBehaviour;
  r.RegisterProperty<Self, Text>("NamePilotField", &Self::SetNamePilotField, "");
  r.RegisterProperty<Self, Text>("TimeField", &Self::SetTimeField, "");
  r.RegisterProperty<Self, Text>("TitleField", &Self::SetTitleField, "");
  r.RegisterProperty<Self, Text>("PositionField", &Self::SetPositionField, "");
  r.RegisterProperty<Self, Text>("Prefix", &Self::SetPrefix, "");
  RegisterBoundPropertyKeys(r, GapBehaviourClassId(), {{"TargetIndex", "-1"}});
  r.RegisterProperty<Self, float>("Timeout", &Self::SetTimeout, "-1");
  // Setting this key subscribes the show event, so it does more than store a name.
  r.RegisterProperty<Self, Text>("Target", &Self::SetTarget, "");
}

}  // namespace Widgets
