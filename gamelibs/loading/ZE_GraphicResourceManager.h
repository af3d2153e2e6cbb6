#pragma once
// ResourceManagement::ZE_GraphicResourceManager: the game's graphic resource manager. Initialise
// registers the constructors of every resource kind the game's sets use (tracks, pit boxes, riders,
// bikes and their link, event sounds, the customisation textures, the graphic lists) on top of the
// game layer's commands, and makes the composed-texture renderer the suit composition draws with.
// The constructors run on the resource worker, one at a time.
#include "gclib/resources/GameGraphicResourceManager.h"
#include "gclib/resources/GraphicComponentResource.h"
#include "kiv/core/Types.h"

class CComposedTexture;
class CComposedTextureRender;
class TextureWriter;
namespace KIV {
class CEngine;
class CPVSWorld;
class ITexture;
}  // namespace KIV

namespace ResourceManagement {

class BoxResourceEntry;

// A bike-and-rider pair: a composite over the bike's and the rider's components, which stay their
// own resources' (the composite lets go of them before it is deleted).
class LinkedPairResource : public GraphicComponentResource {
 public:
  using GraphicComponentResource::GraphicComponentResource;
  ~LinkedPairResource() override;
  void DestroyObject(GCLib::GraphicComponentInterface* object) override;
  static void DetachChildren(GCLib::GraphicComponentInterface* object);
};

using TrackResource = OwnedResourceImpl<KIV::CPVSWorld>;
using MenuWorldResource = OwnedResourceImpl<KIV::CWorld>;
using TextureResource = OwnedResourceImpl<KIV::ITexture>;
using BoxResource = ResourceImpl<BoxResourceEntry>;
using ComposerResource = OwnedResourceImpl<CComposedTexture>;
using WriterResource = ResourceImpl<TextureWriter>;

class ZE_GraphicResourceManager : public IGameGraphicResourceManager {
 public:
  // The working texture's sides are kept within this.
  static constexpr int kMaxWorkingTextureSide = 4096;
  // The engine's class of created textures.
  static constexpr KIV::uint32 kTextureClassId = 0x5DF033FBu;
  static constexpr KIV::uint32 kClonedWorldClassId = 0x2A22B0F8u;
  // The colour parameter whose components a pit box squares, and the visor's colours.
  static constexpr KIV::uint32 kColorParam = 0x1E10D443u;
  static constexpr KIV::uint32 kReflectionColorParam = 0x01430D00u;
  // The environment maps of a track's materials, and of the game world.
  static constexpr KIV::uint32 kEnvMapParam = 0x702B60B5u;
  static constexpr KIV::uint32 kEnvMapHdrParam = 0x40815291u;

  ZE_GraphicResourceManager();
  ~ZE_GraphicResourceManager() override;

  // The application's manager.
  static ZE_GraphicResourceManager* GetInstance();

  // True at once when initialised already; else the resource list is read, the constructors are
  // registered and the composed-texture renderer is made. The list's answer is returned.
  bool Initialise(const char* listFile, KIV::CEngine* engine);
  // The constructors registered by the first Initialise (0 before).
  int GetRegisteredCount() const { return m_iRegistered; }
  CComposedTextureRender* GetComposedTextureRender() const { return m_pComposedRender; }

  // The constructors.
  static bool CreateTrack(GraphicResourceManagerBase* manager, TrackResource* resource, const ResourceFiles& files,
                          const ResourceParam& param);
  static void ReleaseTrack(GraphicResourceManagerBase* manager, TrackResource* resource);
  static bool CreateBox(GraphicResourceManagerBase* manager, BoxResource* resource, const ResourceFiles& files,
                        const ResourceParam& param);
  // The front end's 3D world: a menu world initialised from the descriptor "MenuWorldSceneFile",
  // the objects of its "ScnFile0" scene pack moved in, the reflection sections clipped at the floor
  // (y = 0) and "Cubemap" as its environment cube. Fails when the world cannot be made or the
  // descriptor or its scene pack do not load.
  static bool CreateMenuWorld(GraphicResourceManagerBase* manager, MenuWorldResource* resource,
                              const ResourceFiles& files, const ResourceParam& param);
  static bool LinkBikeAndRider(GraphicResourceManagerBase* manager, LinkedPairResource* resource,
                               const ResourceFiles& files, const ResourceParam& param);
  static bool BuildRider(GraphicResourceManagerBase* manager, GraphicComponentResource* resource,
                         const ResourceFiles& files, const ResourceParam& param);
  static bool CreateBike(GraphicResourceManagerBase* manager, GraphicComponentResource* resource,
                         const ResourceFiles& files, const ResourceParam& param);
  // The rider's hands on a bike's controls: a component over the "Bike" dependency's model world.
  static bool CreateBikeCockpit(GraphicResourceManagerBase* manager, GraphicComponentResource* resource,
                                const ResourceFiles& files, const ResourceParam& param);
  static bool CreateCustomBike(GraphicResourceManagerBase* manager, GraphicComponentResource* resource,
                               const ResourceFiles& files, const ResourceParam& param);
  static bool CreateRaceRider(GraphicResourceManagerBase* manager, Resource* resource, const ResourceFiles& files,
                              const ResourceParam& param);
  // A race bike's texture set: its "BikeTextures" (when the request has them) go onto its "Bike".
  static bool CreateRaceBike(GraphicResourceManagerBase* manager, Resource* resource, const ResourceFiles& files,
                             const ResourceParam& param);
  static bool CreateCustomRider(GraphicResourceManagerBase* manager, GraphicComponentResource* resource,
                                const ResourceFiles& files, const ResourceParam& param);
  // A pit mechanic or the countdown girl: a world sharing the 3D objects of its "MechGc" (else
  // "CountdownGirlGc") source, listed under the resource's id as its "Cloned" entry; objects get flag
  // bit 1. Fails without a source.
  static constexpr const char* kClonedCharacterName = "ClonedCharacter_";
  static bool CreateCharacter(GraphicResourceManagerBase* manager, Resource* resource, const ResourceFiles& files,
                              const ResourceParam& param);
  static bool CreateUncompressedTexture(GraphicResourceManagerBase* manager, TextureResource* resource,
                                        const ResourceFiles& files, const ResourceParam& param);
  static void ReleaseUncompressedTexture(GraphicResourceManagerBase* manager, TextureResource* resource);
  static bool CreateCompressedTexture(GraphicResourceManagerBase* manager, TextureResource* resource,
                                      const ResourceFiles& files, const ResourceParam& param);
  static bool CreateOnlineCompressedTexture(GraphicResourceManagerBase* manager, TextureResource* resource,
                                            const ResourceFiles& files, const ResourceParam& param);
  static bool CopyCompressedToSuitTexture(GraphicResourceManagerBase* manager, Resource* resource,
                                          const ResourceFiles& files, const ResourceParam& param);
  // Composes a rider's suit: the artwork of the file "SuitTexture" projected over the rider models'
  // meshes, with the request's nickname and number textures in the layers "custom_nick" and
  // "custom_number", into the request's working texture. Fails without the working texture, without
  // both the nickname and the number, without a composer or rider models, or when the artwork does
  // not load.
  static bool WriteCustomTexture(GraphicResourceManagerBase* manager, Resource* resource, const ResourceFiles& files,
                                 const ResourceParam& param);
  // The request's "Text" in its "Color" into the dependency that is a texture, through the dependency
  // that is a texture writer; false (logged) when either is missing.
  static bool WriteUncompressedTexture(GraphicResourceManagerBase* manager, Resource* resource,
                                       const ResourceFiles& files, const ResourceParam& param);
  // A texture writer with the first font among the request's dependencies (none: no writer) and the
  // settings of the file "WriterConfig" when it has one.
  static bool LoadTextureWriter(GraphicResourceManagerBase* manager, WriterResource* resource,
                                const ResourceFiles& files, const ResourceParam& param);
  // A suit composer whose layers come from the file "ComposerConfig", their pictures from the folder
  // "TexturePath" (a missing layer file gives a composer without layers).
  static bool LoadTextureComposer(GraphicResourceManagerBase* manager, ComposerResource* resource,
                                  const ResourceFiles& files, const ResourceParam& param);

  // A "Color" text (six hexadecimal digits, red first) as a tint; false for an empty text (no
  // tint). A text that does not parse completely tints white.
  static bool ParseTint(const char* text, float tint[4]);
  // The tint of stored colour bytes (each byte / 255).
  static void TintOfBytes(const KIV::uint8 bytes[4], float tint[4]);
  // The number colour of the first menu rider, the tint of a custom rider requested without a
  // custom parameter; false while no menu rider is published.
  static constexpr const char* kMenuRiderColorQuery = "Menu.MenuRiders/RiderData[0]/NumberColor";
  static bool MenuRiderColorBytes(KIV::uint8 bytes[4]);
  // Sets the four floats of the named parameter in the named material of the component's model;
  // false when the component has no such material.
  static bool SetMaterialColor(GCLib::GraphicComponentInterface* component, const char* material,
                               const char* parameter, const float value[4]);
  // The dependency made for the request's first component of that type (found by the component's
  // identifier, else by the type).
  static Resource* FindComponentDependency(const Resource* resource, const ResourceParam& param, const char* type);

 private:
  bool RegisterTable();

  CComposedTextureRender* m_pComposedRender = nullptr;  // owned
  int m_iRegistered = 0;
  bool m_bInitialised = false;
};

// A pit box's world: the acquired scene pack (counted).
class BoxResourceEntry {
 public:
  explicit BoxResourceEntry(KIV::CResourcePack* pack);
  ~BoxResourceEntry();
  BoxResourceEntry(const BoxResourceEntry&) = delete;
  BoxResourceEntry& operator=(const BoxResourceEntry&) = delete;
  KIV::CResourcePack* GetPack() const { return m_pPack; }

 private:
  KIV::CResourcePack* m_pPack;
};

}  // namespace ResourceManagement
