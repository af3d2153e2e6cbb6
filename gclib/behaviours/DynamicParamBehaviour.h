#pragma once
// GCLib::DynamicParamBehaviour: the world's lighting around a vehicle or rider (ambient terms,
// occlusion, the ground plane under the bike) into chosen material parameters of the behaviour's
// items. Values are written only when the input's environment version changes.
//
// GCLib::EnvironmentRecord: what the world's environment gives per object (the input points at it).
#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/component/MaterialWithSpecificSemanticContainer.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "renderlib/world/EnvironmentRecord.h"

namespace KIV {
class Material;
}

namespace GCLib {

using EnvironmentRecord = RenderLib::EnvironmentRecord;

class DynamicParamBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x32A63F20u;
  static constexpr int kEnvironmentEntries = 4;

  struct Entry {
    KIV::uint32 semantic = 0;
    KIV::uint64 tag = 0;  // the null tag: every item
    KIV::TString<char> material;  // empty: every material
    // Counted until collected again: an item may go, and its meshes with their materials.
    IndexedMaterials materials;
    float value[4] = {0, 0, 0, 0};
    int components = 4;
  };

  DynamicParamBehaviour();
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Reset() override { Collect(); }
  void Update(BehaviourInput* input) override;

  // Every entry's value into its materials through the material synchroniser.
  void WriteEntries();

  Entry& GetEnvironmentEntry(int i) { return m_Environment[i]; }
  Entry& GetExtraEntry() { return m_Extra; }
  KIV::int32 GetLastVersion() const { return m_iLastVersion; }
  int GetWriteCount() const { return m_iWrites; }

 private:
  void Collect();
  void CollectEntry(Entry& entry);
  // Logs what the environment entries' materials hold (once, the frame after the first values).
  void ReadBack();

  KIV::int32 m_iLastVersion = -1;
  Entry m_Environment[kEnvironmentEntries];
  Entry m_Extra;
  int m_iWrites = 0;
  const EnvironmentRecord* m_pReportedRecord = nullptr;  // the world whose values were logged last
  bool m_bReadBackPending = false;
};

// Whether a behaviour of the component other than `self` names a material parameter of one of the
// `count` semantics: one of its parameter values does (hashed as the brake glow's names are), or the
// lighting behaviour's fixed entries do. A behaviour whose parameters no other one names is the only
// writer of them, and may leave out a value it queued last and the parameters therefore hold.
bool AnotherBehaviourNames(const GraphicComponentInterface* component, const GraphicBehaviourInterface* self,
                           const KIV::uint32* semantics, int count);
// Whether the component holds another behaviour of the class of `self`, which writes the same
// parameters as it does.
bool AnotherOfItsClass(const GraphicComponentInterface* component, const GraphicBehaviourInterface* self);

}  // namespace GCLib
