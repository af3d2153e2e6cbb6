/*
 * Carries out the resource commands that load particle files, fonts and effects and that build
 * particle components and occlusion objects. The constructor ties command names to static
 * functions, each of which fills the resource it is handed and answers whether that worked.
 * Particle data passes through two of them: LoadParticleFile puts copies of the systems in a world
 * under the "cloned" label, and CreateParticleGraphicComponent gathers those worlds from its
 * dependencies, which must therefore be filled first. Objects are reference counted, and a
 * function gives up its own reference once a new holder has taken one. The list of imported
 * effects is the shared state, guarded by a mutex.
 */
#include "gclib/resources/GameGraphicResourceManager.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gamelibs/resources/ResourceIdentifiers.h"
#include "gamelibs/textures/GfxFont.h"
#include "gclib/component/ComponentBuild.h"
#include "gclib/component/GraphicComponent.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Effect.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/Particle.h"
#include "kiv/render/ParticleBehaviour.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/World.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"

namespace ResourceManagement {

namespace {

const KIV::LogContext& GameGraphicLog() {
  static const KIV::LogContext log("/GAME3D/RESOURCES/GAME_GRAPHIC");
  return log;
}

constexpr KIV::uint32 kOcclusionMaterialClass = 0x6B56496Eu;
// CreateOcclusion binds the base texture under this semantic and the depth target under the next
// one.
constexpr KIV::uint32 kOcclusionTextureSemantic = 0x264084FEu;
constexpr KIV::uint32 kOcclusionDepthSemantic = 0x0D8FE120u;
// Added to the flags of the front objects, while the environment copies get the flag below
// instead.
constexpr KIV::uint32 kOcclusionObjectFlag = 0x800000u;
constexpr KIV::uint32 kOcclusionEnvObjectFlag = 0x180000u;
// The shared target tried first for the occlusion's depth input; kSceneDepthTarget is the fallback
// when this one is not there.
constexpr int kSceneDepthForAfxTarget = 6;
constexpr int kSceneDepthTarget = 2;
constexpr const char* kOcclusionEffect = "Media\\Shaders\\StencilWheelOcclusion.fx";

// The extension of a path without its dot, compared ignoring ASCII case.
bool GameGfxHasExtension(const char* path, const char* extension) {
  const char* dot = path != nullptr ? std::strrchr(path, '.') : nullptr;
  // A separator after the last dot means the dot belongs to a folder: "fx.v2\smoke" has no
  // extension.
  if (dot == nullptr || std::strpbrk(dot, "\\/") != nullptr) return false;
  const char* a = dot + 1;
  const char* b = extension;
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    const char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    const char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (ca != cb) return false;
  }
  // Both have to end together, so neither "pe" nor "pexx" passes for "pex".
  return *a == '\0' && *b == '\0';
}

// Looks at labels alone, so a descriptor without a path counts too; LoadParticleFile uses one as a
// plain yes or no.
bool GameGfxHasLabel(const ResourceFiles& files, const CObjectId& label) {
  for (const FileDescriptor& file : files) {
    if (file.label == label) return true;
  }
  return false;
}

// A file of the resource, else the request's parameter of that name; empty when neither gives one.
std::string GameGfxFileOrParam(const ResourceFiles& files, const ResourceParam& param, const char* name) {
  const char* path = files.GetPath(name);
  // Relies on GetPath answering an empty string, not null, for a name the resource does not have.
  if (path[0] != '\0') return path;
  // The text is copied into the returned string, so the caller holds no pointer into the request.
  return param.GetAttribute(CObjectId(name)).c_str();
}

// A copy of a particle system of a loaded world: the same description, budget, matrix, material and
// category, an instance of each of its behaviours and a copy of each of its emitters (parameters,
// tags, matrix and driven properties) in it.
KIV::Particle::CParticleSystem* GameGfxCopySystem(const KIV::Particle::CParticleSystem& source) {
  // The caller receives the one reference made here and has to release it. The descriptor and the
  // material are passed on by pointer; behaviours and emitters are created anew.
  auto* copy = KIV::NewObject<KIV::Particle::CParticleSystem>(source.GetDescriptor(), source.GetBudget());
  if (copy == nullptr) return nullptr;
  copy->SetName(source.GetName());
  copy->SetLocalMatrix(source.GetLocalMatrix());
  copy->SetFlags(source.GetFlags());
  copy->SetParticleMaterial(source.GetParticleMaterial());
  copy->SetUserData(source.GetUserData());  // its category: the passes that draw it
  for (int i = 0; i < source.GetNumBehaviours(); ++i) {
    const KIV::Particle::IBehaviour* behaviour = source.GetBehaviourAt(i);
    KIV::Particle::IBehaviour* instance = KIV::Particle::BehaviourFactory::Create(behaviour->GetClassID());
    // A behaviour the factory cannot create is left out, and the copy goes on without it.
    if (instance == nullptr) continue;
    if (behaviour->Instance(instance)) copy->AddBehaviour(instance);
    // Released whether or not it was added: a system that took the behaviour holds a reference of
    // its own, and a failed instance goes away here. Emitters below follow the same pattern.
    instance->Release();
  }
  for (int i = 0; i < source.GetNumEmitters(); ++i) {
    const KIV::Particle::Emitter* emitter = source.GetEmitter(i);
    auto* emitterCopy = KIV::NewObject<KIV::Particle::Emitter>(emitter->GetName());
    if (emitterCopy == nullptr) continue;
    if (emitterCopy->Init(*emitter)) copy->AddEmitter(emitterCopy);
    emitterCopy->Release();
  }
  return copy;
}

// The loaded world's materials and particle systems (with their emitters) copied into the
// resource's own world.
void GameGfxCopyParticles(KIV::CResourcePack& loaded, KIV::CWorld& target) {
  // Materials are added by pointer, so both worlds share them; it is the particle systems that are
  // duplicated.
  KIV::TManager<KIV::Material>& materials = loaded.GetMaterials();
  for (int i = 0; i < materials.GetSize(); ++i) {
    if (KIV::Material* material = materials.GetAt(i)) target.GetMaterials().Add(material);
  }
  KIV::TManager<KIV::CObject3d>& objects = loaded.GetObjects();
  for (int i = 0; i < objects.GetSize(); ++i) {
    auto* system = dynamic_cast<KIV::Particle::CParticleSystem*>(objects.GetAt(i));
    // Objects of other kinds are passed over. The emitters reach the target through the copied
    // system below, so they belong to the copy and not to the loaded original.
    if (system == nullptr) continue;
    KIV::Particle::CParticleSystem* copy = GameGfxCopySystem(*system);
    if (copy == nullptr) continue;
    target.GetObjects().Add(copy);
    // The emitters are listed as objects of the world in their own right, which is why
    // CreateParticleGraphicComponent counts systems by type and not by the number of objects.
    for (int e = 0; e < copy->GetNumEmitters(); ++e) target.GetObjects().Add(copy->GetEmitter(e));
    copy->Release();
  }
}

// A copy of a material under another name and technique (effect, textures and parameters shared).
KIV::Material* GameGfxCloneMaterial(const KIV::Material& source, const char* technique) {
  // The new material comes back with a reference that the caller releases; null means it could not
  // be created.
  KIV::Material* copy = KIV::CMaterialManager::Create(kOcclusionMaterialClass, 1);
  if (copy == nullptr) return nullptr;
  // The effect is bound before the technique is chosen by name, because a technique belongs to an
  // effect.
  if (source.GetEffect() != nullptr) copy->BindEffect(source.GetEffect(), 3);
  copy->SetTechniqueByName(technique);
  for (int i = 0; i < source.GetTextureCount(); ++i) {
    const std::pair<KIV::uint32, KIV::ITexture*> texture = source.GetTextureAt(i);
    copy->SetTexture(texture.first, texture.second);
  }
  return copy;
}

// The render device's stand-in object when the occlusion world has none to copy: one object with an
// empty mesh, so that the occlusion materials have somewhere to go.
KIV::CObject3d* GameGfxDefaultObject(const char* name) {
  auto* object = KIV::NewObject<KIV::CObject3d>(name);
  auto* mesh = KIV::NewObject<KIV::CMesh>(name);
  // If the mesh cannot be made the object is returned without one; CreateOcclusion tests for a
  // mesh before it adds a material.
  if (object != nullptr && mesh != nullptr) object->SetMesh(mesh);
  KIV::SafeRelease(mesh);
  return object;
}

// Takes over matrix, flags and properties as they are at the moment of the call, so what a caller
// sets on the source afterwards stays out of the copy. CreateOcclusion depends on this.
KIV::CObject3d* GameGfxCopyObject(const KIV::CObject3d& source, const char* name) {
  auto* copy = KIV::NewObject<KIV::CObject3d>(name, source.GetClassID());
  if (copy == nullptr) return nullptr;
  copy->SetLocalMatrix(source.GetLocalMatrix());
  copy->SetFlags(source.GetFlags());
  for (int i = 0; i < source.GetPropertyCount(); ++i) {
    copy->SetProperty(source.GetPropertyAt(i).first.c_str(), source.GetPropertyAt(i).second.c_str());
  }
  if (source.GetMesh() != nullptr) {
    // A mesh of its own: each copy carries its own occlusion material.
    auto* mesh = KIV::NewObject<KIV::CMesh>(source.GetMesh()->GetName(), source.GetMesh()->GetVertexCount());
    if (mesh != nullptr) copy->SetMesh(mesh);
    KIV::SafeRelease(mesh);
  }
  return copy;
}

}  // namespace

IGameGraphicResourceManager::IGameGraphicResourceManager() {
  ResourceDescription particles{CObjectId(kParticleSystemResource)};
  particles.typeName = kParticleSystemResource;
  particles.commandId = CObjectId("LoadParticleFile");
  particles.requiredParams.push_back(CObjectId("ParticleFileName"));
  FileDescriptor particleFile;
  // The brackets name the required parameter added above; LoadParticleFile reads the file's path
  // from this descriptor.
  particleFile.path = "[ParticleFileName]";
  particleFile.label = CObjectId("ParticleFile");
  particles.files.Add(particleFile);
  FileDescriptor cloned;
  // This descriptor has a label and no path. It holds the place for the world of copies, and its
  // presence is what makes LoadParticleFile create one; the loading loop skips it for want of a
  // "pex" extension.
  cloned.label = Ids::kCloned;
  particles.files.Add(cloned);
  AddResourceType(particles);

  // These two take a plain Resource, while the three below go through wrappers that fix the class
  // of resource their function receives.
  RegisterConstructor(CObjectId("CreateOcclusion"), &CreateOcclusion);
  RegisterConstructor(CObjectId("ImportShaders"), &ImportShaders);
  RegisterParticleResourceCommand(CObjectId("LoadParticleFile"), &LoadParticleFile);
  RegisterGraphicComponentCommand(CObjectId("CreateParticleGraphicComponent"), &CreateParticleGraphicComponent);
  RegisterFontCommand(CObjectId("LoadFont"), &LoadFont);
}

IGameGraphicResourceManager::~IGameGraphicResourceManager() {
  // Gives back the references KeepEffect took, one for each list element, so an effect imported
  // twice is released twice.
  std::lock_guard<std::mutex> guard(m_EffectsLock);
  for (KIV::EffectWrapper* effect : m_ImportedEffects) effect->Release();
  m_ImportedEffects.Free();
}

// Fixes the template argument so that the function gets a ParticleResource and needs no cast of
// its own. The two wrappers below do the same for their classes.
bool IGameGraphicResourceManager::RegisterParticleResourceCommand(const CObjectId& commandId,
                                                                  TypedFunction<ParticleResource> function) {
  return RegisterConstructor<ParticleResource>(commandId, function);
}

bool IGameGraphicResourceManager::RegisterGraphicComponentCommand(const CObjectId& commandId,
                                                                  TypedFunction<GraphicComponentResource> function) {
  return RegisterConstructor<GraphicComponentResource>(commandId, function);
}

bool IGameGraphicResourceManager::RegisterFontCommand(const CObjectId& commandId, TypedFunction<FontResource> function) {
  return RegisterConstructor<FontResource>(commandId, function);
}

// Goes from the manager through its pool and engine to the device and falls back to the default
// device when a link is null, a null manager included.
KIV::CRenderDevice* IGameGraphicResourceManager::GetRenderDevice(GraphicResourceManagerBase* manager) {
  KIV::CEngine* engine = manager != nullptr ? manager->GetPool().GetEngine() : nullptr;
  KIV::CRenderDevice* device = engine != nullptr ? engine->GetRenderDevice() : nullptr;
  return device != nullptr ? device : KIV::CRenderDevice::GetDefault();
}

void IGameGraphicResourceManager::KeepEffect(KIV::EffectWrapper* effect) {
  std::lock_guard<std::mutex> guard(m_EffectsLock);
  // The list's reference is taken before the push and returned if the push fails, so the count
  // matches what the list holds. The caller's own reference is not touched.
  effect->AddRef();
  if (!m_ImportedEffects.PushBack(effect)) effect->Release();
}

int IGameGraphicResourceManager::GetImportedEffectCount() const {
  std::lock_guard<std::mutex> guard(m_EffectsLock);
  return m_ImportedEffects.Count();
}

// Answers the first effect whose file name matches, or null. No reference is added: the pointer is
// borrowed from the list, and a caller that keeps it longer than this manager needs a reference of
// its own.
KIV::EffectWrapper* IGameGraphicResourceManager::FindImportedEffect(const char* fileName) const {
  std::lock_guard<std::mutex> guard(m_EffectsLock);
  for (KIV::EffectWrapper* effect : m_ImportedEffects) {
    if (fileName != nullptr && effect->GetFileName() == fileName) return effect;
  }
  return nullptr;
}

// ---- the commands -------------------------------------------------------------------------------------

bool IGameGraphicResourceManager::LoadFont(GraphicResourceManagerBase* manager, FontResource* resource,
                                           const ResourceFiles& files, const ResourceParam&) {
  const FileDescriptor file = files.Find(CObjectId("Font"));
  const std::string path = file.path.c_str();
  if (path.empty()) {
    GameGraphicLog().Warning("the font resource has no \"Font\" file");
    return false;
  }
  // Splits the path for the font class: "Media\Fonts\Title.fnt" becomes the folder "Media\Fonts\",
  // with its separator, and the name "Title". The colon covers a drive without a folder, as in
  // "d:Title.fnt".
  const size_t slash = path.find_last_of("\\/:");
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Searched in the name and not in the path, so a dot in a folder's name cuts nothing off.
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  CGfxFont* font = KIV::NewObject<CGfxFont>(GetRenderDevice(manager), folder.c_str(), name.c_str());
  if (font == nullptr) return false;
  // Both forms of font bring their page texture: without it nothing of the font was read.
  const bool loaded = font->GetMainTexture() != nullptr;
  if (loaded) {
    resource->SetObject(font);
  } else {
    GameGraphicLog().Warning("the font %s cannot be loaded", path.c_str());
  }
  font->Release();  // the resource keeps the font alive
  return loaded;
}

bool IGameGraphicResourceManager::ImportShaders(GraphicResourceManagerBase* manager, Resource*,
                                                const ResourceFiles& files, const ResourceParam&) {
  // May be null for another kind of manager; the effects are then still loaded, but no reference
  // to them is kept here.
  auto* game = dynamic_cast<IGameGraphicResourceManager*>(manager);
  KIV::CRenderDevice* device = GetRenderDevice(manager);
  for (const FileDescriptor& file : files) {
    KIV::EffectWrapper* effect = device->LoadEffect(file.path.c_str(), KIV::SInitEffectParams::DEFAULT);
    if (effect == nullptr) {
      GameGraphicLog().Warning("the effect %s cannot be loaded", file.path.c_str());
      // The first failure ends the command. Effects loaded before it stay in the manager's list.
      return false;
    }
    if (game != nullptr) game->KeepEffect(effect);
    // Drops the reference that came from loading; the one KeepEffect took keeps the effect alive.
    effect->Release();
  }
  return true;
}

// Loads each "pex" file into the pool, enters its handle in the resource and, when a "cloned"
// entry is asked for, copies its systems into one world common to the files. A file that fails is
// skipped, and one success is enough: with three files and one bad path the resource stands with
// two.
bool IGameGraphicResourceManager::LoadParticleFile(GraphicResourceManagerBase* manager, ParticleResource* resource,
                                                   const ResourceFiles& files, const ResourceParam&) {
  ResourcesManager& pool = manager->GetPool();
  KIV::CWorld* copies =
      GameGfxHasLabel(files, Ids::kCloned) ? KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId) : nullptr;
  int kept = 0;
  for (const FileDescriptor& file : files) {
    if (!GameGfxHasExtension(file.path.c_str(), "pex")) continue;
    auto* descriptor = MemNew<KIV::Particle::XMLDescriptor>();
    if (descriptor == nullptr) continue;
    const KIV::uint64 handle = pool.GetOrLoadParticles(file.path.c_str(), KIV::Particle::CreationParam(), descriptor);
    if (handle == ResourcesManager::kInvalidHandle) {
      GameGraphicLog().Warning("the particle file %s cannot be loaded", file.path.c_str());
      // The descriptor still belongs to this function when loading fails. After a successful load
      // it is handed to the resource by AddDescriptor further down.
      MemDelete(descriptor);
      continue;
    }
    resource->ReplaceEntry(file.label, handle, false);
    if (KIV::CResourcePack* loaded = pool.AcquireResource(handle)) {
      // The copy is taken before the loop below marks the originals. GameGfxCopySystem carries the
      // category over as user data, so marking first could keep the copies from being drawn as
      // well.
      if (copies != nullptr) GameGfxCopyParticles(*loaded, *copies);
      // The loaded systems are only the originals of copies: they are never drawn themselves.
      KIV::TManager<KIV::CObject3d>& objects = loaded->GetObjects();
      for (int i = 0; i < objects.GetSize(); ++i) {
        KIV::CObject3d* object = objects.GetAt(i);
        // A category that is already set stays, so going over the same pack a second time changes
        // nothing.
        if (object != nullptr && object->GetProperty("Category") == nullptr) object->SetProperty("Category", "NotRenderable");
      }
      loaded->Release();
    }
    if (resource->AddDescriptor(descriptor)) ++kept;
  }
  // Nothing usable was loaded: entries made so far are dropped with the resource's object, and the
  // world of copies, which may be null, is released.
  if (kept == 0) {
    resource->ReleaseObject();
    KIV::SafeRelease(copies);
    return false;
  }
  if (copies != nullptr) {
    const KIV::uint64 handle = pool.InsertResource(copies, resource->GetId());
    // If the resource does not take the handle, it is given back to the pool, where it would
    // otherwise stay without an owner.
    if (handle != ResourcesManager::kInvalidHandle && !resource->ReplaceEntry(Ids::kCloned, handle, true)) {
      pool.ReleaseResource(handle);
    }
    // The pool has its own hold on the world once it is inserted, so this function's reference
    // goes in either case.
    copies->Release();
  }
  GameGraphicLog().Info("particle resource %016llx: %d particle file(s)",
                        static_cast<unsigned long long>(resource->GetId().ToUInt64()), kept);
  return true;
}

// Collects the copied systems of the particle resources it depends on into one world, then builds
// a component from the configuration files around that world.
bool IGameGraphicResourceManager::CreateParticleGraphicComponent(GraphicResourceManagerBase* manager,
                                                                 GraphicComponentResource* resource,
                                                                 const ResourceFiles& files, const ResourceParam& param) {
  KIV::CWorld* world = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
  if (world == nullptr) return false;
  int systems = 0;
  for (int i = 0; i < resource->GetDependencyCount(); ++i) {
    ParticleResource* particles = ResourceCast<ParticleResource>(resource->GetDependencyAt(i));
    // Dependencies of another class, and particle resources without a "cloned" pack, add nothing
    // and are no error in themselves.
    if (particles == nullptr) continue;
    KIV::CResourcePack* source = particles->FindPackByLabel(Ids::kCloned);
    if (source == nullptr) continue;
    // The copies are shared with the particle resource, which may serve other components too.
    KIV::TManager<KIV::CObject3d>& objects = source->GetObjects();
    for (int k = 0; k < objects.GetSize(); ++k) {
      KIV::CObject3d* object = objects.GetAt(k);
      if (object == nullptr) continue;
      // Counts systems and not objects, since the world lists emitters too; a world with no system
      // in it is refused below.
      if (dynamic_cast<KIV::Particle::CParticleSystem*>(object) != nullptr) ++systems;
      world->GetObjects().Add(object);
    }
    KIV::TManager<KIV::Material>& materials = source->GetMaterials();
    for (int k = 0; k < materials.GetSize(); ++k) world->GetMaterials().Add(materials.GetAt(k));
  }
  if (systems == 0) {
    GameGraphicLog().Warning("the particle component resource %016llx depends on no particle system",
                             static_cast<unsigned long long>(resource->GetId().ToUInt64()));
    world->Release();
    return false;
  }
  // Listing the world in the resource is optional: without a "cloned" entry the component is still
  // given the world directly.
  if (resource->HasEntry(Ids::kCloned)) {
    const KIV::uint64 handle = manager->GetPool().InsertResource(world);
    if (handle != ResourcesManager::kInvalidHandle && !resource->ReplaceEntry(Ids::kCloned, handle, true)) {
      manager->GetPool().ReleaseResource(handle);
    }
  }
  const std::string graphic = GameGfxFileOrParam(files, param, "GraphicConfig");
  const std::string behaviour = GameGfxFileOrParam(files, param, "BehaviourConfig");
  // The behaviour configuration may be missing and is then passed as null, while the graphic
  // configuration is passed on even when its name is empty.
  GCLib::GraphicComponentInterface* component = GCLib::CreateComponentFromFiles(
      graphic.c_str(), behaviour.empty() ? nullptr : behaviour.c_str(), nullptr, world, "");
  // Released after the component was created, which must by then hold a reference of its own if it
  // uses the world.
  world->Release();
  if (component == nullptr) {
    GameGraphicLog().Warning("the particle component's configuration \"%s\" gives no component", graphic.c_str());
    return false;
  }
  // The owner is set before the component is handed over, so the resource receives it with its
  // identifier already in place.
  component->SetOwnerId(resource->GetId().ToUInt64());
  resource->SetObject(component);
  return true;
}

// Builds a world with up to two objects per requested occlusion, a front one and an environment
// copy, each kind with a material shared by all of its objects. The base texture is required and
// its absence fails the command; a missing effect or depth target does not.
bool IGameGraphicResourceManager::CreateOcclusion(GraphicResourceManagerBase* manager, Resource* resource,
                                                  const ResourceFiles&, const ResourceParam& param) {
  int count = 1;
  // An absent or unreadable number means one object: "" and "abc" give 1, "3" gives 3. A readable
  // "0" or a negative number fails the command below, and a number above the limit is cut to it.
  if (std::sscanf(param.GetAttribute(CObjectId("NumOcclusion")).c_str(), "%d", &count) != 1) count = 1;
  if (count <= 0) return false;
  if (count > kMaxOcclusionObjects) {
    GameGraphicLog().Warning("\"NumOcclusion\" %d is more than %d: %d occlusion objects made", count,
                             kMaxOcclusionObjects, kMaxOcclusionObjects);
    count = kMaxOcclusionObjects;
  }
  KIV::CWorld* world = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
  if (world == nullptr) return false;
  char hex[20];
  // Sixteen digits and the terminator take 17 of the 20 bytes.
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(resource->GetId().ToUInt64()));
  world->SetName(hex);
  // With "Wheel" as the object name, the objects below become "Wheel_Model_0", "Wheel_Model_1" and
  // so on, and their environment copies end in "_Env".
  const std::string baseName = std::string(param.GetAttribute(CObjectId("OcclusionObjName")).c_str()) + "_Model";

  KIV::Material* front = KIV::CMaterialManager::Create(kOcclusionMaterialClass, 1);
  if (front == nullptr) {
    world->Release();
    return false;
  }
  KIV::CRenderDevice* device = GetRenderDevice(manager);
  if (KIV::EffectWrapper* effect = device->LoadEffect(kOcclusionEffect, KIV::SInitEffectParams::DEFAULT)) {
    // Bound ahead of the technique, which is picked by name.
    front->BindEffect(effect, 3);
    effect->Release();
  } else {
    GameGraphicLog().Warning("the occlusion effect %s cannot be loaded", kOcclusionEffect);
  }
  const char* technique = param.GetAttribute(CObjectId("ShaderTechnique")).c_str();
  // An empty request falls back to "Generic_Front"; the environment material uses "Env_HDR"
  // whatever the request says.
  front->SetTechniqueByName(technique[0] != '\0' ? technique : "Generic_Front");

  // The base texture is a resource of its own, kept as a dependency of the occlusion.
  ResourceParam textureParam;
  // The request's "BaseTexture" becomes the "TextureName" of a request for the texture's own
  // resource.
  textureParam.SetAttribute(CObjectId("TextureName"), param.GetAttribute(CObjectId("BaseTexture")).c_str());
  const CObjectId textureType("Texture");
  const CObjectId textureId = manager->MakeResourceId(textureType, &textureParam, 0);
  Resource* textureResource = manager->CreateResourceOfType(textureId, textureType, textureParam);
  // Just the first entry of the texture resource is looked at, and the count is tested before its
  // handle is read.
  KIV::ITexture* texture = textureResource != nullptr && textureResource->GetEntryCount() > 0
                               ? manager->GetPool().GetFirstTexture(textureResource->GetEntryHandle(0))
                               : nullptr;
  if (texture == nullptr) {
    GameGraphicLog().Warning("the occlusion's base texture \"%s\" holds no texture",
                             param.GetAttribute(CObjectId("BaseTexture")).c_str());
    // The resource may exist and still hold no texture, so it is released separately. The
    // environment material has not been made yet and needs no cleaning up.
    if (textureResource != nullptr) textureResource->Release();
    front->Release();
    world->Release();
    return false;
  }
  // The dependency is added before the reference is dropped; the other way round the texture used
  // below could vanish with its last holder.
  resource->AddDependency(textureResource);
  textureResource->Release();
  front->SetResource(kOcclusionTextureSemantic, texture);
  world->GetTextures().Add(texture);

  // Cloned after the base texture is set and before the depth is bound, so the depth calls below
  // reach the front material alone. Null is allowed here and tested at each use.
  KIV::Material* env = GameGfxCloneMaterial(*front, "Env_HDR");
  RenderLib::PrivateRenderTargetManager* targets = RenderLib::PrivateRenderTargetManager::GetShared();
  KIV::ITexture* depth = targets != nullptr ? targets->GetTarget(kSceneDepthForAfxTarget) : nullptr;
  if (depth == nullptr && targets != nullptr) depth = targets->GetTarget(kSceneDepthTarget);
  // Depth may still be null when neither target is there; the material is then bound to null and
  // the command goes on.
  front->SetResource(kOcclusionDepthSemantic, depth);
  // The same depth texture under a second key, made from the parameter's name with the hash's top
  // bit cleared.
  front->SetUnknownResource(KIV::Hash32("g_DepthSamplerAsStencilSampler") & 0x7FFFFFFFu, depth);

  char name[64];
  // Uses the low 32 bits of the texture's identifier as a signed number, so the name can contain a
  // minus sign: 0xFFFFFFFF gives "Occlusion_-1".
  std::snprintf(name, sizeof name, "Occlusion_%d", static_cast<int>(static_cast<KIV::uint32>(textureId.ToUInt64())));
  front->SetName(name);
  world->GetMaterials().Add(front);
  if (env != nullptr) {
    env->SetName((std::string(name) + "_Env").c_str());
    world->GetMaterials().Add(env);
  }

  // Fetched once before the loop adds objects, so each object is made from the same model, or from
  // the default object when the new world is empty.
  KIV::CObject3d* model = world->GetObjects().GetSize() > 0 ? world->GetObjects().GetAt(0) : nullptr;
  for (int i = 0; i < count; ++i) {
    char objectName[300];
    std::snprintf(objectName, sizeof objectName, "%s_%d", baseName.c_str(), i);
    KIV::CObject3d* object = model != nullptr ? GameGfxCopyObject(*model, objectName) : GameGfxDefaultObject(objectName);
    if (object == nullptr) continue;
    object->SetProperty("AlphaSortPriority", "1");
    // The place of this copy matters: after the sort priority, so both objects have it, and before
    // the front flag, so the environment object does not inherit that flag.
    KIV::CObject3d* copy = GameGfxCopyObject(*object, (std::string(objectName) + "_Env").c_str());
    object->SetFlags(object->GetFlags() | kOcclusionObjectFlag);
    // Each object has a mesh of its own, which lets the front and environment objects carry
    // different materials.
    if (object->GetMesh() != nullptr) object->GetMesh()->AddMaterial(front);
    world->GetObjects().Add(object);
    object->Release();
    if (copy != nullptr) {
      copy->SetFlags(copy->GetFlags() | kOcclusionEnvObjectFlag);
      if (copy->GetMesh() != nullptr && env != nullptr) copy->GetMesh()->AddMaterial(env);
      world->GetObjects().Add(copy);
      copy->Release();
    }
  }
  // The world and the meshes keep the materials from here on; the environment one may be null.
  front->Release();
  KIV::SafeRelease(env);

  bool listed = false;
  if (resource->HasEntry(Ids::kCloned)) {
    const KIV::uint64 handle = manager->GetPool().InsertResource(world, resource->GetId());
    // The command succeeds just when the world ends up in the resource's "cloned" entry; a handle
    // the resource refuses is returned to the pool on the next line.
    listed = handle != ResourcesManager::kInvalidHandle && resource->ReplaceEntry(Ids::kCloned, handle, true);
    if (!listed && handle != ResourcesManager::kInvalidHandle) manager->GetPool().ReleaseResource(handle);
  }
  if (!listed) GameGraphicLog().Warning("the occlusion resource has no \"Cloned\" entry to hold its world");
  // Leaves the pool as the world's holder after a success; otherwise this drops the world just
  // built.
  world->Release();
  return listed;
}

}  // namespace ResourceManagement
