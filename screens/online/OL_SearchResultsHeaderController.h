#pragma once
// OL_SearchResultsHeaderController: the settings panel of the search results page, showing the
// match of the result selected in the lobby list. The list page asks for it with the request
// "ShowLobbyDataAction" and the result's index (negative: nothing selected, the panel is cleared).
#include "screens/online/OL_BaseLobbyHeaderController.h"

class OL_SearchResultsHeaderController : public OL_BaseLobbyHeaderController {
 public:
  static const ClassID& StaticClassId();  // "OL_SearchResultsHeaderController", parent OL_BaseLobbyHeaderController
  static constexpr const char* kShowRequest = "ShowLobbyDataAction";

  explicit OL_SearchResultsHeaderController(const ViewControllerCreationArgs& args);
  ~OL_SearchResultsHeaderController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  // The search page's header shares the lobby header's layout.
  const char* GetViewId() const override { return "LobbyHeaderDataView"; }
  const char* GetDataViewId() const override { return "LobbyHeaderDv"; }
  // The snapshot comes only with a selection.
  void CopySettings() override {}
  void ShowResult(int index);
};
