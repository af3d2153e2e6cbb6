// Screen layers: what a player sees when the menus move from one layered screen to the next (pages
// kept, closed and opened, in which order), the main controller's switch, actions and messages
// between the pages, and the shared data views. Pages are views made in code; the "movie" of each
// shows it (its "FRM_NAV_EN" label) on the frame after it is built and ends it on the frame after
// its exit was asked for.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "flow/controllers/ViewController.h"
#include "flow/dialogs/DialogHelper.h"
#include "flow/dialogs/DialogManager.h"
#include "flow/factory/FSMFactory.h"
#include "flow/layers/AnimationEnterConfig.h"
#include "flow/layers/LayerGroup.h"
#include "flow/layers/LayerManager.h"
#include "flow/layers/ViewLayer.h"
#include "flow/menu/MenuFSM.h"
#include "flow/menu/MenuServices.h"
#include "flow/states/State.h"
#include "widgets/dataview/IModel.h"
#include "widgets/views/View.h"

namespace layer_tests {

using Layers::LayerGroup;
using Layers::LayerRecord;
using Layers::ViewLayer;
using Log = std::vector<std::string>;

// Points at the running fixture's log between SetUp and TearDown and is null at other times, so a
// controller or page destroyed outside a test writes nowhere.
Log* g_log = nullptr;
void Note(const std::string& line) {
  if (g_log != nullptr) g_log->push_back(line);
}

// A page controller that tells what it hears, under its class name.
class Probe : public ViewController {
 public:
  Probe(const std::string& tag, const ViewControllerCreationArgs& args) : ViewController(args), m_tag(tag) {}
  ~Probe() override { Note(m_tag + " destroyed"); }
  void OnEnter() override { Note(m_tag + " enter"); }
  void OnReenter() override { Note(m_tag + " reenter"); }
  void OnExit() override { Note(m_tag + " exit"); }
  // The one action name left out keeps the exact log comparisons down to the actions a test sends
  // itself.
  void OnAction(const ActionName& name, const KIV::GVariant&) override {
    if (!name.Equals("VIEW_DISPLAYED")) Note(m_tag + " " + name.c_str());
  }
  void OnLayerMessage(const LayerMessage& message) override { Note(m_tag + " message " + std::to_string(message.first)); }
  void Update(float) override { Note(m_tag + " update"); }
  // The line is noted before the base call, so a parent's "tree enter" stands ahead of those of
  // the sub-controllers that the base call reaches.
  void EnterSubControllers() override {
    Note(m_tag + " tree enter");
    ViewController::EnterSubControllers();
  }
  void ExitSubControllers() override {
    Note(m_tag + " tree exit");
    ViewController::ExitSubControllers();
  }

 private:
  std::string m_tag;
};

// A main controller that enters its sub-controllers from its own start, as the start lights' page does.
class SelfEnteringProbe : public Probe {
 public:
  using Probe::Probe;
  // The start is noted first, then the tree is entered at once. The group must notice this later,
  // or "SelfMain tree enter" would appear twice.
  void OnEnter() override {
    Probe::OnEnter();
    EnterSubControllers();
  }
};

// A page controller whose update runs the layer manager's update once more from within it.
class NestingProbe : public Probe {
 public:
  using Probe::Probe;
  void Update(float elapsed) override {
    Probe::Update(elapsed);
    // The manager's inner update comes back to this same controller. The flag lets that second
    // call note its line and return; without it the two updates would call each other without end.
    if (m_nested) return;
    m_nested = true;
    Layers::LayerManager::GetInstance()->Update(elapsed);
    m_nested = false;
  }

 private:
  bool m_nested = false;
};

// A page controller that says, as it goes, whether it still holds its view; "Detaching" asks its
// layer to forget the view when the layer is released.
class ViewHoldingProbe : public Probe {
 public:
  // The tag is kept a second time because the base's copy is private and the destructor below
  // needs it.
  ViewHoldingProbe(const std::string& tag, const ViewControllerCreationArgs& args) : Probe(tag, args), m_tag(tag) {
    SetDetachViewOnRelease(tag == "Detaching");
  }
  // Runs before the base destructor, so this line precedes "destroyed" in the log. The view
  // pointer is only compared with null, never followed.
  ~ViewHoldingProbe() override { Note(m_tag + (GetPageRequester() != nullptr ? " holds its view" : " holds no view")); }

 private:
  std::string m_tag;
};

// Read both by CreateProbe and by SetUp, so a plain probe added here is created and registered in
// one step. The special probes are named separately in both places.
const char* const kControllerClasses[] = {"CtrlA", "CtrlB", "CtrlC", "MainCtrl", "SubCtrl"};

// One creator serves every identifier registered in SetUp: it hashes nothing back to a name but
// compares the requested identifier with that of each known name, then uses the matching name as
// the log tag. An unknown identifier gives null.
ViewController* CreateProbe(const CObjectId& classId, const ViewControllerCreationArgs& args) {
  for (const char* name : kControllerClasses) {
    if (CObjectId(name) == classId) return MemNew<Probe>(name, args);
  }
  if (CObjectId("SelfMain") == classId) return MemNew<SelfEnteringProbe>("SelfMain", args);
  if (CObjectId("Nesting") == classId) return MemNew<NestingProbe>("Nesting", args);
  for (const char* name : {"Detaching", "Keeping"}) {
    if (CObjectId(name) == classId) return MemNew<ViewHoldingProbe>(name, args);
  }
  return nullptr;
}

// A page none of whose views plays a movie (it did not open): it reports nothing, and only its layer
// ends it.
class SilentPage : public Widgets::View {
 public:
  explicit SilentPage(const char* name) : Widgets::View(nullptr, name, nullptr) {}
  // The line comes from the destructor, so it appears whoever deletes the page. Ordinary views get
  // their "ended" line from Pages::Frame instead.
  ~SilentPage() override { Note(std::string("ended ") + GetName()); }
};

// The pages and their movies.
class Pages : public Layers::IPageSource {
 public:
  Widgets::View* CreatePage(const char* pageName, SubscriberHelper<Widgets::View::LifeTimeObserver>* observers,
                            int* views) override {
    // Three outcomes for the layer to cope with: "Broken" gives no view at all, "Blank" a view
    // with a reported count of 0 and no observer subscribed, and other names one observed view
    // that waits in m_new for its first frame.
    if (std::string(pageName) == "Broken") return nullptr;
    if (std::string(pageName) == "Blank") {
      if (views != nullptr) *views = 0;
      Note(std::string("built ") + pageName);
      // This page enters neither list, so Frame never shows or ends it and Live does not count it.
      // Its deletion is left to the layer.
      return new SilentPage(pageName);
    }
    auto* view = new Widgets::View(nullptr, pageName, nullptr);
    // Only the first observer is used, matching the single view reported below; the caller must
    // pass at least one.
    observers[0].Subscribe(&view->GetLifeTimePublisher());
    if (views != nullptr) *views = 1;
    m_new.push_back(view);
    Note(std::string("built ") + pageName);
    return view;
  }

  // One frame of the movies: new pages are shown, pages asked to leave end.
  void Frame() {
    // The leaving views are collected first, because erasing from m_shown while looping over it
    // would invalidate the loop's iterators.
    std::vector<Widgets::View*> ending;
    for (Widgets::View* view : m_shown) {
      if (view->IsExitDeferred()) ending.push_back(view);
    }
    for (Widgets::View* view : ending) {
      // Taken off the list before it is deleted, so whatever reacts to the view's end finds no
      // dead pointer in m_shown.
      m_shown.erase(std::find(m_shown.begin(), m_shown.end(), view));
      Note(std::string("ended ") + view->GetName());
      delete view;
    }
    std::vector<Widgets::View*> showing;
    // Swapping empties m_new before any label is sent. A page built in answer to a label then
    // lands in m_new, waits for the next frame and leaves this loop undisturbed.
    showing.swap(m_new);
    for (Widgets::View* view : showing) {
      m_shown.push_back(view);
      view->OnMovieFrameLabel("FRM_NAV_EN");
    }
  }
  // Removes what a test left open, shown or not, without writing "ended" lines.
  void DeleteAll() {
    for (Widgets::View* view : m_shown) delete view;
    for (Widgets::View* view : m_new) delete view;
    m_shown.clear();
    m_new.clear();
  }
  int Live() const { return static_cast<int>(m_shown.size() + m_new.size()); }

 private:
  std::vector<Widgets::View*> m_new;
  std::vector<Widgets::View*> m_shown;
};

// Builds the declaration of one layer. Without a controller name the page falls to the main
// controller; the second name keeps its default, and a test that needs one sets it afterwards.
LayerRecord Record(int slot, const char* page, const char* controller = "", bool reload = false) {
  LayerRecord record;
  record.slotIndex = slot;
  record.pageName.Assign(page);
  record.controllerName.Assign(controller);
  record.reload = reload ? 1 : 0;
  return record;
}

// Each test works on the manager's "Screen" group. The group belongs to the manager, so m_group
// must be fetched again after a Reset. m_data carries over from one Enter to the next:
// sub-controllers and a dialog helper stay set until the test changes them.
class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log is set before anything can be destroyed or built, and cleared as the last step of
    // TearDown, so the lines noted in between always have a live log to go to.
    g_log = &m_log;
    // A new factory and dialog manager replace those an earlier test used, so the registrations
    // below start from nothing.
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    KIV::TSingleton<DialogManager>::DestroyInstance();
    for (const char* name : kControllerClasses) Factory()->RegisterViewController(&CreateProbe, CObjectId(name));
    Factory()->RegisterViewController(&CreateProbe, CObjectId("SelfMain"));
    Factory()->RegisterViewController(&CreateProbe, CObjectId("Nesting"));
    Factory()->RegisterViewController(&CreateProbe, CObjectId("Detaching"));
    Factory()->RegisterViewController(&CreateProbe, CObjectId("Keeping"));
    Layers::SetPageSource(&m_pages);
    Manager()->Reset();
    m_group = Manager()->GetGroup(CObjectId("Screen"));
    ASSERT_NE(m_group, nullptr);
  }
  void TearDown() override {
    // The manager lets go of its layers and controllers while the views, the page source and the
    // factory still exist; the views that remain are deleted after it.
    Manager()->Reset();
    m_pages.DeleteAll();
    // The source is a member of this fixture, so the layers must not keep its address beyond the
    // test.
    Layers::SetPageSource(nullptr);
    Manager()->SetDataViewSource(nullptr);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    KIV::TSingleton<DialogManager>::DestroyInstance();
    g_log = nullptr;
  }

  static CFSMFactory* Factory() { return CFSMFactory::GetInstance(); }
  static Layers::LayerManager* Manager() { return Layers::LayerManager::GetInstance(); }

  // A layered state enters: its layers are acquired into the incoming table, then the group steps
  // once per frame, with the movies and the manager's update, until its pages are shown.
  bool Enter(const std::vector<LayerRecord>& records, const char* main = "MainCtrl", int frames = 20) {
    // Clearing removes the slots of the previous entry. AcquireLayer may then hand back a layer
    // the group already owns, and this is how a page declared alike in two states comes to be
    // kept.
    Layers::LayerTable& incoming = m_group->GetIncomingTable();
    incoming.Clear();
    for (const LayerRecord& record : records) incoming.Set(record.slotIndex, m_group->AcquireLayer(record, m_group->GetId()));
    m_data.mainControllerClass = CObjectId(main);
    // An entered group has finished its switch; going back to idle lets Step begin another. Other
    // phases are left alone, so an entry may also follow CloseAllLayers.
    if (m_group->GetPhase() == LayerGroup::kPhaseEntered) m_group->SetPhase(LayerGroup::kPhaseIdle);
    // The frame limit turns a switch that never completes into a false result instead of a hang.
    // Within one pass Step may build or close pages, Frame then shows or ends them, and the update
    // comes last.
    for (int frame = 0; frame < frames; ++frame) {
      const bool entered = m_group->Step(m_data);
      m_pages.Frame();
      Manager()->Update(1.0f / 30.0f);
      // Step's answer was taken before the movies ran, the layers' state is read after them. Both
      // must hold, since a group may have finished stepping while a page is still waiting for its
      // label.
      if (entered && m_group->AreLayersEntered()) return true;
    }
    return false;
  }
  Widgets::View* ViewAt(int slot) const {
    // Reads the active table, so a layer still in the incoming table is not seen. An empty slot
    // and a layer without a view both give null.
    ViewLayer* layer = m_group->GetActiveTable().Get(slot);
    return layer != nullptr ? layer->GetView() : nullptr;
  }
  // The position of the first line of the log, or -1.
  int At(const std::string& line) const {
    // A missing line gives -1, which is less than any real position. A check that one line
    // precedes another therefore also needs to know that the first is there, as
    // ASSERT_GE(At("ended BodyA"), 0) does.
    for (size_t i = 0; i < m_log.size(); ++i) {
      if (m_log[i] == line) return static_cast<int>(i);
    }
    return -1;
  }
  int CountOf(const std::string& line) const { return static_cast<int>(std::count(m_log.begin(), m_log.end(), line)); }

  Log m_log;
  Pages m_pages;
  LayerGroup* m_group = nullptr;
  Layers::LayerStateData m_data;
};

// Slot 0 is declared the same in both entries and keeps its layer; slot 1 changes its page and
// gets a new one. The main controller is replaced even though both entries name the same class.
TEST_F(LayerTest, ASharedNavigationBarStaysWhileTheBodyLeavesBeforeTheNewOneEnters) {
  ASSERT_TRUE(Enter({Record(0, "NavBar", "CtrlA"), Record(1, "BodyA")}));
  Widgets::View* bar = ViewAt(0);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(ViewAt(1)->GetController(), m_group->GetMainController()) << "a page without controller is the main one's";
  // From here the log holds the second entry only, so a count of 0 for "built NavBar" means the
  // bar was not built again.
  m_log.clear();

  ASSERT_TRUE(Enter({Record(0, "NavBar", "CtrlA"), Record(1, "BodyB")}));
  EXPECT_EQ(ViewAt(0), bar) << "the bar is neither closed nor rebuilt";
  ASSERT_NE(ViewAt(1), nullptr);
  EXPECT_STREQ(ViewAt(1)->GetName(), "BodyB");
  EXPECT_EQ(CountOf("built NavBar"), 0);
  EXPECT_EQ(CountOf("CtrlA enter"), 0);
  EXPECT_EQ(CountOf("CtrlA reenter"), 1) << "the kept bar's controller is entered again";
  ASSERT_GE(At("ended BodyA"), 0);
  EXPECT_LT(At("ended BodyA"), At("built BodyB")) << "the old body has gone before the new one is built";
  EXPECT_LT(At("MainCtrl exit"), At("ended BodyA")) << "the old main controller leaves first";
  EXPECT_EQ(CountOf("MainCtrl enter"), 1);
  // The bar and the new body; the layer of BodyA is no longer owned.
  EXPECT_EQ(m_group->GetOwnedLayerCount(), 2);
  EXPECT_EQ(m_pages.Live(), 2);
}

TEST_F(LayerTest, AReloadFlagReloadsALayerDeclaredAlike) {
  ASSERT_TRUE(Enter({Record(0, "NavBar", "CtrlA"), Record(1, "Body")}));
  Widgets::View* body = ViewAt(1);
  m_log.clear();
  // Only the bar's record carries the flag. It closes and is built anew in the same slot, while
  // the body beside it keeps the very same view.
  ASSERT_TRUE(Enter({Record(0, "NavBar", "CtrlA", true), Record(1, "Body")}));
  EXPECT_EQ(ViewAt(1), body);
  EXPECT_EQ(CountOf("built NavBar"), 1);
  EXPECT_EQ(CountOf("built Body"), 0);
  ASSERT_GE(At("ended NavBar"), 0);
  EXPECT_LT(At("ended NavBar"), At("built NavBar"));
  EXPECT_EQ(CountOf("CtrlA enter"), 1) << "the new bar's controller";
  EXPECT_EQ(m_pages.Live(), 2);
}

// A page that leaves by itself (its movie played out as its menu left) while its screen stays: the
// same layers entered again show the page anew, whether the state hands back the closed layer itself
// or a new one declared alike; the page still on screen is kept.
TEST_F(LayerTest, APageThatClosedByItselfOpensAgainWhenItsStateIsEnteredAgain) {
  for (const bool sameLayer : {true, false}) {
    SCOPED_TRACE(sameLayer ? "the state's own layers" : "layers declared alike");
    // The second round starts from an empty manager, so the group pointer of the first round is no
    // longer valid.
    Manager()->Reset();
    m_group = Manager()->GetGroup(CObjectId("Screen"));
    ASSERT_NE(m_group, nullptr);
    ASSERT_TRUE(Enter({Record(0, "Background"), Record(2, "MainPage", "CtrlA")}));
    Widgets::View* background = ViewAt(0);
    ViewLayer* page = m_group->GetActiveTable().Get(2);
    ASSERT_NE(page, nullptr);
    // The view is asked to leave directly, not through the group. The frame deletes it, the layer
    // hears of that and becomes closed, yet it still stands in slot 2 of the active table.
    page->GetView()->Exit();
    m_pages.Frame();
    ASSERT_EQ(page->GetState(), ViewLayer::kClosed);
    m_log.clear();

    if (sameLayer) {
      // The table is filled by hand with the existing layers, passing by AcquireLayer. This is the
      // case where a state kept its layer pointers and hands in one whose page is gone.
      Layers::LayerTable& incoming = m_group->GetIncomingTable();
      incoming.Clear();
      incoming.Set(0, m_group->GetActiveTable().Get(0));
      incoming.Set(2, page);
      m_group->SetPhase(LayerGroup::kPhaseIdle);
      bool entered = false;
      for (int frame = 0; frame < 20 && !entered; ++frame) {
        // AreLayersEntered is asked only once Step reports entry, and here before the frame's
        // movies. A page shown in one pass is therefore noticed in the next one, well within the
        // 20 allowed.
        entered = m_group->Step(m_data) && m_group->AreLayersEntered();
        m_pages.Frame();
        Manager()->Update(1.0f / 30.0f);
      }
      ASSERT_TRUE(entered);
    } else {
      ASSERT_TRUE(Enter({Record(0, "Background"), Record(2, "MainPage", "CtrlA")}));
    }
    ASSERT_NE(ViewAt(2), nullptr) << "the page is on screen again";
    EXPECT_STREQ(ViewAt(2)->GetName(), "MainPage");
    EXPECT_EQ(m_group->GetActiveTable().Get(2)->GetState(), ViewLayer::kEntered);
    EXPECT_EQ(CountOf("built MainPage"), 1);
    EXPECT_EQ(ViewAt(0), background) << "the page still on screen is kept";
    EXPECT_EQ(CountOf("built Background"), 0);
    EXPECT_EQ(m_group->GetOwnedLayerCount(), 2) << "the closed layer is let go";
  }
}

// Slots 0 and 1 are used by the first entry and slot 2 by the second, so there is nothing to keep
// and the new page must wait for both old ones to end.
TEST_F(LayerTest, WithNoLayerInCommonEveryLayerClosesBeforeTheNewOnesOpen) {
  ASSERT_TRUE(Enter({Record(0, "Background"), Record(1, "Body", "CtrlA")}));
  m_log.clear();
  ASSERT_TRUE(Enter({Record(2, "Options", "CtrlB")}));
  const int built = At("built Options");
  ASSERT_GE(built, 0);
  EXPECT_LT(At("ended Background"), built);
  EXPECT_LT(At("ended Body"), built);
  EXPECT_LT(At("CtrlA destroyed"), built) << "a closed layer's controller goes with its page";
  EXPECT_EQ(m_group->GetActiveTable().CountUsed(), 1);
  EXPECT_EQ(m_group->GetOwnedLayerCount(), 1);
}

TEST_F(LayerTest, ClosingAllLayersWaitsForTheirExitsThenReportsClosed) {
  // With no pages there is no exit to wait for: the result is false and the group is ready to
  // switch at once. Enter then carries on from that phase. With pages on screen the result is true
  // and the group waits instead.
  EXPECT_FALSE(m_group->CloseAllLayers()) << "nothing to close";
  EXPECT_EQ(m_group->GetPhase(), LayerGroup::kPhaseSwitching);
  ASSERT_TRUE(Enter({Record(0, "Background"), Record(3, "Body", "CtrlA")}));
  EXPECT_TRUE(m_group->CloseAllLayers());
  EXPECT_EQ(m_group->GetPhase(), LayerGroup::kPhaseWaiting);
  // The frame ends both views and the update follows; only after that is the phase expected to
  // have moved on.
  m_pages.Frame();
  Manager()->Update(0.0f);
  EXPECT_EQ(m_group->GetPhase(), LayerGroup::kPhaseSwitching) << "the pages have ended";
  EXPECT_EQ(m_group->GetActiveTable().CountUsed(), 0);
  EXPECT_EQ(m_pages.Live(), 0);
}

TEST_F(LayerTest, APageThatAsksForItLosesItsViewBeforeItGoesWithItsLayer) {
  // Both controllers are the same class and differ only in their tag, which decides whether the
  // layer is asked to drop the view. The pair shows that dropping it depends on that request.
  ASSERT_TRUE(Enter({Record(2, "Header", "Keeping"), Record(3, "Body", "Detaching")}));
  EXPECT_TRUE(m_group->CloseAllLayers());
  m_pages.Frame();
  Manager()->Update(0.0f);
  EXPECT_EQ(m_pages.Live(), 0);
  EXPECT_EQ(CountOf("Detaching holds no view"), 1);
  EXPECT_EQ(CountOf("Keeping holds its view"), 1);
}

TEST_F(LayerTest, TheMainControllerIsEnteredUpdatedAndReplaced) {
  m_data.subControllerClasses.PushBack(CObjectId("SubCtrl"));
  ASSERT_TRUE(Enter({Record(0, "Body", "CtrlA")}));
  EXPECT_EQ(CountOf("MainCtrl enter"), 1);
  EXPECT_EQ(CountOf("SubCtrl enter"), 1);
  EXPECT_GT(At("MainCtrl enter"), At("CtrlA enter")) << "the layers open before the main controller is entered";
  m_log.clear();
  Manager()->Update(0.0f);
  // Comparing the whole log fixes the order: the main controller, then its sub-controller, then
  // the page's controller.
  EXPECT_EQ(m_log, (Log{"MainCtrl update", "SubCtrl update", "CtrlA update"})) << "the page's own controller after the main one";

  // A state naming no main controller gets a plain one.
  m_data.subControllerClasses.Clear();
  m_log.clear();
  // The page is declared as before, so only the main controller and its sub-controllers are
  // replaced.
  ASSERT_TRUE(Enter({Record(0, "Body", "CtrlA")}, ""));
  EXPECT_EQ(CountOf("MainCtrl destroyed"), 1);
  EXPECT_EQ(CountOf("SubCtrl destroyed"), 1);
  ASSERT_NE(m_group->GetMainController(), nullptr);
  // The plain controller is not a probe and writes no lines, so it is recognised by its class
  // identifier.
  EXPECT_EQ(m_group->GetMainController()->GetClassID().GetId(), ViewControllerClassId().GetId());
}

// An update reached from a controller's own update runs every controller in the same order, and the
// update it came from then goes on with the controllers after that one, in every update that follows.
TEST_F(LayerTest, AnUpdateFromWithinAnUpdateRunsTheControllersInTheSameOrder) {
  ASSERT_TRUE(Enter({Record(0, "Body", "Nesting"), Record(1, "Side", "CtrlA")}));
  // The outer update notes MainCtrl and Nesting; the inner one runs MainCtrl, Nesting, which stops
  // at its guard, and CtrlA; the outer one then resumes with CtrlA. That makes six lines. The
  // second frame shows that the inner update left nothing behind to disturb the next.
  for (int frame = 0; frame < 2; ++frame) {
    m_log.clear();
    Manager()->Update(0.0f);
    EXPECT_EQ(m_log, (Log{"MainCtrl update", "Nesting update", "MainCtrl update", "Nesting update", "CtrlA update",
                          "CtrlA update"}))
        << frame;
  }
}

// The group runs its main controller's own entry once the state has entered, after every start,
// which enters the behaviours; the tree leaves before the next state's main controller is made. A
// main controller that entered its tree from its own start is not entered twice.
TEST_F(LayerTest, TheMainControllersTreeIsEnteredOnceAfterTheStartsAndLeftBeforeTheNextState) {
  m_data.subControllerClasses.PushBack(CObjectId("SubCtrl"));
  ASSERT_TRUE(Enter({Record(0, "Body", "CtrlA")}));
  EXPECT_EQ(CountOf("MainCtrl tree enter"), 1);
  EXPECT_EQ(CountOf("SubCtrl tree enter"), 1);
  EXPECT_GT(At("MainCtrl tree enter"), At("SubCtrl enter")) << "after the behaviours' starts";
  EXPECT_EQ(CountOf("CtrlA tree enter"), 0) << "a layer's own controller is not the group's tree";
  ASSERT_NE(m_group->GetMainController(), nullptr);
  EXPECT_TRUE(m_group->GetMainController()->IsTreeEntered());

  m_log.clear();
  // The sub-controller class is still in m_data, so the new main controller gets a SubCtrl too.
  // Its tree lines count one exit, from the old tree, and one entry, into the new.
  ASSERT_TRUE(Enter({Record(0, "Body", "CtrlA")}, "SelfMain"));
  ASSERT_NE(At("MainCtrl tree exit"), -1);
  EXPECT_LT(At("MainCtrl tree exit"), At("MainCtrl exit")) << "the tree leaves, then the controllers";
  EXPECT_EQ(CountOf("SubCtrl tree exit"), 1);
  EXPECT_EQ(CountOf("SelfMain tree enter"), 1) << "entered from its own start only";
  EXPECT_EQ(CountOf("SubCtrl tree enter"), 1);

  // A group torn down leaves the entered tree too.
  m_log.clear();
  Manager()->Reset();
  EXPECT_EQ(CountOf("SelfMain tree exit"), 1);
}

TEST_F(LayerTest, ALayerControllerForwardsToTheMainControllerWhichKnowsItsProviders) {
  ASSERT_TRUE(Enter({Record(0, "Bar", "CtrlA"), Record(1, "Body")}));
  ViewController* bar = m_group->GetActiveTable().Get(0)->GetController();
  ViewController* main = m_group->GetMainController();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsForwarding());
  EXPECT_EQ(bar->GetForwardTarget(), main);
  EXPECT_EQ(main->FindViewProvider(CObjectId("Bar")), ViewAt(0));
  EXPECT_EQ(main->FindViewProvider(CObjectId("Body")), ViewAt(1));
  // Only the bar brings its own controller. The body is run by the main controller itself, so two
  // views are known but just one controller.
  EXPECT_EQ(main->GetControllerProviderCount(), 1);
  m_log.clear();
  // The page's controller hears the action first, then passes it to its forward target.
  bar->ProcessAction(ViewController::ActionName("PROCEED"), KIV::GVariant(), CObjectId());
  EXPECT_EQ(m_log, (Log{"CtrlA PROCEED", "MainCtrl PROCEED"}));
}

TEST_F(LayerTest, DispatchStopsAtTheLayerThatShowsADialog) {
  // Declared before the helper, so it is destroyed after it.
  dialogtest::FakeViews views;
  DialogHelper helper;
  helper.SetDialog("GO", "GoDialog");
  m_data.dialogHelper = &helper;
  ASSERT_TRUE(Enter({Record(0, "First", "CtrlA"), Record(1, "Second", "CtrlB"), Record(2, "Third", "CtrlC")}));
  // The first page's controller has none of the state's dialogs.
  m_group->GetActiveTable().Get(0)->GetController()->SetDialogHelper(nullptr);
  m_log.clear();
  // The count of 2 takes in the page that heard the action and the one whose dialog took it. CtrlB
  // writes no line, because the dialog is shown in place of its OnAction.
  EXPECT_EQ(m_group->DispatchAction("GO"), 2);
  EXPECT_EQ(m_log, (Log{"CtrlA GO"})) << "once: the main controller is not reached, the third page neither";
  EXPECT_TRUE(helper.IsPending());

  helper.ClosePending();
  m_data.dialogHelper = nullptr;
  // The running controllers still hold the helper given at entry, so clearing m_data alone would
  // not change them. It also leaves none of them pointing at a local object that ends before
  // TearDown destroys them.
  for (int slot = 0; slot < 3; ++slot) m_group->GetActiveTable().Get(slot)->GetController()->SetDialogHelper(nullptr);
  m_group->GetMainController()->SetDialogHelper(nullptr);
  m_log.clear();
  // The result counts the three pages and not the main controller, though four lines are written.
  // Forwarding is off during the dispatch; otherwise each page would pass the action on and
  // MainCtrl would note it several times.
  EXPECT_EQ(m_group->DispatchAction("GO"), 3);
  EXPECT_EQ(m_log, (Log{"CtrlA GO", "CtrlB GO", "CtrlC GO", "MainCtrl GO"})) << "each once, the main one last";
  EXPECT_TRUE(m_group->GetActiveTable().Get(1)->GetController()->IsForwarding()) << "forwarding is back on";

  m_log.clear();
  // Naming a controller limits the action to that one, so no page hears it.
  EXPECT_EQ(m_group->DispatchAction("GO", m_group->GetMainController()), 1);
  EXPECT_EQ(m_log, (Log{"MainCtrl GO"}));
}

TEST_F(LayerTest, LayerMessagesReachEveryOtherPageOrTheOneNamed) {
  ASSERT_TRUE(Enter({Record(0, "Page1", "CtrlA"), Record(1, "Page2", "CtrlB"), Record(2, "Page3", "CtrlC"),
                     Record(3, "Plain")}));
  ViewController* sender = m_group->GetActiveTable().Get(0)->GetController();
  m_log.clear();
  // The sender does not hear its own message. The probes print the first number of the message,
  // which tells the three calls apart.
  sender->NotifyListeners(CObjectId("Item"), 1, 0, LayerMessageAllTarget());
  EXPECT_EQ(m_log, (Log{"CtrlB message 1", "CtrlC message 1"}));
  m_log.clear();
  // The target is the page's name, not the class name of its controller.
  sender->NotifyListeners(CObjectId("Item"), 2, 0, CObjectId("Page2"));
  EXPECT_EQ(m_log, (Log{"CtrlB message 2"}));
  m_log.clear();
  sender->NotifyListeners(CObjectId("Item"), 3, 0, CObjectId("Plain"));
  EXPECT_TRUE(m_log.empty()) << "a page without controller hears nothing";
}

TEST_F(LayerTest, APageThatCannotBeBuiltStaysClosedAndTheOthersOpen) {
  // Entry still succeeds: a layer that could not be built stays in the active table as unopened
  // and does not hold back the others. Its controller is not entered either.
  ASSERT_TRUE(Enter({Record(0, "Broken", "CtrlA"), Record(1, "Body", "CtrlB"), Record(2, "")}));
  EXPECT_EQ(ViewAt(0), nullptr);
  ASSERT_NE(ViewAt(1), nullptr);
  EXPECT_EQ(m_group->GetActiveTable().Get(0)->GetState(), ViewLayer::kUnopened);
  EXPECT_EQ(CountOf("CtrlA enter"), 0);
  // Leaving them is not held up by the pages that never opened.
  ASSERT_TRUE(Enter({Record(4, "Other")}));
  EXPECT_EQ(m_group->GetOwnedLayerCount(), 1);
}

TEST_F(LayerTest, APageThatShowsNothingCountsAsShownAndEndsAtOnce) {
  // No movie will ever send this page its label. The reported view count of 0 is what lets the
  // layer count as entered without one.
  ASSERT_TRUE(Enter({Record(0, "Blank", "CtrlA"), Record(1, "Body")}));
  ViewLayer* blank = m_group->GetActiveTable().Get(0);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->GetState(), ViewLayer::kEntered);
  EXPECT_EQ(CountOf("CtrlA enter"), 1) << "its controller runs as on any page";
  m_log.clear();
  // Nothing plays its exit: the page ends with the switch, and the next state is not held up.
  ASSERT_TRUE(Enter({Record(2, "Other")}));
  // The page is in none of the lists that Frame works through, so this line shows that the layer
  // itself deleted it.
  EXPECT_EQ(CountOf("ended Blank"), 1);
  EXPECT_EQ(CountOf("CtrlA destroyed"), 1);
  EXPECT_LT(At("ended Blank"), At("built Other"));
  EXPECT_EQ(m_group->GetOwnedLayerCount(), 1);
}

TEST_F(LayerTest, ALayerOpenedWhileSwitchingJoinsItsOwnSlot) {
  // What a state's extra pages do at slots 17 to 19 while its group switches.
  m_group->SetPhase(LayerGroup::kPhaseSwitching);
  ViewLayer* layer = m_group->AcquireLayer(Record(18, "Popup"), m_group->GetId());
  EXPECT_TRUE(m_group->OpenLayer(m_data, layer, 18));
  EXPECT_EQ(m_group->GetIncomingTable().Get(18), layer);
  EXPECT_EQ(m_group->GetActiveTable().Get(18), nullptr);
  m_group->SetPhase(LayerGroup::kPhaseEntered);
  // Needs only a page name and a slot; the layer is acquired and opened in one call.
  ViewLayer* other = m_group->OpenNamedLayer(m_data, "Help", 19);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->IsRequested());
  EXPECT_EQ(m_group->GetActiveTable().Get(19), other);
  // Indexes past the table are neither read nor written.
  EXPECT_EQ(m_group->GetActiveTable().Get(20), nullptr);
  m_group->GetActiveTable().Set(25, other);
  // Just slot 19 is in use: the popup went to the incoming table and the write to index 25 changed
  // nothing.
  EXPECT_EQ(m_group->GetActiveTable().CountUsed(), 1);
}

TEST_F(LayerTest, AcquiringReusesAnOwnedLayerOnlyWhenPageSecondNameAndSlotMatch) {
  ViewLayer* first = m_group->AcquireLayer(Record(2, "Page", "CtrlA"), m_group->GetId());
  struct Case {
    LayerRecord record;
    bool reused;
  } cases[] = {
      {Record(2, "Page", "CtrlB"), true},
      {Record(3, "Page", "CtrlA"), false},
      {Record(2, "Other", "CtrlA"), false},
      {Record(2, "Page", "CtrlA", true), false},
  };
  // Like the first layer in page, slot and controller; only the second name differs.
  LayerRecord second = Record(2, "Page", "CtrlA");
  second.secondName.Assign("Alt");
  for (const Case& c : cases) {
    // The number owned goes from 1 to 1, 2, 3 and 4 over the four cases: the changed controller
    // name alone reuses the layer, while another slot, another page or the reload flag each add
    // one.
    const int owned = m_group->GetOwnedLayerCount();
    ViewLayer* got = m_group->AcquireLayer(c.record, m_group->GetId());
    EXPECT_EQ(got == first, c.reused) << c.record.pageName.c_str() << " slot " << c.record.slotIndex;
    EXPECT_EQ(m_group->GetOwnedLayerCount(), owned + (c.reused ? 0 : 1));
  }
  EXPECT_NE(m_group->AcquireLayer(second, m_group->GetId()), first) << "the second name must match";
  // Set by the first case, which reused the layer under the name CtrlB: the layer stays the same
  // but its controller has to be replaced.
  EXPECT_TRUE(first->NeedsNewController()) << "its controller name changed";
}

// A view state's side of the layers.
class ScreenState : public State, public Layers::ILayerStateAccess {
 public:
  // The state is named "Screen" while its layers go to the group "Options". The group must come
  // from GetLayerGroupId; taken from the state's name it would be the fixture's own group.
  ScreenState() : State(nullptr, "Screen", nullptr) {}
  void OnEnter() override {}
  void UpdateEntering() override {}
  void OnExit() override {}
  void UpdateExiting() override {}
  void Update() override {}
  CObjectId GetLayerGroupId() const override { return CObjectId("Options"); }
  void PrepareLayerTable(Layers::LayerTable& incoming) override { incoming.Set(0, layer); }
  // Borrowed from the group that acquired it; the state only places it in slot 0.
  ViewLayer* layer = nullptr;
};

class PlainState : public State {
 public:
  // Has no layer access, so preparing a group for it must be refused.
  PlainState() : State(nullptr, "Plain", nullptr) {}
  void OnEnter() override {}
  void UpdateEntering() override {}
  void OnExit() override {}
  void UpdateExiting() override {}
  void Update() override {}
};

TEST_F(LayerTest, AStateShowingLayersMakesItsGroupCurrentAndFillsItsIncomingTable) {
  PlainState plain;
  // Neither a null state nor one without layers may leave a group current, and with none current
  // the phase reads -1.
  EXPECT_FALSE(Manager()->PrepareGroupForState(nullptr));
  EXPECT_FALSE(Manager()->PrepareGroupForState(&plain));
  EXPECT_FALSE(Manager()->HasCurrentGroup());
  EXPECT_EQ(Manager()->GetCurrentGroupPhase(), -1);

  ScreenState screen;
  LayerGroup* options = Manager()->GetGroup(CObjectId("Options"));
  screen.layer = options->AcquireLayer(Record(0, "OptionsPage"), options->GetId());
  // Makes the group current and has the state fill the incoming table; nothing is opened yet.
  ASSERT_TRUE(Manager()->PrepareGroupForState(&screen));
  EXPECT_TRUE(Manager()->HasCurrentGroup());
  EXPECT_EQ(Manager()->GetCurrentGroup(), options);
  EXPECT_EQ(options->GetIncomingTable().Get(0), screen.layer);
  EXPECT_EQ(options->GetIncomingTable().CountUsed(), 1);
  EXPECT_EQ(Manager()->GetGroup(CObjectId()), nullptr) << "no group of the empty identifier";
}

TEST_F(LayerTest, TheMachineSwitchingToAStatePreparesItsGroupAndItsEndIsHeard) {
  // The access is set before the machine starts, because the machine reaches the layer manager
  // through it when it switches state.
  Layers::SetMenuLayerAccess(Manager());
  auto* machine = MemNew<MenuFSM>("Menu", nullptr);
  auto* screen = MemNew<ScreenState>();
  ASSERT_TRUE(machine->AddState(screen));
  LayerGroup* options = Manager()->GetGroup(CObjectId("Options"));
  screen->layer = options->AcquireLayer(Record(0, "OptionsPage"), options->GetId());
  machine->SetEntryPoint(screen->GetId());
  Manager()->AttachMenuFSM(machine);
  // The machine is given no state identifier here, so it begins at the entry point set above, and
  // that first switch is enough to prepare the group.
  machine->Start(CObjectId());
  EXPECT_EQ(Manager()->GetCurrentGroup(), options) << "the forward switch made the state's group current";
  EXPECT_EQ(options->GetIncomingTable().Get(0), screen->layer);
  MemDelete(machine);
  // The manager was attached to the machine and must drop its pointer when the machine is deleted,
  // or it would be left with a dead one.
  EXPECT_EQ(Manager()->GetMenuFSM(), nullptr) << "the machine's end is heard";
}

class CountedModel : public Widgets::DataView::IModel {
 public:
  explicit CountedModel(int* alive) : m_alive(alive) { ++*m_alive; }
  ~CountedModel() override { --*m_alive; }

 private:
  // Points into the source that made the model, so the source must outlive its models.
  int* m_alive;
};

class Models : public Layers::IDataViewSource {
 public:
  // The descriptor "Unknown" stands for a view that cannot be made; any other gives a new counted
  // model.
  Widgets::DataView::IModel* CreateDataView(const CObjectId& descriptor) override {
    if (descriptor == CObjectId("Unknown")) return nullptr;
    return new CountedModel(&alive);
  }
  int alive = 0;
};

TEST_F(LayerTest, OneSharedDataViewPerPairDestroyedWhenItsLastPageReleasesIt) {
  Models models;
  Manager()->SetDataViewSource(&models);
  Widgets::DataView::IModel* first = Manager()->AcquireSharedDataView(CObjectId("PlayersDV"), CObjectId("Menu"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetId(), CObjectId("Menu")) << "it carries its key";
  // A second acquisition of the same pair returns the same object and adds a hold. Finding it, as
  // on the next line, adds none: two releases are enough to end it.
  EXPECT_EQ(Manager()->AcquireSharedDataView(CObjectId("PlayersDV"), CObjectId("Menu")), first);
  EXPECT_EQ(Manager()->FindSharedDataView(CObjectId("PlayersDV"), CObjectId("Menu")), first);
  Widgets::DataView::IModel* other = Manager()->AcquireSharedDataView(CObjectId("PlayersDV"), CObjectId("Race"));
  EXPECT_NE(other, first);
  EXPECT_EQ(Manager()->AcquireSharedDataView(CObjectId("Unknown"), CObjectId("Menu")), nullptr);
  // Two objects for three successful acquisitions; the failed one left nothing behind.
  EXPECT_EQ(models.alive, 2);
  // Two pages hold the first: it goes with the second release.
  Manager()->ReleaseSharedDataView(CObjectId("PlayersDV"), CObjectId("Menu"));
  EXPECT_EQ(Manager()->FindSharedDataView(CObjectId("PlayersDV"), CObjectId("Menu")), first);
  Manager()->ReleaseSharedDataView(CObjectId("PlayersDV"), CObjectId("Menu"));
  EXPECT_EQ(models.alive, 1);
  EXPECT_EQ(Manager()->FindSharedDataView(CObjectId("PlayersDV"), CObjectId("Menu")), nullptr);
  // This pair has already gone, so a further release does nothing. The one after it ends the
  // "Race" view and brings the count to 0 while the source is still alive.
  Manager()->ReleaseSharedDataView(CObjectId("PlayersDV"), CObjectId("Menu"));
  Manager()->ReleaseSharedDataView(CObjectId("PlayersDV"), CObjectId("Race"));
  EXPECT_EQ(models.alive, 0);
}

TEST_F(LayerTest, AnimationsArePickedByPageNameOrSlot) {
  Layers::AnimationEnterConfig config("FRM_ENTER_prev");
  KIV::GVariant byName;
  byName.SetString("NavBar");
  KIV::GVariant bySlot;
  bySlot.SetUInt(1);
  // The slot entry is added first and so wins where both match: slot 1 with "NavBar" takes the
  // slide, slot 0 with "NavBar" matches by name only and takes the fade.
  config.AddEntry(bySlot, "FRM_slide");
  config.AddEntry(byName, "FRM_fade");
  EXPECT_STREQ(config.Pick(Record(0, "NavBar")), "FRM_fade");
  EXPECT_STREQ(config.Pick(Record(1, "NavBar")), "FRM_slide") << "the first entry that matches";
  EXPECT_STREQ(config.Pick(Record(2, "navbar")), "") << "names compare exactly";

  ASSERT_TRUE(Enter({Record(0, "NavBar"), Record(1, "Body"), Record(2, "Help")}));
  config.ApplyEnter(m_group->GetActiveTable(), ViewAt(0), false);
  EXPECT_STREQ(ViewAt(0)->GetEnterLabel(), "FRM_fade");
  config.ApplyExit(m_group->GetActiveTable(), false);
  EXPECT_STREQ(ViewAt(1)->GetExitLabel(), "FRM_slide");
  // Copied into a string because the next call changes the view's label and the two are compared
  // afterwards.
  const std::string helpExit = ViewAt(2)->GetExitLabel();
  // With the flag set, a page that no entry matches gets an exit label built from the configured
  // one: "FRM_exit_" followed by "FRM_ENTER_prev". Without the flag the help page did not get it.
  config.ApplyExit(m_group->GetActiveTable(), true);
  EXPECT_STREQ(ViewAt(2)->GetExitLabel(), "FRM_exit_FRM_ENTER_prev");
  EXPECT_NE(helpExit, "FRM_exit_FRM_ENTER_prev");
}

}  // namespace layer_tests
