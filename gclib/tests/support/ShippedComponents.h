#pragma once
// Graphic components built from a shipped model archive and its documents, as the race tests and
// benches build each bike's parts until the resource loading puts them in the vehicle's slot.
#include "gclib/component/ComponentBuild.h"
#include "kiv/render/Archive.h"
#include "kiv/render/World.h"

namespace gclibtest {

// A model archive as a model world of its own: every bike draws its own objects.
inline KIV::CWorld* LoadModelWorld(const char* path) {
  KIV::Archive archive;
  if (archive.BeginLoad(path, nullptr) != KIV::kArchiveOk) return nullptr;
  auto* pack = dynamic_cast<KIV::CResourcePack*>(archive.GetDynamicObject(KIV::CResourcePack::kClassId));
  archive.EndLoad();
  if (pack == nullptr) return nullptr;
  KIV::CWorld* world = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
  world->GetObjects().TakeAll(pack->GetObjects());
  world->GetTextures().TakeAll(pack->GetTextures());
  world->GetMeshes().TakeAll(pack->GetMeshes());
  world->GetMaterials().TakeAll(pack->GetMaterials());
  pack->Release();
  return world;
}

inline GCLib::GraphicComponentInterface* BuildPart(const char* archive, const char* model, const char* behaviours) {
  KIV::CWorld* world = LoadModelWorld(archive);
  if (world == nullptr) return nullptr;
  GCLib::GraphicComponentInterface* component = GCLib::CreateComponentFromFiles(model, behaviours, nullptr, world, nullptr);
  world->Release();
  return component;
}

}  // namespace gclibtest
