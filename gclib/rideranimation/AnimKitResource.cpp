#include "gclib/rideranimation/AnimKitResource.h"

#include <cstdio>

#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gclib/rideranimation/AKITProject.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "genericlib/MemoryHelpers.h"

namespace GCLib {

bool CreateAnimKitResource(ResourceManagement::GraphicResourceManagerBase*,
                           ResourceManagement::ResourceImpl<AKITEntry>* resource,
                           const ResourceManagement::ResourceFiles& files,
                           const ResourceManagement::ResourceParam& param) {
  if (resource == nullptr) return false;
  unsigned poolSize = 0;
  const auto& sizeText = param.GetAttribute(CObjectId("MemoryPoolSize"));
  if (std::sscanf(sizeText.c_str(), "%u", &poolSize) != 1) poolSize = 0;
  if (!InitAnimationKit(poolSize)) return false;
  AKITEntry* entry = MemNew<AKITEntry>();
  if (entry == nullptr) return false;
  for (const ResourceManagement::FileDescriptor& file : files) {
    AKITProject* project = new AKITProject;
    if (project == nullptr) continue;
    const KIV::GString* master = file.FindAttribute(CObjectId("MasterActors"));
    if (project->ReadProjectFile(file.path.c_str(), nullptr) && project->Load(master != nullptr ? master->c_str() : nullptr)) {
      entry->AddProject(file.label.ToUInt64(), project);
    } else {
      delete project;  // a project that cannot be read is left out; the others still load
    }
  }
  resource->SetObject(entry);
  return true;
}

bool RegisterAnimKitResources(ResourceManagement::GraphicResourceManagerBase* manager) {
  if (manager == nullptr) return false;
  return manager->RegisterConstructor<ResourceManagement::ResourceImpl<AKITEntry>>(CObjectId("AnimKitInit"), &CreateAnimKitResource);
}

}  // namespace GCLib
