#include "renderlib/WorldRenderSection.h"

#include <strings.h>

#include "kiv/render/RenderObjects.h"
#include "renderlib/scene/SortingPlugIns.h"
#include "renderlib/world/WorldConfigXml.h"

namespace RenderLib {

CastCategory CastCategory::FromName(const char* name) {
  struct Row {
    const char* name;
    KIV::uint32 required;
    KIV::uint32 excluded;
  };
  static const Row kRows[] = {
      {"MainRender", 0, 0x80000u},        {"EnvCast", 0x100000u, 0},   {"ReflexCast", 0x200000u, 0},
      {"RearViewMirrorCast", 0x400000u, 0}, {"ShadowCast", 0x20u, 0},   {"ShadowCastCockpit", 0x40u, 0},
      {"ZPrepass", 0x800000u, 0},
  };
  CastCategory category;
  if (name == nullptr) return category;
  for (const Row& row : kRows) {
    if (strcasecmp(row.name, name) == 0) {
      category.required = row.required;
      category.excluded = row.excluded;
      break;
    }
  }
  return category;
}

CWorldRenderSection::Registry* CWorldRenderSection::GetRegistry() { return &Registry::Instance(); }

CWorldRenderSection::CWorldRenderSection(const char* name, KIV::uint32 classId)
    : m_name(name != nullptr ? name : ""), m_nameId(KIV::Hash64(m_name.c_str())), m_classId(classId) {}

CWorldRenderSection::~CWorldRenderSection() {
  if (m_pPlugIn != nullptr) m_pPlugIn->SetSection(nullptr);
}

int CWorldRenderSection::Initialize(KIV::CRenderDevice* device, Base3dWorld* world) {
  (void)device;
  m_pWorld = world;
  if (m_pPlugIn != nullptr && m_pPlugIn->Initialize() == -1) return -1;
  return 1;
}

void CWorldRenderSection::SetName(const char* name) {
  m_name = name != nullptr ? name : "";
  m_nameId = KIV::Hash64(m_name.c_str());
}

bool CWorldRenderSection::Accepts(const KIV::CObject3d* object) const {
  if (object == nullptr) return false;
  const KIV::uint32 flags = object->GetFlags();
  if (m_cast.required != 0 && (flags & m_cast.required) == 0) return false;
  if (m_cast.excluded != 0 && (flags & m_cast.excluded) != 0) return false;
  return true;
}

bool CWorldRenderSection::Contains(const KIV::CObject3d* object) const {
  return object != nullptr && m_objects.ContainsObject(object);
}

bool CWorldRenderSection::AddObject(KIV::CObject3d* object) {
  if (!Accepts(object) || Contains(object)) return false;
  if (!m_objects.Add(object)) return false;
  m_bObjectsChanged = true;
  return true;
}

bool CWorldRenderSection::RemoveObject(KIV::CObject3d* object) {
  if (!Contains(object)) return false;
  m_objects.Remove(object);
  m_bObjectsChanged = true;
  return true;
}

void CWorldRenderSection::RemoveAll() {
  m_objects.RemoveAll();
  m_bObjectsChanged = true;
}

void CWorldRenderSection::SetPlugIn(CWRSPlugInInterface* plugIn) {
  if (m_pPlugIn != nullptr) m_pPlugIn->SetSection(nullptr);
  m_pPlugIn.reset(plugIn);
  if (m_pPlugIn != nullptr) m_pPlugIn->SetSection(this);
}

void CWorldRenderSection::SetRenderStates(const std::vector<RenderStateItem>& items) {
  m_renderStates.clear();
  m_renderStates.reserve(items.size());
  for (const RenderStateItem& item : items) m_renderStates.push_back({item.category, item.state, item.value});
}

bool CWorldRenderSection::IsVisibilitySection() const {
  return m_classId == SectionClass::kPVS || m_classId == SectionClass::kGrassPVS ||
         m_classId == SectionClass::kTessellablePVS;
}

void CWorldRenderSection::SetPhotoMode(bool on) {
  m_bPhotoMode = on;
  m_cellRefresh.assign(m_cellRefresh.size(), true);
}

}  // namespace RenderLib
