// The contract every page shares: class identity and creation by the controller factory, pages
// without a view, unknown actions, other lists' events, leaving before the page was entered, the
// order of sub-controllers and the reflected page's "Controller" entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/macro/MacroController.h"
#include "kiv/meta/MetadataRegistry.h"
#include "screens/frontend/CategorySelectionControllers.h"
#include "screens/frontend/TrackSelectionControllers.h"
#include "screens/tests/PageTestSupport.h"

namespace {

using pagetest::Labels;

// A macro controller that counts the module lookups made through it.
class CountingMacro : public CMacroController {
 public:
  CountingMacro() : CMacroController(nullptr) {}
  // Counts before delegating, so a lookup that finds nothing is counted too.
  IModule* FindModule(const CObjectId& id) override {
    ++lookups;
    return CMacroController::FindModule(id);
  }
  using CMacroController::FindModule;
  int lookups = 0;
};

struct PageClass {
  const char* name;
  const char* parent;
};
// The loops below run over this table, so a page added here is covered by the creation, no-view
// and destruction tests at once. OL_RiderModeSelectionController is the one row whose parent is
// itself a page.
const PageClass kPages[] = {{"StartPageController", "ViewController"},
                            {"CategorySelectionMainController", "ViewController"},
                            {"CategoryInfoController", "ViewController"},
                            {"RiderModeSelectionController", "ViewController"},
                            {"OL_RiderModeSelectionController", "RiderModeSelectionController"},
                            {"OfficialRiderSelectionController", "ViewController"},
                            {"TeamSelectionController", "ViewController"},
                            {"TrackSelectionController", "ViewController"},
                            {"TrackPreviewController", "ViewController"},
                            {"PreRaceOptionsController", "ViewController"},
                            {"PreRaceOverprintController", "ViewController"},
                            {"OL_BaseController", "ViewController"}};

// GoogleTest builds a new fixture for each test, so the lookup count and the labels start empty.
// Pages are locals of the test bodies and are destroyed before the macro controller and sink they
// point to.
class PageContractTest : public ::testing::Test {
 protected:
  // Drops the factory with its registrations; the next MakePage call gets a new instance and
  // registers the page classes again.
  void TearDown() override { KIV::TSingleton<CFSMFactory>::DestroyInstance(); }
  CountingMacro macro;
  pagetest::LabelSink sink;
};

TEST_F(PageContractTest, EveryPageIsMadeByItsClassNameWithTheFourArgumentsInOrder) {
  // Declared before the loop so that it outlives the pages holding its address.
  KIV::MetadataRegistryContext context;
  for (const PageClass& page : kPages) {
    SCOPED_TRACE(page.name);
    pagetest::PagePtr made = pagetest::MakePage(page.name, &macro, &sink, &context);
    ASSERT_NE(made, nullptr);
    const ClassID& id = made->GetClassID();
    EXPECT_EQ(id.GetId(), CObjectId(page.name));
    // An ASSERT, because the next line reads m_Base[0] and must not run on an empty list.
    ASSERT_EQ(id.m_Base.Count(), 1);
    EXPECT_EQ(id.m_Base[0]->GetId(), CObjectId(page.parent));
    // Looks through the whole chain, where the parent check sees one level:
    // OL_RiderModeSelectionController reaches ViewController through RiderModeSelectionController.
    EXPECT_TRUE(id.IsA(ViewControllerClassId()));
    EXPECT_EQ(made->GetPageRequester(), nullptr);
    EXPECT_EQ(made->GetRegistryContext(), &context);
    EXPECT_EQ(made->GetActionSink(), &sink);
    EXPECT_EQ(made->GetMacroController(), &macro);
  }
  // Made without touching a module.
  EXPECT_EQ(macro.lookups, 0);
  // Checked after the loop, when the pages are already destroyed, so a label sent on construction
  // or destruction would show here.
  EXPECT_TRUE(sink.labels.empty());
}

TEST_F(PageContractTest, APageWithoutAViewTakesActionsAndUpdatesAndIgnoresRefresh) {
  for (const PageClass& page : kPages) {
    SCOPED_TRACE(page.name);
    pagetest::PagePtr made = pagetest::MakePage(page.name, &macro, &sink);
    ASSERT_NE(made, nullptr);
    // MakePage got neither a view nor a registry context here, so entering must cope with both
    // being null.
    made->OnEnter();
    EXPECT_EQ(made->ProcessAction(ViewController::ActionName("REFRESH"), KIV::GVariant(), CObjectId()), 0);
    made->Update(1.0f / 60.0f);
    // A name no page knows: nothing is sent.
    pagetest::Act(*made, "NOT_AN_ACTION_OF_ANY_PAGE");
    // The sink is shared by the whole loop, so this also covers labels from OnEnter, REFRESH and
    // Update.
    EXPECT_TRUE(sink.labels.empty());
  }
}

TEST_F(PageContractTest, DestroyingAPageThatWasNeverEnteredTouchesNoModule) {
  for (const PageClass& page : kPages) {
    SCOPED_TRACE(page.name);
    pagetest::PagePtr made = pagetest::MakePage(page.name, &macro, &sink);
    ASSERT_NE(made, nullptr);
    made.reset();
  }
  EXPECT_EQ(macro.lookups, 0);
  EXPECT_TRUE(sink.labels.empty());
}

TEST_F(PageContractTest, ListEventsOfAnotherListOrPastTheRowsChangeNothing) {
  pagetest::DataViews views;
  // MakeRecord splits only at commas outside brackets, so this gives two fields: the TracksName
  // array, whose records hold Name and IsLocked, and the int CurrentTrackIndex.
  Widgets::DataView::IModel* list = views.Add("TrackSelListDataView", "TracksName:[Name:text,IsLocked:bool],CurrentTrackIndex:int");
  pagetest::PagePtr page = pagetest::MakePage("TrackSelectionController", &macro, &sink);
  ASSERT_NE(page, nullptr);
  page->OnEnter();
  // The unchecked cast holds because the factory was asked for this very class name.
  auto* track = static_cast<TrackSelectionController*>(page.get());
  // Read after OnEnter, so an index set on entering is part of the baseline.
  const int before = track->GetCurrentIndex();
  // Row 0 is an ordinary index, which leaves the list's name as the reason to ignore this event.
  pagetest::Change("CategoryList", 0);
  pagetest::Change("TrackList", -1);
  pagetest::Change("TrackList", 5);
  pagetest::Select("TrackList", 7);
  EXPECT_EQ(track->GetCurrentIndex(), before);
  EXPECT_EQ(pagetest::ValueAt<int>(list, "CurrentTrackIndex"), 0);
  EXPECT_TRUE(sink.labels.empty());
}

// Pages that record which of them took an action, in order.
class RecordingPage : public ViewController {
 public:
  RecordingPage(const ViewControllerCreationArgs& args, std::vector<std::string>* log, const char* name)
      : ViewController(args), m_log(log), m_name(name) {}
  void OnAction(const ActionName& action, const KIV::GVariant&) override {
    if (action.Equals("GO")) m_log->push_back(m_name);
  }

 private:
  // Not owned: the vector must outlive the page, so the test declares its log before the pages.
  std::vector<std::string>* m_log;
  const char* m_name;
};

TEST_F(PageContractTest, SubControllersTakingTheSameActionRunInListOrderAfterTheMainController) {
  std::vector<std::string> log;
  ViewControllerCreationArgs args;
  RecordingPage main(args, &log, "main");
  ASSERT_TRUE(main.AddSubController(MemNew<RecordingPage>(args, &log, "first")));
  ASSERT_TRUE(main.AddSubController(MemNew<RecordingPage>(args, &log, "second")));
  pagetest::Act(main, "GO");
  pagetest::Act(main, "OTHER");
  // Exactly three entries: GO reaches each page once, and OTHER adds none.
  EXPECT_EQ(log, (std::vector<std::string>{"main", "first", "second"}));
}

TEST_F(PageContractTest, AReflectedPageIsPublishedAsControllerForItsLife) {
  KIV::MetadataRegistryContext context;
  Widgets::ListEventParam settings;
  {
    // The inner block sets the lifetime: the entry must vanish when this object is destroyed at
    // the closing brace.
    Screens::PublishedController published(&context, &settings, Widgets::ListEventParam::GetMetadata());
    const KIV::MetadataRegistryContext::Entry* entry = context.GetEntry("Controller");
    ASSERT_NE(entry, nullptr);
    // Comparing addresses shows that the entry refers to the caller's object, not a copy.
    EXPECT_EQ(entry->m_pObject, &settings);
  }
  EXPECT_EQ(context.GetEntry("Controller"), nullptr);
  // Nothing to publish in: nothing happens.
  Screens::PublishedController none(nullptr, &settings, Widgets::ListEventParam::GetMetadata());
}

TEST(PageStartingIndex, TheFocusOffsetIsWrappedIntoTheRows) {
  pagetest::DataViews views;
  Widgets::DataView::IModel* withFocus = views.Add("StartingIndexFocus", "FocusIndex:int");
  int three = 3;
  withFocus->SetValueAt<int>("FocusIndex", &three);
  Widgets::DataView::IModel* without = views.Add("StartingIndexPlain", "FocusIndex:uint");
  struct Case {
    Widgets::DataView::IModel* view;
    int current;
    int rows;
    // With a focus of 3, the result is current minus focus, wrapped into the rows: 1 - 3 = -2
    // becomes 8 of 10, and 5 - 3 = 2 stays. For 0 - 3 = -3 with 2 rows, adding the row count once
    // gives -1, still negative; the wrapped answer is 1. No rows, a uint FocusIndex or a null view
    // all give 0.
    int expected;
  } cases[] = {{withFocus, 1, 10, 8}, {withFocus, 5, 10, 2}, {withFocus, 0, 2, 1}, {withFocus, 1, 0, 0},
               {without, 4, 10, 0}, {nullptr, 4, 10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    EXPECT_EQ(Screens::ComputeStartingIndex(c.view, c.current, c.rows), c.expected);
  }
}

}  // namespace
