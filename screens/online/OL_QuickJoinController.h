#pragma once
// OL_QuickJoinController: the way back from a page that waits for the match-maker. "GO_BACK" leaves
// the session or cancels the match-making; the online menu comes back only once the match-maker is
// idle again (or has failed), so that the next request finds it free.
#include "screens/online/OL_BaseController.h"

class OL_QuickJoinController : public OL_BaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_QuickJoinController", parent OL_BaseController

  using OL_BaseController::OL_BaseController;
  ~OL_QuickJoinController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  void Update(float frameTime) override;

  bool IsCancelling() const { return m_bCancelling != 0; }

 private:
  KIV::uint8 m_bCancelling = 0;
};
