#pragma once
// OL_CheckpointBehaviour: the local player's split box in an online race. At each of the three
// checkpoints and at the finish line (checkpoint 3) it shows his place, his sector time (the race
// time at the finish) and his gap to the best time of that sector over every rider, and colours the
// sector: best of all, better than his own best, or slower. Entering the pits clears the sectors.
#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/TString.h"
#include "screens/online/OnlineRaceHudAccess.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/FastWidget.h"
#include "widgets/dataview/UIProperty.h"

class CPropertiesRegister;
class CAbsVehicleResults;

namespace Widgets {

const ClassID& OL_CheckpointBehaviourClassId();

class OL_CheckpointBehaviour : public TBehaviour<FastWidget> {
 public:
  using Text = KIV::TString<char>;
  using NameList = DataView::StringArray<32>;
  static constexpr int kSectors = Screens::kOnlineRaceSectors;
  static constexpr int kFinishLine = kSectors - 1;

  OL_CheckpointBehaviour(const char* name, View* ownerView);
  ~OL_CheckpointBehaviour() override;

  static const ClassID& StaticClassId() { return OL_CheckpointBehaviourClassId(); }
  const ClassID& GetClassID() const override { return OL_CheckpointBehaviourClassId(); }
  // "Reset" puts every sector back to its default.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  // The page gives behaviours no start call: the box starts when it gets its widget.
  void OnTargetAdded(UIElement* element) override;
  static void RegisterProperties(CPropertiesRegister& r);

  void SetPositionField(const Text& t) { m_positionField = t; }
  void SetTimeField(const Text& t) { m_timeField = t; }
  void SetGapField(const Text& t) { m_gapField = t; }
  void SetGapTxtField(const Text& t) { m_gapTxtField = t; }
  void SetSectorFields(const NameList& names) { m_sectorFields = names; }
  // Kept only: the box follows the local player whatever it names.
  void SetTarget(const CObjectId& participant) { m_target = participant; }
  const CObjectId& GetTargetParticipant() { return m_target; }

  // Finds the local player's vehicle in the current race, then resets.
  void Start();
  void Reset();
  void OnCheckpoint(CAbsRace::CheckpointEventParams& params);
  void OnEnterPit(CAbsRace::VehicleEventParams& params);

  const char* GetSectorEvent(int sector) const { return m_sectors[sector].event.c_str(); }
  const char* GetSectorState(int sector) const { return m_sectors[sector].state.c_str(); }
  int GetTrackedIndex() const { return m_tracked; }

  DataView::UIComplexProperty<CObjectId> target{"Target"};

 private:
  struct Sector {
    Text event;
    Text state;
  };
  // The tracked vehicle's results; looks the local player up again while none is tracked (the page
  // may be built before the race has its riders).
  CAbsVehicleResults* TrackedResults();
  void UpdateSplit(int sector, const CAbsVehicleResults& own);
  void Apply();

  Text m_positionField;
  Text m_timeField;
  Text m_gapField;
  Text m_gapTxtField;
  NameList m_sectorFields;
  CObjectId m_target{"Player0"};
  int m_tracked = -1;
  Sector m_sectors[kSectors];
  RegistryMethodHandler<OL_CheckpointBehaviour, CAbsRace::CheckpointEventParams> m_checkpointHandler;
  RegistryMethodHandler<OL_CheckpointBehaviour, CAbsRace::VehicleEventParams> m_enterPitHandler;
};

}  // namespace Widgets
