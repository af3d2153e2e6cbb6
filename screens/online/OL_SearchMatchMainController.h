#pragma once
// OL_SearchMatchMainController: the match search page. "PROCEED" writes the chosen options into the
// search description, gives it to the session search manager as its new request and opens the list
// of found matches ("GOTO_MATCH_LIST").
#include "screens/online/OL_MatchParamsMainController.h"

class OL_SearchMatchMainController : public OL_MatchParamsMainController {
 public:
  static const ClassID& StaticClassId();  // "OL_SearchMatchMainController", parent OL_MatchParamsMainController
  static constexpr const char* kPageName = "OL_SearchMatch";
  // The search parameter the request is started with.
  static constexpr KIV::int32 kSearchParameter = 30;

  explicit OL_SearchMatchMainController(const ViewControllerCreationArgs& args)
      : OL_MatchParamsMainController(args, kPageName) {}
  ~OL_SearchMatchMainController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }

 protected:
  bool HandlePageAction(const Screens::ActionWords& words) override;
};
