#pragma once
// OfficialModeController: the official modes' menu, a button list ("CommonButtonListDataView",
// "Buttons") of the official game modes' names. It takes no action of its own: the page's
// descriptor says what each button opens.
#include "screens/common/PageContract.h"

class IPlayerChoices;

class OfficialModeController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "OfficialModeController"
  // The number of official mode buttons.
  static constexpr unsigned kButtonCount = 3;
  explicit OfficialModeController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

 private:
  void FillButtons();

  IPlayerChoices* m_pChoices = nullptr;
};
