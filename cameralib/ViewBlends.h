#pragma once
// The view that was on screen, kept while the next view blends in: the snapshot smooth camera
// switches keep, and the rotation behaviour's blend from a captured view into the live one.
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "renderlib/afx/ZL_AfterEffectsConfig.h"

namespace cameralib {

struct SZL_CameraData;

// Blends the view's after-effects configuration towards config by factor (0 keeps the view's).
void BlendAfterEffects(SZL_CameraData& context, const RenderLib::CZL_AfterEffectsConfig& config, float factor);

struct ViewSnapshot {
  ViewSnapshot();

  // Copies the view and the target's frame from the context (source: what the snapshot follows,
  // the snapshot itself when null); returns the context's cut counter it copied.
  unsigned char Capture(const SZL_CameraData& context, float duration, int kind, int curveKind,
                        const void* source = nullptr);

  KIV::GVector3 m_vLocalPosition;
  KIV::GVector3 m_vLocalInterest;
  KIV::GVector3 m_vPosition;
  KIV::GVector3 m_vInterest;
  KIV::GVector3 m_vDirection;
  float m_fDirectionLength = 0.0f;
  KIV::GVector3 m_vUp{0.0f, 1.0f, 0.0f};
  float m_fFocal = -1.0f;  // radians
  float m_fElapsed = 0.0f;
  float m_fDuration = 0.0f;
  int m_iCurveKind = 2;
  int32_t m_iKind = 2;
  KIV::GMatrix m_TargetFrame = KIV::GMatrix::IDENTITY;
  KIV::GMatrix m_InverseTargetFrame = KIV::GMatrix::IDENTITY;
  KIV::GVector3 m_vTargetVelocity;
  float m_afTargetState[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // the target's framing direction and value
  KIV::GMatrix m_Identity = KIV::GMatrix::IDENTITY;
  float m_fNear = 1.0f;
  float m_fFar = 100.0f;
  unsigned char m_uCutCounter = 0;
  RenderLib::CZL_AfterEffectsConfig m_AfterEffects;
  bool m_bStarted = false;
  const void* m_pSource;
};

// The rotation behaviour's blend from the view at Start into the live view: idle (elapsed -1)
// until started, it ends by itself at the duration or on a cut.
struct RotationViewBlend {
  RotationViewBlend() = default;

  // A blend started while one runs eases in faster (pseudo-exponential) from the current view.
  void Start(const SZL_CameraData& context, float duration, int kind);
  // Moves the context's view from the start view towards its own by the eased elapsed fraction.
  void Update(SZL_CameraData& context);
  bool IsRunning() const { return m_fElapsed >= 0.0f; }

  KIV::GVector3 m_vStartPosition;
  KIV::GVector3 m_vStartInterest;
  KIV::GVector3 m_vStartUp;
  float m_fStartFocal = 0.0f;
  float m_fStartNear = 1.0f;
  float m_fStartFar = 100.0f;
  RenderLib::CZL_AfterEffectsConfig m_StartAfterEffects;
  float m_fElapsed = -1.0f;
  float m_fDuration = 0.0f;
  int m_iKind = 2;
  int m_iEasing = 2;
};

}  // namespace cameralib
