// The particle module's side of the game's particle resources: the resource of a particle file
// name ("ParticleFileName", as the race loads it) builds its systems into the module's world.
#include "app/ZL_App.h"
#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gamelibs/resources/ParticleResource.h"
#include "gclib/modules/ParticleModule.h"
#include "kiv/render/Particle.h"

namespace {

class GameParticleResources : public GraphicModule::ParticleResourceAccess {
 public:
  bool AddParticleObjects(const char* resourceName, KIV::CWorld* world) override {
    ResourceManagement::GraphicResourceManagerBase* resources = CZL_App::GetGraphicResourceManager();
    if (resources == nullptr || resourceName == nullptr || world == nullptr) return false;
    ResourceManagement::ResourceParam param;
    param.SetAttribute(CObjectId("ParticleFileName"), resourceName);
    const CObjectId type("ParticleResource");
    const CObjectId id = resources->MakeResourceId(type, &param, 0);
    ResourceManagement::Resource* resource = resources->CreateResourceOfType(id, type, param);
    auto* particles = ResourceManagement::ResourceCast<ResourceManagement::ParticleResource>(resource);
    bool built = false;
    if (particles != nullptr && particles->GetObject() != nullptr) {
      built = true;
      for (KIV::Particle::XMLDescriptor* descriptor : *particles->GetObject()) {
        built = descriptor != nullptr && KIV::Particle::Factory::ImportFromDescriptor(*descriptor, world, KIV::Particle::CreationParam{}) && built;
      }
    }
    if (resource != nullptr) resource->Release();
    return built;
  }
};

GameParticleResources g_gameParticleResources;

const bool g_gameParticleResourcesInstalled = [] {
  GraphicModule::ParticleResourceAccess::Install(&g_gameParticleResources);
  return true;
}();

}  // namespace
