// The loading pages' controllers and the loading manager: when the flow moves on ("PROCEED"), what
// the other loading parts hear, what the application is asked to do, and the event raised once the
// loading page has gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/controllers/LoadingControllers.h"
#include "flow/controllers/LoadingManager.h"
#include "flow/layers/LayerManager.h"
#include "flow/macro/MacroController.h"
#include "flow/menu/MenuInterfaces.h"
#include "genericlib/events/EventRegistry.h"
#include "modules/ModuleInterfaces.h"
#include "modules/OnlineSaveModules.h"
#include "modules/online/InviteModule.h"
#include "widgets/dataview/GenericDataView.h"
#include "widgets/dataview/GenericDataViewArray.h"
#include "widgets/dataview/WrappedProperty.h"

namespace loading_controller_tests {

using Log = std::vector<std::string>;

// Stands in for the action sink and writes down just the labels that are processed at once; a
// posted label or a sent action leaves no trace, so an expected log with "sent PROCEED" also
// proves by which call it was sent.
class Sink : public IFSMTransitionHandler {
 public:
  explicit Sink(Log* log) : m_log(log) {}
  void PostLabel(const char*) override {}
  void ProcessLabel(const char* label) override { m_log->push_back(std::string("sent ") + label); }
  void SendAction(const char*) override {}

 private:
  Log* m_log;
};

// What the other loading parts (the loading views) hear from the manager.
class Listener : public IObject {
 public:
  explicit Listener(Log* log) : m_log(log) {}
  // Keeps the kind and drops the sender and the value, so the logs below read as a sequence of
  // manager kinds: 0 when the page opens, 3 when it closes, 4 when the view is done.
  void OnNotify(IObject*, int kind, int) override { m_log->push_back("heard " + std::to_string(kind)); }

 private:
  Log* m_log;
};

class Profiles : public IProfileChangeModule {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  explicit Profiles(Log* log) : m_log(log) {}
  void SetTarget(CMacroController*) override {}
  CMacroController* ClearTarget(CMacroController*) override { return nullptr; }
  // The false answer does not hold the controller up: the expected logs still go on to "invites
  // wait" after this entry.
  bool Block() override {
    m_log->push_back("profiles blocked");
    return false;
  }
  void Pause() override {}
  void Resume() override {}
  bool IsSignOutPending() const override { return false; }
  void Unblock() override { m_log->push_back("profiles unblocked"); }
  void NotifyTarget() override {}

 private:
  Log* m_log;
};

class Invites : public InviteModule {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  explicit Invites(Log* log) : m_log(log) {}
  void Suspend() override { m_log->push_back("invites wait"); }
  void Resume() override { m_log->push_back("invites resume"); }

 private:
  Log* m_log;
};

// The parent identifier matters more than the name: a macro controller files a module under the
// interfaces its class names, so the loading controllers find this one as an IProfileChangeModule.
const ClassID Profiles::s_ClassID("TestProfiles", &IProfileChangeModule::s_ClassID);
// The C++ base is InviteModule, but the identifier hangs directly below IInviteModule, and that is
// the key the module is found under.
const ClassID Invites::s_ClassID("TestInvites", &IInviteModule::s_ClassID);

// Collects the "CloseLoadingFinished" events.
class FinishedHandler : public EventRegistry::AbstractHandler {
 public:
  // Subscribes on construction, so a test has to create the handler before the closing controller
  // is entered or it would miss the event.
  explicit FinishedHandler(Log* log) : m_log(log) { Subscribe("CloseLoadingFinished"); }
  void OnEvent(EventRegistry::EventNode*, const KIV::Metadata::Class*, void* params) override {
    // The parameter arrives untyped, and the cast holds because the handler subscribes to this one
    // event. An identifier other than the empty one is logged as the result of comparing it with
    // "Race": "finished 1" for a match, "finished 0" for a different one.
    const auto* param = static_cast<const SCloseLoadingFinishedParam*>(params);
    m_log->push_back(param->Id.IsEmpty() ? "finished (no id)" : "finished " + std::to_string(param->Id == CObjectId("Race")));
  }

 private:
  Log* m_log;
};

class LoadingControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_manager = CZL_LoadingManager::GetInstance();
    ASSERT_NE(m_manager, nullptr);
    // The manager is a single shared object that outlives a test. TearDown resets the open flag
    // but not the busy one, so both are put into a known state here.
    m_manager->SetOpen(false);
    m_manager->SetBusy(false);
    m_manager->AddObserver(&m_listener);
    LoadingHooks::Hooks hooks;
    hooks.enterLoadingMode = [this] { m_log.push_back("loading mode on"); };
    hooks.leaveLoadingMode = [this] { m_log.push_back("loading mode off"); };
    // The question marks trap a wrong argument: raising has to pass true and lowering false, and
    // any other pairing logs a text that no expectation contains.
    hooks.raiseCounter = [this](bool up) { m_log.push_back(up ? "counter up" : "counter down?"); };
    hooks.lowerCounter = [this](bool up) { m_log.push_back(up ? "counter up?" : "counter down"); };
    LoadingHooks::Install(hooks);
    m_macro.AddModule(&m_profiles);
    m_macro.AddModule(&m_invites);
  }
  // The hooks capture this fixture and the manager holds the address of its listener; both outlive
  // the fixture, so they have to let go before its members are destroyed.
  void TearDown() override {
    LoadingHooks::Uninstall();
    m_manager->RemoveObserver(&m_listener);
    m_manager->SetOpen(false);
  }
  ViewControllerCreationArgs Args() {
    ViewControllerCreationArgs args;
    args.actionSink = &m_sink;
    args.macroController = &m_macro;
    return args;
  }

  // Declared first because the members below keep its address; it is therefore also destroyed
  // last.
  Log m_log;
  Sink m_sink{&m_log};
  Listener m_listener{&m_log};
  // Outlives its modules, which leave it when they go.
  CMacroController m_macro{nullptr};
  Profiles m_profiles{&m_log};
  Invites m_invites{&m_log};
  CZL_LoadingManager* m_manager = nullptr;
};

TEST_F(LoadingControllerTest, OpeningTheLoadingPageProceedsOnceAndHoldsTheRest) {
  OpenLoadingPageMainController open(Args());
  open.OnEnter();
  // The manager's announcement comes first and PROCEED follows while OnEnter is still running.
  // Only then are profile changes and invites held, the loading mode entered and the counter
  // raised.
  EXPECT_EQ(m_log, (Log{"heard 0", "sent PROCEED", "profiles blocked", "invites wait", "loading mode on", "counter up"}));
  EXPECT_TRUE(m_manager->IsOpen());
  EXPECT_TRUE(m_manager->IsBusy());
  open.OnExit();

  // Already open: nobody hears it again and the flow waits.
  m_log.clear();
  // Leaving the first controller did not close the page, so this one meets an open manager. It
  // skips "heard 0" and PROCEED but repeats the four holding steps.
  OpenLoadingPageMainController again(Args());
  again.OnEnter();
  EXPECT_EQ(m_log, (Log{"profiles blocked", "invites wait", "loading mode on", "counter up"}));
  again.OnExit();

  // Another source's kind 0 is not the manager's.
  m_log.clear();
  IObject stranger;
  again.OnNotify(&stranger, CZL_LoadingManager::kPageOpened, 0);
  EXPECT_TRUE(m_log.empty());
}

TEST_F(LoadingControllerTest, ClosingFinishesWhenTheViewIsDoneWithTheEmptyIdentifierByDefault) {
  // Opens the page behind the controller's back. This does not notify the listener, which is why
  // the first entry expected below is "heard 3".
  m_manager->SetOpen(true);
  // The events get a log of their own, so their order relative to the entries of m_log is not
  // checked.
  Log events;
  FinishedHandler handler(&events);
  CloseLoadingPageMainController close(Args());
  close.OnEnter();
  // Entering announces the closing and leaves the loading mode, but PROCEED and the release of
  // profiles and invites wait for the view's answer.
  EXPECT_EQ(m_log, (Log{"heard 3", "loading mode off"}));
  EXPECT_FALSE(m_manager->IsOpen());
  EXPECT_TRUE(events.empty()) << "the loading view is not done yet";

  m_log.clear();
  // The test plays the loading view here and reports that its closing is done.
  m_manager->Notify(CZL_LoadingManager::kCloseDone, 0);
  EXPECT_EQ(events, (Log{"finished (no id)"}));
  EXPECT_EQ(m_log, (Log{"heard 4", "sent PROCEED", "profiles unblocked", "invites resume"}));

  m_log.clear();
  m_manager->Notify(CZL_LoadingManager::kCloseDone, 0);
  EXPECT_EQ(m_log, (Log{"heard 4"})) << "once per page";
  close.OnExit();
  // The counter raised on opening is lowered on leaving the closing page, not when the view
  // reports.
  EXPECT_EQ(m_log.back(), "counter down");
}

TEST_F(LoadingControllerTest, ANewViewFinishesAtOnceWithThePagesIdentifier) {
  ViewParams params;
  KIV::GVariant id;
  id.SetId(CObjectId("Race"));
  SetViewParam(params, "LoadingFinishedParamId", id);
  KIV::GVariant yes;
  yes.SetBool(true);
  // With this parameter true the controller waits for no kCloseDone: event, PROCEED and release
  // happen inside OnEnter, and the loading mode is left after them instead of before.
  SetViewParam(params, "UseNewView", yes);
  Log events;
  FinishedHandler handler(&events);
  CloseLoadingPageMainController close(Args());
  // The parameters have to be set before OnEnter, because in this mode the whole closing runs
  // inside that call.
  close.SetParams(&params);
  close.OnEnter();
  EXPECT_EQ(events, (Log{"finished 1"}));
  EXPECT_EQ(close.GetLoadingFinishedId(), CObjectId("Race"));
  EXPECT_EQ(m_log, (Log{"heard 3", "sent PROCEED", "profiles unblocked", "invites resume", "loading mode off"}));

  // Only "PROCEED" of the page's actions goes on.
  m_log.clear();
  close.ProcessAction(ViewController::ActionName("BACK"), KIV::GVariant(), CObjectId());
  // The action is passed on although PROCEED was already sent on entry; the once-per-page rule
  // applies to the view's report, not to actions.
  close.ProcessAction(ViewController::ActionName("PROCEED"), KIV::GVariant(), CObjectId());
  EXPECT_EQ(m_log, (Log{"sent PROCEED"}));
}

// The value holds the same text "Race" as the test above, but as a string instead of an
// identifier. It is not converted, and the finished identifier stays empty.
TEST_F(LoadingControllerTest, AnIdentifierOfAnotherTypeIsIgnored) {
  ViewParams params;
  KIV::GVariant text;
  text.SetString("Race");
  SetViewParam(params, "LoadingFinishedParamId", text);
  CloseLoadingPageMainController close(Args());
  close.SetParams(&params);
  close.OnEnter();
  EXPECT_TRUE(close.GetLoadingFinishedId().IsEmpty());
}

// The current players' panel.

class Players : public IPlayerProfileModule {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  int GetFirstPad() override { return 0; }
  // Hands out its whole list and answers false when that list is empty. It does not cut the list
  // to the panel's size, so fitting three names into two places is left to the controller.
  bool GetCurrentPlayerValues(KIV::CGrowableArray<KIV::GVariant>& out) override {
    out = values;
    return !values.IsEmpty();
  }
  KIV::CGrowableArray<KIV::GVariant> values;
};
const ClassID Players::s_ClassID("TestPlayers", &IPlayerProfileModule::s_ClassID);

// The shared data view "CurrentPlayerInfoDV" with its array "CurrentPlayers" of two texts.
class PanelViews : public Layers::IDataViewSource {
 public:
  // Ignores the requested identifier and builds the same shape each time. The property given to
  // the array sets the item type that TextAt casts back to.
  Widgets::DataView::IModel* CreateDataView(const CObjectId&) override {
    auto* view = new Widgets::DataView::GenericDataView();
    auto* players = new Widgets::DataView::GenericDataViewArray(new Widgets::DataView::WrappedProperty<KIV::TString<char>>());
    players->Resize(2);
    view->AddChildByName("CurrentPlayers", players);
    return view;
  }
};

// Answers "?" when the array or the item is missing or of another type, which keeps that case
// apart from an item whose text is empty.
std::string TextAt(Widgets::DataView::IModel* panel, unsigned index) {
  auto* players = dynamic_cast<Widgets::DataView::IArrayModel*>(panel->GetChild(CObjectId("CurrentPlayers")));
  auto* item = players != nullptr ? dynamic_cast<Widgets::DataView::WrappedProperty<KIV::TString<char>>*>(players->GetItem(index)) : nullptr;
  return item != nullptr ? item->value.c_str() : "?";
}

TEST(CurrentPlayerInfoControllerTest, WritesAsManyPlayersAsThePanelHoldsOnEntryAndReentry) {
  Layers::LayerManager* layers = Layers::LayerManager::GetInstance();
  PanelViews views;
  layers->SetDataViewSource(&views);
  // The view is acquired before the controller exists and released at the end with the same pair
  // of identifiers.
  Widgets::DataView::IModel* panel = layers->AcquireSharedDataView(CObjectId("CurrentPlayerInfoDV"), CObjectId("Menu"));
  ASSERT_NE(panel, nullptr);
  CMacroController macro(nullptr);
  ViewControllerCreationArgs args;
  args.macroController = &macro;
  CurrentPlayerInfoController controller(args);
  controller.OnEnter();
  EXPECT_EQ(TextAt(panel, 0), "") << "no profiles: nothing written";
  {
    // The inner scope destroys the module before the macro controller it was added to.
    Players players;
    for (const char* name : {"Ann", "Bob", "Cid"}) {
      KIV::GVariant value;
      value.SetString(name);
      players.values.PushBack(value);
    }
    macro.AddModule(&players);
    controller.OnEnter();
    EXPECT_EQ(TextAt(panel, 0), "Ann");
    EXPECT_EQ(TextAt(panel, 1), "Bob") << "the third has no place";
    players.values[0].SetString("Dee");
    // Only the module's list has changed, so "Dee" on the panel shows that re-entry asks the
    // module again instead of writing remembered names.
    controller.OnReenter();
    EXPECT_EQ(TextAt(panel, 0), "Dee");
  }
  layers->ReleaseSharedDataView(CObjectId("CurrentPlayerInfoDV"), CObjectId("Menu"));
  // The layer manager is shared and the source is a local object, so the pointer is taken back
  // before the source goes.
  layers->SetDataViewSource(nullptr);
}

}  // namespace loading_controller_tests
