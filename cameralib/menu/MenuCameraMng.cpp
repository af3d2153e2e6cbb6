/*
 * Builds or adopts the one camera set record the manager owns, and ties an after-effect category
 * to the camera on show. Setup empties the old state, fills m_SetParams and ends in TakeSet, which
 * points the base manager at that record and reloads the behaviours. SetAfxCategory writes into
 * the record of the camera shown, so it fails while there is no such camera.
 */
#include "cameralib/menu/MenuCameraMng.h"

#include <cstdio>

#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/TrackBehaviours.h"
#include "cameralib/cameras/SimpleAnimatedCamera.h"
#include "genericlib/MemoryHelpers.h"

namespace cameralib {

MenuCameraMng::MenuCameraMng() : CZL_CameraMng(kName, 0, nullptr) {}

MenuCameraMng::~MenuCameraMng() { ClearSet(); }

void MenuCameraMng::ClearSet() {
  DestroyChildren();
  DeleteBehaviours();
  SetParams(nullptr);
}

void MenuCameraMng::Setup() {
  ClearSet();
  ReloadBehaviours();
  m_SetParams.DestroyCameras();
  for (CZL_Behaviour::SZL_Params* record : m_SetParams.m_oBehaviours) DeleteWithAllocator(record, nullptr, "", 0, "");
  m_SetParams.m_oBehaviours.Clear();

  if (auto* camera = MemNew<CZL_SimpleAnimatedCamera::SZL_Params>()) {
    camera->m_bShowHelmet = false;
    camera->m_bShowCockpit = false;
    camera->m_fRadFocal = 45.0f;
    // A camera record that AddCamera refuses still belongs to this method and is freed here; an
    // accepted one stays with the set.
    if (!m_SetParams.AddCamera(camera)) MemDelete(camera);
  }
  if (auto* behaviour = MemNew<CZL_ExternalSetBehav::SZL_Params>()) {
    behaviour->m_fInterpolationDuration = 2.0f;
    if (!m_SetParams.m_oBehaviours.PushBack(behaviour)) MemDelete(behaviour);
  }
  TakeSet();
}

void MenuCameraMng::TakeSet() {
  // Read before SetParams, after which the answer would be true in any case. A later TakeSet thus
  // keeps the category that SetAfxCategory chose.
  const bool hadSet = GetParams() != nullptr;
  SetParams(&m_SetParams);
  ReloadBehaviours();
  if (!hadSet) {
    m_SetId = CObjectId(kName);
    m_CategoryId = m_SetId;
  }
}

CZL_Camera* MenuCameraMng::GetShownSimpleAnimatedCamera() const {
  CZL_Camera* camera = GetCurrentChild();
  if (camera == nullptr) camera = GetChild(GetPendingIndex());
  if (camera == nullptr || camera->GetClassID() != GetCameraTypeId(ECameraType::SimpleAnimatedCamera)) return nullptr;
  return camera;
}

bool MenuCameraMng::SetAfxCategory(const char* given) {
  if (given == nullptr || given[0] == '\0') return false;
  // The name may be the camera's own record text, which is written below.
  char name[sizeof(CZL_Camera::SZL_Params::m_szAfxVirtualCameraName)];
  std::snprintf(name, sizeof(name), "%s", given);
  char prefixed[1024];
  std::snprintf(prefixed, sizeof(prefixed), "%s%s", m_Categories.GetNamePrefix(), name);
  // The name was cut to the record field's size before this search, so the text looked up is the
  // text stored. Either the prefixed or the bare form may match, but the bare one is kept.
  if (m_Categories.FindCategory(prefixed) == nullptr && m_Categories.FindCategory(name) == nullptr) return false;
  CZL_Camera* camera = GetShownSimpleAnimatedCamera();
  if (camera == nullptr || camera->GetParams() == nullptr) return false;
  char* target = camera->GetParams()->m_szAfxVirtualCameraName;
  std::snprintf(target, sizeof(camera->GetParams()->m_szAfxVirtualCameraName), "%s", name);
  m_CategoryId = CObjectId(name);
  camera->BindAfxCategory(m_Categories);
  return true;
}

}  // namespace cameralib
