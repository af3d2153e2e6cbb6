#pragma once
// OL_BaseController: the base of the online menus' page controllers. To a ViewController it adds the
// current online session (asked of the online manager each time, never kept: a session can end
// under a page), a named action to the page's handler that pages may override, and the shared
// please-wait indicator.
//
// Pages that hear from the online service observe the session, the search manager or a module
// through an IObject of their own; every notification arrives on the main thread.
#include "flow/controllers/ViewController.h"
#include "genericlib/ClassID.h"

namespace ONLINE {
class OnlineSessionBase;
}

class OL_BaseController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "OL_BaseController", parent ViewController
  // The data view of the indicator and its bound flag.
  static constexpr const char* kPleaseWaitDataView = "PleaseWaitDataView";
  static constexpr const char* kPleaseWaitVisible = "IsPleaseWaitVisible";

  explicit OL_BaseController(const ViewControllerCreationArgs& args);
  OL_BaseController(IDataRequester* pageRequester, KIV::MetadataRegistryContext* registryContext,
                    IFSMTransitionHandler* actionSink, CMacroController* macroController);
  ~OL_BaseController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }

  // Null while there is no session.
  virtual ONLINE::OnlineSessionBase* GetOnlineSession() const;
  virtual bool HasOnlineSession() const;
  // To the action handler; dropped without one.
  virtual void SendAction(const char* action);

  // Sets "IsPleaseWaitVisible" of the indicator's data view and commits it; nothing while no page
  // has that data view.
  static void ShowPleaseWait(bool visible);
  // The indicator, then a new search with the search manager's stored query, keeping the last
  // results until the new ones come; false when no search started (no search manager either).
  static bool ShowPleaseWaitAndSearch();
};
