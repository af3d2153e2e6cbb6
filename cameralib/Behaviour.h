#pragma once
// CZL_Behaviour: a small modifier a camera runs after it has placed itself (smoothing, shaking,
// collision, zoom, switching ...). The camera owns its behaviours in the order of its record's
// behaviour list; a behaviour never owns its parameter record, which the camera record owns.
//
// A behaviour runs (Update, Activate, Deactivate) only while its own active flag is set and its
// record is enabled; SetOwner, BindAfxCategory and QueryPosition reach every behaviour.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"

namespace KIV::Metadata {
class Class;
}

namespace cameralib {

struct SZL_CameraData;
class CZL_Camera;
class CZL_CameraSet;
class CZL_AfxCategoryMng;

class CZL_Behaviour {
 public:
  // The base of every behaviour record ("Behaviour"): the enabled flag and the name identifier.
  struct SZL_Params {
    // Enabled, named with the next "Unnamed Behaviour %d" (1 for the first record of the process).
    SZL_Params();
    virtual const CObjectId& GetClassID() const;
    virtual ~SZL_Params();
    // "Behaviour": "m_uiClassId" (read only), "m_szName", "m_bEnabled".
    static KIV::Metadata::Class* GetMetadata();

    bool m_bEnabled = true;
    CObjectId m_szName;
  };

  CZL_Behaviour() = default;
  CZL_Behaviour(const CZL_Behaviour&) = delete;
  CZL_Behaviour& operator=(const CZL_Behaviour&) = delete;
  virtual ~CZL_Behaviour();

  // The record, kept (not owned); the behaviour factory calls it right after construction.
  virtual void SetParams(const SZL_Params* record) { m_pParams = record; }
  virtual void Update(SZL_CameraData& context) = 0;
  // The owning camera becomes (stops being) the active one; smoothing restarts here.
  virtual void Activate(SZL_CameraData& context) { (void)context; }
  virtual void Deactivate(SZL_CameraData& context) { (void)context; }
  // After the owning camera bound its after-effect category.
  virtual void BindAfxCategory(CZL_AfxCategoryMng& categories) { (void)categories; }
  // root is the outermost camera set, through which behaviours find other cameras by path.
  virtual void SetOwner(CZL_CameraSet* root, CZL_Camera* camera) {
    (void)root;
    m_pOwner = camera;
  }
  // Once, when the camera has made the behaviour from its record and appended it.
  virtual void OnCreated() {}
  // A behaviour that places the camera on a path writes where it would put it and answers true.
  virtual bool QueryPosition(SZL_CameraData& context, KIV::GVector3& position, int flag) {
    (void)context;
    (void)position;
    (void)flag;
    return false;
  }

  // The object's own switch (cameras turn groups of their behaviours on and off); not data.
  bool IsActive() const { return m_bActive; }
  void SetActive(bool active) { m_bActive = active; }
  // Active and the record enabled (a behaviour without a record never runs).
  bool Runs() const { return m_bActive && m_pParams != nullptr && m_pParams->m_bEnabled; }
  const SZL_Params* GetParams() const { return m_pParams; }
  CZL_Camera* GetOwner() const { return m_pOwner; }

 protected:
  const SZL_Params* m_pParams = nullptr;
  bool m_bActive = true;
  CZL_Camera* m_pOwner = nullptr;
};

}  // namespace cameralib
