#pragma once
// ResourceManagement::ResourcesManager: the graphic resource pool. Engine packs (the seven managers
// of loaded content) live in its slots behind 64-bit handles: low word the slot index, high word the
// slot's serial (all bits set: the invalid handle). A freed slot takes a new serial, so a stale
// handle never validates again. One pack is shared by every user of the same file; a released pack
// that still holds shared objects waits in the deferred list, from which a later load of the same
// file revives it, and the garbage collection frees what no live pack uses any more.
//
// Locks: the load lock (find-or-load and loaders) before the pool lock (slots, handles, deferred
// list, object index); both are re-entrant.
#include <mutex>
#include <unordered_map>
#include <vector>

#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"
#include "kiv/render/ArchiveFormat.h"
#include "kiv/threads/ThreadSync.h"

namespace KIV {
class CEngine;
class CResourcePack;
class ITexture;
class NamedObject;
namespace Particle {
struct CreationParam;
struct XMLDescriptor;
}  // namespace Particle
}  // namespace KIV

namespace ResourceManagement {

struct FileDescriptor;

// The process-wide loading gate, over the global state code (0: loading disabled).
void SetLoadingEnabled(bool enabled, KIV::uint32 waitMs);
bool IsLoadingEnabled();

class ResourcesManager {
 public:
  static constexpr KIV::uint64 kInvalidHandle = ~static_cast<KIV::uint64>(0);
  using Function = void (ResourcesManager::*)();

  struct PoolEntry {
    KIV::uint32 serial = 0;
    CObjectId id;
    KIV::CResourcePack* pack = nullptr;  // counted
    KIV::uint32 reserved[2] = {0, 0};
  };

  // The one-shot synchronisation object of CallOnSynchronize: runs a function of the pool on the
  // main thread.
  class SyncCall : public KIV::ThreadSync {
   public:
    SyncCall(ResourcesManager* target, Function function) : m_target(target), m_function(function) {}
    ~SyncCall() override;
    bool ExecuteSynchronize() override { return true; }
    bool Synchronize() override;

   private:
    friend class ResourcesManager;
    ResourcesManager* m_target;  // null once the pool went away
    Function m_function;
  };

  ResourcesManager();
  ~ResourcesManager();
  ResourcesManager(const ResourcesManager&) = delete;
  ResourcesManager& operator=(const ResourcesManager&) = delete;

  // Only once; later calls answer the first result. The engine gives the thread manager of the
  // main-thread calls (may be null: CallOnSynchronize then refuses).
  bool Init(KIV::CEngine* engine, int capacity);
  // The engine goes before the pool (the pool lives as long as the process): its thread manager is
  // forgotten, the calls still waiting there will not reach the pool, and CallOnSynchronize refuses
  // until a later engine is attached. Nothing happens for another engine than the pool's.
  void DetachEngine(KIV::CEngine* engine);
  // A later engine for a pool whose engine went; false when the pool still has one or is not
  // initialised.
  bool AttachEngine(KIV::CEngine* engine);
  bool IsInitialised() const { return m_initialised; }
  int GetCapacity() const { return m_capacity; }
  KIV::CEngine* GetEngine() const { return m_engine; }
  KIV::uint32 GetPoolId() const { return m_poolId; }

  // Handles and packs.
  KIV::uint64 FindHandle(const CObjectId& id) const;
  KIV::uint64 FindHandleByName(const char* name) const;
  bool IsValid(KIV::uint64 handle) const;
  // The pack with a reference added, or null.
  KIV::CResourcePack* AcquireResource(KIV::uint64 handle) const;
  // The first texture of the pack (no reference), or null.
  KIV::ITexture* GetFirstTexture(KIV::uint64 handle) const;
  // Lists the pack (reference added) in a free slot; invalid for a null pack or a full pool, which
  // then keeps no reference.
  KIV::uint64 InsertResource(KIV::CResourcePack* pack, const CObjectId& id = CObjectId());
  KIV::uint64 AddObject(KIV::CResourcePack* pack, const char* name);
  // Frees the slot unless someone besides the pool holds the pack (false, nothing changes). True
  // when the pack emptied and was dropped; false when it went to the deferred list.
  bool ReleaseResource(KIV::uint64 handle);
  // Frees every object that only deferred packs hold, or that a live pack holds too (from the
  // deferred packs), then drops the emptied deferred packs; repeated until a pass frees nothing.
  int CollectGarbage();
  // CollectGarbage for a caller that wants no result (the main-thread collection).
  void CollectGarbageNow() { CollectGarbage(); }
  // Runs the function on the main thread at the next synchronisation point; false without a thread
  // manager or memory.
  bool CallOnSynchronize(Function function);

  // Find-or-load; the invalid handle when the pool is not initialised or the load fails.
  KIV::uint64 GetOrLoadPack(const char* path, bool keepLights, bool systemMemory);
  KIV::uint64 GetOrLoadTexturePack(const char* path);
  KIV::uint64 GetOrLoadParticles(const char* path, const KIV::Particle::CreationParam& creationParam,
                                 KIV::Particle::XMLDescriptor* descriptor);
  KIV::uint64 GetOrLoadTexture(const char* path, const char* name);
  // By the path's extension: ".bin" (a texture pack with "IsTexture", else a pack with "KeepLights"
  // and "LoadTxtInSystemMemory"), ".dds" (a texture named after the file); others: invalid.
  KIV::uint64 CreateFromFile(const FileDescriptor& file);

  // Inspection.
  int GetUsedCount() const;
  int GetDeferredCount() const;
  // The serial of the slot at index, 0 beyond the slots.
  KIV::uint32 GetSlotSerial(int index) const;

 private:
  struct Slot {
    PoolEntry entry;
    bool inUse = false;
    int bucket = 0;
    int index = 0;
    KIV::int32 poolId = -1;
    Slot* nextFree = nullptr;
  };
  struct Bucket {
    Slot* freeHead = nullptr;
    std::vector<Slot> slots;
    std::vector<Slot*> used;
  };
  struct Holders {
    std::vector<KIV::CResourcePack*> deferredHolders;
    std::vector<KIV::CResourcePack*> liveHolders;
  };
  using Loader = KIV::CResourcePack* (*)(ResourcesManager& pool, const void* context);

  static PoolEntry FreshEntry();
  static KIV::uint64 MakeHandle(const Slot& slot) {
    return (static_cast<KIV::uint64>(slot.entry.serial) << 32) | static_cast<KIV::uint32>(slot.index);
  }
  const Slot* SlotOf(KIV::uint64 handle) const;
  Slot* TakeSlot();
  void FreeSlot(Slot* slot);
  KIV::uint64 InsertEntry(const PoolEntry& entry);
  // Removes objects held only by the pack, pass after pass; true when the pack ends empty.
  static bool Purge(KIV::CResourcePack* pack);
  int CollectPass();
  void ReleaseUnused();

  KIV::uint64 FindOrLoad(const CObjectId& id, Loader loader, const void* context, bool reloadOnlyWithoutTextures);
  // The archive load with its retry on result 10; null on failure.
  KIV::CResourcePack* LoadArchiveWithRetry(const char* path, bool keepLights, bool systemMemory, bool texturesOnly);
  static KIV::eArchiveResult AttemptArchiveLoad(void* context);
  KIV::eArchiveResult LoadArchive(const char* path, bool keepLights, bool systemMemory, bool texturesOnly,
                                  KIV::CResourcePack** out);

  static KIV::CResourcePack* LoadPackFile(ResourcesManager& pool, const void* context);
  static KIV::CResourcePack* LoadTexturePackFile(ResourcesManager& pool, const void* context);
  static KIV::CResourcePack* LoadParticleFile(ResourcesManager& pool, const void* context);
  static KIV::CResourcePack* LoadTextureFile(ResourcesManager& pool, const void* context);

  std::vector<Bucket> m_buckets;
  float m_growth = 0.0f;
  KIV::uint32 m_poolId;
  std::vector<PoolEntry> m_deferred;
  std::unordered_map<const KIV::NamedObject*, Holders> m_objectIndex[7];
  mutable std::recursive_mutex m_lock;
  mutable std::recursive_mutex m_loadLock;
  bool m_initialised = false;
  bool m_initResult = false;
  int m_capacity = 0;
  KIV::CEngine* m_engine = nullptr;
  std::vector<SyncCall*> m_pendingCalls;  // under m_lock
};

}  // namespace ResourceManagement
