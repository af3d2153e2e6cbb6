#pragma once
// ResourceManagement::IGameGraphicResourceManager: the graphic resource manager of the game layer. On
// top of the resource management base it declares the particle-system resource type
// ("ParticleSystemResource": a particle file named by "ParticleFileName", copied into a world of the
// resource's own) and registers the game's graphic commands:
//   "CreateOcclusion"                 the stencil occlusion objects and materials of a wheel model;
//   "ImportShaders"                   one effect per file, loaded by the render device;
//   "LoadParticleFile"                the particle systems of the resource's ".pex" files;
//   "CreateParticleGraphicComponent"  a graphic component over the particle resources it depends on;
//   "LoadFont"                        a bitmap font.
// The game's own manager derives from it and adds the riders', bikes', tracks' and textures' commands.
// The commands run on the resource worker (the render device is used from there, as the base allows).
#include <mutex>

#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gamelibs/resources/ParticleResource.h"
#include "gclib/resources/GraphicComponentResource.h"
#include "kiv/core/GrowableArray.h"

class CGfxFont;
namespace KIV {
class CRenderDevice;
class EffectWrapper;
}  // namespace KIV

namespace ResourceManagement {

using FontResource = OwnedResourceImpl<CGfxFont>;

class IGameGraphicResourceManager : public GraphicResourceManagerBase {
 public:
  static constexpr const char* kParticleSystemResource = "ParticleSystemResource";
  // Most occlusion objects one resource may ask for.
  static constexpr int kMaxOcclusionObjects = 64;

  template <class R>
  using TypedFunction = bool (*)(GraphicResourceManagerBase*, R*, const ResourceFiles&, const ResourceParam&);

  IGameGraphicResourceManager();
  ~IGameGraphicResourceManager() override;

  // Each: false, changing nothing, when the command id is registered already.
  bool RegisterParticleResourceCommand(const CObjectId& commandId, TypedFunction<ParticleResource> function);
  bool RegisterGraphicComponentCommand(const CObjectId& commandId, TypedFunction<GraphicComponentResource> function);
  bool RegisterFontCommand(const CObjectId& commandId, TypedFunction<FontResource> function);

  // The commands.
  static bool CreateOcclusion(GraphicResourceManagerBase* manager, Resource* resource, const ResourceFiles& files,
                              const ResourceParam& param);
  static bool ImportShaders(GraphicResourceManagerBase* manager, Resource* resource, const ResourceFiles& files,
                            const ResourceParam& param);
  static bool LoadParticleFile(GraphicResourceManagerBase* manager, ParticleResource* resource,
                               const ResourceFiles& files, const ResourceParam& param);
  static bool CreateParticleGraphicComponent(GraphicResourceManagerBase* manager, GraphicComponentResource* resource,
                                             const ResourceFiles& files, const ResourceParam& param);
  static bool LoadFont(GraphicResourceManagerBase* manager, FontResource* resource, const ResourceFiles& files,
                       const ResourceParam& param);

  // The device of the pool's engine, else the shared headless one.
  static KIV::CRenderDevice* GetRenderDevice(GraphicResourceManagerBase* manager);
  // The effects "ImportShaders" loaded: they stay with the device for the rest of the run.
  int GetImportedEffectCount() const;
  KIV::EffectWrapper* FindImportedEffect(const char* fileName) const;

 private:
  void KeepEffect(KIV::EffectWrapper* effect);

  mutable std::mutex m_EffectsLock;
  KIV::CGrowableArray<KIV::EffectWrapper*> m_ImportedEffects;  // counted
};

}  // namespace ResourceManagement
