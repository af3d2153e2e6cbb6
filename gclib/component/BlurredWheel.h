#pragma once
// GCLib::BlurredWheel: a wheel item that cross-fades its sharp rim into a blurred disc with speed.
// Objects tagged "SHARP" and "BLURRED" are shown and hidden by the blur amount; their materials (and
// those of the "RADIAL_BLURRED" objects) take the fade weight, a sharp object tagged "FADING" too the
// inverted weight; the materials of the "UV_SHIFTED" objects move their texture coordinates between
// the object's "StartUv" (sharp) and "EndUv" (blurred) offsets.
#include "gclib/component/GraphicItem.h"
#include "gclib/component/MaterialWithSpecificSemanticContainer.h"

namespace GCLib {

class BlurredWheel : public GraphicItem {
 public:
  static constexpr KIV::uint32 kClassId = 0xB22F6F68u;
  static constexpr KIV::uint32 kFadeSemantic = 0x65EA6A49u;
  static constexpr KIV::uint32 kRadialSemantic = 0x3815BDB0u;
  static constexpr KIV::uint32 kUvSemantics[3] = {0x22261E2Cu, 0x3CE02A1Bu, 0x7B7EF9FEu};

  BlurredWheel();
  ~BlurredWheel() override;
  // Collects the tagged objects and their materials anew; always true.
  bool Setup() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  // Blur 0, then the current blur unknown so that the next value is always applied.
  virtual void Reset();

  void SetBlur(float amount);
  // Every sharp and blurred object hidden.
  void HideAll();

  float GetBlur() const { return m_fBlur; }
  int GetSharpCount() const { return m_Sharp.Count(); }
  int GetBlurredCount() const { return m_Blurred.Count(); }
  const MaterialWithSpecificSemanticContainer& GetSharpMaterials() const { return m_SharpMaterials; }
  const MaterialWithSpecificSemanticContainer& GetBlurredMaterials() const { return m_BlurredMaterials; }
  const MaterialWithSpecificSemanticContainer& GetRadialMaterials() const { return m_RadialMaterials; }
  int GetUvShiftCount(int set) const { return m_UvShift[set].materials.GetCount(); }
  const MaterialWithSpecificSemanticContainer& GetUvShiftMaterials(int set) const { return m_UvShift[set].materials; }

 private:
  // An object with the controller its entry keeps, found once per object for both views.
  using Shown = ControlledObject;
  struct UvShiftSet {
    explicit UvShiftSet(KIV::uint32 semantic) : materials(semantic) {}
    // Counted, as the fade containers are: a swapped mesh may free the materials it held.
    MaterialWithSpecificSemanticContainer materials;
    KIV::CGrowableArray<float> start;  // two per material
    KIV::CGrowableArray<float> end;
  };

  void Show(const KIV::CGrowableArray<Shown>& objects, bool shown);
  void UpdateUvShift(float amount);
  void ClearCollected();

  float m_fBlur = -1.0f;
  KIV::CGrowableArray<Shown> m_Sharp;
  KIV::CGrowableArray<bool> m_SharpFading;  // one per sharp material
  KIV::CGrowableArray<Shown> m_Blurred;
  MaterialWithSpecificSemanticContainer m_SharpMaterials{kFadeSemantic};
  MaterialWithSpecificSemanticContainer m_BlurredMaterials{kFadeSemantic};
  MaterialWithSpecificSemanticContainer m_RadialMaterials{kRadialSemantic};
  UvShiftSet m_UvShift[3]{UvShiftSet(kUvSemantics[0]), UvShiftSet(kUvSemantics[1]), UvShiftSet(kUvSemantics[2])};
};

}  // namespace GCLib
