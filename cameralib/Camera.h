#pragma once
// CZL_Camera: the base of every camera of the library. A camera owns its behaviours (in the order of
// its record's behaviour list) and its target provider; per frame it runs the provider, then its own
// update, then its behaviours (Run). Its parent is the camera set that holds it (null at the root).
#include "cameralib/Behaviour.h"
#include "cameralib/TargetProvider.h"
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"

namespace KIV {
class CCamera;
namespace Metadata {
class Class;
}
}  // namespace KIV
namespace RenderLib {
class CZL_AfterEffectsConfig;
}

namespace cameralib {

struct SZL_CameraData;
class CZL_CameraSet;
class CZL_CameraMng;
class CZL_AfxCategoryMng;
class CZL_VariantParamsSet;
class CZL_AfxSplineController;

class CZL_Camera {
 public:
  // The camera record ("Camera"): its name, after-effect category name, behaviour records (owned)
  // and provider record (owned).
  struct SZL_Params {
    // Named with the next "Unnamed Camera %d".
    SZL_Params();
    SZL_Params(const SZL_Params&) = delete;
    SZL_Params& operator=(const SZL_Params&) = delete;
    virtual const CObjectId& GetClassID() const;
    virtual ~SZL_Params();

    // m_szCameraName = identifier of name (the empty-name identifier for null or ""); returned.
    CObjectId SetNameId(const char* name);
    // The next "Unnamed Camera %d" through SetNameId (1 for the first of the process).
    CObjectId SetUnnamedName();
    // The first behaviour record of that type, or null.
    CZL_Behaviour::SZL_Params* FindBehaviourRecord(const CObjectId& type) const;

    // "Camera": the family of camera records, the class chosen by "m_uiClassId".
    static KIV::Metadata::Class* GetMetadata();

    CObjectId m_szCameraName;
    float m_fNearPlane = -1.0f;  // used only above 0
    float m_fFarPlane = -1.0f;   // used only above 0
    char m_szAfxVirtualCameraName[64] = {};
    CObjectId m_szSmoothingCategory;    // empty: the owner's
    CObjectId m_szNoSmoothingCategory;  // equal non-empty categories never blend
    CObjectId m_szDescription{"CAMERA_GENERIC"};
    bool m_bCanHaveSmoothTargetSwitch = true;
    bool m_bShowUserInterface = false;
    int m_iTargetPartIndex = 0;
    CObjectId m_GfxTag;
    KIV::CGrowableArray<CZL_Behaviour::SZL_Params*> m_oBehaviours;
    CZL_TargetProvider::SZL_Params* m_poTargetProvider = nullptr;
    // Passed over by a set's SelectNextChild when clear; not data.
    bool m_bSelectable = true;
  };

  CZL_Camera() = default;
  CZL_Camera(const CZL_Camera&) = delete;
  CZL_Camera& operator=(const CZL_Camera&) = delete;
  // Destroys the behaviours and the target provider.
  virtual ~CZL_Camera();

  // The camera's own per-frame work: the record's near and far planes, the visibility defaults, the
  // after-effect settings of a single camera, the provider into the context.
  virtual void Update(SZL_CameraData& context);
  // Behaviours first, then the target provider; deactivation the other way round.
  virtual void Activate(SZL_CameraData& context);
  virtual void Deactivate(SZL_CameraData& context);
  virtual bool IsSet() const { return false; }
  virtual bool IsManager() const { return false; }
  // MODE_NONE for plain cameras.
  virtual int GetMode() const { return 0; }
  // SetOwner(root, this) on every behaviour in list order.
  virtual void AttachBehaviours(CZL_CameraSet* root);
  // Binds the camera's after-effect category, then every behaviour's.
  virtual void BindAfxCategory(CZL_AfxCategoryMng& categories);
  virtual void SetManager(CZL_CameraMng* manager, CZL_CameraSet* parent) {
    (void)manager;
    (void)parent;
  }
  // A plain camera has nothing below it.
  virtual CZL_Camera* FindByPath(const char* path) {
    (void)path;
    return nullptr;
  }
  virtual CZL_Camera* FindChild(const CObjectId& id) {
    (void)id;
    return nullptr;
  }
  // After the frame's view was applied, for the cameras the manager runs late.
  virtual void LateUpdate(CZL_CameraMng& manager, KIV::CCamera* engineCamera) {
    (void)manager;
    (void)engineCamera;
  }
  // Where the camera will start: the first behaviour (list order, enabled or not) that answers.
  virtual bool QueryPosition(SZL_CameraData& context, KIV::GVector3& position, bool first) {
    return QueryBehaviourPosition(context, position, first ? 1 : 0);
  }
  // Recreates the behaviours and the target provider from the record through the factories. A
  // behaviour record no factory makes leaves the record (destroyed through its class's instancer).
  virtual void ReloadBehaviours();

  // The camera path operations under their other names.
  void RunFrame(SZL_CameraData& context) { Run(this, context); }
  CZL_Camera* FindChildByPath(const char* path) { return FindByPath(path); }
  void BindManager(CZL_CameraMng* manager, CZL_CameraSet* owner) { SetManager(manager, owner); }
  bool GetStartPosition(SZL_CameraData& context, KIV::GVector3& position, bool first) {
    return QueryPosition(context, position, first);
  }
  // The first owner, from the camera itself up, that is a manager; null when none is.
  CZL_CameraMng* FindRootManager();
  // The record's camera name, else the nearest owner's that has one; the empty name when none has.
  CObjectId GetEffectiveName() const;
  // By the class of the camera's record (no record: none of them).
  bool IsTvCamera() const;
  CZL_Camera* AsTimedCamera();
  CZL_Camera* AsTimedCameraSet();
  // The record's after-effect category name, else the nearest owner's; "" when none has one.
  const char* GetAfxVirtualCameraName() const;

  // The per-frame order of one camera: provider, camera, behaviours. Null does nothing.
  static void Run(CZL_Camera* camera, SZL_CameraData& context);

  // Appends an owned behaviour; false when the list cannot grow (the caller keeps it then).
  bool AddBehaviour(CZL_Behaviour* behaviour);
  virtual void UpdateBehaviours(SZL_CameraData& context);
  void ActivateBehaviours(SZL_CameraData& context);
  void DeactivateBehaviours(SZL_CameraData& context);
  // Destroys every behaviour (engine allocator) and empties the list.
  void DeleteBehaviours();
  // QueryPosition of each behaviour in list order; true at the first that answers.
  bool QueryBehaviourPosition(SZL_CameraData& context, KIV::GVector3& position, int flag);
  int GetBehaviourCount() const { return m_Behaviours.Count(); }
  CZL_Behaviour* GetBehaviour(int index) const { return m_Behaviours[index]; }
  // The first behaviour whose record is of that type, or null.
  CZL_Behaviour* FindBehaviour(const CObjectId& type) const;

  // The record (not owned: the parent set's record owns it).
  void SetParams(SZL_Params* record) { m_pParams = record; }
  SZL_Params* GetParams() const { return m_pParams; }
  // The record's type, or the no-type identifier without a record.
  const CObjectId& GetClassID() const;
  const CObjectId& GetNameId() const;
  CZL_CameraSet* GetParent() const { return m_pParent; }
  void SetParent(CZL_CameraSet* parent) { m_pParent = parent; }
  // Replaces (and destroys) the provider; owned from here.
  void SetTargetProvider(CZL_TargetProvider* provider);
  CZL_TargetProvider* GetTargetProvider() const { return m_pTargetProvider; }

  // What BindAfxCategory found: the category's configuration (null when none matched) and variant.
  const RenderLib::CZL_AfterEffectsConfig* GetAfxParams() const { return m_pAfxParams; }
  const CZL_VariantParamsSet* GetAfxVariant() const { return m_pAfxVariant; }
  const CZL_AfxSplineController* GetAfxSplineController() const { return m_pAfxSpline; }
  // Extra after-effect blocks of the camera (owned) that after-effect behaviours fill.
  KIV::CGrowableArray<RenderLib::CZL_AfterEffectsConfig>& GetOwnAfterEffects() { return m_OwnAfterEffects; }

 protected:
  SZL_Params* m_pParams = nullptr;
  KIV::CGrowableArray<CZL_Behaviour*> m_Behaviours;
  CZL_CameraSet* m_pParent = nullptr;
  CZL_TargetProvider* m_pTargetProvider = nullptr;
  const RenderLib::CZL_AfterEffectsConfig* m_pAfxParams = nullptr;
  const CZL_VariantParamsSet* m_pAfxVariant = nullptr;
  const CZL_AfxSplineController* m_pAfxSpline = nullptr;
  KIV::CGrowableArray<RenderLib::CZL_AfterEffectsConfig> m_OwnAfterEffects;
};

}  // namespace cameralib
