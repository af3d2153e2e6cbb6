#include "gclib/behaviours/CameraBasedLodBehaviour.h"

#include "cameralib/Camera.h"
#include "cameralib/CameraSet.h"
#include "kiv/core/Hash.h"

namespace GCLib {

CameraBasedLodBehaviour::CameraBasedLodBehaviour() {
  AddCameraSet(KIV::Hash64("Menu"));
  AddCameraSet(KIV::Hash64("PhotoModeCamera"));
}

CameraBasedLodBehaviour::~CameraBasedLodBehaviour() {
  m_Subscription.UnsubscribeAll();
  m_Levels.Free();
  m_CameraSets.Free();
}

void CameraBasedLodBehaviour::SetCameraLevel(KIV::uint64 camera, KIV::int32 level) {
  for (CameraLevel& entry : m_Levels) {
    if (entry.camera == camera) {
      entry.level = level;
      return;
    }
  }
  m_Levels.PushBack(CameraLevel{camera, level});
}

void CameraBasedLodBehaviour::AddCameraSet(KIV::uint64 setId) {
  if (m_CameraSets.Find(setId) < 0) m_CameraSets.PushBack(setId);
}

void CameraBasedLodBehaviour::BindCameraSet(cameralib::CZL_CameraMng* manager) {
  if (manager == m_pManager) return;
  m_Subscription.UnsubscribeAll();
  m_pManager = manager;
  if (manager == nullptr) return;
  m_Subscription.Subscribe(&manager->GetListeners());
  OnCameraChanged(manager->GetCurrentChild());
}

void CameraBasedLodBehaviour::OnCameraChanged(cameralib::CZL_Camera* camera) {
  // A set names no picture of its own: its current camera does.
  for (int depth = 0; camera != nullptr && camera->GetNameId().ToUInt64() == KIV::kEmptyNameHash64 && depth < 16;
       ++depth) {
    camera = camera->IsSet() ? static_cast<cameralib::CZL_CameraSet*>(camera)->GetCurrentChild() : nullptr;
  }
  const KIV::uint64 id = camera != nullptr ? camera->GetNameId().ToUInt64() : KIV::kEmptyNameHash64;
  bool automatic = true;
  KIV::int32 level = -1;
  for (const CameraLevel& entry : m_Levels) {
    if (entry.camera != id) continue;
    level = entry.level;
    automatic = level == -1;
    break;
  }
  SetForcedLod(static_cast<KIV::uint32>(level), automatic);
  LodSelectionBehaviour::Reset();
}

}  // namespace GCLib
