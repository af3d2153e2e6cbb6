#include "renderlib/passes/VisibilityPasses.h"

#include <cmath>

#include "genericlib/MemoryHelpers.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Frustum.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/scene/SortingPlugIns.h"

namespace RenderLib {

int PVSRenderSection::UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float, float) {
  const ObjectList& objects = GetObjects();
  m_visibility.resize(cameras.size());
  for (size_t v = 0; v < cameras.size(); ++v) {
    KIV::CCamera* camera = cameras[v];
    std::vector<KIV::uint8>& bytes = m_visibility[v];
    bytes.assign(static_cast<size_t>(objects.GetSize()), 0);
    const bool culls = camera != nullptr && camera->GetWorldFrustum().IsBuilt();
    for (int i = 0; i < objects.GetSize(); ++i) {
      const KIV::CObject3d* object = objects.GetAt(i);
      if (object == nullptr || (object->GetFlags() & KIV::CObject3d::kFlagHidden) != 0) continue;
      if (!PassesMasks(object)) continue;
      bytes[static_cast<size_t>(i)] = !culls || object->IsVisible(camera->GetWorldFrustum()) ? 1 : 0;
    }
  }
  return 1;
}

const std::vector<KIV::uint8>& PVSRenderSection::GetVisibility(int viewport) const {
  static const std::vector<KIV::uint8> kNone;
  return viewport >= 0 && static_cast<size_t>(viewport) < m_visibility.size()
             ? m_visibility[static_cast<size_t>(viewport)]
             : kNone;
}

int PVSRenderSection::CountVisible(int viewport) const {
  int count = 0;
  for (KIV::uint8 byte : GetVisibility(viewport)) count += byte != 0 ? 1 : 0;
  return count;
}

int PVSRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport,
                             const KIV::uint8* visibility, int, float, float) {
  CWRSPlugInInterface* plugIn = GetPlugIn();
  if (plugIn == nullptr || device == nullptr) return 1;
  const std::vector<KIV::uint8>& seen = GetVisibility(viewport);
  const int count = GetObjects().GetSize();
  // Objects beyond the last update's list were added since: they wait for the next one.
  m_combined.assign(static_cast<size_t>(count), 0);
  int drawable = 0;
  for (int i = 0; i < count && static_cast<size_t>(i) < seen.size(); ++i) {
    const bool on = seen[static_cast<size_t>(i)] != 0 && (visibility == nullptr || visibility[i] != 0);
    m_combined[static_cast<size_t>(i)] = on ? 1 : 0;
    drawable += on ? 1 : 0;
  }
  if (drawable == 0) return 1;
  PlugInFilter filter;
  filter.count = count;
  filter.flags = m_combined.data();
  RenderList* list = plugIn->GetRenderList(&filter, 0, device, camera);
  if (list == nullptr || list->count == 0) return 1;
  return DrawPrimitiveList(list, device, GetOverrideMaterial() != nullptr);
}

bool PVSRenderSection::PassesMasks(const KIV::CObject3d* object) const {
  const KIV::uint32 flags = object->GetFlags();
  return (m_includeMask == 0 || (m_includeMask & flags) != 0) && (m_excludeMask == 0 || (m_excludeMask & flags) == 0);
}

namespace {

KIV::Material* FirstMaterial(const KIV::CObject3d* object) {
  if (object == nullptr || object->GetMeshCount() == 0 || object->GetMeshAt(0) == nullptr) return nullptr;
  KIV::CMesh* mesh = object->GetMeshAt(0);
  return mesh->GetMaterialCount() > 0 ? mesh->GetMaterialAt(0) : nullptr;
}

}  // namespace

bool GrassPVSRenderSection::AddObject(KIV::CObject3d* object) {
  if (!PVSRenderSection::AddObject(object)) return false;
  KIV::Material* material = FirstMaterial(object);
  if (material == nullptr || material->GetEffect() == nullptr) return true;
  const std::string& technique = material->GetTechniqueName();
  static const char* const kPairs[][2] = {{"Grass", "Grass_NoShadows"}, {"GrassBillboard", "GrassBillboard_NoShadows"}};
  for (const auto& pair : kPairs) {
    if (technique != pair[0] && technique != pair[1]) continue;
    if (!material->GetEffect()->HasTechnique(pair[1])) break;
    // A pair already entered keeps its partner.
    m_toUnshadowed.emplace(pair[0], pair[1]);
    m_toShadowed.emplace(pair[1], pair[0]);
    break;
  }
  return true;
}

std::string GrassPVSRenderSection::UnshadowedOf(const std::string& technique) const {
  auto found = m_toUnshadowed.find(technique);
  return found != m_toUnshadowed.end() ? found->second : std::string();
}

std::string GrassPVSRenderSection::ShadowedOf(const std::string& technique) const {
  auto found = m_toShadowed.find(technique);
  return found != m_toShadowed.end() ? found->second : std::string();
}

void GrassPVSRenderSection::SetTechniques(KIV::CObject3d* object, bool shadowed) {
  for (int m = 0; m < object->GetMeshCount(); ++m) {
    KIV::CMesh* mesh = object->GetMeshAt(m);
    if (mesh == nullptr) continue;
    for (int k = 0; k < mesh->GetMaterialCount(); ++k) {
      KIV::Material* material = mesh->GetMaterialAt(k);
      if (material == nullptr) continue;
      const std::string& current = material->GetTechniqueName();
      // A technique outside the maps is left as it is.
      const std::string partner = shadowed ? ShadowedOf(current) : UnshadowedOf(current);
      if (!partner.empty()) material->SetTechniqueByName(partner.c_str());
    }
  }
}

int GrassPVSRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport,
                                  const KIV::uint8* visibility, int reserved, float time, float frameTime) {
  const ObjectList& objects = GetObjects();
  if (m_bDistanceMode && camera != nullptr) {
    const float* view = camera->GetWorldMatrix();
    for (int i = 0; i < objects.GetSize(); ++i) {
      KIV::CObject3d* object = objects.GetAt(i);
      float world[16];
      object->ComputeWorldMatrix(world);
      const float* sphere = object->GetLocalBoundingSphere();
      float distance = 0.0f;
      for (int a = 0; a < 3; ++a) {
        const float centre = sphere[0] * world[a] + sphere[1] * world[4 + a] + sphere[2] * world[8 + a] + world[12 + a];
        distance += (centre - view[12 + a]) * (centre - view[12 + a]);
      }
      SetTechniques(object, std::sqrt(distance) < m_fShadowRadius);
    }
  } else if (m_bWasDistanceMode) {
    for (int i = 0; i < objects.GetSize(); ++i) SetTechniques(objects.GetAt(i), true);
  }
  m_bWasDistanceMode = m_bDistanceMode;
  return PVSRenderSection::Render(device, camera, viewport, visibility, reserved, time, frameTime);
}

bool IsPVSRenderSection(const CWorldRenderSection* section) {
  if (section == nullptr) return false;
  switch (section->GetClassId()) {
    case SectionClass::kPVS:
    case SectionClass::kEnvmapPVS:
    case SectionClass::kGrassPVS:
    case SectionClass::kTessellablePVS:
      return true;
    default:
      return false;
  }
}

namespace {

template <class T>
CWorldRenderSection* CreateCulledPass() {
  return MemNew<T>();
}

template <class T>
void RegisterCulledPass() {
  CWorldRenderSection::Registry* registry = CWorldRenderSection::GetRegistry();
  if (!registry->Contains(T::kClassId)) registry->Register(T::kClassId, &CreateCulledPass<T>);
}

}  // namespace

void RegisterVisibilityPasses() {
  RegisterCulledPass<PVSRenderSection>();
  RegisterCulledPass<EnvmapPVSRenderSection>();
  RegisterCulledPass<GrassPVSRenderSection>();
  RegisterCulledPass<TessellablePVSRenderSection>();
  RegisterCulledPass<ShadowRenderSection>();
  RegisterCulledPass<ShadowLowResRenderSection>();
  RegisterCulledPass<ParticleRenderSection>();
}

}  // namespace RenderLib
