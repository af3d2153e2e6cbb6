#include "cameralib/CameraSet.h"

#include <climits>
#include <cstring>

#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/SharedHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "screens/CommonHelpers.h"

namespace cameralib {

namespace {

// Longest path component (and the buffer it is copied into) a path lookup accepts.
constexpr size_t kPathComponentBuffer = 1024;
// Sets nest a few levels deep; a walk that goes further has met a reference that leads back up.
constexpr int kMaxTreeDepth = 64;

// Splits path at its first backslash: false when there is none. A first component that does not fit
// the buffer leaves head empty and answers true with tooLong set.
bool SplitPath(const char* path, char (&head)[kPathComponentBuffer], const char*& rest, bool& tooLong) {
  const char* slash = std::strchr(path, '\\');
  if (slash == nullptr) return false;
  const size_t length = static_cast<size_t>(slash - path);
  tooLong = length >= kPathComponentBuffer;
  head[0] = '\0';
  if (!tooLong) {
    std::memcpy(head, path, length);
    head[length] = '\0';
  }
  rest = slash + 1;
  return true;
}

}  // namespace

// ---- the record ---------------------------------------------------------------------------------

CZL_CameraSet::SZL_Params::~SZL_Params() { DestroyCameras(); }

const CObjectId& CZL_CameraSet::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::CameraSet); }

CZL_Camera::SZL_Params* CZL_CameraSet::SZL_Params::FindCamera(const CObjectId& id) const {
  for (CZL_Camera::SZL_Params* record : m_psCameras) {
    if (record != nullptr && record->m_szCameraName == id) return record;
  }
  return nullptr;
}

bool CZL_CameraSet::SZL_Params::ReserveCameras(unsigned n) {
  return n <= static_cast<unsigned>(INT_MAX) && m_psCameras.Reserve(static_cast<int>(n));
}

bool CZL_CameraSet::SZL_Params::AddCamera(CZL_Camera::SZL_Params* record) {
  if (record == nullptr) return true;
  return m_psCameras.PushBack(record);
}

void CZL_CameraSet::SZL_Params::DestroyCameras() {
  for (CZL_Camera::SZL_Params* record : m_psCameras) DeleteWithAllocator(record, nullptr, "", 0, "");
  m_psCameras.Clear();
}

// ---- the set ------------------------------------------------------------------------------------

CZL_CameraSet::~CZL_CameraSet() { DestroyChildren(); }

const CZL_CameraSet::SZL_Params* CZL_CameraSet::GetSetParams() const {
  return dynamic_cast<const SZL_Params*>(m_pParams);
}

int CZL_CameraSet::GetMode() const {
  const CZL_Camera* current = GetCurrentChild();
  return current != nullptr ? current->GetMode() : 0;
}

void CZL_CameraSet::Update(SZL_CameraData& context) {
  if (m_uiPending != m_uiCurrent) ApplyPendingCamera(context);
  Run(GetCurrentChild(), context);
}

void CZL_CameraSet::AttachBehaviours(CZL_CameraSet* root) {
  for (CZL_Camera* child : m_Children) child->AttachBehaviours(root);
  CZL_Camera::AttachBehaviours(root);
}

void CZL_CameraSet::BindAfxCategory(CZL_AfxCategoryMng& categories) {
  CZL_Camera::BindAfxCategory(categories);
  for (CZL_Camera* child : m_Children) child->BindAfxCategory(categories);
}

void CZL_CameraSet::SetManager(CZL_CameraMng* manager, CZL_CameraSet* parent) {
  (void)parent;
  for (CZL_Camera* child : m_Children) child->SetManager(manager, this);
}

CZL_Camera* CZL_CameraSet::FindChildById(const CObjectId& id) const {
  for (CZL_Camera* child : m_Children) {
    if (child != nullptr && child->GetParams() != nullptr && child->GetParams()->m_szCameraName == id) return child;
  }
  return nullptr;
}

CZL_Camera* CZL_CameraSet::FindByPath(const char* path) {
  char head[kPathComponentBuffer];
  const char* rest = nullptr;
  bool tooLong = false;
  if (path == nullptr || !SplitPath(path, head, rest, tooLong)) {
    if (path != nullptr && std::strlen(path) >= kPathComponentBuffer) return nullptr;
    return FindChildById(CObjectId(path));
  }
  if (tooLong) return nullptr;
  CZL_Camera* child = FindByPath(head);
  return child != nullptr ? child->FindByPath(rest) : nullptr;
}

CZL_Camera* CZL_CameraSet::GetLeafCamera() {
  CZL_Camera* camera = this;
  for (int depth = 0; depth < kMaxTreeDepth && camera->IsSet(); ++depth) {
    CZL_Camera* next = static_cast<CZL_CameraSet*>(camera)->GetCurrentChild();
    if (next == nullptr) break;
    camera = next;
  }
  return camera;
}

CZL_Camera* CZL_CameraSet::GetPendingLeafCamera() {
  CZL_Camera* camera = this;
  for (int depth = 0; depth < kMaxTreeDepth && camera->IsSet(); ++depth) {
    auto* set = static_cast<CZL_CameraSet*>(camera);
    CZL_Camera* next = set->GetChild(set->m_uiPending);
    if (next == nullptr) break;
    camera = next;
  }
  return camera;
}

unsigned CZL_CameraSet::IndexOf(const CZL_Camera* camera) const {
  for (int i = 0; i < m_Children.Count(); ++i) {
    if (m_Children[i] == camera) return static_cast<unsigned>(i);
  }
  return static_cast<unsigned>(m_Children.Count());
}

bool CZL_CameraSet::SetNextCamera(const CZL_Camera* camera) {
  const unsigned index = IndexOf(camera);
  MakePending(index);
  return index < static_cast<unsigned>(m_Children.Count());
}

bool CZL_CameraSet::SetNextCameraById(const CObjectId& id) {
  CZL_Camera* child = FindChildById(id);
  if (child == nullptr) {
    MakePending(static_cast<unsigned>(m_Children.Count()));
    return false;
  }
  return SetNextCamera(child);
}

void CZL_CameraSet::SelectNextChild() {
  const unsigned count = static_cast<unsigned>(m_Children.Count());
  if (count == 0) return;
  const SZL_Params* record = GetSetParams();
  const unsigned records = record != nullptr ? static_cast<unsigned>(record->m_psCameras.Count()) : 0;
  if (records == 0) {
    MakePending((m_uiCurrent + 1u) % count);
    return;
  }
  // Each index after the current one at most once, modulo the records; the current one ends it.
  for (unsigned step = 1; step <= records; ++step) {
    const unsigned index = (m_uiCurrent + step) % records;
    if (index == m_uiCurrent) return;
    const CZL_Camera::SZL_Params* camera = record->m_psCameras[static_cast<int>(index)];
    if (camera == nullptr || camera->m_bSelectable) {
      MakePending(index);
      return;
    }
  }
}

void CZL_CameraSet::SelectPreviousChild() {
  const unsigned count = static_cast<unsigned>(m_Children.Count());
  if (m_uiCurrent > 0) {
    MakePending(m_uiCurrent - 1u);  // from no current child: past the end, no pending child
  } else {
    MakePending(count > 0 ? count - 1u : 0u);
  }
}

bool CZL_CameraSet::SelectByPath(const char* path) {
  char head[kPathComponentBuffer];
  const char* rest = nullptr;
  bool tooLong = false;
  if (path == nullptr || !SplitPath(path, head, rest, tooLong)) {
    if (path != nullptr && std::strlen(path) >= kPathComponentBuffer) return false;
    return SetNextCameraById(CObjectId(path));
  }
  if (tooLong) return false;
  CZL_Camera* child = FindChildById(CObjectId(head));
  if (child == nullptr || !child->IsSet()) return false;
  if (!static_cast<CZL_CameraSet*>(child)->SelectByPath(rest)) return false;
  return SetNextCamera(child);
}

bool CZL_CameraSet::PushCamera(CZL_Camera* camera, SZL_CameraData* context) {
  const unsigned index = IndexOf(camera);
  if (index >= static_cast<unsigned>(m_Children.Count())) return false;
  if (CZL_Camera* previous = GetChild(m_uiPending)) {
    if (m_uiPending != m_uiCurrent && context != nullptr) previous->Activate(*context);
    if (m_History[kHistorySize - 1] != nullptr) {
      for (int i = 1; i < kHistorySize; ++i) m_History[i - 1] = m_History[i];
      m_History[kHistorySize - 1] = previous;
    } else {
      for (CZL_Camera*& entry : m_History) {
        if (entry == nullptr) {
          entry = previous;
          break;
        }
      }
    }
  }
  m_uiPending = index;
  m_bPush = true;
  m_bPop = false;
  return true;
}

bool CZL_CameraSet::PopCamera(const CZL_Camera* camera) {
  if (camera != nullptr && GetCurrentChild() != camera) return false;
  for (int i = kHistorySize - 1; i >= 0; --i) {
    if (m_History[i] == nullptr) continue;
    m_uiPending = IndexOf(m_History[i]);
    m_History[i] = nullptr;
    m_bPop = true;
    m_bPush = false;
    return true;
  }
  return false;
}

void CZL_CameraSet::ClearHistory() {
  for (CZL_Camera*& entry : m_History) entry = nullptr;
}

void CZL_CameraSet::ApplyPendingCamera(SZL_CameraData& context) {
  CZL_Camera* next = GetChild(m_uiPending);
  if (next == nullptr) return;
  CZL_Camera* old = GetCurrentChild();
  if (old != next) {
    if (old != nullptr && !m_bPush) old->Deactivate(context);
    if (!m_bPop) next->Activate(context);
  }
  m_uiCurrent = m_uiPending;
  m_bPush = false;
  m_bPop = false;
}

bool CZL_CameraSet::Reserve(unsigned n) {
  return n <= static_cast<unsigned>(INT_MAX) && m_Children.Reserve(static_cast<int>(n));
}

bool CZL_CameraSet::AddChild(CZL_Camera* camera) {
  if (camera == nullptr) return false;
  if (!m_Children.PushBack(camera)) return false;
  camera->SetParent(this);
  return true;
}

void CZL_CameraSet::DestroyChildren() {
  for (CZL_Camera* child : m_Children) DeleteObject(child);
  m_Children.Clear();
  ClearHistory();
}

// ---- the reference set --------------------------------------------------------------------------

KIV::Metadata::Class* CZL_CameraReferenceSet::SZL_Reference::GetMetadata() {
  using R = SZL_Reference;
  static const RecordInstancer<R> s_instancer;
  return DescribeClass<R, 1>({"CameraReference", nullptr, 0, nullptr, &s_instancer}, [](ClassProperties& p) {
    p.Add<GString>("szCameraPath", offsetof(R, szCameraPath), sizeof(GString));
  });
}

const CObjectId& CZL_CameraReferenceSet::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::CameraReferenceSet);
}

void CZL_CameraReferenceSet::ClearChildren() {
  m_Children.Clear();
  ClearHistory();
}

void CZL_CameraReferenceSet::AttachBehaviours(CZL_CameraSet* root) {
  if (m_bAttaching) return;
  m_bAttaching = true;
  ClearChildren();
  if (const auto* record = dynamic_cast<const SZL_Params*>(m_pParams); record != nullptr && root != nullptr) {
    for (const SZL_Reference& reference : record->m_References) {
      CZL_Camera* camera = root->FindByPath(reference.szCameraPath.c_str());
      if (camera != nullptr && camera != this) m_Children.PushBack(camera);
    }
  }
  CZL_CameraSet::AttachBehaviours(root);
  m_bAttaching = false;
}

}  // namespace cameralib

// The reference record's class exists before the first camera file is read.
KIV::Metadata::Class* g_pCameraReferenceMetadata = cameralib::CZL_CameraReferenceSet::SZL_Reference::GetMetadata();
