// Page controllers: where a page's actions go (refresh, dialogs, the controller tree, the forward
// target), the providers of the layer group, the behaviours' requests, parameters, the data package
// and layer messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "flow/controllers/ViewController.h"
#include "flow/dialogs/DialogHelper.h"
#include "flow/dialogs/DialogManager.h"
#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/menu/MenuInterfaces.h"
#include "kiv/meta/MetadataRegistry.h"
#include "widgets/dataview/IModel.h"

namespace view_controller_tests {

using Log = std::vector<std::string>;
using Name = ViewController::ActionName;

// Notes every action that reaches OnAction, with the controller's tag.
class Recorder : public ViewController {
 public:
  Recorder(Log* log, const char* tag, IDataRequester* requester = nullptr,
           KIV::MetadataRegistryContext* context = nullptr, IFSMTransitionHandler* sink = nullptr)
      : ViewController(requester, context, sink, nullptr), m_log(log), m_tag(tag) {}
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override {
    // An integer argument adds " int" even when its value is 0, as the type is tested and not the
    // value. An empty variant leaves the name alone: "main BACK".
    m_log->push_back(m_tag + " " + name.c_str() + (argument.GetType() == KIV::kVariantInt ? " int" : ""));
  }
  void OnLayerMessage(const LayerMessage& message) override {
    m_log->push_back(m_tag + " message " + std::to_string(message.first));
  }

 private:
  Log* m_log;
  std::string m_tag;
};

class Requester : public IDataRequester {
 public:
  void RequestData(void* argument) override { requests.push_back(argument); }
  bool OnModelChanged(Widgets::DataView::IModel*) override { return false; }
  std::vector<void*> requests;
};

class Sink : public IFSMTransitionHandler {
 public:
  // "post " marks labels that were posted; a plain "PROCEED" in the log shows that the label came
  // through ProcessLabel.
  void PostLabel(const char* label) override { labels.push_back(std::string("post ") + label); }
  void ProcessLabel(const char* label) override { labels.push_back(label); }
  void SendAction(const char*) override {}
  Log labels;
};

// A view-like provider offering "SendBehaviourAction" (or nothing).
class Provider : public Widgets::IActionProvider {
 public:
  // With offers false m_entry keeps an empty handler, so FindAction has no usable entry for the
  // known identifier either.
  Provider(Log* log, const char* tag, bool offers) {
    if (!offers) return;
    // The tag is copied into the handler, which thus does not depend on the caller's text. The log
    // is held by pointer and must outlive the handler.
    m_entry.handler = [log, tag = std::string(tag)](const Parameters& parameters) {
      std::string line = tag + " got";
      // A parameter adds a space and its text, so the number of parameters shows too: the single
      // string "Blink" gives "low got Blink".
      for (const KIV::GVariant& value : parameters) line += std::string(" ") + value.GetString().c_str();
      log->push_back(line);
    };
  }
  void RegisterActions() override {}
  // The result is a reference, so an unknown identifier is answered with the member m_none and not
  // with a temporary. It stays valid as long as the provider.
  const ActionEntry& FindAction(const CObjectId& id) const override {
    return id == CObjectId("SendBehaviourAction") ? m_entry : m_none;
  }

 private:
  ActionEntry m_entry;
  ActionEntry m_none;
};

class ViewControllerTest : public ::testing::Test {
 protected:
  // The dialog manager is a singleton shared by the whole test program. Destroying it before and
  // after keeps a dialog asked for in one test from still being pending in the next.
  void SetUp() override { KIV::TSingleton<DialogManager>::DestroyInstance(); }
  void TearDown() override { KIV::TSingleton<DialogManager>::DestroyInstance(); }
};

TEST_F(ViewControllerTest, RefreshOnlyRefreshesThePage) {
  Log log;
  Recorder target(&log, "target");
  dialogtest::FakeViews views;
  DialogHelper helper;
  // The dialog is bound to the very name of the action, and a sub-controller and a forward target
  // are set up below. The silence that follows therefore comes from how REFRESH is treated, not
  // from a lack of receivers.
  helper.SetDialog("REFRESH", "RefreshDialog");

  Recorder bare(&log, "bare");
  bare.AddSubController(MemNew<Recorder>(&log, "sub"));
  bare.SetDialogHelper(&helper);
  bare.SetForwardTarget(&target);
  bare.SetForwarding(true);
  EXPECT_EQ(bare.ProcessAction(Name("REFRESH"), KIV::GVariant(), CObjectId()), 0);
  EXPECT_TRUE(log.empty()) << "no handler, sub-controller or forward target hears it";
  EXPECT_FALSE(helper.IsPending()) << "and no dialog is shown";

  Requester page;
  KIV::MetadataRegistryContext context;
  Recorder withPage(&log, "page", &page, &context);
  EXPECT_EQ(withPage.ProcessAction(Name("REFRESH"), KIV::GVariant(), CObjectId()), 1);
  ASSERT_EQ(page.requests.size(), 1u);
  EXPECT_EQ(page.requests[0], &context) << "the page refreshes with the controller's context";
  EXPECT_TRUE(log.empty());
}

TEST_F(ViewControllerTest, ActionsRunDownTheTreeThenToTheForwardTarget) {
  Log log;
  // Locals are destroyed in reverse order, so the target, declared before main, outlives the
  // controller that is given its address.
  Recorder target(&log, "target");
  Recorder main(&log, "main");
  main.AddSubController(MemNew<Recorder>(&log, "sub1"));
  main.AddSubController(MemNew<Recorder>(&log, "sub2"));
  KIV::GVariant zero;
  // An integer 0 is a value, unlike an empty variant: " int" in all three lines shows that the
  // argument travels down with the name.
  zero.SetInt(0);

  main.ProcessAction(Name("PROCEED"), zero, CObjectId());
  EXPECT_EQ(log, (Log{"main PROCEED int", "sub1 PROCEED int", "sub2 PROCEED int"})) << "no forwarding yet";

  log.clear();
  main.SetForwardTarget(&target);
  main.ProcessAction(Name("PROCEED"), zero, CObjectId());
  EXPECT_EQ(log.size(), 3u) << "a target alone is not forwarding";

  log.clear();
  // Target and switch are both needed. With the target alone the log had three lines; now a fourth
  // follows, after the sub-controllers.
  main.SetForwarding(true);
  main.ProcessAction(Name("BACK"), KIV::GVariant(), CObjectId());
  EXPECT_EQ(log, (Log{"main BACK", "sub1 BACK", "sub2 BACK", "target BACK"}));
}

TEST_F(ViewControllerTest, AnActionBoundToADialogShowsItAndStillReachesTheForwardTarget) {
  Log log;
  dialogtest::FakeViews views;
  DialogHelper helper;
  helper.SetDialog("quit", "QuitDialog");
  // Two steps lead to the dialog: the action ASK_QUIT is the trigger of the key "quit", and that
  // key is bound to QuitDialog. Action and key differ, so looking the action up as a key would
  // find nothing.
  helper.SetTrigger("quit", "ASK_QUIT");
  Recorder target(&log, "target");
  Recorder controller(&log, "page");
  controller.AddSubController(MemNew<Recorder>(&log, "sub"));
  controller.SetDialogHelper(&helper);
  controller.SetForwardTarget(&target);
  controller.SetForwarding(true);

  controller.ProcessAction(Name("ASK_QUIT"), KIV::GVariant(), CObjectId());
  EXPECT_TRUE(helper.IsPending()) << "the trigger shows the dialog of its key";
  // Showing the dialog takes the place of the handlers in the page's own tree but not of the
  // forwarding step. The target has no dialog helper, so its OnAction hears the action.
  EXPECT_EQ(log, (Log{"target ASK_QUIT"})) << "not OnAction of the page or its sub-controller";

  // Without a dialog helper nothing is shown and the handlers run.
  log.clear();
  controller.SetDialogHelper(nullptr);
  EXPECT_FALSE(controller.ShowDialog("ASK_QUIT"));
  controller.ProcessAction(Name("ASK_QUIT"), KIV::GVariant(), CObjectId());
  EXPECT_EQ(log, (Log{"page ASK_QUIT", "sub ASK_QUIT", "target ASK_QUIT"}));
}

TEST_F(ViewControllerTest, ProvidersKeepTheFirstOfAnIdentifierAlsoInSubControllers) {
  Log log;
  Provider first(&log, "first", true);
  Provider second(&log, "second", true);
  Recorder main(&log, "main");
  auto* sub = MemNew<Recorder>(&log, "sub");
  // The sub-controller joins before a provider is added, so what it finds below was handed down by
  // main's Add calls.
  main.AddSubController(sub);

  main.AddViewProvider(CObjectId("Page"), &first);
  main.AddViewProvider(CObjectId("Page"), &second);
  main.AddControllerProvider(CObjectId("Ctrl"), &first);
  main.AddControllerProvider(CObjectId("Ctrl"), &second);
  for (ViewController* controller : {static_cast<ViewController*>(&main), static_cast<ViewController*>(sub)}) {
    EXPECT_EQ(controller->FindViewProvider(CObjectId("Page")), &first);
    EXPECT_EQ(controller->GetViewProviderCount(), 1);
    EXPECT_EQ(controller->GetControllerProviderCount(), 1);
    ActionRequest request = controller->QueryControllerProvider(CObjectId("SendBehaviourAction"), CObjectId("Ctrl"));
    ASSERT_TRUE(request.IsValid());
    // Sent without arguments, once for each controller of the loop. A line "second got" would mean
    // that the later provider had replaced the first.
    request.Send();
  }
  EXPECT_EQ(log, (Log{"first got", "first got"}));

  // Removal runs down the tree as adding did: nothing is removed from sub directly, yet both its
  // counts fall to 0.
  main.RemoveViewProvider(CObjectId("Page"));
  main.RemoveControllerProvider(CObjectId("Ctrl"));
  EXPECT_EQ(sub->GetViewProviderCount(), 0);
  EXPECT_EQ(sub->GetControllerProviderCount(), 0);
  EXPECT_FALSE(main.QueryProvider(CObjectId("SendBehaviourAction"), CObjectId("Page")).IsValid());
  EXPECT_FALSE(main.QueryDefaultProvider(CObjectId("SendBehaviourAction")).IsValid());
}

TEST_F(ViewControllerTest, BehaviourActionsGoToEveryViewProviderThatOffersTheRequest) {
  Log log;
  Recorder target(&log, "target");
  Recorder controller(&log, "page");
  controller.SendBehaviourAction(Name("Blink"), KIV::GVariant(), CObjectId());
  EXPECT_TRUE(log.empty()) << "no providers, nothing sent";

  // Sorted by identifier: the first provider is the one of the lowest identifier.
  CObjectId ids[3] = {CObjectId("PageA"), CObjectId("PageB"), CObjectId("PageC")};
  // The order of identifiers need not follow their text, so they are sorted before the roles low,
  // mid and high are given out.
  std::sort(ids, ids + 3, CObjectIdLess());
  Provider low(&log, "low", true);
  Provider mid(&log, "mid", false);
  Provider high(&log, "high", true);
  // Added from the highest to the lowest, so "low" before "high" in the log comes from the
  // identifiers and not from the order of adding.
  controller.AddViewProvider(ids[2], &high);
  controller.AddViewProvider(ids[1], &mid);
  controller.AddViewProvider(ids[0], &low);
  controller.SendBehaviourAction(Name("Blink"), KIV::GVariant(), CObjectId());
  // mid has no handler and is passed over without ending the round. The name is the one parameter
  // sent, as the empty argument adds none: another would leave at least a space at the end of the
  // line.
  EXPECT_EQ(log, (Log{"low got Blink", "high got Blink"}));

  // The first provider offers no request: nothing is sent, the forward target still hears it.
  log.clear();
  Recorder other(&log, "other");
  Provider none(&log, "none", false);
  other.AddViewProvider(ids[0], &none);
  // high offers the request and is still not asked, because the provider of the lowest identifier
  // decides whether anything is sent. Compare mid above, which lacked the request in second place
  // and was merely skipped.
  other.AddViewProvider(ids[1], &high);
  other.SetForwardTarget(&target);
  other.SetForwarding(true);
  target.AddViewProvider(ids[0], &low);
  other.SendBehaviourAction(Name("Blink"), KIV::GVariant(), CObjectId());
  EXPECT_EQ(log, (Log{"low got Blink"})) << "only through the forward target's providers";
}

TEST_F(ViewControllerTest, OfferedRequestsAnswerThroughTheProviderSide) {
  Log log;
  Recorder controller(&log, "page");
  Widgets::IActionProvider::ActionEntry entry;
  entry.handler = [&log](const Widgets::IActionProvider::Parameters& p) { log.push_back("chosen " + std::to_string(p.Count())); };
  controller.OfferAction(CObjectId("ChooseRider"), entry);
  // An action that was not offered gives an entry with an empty handler, so the handler has to be
  // tested before it is called.
  EXPECT_FALSE(static_cast<bool>(controller.GetActionRequest(CObjectId("Other")).handler));

  // One controller is another's provider.
  Recorder main(&log, "main");
  main.AddControllerProvider(CObjectId("RiderCtrl"), &controller);
  ActionRequest request = main.QueryControllerProvider(CObjectId("ChooseRider"), CObjectId("RiderCtrl"));
  ASSERT_TRUE(request.IsValid());
  KIV::GVariant rider;
  rider.SetInt(3);
  request.AddArgument(rider);
  request.Send();
  EXPECT_EQ(log, (Log{"chosen 1"}));
  // Here the provider is missing and not the action; the request comes back invalid, which IsValid
  // tells before it is sent.
  EXPECT_FALSE(main.QueryControllerProvider(CObjectId("ChooseRider"), CObjectId("Nobody")).IsValid());
}

TEST_F(ViewControllerTest, ParametersAreReadByName) {
  Log log;
  Recorder controller(&log, "page");
  KIV::GVariant value;
  EXPECT_FALSE(controller.GetParam("Speed", value)) << "no parameters";

  ViewParams params;
  KIV::GVariant number;
  number.SetInt(7);
  SetViewParam(params, "Speed", number);
  KIV::GVariant text;
  text.SetString("Fast");
  SetViewParam(params, "Mode", text);
  controller.AddSubController(MemNew<Recorder>(&log, "sub"));
  controller.SetParams(&params);

  ASSERT_TRUE(controller.GetParam("Speed", value));
  EXPECT_EQ(value.GetInt(), 7);
  // An unknown name is reported like missing parameters, by the result, so that has to be checked
  // before the value is read.
  EXPECT_FALSE(controller.GetParam("Missing", value));
  KIV::TString<char> out;
  ASSERT_TRUE(controller.GetSubController(0)->GetParamString("Mode", out)) << "sub-controllers share them";
  EXPECT_STREQ(out.c_str(), "Fast");
}

// The state that handed its parameters over may go first (a race's machine goes with the race while
// the layers' controllers leave only as the next state enters): the controllers still read them.
TEST_F(ViewControllerTest, ParametersOutliveTheStateThatGaveThem) {
  Log log;
  Recorder controller(&log, "page");
  controller.AddSubController(MemNew<Recorder>(&log, "sub"));
  {
    // The parameters die at the end of this block. A controller that had kept just the pointer
    // given to SetParams would read freed memory in the checks below, and so would its
    // sub-controller.
    auto params = std::make_unique<ViewParams>();
    KIV::GVariant text;
    text.SetString("Replay");
    SetViewParam(*params, "ActionOnExit", text);
    controller.SetParams(params.get());
  }
  KIV::TString<char> out;
  ASSERT_TRUE(controller.GetParamString("ActionOnExit", out));
  EXPECT_STREQ(out.c_str(), "Replay");
  ASSERT_TRUE(controller.GetSubController(0)->GetParamString("ActionOnExit", out));
  EXPECT_STREQ(out.c_str(), "Replay");
  controller.SetParams(nullptr);
  EXPECT_FALSE(controller.GetParamString("ActionOnExit", out)) << "no parameters once taken away";
}

TEST_F(ViewControllerTest, ResultsGoToTheActionSinkDownTheTree) {
  Log log;
  Sink first;
  Sink second;
  Recorder main(&log, "main", nullptr, nullptr, &first);
  auto* sub = MemNew<Recorder>(&log, "sub");
  main.AddSubController(sub);
  main.SendAction("PROCEED");
  // Set on main after sub has joined. sub was built without a sink, yet its BACK lands in second,
  // while first keeps the label sent before the change.
  main.SetActionSink(&second);
  sub->SendAction("BACK");
  EXPECT_EQ(first.labels, (Log{"PROCEED"}));
  EXPECT_EQ(second.labels, (Log{"BACK"}));
}

TEST_F(ViewControllerTest, TheDataPackageIsPublishedAndWithdrawn) {
  Log log;
  KIV::MetadataRegistryContext context;
  DynamicMetadataClass package("Input");
  package.AddProperty(MakeDynamicProperty<char*>("Rider"));
  // Allocate comes before the registration because the entry published below holds the address of
  // the package's instance.
  ASSERT_TRUE(package.Allocate());
  {
    // The controller gets a scope of its own, as its end is what withdraws the entry. The context
    // and the package are declared outside and outlive it.
    Recorder controller(&log, "page", nullptr, &context);
    controller.RegisterDataPackage(&package);
    const KIV::MetadataRegistryContext::Entry* entry = context.GetEntry("DataPackage");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_pObject, package.GetInstance());
  }
  EXPECT_EQ(context.GetEntry("DataPackage"), nullptr);
}

class Watcher : public LayerMessageObserver {
 public:
  Watcher(Log* log, const char* tag) : subscription(this), m_log(log), m_tag(tag) {}
  void OnLayerMessage(const LayerMessage& m) override {
    // Both numbers come first, then the sender's class and the target if they match: 4 and 5 give
    // "a 4,5 from a controller to all". The test names no sender class, so the controller fills it
    // in.
    m_log->push_back(m_tag + " " + std::to_string(m.first) + "," + std::to_string(m.second) +
                     (m.senderClass == ViewControllerClassId().GetId() ? " from a controller" : "") +
                     (m.target == LayerMessageAllTarget() ? " to all" : ""));
  }
  SubscriberHelper<LayerMessageObserver> subscription;

 private:
  Log* m_log;
  std::string m_tag;
};

TEST_F(ViewControllerTest, LayerMessagesReachTheListenersInOrder) {
  Log log;
  Watcher a(&log, "a");
  Watcher b(&log, "b");
  {
    // The publisher goes before its two subscribers. Its end has to detach them, or their helpers
    // would be left tied to a publisher that no longer exists.
    Recorder controller(&log, "page");
    a.subscription.Subscribe(&controller.GetListeners());
    b.subscription.Subscribe(&controller.GetListeners());
    controller.NotifyListeners(CObjectId("Item"), 4, 5, LayerMessageAllTarget());
  }
  EXPECT_EQ(log, (Log{"a 4,5 from a controller to all", "b 4,5 from a controller to all"}));
  EXPECT_FALSE(a.subscription.IsSubscribed()) << "the controller's end detaches its listeners";
}

}  // namespace view_controller_tests
