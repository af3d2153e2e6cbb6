#pragma once
// ResourceManagement::GraphicResourceManagerBase: turns resource requests into resources.
//
// It reads a resource-list file into descriptions (Init), keeps a table of constructor functions by
// command identifier ("LoadFiles" and "LoadFilesAndClone" are its own), builds resources on the
// calling thread (CreateResource, also run by CreateResourceWork on the resource worker), keeps every
// resource it built in a list, and owns the graphic resource pool in which their engine content
// lives.
//
// Lock order: the manager's lock is never held while a resource is built or a pool lock is taken.
#include <mutex>
#include <string>

#include "gamelibs/resources/Resource.h"
#include "gamelibs/resources/ResourceConstructor.h"
#include "gamelibs/resources/ResourceDescription.h"
#include "gamelibs/resources/ResourceFiles.h"
#include "gamelibs/resources/ResourceParam.h"
#include "gamelibs/resources/ResourcesManager.h"
#include "kiv/core/GrowableArray.h"

namespace KIV {
class CEngine;
}

namespace ResourceManagement {

class GraphicResourceManagerBase {
 public:
  using ConstructorFunction = bool (*)(GraphicResourceManagerBase*, Resource*, const ResourceFiles&,
                                       const ResourceParam&);
  using CreateInstanceFunction = Resource* (*)(const CObjectId&, const ResourceDescription*, ResourcesManager*);

  struct ConstructorEntry {
    CObjectId commandId;
    CreateInstanceFunction createInstance = nullptr;
    detail::ResourceCostructorBase* constructor = nullptr;  // owned
    detail::ResourceDestructorBase* destructor = nullptr;   // owned, may be null
  };

  GraphicResourceManagerBase();
  virtual ~GraphicResourceManagerBase();
  GraphicResourceManagerBase(const GraphicResourceManagerBase&) = delete;
  GraphicResourceManagerBase& operator=(const GraphicResourceManagerBase&) = delete;

  // Reads the resource list once; later calls answer true without reading. False when the file
  // gives no list (the manager stays uninitialised).
  virtual bool Init(const char* listFile, KIV::CEngine* engine);
  // The same with a list already read: the pool gets its slots, the descriptions are built.
  bool InitFromList(const ResourceListMetadata& list, KIV::CEngine* engine);
  bool IsInitialised() const;

  // A constructor for plain resources; false when the id is already registered (the first stays).
  bool RegisterConstructor(const CObjectId& commandId, ConstructorFunction function);
  // A constructor for resources of class R (made by R's creator), with an optional destructor.
  template <class R>
  bool RegisterConstructor(const CObjectId& commandId,
                           bool (*function)(GraphicResourceManagerBase*, R*, const ResourceFiles&, const ResourceParam&),
                           void (*destructor)(GraphicResourceManagerBase*, R*) = nullptr);
  const ConstructorEntry* FindConstructorEntry(const CObjectId& commandId) const;
  // A resource type that the code declares instead of the resource list (kept across Init); looked up
  // after the list's descriptions. False when a built-in type of that name exists already.
  bool AddResourceType(const ResourceDescription& description);

  // The description of the type that the parameter satisfies best (null param: the first one that
  // needs no parameter); null when none qualifies.
  const ResourceDescription* FindDescription(const CObjectId& typeId, const ResourceParam* param) const;
  int GetDescriptionCount() const { return m_descriptions.Count(); }
  const ResourceDescription* GetDescriptionAt(int index) const { return m_descriptions[index]; }

  // Created resources: without a reference, with one for the caller, and all of a type.
  Resource* FindCreatedResource(const CObjectId& id) const;
  Resource* AcquireCreatedResource(const CObjectId& id) const;
  void CollectResourcesOfType(const CObjectId& typeId, KIV::CGrowableArray<Resource*>& list) const;
  int GetCreatedCount() const;

  // Builds (or finds) a resource; a reference for the caller, or null.
  Resource* CreateResource(const CObjectId& resourceId, const ResourceDescription* description,
                           const ResourceParam& param);
  Resource* CreateResourceOfType(const CObjectId& resourceId, const CObjectId& typeId, const ResourceParam& param);
  // Tears a listed resource down unless someone besides the list holds it; its dependencies are
  // offered the same.
  void DestroyResource(Resource* resource);
  // DestroyResource of the listed resource with that id; false when not initialised or not listed.
  bool ReleaseResource(const CObjectId& resourceId);
  // The program's end: every listed resource lets go of its entries and of the list's reference
  // (holders keep only empty resources), then the pool collects what no one holds. The count let go.
  int ReleaseAllResources();

  // The description's files whose placeholders ("[Name]") the parameter fills, with the filled
  // paths; one pass from left to right (filled values are not searched again); a file with an
  // unfilled or unterminated placeholder is left out.
  ResourceFiles ResolveFiles(const ResourceDescription* description, const ResourceParam& param) const;

  // The resource id of a type and parameter: the hash of the type name followed by "_" and each
  // required attribute (a "_" inside a value doubled), then the components' names; "_index" when
  // nothing was added and index is not 0. The empty id when no description fits.
  CObjectId MakeResourceId(const CObjectId& typeId, const ResourceParam* param, int index) const;
  // The parameter of the description's component k made from the parent's parameter.
  static void DeriveComponentParam(const ResourceDescription& description, int k, const ResourceParam& parentParam,
                                   ResourceParam& out);

  ResourcesManager& GetPool() { return m_pool; }
  const ResourcesManager& GetPool() const { return m_pool; }

  // The two general constructors.
  static bool LoadFiles(GraphicResourceManagerBase* manager, Resource* resource, const ResourceFiles& files,
                        const ResourceParam& param);
  static bool LoadFilesAndClone(GraphicResourceManagerBase* manager, Resource* resource, const ResourceFiles& files,
                                const ResourceParam& param);

 private:
  bool InsertConstructor(ConstructorEntry entry);
  int LowerBoundConstructor(const CObjectId& commandId) const;
  static bool BuildDescription(const struct ResourceMetadata& metadata, ResourceDescription& out);
  bool BuildResource(Resource* resource, const ResourceDescription* description, const ResourceParam& param);
  bool BuildDependencies(Resource* resource, const ResourceDescription& description, ResourceParam& param);
  Resource* FindOrCreateDependency(const CObjectId& id, const CObjectId& typeId, const ResourceParam& param);
  // Appends "_name" parts of the parameter's components to the name; counts the attributes added.
  void AppendComponentNames(const ResourceParam& param, std::string& name, int& counted) const;
  static void FreeDescriptions(KIV::CGrowableArray<ResourceDescription*>& descriptions);

  KIV::CGrowableArray<ResourceDescription*> m_descriptions;  // owned
  KIV::CGrowableArray<ResourceDescription*> m_builtInTypes;  // owned
  mutable std::recursive_mutex m_lock;
  KIV::CGrowableArray<ConstructorEntry> m_constructors;  // sorted by command id
  detail::ResourceCostructor<Resource> m_defaultConstructor;
  bool m_initialised = false;
  KIV::CGrowableArray<Resource*> m_createdResources;  // counted
  ResourcesManager m_pool;
};

template <class R>
bool GraphicResourceManagerBase::RegisterConstructor(
    const CObjectId& commandId, bool (*function)(GraphicResourceManagerBase*, R*, const ResourceFiles&, const ResourceParam&),
    void (*destructor)(GraphicResourceManagerBase*, R*)) {
  ConstructorEntry entry;
  entry.commandId = commandId;
  entry.createInstance = &NewResource<R>;
  entry.constructor = MemNew<detail::ResourceCostructor<R>>(function);
  if (entry.constructor == nullptr) return false;
  if (destructor != nullptr) entry.destructor = MemNew<detail::ResourceDestructor<R>>(destructor);
  if (InsertConstructor(entry)) return true;
  MemDelete(entry.constructor);
  MemDelete(entry.destructor);
  return false;
}

}  // namespace ResourceManagement
