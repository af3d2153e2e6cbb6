/*
 * Runs a tree of cameras in which each set shows one child at a time. ReloadBehaviours builds a
 * set's children from its record, while a reference set borrows its children from elsewhere in the
 * tree when AttachBehaviours runs. Selecting, pushing and popping record only what should come
 * next, as a pending index, two flags and a short history; the next Update passes the index to
 * ApplyPendingCamera before the child runs. That switch needs a root manager, whose camera data
 * holds the one transition that the sets share. Static initialisers at the end describe the
 * records and register both set types.
 */
#include "cameralib/CameraSet.h"

#include <climits>
#include <cstring>

#include "cameralib/CameraMng.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/cameras/Factories.h"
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
  // The terminator needs a place too, so 1,023 characters is the longest component that fits. For
  // "A\B" head becomes "A" and rest points at "B".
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

const KIV::Metadata::Class* CZL_CameraSet::SZL_Params::GetChildClass() const {
  return CZL_Camera::SZL_Params::GetMetadata();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The second template argument of DescribeClass matches the number of properties the lambda adds,
// so change both together. The record has virtual functions, which makes offsetof conditionally
// supported; that is why the warning is switched off around these functions.
KIV::Metadata::Class* CZL_CameraSet::SZL_Params::GetMetadata() {
  using P = CZL_CameraSet::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_CameraSetSZL_Params", CZL_Camera::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::CameraSet).ToUInt64(), nullptr, &s_instancer};
  return DescribeClass<P, 1>(info, [](ClassProperties& p) {
    p.AddArray<CZL_Camera::SZL_Params*>("psCameras", offsetof(P, m_psCameras), sizeof(P::m_psCameras))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

KIV::Metadata::Class* CZL_CameraSet::FileCamera::GetMetadata() {
  using F = FileCamera;
  return DescribeClass<F, 2>({"FileCamera"}, [](ClassProperties& p) {
    p.Add<GString>("FileName", offsetof(F, FileName), sizeof(GString));
    p.Add<GString>("SceneFileKey", offsetof(F, SceneFileKey), sizeof(GString));
  });
}

KIV::Metadata::Class* CZL_CameraSet::FileList::GetMetadata() {
  using F = FileList;
  return DescribeClass<F, 1>({"FileList"}, [](ClassProperties& p) {
    p.AddArray<FileCamera>("Files", offsetof(F, Files), sizeof(F::Files));
  });
}

KIV::Metadata::Class* CZL_CameraReferenceSet::SZL_Params::GetMetadata() {
  using P = CZL_CameraReferenceSet::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_CameraReferenceSetSZL_Params", CZL_CameraSet::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::CameraReferenceSet).ToUInt64(), nullptr, &s_instancer};
  return DescribeClass<P, 1>(info, [](ClassProperties& p) {
    // The described name and the field name differ here, so renaming m_References leaves the
    // described name as it is.
    p.AddArray<SZL_Reference>("m_apsReferences", offsetof(P, m_References), sizeof(P::m_References));
  });
}
#pragma GCC diagnostic pop

CZL_Camera::SZL_Params* CZL_CameraSet::SZL_Params::FindCamera(const CObjectId& id) const {
  for (CZL_Camera::SZL_Params* record : m_psCameras) {
    if (record != nullptr && record->m_szCameraName == id) return record;
  }
  return nullptr;
}

bool CZL_CameraSet::SZL_Params::ReserveCameras(unsigned n) {
  // A count above INT_MAX would not survive the cast to int, so it is refused before the array
  // sees it.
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

// The cast gives null both for a missing record and for a record of another type; SelectNextChild
// then goes by the child list alone.
const CZL_CameraSet::SZL_Params* CZL_CameraSet::GetSetParams() const {
  return dynamic_cast<const SZL_Params*>(m_pParams);
}

int CZL_CameraSet::GetMode() const {
  const CZL_Camera* current = GetCurrentChild();
  return current != nullptr ? current->GetMode() : 0;
}

void CZL_CameraSet::Update(SZL_CameraData& context) {
  // A new set has current 0xFFFFFFFF and pending 0, so its first Update under a manager switches
  // to child 0. The switch comes first so that the new child already runs in this frame.
  if (m_uiPending != m_uiCurrent) ApplyPendingCamera(m_uiPending);
  CZL_Camera::Update(context);
  Run(GetCurrentChild(), context);
  // The transition lives in the context that all sets of the tree receive. ApplyPendingCamera
  // names the starting set as owner, and this test keeps nested sets from applying the same blend
  // again.
  if (context.m_SmoothTransition.IsOwnedBy(this)) context.m_SmoothTransition.Apply(context);
  m_bSwitchFlag = true;
}

void CZL_CameraSet::Activate(SZL_CameraData& context) {
  CZL_Camera::Activate(context);
  if (CZL_Camera* current = GetCurrentChild()) current->Activate(context);
}

void CZL_CameraSet::Deactivate(SZL_CameraData& context) {
  if (CZL_Camera* current = GetCurrentChild()) {
    current->Deactivate(context);
  } else {
    CZL_Camera::Deactivate(context);
  }
}

void CZL_CameraSet::ReloadBehaviours() {
  CZL_Camera::ReloadBehaviours();
  // This also empties the history and resets both indices, so the next Update starts again from
  // child 0 whatever was shown before.
  DestroyChildren();
  SZL_Params* record = dynamic_cast<SZL_Params*>(m_pParams);
  if (record == nullptr) return;
  Reserve(static_cast<unsigned>(record->m_psCameras.Count()));
  CZL_CameraFactory* factory = CZL_CameraFactory::Instance();
  if (factory == nullptr) return;
  for (CZL_Camera::SZL_Params* childRecord : record->m_psCameras) {
    CZL_Camera* child = factory->Create(childRecord);
    // A child the list could not take has no owner, so it goes back to the factory at once.
    if (child != nullptr && !AddChild(child)) factory->Destroy(child);
  }
}

bool CZL_CameraSet::QueryPosition(SZL_CameraData& context, KIV::GVector3& position, bool first) {
  if (CZL_Camera* current = GetCurrentChild()) {
    if (current->QueryPosition(context, position, first)) return true;
  }
  return QueryBehaviourPosition(context, position, first ? 1 : 0);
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
    // The last component has no backslash behind it and never passes SplitPath's length test, so
    // the same limit is applied here.
    if (path != nullptr && std::strlen(path) >= kPathComponentBuffer) return nullptr;
    return FindChildById(CObjectId(path));
  }
  if (tooLong) return nullptr;
  // head holds no backslash, so this call ends in FindChildById. For
  // "GameplayCameras\CAM_3RD_PERS" it finds the set GameplayCameras, which then looks up
  // CAM_3RD_PERS among its own children.
  CZL_Camera* child = FindByPath(head);
  return child != nullptr ? child->FindByPath(rest) : nullptr;
}

CZL_Camera* CZL_CameraSet::GetLeafCamera() {
  CZL_Camera* camera = this;
  // IsSet is what makes the downcast below valid. If references form a loop, the walk ends after
  // 64 steps with whichever camera it has reached.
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
    // The pending index is followed rather than the current one, because a nested set may still
    // have its own switch ahead of it. A set that has never been updated answers with its first
    // child this way.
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
  // The child count serves as "not found": with three children the answer is 3, which GetChild
  // turns into null.
  return static_cast<unsigned>(m_Children.Count());
}

bool CZL_CameraSet::SetNextCamera(const CZL_Camera* camera) {
  const unsigned index = IndexOf(camera);
  // An unknown camera still changes the selection: the index is then the child count, and the next
  // switch leaves the set without a child. PushCamera, by contrast, changes nothing in that case.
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
    // With no current child the unsigned sum wraps from 0xFFFFFFFF to 0, so stepping starts at the
    // first child.
    MakePending((m_uiCurrent + 1u) % count);
    return;
  }
  // Each index after the current one at most once, modulo the records; the current one ends it.
  for (unsigned step = 1; step <= records; ++step) {
    // With three records and current 1, the indices tried are 2 and 0, and reaching 1 ends the
    // search. With no current child the sum wraps, so they are 0, 1 and 2. When no record is
    // selectable, the pending index stays as it was.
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
    // Stepping back from the first child wraps to the last one. Unlike SelectNextChild, this
    // direction does not consult m_bSelectable.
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
  // The inner sets select first, so a failure further down leaves this set's selection alone. The
  // set that looks up the last component does change on failure: SetNextCameraById leaves it with
  // no pending child.
  if (!static_cast<CZL_CameraSet*>(child)->SelectByPath(rest)) return false;
  return SetNextCamera(child);
}

bool CZL_CameraSet::PushCamera(CZL_Camera* camera, SZL_CameraData* context) {
  const unsigned index = IndexOf(camera);
  if (index >= static_cast<unsigned>(m_Children.Count())) return false;
  if (CZL_Camera* previous = GetChild(m_uiPending)) {
    // Cameras in the history are expected to be active already, since the switch after a pop skips
    // Activate. A child that was pending but never shown has not been activated by a switch, so it
    // is done here.
    if (m_uiPending != m_uiCurrent && context != nullptr) previous->Activate(*context);
    // Entries fill from slot 0 without gaps, so a used last slot means the history is full. The
    // oldest entry then falls out: A B C D E F followed by G becomes B C D E F G.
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
  // The flag lasts until the switch, where it keeps the old child from being deactivated. Any
  // plain selection made before then clears it through MakePending.
  m_bPush = true;
  m_bPop = false;
  return true;
}

bool CZL_CameraSet::PopCamera(const CZL_Camera* camera) {
  if (camera != nullptr && GetCurrentChild() != camera) return false;
  for (int i = kHistorySize - 1; i >= 0; --i) {
    if (m_History[i] == nullptr) continue;
    // The history stores pointers, so the index is looked up afresh. An entry that is no longer a
    // child gives the child count, meaning no child.
    m_uiPending = IndexOf(m_History[i]);
    m_History[i] = nullptr;
    m_bPop = true;
    m_bPush = false;
    return true;
  }
  return false;
}

bool CZL_CameraSet::DropFromHistory(const CZL_Camera* camera) {
  // Empty slots are null, so a null camera would match them and be reported as dropped.
  if (camera == nullptr) return false;
  bool dropped = false;
  int kept = 0;
  // The remaining entries are packed towards slot 0 in their old order, which PushCamera and
  // PopCamera rely on. Dropping A from A B A C leaves B C, as each occurrence goes.
  for (int i = 0; i < kHistorySize; ++i) {
    if (m_History[i] == camera) {
      dropped = true;
      continue;
    }
    m_History[kept++] = m_History[i];
  }
  for (; kept < kHistorySize; ++kept) m_History[kept] = nullptr;
  return dropped;
}

void CZL_CameraSet::ClearHistory() {
  for (CZL_Camera*& entry : m_History) entry = nullptr;
}

void CZL_CameraSet::ApplyPendingCamera(unsigned index) {
  CZL_CameraMng* manager = FindRootManager();
  // Without a manager the pending index is kept, so a later Update tries the same switch again.
  if (manager == nullptr || index == m_uiCurrent) return;
  SZL_CameraData& context = manager->GetCameraData();
  CZL_Camera* old = GetCurrentChild();
  CZL_Camera* next = GetChild(index);
  CZL_CameraMng::SZL_SmoothTransition transition;
  // This is set before the manager is asked, so it is only the starting value for a switch that
  // interrupts a running blend.
  if (context.m_SmoothTransition.IsRunning()) transition.m_eInterpolationFunction = eFunctionPseudoExponential;
  bool cut = false;
  // Switching from or to "no child" skips this whole block: the manager is not notified, and no
  // blend or cut is made.
  if (old != nullptr && next != nullptr) {
    // Transitions are looked up between the cameras that end up on screen, not between the sets
    // around them, so both sides are resolved to their innermost pending camera.
    CZL_Camera* oldLeaf = old->IsSet() ? static_cast<CZL_CameraSet*>(old)->GetPendingLeafCamera() : old;
    CZL_Camera* newLeaf = next->IsSet() ? static_cast<CZL_CameraSet*>(next)->GetPendingLeafCamera() : next;
    manager->NotifyCameraChanged(oldLeaf, newLeaf);
    const CZL_CameraSet* oldOwner = oldLeaf != nullptr ? oldLeaf->GetParent() : nullptr;
    // The flag asked for is that of the set owning the old leaf, which may be a nested set or, for
    // a referenced camera, the set that really holds it. A leaf without an owner passes.
    if (oldLeaf == nullptr || oldOwner == nullptr || oldOwner->HasUpdatedSinceSwitch()) {
      bool blend = manager->GetSmoothTransition(oldLeaf, newLeaf, transition);
      // A commutative transition defined from new to old also serves the way from old to new, so
      // the pair is tried again in reverse.
      if (!blend && transition.m_bCommutative) blend = manager->GetSmoothTransition(newLeaf, oldLeaf, transition);
      // There are three outcomes: a blend starts, the view cuts, or, with m_bCustomSmooth set and
      // no blend found, the shared transition is left as it is.
      if (blend) {
        context.m_SmoothTransition.Start(context, transition.m_fDuration, transition.m_eInterpolationFunction,
                                         transition.m_eInterpolationType, this);
      } else if (!transition.m_bCustomSmooth) {
        context.m_SmoothTransition.Stop();
        cut = true;
      }
    } else {
      // The old view is not this frame's yet: blending from it would start from a stale view.
      context.m_SmoothTransition.Stop();
      cut = true;
    }
  }
  m_bSwitchFlag = false;
  const bool keepOld = m_bPush;
  const bool keepNew = m_bPop;
  if (old != nullptr && !keepOld) old->Deactivate(context);
  // Written after the old child's Deactivate and before the new child's Activate. A selection made
  // on this set during Deactivate is therefore overwritten, while one made during Activate stays
  // pending for the next Update.
  m_uiCurrent = index;
  m_uiPending = index;
  m_bPush = false;
  m_bPop = false;
  if (next != nullptr && !keepNew) next->Activate(context);
  if (cut) context.MarkCut();
}

bool CZL_CameraSet::PushCamera(CZL_Camera* camera) {
  CZL_CameraMng* manager = FindRootManager();
  return PushCamera(camera, manager != nullptr ? &manager->GetCameraData() : nullptr);
}

bool CZL_CameraSet::PushCameraByPath(const char* path) {
  CZL_Camera* camera = FindByPath(path);
  if (camera == nullptr || camera->GetParent() == nullptr) return false;
  // Only the owning set changes. If the path leads into a nested set, the sets above it keep their
  // own selection, so the camera shows only if they already lead there.
  return camera->GetParent()->PushCamera(camera);
}

bool CZL_CameraSet::PopCameraByPath(const char* path) {
  CZL_Camera* camera = FindByPath(path);
  if (camera == nullptr) return PopCamera(nullptr);
  return camera->GetParent() != nullptr && camera->GetParent()->PopCamera(camera);
}

CZL_Camera* CZL_CameraSet::SelectInParents(CZL_Camera* camera) {
  CZL_Camera* reached = camera;
  // For camera C in set B in root A, B makes C pending, A makes B pending, and A is returned.
  // Nothing switches until the sets update.
  for (int depth = 0; reached != nullptr && reached->GetParent() != nullptr && depth < kMaxTreeDepth; ++depth) {
    reached->GetParent()->SetNextCamera(reached);
    reached = reached->GetParent();
  }
  return reached;
}

bool CZL_CameraSet::Reserve(unsigned n) {
  return n <= static_cast<unsigned>(INT_MAX) && m_Children.Reserve(static_cast<int>(n));
}

bool CZL_CameraSet::AddChild(CZL_Camera* camera) {
  if (camera == nullptr) return false;
  if (!m_Children.PushBack(camera)) return false;
  // The parent is set only once the list has taken the camera, so a refused one is left untouched
  // for the caller.
  camera->SetParent(this);
  return true;
}

void CZL_CameraSet::DestroyChildren() {
  CZL_CameraFactory* factory = CZL_CameraFactory::Instance();
  for (CZL_Camera* child : m_Children) {
    if (factory != nullptr) {
      factory->Destroy(child);
    } else {
      DeleteObject(child);
    }
  }
  m_Children.Clear();
  // The history points at the children just destroyed, so it must be emptied together with the
  // list.
  ClearHistory();
  m_uiCurrent = kNoChild;
  m_uiPending = 0;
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

// The destructor calls this before the base destructor runs DestroyChildren, which then finds an
// empty list and leaves the borrowed cameras alone. Both indices keep their values here.
void CZL_CameraReferenceSet::ClearChildren() {
  m_Children.Clear();
  ClearHistory();
}

void CZL_CameraReferenceSet::AttachBehaviours(CZL_CameraSet* root) {
  // The base call below attaches each child in turn, and a referenced set may contain this one.
  // Without the guard such a loop would recurse without end and clear the list while it is being
  // walked.
  if (m_bAttaching) return;
  m_bAttaching = true;
  ClearChildren();
  if (const auto* record = dynamic_cast<const SZL_Params*>(m_pParams); record != nullptr && root != nullptr) {
    for (const SZL_Reference& reference : record->m_References) {
      CZL_Camera* camera = root->FindByPath(reference.szCameraPath.c_str());
      // PushBack is used instead of AddChild because AddChild would make this set the camera's
      // parent. A reference to the set itself is skipped, as it would make the set its own child.
      if (camera != nullptr && camera != this) m_Children.PushBack(camera);
    }
  }
  CZL_CameraSet::AttachBehaviours(root);
  m_bAttaching = false;
}

}  // namespace cameralib

// The set records' classes exist before the first camera file is read, and the library's camera
// factory knows the two sets.
KIV::Metadata::Class* g_pCameraReferenceMetadata = cameralib::CZL_CameraReferenceSet::SZL_Reference::GetMetadata();
KIV::Metadata::Class* g_pCameraSetRecordMetadata = cameralib::CZL_CameraSet::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pCameraReferenceSetRecordMetadata = cameralib::CZL_CameraReferenceSet::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pCameraFileListMetadata = cameralib::CZL_CameraSet::FileList::GetMetadata();
KIV::Metadata::Class* g_pFileCameraMetadata = cameralib::CZL_CameraSet::FileCamera::GetMetadata();
// The constant exists so that its initialiser runs during static initialisation. The type
// identifiers are hashed on demand inside their getters, so this does not depend on the order in
// which source files are initialised.
const bool g_bCameraSetTypesRegistered = [] {
  using namespace cameralib;
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::CameraSet),
                                         &CreateWithAllocator<CZL_Camera, CZL_CameraSet>);
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::CameraReferenceSet),
                                         &CreateWithAllocator<CZL_Camera, CZL_CameraReferenceSet>);
  return true;
}();
