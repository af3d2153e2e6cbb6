#pragma once
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/Widget.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& NumberAnimationBehaviourClassId();

// NumberAnimationBehaviour: makes the number its target shows ("TargetProperty") count toward
// "Value" by "StepSize" a frame, from "StartAnimNumber" to "StopAnimNumber".
class NumberAnimationBehaviour : public TBehaviour<Widget> {
 public:
  using Text = KIV::TString<char>;

  NumberAnimationBehaviour(const char* name, View* ownerView);
  ~NumberAnimationBehaviour() override;

  const ClassID& GetClassID() const override { return NumberAnimationBehaviourClassId(); }
  // "AnimNumberChanged", "PauseRequest", "ResumeRequest"; always false.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  void Update(float frameTime) override;
  void OnNumberChanged();
  static void RegisterProperties(CPropertiesRegister& r);

  bool IsAnimating() const { return m_animating; }

  DataView::UIProperty<float> value{"Value", 0.0f};
  DataView::UIProperty<float> stepSize{"StepSize", 1.0f};
  DataView::UIProperty<Text> targetProperty{"TargetProperty"};

 private:
  bool m_writing = false;
  float m_lastWritten = 0.0f;
  bool m_hasLastWritten = false;
  bool m_animating = false;
  bool m_paused = false;
};

}  // namespace Widgets
