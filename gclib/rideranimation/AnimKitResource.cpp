/*
 * Turns a resource request into a started animation kit and a set of loaded projects.
 * CreateAnimKitResource settles the pool size, starts the kit, then fills one AKITEntry from the
 * resource's files and hands it to the resource. The kit is started before a project is read, so a
 * failed start ends the call with no entry made.
 */
#include "gclib/rideranimation/AnimKitResource.h"

#include <cstdio>

#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gclib/rideranimation/AKITProject.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"

namespace GCLib {
namespace {

const KIV::LogContext& AnimationLog() {
  static const KIV::LogContext log("/GAME3D/ANIMATION");
  return log;
}

}  // namespace

bool CreateAnimKitResource(ResourceManagement::GraphicResourceManagerBase*,
                           ResourceManagement::ResourceImpl<AKITEntry>* resource,
                           const ResourceManagement::ResourceFiles& files,
                           const ResourceManagement::ResourceParam& param) {
  if (resource == nullptr) return false;
  unsigned poolSize = 0;
  // The request's parameter first, else the value the resource list gives the type.
  const CObjectId sizeKey("MemoryPoolSize");
  const char* sizeText = param.GetAttribute(sizeKey).c_str();
  // The description is asked only when the request gives no text; unreadable text in the request
  // does not fall back to it.
  if (sizeText[0] == '\0' && resource->GetDescription() != nullptr) {
    sizeText = resource->GetDescription()->GetAttribute(sizeKey).c_str();
  }
  // "4096" gives 4096, while empty or non-numeric text gives 0, which leaves the pool empty and
  // the engine allocator serving everything.
  if (std::sscanf(sizeText, "%u", &poolSize) != 1) poolSize = 0;
  if (!InitAnimationKit(poolSize)) {
    AnimationLog().Error("the animation kit could not be started (pool of %u bytes)", poolSize);
    return false;
  }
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
  // The entry is handed over even when no project loaded; only the logged counts show that.
  resource->SetObject(entry);
  AnimationLog().Info("animation kit started (pool of %u bytes), %d of %d projects loaded", poolSize,
                      entry->GetProjectCount(), files.Count());
  return true;
}

bool RegisterAnimKitResources(ResourceManagement::GraphicResourceManagerBase* manager) {
  if (manager == nullptr) return false;
  return manager->RegisterConstructor<ResourceManagement::ResourceImpl<AKITEntry>>(CObjectId("AnimKitInit"), &CreateAnimKitResource);
}

}  // namespace GCLib
