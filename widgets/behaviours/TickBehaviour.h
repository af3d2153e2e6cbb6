#pragma once
// TickBehaviour: a repeating timer of the page. Once started ("Start", "Restart") it sends "Tick" at
// the end of every period of "Time" seconds until "Count" periods have passed, then "End" ("Count"
// -1: endless). "ActualCount" counts the periods; "Pause" keeps it, "Stop" clears it.
#include "widgets/behaviours/Behaviour.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& TickBehaviourClassId();

class TickBehaviour : public TBehaviour<UIElement> {
 public:
  TickBehaviour(const char* name, View* ownerView);
  ~TickBehaviour() override;

  const ClassID& GetClassID() const override { return TickBehaviourClassId(); }
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  void Update(float frameTime) override;
  static void RegisterProperties(CPropertiesRegister& r);

  bool IsRunning() const { return m_running; }
  float GetElapsed() const { return m_elapsed; }

  DataView::UIProperty<float> time{"Time", 0.0f};
  DataView::UIProperty<int> count{"Count", 0};
  DataView::UIProperty<int> actualCount{"ActualCount", 0};

 private:
  bool m_running = false;
  float m_elapsed = 0.0f;
};

}  // namespace Widgets
