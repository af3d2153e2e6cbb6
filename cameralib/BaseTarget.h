#pragma once
// What cameras follow. A functional-dependency source (a target or a list of targets) answers named
// state variables that camera parameters depend on; a target adds its frames, speed and velocity.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"

class CZL_CurveFollower;

namespace cameralib {

class CZL_FunctionalDependencySource;
class CZL_BaseTarget;
struct SZL_CameraData;

// A game object the cameras can follow through its camera target.
class CZL_CameraTargetOwner {
 public:
  virtual ~CZL_CameraTargetOwner() = default;
  virtual CZL_BaseTarget* GetCameraTarget() = 0;
};

// One named value of a source (the rider's speed, the pause state ...).
class BaseStateVar {
 public:
  explicit BaseStateVar(const CObjectId& id) : m_Id(id) {}
  virtual ~BaseStateVar();
  const CObjectId& GetId() const { return m_Id; }
  // The current value for its source.
  virtual float GetValue(const CZL_FunctionalDependencySource& source) const {
    (void)source;
    return 0.0f;
  }

 private:
  CObjectId m_Id;
};

class CZL_FunctionalDependencySource {
 public:
  CZL_FunctionalDependencySource() = default;
  CZL_FunctionalDependencySource(const CZL_FunctionalDependencySource&) = delete;
  CZL_FunctionalDependencySource& operator=(const CZL_FunctionalDependencySource&) = delete;
  virtual ~CZL_FunctionalDependencySource();

  // Appends a variable (not owned: the source's owner keeps it alive as long as the source).
  bool AddStateVar(BaseStateVar* variable) { return m_StateVars.PushBack(variable); }
  // The first variable, in list order, whose identifier equals id; null when none has it.
  virtual BaseStateVar* FindStateVar(const CObjectId& id) const;
  int GetStateVarCount() const { return m_StateVars.Count(); }

 protected:
  KIV::CGrowableArray<BaseStateVar*> m_StateVars;
};

class CZL_BaseTarget : public CZL_FunctionalDependencySource {
 public:
  // Index 0: the target's own frame (translation in row 3); other indices: parts of the target.
  // The base target stands at the origin, unrotated.
  virtual const KIV::GMatrix& GetMatrix(int index) const {
    (void)index;
    return KIV::GMatrix::IDENTITY;
  }
  virtual float GetSpeed() const { return 0.0f; }
  virtual KIV::GVector3 GetVelocity() const { return {}; }
  // The ground point below the target; false when the target knows no ground (it then counts as on
  // the ground).
  virtual bool GetGroundPoint(KIV::GVector3& point) const {
    (void)point;
    return false;
  }
  // A point of the target to look at; false when the target has none.
  virtual bool GetLookPoint(KIV::GVector3& point) const {
    (void)point;
    return false;
  }
  virtual KIV::GVector3 GetTrackCentre() const { return {}; }
  virtual KIV::GVector3 GetTrackDirection() const { return {0.0f, 0.0f, 1.0f}; }
  virtual KIV::GVector3 GetTrackSide() const { return {1.0f, 0.0f, 0.0f}; }
  virtual float GetGroundValue() const { return 0.0f; }
  virtual KIV::GVector3 GetUpDirection() const { return {0.0f, 1.0f, 0.0f}; }
  // False: nothing written.
  virtual bool GetBoundsCentre(KIV::GVector3& point) const {
    (void)point;
    return false;
  }
  // The target becomes (stops being) a context's followed target.
  virtual void Bind(SZL_CameraData& context) { (void)context; }
  virtual void Unbind(SZL_CameraData& context) { (void)context; }
  // Before the cameras run: the target writes its frame into the context's target frame. After
  // they ran: the second look at the context.
  virtual void UpdateParts(SZL_CameraData& context) { (void)context; }
  virtual void LateUpdate(SZL_CameraData& context) { (void)context; }
  virtual const CZL_CurveFollower* GetTrackFollower() const { return nullptr; }
  // The rider animation's head joint of the target (the target's own copy), null when it has none.
  // Refreshing asks the animation again: the late cameras run after the riders were animated.
  virtual const KIV::GMatrix* GetJointMatrix() const { return nullptr; }
  virtual void RefreshJointMatrix() {}
  virtual bool FollowsGuidanceSpline() const { return true; }
  virtual bool GetTrackFrame(KIV::GMatrix& out) const {
    (void)out;
    return false;
  }

  // The game object whose camera target this is (null when none).
  CZL_CameraTargetOwner* GetOwnerObject() const { return m_pOwnerObject; }
  void SetOwnerObject(CZL_CameraTargetOwner* owner) { m_pOwnerObject = owner; }

 private:
  CZL_CameraTargetOwner* m_pOwnerObject = nullptr;
};

// The targets a manager can follow. The base list is empty.
class CZL_BaseTargetList : public CZL_FunctionalDependencySource {
 public:
  virtual int GetCount() const { return 0; }
  virtual CZL_BaseTarget* GetTarget(int index) const {
    (void)index;
    return nullptr;
  }
  virtual CZL_BaseTarget* GetNextTarget(const CZL_BaseTarget* target) const {
    (void)target;
    return nullptr;
  }
  virtual CZL_BaseTarget* GetPreviousTarget(const CZL_BaseTarget* target) const {
    (void)target;
    return nullptr;
  }
  virtual CZL_BaseTarget* GetDefaultTarget() const { return nullptr; }
};

}  // namespace cameralib
