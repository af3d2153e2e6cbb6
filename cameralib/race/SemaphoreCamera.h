#pragma once
// SemaphoreCamera: the start-light camera. A camera set whose children (normally timed cameras) each
// cover a group of consecutive start-light phases; the child of the current group runs, its time
// following an eased progress through the group's real duration, so each recorded move is stretched
// over its lights.
#include "cameralib/CameraSet.h"
#include "kiv/core/GrowableArray.h"

namespace cameralib {

class SemaphoreCamera : public CZL_CameraSet {
 public:
  // "SemaphoreCamera".
  struct SZL_Params : CZL_CameraSet::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    int m_iPhaseGrouping = 2;  // phases per child camera; below 1 counts as 1
    float m_fStartSpeed = 1.0f;
    float m_fMiddleSpeed = 0.0f;
    float m_fEndSpeed = 1.0f;
  };

  // What the camera reads of the start lights each frame.
  struct Lights {
    int phase = 0;          // counted from the first counted phase
    float elapsed = 0.0f;   // in that phase
    int phaseCount = 0;     // counted phases
  };

  static const CObjectId& TypeId();

  // The set's activation, then the durations of the race's start lights; the last group becomes 0.
  void Activate(SZL_CameraData& context) override;
  // The set's update, then (with the race's start lights) the group's child and its eased time.
  void Update(SZL_CameraData& context) override;

  // The group step on given lights and durations (the update's work after the set's own).
  void ApplyLights(SZL_CameraData& context, const Lights& lights);
  KIV::CGrowableArray<float>& GetDurations() { return m_Durations; }
  int GetLastGroup() const { return m_iLastGroup; }

  // The eased progress m(h): a cubic Hermite curve in two halves through (0, 0), (0.5, 0.5), (1, 1)
  // with the given slopes at the start, middle and end.
  static float EaseProgress(float h, float startSpeed, float middleSpeed, float endSpeed);

 private:
  const SZL_Params* GetSemaphoreParams() const { return dynamic_cast<const SZL_Params*>(m_pParams); }
  // The race's start lights through the race camera manager; false without them.
  static bool ReadLights(const SZL_CameraData& context, Lights& lights, KIV::CGrowableArray<float>* durations);

  KIV::CGrowableArray<float> m_Durations;
  int m_iLastGroup = 0;
};

}  // namespace cameralib
