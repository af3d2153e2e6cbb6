#pragma once
// OL_InviteDialogResponseMainController: answers the password dialog of an invitation to a protected
// session. A typed password reaches the match-maker as its hash; an empty, refused or cancelled one
// becomes a fixed password no session uses, so that the join fails as a wrong password instead of
// joining without one. "REENTER" goes to the menu state either way.
#include <string>

#include "screens/online/OL_BaseController.h"

class OL_InviteDialogResponseMainController : public OL_BaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_InviteDialogResponseMainController", parent OL_BaseController
  // 24 characters that no session's password is.
  static const std::u16string& GetFailurePassword();

  using OL_BaseController::OL_BaseController;
  ~OL_InviteDialogResponseMainController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }

  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
};
