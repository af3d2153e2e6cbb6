#pragma once
// Layers::LayerManager: the one manager of the screen layers of the menus.
//
// It is created once, on the heap through the engine allocator, by the first call of its getter; a
// start-up object makes that call, so the manager exists before main and every later call finds it.
// It is never torn down (it lives to the end of the process). Besides the getter's pointer, the
// instance is kept in g_pLayerManager, which the layer code reads directly.
namespace Layers {

class LayerManager {
 public:
  // The manager, created on the first call; null only when that allocation failed (a later call
  // tries again).
  static LayerManager* GetInstance();

  LayerManager() = default;
  LayerManager(const LayerManager&) = delete;
  LayerManager& operator=(const LayerManager&) = delete;

 private:
  static LayerManager* s_pInstance;
};

// The instance the getter created, for the layer code; null until then.
extern LayerManager* g_pLayerManager;

}  // namespace Layers
