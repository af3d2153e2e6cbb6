#pragma once
// OL_SpectatorMenuController: the spectator page's button column. A spectator cannot start the
// race: the second button stays disabled. "INVITE" opens the invitations' drop-down.
#include "screens/online/OL_ButtonColumnController.h"

class OL_SpectatorMenuController : public OL_ButtonColumnController {
 public:
  static const ClassID& StaticClassId();  // "OL_SpectatorMenuController", parent OL_BaseController
  static constexpr const char* kDataViewId = "SpectatorMenuDataView";
  // The online manager's notification that the lobby's view is to be shown again.
  static constexpr int kNoteRefreshMenu = 28;

  explicit OL_SpectatorMenuController(const ViewControllerCreationArgs& args);
  ~OL_SpectatorMenuController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnNotify(IObject* source, int code, int value) override;

 private:
  void DisableSecondButton() { SetButtonState(ButtonAt(1), "State_Dis"); }
};
