// The dynamic menu bar: rows of a table clip filled from a list model, the focus it moves row by row
// (directions, trigger buttons, circular wrap), the press it raises on OK, the scrolled mode's margins
// and hand-over, its column keys, input while the movie is busy, and the model container it reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "genericlib/meta/DescribeClass.h"
#include "genericlib/properties/PropertiesRegister.h"
#include "genericlib/queries/QueryResultHolder.h"
#include "kiv/meta/MetadataRegistry.h"
#include "movieplayer/input/ZL_ZInputCodes.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/navigation/ZL_ZTransitionMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/tests/PlayTestSupport.h"
#include "flow/browsing/BrowsingWindow.h"
#include "gamelibs/resources/WorkingThread.h"
#include "ui/textures/TextureManager.h"
#include "ui/textures/TextureManagerAsyncLoader.h"
#include "widgets/bars/DynamicMenuBar.h"
#include "widgets/controls/Box.h"
#include "widgets/dataview/MenuDataObjects.h"
#include "widgets/dataview/WrappedProperty.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/tables/ZTK_ListModel.h"
#include "widgets/views/DynamicMenuBarView.h"
#include "widgets/views/View.h"

namespace dynamic_menu_bar_tests {

using namespace Widgets;

// A table clip with seven row buttons "BTN_icon_00" .. "BTN_icon_06", each holding a name field.
std::string TableMovie() {
  std::string movie = R"(movie 0 0 1280 720 fps 30
shape 1 0 0 100 40
  fill solid FFFFFFFF
  style move 0 0 fill0 1
  edge 100 0
  edge 0 40
  edge -100 0
  edge 0 -40
end
edittext 2 0 0 100 40 font "Mono" 20
sprite 3
place 1 1 name "IMG_face"
place 2 2 name "TXT_name"
show
endsprite
button 4 menu
  record up,over,down,hit 3 1
end
sprite 5
)";
  for (int i = 0; i < 7; ++i) {
    movie += "place " + std::to_string(i + 1) + " 4 name \"BTN_icon_0" + std::to_string(i) + "\" at " +
             std::to_string(i * 120) + " 0\n";
  }
  movie += R"(show
endsprite
place 1 5 name "MOV_table" at 40 300
place 2 4 name "BTN_prev" at 40 200
place 3 4 name "BTN_next" at 900 200
show
do stop
show
)";
  return movie;
}

class Rows : public ZTK_ListModel {
 public:
  explicit Rows(int n) : count(n) {}
  int count;
  int GetFirstIndex() const override { return 0; }
  int GetLastIndex() const override { return count - 1; }
  int GetNextIndex(int index) const override { return index + 1; }
  int GetPrevIndex(int index) const override { return index - 1; }
  int GetItemState(int) override { return 0; }
  bool GetWidgetColumn(int, int) override { return false; }
  bool GetText(int item, int, TextLib::TextEntry* out) override {
    const std::u16string text = u"Row " + std::u16string(1, static_cast<char16_t>(u'0' + item));
    out->SetLiteral(text.c_str());
    return true;
  }
  bool GetImageColumn(int, int, CObjectId*) override { return false; }
};

// Records what the bar tells its observers.
class BarEars : public IObject {
 public:
  void OnNotify(IObject*, int a, int b) override { heard.push_back({a, b}); }
  std::vector<std::pair<int, int>> heard;
};

class BarOfferingView : public CZL_ZView {
 public:
  BarOfferingView(CZL_ZFlashFile* file, Plugin* bar) : CZL_ZView(file), m_bar(bar) {}
  bool BindPlacedObj(CZL_ZPlacedObj* object) override {
    return m_bar->BindPlacedObj(object) || CZL_ZView::BindPlacedObj(object);
  }

 private:
  Plugin* m_bar;
};

class DynamicMenuBarTest : public movietest::PlayTest {
 protected:
  void TearDown() override {
    m_bar.reset();
    m_page.reset();
    PlayTest::TearDown();
  }
  // A bar of `rows` buttons over the movie's table, configured by `setup` before its refresh.
  template <class Setup>
  void Build(KIV::uint32 rows, Setup setup) {
    m_withView = false;
    // Each bar of a test gets a movie of its own.
    const std::string path = "Menu/DynamicBar" + std::to_string(m_builds++) + ".kzf";
    m_file = Open(TableMovie(), path.c_str());
    ASSERT_NE(m_file, nullptr);
    m_page = std::make_unique<View>(m_file, "Page", nullptr);
    m_bar = std::make_unique<DynamicMenuBar>("Bar", m_page.get());
    m_bar->SetNumOfButtons(rows);
    m_bar->SetNumTableTexts(1);
    DynamicMenuBar::List<32> column;
    column.PushBack("0");
    column.PushBack("TXT_name");
    m_bar->AddTableText(column);
    setup(*m_bar);
    m_bar->Refresh();
    m_file->SetView(new BarOfferingView(m_file, m_bar.get()));
    ASSERT_TRUE(m_file->Update(0.0f));
    m_bar->SetData(&m_rows);
    m_bar->AddObserver(&m_ears);
  }
  void Build(KIV::uint32 rows) {
    Build(rows, [](DynamicMenuBar&) {});
  }
  bool Press(int code) {
    InputRecord input;
    input.code = static_cast<KIV::uint8>(code);
    return m_bar->OnInputPressed(input);
  }
  bool Release(int code) {
    InputRecord input;
    input.code = static_cast<KIV::uint8>(code);
    return m_bar->OnInputReleased(input);
  }
  int PressesSent() { return m_file->GetTransitionManager()->GetPendingCount(); }

  int m_builds = 0;
  CZL_ZFlashFile* m_file = nullptr;
  std::unique_ptr<View> m_page;
  std::unique_ptr<DynamicMenuBar> m_bar;
  Rows m_rows{5};
  BarEars m_ears;
};

TEST_F(DynamicMenuBarTest, RowsShowTheDataAndBindTheirClips) {
  Build(7);
  ZTK_Table& table = m_bar->GetTable();
  ASSERT_EQ(table.GetRowCount(), 7);
  ASSERT_NE(table.GetPlacedObj(), nullptr) << "the table clip \"MOV_table\" is bound";
  ZTK_TableObjectSet* first = table.GetRow(0)->GetSet(ZTK_TableRow::kNormal);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetName(), "BTN_icon_00");
  EXPECT_NE(first->GetPlacedObject(), nullptr);
  ASSERT_NE(first->GetLabel(0), nullptr);
  EXPECT_STREQ(first->GetLabel(0)->GetName(), "TXT_name");
  // Five rows of data in seven buttons: the last two are empty.
  for (int row = 0; row < 7; ++row) EXPECT_EQ(table.GetRow(row)->GetState(), row < 5 ? 0 : 6) << row;
}

// The table's transform recolours each filled row by its item: a listed item takes its colour, the
// others keep their own, and once the item is no longer listed its row gets its own colours back.
TEST_F(DynamicMenuBarTest, TheTableTransformRecoloursTheRowsByItem) {
  Build(7);
  DefaultObjectSetTransform colours;
  colours.SetIndexColour(1, 0x80FF0000u);
  m_bar->SetTableTransform(&colours);
  const auto colourOf = [this](int row) { return m_bar->GetTable().GetRow(row)->GetVisibleSet()->GetColorTransform(); };
  EXPECT_TRUE(colourOf(0).IsIdentity());
  EXPECT_FALSE(colourOf(1).IsIdentity()) << "item 1 is listed";
  EXPECT_TRUE(colourOf(2).IsIdentity());
  colours.Clear();
  m_bar->GetTable().Refresh();
  EXPECT_TRUE(colourOf(1).IsIdentity()) << "no longer listed";
  m_bar->SetTableTransform(nullptr);
}

// A horizontal bar without trigger buttons: left at the first row is consumed without moving; with
// circular navigation it wraps to the last row of the data. Up and down are left to others.
TEST_F(DynamicMenuBarTest, LeftAtTheFirstRowWrapsOnlyWhenCircular) {
  const struct {
    bool circular;
    KIV::uint32 after;
    size_t notes;
  } cases[] = {{false, 0u, 1u}, {true, 4u, 3u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.circular ? "circular" : "not circular");
    m_ears.heard.clear();
    Build(7, [&](DynamicMenuBar& bar) { bar.SetCircularNavigation(c.circular); });
    EXPECT_FALSE(Press(ZL_POV_LEFT)) << "consumed";
    EXPECT_EQ(m_bar->GetFocusedIndex(), c.after);
    EXPECT_FALSE(Release(ZL_POV_LEFT));
    ASSERT_EQ(m_ears.heard.size(), c.notes);
    EXPECT_EQ(m_ears.heard.back(), std::make_pair(2, static_cast<int>(ZL_POV_LEFT))) << "the release, once";
    if (c.circular) {
      EXPECT_EQ(m_ears.heard[0], std::make_pair(0, 0));
      EXPECT_EQ(m_ears.heard[1], std::make_pair(1, -1));
      EXPECT_EQ(m_ears.heard[2], std::make_pair(2, static_cast<int>(ZL_POV_LEFT)));
      EXPECT_EQ(m_bar->GetTable().GetSelectedRow(), 4);
    }
    EXPECT_TRUE(Press(ZL_POV_UP)) << "the other axis goes on to the plug-ins after the bar";
    m_bar.reset();
    m_page.reset();
  }
}

TEST_F(DynamicMenuBarTest, RightStopsAtTheLastRowOfTheDataAndAVerticalBarUsesUpAndDown) {
  Build(7);
  for (int i = 0; i < 6; ++i) Press(ZL_POV_RIGHT);
  EXPECT_EQ(m_bar->GetFocusedIndex(), 4u) << "five rows of data: the fifth is the last";
  Press(ZL_POV_LEFT);
  EXPECT_EQ(m_bar->GetFocusedIndex(), 3u);

  m_bar.reset();
  m_page.reset();
  Build(7, [](DynamicMenuBar& bar) { bar.SetVerticalNavigation(true); });
  EXPECT_TRUE(Press(ZL_POV_RIGHT));
  EXPECT_EQ(m_bar->GetFocusedIndex(), 0u);
  Press(ZL_POV_DOWN);
  Press(ZL_POV_DOWN);
  EXPECT_EQ(m_bar->GetFocusedIndex(), 2u);
  Press(ZL_POV_UP);
  EXPECT_EQ(m_bar->GetFocusedIndex(), 1u);
}

// "ActionPrevButton" names the left trigger: the trigger moves the focus and the pad's left goes on
// to the plug-ins after the bar.
TEST_F(DynamicMenuBarTest, TriggerButtonsTakeOverTheirDirection) {
  const int trigger = PadButtonFromName("ZL_BUTTON5");
  ASSERT_GE(trigger, 0);
  Build(7, [](DynamicMenuBar& bar) {
    bar.AddActionPrevButton("ZL_BUTTON5");  // the left shoulder
    bar.AddActionPrevButton("NO_SUCH_BUTTON");  // dropped
    bar.SetCircularNavigation(true);
  });
  EXPECT_EQ(m_bar->GetPrevCodes(), std::vector<int>{trigger});
  EXPECT_TRUE(Press(ZL_POV_LEFT)) << "left is passed on";
  EXPECT_EQ(m_bar->GetFocusedIndex(), 0u);
  EXPECT_FALSE(Press(trigger));
  EXPECT_EQ(m_bar->GetFocusedIndex(), 4u);
  Press(ZL_POV_RIGHT);  // no next trigger: right still moves
  EXPECT_EQ(m_bar->GetFocusedIndex(), 0u);
}

TEST_F(DynamicMenuBarTest, OkSelectsOnlyWhenPressedAndReleasedOnOneRow) {
  Build(7);
  Press(ZL_POV_RIGHT);
  Press(DynamicMenuBar::kOkCode);
  Press(ZL_POV_RIGHT);  // moved while held
  Release(DynamicMenuBar::kOkCode);
  EXPECT_EQ(PressesSent(), 0);
  Release(DynamicMenuBar::kOkCode);  // a release with no press of its own
  EXPECT_EQ(PressesSent(), 0);

  Press(DynamicMenuBar::kOkCode);
  Release(DynamicMenuBar::kOkCode);
  ASSERT_EQ(PressesSent(), 1);
  char name[ZTransitionEntry::kNameSize + 1];
  m_file->GetTransitionManager()->GetEntry(0).GetName(name);
  EXPECT_STREQ(name, "TRANS_BUTTON_PRESSED");
  EXPECT_EQ(m_file->GetTransitionManager()->GetEntry(0).key, 60);
}

// While the movie runs a transition or its navigation is locked, input is consumed and changes nothing.
TEST_F(DynamicMenuBarTest, InputWhileTheMovieIsBusyIsConsumed) {
  Build(7);
  m_file->GetNavigationManager()->SetNavigationDisabled(true);
  EXPECT_FALSE(Press(ZL_POV_RIGHT));
  EXPECT_FALSE(Press(ZL_POV_UP)) << "even what the bar would pass on";
  EXPECT_FALSE(Press(DynamicMenuBar::kOkCode));
  EXPECT_FALSE(Release(DynamicMenuBar::kOkCode));
  EXPECT_EQ(m_bar->GetFocusedIndex(), 0u);
  EXPECT_TRUE(m_ears.heard.empty());
  EXPECT_EQ(PressesSent(), 0);
  m_file->GetNavigationManager()->SetNavigationDisabled(false);
  Press(ZL_POV_RIGHT);
  EXPECT_EQ(m_bar->GetFocusedIndex(), 1u);
}

TEST_F(DynamicMenuBarTest, ScrollingMarginsAndHandOver) {
  const struct {
    KIV::uint32 rows, margins;
    std::pair<KIV::uint32, KIV::uint32> expected;
  } cases[] = {{7, 2, {2, 3}}, {4, 2, {0, 4}}, {7, 1, {1, 5}}, {4, 1, {1, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.margins << " margins");
    Build(c.rows, [&](DynamicMenuBar& bar) {
      bar.SetScrolling(true);
      bar.SetNumMarginRows(c.margins);
    });
    EXPECT_EQ(m_bar->GetScrollMargins(), c.expected);
    EXPECT_EQ(m_bar->GetScrolledTable().GetCurrentRow(), static_cast<int>(c.expected.first));
    EXPECT_EQ(m_bar->GetScrolledTable().GetTable(), &m_bar->GetTable());
    m_bar->SetFocusedButton(3);
    EXPECT_EQ(m_bar->GetFocusedIndex(), 3u) << "the scrolled table holds the focus";
    EXPECT_EQ(m_bar->GetTable().GetFirstItem(), 3 - static_cast<int>(c.expected.first));
    m_bar.reset();
    m_page.reset();
  }
}

TEST_F(DynamicMenuBarTest, ScrolledTableEventsReachTheBarsObservers) {
  Build(7, [](DynamicMenuBar& bar) { bar.SetScrolling(true); });
  Press(ZL_POV_RIGHT);  // the scrolled table starts its swap
  m_bar->OnFrameLabel("FRM_swap_left");
  m_bar->OnFrameLabel("FRM_start");
  Release(ZL_POV_RIGHT);
  EXPECT_EQ(m_bar->GetFocusedIndex(), 1u);
  ASSERT_EQ(m_ears.heard.size(), 2u);
  EXPECT_EQ(m_ears.heard[0], std::make_pair(ScrolledTable::kSwapEvent, 0));
  EXPECT_EQ(m_ears.heard[1], std::make_pair(ScrolledTable::kReleaseEvent, static_cast<int>(ZL_POV_RIGHT)));
}

// A scrolling bar of four rows over five data rows loads its rows' pictures through a content window
// of two with one row each side, placed after the focused row; moving the focus moves what is
// loaded; the bar frees its pictures when it goes.
TEST_F(DynamicMenuBarTest, WindowedImageLoadingKeepsThePicturesAroundTheFocusLoaded) {
  // The pictures are asked of the movie's loader; its worker is not started, so a picture asked for
  // stays pending until it is released.
  WorkingThread worker;
  UI::TextureManagerAsyncLoader loader{nullptr, "Bar Picture Loader", &worker};
  UI::TextureManager textures{nullptr, "BarPictures", &loader};
  Widgets::DataView::DynamicMenuBarImages pictures;
  pictures.images.Resize(5);
  for (unsigned i = 0; i < 5; ++i) pictures.images.Item(i)->SetFromString(("P" + std::to_string(i) + ".dds").c_str());
  const auto loaded = [&textures]() {
    std::string out;
    for (int i = 0; i < 5; ++i) {
      const CObjectId id(("P" + std::to_string(i) + ".dds").c_str());
      out += textures.IsPending(id) || textures.GetCount(id) > 0 ? '1' : '0';
    }
    return out;
  };
  Build(4, [&](DynamicMenuBar& bar) {
    bar.SetScrolling(true);
    bar.SetWindowedImageLoading(true);
    bar.SetWindowedImageLoadingSize(2);
    bar.SetWindowedImageMarginSize(1);
    bar.SetImageTextureManager(&textures);
  });
  const BrowsingWindow* window = m_bar->GetImageWindow();
  ASSERT_NE(window, nullptr) << "made at the refresh";
  EXPECT_EQ(window->GetWindowSize(), 2u);
  EXPECT_EQ(window->GetStepSize(), 1u);
  EXPECT_EQ(window->GetBackwardBuffer(), 1u);
  EXPECT_EQ(window->GetForwardBuffer(), 1u);
  EXPECT_FALSE(window->ReleasesAfterLoads());
  EXPECT_TRUE(window->WindowBeforeBuffers());
  EXPECT_EQ(loaded(), "00000") << "nothing before the pictures arrive";

  m_bar->LoadImagesFromModel(&pictures.images);
  ASSERT_EQ(m_bar->GetRowImages().size(), 5u);
  EXPECT_EQ(m_bar->GetRowImages()[4], std::vector<std::string>{"P4.dds"});
  EXPECT_EQ(window->GetItemCount(), 5u);
  EXPECT_EQ(window->GetCurrentIndex(), 1) << "the row after the focused one";
  EXPECT_EQ(loaded(), "11100") << "the window {0, 1} holds index 1, one row after it";
  m_bar->SetFocusedButton(3);
  EXPECT_EQ(window->GetCurrentIndex(), 4);
  EXPECT_EQ(loaded(), "00111") << "the window slid to {3, 4}, one row before it; the first rows went";
  m_bar->SetFocusedButton(4);
  EXPECT_EQ(window->GetCurrentIndex(), 0) << "past the last row the window goes back to the first";
  EXPECT_EQ(loaded(), "11100");
  m_bar.reset();
  EXPECT_EQ(loaded(), "00000") << "the bar freed its pictures";

  // Without the key no window is made and the pictures are only kept.
  Build(4, [&](DynamicMenuBar& bar) {
    bar.SetScrolling(true);
    bar.SetImageTextureManager(&textures);
  });
  EXPECT_EQ(m_bar->GetImageWindow(), nullptr);
  m_bar->LoadImagesFromModel(&pictures.images);
  EXPECT_EQ(loaded(), "00000");
  EXPECT_EQ(m_bar->GetRowImages().size(), 5u);
}

TEST(DynamicMenuBarKeys, ColumnsAreOrderedAndALaterKeyReplacesTheName) {
  DynamicMenuBar bar("Bar", nullptr);
  auto add = [&](const char* index, const char* name) {
    DynamicMenuBar::List<32> entry;
    entry.PushBack(index);
    if (name != nullptr) entry.PushBack(name);
    bar.AddTableText(entry);
  };
  add("2", "TXT_b");
  add("0", "TXT_a");
  add("2", "TXT_c");
  add("x", "TXT_bad");  // not a column: dropped
  add("1", nullptr);    // no name: dropped
  ASSERT_EQ(bar.GetTableTexts().size(), 2u);
  EXPECT_EQ(bar.GetTableTexts()[0], DynamicMenuBar::Column(0, "TXT_a"));
  EXPECT_EQ(bar.GetTableTexts()[1], DynamicMenuBar::Column(2, "TXT_c"));
}

// The page factory makes both classes by name, and their keys take descriptor texts.
TEST(DynamicMenuBarKeys, ThePageFactoryMakesTheBarAndTheContainer) {
  RegisterWidgetClasses();
  Descriptors::CPageFactory* factory = Descriptors::CPageFactory::GetInstance();
  const struct {
    const char* name;
    const ClassID& classId;
  } classes[] = {{"DynamicMenuBar", DynamicMenuBarClassId()}, {"DynamicModelContainer", DynamicModelContainerClassId()}};
  for (const auto& c : classes) {
    auto creator = factory->FindPluginCreator(CObjectId(c.name));
    ASSERT_NE(creator, nullptr) << c.name;
    std::unique_ptr<Plugin> made(creator("Probe", nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsA(c.classId)) << c.name;
  }
  CPropertiesRegister keys;
  DynamicMenuBar::RegisterProperties(keys);
  DynamicModelContainer::RegisterProperties(keys);
  DynamicMenuBar bar("Bar", nullptr);
  Plugin* asPlugin = &bar;
  const CObjectId barClass = DynamicMenuBarClassId().GetId();
  EXPECT_TRUE(keys.SetProperty(barClass, asPlugin, CObjectId("Scrolling"), "true"));
  EXPECT_TRUE(keys.SetProperty(barClass, asPlugin, CObjectId("TableText"), "1, TXT_label"));
  EXPECT_TRUE(keys.SetProperty(barClass, asPlugin, CObjectId("VerticalNavigation"), "true"));
  EXPECT_TRUE(bar.IsScrolling());
  EXPECT_TRUE(bar.IsVertical());
  ASSERT_EQ(bar.GetTableTexts().size(), 1u);
  EXPECT_EQ(bar.GetTableTexts()[0], DynamicMenuBar::Column(1, "TXT_label"));
  DynamicModelContainer container("Rows", nullptr);
  Plugin* containerPlugin = &container;
  EXPECT_TRUE(keys.SetProperty(DynamicModelContainerClassId().GetId(), containerPlugin, CObjectId("DataSource"),
                               "Controller/Rows"));
  EXPECT_EQ(container.GetDataSource(), "Controller/Rows");
}

// The container's model takes the rows of its query; the bar that names it shows them and is told of
// each change.
TEST_F(DynamicMenuBarTest, AModelContainerFillsTheBar) {
  m_withView = false;
  m_file = Open(TableMovie(), "Menu/DynamicBar.kzf");
  ASSERT_NE(m_file, nullptr);
  m_page = std::make_unique<View>(m_file, "Page", nullptr);
  auto* container = new DynamicModelContainer("Rows", m_page.get());
  ASSERT_TRUE(m_page->AddChild(container));
  container->AddTextQuery("Name, 0");
  container->AddImageQuery("Picture, 0");
  m_bar = std::make_unique<DynamicMenuBar>("Bar", m_page.get());
  m_bar->SetNumOfButtons(7);
  m_bar->SetModelContainer("Rows");
  m_bar->Refresh();
  EXPECT_EQ(m_bar->GetImageQueryNames(), std::vector<std::string>{"Picture"}) << "kept for the picture loading";
  m_bar->LoadImagesFromQuery(KIV::MetadataQueryResult());
  EXPECT_TRUE(m_bar->GetRowImages().empty()) << "an empty result changes nothing";
  EXPECT_TRUE(container->HasListener());
  EXPECT_EQ(m_bar->GetData(), &container->GetDynamicModel());

  int values[3] = {10, 20, 30};
  KIV::MetadataQueryResult rows;
  for (int& v : values) rows.Add(&v);
  EXPECT_TRUE(container->TakeRows(rows));
  EXPECT_TRUE(container->IsBound());
  EXPECT_EQ(container->GetDynamicModel().GetTextQueryCount(), 1);
  for (int row = 0; row < 7; ++row) EXPECT_EQ(m_bar->GetTable().GetRow(row)->GetState(), row < 3 ? 0 : 6) << row;
  EXPECT_FALSE(container->TakeRows(rows)) << "the same rows change nothing";
  for (int i = 0; i < 4; ++i) Press(ZL_POV_RIGHT);
  EXPECT_EQ(m_bar->GetFocusedIndex(), 2u) << "the focus stays on the three rows";

  container->RequestData(nullptr);  // no registry to ask: the rows stay
  EXPECT_EQ(container->GetDynamicModel().GetCount(), 3);
  m_bar.reset();  // the container outlives the bar: its listener calls no one
  rows.Add(&values[0]);
  EXPECT_TRUE(container->TakeRows(rows));
}

class MenuBarViewController : public IActionController {
 public:
  bool OnAction(const ActionName& action, const KIV::GVariant& argument, const CObjectId&) override {
    names.push_back(action.c_str());
    values.push_back(argument);
    return true;
  }
  void OnBehaviourAction(const ActionName&, const KIV::GVariant&, const CObjectId&) override {}
  std::vector<std::string> names;
  std::vector<KIV::GVariant> values;
};

// The view gives the bar its rows, reports each focus change with the focused index and a press with
// the selected row; a second fill with other rows rebuilds the bar, and with "ResetOnDataSizeChange"
// puts the focus back on the first row.
TEST(DynamicMenuBarViewTest, FillsTheBarAndReportsFocusAndPresses) {
  MenuBarViewController controller;
  DynamicMenuBarView view(nullptr, "MenuView", nullptr);
  view.SetMenuBarName("Menu");
  view.AddFocusChangedAction("UPDATE_SELECTED_BUTTON");
  view.AddFocusChangedAction("PLAY_FOCUS_SOUND");
  view.SetResetOnDataSizeChange(true);
  view.AddTextQuery("Name, 0");
  auto* bar = new DynamicMenuBar("Menu", &view);
  ASSERT_TRUE(view.AddChild(bar));
  bar->SetNumOfButtons(7);
  view.Refresh();
  ASSERT_EQ(view.GetMenuBar(), bar);
  view.SetController(&controller);

  int values[4] = {1, 2, 3, 4};
  KIV::MetadataQueryResult rows;
  for (int& v : values) rows.Add(&v);
  EXPECT_TRUE(view.Fill(rows));
  EXPECT_EQ(bar->GetData(), &view.GetRows());
  EXPECT_EQ(view.GetRows().GetTextQueryCount(), 1) << "the view's row queries";
  for (int row = 0; row < 7; ++row) EXPECT_EQ(bar->GetTable().GetRow(row)->GetState(), row < 4 ? 0 : 6) << row;

  InputRecord right;
  right.code = ZL_POV_RIGHT;
  bar->OnInputPressed(right);
  bar->OnInputPressed(right);
  ASSERT_EQ(controller.names.size(), 4u);
  EXPECT_EQ(controller.names[0], "UPDATE_SELECTED_BUTTON");
  EXPECT_EQ(controller.names[1], "PLAY_FOCUS_SOUND");
  EXPECT_EQ(controller.values[2].GetUInt(), 2u);
  controller.names.clear();
  controller.values.clear();
  EXPECT_EQ(view.OnMovieEvent(CObjectId("TRANS_BUTTON_PRESSED")), 0);
  ASSERT_EQ(controller.names, std::vector<std::string>{"MenuBarItemSelected"});
  EXPECT_EQ(controller.values[0].GetUInt(), 2u);

  EXPECT_FALSE(view.Fill(rows)) << "the same rows";
  rows.Add(&values[0]);
  EXPECT_TRUE(view.Fill(rows));
  EXPECT_EQ(bar->GetFocusedIndex(), 0u) << "reset on a new size";
  EXPECT_EQ(bar->GetTable().GetRow(4)->GetState(), 0) << "the fifth row shows";

  // A scrolling bar's swap reaches the controller as "EVENT_SWAP" with the index it leaves; a fixed
  // bar's step of the same code does not.
  controller.names.clear();
  controller.values.clear();
  bar->Notify(ScrolledTable::kSwapEvent, 3);
  EXPECT_TRUE(controller.names.empty()) << "a fixed bar's step";
  bar->SetScrolling(true);
  bar->Notify(ScrolledTable::kSwapEvent, 3);
  ASSERT_EQ(controller.names, std::vector<std::string>{"EVENT_SWAP"});
  EXPECT_EQ(controller.values[0].GetInt(), 3);
}

// The page's data reaches the view as a model: its "Images" go to a bar that loads pictures, its
// "Buttons" become the rows, its "InitialFocus" the focus; a model with none of them changes nothing.
TEST(DynamicMenuBarViewTest, ThePagesModelGivesPicturesRowsAndFocus) {
  DynamicMenuBarView view(nullptr, "MenuView", nullptr);
  view.SetMenuBarName("Menu");
  view.AddTextQuery("Text, 0, TextEntry");
  auto* bar = new DynamicMenuBar("Menu", &view);
  ASSERT_TRUE(view.AddChild(bar));
  bar->SetNumOfButtons(4);
  bar->SetWindowedImageLoading(true);
  view.Refresh();
  ASSERT_EQ(view.GetMenuBar(), bar);

  Widgets::DataView::WrappedProperty<int> other(3);
  view.OnModelChanged(&other);
  EXPECT_FALSE(view.IsFilled()) << "nothing to read";
  EXPECT_TRUE(bar->GetRowImages().empty());

  Widgets::DataView::DynamicMenuBarImages pictures;
  pictures.images.Resize(2);
  pictures.images.Item(0)->SetFromString("Tracks/A.dds");
  pictures.images.Item(1)->SetFromString("Tracks/readme.txt");
  EXPECT_TRUE(view.OnModelChanged(&pictures));
  ASSERT_EQ(bar->GetRowImages().size(), 2u);
  EXPECT_EQ(bar->GetRowImages()[0], std::vector<std::string>{"Tracks/A.dds"});
  EXPECT_TRUE(bar->GetRowImages()[1].empty()) << "only \".dds\" names are pictures";

  Widgets::DataView::ButtonList buttons;
  buttons.buttons.Resize(3);
  const char* keys[] = {"ROW_A", "ROW_B", "ROW_C"};
  for (unsigned i = 0; i < 3; ++i) buttons.buttons.Item(i)->Record().text.value.SetKeyName(keys[i], 0);
  EXPECT_TRUE(view.OnModelChanged(&buttons));
  EXPECT_TRUE(view.IsFilled());
  EXPECT_EQ(bar->GetData(), &view.GetRows());
  for (int row = 0; row < 4; ++row) EXPECT_EQ(bar->GetTable().GetRow(row)->GetState(), row < 3 ? 0 : 6) << row;
  TextLib::TextEntry text;
  ASSERT_TRUE(view.GetRows().GetText(2, 0, &text));
  EXPECT_EQ(text.GetKey(), CObjectId("ROW_C"));
}

// The page data's "Transform" reaches the bar as the bar's own copy: it is still there, with its
// colours, after the page data has gone.
TEST(DynamicMenuBarViewTest, ThePagesTransformIsKeptByTheBar) {
  DynamicMenuBarView view(nullptr, "MenuView", nullptr);
  view.SetMenuBarName("Menu");
  auto* bar = new DynamicMenuBar("Menu", &view);
  ASSERT_TRUE(view.AddChild(bar));
  bar->SetNumOfButtons(4);
  view.Refresh();
  {
    Widgets::DataView::DynamicTransformedMenuBarDataView page;
    page.transform.value.SetIndexColour(1, 0x80FF0000u);
    EXPECT_TRUE(view.OnModelChanged(&page));
  }
  const auto* kept = dynamic_cast<const DefaultObjectSetTransform*>(bar->GetTableTransform());
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->GetIndexMap().Count(), 1);
  EXPECT_EQ(kept->GetIndexMap()[0].key, 1);
  EXPECT_EQ(bar->GetTable().GetTransform(), kept);
}

// The view makes the bar's 27 balloons when it finds the bar, lends them to the bar's table and keeps
// them when it refreshes again; a view without a bar makes none.
TEST(DynamicMenuBarViewTest, TheViewLendsItsBalloonsToTheBarsTable) {
  DynamicMenuBarView alone(nullptr, "Alone", nullptr);
  alone.SetMenuBarName("Menu");
  alone.Refresh();
  EXPECT_TRUE(alone.GetBalloons().empty());

  DynamicMenuBarView view(nullptr, "MenuView", nullptr);
  view.SetMenuBarName("Menu");
  auto* bar = new DynamicMenuBar("Menu", &view);
  ASSERT_TRUE(view.AddChild(bar));
  bar->SetNumOfButtons(4);
  view.Refresh();
  view.Refresh();
  ASSERT_EQ(view.GetBalloons().size(), static_cast<size_t>(DynamicMenuBarView::kBalloonCount));
  const std::vector<Balloon*>& lent = bar->GetTable().GetBalloons();
  ASSERT_EQ(lent.size(), view.GetBalloons().size());
  for (size_t i = 0; i < lent.size(); ++i) {
    EXPECT_EQ(lent[i], view.GetBalloons()[i].get());
    EXPECT_STREQ(lent[i]->GetName(), "MOV_baloon");
  }
}

// A page controller as the view's data request finds it ("Controller"): the focus and the rows'
// picture libraries it names.
struct BarLibrariesController {
  KIV::GString InitialFocus;
  KIV::GString DynMenuBarLibrary;
  KIV::GString DynMenuBarLibrarySet;
  static KIV::Metadata::Class* GetMetadata() {
    using R = BarLibrariesController;
    return DescribeClass<R, 3>({"BarLibrariesController"}, [](ClassProperties& p) {
      p.Add<GString>("InitialFocus", offsetof(R, InitialFocus), sizeof(R::InitialFocus));
      p.Add<GString>("DynMenuBarLibrary", offsetof(R, DynMenuBarLibrary), sizeof(R::DynMenuBarLibrary));
      p.Add<GString>("DynMenuBarLibrarySet", offsetof(R, DynMenuBarLibrarySet), sizeof(R::DynMenuBarLibrarySet));
    });
  }
};

// The controller's "DynMenuBarLibrary" and "DynMenuBarLibrarySet" become the view's texture library
// and set (each once, however often the data is asked for); empty names load nothing.
TEST(DynamicMenuBarViewTest, TheControllersPictureLibrariesAreTakenOnce) {
  DynamicMenuBarView view(nullptr, "MenuView", nullptr);
  view.SetMenuBarName("Menu");
  auto* bar = new DynamicMenuBar("Menu", &view);
  ASSERT_TRUE(view.AddChild(bar));
  bar->SetNumOfButtons(4);
  view.Refresh();
  KIV::MetadataRegistryContext context{&KIV::MetadataRegistry::s_oSingleton};
  BarLibrariesController controller;
  ASSERT_TRUE(context.AddEntry("Controller", &controller, BarLibrariesController::GetMetadata()));
  view.RequestData(&context);
  EXPECT_EQ(view.GetTextureLibraries().Count(), 0) << "no names, nothing loaded";
  EXPECT_EQ(view.GetTextureSets().Count(), 0);

  controller.InitialFocus = "2";
  controller.DynMenuBarLibrary = "GfxPak\\Tracks\\Tracks.lib";
  controller.DynMenuBarLibrarySet = "TracksSet";
  view.RequestData(&context);
  view.RequestData(&context);
  ASSERT_EQ(view.GetTextureLibraries().Count(), 1);
  EXPECT_STREQ(view.GetTextureLibraries()[0].c_str(), "GfxPak\\Tracks\\Tracks.lib");
  ASSERT_EQ(view.GetTextureSets().Count(), 1);
  EXPECT_EQ(view.GetTextureSets()[0], CObjectId("TracksSet"));
  EXPECT_EQ(bar->GetFocusedIndex(), 2u);
  context.RemoveEntry("Controller");
}

}  // namespace dynamic_menu_bar_tests
