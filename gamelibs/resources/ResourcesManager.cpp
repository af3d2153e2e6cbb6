/*
 * Keeps loaded engine packs in a fixed array of slots and hands out 64-bit handles to them. A
 * request goes through FindOrLoad, which looks in the used slots, then in the deferred list, and
 * then calls one of the static loaders with a request struct passed as untyped context. Ownership
 * is by reference count: a used slot and a deferred entry each own one reference, so a count of 1
 * means that only the pool holds the pack. Release empties a pack as far as it can and defers it
 * if shared objects remain; the collection later works through that list. FindOrLoad takes
 * m_loadLock first and m_lock only for short steps, and that order must be kept.
 */
#include "gamelibs/resources/ResourcesManager.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>

#include "gamelibs/resources/EngineArchive.h"
#include "gamelibs/resources/ResourceFiles.h"
#include "gamelibs/resources/ResourceGlobals.h"
#include "gamelibs/resources/ResourceIdentifiers.h"
#include "genericlib/PathHelpers.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Archive.h"
#include "kiv/render/Particle.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"
#include "os/PerformanceCounter.h"

namespace ResourceManagement {

namespace {
// Serials are shared by every pool and never repeat within a run.
std::atomic<KIV::uint32> g_nextSerial{0};
// The first pool gets id 0. A slot's poolId starts at -1, so a slot that was never taken matches
// no pool until the id counter runs that far.
std::atomic<KIV::uint32> g_nextPoolId{0};

// The kind order of a purge pass: objects first, then what they hold.
constexpr int kPurgeOrder[KIV::kPackKindCount] = {0, 1, 3, 4, 2, 5, 6};


// The request structs live on the stack of the GetOrLoad methods and reach the loader as const
// void*. This works because FindOrLoad calls the loader before it returns; each loader must be
// paired with the struct it casts to.
struct PackRequest {
  const char* path;
  bool keepLights;
  bool systemMemory;
};
struct ParticleRequest {
  const char* path;
  const KIV::Particle::CreationParam* creationParam;
  KIV::Particle::XMLDescriptor* descriptor;
};
struct TextureRequest {
  const char* path;
  const char* name;
};

// CollectPass compares the length of a holder list with a reference count, so a pack must be
// listed once however often it is met.
template <class T>
void PushUnique(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
}  // namespace

// Writes only codes 1 and 0, while IsLoadingEnabled takes any nonzero code as enabled.
void SetLoadingEnabled(bool enabled, KIV::uint32 waitMs) { SetGlobalStateCode(enabled ? 1u : 0u, waitMs); }
bool IsLoadingEnabled() { return GetGlobalStateCode() != 0; }

// Takes the call out of the pool's pending list, so that DetachEngine and the pool's destructor
// never write to a destroyed call. A call whose target was cleared is no longer listed and has
// nothing to undo.
ResourcesManager::SyncCall::~SyncCall() {
  if (m_target == nullptr) return;
  std::lock_guard<std::recursive_mutex> guard(m_target->m_lock);
  auto& pending = m_target->m_pendingCalls;
  pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
}

// Returns true even when the target was cleared: a call that outlives its pool or engine ends
// quietly instead of reporting a failure.
bool ResourcesManager::SyncCall::Synchronize() {
  if (m_target != nullptr && m_function != nullptr) (m_target->*m_function)();
  return true;
}

ResourcesManager::ResourcesManager() : m_poolId(g_nextPoolId.fetch_add(1)) {}

ResourcesManager::~ResourcesManager() {
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // A call still queued must not reach a pool that is gone.
    for (SyncCall* call : m_pendingCalls) call->m_target = nullptr;
    m_pendingCalls.clear();
  }
  // Only packs that nobody else holds are released and collected here. Packs still referenced
  // elsewhere stay in their slots, and the loops below drop just the pool's own reference to them.
  if (m_initialised) {
    ReleaseUnused();
    CollectGarbage();
  }
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // The index holds plain object pointers without references, so it is emptied before the packs
  // that keep those objects alive are released.
  for (auto& map : m_objectIndex) map.clear();
  for (PoolEntry& entry : m_deferred) KIV::SafeRelease(entry.pack);
  m_deferred.clear();
  for (Bucket& bucket : m_buckets) {
    for (Slot& slot : bucket.slots) KIV::SafeRelease(slot.entry.pack);
  }
  m_buckets.clear();
}

void ResourcesManager::DetachEngine(KIV::CEngine* engine) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (engine == nullptr || m_engine != engine) return;
  // The calls stay queued in the engine's thread manager; with a null target their Synchronize
  // does nothing. Their destructors also skip the pending list, which is why the list can be
  // cleared here.
  for (SyncCall* call : m_pendingCalls) call->m_target = nullptr;
  m_pendingCalls.clear();
  m_engine = nullptr;
}

bool ResourcesManager::AttachEngine(KIV::CEngine* engine) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_initialised || m_engine != nullptr || engine == nullptr) return false;
  m_engine = engine;
  return true;
}

// fetch_add returns the value before the addition, so the first serial is 1. That leaves 0 for
// default entries and for GetSlotSerial's answer when there is no such slot.
ResourcesManager::PoolEntry ResourcesManager::FreshEntry() {
  PoolEntry entry;
  entry.serial = g_nextSerial.fetch_add(1) + 1;
  return entry;
}

// A zero or negative capacity still initialises the pool, but every insertion then fails for lack
// of a slot.
bool ResourcesManager::Init(KIV::CEngine* engine, int capacity) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_initialised) return m_initResult;
  m_initialised = true;
  m_engine = engine;
  m_capacity = capacity > 0 ? capacity : 0;
  m_growth = 1.0f;
  m_buckets.resize(1);
  Bucket& bucket = m_buckets[0];
  // The slots are sized once. The free list and the used list point into this vector, so resizing
  // it later would leave those pointers dangling.
  bucket.slots.resize(static_cast<size_t>(m_capacity));
  for (int i = 0; i < m_capacity; ++i) {
    Slot& slot = bucket.slots[static_cast<size_t>(i)];
    slot.entry = FreshEntry();
    slot.index = i;
    // Chains the slots in index order: with capacity 3 the free list is 0, 1, 2, null, and slot 0
    // is handed out first.
    slot.nextFree = i + 1 < m_capacity ? &bucket.slots[static_cast<size_t>(i + 1)] : nullptr;
  }
  bucket.freeHead = m_capacity > 0 ? &bucket.slots[0] : nullptr;
  bucket.used.reserve(static_cast<size_t>(m_capacity));
  m_initResult = true;
  return true;
}

// Splits the handle and checks both halves. For 0x0000000500000002 the index is 2 and the serial
// 5; if slot 2 has since been freed and carries serial 9, the result is null. Call it under m_lock
// and use the pointer only while the lock is held, because FreeSlot may recycle the slot.
const ResourcesManager::Slot* ResourcesManager::SlotOf(KIV::uint64 handle) const {
  if (handle == kInvalidHandle || m_buckets.empty()) return nullptr;
  const KIV::uint32 index = static_cast<KIV::uint32>(handle);
  const KIV::uint32 serial = static_cast<KIV::uint32>(handle >> 32);
  const Bucket& bucket = m_buckets[0];
  if (index >= bucket.slots.size()) return nullptr;
  const Slot& slot = bucket.slots[index];
  if (!slot.inUse || slot.poolId != static_cast<KIV::int32>(m_poolId) || slot.entry.serial != serial) return nullptr;
  return &slot;
}

// Pops the head of the free list. FreeSlot pushes at the same end, so the slot freed last is
// reused first. The used list keeps the order in which slots were taken, which FindHandle's search
// follows.
ResourcesManager::Slot* ResourcesManager::TakeSlot() {
  for (size_t b = 0; b < m_buckets.size(); ++b) {
    Bucket& bucket = m_buckets[b];
    if (bucket.used.size() >= bucket.slots.size() || bucket.freeHead == nullptr) continue;
    Slot* slot = bucket.freeHead;
    bucket.freeHead = slot->nextFree;
    slot->nextFree = nullptr;
    slot->inUse = true;
    slot->bucket = static_cast<int>(b);
    slot->poolId = static_cast<KIV::int32>(m_poolId);
    bucket.used.push_back(slot);
    return slot;
  }
  return nullptr;
}

void ResourcesManager::FreeSlot(Slot* slot) {
  if (slot == nullptr || !slot->inUse || slot->poolId != static_cast<KIV::int32>(m_poolId)) return;
  Bucket& bucket = m_buckets[static_cast<size_t>(slot->bucket)];
  slot->inUse = false;
  // The slot's reference must go before the entry is overwritten, since the entry holds the only
  // pointer to it. The fresh serial then makes SlotOf refuse handles that were built with the
  // previous one.
  KIV::SafeRelease(slot->entry.pack);
  slot->entry = FreshEntry();
  slot->nextFree = bucket.freeHead;
  bucket.freeHead = slot;
  bucket.used.erase(std::remove(bucket.used.begin(), bucket.used.end(), slot), bucket.used.end());
}

// Searches the used slots only, so a deferred pack is not found here; FindOrLoad looks for those
// itself. Insertion does not refuse a duplicate id, and the slot taken earliest wins.
KIV::uint64 ResourcesManager::FindHandle(const CObjectId& id) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_initialised || m_buckets.empty()) return kInvalidHandle;
  for (const Slot* slot : m_buckets[0].used) {
    if (slot->entry.id == id) return MakeHandle(*slot);
  }
  return kInvalidHandle;
}

KIV::uint64 ResourcesManager::FindHandleByName(const char* name) const { return FindHandle(CObjectId(name)); }

bool ResourcesManager::IsValid(KIV::uint64 handle) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return SlotOf(handle) != nullptr;
}

KIV::CResourcePack* ResourcesManager::AcquireResource(KIV::uint64 handle) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const Slot* slot = SlotOf(handle);
  if (slot == nullptr || slot->entry.pack == nullptr) return nullptr;
  // Added under the lock, so the pack cannot be released between the check and the count. The
  // caller must release this reference; until then ReleaseResource refuses the handle.
  slot->entry.pack->AddRef();
  return slot->entry.pack;
}

KIV::ITexture* ResourcesManager::GetFirstTexture(KIV::uint64 handle) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const Slot* slot = SlotOf(handle);
  if (slot == nullptr || slot->entry.pack == nullptr) return nullptr;
  return slot->entry.pack->GetTextures().GetAt(0);
}

// Adds the slot's own reference to the pack and leaves the caller's untouched. With no free slot
// it adds none, so the caller's cleanup is the same in both cases. The serial inside the entry
// becomes the one in the handle.
KIV::uint64 ResourcesManager::InsertEntry(const PoolEntry& entry) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  Slot* slot = TakeSlot();
  if (slot == nullptr) return kInvalidHandle;
  slot->entry.pack = nullptr;
  slot->entry = entry;
  if (entry.pack != nullptr) entry.pack->AddRef();
  return MakeHandle(*slot);
}

KIV::uint64 ResourcesManager::InsertResource(KIV::CResourcePack* pack, const CObjectId& id) {
  if (pack == nullptr) return kInvalidHandle;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_initialised) return kInvalidHandle;
  PoolEntry entry = FreshEntry();
  entry.id = id;
  entry.pack = pack;
  return InsertEntry(entry);
}

KIV::uint64 ResourcesManager::AddObject(KIV::CResourcePack* pack, const char* name) {
  return InsertResource(pack, CObjectId(name));
}

// Repeats whole passes until one removes nothing, because removing an object can drop the last
// outside reference to another. A texture held by its manager and by one object has count 2; once
// the object goes it has count 1 and can be removed as well. A null pack counts as empty.
bool ResourcesManager::Purge(KIV::CResourcePack* pack) {
  if (pack == nullptr) return true;
  bool removed = true;
  while (removed) {
    removed = false;
    for (int kind : kPurgeOrder) {
      KIV::CManagerBase* manager = pack->GetManager(kind);
      // Counts down so that a removal does not shift the entries still to be visited.
      for (int i = manager->GetCount() - 1; i >= 0; --i) {
        // A removal may release others of the list with it: past its end the slot reads null.
        KIV::NamedObject* object = manager->GetObjectAt(i);
        // A count of 1 is the manager's own reference, so nobody else uses the object.
        // RemoveObject stands left of the || because otherwise an earlier success would skip the
        // call.
        if (object != nullptr && object->GetRefCount() == 1) removed = manager->RemoveObject(object) || removed;
      }
    }
  }
  return pack->IsEmpty();
}

bool ResourcesManager::ReleaseResource(KIV::uint64 handle) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  Slot* slot = const_cast<Slot*>(SlotOf(handle));
  if (slot == nullptr) return false;
  KIV::CResourcePack* pack = slot->entry.pack;
  // One reference belongs to the slot, so 2 or more means an outside user.
  if (pack != nullptr && pack->GetRefCount() >= 2) return false;
  bool dropped = true;
  if (pack != nullptr && !Purge(pack)) {
    PoolEntry deferred = slot->entry;
    // The deferred entry needs its own reference because FreeSlot drops the slot's. The count goes
    // from 1 to 2 and back to 1, and the pack survives.
    pack->AddRef();
    m_deferred.push_back(deferred);
    dropped = false;
  }
  FreeSlot(slot);
  return dropped;
}

void ResourcesManager::ReleaseUnused() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_buckets.empty()) return;
  // Works on a copy, since ReleaseResource erases from the used list while this loop runs.
  std::vector<Slot*> used = m_buckets[0].used;
  for (Slot* slot : used) {
    if (slot->entry.pack == nullptr || slot->entry.pack->GetRefCount() < 2) ReleaseResource(MakeHandle(*slot));
  }
}

// One round: purge the deferred packs, index their remaining objects, note which of these live
// packs hold too, remove what the deferred packs need not keep, and purge again. The result counts
// only objects removed through the index, not those that Purge removed.
int ResourcesManager::CollectPass() {
  for (auto& map : m_objectIndex) map.clear();
  auto purgeDeferred = [this] {
    for (size_t i = 0; i < m_deferred.size();) {
      // After an erase the next entry has moved to position i, so i advances only when the pack
      // stays.
      if (Purge(m_deferred[i].pack)) {
        KIV::SafeRelease(m_deferred[i].pack);
        m_deferred.erase(m_deferred.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  };
  purgeDeferred();
  for (PoolEntry& entry : m_deferred) {
    // A deferred pack with another reference is still in use by someone, so its objects are not
    // offered for removal.
    if (entry.pack->GetRefCount() != 1) continue;
    for (int kind = 0; kind < KIV::kPackKindCount; ++kind) {
      KIV::CManagerBase* manager = entry.pack->GetManager(kind);
      for (int i = 0; i < manager->GetCount(); ++i) {
        PushUnique(m_objectIndex[kind][manager->GetObjectAt(i)].deferredHolders, entry.pack);
      }
    }
  }
  if (!m_buckets.empty()) {
    for (Slot* slot : m_buckets[0].used) {
      KIV::CResourcePack* pack = slot->entry.pack;
      if (pack == nullptr) continue;
      for (int kind = 0; kind < KIV::kPackKindCount; ++kind) {
        KIV::CManagerBase* manager = pack->GetManager(kind);
        for (int i = 0; i < manager->GetCount(); ++i) {
          // Uses find rather than operator[], so objects that only live packs hold never enter the
          // index.
          auto it = m_objectIndex[kind].find(manager->GetObjectAt(i));
          if (it != m_objectIndex[kind].end()) PushUnique(it->second.liveHolders, pack);
        }
      }
    }
  }
  int erased = 0;
  for (int kind = 0; kind < KIV::kPackKindCount; ++kind) {
    auto& map = m_objectIndex[kind];
    for (auto it = map.begin(); it != map.end();) {
      KIV::NamedObject* object = const_cast<KIV::NamedObject*>(it->first);
      const Holders& holders = it->second;
      // Each holding pack accounts for one reference. A texture in two deferred packs with count 2
      // is held by nothing else and goes. With count 3 and no live holder something else uses it,
      // and it stays. If the third reference is a live pack's, the deferred packs give it up and
      // the live pack keeps it.
      const bool onlyDeferred = static_cast<int>(holders.deferredHolders.size()) == object->GetRefCount();
      if (!onlyDeferred && holders.liveHolders.empty()) {
        ++it;
        continue;
      }
      bool all = true;
      // The object may go with the last removal: nothing reads it afterwards.
      for (KIV::CResourcePack* holder : holders.deferredHolders) all = holder->GetManager(kind)->RemoveObject(object) && all;
      if (all) {
        it = map.erase(it);
        ++erased;
      } else {
        ++it;
      }
    }
  }
  // Removals above may have emptied packs or freed further objects, so emptied packs are dropped
  // now rather than at the next collection.
  purgeDeferred();
  for (auto& map : m_objectIndex) map.clear();
  return erased;
}

int ResourcesManager::CollectGarbage() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_initialised) return 0;
  int total = 0;
  // Removing an object may release what it referred to, which can make more objects removable in
  // the next pass.
  for (;;) {
    const int freed = CollectPass();
    if (freed == 0) break;
    total += freed;
  }
  return total;
}

bool ResourcesManager::CallOnSynchronize(Function function) {
  // Under the lock: the engine may be detached from the main thread meanwhile.
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  KIV::CThreadManager* threads = m_engine != nullptr ? m_engine->GetThreadManager() : nullptr;
  if (threads == nullptr || function == nullptr) return false;
  auto* call = threads->CreateSync<SyncCall>(this, function);
  if (call == nullptr) return false;
  // The list does not own the call; it exists so that the target can be cleared when the engine or
  // the pool goes. m_lock is held from here to the failure branch, so pop_back there removes this
  // same call.
  m_pendingCalls.push_back(call);
  if (!threads->Add(call)) {
    m_pendingCalls.pop_back();
    // With the target cleared, the destructor does not search a list the call has already left.
    call->m_target = nullptr;
    KIV::ThreadSync::Destroy(call);
    return false;
  }
  return true;
}

// Holds m_loadLock throughout, so two threads asking for the same id do not both load it: the
// second finds the first one's slot. It does not hold m_lock while the loader runs, which leaves
// handle lookups available to other threads during a slow load.
KIV::uint64 ResourcesManager::FindOrLoad(const CObjectId& id, Loader loader, const void* context,
                                         bool reloadOnlyWithoutTextures) {
  std::lock_guard<std::recursive_mutex> loadGuard(m_loadLock);
  if (!m_initialised) return kInvalidHandle;
  const KIV::uint64 found = FindHandle(id);
  if (found != kInvalidHandle) return found;

  PoolEntry revived;
  bool hasRevived = false;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (size_t i = 0; i < m_deferred.size(); ++i) {
      if (m_deferred[i].id != id) continue;
      // The list's reference moves to this local copy. Taking the entry out also keeps the
      // CollectGarbage call below from purging the pack that is about to be revived.
      revived = m_deferred[i];
      m_deferred.erase(m_deferred.begin() + static_cast<std::ptrdiff_t>(i));
      hasRevived = true;
      break;
    }
  }
  if (hasRevived) {
    // Purge has already stripped the pack of objects nobody shared, so normally the file is read
    // again to fill the gaps. With the flag set, a pack that still has a texture is used as it is.
    if (!reloadOnlyWithoutTextures || revived.pack->GetTextures().IsEmpty()) {
      CollectGarbage();
      KIV::CResourcePack* fresh = loader(*this, context);
      if (fresh == nullptr) {
        // The file no longer loads: the pack waits in the deferred list again.
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_deferred.push_back(revived);
        return kInvalidHandle;
      }
      for (int kind = 0; kind < KIV::kPackKindCount; ++kind) {
        KIV::CManagerBase* old = revived.pack->GetManager(kind);
        KIV::CManagerBase* added = fresh->GetManager(kind);
        if (old->IsEmpty()) {
          old->TakeAll(*added);
          continue;
        }
        for (int i = 0; i < added->GetCount(); ++i) {
          KIV::NamedObject* object = added->GetObjectAt(i);
          // Surviving objects win over reloaded ones of the same name, so users who share them
          // keep sharing. If the old pack still has texture A and the file yields A and B, only B
          // is added.
          if (!old->ContainsName(object->GetNameId())) old->AddObject(object);
        }
      }
      fresh->Release();
    }
    const KIV::uint64 handle = InsertEntry(revived);
    KIV::CResourcePack* pack = revived.pack;
    if (handle == kInvalidHandle) {
      std::lock_guard<std::recursive_mutex> guard(m_lock);
      // InsertEntry added no reference on failure, so the one taken from the list goes back with
      // the entry.
      m_deferred.push_back(revived);
      return kInvalidHandle;
    }
    pack->Release();  // the slot holds it now
    return FindHandle(id);
  }

  // Collecting before the load lets unused objects go before the new ones take memory.
  CollectGarbage();
  KIV::CResourcePack* pack = loader(*this, context);
  if (pack == nullptr) return kInvalidHandle;
  const KIV::uint64 handle = InsertResource(pack, id);
  // Drops the loader's reference. The slot has its own by now; if the pool was full, this was the
  // last one the method held and the invalid handle is returned.
  pack->Release();
  return handle;
}

// Leaves *out null on every failure, so a repeated attempt starts clean and no pack is lost
// between attempts. Whatever the extension of path, the ".bin" beside it is read; a name too long
// for the buffer is reported as not found. Once BeginLoad has succeeded, each way out calls
// EndLoad.
KIV::eArchiveResult ResourcesManager::LoadArchive(const char* path, bool keepLights, bool systemMemory,
                                                  bool texturesOnly, KIV::CResourcePack** out) {
  *out = nullptr;
  char binPath[1024];
  if (!ChangeExtension(binPath, sizeof(binPath), path, ".bin")) return KIV::kArchiveFileNotFound;
  KIV::Archive archive;
  KIV::ArchiveLoadHelper helper;
  // The helper is passed to BeginLoad, so its settings must be made before that call.
  helper.SetTexture2dSizeThreshold(GetComposedTextureSize());
  helper.SetLoadTexturesInSystemMemory(texturesOnly ? false : systemMemory);
  const KIV::eArchiveResult result = archive.BeginLoad(binPath, &helper);
  if (result != KIV::kArchiveOk) return result;
  if (texturesOnly) {
    KIV::Object* object = archive.GetDynamicObject(KIV::CTextureManager::kClassId);
    auto* textures = dynamic_cast<KIV::CTextureManager*>(object);
    KIV::CWorld* container = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
    if (textures == nullptr || container == nullptr) {
      KIV::SafeRelease(object);
      KIV::SafeRelease(container);
      archive.EndLoad();
      return KIV::kArchiveOutOfMemory;
    }
    // The textures move into the container, which is a pack the pool can store; the loaded manager
    // is then released.
    container->GetTextures().TakeAll(*textures);
    textures->Release();
    *out = container;
  } else {
    KIV::Object* object = archive.GetDynamicObject(KIV::CResourcePack::kClassId);
    auto* pack = dynamic_cast<KIV::CResourcePack*>(object);
    if (pack == nullptr) {
      KIV::SafeRelease(object);
      archive.EndLoad();
      return KIV::kArchiveBadFormat;
    }
    if (!keepLights) {
      KIV::TManager<KIV::CObject3d>& objects = pack->GetObjects(0);
      for (int i = objects.GetCount() - 1; i >= 0; --i) {
        KIV::CObject3d* object3d = objects.GetAt(i);
        if (!object3d->IsLight()) continue;
        // Detached before Remove, which may drop the last reference and end the object.
        object3d->Detach();
        objects.Remove(object3d);
      }
    }
    *out = pack;
  }
  archive.EndLoad();
  return KIV::kArchiveOk;
}

namespace {

// Carries the arguments and the result through RetryArchiveLoad, which accepts only a plain
// function and a void pointer.
struct PackAttempt {
  ResourcesManager* pool;
  const char* path;
  bool keepLights;
  bool systemMemory;
  bool texturesOnly;
  KIV::CResourcePack* pack;
};

}  // namespace

KIV::eArchiveResult ResourcesManager::AttemptArchiveLoad(void* context) {
  auto* attempt = static_cast<PackAttempt*>(context);
  return attempt->pool->LoadArchive(attempt->path, attempt->keepLights, attempt->systemMemory, attempt->texturesOnly,
                                    &attempt->pack);
}

KIV::CResourcePack* ResourcesManager::LoadArchiveWithRetry(const char* path, bool keepLights, bool systemMemory,
                                                          bool texturesOnly) {
  PackAttempt attempt{this, path, keepLights, systemMemory, texturesOnly, nullptr};
  if (RetryArchiveLoad(&AttemptArchiveLoad, &attempt) == KIV::kArchiveOk) return attempt.pack;
  KIV::SafeRelease(attempt.pack);
  return nullptr;
}

// Like the other loaders, returns a pack with one reference that FindOrLoad gives up after storing
// it, or null on failure.
KIV::CResourcePack* ResourcesManager::LoadPackFile(ResourcesManager& pool, const void* context) {
  const auto* request = static_cast<const PackRequest*>(context);
  return pool.LoadArchiveWithRetry(request->path, request->keepLights, request->systemMemory, false);
}

KIV::CResourcePack* ResourcesManager::LoadTexturePackFile(ResourcesManager& pool, const void* context) {
  const auto* request = static_cast<const PackRequest*>(context);
  return pool.LoadArchiveWithRetry(request->path, false, false, true);
}

KIV::CResourcePack* ResourcesManager::LoadParticleFile(ResourcesManager&, const void* context) {
  const auto* request = static_cast<const ParticleRequest*>(context);
  KIV::CWorld* container = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
  if (container == nullptr) return nullptr;
  bool ok;
  // With a descriptor the file is parsed into it first and the systems are built from that, so the
  // caller also receives the description.
  if (request->descriptor != nullptr) {
    ok = KIV::Particle::Factory::ParseXml(request->path, *request->descriptor) &&
         KIV::Particle::Factory::ImportFromDescriptor(*request->descriptor, container, *request->creationParam);
  } else {
    ok = KIV::Particle::Factory::CreateFromXml(request->path, container, *request->creationParam);
  }
  // FindOrLoad takes null as the sign of failure, so container must be null after this release.
  if (!ok) KIV::SafeRelease(container);
  return container;
}

KIV::CResourcePack* ResourcesManager::LoadTextureFile(ResourcesManager& pool, const void* context) {
  const auto* request = static_cast<const TextureRequest*>(context);
  KIV::CRenderDevice* device = pool.m_engine != nullptr ? pool.m_engine->GetRenderDevice() : nullptr;
  if (device == nullptr) device = KIV::CRenderDevice::GetDefault();
  KIV::ITexture* texture = device->CreateTextureFromFile(request->path, request->name, 4, 0, 0, 1);
  if (texture == nullptr) return nullptr;
  KIV::CWorld* container = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
  if (container != nullptr) {
    container->SetName(request->name);
    container->GetTextures().Add(texture);
  }
  // Gives up the creation reference. The container's texture list keeps the texture alive; without
  // a container the texture goes here and null is returned.
  texture->Release();
  return container;
}

// The id comes from the path alone. A pack already in a slot is returned as it was first loaded,
// even if this call asks for other light or memory settings.
KIV::uint64 ResourcesManager::GetOrLoadPack(const char* path, bool keepLights, bool systemMemory) {
  const PackRequest request{path, keepLights, systemMemory};
  return FindOrLoad(CObjectId(path), &LoadPackFile, &request, false);
}

KIV::uint64 ResourcesManager::GetOrLoadTexturePack(const char* path) {
  const PackRequest request{path, false, false};
  return FindOrLoad(CObjectId(path), &LoadTexturePackFile, &request, false);
}

KIV::uint64 ResourcesManager::GetOrLoadParticles(const char* path, const KIV::Particle::CreationParam& creationParam,
                                                 KIV::Particle::XMLDescriptor* descriptor) {
  // Taken here as well as in FindOrLoad, which re-enters it, so the lookup and the load form one
  // step for other loading threads.
  std::lock_guard<std::recursive_mutex> loadGuard(m_loadLock);
  const CObjectId id(path);
  const KIV::uint64 found = FindHandle(id);
  if (found != kInvalidHandle) {
    // The caller wants the description filled even when the systems are already built.
    if (descriptor != nullptr) KIV::Particle::Factory::ParseXml(path, *descriptor);
    return found;
  }
  const ParticleRequest request{path, &creationParam, descriptor};
  return FindOrLoad(id, &LoadParticleFile, &request, false);
}

// The id is made from name, not path, so two files given the same name share one texture.
KIV::uint64 ResourcesManager::GetOrLoadTexture(const char* path, const char* name) {
  const TextureRequest request{path, name};
  return FindOrLoad(CObjectId(name), &LoadTextureFile, &request, true);
}

KIV::uint64 ResourcesManager::CreateFromFile(const FileDescriptor& file) {
  const char* path = file.path.c_str();
  char name[260];
  char extension[32];
  SplitPath(path, nullptr, 0, nullptr, 0, name, sizeof(name), extension, sizeof(extension));
  // Lower-casing makes ".DDS" and ".dds" equal. The cast to unsigned char is needed because
  // tolower is undefined for negative values other than EOF.
  for (char* c = extension; *c != '\0'; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  if (std::strcmp(extension, ".bin") == 0) {
    if (file.HasAttribute(Ids::kIsTexture)) return GetOrLoadTexturePack(path);
    return GetOrLoadPack(path, file.HasAttribute(Ids::kKeepLights), file.HasAttribute(Ids::kLoadTxtInSystemMemory));
  }
  if (std::strcmp(extension, ".dds") == 0) {
    // GetOrLoadTexture stores under the bare name, so this lookup catches a pack that was listed
    // under the full path.
    const KIV::uint64 found = FindHandle(CObjectId(path));
    if (found != kInvalidHandle) return found;
    return GetOrLoadTexture(path, name);
  }
  return kInvalidHandle;
}

int ResourcesManager::GetUsedCount() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_buckets.empty() ? 0 : static_cast<int>(m_buckets[0].used.size());
}

int ResourcesManager::GetDeferredCount() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return static_cast<int>(m_deferred.size());
}

KIV::uint32 ResourcesManager::GetSlotSerial(int index) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_buckets.empty() || index < 0 || index >= static_cast<int>(m_buckets[0].slots.size())) return 0;
  return m_buckets[0].slots[static_cast<size_t>(index)].entry.serial;
}

}  // namespace ResourceManagement
