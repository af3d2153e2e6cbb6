#pragma once
// The controllers of the loading pages and of the current players' panel.
//
// OpenLoadingPageMainController opens the loading page: the first time (the page was not open yet)
// the loading manager hears kind 0 and the controller sends "PROCEED"; game sounds stop, profile
// changes and invitations wait, the application enters its loading mode.
// CloseLoadingPageMainController closes it: the manager hears kind 3, the application leaves its
// loading mode; once the loading view is done (kind 4, or kind 3 when the page's "UseNewView" is
// true) the event "CloseLoadingFinished" is raised with the page's "LoadingFinishedParamId", the
// controller sends "PROCEED" and profile changes and invitations go on.
// CurrentPlayerInfoController writes the current players into the shared data view
// "CurrentPlayerInfoDV" when its page is entered.
#include "flow/controllers/ViewController.h"
#include "genericlib/IObject.h"

const ClassID& OpenLoadingPageMainControllerClassId();
const ClassID& CloseLoadingPageMainControllerClassId();
const ClassID& CurrentPlayerInfoControllerClassId();

// The parameter record of "CloseLoadingFinished".
struct SCloseLoadingFinishedParam {
  CObjectId Id;
  static KIV::Metadata::Class* GetMetadata();
};

class OpenLoadingPageMainController : public ViewController, public IObject {
 public:
  explicit OpenLoadingPageMainController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  ~OpenLoadingPageMainController() override;
  const ClassID& GetClassID() const override { return OpenLoadingPageMainControllerClassId(); }
  void OnEnter() override;
  void OnExit() override;
  void OnNotify(IObject* source, int kind, int value) override;
};

class CloseLoadingPageMainController : public ViewController, public IObject {
 public:
  explicit CloseLoadingPageMainController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  ~CloseLoadingPageMainController() override;
  const ClassID& GetClassID() const override { return CloseLoadingPageMainControllerClassId(); }
  void OnEnter() override;
  void OnExit() override;
  void HandleAction(const ActionName& name, const KIV::GVariant& argument, const CObjectId& source) override;
  void OnNotify(IObject* source, int kind, int value) override;
  const CObjectId& GetLoadingFinishedId() const { return m_oLoadingFinished; }

 private:
  void Finish();

  CObjectId m_oLoadingFinished;
  bool m_bFinished = false;
};

class CurrentPlayerInfoController : public ViewController {
 public:
  explicit CurrentPlayerInfoController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return CurrentPlayerInfoControllerClassId(); }
  void OnEnter() override { Refresh(); }
  void OnReenter() override { Refresh(); }

 private:
  void Refresh();
};

// The creators of the base controller and of these three, under their class identifiers.
void RegisterMenuViewControllers(CFSMFactory* factory);
