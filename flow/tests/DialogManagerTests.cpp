// The dialog manager: requests, withdrawals, the frame's update, dialog lists and text parameters,
// the keyboard request, and requests from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "flow/dialogs/AsyncMessageResponse.h"
#include "flow/dialogs/DialogManager.h"
#include "flow/tests/DialogTestSupport.h"
#include "xmllib/tests/TextXmlFiles.h"

namespace {

using dialogtest::FakeView;
using dialogtest::FakeViews;

// The manager is a singleton, so it is destroyed before and after each test. A test therefore
// starts with an empty queue, no shown dialogs, no loaded lists and the request counter at {0, 0}.
class DialogManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { KIV::TSingleton<DialogManager>::DestroyInstance(); }
  void TearDown() override { KIV::TSingleton<DialogManager>::DestroyInstance(); }

  static DialogManager* Manager() { return DialogManager::GetInstance(); }
  // The empty set of expected responses lives only for this call, so the manager must be done with
  // the pointer when it returns, not at the update that shows the dialog. An empty set also means
  // that a dialog found in no list gets no buttons.
  static DialogRequestId Show(const char* dialog, IMessageDispatcher::IMessageResponse* response) {
    DialogManager::ExpectedResponses expected;
    return Manager()->ShowMessageWithResponse(CObjectId(dialog), response, &expected, nullptr, nullptr);
  }
};

TEST_F(DialogManagerTest, TwoRequestsOfOneFrameAreBothShownInTheirOwnViews) {
  FakeViews views;
  AsyncMessageResponse first;
  AsyncMessageResponse second;
  const DialogRequestId a = Show("One", &first);
  const DialogRequestId b = Show("Two", &second);
  EXPECT_NE(a, b);
  // The request itself marks the response as waiting; no update is needed for that.
  EXPECT_EQ(first.GetResponseId(), DialogResponses::kWaiting);
  EXPECT_TRUE(views.views.empty()) << "views are made only by the update";

  Manager()->Update();
  ASSERT_EQ(views.views.size(), 2u);
  EXPECT_EQ(Manager()->GetShownCount(), 2);
  EXPECT_EQ(Manager()->GetQueuedCount(), 0);
  // FakeViews numbers its views from 1 in the order they are opened, so Find(1) belongs to the
  // first request. Swapped responses here would mean that the queue lost its order.
  EXPECT_EQ(views.Find(1)->GetResponse(), &first);
  EXPECT_EQ(views.Find(2)->GetResponse(), &second);
  EXPECT_TRUE(Manager()->IsShown(a));
  EXPECT_TRUE(Manager()->IsShown(b));
}

// Frames without requests show nothing and leave the queue able to take any number of requests:
// each one made is shown at the next update, once.
TEST_F(DialogManagerTest, RequestsAfterFramesWithoutAnyAreEachShownOnce) {
  FakeViews views;
  // Twenty responses serve the burst and one the late request. The vector is sized once because
  // pointers into it are handed out, and growing it would leave them dangling.
  std::vector<AsyncMessageResponse> responses(21);
  for (int frame = 0; frame < 3; ++frame) Manager()->Update();
  EXPECT_TRUE(views.views.empty());
  for (int i = 0; i < 20; ++i) Show("Many", &responses[static_cast<size_t>(i)]);
  EXPECT_EQ(Manager()->GetQueuedCount(), 20);
  Manager()->Update();
  EXPECT_EQ(views.views.size(), 20u);
  EXPECT_EQ(Manager()->GetQueuedCount(), 0);
  Manager()->Update();
  EXPECT_EQ(views.views.size(), 20u) << "a request is shown once";
  // By now the queue has been filled, emptied and updated while empty; one more request must still
  // be taken and shown.
  const DialogRequestId last = Show("Last", &responses[20]);
  Manager()->Update();
  ASSERT_EQ(views.views.size(), 21u);
  EXPECT_TRUE(Manager()->IsShown(last));
  EXPECT_EQ(views.Find(21)->GetResponse(), &responses[20]);
  // Nobody answered or withdrew the first twenty, so they still count as shown: 20 + 1.
  EXPECT_EQ(Manager()->GetShownCount(), 21);
}

// Withdrawing a queued request has two forms, told apart by the last argument. With false the
// request's own response is set to kClosed; with true and a null close response nothing is
// answered and it stays at kWaiting. Neither form leaves the update anything to open.
TEST_F(DialogManagerTest, RequestWithdrawnBeforeTheUpdateIsNeverShown) {
  struct Case {
    bool closeView;
    CObjectId expected;
  };
  for (const Case& c : {Case{false, DialogResponses::kClosed}, Case{true, DialogResponses::kWaiting}}) {
    // Made anew for each case, so the map of views starts empty, while the manager carries over
    // from the first case to the second.
    FakeViews views;
    AsyncMessageResponse response;
    const DialogRequestId id = Show("Early", &response);
    Manager()->CloseMessage(id, nullptr, c.closeView);
    EXPECT_FALSE(Manager()->IsQueued(id));
    Manager()->Update();
    EXPECT_TRUE(views.views.empty());
    EXPECT_EQ(response.GetResponseId(), c.expected) << "close view " << c.closeView;
  }
}

// A shown dialog is withdrawn in two steps: CloseMessage records a pending entry and sets the
// response to kClosing, then the next update closes the view and the response becomes kClosed. A
// repeated call between the steps must not add a second entry for the same dialog.
TEST_F(DialogManagerTest, WithdrawingAShownDialogTwicePushesOneCloseEntry) {
  FakeViews views;
  AsyncMessageResponse response;
  const DialogRequestId id = Show("Shown", &response);
  Manager()->Update();
  Manager()->CloseMessage(id, &response, true);
  Manager()->CloseMessage(id, &response, true);
  EXPECT_EQ(Manager()->GetPendingCloseCount(), 1);
  EXPECT_EQ(response.GetResponseId(), DialogResponses::kClosing);
  // An identifier that is neither queued nor shown changes nothing.
  Manager()->CloseMessage(DialogRequestId{77, 0}, &response, true);
  EXPECT_EQ(Manager()->GetPendingCloseCount(), 1);

  // One update is enough here because the fake view finishes inside SetCloseResponse, so the
  // dialog can leave the shown list in the same frame.
  Manager()->Update();
  EXPECT_EQ(Manager()->GetPendingCloseCount(), 0);
  EXPECT_EQ(Manager()->GetShownCount(), 0);
  EXPECT_TRUE(views.Find(1)->closing);
  EXPECT_EQ(response.GetResponseId(), DialogResponses::kClosed);
}

// Between the withdrawal and the next update the view is still open, so its button can still be
// pressed. Press(0) stands for YES, yet the response has to stay at kClosing, or the caller would
// get an answer to a dialog it had already given up.
TEST_F(DialogManagerTest, WithdrawnDialogIgnoresAButtonPressedBeforeItClosed) {
  FakeViews views;
  AsyncMessageResponse response;
  DialogManager::ExpectedResponses expected;
  expected.Add(CObjectId("YES"));
  const DialogRequestId id =
      Manager()->ShowMessageWithResponse(CObjectId("Unlisted"), &response, &expected, nullptr, nullptr);
  Manager()->Update();
  Manager()->CloseMessage(id, &response, true);
  views.Find(1)->Press(0);
  EXPECT_EQ(response.GetResponseId(), DialogResponses::kClosing);
  // Press has already finished the view at this point. The pending withdrawal must still end in
  // kClosed, otherwise its caller would wait in kClosing for good.
  Manager()->Update();
  EXPECT_EQ(response.GetResponseId(), DialogResponses::kClosed);
}

// No list is loaded, so the buttons come from the expected responses, in the order they were
// added: YES is button 0 and NO is button 1. Pressing 1 must therefore answer NO.
TEST_F(DialogManagerTest, ButtonAnswerReachesTheResponseAndTheViewIsReaped) {
  FakeViews views;
  AsyncMessageResponse response;
  DialogManager::ExpectedResponses expected;
  expected.Add(CObjectId("YES"));
  expected.Add(CObjectId("NO"));
  Manager()->ShowMessageWithResponse(CObjectId("Unlisted"), &response, &expected, nullptr, nullptr);
  Manager()->Update();
  views.Find(1)->Press(1);
  EXPECT_EQ(response.GetResponseId(), CObjectId("NO"));
  // The press only finishes the view; the manager drops the dialog from its shown list in the next
  // update.
  Manager()->Update();
  EXPECT_EQ(Manager()->GetShownCount(), 0);
}

// A request takes the counter's present value and then advances it. The first one gets
// {0xFFFFFFFF, 4}, the low word wraps to 0 and the carry makes the next one {0, 5}. Without the
// carry it would be {0, 4}, which counting up had passed long before.
TEST_F(DialogManagerTest, CounterLowWordWrapRaisesTheHighWord) {
  Manager()->SetRequestCounter(DialogRequestId{0xFFFFFFFFu, 4});
  const DialogRequestId a = Manager()->ShowMessage(CObjectId("A"), nullptr, nullptr);
  const DialogRequestId b = Manager()->ShowMessage(CObjectId("B"), nullptr, nullptr);
  EXPECT_EQ(a, (DialogRequestId{0xFFFFFFFFu, 4}));
  EXPECT_EQ(b, (DialogRequestId{0, 5}));
  EXPECT_TRUE(Manager()->IsQueued(a));
  EXPECT_TRUE(Manager()->IsQueued(b));
}

// The two groups are treated differently. A queued request is answered with kClosed at once and
// dropped, while a shown one gets a pending entry and is closed by the next update. Its view lets
// go of the response straight away, so a late button press can no longer answer it.
TEST_F(DialogManagerTest, CloseAllWithdrawsShownAndQueuedDialogs) {
  FakeViews views;
  AsyncMessageResponse shownResponse;
  AsyncMessageResponse queuedResponse;
  const DialogRequestId shown = Show("Shown", &shownResponse);
  Manager()->Update();
  // Requested after the update, so this one is still in the queue when everything is closed.
  Show("Queued", &queuedResponse);
  Manager()->CloseAllMessages();
  EXPECT_EQ(views.detachAllCalls, 1);
  EXPECT_EQ(queuedResponse.GetResponseId(), DialogResponses::kClosed);
  EXPECT_EQ(Manager()->GetQueuedCount(), 0);
  EXPECT_EQ(Manager()->GetPendingCloseCount(), 1);
  EXPECT_EQ(views.Find(1)->GetResponse(), nullptr) << "the view lets go of its response";
  Manager()->CloseAllMessages();
  EXPECT_EQ(Manager()->GetPendingCloseCount(), 1) << "a shown dialog is withdrawn once";
  Manager()->Update();
  EXPECT_FALSE(Manager()->IsShown(shown));
  EXPECT_TRUE(views.Find(1)->closing);
  EXPECT_EQ(views.views.size(), 1u) << "the queued dialog was never shown";
}

// A dialog found in no list is shown from a made-up template of the family "generic" with
// exclusive navigation. With no expected responses it has no button, so the player cannot answer
// it, and no update may take it down on its own.
TEST_F(DialogManagerTest, UnknownDialogWithoutExpectationsHasNoButtonAndWaitsForItsWithdrawal) {
  FakeViews views;
  AsyncMessageResponse response;
  const DialogRequestId id = Show("Nowhere", &response);
  Manager()->Update();
  FakeView* view = views.Find(1);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->dialog.buttons.Count(), 0);
  EXPECT_STREQ(view->dialog.family.c_str(), "generic");
  EXPECT_TRUE(view->dialog.exclusiveNavigation);
  for (int i = 0; i < 3; ++i) Manager()->Update();
  EXPECT_TRUE(Manager()->IsShown(id));
  EXPECT_EQ(response.GetResponseId(), DialogResponses::kWaiting);
}

// This test makes no FakeViews, so it registers no view access. The request must still move from
// queued to shown and stay there, rather than count as finished for want of a view. The withdrawal
// also runs its usual course from kClosing to kClosed without a view to answer it.
TEST_F(DialogManagerTest, WithoutWidgetLayerAShownRequestWaitsUntilWithdrawn) {
  AsyncMessageResponse response;
  const DialogRequestId id = Show("Headless", &response);
  Manager()->Update();
  Manager()->Update();
  EXPECT_TRUE(Manager()->IsShown(id));
  Manager()->CloseMessage(id, &response, true);
  EXPECT_EQ(response.GetResponseId(), DialogResponses::kClosing);
  Manager()->Update();
  EXPECT_FALSE(Manager()->IsShown(id));
  EXPECT_EQ(response.GetResponseId(), DialogResponses::kClosed);
}

// While a withdrawal waits for the update, the manager holds a plain pointer to the response and
// the response is linked back to the manager. Deleting the response has to make the manager forget
// that pointer. The entry itself stays and is carried out without an answer.
TEST_F(DialogManagerTest, ResponseDestroyedWhileItsWithdrawalWaitsIsNotSet) {
  FakeViews views;
  auto* response = new AsyncMessageResponse();
  const DialogRequestId shown = Show("Shown", response);
  Manager()->Update();
  Manager()->CloseMessage(shown, response, true);
  EXPECT_EQ(response->GetAttachedDispatcher(), Manager());
  delete response;  // the sanitizer build catches a later write
  Manager()->Update();
  EXPECT_EQ(Manager()->GetPendingCloseCount(), 0);

  // The same for a response whose request is still queued.
  auto* queued = new AsyncMessageResponse();
  Show("Queued", queued);
  // Only the response goes. The request stays queued and its dialog is still opened, now with a
  // null response.
  delete queued;
  Manager()->Update();
  ASSERT_NE(views.Last(), nullptr);
  EXPECT_EQ(views.Last()->GetResponse(), nullptr);
}

// The response is linked to the manager while its request is queued, and again between
// CloseMessage and the update that carries it out, as the test above checks. While the dialog is
// shown the link is empty, because the view then holds the response through a link of its own.
TEST_F(DialogManagerTest, ResponseLinksGoOnceTheManagerHoldsNothing) {
  AsyncMessageResponse response;
  const DialogRequestId id = Show("Linked", &response);
  EXPECT_EQ(response.GetAttachedDispatcher(), Manager());
  Manager()->Update();
  EXPECT_EQ(response.GetAttachedDispatcher(), nullptr) << "a shown dialog's response is the view's";
  Manager()->CloseMessage(id, &response, true);
  Manager()->Update();
  EXPECT_EQ(response.GetAttachedDispatcher(), nullptr);
}

// Add takes only new names and Set only existing ones; each returns false when it changed nothing.
// Add with 1 and then Set with 2 therefore leaves one parameter of value 2.
TEST(DialogRecordsTest, ParamsAndExpectedResponses) {
  DialogManager::DialogParams params;
  KIV::GVariant one;
  one.SetInt(1);
  KIV::GVariant two;
  two.SetInt(2);
  EXPECT_TRUE(params.Add("name", one));
  EXPECT_FALSE(params.Add("name", two)) << "an existing name is not added again";
  EXPECT_FALSE(params.Set("other", two));
  EXPECT_TRUE(params.Set("name", two));
  EXPECT_EQ(params.Get("name").GetInt(), 2);
  EXPECT_TRUE(params.Get("missing").IsEmpty());
  // This name has 30 characters. A name that is too long is refused, and the count stays at 1.
  EXPECT_FALSE(params.Add("a_name_far_longer_than_fifteen", one));
  EXPECT_EQ(params.GetCount(), 1);

  DialogManager::ExpectedResponses expected;
  expected.Add(CObjectId("YES"));
  EXPECT_EQ(expected.GetAt(0), CObjectId("YES"));
  EXPECT_EQ(expected.GetAt(1), CObjectId()) << "past the count the empty-name identifier";
  // The index is checked at both ends, so a negative one also gives the empty-name identifier
  // instead of reading outside the list.
  EXPECT_EQ(expected.GetAt(-1), CObjectId());
}

// Reads the value back from the response inside the callback. If listeners were told before the
// new value was stored, seen would hold the old one.
class CountingListener : public IMessageResponseListener {
 public:
  void OnResponse(IMessageDispatcher::IMessageResponse* response) override {
    seen = response->GetValue().GetInt();  // the lock is free by now
    ++calls;
  }
  int seen = 0;
  int calls = 0;
};

TEST(AsyncMessageResponseTest, ListenersSeeTheNewValueAndResetEmpties) {
  AsyncMessageResponse response;
  CountingListener listener;
  // Declared after the response and the listener, so it is destroyed before both and never refers
  // to a dead object.
  SubscriberHelper<IMessageResponseListener> subscription(&listener);
  subscription.Subscribe(&response.GetListeners());
  KIV::GVariant value;
  value.SetInt(42);
  response.SetResponse(CObjectId("OK"), value);
  EXPECT_EQ(listener.seen, 42);
  EXPECT_EQ(listener.calls, 1);
  // Reset leaves the response with no answer at all: the empty-name identifier, not kWaiting, and
  // an empty value.
  response.Reset();
  EXPECT_EQ(response.GetResponseId(), CObjectId());
  EXPECT_TRUE(response.GetValue().IsEmpty());
}

// ---- the keyboard request

TEST_F(DialogManagerTest, KeyboardRequestShowsTheKeyboardDialog) {
  FakeViews views;
  AsyncMessageResponse response;
  DialogManager::DialogParams params;
  KIV::GVariant value;
  // The keyboard dialog is given one less than this number: 8 goes in and "7" arrives as
  // MaxLength.
  value.SetInt(8);
  params.Add("MaxLenText", value);
  // The same variant is refilled for each parameter, so Add has to copy it. With a stored pointer
  // MaxLenText would have turned into a text by the time it was read.
  value.SetWString(u"Describe");
  params.Add("Desc", value);
  value.SetWString(u"Name");
  params.Add("Title", value);
  const DialogRequestId id =
      Manager()->ShowMessageFull(CObjectId("VirtualKeyboard"), &response, nullptr, &params, nullptr, nullptr);
  EXPECT_TRUE(Manager()->IsQueued(id)) << "the identifier is the keyboard dialog's own request";
  // The manager remembers the keyboard's response separately from the request. The pointer stays
  // until ClearKeyboardResponse is called, so the owner of the response has to clear it before the
  // response dies.
  EXPECT_EQ(Manager()->GetKeyboardResponse(), &response);
  Manager()->Update();
  FakeView* view = views.Last();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetResponse(), &response);
  EXPECT_EQ(view->Param("MaxLength"), "7");
  EXPECT_EQ(view->Param("Title"), "Name");
  // The request named no such parameter; it is added on the way to the keyboard dialog.
  EXPECT_EQ(view->Param("CaseSensitive"), "true");
  EXPECT_FALSE(view->HasParam("Desc"));
  EXPECT_FALSE(view->HasParam("InputText")) << "an empty text is not passed on";
  Manager()->ClearKeyboardResponse(&response);
  EXPECT_EQ(Manager()->GetKeyboardResponse(), nullptr);
}

// ---- dialog lists

class DialogListTest : public DialogManagerTest {
 protected:
  // The base set-up comes first because it destroys the old manager, and lists loaded before that
  // would be lost with it. The order of the two files matters too, since Second.xml replaces a
  // dialog of First.xml. If one of these steps fails, googletest skips the test body.
  void SetUp() override {
    DialogManagerTest::SetUp();
    ASSERT_TRUE(m_files.Begin(true));
    ASSERT_TRUE(Manager()->LoadDialogList("data/dialogs/First.xml"));
    ASSERT_TRUE(Manager()->LoadDialogList("data/dialogs/Second.xml"));
  }
  void TearDown() override {
    DialogManagerTest::TearDown();
    m_files.End();
  }
  // Returns a reference into the manager's own entry, good as long as the manager lives and no
  // further list is loaded. For an unknown name the failure is recorded and an empty template
  // comes back, so the calling test goes on without a null pointer.
  static const DialogTemplate& Dialog(const char* name) {
    static const DialogTemplate s_none;
    const DialogManager::DialogEntry* entry = Manager()->FindDialog(CObjectId(name));
    EXPECT_NE(entry, nullptr) << name;
    return entry != nullptr ? entry->dialog : s_none;
  }
  // The view of a request for the dialog with one parameter.
  FakeView* ShowWith(FakeViews& views, const char* dialog, const char* name, const char* value) {
    DialogManager::DialogParams params;
    KIV::GVariant variant;
    variant.SetString(value);
    params.Add(name, variant);
    Manager()->ShowMessageWithParams(CObjectId(dialog), &params, nullptr, nullptr);
    Manager()->Update();
    // Nobody closes these dialogs, so the views pile up from call to call. Handles only grow,
    // which makes the last view the one this update opened.
    return views.Last();
  }

  xmltest::TextXmlFiles m_files;
};

// Depth does not rise evenly with priority: 1 gives 0, 2 gives 1 and 3 gives 19. It has to come
// from DepthOfPriority and not from a subtraction.
TEST_F(DialogListTest, PrioritiesDepthsAndNavigation) {
  struct Case {
    const char* dialog;
    int priority;
    int depth;
    bool exclusive;
  };
  for (const Case& c : {Case{"Low", 1, 0, false}, Case{"High", 3, 19, true}, Case{"Other", 2, 1, true}}) {
    const DialogTemplate& dialog = Dialog(c.dialog);
    EXPECT_EQ(dialog.priority, c.priority) << c.dialog;
    EXPECT_EQ(DialogTemplate::DepthOfPriority(dialog.priority), c.depth) << c.dialog;
    EXPECT_EQ(dialog.exclusiveNavigation, c.exclusive) << c.dialog;
  }
  EXPECT_EQ(Manager()->FindDialog(CObjectId("NotInAList")), nullptr) << "other root children are skipped";
}

TEST_F(DialogListTest, TemplatesReadAndInherited) {
  const DialogTemplate& base = Dialog("Base");
  EXPECT_STREQ(base.family.c_str(), "wide");
  EXPECT_EQ(base.title.GetKey(), CObjectId("BASE_TITLE"));
  EXPECT_EQ(base.title.GetRow(), 2);
  EXPECT_EQ(base.mainText.GetKey(), CObjectId("BASE_TEXT"));
  ASSERT_EQ(base.timeRestrictions.Count(), 2);
  EXPECT_EQ(base.timeRestrictions[0].deltaTime, 1500u);
  EXPECT_EQ(base.timeRestrictions[0].minDisplayTime, 200u);
  EXPECT_EQ(base.timeRestrictions[1].deltaTime, 0u) << "a text that is no number reads as 0";
  ASSERT_EQ(base.buttons.Count(), 2);
  EXPECT_EQ(base.buttons[0].response, CObjectId("YES"));
  EXPECT_STREQ(base.buttons[0].value.GetString().c_str(), "accept");
  EXPECT_STREQ(base.buttons[0].image.c_str(), "icon_a");
  EXPECT_EQ(base.buttons[1].label.GetKey(), CObjectId("NO_LABEL"));
  EXPECT_EQ(base.buttons[1].label.GetRow(), 1);
  EXPECT_TRUE(base.buttons[1].value.IsEmpty());

  // Inherited buttons come first and the dialog's own follow: Base gives indices 0 and 1, the two
  // of Derived get 2 and 3. MAYBE is the last of the four, and the default button counts in this
  // joined list.
  const DialogTemplate& derived = Dialog("Derived");
  EXPECT_STREQ(derived.family.c_str(), "wide");
  EXPECT_EQ(derived.title.GetKey(), CObjectId("BASE_TITLE"));
  EXPECT_EQ(derived.priority, 3);
  ASSERT_EQ(derived.buttons.Count(), 4);
  EXPECT_EQ(derived.buttons[3].response, CObjectId("MAYBE"));
  EXPECT_EQ(derived.defaultButton, 3) << "the inherited buttons are counted";
  EXPECT_EQ(derived.timeRestrictions.Count(), 2);

  // Inheriting works only from a dialog already read. Early names one that comes later, so it
  // keeps its own title but gets no buttons and no family.
  const DialogTemplate& early = Dialog("Early");
  EXPECT_EQ(early.buttons.Count(), 0) << "a later element is not inherited from";
  EXPECT_EQ(early.family.Length(), 0);
  EXPECT_EQ(early.title.GetKey(), CObjectId("EARLY_TITLE"));

  EXPECT_EQ(Dialog("Replaced").title.GetKey(), CObjectId("SECOND_TITLE")) << "a later file replaces a dialog";
}

// A list that cannot be read must return false and leave no dialog behind, whether the file is
// malformed or absent.
TEST_F(DialogListTest, BrokenOrMissingListAddsNothing) {
  EXPECT_FALSE(Manager()->LoadDialogList("data/dialogs/Broken.xml"));
  EXPECT_FALSE(Manager()->LoadDialogList("data/dialogs/Missing.xml"));
  EXPECT_EQ(Manager()->FindDialog(CObjectId("Broken")), nullptr);
}

TEST_F(DialogListTest, TextParametersFollowTheirDeclarations) {
  FakeViews views;
  struct Case {
    const char* dialog;
    const char* name;
    const char* value;
    std::string shown;
  };
  // Written the way FakeView::Param shows a dictionary text: "key:" and the 64-bit value of the
  // identifier. "race" is mapped to MODE_RACE, while "free" has no mapping and becomes the key
  // itself.
  const std::string modeKey = "key:" + std::to_string(CObjectId("MODE_RACE").ToUInt64());
  const std::string rawKey = "key:" + std::to_string(CObjectId("free").ToUInt64());
  // The dialog's own declarations are asked before the shared ones, and within a declaration the
  // first mapping of a value wins. So "level" with the value "1" reads "Hard" in Base and "Easy"
  // in Low.
  const Case cases[] = {
      {"Low", "undeclared", "as is", "as is"},
      {"Low", "level", "1", "Easy"},                // the first mapping is kept
      {"Base", "level", "1", "Hard"},               // the dialog's own declaration comes first
      {"Low", "level", "3", "3"},                   // no mapping: the literal
      {"Low", "level", "2", "STRING NOT HASHED"},   // a mapping without text
      {"Low", "mode", "race", modeKey},             // a text entry: the mapped text is the key
      {"Low", "mode", "free", rawKey},              // unmapped: the value itself is the key
      {"Low", "raw", "1", "1"},                     // data stays literal
  };
  for (const Case& c : cases) {
    FakeView* view = ShowWith(views, c.dialog, c.name, c.value);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Param(c.name), c.shown) << c.dialog << " " << c.name << "=" << c.value;
  }
  // The name behind an identifier can be found again from the identifier alone.
  EXPECT_STREQ(Manager()->FindString(CObjectId("level")), "level");
}

// ---- threads

TEST_F(DialogManagerTest, RequestsFromAnotherThreadWhileTheMainThreadUpdates) {
  // The views and the response are declared before the worker and outlive it through the join.
  // FakeViews has no lock of its own, so the test relies on the manager to keep calls from the two
  // threads apart.
  FakeViews views;
  constexpr int kRequests = 2000;
  std::atomic<bool> done{false};
  AsyncMessageResponse response;
  std::thread worker([&] {
    for (int i = 0; i < kRequests; ++i) {
      const DialogRequestId id = Show("Threaded", &response);
      // Of the 2000 requests 667 are withdrawn here and 286 by the next line. Every 21st, starting
      // with 0, is withdrawn both ways, and by then the main thread may or may not have shown it.
      if (i % 3 == 0) Manager()->CloseMessage(id, &response, true);
      if (i % 7 == 0) Manager()->CloseMessage(id, nullptr, false);
    }
    // Withdraws whatever is left before done is set, so no request can arrive after the main
    // thread leaves its loop.
    Manager()->CloseAllMessages();
    done = true;
  });
  while (!done) Manager()->Update();
  worker.join();
  Manager()->Update();
  Manager()->Update();
  EXPECT_EQ(Manager()->GetQueuedCount(), 0);
  EXPECT_EQ(Manager()->GetPendingCloseCount(), 0);
  // The counter starts at {0, 0} and each request takes exactly one number. An increment lost
  // between the threads would leave it below 2000.
  EXPECT_EQ(Manager()->GetRequestCounter(), (DialogRequestId{kRequests, 0}));
}

}  // namespace
