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

bool Textures2DObserverBehaviour::Attach(GraphicComponentInterface* component) {
  if (!GraphicBehaviourInterface::Attach(component)) return false;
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
  if (!m_pComponent->SetTextureDeferred(KIV::Hash64("gauge_fake"), gauge)) return false;
  GaugeLog().Info("local player %d's gauge \"%s\" (%ux%u) is shown on \"gauge_fake\"", playerIndex,
                  playerIndex == 0 ? "gauge" : "gauge1", gauge->GetWidth(), gauge->GetHeight());
  return true;
}

void Textures2DObserverBehaviour::SetGameObject(void* gameObject) {
  const auto* vehicle = static_cast<const CZL_BaseVehicle*>(gameObject);
  const CVehicleCfg* config = vehicle != nullptr ? vehicle->GetConfig() : nullptr;
  if (config != nullptr && config->PlayerIndex >= 0) ShowGauge(config->PlayerIndex);
}

}  // namespace GCLib
