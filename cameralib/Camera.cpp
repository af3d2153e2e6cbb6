#include "cameralib/Camera.h"

#include <cstdio>

#include "cameralib/AfxCategories.h"
#include "cameralib/CameraSet.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/SharedHelpers.h"
#include "screens/CommonHelpers.h"

namespace cameralib {

namespace {

// Main thread only, never reset.
int g_unnamedCameraCount = 0;

// The category of prefix + name + suffix; null when none exists or the joined name does not fit
// the 1,024-character name buffer (a name cut short could match a category it does not name).
CZL_AfxCategory* FindJoinedCategory(const CZL_AfxCategoryMng& categories, const char* prefix, const char* name,
                                    const char* suffix) {
  char joined[1024];
  const int length = std::snprintf(joined, sizeof(joined), "%s%s%s", prefix, name, suffix);
  if (length < 0 || length >= static_cast<int>(sizeof(joined))) return nullptr;
  return categories.FindCategory(joined);
}

}  // namespace

// ---- the record ---------------------------------------------------------------------------------

CZL_Camera::SZL_Params::SZL_Params() { SetUnnamedName(); }

CZL_Camera::SZL_Params::~SZL_Params() {
  for (CZL_Behaviour::SZL_Params* record : m_oBehaviours) DeleteWithAllocator(record, nullptr, "", 0, "");
  m_oBehaviours.Clear();
  DeleteWithAllocator(m_poTargetProvider, nullptr, "", 0, "");
  m_poTargetProvider = nullptr;
}

const CObjectId& CZL_Camera::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::Camera); }

CObjectId CZL_Camera::SZL_Params::SetNameId(const char* name) {
  m_szCameraName.FromName(name);
  return m_szCameraName;
}

CObjectId CZL_Camera::SZL_Params::SetUnnamedName() {
  char name[1024];
  std::snprintf(name, sizeof(name), "Unnamed Camera %d", ++g_unnamedCameraCount);
  return SetNameId(name);
}

CZL_Behaviour::SZL_Params* CZL_Camera::SZL_Params::FindBehaviourRecord(const CObjectId& type) const {
  for (CZL_Behaviour::SZL_Params* record : m_oBehaviours) {
    if (record != nullptr && IsCameraType(&record->GetClassID(), type)) return record;
  }
  return nullptr;
}

// ---- the camera ---------------------------------------------------------------------------------

CZL_Camera::~CZL_Camera() {
  DeleteBehaviours();
  SetTargetProvider(nullptr);
}

void CZL_Camera::Activate(SZL_CameraData& context) {
  ActivateBehaviours(context);
  if (m_pTargetProvider != nullptr) m_pTargetProvider->Activate(context);
}

void CZL_Camera::Deactivate(SZL_CameraData& context) {
  if (m_pTargetProvider != nullptr) m_pTargetProvider->Deactivate(context);
  DeactivateBehaviours(context);
}

void CZL_Camera::Run(CZL_Camera* camera, SZL_CameraData& context) {
  if (camera == nullptr) return;
  if (camera->m_pTargetProvider != nullptr) camera->m_pTargetProvider->Update(context);
  camera->Update(context);
  camera->UpdateBehaviours(context);
}

bool CZL_Camera::AddBehaviour(CZL_Behaviour* behaviour) { return m_Behaviours.PushBack(behaviour); }

void CZL_Camera::UpdateBehaviours(SZL_CameraData& context) {
  for (CZL_Behaviour* behaviour : m_Behaviours) {
    if (behaviour->Runs()) behaviour->Update(context);
  }
}

void CZL_Camera::ActivateBehaviours(SZL_CameraData& context) {
  for (CZL_Behaviour* behaviour : m_Behaviours) {
    if (behaviour->Runs()) behaviour->Activate(context);
  }
}

void CZL_Camera::DeactivateBehaviours(SZL_CameraData& context) {
  for (CZL_Behaviour* behaviour : m_Behaviours) {
    if (behaviour->Runs()) behaviour->Deactivate(context);
  }
}

void CZL_Camera::DeleteBehaviours() {
  for (CZL_Behaviour* behaviour : m_Behaviours) DeleteObject(behaviour);
  m_Behaviours.Clear();
}

bool CZL_Camera::QueryBehaviourPosition(SZL_CameraData& context, KIV::GVector3& position, int flag) {
  for (CZL_Behaviour* behaviour : m_Behaviours) {
    if (behaviour->QueryPosition(context, position, flag)) return true;
  }
  return false;
}

CZL_Behaviour* CZL_Camera::FindBehaviour(const CObjectId& type) const {
  for (CZL_Behaviour* behaviour : m_Behaviours) {
    const CZL_Behaviour::SZL_Params* record = behaviour->GetParams();
    if (record != nullptr && IsCameraType(&record->GetClassID(), type)) return behaviour;
  }
  return nullptr;
}

void CZL_Camera::AttachBehaviours(CZL_CameraSet* root) {
  for (CZL_Behaviour* behaviour : m_Behaviours) behaviour->SetOwner(root, this);
}

void CZL_Camera::BindAfxCategory(CZL_AfxCategoryMng& categories) {
  // The first camera up the parent chain that names a category gives the name.
  const char* name = "";
  for (const CZL_Camera* camera = this; camera != nullptr; camera = camera->m_pParent) {
    if (camera->m_pParams != nullptr && camera->m_pParams->m_szAfxVirtualCameraName[0] != '\0') {
      name = camera->m_pParams->m_szAfxVirtualCameraName;
      break;
    }
  }
  // The record's text is 64 characters; one without its terminator is read no further.
  char bounded[sizeof(SZL_Params::m_szAfxVirtualCameraName)];
  std::snprintf(bounded, sizeof(bounded), "%.*s", static_cast<int>(sizeof(bounded) - 1), name);

  const char* prefix = categories.GetNamePrefix();
  CZL_AfxCategory* category = FindJoinedCategory(categories, prefix, bounded, categories.GetNameSuffix());
  if (category == nullptr) category = FindJoinedCategory(categories, prefix, bounded, "");
  if (category == nullptr) category = FindJoinedCategory(categories, "", bounded, "");
  if (category != nullptr) {
    m_pAfxParams = &category->GetParams();
    m_pAfxVariant = category->FindVariant();
  } else {
    m_pAfxParams = nullptr;  // the variant keeps what an earlier binding found
  }
  for (CZL_Behaviour* behaviour : m_Behaviours) behaviour->BindAfxCategory(categories);
}

const CObjectId& CZL_Camera::GetClassID() const {
  return m_pParams != nullptr ? m_pParams->GetClassID() : kNoCameraTypeId;
}

const CObjectId& CZL_Camera::GetNameId() const {
  static const CObjectId s_empty("");
  return m_pParams != nullptr ? m_pParams->m_szCameraName : s_empty;
}

void CZL_Camera::SetTargetProvider(CZL_TargetProvider* provider) {
  if (provider == m_pTargetProvider) return;
  DeleteObject(m_pTargetProvider);
  m_pTargetProvider = provider;
}

}  // namespace cameralib
