#include "flow/layers/LayerManager.h"

#include "genericlib/MemoryHelpers.h"

namespace Layers {

// Constant-initialised, so a getter call from any unit's start-up object finds them in place.
constinit LayerManager* LayerManager::s_pInstance = nullptr;
constinit LayerManager* g_pLayerManager = nullptr;

LayerManager* LayerManager::GetInstance() {
  if (s_pInstance == nullptr) {
    s_pInstance = MemNew<LayerManager>();
    g_pLayerManager = s_pInstance;
  }
  return s_pInstance;
}

// Start-up object: the manager exists before main.
[[maybe_unused]] static LayerManager* const g_pLayerManagerAtStartup = LayerManager::GetInstance();

}  // namespace Layers
