#pragma once
// OL_SpectatorMainController: the root of the page a spectator watches a running race from. It
// moves the focus between the table of riders and the button column; entering starts on the menu.
#include "screens/online/OL_BaseController.h"

class OL_SpectatorMainController : public OL_BaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_SpectatorMainController", parent OL_BaseController

  using OL_BaseController::OL_BaseController;
  ~OL_SpectatorMainController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  // "VIEW_LEFT" to the menu, "VIEW_RIGHT" to the table.
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  void ActivateMenuView();
  void ActivateTableView();
  bool IsTableViewActive() const { return m_bTableViewActive != 0; }

 private:
  KIV::uint8 m_bTableViewActive = 1;
};
