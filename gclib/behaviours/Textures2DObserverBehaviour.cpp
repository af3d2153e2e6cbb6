#include "gclib/behaviours/Textures2DObserverBehaviour.h"

#include "gclib/component/GraphicComponent.h"
#include "kiv/core/Hash.h"
#include "kiv/render/World.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace GCLib {

bool Textures2DObserverBehaviour::Attach(GraphicComponentInterface* component) {
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  KIV::CWorld* world = component != nullptr ? component->GetModelWorld() : nullptr;
  const char* const names[kGauges] = {"gauge", "gauge1"};
  for (int i = 0; i < kGauges; ++i) m_pGauges[i] = world != nullptr ? world->GetTextures().Find(KIV::Hash64(names[i])) : nullptr;
  SetActive(false);
  return true;
}

bool Textures2DObserverBehaviour::ShowGauge(int playerIndex) {
  KIV::ITexture* gauge = GetGauge(playerIndex);
  if (gauge == nullptr || m_pComponent == nullptr) return false;
  return m_pComponent->SetTextureDeferred(KIV::Hash64("gauge_fake"), gauge);
}

void Textures2DObserverBehaviour::SetGameObject(void* gameObject) {
  const auto* vehicle = static_cast<const CZL_BaseVehicle*>(gameObject);
  const CVehicleCfg* config = vehicle != nullptr ? vehicle->GetConfig() : nullptr;
  if (config != nullptr && config->PlayerIndex >= 0) ShowGauge(config->PlayerIndex);
}

}  // namespace GCLib
