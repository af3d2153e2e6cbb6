#pragma once
// ViewConfiguratorModule: changes what the screens show without screen code. A view configuration
// is an action request sent to a view of a layer group with arguments read from text: written
// inline, listed in the database under an identifier (its "OverprintConfigurationList" records), or
// applied when a mapped event arrives, either a converted UI event ("UI/EventConverted") or an event
// path bound to the module. Created by the start-up controller with the layer manager.
#include <map>
#include <memory>
#include <vector>

#include "genericlib/events/RegistryMethodHandler.h"
#include "modules/ModuleInterfaces.h"

namespace Layers {
class LayerManager;
}
namespace DB {
struct OverprintConfiguration;
}

class ViewConfiguratorModule : public IViewConfiguratorModule {
 public:
  static const ClassID s_ClassID;  // "ViewConfiguratorModule", parent "IViewConfiguratorModule"

  explicit ViewConfiguratorModule(Layers::LayerManager* layers);
  ~ViewConfiguratorModule() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void ApplyInline(const char* text) override;
  void ApplyFromDB(const CObjectId& configuration) override;
  bool BindEventPath(const char* path, const CObjectId& configuration) override;
  bool MapEvent(const CObjectId& event, const CObjectId& configuration) override;
  void UnmapEvents(const KIV::CGrowableArray<CObjectId>& events) override;
  void AddListener(IViewConfigurationListener* listener) override;
  void RemoveListener(IViewConfigurationListener* listener) override;

  // The configuration mapped to the event; false when none is.
  bool FindMappedConfiguration(const CObjectId& event, CObjectId& configuration) const;
  int GetMappedEventCount() const { return static_cast<int>(m_EventMap.size()); }
  int GetBoundPathCount() const { return static_cast<int>(m_PathHandlers.size()); }
  int GetListenerCount() const { return static_cast<int>(m_Listeners.size()); }

 private:
  // One bound path's subscription, knowing the path's identifier.
  struct PathHandler {
    ViewConfiguratorModule* owner = nullptr;
    CObjectId id;
    RegistryMethodHandlerMultiple<PathHandler> handler;
    void OnEvent(EventRegistry::EventNode*) { owner->OnEvent(id); }
  };

  void Apply(const DB::OverprintConfiguration& configuration);
  void OnEventConverted(const char* name);
  void OnEvent(const CObjectId& event);

  Layers::LayerManager* m_pLayers;
  std::map<CObjectId, CObjectId, CObjectIdLess> m_EventMap;
  std::map<CObjectId, std::unique_ptr<PathHandler>, CObjectIdLess> m_PathHandlers;
  RegistryMethodHandler<ViewConfiguratorModule, const char*> m_ConvertedHandler;
  std::vector<IViewConfigurationListener*> m_Listeners;
};

// The view-configurator behaviour's access to the module (installed by the start-up controller).
namespace MenuStates {
class IViewConfiguratorAccess;
}
MenuStates::IViewConfiguratorAccess* GetViewConfiguratorModuleAccess();
