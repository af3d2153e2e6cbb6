// The particle module's side of the game's particle resources: the resource of a particle file
// name ("ParticleFileName", as the race loads it) hands the module's world its copies of the
// systems and emitters. They are the same objects the track's particle list gives the race world, so
// the module's templates and clones are the ones the race draws.
#include "app/ZL_App.h"
#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gamelibs/resources/ParticleResource.h"
#include "gclib/modules/ParticleModule.h"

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
    const bool built = particles != nullptr && particles->GetObject() != nullptr;
    if (built) particles->TransferToWorld(world, ResourceManagement::Resource::kTransferAll);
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
