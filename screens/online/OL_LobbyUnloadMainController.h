#pragma once
// OL_LobbyUnloadMainController: the page shown while the player leaves a match. It asks the online
// manager to leave on entry and goes on with "PROCEED" once the session is gone.
#include "genericlib/IObject.h"
#include "screens/online/OL_BaseController.h"

class OL_LobbyUnloadMainController : public OL_BaseController, public IObject {
 public:
  static const ClassID& StaticClassId();  // "OL_LobbyUnloadMainController", parent OL_BaseController

  using OL_BaseController::OL_BaseController;
  ~OL_LobbyUnloadMainController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void Update(float frameTime) override;
  void OnNotify(IObject* source, int code, int value) override {
    (void)source;
    (void)code;
    (void)value;
  }

  bool HasProceeded() const { return m_bProceeded != 0; }

 private:
  KIV::uint8 m_bProceeded = 0;
};
