#pragma once
// OL_MatchParamsMainController: the main part of the match creation and match search pages: it
// scrolls the parameter movie between its two pages, restores the options from the description
// ("RESET"), and after every action tells the view which page is shown. The subclasses handle
// "PROCEED" and the password answers (HandlePageAction).
#include "screens/online/OL_BaseController.h"
#include "screens/online/OnlinePassword.h"

namespace ONLINE {
class MatchData;
}

class OL_MatchParamsMainController : public OL_BaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_MatchParamsMainController", parent OL_BaseController
  static constexpr const char* kParamsClip = "MOV_ContParams";

  OL_MatchParamsMainController(const ViewControllerCreationArgs& args, const char* pageName);
  ~OL_MatchParamsMainController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }

  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  bool IsOnSecondPage() const { return m_bOnSecondPage != 0; }
  bool IsScrolling() const { return m_bScrolling != 0; }

 protected:
  // The page's own actions; true when the action was one of them.
  virtual bool HandlePageAction(const Screens::ActionWords& words) {
    (void)words;
    return false;
  }
  // The switches into the module's description, whose first header word becomes 1; the description,
  // or null without the module, the data view or a description.
  ONLINE::MatchData* WriteSwitchesToMatchData();

 private:
  void PlayScrollLabel(const char* label);

  KIV::uint8 m_bOnSecondPage = 0;
  KIV::uint8 m_bScrolling = 0;
  CObjectId m_PageId;
};
