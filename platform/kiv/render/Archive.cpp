#include "kiv/render/Archive.h"

#include <atomic>
#include <mutex>

#include "kiv/core/Hash.h"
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
  CResourcePack* pack = NewObject<CResourcePack>();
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
    pack->GetMaterials().Add(material);
    material->Release();
  }
  for (const auto& m : content.meshes) {
    CMesh* mesh = NewObject<CMesh>(m.name.c_str(), m.vertices);
    if (mesh == nullptr) continue;
    for (const auto& name : m.materials) mesh->AddMaterial(pack->GetMaterials().Find(Hash64(name.c_str())));
    pack->GetMeshes().Add(mesh);
    mesh->Release();
  }
  std::vector<CObject3d*> objects;
  for (const auto& o : content.objects) {
    CObject3d* object = NewObject<CObject3d>(o.name.c_str(), o.classId);
    objects.push_back(object);
    if (object == nullptr) continue;
    object->SetLocalMatrix(o.matrix.data());
    if (!o.mesh.empty()) object->SetMesh(pack->GetMeshes().Find(Hash64(o.mesh.c_str())));
    for (const auto& p : o.properties) object->SetProperty(p.first.c_str(), p.second.c_str());
    if (o.parent >= 0 && objects[static_cast<size_t>(o.parent)] != nullptr) {
      objects[static_cast<size_t>(o.parent)]->AddChild(object);
    }
    pack->GetObjects(o.manager).Add(object);
    object->Release();
  }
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
    pack->GetAnimators().Add(animator);
    animator->Release();
  }
  m_pack = pack;
  m_loaded = true;
  return kArchiveOk;
}

Object* Archive::GetDynamicObject(uint32 classId) {
  if (!m_loaded || m_pack == nullptr) return nullptr;
  if (classId == CResourcePack::kClassId) {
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
