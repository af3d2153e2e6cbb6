#pragma once
// CZL_CameraSet: a camera that holds child cameras and shows one at a time. Cameras are named by the
// backslash-separated path of camera names from the outermost set ("GameplayCameras\\CAM_3RD_PERS").
//
// The current index is the child shown (all ones: none); the pending index the child the next switch
// shows (0 when the set is made). Any index not below the child count means "no child". Selections
// only write the pending index; ApplyPendingCamera makes it current.
#include "cameralib/Camera.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"

namespace cameralib {

class CZL_CameraSet : public CZL_Camera {
 public:
  static constexpr unsigned kNoChild = 0xFFFFFFFFu;
  static constexpr int kHistorySize = 6;

  // The set's record: the records of its cameras (owned, "psCameras"); children are built from them
  // in order, so a child's index is its record's index.
  struct SZL_Params : CZL_Camera::SZL_Params {
    ~SZL_Params() override;
    const CObjectId& GetClassID() const override;
    // The first camera record of that name, or null.
    CZL_Camera::SZL_Params* FindCamera(const CObjectId& id) const;
    bool ReserveCameras(unsigned n);
    // A null record is ignored; false when the list cannot grow (the caller keeps the record then).
    bool AddCamera(CZL_Camera::SZL_Params* record);
    // Every record destroyed, the list emptied.
    void DestroyCameras();

    KIV::CGrowableArray<CZL_Camera::SZL_Params*> m_psCameras;
  };

  CZL_CameraSet() = default;
  // Destroys the children.
  ~CZL_CameraSet() override;

  bool IsSet() const override { return true; }
  // The current child's mode; MODE_NONE without one.
  int GetMode() const override;
  // Switches to the pending child when it differs from the current one, then runs the current child.
  void Update(SZL_CameraData& context) override;
  // The children's (index order), then the set's own.
  void AttachBehaviours(CZL_CameraSet* root) override;
  // The set's own, then the children's.
  void BindAfxCategory(CZL_AfxCategoryMng& categories) override;
  // SetManager(manager, this) on every child; the set keeps nothing.
  void SetManager(CZL_CameraMng* manager, CZL_CameraSet* parent) override;
  // The camera at path below this set, or null. A path component of 1,024 characters or more names
  // nothing.
  CZL_Camera* FindByPath(const char* path) override;

  // ---- lookups ----
  CZL_Camera* FindChildById(const CObjectId& id) const;
  // The innermost current (pending) camera; the set itself when it has no current (pending) child.
  CZL_Camera* GetLeafCamera();
  CZL_Camera* GetPendingLeafCamera();

  // ---- selection (each clears the push and pop flags) ----
  bool SetNextCamera(const CZL_Camera* camera);
  bool SetNextCameraById(const CObjectId& id);
  void SelectNextChild();
  void SelectPreviousChild();
  // Every set along the path makes the next component pending; true when every component was found.
  bool SelectByPath(const char* path);

  // ---- the camera history ----
  // camera (a child) becomes pending; the previously pending child goes to the history first (it is
  // activated with context when it is not current and context is given). False for a camera that is
  // no child (nothing changes).
  bool PushCamera(CZL_Camera* camera, SZL_CameraData* context);
  // When the current child is camera (or camera is null) and the history holds an entry, the most
  // recent entry becomes pending and leaves the history. False when nothing changed.
  bool PopCamera(const CZL_Camera* camera);
  void ClearHistory();
  CZL_Camera* GetHistory(int index) const { return index >= 0 && index < kHistorySize ? m_History[index] : nullptr; }

  // The switch: the pending child becomes current; the old child is deactivated unless the switch is
  // a push, the new one activated unless it is a pop; both flags are cleared. Without a pending child
  // nothing changes.
  void ApplyPendingCamera(SZL_CameraData& context);

  // ---- children ----
  bool Reserve(unsigned n);
  // The camera's parent becomes this set; false when the list cannot grow.
  bool AddChild(CZL_Camera* camera);
  // Every child destroyed (engine allocator), in index order; the count becomes 0.
  void DestroyChildren();
  int GetChildCount() const { return m_Children.Count(); }
  CZL_Camera* GetChild(unsigned index) const {
    return index < static_cast<unsigned>(m_Children.Count()) ? m_Children[static_cast<int>(index)] : nullptr;
  }
  unsigned GetCurrentIndex() const { return m_uiCurrent; }
  unsigned GetPendingIndex() const { return m_uiPending; }
  CZL_Camera* GetCurrentChild() const { return GetChild(m_uiCurrent); }
  bool IsPushPending() const { return m_bPush; }
  bool IsPopPending() const { return m_bPop; }

 protected:
  // The record as a set's record, or null.
  const SZL_Params* GetSetParams() const;
  unsigned IndexOf(const CZL_Camera* camera) const;
  void MakePending(unsigned index) {
    m_uiPending = index;
    m_bPush = false;
    m_bPop = false;
  }

  KIV::CGrowableArray<CZL_Camera*> m_Children;
  unsigned m_uiCurrent = kNoChild;
  unsigned m_uiPending = 0;
  bool m_bPush = false;
  bool m_bPop = false;
  bool m_bSwitchFlag = false;  // read by the manager's switch
  CZL_Camera* m_History[kHistorySize] = {};
};

// A set that shows cameras owned elsewhere, named by their paths from the outermost set.
class CZL_CameraReferenceSet : public CZL_CameraSet {
 public:
  // One referenced camera ("CameraReference": "szCameraPath").
  struct SZL_Reference {
    KIV::GString szCameraPath;
    static KIV::Metadata::Class* GetMetadata();
  };
  struct SZL_Params : CZL_CameraSet::SZL_Params {
    const CObjectId& GetClassID() const override;
    KIV::CGrowableArray<SZL_Reference> m_References;
  };

  // The referenced cameras belong to their own sets.
  ~CZL_CameraReferenceSet() override { ClearChildren(); }

  // Looks each path up on root and takes the cameras found as children (paths naming nothing are
  // skipped; the cameras keep their own parents), then attaches like any set.
  void AttachBehaviours(CZL_CameraSet* root) override;
  // Empties the list; destroys nothing.
  void ClearChildren();

 private:
  bool m_bAttaching = false;  // a reference that leads back here attaches nothing twice
};

}  // namespace cameralib
