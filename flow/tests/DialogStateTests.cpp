// The dialog states and DialogHelper: what they request, where the bound answers go, and the
// withdrawal when they are left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/dialogs/DialogHelper.h"
#include "flow/dialogs/DialogStateController.h"
#include "flow/dialogs/DialogStates.h"
#include "flow/factory/FSMFactory.h"
#include "flow/menu/MenuFSM.h"
#include "flow/tests/DialogTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"

namespace {

using dialogtest::FakeView;
using dialogtest::FakeViews;
using Log = std::vector<std::string>;

// The prefix records which of the three ways a label was sent, so a test fails if the right label
// goes out by the wrong call.
class RecordingHandler : public IFSMTransitionHandler {
 public:
  void PostLabel(const char* label) override { log.push_back(std::string("post ") + label); }
  void ProcessLabel(const char* label) override { log.push_back(std::string("label ") + label); }
  void SendAction(const char* action) override { log.push_back(std::string("action ") + action); }
  Log log;
};

// Texts "<key>#<row>" for every key.
class RowTexts : public TextsManager {
 public:
  void BuildText(TextLib::TextEntry*) override {}
  const char16_t* GetBuiltText(TextLib::TextEntry*) override { return nullptr; }
  const char16_t* GetStringById(KIV::uint32, KIV::uint32, KIV::uint32) override { return u""; }
  // Builds "NAME_TITLE#2" from the key NAME_TITLE and row 2. The row is written as a single
  // character, so it reads as a number only from 0 to 9. The returned pointer is into the one
  // shared buffer and holds until the next call.
  const char16_t* GetString(const char* key, KIV::uint32 row) override {
    m_text.AssignNarrow(key);
    m_text.Append(u'#');
    m_text.Append(static_cast<char16_t>(u'0' + row));
    return m_text.c_str();
  }
  bool HasString(const char*, KIV::uint32) override { return true; }

 private:
  KIV::TString<char16_t> m_text;
};

// Controllers are created through the factory and destroyed by the state, so the log is static: it
// has to outlive the object to show the "destroyed" entry.
class RecordingController : public IDialogStateController {
 public:
  static Log& Calls() {
    static Log log;
    return log;
  }
  static void* Create(KIV::MetadataRegistryContext*, void*, void*) {
    // The cast to the interface comes before the conversion to void*, because whoever receives the
    // pointer can only turn it back into the type it was converted from.
    return static_cast<IDialogStateController*>(MemNew<RecordingController>());
  }
  ~RecordingController() override { Calls().push_back("destroyed"); }
  // Logs for example "action Second 0 empty": the label, the value as a number and whether the
  // source is the empty-name identifier. An empty value shows as 0.
  void OnAction(const char* label, const KIV::GVariant& value, const CObjectId& source) override {
    Calls().push_back(std::string("action ") + label + " " + std::to_string(value.GetInt()) +
                      (source == CObjectId() ? " empty" : " other"));
  }
  void Update() override { Calls().push_back("update"); }
  void ReadPackageValues(DynamicMetadataClass*) override { Calls().push_back("read"); }
  void DeclarePackageValues(void*, DynamicMetadataClass*) override { Calls().push_back("declare"); }
  void WritePackageValues(void*, DynamicMetadataClass*) override { Calls().push_back("write"); }
  void OnPackageNotice(void*) override { Calls().push_back("notice"); }
  void SetMacroController(CMacroController*) override { Calls().push_back("macro"); }
};

class DialogStateTest : public ::testing::Test {
 protected:
  // The state properties are registered only after the old factory is gone, since Set looks them
  // up in the register of the present factory. The controller log is static and would otherwise
  // still hold the calls of an earlier test.
  void SetUp() override {
    KIV::TSingleton<DialogManager>::DestroyInstance();
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    MenuFSM::RegisterStateProperties();
    RecordingController::Calls().clear();
  }
  void TearDown() override {
    // A test may have set a texts manager that lived on its own stack and is gone by now, so the
    // pointer is cleared before anything else is torn down.
    TextLib::SetTextsManager(nullptr);
    KIV::TSingleton<DialogManager>::DestroyInstance();
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
  }

  static DialogManager* Manager() { return DialogManager::GetInstance(); }
  // Sets a property by name from text. The class identifier has to be that of the state's own
  // class, as the lookup goes by class; an unknown name fails the test.
  static void Set(State& state, const ClassID& classId, const char* name, const char* value) {
    EXPECT_TRUE(CFSMFactory::GetInstance()->GetPropertiesRegister().SetProperty(classId.GetId(), &state,
                                                                                CObjectId(name), value))
        << name;
  }
  static CObjectId DialogOf(const DialogRequestId& request) {
    CObjectId dialog;
    EXPECT_TRUE(Manager()->GetDialogOfRequest(request, dialog));
    return dialog;
  }
  // Enters the state and runs its entering update: it is active.
  static void EnterActive(State& state) {
    state.Enter();
    state.Tick();
  }
  // Leaving is not finished by Leave alone; the ticks after it let the state run its leaving to
  // the end.
  static void LeaveFully(State& state) {
    state.Leave();
    for (int i = 0; i < 3; ++i) state.Tick();
  }

  // A member of the fixture, so it outlives the states, which are locals of the tests and hold a
  // pointer to it.
  RecordingHandler m_handler;
};

// A missing "Dialog" property does not stop the request: it goes out under the name NOT_SET and
// the state waits for an answer as usual.
TEST_F(DialogStateTest, StateWithoutDialogRequestsNotSet) {
  DialogState state(&m_handler, "Ask", nullptr);
  EnterActive(state);
  ASSERT_FALSE(state.GetPendingRequest().IsNone());
  EXPECT_EQ(DialogOf(state.GetPendingRequest()), CObjectId("NOT_SET"));
  EXPECT_EQ(state.GetResponse().GetResponseId(), DialogResponses::kWaiting);
}

TEST_F(DialogStateTest, SystemTypeShowsNothingAndProceeds) {
  DialogState state(&m_handler, "Ask", nullptr);
  Set(state, DialogState::s_ClassID, "Dialog", "QuitDialog");
  // This type gives the state a delegate. Although a dialog is named above, nothing is requested,
  // and the state goes on by posting PROCEED.
  Set(state, DialogState::s_ClassID, "Type", "SYSTEM");
  ASSERT_NE(state.GetDelegate(), nullptr);
  EnterActive(state);
  state.Tick();
  EXPECT_EQ(Manager()->GetQueuedCount(), 0);
  EXPECT_TRUE(state.GetPendingRequest().IsNone());
  EXPECT_EQ(m_handler.log, (Log{"post PROCEED"}));
}

TEST_F(DialogStateTest, BoundAnswerSendsTheLaterLabelAndAnUnboundOneWaits) {
  FakeViews views;
  // Registered ahead of the state because the "Controller" property refers to it only by name.
  CFSMFactory::GetInstance()->RegisterDialogHandler(&RecordingController::Create, CObjectId("Recorder"));
  DialogState state(&m_handler, "Ask", nullptr);
  Set(state, DialogState::s_ClassID, "Dialog", "Confirm");
  Set(state, DialogState::s_ClassID, "ResponseBinding", "YES,First");
  // A second binding for the same answer replaces the first, so YES sends Second and not First.
  Set(state, DialogState::s_ClassID, "ResponseBinding", "YES,Second");
  Set(state, DialogState::s_ClassID, "Controller", "Recorder");
  EnterActive(state);
  ASSERT_NE(state.GetController(), nullptr);
  Manager()->Update();

  KIV::GVariant none;
  // The answer is written straight into the state's response, as a view would do it. NO has no
  // binding, so the state sends nothing and keeps its request.
  state.GetResponse().SetResponse(CObjectId("NO"), none);
  state.Tick();
  EXPECT_TRUE(m_handler.log.empty()) << "an answer without binding is ignored";
  EXPECT_FALSE(state.GetPendingRequest().IsNone());

  state.GetResponse().SetResponse(CObjectId("YES"), none);
  state.Tick();
  EXPECT_EQ(m_handler.log, (Log{"label Second"}));
  // A bound answer is used up: the response is reset and the request let go, so a later tick
  // cannot send the label again.
  EXPECT_EQ(state.GetResponse().GetResponseId(), CObjectId());
  EXPECT_TRUE(state.GetPendingRequest().IsNone());
  // Three ticks have run, yet the controller was updated twice, and its action came after both.
  // The answer carried no value, which is logged as 0.
  EXPECT_EQ(RecordingController::Calls(), (Log{"update", "update", "action Second 0 empty"}));

  // These calls only have to reach the controller. The recording one ignores its arguments, so
  // null pointers will do.
  state.ReadPackageValues(nullptr);
  state.DeclarePackageValues(nullptr, nullptr);
  state.WritePackageValues(nullptr, nullptr);
  state.OnPackageNotice(nullptr);
  LeaveFully(state);
  EXPECT_EQ(state.GetController(), nullptr);
  // Leaving adds one more update and then destroys the controller. The three ticks of LeaveFully
  // must not call it again after that.
  EXPECT_EQ(RecordingController::Calls(),
            (Log{"update", "update", "action Second 0 empty", "read", "declare", "write", "notice", "update", "destroyed"}));
}

TEST_F(DialogStateTest, LeavingBeforeTheAnswerWithdrawsTheDialog) {
  FakeViews views;
  DialogState state(&m_handler, "Ask", nullptr);
  Set(state, DialogState::s_ClassID, "Dialog", "Confirm");
  // Bound on purpose: if the closing of the withdrawn dialog came back as an answer, this label
  // would turn up in the log that is checked to be empty below.
  Set(state, DialogState::s_ClassID, "ResponseBinding", "CLOSED_RESPONSE,Closed");
  EnterActive(state);
  Manager()->Update();
  // A copy, because leaving clears the state's own request and the manager still has to be asked
  // about this one.
  const DialogRequestId request = state.GetPendingRequest();
  ASSERT_TRUE(Manager()->IsShown(request));
  LeaveFully(state);
  EXPECT_TRUE(state.GetPendingRequest().IsNone());
  Manager()->Update();
  EXPECT_FALSE(Manager()->IsShown(request));
  EXPECT_TRUE(views.Find(1)->closing);
  EXPECT_EQ(state.GetResponse().GetResponseId(), DialogResponses::kWaiting) << "the closed view answers no more";
  EXPECT_TRUE(m_handler.log.empty());

  // Entering again asks again.
  EnterActive(state);
  EXPECT_FALSE(state.GetPendingRequest().IsNone());
  EXPECT_NE(state.GetPendingRequest(), request);
}

TEST_F(DialogStateTest, InternalDialogSendsItsLabelAsAnAction) {
  InternalDialogState state(&m_handler, "Ask", nullptr);
  EXPECT_TRUE(state.HasFlag(State::kFlagInternalDialog));
  // The binding is read as for DialogState, but the label leaves through SendAction instead of
  // ProcessLabel.
  Set(state, InternalDialogState::s_ClassID, "ResponseBinding", "OK,Accept");
  EnterActive(state);
  state.GetResponse().SetResponse(CObjectId("OK"), KIV::GVariant());
  state.Tick();
  EXPECT_EQ(m_handler.log, (Log{"action Accept"}));
}

TEST_F(DialogStateTest, KeyboardShowsItsTitleRowAndSendsTheEnteredText) {
  FakeViews views;
  RowTexts texts;
  // Has to be in place before the state is entered, since the keyboard gets its title as finished
  // text: NAME_TITLE and row 2 become "NAME_TITLE#2".
  TextLib::SetTextsManager(&texts);
  InternalVirtualKeyboardDialogState state(&m_handler, "Keyboard", nullptr);
  EXPECT_TRUE(state.HasFlag(State::kFlagInternalDialog));
  Set(state, InternalVirtualKeyboardDialogState::s_ClassID, "Title", "NAME_TITLE,2");
  Set(state, InternalVirtualKeyboardDialogState::s_ClassID, "ResponseBinding", "Text_Entered,Named");
  EnterActive(state);
  EXPECT_TRUE(state.GetPendingRequest().IsNone()) << "the keyboard's request is not kept";
  Manager()->Update();
  // The state keeps no request to look the view up by, so the test takes the one opened last.
  FakeView* view = views.Last();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Param("Title"), "NAME_TITLE#2");
  EXPECT_EQ(view->Param("MaxLength"), "7");
  EXPECT_FALSE(view->HasParam("InputText")) << "without \"Text\" the keyboard starts empty";
  EXPECT_EQ(Manager()->GetKeyboardResponse(), &state.GetResponse());

  KIV::GVariant entered;
  entered.SetWString(u"Rider");
  // Written through the view's response to show that it is the state's own. The entered text is
  // joined to the bound label after a comma, giving "Named,Rider".
  view->GetResponse()->SetResponse(DialogResponses::kTextEntered, entered);
  state.Tick();
  EXPECT_EQ(m_handler.log, (Log{"action Named,Rider"}));
}

// The state ends while its keyboard request is still queued, so the manager holds its response
// twice: in the request and as the kept keyboard response. Both must be dropped, because the
// response dies with the state and the next update would otherwise use it.
TEST_F(DialogStateTest, KeyboardStateEndClearsTheKeptResponse) {
  {
    InternalVirtualKeyboardDialogState state(&m_handler, "Keyboard", nullptr);
    Set(state, InternalVirtualKeyboardDialogState::s_ClassID, "MaxTextLength", "12");
    EnterActive(state);
    EXPECT_EQ(Manager()->GetKeyboardResponse(), &state.GetResponse());
  }
  EXPECT_EQ(Manager()->GetKeyboardResponse(), nullptr);
  Manager()->Update();  // the queued keyboard no longer holds the response (sanitizer build)
}

// ---- DialogHelper

TEST_F(DialogStateTest, HelperShowsOneDialogAtATimeAndMapsTheAnswers) {
  FakeViews views;
  DialogHelper helper;
  helper.SetDialog("quit", "QuitDialog");
  helper.SetTrigger("quit", "ASK_QUIT");
  // The part before the dot names the dialog and the part after it the answer. The flag at the end
  // is handed back unchanged in the result.
  helper.AddResponse("quit.YES", DialogHelper::kResultLabel, "Leave", true);
  helper.AddResponse("quit.NO", DialogHelper::kResultAction, "Stay", false);
  helper.AddParam("quit", "player", "Nowhere/Name", false);
  helper.SetDialog("other", "OtherDialog");
  // Without a dot there is no dialog to bind to. The bindings made above must still work after
  // this call.
  helper.AddResponse("malformed", DialogHelper::kResultLabel, "Lost", false);

  const CObjectId* key = helper.FindByTrigger("ASK_QUIT");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(*key, CObjectId("quit"));
  EXPECT_EQ(helper.FindByTrigger("NONE"), nullptr);
  EXPECT_FALSE(helper.ShowDialog(CObjectId("unknown"), nullptr, nullptr, nullptr));

  // Only an address to recognise: the helper hands it back in the result, and it must never be
  // followed as a ViewController.
  auto* owner = reinterpret_cast<ViewController*>(&views);
  ASSERT_TRUE(helper.ShowDialog(*key, owner, nullptr, nullptr));
  EXPECT_EQ(DialogOf(helper.GetPendingRequest()), CObjectId("QuitDialog"));
  EXPECT_FALSE(helper.ShowDialog(CObjectId("other"), nullptr, nullptr, nullptr)) << "one dialog at a time";

  DialogHelper::Result result;
  // False has two meanings. Here no answer has come and the dialog stays pending; further down an
  // answer came but had no binding, and the dialog is over. IsPending tells them apart.
  EXPECT_FALSE(helper.TakeResult(result)) << "still waiting";
  EXPECT_TRUE(helper.IsPending());
  Manager()->Update();
  EXPECT_FALSE(views.Last()->HasParam("player")) << "without a data context the binding is skipped";
  helper.GetResponse().SetResponse(CObjectId("YES"), KIV::GVariant());
  ASSERT_TRUE(helper.TakeResult(result));
  EXPECT_EQ(result.kind, DialogHelper::kResultLabel);
  EXPECT_STREQ(result.target.c_str(), "Leave");
  EXPECT_STREQ(result.response.c_str(), "YES");
  EXPECT_TRUE(result.flag);
  EXPECT_EQ(result.owner, owner);
  EXPECT_FALSE(helper.IsPending());

  // An answer without binding ends the dialog and is dropped.
  ASSERT_TRUE(helper.ShowDialog(CObjectId("other"), nullptr, nullptr, nullptr));
  // YES is bound for "quit" only. Bindings belong to one dialog, so the same answer to "other"
  // finds none.
  helper.GetResponse().SetResponse(CObjectId("YES"), KIV::GVariant());
  EXPECT_FALSE(helper.TakeResult(result));
  EXPECT_FALSE(helper.IsPending());
}

TEST_F(DialogStateTest, HelperWithdrawsItsPendingDialog) {
  FakeViews views;
  // Kept outside the block, because the helper that made the request is gone when its closing is
  // checked.
  DialogRequestId request;
  {
    DialogHelper helper;
    helper.SetDialog("k", "Some");
    ASSERT_TRUE(helper.ShowDialog(CObjectId("k"), nullptr, nullptr, nullptr));
    request = helper.GetPendingRequest();
    Manager()->Update();
  }
  // Destroying the helper only records the withdrawal; the shown dialog is closed by the update
  // that follows.
  EXPECT_EQ(Manager()->GetPendingCloseCount(), 1);
  Manager()->Update();
  EXPECT_FALSE(Manager()->IsShown(request));
}

}  // namespace
