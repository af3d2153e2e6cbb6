// The view states as a player meets them: a page shown as a layer of its group while its state is
// current, taken away when the state is left, the automatic skip of a timed page, and the actions
// that reach the page's controller. Pages are views made in code; the "movie" of each shows it on
// the frame after it is built and ends it on the frame after its exit was asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow/controllers/ViewController.h"
#include "flow/dialogs/DialogManager.h"
#include "flow/layers/LayerGroup.h"
#include "flow/layers/LayerManager.h"
#include "flow/layers/ViewLayer.h"
#include "flow/states/LayeredViewState.h"
#include "flow/states/ViewState.h"
#include "flow/tests/FlowTestSupport.h"
#include "screens/common/CommonHelpers.h"
#include "widgets/views/View.h"

namespace view_state_tests {

using flowtest::Log;

// The controllers are made by a plain function that is not given the fixture, so their notes go
// through this global. It points at the running test's log and is null between tests, when Note
// does nothing.
Log* g_log = nullptr;
void Note(const std::string& line) {
  if (g_log != nullptr) g_log->push_back(line);
}

// The time is in microseconds and stands still unless a test moves it: a frame adds 33000, and
// 1000 make one millisecond of skip time.
KIV::int64 g_now = 0;
KIV::int64 Clock() { return g_now; }

class Probe : public ViewController {
 public:
  explicit Probe(const ViewControllerCreationArgs& args) : ViewController(args) {}
  void OnEnter() override { Note("controller enter"); }
  void OnAction(const ActionName& name, const KIV::GVariant&) override {
    // Leaving these two names out keeps the logs compared below down to the actions a test sends
    // itself.
    if (!name.Equals("VIEW_DISPLAYED") && !name.Equals("REFRESH")) Note(std::string("controller ") + name.c_str());
  }
};

ViewController* CreateProbe(const CObjectId&, const ViewControllerCreationArgs& args) { return MemNew<Probe>(args); }

// The pages and their movies.
class Pages : public Layers::IPageSource {
 public:
  Widgets::View* CreatePage(const char* pageName, SubscriberHelper<Widgets::View::LifeTimeObserver>* observers,
                            int* views) override {
    auto* view = new Widgets::View(nullptr, pageName, nullptr);
    // The caller's first observer is subscribed to the view's lifetime, so that it can learn of
    // the deletion in Frame(). The view belongs to this source: m_new holds it first, m_shown from
    // the next frame on.
    observers[0].Subscribe(&view->GetLifeTimePublisher());
    if (views != nullptr) *views = 1;
    m_new.push_back(view);
    Note(std::string("built ") + pageName);
    return view;
  }
  void Frame() {
    // The views to end are gathered first, because erasing from m_shown while walking it would
    // invalidate the loop. Each leaves the list before it is deleted, so the list holds no dead
    // pointer.
    std::vector<Widgets::View*> ending;
    for (Widgets::View* view : m_shown) {
      if (view->IsExitDeferred()) ending.push_back(view);
    }
    for (Widgets::View* view : ending) {
      m_shown.erase(std::find(m_shown.begin(), m_shown.end(), view));
      Note(std::string("ended ") + view->GetName());
      delete view;
    }
    std::vector<Widgets::View*> showing;
    // The new pages are taken out of m_new before they are shown, so a page built while a label is
    // handled waits for the next frame. They join m_shown after the update loop and get their
    // first Update one frame after their label.
    showing.swap(m_new);
    for (Widgets::View* view : m_shown) view->Update(0.0f);
    for (Widgets::View* view : showing) {
      m_shown.push_back(view);
      view->OnMovieFrameLabel("FRM_NAV_EN");
    }
  }
  // Deletes what a test leaves behind, without an "ended" note. A view is in one of the two lists
  // at a time, so none is deleted twice.
  void DeleteAll() {
    for (Widgets::View* view : m_shown) delete view;
    for (Widgets::View* view : m_new) delete view;
    m_shown.clear();
    m_new.clear();
  }
  // The pages on screen.
  const std::vector<Widgets::View*>& ShownViews() const { return m_shown; }
  // The names of the pages on screen.
  Log Shown() const {
    Log names;
    for (Widgets::View* view : m_shown) names.push_back(view->GetName());
    return names;
  }

 private:
  std::vector<Widgets::View*> m_new;
  std::vector<Widgets::View*> m_shown;
};

class PageFlowTest : public flowtest::FlowDataTest {
 protected:
  void SetUp() override {
    FlowDataTest::SetUp();
    g_log = &m_log;
    g_now = 1000000;
    SetFixedTimeSource(&Clock);
    for (const char* name : {"LegalsCtrl", "BodyCtrl", "MainCtrl"}) Factory()->RegisterViewController(&CreateProbe, CObjectId(name));
    Layers::SetPageSource(&m_pages);
    // The layer manager is a singleton: what an earlier test left in it has to go before this
    // test's machine is attached.
    Manager()->Reset();
  }
  void Open(const char* list, const char* name) {
    // Called from SetUp: when an ASSERT fails there, gtest skips the test body, so no body meets
    // an empty m_flow. TearDown still runs and accepts the null pointer.
    ASSERT_TRUE(Factory()->LoadDescriptorList(list));
    m_flow = Build(name);
    ASSERT_NE(m_flow, nullptr);
    Manager()->AttachMenuFSM(m_flow.get());
  }
  void TearDown() override {
    // The machine goes first, then the layers, then the pages, and the base fixture last. g_log is
    // cleared late, while m_log still exists, so notes written during the teardown have a valid
    // log to go to.
    m_flow.reset();
    Manager()->Reset();
    m_pages.DeleteAll();
    Layers::SetPageSource(nullptr);
    SetFixedTimeSource(nullptr);
    KIV::TSingleton<DialogManager>::DestroyInstance();
    g_log = nullptr;
    FlowDataTest::TearDown();
  }
  static Layers::LayerManager* Manager() { return Layers::LayerManager::GetInstance(); }
  // Frames of the game: the movies, the machine, the layers; the clock moves on 33 ms a frame.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      // The movies go first: a page built by the machine or the layers in one frame comes up at
      // the start of the next. The clock moves last, so the three updates of a frame see the same
      // time.
      m_pages.Frame();
      m_flow->Update(1.0f / 30.0f);
      Manager()->Update(1.0f / 30.0f);
      g_now += 33000;
    }
  }
  int Phase() const { return m_flow->GetCurrentState()->GetPhase(); }
  Log Take() {
    // The swap hands the notes out and empties the log at once, so the next Take() returns only
    // what came after this one.
    Log out;
    out.swap(m_log);
    return out;
  }

  Log m_log;
  Pages m_pages;
  flowtest::MenuFSMPtr m_flow;
};

class ViewStateTest : public PageFlowTest {
 protected:
  void SetUp() override {
    PageFlowTest::SetUp();
    Open("data/fsm/ViewsList.xml", "Views");
  }
};

TEST_F(ViewStateTest, APageIsShownWhileItsStateIsCurrentAndTakenAwayWhenItIsLeft) {
  auto* legals = static_cast<ViewState*>(m_flow->FindState("Legals"));
  // The 26 frames of this test make 858 ms, well below 5000.
  legals->SetAutoSkipTime(5000);  // no skip during this test
  m_flow->Start(CObjectId());
  EXPECT_EQ(legals->GetPhase(), State::kPhaseEntryRequested) << "the group has to enter first";
  Frames(6);
  ASSERT_EQ(Phase(), State::kPhaseActive);
  EXPECT_EQ(m_pages.Shown(), Log{"LegalsPage"});
  EXPECT_EQ(legals->GetRecord().slotIndex, ViewState::kViewSlot);
  ASSERT_NE(legals->GetViewController(), nullptr);
  KIV::GVariant logo;
  EXPECT_TRUE(legals->GetViewController()->GetParam("Logo", logo)) << "the page gets the state's view parameters";
  Take();

  // The machine's actions and the state's declared names reach the page's controller.
  m_flow->SendAction("MENU_UP");
  // GREET is a name the state declares and reaches the controller as HELLO, while MENU_UP, sent as
  // an action, arrives unchanged.
  m_flow->ProcessLabel("GREET");
  EXPECT_EQ(Take(), (Log{"controller MENU_UP", "controller HELLO"}));

  // Left for a page of another group: the legals page closes before the state lets the next in.
  m_flow->ProcessLabel("PROCEED");
  Frames(10);
  EXPECT_EQ(Current(m_flow.get()), "Main");
  EXPECT_EQ(m_pages.Shown(), Log{"MainPage"});
  const Log calls = Take();
  // Both positions are iterators into one copy of the log, which makes "before" a plain
  // comparison. They are checked against end() first, as a missing line would otherwise count as
  // the latest.
  const auto ended = std::find(calls.begin(), calls.end(), "ended LegalsPage");
  const auto built = std::find(calls.begin(), calls.end(), "built MainPage");
  ASSERT_NE(ended, calls.end());
  ASSERT_NE(built, calls.end());
  EXPECT_LT(ended, built) << "the old page has gone before the new one is built";
  EXPECT_FALSE(legals->IsLayerCreated());
  EXPECT_EQ(Manager()->FindGroup(CObjectId("Default"))->GetPhase(), Layers::LayerGroup::kPhaseIdle)
      << "the group is put back once its state has left";

  // Back again: the page is built anew in its group and shown.
  m_flow->ProcessLabel("BACK");
  Frames(10);
  EXPECT_EQ(Current(m_flow.get()), "Legals");
  EXPECT_EQ(m_pages.Shown(), Log{"LegalsPage"});
}

TEST_F(ViewStateTest, AnAutoSkipOfZeroProceedsAfterAMillisecondOncePerEntry) {
  auto* legals = static_cast<ViewState*>(m_flow->FindState("Legals"));
  // Storing a given 0 as 1 leaves 0 free to mean no skipping, as Main shows at the end of this
  // test.
  EXPECT_EQ(legals->GetView().autoSkipMillis, 1u) << "a given 0 is stored as 1";
  m_flow->Start(CObjectId());
  // The clock stays still until the page is up: nothing skips while entering.
  for (int i = 0; i < 6; ++i) {
    // Frames() would move the clock, so the movies and the machine are driven by hand; the time
    // stays at 1000000.
    m_pages.Frame();
    m_flow->Update(1.0f / 30.0f);
  }
  ASSERT_EQ(Phase(), State::kPhaseActive);
  m_flow->Update(1.0f / 30.0f);
  EXPECT_EQ(m_flow->GetRequestedState(), nullptr) << "no time has passed since the entry";
  // The entry was at 1000000. At 1000999 the millisecond is not yet full and nothing is requested;
  // at 1001000 it is, so reaching the limit exactly is enough.
  g_now += 999;
  m_flow->Update(1.0f / 30.0f);
  EXPECT_EQ(m_flow->GetRequestedState(), nullptr);
  g_now += 1;
  m_flow->Update(1.0f / 30.0f);
  EXPECT_EQ(m_flow->GetRequestedState(), m_flow->FindState("Main")) << "one millisecond after the entry";
  Frames(10);
  EXPECT_EQ(Current(m_flow.get()), "Main");

  // Entered again, it skips again, once.
  m_flow->ProcessLabel("BACK");
  Frames(20);
  EXPECT_EQ(Current(m_flow.get()), "Main") << "back at the legals, skipped on to the main page";
  EXPECT_EQ(m_flow->GetBackHistory().Count(), 2) << "Main, Legals: one skip per entry";

  // A state without the property never skips.
  auto* main = static_cast<ViewState*>(m_flow->FindState("Main"));
  EXPECT_EQ(main->GetView().autoSkipMillis, 0u);
  // Thirty frames are 990 ms, far more than the one millisecond that moved the legals on.
  Frames(30);
  EXPECT_EQ(Current(m_flow.get()), "Main");
}

TEST_F(ViewStateTest, WithoutAControllerADeclaredNameShowsItsDialogAndTheStateWaitsForItToGo) {
  m_flow->Start(CObjectId("Main"));
  auto* legals = static_cast<ViewState*>(m_flow->FindState("Legals"));
  legals->SetAutoSkipTime(5000);
  Frames(8);
  m_flow->ProcessLabel("PROCEED");
  Frames(10);
  ASSERT_EQ(Current(m_flow.get()), "Main");
  auto* main = static_cast<ViewState*>(m_flow->FindState("Main"));
  EXPECT_EQ(main->GetViewController(), nullptr) << "the page names no controller";
  EXPECT_TRUE(main->IsDeclaredName("ASK"));
  m_flow->ProcessLabel("QUIT");
  EXPECT_TRUE(main->GetDialogs().IsPending()) << "the dialog keyed by the name is asked for";

  // No answer is given: the state is left by a label while its dialog is still pending, and the
  // request has to go with it.
  m_flow->ProcessLabel("BACK");
  Frames(10);
  EXPECT_EQ(Current(m_flow.get()), "Legals");
  EXPECT_FALSE(main->GetDialogs().IsPending()) << "withdrawn when its state was left";
}

// An answer bound by "DialogTransition" raises the label it is bound to, not the answer's own name.
TEST_F(ViewStateTest, ADialogAnswerRaisesTheLabelBoundToIt) {
  m_flow->Start(CObjectId("Main"));
  Frames(10);
  ASSERT_EQ(Current(m_flow.get()), "Main");
  auto* main = static_cast<ViewState*>(m_flow->FindState("Main"));
  m_flow->ProcessLabel("QUIT");
  ASSERT_TRUE(main->GetDialogs().IsPending());
  // Answers in the player's place. The updates that follow find the response, and the label bound
  // to "NO" leads to the legals.
  main->GetDialogs().GetResponse().SetResponse(CObjectId("NO"), KIV::GVariant());
  Frames(10);
  EXPECT_EQ(Current(m_flow.get()), "Legals") << "\"NO\" is bound to BACK";
  EXPECT_FALSE(main->GetDialogs().IsPending());
}

// --- layered screens

class LayeredStateTest : public PageFlowTest {
 protected:
  void SetUp() override {
    PageFlowTest::SetUp();
    Open("data/fsm/LayeredList.xml", "Layered");
  }
  Widgets::View* Shown(const char* name) const {
    for (Widgets::View* view : m_pages.ShownViews()) {
      // The view itself is returned, so that a test can tell a page kept on screen, with the same
      // pointer, from one built again. Null means that no page of that name is shown.
      if (std::string(view->GetName()) == name) return view;
    }
    return nullptr;
  }
};

TEST(LayeredViewStateProperties, EachViewValueDeclaresOneLayerSortedBySlot) {
  LayeredViewState state(nullptr, "Screen", nullptr);
  // The positional form: slot, page, controller and first action, with the blanks around an item
  // dropped.
  state.DeclareLayer(CsvStringList<128>("3, Body , BodyCtrl, START"));
  // The "!" is not part of the slot number; it sets reload to 1.
  state.DeclareLayer(CsvStringList<128>("!1,Bar"));
  // Named items can be mixed with a plain one, which here gives slot 5. The empty RenderSection
  // leaves the layer without the default renderer.
  state.DeclareLayer(CsvStringList<128>("View=Named, 5, RenderSection=, Controller=C, RestartAction=GO"));
  state.DeclareLayer(CsvStringList<128>("View=Loose"));
  // The whole record is replaced: the controller and the action first declared for slot 3 are
  // empty afterwards.
  state.DeclareLayer(CsvStringList<128>("3,Other"));  // replaces slot 3
  // Slot 1 is declared and loses its focus. Slot 7 is not, so an empty layer with focus 1 is added
  // for it. Five declarations, one of them a replacement, leave four layers; this makes the five
  // counted below.
  state.SetUnfocusedLayers(CsvStringList<64>("1,7"));

  const auto& layers = state.GetDeclaredLayers();
  ASSERT_EQ(layers.Count(), 5);
  struct Expected {
    int slot;
    const char* page;
    const char* controller;
    const char* action;
    int focus;
    int reload;
    bool renderer;
  };
  const Expected expected[] = {
      {1, "Bar", "", "", 0, 1, true},           {3, "Other", "", "", 1, 0, true},
      {5, "Named", "C", "GO", 1, 0, false},     {7, "", "", "", 1, 0, true},
      {Layers::kNoSlot, "Loose", "", "", 1, 0, true},
  };
  for (int i = 0; i < layers.Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(layers[i].slotIndex, expected[i].slot);
    EXPECT_STREQ(layers[i].pageName.c_str(), expected[i].page);
    EXPECT_STREQ(layers[i].controllerName.c_str(), expected[i].controller);
    EXPECT_STREQ(layers[i].initialAction.c_str(), expected[i].action);
    EXPECT_EQ(layers[i].focus, expected[i].focus) << "\"UnfocusedLayers\" clears a declared layer's focus only";
    EXPECT_EQ(layers[i].reload, expected[i].reload);
    EXPECT_EQ(layers[i].rendererId == CObjectId("DEFAULT_2D_RENDERER"), expected[i].renderer);
  }
}

TEST(LayeredViewStateProperties, ArrivingPicksTheLabelsAnimationOrTheDefaultForTheDirection) {
  LayeredViewState state(nullptr, "Screen", nullptr);
  // The first item is the label the animations belong to; the others pair a page name or a slot
  // number with an animation.
  state.SetTransitionEnterAnimation(CsvStringList<128>("FROM_SHOP, Bar:FRM_SLIDE, 2:FRM_FADE, nocolon"));
  state.OnArrive("FROM_SHOP", false);
  ASSERT_NE(state.GetChosenEnterAnimation(), nullptr);
  EXPECT_STREQ(state.GetChosenEnterAnimation()->GetDefaultName(), "FROM_SHOP");
  EXPECT_EQ(state.GetChosenEnterAnimation()->GetEntryCount(), 2) << "an item without a colon is skipped";
  Layers::LayerRecord bar;
  bar.pageName.Assign("Bar");
  bar.slotIndex = 1;
  Layers::LayerRecord body;
  body.pageName.Assign("Body");
  body.slotIndex = 2;
  // Bar is found by its page name, though no item names its slot 1. Body has no item under its
  // name and is found by its slot 2.
  EXPECT_STREQ(state.GetChosenEnterAnimation()->Pick(bar), "FRM_SLIDE");
  EXPECT_STREQ(state.GetChosenEnterAnimation()->Pick(body), "FRM_FADE");

  // Nothing is declared for this label, so the default applies and the second argument picks it:
  // false gives the "next" animation, true the "prev" one.
  state.OnArrive("PROCEED", false);
  EXPECT_STREQ(state.GetChosenEnterAnimation()->GetDefaultName(), "FRM_ENTER_next");
  state.OnArrive("BACK", true);
  EXPECT_STREQ(state.GetChosenEnterAnimation()->GetDefaultName(), "FRM_ENTER_prev");
  state.SetAutoEnterAnimation(false);
  state.OnArrive("BACK", true);
  EXPECT_EQ(state.GetChosenEnterAnimation(), nullptr) << "without the automatic animation none is played";
}

TEST_F(LayeredStateTest, TwoScreensSharingTheirBarsKeepThemWhileTheBodyChanges) {
  m_flow->Start(CObjectId());
  Frames(6);
  ASSERT_EQ(Phase(), State::kPhaseActive);
  auto* root = static_cast<LayeredViewState*>(m_flow->FindState("Root"));
  ASSERT_NE(root->GetMainController(), nullptr) << "the group made the state's main controller";
  Widgets::View* background = Shown("Background");
  Widgets::View* bar = Shown("NavBar");
  ASSERT_NE(background, nullptr);
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(Shown("RootBody"), nullptr);
  Take();

  m_flow->ProcessLabel("OPTIONS");
  Frames(10);
  ASSERT_EQ(Current(m_flow.get()), "Options");
  EXPECT_EQ(Shown("Background"), background) << "kept on screen, not built again";
  EXPECT_EQ(Shown("NavBar"), bar);
  EXPECT_EQ(Shown("RootBody"), nullptr);
  EXPECT_NE(Shown("OptionsBody"), nullptr);
  const Log calls = Take();
  const auto ended = std::find(calls.begin(), calls.end(), "ended RootBody");
  const auto built = std::find(calls.begin(), calls.end(), "built OptionsBody");
  ASSERT_NE(ended, calls.end());
  ASSERT_NE(built, calls.end());
  EXPECT_LT(ended, built) << "the body leaves first, the new one enters after";
  // The address of a deleted view can be handed out again, so equal pointers alone do not prove
  // that the page was kept; the absence of a "built" note does.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "built Background"), 0);

  // A label of "ExitLayersTransitions" closes every layer before the next state.
  m_flow->ProcessLabel("BACK");
  Frames(10);
  ASSERT_EQ(Current(m_flow.get()), "Root");
  EXPECT_EQ(Shown("Background"), background);
  m_flow->ProcessLabel("LEAVE");
  Frames(10);
  EXPECT_STREQ(m_flow->GetCurrentState()->GetName(), "Plain");
  EXPECT_TRUE(m_pages.Shown().empty()) << "every page of the screen has gone";
}

TEST_F(LayeredStateTest, AModalPageTakesTheInputOfTheOthersUnlessItIsAPopup) {
  m_flow->Start(CObjectId());
  Frames(6);
  auto* root = static_cast<LayeredViewState*>(m_flow->FindState("Root"));
  Widgets::View* body = Shown("RootBody");
  ASSERT_NE(body, nullptr);

  m_flow->ProcessLabel("POPUP");
  // Two frames are enough because the movies run first in a frame: a page built by the end of the
  // first comes up at the start of the second.
  Frames(2);
  ASSERT_NE(Shown("PopupPage"), nullptr) << "the page named by the target opens on top";
  // The popup sits one above the first modal slot, and the slot table and the list of modal layers
  // hold the same entry for it.
  EXPECT_EQ(root->GetSlots().Get(Layers::kFirstModalSlot + 1), root->GetModalLayers()[0]);
  EXPECT_TRUE(body->IsInputEnabled()) << "a popup leaves the other pages their input";
  m_flow->ProcessLabel("EXIT_MODAL");
  Frames(2);
  EXPECT_EQ(Shown("PopupPage"), nullptr);
  EXPECT_TRUE(root->GetModalLayers().IsEmpty());

  m_flow->ProcessLabel("ASK");
  Frames(2);
  ASSERT_NE(Shown("AskPage"), nullptr);
  EXPECT_FALSE(body->IsInputEnabled()) << "a modal page takes the input";
  EXPECT_TRUE(Shown("AskPage")->IsInputEnabled());
  m_flow->ProcessLabel("EXIT_MODAL");
  Frames(2);
  // This is the view found at the start of the test: it stays on screen under both pages, and only
  // its input is switched off and on.
  EXPECT_TRUE(body->IsInputEnabled()) << "given back when the modal page leaves";
  EXPECT_EQ(Shown("AskPage"), nullptr);
}

}  // namespace view_state_tests
