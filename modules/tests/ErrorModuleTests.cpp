// The error module: the paths and priorities of its tree, the handler found for an error (newest
// context first, the error's node before its ancestors), the dialog's round trip to "ERROR_POST/",
// the queue of a pause, the suppression rules, the login and online error codes, and the main menu
// that makes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "flow/dialogs/DialogManager.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "modules/MainMenuMacroController.h"
#include "modules/Module.h"
#include "modules/errors/BlockingDialogErrorHandler.h"
#include "modules/errors/ErrorContext.h"
#include "modules/errors/ErrorModule.h"
#include "modules/errors/NoUIErrorHandler.h"
#include "online/ILoginModule.h"

namespace error_module_tests {

using Log = std::vector<std::string>;

// Every "ERROR/..." and "ERROR_POST/..." event, by the identifier of its full path.
class EventLog {
 public:
  // Two subscriptions, one for each root, end in the same method, so fired keeps raised and posted
  // events in one common order. Tests rely on that to check that a post follows its raises.
  EventLog() {
    m_Raised.Subscribe("ERROR");
    m_Raised.Bind(this, &EventLog::On);
    m_Posted.Subscribe("ERROR_POST");
    m_Posted.Bind(this, &EventLog::On);
  }
  // Only the identifier is kept, not the node, so an entry does not depend on the node's lifetime.
  void On(EventRegistry::EventNode* node) { fired.push_back(node->PathId); }
  // The events as their paths, for the paths the test expects.
  Log As(const Log& known) const {
    // The result has one entry for each fired event, in order, and an event that matches no known
    // path becomes "?". With two events and only the first one's path known, it is {path, "?"}, so
    // comparing whole logs also catches unexpected events.
    Log out;
    for (const CObjectId& id : fired) {
      std::string name = "?";
      for (const std::string& path : known) {
        if (CObjectId(path.c_str()) == id) name = path;
      }
      out.push_back(name);
    }
    return out;
  }
  std::vector<CObjectId> fired;

 private:
  RegistryMethodHandlerMultiple<EventLog> m_Raised;
  RegistryMethodHandlerMultiple<EventLog> m_Posted;
};

// A handler that shows by logging, and is "on screen" until closed.
class LoggingHandler : public ErrorHandler {
 public:
  // The log and the optional flag are borrowed and must outlive the handler. The flag follows the
  // object's lifetime, which lets a test see a destruction without touching the destroyed handler.
  LoggingHandler(Log* log, std::string name, bool* alive = nullptr) : m_log(log), m_name(std::move(name)), m_alive(alive) {
    if (m_alive != nullptr) *m_alive = true;
  }
  ~LoggingHandler() override {
    if (m_alive != nullptr) *m_alive = false;
  }
  // Showing does not report completion, so the handler counts as on screen until a test calls
  // Close().
  void Show() override {
    m_log->push_back("show " + m_name);
    m_bShowing = true;
  }
  void OnPosted() override { m_log->push_back("posted " + m_name); }
  bool IsShowing() const override { return m_bShowing; }
  void Close() {
    // Cleared before the notice goes out, so that code reached from NotifyDone() already finds the
    // handler closed.
    m_bShowing = false;
    NotifyDone();
  }

 private:
  Log* m_log;
  std::string m_name;
  bool* m_alive;
  bool m_bShowing = false;
};

// The dialog view that takes a dialog handler's listener.
class FakeView : public IMessageDispatcher::IMessageObj {
 public:
  // The listener is told of its view at once, within this call, so a dialog handler has its view
  // as soon as a test attaches it.
  void SetEventListener(IMessageDispatcher::IMessageEventListener* listener) override {
    m_pListener = listener;
    listener->OnMessageObj(this);
  }
  // Only the current listener can clear itself; a call with another one leaves the current one in
  // place and returns it.
  IMessageDispatcher::IMessageEventListener* ClearEventListener(IMessageDispatcher::IMessageEventListener* listener) override {
    if (listener == m_pListener) m_pListener = nullptr;
    return m_pListener;
  }
  IMessageDispatcher::IMessageResponse* ForgetResponse(IMessageDispatcher::IMessageResponse* response) override {
    return response;
  }
  // The player closes the dialog.
  void Close() {
    // The listener is copied and the field emptied first, so a ClearEventListener() made during
    // the calls below finds nothing left to clear. The listener hears that the view is gone before
    // it hears "DialogClosed". A listener must have been set before this is called.
    IMessageDispatcher::IMessageEventListener* listener = m_pListener;
    m_pListener = nullptr;
    listener->OnMessageObj(nullptr);
    listener->OnMessageEvent("DialogClosed");
  }

 private:
  IMessageDispatcher::IMessageEventListener* m_pListener = nullptr;
};

// Shared state of the error tests: one module, a log of the registry's events and a log of what
// handlers do. AddContext() gives the module contexts whose handlers write to the second log, and
// tests then raise errors and compare both logs. The contexts are declared last and so are
// destroyed first, while the module and the log their handlers point to still exist.
class ErrorModuleTest : public ::testing::Test {
 protected:
  // The dialog manager is a process-wide singleton, so it is dropped before and after each test;
  // otherwise requests queued by one test would show up in the next one's counts.
  void SetUp() override { KIV::TSingleton<DialogManager>::DestroyInstance(); }
  void TearDown() override { KIV::TSingleton<DialogManager>::DestroyInstance(); }

  // A context of the module holding logging handlers for the errors given.
  ErrorContext& AddContext(const char* id, const std::vector<const char*>& errors) {
    // Held by pointer so that a context's address stays the same when the vector grows; the module
    // and the references returned here depend on it.
    m_Contexts.push_back(std::make_unique<ErrorContext>());
    ErrorContext& context = *m_Contexts.back();
    context.SetId(CObjectId(id));
    context.SetModule(&m_Module);
    for (const char* error : errors) {
      // The log name joins context and error, as in "Older:Error_Online", so a log line tells
      // which context served an error. The context takes over the new handler.
      EXPECT_TRUE(context.AddHandler(CObjectId(error), MemNew<LoggingHandler>(&m_Log, std::string(id) + ":" + error)));
    }
    m_Module.AddContext(&context);
    return context;
  }
  LoggingHandler* Handler(ErrorContext& context, const char* error) {
    // The cast holds because AddContext() puts nothing but LoggingHandler objects into its
    // contexts. A null result stays null, so callers that ask for an error without a handler must
    // check.
    return static_cast<LoggingHandler*>(context.FindById(CObjectId(error)));
  }

  ErrorModule m_Module;
  EventLog m_Events;
  Log m_Log;
  std::vector<std::unique_ptr<ErrorContext>> m_Contexts;
};

// An error's place in the tree cannot be read from its identifier: "Error_Online_PSVITAResume"
// lies under HostConnection and "Error_Online_Stats_System" under Service. The total priority
// takes account of ancestors, and -1 also occurs inside the tree, as for "Error_Online", so it
// does not by itself mark an unknown error.
TEST_F(ErrorModuleTest, EachErrorHasItsPathAndTotalPriority) {
  struct Case {
    const char* error;
    const char* path;
    int priority;
  };
  const Case cases[] = {
      {"Error_Online_Join_RoomFull", "Online/Join/RoomFull", 10},
      {"Error_Online_Join", "Online/Join", 10},
      {"Error_Online_Kicked_Timeout", "Online/Kicked/Timeout", 20},
      {"Error_Online_PSVITAResume", "Online/HostConnection/PSVITAResume", 20},
      {"Error_Online_Service_Kicked", "Online/Service/Kicked", 100},
      // Below "Service" the total stays the service's.
      {"Error_Online_Stats_System", "Online/Service/Stats/System", 100},
      {"Error_Login_InvalidPassword", "Login/InvalidPassword", -1},
      {"Error_Login_Cancelled", "Login/LoginCancelled", -1},
      {"Error_Login_GenericError", "Login/GenericError", -1},
      {"Error_Email_Not_Confirmed", "Login/Error_Email_Not_Confirmed", -1},
      {"Error_Online", "Online", -1},
      {"GenericError", "", -1},
      {"Error_Not_In_The_Tree", "", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m_Module.GetPath(CObjectId(c.error)), c.path) << c.error;
    EXPECT_EQ(m_Module.GetTotalPriority(CObjectId(c.error)), c.priority) << c.error;
  }
  // Pins the size of the whole tree, so adding or removing a node needs a change here even if no
  // row above is touched.
  EXPECT_EQ(m_Module.GetNodeCount(), 52);
}

TEST_F(ErrorModuleTest, TheHandlerOfTheNearestAncestorServesAnErrorAndANewerContextHidesAnOlderOne) {
  // The order of these two calls is what makes "Newer" the newer context, since AddContext() hands
  // each one to the module straight away.
  ErrorContext& older = AddContext("Older", {"Error_Online_Join", "Error_Online_Kicked_Timeout", "Error_Online"});
  ErrorContext& newer = AddContext("Newer", {"Error_Online_Join", "Error_Online_Kicked"});
  struct Case {
    const char* error;
    const char* shownBy;  // null: no handler
  };
  // For RoomFull neither context has a handler, so the search moves up to Join, where both have
  // one and the newer wins. For Kicked_Timeout the newer context has only the parent, so the older
  // one's exact match is found first. Service_Cable climbs as far as "Error_Online", which only
  // the older context serves.
  const Case cases[] = {
      {"Error_Online_Join_RoomFull", "Newer:Error_Online_Join"},
      // The error's own node is asked in every context before its parent is.
      {"Error_Online_Kicked_Timeout", "Older:Error_Online_Kicked_Timeout"},
      {"Error_Online_Kicked_CantJoin", "Newer:Error_Online_Kicked"},
      {"Error_Online_Service_Cable", "Older:Error_Online"},
      {"Error_Login_InvalidEMail", nullptr},
      {"Error_Not_In_The_Tree", nullptr},
  };
  for (const Case& c : cases) {
    // Closing a handler at the end of the previous round logs a "posted" line, which must not
    // count towards this case.
    m_Log.clear();
    m_Module.RaiseError(CObjectId(c.error));
    EXPECT_EQ(m_Log, c.shownBy != nullptr ? Log{std::string("show ") + c.shownBy} : Log{}) << c.error;
    // Closed again, so that the next case can show it.
    for (ErrorContext* context : {&older, &newer}) {
      for (const char* id : {"Error_Online_Join", "Error_Online_Kicked_Timeout", "Error_Online", "Error_Online_Kicked"}) {
        // Each context holds only some of these identifiers, so the null check comes before the
        // question whether the handler is showing.
        LoggingHandler* handler = Handler(*context, id);
        if (handler != nullptr && handler->IsShowing()) handler->Close();
      }
    }
  }
  // Each raise fires its "ERROR/" path; an error outside the tree fires "ERROR/" alone.
  const Log raised = m_Events.As({"ERROR/Online/Join/RoomFull", "ERROR/", "ERROR/Login/InvalidEMail"});
  EXPECT_EQ(raised[0], "ERROR/Online/Join/RoomFull");
  EXPECT_EQ(std::count(raised.begin(), raised.end(), "ERROR/Login/InvalidEMail"), 1);
  EXPECT_EQ(std::count(raised.begin(), raised.end(), "ERROR/"), 1);

  // Without the newer context the older one serves its errors again.
  m_Module.RemoveContextById(CObjectId("Newer"));
  // Removal cuts the link from context to module, but the context itself lives on in m_Contexts,
  // so the reference is still good.
  EXPECT_EQ(newer.GetModule(), nullptr);
  m_Log.clear();
  m_Module.RaiseError(CObjectId("Error_Online_Join_RoomFull"));
  EXPECT_EQ(m_Log, Log{"show Older:Error_Online_Join"});
}

TEST_F(ErrorModuleTest, ADialogErrorIsShownOnceAndItsClosingPostsItsEvent) {
  // A local context is destroyed before the fixture's module, so it is the context that has to
  // leave the module, not the other way round.
  ErrorContext context;
  context.SetId(CObjectId("LoginErrors"));
  context.SetModule(&m_Module);
  ASSERT_TRUE(context.AddHandler(CObjectId("Error_Login_InvalidPassword"),
                                 MemNew<BlockingDialogErrorHandler>(CObjectId("OL_DIALOG_ERROR"), "DIALOG_OL_INVALID_PWD")));
  m_Module.AddContext(&context);
  auto* dialog = static_cast<BlockingDialogErrorHandler*>(context.FindById(CObjectId("Error_Login_InvalidPassword")));
  ASSERT_NE(dialog, nullptr);
  // The handler reports to the module, and through this listener the closing of the dialog becomes
  // an "ERROR_POST/" event.
  EXPECT_EQ(dialog->GetListener(), &m_Module);
  DialogManager* dialogs = DialogManager::GetInstance();

  m_Module.RaiseError(CObjectId("Error_Login_InvalidPassword"));
  // Kept to show later that repeated raises reuse this request and that closing withdraws exactly
  // this one.
  const DialogRequestId request = dialog->GetRequest();
  ASSERT_FALSE(request.IsNone());
  CObjectId shown;
  ASSERT_TRUE(dialogs->GetDialogOfRequest(request, shown));
  EXPECT_EQ(shown, CObjectId("OL_DIALOG_ERROR"));
  EXPECT_TRUE(dialog->IsShowing()) << "asked for, before a view takes it";

  // Raised again before and while its view is up: the event again, no second dialog.
  m_Module.RaiseError(CObjectId("Error_Login_InvalidPassword"));
  FakeView view;
  // Plays the part of the dialog system giving the request its view; the handler receives the view
  // inside this call.
  view.SetEventListener(dialog);
  m_Module.RaiseError(CObjectId("Error_Login_InvalidPassword"));
  // An unchanged request and a queue of one together show that neither the raise before the view
  // nor the one after it asked for a second dialog.
  EXPECT_EQ(dialog->GetRequest(), request);
  EXPECT_EQ(dialogs->GetQueuedCount(), 1);

  view.Close();
  EXPECT_TRUE(dialog->GetRequest().IsNone());
  EXPECT_FALSE(dialog->IsShowing());
  EXPECT_FALSE(dialogs->IsQueued(request)) << "the request is withdrawn";
  const Log paths = {"ERROR/Login/InvalidPassword", "ERROR_POST/Login/InvalidPassword"};
  // Three raises give three "ERROR/" events, but there was one dialog and one closing, hence a
  // single "ERROR_POST/" at the end.
  EXPECT_EQ(m_Events.As(paths), (Log{paths[0], paths[0], paths[0], paths[1]}));

  // While the handlers' notices are ignored, a closing posts nothing.
  m_Events.fired.clear();
  // Only the module's reaction to the notice is switched off. The raise below still fires its
  // event, and the handler still gives up its request when the view closes.
  m_Module.SetIgnoreHandlerNotifications(true);
  m_Module.RaiseError(CObjectId("Error_Login_InvalidPassword"));
  FakeView second;
  second.SetEventListener(dialog);
  second.Close();
  EXPECT_EQ(m_Events.As(paths), Log{paths[0]});
  EXPECT_TRUE(dialog->GetRequest().IsNone());
}

TEST_F(ErrorModuleTest, ASilentErrorIsPostedByTheNextUpdate) {
  ErrorContext context;
  context.SetModule(&m_Module);
  ASSERT_TRUE(context.AddHandler(CObjectId("Error_Login_Cancelled"), MemNew<NoUIErrorHandler>()));
  m_Module.AddContext(&context);
  m_Module.RaiseError(CObjectId("Error_Login_Cancelled"));
  // Raising again while the first is waiting fires the "ERROR/" event once more but adds no second
  // entry to the tracked handlers, so both raises share one post.
  m_Module.RaiseError(CObjectId("Error_Login_Cancelled"));
  ASSERT_EQ(m_Module.GetTrackedHandlers().size(), 1u) << "tracked once";
  const Log paths = {"ERROR/Login/LoginCancelled", "ERROR_POST/Login/LoginCancelled"};
  EXPECT_EQ(m_Events.As(paths), (Log{paths[0], paths[0]}));
  m_Module.UpdateTrackedHandlers();
  EXPECT_EQ(m_Events.As(paths), (Log{paths[0], paths[0], paths[1]}));
  // The post comes with the first update. The list is required to be empty only after this second
  // one, which must not post again.
  m_Module.UpdateTrackedHandlers();
  EXPECT_TRUE(m_Module.GetTrackedHandlers().empty());
  EXPECT_EQ(m_Events.fired.size(), 3u) << "posted once";

  // A context that goes while its silent error waits takes the handler out of the updates.
  m_Module.RaiseError(CObjectId("Error_Login_Cancelled"));
  {
    // Destroyed at the end of this block while its handler is still tracked. If the module kept
    // the pointer, the update after the block would call a handler that no longer exists.
    ErrorContext passing;
    passing.SetModule(&m_Module);
    passing.AddHandler(CObjectId("Error_Online_Stats_System"), MemNew<NoUIErrorHandler>());
    m_Module.AddContext(&passing);
    m_Module.RaiseError(CObjectId("Error_Online_Stats_System"));
    EXPECT_EQ(m_Module.GetTrackedHandlers().size(), 2u);
  }
  // The one left is the login handler raised before the block, and its post is still delivered by
  // the next update.
  EXPECT_EQ(m_Module.GetTrackedHandlers().size(), 1u);
  m_Module.UpdateTrackedHandlers();
  EXPECT_EQ(m_Events.As({"ERROR_POST/Login/LoginCancelled"}).back(), "ERROR_POST/Login/LoginCancelled");
}

TEST_F(ErrorModuleTest, APauseKeepsEachErrorOnceAndResumeShowsOnlyTheMostImportant) {
  ErrorContext& context =
      AddContext("Flow", {"Error_Login_InvalidEMail", "Error_Online_Service_Cable", "Error_Online_Join_RoomFull"});
  m_Module.Pause();
  // Repeats of a waiting error are merged, so three raises leave one entry.
  for (int i = 0; i < 3; ++i) m_Module.RaiseError(CObjectId("Error_Login_InvalidEMail"));
  EXPECT_EQ(m_Module.GetPending(), std::vector<CObjectId>{CObjectId("Error_Login_InvalidEMail")});
  m_Module.RaiseError(CObjectId("Error_Online_Join_RoomFull"));
  m_Module.RaiseError(CObjectId("Error_Online_Service_Cable"));
  m_Module.RaiseError(CObjectId("Error_Not_In_The_Tree"));
  // The order is by importance, not by arrival: the Service error was raised after the Join error
  // but stands ahead of it (100 against 10), and the login error, raised first, comes third. The
  // error outside the tree is last.
  EXPECT_EQ(m_Module.GetPending(),
            (std::vector<CObjectId>{CObjectId("Error_Online_Service_Cable"), CObjectId("Error_Online_Join_RoomFull"),
                                    CObjectId("Error_Login_InvalidEMail"), CObjectId("Error_Not_In_The_Tree")}));
  EXPECT_TRUE(m_Log.empty());
  EXPECT_TRUE(m_Events.fired.empty()) << "nothing fires while paused";

  m_Module.Resume();
  EXPECT_EQ(m_Log, Log{"show Flow:Error_Online_Service_Cable"});
  // Exactly one event is expected in total, so the dropped errors are not even announced on
  // resume.
  EXPECT_EQ(m_Events.As({"ERROR/Online/Service/Cable"}), Log{"ERROR/Online/Service/Cable"});
  EXPECT_TRUE(m_Module.GetPending().empty()) << "the others are dropped";
  EXPECT_EQ(m_Module.GetMode(), ErrorModule::kNormal);

  // A resume without a pause changes nothing; errors show at once again.
  m_Module.Resume();
  // The service handler from the resume is still showing here, and the login error is shown all
  // the same; an open service error does not hold back every other error.
  m_Module.RaiseError(CObjectId("Error_Login_InvalidEMail"));
  EXPECT_EQ(m_Log, (Log{"show Flow:Error_Online_Service_Cable", "show Flow:Error_Login_InvalidEMail"}));
  (void)context;
}

TEST_F(ErrorModuleTest, TheQueueOrdersByNodeThenPriorityThenIdentifier) {
  struct Case {
    const char* a;
    const char* b;
    bool aFirst;
  };
  const CObjectId generic("Error_Online_Kicked_Generic");
  const CObjectId timeout("Error_Online_Kicked_Timeout");
  // The two Kicked errors tie on priority, so the larger identifier value decides. Computing the
  // expectation from the identifiers avoids writing their numeric order into the test.
  const bool genericLarger = generic.ToUInt64() > timeout.ToUInt64();
  // A login error has no priority above -1, yet it beats an error outside the tree because it has
  // a node. Swapped pairs must give opposite answers, as an ordering needs to keep the queue
  // consistent.
  const Case cases[] = {
      {"Error_Login_InvalidEMail", "Error_Not_In_The_Tree", true},
      {"Error_Not_In_The_Tree", "Error_Login_InvalidEMail", false},
      {"Error_Online_Join_RoomFull", "Error_Login_InvalidEMail", true},
      {"Error_Online_Stats_Generic", "Error_Online_Kicked_Kicked", true},
      {"Error_Online_Kicked_Generic", "Error_Online_Kicked_Timeout", genericLarger},
      {"Error_Online_Kicked_Timeout", "Error_Online_Kicked_Generic", !genericLarger},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m_Module.IsMoreImportant(CObjectId(c.a), CObjectId(c.b)), c.aFirst) << c.a << " / " << c.b;
  }
}

TEST_F(ErrorModuleTest, AHostConnectionErrorWaitsWhileAServiceErrorIsOnScreen) {
  ErrorContext& context = AddContext("Session", {"Error_Online_Service", "Error_Online_HostConnection_Lost"});
  // No handler is registered for ConnectionLost itself, so its parent's handler,
  // "Error_Online_Service", goes on screen and does the blocking.
  m_Module.RaiseError(CObjectId("Error_Online_Service_ConnectionLost"));
  m_Module.RaiseError(CObjectId("Error_Online_HostConnection_Lost"));
  EXPECT_EQ(m_Log, Log{"show Session:Error_Online_Service"});
  EXPECT_EQ(m_Events.fired.size(), 2u) << "its event still fires";
  Handler(context, "Error_Online_Service")->Close();
  // Closing brings up nothing further: the held-back error was not queued, so it has to be raised
  // again below to be shown.
  EXPECT_EQ(m_Log, (Log{"show Session:Error_Online_Service", "posted Session:Error_Online_Service"}));
  m_Module.RaiseError(CObjectId("Error_Online_HostConnection_Lost"));
  EXPECT_EQ(m_Log.back(), "show Session:Error_Online_HostConnection_Lost");
}

TEST_F(ErrorModuleTest, AContextKeepsTheFirstHandlerOfAnErrorAndOwnsItsHandlers) {
  // Each flag is set by its handler's constructor and cleared by its destructor, so the flags tell
  // who destroyed what and when.
  bool first = false, second = false, other = false;
  {
    ErrorContext context;
    context.SetModule(&m_Module);
    EXPECT_TRUE(context.AddHandler(CObjectId("Error_Online"), MemNew<LoggingHandler>(&m_Log, "first", &first)));
    // AddHandler() takes ownership even when it refuses. The second handler is already destroyed
    // when the call returns, so a caller must not use or delete it afterwards.
    EXPECT_FALSE(context.AddHandler(CObjectId("Error_Online"), MemNew<LoggingHandler>(&m_Log, "second", &second)));
    EXPECT_TRUE(context.AddHandler(CObjectId("Error_Login"), MemNew<LoggingHandler>(&m_Log, "other", &other)));
    EXPECT_FALSE(context.AddHandler(CObjectId("Error_Login_InvalidEMail"), nullptr));
    EXPECT_TRUE(first && !second && other) << "the refused handler is destroyed, not leaked";
    EXPECT_EQ(context.GetHandlerCount(), 2);
    EXPECT_EQ(context.FindById(CObjectId("Error_Online"))->GetId(), CObjectId("Error_Online"));

    // A handler taken out is the caller's again, without the module's listener.
    ErrorHandler* taken = context.RemoveHandler(CObjectId("Error_Login"));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetListener(), nullptr);
    EXPECT_EQ(taken->GetId(), CObjectId(""));
    EXPECT_EQ(context.RemoveHandler(CObjectId("Error_Login")), nullptr);
    MemDelete(taken);
    EXPECT_FALSE(other);

    m_Module.AddContext(&context);
    // Adding the same context again is harmless and leaves one entry, so a handler search does not
    // visit it twice.
    m_Module.AddContext(&context);
    EXPECT_EQ(m_Module.GetContexts().size(), 1u) << "on the stack once";
  }
  EXPECT_FALSE(first);
  EXPECT_TRUE(m_Module.GetContexts().empty()) << "the context leaves the module with its end";
}

TEST_F(ErrorModuleTest, AModuleThatGoesFirstLeavesItsContextsWithoutHandlers) {
  // Declared outside the block so that it outlives the module, the reverse of the usual order in
  // these tests.
  ErrorContext context;
  bool alive = false;
  {
    ErrorModule module;
    context.SetModule(&module);
    context.AddHandler(CObjectId("Error_Online"), MemNew<LoggingHandler>(&m_Log, "h", &alive));
    module.AddContext(&context);
  }
  EXPECT_FALSE(alive);
  // The module's destructor also clears the back pointer; the context's own destructor, which runs
  // later, then has no module left to leave.
  EXPECT_EQ(context.GetModule(), nullptr);
  EXPECT_EQ(context.GetHandlerCount(), 0);
}

// The login module's listener records, as a login module keeps them.
class FakeLogin : public ONLINE::ILoginModule {
 public:
  void AddListener(ONLINE::LoginListenerRecord* record) override {
    // The record notes which login module it is listed in, besides being added to the list. The
    // list holds plain pointers and does not own the records.
    record->m_pListedIn = this;
    records.push_back(record);
  }
  int Login(bool, KIV::uint8, int, bool) override { return 1; }
  const char* GetErrorName(int) const override { return ""; }
  bool IsSignedIn() override { return false; }
  int QueryProfile() override { return 0; }
  void RemoveListener(ONLINE::LoginListenerRecord* record) override { std::erase(records, record); }
  void Fail(int code) {
    // Walks a copy of the list, because a callback may add or remove a listener and would
    // otherwise invalidate the iteration.
    for (ONLINE::LoginListenerRecord* record : std::vector(records)) {
      // A record may leave its error callback unset; such a listener is skipped.
      if (record->m_pOnError != nullptr) (*record->m_pOnError)(code);
    }
  }
  std::vector<ONLINE::LoginListenerRecord*> records;
};

TEST_F(ErrorModuleTest, LoginFailureCodesBecomeLoginErrors) {
  struct Case {
    int code;
    const char* path;
  };
  // The codes are mapped one by one, not by range: -999 lies between the known codes -1000 and
  // -998 and still becomes GenericError, as does 0.
  const Case cases[] = {
      {-1000, "ERROR/Login/ProfileAlreadySignedIn"},
      {-998, "ERROR/Login/NoProfileSignedIn"},
      {-994, "ERROR/Login/InvalidPassword"},
      {-987, "ERROR/Login/OnlineServiceTemporarilyNotAvailable"},
      {-979, "ERROR/Login/CorruptDataCRC"},
      {-978, "ERROR/Login/Error_Email_Not_Confirmed"},
      {-999, "ERROR/Login/GenericError"},
      {0, "ERROR/Login/GenericError"},
  };
  FakeLogin login;
  {
    // A module of its own, inside a block, so that its destruction can be seen while the login
    // module still exists. m_Events hears it too, since it subscribes to event paths and not to
    // one module.
    ErrorModule module;
    module.ConnectLogin(&login);
    // Connecting twice must leave one record; with two, each failure would be raised twice and the
    // one-event check below would fail.
    module.ConnectLogin(&login);
    ASSERT_EQ(login.records.size(), 1u);
    for (const Case& c : cases) {
      m_Events.fired.clear();
      login.Fail(c.code);
      EXPECT_EQ(m_Events.As({c.path}), Log{c.path}) << c.code;
    }
  }
  EXPECT_TRUE(login.records.empty()) << "the module leaves the login module";
}

TEST_F(ErrorModuleTest, OnlineManagerErrorsMapToTheOnlineErrors) {
  struct Case {
    int group;
    int code;
    const char* error;
  };
  // The group picks the family and the code picks the error within it, so a code means nothing
  // alone: 3 gives Join_Generic in group 43, Kicked_Generic in 51 and Service_Cable in 49. Groups
  // 46 and 48 each stand for one error in these rows.
  const Case cases[] = {
      {43, 1, "Error_Online_Join_RoomFull"},
      {44, 2, "Error_Online_Join_GameStarted"},
      {43, 11, "Error_Online_Join_WrongPassword"},
      {44, 14, "Error_Online_Join_KickedCantJoin"},
      {43, 15, "Error_Online_Join_BlockedByHost"},
      {43, 3, "Error_Online_Join_Generic"},
      {45, 0, "Error_Online_HostConnection_Lost"},  // no session: not the host alone
      {46, 7, "Error_Online_HostConnection_Lost"},
      {48, 0, "Error_Online_PSVITAResume"},
      {51, 13, "Error_Online_Kicked_Kicked"},
      {51, 14, "Error_Online_Kicked_CantJoin"},
      {51, 16, "Error_Online_Kicked_Timeout"},
      {51, 3, "Error_Online_Kicked_Generic"},
      {49, 3, "Error_Online_Service_Cable"},
      {40, 13, "Error_Online_Service_Kicked"},
      {47, 23, "Error_Online_Service_MixCorrupted"},
      {50, 24, "Error_Online_Service_NAT"},
      {52, 25, "Error_Online_Service_AnotherUserSignedIn"},
      {49, 1, "Error_Online_Service_Generic"},
  };
  for (const Case& c : cases) {
    // The mapping is asked directly and raises nothing, so no context or handler is needed.
    EXPECT_EQ(m_Module.OnlineErrorOf(c.group, c.code), CObjectId(c.error)) << c.group << "/" << c.code;
  }
}

TEST(MainMenuErrorModule, TheMainMenuMakesTheErrorModuleWithItsLoginErrors) {
  CMainMenuMacroController controller(nullptr);
  auto* errors = FindModuleOf<IErrorModule>(&controller);
  ASSERT_NE(errors, nullptr);
  // The lookup returns only the interface, so the class is confirmed before the static_cast below
  // relies on it.
  ASSERT_TRUE(errors->GetClassID().IsA(ErrorModule::s_ClassID));
  auto* module = static_cast<ErrorModule*>(errors);
  const ErrorContext& context = controller.GetLoginErrorContext();
  EXPECT_EQ(context.GetId(), CObjectId("LoginErrors"));
  // The const_cast is there only to match the element type; the comparison is of addresses and
  // changes nothing in the context.
  ASSERT_EQ(module->GetContexts(), std::vector<IErrorContext*>{const_cast<ErrorContext*>(&context)});
  EXPECT_TRUE(module->IsLoginConnected());
  // A fixed total next to the loop over the table: the loop proves that each row has a handler,
  // while this also catches handlers that come from no row.
  EXPECT_EQ(context.GetHandlerCount(), 22);
  for (const auto& row : CMainMenuMacroController::GetLoginErrorTable()) {
    ErrorHandler* handler = context.FindById(CObjectId(row.error));
    ASSERT_NE(handler, nullptr) << row.error;
    EXPECT_EQ(handler->GetListener(), module) << row.error;
    // Null for a silent row, which is why it is checked only after the branch for rows without a
    // message.
    const auto* dialog = dynamic_cast<const BlockingDialogErrorHandler*>(handler);
    if (row.message[0] == '\0') {
      EXPECT_NE(dynamic_cast<const NoUIErrorHandler*>(handler), nullptr) << row.error;
      continue;
    }
    ASSERT_NE(dialog, nullptr) << row.error;
    EXPECT_EQ(dialog->GetDialog(), CObjectId("OL_DIALOG_ERROR"));
    EXPECT_STREQ(dialog->GetTextKey(), row.message);
  }
  // Every login error the module can raise has a presentation here, through its own handler or
  // the generic "Error_Login" one.
  for (int code = -1001; code <= -977; ++code) {
    // The loop runs one code past each end of the specific codes tested above, -1000 to -978, so
    // it covers unmapped codes as well as mapped ones. The mapping is static and needs no module.
    const CObjectId error = ErrorModule::LoginErrorOf(code);
    EXPECT_NE(context.FindById(error), nullptr) << code;
  }
}

}  // namespace error_module_tests
