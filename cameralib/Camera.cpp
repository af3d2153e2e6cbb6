/*
 * Turns a data record into a running camera and drives it frame by frame. ReloadBehaviours builds
 * the behaviours and the target provider from the record through the factories; Activate, Run and
 * Deactivate then hand one shared SZL_CameraData to provider, camera and behaviours, so each can
 * read what the one before it wrote. The record is only pointed to and must outlive the camera's
 * use of it, while behaviours and provider are destroyed with the camera. A name or after-effect
 * category the record lacks is looked up along the parent chain.
 */
#include "cameralib/Camera.h"

#include <cstdio>

#include "cameralib/AfxCategories.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraSet.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/SharedHelpers.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/meta/DescribeClass.h"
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
  // snprintf returns the length the whole text needs, so 1,023 characters still fit beside the
  // terminator and 1,024 are refused; a negative result is a formatting error.
  if (length < 0 || length >= static_cast<int>(sizeof(joined))) return nullptr;
  return categories.FindCategory(joined);
}

}  // namespace

// ---- the record ---------------------------------------------------------------------------------

CZL_Camera::SZL_Params::SZL_Params() { SetUnnamedName(); }

// The list and the pointer own what they refer to; code that takes a record out, as
// ReloadBehaviours does, takes over deleting it.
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
  // The counter steps before it is printed, and each constructed record uses up a number even if
  // it is renamed straight away, so the numbers seen in use can have gaps.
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

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* CZL_Camera::SZL_Params::GetMetadata() {
  using P = CZL_Camera::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"Camera", nullptr, GetCameraTypeId(ECameraType::Camera).ToUInt64(), "m_uiClassId", &s_instancer};
  // The 14 equals the number of properties registered below, the class id included, and has to
  // follow when one is added or removed.
  return DescribeClass<P, 14>(info, [](ClassProperties& p) {
    p.AddClassId<P>("m_uiClassId", &P::GetClassID);
    p.Add<CObjectId>("m_szCameraName", offsetof(P, m_szCameraName), sizeof(CObjectId));
    p.Add<GReal>("m_fNearPlane", offsetof(P, m_fNearPlane), sizeof(GReal));
    p.Add<GReal>("m_fFarPlane", offsetof(P, m_fFarPlane), sizeof(GReal));
    p.Add<GChar[64]>("m_szAfxVirtualCameraName", offsetof(P, m_szAfxVirtualCameraName),
                     sizeof(P::m_szAfxVirtualCameraName));
    p.Add<CObjectId>("m_szSmoothingCategory", offsetof(P, m_szSmoothingCategory), sizeof(CObjectId));
    p.Add<CObjectId>("m_szNoSmoothingCategory", offsetof(P, m_szNoSmoothingCategory), sizeof(CObjectId));
    p.Add<CObjectId>("m_szDescription", offsetof(P, m_szDescription), sizeof(CObjectId));
    p.Add<GBool>("m_bCanHaveSmoothTargetSwitch", offsetof(P, m_bCanHaveSmoothTargetSwitch), sizeof(GBool));
    p.Add<GBool>("m_bShowUserInterface", offsetof(P, m_bShowUserInterface), sizeof(GBool));
    p.Add<GInt>("m_iTargetPartIndex", offsetof(P, m_iTargetPartIndex), sizeof(GInt));
    p.Add<CObjectId>("m_GfxTag", offsetof(P, m_GfxTag), sizeof(CObjectId));
    p.AddArray<CZL_Behaviour::SZL_Params*>("m_oBehaviours", offsetof(P, m_oBehaviours), sizeof(P::m_oBehaviours))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.Add<CZL_TargetProvider::SZL_Params*>("m_poTargetProvider", offsetof(P, m_poTargetProvider),
                                           sizeof(P::m_poTargetProvider))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}
#pragma GCC diagnostic pop

CZL_Camera::~CZL_Camera() {
  // Destruction deactivates nothing: the Deactivate calls need a context, so they have to be made
  // earlier.
  DeleteBehaviours();
  SetTargetProvider(nullptr);
  m_OwnAfterEffects.Free();
}

void CZL_Camera::Update(SZL_CameraData& context) {
  if (m_pParams != nullptr) {
    // The default of -1 fails this test, so the context keeps the plane it already has, for
    // example the 1 and 1000 that BeginFrame sets.
    if (m_pParams->m_fNearPlane > 0.0f) context.m_fNear = m_pParams->m_fNearPlane;
    if (m_pParams->m_fFarPlane > 0.0f) context.m_fFar = m_pParams->m_fFarPlane;
  }
  SZL_TargetFrame& frame = context.m_TargetFrame;
  // These are only defaults: Run updates the behaviours after this method, so a behaviour can
  // still change what is shown.
  frame.m_bShowTarget = true;
  frame.m_bShowRider = true;
  frame.m_bShowCockpit = false;
  frame.m_bShowHelmet = false;
  if (!IsSet()) {
    if (m_pAfxParams != nullptr) {
      // The settings are copied, so changes made to the context later in the frame do not reach
      // the category that m_pAfxParams points to.
      context.m_AfterEffects = *m_pAfxParams;
      context.m_pCameraAfterEffects = &m_OwnAfterEffects;
    }
    if (m_pAfxSpline != nullptr && context.m_pTarget != nullptr && frame.m_bHasTrackPosition) {
      // Only the colour look-up settings follow the track.
      RenderLib::CZL_AfterEffectsConfig along;
      // Starting from the current look-up settings means that whatever Evaluate leaves unwritten
      // keeps its value; when it returns false the context is not touched.
      along.Bloom.CLUT = context.m_AfterEffects.Bloom.CLUT;
      if (m_pAfxSpline->Evaluate(frame.m_fTrackDistance, along)) context.m_AfterEffects.Bloom.CLUT = along.Bloom.CLUT;
    }
  }
  // A camera without a provider leaves the one an earlier camera of this frame installed, and
  // GetCameraTargetMatrix goes on using that.
  if (m_pTargetProvider != nullptr) context.m_pTargetProvider = m_pTargetProvider;
}

// Changes the record as well as the camera: records that yield no behaviour are erased and
// destroyed, so a second reload does not meet them again. New behaviours are created but not
// activated.
void CZL_Camera::ReloadBehaviours() {
  DeleteBehaviours();
  if (m_pParams == nullptr) return;
  KIV::CGrowableArray<CZL_Behaviour::SZL_Params*>& records = m_pParams->m_oBehaviours;
  m_Behaviours.Reserve(records.Count());
  CZL_BehaviourFactory* behaviours = CZL_BehaviourFactory::Instance();
  // The index moves on only after a success, because erasing puts another record at i. With
  // records A, B, C and no behaviour for B, A takes index 0, B is erased at 1, C is then found at
  // 1, and the loop ends with two behaviours matching two records.
  for (int i = 0; i < records.Count();) {
    CZL_Behaviour::SZL_Params* record = records[i];
    // The behaviour factory must exist by now: without it each record counts as one that nothing
    // makes and is dropped from the camera record.
    CZL_Behaviour* behaviour = behaviours != nullptr && record != nullptr ? behaviours->Create(record) : nullptr;
    if (behaviour != nullptr && AddBehaviour(behaviour)) {
      behaviour->OnCreated();
      ++i;
      continue;
    }
    // Reached with a behaviour only when the list could not grow. It was made from the record, so
    // it goes before the record does.
    if (behaviour != nullptr) DeleteObject(behaviour);
    // The record and the behaviour list stay in step: a record nothing makes leaves the camera
    // record and is released the way its instancer releases it (virtual destructor, engine
    // allocator).
    records.EraseAt(i);
    DeleteWithAllocator(record, nullptr, "", 0, "");
  }
  // The old provider goes even when the record names none or there is no factory. Unlike a
  // behaviour record, a provider record that yields nothing stays in the camera record.
  SetTargetProvider(nullptr);
  if (m_pParams->m_poTargetProvider != nullptr) {
    if (CZL_TargetProviderFactory* providers = CZL_TargetProviderFactory::Instance()) {
      SetTargetProvider(providers->Create(m_pParams->m_poTargetProvider));
    }
  }
}

CZL_CameraMng* CZL_Camera::FindRootManager() {
  CZL_Camera* camera = this;
  // The limit of 64 cameras, this one included, ends the walk even if the parent links form a
  // loop. A manager finds itself at depth 0.
  for (int depth = 0; camera != nullptr && depth < 64; ++depth) {
    if (camera->IsManager()) return static_cast<CZL_CameraMng*>(camera);
    camera = camera->m_pParent;
  }
  return nullptr;
}

CObjectId CZL_Camera::GetEffectiveName() const {
  const CObjectId empty;
  for (const CZL_Camera* camera = this; camera != nullptr; camera = camera->m_pParent) {
    // A newly constructed record already has an "Unnamed Camera" name, so the walk passes over a
    // camera only when it has no record or its name was emptied afterwards.
    if (camera->m_pParams != nullptr && camera->m_pParams->m_szCameraName != empty) {
      return camera->m_pParams->m_szCameraName;
    }
  }
  return empty;
}

bool CZL_Camera::IsTvCamera() const {
  // Compares the identifier itself, so a record class that reports an identifier of its own does
  // not count, whatever it derives from.
  return m_pParams != nullptr && m_pParams->GetClassID() == GetCameraTypeId(ECameraType::OldTvCamera);
}

CZL_Camera* CZL_Camera::AsTimedCamera() {
  return m_pParams != nullptr && m_pParams->GetClassID() == GetCameraTypeId(ECameraType::TimedCamera) ? this
                                                                                                   : nullptr;
}

CZL_Camera* CZL_Camera::AsTimedCameraSet() {
  return m_pParams != nullptr && m_pParams->GetClassID() == GetCameraTypeId(ECameraType::TimedCameraSet) ? this
                                                                                                      : nullptr;
}

// The result points into the record that supplied it and is valid only as long as that record
// lives and keeps its text. Only the first character is tested, so the text may lack a terminator;
// BindAfxCategory bounds it for that reason.
const char* CZL_Camera::GetAfxVirtualCameraName() const {
  for (const CZL_Camera* camera = this; camera != nullptr; camera = camera->m_pParent) {
    if (camera->m_pParams != nullptr && camera->m_pParams->m_szAfxVirtualCameraName[0] != '\0') {
      return camera->m_pParams->m_szAfxVirtualCameraName;
    }
  }
  return "";
}

void CZL_Camera::Activate(SZL_CameraData& context) {
  // Together with the reverse order in Deactivate, this keeps the behaviours active for the whole
  // time the provider is.
  ActivateBehaviours(context);
  if (m_pTargetProvider != nullptr) m_pTargetProvider->Activate(context);
}

void CZL_Camera::Deactivate(SZL_CameraData& context) {
  if (m_pTargetProvider != nullptr) m_pTargetProvider->Deactivate(context);
  DeactivateBehaviours(context);
}

void CZL_Camera::Run(CZL_Camera* camera, SZL_CameraData& context) {
  if (camera == nullptr) return;
  // The provider updates first, so its matrix is current when Update publishes it in the context.
  // During its own update the context still names the provider installed before it, if there is
  // one.
  if (camera->m_pTargetProvider != nullptr) camera->m_pTargetProvider->Update(context);
  camera->Update(context);
  camera->UpdateBehaviours(context);
}

bool CZL_Camera::AddBehaviour(CZL_Behaviour* behaviour) { return m_Behaviours.PushBack(behaviour); }

void CZL_Camera::UpdateBehaviours(SZL_CameraData& context) {
  for (CZL_Behaviour* behaviour : m_Behaviours) {
    // Runs() is asked anew on each pass, so a behaviour can be switched on or off between frames
    // without leaving the list.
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
  // Emptying the list drops the dead pointers, which lets the destructor call this again after a
  // reload.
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

// Stores pointers obtained from the category, so the category has to stay alive until the camera
// is bound again. The behaviours are bound even when no category matches.
void CZL_Camera::BindAfxCategory(CZL_AfxCategoryMng& categories) {
  // The first camera up the parent chain that names a category gives the name.
  const char* name = GetAfxVirtualCameraName();
  // The record's text is 64 characters; one without its terminator is read no further.
  char bounded[sizeof(SZL_Params::m_szAfxVirtualCameraName)];
  // The precision of 63 stops the read as well as the copy: 64 characters without a terminator
  // give the first 63 and a terminator.
  std::snprintf(bounded, sizeof(bounded), "%.*s", static_cast<int>(sizeof(bounded) - 1), name);

  const char* prefix = categories.GetNamePrefix();
  // The fullest name is tried first. With prefix "P_", name "Cam" and suffix "_S" the searches are
  // "P_Cam_S", "P_Cam" and "Cam", and the first hit wins.
  CZL_AfxCategory* category = FindJoinedCategory(categories, prefix, bounded, categories.GetNameSuffix());
  if (category == nullptr) category = FindJoinedCategory(categories, prefix, bounded, "");
  if (category == nullptr) category = FindJoinedCategory(categories, "", bounded, "");
  if (category != nullptr) {
    m_pAfxParams = &category->GetParams();
    m_pAfxVariant = category->FindVariant();
    m_pAfxSpline = category->FindSplineController();
  } else {
    m_pAfxParams = nullptr;  // the variant keeps what an earlier binding found
  }
  for (CZL_Behaviour* behaviour : m_Behaviours) behaviour->BindAfxCategory(categories);
}

const CObjectId& CZL_Camera::GetClassID() const {
  return m_pParams != nullptr ? m_pParams->GetClassID() : kNoCameraTypeId;
}

const CObjectId& CZL_Camera::GetNameId() const {
  // The function returns a reference, so the fallback has to be an object that outlives the call.
  static const CObjectId s_empty("");
  return m_pParams != nullptr ? m_pParams->m_szCameraName : s_empty;
}

void CZL_Camera::SetTargetProvider(CZL_TargetProvider* provider) {
  // Installing the current provider again must do nothing, or the next line would destroy the
  // object about to be kept. Neither the old nor the new provider is activated or deactivated
  // here.
  if (provider == m_pTargetProvider) return;
  DeleteObject(m_pTargetProvider);
  m_pTargetProvider = provider;
}

}  // namespace cameralib

// The camera record's class exists before the first camera file is read.
KIV::Metadata::Class* g_pCameraRecordMetadata = cameralib::CZL_Camera::SZL_Params::GetMetadata();
