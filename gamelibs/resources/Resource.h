#pragma once
// ResourceManagement::Resource: a named, reference-counted unit of loaded content (a track world, a
// texture, a font, a rider ...), built on the resource worker thread and used on the main thread.
//
// A resource is an engine named object made by its class's creator (NewResource) through the engine
// allocator with one reference; Release frees it when the last reference goes. Counts change
// atomically. The arrays of a resource are not locked: they are filled before the resource is handed
// to the main thread. Each entry holds a handle of the resource's pool and a counted reference to
// the pack it resolves to.
//
// ResourceImpl<T> attaches an object that the resource owns (destroyed with it);
// OwnedResourceImpl<T> holds a counted reference to an engine object instead (T has AddRef and
// Release). Each class answers its 32-bit class identifier (GetClassID); ResourceCast tests a
// resource's type by that identifier.
#include <atomic>
#include <type_traits>

#include "gamelibs/resources/ResourceDescription.h"
#include "genericlib/CObjectId.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Hash.h"
#include "kiv/core/Types.h"
#include "kiv/render/Object.h"

// Classes held by resources, declared by their own modules.
class TextureWriter;
class EventSoundManager;
class AKITEntry;
class CComposedTexture;
class CGfxFont;
namespace KIV {
class ITexture;
class CWorld;
class CPVSWorld;
class CResourcePack;
}  // namespace KIV
namespace GCLib {
class GraphicComponentInterface;
}  // namespace GCLib

namespace ResourceManagement {

class ResourcesManager;  // the graphic resource pool that holds the resources' engine content
class BoxResourceEntry;

// The class identifier of a resource holding a T (specialised for every held class).
template <class T>
struct ResourceClassIdOf;

template <> struct ResourceClassIdOf<TextureWriter> { static constexpr KIV::uint32 kValue = 0x31305A59u; };
template <> struct ResourceClassIdOf<BoxResourceEntry> { static constexpr KIV::uint32 kValue = 0x015C474Fu; };
template <> struct ResourceClassIdOf<EventSoundManager> { static constexpr KIV::uint32 kValue = 0x5254888Fu; };
template <> struct ResourceClassIdOf<AKITEntry> { static constexpr KIV::uint32 kValue = 0xB9F0E2D4u; };
template <> struct ResourceClassIdOf<KIV::ITexture> { static constexpr KIV::uint32 kValue = 0xD0EB5A46u; };
template <> struct ResourceClassIdOf<KIV::CWorld> { static constexpr KIV::uint32 kValue = 0x77812B67u; };
template <> struct ResourceClassIdOf<KIV::CPVSWorld> { static constexpr KIV::uint32 kValue = 0xB8BA78ADu; };
template <> struct ResourceClassIdOf<CComposedTexture> { static constexpr KIV::uint32 kValue = 0x640D40CAu; };
template <> struct ResourceClassIdOf<CGfxFont> { static constexpr KIV::uint32 kValue = 0x70D96999u; };
template <> struct ResourceClassIdOf<GCLib::GraphicComponentInterface> {
  static constexpr KIV::uint32 kValue = 0x3698CB9Fu;
};

// The particle resource's identifier is the hash of its name.
inline constexpr KIV::uint32 kParticleResourceClassId = KIV::Hash32("ParticleResource");

class Resource : public KIV::NamedObject {
 public:
  static constexpr KIV::uint32 kClassId = 0x90B624EDu;
  static constexpr KIV::uint64 kInvalidHandle = ~static_cast<KIV::uint64>(0);

  // One loaded file of the resource.
  struct Entry {
    CObjectId label;                      // the file's label
    KIV::uint64 handle = kInvalidHandle;  // in the resource's pool
    KIV::CResourcePack* pack = nullptr;   // counted; what the handle resolves to
    KIV::uint8 transfer = 0;              // the content moves into a world on transfer
  };

  // Manager kinds handed over by TransferToWorld.
  enum eTransferKinds : KIV::uint32 {
    kTransferObjects = 0x01,     // both 3D-object managers
    kTransferMeshes = 0x02,
    kTransferMaterials = 0x04,
    kTransferTextures = 0x08,
    kTransferAnimations = 0x10,
    kTransferAnimators = 0x20,
    kTransferAll = 0x3F,
  };

  Resource(const CObjectId& id, const ResourceDescription* description, ResourcesManager* pool);
  virtual ~Resource();
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;

  KIV::uint32 GetClassID() const override;
  // For every entry marked for transfer, hands the pack's managers selected by `kinds` to the
  // world (the others as null); then the same on every dependency.
  virtual void TransferToWorld(KIV::CWorld* world, KIV::uint32 kinds);
  // For every entry marked for transfer, takes all the pack's managers out of the world; then the
  // same on every dependency.
  virtual void RemoveFromWorld(KIV::CWorld* world);
  // Lets go of the held object; nothing to do for a plain resource.
  virtual void ReleaseObject();

  const CObjectId& GetId() const { return m_id; }
  ResourcesManager* GetPool() const { return m_pool; }
  const ResourceDescription* GetDescription() const { return m_description; }

  // Entries: one per file of the resource's description, prepared by the manager.
  bool AddEntry(const CObjectId& label, bool transfer);
  int GetEntryCount() const { return m_entries.Count(); }
  const Entry& GetEntryAt(int index) const { return m_entries[index]; }
  // The handle of the entry at index, or the invalid handle beyond the count.
  KIV::uint64 GetEntryHandle(int index) const;
  bool HasEntry(const CObjectId& label) const;
  // Rebinds the entry with that label to a handle valid in the resource's pool (its pack is
  // acquired, the previous one dropped). False, with nothing changed, for a handle that is not
  // valid or a label that no entry has.
  bool ReplaceEntry(const CObjectId& label, KIV::uint64 handle, bool transfer);
  // The pack of the first entry with that label (no reference added), or null.
  KIV::CResourcePack* FindPackByLabel(const CObjectId& label) const;
  // Lets go of the held object, then of every entry: pack references dropped, valid handles
  // released in the pool. The entries are gone afterwards.
  void ReleaseEntries();
  bool AreEntriesPrepared() const { return m_entriesPrepared; }
  void SetEntriesPrepared(bool prepared) { m_entriesPrepared = prepared; }

  // Dependencies: counted references to the resources this one needs.
  bool AddDependency(Resource* dependency);
  int GetDependencyCount() const { return m_dependencies.Count(); }
  Resource* GetDependencyAt(int index) const { return m_dependencies[index]; }
  // The first dependency with that resource id, or null.
  Resource* FindDependency(const CObjectId& id) const;
  // The first dependency built from the description with that identifier, or null.
  Resource* FindDependencyByType(const CObjectId& descriptionId) const;
  // Drops the dependency at index; the last one takes its place. Ignored beyond the count.
  void RemoveDependencyAt(int index);

 protected:
  CObjectId m_id;
  ResourcesManager* m_pool;
  const ResourceDescription* m_description;
  KIV::CGrowableArray<Entry> m_entries;
  KIV::CGrowableArray<Resource*> m_dependencies;
  bool m_entriesPrepared = false;
};

// A resource that owns its object: the object is destroyed through the engine allocator when it is
// released or replaced, and at the latest with the resource.
template <class T>
class ResourceImpl : public Resource {
 public:
  static constexpr KIV::uint32 kClassId = ResourceClassIdOf<T>::kValue;

  ResourceImpl(const CObjectId& id, const ResourceDescription* description, ResourcesManager* pool)
      : Resource(id, description, pool) {}
  ~ResourceImpl() override {
    if (m_object != nullptr) ResourceImpl::DestroyObject(m_object);
    m_object = nullptr;
  }

  KIV::uint32 GetClassID() const override { return kClassId; }
  void ReleaseObject() override {
    if (m_object == nullptr) return;
    T* object = m_object;
    m_object = nullptr;
    DestroyObject(object);
  }
  // Stores the object (no reference is added: the resource owns it). An object it replaces is
  // destroyed.
  virtual void SetObject(T* object) {
    T* previous = m_object;
    m_object = object;
    if (previous != nullptr && previous != object) DestroyObject(previous);
  }
  virtual T* GetObject() const { return m_object; }
  virtual void DestroyObject(T* object) { MemDelete(object); }

 protected:
  T* m_object = nullptr;
};

// Graphic components come from the component registry, which makes them with new.
template <>
void ResourceImpl<GCLib::GraphicComponentInterface>::DestroyObject(GCLib::GraphicComponentInterface* object);

// A resource that holds a counted reference to an engine object.
template <class T>
class OwnedResourceImpl : public ResourceImpl<T> {
 public:
  OwnedResourceImpl(const CObjectId& id, const ResourceDescription* description, ResourcesManager* pool)
      : ResourceImpl<T>(id, description, pool) {}
  ~OwnedResourceImpl() override {
    if (this->m_object != nullptr) this->m_object->Release();
    this->m_object = nullptr;
  }

  // Adds a reference to a non-null object and stores it, dropping the reference to the object it
  // replaces; null is ignored (the object stays).
  void SetObject(T* object) override {
    if (object == nullptr) return;
    object->AddRef();
    T* previous = this->m_object;
    this->m_object = object;
    if (previous != nullptr) previous->Release();
  }
  // Drops one reference.
  void DestroyObject(T* object) override {
    if (object != nullptr) object->Release();
  }
};

// The creator of a resource class R: a new R from the engine allocator with one reference and no
// object; null when the allocation fails.
template <class R>
Resource* NewResource(const CObjectId& id, const ResourceDescription* description, ResourcesManager* pool) {
  return MemNew<R>(id, description, pool);
}

// The resource as an R when its class identifier is R's, else null.
template <class R>
R* ResourceCast(Resource* resource) {
  static_assert(std::is_base_of_v<Resource, R>, "resources only");
  if (resource == nullptr || resource->GetClassID() != R::kClassId) return nullptr;
  return static_cast<R*>(resource);
}

}  // namespace ResourceManagement
