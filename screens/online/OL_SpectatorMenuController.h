#pragma once
// OL_SpectatorMenuController: the spectator page's button column. A spectator cannot start the
// race: the second button stays disabled. "INVITE" opens the invitations' drop-down.
#include "genericlib/IObject.h"
#include "screens/online/OL_BaseController.h"

class OL_SpectatorMenuController : public OL_BaseController, public IObject {
 public:
  static const ClassID& StaticClassId();  // "OL_SpectatorMenuController", parent OL_BaseController
  static constexpr const char* kDataViewId = "SpectatorMenuDataView";
  // The online manager's notification that the lobby's view is to be shown again.
  static constexpr int kNoteRefreshMenu = 28;

  explicit OL_SpectatorMenuController(const ViewControllerCreationArgs& args);
  ~OL_SpectatorMenuController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  // "GO_BACK", "INVITE", "LEFT", "RIGHT".
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  void OnNotify(IObject* source, int code, int value) override;

  void SetDropDownOpen(bool open);
  bool IsDropDownOpen() const { return m_bDropDownOpen != 0; }

 private:
  void DisableSecondButton();

  KIV::uint8 m_bDropDownOpen = 0;
};
