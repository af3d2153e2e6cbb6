#pragma once
// Interpolation: a behaviour that animates one numeric model value through a list of steps, each
// from a start to an end value over a duration along a named curve. "PLAY_INTERPOLATION",
// "PAUSE_INTERPOLATION" and "STOP_INTERPOLATION" drive it; it tells "INTERPOLATION_STARTED",
// "..._PAUSED", "..._STOPPED" and "..._FINISHED".
#include <memory>

#include "widgets/behaviours/Behaviour.h"
#include "widgets/dataview/WrappedProperty.h"

namespace Widgets {

namespace InterpolationFunctions {

// A curve over 0 .. 1 with one parameter p.
class IInterpolation {
 public:
  explicit IInterpolation(float p) : m_p(p) {}
  virtual ~IInterpolation() = default;
  virtual float Evaluate(float x) const = 0;
  float GetParameter() const { return m_p; }

 protected:
  float m_p;
};

class LinearInterpolation : public IInterpolation {
 public:
  using IInterpolation::IInterpolation;
  float Evaluate(float x) const override { return x; }
};
class EaseOutInterpolation : public IInterpolation {
 public:
  using IInterpolation::IInterpolation;
  float Evaluate(float x) const override;
};
class EaseInInterpolation : public IInterpolation {
 public:
  using IInterpolation::IInterpolation;
  float Evaluate(float x) const override;
};
class ExpInInterpolation : public IInterpolation {
 public:
  using IInterpolation::IInterpolation;
  float Evaluate(float x) const override;
};
class ExpOutInterpolation : public IInterpolation {
 public:
  using IInterpolation::IInterpolation;
  float Evaluate(float x) const override;
};
class EaseInOutInterpolation : public IInterpolation {
 public:
  using IInterpolation::IInterpolation;
  float Evaluate(float x) const override;
};

// "linear", "easeOut", "easeIn", "easeInOut", "expIn", "expOut"; null for any other name.
std::unique_ptr<IInterpolation> Create(const char* name, float p);

}  // namespace InterpolationFunctions

class Interpolation : public TBehaviour<UIElement> {
 public:
  enum PlayState { kPlaying = 0, kPaused = 1, kStopped = 2 };

  class InterpolationStep : public Plugin {
   public:
    InterpolationStep(const char* name, const char* start, const char* end,
                      std::unique_ptr<InterpolationFunctions::IInterpolation> curve);
    void SetDuration(float seconds) { m_duration = seconds; }
    float GetDuration() const { return m_duration; }
    const char* GetStartText() const { return m_start.c_str(); }
    const char* GetEndText() const { return m_end.c_str(); }
    bool IsFinished() const { return m_finished; }
    float GetElapsed() const { return m_elapsed; }
    bool HasCurve() const { return m_curve != nullptr; }
    void Reset() {
      m_elapsed = 0.0f;
      m_finished = false;
    }
    // Moves the target on by dt; nothing once finished or when the target is of no numeric type.
    void Update(float dt, DataView::IModel* target);

   private:
    KIV::TString<char> m_start, m_end;
    float m_duration = 0.0f;
    float m_elapsed = 0.0f;
    bool m_finished = false;
    std::unique_ptr<InterpolationFunctions::IInterpolation> m_curve;
  };

  Interpolation(const char* name, View* ownerView);
  ~Interpolation() override;

  const ClassID& GetClassID() const override;
  // Start, end, duration, curve name, then optional curve parameters; fewer than four: nothing.
  void AddStep(const DataView::StringArray<64>& items);
  void SetTarget(DataView::IModel* model) { m_pTarget = model; }
  DataView::IModel* GetTarget() const { return m_pTarget; }

  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  void Update(float dt);

  int GetStepCount() const { return static_cast<int>(m_steps.size()); }
  InterpolationStep* GetStep(int index) const { return m_steps[static_cast<size_t>(index)]; }
  InterpolationStep* GetCurrentStep() const { return m_pCurrent; }
  PlayState GetPlayState() const { return m_state; }

 private:
  void Advance();
  void ResetSteps();
  void Tell(const char* name) { SendEvent(CObjectId(name), NoValue()); }

  std::vector<InterpolationStep*> m_steps;  // owned
  InterpolationStep* m_pCurrent = nullptr;
  int m_next = 0;
  PlayState m_state = kStopped;
  DataView::IModel* m_pTarget = nullptr;
};

const ClassID& InterpolationClassId();

}  // namespace Widgets
