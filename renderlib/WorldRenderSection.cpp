#include "renderlib/WorldRenderSection.h"

namespace RenderLib {

CWorldRenderSection::CWorldRenderSection(const char* name, KIV::uint32 classId)
    : m_name(name != nullptr ? name : ""), m_nameId(KIV::Hash64(m_name.c_str())), m_classId(classId) {}

bool CWorldRenderSection::IsVisibilitySection() const {
  return m_classId == SectionClass::kPVS || m_classId == SectionClass::kGrassPVS ||
         m_classId == SectionClass::kTessellablePVS;
}

void CWorldRenderSection::SetPhotoMode(bool on) {
  m_bPhotoMode = on;
  m_cellRefresh.assign(m_cellRefresh.size(), true);
}

}  // namespace RenderLib
