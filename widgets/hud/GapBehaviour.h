#pragma once
// GapBehaviour: a small standings box around the player at each split: the rider ahead with his gap
// to the player, the player with his time, and the rider behind once he reaches the same split. The
// box shows when the overprint queue raises "UI/<Target>/Race/Vehicle/PassedCheckpoint".
#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/FastWidget.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/hud/HudBoxParts.h"

class CPropertiesRegister;
class CAbsVehicleResults;
class CZL_BaseVehicle;
class CZL_BaseVehicleManager;

namespace Widgets {

const ClassID& GapBehaviourClassId();

class GapBehaviour : public TBehaviour<FastWidget> {
 public:
  using Text = KIV::TString<char>;

  GapBehaviour(const char* name, View* ownerView);
  ~GapBehaviour() override;

  static const ClassID& StaticClassId() { return GapBehaviourClassId(); }
  const ClassID& GetClassID() const override { return GapBehaviourClassId(); }
  // "END" closes and resets the box.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  void Update(float frameTime) override;
  static void RegisterProperties(CPropertiesRegister& r);

  void SetPrefix(const Text& t) { m_prefix = t; }
  void SetNamePilotField(const Text& t) { m_nameField = t; }
  void SetPositionField(const Text& t) { m_positionField = t; }
  void SetTimeField(const Text& t) { m_timeField = t; }
  void SetTitleField(const Text& t) { m_titleField = t; }
  void SetTimeout(float seconds) { m_timeout = seconds; }
  void SetTarget(const Text& scope);

  void OnCheckpoint(CAbsRace::CheckpointEventParams& params);
  void OnPostEndLap(CAbsRace::VehicleEventParams& params);
  void OnShow();
  void Reset();
  // Row `row` of the box for the participant's vehicle: the player's row shows his place and time
  // at his split, another rider's row his place and his gap to the player (in laps when they are on
  // different laps). Nothing without a participant or while the box is disabled.
  void FillRow(int row, const CZL_BaseVehicle* participant, int lapDifference, float timeGap, bool playerRow);

  bool IsRunning() const { return m_timer.IsRunning(); }
  bool IsAwaitingNext() const { return m_awaitingNext; }
  int GetPositionClass() const { return m_positionClass; }

  DataView::UIProperty<int> targetIndex{"TargetIndex", -1};

 private:
  void SetTitle(const char* key);
  void Split(int vehicleIndex, float time, int split);
  void FillPlayerRow(int row);
  // The rider one place ahead (ahead) or behind, compared with the player at the player's split,
  // into that row; false when he is missing or no gap can be formed.
  bool FillNeighbour(int neighbourIndex, int row);

  Text m_prefix;
  Text m_nameField;
  Text m_positionField;
  Text m_timeField;
  Text m_titleField;
  float m_timeout = -1.0f;
  Hud::HudBoxTimer m_timer{"StartGapTimer", "PauseGapTimer"};
  float m_lastTime = 0.0f;
  int m_position = -1;
  int m_split = 99;
  int m_positionClass = 3;
  bool m_awaitingNext = false;
  bool m_nextPending = false;
  CObjectId m_showAction;
  CObjectId m_nextAction;
  bool m_hasShow = false;
  bool m_hasNext = false;
  RegistryMethodHandler<GapBehaviour, CAbsRace::CheckpointEventParams> m_checkpointHandler;
  RegistryMethodHandler<GapBehaviour, CAbsRace::VehicleEventParams> m_endLapHandler;
  RegistryMethodHandler<GapBehaviour, void> m_showHandler;
};

}  // namespace Widgets
