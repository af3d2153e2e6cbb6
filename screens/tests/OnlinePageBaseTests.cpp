// The online pages' base: the current session as the online manager has it (none, a session, none
// again once it ended), named actions to the page's handler, "REFRESH", and the shared please-wait
// indicator with and without its data view.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "online/SearchManagerBase.h"
#include "online/tests/SessionLoopback.h"
#include "screens/online/OL_BaseController.h"
#include "screens/online/OnlinePages.h"
#include "screens/online/OnlinePagesAccess.h"
#include "screens/tests/PageTestSupport.h"

namespace online_page_base_tests {

// The online manager as the pages see it: whatever session and search manager the test gives.
class FakeOnlineAccess : public Screens::IOnlinePagesAccess {
 public:
  // Read afresh on each call, so a test starts or ends a session just by changing the field; the
  // pages need no word of it.
  ONLINE::OnlineSessionBase* GetSession() override { return session; }
  ONLINE::SearchManagerBase* GetSearchManager() override { return search; }
  ONLINE::OnlineSessionBase* session = nullptr;
  ONLINE::SearchManagerBase* search = nullptr;
};

// Records each search start instead of asking a match-maker.
class RecordingSearch : public ONLINE::SearchManagerBase {
 public:
  // The base gets a null because nothing here reaches a match-maker: the three overrides below
  // neither use it nor call the base.
  RecordingSearch() : SearchManagerBase(nullptr) {}
  bool StartSearch(bool dropResults, ONLINE::SessionOrder filter) override {
    starts.push_back({dropResults, filter});
    return answer;
  }
  void BuildQuery(const ONLINE::MatchData&) override {}
  bool ReadFoundSession(const ONLINE::FoundSession&, ONLINE::MatchData&) override { return false; }
  struct Start {
    bool dropResults;
    ONLINE::SessionOrder filter;
  };
  std::vector<Start> starts;
  // What StartSearch returns after it has recorded the call, so a test can check that both
  // outcomes come back to the caller unchanged.
  bool answer = true;
};

// A page that keeps the actions reaching its own handler.
class RecordingPage : public OL_BaseController {
 public:
  using OL_BaseController::OL_BaseController;
  // Copies the text into a string of its own, so the list stays readable after the action name is
  // gone.
  void OnAction(const ActionName& name, const KIV::GVariant&) override { actions.emplace_back(name.c_str()); }
  std::vector<std::string> actions;
};

// The page's view: counts the refreshes it is asked for.
class CountingView : public IDataRequester {
 public:
  void RequestData(void*) override { ++refreshes; }
  bool OnModelChanged(Widgets::DataView::IModel*) override { return false; }
  int refreshes = 0;
};

// A binding of the indicator's flag: the value each commit delivers.
class FlagBinding : public IDataRequester {
 public:
  bool OnModelChanged(Widgets::DataView::IModel* model) override {
    // The cast is unchecked, so this binding may only be attached to a bool property; with another
    // type the value read would be meaningless.
    delivered.push_back(static_cast<Widgets::DataView::WrappedProperty<bool>*>(model)->GetValue());
    return false;
  }
  std::vector<bool> delivered;
};

class OnlinePageBaseTest : public ::testing::Test {
 protected:
  // The pages reach the fixture's own access through a global pointer, which is why TearDown has
  // to clear it before the fixture goes.
  void SetUp() override { Screens::SetOnlinePagesAccess(&access); }
  void TearDown() override {
    Screens::SetOnlinePagesAccess(nullptr);
    // By now the locals of the test body, pages included, are already destroyed, so no page
    // outlives the factory that made it.
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
  }
  // Makes the base page through the factory by class name, as a state would get it. It registers
  // the controllers on each call, and one test calls it twice, so registering again has to be
  // harmless. A null sink gives a page whose actions have nowhere to go.
  pagetest::PagePtr MakeBase(IFSMTransitionHandler* sink) {
    RegisterOnlinePageControllers(CFSMFactory::GetInstance());
    ViewControllerCreationArgs args;
    args.actionSink = sink;
    return pagetest::PagePtr(CFSMFactory::GetInstance()->CreateViewController(CObjectId("OL_BaseController"), args));
  }
  FakeOnlineAccess access;
};

// One page lives through the whole test. Had it kept the session it found when it was made, it
// would still answer null in the loop, or still hold the client's session at the end.
TEST_F(OnlinePageBaseTest, TheSessionIsAskedEachTimeAndIsGoneOnceItEnded) {
  pagetest::PagePtr made = MakeBase(nullptr);
  ASSERT_NE(made, nullptr);
  auto* page = static_cast<OL_BaseController*>(made.get());
  EXPECT_EQ(page->GetOnlineSession(), nullptr) << "before any session";
  EXPECT_FALSE(page->HasOnlineSession());
  EXPECT_FALSE(Screens::IsOnlineSessionHost());

  SessionLoopback::Loopback loop;
  SessionLoopback::Peer host(&loop, SessionLoopback::kHostId);
  SessionLoopback::Peer client(&loop, SessionLoopback::kClientId);
  struct Case {
    SessionLoopback::Peer* peer;
    bool hosts;
  };
  // Having a session and hosting it are separate answers: both peers give the page a session, but
  // only the host's makes IsOnlineSessionHost true.
  for (const Case& c : {Case{&host, true}, Case{&client, false}}) {
    access.session = c.peer->session.get();
    EXPECT_EQ(page->GetOnlineSession(), c.peer->session.get());
    EXPECT_TRUE(page->HasOnlineSession());
    EXPECT_EQ(Screens::IsOnlineSessionHost(), c.hosts);
  }

  access.session = nullptr;
  EXPECT_EQ(page->GetOnlineSession(), nullptr) << "after the session ended";
  EXPECT_FALSE(page->HasOnlineSession());
  EXPECT_FALSE(Screens::IsOnlineSessionHost());

  // The order matters: the access is taken away first and the fake given a session after, so a
  // page that still asked the old access would find one and fail.
  Screens::SetOnlinePagesAccess(nullptr);
  access.session = host.session.get();
  EXPECT_FALSE(page->HasOnlineSession()) << "no online manager: no session";
}

TEST_F(OnlinePageBaseTest, NamedActionsReachTheHandlerAndAreDroppedWithoutOne) {
  pagetest::LabelSink sink;
  pagetest::PagePtr withSink = MakeBase(&sink);
  pagetest::PagePtr withoutSink = MakeBase(nullptr);
  ASSERT_NE(withSink, nullptr);
  ASSERT_NE(withoutSink, nullptr);
  static_cast<OL_BaseController*>(withSink.get())->SendAction("PROCEED");
  static_cast<OL_BaseController*>(withSink.get())->SendAction("BACK");
  // This send must neither crash nor turn up in the other page's sink, which therefore ends with
  // two labels, in the order sent.
  static_cast<OL_BaseController*>(withoutSink.get())->SendAction("PROCEED");
  EXPECT_EQ(sink.labels, (pagetest::Labels{"PROCEED", "BACK"}));
}

TEST_F(OnlinePageBaseTest, RefreshRefreshesTheViewAndNeverReachesThePagesOwnHandler) {
  CountingView view;
  RecordingPage page(&view, nullptr, nullptr, nullptr);
  // The result 1 marks the action as handled. That the page's own OnAction was passed over shows
  // further down, where its list holds the later action alone.
  EXPECT_EQ(page.ProcessAction(ViewController::ActionName("REFRESH"), KIV::GVariant(), CObjectId()), 1);
  EXPECT_EQ(view.refreshes, 1);
  pagetest::Act(page, "CONFIRM_LEAVE_RACE");
  EXPECT_EQ(page.actions, (std::vector<std::string>{"CONFIRM_LEAVE_RACE"}));
  // Still 1: an ordinary action goes to the handler without refreshing the view.
  EXPECT_EQ(view.refreshes, 1);
}

TEST_F(OnlinePageBaseTest, ThePleaseWaitIndicatorTogglesAndCommitsOnlyOnceItsDataViewExists) {
  // No page registered the data view yet: nothing happens.
  OL_BaseController::ShowPleaseWait(true);
  EXPECT_EQ(pagetest::DataViews::Find(OL_BaseController::kPleaseWaitDataView), nullptr);

  pagetest::DataViews views;
  Widgets::DataView::IModel* view = views.Add(OL_BaseController::kPleaseWaitDataView, "IsPleaseWaitVisible:bool");
  ASSERT_NE(view, nullptr);
  Widgets::DataView::IModel* flag = view->FindByPath(OL_BaseController::kPleaseWaitVisible);
  ASSERT_NE(flag, nullptr);
  FlagBinding binding;
  flag->AddBinder(&binding);
  // Drops whatever attaching the binder may have delivered, so the list compared below holds the
  // two changes only.
  binding.delivered.clear();

  OL_BaseController::ShowPleaseWait(true);
  EXPECT_TRUE(pagetest::ValueAt<bool>(view, OL_BaseController::kPleaseWaitVisible));
  OL_BaseController::ShowPleaseWait(false);
  EXPECT_FALSE(pagetest::ValueAt<bool>(view, OL_BaseController::kPleaseWaitVisible));
  // Showing delivers true and hiding delivers false. If the commits were put off to the end, the
  // binding could not have seen both values.
  EXPECT_EQ(binding.delivered, (std::vector<bool>{true, false})) << "each change committed at once";
  // Nothing is left pending for a later commit to deliver.
  EXPECT_FALSE(view->IsSubtreeChanged());
  // The binding is declared after the views and so is destroyed before them; unbound here, it
  // leaves no dangling pointer in the flag.
  flag->RemoveBinder(&binding);
}

TEST_F(OnlinePageBaseTest, PleaseWaitAndSearchShowsTheIndicatorAndSearchesKeepingTheLastResults) {
  pagetest::DataViews views;
  Widgets::DataView::IModel* view = views.Add(OL_BaseController::kPleaseWaitDataView, "IsPleaseWaitVisible:bool");
  ASSERT_NE(view, nullptr);

  // The fake's search manager is still null. The call reports false, yet the indicator comes on
  // all the same, so showing it does not depend on a search having started.
  EXPECT_FALSE(OL_BaseController::ShowPleaseWaitAndSearch()) << "no search manager";
  EXPECT_TRUE(pagetest::ValueAt<bool>(view, OL_BaseController::kPleaseWaitVisible));

  RecordingSearch search;
  access.search = &search;
  for (bool answer : {true, false}) {
    search.answer = answer;
    EXPECT_EQ(OL_BaseController::ShowPleaseWaitAndSearch(), answer);
  }
  ASSERT_EQ(search.starts.size(), 2u);
  for (const RecordingSearch::Start& start : search.starts) {
    // Not dropping the results keeps the last list in place while the new search runs, and the
    // null filter means that no particular order is asked for.
    EXPECT_FALSE(start.dropResults);
    EXPECT_EQ(start.filter, nullptr);
  }
}

}  // namespace online_page_base_tests
