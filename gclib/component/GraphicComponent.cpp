/*
 * Keeps a component's objects, materials, texture slots, items, behaviours and groups, and runs
 * the behaviours each update. Objects are held by reference count, while items and behaviours are
 * owned and deleted here; groups merely point at behaviours in the behaviour table. Objects must
 * be added before items that name them, and items before behaviours are linked to them. Update
 * goes by a run byte per group member, which combines the group's enabled byte with the
 * behaviour's active flag and has to be renewed whenever either changes. The interface part
 * supplies neutral answers for components without such data.
 */
#include "gclib/component/GraphicComponent.h"

#include <cstring>

#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/config/GraphicConfig.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/GVariant.h"
#include "kiv/meta/PropertyCollection.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"

namespace GCLib {

namespace {

// Room reserved in a new group's arrays; nothing here tests it as an upper limit.
constexpr int kGroupCapacity = 16;
const KIV::uint64 kWheelTag = KIV::Hash64("WHEEL");

// A null name gets the id of the empty name, so all nameless entries of one table share a single
// key.
KIV::uint64 NameId(const char* name) { return KIV::Hash64(name != nullptr ? name : ""); }

template <class T>
GraphicComponentInterface* NewComponent(KIV::uint32 low, KIV::uint32 high) {
  return new T(low, high);
}

// Makes the first registration during static initialisation, so the creators are in place without
// an explicit call.
const bool g_componentsRegistered = [] {
  RegisterGraphicComponents();
  return true;
}();

}  // namespace

void RegisterGraphicComponents() {
  (void)g_componentsRegistered;
  GraphicComponentRegistry::Instance().Register(GraphicComponent::kClassId, &NewComponent<GraphicComponent>);
  GraphicComponentRegistry::Instance().Register(GraphicComponentAnimated::kClassId,
                                                &NewComponent<GraphicComponentAnimated>);
}

GraphicComponentInterface* CreateGraphicComponent(KIV::uint32 classId, KIV::uint64 inputClassId) {
  // The 64-bit id travels as two halves, low first, and the interface constructor joins them
  // again: 0x0000000200000001 is passed as 1 and 2.
  return GraphicComponentRegistry::Instance().Create(classId, static_cast<KIV::uint32>(inputClassId),
                                                     static_cast<KIV::uint32>(inputClassId >> 32));
}

// Returns the count, not -1, when the behaviour is absent. Callers must compare the result with
// Count() before using it as an index.
int BehaviourGroup::FindBehaviourPosition(KIV::uint64 behaviourId) const {
  for (int i = 0; i < behaviours.Count(); ++i) {
    if (behaviours[i]->GetId() == behaviourId) return i;
  }
  return behaviours.Count();
}

// ---- interface ----------------------------------------------------------------------------------------

GraphicComponentInterface::GraphicComponentInterface(KIV::uint32 inputClassLow, KIV::uint32 inputClassHigh)
    : m_uiInputClassId((static_cast<KIV::uint64>(inputClassHigh) << 32) | inputClassLow) {}

GraphicComponentInterface::~GraphicComponentInterface() {
  // Behaviours left by a subclass that did not destroy them.
  for (auto& entry : m_Behaviours) delete entry.value;
  m_Behaviours.Free();
}

bool GraphicComponentInterface::IsKindOf(KIV::uint32) const { return false; }

// A behaviour whose Attach returns false is removed and deleted, so a pointer kept from
// AddBehaviour may no longer be valid after this. With A, B, C and B failing, C moves to position
// 1 and is tried there next.
void GraphicComponentInterface::AttachAll() {
  int i = 0;
  while (i < m_Behaviours.Count()) {
    GraphicBehaviourInterface* behaviour = m_Behaviours[i].value;
    if (behaviour->Attach(this)) {
      ++i;
    } else {
      // The next behaviour now stands at the same position.
      RemoveBehaviour(m_Behaviours[i].key);
    }
  }
}

bool GraphicComponentInterface::AttachBehaviours() {
  AttachAll();
  return true;
}

void GraphicComponentInterface::CollectMaterialIdsOfTexture(const KIV::uint64&, KIV::CGrowableArray<KIV::uint64>& out) {
  out.Clear();
}

// The defaults from here on do nothing or answer "not found", so callers can use any component
// through the interface without knowing its class.
void GraphicComponentInterface::Init(ModelNamesConfig*, KIV::CWorld*) {}
void GraphicComponentInterface::SetBehaviourConfig(BehaviourConfig*) {}
void GraphicComponentInterface::CollectRootObjects3d(KIV::CGrowableArray<KIV::CObject3d*>&) const {}
KIV::int32 GraphicComponentInterface::FindMaterialIndex(KIV::uint64) const { return -1; }
KIV::int32 GraphicComponentInterface::FindMaterialIndexByName(const char*) const { return -1; }
void GraphicComponentInterface::GetMaterialParam(KIV::int32, KIV::uint32, MaterialParamValue&) {}
MaterialParamHandle GraphicComponentInterface::FindMaterialParam(KIV::int32, KIV::uint32) const { return {}; }
MaterialParamValue* GraphicComponentInterface::GetMaterialParamRecord(const MaterialParamHandle&) { return nullptr; }
void GraphicComponentInterface::GetMaterialResource(KIV::int32, KIV::uint32, KIV::Object*&) {}
bool GraphicComponentInterface::SetTexture(const KIV::uint64&, KIV::ITexture*) { return false; }
bool GraphicComponentInterface::SetTextureDeferred(const KIV::uint64&, KIV::ITexture*) { return false; }
KIV::ITexture* GraphicComponentInterface::GetTexture(KIV::uint64) const { return nullptr; }
void GraphicComponentInterface::AddChild(GraphicComponentInterface*, const KIV::uint64&) {}
bool GraphicComponentInterface::RemoveChild(const KIV::uint64&) { return false; }
GraphicComponentInterface* GraphicComponentInterface::FindChild(const KIV::uint64&) const { return nullptr; }
GraphicComponentInterface* GraphicComponentInterface::GetChild(int) const { return nullptr; }
GraphicComponentInterface* GraphicComponentInterface::FindChildByRole(const KIV::uint64&) const { return nullptr; }
int GraphicComponentInterface::CountGraphicItemsWithTag(const KIV::uint64&) const { return 0; }
GraphicItem* GraphicComponentInterface::FindGraphicItem(KIV::uint64) const { return nullptr; }
GraphicItem* GraphicComponentInterface::GetGraphicItem(int) const { return nullptr; }
GraphicItem* GraphicComponentInterface::GetGraphicItemAt(int) const { return nullptr; }
void GraphicComponentInterface::CollectGraphicItemsWithTag(const KIV::uint64&, KIV::CGrowableArray<GraphicItem*>&) const {}
void GraphicComponentInterface::CollectGraphicItemsByTag(const KIV::uint64&, KIV::CGrowableArray<GraphicItem*>&) const {}
bool GraphicComponentInterface::IsBehaviourEnabledInGroup(KIV::uint64, KIV::uint64) const { return false; }
BehaviourGroup* GraphicComponentInterface::FindGroup(KIV::uint64) const { return nullptr; }
KIV::CObject3d* GraphicComponentInterface::FindObject3d(const KIV::uint64&) const { return nullptr; }
GraphicItem* GraphicComponentInterface::FindGraphicItemById(KIV::uint64) const { return nullptr; }
// With no groups the count is 0, so 0 here means "not found", in line with GraphicComponent, which
// returns its group count for an unknown id.
int GraphicComponentInterface::FindGroupPosition(KIV::uint64) const { return 0; }

bool GraphicComponentInterface::RemoveBehaviour(KIV::uint64 behaviourId) {
  const int index = m_Behaviours.IndexOf(behaviourId);
  if (index < 0) return false;
  GraphicBehaviourInterface* behaviour = m_Behaviours[index].value;
  // The hook comes before the delete, so the groups drop their pointers while the behaviour still
  // exists.
  OnBehaviourRemoved(behaviour);
  delete behaviour;
  m_Behaviours.EraseAt(index);
  return true;
}

GraphicBehaviourInterface* GraphicComponentInterface::FindBehaviour(KIV::uint64 behaviourId) const {
  GraphicBehaviourInterface* const* found = m_Behaviours.Find(behaviourId);
  return found != nullptr ? *found : nullptr;
}

GraphicBehaviourInterface* GraphicComponentInterface::GetBehaviourAt(int index) const {
  return index >= 0 && index < m_Behaviours.Count() ? m_Behaviours[index].value : nullptr;
}

int GraphicComponentInterface::CountWheelItems() const { return CountGraphicItemsWithTag(kWheelTag); }

void GraphicComponentInterface::CollectWheelItems(KIV::CGrowableArray<GraphicItem*>& out) const {
  // Cleared here because the default CollectGraphicItemsByTag leaves the array alone; old content
  // would otherwise pass for wheels.
  out.Clear();
  CollectGraphicItemsByTag(kWheelTag, out);
}

// ---- component ----------------------------------------------------------------------------------------

GraphicComponent::GraphicComponent(KIV::uint32 inputClassLow, KIV::uint32 inputClassHigh)
    : GraphicComponentInterface(inputClassLow, inputClassHigh) {
  InitLock();
}

GraphicComponent::~GraphicComponent() {
  {
    // The order counts. Items go first, so ReleaseObjects3d finds none left to empty and has no
    // behaviours to mark; the objects and the world follow once nothing here uses them. The inner
    // block ends the lock before the mutex itself is destroyed.
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    DestroyGraphicItems();
    DestroyBehaviours();
    ReleaseObjects3d();
    SetModelWorld(nullptr);
  }
  // Balances the reference taken in GetChassisObject, which is separate from the one the object
  // table held.
  if (m_pChassisObject != nullptr) m_pChassisObject->Release();
  if (m_pModelNames != nullptr) m_pModelNames->Release();
  if (m_pBehaviourConfig != nullptr) m_pBehaviourConfig->Release();
  m_Materials.Clear();
  m_TextureSlots.Free();
  m_Groups.Free();
}

// Searches on first use and then keeps the result with a reference of its own until the component
// is destroyed. A failed search is not remembered, so the next call tries again.
KIV::CObject3d* GraphicComponent::GetChassisObject() {
  if (m_pChassisObject != nullptr) return m_pChassisObject;
  KIV::CGrowableArray<GraphicItem*> items;
  CollectGraphicItemsWithTag(KIV::Hash64("Chassis"), items);
  if (items.Count() == 0) return nullptr;
  // Only the first item with the tag is asked, even when several carry it.
  m_pChassisObject = items[0]->FindObject3dById(KIV::Hash64("CHASSIS"));
  if (m_pChassisObject != nullptr) m_pChassisObject->AddRef();
  return m_pChassisObject;
}

void GraphicComponent::SetModelWorld(KIV::CWorld* world) {
  // Counted up before the old world is released, so setting the same world again cannot free it.
  if (world != nullptr) world->AddRef();
  if (m_pModelWorld != nullptr) m_pModelWorld->Release();
  m_pModelWorld = world;
}

bool GraphicComponent::AttachBehaviours() {
  // The mutex is recursive, so an Attach that calls back into a locking method on the same thread
  // does not block.
  std::lock_guard<std::recursive_mutex> guard(m_Lock);
  // While the flag is set, further calls attach nothing and still return true.
  if (!m_bBehavioursAttached) {
    AttachAll();
    m_bBehavioursAttached = true;
  }
  return true;
}

// Objects go back to the matrices they had when they were added. The behaviours are reset last, so
// whatever they set is not overwritten by that, and all of them are reset, in active groups or
// not.
void GraphicComponent::Reset() {
  ResubmitMaterialParams();
  ApplyLocalMatrices();
  for (auto& entry : m_Behaviours) entry.value->Reset();
}

void GraphicComponent::Update(BehaviourInput* input) {
  // State 1 stops the whole update before the buffer lock is taken.
  if (m_iUpdateState == 1) return;
  // One hold of the buffers' lock for every behaviour: their stores and world lookups then only count
  // themselves into it, and the synchronisation sees all of this update's stores or none of them.
  const BufferLock held;
  // Each behaviour that runs is its own object, and the groups hold a few each: ask for all of them at
  // once, before the first runs, so their misses overlap. Only a hint.
  for (const BehaviourGroup* group : m_Groups) {
    if (!group->active) continue;
    for (int i = 0; i < group->behaviours.Count(); ++i) {
      if (group->runs[i] != 0) __builtin_prefetch(group->behaviours[i]);
    }
  }
  for (BehaviourGroup* group : m_Groups) {
    if (!group->active) continue;
    // The run bytes follow every change of the enabled bytes and the active flags, also one a
    // behaviour makes during the pass.
    for (int i = 0; i < group->behaviours.Count(); ++i) {
      if (group->runs[i] == 0) continue;
      GraphicBehaviourInterface* behaviour = group->behaviours[i];
      // Without input, only behaviours that declare they need it are passed over; the others still
      // run and receive null.
      if (input == nullptr &&
          (behaviour->GetExecutionFlags() & GraphicBehaviourInterface::IF_BEHAVIOUR_INPUT_EXISTS) != 0) {
        continue;
      }
      behaviour->Update(input);
    }
  }
}

// Meant to be called with falling stages, because each stage reads what the one before fetched: 3
// asks for the array of group pointers, 2 for the groups themselves, 1 for the arrays inside
// active groups. Other values do nothing, and a wrong order costs only time.
void GraphicComponent::PrefetchUpdate(int stage) const {
  if (!m_bBehavioursAttached) return;
  if (stage == 3) {
    __builtin_prefetch(m_Groups.begin());
  } else if (stage == 2) {
    for (const BehaviourGroup* group : m_Groups) __builtin_prefetch(group);
  } else if (stage == 1) {
    for (const BehaviourGroup* group : m_Groups) {
      if (!group->active) continue;
      __builtin_prefetch(group->behaviours.begin());
      __builtin_prefetch(group->runs.begin());
    }
  }
}

// ---- level of detail and objects --------------------------------------------------------------------

void GraphicComponent::SetLowQualityLod(KIV::int32 level) {
  m_iLowQualityLod = level;
  // Level 0 gives "A" and level 2 gives "C"; the level is not range-checked, so only 0 to 25 give
  // capital letters.
  const char text[2] = {static_cast<char>('A' + level), '\0'};
  for (auto& entry : m_Objects) {
    KIV::CObject3d* object = entry.value.object;
    KIV::Object* data = object->GetUserData();
    if (data != nullptr) {
      // Taken so that the Release at the end of the loop is balanced for data that was already
      // there as well as for data made here.
      data->AddRef();
    } else {
      data = KIV::CUserDataRegistry::Create(KIV::PropertyCollection::kClassId);
      if (data == nullptr) continue;
      object->SetUserData(data);
    }
    // User data of another class is left untouched, and that object then gets no entry.
    if (auto* properties = dynamic_cast<KIV::PropertyCollection*>(data)) {
      KIV::GVariant value;
      value.SetString(text);
      properties->Insert("LowQualityLOD", value);
      properties->Shrink();
    }
    data->Release();
  }
}

void GraphicComponent::CollectRootObjects3d(KIV::CGrowableArray<KIV::CObject3d*>& out) const {
  out.Clear();
  for (const auto& entry : m_Objects) {
    // An object with a parent is left out, even if that parent is not one of the component's
    // objects.
    if (entry.value.object->GetParent() == nullptr) out.PushBack(entry.value.object);
  }
}

// Does two independent things: enters the object in the component's table, and adds it to the
// model world if it is not there yet. Returns the number of objects in the table, so a count that
// did not grow can mean a name already in use.
int GraphicComponent::AddObject3d(KIV::CObject3d* object, const char* name) {
  if (object == nullptr) return 0;
  // A null name falls back to the object's own name id; an empty name is hashed like any other.
  const KIV::uint64 key = name == nullptr ? object->GetNameId() : NameId(name);
  // The first object under a key stays. A second one with the same name does not replace it, but
  // still reaches the world part below.
  if (m_Objects.Find(key) == nullptr) {
    ObjectEntry entry;
    entry.object = object;
    // This copy is what ApplyLocalMatrices restores on Reset, so the object should be in its rest
    // position when it is added.
    std::memcpy(&entry.matrix.m[0][0], object->GetLocalMatrix(), sizeof entry.matrix.m);
    if (m_Objects.Insert(key, entry).first != nullptr) {
      // Counted only after the insert succeeded, so each table entry stands for exactly one
      // reference, which RemoveObject3d or ReleaseObjects3d gives back.
      object->AddRef();
      for (int i = 0; i < object->GetMeshCount(); ++i) {
        KIV::CMesh* mesh = object->GetMeshAt(i);
        if (mesh == nullptr) continue;
        for (int m = 0; m < mesh->GetMaterialCount(); ++m) m_Materials.RegisterMaterial(mesh->GetMaterialAt(m));
      }
    }
  }
  // Meshes and materials are looked at only when the object is new to the world, and each is
  // checked on its own because objects can share them.
  if (m_pModelWorld != nullptr && !m_pModelWorld->GetObjects().ContainsObject(object)) {
    m_pModelWorld->GetObjects().Add(object);
    for (int i = 0; i < object->GetMeshCount(); ++i) {
      KIV::CMesh* mesh = object->GetMeshAt(i);
      if (mesh == nullptr) continue;
      if (!m_pModelWorld->GetMeshes().ContainsObject(mesh)) m_pModelWorld->GetMeshes().Add(mesh);
      for (int m = 0; m < mesh->GetMaterialCount(); ++m) {
        KIV::Material* material = mesh->GetMaterialAt(m);
        if (material != nullptr && !m_pModelWorld->GetMaterials().ContainsObject(material)) {
          m_pModelWorld->GetMaterials().Add(material);
        }
      }
    }
  }
  return m_Objects.Count();
}

bool GraphicComponent::RemoveObject3d(const KIV::uint64& key) {
  const int index = m_Objects.IndexOf(key);
  if (index < 0) return false;
  // Copied out before the entry is erased; the table's reference keeps the object alive until the
  // Release at the end.
  KIV::CObject3d* object = m_Objects[index].value.object;
  m_Objects.EraseAt(index);
  for (auto& item : m_Items) {
    for (int i = 0; i < item.value->GetObjectCount(); ++i) {
      if (item.value->GetObject(i) == object) {
        item.value->RemoveObjectEntry(i);
        // Tells the behaviours linked to this item that its object list has changed.
        MarkItemChanged(item.value);
        break;
      }
    }
  }
  // Comes last because this may free the object, and the items' RemoveObjectEntry still compares
  // against its pointer.
  object->Release();
  return true;
}

// Goes through all behaviours, in a group or not. The flag is per behaviour, so one matching link
// is enough and the inner loop stops there.
void GraphicComponent::MarkItemChanged(const GraphicItem* item) {
  for (auto& entry : m_Behaviours) {
    for (const GraphicItem* linked : entry.value->GetGraphicItems()) {
      if (linked == item) {
        entry.value->SetItemsChanged(true);
        break;
      }
    }
  }
}

KIV::CObject3d* GraphicComponent::FindObject3d(const KIV::uint64& key) const {
  const ObjectEntry* entry = m_Objects.Find(key);
  return entry != nullptr ? entry->object : nullptr;
}

void GraphicComponent::ApplyLocalMatrices() {
  for (auto& entry : m_Objects) {
    KIV::CObject3d* object = entry.value.object;
    // An object with a buffer controller gets its matrix stored through that; only one without a
    // controller is written directly.
    if (BufferController* controller = GetBufferController(object)) {
      StoreMatrix(controller, entry.value.matrix);
    } else {
      object->SetLocalMatrix(&entry.value.matrix.m[0][0]);
    }
  }
}

void GraphicComponent::ReleaseObjects3d() {
  // Items are emptied while the table still holds its references, so their RemoveObjectEntry
  // overrides work on living objects. Each item is marked before its entries go, as the count is
  // what shows that it had any.
  for (auto& item : m_Items) {
    if (item.value->GetObjectCount() > 0) MarkItemChanged(item.value);
    while (item.value->GetObjectCount() > 0) item.value->RemoveObjectEntry(item.value->GetObjectCount() - 1);
  }
  // One release for each table entry, matching the AddRef in AddObject3d.
  for (auto& entry : m_Objects) entry.value.object->Release();
  m_Objects.Clear();
  m_Materials.Clear();
}

// ---- materials and textures -------------------------------------------------------------------------

KIV::int32 GraphicComponent::FindMaterialIndex(KIV::uint64 materialId) const { return m_Materials.FindMaterialIndex(materialId); }

KIV::int32 GraphicComponent::FindMaterialIndexByName(const char* name) const {
  return m_Materials.FindMaterialIndexByName(name);
}

MaterialParamHandle GraphicComponent::AcquireMaterialParam(KIV::int32 materialIndex, KIV::uint32 semantic,
                                                           const MaterialParamValue*) {
  return m_Materials.AcquireMaterialParam(materialIndex, semantic);
}

void GraphicComponent::GetMaterialParam(KIV::int32 materialIndex, KIV::uint32 semantic, MaterialParamValue& out) {
  m_Materials.GetMaterialParam(materialIndex, semantic, out);
}

MaterialParamHandle GraphicComponent::FindMaterialParam(KIV::int32 materialIndex, KIV::uint32 semantic) const {
  return m_Materials.FindMaterialParam(materialIndex, semantic);
}

MaterialParamValue* GraphicComponent::GetMaterialParamRecord(const MaterialParamHandle& handle) {
  MaterialParamRecord* record = m_Materials.GetRecord(handle);
  // Points into the record itself, so writing through it changes the stored value. A handle
  // without a record gives null.
  return record != nullptr ? &record->value : nullptr;
}

void GraphicComponent::ResubmitMaterialParams() { m_Materials.ResubmitAll(); }

void GraphicComponent::GetMaterialResource(KIV::int32 materialIndex, KIV::uint32 semantic, KIV::Object*& out) {
  m_Materials.GetMaterialResource(materialIndex, semantic, out);
}

bool GraphicComponent::AddTextureSlotUse(KIV::uint64 textureId, KIV::Material* material, KIV::int32 resourceIndex) {
  TextureSlot* slot = m_TextureSlots.GetOrInsert(textureId);
  // An unknown texture id gets a new slot here, whereas SetTexture and SetTextureDeferred accept
  // only ids that already have one.
  if (slot == nullptr) return false;
  return slot->materials.PushBack(material) && slot->indices.PushBack(resourceIndex);
}

bool GraphicComponent::SetTexture(const KIV::uint64& textureId, KIV::ITexture* texture) {
  TextureSlot* slot = m_TextureSlots.Find(textureId);
  if (slot == nullptr) return false;
  // Remembered even if no material takes the texture, so GetTexture answers with it either way. A
  // null texture is accepted and clears the slot's entry.
  slot->texture = texture;
  for (int i = 0; i < slot->materials.Count(); ++i) {
    // Materials and indices are read at the same position, so the two arrays must stay the same
    // length and order. An index of -1 means there is no place to set the texture.
    if (slot->indices[i] != -1 && slot->materials[i] != nullptr) slot->materials[i]->SetResourceByIndex(slot->indices[i], texture);
  }
  return true;
}

bool GraphicComponent::SetTextureDeferred(const KIV::uint64& textureId, KIV::ITexture* texture) {
  TextureSlot* slot = m_TextureSlots.Find(textureId);
  if (slot == nullptr) return false;
  // The slot changes at once while the materials are handed to QueueMaterialObject, so GetTexture
  // already reports the new texture.
  slot->texture = texture;
  for (int i = 0; i < slot->materials.Count(); ++i) QueueMaterialObject(slot->materials[i], slot->indices[i], texture);
  return true;
}

KIV::ITexture* GraphicComponent::GetTexture(KIV::uint64 textureId) const {
  const TextureSlot* slot = m_TextureSlots.Find(textureId);
  return slot != nullptr ? slot->texture : nullptr;
}

int GraphicComponent::ApplyTextureList(const KIV::uint64* textureIds, KIV::ITexture* const* textures, int count) {
  if (textureIds == nullptr || textures == nullptr || count <= 0) return 0;
  // The result is not looked at: ids without a slot are skipped, yet the returned count includes
  // them. It tells how many entries were processed, not how many were applied.
  for (int i = 0; i < count; ++i) SetTextureDeferred(textureIds[i], textures[i]);
  return count;
}

// ---- items --------------------------------------------------------------------------------------------

int GraphicComponent::CreateGraphicItem(const char* name, const GraphicItemObjectDesc* objects, int objectCount,
                                        const char* tags, KIV::uint32 itemClassId) {
  // Returns the number of items, never the item. With four items, a name in use, a class without a
  // creator and a failed Setup all return 4, so callers that need the item look it up by id.
  const KIV::uint64 id = NameId(name);
  if (m_Items.Find(id) != nullptr) return m_Items.Count();
  GraphicItem* item = GetGraphicItemRegistry().Create(itemClassId);
  if (item == nullptr) return m_Items.Count();
  // Name, id and tags are in place before the objects are added and Setup runs, so Setup can rely
  // on them.
  item->SetName(name);
  item->SetId(id);
  if (tags != nullptr && tags[0] != '\0') item->SetTags(tags);
  for (int i = 0; objects != nullptr && i < objectCount; ++i) {
    const GraphicItemObjectDesc& desc = objects[i];
    // Objects are sought by name in the component's own table, not in the world. One that was not
    // added before is left out without notice, and Setup decides whether the item can do without
    // it.
    if (KIV::CObject3d* object = FindObject3d(NameId(desc.name))) item->AddObject(object, desc.tags, desc.params, desc.paramCount);
  }
  // Setup runs first and the insert only if it succeeded, so the table never holds an item whose
  // Setup failed. In both failure cases the item still belongs to this method and is deleted.
  if (!item->Setup() || m_Items.Insert(id, item).first == nullptr) delete item;
  return m_Items.Count();
}

bool GraphicComponent::RemoveGraphicItem(KIV::uint64 itemId) {
  const int index = m_Items.IndexOf(itemId);
  if (index < 0) return false;
  GraphicItem* item = m_Items[index].value;
  // Release does not free the item here; the delete after it does.
  item->Release();
  delete item;
  m_Items.EraseAt(index);
  return true;
}

void GraphicComponent::DestroyGraphicItems() {
  for (auto& entry : m_Items) {
    entry.value->Release();
    delete entry.value;
  }
  m_Items.Clear();
}

int GraphicComponent::CountGraphicItemsWithTag(const KIV::uint64& tagId) const {
  int count = 0;
  // Counts an item once, however many of its tags match.
  for (const auto& entry : m_Items) count += entry.value->HasTag(tagId) ? 1 : 0;
  return count;
}

GraphicItem* GraphicComponent::FindGraphicItem(KIV::uint64 itemId) const {
  GraphicItem* const* found = m_Items.Find(itemId);
  return found != nullptr ? *found : nullptr;
}

GraphicItem* GraphicComponent::GetGraphicItem(int index) const {
  return index >= 0 && index < m_Items.Count() ? m_Items[index].value : nullptr;
}

void GraphicComponent::CollectGraphicItemsWithTag(const KIV::uint64& tagId, KIV::CGrowableArray<GraphicItem*>& out) const {
  // Adds to what the array already holds, unlike CollectBehavioursByClassId, which clears it
  // first. Callers wanting only these items pass an empty array.
  for (const auto& entry : m_Items) {
    if (entry.value->HasTag(tagId)) out.PushBack(entry.value);
  }
}

// ---- behaviours ---------------------------------------------------------------------------------------

GraphicBehaviourInterface* GraphicComponent::AddBehaviour(KIV::uint32 classId, const char* name,
                                                          const KIV::uint64* parameterIds,
                                                          const char* const* parameterValues, int parameterCount) {
  const KIV::uint64 id = NameId(name);
  // A name stands for one behaviour. Asked again with the same class, the existing one is returned
  // and the new parameters are ignored; with another class the result is null.
  if (GraphicBehaviourInterface* known = FindBehaviour(id)) return known->GetClassId() == classId ? known : nullptr;
  GraphicBehaviourRegistry::Creator creator = GraphicBehaviourRegistry::Instance().Find(classId);
  if (creator == nullptr) return nullptr;
  GraphicBehaviourInterface* behaviour = creator();
  if (behaviour == nullptr) return nullptr;
  behaviour->SetName(name);
  behaviour->SetId(id);
  if (!behaviour->IsAttached()) {
    for (int i = 0; parameterIds != nullptr && parameterValues != nullptr && i < parameterCount; ++i) {
      // Ids and values are parallel arrays, so both must hold parameterCount elements. If either
      // array is null, no parameters are added.
      behaviour->AddParameter(parameterIds[i], parameterValues[i]);
    }
  }
  // Until this succeeds the table does not own the behaviour, so a failure has to delete it here.
  // The hook below runs only for one that is in the table.
  if (m_Behaviours.InsertOrAssign(id, behaviour) == nullptr) {
    delete behaviour;
    return nullptr;
  }
  OnBehaviourAdded(behaviour);
  return behaviour;
}

void GraphicComponent::LinkBehaviourToGraphicItem(KIV::uint64 behaviourId, KIV::uint64 itemId) {
  GraphicBehaviourInterface* behaviour = FindBehaviour(behaviourId);
  GraphicItem* item = FindGraphicItemById(itemId);
  // Does nothing if either id is unknown, so items and behaviours have to be created before they
  // are linked.
  if (behaviour != nullptr && item != nullptr) behaviour->AddGraphicItem(item);
}

void GraphicComponent::AddBehaviourToGroup(KIV::uint64 behaviourId, KIV::uint64 groupId, KIV::uint8 enabled) {
  GraphicBehaviourInterface* behaviour = FindBehaviour(behaviourId);
  BehaviourGroup* group = FindGroup(groupId);
  if (behaviour == nullptr || group == nullptr) return;
  // A position below the count means it is already a member; its enabled byte is then left as it
  // was. This keeps a behaviour in a group at most once.
  if (group->FindBehaviourPosition(behaviourId) < group->behaviours.Count()) return;
  if (!group->behaviours.PushBack(behaviour)) return;
  if (!group->enabled.PushBack(enabled)) {
    // The three arrays are read at the same index everywhere, so a failed push undoes the earlier
    // ones and the group stays as it was.
    group->behaviours.PopBack();
    return;
  }
  // Enabled but inactive gives 0: the behaviour is a member but is passed over by Update until its
  // active flag changes.
  if (!group->runs.PushBack(enabled != 0 && behaviour->IsActive() ? 1 : 0)) {
    group->behaviours.PopBack();
    group->enabled.PopBack();
    return;
  }
  // Set only after all three arrays hold the new member.
  behaviour->SetGroupsOwner(this);
}

void GraphicComponent::CollectBehavioursByClassId(KIV::uint32 classId,
                                                  KIV::CGrowableArray<GraphicBehaviourInterface*>& out) const {
  // Starts from an empty array, so the result holds only behaviours of this class.
  out.Clear();
  for (const auto& entry : m_Behaviours) {
    if (entry.value->GetClassId() == classId) out.PushBack(entry.value);
  }
}

void GraphicComponent::OnBehaviourRemoved(GraphicBehaviourInterface* behaviour) {
  for (BehaviourGroup* group : m_Groups) {
    for (int i = 0; i < group->behaviours.Count(); ++i) {
      if (group->behaviours[i] == behaviour) {
        // The same position goes from all three arrays to keep them aligned. Stopping after one
        // match is enough, as a group holds a behaviour at most once, but the other groups must
        // still be searched.
        group->behaviours.EraseAt(i);
        group->enabled.EraseAt(i);
        group->runs.EraseAt(i);
        break;
      }
    }
  }
}

void GraphicComponent::OnBehaviourActivityChanged(GraphicBehaviourInterface* behaviour) {
  for (BehaviourGroup* group : m_Groups) {
    for (int i = 0; i < group->behaviours.Count(); ++i) {
      // Recomputed in each group that holds the behaviour, because the enabled byte may differ
      // between them. With bytes 1 and 0, activating it sets the run byte in the first group only.
      if (group->behaviours[i] == behaviour) group->runs[i] = group->enabled[i] != 0 && behaviour->IsActive() ? 1 : 0;
    }
  }
}

void GraphicComponent::DestroyBehaviours() {
  // The groups go first, since they hold plain pointers to the behaviours. With no groups left
  // there is nothing to take a behaviour out of, so the removal hook is not needed.
  for (BehaviourGroup* group : m_Groups) delete group;
  m_Groups.Clear();
  for (auto& entry : m_Behaviours) delete entry.value;
  m_Behaviours.Clear();
}

// ---- groups -------------------------------------------------------------------------------------------

BehaviourGroup* GraphicComponent::FindGroup(KIV::uint64 groupId) const {
  for (BehaviourGroup* group : m_Groups) {
    if (group->id == groupId) return group;
  }
  return nullptr;
}

// Gives the group count for an unknown id, so the result is a valid index only when it is below
// m_Groups.Count().
int GraphicComponent::FindGroupPosition(KIV::uint64 groupId) const {
  for (int i = 0; i < m_Groups.Count(); ++i) {
    if (m_Groups[i]->id == groupId) return i;
  }
  return m_Groups.Count();
}

int GraphicComponent::AddGroup(const char* name) {
  const KIV::uint64 id = NameId(name);
  // An existing group is kept with its members. The return value is the number of groups and does
  // not tell whether one was added.
  if (FindGroup(id) != nullptr) return m_Groups.Count();
  auto* group = new BehaviourGroup();
  group->id = id;
  group->behaviours.Reserve(kGroupCapacity);
  group->enabled.Reserve(kGroupCapacity);
  group->runs.Reserve(kGroupCapacity);
  if (!m_Groups.PushBack(group)) delete group;
  return m_Groups.Count();
}

bool GraphicComponent::RemoveGroup(KIV::uint64 groupId) {
  const int position = FindGroupPosition(groupId);
  if (position >= m_Groups.Count()) return false;
  // Only the group and its bytes go. Its behaviours stay in the component's table and in other
  // groups.
  delete m_Groups[position];
  m_Groups.EraseAt(position);
  return true;
}

// Mode 0 switches the group on, mode 2 switches it on and all others off, and any other value
// switches it off. An unknown id returns false before any group is touched.
bool GraphicComponent::SetGroupActive(KIV::uint64 groupId, KIV::int32 mode) {
  BehaviourGroup* group = FindGroup(groupId);
  if (group == nullptr) return false;
  if (mode == 2) {
    // This also clears the chosen group, which the line below switches on again: with A, B and C
    // and mode 2 on B, only B ends up active.
    for (BehaviourGroup* other : m_Groups) other->active = false;
  }
  group->active = mode == 0 || mode == 2;
  return true;
}

bool GraphicComponent::SetAllGroupsActive(KIV::int32 mode) {
  // Mode 2 means "this one alone", which cannot hold for all groups, so it is refused and nothing
  // changes. Mode 0 activates them all, any other value deactivates them.
  if (mode == 2) return false;
  for (BehaviourGroup* group : m_Groups) group->active = mode == 0;
  return true;
}

bool GraphicComponent::SetBehaviourEnabledInGroup(KIV::uint64 groupId, KIV::uint64 behaviourId, bool enabled) {
  BehaviourGroup* group = FindGroup(groupId);
  if (group == nullptr) return false;
  const int position = group->FindBehaviourPosition(behaviourId);
  if (position >= group->behaviours.Count()) return false;
  // Stored apart from the run byte, so that enabling an inactive behaviour is remembered: enabled
  // becomes 1 and runs stays 0 until OnBehaviourActivityChanged recomputes it.
  group->enabled[position] = enabled ? 1 : 0;
  group->runs[position] = enabled && group->behaviours[position]->IsActive() ? 1 : 0;
  return true;
}

bool GraphicComponent::IsBehaviourEnabledInGroup(KIV::uint64 groupId, KIV::uint64 behaviourId) const {
  const BehaviourGroup* group = FindGroup(groupId);
  if (group == nullptr) return false;
  const int position = group->FindBehaviourPosition(behaviourId);
  // Answers from the enabled byte, not the run byte, so it is true even for a behaviour that is
  // inactive and therefore not being updated. The position test must come first, as an absent
  // behaviour gives an index past the end.
  return position < group->behaviours.Count() && group->enabled[position] != 0;
}

}  // namespace GCLib
