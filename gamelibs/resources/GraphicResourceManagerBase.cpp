/*
 * Turns resource descriptions and request parameters into live resources and keeps one listed
 * instance per id. Init or InitFromList fills the descriptions; a request then picks the best
 * fitting one, builds its dependencies, resolves the file paths and runs the constructor function
 * registered under the description's command. Finished resources go into m_createdResources, which
 * holds its own reference beside the caller's, while their files live in m_pool. CreateResource
 * does not hold the recursive m_lock while it builds, so it looks for the id again before listing.
 * Resources point to their descriptions, which are therefore freed after them.
 */
#include "gamelibs/resources/GraphicResourceManagerBase.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "gamelibs/resources/CreateResourceWork.h"
#include "gamelibs/resources/ResourceIdentifiers.h"
#include "gamelibs/resources/WorkBase.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/render/World.h"
#include "gamelibs/GameLibraryLogs.h"

const KIV::LogContext& ResourcesManagerLog() {
  static const KIV::LogContext log("/GAME3D/RESOURCES/RESOURCES_MANAGER");
  return log;
}

const KIV::LogContext& ResourcesCreationTimeLog() {
  static const KIV::LogContext log("/GAME3D/RESOURCES/RESOURCES_MANAGER_CREATION_TIME");
  return log;
}

// Built at start-up with the other log contexts.
[[maybe_unused]] static const KIV::LogContext& g_resourcesManagerLogAtStartUp = ResourcesManagerLog();
[[maybe_unused]] static const KIV::LogContext& g_resourcesCreationTimeLogAtStartUp = ResourcesCreationTimeLog();

namespace ResourceManagement {

namespace {
const KIV::LogContext& ManagerLog() {
  return ::ResourcesManagerLog();
}


std::string Trim(const char* begin, const char* end) {
  while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
  return std::string(begin, end);
}

// The text split at ',' into trimmed tokens (empty ones kept).
std::vector<std::string> SplitList(const char* text) {
  std::vector<std::string> tokens;
  if (text == nullptr || text[0] == '\0') return tokens;
  const char* start = text;
  // The loop also visits the terminator, which closes the last token: "a, b," gives "a", "b" and
  // an empty third token, while an empty text gives no token at all.
  for (const char* c = text;; ++c) {
    if (*c == ',' || *c == '\0') {
      tokens.push_back(Trim(start, c));
      if (*c == '\0') break;
      start = c + 1;
    }
  }
  return tokens;
}

// Keeps the pairs ordered by the 64-bit value of their key, which lower_bound relies on; in a
// vector filled in another order it could miss existing keys. A key given twice holds the later
// value.
template <class V>
void SetSorted(std::vector<std::pair<CObjectId, V>>& pairs, const CObjectId& key, const V& value) {
  auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                             [](const std::pair<CObjectId, V>& p, const CObjectId& k) { return p.first.ToUInt64() < k.ToUInt64(); });
  if (it != pairs.end() && it->first == key) {
    it->second = value;
  } else {
    pairs.insert(it, {key, value});
  }
}

// Paths of descriptions in the engine's standard form: '\' between folders, no doubled separators.
KIV::GString StandardPath(const char* path) {
  std::string out;
  for (const char* c = path != nullptr ? path : ""; *c != '\0'; ++c) {
    const char ch = *c == '/' ? '\\' : *c;
    // Since '/' was already turned into '\', mixed runs collapse as well: "a//b/\c" becomes
    // "a\b\c".
    if (ch == '\\' && !out.empty() && out.back() == '\\') continue;
    out.push_back(ch);
  }
  return KIV::GString(out.c_str());
}

// Appends "_" and the text with every "_" of it doubled, so that joined values cannot run together.
void AppendValue(std::string& name, const char* value) {
  // The values "a_b" and "c" give "_a__b_c", while "a" and "b_c" give "_a_b__c"; without the
  // doubling both would read "_a_b_c" and two resources would share one id.
  name.push_back('_');
  for (const char* c = value; *c != '\0'; ++c) {
    name.push_back(*c);
    if (*c == '_') name.push_back('_');
  }
}
}  // namespace

const KIV::GString& ResourceDescription::GetAttribute(const CObjectId& name) const {
  static const KIV::GString kEmpty;
  for (const auto& attribute : attributes) {
    if (attribute.first == name) return attribute.second;
  }
  return kEmpty;
}

CObjectId ResourceDescription::GetComponentTypeId(int index) const {
  if (index < 0 || index >= static_cast<int>(components.size())) return CObjectId();
  return components[static_cast<size_t>(index)].typeId;
}

// Both names are taken from the start, so a later registration under either is refused. The
// default constructor runs LoadFiles as well, for descriptions whose command has no entry.
GraphicResourceManagerBase::GraphicResourceManagerBase() : m_defaultConstructor(&LoadFiles) {
  RegisterConstructor(CObjectId("LoadFiles"), &LoadFiles);
  RegisterConstructor(CObjectId("LoadFilesAndClone"), &LoadFilesAndClone);
}

int GraphicResourceManagerBase::ReleaseAllResources() {
  KIV::CGrowableArray<Resource*> created;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    created = m_createdResources;
    m_createdResources.Free();
  }
  // Latest first: a resource goes before the dependencies it was built on (a pair before its bike
  // and rider), each through its release function as a destroyed resource would.
  for (int i = created.Count() - 1; i >= 0; --i) {
    Resource* resource = created[i];
    const ResourceDescription* description = resource->GetDescription();
    const ConstructorEntry* entry = description != nullptr ? FindConstructorEntry(description->commandId) : nullptr;
    if (entry != nullptr && entry->destructor != nullptr) entry->destructor->Call(this, resource);
    resource->ReleaseEntries();
  }
  // References are dropped only after every resource has given up its entries, so a release
  // function in the loop above can still reach resources handled earlier. Only the list's
  // reference goes here; a resource somebody else still holds stays alive.
  for (int i = created.Count() - 1; i >= 0; --i) created[i]->Release();
  m_pool.CollectGarbage();
  return created.Count();
}

GraphicResourceManagerBase::~GraphicResourceManagerBase() {
  for (ConstructorEntry& entry : m_constructors) {
    MemDelete(entry.constructor);
    MemDelete(entry.destructor);
  }
  m_constructors.Free();
  // Resources first: their entries give their handles back to the pool, which then empties.
  KIV::CGrowableArray<Resource*> created;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    created = m_createdResources;
    m_createdResources.Free();
  }
  for (Resource* resource : created) {
    resource->ReleaseEntries();
    resource->Release();
  }
  FreeDescriptions(m_descriptions);
  FreeDescriptions(m_builtInTypes);
}

// Built-in types are unique by id alone, whatever their required parameters, while the list may
// hold several variants of one id. The manager stores its own copy with the paths in standard
// form. False also stands for a failed allocation.
bool GraphicResourceManagerBase::AddResourceType(const ResourceDescription& description) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  for (const ResourceDescription* known : m_builtInTypes) {
    if (known->id == description.id) return false;
  }
  auto* copy = MemNew<ResourceDescription>(description);
  if (copy == nullptr) return false;
  ResourceFiles files;
  for (const FileDescriptor& file : description.files) {
    FileDescriptor standard = file;
    standard.path = StandardPath(file.path.c_str());
    files.Add(standard);
  }
  copy->files = files;
  if (m_builtInTypes.PushBack(copy)) return true;
  MemDelete(copy);
  return false;
}

void GraphicResourceManagerBase::FreeDescriptions(KIV::CGrowableArray<ResourceDescription*>& descriptions) {
  for (ResourceDescription* description : descriptions) MemDelete(description);
  descriptions.Free();
}

bool GraphicResourceManagerBase::IsInitialised() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_initialised;
}

// Appends to out, so it expects a fresh description. It fails only when a file cannot be added and
// then leaves out half filled; InitFromList deletes it in that case.
bool GraphicResourceManagerBase::BuildDescription(const ResourceMetadata& metadata, ResourceDescription& out) {
  out.id = CObjectId(metadata.type.c_str());
  out.typeName = metadata.type;
  out.commandId = metadata.commandId;
  for (const std::string& token : SplitList(metadata.params.c_str())) out.requiredParams.push_back(CObjectId(token.c_str()));
  for (const FileDescriptor& file : metadata.files) {
    FileDescriptor copy = file;
    copy.path = StandardPath(file.path.c_str());
    if (!out.files.Add(copy)) return false;
  }
  for (const ResourceComponent& component : metadata.components) {
    ResourceDescription::Component built;
    built.typeId = component.type;
    for (const std::string& token : SplitList(component.params.c_str())) {
      const size_t equals = token.find('=');
      if (equals == std::string::npos) continue;
      const std::string key = Trim(token.data(), token.data() + equals);
      const std::string value = Trim(token.data() + equals + 1, token.data() + token.size());
      const CObjectId keyId(key.c_str());
      // Brackets name a parameter of the parent, anything else is a literal: "Team=[RiderTeam],
      // Lod=2" stores the id of RiderTeam under Team and the text "2" under Lod. The length test
      // leaves "[]" a literal, as there is no name between its brackets.
      if (value.size() >= 3 && value.front() == '[' && value.back() == ']') {
        const std::string inner = value.substr(1, value.size() - 2);
        SetSorted(built.idParams, keyId, CObjectId(inner.c_str()));
      } else {
        SetSorted(built.textParams, keyId, KIV::GString(value.c_str()));
      }
    }
    out.components.push_back(std::move(built));
  }
  for (const ResourceAttribute& attribute : metadata.attributes) SetSorted(out.attributes, attribute.name, attribute.value);
  return true;
}

// The parsed list is needed only while InitFromList copies from it, and goes back to its class's
// instancer on success and failure alike. A call after a successful one returns true without
// reading the file. InitFromList locks again, which the recursive mutex permits.
bool GraphicResourceManagerBase::Init(const char* listFile, KIV::CEngine* engine) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_initialised) return true;
  const KIV::Metadata::Class* cls = ResourceListMetadata::GetMetadata();
  XmlMetadataReader reader;
  auto* list = static_cast<ResourceListMetadata*>(reader.ReadFile(listFile, nullptr, cls));
  if (list == nullptr) {
    ManagerLog().Error("the resource list \"%s\" could not be read", listFile != nullptr ? listFile : "");
    return false;
  }
  const bool ok = InitFromList(*list, engine);
  cls->GetInstancer()->Destroy(list);
  if (!ok) ManagerLog().Error("the resource list \"%s\" is not usable", listFile != nullptr ? listFile : "");
  return ok;
}

bool GraphicResourceManagerBase::InitFromList(const ResourceListMetadata& list, KIV::CEngine* engine) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_initialised) return true;
  // Descriptions gather in a local array and replace the members only after the pool is ready, so
  // a failure on the way leaves m_descriptions as it was.
  KIV::CGrowableArray<ResourceDescription*> built;
  bool ok = list.maxFilesNumber > 0;
  for (int i = 0; ok && i < list.resources.Count(); ++i) {
    auto* description = MemNew<ResourceDescription>();
    ok = description != nullptr && BuildDescription(list.resources[i], *description) && built.PushBack(description);
    if (!ok) MemDelete(description);
  }
  if (!ok || !m_pool.Init(engine, list.maxFilesNumber)) {
    FreeDescriptions(built);
    return false;
  }
  FreeDescriptions(m_descriptions);
  m_descriptions = built;
  built.Free();
  m_initialised = true;
  return true;
}

// Finds the first entry whose id is not below commandId. With ids 10, 20 and 30, a search for 25
// gives 2 and one for 40 gives 3, one past the end, so callers check the index first and then
// equality. They also hold m_lock, as nothing is locked here.
int GraphicResourceManagerBase::LowerBoundConstructor(const CObjectId& commandId) const {
  int low = 0;
  int high = m_constructors.Count();
  while (low < high) {
    const int mid = (low + high) / 2;
    if (m_constructors[mid].commandId.ToUInt64() < commandId.ToUInt64()) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

// On a refusal the entry's objects stay with the caller, which is why RegisterConstructor deletes
// its constructor again. Inserting at the lower bound keeps the order the binary search needs.
bool GraphicResourceManagerBase::InsertConstructor(ConstructorEntry entry) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const int at = LowerBoundConstructor(entry.commandId);
  if (at < m_constructors.Count() && m_constructors[at].commandId == entry.commandId) return false;
  return m_constructors.Insert(at, entry);
}

bool GraphicResourceManagerBase::RegisterConstructor(const CObjectId& commandId, ConstructorFunction function) {
  ConstructorEntry entry;
  entry.commandId = commandId;
  entry.createInstance = &NewResource<Resource>;
  entry.constructor = MemNew<detail::ResourceCostructor<Resource>>(function);
  if (entry.constructor == nullptr) return false;
  if (InsertConstructor(entry)) return true;
  MemDelete(entry.constructor);
  return false;
}

const GraphicResourceManagerBase::ConstructorEntry* GraphicResourceManagerBase::FindConstructorEntry(
    const CObjectId& commandId) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const int at = LowerBoundConstructor(commandId);
  if (at < m_constructors.Count() && m_constructors[at].commandId == commandId) return &m_constructors[at];
  return nullptr;
}

// The variant with the most required parameters wins among those fully satisfied, and the earlier
// one on a tie. With variants requiring {A} and {A, B}, a request holding both scores 1 and 2 and
// gets the second; one holding only A rules the second out. A variant without requirements scores
// 0, which beats the initial -1, so it serves as the fallback. Without param only such a variant
// can match. Built-in types are still searched when no variant in the list fits.
const ResourceDescription* GraphicResourceManagerBase::FindDescription(const CObjectId& typeId,
                                                                       const ResourceParam* param) const {
  const ResourceDescription* best = nullptr;
  int bestCount = -1;
  for (int i = 0; i < m_descriptions.Count() + m_builtInTypes.Count(); ++i) {
    const ResourceDescription* description =
        i < m_descriptions.Count() ? m_descriptions[i] : m_builtInTypes[i - m_descriptions.Count()];
    // A type of the list overrides the built-in one of the same name.
    if (i >= m_descriptions.Count() && best != nullptr) break;
    if (description->id != typeId) continue;
    if (param == nullptr) {
      if (description->requiredParams.empty()) return description;
      continue;
    }
    int count = 0;
    bool all = true;
    for (const CObjectId& required : description->requiredParams) {
      if (param->HasAttribute(required)) {
        ++count;
      } else {
        all = false;
      }
    }
    if (all && count > bestCount) {
      best = description;
      bestCount = count;
    }
  }
  return best;
}

Resource* GraphicResourceManagerBase::FindCreatedResource(const CObjectId& id) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  for (Resource* resource : m_createdResources) {
    if (resource->GetId() == id) return resource;
  }
  return nullptr;
}

// Lookup and AddRef share one lock, so the resource cannot leave the list in between. The caller
// owns this reference, unlike the pointers from FindCreatedResource and CollectResourcesOfType,
// which are borrowed.
Resource* GraphicResourceManagerBase::AcquireCreatedResource(const CObjectId& id) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  Resource* resource = FindCreatedResource(id);
  if (resource != nullptr) resource->AddRef();
  return resource;
}

void GraphicResourceManagerBase::CollectResourcesOfType(const CObjectId& typeId,
                                                        KIV::CGrowableArray<Resource*>& list) const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  for (Resource* resource : m_createdResources) {
    if (resource->GetDescription() != nullptr && resource->GetDescription()->id == typeId) list.PushBack(resource);
  }
}

int GraphicResourceManagerBase::GetCreatedCount() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_createdResources.Count();
}

Resource* GraphicResourceManagerBase::CreateResourceOfType(const CObjectId& resourceId, const CObjectId& typeId,
                                                           const ResourceParam& param) {
  return CreateResource(resourceId, FindDescription(typeId, &param), param);
}

// The id decides first: a listed resource is answered even when description is null or of another
// type. A resource returned from here carries a reference the caller must release. The lock is
// taken only for lookups and for listing, so other threads can use the manager during a long load.
Resource* GraphicResourceManagerBase::CreateResource(const CObjectId& resourceId, const ResourceDescription* description,
                                                     const ResourceParam& param) {
  if (Resource* found = AcquireCreatedResource(resourceId)) return found;
  if (description == nullptr) return nullptr;

  // A work class registered under the command builds the resource itself. The creation work's own
  // id is skipped: it would only call back here.
  const KIV::uint64 command = description->commandId.ToUInt64();
  if (description->commandId != CObjectId() && command != kCreateResourceWorkId) {
    WorkBase* work = KIV::TRegistry<WorkBase>::Instance().Create(command, 0);
    if (work != nullptr) {
      auto* payload = dynamic_cast<WorkPayload<GraphicResourceManagerBase, ResourceWorkParams>*>(work);
      bool ok = false;
      if (payload != nullptr) {
        ResourceWorkParams params;
        params.resourceId = resourceId;
        params.typeId = description->id;
        params.param = param;
        payload->SetParams(params);
        payload->SetOwner(this);
        ok = work->Execute();
        if (!ok) work->OnFailure();
      } else {
        ManagerLog().Error("the work class of a resource command takes another owner or parameter type");
      }
      DestroyWork(work);
      // The work reports only success and its result is fetched by id, so a work class must have
      // listed the resource under resourceId; otherwise null comes back.
      return ok ? AcquireCreatedResource(resourceId) : nullptr;
    }
  }

  const ConstructorEntry* entry = FindConstructorEntry(description->commandId);
  Resource* resource = entry != nullptr && entry->createInstance != nullptr
                           ? entry->createInstance(resourceId, description, &m_pool)
                           : NewResource<Resource>(resourceId, description, &m_pool);
  if (resource == nullptr) return nullptr;
  if (!BuildResource(resource, description, param)) {
    resource->ReleaseEntries();
    resource->Release();
    return nullptr;
  }

  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_initialised) return resource;
  // Another thread may have built the same id meanwhile: the listed one wins.
  if (Resource* listed = FindCreatedResource(resourceId)) {
    listed->AddRef();
    resource->ReleaseEntries();
    resource->Release();
    return listed;
  }
  if (!m_createdResources.PushBack(resource)) {
    resource->ReleaseEntries();
    resource->Release();
    return nullptr;
  }
  resource->AddRef();  // the list's reference
  return resource;
}

bool GraphicResourceManagerBase::BuildResource(Resource* resource, const ResourceDescription* description,
                                               const ResourceParam& param) {
  // BuildDependencies writes ids and derived components into its argument; the file paths and the
  // constructor then work on that enriched copy.
  ResourceParam copy(param);
  if (!BuildDependencies(resource, *description, copy)) return false;
  const ConstructorEntry* entry = FindConstructorEntry(description->commandId);
  detail::ResourceCostructorBase* constructor =
      entry != nullptr && entry->constructor != nullptr ? entry->constructor : &m_defaultConstructor;
  const ResourceFiles files = ResolveFiles(description, copy);
  // Entries are made from the resolved files before the constructor runs, since the loaders fill
  // them by label through ReplaceEntry. A resource whose entries are already prepared keeps its
  // own set.
  if (!resource->AreEntriesPrepared()) {
    for (const FileDescriptor& file : files) resource->AddEntry(file.label, false);
    resource->SetEntriesPrepared(true);
  }
  return constructor->Call(this, resource, files, copy);
}

Resource* GraphicResourceManagerBase::FindOrCreateDependency(const CObjectId& id, const CObjectId& typeId,
                                                             const ResourceParam& param) {
  if (Resource* found = AcquireCreatedResource(id)) return found;
  return CreateResource(id, FindDescription(typeId, &param), param);
}

// A dependency that cannot be described or built is left out and the resource is still made, so
// the result is always true. Once the request holds a component of the wanted type with
// parameters, no default one is derived, even if none of those could be built.
bool GraphicResourceManagerBase::BuildDependencies(Resource* resource, const ResourceDescription& description,
                                                   ResourceParam& param) {
  for (int k = 0; k < static_cast<int>(description.components.size()); ++k) {
    const CObjectId typeId = description.components[static_cast<size_t>(k)].typeId;
    bool supplied = false;
    // The request's own components of that type supply the sub-resources.
    for (int c = 0; c < param.GetComponentCount(); ++c) {
      ResourceParam::Component& component = param.GetComponentAt(c);
      if (component.typeId != typeId || component.param == nullptr) continue;
      supplied = true;
      // Derived values go in first, because both the choice of description and the id made below
      // depend on them.
      DeriveComponentParam(description, k, param, *component.param);
      if (FindDescription(typeId, component.param) == nullptr) continue;
      CObjectId id = component.id;
      if (id == CObjectId()) {
        id = MakeResourceId(typeId, component.param, 0);
        component.id = id;  // the request names its sub-resources from now on
      }
      Resource* dependency = FindOrCreateDependency(id, typeId, *component.param);
      if (dependency == nullptr) continue;
      resource->AddDependency(dependency);
      dependency->Release();
    }
    if (supplied) continue;
    ResourceParam derived;
    DeriveComponentParam(description, k, param, derived);
    if (FindDescription(typeId, &derived) == nullptr) continue;
    const CObjectId id = MakeResourceId(typeId, &derived, 0);
    Resource* dependency = FindOrCreateDependency(id, typeId, derived);
    if (dependency == nullptr) continue;
    resource->AddDependency(dependency);
    dependency->Release();
    param.AddComponent(typeId, derived, id);
  }
  return true;
}

// Goes ahead only when fewer than two references are left, normally just the list's; a resource in
// use elsewhere is left untouched. The release function runs first, while dependencies and entries
// are still in place. The list's reference goes last, as that Release may delete the object.
void GraphicResourceManagerBase::DestroyResource(Resource* resource) {
  if (resource == nullptr || resource->GetRefCount() >= 2) return;
  const ResourceDescription* description = resource->GetDescription();
  if (description != nullptr) {
    const ConstructorEntry* entry = FindConstructorEntry(description->commandId);
    if (entry != nullptr && entry->destructor != nullptr) entry->destructor->Call(this, resource);
  }
  // Detach the dependencies, keeping their references until they were offered for destruction.
  KIV::CGrowableArray<Resource*> dependencies;
  while (resource->GetDependencyCount() > 0) {
    Resource* dependency = resource->GetDependencyAt(resource->GetDependencyCount() - 1);
    dependency->AddRef();
    resource->RemoveDependencyAt(resource->GetDependencyCount() - 1);
    dependencies.PushBack(dependency);
  }
  resource->ReleaseEntries();
  for (Resource* dependency : dependencies) {
    // Asked before the Release, which may be the last one and leave the pointer dead. A bike
    // shared by two pairs shows the recursion: counted once by the list and once by each pair, it
    // falls to 2 with the first pair and stays, then to 1 with the second and is destroyed.
    const bool listed = FindCreatedResource(dependency->GetId()) == dependency;
    dependency->Release();
    if (listed) DestroyResource(dependency);
  }
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  for (int i = 0; i < m_createdResources.Count(); ++i) {
    if (m_createdResources[i] != resource) continue;
    m_createdResources.EraseAt(i);
    resource->Release();
    break;
  }
}

// True says that the id was listed, not that the resource is gone: DestroyResource leaves one with
// further references in place.
bool GraphicResourceManagerBase::ReleaseResource(const CObjectId& resourceId) {
  Resource* resource = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_initialised) return false;
    resource = FindCreatedResource(resourceId);
  }
  if (resource == nullptr) return false;
  DestroyResource(resource);
  return true;
}

// Replaces each "[name]" of a path with the request's value of that name:
// "bikes\[Team]\[Number].kiv" with Team "red" and Number "7" gives "bikes\red\7.kiv". A file with
// an unclosed bracket or a missing or empty value is dropped without failing the request, so a
// description can list files that only some requests use.
ResourceFiles GraphicResourceManagerBase::ResolveFiles(const ResourceDescription* description,
                                                       const ResourceParam& param) const {
  ResourceFiles files;
  if (description == nullptr) return files;
  for (const FileDescriptor& file : description->files) {
    const char* path = file.path.c_str();
    std::string resolved;
    bool keep = true;
    for (const char* c = path; *c != '\0' && keep;) {
      if (*c != '[') {
        resolved.push_back(*c++);
        continue;
      }
      const char* close = std::strchr(c + 1, ']');
      if (close == nullptr) {
        keep = false;  // an unterminated placeholder
        break;
      }
      const std::string name(c + 1, close);
      const ResourceParam::AttributeText& value = param.GetAttribute(CObjectId(name.c_str()));
      if (value.c_str()[0] == '\0') {
        keep = false;
        break;
      }
      resolved += value.c_str();
      c = close + 1;
    }
    if (!keep) continue;
    FileDescriptor copy = file;
    copy.path = KIV::GString(resolved.c_str());
    files.Add(copy);
  }
  return files;
}

// Walks the component tree depth first. A component without a fitting description adds no text of
// its own, but its children are still visited. counted runs on through the recursion, so the
// caller learns whether any parameter entered the name.
void GraphicResourceManagerBase::AppendComponentNames(const ResourceParam& param, std::string& name,
                                                      int& counted) const {
  for (int c = 0; c < param.GetComponentCount(); ++c) {
    const ResourceParam::Component& component = param.GetComponentAt(c);
    if (component.param == nullptr) continue;
    if (const ResourceDescription* description = FindDescription(component.typeId, component.param)) {
      name.push_back('_');
      name += description->typeName.c_str();
      for (const CObjectId& required : description->requiredParams) {
        AppendValue(name, component.param->GetAttribute(required).c_str());
        ++counted;
      }
    }
    AppendComponentNames(*component.param, name, counted);
  }
}

// The id follows from type and parameter values alone once a parameter is counted, which lets
// equal requests share one resource. For a type Bike requiring Team and Number, the values "red_a"
// and "7" give the name "Bike_red__a_7". An unknown type gives the default id.
CObjectId GraphicResourceManagerBase::MakeResourceId(const CObjectId& typeId, const ResourceParam* param,
                                                     int index) const {
  const ResourceDescription* description = FindDescription(typeId, param);
  if (description == nullptr) return CObjectId();
  // The whole name is hashed, however long it grows.
  std::string name = description->typeName.c_str();
  int counted = 0;
  if (param != nullptr) {
    for (const CObjectId& required : description->requiredParams) {
      AppendValue(name, param->GetAttribute(required).c_str());
      ++counted;
    }
    AppendComponentNames(*param, name, counted);
  }
  // The index only tells apart resources without any parameter in their name: a type Sky with
  // index 3 is named "Sky_3", and index 0 keeps the bare name.
  if (counted == 0 && index != 0) {
    char suffix[16];
    std::snprintf(suffix, sizeof(suffix), "_%d", index);
    name += suffix;
  }
  return CObjectId(name.c_str());
}

// Bracketed parameters are looked up in the parent, literals are copied as they stand. Literals
// come second and win when a key occurs in both. A k out of range leaves out untouched.
void GraphicResourceManagerBase::DeriveComponentParam(const ResourceDescription& description, int k,
                                                      const ResourceParam& parentParam, ResourceParam& out) {
  if (k < 0 || k >= static_cast<int>(description.components.size())) return;
  const ResourceDescription::Component& component = description.components[static_cast<size_t>(k)];
  for (const auto& pair : component.idParams) out.SetAttribute(pair.first, parentParam.GetAttribute(pair.second).c_str());
  for (const auto& pair : component.textParams) out.SetAttribute(pair.first, pair.second.c_str());
}

// Succeeds when at least one file loaded, so a single missing file does not lose the resource; an
// empty set of files succeeds as well.
bool GraphicResourceManagerBase::LoadFiles(GraphicResourceManagerBase* manager, Resource* resource,
                                           const ResourceFiles& files, const ResourceParam&) {
  if (files.IsEmpty()) return true;
  bool any = false;
  for (const FileDescriptor& file : files) {
    const KIV::uint64 handle = manager->m_pool.CreateFromFile(file);
    if (handle == ResourcesManager::kInvalidHandle) continue;
    const KIV::GString* transfer = file.FindAttribute(Ids::kTransfer);
    // Only the word "false", in any letter case, switches this off; an absent attribute or another
    // text leaves it true. The cast to unsigned char keeps tolower defined for negative char
    // values.
    bool moves = true;
    if (transfer != nullptr) {
      std::string lower = transfer->c_str();
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      moves = lower != "false";
    }
    resource->ReplaceEntry(file.label, handle, moves);
    any = true;
  }
  return any;
}

// Clones the loaded packs into one new container world, which goes into the pool under the
// resource's id if the resource has an entry for it. Unlike LoadFiles it fails on an empty set of
// files, because any then stays false.
bool GraphicResourceManagerBase::LoadFilesAndClone(GraphicResourceManagerBase* manager, Resource* resource,
                                                   const ResourceFiles& files, const ResourceParam&) {
  KIV::CWorld* container = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
  if (container == nullptr) return false;
  bool any = false;
  for (const FileDescriptor& file : files) {
    const KIV::uint64 handle = manager->m_pool.CreateFromFile(file);
    if (handle == ResourcesManager::kInvalidHandle) continue;
    KIV::CResourcePack* pack = manager->m_pool.AcquireResource(handle);
    if (pack == nullptr) continue;
    KIV::Helpers::CloneWorldHierarchy(container, pack, 1, "");
    resource->ReplaceEntry(file.label, handle, false);
    pack->Release();
    any = true;
  }
  // Without an entry for the clone nobody could give its slot back: it is not listed then.
  if (any && resource->HasEntry(Ids::kCloned)) {
    const KIV::uint64 cloned = manager->m_pool.InsertResource(container, resource->GetId());
    // When the entry does not take the handle, the slot is given back at once, as no entry would
    // do it later.
    if (!resource->ReplaceEntry(Ids::kCloned, cloned, true)) manager->m_pool.ReleaseResource(cloned);
  }
  container->Release();
  return any;
}

}  // namespace ResourceManagement
