#pragma once
// GCLib::VibrationBehaviour: small parts that shake with the engine (mirrors, number plate, cables).
// Each item's first four objects are bones turned about their local X axis by a sine of the input
// time; bone i by (i + 1) times the angle of the first, so a chain whips more towards its end.
#include "gclib/behaviours/GraphicBehaviour.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"

namespace KIV {
class CObject3d;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace GCLib {

class VibrationBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x26EFA787u;
  static constexpr int kMovedBones = 4;

  struct VibratingBones {
    static KIV::Metadata::Class* GetMetadata();
    float m_Frequency = 0.0f;  // rad/s of input time
    float m_Amplitude = 0.0f;  // rad at vibration scale 1
    float m_Phase = 0.0f;
    KIV::uint32 m_uiBoneCount = 0;
    KIV::CObject3d* m_pBones[kMovedBones] = {nullptr, nullptr, nullptr, nullptr};
    KIV::GMatrix m_Rest[kMovedBones] = {KIV::GMatrix::IDENTITY, KIV::GMatrix::IDENTITY, KIV::GMatrix::IDENTITY,
                                        KIV::GMatrix::IDENTITY};
    // Every object of the item counts as a bone; the first four are counted while kept, and a bone not
    // kept before takes its local matrix as rest.
    void SetBones(const GraphicItem& item);
    void ReleaseBones();
  };

  VibrationBehaviour() = default;
  ~VibrationBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  // The bones are found again once the items have changed, so that a removed one is let go.
  void Update(BehaviourInput* input) override;

  int GetRecordCount() const { return m_Records.Count(); }
  const VibratingBones& GetRecord(int i) const { return m_Records[i]; }
  // The vibration scale of the input (a vehicle input's spare value; 1 for any other input).
  static float VibrationScale(const BehaviourInput& input);

 private:
  void ReleaseRecords();

  KIV::CGrowableArray<VibratingBones> m_Records;  // one per item, in the items' order
  int m_iUpdates = 0;  // counts the updates, for the log every second
};

// The program-wide state of the vibration phases' generator.
KIV::int32& VibrationRandomState();

}  // namespace GCLib
