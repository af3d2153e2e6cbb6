#pragma once
// OL_LobbyListController: the list of found matches on the search results page ("Lobbies" of
// "OL_LobbyListDataView"): one row per found session once the search completes, the selection
// reported to the page's root, and the row drop-down.
//
// A found session's host name and match description come from the online service: the name is
// shown bounded, an out-of-range retire rate as 0.
#include "genericlib/IObject.h"
#include "screens/common/PageContract.h"
#include "screens/online/OL_BaseController.h"

class OL_LobbyListController : public OL_BaseController, public IObject {
 public:
  static const ClassID& StaticClassId();  // "OL_LobbyListController", parent OL_BaseController
  static constexpr const char* kDataViewId = "OL_LobbyListDataView";
  static constexpr const char* kListName = "LobbyList";
  static constexpr KIV::uint32 kMaxRetireRate = 100;

  explicit OL_LobbyListController(const ViewControllerCreationArgs& args);
  ~OL_LobbyListController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  // "CLEAR_ALL_DATA", "GO_BACK", "OPEN_DROPDOWN", "LEFT", "RIGHT".
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  // The search manager's search complete (7).
  void OnNotify(IObject* source, int code, int value) override;
  void OnListEvent(Widgets::ListEventParam& event);

  void FillList();
  void SetDropDownOpen(bool open);
  bool IsDropDownOpen() const { return m_bDropDownOpen != 0; }

 private:
  // Through the page's action path: the list's layer forwards it to the page's root.
  void Raise(const char* action, int argument);

  Screens::ListHandler<OL_LobbyListController> m_ListHandler;
  KIV::int32 m_iLastIndex = -1;
  KIV::uint8 m_bDropDownOpen = 0;
};
