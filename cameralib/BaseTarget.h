#pragma once
// What cameras follow. A functional-dependency source (a target or a list of targets) answers named
// state variables that camera parameters depend on; a target adds its frames, speed and velocity.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"

namespace cameralib {

class CZL_FunctionalDependencySource;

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
  BaseStateVar* FindStateVar(const CObjectId& id) const;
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
};

}  // namespace cameralib
