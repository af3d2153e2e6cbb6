#pragma once
// NavigationBehaviour: scrolls the data window of its list ("CurrentIndex") by "StepSize" on named
// requests and answers each with an event on the list. A scroll that moved the window waits (drops
// further scroll requests) until "StopWaitNavigation", so the list's scrolling animation can run.
#include "widgets/behaviours/Behaviour.h"
#include "widgets/controls/List.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& NavigationBehaviourClassId();

class NavigationBehaviour : public TBehaviour<List> {
 public:
  NavigationBehaviour(const char* name, View* ownerView);
  ~NavigationBehaviour() override;

  const ClassID& GetClassID() const override { return NavigationBehaviourClassId(); }
  // Always false: the request goes on to the list's other behaviours.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;

  bool IsWaiting() const { return m_waiting; }
  int GetStepSize() const { return m_stepSize.GetStored(); }
  int GetOffset() { return m_offsetValue; }
  // Stored, and the list's CurrentIndex moves there with its notification.
  void SetOffset(int offset);
  // Descriptor keys: the two properties.
  static void RegisterProperties(CPropertiesRegister& r);

 private:
  void Check(List* list);
  void LastIndex(List* list);
  void Next(List* list, const CObjectId& request);
  void Prev(List* list);
  void Moved(bool changed, int previous, const CObjectId& done, const CObjectId& useless);

  bool m_waiting = false;
  int m_offsetValue = -1;
  DataView::UIProperty<int> m_stepSize{"StepSize", 1};
  DataView::UIProperty<int> m_offset{"Offset", -1};
};

}  // namespace Widgets
