#pragma once
// The speed blur of wheels. GCLib::BlurWheelBehaviour (four-wheelers) writes a blur amount from each
// wheel's spin speed into a table of wheel materials; GCLib::BlurWheelBikeBehaviour cross-fades the
// bike's two GCLib::BlurredWheel items from sharp to blurred over a wheel-speed range given in km/h.
#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/component/MaterialWithSpecificSemanticContainer.h"
#include "kiv/core/GrowableArray.h"

namespace KIV {
class Material;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace GCLib {

class BlurredWheel;

// 1 for a value above 1, 0 for one below 0 or not a number.
float ClampBlur(float blur);

class BlurWheelBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x3F59DC20u;

  struct WheelEntry {
    KIV::uint64 id = 0;
    // Counted, each with its blur parameter's index.
    IndexedMaterials materials;
  };

  BlurWheelBehaviour() = default;
  ~BlurWheelBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  void Update(BehaviourInput* input) override;

  // Nothing in the game fills the table yet; tests and tools add wheels through it.
  WheelEntry& AddWheel(KIV::uint64 id);
  // |spin speed| / 45 - 20 / 45, clamped: 0 at 20 rad/s, 1 at 65 rad/s.
  float Evaluate(float spinSpeed) const { return ClampBlur(Abs(spinSpeed) * m_fScale - m_fOffset); }

 private:
  static float Abs(float x) { return x < 0.0f ? -x : x; }
  KIV::CGrowableArray<WheelEntry*> m_Wheels;
  KIV::uint64 m_uiId = 0x33FF64F132C2B49Dull;
  float m_fStart = 20.0f;
  float m_fEnd = 65.0f;
  float m_fScale = 1.0f / 45.0f;
  float m_fOffset = 20.0f / 45.0f;
};

class BlurWheelBikeBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x24D9AF40u;
  // The wheel radius the speeds of the behaviour document are turned into spin speeds with.
  static constexpr float kReferenceRadius = 0.342f;

  struct SpeedRange {
    static KIV::Metadata::Class* GetMetadata();
    KIV::uint32 m_uiLodLimit = 1;
    float Min = 20.0f;
    float Max = 40.0f;
    float m_fScale = 1.0f / 20.0f;
    float m_fOffset = 1.0f;
    // min and max in rad/s; equal ends make a step at that speed.
    void Set(KIV::uint32 lodLimit, float min, float max);
    float Evaluate(KIV::int32 lod, float speed) const;
  };

  BlurWheelBikeBehaviour();
  ~BlurWheelBikeBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Reset() override;
  // The wheels collect their objects again once the items have changed, so that a removed one is let go.
  void Update(BehaviourInput* input) override;

  const SpeedRange& GetSpeedRange() const { return m_Range; }
  BlurredWheel* GetBlurredWheel(int i) const { return i >= 0 && i < 2 ? m_pWheels[i] : nullptr; }

 private:
  bool FindBlurredWheels();

  SpeedRange m_Range;
  BlurredWheel* m_pWheels[2] = {nullptr, nullptr};
  BlurredWheel* m_pByWheelIndex[2] = {nullptr, nullptr};
};

}  // namespace GCLib
