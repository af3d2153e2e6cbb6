#include "kiv/render/Archive.h"

#include <strings.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "kiv/core/Hash.h"
#include "kiv/meta/GVariant.h"
#include "kiv/meta/PropertyCollection.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/Controller.h"
#include "kiv/render/Effect.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/Particle.h"
#include "kiv/render/Skeleton.h"
#include "kiv/render/TessellatedHMesh.h"
#include "kiv/render/TypeRegistry.h"
#include "kiv/render/WaterMesh.h"
#include "kiv/render/World.h"

namespace KIV {

namespace {
std::mutex g_forcedLock;
eArchiveResult g_forcedResult = kArchiveOk;
int g_forcedCount = 0;
void (*g_onForced)() = nullptr;

bool TakeForced(eArchiveResult& result) {
  void (*hook)() = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_forcedLock);
    if (g_forcedCount <= 0) return false;
    --g_forcedCount;
    result = g_forcedResult;
    hook = g_onForced;
  }
  if (hook != nullptr) hook();
  return true;
}

// The material draws with an effect that declares the parameters; the material takes writes to them.
void BindEffectParams(Material* material, const std::vector<std::string>& params) {
  if (params.empty()) return;
  EffectWrapper* effect = NewObject<EffectWrapper>();
  if (effect == nullptr) return;
  std::string text;
  for (const std::string& name : params) {
    text += "param " + name + "\n";
    // A written number is the semantic itself; a name stands for its hash.
    char* end = nullptr;
    const unsigned long number = std::strtoul(name.c_str(), &end, 0);
    const bool written = !name.empty() && end != nullptr && *end == '\0' && number <= 0xFFFFFFFFul;
    const uint32 semantic = written ? static_cast<uint32>(number) : Hash32(name.c_str()) & 0x7FFFFFFFu;
    material->DeclareParam(semantic, 0);
    // A constant of the same name is the parameter's starting value (a disc's glow colour).
    float start[4];
    if (material->GetParameter(semantic, start)) material->SetParamByIndex(material->GetParamIndex(semantic), start, sizeof start);
  }
  if (effect->Parse(text)) material->BindEffect(effect, 0);
  effect->Release();
}

// Properties of an object as its user data: the plain ones as texts, the typed ones read as their
// type (a value that its type cannot read from text is left out). False when some were left out.
bool SetUserProperties(CObject3d* object, const ArchiveObjectRecord& o) {
  if (o.properties.empty() && o.typedProperties.empty()) return true;
  Object* created = CUserDataRegistry::Create(PropertyCollection::kClassId);
  PropertyCollection* collection = static_cast<PropertyCollection*>(created);
  if (collection == nullptr) return false;
  bool ok = true;
  for (const auto& p : o.properties) {
    GVariant value;
    ok = value.SetString(p.second.c_str()) && collection->Insert(p.first.c_str(), value) && ok;
  }
  for (const auto& p : o.typedProperties) {
    GVariant value;
    if (p.type == kVariantNone || p.type == kVariantPointer || !value.FromString(p.value.c_str(), static_cast<eVariantType>(p.type))) {
      ok = false;
      continue;
    }
    ok = collection->Insert(p.name.c_str(), value) && ok;
  }
  collection->Shrink();
  object->SetUserData(collection);
  created->Release();
  return ok;
}

CObject3d* CreateObject(const ArchiveObjectRecord& o) {
  // Model classes get their own kind of object; any other class is a plain 3D object of that class.
  if (o.classId == CLODModel3d::kClassId || o.classId == CLODModel3d::kRuntimeClassId ||
      o.classId == CInstancingLODModel3d::kClassId) {
    return CObjects3dManager::Create(o.classId, o.name.c_str());
  }
  if (o.classId == kClassParticleSystem && o.particleBudget != 0) {
    Particle::SystemDescriptor descriptor;
    descriptor.name = o.name;
    descriptor.maxParticles = o.particleBudget;
    descriptor.emitRate = o.particleRate;
    descriptor.life = o.particleLife;
    return NewObject<Particle::CParticleSystem>(descriptor, o.particleBudget);
  }
  if (o.classId == Particle::Emitter::kClassId) return NewObject<Particle::Emitter>(o.name.c_str());
  return NewObject<CObject3d>(o.name.c_str(), o.classId);
}

// An emitter's own emission from its "EmitRate" and "Spread" properties (finite, 0 to 1e6; else 0).
void SetEmitterParameters(Particle::Emitter* emitter) {
  auto read = [emitter](const char* key) {
    const char* text = emitter->GetProperty(key);
    if (text == nullptr) return 0.0f;
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    return end != text && *end == '\0' && value >= 0.0f && value <= 1.0e6f ? value : 0.0f;
  };
  const Particle::EmitterParam param{read("EmitRate"), read("Spread")};
  emitter->SetParameter(param);
  emitter->SetEmissionRate(param.rate, param.spread);
}

// A particle system draws with the particle material named after its mesh's first material, its
// mesh the material's model; systems of one material share it.
void BindParticleMaterial(Particle::CParticleSystem* system, CMesh* mesh,
                          std::vector<Particle::IParticleMaterial*>& made) {
  if (mesh == nullptr || mesh->GetMaterialCount() == 0 || mesh->GetMaterialAt(0) == nullptr) return;
  const char* name = mesh->GetMaterialAt(0)->GetName();
  Particle::IParticleMaterial* material = nullptr;
  for (Particle::IParticleMaterial* m : made) {
    if (std::strcmp(m->GetName(), name) == 0) material = m;
  }
  if (material == nullptr) {
    material = NewObject<Particle::IParticleMaterial>(name);
    if (material == nullptr) return;
    made.push_back(material);
  }
  bool held = false;
  for (int i = 0; i < material->GetMeshCount(); ++i) held |= material->GetMeshAt(i) == mesh;
  if (!held) material->AddMesh(mesh);
  system->SetParticleMaterial(material);
}

// A tessellated tile: the height-mesh controller over its rectangle, one pyramid depth per level.
// Comma-separated joint names, one per bone in order; extra names are ignored and a blank one
// leaves its bone unnamed. Each named bone's bind matrix undoes its rest translation.
void NameSkinJoints(CSkeleton& skeleton, const char* names) {
  int joint = 0;
  const char* p = names;
  while (joint < skeleton.GetJointCount()) {
    const char* end = std::strchr(p, ',');
    const size_t length = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
    if (length > 0) {
      const std::string name(p, length);
      skeleton.SetJointNameId(joint, Hash64(name.c_str()));
      const float* rest = skeleton.GetBoneTranslation(joint);
      const float bind[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -rest[0], -rest[1], -rest[2], 1};
      skeleton.SetBindMatrix(joint, bind);
    }
    ++joint;
    if (end == nullptr) break;
    p = end + 1;
  }
}

// A water surface: an object whose "WaterSurface" property holds its rank among overlapping
// surfaces (a finite number; the smallest wins) gets the water controller over its mesh's box,
// placed where the object stands. Without a mesh box or with an unreadable rank it stays dry.
void MakeWaterSurface(CObject3d* object) {
  const char* rank = object->GetProperty("WaterSurface");
  if (rank == nullptr || object->GetMesh() == nullptr) return;
  const CAABoundingBox& local = object->GetMesh()->GetBoundingBox();
  char* end = nullptr;
  const float value = std::strtof(rank, &end);
  if (local.IsEmpty() || end == rank || *end != '\0' || !(value >= -1.0e6f && value <= 1.0e6f)) return;
  float world[16];
  object->ComputeWorldMatrix(world);
  const CAABoundingBox placed = local.Transformed(world);
  auto* controller = NewObject<WaterMeshController>();
  if (controller == nullptr) return;
  controller->SetArea(placed.GetMin()[0], placed.GetMin()[2], placed.GetMax()[0], placed.GetMax()[2], value);
  object->SetController(controller);
  controller->Release();
}

void MakeTessellated(CLODModel3d* model, const ArchiveObjectRecord& o) {
  auto* controller = NewObject<TessellatedHMeshController>();
  if (controller == nullptr) return;
  controller->SetRect(o.tessellatedRect[0], o.tessellatedRect[1], o.tessellatedRect[2], o.tessellatedRect[3]);
  controller->SetLODCount(o.levels.empty() ? 1 : static_cast<int>(o.levels.size()));
  model->SetController(controller);
  controller->Release();
  TessellatedHMeshController::SortModelMeshes(model);
}
}  // namespace

void Archive::SetForcedResult(eArchiveResult result, int count, void (*onForced)()) {
  std::lock_guard<std::mutex> guard(g_forcedLock);
  g_forcedResult = result;
  g_onForced = onForced;
  g_forcedCount = count > 0 ? count : 0;
}

Archive::~Archive() { EndLoad(); }

eArchiveResult Archive::BeginLoad(const char* path, const ArchiveLoadHelper* helper) {
  EndLoad();
  eArchiveResult forced;
  if (TakeForced(forced)) return forced;
  std::vector<uint8> data;
  if (!ReadWholeFile(path, data)) return kArchiveFileNotFound;
  ArchiveContent content;
  const eArchiveResult parsed = ParseArchive(data.data(), data.size(), content);
  if (parsed != kArchiveOk) return parsed;
  return Build(content, helper);
}

eArchiveResult Archive::BeginLoad(const void* data, size_t size, const ArchiveLoadHelper* helper) {
  EndLoad();
  eArchiveResult forced;
  if (TakeForced(forced)) return forced;
  ArchiveContent content;
  const eArchiveResult parsed = ParseArchive(static_cast<const uint8*>(data), size, content);
  if (parsed != kArchiveOk) return parsed;
  return Build(content, helper);
}

eArchiveResult Archive::Build(const ArchiveContent& content, const ArchiveLoadHelper* helper) {
  // A track scene is its own visibility world; any other root class gives a plain pack.
  CResourcePack* pack = content.rootClassId == CPVSWorld::kClassId ? NewObject<CPVSWorld>() : NewObject<CResourcePack>();
  if (pack == nullptr) return kArchiveOutOfMemory;
  const uint32 threshold = helper != nullptr ? helper->GetTexture2dSizeThreshold() : 0;
  const bool systemMemory = helper != nullptr && helper->GetLoadTexturesInSystemMemory();
  for (const auto& t : content.textures) {
    ITexture2d* texture = NewObject<ITexture2d>(t.name.c_str(), t.width, t.height, t.levels, t.format);
    if (texture == nullptr) continue;
    texture->LimitSize(threshold);
    texture->SetInSystemMemory(systemMemory);
    pack->GetTextures().Add(texture);
    texture->Release();
  }
  for (const auto& m : content.materials) {
    Material* material = NewObject<Material>(m.name.c_str());
    if (material == nullptr) continue;
    for (const auto& t : m.textures) material->SetTexture(t.first, pack->GetTextures().Find(Hash64(t.second.c_str())));
    for (const auto& p : m.parameters) material->SetParameter(p.first, p.second.data());
    BindEffectParams(material, m.effectParams);
    if (!m.effect.empty()) {
      // An effect that cannot be read leaves the material as it is: it draws without one.
      if (EffectWrapper* effect = EffectWrapper::Load(m.effect.c_str())) {
        material->BindEffect(effect, 0);
        effect->Release();
      }
    }
    if (!m.technique.empty()) material->SetTechniqueByName(m.technique.c_str());
    pack->GetMaterials().Add(material);
    material->Release();
  }
  for (const auto& m : content.meshes) {
    CMesh* mesh = NewObject<CMesh>(m.name.c_str(), m.vertices);
    if (mesh == nullptr) continue;
    for (const auto& name : m.materials) mesh->AddMaterial(pack->GetMaterials().Find(Hash64(name.c_str())));
    if (m.hasBox) mesh->GetBoundingBox().Set(&m.box[0], &m.box[3]);
    if (m.instanceFlags != 0) {
      IVertexBuffer* instances =
          InstanceBufferMaker::Create(nullptr, m.instanceFlags, static_cast<uint32>(m.instances.size()));
      InstanceData data;
      if (instances != nullptr && InstanceBufferMaker::GetInstanceData(instances, data)) {
        for (uint32 i = 0; i < data.count; ++i) data.records[i] = m.instances[i];
        mesh->SetInstanceBuffer(instances);
      }
      SafeRelease(instances);
    }
    pack->GetMeshes().Add(mesh);
    mesh->Release();
  }
  std::vector<CObject3d*> objects;
  std::vector<Particle::IParticleMaterial*> particleMaterials;
  for (const auto& o : content.objects) {
    CObject3d* object = CreateObject(o);
    objects.push_back(object);
    if (object == nullptr) continue;
    object->SetLocalMatrix(o.matrix.data());
    if (!o.mesh.empty()) object->SetMesh(pack->GetMeshes().Find(Hash64(o.mesh.c_str())));
    for (const auto& p : o.properties) object->SetProperty(p.first.c_str(), p.second.c_str());
    SetUserProperties(object, o);
    object->SetFlags(o.flags);
    if (!o.skinBones.empty()) {
      // A skinned object: its skin, with the skeleton it is bound to. Its "SkinPalette" property
      // says who makes its palette: "World" (the world it joins), "Software" (skinned on the
      // processor); otherwise the renderer, or the game component that owns the model.
      if (auto* skin = static_cast<SkinController*>(ControllerManager::Create(SkinController::kClassId))) {
        skin->SetSkeleton(0, o.skinBones.data(), static_cast<int>(o.skinBones.size() / 3));
        const char* palette = object->GetProperty("SkinPalette");
        if (palette != nullptr && strcasecmp(palette, "World") == 0) skin->SetTakesWorldPalette(true);
        if (palette != nullptr && strcasecmp(palette, "Software") == 0) skin->SetSoftwareSkinned(true);
        // "SkinJoints" names the bones in order (an animated actor finds its joints by these names);
        // a named bone is bound at its rest position.
        if (const char* joints = object->GetProperty("SkinJoints")) NameSkinJoints(*skin->GetSkeleton(0), joints);
        object->SetController(skin);
        skin->Release();
      }
    }
    if (auto* model = dynamic_cast<CLODModel3d*>(object)) {
      for (const auto& level : o.levels) {
        const int index = model->AddLevel(level.distance, nullptr);
        for (const auto& name : level.meshes) model->AddLevelMesh(index, pack->GetMeshes().Find(Hash64(name.c_str())));
      }
      if (o.tessellated) MakeTessellated(model, o);
    }
    if (auto* system = dynamic_cast<Particle::CParticleSystem*>(object)) {
      BindParticleMaterial(system, object->GetMesh(), particleMaterials);
    }
    if (o.parent >= 0 && objects[static_cast<size_t>(o.parent)] != nullptr) {
      objects[static_cast<size_t>(o.parent)]->AddChild(object);
    }
    MakeWaterSurface(object);
    if (auto* emitter = dynamic_cast<Particle::Emitter*>(object)) {
      // An emitter under a particle system feeds it.
      SetEmitterParameters(emitter);
      if (o.parent >= 0) {
        if (auto* system = dynamic_cast<Particle::CParticleSystem*>(objects[static_cast<size_t>(o.parent)])) system->AddEmitter(emitter);
      }
    }
    pack->GetObjects(o.manager).Add(object);
    object->Release();
  }
  for (Particle::IParticleMaterial* material : particleMaterials) material->Release();
  for (const auto& a : content.animations) {
    CAnimation* animation = NewObject<CAnimation>(a.name.c_str(), a.duration, a.keys);
    if (animation == nullptr) continue;
    pack->GetAnimations().Add(animation);
    animation->Release();
  }
  for (const auto& a : content.animators) {
    CAnimator* animator = NewObject<CAnimator>(a.name.c_str());
    if (animator == nullptr) continue;
    if (!a.animation.empty()) animator->SetAnimation(pack->GetAnimations().Find(Hash64(a.animation.c_str())));
    animator->SetTargetName(a.target.c_str());
    animator->SetPlayFlags(a.flags);
    if (!a.targets.empty() || !a.blended.empty()) {
      // An animator of several objects (a skeleton's model and its bones) holds them as targets.
      auto findObject = [&pack](const std::string& name) {
        CObject3d* found = pack->GetObjects(0).Find(Hash64(name.c_str()));
        return found != nullptr ? found : pack->GetObjects(1).Find(Hash64(name.c_str()));
      };
      if (CObject3d* first = findObject(a.target)) animator->AddTarget(first);
      for (const std::string& t : a.targets) {
        if (CObject3d* target = findObject(t)) animator->AddTarget(target);
      }
      for (size_t b = 0; b < a.blended.size(); ++b) {
        animator->AddBlendedAnimation(pack->GetAnimations().Find(Hash64(a.blended[b].c_str())));
        animator->SetAnimBlendingFactor(animator->GetAnimationsNumber() - 1, b == 0 ? 1.0f : 0.0f);
      }
    }
    pack->GetAnimators().Add(animator);
    animator->Release();
  }
  for (const auto& t : content.typed) {
    // Objects of a type this program does not register are left out, as unknown records are.
    TypeRegistryEntry entry;
    if (!TypeRegistry::Instance().Find(t.typeId, entry)) continue;
    void* object = entry.create();
    if (object == nullptr) continue;
    ArchiveStream stream(t.bytes.data(), t.bytes.size());
    if (!entry.read(object, stream, t.version).ok || !pack->AddTypedObject(t.typeId, t.name.c_str(), object, entry.destroy)) {
      entry.destroy(object);
      pack->Release();
      return kArchiveBadFormat;
    }
  }
  m_pack = pack;
  m_loaded = true;
  return kArchiveOk;
}

Object* Archive::GetDynamicObject(uint32 classId) {
  if (!m_loaded || m_pack == nullptr) return nullptr;
  if (classId == CResourcePack::kClassId || classId == m_pack->GetClassID()) {
    m_pack->AddRef();
    return m_pack;
  }
  if (classId == CTextureManager::kClassId) {
    CTextureManager* textures = CTextureManager::Create();
    if (textures == nullptr) return nullptr;
    for (int i = 0; i < m_pack->GetTextures().GetCount(); ++i) textures->Add(m_pack->GetTextures().GetAt(i));
    return textures;
  }
  return nullptr;
}

eArchiveResult Archive::EndLoad() {
  SafeRelease(m_pack);
  const bool wasLoaded = m_loaded;
  m_loaded = false;
  return wasLoaded ? kArchiveOk : kArchiveNotLoaded;
}

}  // namespace KIV
