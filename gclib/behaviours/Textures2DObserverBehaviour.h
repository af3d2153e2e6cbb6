#pragma once
// GCLib::Textures2DObserverBehaviour: the cockpit gauge of a local player's bike shows the gauge
// picture rendered for that player: the component's "gauge_fake" texture gives way to "gauge" (first
// local player) or "gauge1" (second), a texture of the model world or else the render target the
// movie player draws that gauge into. It has no per-frame work.
#include "gclib/behaviours/GraphicBehaviour.h"

namespace KIV {
class ITexture;
}

namespace GCLib {

class Textures2DObserverBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0xD3CF930Bu;
  static constexpr int kGauges = 2;

  // Finds a render target by the identifier of its name (installed at start-up: the movie player's
  // render targets); without one only the model world's textures are looked at.
  using RenderTargetFinder = KIV::ITexture* (*)(KIV::uint64 id);
  static void SetRenderTargetFinder(RenderTargetFinder finder);
  static RenderTargetFinder GetRenderTargetFinder();

  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  // The game object is the bike (CZL_BaseVehicle); its local player index picks the gauge.
  void SetGameObject(void* gameObject) override;
  void Update(BehaviourInput*) override {}

  KIV::ITexture* GetGauge(int index) const { return index >= 0 && index < kGauges ? m_pGauges[index] : nullptr; }
  // The gauge a local player of that index sees (null for none or a missing picture): the texture
  // replaced, false when nothing was.
  bool ShowGauge(int playerIndex);

 private:
  KIV::ITexture* m_pGauges[kGauges] = {nullptr, nullptr};  // the model world's, not owned
};

}  // namespace GCLib
