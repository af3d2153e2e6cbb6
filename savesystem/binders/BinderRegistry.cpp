/*
 * Maps the elements of each package to the binders that fill or read them, and keeps the binder
 * groups per package. A binder has one record that owns it, while the element maps hold borrowed
 * pointers to those records and count their uses. CreatePackageMaps must run once the core has its
 * packages, since Register and BindTargets fail for a package without a map. An operation then
 * goes through BindTargets and ends with EndOperation, which lets the binders drop objects made
 * for it.
 */
#include "savesystem/binders/BinderRegistry.h"

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Registry.h"
#include "savesystem/layer/Descriptors.h"
#include "savesystem/layer/SaveSystemCore.h"
#include "savesystem/targets/Targets.h"

namespace SaveSystem {

// The maps go first because their values are borrowed records; the records, and with them the
// binders, are destroyed last. Taking records from the end spares EraseAt from shifting the rest.
BinderRegistry::~BinderRegistry() {
  for (auto& entry : m_ElementMaps) MemDelete(entry.value);
  m_ElementMaps.Free();
  for (auto& entry : m_Groups) DestroyGroups(entry.value);
  m_Groups.Free();
  while (m_Records.Count() > 0) DestroyRecord(m_Records.Count() - 1);
}

void BinderRegistry::DestroyGroups(GroupList* groups) {
  if (groups == nullptr) return;
  for (BinderGroup* group : *groups) MemDelete(group);
  MemDelete(groups);
}

// Destroys the binder together with its record. Map entries that still point to the record would
// dangle, so callers clear them or free the maps beforehand.
void BinderRegistry::DestroyRecord(int index) {
  Record* record = m_Records[index];
  m_Records.EraseAt(index);
  if (record == nullptr) return;
  MemDelete(record->binder);
  MemDelete(record);
}

void BinderRegistry::CreatePackageMaps() {
  if (m_pCore == nullptr) return;
  for (const auto& package : m_pCore->GetPackages()) {
    auto* map = MemNew<ElementMap>();
    // Without memory for a new map, a package keeps the map it already had.
    if (map == nullptr) continue;
    map->Reserve(8);
    if (ElementMap** old = m_ElementMaps.Find(package.key)) {
      // The records stay: their binders are still owned and counted by the registry.
      for (auto& entry : **old) {
        // The old map's entries vanish with it, so each gives back its use. A binder on two
        // elements of this package drops from 2 to 0 here, yet lives on until Unregister or the
        // destructor.
        if (entry.value != nullptr) --entry.value->useCount;
      }
      MemDelete(*old);
      *old = map;
    } else if (m_ElementMaps.Insert(package.key, map).first == nullptr) {
      MemDelete(map);
    }
  }
}

// The name and description IDs are tested before the save files, so they count as known just when
// the descriptor enables them, whatever files the package has.
bool BinderRegistry::IsKnownElement(const CObjectId& packageId, const CObjectId& elementId) const {
  const PackageDescriptor* package = m_pCore != nullptr ? m_pCore->FindPackage(packageId) : nullptr;
  if (package == nullptr) return false;
  if (elementId == CustomNameId()) return package->m_bHasUserDefinedName;
  if (elementId == CustomDescriptionId()) return package->m_bHasUserDefinedDescription;
  return package->FindSaveFile(elementId) != nullptr;
}

// A text element takes a binder whose class ID is exactly that of TextTargetBinder. For a save
// file the binder itself decides from the file's content kind. The second FindPackage needs no
// null test because IsKnownElement has already found the package.
bool BinderRegistry::Accepts(const CObjectId& packageId, const CObjectId& elementId,
                             const BaseTargetBinder* binder) const {
  if (!IsKnownElement(packageId, elementId)) return false;
  if (elementId == CustomNameId() || elementId == CustomDescriptionId()) {
    return binder->GetClassID().GetId() == TextTargetBinder::s_ClassID.GetId();
  }
  const SaveFileDescriptor* file = m_pCore->FindPackage(packageId)->FindSaveFile(elementId);
  return binder->CanBindContents(file->m_iContains);
}

// From the moment its record is stored, the binder belongs to the registry. The same binder may
// serve several elements: registered for two, it has one record with a useCount of 2.
bool BinderRegistry::Register(const CObjectId& packageId, const CObjectId& elementId, BaseTargetBinder* binder) {
  if (binder == nullptr) return false;
  ElementMap** map = m_ElementMaps.Find(packageId);
  if (map == nullptr || *map == nullptr || !Accepts(packageId, elementId, binder)) return false;
  Record* record = nullptr;
  for (Record* r : m_Records) {
    if (r->binder == binder) record = r;
  }
  if (record == nullptr) {
    record = MemNew<Record>();
    if (record == nullptr) return false;
    record->binder = binder;
    if (!m_Records.PushBack(record)) {
      MemDelete(record);
      return false;
    }
  }
  Record** slot = (*map)->GetOrInsert(elementId);
  if (slot == nullptr) return false;
  // An occupied element keeps its present binder and the call still answers true. To put another
  // binder there, Unregister the old one first.
  if (*slot == nullptr) {
    *slot = record;
    ++record->useCount;
  }
  return true;
}

// The descriptor is consulted again here, so an entry is not returned once its package or element
// is no longer known to the core.
BaseTargetBinder* BinderRegistry::Find(const CObjectId& packageId, const CObjectId& elementId) const {
  if (!IsKnownElement(packageId, elementId)) return nullptr;
  ElementMap* const* map = m_ElementMaps.Find(packageId);
  if (map == nullptr || *map == nullptr) return nullptr;
  Record* const* record = (*map)->Find(elementId);
  return record != nullptr && *record != nullptr ? (*record)->binder : nullptr;
}

// Entries are cleared in all packages before the record is looked up, which brings its useCount
// down to 0 and lets DestroyRecord run without leaving pointers behind. The caller's pointer is
// dead afterwards.
void BinderRegistry::Unregister(BaseTargetBinder* binder) {
  if (binder == nullptr) return;
  for (auto& package : m_ElementMaps) {
    if (package.value == nullptr) continue;
    for (auto& entry : *package.value) {
      if (entry.value != nullptr && entry.value->binder == binder) {
        --entry.value->useCount;
        entry.value = nullptr;
      }
    }
  }
  // Only the binder given goes: another unused binder still belongs to whoever registered it.
  for (int i = 0; i < m_Records.Count(); ++i) {
    if (m_Records[i]->binder == binder) {
      if (m_Records[i]->useCount <= 0) DestroyRecord(i);
      return;
    }
  }
  // Reached when no record holds the binder: it was never registered, so it is destroyed directly.
  MemDelete(binder);
}

// The binder must both accept the text element and bind the target; AcceptsTextElement is asked
// first because a registered text binder may have no buffer or entry set yet.
bool BinderRegistry::BindText(const CObjectId& packageId, const CObjectId& elementId, BaseTarget* target) {
  BaseTargetBinder* binder = Find(packageId, elementId);
  return binder != nullptr && binder->AcceptsTextElement(elementId) && binder->Bind(target, true);
}

bool BinderRegistry::BindTargets(const CObjectId& packageId, const CObjectId* groupId, BaseTarget* const* targets,
                                 int targetCount, BaseTarget* nameTarget, BaseTarget* descriptionTarget) {
  ElementMap** map = m_ElementMaps.Find(packageId);
  if (map == nullptr || *map == nullptr) return false;
  const BinderGroup* group = groupId != nullptr ? FindGroup(packageId, *groupId) : nullptr;
  bool result = true;
  for (int i = 0; i < targetCount; ++i) {
    BaseTarget* target = targets[i];
    if (target == nullptr) continue;
    // Targets whose element has no binder are passed over and do not make the call fail.
    Record** record = (*map)->Find(target->GetElementId());
    if (record == nullptr || *record == nullptr) continue;
    // Without a group, each file may bind its object. With one, a file outside it gets useObject
    // false, which makes a MetadataTargetBinder fall back to its raw buffer and fail if it has
    // none.
    const bool useObject = group == nullptr || group->HasFile(target->GetElementId());
    if (!(*record)->binder->Bind(target, useObject)) result = false;
  }
  if (nameTarget != nullptr) result = BindText(packageId, CustomNameId(), nameTarget);
  if (descriptionTarget != nullptr) result = BindText(packageId, CustomDescriptionId(), descriptionTarget);
  return result;
}

bool BinderRegistry::EndOperation() {
  for (auto& package : m_ElementMaps) {
    if (package.value == nullptr) continue;
    for (auto& entry : *package.value) {
      // A binder that serves several elements is called once per element, so ReleaseObject has to
      // tolerate repeated calls.
      if (entry.value != nullptr && entry.value->binder != nullptr) entry.value->binder->ReleaseObject();
    }
  }
  return true;
}

// The new list is allocated before the old one is destroyed, so a failed allocation leaves the old
// groups in place. On success, pointers to the old list and its groups become invalid. The
// registry owns the returned list and the groups put into it.
KIV::CGrowableArray<BinderGroup*>* BinderRegistry::CreateGroupList(const CObjectId& packageId) {
  if (m_pCore == nullptr || m_pCore->FindPackage(packageId) == nullptr) return nullptr;
  auto* list = MemNew<GroupList>();
  if (list == nullptr) return nullptr;
  if (GroupList** old = m_Groups.Find(packageId)) {
    DestroyGroups(*old);
    *old = list;
    return list;
  }
  if (m_Groups.Insert(packageId, list).first == nullptr) {
    MemDelete(list);
    return nullptr;
  }
  return list;
}

BinderGroup* BinderRegistry::FindGroup(const CObjectId& packageId, const CObjectId& groupId) const {
  GroupList* const* list = m_Groups.Find(packageId);
  if (list == nullptr || *list == nullptr) return nullptr;
  for (BinderGroup* group : **list) {
    if (group->m_GroupId == groupId) return group;
  }
  return nullptr;
}

int BinderRegistry::GetGroupCount(const CObjectId& packageId) const {
  GroupList* const* list = m_Groups.Find(packageId);
  return list != nullptr && *list != nullptr ? (*list)->Count() : 0;
}

// Answers null for an unknown package and for an index outside 0 to GetGroupCount - 1.
BinderGroup* BinderRegistry::GetGroup(const CObjectId& packageId, int index) const {
  GroupList* const* list = m_Groups.Find(packageId);
  if (list == nullptr || *list == nullptr || index < 0 || index >= (*list)->Count()) return nullptr;
  return (**list)[index];
}

TemplateBinderFactory::~TemplateBinderFactory() = default;

BaseTargetBinder* TemplateBinderFactory::Create(KIV::uint64 key) const {
  return KIV::TRegistry<BaseObjTemplateBinder, KIV::uint64>::Instance().Create(key);
}

}  // namespace SaveSystem
