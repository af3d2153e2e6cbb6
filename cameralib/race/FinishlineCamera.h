#pragma once
// FinishlineCamera: a camera beyond the finish line that glides from one framing to another over
// its transition time. "MoveStart" restarts the glide, "MoveEnd" jumps to its end, "PlayPause"
// freezes or resumes it.
#include "cameralib/Camera.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"

namespace cameralib {

class FinishlineCamera : public CZL_Camera {
 public:
  struct SZL_Params : CZL_Camera::SZL_Params {
    // "FinishlineCameraState": one framing.
    struct State {
      float m_fDistanceFromTarget = 20.0f;
      float m_fHorizontalOffset = 1.0f;
      float m_fVerticalOffset = 1.0f;
      float m_fDegRoll = 0.0f;
      float m_fDegFocal = 60.0f;  // used above 0
      // With m_bFrameTarget: in the start target matrix's space; else relative to the finish point
      // (x along the side axis, y up, z along the track).
      KIV::GVector3 m_vIntereset;
      bool m_bFrameTarget = false;
      static KIV::Metadata::Class* GetMetadata();
    };

    const CObjectId& GetClassID() const override;
    // "FinishlineCamera", with the actions "MoveStart", "MoveEnd" and "PlayPause".
    static KIV::Metadata::Class* GetMetadata();

    void MoveStart() { m_fRestartTime = 0.0f; }
    void MoveEnd() { m_fRestartTime = m_fTransitionDuration; }
    // The new playing state.
    bool PlayPause() {
      m_bPlaying = !m_bPlaying;
      return m_bPlaying;
    }

    State m_InitialState;
    State m_FinalState;
    float m_fTransitionDuration = 1.5f;
    float m_fRestartTime = -1.0f;  // 0 or more: the next update restarts the glide there
    bool m_bPlaying = true;
  };

  static const CObjectId& TypeId();

  // The camera's activation; the glide starts at 0 from the context's camera target matrix.
  void Activate(SZL_CameraData& context) override;
  // The camera's update, then the framing at the finish line of the race (see Frame).
  void Update(SZL_CameraData& context) override;

  // The framing from the finish point and the unit track direction: distances, offsets, roll and
  // field of view blended by the glide's progress, the eye beyond the point along the track. The
  // glide time then grows by the game step while playing.
  void Frame(SZL_CameraData& context, const KIV::GVector3& finishPoint, const KIV::GVector3& trackDirection);

  float GetMoveTime() const { return m_fMoveTime; }
  const KIV::GMatrix& GetStartTargetMatrix() const { return m_StartTarget; }

 private:
  SZL_Params* GetFinishParams() const { return dynamic_cast<SZL_Params*>(m_pParams); }
  // The race's finish point and track direction; false outside a race or without finish lines.
  static bool FindFinish(const SZL_CameraData& context, KIV::GVector3& point, KIV::GVector3& direction);

  float m_fMoveTime = 0.0f;
  KIV::GMatrix m_StartTarget = KIV::GMatrix::IDENTITY;
  bool m_bFinishTold = false;  // the log names the finish once per showing
};

}  // namespace cameralib
