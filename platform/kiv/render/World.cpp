/*
 * Stores a world's resources, creates worlds by class identifier and clones object trees and
 * animators from a resource pack into a world. Resources sit in one manager per kind, which
 * transfers fill from the held things up to their holders and removals empty the other way round.
 * CloneWorldHierarchy starts at the root objects, and CloneTree recurses below them with one
 * shared table of mesh and material copies. CloneAnimators looks its targets up in the world, so
 * the objects must be there first.
 */
#include "kiv/render/World.h"
#include "kiv/render/CloneAnimators.h"

#include "kiv/meta/PropertyCollection.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Controller.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/Particle.h"
#include "kiv/render/Skeleton.h"

#include <map>
#include <typeinfo>
#include <vector>
#include <mutex>
#include <string>

namespace KIV {

CResourcePack::~CResourcePack() { RemoveAll(); }

CManagerBase* CResourcePack::GetManager(int kind) {
  switch (kind) {
    case kPackObjects: return &m_objects;
    case kPackObjects2: return &m_objects2;
    case kPackTextures: return &m_textures;
    case kPackMeshes: return &m_meshes;
    case kPackMaterials: return &m_materials;
    case kPackAnimations: return &m_animations;
    case kPackAnimators: return &m_animators;
    default: return nullptr;
  }
}

const CManagerBase* CResourcePack::GetManager(int kind) const {
  // Reuses the switch above; the cast changes nothing, and the result is handed out as const
  // again.
  return const_cast<CResourcePack*>(this)->GetManager(kind);
}

bool CResourcePack::AddTypedObject(uint32 typeId, const char* name, void* object, void (*destroy)(void*)) {
  if (object == nullptr) return false;
  // From here the pack runs destroy on the object in RemoveAll, unless TakeTypedObject removes it
  // first. A null destroy leaves the object alone.
  m_typed.push_back(TypedObject{typeId, name != nullptr ? name : "", object, destroy});
  return true;
}

void* CResourcePack::FindTypedObject(uint32 typeId, int index) const {
  for (const TypedObject& t : m_typed) {
    // The index counts matching entries only, since it is decremented just when the type fits: in
    // a list of types 7, 9, 7, asking for type 7 at index 1 returns the third entry.
    if (t.typeId == typeId && index-- == 0) return t.object;
  }
  return nullptr;
}

void* CResourcePack::TakeTypedObject(uint32 typeId) {
  for (auto it = m_typed.begin(); it != m_typed.end(); ++it) {
    if (it->typeId != typeId) continue;
    // The first match leaves the list without its destroy function being called, so the caller now
    // has to dispose of the object.
    void* object = it->object;
    m_typed.erase(it);
    return object;
  }
  return nullptr;
}

bool CResourcePack::IsEmpty() const { return GetObjectCount() == 0; }

int CResourcePack::GetObjectCount() const {
  int count = 0;
  // Each kind below kPackKindCount needs a case in GetManager, because a null answer would be
  // dereferenced here. Typed objects are not part of this count.
  for (int kind = 0; kind < kPackKindCount; ++kind) count += GetManager(kind)->GetCount();
  return count;
}

void CResourcePack::RemoveAll() {
  std::vector<TypedObject> typed;
  // The list is emptied before any destroy function runs, so one that looks into the pack finds no
  // half-destroyed entries.
  typed.swap(m_typed);
  for (const TypedObject& t : typed) {
    if (t.destroy != nullptr) t.destroy(t.object);
  }
  // Holders before what they hold, so that the last references go in a natural order.
  m_animators.RemoveAll();
  m_animations.RemoveAll();
  m_objects2.RemoveAll();
  m_objects.RemoveAll();
  m_meshes.RemoveAll();
  m_materials.RemoveAll();
  m_textures.RemoveAll();
}

namespace {
void AddFrom(CManagerBase& target, const CManagerBase* source) {
  if (source == nullptr) return;
  for (int i = 0; i < source->GetCount(); ++i) target.AddObject(source->GetObjectAt(i));
}
void RemoveFrom(CManagerBase& target, const CManagerBase* source) {
  if (source == nullptr) return;
  for (int i = 0; i < source->GetCount(); ++i) target.RemoveObject(source->GetObjectAt(i));
}
}  // namespace

bool CWorld::TransferResources(CManagerBase* objects, CManagerBase* objects2, CManagerBase* meshes,
                               CManagerBase* materials, CManagerBase* textures, CManagerBase* animations,
                               CManagerBase* animators, CManagerBase* /*skeletons*/) {
  // What is held goes in before its holders: textures, materials, meshes, then the objects that
  // use them. A null manager is skipped, and the source lists are only read.
  AddFrom(m_textures, textures);
  AddFrom(m_materials, materials);
  AddFrom(m_meshes, meshes);
  AddFrom(m_objects, objects);
  AddFrom(m_objects2, objects2);
  AddFrom(m_animations, animations);
  AddFrom(m_animators, animators);
  ++m_transferCount;
  return true;
}

bool CWorld::RemoveResources(CManagerBase* objects, CManagerBase* objects2, CManagerBase* meshes,
                             CManagerBase* materials, CManagerBase* textures, CManagerBase* animations,
                             CManagerBase* animators, CManagerBase* /*skeletons*/) {
  // The reverse of the transfer order, so that animators and objects leave the world before the
  // meshes, materials and textures they use.
  RemoveFrom(m_animators, animators);
  RemoveFrom(m_animations, animations);
  RemoveFrom(m_objects2, objects2);
  RemoveFrom(m_objects, objects);
  RemoveFrom(m_meshes, meshes);
  RemoveFrom(m_materials, materials);
  RemoveFrom(m_textures, textures);
  ++m_removeCount;
  return true;
}

namespace {
CWorld* NewContainer() { return NewObject<CWorld>(); }
CWorld* NewPVSWorld() { return NewObject<CPVSWorld>(); }

struct WorldRegistry {
  std::mutex lock;
  // The two built-in classes are present from the first use, so Create works for them without a
  // Register call.
  std::map<uint32, CWorldManager::Creator> creators{{CWorld::kContainerClassId, &NewContainer},
                                                    {CPVSWorld::kClassId, &NewPVSWorld}};
};
WorldRegistry& Worlds() {
  // The first call builds the table, and the language makes that initialisation thread-safe. Since
  // it is never deleted, static destructors can still reach it.
  static WorldRegistry* registry = new WorldRegistry();  // lives for the whole process
  return *registry;
}
}  // namespace

int CWorld::Update(float&, float&) { return 1; }

CWorld::~CWorld() {
  SafeRelease(m_currentCamera);
  SafeRelease(m_properties);
}

void CWorld::SetProperties(PropertyCollection* properties) {
  // The new collection gains its reference before the old one loses its own, so setting the
  // current collection again does not destroy it.
  if (properties != nullptr) properties->AddRef();
  SafeRelease(m_properties);
  m_properties = properties;
}

void CWorld::SetCurrentCamera(CCamera* camera) {
  if (camera == m_currentCamera) return;
  if (camera != nullptr) camera->AddRef();
  SafeRelease(m_currentCamera);
  m_currentCamera = camera;
}

int CWorld::Render(CRenderDevice*, void*, float) { return 1; }

CWorld* CWorldManager::Create(uint32 classId) {
  // The creator is copied out under the lock and called after it is released. A creator that
  // itself calls Create or Register would otherwise block on the mutex, which is not recursive.
  CWorldManager::Creator creator = nullptr;
  {
    std::lock_guard<std::mutex> guard(Worlds().lock);
    auto it = Worlds().creators.find(classId);
    if (it != Worlds().creators.end()) creator = it->second;
  }
  return creator != nullptr ? creator() : nullptr;
}

void CWorldManager::Register(uint32 classId, Creator creator) {
  std::lock_guard<std::mutex> guard(Worlds().lock);
  // A null creator unregisters the class; a new one replaces the entry, built-in classes included.
  if (creator == nullptr) {
    Worlds().creators.erase(classId);
  } else {
    Worlds().creators[classId] = creator;
  }
}

CTextureManager* CTextureManager::Create() { return NewObject<CTextureManager>(); }

namespace Helpers {
namespace {
// Files a mesh in the world together with its materials and their textures, so that the world's
// managers list all that a cloned object draws with.
void ListMesh(CWorld* world, CMesh* mesh) {
  if (mesh == nullptr) return;
  world->GetMeshes().Add(mesh);
  for (int m = 0; m < mesh->GetMaterialCount(); ++m) {
    Material* material = mesh->GetMaterialAt(m);
    world->GetMaterials().Add(material);
    for (int t = 0; t < material->GetTextureCount(); ++t) world->GetTextures().Add(material->GetTextureAt(t).second);
  }
}

// What one clone made of the source's meshes and materials: a mesh or material the source shares
// between objects (or levels) is copied once, and its copy is shared the same way. The copies are
// the clone's own, so a value written to one clone's material shows on that clone only.
struct CloneCopies {
  // Keyed by the source pointer. Each non-null value carries one reference that belongs to this
  // table, and the destructor gives it back.
  std::map<const CMesh*, CMesh*> meshes;
  std::map<const Material*, Material*> materials;

  CloneCopies() = default;
  CloneCopies(const CloneCopies&) = delete;
  CloneCopies& operator=(const CloneCopies&) = delete;
  ~CloneCopies() {
    // The world and the copied meshes hold their own references.
    for (auto& mesh : meshes) SafeRelease(mesh.second);
    for (auto& material : materials) SafeRelease(material.second);
  }

  Material* MaterialFor(Material* source) {
    // A material of a class of its own (a special effect's) stays shared: only plain materials copy.
    if (source == nullptr || typeid(*source) != typeid(Material)) return nullptr;
    auto it = materials.find(source);
    if (it != materials.end()) return it->second;
    Material* copy = source->Clone();
    // The result is stored even when Clone returned null, so a failed copy is not tried again for
    // the next user of the material.
    materials.emplace(source, copy);
    return copy;
  }

  CMesh* MeshFor(CMesh* source) {
    if (source == nullptr) return nullptr;
    auto it = meshes.find(source);
    if (it != meshes.end()) return it->second;
    // typeid asks for exactly CMesh, where a dynamic_cast would also accept derived classes and
    // copy them as plain meshes. The lambda sends each material through MaterialFor, which keeps
    // materials shared across meshes.
    CMesh* copy = typeid(*source) == typeid(CMesh)
                      ? source->CloneWith([this](Material* material) { return MaterialFor(material); })
                      : nullptr;
    if (copy == nullptr) {
      // A mesh of its own class (or a failed copy) stays shared, as it was.
      source->AddRef();
      // The reference taken above matches the one the destructor drops, so shared and copied
      // meshes need no separate handling there.
      copy = source;
    }
    meshes.emplace(source, copy);
    // The caller gets no reference of its own; the pointer stays good as long as this table lives
    // or another holder keeps the mesh.
    return copy;
  }
};

// A skinned object's copy is skinned alike, with skeletons of its own at rest: what poses one
// copy's bones (a bent body) leaves the source's and the other copies' alone.
void CopySkin(const CObject3d& source, CObject3d& copy) {
  const auto* skin = static_cast<const SkinController*>(source.GetControllerById(SkinController::kClassId));
  // Nothing to do for an unskinned source, and a copy that already has a skin controller keeps it.
  if (skin == nullptr || copy.GetControllerById(SkinController::kClassId) != nullptr) return;
  auto* skinCopy = static_cast<SkinController*>(ControllerManager::Create(SkinController::kClassId));
  if (skinCopy == nullptr) return;
  for (int s = 0; s < skin->GetSkeletonCount(); ++s) {
    const CSkeleton* from = skin->GetSkeleton(s);
    // A missing skeleton is skipped, but the others keep their index s.
    if (from == nullptr) continue;
    const int joints = from->GetJointCount();
    std::vector<float> translations(static_cast<size_t>(joints) * 3);
    std::vector<int> parents(static_cast<size_t>(joints));
    for (int j = 0; j < joints; ++j) {
      const float* t = from->GetBoneTranslation(j);
      for (int k = 0; k < 3; ++k) translations[static_cast<size_t>(j) * 3 + static_cast<size_t>(k)] = t[k];
      parents[static_cast<size_t>(j)] = from->GetParent(j);
    }
    CSkeleton* to = NewObject<CSkeleton>(from->GetName());
    if (to == nullptr) continue;
    // Has to come before the names and binds, since it resets both. It also leaves every pose at
    // identity, and the source's current poses are deliberately not carried over.
    to->SetJoints(translations.data(), parents.data(), joints);
    for (int j = 0; j < joints; ++j) {
      to->SetJointNameId(j, from->GetJointNameId(j));
      if (const float* bind = from->GetBindMatrix(j)) to->SetBindMatrix(j, bind);
    }
    skinCopy->SetSkeleton(s, to);
    // Drops the creation reference now that the skeleton has been handed to the controller.
    to->Release();
  }
  skinCopy->SetSoftwareSkinned(skin->IsSoftwareSkinned());
  skinCopy->SetTakesWorldPalette(skin->TakesWorldPalette());
  skinCopy->SetCompilesPaletteAtRender(skin->CompilesPaletteAtRender());
  copy.SetController(skinCopy);
  skinCopy->Release();
}

// Returns the copy with one reference for the caller, or null when it could not be made. Both
// callers release it once the copy has been listed in the world and, for a child, attached to its
// parent.
CObject3d* CloneTree(CWorld* world, CObject3d* source, bool withChildren, const std::string& suffix,
                     CloneCopies& copies) {
  std::string name = std::string(source->GetName()) + suffix;
  // A model stays a model: its copy draws the same levels of detail.
  const auto* model = dynamic_cast<const CLODModel3d*>(source);
  CLODModel3d* modelCopy = model != nullptr ? NewObject<CLODModel3d>(name.c_str(), source->GetClassID()) : nullptr;
  // Particle systems and emitters stay what they are too: a copy of a bike's effects emits.
  const auto* system = dynamic_cast<const Particle::CParticleSystem*>(source);
  const auto* emitter = dynamic_cast<const Particle::Emitter*>(source);
  CObject3d* copy = nullptr;
  // The first matching kind decides the class of the copy, and a failed allocation in any branch
  // ends at the null check below.
  if (model != nullptr) {
    copy = modelCopy;
  } else if (system != nullptr) {
    Particle::SystemDescriptor descriptor = system->GetDescriptor();
    // Changed in a local copy of the descriptor, so the source system keeps its own name.
    descriptor.name = name;
    auto* systemCopy = NewObject<Particle::CParticleSystem>(descriptor, system->GetBudget());
    if (systemCopy != nullptr) systemCopy->SetParticleMaterial(system->GetParticleMaterial());
    copy = systemCopy;
  } else if (emitter != nullptr) {
    auto* emitterCopy = NewObject<Particle::Emitter>(name.c_str());
    if (emitterCopy != nullptr) emitterCopy->Init(*emitter);
    copy = emitterCopy;
  } else {
    // Any other class becomes a plain CObject3d that still reports the source's class identifier.
    copy = NewObject<CObject3d>(name.c_str(), source->GetClassID());
  }
  if (copy == nullptr) return nullptr;
  copy->SetLocalMatrix(source->GetLocalMatrix());
  for (int p = 0; p < source->GetPropertyCount(); ++p) {
    const auto& property = source->GetPropertyAt(p);
    copy->SetProperty(property.first.c_str(), property.second.c_str());
  }
  // What the world files the copy by and draws it with: its flags, its user properties (shared,
  // read only), its bounds.
  copy->SetFlags(source->GetFlags());
  copy->SetUserData(source->GetUserData());
  const float* sphere = source->GetLocalBoundingSphere();
  copy->SetLocalBoundingSphere(sphere[0], sphere[1], sphere[2], sphere[3]);
  if (source->HasBoundingBox()) copy->SetLocalBoundingBox(source->GetBoundingBoxMin(), source->GetBoundingBoxMax());
  copy->GetBoundingBox() = source->GetBoundingBox();
  // An object without a mesh passes through here as null, which both MeshFor and ListMesh accept.
  CMesh* mesh = copies.MeshFor(source->GetMesh());
  copy->SetMesh(mesh);
  ListMesh(world, mesh);
  CopySkin(*source, *copy);
  if (model != nullptr) {
    for (int level = 0; level < model->GetLevelCount(); ++level) {
      // The first mesh opens the level and the rest join it by the returned index: with three
      // meshes, mesh 0 goes through AddLevel, and 1 and 2 through AddLevelMesh. Using the same
      // table as above means a mesh shared between levels is copied once.
      CMesh* first = copies.MeshFor(model->GetLevelMesh(level, 0));
      const int index = modelCopy->AddLevel(model->GetLevelDistance(level), first);
      ListMesh(world, first);
      for (int m = 1; m < model->GetLevelMeshCount(level); ++m) {
        CMesh* levelMesh = copies.MeshFor(model->GetLevelMesh(level, m));
        modelCopy->AddLevelMesh(index, levelMesh);
        ListMesh(world, levelMesh);
      }
    }
  }
  // Listed before the recursion, so a parent precedes its children in the world's list.
  world->GetObjects().Add(copy);
  if (withChildren) {
    for (int c = 0; c < source->GetChildCount(); ++c) {
      CObject3d* child = CloneTree(world, source->GetChildAt(c), true, suffix, copies);
      // A child that could not be copied is left out with its subtree; its siblings are still
      // copied.
      if (child == nullptr) continue;
      copy->AddChild(child);
      // An emitter that fed the source system feeds the copy.
      auto* childEmitter = dynamic_cast<Particle::Emitter*>(child);
      const auto* sourceEmitter = dynamic_cast<const Particle::Emitter*>(source->GetChildAt(c));
      if (system != nullptr && childEmitter != nullptr && system->HasEmitter(sourceEmitter)) {
        // The cast relies on the branch above, which built a CParticleSystem for a source that is
        // a particle system. The link is made between the two copies, so the source system's
        // emitter list does not change.
        static_cast<Particle::CParticleSystem*>(copy)->AddEmitter(childEmitter);
      }
      child->Release();
    }
  }
  return copy;
}
}  // namespace

bool CloneWorldHierarchy(CWorld* world, CResourcePack* source, int withChildren, const char* suffix) {
  if (world == nullptr || source == nullptr) return false;
  const std::string tail = suffix != nullptr ? suffix : "";
  TManager<CObject3d>& objects = source->GetObjects(0);
  // Shared by all the roots of this call, so two objects that use one mesh get one common copy. A
  // second call starts with an empty table and makes separate copies.
  CloneCopies copies;
  for (int i = 0; i < objects.GetCount(); ++i) {
    CObject3d* object = objects.GetAt(i);
    // Children are reached through their parents: with objects A, B (a child of A) and C, only A
    // and C start a tree here. Without this test B would be copied twice. When withChildren is 0,
    // B is not copied at all.
    if (object->GetParent() != nullptr) continue;
    CObject3d* copy = CloneTree(world, object, withChildren != 0, tail, copies);
    if (copy != nullptr) copy->Release();
  }
  return true;
}

int CloneAnimators(CWorld* world, CResourcePack* source) {
  if (world == nullptr || source == nullptr) return 0;
  TManager<CAnimator>& animators = source->GetAnimators();
  int copied = 0;
  for (int i = 0; i < animators.GetSize(); ++i) {
    const CAnimator* original = animators.GetAt(i);
    if (original == nullptr) continue;
    CAnimator* copy = NewObject<CAnimator>(original->GetName());
    if (copy == nullptr) continue;
    copy->SetAnimation(original->GetAnimation());
    copy->SetTargetName(original->GetTargetName());
    copy->SetPlayFlags(original->GetPlayFlags());
    for (int t = 0; t < original->GetTargetCount(); ++t) {
      const CObject3d* target = original->GetTargetAt(t);
      // Targets are matched by name identifier among the world's objects, so the copy drives the
      // world's object and not the source's. A target without a match is dropped.
      CObject3d* own = target != nullptr ? world->GetObjects(0).Find(target->GetNameId()) : nullptr;
      if (own != nullptr) copy->AddTarget(own);
    }
    for (int b = 0; b < original->GetAnimationsNumber(); ++b) {
      copy->AddBlendedAnimation(original->GetBlendedAnimation(b));
      // The factor goes to the entry just appended, the last one, rather than to index b, so it
      // stays right even if the copy's list did not start empty.
      copy->SetAnimBlendingFactor(copy->GetAnimationsNumber() - 1, original->GetAnimBlendingFactor(b));
    }
    // Only animators the world accepted are counted. The creation reference is dropped either way.
    if (world->GetAnimators().Add(copy)) ++copied;
    copy->Release();
  }
  return copied;
}
}  // namespace Helpers

void CWorld::SetViewData(int view, const ViewData& data) {
  // Views run from 0 to 255; anything else is ignored, which also bounds how far the arrays can
  // grow.
  if (view < 0 || view > 255) return;
  const size_t index = static_cast<size_t>(view);
  if (m_views.size() <= index) {
    // Setting view 3 first makes four slots, of which 0 to 2 exist but hold no data; m_hasView
    // tells them apart, and GetViewData answers null for them.
    m_views.resize(index + 1);
    m_hasView.resize(index + 1, false);
  }
  m_views[index] = data;
  m_hasView[index] = true;
}

const CWorld::ViewData* CWorld::GetViewData(int view) const {
  if (view < 0 || static_cast<size_t>(view) >= m_views.size() || !m_hasView[static_cast<size_t>(view)]) return nullptr;
  // Points into the vector, so a later SetViewData for a higher view can move the storage and
  // leave this pointer dangling. Read it at once rather than keeping it.
  return &m_views[static_cast<size_t>(view)];
}

}  // namespace KIV
