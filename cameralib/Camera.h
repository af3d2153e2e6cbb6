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
}
namespace RenderLib {
class CZL_AfterEffectsConfig;
}

namespace cameralib {

struct SZL_CameraData;
class CZL_CameraSet;
class CZL_CameraMng;
class CZL_AfxCategoryMng;
class CZL_VariantParamsSet;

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

    CObjectId m_szCameraName;
    char m_szAfxVirtualCameraName[64] = {};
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

  // The camera's own per-frame work (the base places nothing).
  virtual void Update(SZL_CameraData& context) { (void)context; }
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
  // The manager's notification of its listeners with the engine camera.
  virtual void OnManagerNotify(CZL_CameraMng& manager, KIV::CCamera* engineCamera) {
    (void)manager;
    (void)engineCamera;
  }

  // The per-frame order of one camera: provider, camera, behaviours. Null does nothing.
  static void Run(CZL_Camera* camera, SZL_CameraData& context);

  // Appends an owned behaviour; false when the list cannot grow (the caller keeps it then).
  bool AddBehaviour(CZL_Behaviour* behaviour);
  void UpdateBehaviours(SZL_CameraData& context);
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

 protected:
  SZL_Params* m_pParams = nullptr;
  KIV::CGrowableArray<CZL_Behaviour*> m_Behaviours;
  CZL_CameraSet* m_pParent = nullptr;
  CZL_TargetProvider* m_pTargetProvider = nullptr;
  const RenderLib::CZL_AfterEffectsConfig* m_pAfxParams = nullptr;
  const CZL_VariantParamsSet* m_pAfxVariant = nullptr;
};

}  // namespace cameralib
