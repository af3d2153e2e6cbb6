#pragma once
// CheckpointBehaviour: the followed rider's split box. At each intermediate checkpoint and at the
// finish line of a valid lap it shows the split or lap time, the position and the gap to the race's
// reference time, and colours the split's sector: best of the race, improving on the rider's own best,
// or not improving.
#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/dataview/UIProperty.h"

class CPropertiesRegister;
class CAbsVehicleResults;

namespace Widgets {

const ClassID& CheckpointBehaviourClassId();

class CheckpointBehaviour : public TBehaviour<FastWidget> {
 public:
  using Text = KIV::TString<char>;
  using NameList = DataView::StringArray<32>;
  static constexpr int kSplits = 3;

  CheckpointBehaviour(const char* name, View* ownerView);
  ~CheckpointBehaviour() override;

  static const ClassID& StaticClassId() { return CheckpointBehaviourClassId(); }
  const ClassID& GetClassID() const override { return CheckpointBehaviourClassId(); }
  // "Reset" puts every sector back to its default.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  static void RegisterProperties(CPropertiesRegister& r);

  void SetPositionField(const Text& t) { m_positionField = t; }
  void SetTimeField(const Text& t) { m_timeField = t; }
  void SetGapField(const Text& t) { m_gapField = t; }
  void SetGapTxtField(const Text& t) { m_gapTxtField = t; }
  void SetSectorFields(const NameList& names) { m_sectorFields = names; }
  // The followed participant; looks his vehicle up in the current race.
  void SetTarget(const CObjectId& participant);
  const CObjectId& GetTargetParticipant() { return m_target; }

  void OnCheckpoint(CAbsRace::CheckpointEventParams& params);
  void OnEndLap(CAbsRace::VehicleEventParams& params);
  void Reset();

  const char* GetSectorAction(int split) const { return m_sectors[split].action.c_str(); }
  const char* GetSectorState(int split) const { return m_sectors[split].state.c_str(); }
  int GetFollowedIndex() const { return m_followed; }

  DataView::UIComplexProperty<CObjectId> target{"Target"};

 private:
  struct Sector {
    Text action;
    Text state;
  };
  // The followed vehicle's index and results from the current race (-1 / null without).
  CAbsVehicleResults* FollowedResults();
  void Split(int vehicleIndex, int split);
  void Fill(int split, CAbsVehicleResults& own);
  void ApplySectors();

  Text m_positionField;
  Text m_timeField;
  Text m_gapField;
  Text m_gapTxtField;
  NameList m_sectorFields;
  CObjectId m_target{"Player0"};
  int m_followed = -1;
  Sector m_sectors[kSplits];
  RegistryMethodHandler<CheckpointBehaviour, CAbsRace::CheckpointEventParams> m_checkpointHandler;
  RegistryMethodHandler<CheckpointBehaviour, CAbsRace::VehicleEventParams> m_endLapHandler;
};

}  // namespace Widgets
