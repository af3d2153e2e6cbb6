#pragma once
// A camera and a behaviour of the tests, registered in the library's factories under their own type
// names ("TestProbeCamera", "TestLiftBehaviour"), so that camera trees can be built from records and
// from XML as the game builds them. The probe camera stands at an offset from the target's frame
// (in the frame's axes) and looks at the target; it is a timed camera for timed and spline sets.
#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/cameras/CameraSetVariants.h"
#include "cameralib/cameras/Factories.h"

namespace probe {

struct ProbeParams : cameralib::CZL_Camera::SZL_Params {
  static const CObjectId& Id();
  const CObjectId& GetClassID() const override { return Id(); }
  // "TestProbeCamera": "m_vOffset", "m_fDuration", "m_fStart".
  static KIV::Metadata::Class* GetMetadata();
  KIV::GVector3 m_vOffset{0.0f, 2.0f, -6.0f};
  float m_fDuration = 1.0f;
  float m_fStart = 0.0f;  // start on the track, for spline sets
};

class ProbeCamera : public cameralib::CZL_Camera,
                    public cameralib::ITimedCamera,
                    public cameralib::ISplineAttachedCamera {
 public:
  void Update(cameralib::SZL_CameraData& context) override;
  void Activate(cameralib::SZL_CameraData& context) override {
    ++m_iActivations;
    CZL_Camera::Activate(context);
  }
  void Deactivate(cameralib::SZL_CameraData& context) override {
    ++m_iDeactivations;
    CZL_Camera::Deactivate(context);
  }
  float GetDuration() const override { return m_fDuration >= 0.0f ? m_fDuration : Record().m_fDuration; }
  void SetDuration(float duration) override { m_fDuration = duration; }
  bool SetTime(float time, float duration) override {
    m_fTime = time;
    m_fDuration = duration;
    return GetDuration() >= time;
  }
  void ComputeStartPosition(const curvelib::AbstractParametricCurve<KIV::GVector3>&) override {}
  float GetStartPosition() const override { return Record().m_fStart; }

  const ProbeParams& Record() const;
  int m_iActivations = 0;
  int m_iDeactivations = 0;
  int m_iUpdates = 0;
  float m_fTime = -1.0f;
  float m_fDuration = -1.0f;  // below 0: the record's
};

struct LiftParams : cameralib::CZL_Behaviour::SZL_Params {
  static const CObjectId& Id();
  const CObjectId& GetClassID() const override { return Id(); }
  // "TestLiftBehaviour": "m_fLift".
  static KIV::Metadata::Class* GetMetadata();
  float m_fLift = 1.0f;
};

// Lifts the eye by its record's height.
class LiftBehaviour : public cameralib::CZL_Behaviour {
 public:
  void Update(cameralib::SZL_CameraData& context) override;
};

// A target moved by the test: its frame is the matrix the test sets.
class ScriptedTarget : public cameralib::CZL_BaseTarget {
 public:
  const KIV::GMatrix& GetMatrix(int index) const override { return index == 4 ? m_Air : m_Frame; }
  float GetSpeed() const override { return m_fSpeed; }
  void UpdateParts(cameralib::SZL_CameraData& context) override {
    context.m_TargetFrame.m_Matrix = m_Frame;
    context.m_TargetFrame.m_fSpeed = m_fSpeed;
    context.m_TargetFrame.m_bHasTrackPosition = m_bOnTrack;
    context.m_TargetFrame.m_fTrackDistance = m_fTrackDistance;
  }
  void Place(float x, float y, float z) {
    m_Frame.m[3][0] = x;
    m_Frame.m[3][1] = y;
    m_Frame.m[3][2] = z;
  }
  KIV::GMatrix m_Frame = KIV::GMatrix::IDENTITY;
  KIV::GMatrix m_Air = KIV::GMatrix::IDENTITY;
  float m_fSpeed = 0.0f;
  bool m_bOnTrack = false;
  float m_fTrackDistance = 0.0f;
};

// A probe record of that name, offset and category.
ProbeParams* MakeProbe(const char* name, const char* category = "", KIV::GVector3 offset = {0.0f, 2.0f, -6.0f});

}  // namespace probe
