#pragma once
// SaveSystem::BinderRegistry: which binder stands behind which element of which package, and the
// binder groups of the binders file. The registry owns every binder registered with it until that
// binder is unregistered.
//
// SaveSystem::TemplateBinderFactory: binders by key from the creators of
// KIV::TRegistry<BaseObjTemplateBinder, uint64> (none are registered: Create answers null).
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Singleton.h"
#include "savesystem/binders/Binders.h"

namespace SaveSystem {

class BaseTarget;
class SaveSystemCore;
struct BinderGroup;

class BaseObjTemplateBinder : public BaseTargetBinder {};

class BinderRegistry {
 public:
  BinderRegistry() = default;
  ~BinderRegistry();
  BinderRegistry(const BinderRegistry&) = delete;
  BinderRegistry& operator=(const BinderRegistry&) = delete;

  void SetCore(SaveSystemCore* core) { m_pCore = core; }
  void Reserve(int binders) { m_Records.Reserve(binders); }
  // One empty element map per package descriptor, replacing a map already there.
  void CreatePackageMaps();

  bool Register(const CObjectId& packageId, const CObjectId& elementId, BaseTargetBinder* binder);
  BaseTargetBinder* Find(const CObjectId& packageId, const CObjectId& elementId) const;
  // Clears every entry of the binder and destroys it when no entry uses it any more (also when it
  // was never registered).
  void Unregister(BaseTargetBinder* binder);

  // Binds the element targets of a request, then its text targets; false when one did not bind.
  // group: the request's group (null for none).
  bool BindTargets(const CObjectId& packageId, const CObjectId* groupId, BaseTarget* const* targets, int targetCount,
                   BaseTarget* nameTarget, BaseTarget* descriptionTarget);
  // Lets every bound binder release an object it made for the operation.
  bool EndOperation();

  // The groups of the binders file: a new, empty list for a known package (replacing its old one);
  // null for an unknown package.
  KIV::CGrowableArray<BinderGroup*>* CreateGroupList(const CObjectId& packageId);
  BinderGroup* FindGroup(const CObjectId& packageId, const CObjectId& groupId) const;
  int GetGroupCount(const CObjectId& packageId) const;
  BinderGroup* GetGroup(const CObjectId& packageId, int index) const;

  int GetRecordCount() const { return m_Records.Count(); }

 private:
  struct Record {
    KIV::int32 useCount = 0;
    BaseTargetBinder* binder = nullptr;
  };
  using ElementMap = KIV::MapArray<CObjectId, Record*, CObjectIdLess>;
  using GroupList = KIV::CGrowableArray<BinderGroup*>;

  // The element is a known element of the package that the binder can serve.
  bool Accepts(const CObjectId& packageId, const CObjectId& elementId, const BaseTargetBinder* binder) const;
  bool IsKnownElement(const CObjectId& packageId, const CObjectId& elementId) const;
  bool BindText(const CObjectId& packageId, const CObjectId& elementId, BaseTarget* target);
  void DestroyRecord(int index);
  static void DestroyGroups(GroupList* groups);

  KIV::MapArray<CObjectId, ElementMap*, CObjectIdLess> m_ElementMaps;
  KIV::CGrowableArray<Record*> m_Records;
  KIV::MapArray<CObjectId, GroupList*, CObjectIdLess> m_Groups;
  SaveSystemCore* m_pCore = nullptr;
};

class TemplateBinderFactory : public KIV::TSingleton<TemplateBinderFactory> {
 public:
  virtual ~TemplateBinderFactory();
  BaseTargetBinder* Create(KIV::uint64 key) const;
};

}  // namespace SaveSystem
