#pragma once
// The animation resource: its constructor ("AnimKitInit") starts the kit and loads every project
// file of the resource into an AKITEntry kept under the file's label.
#include "gamelibs/resources/Resource.h"
#include "gamelibs/resources/ResourceFiles.h"
#include "gamelibs/resources/ResourceParam.h"

class AKITEntry;
namespace ResourceManagement {
class GraphicResourceManagerBase;
}

namespace GCLib {

bool CreateAnimKitResource(ResourceManagement::GraphicResourceManagerBase* manager,
                           ResourceManagement::ResourceImpl<AKITEntry>* resource,
                           const ResourceManagement::ResourceFiles& files,
                           const ResourceManagement::ResourceParam& param);

// Registers "AnimKitInit" with the manager; false when it was registered already.
bool RegisterAnimKitResources(ResourceManagement::GraphicResourceManagerBase* manager);

}  // namespace GCLib
