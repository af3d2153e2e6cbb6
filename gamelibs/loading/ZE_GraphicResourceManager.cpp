/*
 * Registers, under string ids, the constructor functions that build a game's graphic resources:
 * tracks, boxes, menu worlds, riders, bikes and textures. Initialise reads the resource list,
 * fills that table and sets up the renderer for composed textures; the manager then works through
 * the registered functions. A constructor typically finds its inputs among the resource's
 * dependencies or files, loads packs through the shared pool, binds their handles as labelled
 * entries and gives the finished object to the resource. A false result means the resource could
 * not be made. Where an object is reference counted, the constructor hands it to its holder first
 * and only then drops its own reference.
 */
#include "gamelibs/loading/ZE_GraphicResourceManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gamelibs/loading/BikeBuilder.h"
#include "gamelibs/loading/CustomParams.h"
#include "gamelibs/objects/ObjectProperties.h"
#include "gamelibs/resources/GfxKivImport.h"
#include "gamelibs/resources/ParticleResource.h"
#include "gamelibs/resources/ResourcesManager.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "gamelibs/textures/ComposedTexture.h"
#include "gamelibs/textures/GfxFont.h"
#include "gamelibs/textures/TextureWriter.h"
#include "gclib/component/ComponentBuild.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicComponentComposite.h"
#include "gclib/config/GraphicConfig.h"
#include "gclib/menuworld/MenuWorld.h"
#include "gclib/resources/ResourceTextureCollection.h"
#include "gclib/rideranimation/AnimKitResource.h"
#include "gclib/rideranimation/RiderAnimationsBehaviour.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/GColor.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "renderlib/WorldRenderSection.h"
#include "sound/game/EventSoundManager.h"

namespace ResourceManagement {

namespace {

// The log context is a local static, so it is built on the first call and does not depend on the
// order in which other statics are initialised.
const KIV::LogContext& ZeGraphicLog() {
  static const KIV::LogContext log("/GAME/MODULES/RESOURCES3D/GRAPHICS");
  return log;
}

// A null resource gives an empty string, so the result can go straight into a "%s" of a log
// message.
const char* ZeResourceName(const Resource* resource) { return resource != nullptr ? resource->GetName() : ""; }

// Rebinds the entry with that label, adding it when the resource has none.
bool ZeRebind(Resource* resource, const char* label, KIV::uint64 handle, bool transfer) {
  // The same id serves the test, the add and the replace, and the same transfer flag goes to both
  // calls. If the entry can't be added the function stops, so ReplaceEntry is reached only for an
  // entry that exists.
  const CObjectId id(label);
  if (!resource->HasEntry(id) && !resource->AddEntry(id, transfer)) return false;
  return resource->ReplaceEntry(id, handle, transfer);
}

// Every material of the pack gets the texture under each of the parameters.
void ZeSetMaterialsTexture(KIV::CResourcePack* pack, KIV::ITexture* texture, const KIV::uint32* params, int count) {
  // Null slots in the material list are skipped. A material gets one and the same texture for each
  // of the `count` parameter ids, so callers can cover alternative parameter names in one pass.
  KIV::TManager<KIV::Material>& materials = pack->GetMaterials();
  for (int i = 0; i < materials.GetSize(); ++i) {
    KIV::Material* material = materials.GetAt(i);
    if (material == nullptr) continue;
    for (int k = 0; k < count; ++k) material->SetTexture(params[k], texture);
  }
}

// Loads the file of that label (when it names one) and rebinds its entry; the loaded texture or null.
KIV::ITexture* ZeLoadFileTexture(Resource* resource, const ResourceFiles& files, const char* label, bool transfer) {
  // Find returns a reference, so a label that names no file shows up as an empty path rather than
  // as a null. That case returns null silently, because callers use it for optional files; only a
  // path that gives no texture is logged.
  const FileDescriptor& file = files.Find(CObjectId(label));
  ResourcesManager* pool = resource->GetPool();
  if (pool == nullptr || file.path.c_str()[0] == '\0') return nullptr;
  const KIV::uint64 handle = pool->CreateFromFile(file);
  KIV::ITexture* texture = handle != ResourcesManager::kInvalidHandle ? pool->GetFirstTexture(handle) : nullptr;
  if (texture == nullptr) {
    ZeGraphicLog().Warning("%s: \"%s\" gives no texture", label, file.path.c_str());
    return nullptr;
  }
  // Rebinding comes after the texture check, so a failed load leaves the entry as it was. The
  // result of the rebind is not passed on: the caller gets the texture either way.
  ZeRebind(resource, label, handle, transfer);
  return texture;
}

// The full mip chain of a square side.
KIV::uint32 ZeFullChain(KIV::uint32 side) {
  // Counts the side itself plus one level for each halving down to 1. A side of 1024 is halved ten
  // times and gives 11 levels, 512 gives 10, and 1 gives a single level.
  KIV::uint32 levels = 1;
  while (side > 1) {
    side >>= 1;
    ++levels;
  }
  return levels;
}

// Makes a texture on the manager's render device and leaves the resource as its holder. A null
// `name` means the texture is named after the resource. No device or no texture returns false with
// the resource untouched.
bool ZeCreateTexture(GraphicResourceManagerBase* manager, TextureResource* resource, KIV::uint32 width,
                     KIV::uint32 height, KIV::uint32 levels, KIV::uint32 format, const char* name) {
  KIV::CRenderDevice* device = IGameGraphicResourceManager::GetRenderDevice(manager);
  if (device == nullptr) return false;
  KIV::ITexture* texture = device->CreateTexture(ZE_GraphicResourceManager::kTextureClassId,
                                                 name != nullptr ? name : resource->GetName(), width, height, levels,
                                                 format, 0);
  if (texture == nullptr) return false;
  // The resource must take the texture before the creation reference is dropped below; in the
  // other order the texture could be gone before it is stored.
  resource->SetObject(texture);
  texture->Release();  // the resource holds it
  return true;
}

// A decimal side of the working texture; false outside 1..4096 or for a text that is not a number.
bool ZeParseSide(const char* text, KIV::uint32& side) {
  if (text == nullptr || text[0] == '\0') return false;
  char* end = nullptr;
  // strtol alone accepts too much, so its end pointer is checked: "abc" leaves `end` at the start,
  // "512px" leaves it at the "p", and both are refused. A number too large for a long comes back
  // as the largest or smallest long and fails the range test. `side` is written only on success,
  // so "512" sets 512 and a bad text leaves the caller's value.
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > ZE_GraphicResourceManager::kMaxWorkingTextureSide) {
    return false;
  }
  side = static_cast<KIV::uint32>(value);
  return true;
}

// Wraps a texture in a new world listed in the pool under the name; the handle or the invalid one.
KIV::uint64 ZeWrapTexture(ResourcesManager* pool, KIV::ITexture* texture, const char* name) {
  // Entries are bound by pool handle, while a texture made in code has none. Putting it in a small
  // world gives the pool something to list, and the handle of that world can then be bound like
  // that of a loaded pack.
  if (pool == nullptr || texture == nullptr) return ResourcesManager::kInvalidHandle;
  KIV::CWorld* world = KIV::NewObject<KIV::CWorld>(name);
  if (world == nullptr) return ResourcesManager::kInvalidHandle;
  world->GetTextures().Add(texture);
  const KIV::uint64 handle = pool->AddObject(world, name);
  world->Release();  // the pool's slot holds it
  return handle;
}

// The texture held by a dependency that is a texture resource.
KIV::ITexture* ZeTextureOf(Resource* dependency) {
  // Callers pass the result of a dependency lookup straight in, so a null dependency can arrive
  // here and has to come out as null, the same as one of another resource kind.
  TextureResource* texture = ResourceCast<TextureResource>(dependency);
  return texture != nullptr ? texture->GetObject() : nullptr;
}

// The held component of a dependency that is a graphic component resource.
GCLib::GraphicComponentInterface* ZeComponentOf(Resource* dependency) {
  // Works as the texture variant above does: null means either that the dependency was not found,
  // that it is of another kind, or that it holds no component yet.
  GraphicComponentResource* component = ResourceCast<GraphicComponentResource>(dependency);
  return component != nullptr ? component->GetObject() : nullptr;
}

// Builds the component over `world` from the resource's "GraphicConfig" and "BehaviourConfig" and hands
// it to the resource with its behaviours attached; `what` names the resource kind in the warning.
GCLib::GraphicComponentInterface* ZeBuildConfiguredComponent(GraphicComponentResource* resource,
                                                             const ResourceFiles& files, KIV::CWorld* world,
                                                             const char* what) {
  // The behaviour configuration is acquired first because the component is created for its input
  // class. Without it no component is attempted, and both cases end in the one warning below.
  GCLib::BehaviourConfig* behaviours = GCLib::BehaviourConfig::Acquire(files.GetPath("BehaviourConfig"));
  GCLib::GraphicComponentInterface* component =
      behaviours != nullptr ? GCLib::CreateComponentFromModelConfig(files.GetPath("GraphicConfig"), world,
                                                                    behaviours->GetInputClassId(), nullptr)
                            : nullptr;
  if (component == nullptr) {
    ZeGraphicLog().Warning("%s %s: \"%s\" or \"%s\" gives no component", what, ZeResourceName(resource),
                           files.GetPath("GraphicConfig"), files.GetPath("BehaviourConfig"));
    // The acquired configuration has to be released on this path too; the other release is on the
    // success path.
    if (behaviours != nullptr) behaviours->Release();
    return nullptr;
  }
  // The component gets its configuration, then its owner, then its place in the resource, and only
  // then are the behaviours attached, so attaching runs on a component that is already set up and
  // held. The local reference to the configuration goes once the component has received it.
  component->SetBehaviourConfig(behaviours);
  behaviours->Release();
  // The resource's id becomes the owner id. LinkBikeAndRider compares these ids and DetachChildren
  // removes children by them, so components that are to be paired need different owners.
  component->SetOwnerId(resource->GetId().ToUInt64());
  resource->SetObject(component);
  component->AttachBehaviours();
  return component;
}

// Walks the resource's files for those with a "SwitchTexture" attribute; the attribute's value
// names the texture slot of the component that the file's texture goes into. Files without the
// attribute are passed over, and a file that gives no texture is skipped without a message.
void ZeApplySwitchTextures(Resource* resource, GCLib::GraphicComponentInterface* component, const ResourceFiles& files) {
  ResourcesManager* pool = resource->GetPool();
  if (pool == nullptr || component == nullptr) return;
  for (const FileDescriptor& file : files) {
    const KIV::GString* slot = file.FindAttribute(CObjectId("SwitchTexture"));
    if (slot == nullptr) continue;
    const KIV::uint64 handle = pool->CreateFromFile(file);
    KIV::ITexture* texture = handle != ResourcesManager::kInvalidHandle ? pool->GetFirstTexture(handle) : nullptr;
    if (texture != nullptr && component->SetTexture(KIV::Hash64(slot->c_str()), texture)) {
      // Unlike ZeRebind this does not add a missing entry: the handle is bound only where the
      // resource already has an entry for the label, and only after the component has accepted the
      // texture.
      if (resource->HasEntry(file.label)) resource->ReplaceEntry(file.label, handle, false);
    }
  }
}

// Releases a rider's or bike's component with its resource (the resource owns it).
void ZeReleaseComponent(GraphicResourceManagerBase*, GraphicComponentResource* resource) {
  if (resource != nullptr) resource->ReleaseObject();
}

// This function and the one below pass their arguments on unchanged. They have the constructor and
// release signatures that RegisterTable registers for "CreateEventSounds".
bool ZeCreateEventSounds(GraphicResourceManagerBase* manager, ResourceImpl<EventSoundManager>* resource,
                         const ResourceFiles& files, const ResourceParam& param) {
  return CreateEventSoundManagerResource(manager, resource, files, param);
}

void ZeReleaseEventSounds(GraphicResourceManagerBase* manager, ResourceImpl<EventSoundManager>* resource) {
  DestroyEventSoundManagerResource(manager, resource);
}

}  // namespace

// The entry takes its own reference on the pack, so CreateBox can release the one it acquired once
// the entry exists. A null pack is allowed and simply isn't counted.
BoxResourceEntry::BoxResourceEntry(KIV::CResourcePack* pack) : m_pPack(pack) {
  if (m_pPack != nullptr) m_pPack->AddRef();
}

// Gives back the reference taken in the constructor.
BoxResourceEntry::~BoxResourceEntry() { KIV::SafeRelease(m_pPack); }

ZE_GraphicResourceManager::ZE_GraphicResourceManager() = default;

// The manager is made by the first call, and C++ runs the initialiser of a local static once even
// when several threads make that first call together.
ZE_GraphicResourceManager* ZE_GraphicResourceManager::GetInstance() {
  // Made once and never destroyed: resources and work items may refer to it until the process ends.
  static ZE_GraphicResourceManager* manager = MemNew<ZE_GraphicResourceManager>();
  return manager;
}

// Frees the composed-texture renderer made in Initialise. The shared manager from GetInstance does
// not come through here, since it is left alive until the process ends.
ZE_GraphicResourceManager::~ZE_GraphicResourceManager() {
  MemDelete(m_pComposedRender);
  m_pComposedRender = nullptr;
}

// Only the first call reads `listFile`, registers the constructors and makes the renderer. A later
// call ignores the list name, attaches the new engine to the pool and returns true, whatever the
// first call returned.
bool ZE_GraphicResourceManager::Initialise(const char* listFile, KIV::CEngine* engine) {
  if (m_bInitialised) {
    // The manager outlives the engine it was made for: a later engine takes its place.
    GetPool().AttachEngine(engine);
    return true;
  }
  // Set before the list is read, so a list that fails to load is not read again by a later call.
  m_bInitialised = true;
  m_iRegistered = 0;
  // The result is kept and returned at the end: the constructors are registered and the renderer
  // is set up even when the list could not be read.
  const bool read = Init(listFile, engine);
  RegisterTable();
  if (m_pComposedRender == nullptr) m_pComposedRender = MemNew<CComposedTextureRender>();
  if (m_pComposedRender != nullptr) {
    // Without an engine, or with one that has no device, the renderer falls back to the default
    // render device.
    KIV::CRenderDevice* device = engine != nullptr ? engine->GetRenderDevice() : nullptr;
    m_pComposedRender->Init(device != nullptr ? device : KIV::CRenderDevice::GetDefault(), "Media/Shaders/");
  }
  return read;
}

// Ties the string ids to the functions that build, and where needed release, a resource. The ids
// are matched as text hashed into a CObjectId, so renaming one here breaks the data that refers to
// it. A refused registration does not stop the rest: it only lowers m_iRegistered, and the
// function returns true in any case.
bool ZE_GraphicResourceManager::RegisterTable() {
  int count = 0;
  auto note = [&count](bool registered) {
    if (registered) ++count;
  };
  note(RegisterConstructor<BoxResource>(CObjectId("CreateBox"), &CreateBox));
  note(RegisterConstructor<TrackResource>(CObjectId("CreateTrack"), &CreateTrack, &ReleaseTrack));
  note(RegisterConstructor<LinkedPairResource>(CObjectId("LinkBikeAndRider"), &LinkBikeAndRider));
  // Counts as one in m_iRegistered however many constructors the call registers, because `note`
  // only receives a bool. The same holds for RegisterGfxKivImport further down.
  note(GCLib::RegisterAnimKitResources(this));
  note(RegisterConstructor<GraphicComponentResource>(CObjectId("CreateRider"), &BuildRider, &ZeReleaseComponent));
  // "CreateRider" and "CreateRiderGeometries" run the same builder and release function; they
  // differ only in id.
  note(RegisterConstructor<GraphicComponentResource>(CObjectId("CreateRiderGeometries"), &BuildRider,
                                                     &ZeReleaseComponent));
  // Registered without a resource type because the function takes a plain Resource: it works on
  // its dependencies and does not store an object of its own.
  note(RegisterConstructor(CObjectId("CreateRaceRider"), &CreateRaceRider));
  note(RegisterConstructor(CObjectId("CreateRaceBike"), &CreateRaceBike));
  note(RegisterConstructor<GraphicComponentResource>(CObjectId("CreateCustomRider"), &CreateCustomRider,
                                                     &ZeReleaseComponent));
  note(RegisterConstructor<GraphicComponentResource>(CObjectId("CreateBike"), &CreateBike, &ZeReleaseComponent));
  note(RegisterConstructor<GraphicComponentResource>(CObjectId("CreateBikeCockpit"), &CreateBikeCockpit,
                                                     &ZeReleaseComponent));
  note(RegisterConstructor<GraphicComponentResource>(CObjectId("CreateCustomBike"), &CreateCustomBike,
                                                     &ZeReleaseComponent));
  note(RegisterConstructor(CObjectId("CreateCharacter"), &CreateCharacter));
  note(RegisterConstructor<ResourceImpl<EventSoundManager>>(CObjectId("CreateEventSounds"), &ZeCreateEventSounds,
                                                            &ZeReleaseEventSounds));
  note(RegisterConstructor<TextureResource>(CObjectId("CreateUncompressedTexture"), &CreateUncompressedTexture,
                                            &ReleaseUncompressedTexture));
  note(RegisterConstructor<TextureResource>(CObjectId("CreateCompressedTexture"), &CreateCompressedTexture));
  note(RegisterConstructor<WriterResource>(CObjectId("LoadTextureWriter"), &LoadTextureWriter));
  note(RegisterConstructor(CObjectId("WriteCustomTexture"), &WriteCustomTexture));
  note(RegisterGfxKivImport(this));
  note(RegisterConstructor<TextureResource>(CObjectId("CreateOnlineCompressedTexture"),
                                            &CreateOnlineCompressedTexture));
  note(RegisterConstructor<ComposerResource>(CObjectId("LoadTextureComposer"), &LoadTextureComposer));
  note(RegisterConstructor(CObjectId("CopyCompressedToSuitTexture"), &CopyCompressedToSuitTexture));
  note(RegisterConstructor(CObjectId("WriteUncompressedTexture"), &WriteUncompressedTexture));
  note(RegisterConstructor<MenuWorldResource>(CObjectId("CreateMenuWorld"), &CreateMenuWorld));
  m_iRegistered = count;
  return true;
}

// Finds a dependency by the role it has in the parameters. Components of the wanted type are tried
// in order and the first whose id is among the dependencies wins. If the parameters lead nowhere,
// the search falls back to the dependency's own type, so with `type` "Bike" a dependency of type
// "Bike" is found even when no component mentions it.
Resource* ZE_GraphicResourceManager::FindComponentDependency(const Resource* resource, const ResourceParam& param,
                                                             const char* type) {
  if (resource == nullptr) return nullptr;
  const CObjectId typeId(type);
  for (int c = 0; c < param.GetComponentCount(); ++c) {
    const ResourceParam::Component& component = param.GetComponentAt(c);
    // A default id names nothing, so such a component is skipped and the search goes on to the
    // next one.
    if (component.typeId != typeId || component.id == CObjectId()) continue;
    if (Resource* found = resource->FindDependency(component.id)) return found;
  }
  return resource->FindDependencyByType(typeId);
}

// ---- tracks and boxes ----

bool ZE_GraphicResourceManager::CreateTrack(GraphicResourceManagerBase* manager, TrackResource* resource,
                                            const ResourceFiles& files, const ResourceParam& param) {
  ResourcesManager& pool = manager->GetPool();
  // The "TrackBin" file is a scene descriptor, not the pack itself: the pack's path is read from
  // its "ScnFile0" entry below, and an optional sky texture from "SkyTexture".
  const FileDescriptor& trackBin = files.Find(CObjectId("TrackBin"));
  SceneFileTable scene;
  if (!scene.LoadFromScene(trackBin.path.c_str())) {
    ZeGraphicLog().Warning("track %s: the scene descriptor \"%s\" (file \"TrackBin\") cannot be read",
                           ZeResourceName(resource), trackBin.path.c_str());
    return false;
  }
  char scenePack[260];
  if (!scene.GetSceneDatabaseEntry("ScnFile0", scenePack, static_cast<int>(sizeof(scenePack)))) {
    ZeGraphicLog().Warning("track %s: \"%s\" has no \"ScnFile0\" in \"SceneDatabase\"", ZeResourceName(resource),
                           trackBin.path.c_str());
    return false;
  }
  // The two flags are the ones CreateBox names `keepLights` and `systemMemory`: a track keeps its
  // lights and does not ask for its textures in system memory.
  const KIV::uint64 handle = pool.GetOrLoadPack(scenePack, true, false);
  if (handle == ResourcesManager::kInvalidHandle) {
    ZeGraphicLog().Warning("track %s: the scene pack \"%s\" (\"ScnFile0\" of \"%s\") does not load",
                           ZeResourceName(resource), scenePack, trackBin.path.c_str());
    return false;
  }
  // The track's world is drawn as the race's track world, not moved into the game world.
  ZeRebind(resource, "TrackBin", handle, false);
  // This acquires a reference that must be released on each way out from here: on the failed cast
  // just below and after SetObject at the end.
  KIV::CResourcePack* pack = pool.AcquireResource(handle);
  // dynamic_cast turns a null pack into a null world, so a pack that could not be acquired and one
  // of the wrong class share the branch below.
  KIV::CPVSWorld* world = dynamic_cast<KIV::CPVSWorld*>(pack);
  if (world == nullptr) {
    ZeGraphicLog().Warning("track %s: the scene pack \"%s\" is not a visibility world", ZeResourceName(resource),
                           scenePack);
    KIV::SafeRelease(pack);
    return false;
  }
  // The component type is not looked at here: whichever component leads to a particle resource has
  // its particles moved into the track's world. Other dependencies fail the cast and are skipped.
  for (int c = 0; c < param.GetComponentCount(); ++c) {
    const ResourceParam::Component& component = param.GetComponentAt(c);
    if (ParticleResource* particles = ResourceCast<ParticleResource>(resource->FindDependency(component.id))) {
      particles->TransferToWorld(world, 63);
    }
  }
  // The stretch and environment textures are optional. When a file is absent or gives no texture
  // the materials keep what they have, and the track is still made.
  if (KIV::ITexture* vertical = ZeLoadFileTexture(resource, files, "VerticalStretchTx", false)) {
    // Clearing the top bit of the hash forms the parameter id, so a hash of 0x80000005 would
    // become 0x00000005. The texture is set under both names on the track's materials.
    const KIV::uint32 params[2] = {KIV::Hash32("VERTICAL_DIFFUSE_MAP") & 0x7FFFFFFFu,
                                   KIV::Hash32("g_verticalDiffuseTexture") & 0x7FFFFFFFu};
    ZeSetMaterialsTexture(world, vertical, params, 2);
  }
  if (KIV::ITexture* environment = ZeLoadFileTexture(resource, files, "EnvMapTexture", false)) {
    const KIV::uint32 params[2] = {kEnvMapParam, kEnvMapHdrParam};
    ZeSetMaterialsTexture(world, environment, params, 2);
  }
  // This texture is only loaded and bound to its entry; the result is not used and no material is
  // changed here.
  ZeLoadFileTexture(resource, files, "EnvMapHDRTexture", false);
  char sky[260];
  // The sky texture is named by the scene descriptor and not by the resource's files. A scene
  // without one is fine.
  if (scene.GetSceneDatabaseEntry("SkyTexture", sky, static_cast<int>(sizeof(sky)))) {
    const KIV::uint64 skyHandle = pool.GetOrLoadTexture(sky, "SkyInScattering");
    KIV::ITexture* skyTexture = skyHandle != ResourcesManager::kInvalidHandle ? pool.GetFirstTexture(skyHandle) : nullptr;
    if (skyTexture != nullptr) {
      // The texture is added to the world and its handle is bound as "SkyScattering". ReleaseTrack
      // looks it up under that label to take it out again, so the label must stay the same in both
      // places.
      world->GetTextures().Add(skyTexture);
      ZeRebind(resource, "SkyScattering", skyHandle, false);
    }
  }
  // The resource has to take the world before `pack`, the same object seen through its base class,
  // is released.
  resource->SetObject(world);
  pack->Release();
  ZeGraphicLog().Info("track %s: scene pack \"%s\" loaded", ZeResourceName(resource), scenePack);
  return true;
}

// Undoes the one change CreateTrack makes to the world's texture list. The sky texture is reached
// through the "SkyScattering" entry; a track without a world, without that entry or with an empty
// sky pack has nothing to undo.
void ZE_GraphicResourceManager::ReleaseTrack(GraphicResourceManagerBase*, TrackResource* resource) {
  KIV::CPVSWorld* world = resource != nullptr ? resource->GetObject() : nullptr;
  KIV::CResourcePack* sky = resource != nullptr ? resource->FindPackByLabel(CObjectId("SkyScattering")) : nullptr;
  if (world == nullptr || sky == nullptr || sky->GetTextures().GetSize() == 0) return;
  world->GetTextures().Remove(sky->GetTextures().GetAt(0));
}

bool ZE_GraphicResourceManager::CreateBox(GraphicResourceManagerBase* manager, BoxResource* resource,
                                          const ResourceFiles& files, const ResourceParam&) {
  ResourcesManager& pool = manager->GetPool();
  const FileDescriptor& boxFile = files.Find(CObjectId("BoxWorld"));
  // Both attributes are switches by presence: their values are not read, so even an attribute with
  // an empty value turns the option on.
  const bool keepLights = boxFile.HasAttribute(CObjectId("KeepLights"));
  const bool systemMemory = boxFile.HasAttribute(CObjectId("LoadTxtInSystemMemory"));
  const KIV::uint64 handle = pool.GetOrLoadPack(boxFile.path.c_str(), keepLights, systemMemory);
  if (handle == ResourcesManager::kInvalidHandle) {
    ZeGraphicLog().Warning("box %s: \"%s\" (file \"BoxWorld\") does not load", ZeResourceName(resource),
                           boxFile.path.c_str());
    return false;
  }
  KIV::CResourcePack* pack = pool.AcquireResource(handle);
  if (pack == nullptr) return false;
  // The entry takes its own reference on the pack. That is why the local reference is still
  // released at the end, and also here when no entry could be made.
  BoxResourceEntry* entry = MemNew<BoxResourceEntry>(pack);
  if (entry == nullptr) {
    pack->Release();
    return false;
  }
  KIV::TManager<KIV::CObject3d>& objects = pack->GetObjects();
  // The box's objects are put in the "Static" category before the pack is bound to its entry
  // below.
  for (int i = 0; i < objects.GetSize(); ++i) AssignObject3dCategory(objects.GetAt(i), "Static");
  KIV::TManager<KIV::Material>& materials = pack->GetMaterials();
  for (int i = 0; i < materials.GetSize(); ++i) {
    KIV::Material* material = materials.GetAt(i);
    float colour[4];
    if (material == nullptr || !material->GetParameter(kColorParam, colour)) continue;
    // Squares red, green and blue and leaves the fourth value as it was read. A channel of 0.5
    // becomes 0.25, while 0 and 1 stay the same. Materials without this colour parameter are
    // skipped above.
    for (int k = 0; k < 3; ++k) colour[k] *= colour[k];
    material->SetParameter(kColorParam, colour);
  }
  // Loads the numbered textures "mechText000", "mechText001" and so on, with no fixed upper limit.
  // The first label that is missing or does not load ends the loop, so the numbers must have no
  // gaps: with 000 and 002 present, 002 is not loaded.
  for (int n = 0;; ++n) {
    char label[32];
    std::snprintf(label, sizeof(label), "mechText%03d", n);
    const FileDescriptor& text = files.Find(CObjectId(label));
    const KIV::uint64 textHandle = text.path.c_str()[0] != '\0' ? pool.CreateFromFile(text) : ResourcesManager::kInvalidHandle;
    if (textHandle == ResourcesManager::kInvalidHandle) break;
    ZeRebind(resource, label, textHandle, false);
  }
  // Bound with the transfer flag set, whereas CreateTrack binds its pack without it. This comes
  // after the categories and colours have been changed, so the pack is complete when it is bound.
  ZeRebind(resource, "BoxWorld", handle, true);
  resource->SetObject(entry);
  pack->Release();
  return true;
}

// Builds a menu world from its descriptor, loads the scene pack that the descriptor names and
// moves the pack's content into the world. The resource receives the world only at the end; each
// failure after creation releases it and returns false.
bool ZE_GraphicResourceManager::CreateMenuWorld(GraphicResourceManagerBase* manager, MenuWorldResource* resource,
                                                const ResourceFiles& files, const ResourceParam&) {
  ResourcesManager& pool = manager->GetPool();
  const FileDescriptor& sceneFile = files.Find(CObjectId("MenuWorldSceneFile"));
  auto* world = dynamic_cast<MenuWorld*>(KIV::CWorldManager::Create(MenuWorld::kClassId));
  if (world == nullptr) {
    ZeGraphicLog().Warning("menu world %s: no world of class 0x%08X", ZeResourceName(resource), MenuWorld::kClassId);
    return false;
  }
  world->SetName(ZeResourceName(resource));
  // The menu world's configuration and scenes come with its descriptor: the reflection sections
  // below exist from here on.
  if (!world->InitFromScene(sceneFile.path.c_str()) || !world->Load()) {
    ZeGraphicLog().Warning("menu world %s: the descriptor \"%s\" (file \"MenuWorldSceneFile\") gives no menu world",
                           ZeResourceName(resource), sceneFile.path.c_str());
    world->Release();
    return false;
  }
  // The path comes from the world's own file list, which is filled from the descriptor, so this
  // can only be asked after the initialisation above.
  const char* scenePack = world->GetFiles().GetPath("ScnFile0");
  const KIV::uint64 handle = scenePack[0] != '\0' ? pool.GetOrLoadPack(scenePack, true, false) : ResourcesManager::kInvalidHandle;
  KIV::CResourcePack* pack = handle != ResourcesManager::kInvalidHandle ? pool.AcquireResource(handle) : nullptr;
  if (pack == nullptr) {
    // `scenePack` comes from the world's file list, so the message has to be written before the
    // world is released.
    ZeGraphicLog().Warning("menu world %s: the scene pack \"%s\" (\"ScnFile0\" of \"%s\") does not load",
                           ZeResourceName(resource), scenePack, sceneFile.path.c_str());
    world->Release();
    return false;
  }
  KIV::TManager<KIV::CObject3d>& objects = pack->GetObjects();
  for (int i = 0; i < objects.GetSize(); ++i) {
    // The bit is combined with the existing flags so that the others are kept. It is done before
    // the objects are transferred, while they can still be walked through the pack.
    if (KIV::CObject3d* object = objects.GetAt(i)) object->SetFlags(object->GetFlags() | 1u);
  }
  // The content moves into the menu world first; then the local reference to the pack can go.
  world->TransferResourceSet(pack);
  pack->Release();
  ZeRebind(resource, "MenuWorldSceneFile", handle, true);
  // The floor mirrors the stage: the reflection passes keep what lies above y = 0.
  const float floor[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  // With the plane (0, 1, 0, 0) the signed distance of a point is simply its y: a point at y = 2
  // gives 2 and is kept, one at y = -1 gives -1 and is clipped. A section the world does not have
  // is skipped.
  for (const char* name : {"ReflectionOpaqueSection", "ReflectionAlphaSection"}) {
    if (RenderLib::CWorldRenderSection* section = world->FindRenderSection(name)) {
      section->EnableClipPlane(true);
      section->SetClipPlane(floor);
    }
  }
  const FileDescriptor& cubemap = files.Find(CObjectId("Cubemap"));
  // The cube map is optional. If it is not named or does not load, the world keeps the environment
  // it has and the entry is not bound.
  if (cubemap.path.c_str()[0] != '\0') {
    const KIV::uint64 cube = pool.GetOrLoadTexture(cubemap.path.c_str(), "SkyInScattering");
    KIV::ITexture* texture = cube != ResourcesManager::kInvalidHandle ? pool.GetFirstTexture(cube) : nullptr;
    if (texture != nullptr) {
      world->SetEnvironmentCube(texture);
      ZeRebind(resource, "Cubemap", cube, true);
    }
  }
  resource->SetObject(world);  // the resource takes its own reference
  // Only the local reference goes. The resource's reference keeps the world alive, and with it the
  // file list that `scenePack` was read from for the message below.
  world->Release();
  ZeGraphicLog().Info("menu world %s: scene pack \"%s\" loaded", ZeResourceName(resource), scenePack);
  return true;
}

// ---- riders and bikes ----

LinkedPairResource::~LinkedPairResource() {
  // The children must be out before the composite is deleted, because they belong to the resources
  // of the bike, the rider and the cockpit.
  DetachChildren(m_object);
  if (m_object != nullptr) delete m_object;
  // Cleared so that whatever still runs after this body finds no object to free a second time.
  m_object = nullptr;
}

// The same two steps for an object handed in. Null is allowed: DetachChildren ignores it and
// deleting null does nothing.
void LinkedPairResource::DestroyObject(GCLib::GraphicComponentInterface* object) {
  DetachChildren(object);
  delete object;
}

// Empties a composite without destroying what it contains. Null or a component that isn't a
// composite is left alone. The rider is unlinked from the bike first, because he can be found by
// his "Driver" role only while he is still a child.
void LinkedPairResource::DetachChildren(GCLib::GraphicComponentInterface* object) {
  auto* composite = dynamic_cast<GCLib::GraphicComponentComposite*>(object);
  if (composite == nullptr) return;
  // The bike may go before the rider: he must not keep pointing into its nodes.
  GCLib::RiderAnimationsBehaviour::LinkRiderToBike(composite->FindChildByRole(KIV::Hash64("Driver")), nullptr);
  // Each child is its own resource's: taken out by its owner, never deleted here.
  for (int guard = composite->GetChildCount(); guard > 0 && composite->GetChildCount() > 0; --guard) {
    // Taking child 0 each time works because removal shortens the list. `guard` starts at the
    // child count, so three children give at most three turns, even if a removal reported success
    // without shrinking the list. A null child or a refused removal ends the loop early.
    GCLib::GraphicComponentInterface* child = composite->GetChild(0);
    if (child == nullptr || !composite->RemoveChild(child->GetOwnerId())) break;
  }
}

// Joins an already built bike and rider, and the cockpit hands if there are any, in one composite.
// The pair owns the composite but not its children, so their resources have to be found among its
// dependencies.
bool ZE_GraphicResourceManager::LinkBikeAndRider(GraphicResourceManagerBase*, LinkedPairResource* resource,
                                                 const ResourceFiles&, const ResourceParam& param) {
  GCLib::GraphicComponentInterface* bike = ZeComponentOf(FindComponentDependency(resource, param, "Bike"));
  GCLib::GraphicComponentInterface* rider = nullptr;
  // The types are tried in this order and the first that yields a component wins. A dependency
  // that exists but holds no component does not end the search.
  for (const char* type : {"Rider", "MenuRider", "CustomRider"}) {
    rider = ZeComponentOf(FindComponentDependency(resource, param, type));
    if (rider != nullptr) break;
  }
  if (bike == nullptr || rider == nullptr) {
    // With both missing the message names the bike only.
    ZeGraphicLog().Warning("bike and rider %s: the %s is missing", ZeResourceName(resource),
                           bike == nullptr ? "bike" : "rider");
    return false;
  }
  // The pair lets go of its children by their owners: they must be told apart.
  if (bike->GetOwnerId() == rider->GetOwnerId()) {
    ZeGraphicLog().Warning("bike and rider %s: the bike and the rider have one owner", ZeResourceName(resource));
    return false;
  }
  // The pair has its own resource's id as owner, so it can be told apart from its children.
  auto* composite = new GCLib::GraphicComponentComposite(resource->GetId().ToUInt64());
  // The pair shares the bike's and the rider's components; their own resources keep owning them.
  composite->AddChild(bike, KIV::Hash64("Vehicle"));
  composite->AddChild(rider, KIV::Hash64("Driver"));
  // The rider's hands on the controls, when the bike has them: a component of their own over the
  // bike's model, fed by the cockpit input.
  GCLib::GraphicComponentInterface* cockpit = ZeComponentOf(FindComponentDependency(resource, param, "BikeCockpit"));
  // The cockpit is optional. One whose owner is also the bike's or the rider's is left out instead
  // of failing the pair, since children are removed by owner id.
  if (cockpit != nullptr && cockpit->GetOwnerId() != bike->GetOwnerId() && cockpit->GetOwnerId() != rider->GetOwnerId()) {
    composite->AddChild(cockpit, KIV::Hash64("Cockpit"));
  }
  // The rider sits on the bike: his animation places him from the bike's rider-position node.
  GCLib::RiderAnimationsBehaviour::LinkRiderToBike(composite->FindChildByRole(KIV::Hash64("Driver")), bike);
  // The composite was made with `new` and is not released here: the resource takes it over and
  // deletes it in its destructor or in DestroyObject.
  resource->SetObject(composite);
  return true;
}

// Builds a rider over a new world cloned from the "RiderGc" model, then applies the visor colours
// and the switch textures. CreateCustomRider runs this first and relies on the resource holding a
// component when it returns true.
bool ZE_GraphicResourceManager::BuildRider(GraphicResourceManagerBase* manager, GraphicComponentResource* resource,
                                           const ResourceFiles& files, const ResourceParam& param) {
  Resource* model = FindComponentDependency(resource, param, "RiderGc");
  if (model == nullptr) {
    ZeGraphicLog().Warning("rider %s: no \"RiderGc\" model to build on", ZeResourceName(resource));
    return false;
  }
  ResourcesManager& pool = manager->GetPool();
  // Kept in a local string because its text is used twice, for the world and for its listing in
  // the pool.
  const std::string name = BikeBuilder::ClonedRiderName(param);
  KIV::CWorld* world = KIV::NewObject<KIV::CWorld>(name.c_str());
  if (world == nullptr) return false;
  for (int i = 0; i < model->GetEntryCount(); ++i) {
    // An entry may have no pack; the packs of the others are gathered into the one new world.
    KIV::CResourcePack* source = model->GetEntryAt(i).pack;
    if (source != nullptr) KIV::Helpers::CloneWorldHierarchy(world, source, 1, nullptr);
  }
  // Failing to list the world does not stop the build: the entry is left unbound and the component
  // is still made over the world.
  const KIV::uint64 handle = pool.AddObject(world, name.c_str());
  if (handle != ResourcesManager::kInvalidHandle) ZeRebind(resource, "Cloned", handle, true);
  GCLib::GraphicComponentInterface* component = ZeBuildConfiguredComponent(resource, files, world, "rider");
  world->Release();  // the pool's slot, the entry and the component hold it
  // `world` is still used below although the local reference is gone; with a component made, that
  // component keeps it alive.
  if (component == nullptr) return false;
  // The cast gives null for missing custom parameters as well as for another kind, so only a
  // PilotConfigParam changes the visor. A model without a "Visor" material is left as it is.
  if (const auto* pilot = dynamic_cast<const PilotConfigParam*>(param.GetCustom())) {
    if (KIV::Material* visor = world->GetMaterials().Find(KIV::Hash64("Visor"))) {
      visor->SetParameter(kColorParam, pilot->m_VisorColor);
      visor->SetParameter(kReflectionColorParam, pilot->m_VisorReflectionColor);
    }
  }
  // This needs the finished component, because the textures are set through its slots.
  ZeApplySwitchTextures(resource, component, files);
  return true;
}

bool ZE_GraphicResourceManager::CreateCharacter(GraphicResourceManagerBase* manager, Resource* resource,
                                                const ResourceFiles&, const ResourceParam& param) {
  // A mechanic is looked for first and the countdown girl only when there is none, so one
  // constructor serves both kinds of character.
  Resource* source = FindComponentDependency(resource, param, "MechGc");
  if (source == nullptr) source = FindComponentDependency(resource, param, "CountdownGirlGc");
  if (source == nullptr) {
    ZeGraphicLog().Warning("character %s: no \"MechGc\" or \"CountdownGirlGc\" source to clone",
                           ZeResourceName(resource));
    return false;
  }
  KIV::CWorld* world = KIV::NewObject<KIV::CWorld>(kClonedCharacterName);
  if (world == nullptr) return false;
  // The source's objects are shared, not copied: the clone is one more world listing them.
  for (int i = 0; i < source->GetEntryCount(); ++i) {
    KIV::CResourcePack* pack = source->GetEntryAt(i).pack;
    if (pack == nullptr) continue;
    // Both object lists of a pack go into the world's single list. The ContainsObject test keeps
    // an object that appears in both lists, or in several packs, from being listed twice.
    for (int kind : {KIV::kPackObjects, KIV::kPackObjects2}) {
      KIV::CManagerBase* objects = pack->GetManager(kind);
      for (int o = 0; objects != nullptr && o < objects->GetCount(); ++o) {
        auto* object = dynamic_cast<KIV::CObject3d*>(objects->GetObjectAt(o));
        if (object != nullptr && !world->GetObjects().ContainsObject(object)) world->GetObjects().Add(object);
      }
    }
  }
  // Listed under the resource's own id and not by name, since the world's name is the same
  // constant for each character made here.
  const KIV::uint64 handle = manager->GetPool().InsertResource(world, resource->GetId());
  const bool bound = handle != ResourcesManager::kInvalidHandle && ZeRebind(resource, "Cloned", handle, true);
  // Runs only when the world was bound. The objects are shared with the source, so the flag set
  // here is seen there too; the other flags are kept.
  for (int o = 0; bound && o < world->GetObjects().GetSize(); ++o) {
    KIV::CObject3d* object = world->GetObjects().GetAt(o);
    object->SetFlags(object->GetFlags() | 0x2u);
  }
  world->Release();  // the pool's slot and the entry hold it
  if (!bound) ZeGraphicLog().Warning("character %s: the cloned world cannot be listed", ZeResourceName(resource));
  return bound;
}

// BikeBuilder does the building and stores the component in the resource. The `false` tells it
// this is not the custom bike, for which CreateCustomBike passes `true`.
bool ZE_GraphicResourceManager::CreateBike(GraphicResourceManagerBase*, GraphicComponentResource* resource,
                                           const ResourceFiles& files, const ResourceParam& param) {
  BikeBuilder builder(*resource, files, param, false);
  if (!builder.Build()) {
    ZeGraphicLog().Warning("bike %s: \"%s\" cannot be built", ZeResourceName(resource), files.GetPath("BikeBin"));
    return false;
  }
  if (GCLib::GraphicComponentInterface* component = resource->GetObject()) {
    // The owner id is what LinkBikeAndRider compares with the rider's and what the pair later uses
    // to remove the bike from its children.
    component->SetOwnerId(resource->GetId().ToUInt64());
  }
  return true;
}

// Builds a second component over the bike's own model world, without cloning it. Because it is
// made for this resource it gets a different owner id from the bike, which lets LinkBikeAndRider
// accept it as a child next to the bike.
bool ZE_GraphicResourceManager::CreateBikeCockpit(GraphicResourceManagerBase*, GraphicComponentResource* resource,
                                                  const ResourceFiles& files, const ResourceParam& param) {
  GCLib::GraphicComponentInterface* bike = ZeComponentOf(FindComponentDependency(resource, param, "Bike"));
  KIV::CWorld* world = bike != nullptr ? bike->GetModelWorld() : nullptr;
  if (world == nullptr) {
    ZeGraphicLog().Warning("bike cockpit %s: no bike model to build on", ZeResourceName(resource));
    return false;
  }
  return ZeBuildConfiguredComponent(resource, files, world, "bike cockpit") != nullptr;
}

// Builds the bike as CreateBike does, then puts the player's number texture in the slot named by
// the "DetailTexture" file. The bike counts as made only if that succeeds: a missing number
// texture or slot name returns false although the component already exists.
bool ZE_GraphicResourceManager::CreateCustomBike(GraphicResourceManagerBase* manager, GraphicComponentResource* resource,
                                                 const ResourceFiles& files, const ResourceParam& param) {
  BikeBuilder builder(*resource, files, param, true);
  if (!builder.Build()) return false;
  GCLib::GraphicComponentInterface* component = resource->GetObject();
  if (component != nullptr) component->SetOwnerId(resource->GetId().ToUInt64());
  // The number is two steps away: this dependency is the resource that writes the number, and the
  // texture it writes into is that resource's own "UncompressedTexture" dependency.
  Resource* plate = FindComponentDependency(resource, param, "UncompressedBikeNumberTexture");
  KIV::ITexture* number =
      plate != nullptr ? ZeTextureOf(plate->FindDependencyByType(CObjectId("UncompressedTexture"))) : nullptr;
  const FileDescriptor& detail = files.Find(CObjectId("DetailTexture"));
  const KIV::GString* slot = detail.FindAttribute(CObjectId("SwitchTexture"));
  if (component == nullptr || number == nullptr || slot == nullptr) return false;
  const KIV::uint64 handle = ZeWrapTexture(&manager->GetPool(), number, "NumberTextureWorld");
  if (!component->SetTexture(KIV::Hash64(slot->c_str()), number)) return false;
  // The entry follows the texture only when the wrapping world could be listed. Without a handle
  // the bike still wears the number and the result is true.
  if (handle != ResourcesManager::kInvalidHandle) ZeRebind(resource, "DetailTexture", handle, false);
  return true;
}

// ---- colours ----

bool ZE_GraphicResourceManager::ParseTint(const char* text, float tint[4]) {
  // No text means no tint: the result is false and `tint` is not touched. A text that is present
  // but malformed returns true with white, so callers can tell a missing colour from a bad one.
  if (text == nullptr || text[0] == '\0') return false;
  unsigned int rgb[3] = {0, 0, 0};
  // At least six characters are needed and any beyond the sixth are ignored. The digits start at
  // the first character, so "#FF8000" is malformed and gives white.
  bool parsed = std::strlen(text) >= 6;
  for (int k = 0; parsed && k < 3; ++k) {
    for (int d = 0; d < 2; ++d) {
      const char c = text[k * 2 + d];
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (digit < 0) parsed = false;
      // Two hex digits make a channel: "80" gives 8, then 8 * 16 + 0 = 128. "FF8000" thus becomes
      // 255, 128 and 0, or about 1.0, 0.502 and 0.0 after scaling. A bad digit counts as 0 here,
      // but the whole colour is then replaced by white.
      rgb[k] = rgb[k] * 16u + static_cast<unsigned int>(digit < 0 ? 0 : digit);
    }
  }
  constexpr float kByte = 0.003921568859368563f;
  for (int k = 0; k < 3; ++k) tint[k] = parsed ? static_cast<float>(rgb[k]) * kByte : 1.0f;
  tint[3] = 1.0f;
  return true;
}

// Reads a colour through a metadata query and takes the first result. `bytes` is written only
// after all checks have passed, so it must not be used when the result is false.
bool ZE_GraphicResourceManager::MenuRiderColorBytes(KIV::uint8 bytes[4]) {
  KIV::MetadataQuery query;
  KIV::MetadataQueryResult result;
  if (!query.Init(kMenuRiderColorQuery, nullptr) || !query.Execute(result) || result.IsEmpty()) return false;
  const KIV::Metadata::Property* property = result.GetProperty();
  // The value is fetched as a void pointer below, so the property's type has to be proved a GColor
  // before the cast.
  if (property == nullptr || property->GetTypeHandler() != KIV::Metadata::MetadataTypeHandler<KIV::GColor>::Instance()) {
    return false;
  }
  const auto* color = static_cast<const KIV::GColor*>(result.GetVoidPtr(0));
  if (color == nullptr) return false;
  bytes[0] = color->r;
  bytes[1] = color->g;
  bytes[2] = color->b;
  bytes[3] = color->a;
  return true;
}

// Scales bytes to 0..1: 255 gives 1.0 and 51 gives 0.2. The fourth byte is converted as well,
// whereas ParseTint sets that value to 1.
void ZE_GraphicResourceManager::TintOfBytes(const KIV::uint8 bytes[4], float tint[4]) {
  constexpr float kByte = 0.003921568859368563f;
  for (int k = 0; k < 4; ++k) tint[k] = static_cast<float>(bytes[k]) * kByte;
}

// Finds the material by the hash of its name in the component's model world and sets one
// parameter. A missing component, world or material returns false; the callers here ignore that,
// so a model without the named material keeps its colours.
bool ZE_GraphicResourceManager::SetMaterialColor(GCLib::GraphicComponentInterface* component, const char* material,
                                                 const char* parameter, const float value[4]) {
  KIV::CWorld* world = component != nullptr ? component->GetModelWorld() : nullptr;
  KIV::Material* found = world != nullptr ? world->GetMaterials().Find(KIV::Hash64(material)) : nullptr;
  if (found == nullptr) return false;
  found->SetParameter(KIV::Hash32(parameter), value);
  return true;
}

// Dresses an existing rider in the textures and colour of a race participant. It returns true even
// when the rider, his textures or the colour are missing, so those are treated as optional.
bool ZE_GraphicResourceManager::CreateRaceRider(GraphicResourceManagerBase* manager, Resource* resource,
                                                const ResourceFiles&, const ResourceParam& param) {
  GCLib::GraphicComponentInterface* rider = ZeComponentOf(FindComponentDependency(resource, param, "Rider"));
  if (Resource* textures = FindComponentDependency(resource, param, "RiderTextures")) {
    ResourceTextureCollection collection(manager, textures, param);
    if (rider != nullptr) {
      int applied = 0;
      for (int i = 0; i < collection.GetCount(); ++i) {
        CObjectId id;
        KIV::ITexture* texture = nullptr;
        collection.GetEntry(i, id, texture);
        // The id of a collection entry doubles as the component's texture slot. Only textures the
        // rider accepts are counted, so the message shows how much of the set was worn.
        if (texture != nullptr && rider->SetTexture(id.ToUInt64(), texture)) ++applied;
      }
      ZeGraphicLog().Info("race rider of participant %s: %d of %d texture(s) of his set worn",
                          param.GetAttribute(CObjectId("ParticipantId")).c_str(), applied, collection.GetCount());
    }
  }
  float tint[4];
  // Without a "Color" attribute the suit keeps its colours; with an unreadable one it is tinted
  // white. The materials "Suit_AB" and "Suit_CDE" take the tint under different parameter names,
  // so both calls are needed.
  if (rider != nullptr && ParseTint(param.GetAttribute(CObjectId("Color")).c_str(), tint)) {
    SetMaterialColor(rider, "Suit_AB", "rider_color", tint);
    SetMaterialColor(rider, "Suit_CDE", "rider_LOD_color", tint);
  }
  return true;
}

// Works as CreateRaceRider does, but sets textures only, with no tint and no count. It too returns
// true when the bike or its textures are missing.
bool ZE_GraphicResourceManager::CreateRaceBike(GraphicResourceManagerBase* manager, Resource* resource,
                                               const ResourceFiles&, const ResourceParam& param) {
  GCLib::GraphicComponentInterface* bike = ZeComponentOf(FindComponentDependency(resource, param, "Bike"));
  if (Resource* textures = FindComponentDependency(resource, param, "BikeTextures")) {
    ResourceTextureCollection collection(manager, textures, param);
    if (bike != nullptr) {
      for (int i = 0; i < collection.GetCount(); ++i) {
        CObjectId id;
        KIV::ITexture* texture = nullptr;
        collection.GetEntry(i, id, texture);
        if (texture != nullptr) bike->SetTexture(id.ToUInt64(), texture);
      }
    }
  }
  return true;
}

bool ZE_GraphicResourceManager::CreateCustomRider(GraphicResourceManagerBase* manager,
                                                  GraphicComponentResource* resource, const ResourceFiles& files,
                                                  const ResourceParam& param) {
  if (!BuildRider(manager, resource, files, param)) return false;
  // Not null here: BuildRider returns true only after a component has been stored in the resource.
  GCLib::GraphicComponentInterface* rider = resource->GetObject();
  for (int c = 0; c < param.GetComponentCount(); ++c) {
    const ResourceParam::Component& component = param.GetComponentAt(c);
    if (component.typeId != CObjectId("CompressedSuitTexture") && component.typeId != CObjectId("UncompressedTexture")) {
      continue;
    }
    if (KIV::ITexture* suit = ZeTextureOf(resource->FindDependency(component.id))) {
      // The matching components all write to the same slot, so if both a compressed and an
      // uncompressed suit are present, the later one in the parameters stays.
      rider->SetTexture(KIV::Hash64("suit_fake"), suit);
    }
  }
  float tint[4];
  const CustomParamBase* custom = param.GetCustom();
  // The colour comes from the custom parameters when they are of one of the two known kinds.
  // Missing parameters fail both casts and end in the menu case below.
  if (const auto* vehicle = dynamic_cast<const VehicleConfigParam*>(custom)) {
    TintOfBytes(vehicle->m_Record.m_RiderColor, tint);
  } else if (const auto* pilot = dynamic_cast<const PilotConfigParam*>(custom)) {
    TintOfBytes(pilot->m_Record.m_RiderColor, tint);
  } else {
    // A rider made in the menus takes the number colour of the first menu rider; without menu riders
    // he keeps his model's colours.
    KIV::uint8 bytes[4];
    if (!MenuRiderColorBytes(bytes)) return true;
    TintOfBytes(bytes, tint);
  }
  // The material names differ from those CreateRaceRider tints, while the parameter names are the
  // same.
  SetMaterialColor(rider, "Rider", "rider_color", tint);
  SetMaterialColor(rider, "Rider_Lod", "rider_LOD_color", tint);
  return true;
}

// ---- textures ----

bool ZE_GraphicResourceManager::CreateUncompressedTexture(GraphicResourceManagerBase* manager,
                                                          TextureResource* resource, const ResourceFiles&,
                                                          const ResourceParam& param) {
  const char* widthText = param.GetAttribute(CObjectId("Width")).c_str();
  const char* heightText = param.GetAttribute(CObjectId("Height")).c_str();
  KIV::uint32 width = 0;
  KIV::uint32 height = 0;
  // The sides need not be equal: "512" and "256" make a 512 by 256 texture. If the width is
  // refused the height is not parsed, but the message shows both texts.
  if (!ZeParseSide(widthText, width) || !ZeParseSide(heightText, height)) {
    ZeGraphicLog().Warning("texture %s: \"Width\" \"%s\" and \"Height\" \"%s\" must be 1 to %d: no texture is made",
                           ZeResourceName(resource), widthText, heightText, kMaxWorkingTextureSide);
    return false;
  }
  // One mip level, and the null name makes the texture take the resource's own name.
  return ZeCreateTexture(manager, resource, width, height, 1, 2, nullptr);
}

// Nothing is left to do: ZeCreateTexture has already dropped its creation reference, and the
// remaining one belongs to the resource.
void ZE_GraphicResourceManager::ReleaseUncompressedTexture(GraphicResourceManagerBase*, TextureResource*) {}

bool ZE_GraphicResourceManager::CreateCompressedTexture(GraphicResourceManagerBase* manager, TextureResource* resource,
                                                        const ResourceFiles&, const ResourceParam&) {
  // A 1024 side gets its full chain of 11 levels.
  return ZeCreateTexture(manager, resource, 1024, 1024, ZeFullChain(1024), 52, "CustomSuitTexture");
}

bool ZE_GraphicResourceManager::CreateOnlineCompressedTexture(GraphicResourceManagerBase* manager,
                                                              TextureResource* resource, const ResourceFiles&,
                                                              const ResourceParam&) {
  // The online variant has half the side and so one level fewer, 10.
  return ZeCreateTexture(manager, resource, 512, 512, ZeFullChain(512), 52, "CustomSuitTextureOnline");
}

bool ZE_GraphicResourceManager::CopyCompressedToSuitTexture(GraphicResourceManagerBase* manager, Resource* resource,
                                                            const ResourceFiles& files, const ResourceParam& param) {
  // Comes before the rebind at the end, so the "SuitTexture" entry finally refers to the wrapped
  // suit whatever the load bound there.
  LoadFiles(manager, resource, files, param);
  KIV::ITexture* suit = nullptr;
  for (int c = 0; c < param.GetComponentCount(); ++c) {
    const ResourceParam::Component& component = param.GetComponentAt(c);
    if (component.typeId != CObjectId("CompressedSuitTexture") &&
        component.typeId != CObjectId("CompressedOnlineSuitTexture")) {
      continue;
    }
    // Offline and online suits are accepted alike, and the last one found in the parameters is
    // used.
    if (KIV::ITexture* found = ZeTextureOf(resource->FindDependency(component.id))) suit = found;
  }
  if (suit == nullptr) return false;
  const KIV::uint64 handle = ZeWrapTexture(&manager->GetPool(), suit, "CompressedSuitTextureWorld");
  return handle != ResourcesManager::kInvalidHandle && ZeRebind(resource, "SuitTexture", handle, true);
}

// Makes a writer around the first font it can find. A font is required, but the configuration is
// not: without one, or with one that can't be read, the writer is still handed over.
bool ZE_GraphicResourceManager::LoadTextureWriter(GraphicResourceManagerBase* manager, WriterResource* resource,
                                                  const ResourceFiles& files, const ResourceParam& param) {
  CGfxFont* font = nullptr;
  for (int c = 0; c < param.GetComponentCount() && font == nullptr; ++c) {
    const auto* held = ResourceCast<FontResource>(resource->FindDependency(param.GetComponentAt(c).id));
    if (held != nullptr) font = held->GetObject();
  }
  // Second chance: a font among the dependencies that no component of the parameters names. It
  // runs only when the first search found nothing.
  for (int d = 0; d < resource->GetDependencyCount() && font == nullptr; ++d) {
    const auto* held = ResourceCast<FontResource>(resource->GetDependencyAt(d));
    if (held != nullptr) font = held->GetObject();
  }
  if (font == nullptr) {
    ZeGraphicLog().Warning("texture writer: no font among its dependencies");
    return false;
  }
  auto* writer = MemNew<TextureWriter>(manager->GetPool().GetEngine());
  if (writer == nullptr) return false;
  // The font is set before the configuration is loaded, and before the message below asks for its
  // name.
  writer->SetFont(font);
  const char* config = files.GetPath("WriterConfig");
  // The player's choice of font shows here: each writer names the face it writes with.
  ZeGraphicLog().Info("texture writer \"%s\": font \"%s\"", config, font->GetName());
  if (config[0] != '\0' && !writer->LoadConfig(config)) {
    ZeGraphicLog().Warning("texture writer: its \"WriterConfig\" file \"%s\" does not read: it keeps the default format",
                           config);
  }
  // The writer is handed over as it is, with no Release to follow, unlike the reference-counted
  // composer in LoadTextureComposer.
  resource->SetObject(writer);
  return true;
}

bool ZE_GraphicResourceManager::WriteUncompressedTexture(GraphicResourceManagerBase*, Resource* resource,
                                                         const ResourceFiles&, const ResourceParam& param) {
  KIV::ITexture* destination = nullptr;
  TextureWriter* writer = nullptr;
  // Roles are told by what a dependency holds, not by the component's type: a texture is the
  // target and a writer does the writing. If there are several of a kind, the last one counts.
  for (int c = 0; c < param.GetComponentCount(); ++c) {
    Resource* dependency = resource->FindDependency(param.GetComponentAt(c).id);
    if (dependency == nullptr) continue;
    if (KIV::ITexture* texture = ZeTextureOf(dependency)) destination = texture;
    if (auto* held = ResourceCast<WriterResource>(dependency)) writer = held->GetObject();
  }
  if (destination == nullptr || writer == nullptr) {
    ZeGraphicLog().Warning("text texture %s: %s: nothing is written", ZeResourceName(resource),
                           destination == nullptr ? "no texture to write into" : "no texture writer");
    return false;
  }
  // Opaque white is the starting value, so it stays wherever ParseColour writes nothing.
  KIV::uint8 colour[4] = {255, 255, 255, 255};
  TextureWriter::ParseColour(param.GetAttribute(CObjectId("Color")).c_str(), colour);
  // The colour is a state of the writer and not an argument of the write, so it has to be set
  // before this text is queued.
  writer->SetColour(colour);
  const KIV::TString<char16_t> text = KIV::TString<char16_t>::FromUtf8(param.GetAttribute(CObjectId("Text")).c_str());
  writer->QueueWrite(nullptr, destination, text.c_str(), nullptr);
  return true;
}

// Gathers the parts of a custom suit (target texture, nickname, number, rider models and
// composer), loads the suit artwork, then sets up the composer and requests the composition. The
// nickname and number textures come from other resources, so those must be among the dependencies.
bool ZE_GraphicResourceManager::WriteCustomTexture(GraphicResourceManagerBase* manager, Resource* resource,
                                                   const ResourceFiles& files, const ResourceParam& param) {
  KIV::ITexture* target = nullptr;
  KIV::ITexture* nick = nullptr;
  KIV::ITexture* number = nullptr;
  CComposedTexture* composer = nullptr;
  KIV::CResourcePack* riders = nullptr;
  const CObjectId working("UncompressedTexture");
  for (int c = 0; c < param.GetComponentCount(); ++c) {
    const ResourceParam::Component& component = param.GetComponentAt(c);
    Resource* dependency = resource->FindDependency(component.id);
    if (dependency == nullptr) continue;
    // The target is the working texture itself, while the nickname and number components name the
    // resources that write them; their textures are found one step further, as those resources'
    // own dependencies.
    if (component.typeId == working) {
      if (KIV::ITexture* texture = ZeTextureOf(dependency)) target = texture;
    } else if (component.typeId == CObjectId("UncompressedNickTexture")) {
      if (KIV::ITexture* texture = ZeTextureOf(dependency->FindDependencyByType(working))) nick = texture;
    } else if (component.typeId == CObjectId("UncompressedNumberTexture")) {
      if (KIV::ITexture* texture = ZeTextureOf(dependency->FindDependencyByType(working))) number = texture;
    } else if (component.typeId == CObjectId("RiderGC")) {
      if (KIV::CResourcePack* pack = dependency->FindPackByLabel(CObjectId("RiderBin"))) riders = pack;
    }
    // Stands outside the chain above because the composer is recognised by its resource kind,
    // whatever type the component has.
    if (const auto* held = ResourceCast<ComposerResource>(dependency)) {
      if (held->GetObject() != nullptr) composer = held->GetObject();
    }
  }
  // Either the nickname or the number is enough; the layer of the missing one is switched off
  // below. The other parts are all required.
  if (target == nullptr || (nick == nullptr && number == nullptr) || composer == nullptr || riders == nullptr) {
    ZeGraphicLog().Warning("suit composition: %s missing: the suit is not written",
                           target == nullptr                       ? "the working texture (\"UncompressedTexture\") is"
                           : nick == nullptr && number == nullptr ? "both the nickname and the number texture are"
                           : composer == nullptr                   ? "the composer is"
                                                                   : "the rider models (\"RiderBin\") are");
    return false;
  }
  ResourcesManager& pool = manager->GetPool();
  const FileDescriptor& artworkFile = files.Find(CObjectId("SuitTexture"));
  const KIV::uint64 artworkHandle =
      artworkFile.path.c_str()[0] != '\0' ? pool.CreateFromFile(artworkFile) : ResourcesManager::kInvalidHandle;
  KIV::ITexture* artwork = artworkHandle != ResourcesManager::kInvalidHandle ? pool.GetFirstTexture(artworkHandle) : nullptr;
  if (artwork == nullptr) {
    ZeGraphicLog().Warning("suit composition: the \"SuitTexture\" file \"%s\" does not load", artworkFile.path.c_str());
    // No entry has taken the handle yet, so it has to be released here. From the rebind below on,
    // the entry refers to it.
    if (artworkHandle != ResourcesManager::kInvalidHandle) pool.ReleaseResource(artworkHandle);
    return false;
  }
  ZeRebind(resource, "SuitTexture", artworkHandle, false);
  KIV::CGrowableArray<KIV::CLODModel3d*> models;
  KIV::CGrowableArray<KIV::CMesh*> meshes;
  KIV::TManager<KIV::CObject3d>& objects = riders->GetObjects();
  for (int i = 0; i < objects.GetSize(); ++i) {
    auto* model = dynamic_cast<KIV::CLODModel3d*>(objects.GetAt(i));
    // The cast also accepts classes derived from CLODModel3d; the class id test narrows the list
    // to exactly that class.
    if (model == nullptr || model->GetClassID() != KIV::CLODModel3d::kClassId) continue;
    models.PushBack(model);
    // Only the meshes of level 0 are collected for the composition.
    for (int m = 0; m < model->GetLevelMeshCount(0); ++m) {
      if (KIV::CMesh* mesh = model->GetLevelMesh(0, m)) meshes.PushBack(mesh);
    }
  }
  // The order matters: models, artwork, output and engine are set first, then the layers get their
  // textures, and only then is the composition requested.
  composer->Setup(models, meshes, artwork, 0);
  composer->SetOutputTexture(target);
  composer->SetEngine(pool.GetEngine());
  for (int i = 0; i < composer->GetLayerCount(); ++i) {
    CLayer2D* layer = composer->GetLayer(i);
    if (layer == nullptr || layer->Is3D()) continue;
    if (layer->m_name == "custom_nick") layer->SetTexture(nick);
    if (layer->m_name == "custom_number") layer->SetTexture(number);
    // Checked after the two assignments, so it also catches a missing nickname or number. With
    // `nick` null, "custom_nick" receives null and is disabled, and the rest of the suit is still
    // composed.
    if (layer->m_texture == nullptr) layer->m_enabled = false;
  }
  // The renderer belongs to this manager class, so with a manager of another class the request
  // goes out with a null renderer.
  auto* game = dynamic_cast<ZE_GraphicResourceManager*>(manager);
  composer->RequestCompose(game != nullptr ? game->GetComposedTextureRender() : nullptr, false);
  models.Free();
  meshes.Free();
  return true;
}

bool ZE_GraphicResourceManager::LoadTextureComposer(GraphicResourceManagerBase* manager, ComposerResource* resource,
                                                    const ResourceFiles& files, const ResourceParam&) {
  CComposedTexture* composer = CComposedTexture::Create();
  if (composer == nullptr) return false;
  // These are the layers WriteCustomTexture later goes through, filling those named "custom_nick"
  // and "custom_number".
  composer->LoadLayers(files.GetPath("ComposerConfig"), files.GetPath("TexturePath"),
                       IGameGraphicResourceManager::GetRenderDevice(manager));
  resource->SetObject(composer);
  composer->Release();  // the resource holds it
  return true;
}

}  // namespace ResourceManagement
