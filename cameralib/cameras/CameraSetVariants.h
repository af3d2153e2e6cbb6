#pragma once
// The camera sets that choose their child themselves: the timed set plays its children one after
// another (or at random), the playlist set shows a default path when it becomes current, and the
// spline set shows the child whose stretch of the track holds the followed target.
#include "cameralib/CameraSet.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/TString.h"

namespace curvelib {
template <class Point>
class AbstractParametricCurve;
}

namespace cameralib {

// What a timed set asks of its children (timed cameras answer it): a duration and a local time.
class ITimedCamera {
 public:
  virtual ~ITimedCamera() = default;
  virtual float GetDuration() const = 0;
  virtual void SetDuration(float duration) = 0;
  // The elapsed time and the duration become these; true when the duration covers the time.
  virtual bool SetTime(float time, float duration) = 0;
};

// What a spline set asks of its children (spline-attached cameras answer it): where on the track
// the child starts, worked out from the track spline.
class ISplineAttachedCamera {
 public:
  virtual ~ISplineAttachedCamera() = default;
  virtual void ComputeStartPosition(const curvelib::AbstractParametricCurve<KIV::GVector3>& spline) = 0;
  virtual float GetStartPosition() const = 0;
};

class CZL_TimedCameraSet : public CZL_CameraSet {
 public:
  // "cameralib::CZL_TimedCameraSetSZL_Params".
  struct SZL_Params : CZL_CameraSet::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    bool m_bStartWithRandomCamera = true;
    bool m_bRadomizeSequence = false;
    bool m_bRepeat = false;
    bool m_bRealTime = true;
    KIV::GString m_sEndEventName;  // raised while the sequence has ended; not reflected
  };

  CZL_TimedCameraSet();
  ~CZL_TimedCameraSet() override;

  void Activate(SZL_CameraData& context) override;
  void Deactivate(SZL_CameraData& context) override;
  void Update(SZL_CameraData& context) override;
  bool QueryPosition(SZL_CameraData& context, KIV::GVector3& position, bool first) override;
  // Only while a child is current: t wrapped (repeating) or clamped into the sequence.
  void SetTime(float t);

  float GetElapsed() const { return m_fElapsed; }
  float GetChildTime() const { return m_fChildTime; }
  void SetRunning(bool running) { m_bRunning = running; }
  void SetHold(bool hold) { m_bHold = hold; }
  // Sum of the durations of the first n children (timed children only).
  float SumDurations(int n) const;
  int GetEndEventsRaised() const { return m_iEndEvents; }
  // The clock the random seeds read, in microseconds (null: the performance counter); reproducible
  // runs install the fixed clock.
  using SeedClock = long long (*)();
  static void SetSeedClock(SeedClock clock);

 private:
  const SZL_Params* GetTimedParams() const { return dynamic_cast<const SZL_Params*>(m_pParams); }
  void Reseed();
  void ChooseChildForTime();

  int32_t m_iRandomState = 0;
  float m_fElapsed = 0.0f;
  float m_fChildTime = 0.0f;
  bool m_bRunning = true;
  bool m_bHold = false;
  EventRegistry::EventNode* m_pEndEvent = nullptr;
  int m_iEndEvents = 0;
};

class CZL_PlaylistSet : public CZL_CameraSet {
 public:
  // "cameralib::CZL_PlaylistSetSZL_Params".
  struct SZL_Params : CZL_CameraSet::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    KIV::GString m_sDefaultPlaylist;  // path of the child to show on activation
  };
  void Activate(SZL_CameraData& context) override;
};

class CZL_SplineCameraSet : public CZL_CameraSet {
 public:
  // "SplineCameraSet": its after-effect category is "Track".
  struct SZL_Params : CZL_CameraSet::SZL_Params {
    SZL_Params();
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    bool m_bUselessBoolean = false;
  };

  // The set's attachment, then the children ordered along the track with their stretches.
  void AttachBehaviours(CZL_CameraSet* root) override;
  void Update(SZL_CameraData& context) override;
  // The child whose stretch holds the parameter, walking from hint; -1 for no children.
  int FindChildAt(float parameter, int hint) const;
  // Each child's start from the track spline, then the children ordered by it.
  void UpdateChildStarts();
  // Where the set's parameter lies in the stretch of the child at index (to the next child's start,
  // across the end for the last): the offset into it and its length. The curve does not say whether
  // it is closed, so the caller does. False for an index that names no child.
  bool GetChildInterval(int index, const curvelib::AbstractParametricCurve<KIV::GVector3>& spline, bool closed,
                        float& offset, float& length) const;
  void SetParameter(float parameter) { m_fParameter = parameter; }
  void SetKeepCurrent(bool keep) { m_bKeepCurrent = keep; }
  float GetParameter() const { return m_fParameter; }

 private:
  float StartOf(int index) const;
  float Length() const;
  void SortChildren();

  const curvelib::AbstractParametricCurve<KIV::GVector3>* m_pSpline = nullptr;
  float m_fParameter = 0.0f;
  bool m_bKeepCurrent = false;
};

}  // namespace cameralib
