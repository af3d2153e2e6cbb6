// The credits page: the rows of "Data/credits.xml", the looping window of rows, and the view that
// scrolls them and asks for the next window after each row.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "genericlib/queries/QueryResultHolder.h"
#include "kiv/meta/MetadataRegistry.h"
#include "screens/frontend/CreditsController.h"
#include "screens/frontend/CreditsView.h"
#include "screens/tests/PageTestSupport.h"
#include "movieplayer/skins/ZL_ZColorTable.h"
#include "widgets/controls/Image.h"
#include "widgets/controls/Label.h"
#include "widgets/core/Widget.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

class CreditsPageTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  }
  void TearDown() override {
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    xmltest::XmlFolderTest::TearDown();
  }
  // The page made by the factory over the credits file of that body (none when body is null).
  pagetest::PagePtr Page(const std::string& body) { return Page(body.c_str()); }
  pagetest::PagePtr Page(const char* body) {
    if (body != nullptr) Write("Data/credits.xml", std::string("<?xml version=\"1.0\"?><Credits>") + body + "</Credits>");
    pagetest::PagePtr page = pagetest::MakePage("CreditsController", nullptr, &sink, &context);
    EXPECT_NE(page, nullptr) << "the page is registered";
    return page;
  }
  static CreditsController& Credits(pagetest::PagePtr& page) { return static_cast<CreditsController&>(*page); }
  static void Send(ViewController& page, const char* action, bool forward) {
    KIV::GVariant value;
    value.SetBool(forward);
    page.ProcessAction(ViewController::ActionName(action), value, CObjectId());
  }
  // The window as row indices ('-' for an empty slot).
  static std::string Window(CreditsController& credits) {
    std::string out;
    for (const CreditsRow* row : credits.GetWindow()) {
      int index = -1;
      for (int i = 0; i < credits.GetRowCount(); ++i) {
        if (credits.GetRow(i) == row) index = i;
      }
      out += index < 0 ? '-' : static_cast<char>('0' + index);
    }
    return out;
  }

  pagetest::LabelSink sink;
  KIV::MetadataRegistryContext context{&KIV::MetadataRegistry::s_oSingleton};
};

TEST_F(CreditsPageTest, RowsComeInFileOrderWithTheirLevelTextColourAndPhotos) {
  const std::string longId(70, 'K');
  pagetest::PagePtr page = Page(
      "<DefaultColorNames><Color>Gold</Color><Color>White</Color></DefaultColorNames>"
      "<ScrollingTimeRow>2.5</ScrollingTimeRow>"
      "<Entry id=\"CREDITS_TITLE\"/>"
      "<Entry>  Programming \n<Entry>Rena<PictureStart image=\"Team.dds\" where=\"IMG_a\"/>"
      "<Entry color=\"Red\">Deep</Entry></Entry>"
      "<PictureStop where=\"IMG_a\"/></Entry>"
      "<Entry id=\"" + std::string(longId) + "\"/><Entry/><Other>ignored</Other>");
  CreditsController& credits = Credits(page);
  EXPECT_FLOAT_EQ(credits.GetRowScrollingTime(), 2.5f);
  ASSERT_EQ(credits.GetRowCount(), 6);
  const struct {
    int level;
    const char* key;       // null: a literal text
    const char16_t* text;  // the literal
    const char* color;
    int photos;
  } rows[] = {
      {0, "CREDITS_TITLE", nullptr, "Gold", 0},
      {0, nullptr, u"Programming", "Gold", 0},
      // The level-1 row takes the second colour, the level-2 row the last one (or its own).
      {1, nullptr, u"Rena", "White", 1},
      {2, nullptr, u"Deep", "Red", 1},
      {0, nullptr, nullptr, "Gold", 0},
      {0, "EMPTY_STRING", nullptr, "Gold", 0},
  };
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const CreditsRow& row = *credits.GetRow(i);
    EXPECT_EQ(row.Hierarchy, rows[i].level);
    if (rows[i].key != nullptr) {
      EXPECT_EQ(row.Text.GetKey(), CObjectId(rows[i].key));
    }
    if (rows[i].text != nullptr) {
      ASSERT_NE(row.Text.GetOwnText(), nullptr);
      EXPECT_EQ(std::u16string(row.Text.GetOwnText()->c_str()), rows[i].text);
    }
    EXPECT_STREQ(row.m_ColorName.c_str(), rows[i].color);
    EXPECT_EQ(row.m_PhotoCommands.Count(), rows[i].photos);
  }
  // An id over 64 characters is cut to its first 64.
  EXPECT_EQ(credits.GetRow(4)->Text.GetKey(), CObjectId(longId.substr(0, 64).c_str()));
  // The start stays with the row it is in; the stop after the nested entry goes to the row read last.
  EXPECT_TRUE(credits.GetRow(2)->m_PhotoCommands[0].start);
  EXPECT_STREQ(credits.GetRow(2)->m_PhotoCommands[0].image.c_str(), "Team.dds");
  EXPECT_STREQ(credits.GetRow(2)->m_PhotoCommands[0].where.c_str(), "IMG_a");
  EXPECT_FALSE(credits.GetRow(3)->m_PhotoCommands[0].start);
}

TEST_F(CreditsPageTest, AMissingFileOrABadScrollingTimeLeavesTheDefaults) {
  pagetest::PagePtr none = Page(nullptr);
  EXPECT_EQ(Credits(none).GetRowCount(), 0);
  EXPECT_FLOAT_EQ(Credits(none).GetRowScrollingTime(), 1.0f);
  for (const char* time : {"0", "-3", "many", "1e30"}) {
    pagetest::PagePtr page = Page(std::string("<ScrollingTimeRow>") + time + "</ScrollingTimeRow><Entry>a</Entry>");
    EXPECT_FLOAT_EQ(Credits(page).GetRowScrollingTime(), 1.0f) << time;
    EXPECT_EQ(Credits(page).GetRowCount(), 1) << time;
  }
  // Broken XML: no rows, no crash.
  Write("Data/credits.xml", "<Credits><Entry>unclosed");
  pagetest::PagePtr broken = pagetest::MakePage("CreditsController", nullptr, &sink, &context);
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(Credits(broken).GetRowCount(), 0);
  pagetest::Act(*broken, "INIT_ROWS_COUNT", 3);
  Send(*broken, "FILL_NEW_ROWS", true);
  EXPECT_EQ(Window(Credits(broken)), "---");
}

TEST_F(CreditsPageTest, TheWindowLoopsThroughTheRowsWithAGapOfEmptyRows) {
  pagetest::PagePtr page = Page("<Entry>a</Entry><Entry>b</Entry><Entry>c</Entry><Entry>d</Entry><Entry>e</Entry>");
  CreditsController& credits = Credits(page);
  pagetest::Act(*page, "INIT_ROWS_COUNT", 25);
  pagetest::Act(*page, "INIT_INITIAL_FIRST", 1);
  EXPECT_EQ(credits.GetFirstRow(), 1 - 25);
  EXPECT_TRUE(credits.GetWindow().IsEmpty()) << "nothing before the first fill";
  // From the first row: the 5 rows, the gap of 10, the 5 rows again, 5 empty slots.
  pagetest::Act(*page, "INIT_INITIAL_FIRST", 25 - 1);
  Send(*page, "FILL_NEW_ROWS", true);
  EXPECT_EQ(credits.GetFirstRow(), 0);
  EXPECT_EQ(Window(credits), "01234----------01234-----");
  Send(*page, "FILL_NEW_ROWS", true);
  EXPECT_EQ(Window(credits), "1234----------01234------");
  Send(*page, "FILL_NEW_ROWS", false);
  Send(*page, "FILL_NEW_ROWS", false);
  EXPECT_EQ(Window(credits), "-01234----------01234----");
  // Past the end the list starts again after the gap.
  for (int i = 0; i < 6; ++i) Send(*page, "FILL_NEW_ROWS", true);
  EXPECT_EQ(credits.GetFirstRow(), -10);
  EXPECT_EQ(Window(credits), "----------01234----------");
}

TEST_F(CreditsPageTest, TheViewReadsTheWindowThroughThePublishedController) {
  pagetest::PagePtr page = Page("<ScrollingTimeRow>2</ScrollingTimeRow><Entry>a</Entry><Entry>b</Entry>");
  pagetest::Act(*page, "INIT_ROWS_COUNT", 4);
  pagetest::Act(*page, "INIT_INITIAL_FIRST", 2);
  Send(*page, "FILL_NEW_ROWS", true);
  ASSERT_EQ(Window(Credits(page)), "-01-");
  const MetadataRegistryHandle handle{&context};
  QueryResultHolder holder;
  ASSERT_TRUE(ExecuteMetadataQuery(&handle, "Controller/RowScrollingTime", holder));
  EXPECT_FLOAT_EQ(*static_cast<const float*>(holder.GetResult().GetVoidPtr(0)), 2.0f);
  // The window's rows through the query (which lists no empty slot) ...
  ASSERT_TRUE(ExecuteMetadataQuery(&handle, "Controller/RowsToDisplay", holder));
  ASSERT_EQ(holder.GetResult().Count(), 2);
  EXPECT_EQ(holder.GetResult().GetVoidPtr(0), Credits(page).GetRow(0));
  // ... and whole, empty slots in place, as the view reads it.
  CreditsView view(nullptr, "CreditsPage", nullptr);
  const CreditsPublishedRows* rows = CreditsView::FindPublishedRows(&context);
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->RowsToDisplay.Count(), 4);
  EXPECT_EQ(rows->RowsToDisplay[0], nullptr);
  EXPECT_EQ(rows->RowsToDisplay[2], Credits(page).GetRow(1));
  view.RequestData(&context);
  EXPECT_FLOAT_EQ(view.GetRowScrollingTime(), 2.0f);
  // Another class published as "Controller" is not taken for the credits.
  KIV::MetadataRegistryContext other{&KIV::MetadataRegistry::s_oSingleton};
  CreditsRow stranger;
  ASSERT_TRUE(other.AddEntry("Controller", &stranger, CreditsRow::GetMetadata()));
  EXPECT_EQ(CreditsView::FindPublishedRows(&other), nullptr);
  EXPECT_EQ(CreditsView::FindPublishedRows(nullptr), nullptr);
  other.RemoveEntry("Controller");
  // The page goes: so does its entry.
  page.reset();
  EXPECT_EQ(context.GetEntry("Controller"), nullptr);
}

TEST_F(CreditsPageTest, EachSlotShowsItsRowInTheTitleOrTheNameLabel) {
  pagetest::PagePtr page = Page("<Entry>Art<Entry>Studio<Entry>Ada</Entry></Entry></Entry>");
  pagetest::Act(*page, "INIT_ROWS_COUNT", 4);
  pagetest::Act(*page, "INIT_INITIAL_FIRST", 4);
  Send(*page, "FILL_NEW_ROWS", false);
  ASSERT_EQ(Window(Credits(page)), "-012");
  CreditsView view(nullptr, "CreditsPage", nullptr);
  std::vector<Widgets::Label*> titles, names;
  char name[32];
  // Label pairs for the four slots; slot 3 lacks its title label and is skipped.
  for (int i = 0; i < 4; ++i) {
    std::snprintf(name, sizeof(name), "TXT_Row%02d", i);
    names.push_back(new Widgets::Label(name, nullptr));
    ASSERT_TRUE(view.AddChild(names.back()));
    std::snprintf(name, sizeof(name), "TXT_TitleRow%02d", i);
    titles.push_back(i < 3 ? new Widgets::Label(name, nullptr) : nullptr);
    if (titles.back() != nullptr) {
      ASSERT_TRUE(view.AddChild(titles.back()));
    }
  }
  view.Refresh();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(titles[static_cast<size_t>(i)]->IsVisible()) << "hidden until filled";
  view.RequestData(&context);
  EXPECT_FALSE(titles[0]->IsVisible()) << "an empty slot hides both";
  EXPECT_FALSE(names[0]->IsVisible());
  // Levels 0 and 1 are titles.
  for (size_t i : {size_t(1), size_t(2)}) {
    EXPECT_TRUE(titles[i]->IsVisible()) << i;
    EXPECT_FALSE(names[i]->IsVisible()) << i;
  }
  ASSERT_NE(titles[1]->GetText().GetOwnText(), nullptr);
  EXPECT_EQ(std::u16string(titles[1]->GetText().GetOwnText()->c_str()), u"Art");
  EXPECT_EQ(std::u16string(titles[2]->GetText().GetOwnText()->c_str()), u"Studio");
  EXPECT_FALSE(names[3]->IsVisible()) << "no pair: the slot is left alone";
  EXPECT_EQ(names[3]->GetText().GetOwnText(), nullptr);
  // One row on: the level-2 row reaches slot 2 and shows in its name label.
  Send(*page, "FILL_NEW_ROWS", true);
  view.RequestData(&context);
  EXPECT_TRUE(names[2]->IsVisible());
  EXPECT_FALSE(titles[2]->IsVisible());
  EXPECT_EQ(std::u16string(names[2]->GetText().GetOwnText()->c_str()), u"Ada");
}

// Each shown label takes its row's colour from the named colours ("Default" or an unknown name: its
// own colour again); the row in the middle slot runs its photo commands on "MOV_photo".
TEST_F(CreditsPageTest, ShownRowsTakeTheirNamedColourAndTheMiddleRowRunsItsPhotos) {
  pagetest::PagePtr page = Page(
      "<DefaultColorNames><Color>Gold</Color><Color>White</Color><Color>Default</Color></DefaultColorNames>"
      "<Entry>Art<Entry color=\"Teal\">Studio<PictureStart image=\"Credits/Team_01.dds\" where=\"IMG_photo\"/>"
      "<Entry>Ada</Entry></Entry></Entry>");
  pagetest::Act(*page, "INIT_ROWS_COUNT", 3);
  pagetest::Act(*page, "INIT_INITIAL_FIRST", 2);
  Send(*page, "FILL_NEW_ROWS", true);
  ASSERT_EQ(Window(Credits(page)), "012");
  CZL_ZColorTable colours;
  colours.Set(CObjectId("Gold"), CZL_ZColorTable::MakeColor(255, 200, 0, 255));
  CreditsView view(nullptr, "CreditsPage", nullptr);
  view.SetColorTable(&colours);
  std::vector<Widgets::Label*> titles, names;
  char name[32];
  for (int i = 0; i < 3; ++i) {
    std::snprintf(name, sizeof(name), "TXT_Row%02d", i);
    names.push_back(new Widgets::Label(name, nullptr));
    ASSERT_TRUE(view.AddChild(names.back()));
    std::snprintf(name, sizeof(name), "TXT_TitleRow%02d", i);
    titles.push_back(new Widgets::Label(name, nullptr));
    ASSERT_TRUE(view.AddChild(titles.back()));
  }
  auto* photo = new Widgets::Widget("MOV_photo", nullptr);
  ASSERT_TRUE(view.AddChild(photo));
  auto* picture = new Widgets::Bitmap("IMG_photo", nullptr);
  ASSERT_TRUE(photo->AddChild(picture));
  picture->SetVisible(false);
  // A colour left from an earlier row goes when the slot shows a row in its own colour.
  names[2]->SetColorTransform(CZL_ZColorTable::MakeColor(1, 2, 3, 4));
  view.Refresh();
  view.RequestData(&context);
  const ColorTransform gold = titles[0]->GetColorTransform();
  EXPECT_EQ(gold.multRed, 255);
  EXPECT_EQ(gold.multGreen, 200);
  EXPECT_EQ(gold.multBlue, 0);
  EXPECT_FALSE(ColorTransform::Differs(titles[1]->GetColorTransform(), ColorTransform::Identity()))
      << "\"Teal\" is no named colour: the label's own";
  EXPECT_TRUE(names[2]->IsVisible());
  EXPECT_FALSE(ColorTransform::Differs(names[2]->GetColorTransform(), ColorTransform::Identity())) << "\"Default\"";
  EXPECT_EQ(picture->GetTextureId(), CObjectId("Credits/Team_01.dds")) << "the middle row's photo";
  EXPECT_TRUE(picture->IsVisible());
  // One row on, the middle row has no photo commands: the picture stays as it was.
  Send(*page, "FILL_NEW_ROWS", true);
  picture->SetImageByName("");
  view.RequestData(&context);
  EXPECT_EQ(picture->GetTextureId(), CObjectId(""));
}

// The credits the game ships: headings, teams and names, a photo shown and taken out again.
TEST_F(CreditsPageTest, TheShippedCreditsAreRead) {
  const char* data = std::getenv("ZEPH_TEST_DATA");
  ASSERT_NE(data, nullptr);
  // The tests' data folder need not exist: the path is resolved as text.
  std::ifstream in((std::filesystem::path(data) / ".." / ".." / ".." / "data" / "Data" / "credits.xml").lexically_normal());
  std::stringstream text;
  text << in.rdbuf();
  ASSERT_FALSE(text.str().empty());
  Write("Data/credits.xml", text.str());
  pagetest::PagePtr page = Page(nullptr);
  CreditsController& credits = Credits(page);
  ASSERT_GE(credits.GetRowCount(), 5);
  EXPECT_GT(credits.GetRowScrollingTime(), 0.0f);
  int starts = 0, stops = 0, names = 0;
  for (int i = 0; i < credits.GetRowCount(); ++i) {
    names += credits.GetRow(i)->Hierarchy == 1 ? 1 : 0;
    for (const CreditsPhotoCommand& command : credits.GetRow(i)->m_PhotoCommands) (command.start ? starts : stops)++;
  }
  EXPECT_GT(names, 0);
  EXPECT_EQ(starts, stops) << "every photo shown is taken out again";
}

// Counts the windows the view asks for.
class FillRecorder : public IActionController {
 public:
  bool OnAction(const ActionName& action, const KIV::GVariant& argument, const CObjectId&) override {
    if (action.Equals("FILL_NEW_ROWS")) fills.push_back(argument.GetBool() ? '+' : '-');
    return true;
  }
  void OnBehaviourAction(const ActionName&, const KIV::GVariant&, const CObjectId&) override {}
  std::string fills;
};

TEST(CreditsScrolling, OneRowPassesPerRowScrollingTimeAndLongFramesPassSeveral) {
  CreditsView view(nullptr, "CreditsPage", nullptr);
  FillRecorder controller;
  view.SetController(&controller);
  // The default of one second per row: half a second is half a row.
  view.Update(0.5f);
  EXPECT_FLOAT_EQ(view.GetOffset(), 15.0f);
  EXPECT_FLOAT_EQ(view.GetTransform().m[3][1], -15.0f);
  EXPECT_EQ(controller.fills, "");
  view.Update(0.75f);
  EXPECT_EQ(controller.fills, "+");
  EXPECT_NEAR(view.GetOffset(), 7.5f, 1e-4f);
  // One frame of three and a bit rows asks three times.
  view.Update(3.1f);
  EXPECT_EQ(controller.fills, "++++");
  EXPECT_GE(view.GetOffset(), 0.0f);
  EXPECT_LE(view.GetOffset(), CreditsView::kRowHeight);
  // Backwards (10.5 units in, half a row back).
  controller.fills.clear();
  view.Update(-0.5f);
  EXPECT_EQ(controller.fills, "-");
  view.SetController(nullptr);
}

}  // namespace
