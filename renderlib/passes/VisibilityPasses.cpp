#include "renderlib/passes/VisibilityPasses.h"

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
