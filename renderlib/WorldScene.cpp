/*
 * Keeps a scene's names, bounds and capture frame, and passes a mask on to the render sections it
 * lists.
 */
#include "renderlib/WorldScene.h"

#include <cstring>

#include "kiv/core/Hash.h"
#include "renderlib/WorldRenderSection.h"

namespace RenderLib {

// Null names become empty strings. m_name must be declared before m_nameId, whose initialiser
// hashes it.
CWorldScene::CWorldScene(const char* configuredName, const char* name, KIV::uint32 classId)
    : m_configuredName(configuredName != nullptr ? configuredName : ""),
      m_name(name != nullptr ? name : ""),
      m_nameId(KIV::Hash64(m_name.c_str())),
      m_classId(classId) {}

void CWorldScene::SetRenderSectionMask(KIV::uint32 bits) {
  for (CWorldRenderSection* section : m_sections) section->SetMask(bits);
}

void CWorldScene::SetBounds(const float minimum[3], const float maximum[3]) {
  // The size is taken from the member, since an array parameter is only a pointer.
  std::memcpy(m_boundsMin, minimum, sizeof m_boundsMin);
  std::memcpy(m_boundsMax, maximum, sizeof m_boundsMax);
  m_hasBounds = true;
}

void CWorldScene::SetCaptureFrame(const float frame[16]) { std::memcpy(m_captureFrame, frame, sizeof m_captureFrame); }

}  // namespace RenderLib
