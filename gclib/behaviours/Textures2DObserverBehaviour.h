#pragma once
// GCLib::Textures2DObserverBehaviour: the cockpit gauge of a local player's bike shows the gauge
// picture rendered for that player: the component's "gauge_fake" texture gives way to "gauge" (first
// local player) or "gauge1" (second), a texture of the model world or else the render target the
// movie player draws that gauge into. It has no per-frame work. It hears the 2D manager lend and take
// back its render targets: a gauge page lent after the bike was set up still reaches its cockpit, and
// a target taken back is not shown again.
#include "gclib/behaviours/GraphicBehaviour.h"
#include "genericlib/events/Subscriber.h"
#include "movieplayer/player/ZL_Z2dManager.h"

namespace KIV {
class ITexture;
}

namespace GCLib {

class Textures2DObserverBehaviour : public GraphicBehaviourInterface, public CZL_Z2dManager::ZRTTextureObserver {
 public:
  static constexpr KIV::uint32 kClassId = 0xD3CF930Bu;
  static constexpr int kGauges = 2;

  // Finds a render target by the identifier of its name (installed at start-up: the movie player's
  // render targets); without one only the model world's textures are looked at.
  using RenderTargetFinder = KIV::ITexture* (*)(KIV::uint64 id);
  static void SetRenderTargetFinder(RenderTargetFinder finder);
  static RenderTargetFinder GetRenderTargetFinder();

  Textures2DObserverBehaviour() = default;
  ~Textures2DObserverBehaviour() override;

  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  // The game object is the bike (CZL_BaseVehicle); its local player index picks the gauge page. From
  // then on the behaviour listens to the process's 2D manager (when there is one).
  void SetGameObject(void* gameObject) override;
  void ClearGameObject() override { m_iPage = -1; }
  void Update(BehaviourInput*) override {}

  // The 2D manager's render targets: "gauge" and "gauge1" lent or taken back.
  void OnTextureLent(const CZL_Z2dManager::TextureEvent& event) override;
  void OnTextureReturned(const CZL_Z2dManager::TextureEvent& event) override;
  bool IsListening() const { return m_Subscription.IsSubscribed(); }
  // The gauge page of the bound bike's local player, -1 for none.
  int GetPage() const { return m_iPage; }

  KIV::ITexture* GetGauge(int index) const { return index >= 0 && index < kGauges ? m_pGauges[index] : nullptr; }
  // The gauge a local player of that index sees (null for none or a missing picture): the texture
  // replaced, false when nothing was.
  bool ShowGauge(int playerIndex);

 private:
  // The gauge page a render target's identifier names, -1 for another one.
  static int PageOf(const KIV::CObjectId& id);

  KIV::ITexture* m_pGauges[kGauges] = {nullptr, nullptr};  // the model world's, not owned
  int m_iPage = -1;
  KIV::ITexture* m_pFakePicture = nullptr;  // what the cockpit showed before its gauge, not owned
  SubscriberHelper<CZL_Z2dManager::ZRTTextureObserver> m_Subscription{this};
};

}  // namespace GCLib
