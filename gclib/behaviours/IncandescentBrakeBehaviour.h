#pragma once
// GCLib::IncandescentBrakeBehaviour: brake discs that glow as they heat. The behaviour's parameter
// values name material parameters; every such parameter of the materials of the "DISKBRAKE" objects
// keeps its starting value as base, and each update writes base x glow, the glow being the hottest
// wheel's brake glow of the vehicle input. In wheel mode there is one disc record per wheel item
// (rebuilt when the wheels change); in item mode one per graphic item of the behaviour.
//
// An update queues the discs' values only when the glow or the wheel places' records changed since
// the values the queue last took all of, as the discs hold those already. That holds only while no
// other writer touches the parameters: when another behaviour of the same component names one of
// them (found as the records are built), every update queues the values. A script's write of a disc
// parameter is not seen: it holds until the glow or the records change.
#include "gclib/behaviours/WheelsBehaviour.h"
#include "gclib/component/MaterialWithSpecificSemanticContainer.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

namespace KIV {
class Material;
}

namespace GCLib {

class IncandescentBrakeBehaviour : public WheelsBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x7A20FC8Du;
  // The item-mode registration; the behaviour still reports kClassId.
  static constexpr KIV::uint32 kItemModeClassId = 0x49AC6456u;

  struct BrakeRecord {
    KIV::uint64 itemId = 0;
    // Counted: an item-mode record outlives any change of its item, and its discs' meshes may go.
    IndexedMaterials materials;
    struct Base {
      float v[4];
    };
    KIV::CGrowableArray<Base> bases;
  };

  explicit IncandescentBrakeBehaviour(bool wheelMode);
  ~IncandescentBrakeBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  // Every disc back to glow 0.
  void Reset() override;
  void Update(BehaviourInput* input) override;
  // Only the vehicle's index is kept, for the log: the glow comes from the input.
  void SetGameObject(void* gameObject) override;

  // Writes base x glow into each of the record's material parameters; false when the queue refused
  // one.
  static bool SetGlow(const BrakeRecord& record, float glow);

  bool IsWheelMode() const { return m_bWheelMode; }
  int GetParameterNameCount() const { return m_ParameterNames.Count(); }
  int GetRecordCount() const { return m_Records.Count(); }
  const BrakeRecord& GetRecord(int i) const { return *m_Records[i]; }
  float GetLastGlow() const { return m_fLastGlow; }

 private:
  void ClearRecords();
  void BuildRecords();
  BrakeRecord* BuildRecord(const GraphicItem* item) const;
  BrakeRecord* FindRecord(KIV::uint64 itemId) const;
  // Whether another behaviour of the component names one of the parameters (its own parameter values,
  // and the lighting behaviour's fixed parameters).
  bool ParameterSharedWithAnother() const;

  bool m_bWheelMode = true;
  KIV::CGrowableArray<KIV::TString<char>> m_ParameterNames;
  KIV::CGrowableArray<BrakeRecord*> m_Records;
  // Per input wheel place: the record of the item last found there (null: none yet); emptied with
  // the records.
  KIV::CGrowableArray<BrakeRecord*> m_WheelCache;
  // m_QueuedRecords: the records of the wheel places, in order, given m_fQueuedGlow at the last update
  // that wrote the glow, all taken by the queue while m_bGlowQueued holds. m_PlacedRecords: this
  // update's records of the wheel places, kept between updates only to be compared with the next.
  KIV::CGrowableArray<const BrakeRecord*> m_QueuedRecords, m_PlacedRecords;
  float m_fQueuedGlow = 0.0f;
  // Not cleared when a queue is destroyed with values still in it: that happens only at teardown (a
  // synchroniser never attached to a thread manager, or one detached), after the last update.
  bool m_bGlowQueued = false;
  // Set when the records are built: another behaviour names one of the parameters.
  bool m_bParameterShared = false;
  float m_fLastGlow = 0.0f;
  int m_iVehicle = -1;
  // The log follows the glow in quarter steps and reads one disc back after a step.
  int m_iLoggedStep = 0;
  int m_iLoggedEntries = -1;
  bool m_bReadBack = false;
};

}  // namespace GCLib
