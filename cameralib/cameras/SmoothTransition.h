#pragma once
// The smooth transition between the view of the camera left and the view of the camera switched to:
// the old view is kept in the frame of the followed target when the switch happens, and each frame
// after the new camera has run the view is blended from it to the new one by an easing curve, in real
// time, until the duration is over or the view jumps.
#include "cameralib/BehaviourEnums.h"
#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "renderlib/afx/ZL_AfterEffectsConfig.h"

namespace cameralib {

struct SZL_CameraData;
class CZL_Camera;

// What the camera manager looks a transition rule up by: the camera switched to, the one left and a
// third, each with the name of its record (the empty name for a missing camera or record).
struct SmoothTransitionKey {
  SmoothTransitionKey(const CZL_Camera* next, const CZL_Camera* previous, const CZL_Camera* third);
  const CZL_Camera* m_pCameras[3];
  CObjectId m_Names[3];
};

struct SZL_SmoothTransitionState {
  KIV::GVector3 m_vLocalEye;  // the old view in the frame of the target at the start
  KIV::GVector3 m_vLocalInterest;
  KIV::GVector3 m_vEye;  // the old view in world space
  KIV::GVector3 m_vInterest;
  KIV::GVector3 m_vDirection;  // interest - eye at the start
  float m_fDirectionLength = 0.0f;
  KIV::GVector3 m_vUp{0.0f, 1.0f, 0.0f};  // in the target's frame
  float m_fFocal = 0.0f;
  float m_fElapsed = -1.0f;  // below 0: no transition runs
  float m_fDuration = 0.0f;
  int m_iType = filters::eCylindricalInterpolation;  // how the eye moves
  int m_iFunction = 2;
  KIV::GMatrix m_TargetMatrix = KIV::GMatrix::IDENTITY;
  KIV::GMatrix m_InverseTargetMatrix = KIV::GMatrix::IDENTITY;
  KIV::GVector3 m_vTargetVelocity;
  KIV::GVector3 m_vTargetDirection;
  float m_fTargetValue = 0.0f;
  KIV::GMatrix m_HelmetMatrix = KIV::GMatrix::IDENTITY;
  bool m_bHelmet = false;
  float m_fNear = 1.0f;
  float m_fFar = 100.0f;
  RenderLib::CZL_AfterEffectsConfig m_AfterEffects;
  const void* m_pOwner = nullptr;

  bool IsRunning() const { return m_fElapsed >= 0.0f; }
  bool IsOwnedBy(const void* owner) const { return IsRunning() && m_pOwner == owner; }
  // Keeps the context's view as the old one and starts the blend (owner null: the state owns it).
  void Start(const SZL_CameraData& context, float duration, int function, int type, const void* owner);
  void Stop() {
    m_fElapsed = -1.0f;
    m_pOwner = nullptr;
  }
  // Blends the context's new view with the old one; ends the transition when its time is over or
  // the context marks a cut.
  void Apply(SZL_CameraData& context);
};

}  // namespace cameralib
