#pragma once
// GridNavigationBehaviour: moves the focus and the data window of a list whose items are laid out
// in lines ("OneLineSize" items each) on named requests, answering each with an event on the list.
// The focus is placed on the item (or the widget at "FocusPath" below it), which is raised above the
// other items and takes the pad focus.
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/controls/List.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& GridNavigationBehaviourClassId();

class GridNavigationBehaviour : public TBehaviour<List> {
 public:
  using Text = KIV::TString<char>;

  GridNavigationBehaviour(const char* name, View* ownerView);
  ~GridNavigationBehaviour() override;

  const ClassID& GetClassID() const override { return GridNavigationBehaviourClassId(); }
  // Always false: the request goes on to the list's other behaviours.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  // Descriptor keys: the settings (the two name outputs have none).
  static void RegisterProperties(CPropertiesRegister& r);

  DataView::UIProperty<int> oneStepSize{"OneStepSize", 1};
  DataView::UIProperty<int> oneLineSize{"OneLineSize", 3};
  DataView::UIProperty<int> windowSize{"WindowSize", 9};
  DataView::UIProperty<int> windowOffset{"WindowOffset", 0};
  DataView::UIProperty<int> itemCount{"ItemCount", 9};
  DataView::UIProperty<Text> focusPath{"FocusPath"};
  DataView::UIProperty<Text> nameAtLastFocusIndex{"ObjectNameAtLastFocusIndex"};
  DataView::UIProperty<Text> nameAtLastComputeIndex{"ObjectNameAtLastComputeIndex"};

 private:
  // The list and the sizes of one request.
  struct Grid {
    List* list;
    int step, line, window, items, count;
    int LineCount() const;
    int WindowLines() const;
    int LastFirstLine() const { return LineCount() - WindowLines() + 1; }
    int FocusLine() const;
    int Focused() const;
    int Focus() const { return list->GetFocusIndex(); }
    int Current() const { return list->GetCurrentIndex(); }
  };

  void Send(bool send, const CObjectId& event);
  void SetFocus(const Grid& g, int index);
  void SetCurrent(const Grid& g, int index) { g.list->SetCurrentIndex(index, false); }
  void CheckIndex(const Grid& g, bool send);
  void NextStep(const Grid& g, bool send);
  void PrevStep(const Grid& g, bool send);
  void NextLine(const Grid& g, bool send, bool dataCheck);
  void PrevLine(const Grid& g, bool send);
  void GoToFirstData(const Grid& g, bool send);
  void GoToLastData(const Grid& g, bool send);
  void GoToFirstFocus(const Grid& g, bool send);
  void GoToLastFocus(const Grid& g, bool send);
  void GoToFirstFocusOnLine(const Grid& g, bool send);
  void GoToLastFocusOnLine(const Grid& g, bool send);
  void GoToFirstFocusLine(const Grid& g, bool send);
  void GoToLastFocusLine(const Grid& g, bool send);
  void ComputePreviousIndexName(const Grid& g);
  void RecomputeMaxItem(const Grid& g);
  void SetItemsActivation(const Grid& g, bool on);

  int m_recordedFocus = 0;
  int m_recordedCurrent = 0;
  int m_checkDepth = 0;
};

}  // namespace Widgets
