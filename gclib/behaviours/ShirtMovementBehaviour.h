#pragma once
// GCLib::ShirtMovementBehaviour: the rider's shirt flaps in the wind. The speed of the rider, between
// "MinSpeed" and "MaxSpeed", raised to "Exponent" and times "Amplitude", goes into every clothing
// material parameter of the flutter semantic. The four settings are one record for the whole
// program: the behaviour attached last sets them for every rider.
#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/component/MaterialWithSpecificSemanticContainer.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace GCLib {

class ShirtMovementBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x0C4FC37Cu;
  static constexpr KIV::uint32 kSemantic = 0x4FD1DAFDu;

  struct Params {
    float m_Amplitude = 0.0f;
    float m_Exponent = 0.0f;
    float m_MinSpeed = 0.0f;
    float m_MaxSpeed = 0.0f;
    static KIV::Metadata::Class* GetMetadata();
  };
  static Params& SharedParams();

  // The flutter at that speed. Equal speeds make a step at that speed.
  static float Value(const Params& params, float speed);

  ShirtMovementBehaviour() : m_Materials(kSemantic) {}
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Update(BehaviourInput* input) override;

  const MaterialWithSpecificSemanticContainer& GetMaterials() const { return m_Materials; }
  int GetWriteCount() const { return m_iWrites; }
  float GetLastValue() const { return m_fLastValue; }

 private:
  MaterialWithSpecificSemanticContainer m_Materials;
  int m_iWrites = 0;
  float m_fLastValue = 0.0f;
  bool m_bFluttered = false;
};

}  // namespace GCLib
