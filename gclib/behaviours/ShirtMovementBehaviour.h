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
  // The next update queues its value whatever the parameters were given last.
  void Reset() override { m_bQueued = false; }
  void Update(BehaviourInput* input) override;

  const MaterialWithSpecificSemanticContainer& GetMaterials() const { return m_Materials; }
  int GetWriteCount() const { return m_iWrites; }
  float GetLastValue() const { return m_fLastValue; }
  // Updates whose value went to the queue (every parameter's value but the one it already holds).
  int GetQueuedCount() const { return m_iQueues; }

 private:
  // The value into every flutter parameter, left out when the queue took that very value for all of
  // them last and they are this behaviour's alone (plain materials, which a clone copies for itself,
  // and no other behaviour of the component that writes them or names the semantic): they hold it.
  void Queue(float value);

  MaterialWithSpecificSemanticContainer m_Materials;
  int m_iWrites = 0;
  int m_iQueues = 0;
  float m_fLastValue = 0.0f;
  bool m_bFluttered = false;
  // m_fQueuedValue went to every parameter and the queue took them all, while m_bQueued holds (until
  // the materials are collected again or the component resets).
  float m_fQueuedValue = 0.0f;
  bool m_bQueued = false;
  // The parameters may take another writer's values, as found with the component's behaviours counted
  // then (and found again after the materials are collected).
  bool m_bShared = false;
  int m_iBehavioursSeen = -1;
};

}  // namespace GCLib
