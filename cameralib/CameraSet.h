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

    // "cameralib::CZL_CameraSetSZL_Params" ("psCameras").
    static KIV::Metadata::Class* GetMetadata();
    // The class of the children's records.
    virtual const KIV::Metadata::Class* GetChildClass() const;

    KIV::CGrowableArray<CZL_Camera::SZL_Params*> m_psCameras;
  };

  // "FileList": the camera files a loader reads into a set.
  struct FileCamera {
    KIV::GString FileName;
    KIV::GString SceneFileKey;
    static KIV::Metadata::Class* GetMetadata();
  };
  // The records of a file list, two texts each; Clear destroys them and gives the block back (the
  // container's own Clear keeps the block for a refill, which a list read once never needs).
  class TextPairArray : public KIV::CGrowableArray<FileCamera> {
   public:
    void Clear() { KIV::CGrowableArray<FileCamera>::Free(); }
  };
  struct FileList {
    TextPairArray Files;
    static KIV::Metadata::Class* GetMetadata();
  };

  CZL_CameraSet() = default;
  // Destroys the children.
  ~CZL_CameraSet() override;

  bool IsSet() const override { return true; }
  // The current child's mode; MODE_NONE without one.
  int GetMode() const override;
  // Switches to the pending child when it differs from the current one, runs the set's own camera
  // update and the current child's frame, blends a transition the set started.
  void Update(SZL_CameraData& context) override;
  // The set's own, then the current child's.
  void Activate(SZL_CameraData& context) override;
  // The current child's; only without one the set's own.
  void Deactivate(SZL_CameraData& context) override;
  // The set's own behaviours and provider, then the children made again from the record's cameras
  // through the camera factory (records it cannot make are skipped).
  void ReloadBehaviours() override;
  // The current child answers first, then the set's behaviours.
  bool QueryPosition(SZL_CameraData& context, KIV::GVector3& position, bool first) override;
  CZL_Camera* FindChild(const CObjectId& id) override { return FindChildById(id); }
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
  bool SelectCameraByPath(const char* path) { return SelectByPath(path); }
  // Walking up from camera, each owner makes the camera below it pending; the root reached.
  static CZL_Camera* SelectInParents(CZL_Camera* camera);

  // ---- the camera history ----
  // camera (a child) becomes pending; the previously pending child goes to the history first (it is
  // activated with context when it is not current and context is given). False for a camera that is
  // no child (nothing changes).
  bool PushCamera(CZL_Camera* camera, SZL_CameraData* context);
  // The same with the root manager's context (none: nothing is activated).
  bool PushCamera(CZL_Camera* camera);
  // The camera at path is pushed by its owner; false when there is no such camera or it has no owner.
  bool PushCameraByPath(const char* path);
  // The camera at path is popped by its owner; when nothing is found there, the set pops itself.
  bool PopCameraByPath(const char* path);
  // When the current child is camera (or camera is null) and the history holds an entry, the most
  // recent entry becomes pending and leaves the history. False when nothing changed.
  bool PopCamera(const CZL_Camera* camera);
  // The camera leaves the history wherever it stands in it (the later entries move down one place),
  // so that no pop returns to it. False when it was not there.
  bool DropFromHistory(const CZL_Camera* camera);
  void ClearHistory();
  CZL_Camera* GetHistory(int index) const { return index >= 0 && index < kHistorySize ? m_History[index] : nullptr; }

  // The switch to the child at index, with the root manager's context (nothing without a manager or
  // when the index is current): the manager decides blend or cut, the old child is deactivated unless
  // the switch is a push, the index becomes current, the new child is activated unless it is a pop.
  void ApplyPendingCamera(unsigned index);
  void ApplyPendingCamera(SZL_CameraData& context) {
    (void)context;
    ApplyPendingCamera(m_uiPending);
  }
  // Whether the set finished an Update since its last switch.
  bool HasUpdatedSinceSwitch() const { return m_bSwitchFlag; }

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
  bool m_bSwitchFlag = false;  // updated since the last switch; read by the switch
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
    // "cameralib::CZL_CameraReferenceSetSZL_Params" ("m_apsReferences").
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<SZL_Reference> m_References;
  };

  // The referenced cameras belong to their own sets.
  ~CZL_CameraReferenceSet() override { ClearChildren(); }

  // Looks each path up on root and takes the cameras found as children (paths naming nothing are
  // skipped; the cameras keep their own parents), then attaches like any set.
  void AttachBehaviours(CZL_CameraSet* root) override;
  // Empties the list; destroys nothing.
  void ClearChildren();
  // The set's own behaviours and provider; the references are taken again when the tree attaches.
  void ReloadBehaviours() override {
    ClearChildren();
    CZL_Camera::ReloadBehaviours();
  }

 private:
  bool m_bAttaching = false;  // a reference that leads back here attaches nothing twice
};

}  // namespace cameralib
