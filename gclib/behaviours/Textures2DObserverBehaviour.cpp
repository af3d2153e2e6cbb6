#include "gclib/behaviours/Textures2DObserverBehaviour.h"

#include "gclib/component/GraphicComponent.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/World.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace GCLib {

namespace {

Textures2DObserverBehaviour::RenderTargetFinder g_RenderTargetFinder = nullptr;

const KIV::LogContext& GaugeLog() {
  static const KIV::LogContext log("/GCLib/Behaviours/Gauge");
  return log;
}

}  // namespace

void Textures2DObserverBehaviour::SetRenderTargetFinder(RenderTargetFinder finder) { g_RenderTargetFinder = finder; }

Textures2DObserverBehaviour::RenderTargetFinder Textures2DObserverBehaviour::GetRenderTargetFinder() {
  return g_RenderTargetFinder;
}

Textures2DObserverBehaviour::~Textures2DObserverBehaviour() { m_Subscription.UnsubscribeAll(); }

int Textures2DObserverBehaviour::PageOf(const KIV::CObjectId& id) {
  if (id == KIV::CObjectId("gauge")) return 0;
  if (id == KIV::CObjectId("gauge1")) return 1;
  return -1;
}

bool Textures2DObserverBehaviour::Attach(GraphicComponentInterface* component) {
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  m_iPage = -1;
  m_pFakePicture = nullptr;
  KIV::CWorld* world = component != nullptr ? component->GetModelWorld() : nullptr;
  const char* const names[kGauges] = {"gauge", "gauge1"};
  for (int i = 0; i < kGauges; ++i) {
    const KIV::uint64 id = KIV::Hash64(names[i]);
    m_pGauges[i] = world != nullptr ? world->GetTextures().Find(id) : nullptr;
    if (m_pGauges[i] == nullptr && g_RenderTargetFinder != nullptr) m_pGauges[i] = g_RenderTargetFinder(id);
  }
  SetActive(false);
  return true;
}

bool Textures2DObserverBehaviour::ShowGauge(int playerIndex) {
  KIV::ITexture* gauge = GetGauge(playerIndex);
  if (gauge == nullptr || m_pComponent == nullptr) return false;
  KIV::ITexture* before = m_pComponent->GetTexture(KIV::Hash64("gauge_fake"));
  if (before != m_pGauges[0] && before != m_pGauges[1]) m_pFakePicture = before;
  if (!m_pComponent->SetTextureDeferred(KIV::Hash64("gauge_fake"), gauge)) return false;
  GaugeLog().Info("local player %d's gauge \"%s\" (%ux%u) is shown on \"gauge_fake\"", playerIndex,
                  playerIndex == 0 ? "gauge" : "gauge1", gauge->GetWidth(), gauge->GetHeight());
  return true;
}

void Textures2DObserverBehaviour::SetGameObject(void* gameObject) {
  const auto* vehicle = static_cast<const CZL_BaseVehicle*>(gameObject);
  const CVehicleCfg* config = vehicle != nullptr ? vehicle->GetConfig() : nullptr;
  m_iPage = config != nullptr && config->PlayerIndex >= 0 && config->PlayerIndex < kGauges ? config->PlayerIndex : -1;
  // Bikes are bound by the race's set-up work, off the main thread; the 2D manager's list is not
  // locked, which holds because the manager lends and takes back its targets only at start-up and at
  // quit, never while a race loads.
  if (CZL_Z2dManager* manager = CZL_Z2dManager::GetInstance()) m_Subscription.Subscribe(&manager->GetTextureObservers());
  if (m_iPage >= 0) ShowGauge(m_iPage);
}

void Textures2DObserverBehaviour::OnTextureLent(const CZL_Z2dManager::TextureEvent& event) {
  const int page = PageOf(event.id);
  // A picture of the model world or a target found before keeps its place.
  if (page < 0 || event.texture == nullptr || m_pGauges[page] != nullptr) return;
  m_pGauges[page] = event.texture;
  if (page == m_iPage) ShowGauge(page);
}

void Textures2DObserverBehaviour::OnTextureReturned(const CZL_Z2dManager::TextureEvent& event) {
  for (int i = 0; i < kGauges; ++i) {
    if (event.texture == nullptr || m_pGauges[i] != event.texture) continue;
    m_pGauges[i] = nullptr;
    // The cockpit goes back to its own picture rather than show a target drawn for something else.
    if (m_pComponent != nullptr && m_pComponent->GetTexture(KIV::Hash64("gauge_fake")) == event.texture) {
      m_pComponent->SetTextureDeferred(KIV::Hash64("gauge_fake"), m_pFakePicture);
    }
  }
}

}  // namespace GCLib
