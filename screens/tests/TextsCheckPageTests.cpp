// The start-up text check: the clashing keys listed once each in key order, at most 25 rows, and
// the page moving on by itself when there is none.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flow/macro/MacroController.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "genericlib/text/ZtdWriter.h"
#include "screens/frontend/TextsCheckController.h"
#include "screens/tests/PageTestSupport.h"

namespace {

// Has no text for any key, so a row can show words only if the page puts its own text into the
// entry.
class NoTexts : public TextsManager {
 public:
  void BuildText(TextLib::TextEntry*) override {}
  const char16_t* GetBuiltText(TextLib::TextEntry*) override { return nullptr; }
  const char16_t* GetStringById(KIV::uint32, KIV::uint32, KIV::uint32) override { return TextLib::UndefinedText; }
  const char16_t* GetString(const char*, KIV::uint32) override { return TextLib::UndefinedText; }
  bool HasString(const char*, KIV::uint32) override { return false; }
};

// Hands out the names in the order given, repeats included. Sorting them and dropping the
// duplicates is therefore left to the page under test.
class FixedClashes : public ITextKeyClashSource {
 public:
  void CollectClashes(std::vector<TextKeyClash>& out) override {
    for (const std::string& name : names) out.push_back(TextKeyClash{CObjectId(name.c_str()), name});
  }
  std::vector<std::string> names;
};

// Returns the text a row carries itself, for example from path "ErrorTexts/3" for row 3. A row
// without its own text reads as empty, which is how the tests recognise an unused row.
std::u16string CheckRowText(Widgets::DataView::IModel* view, unsigned row) {
  const std::string path = "ErrorTexts/" + std::to_string(row);
  const TextLib::TextEntry text = pagetest::ValueAt<TextLib::TextEntry>(view, path.c_str());
  return text.GetOwnText() != nullptr ? std::u16string(text.GetOwnText()->c_str()) : std::u16string();
}

class TextsCheckPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = TextLib::GetTextsManager();
    TextLib::SetTextsManager(&texts);
    view = views.Add(TextsCheckController::kDataView, "ErrorTexts:[text],ErrorsCount:uint");
    // The rows are made here, before a page is opened, and the tests then expect the page to fill
    // them in place and leave their number unchanged.
    Screens::FindArrayChild(view, "ErrorTexts")->Resize(TextsCheckController::kErrorRows);
    TextsCheckController::SetClashSource(&clashes);
  }
  void TearDown() override {
    // The clash source is set on the class, not on one page, and points at a fixture member. It is
    // cleared here before that member is destroyed.
    TextsCheckController::SetClashSource(nullptr);
    TextLib::SetTextsManager(m_saved);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
  }
  pagetest::PagePtr Open() {
    // The page is made by its class name. A null result is passed on without entering, so that the
    // test's own ASSERT_NE reports it.
    pagetest::PagePtr page = pagetest::MakePage("TextsCheckController", &macro, &sink);
    if (page != nullptr) page->OnEnter();
    return page;
  }

  NoTexts texts;
  TextsManager* m_saved = nullptr;
  FixedClashes clashes;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::DataViews views;
  Widgets::DataView::IModel* view = nullptr;
};

TEST_F(TextsCheckPageTest, WithoutClashesThePageLeavesWhenItsMovieIsShown) {
  pagetest::PagePtr page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(sink.labels.empty()) << "nothing before the movie is shown";
  pagetest::Act(*page, "VIEW_DISPLAYED");
  EXPECT_EQ(sink.labels, pagetest::Labels{"PROCEED"});
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "ErrorsCount"), 0u);
}

TEST_F(TextsCheckPageTest, ClashesAreListedOnceEachInKeyOrderAndThePageStays) {
  // Four names with MM_TITLE twice leave three clashes. They are given out of order, so the rows
  // below also show the sorting: AUDIO, DLG, MM.
  clashes.names = {"MM_TITLE", "DLG_QUIT_TEXT", "MM_TITLE", "AUDIO_VOLUME"};
  pagetest::PagePtr page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "ErrorsCount"), 3u);
  EXPECT_EQ(CheckRowText(view, 0), u"AUDIO_VOLUME: conflict detected");
  EXPECT_EQ(CheckRowText(view, 1), u"DLG_QUIT_TEXT: conflict detected");
  EXPECT_EQ(CheckRowText(view, 2), u"MM_TITLE: conflict detected");
  EXPECT_EQ(CheckRowText(view, 3), u"");
  // The same message that makes an empty check proceed must raise nothing while clashes are
  // listed. Only the explicit confirmation below does.
  pagetest::Act(*page, "VIEW_DISPLAYED");
  EXPECT_TRUE(sink.labels.empty()) << "the list stays on screen";
  pagetest::Act(*page, "TEXTS_CHECK_SEEN");
  EXPECT_EQ(sink.labels, pagetest::Labels{"PROCEED"}) << "OK on the list goes on";
}

TEST_F(TextsCheckPageTest, ThirtyClashesFillTheTwentyFiveRowsAndCountAll) {
  // The leading zero makes alphabetical order equal to number order: KEY_00 to KEY_29. Without it
  // KEY_10 would sort before KEY_2, and the last visible row would not hold number 24.
  for (int i = 0; i < 30; ++i) clashes.names.push_back("KEY_" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  Open();
  // The count covers all 30 clashes, while the rows stop at index 24. The five keys from KEY_25 to
  // KEY_29 are counted but not listed.
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "ErrorsCount"), 30u);
  EXPECT_EQ(CheckRowText(view, 24), u"KEY_24: conflict detected");
  EXPECT_EQ(Screens::FindArrayChild(view, "ErrorTexts")->GetCount(), TextsCheckController::kErrorRows);
}

// Without a source of its own the page reads the game's loaded dictionaries: a key held three times
// by one dictionary is one clash, a key held once is none, and a dictionary list without clashes
// lets the page move on.
TEST_F(TextsCheckPageTest, TheLoadedDictionariesReportTheirClashes) {
  namespace fs = std::filesystem;
  // Undoes the fixture's fixed source; with null the page turns to the dictionaries behind the
  // current texts manager.
  TextsCheckController::SetClashSource(nullptr);
  ASSERT_NE(CMixerFileSystem::Create(), nullptr);
  SetDefaultFileDevice(kFileDeviceFolders);
  // mkdtemp replaces the X characters in place, so this must be a writable array. From then on it
  // holds the real folder name, which the clean-up at the end uses too.
  char pattern[] = "/tmp/zeph_textscheck_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path previous = fs::current_path();
  fs::current_path(pattern);
  // ASSERT_TRUE returns without a value, so the lambda must return nothing, and a failure leaves
  // only the lambda. The stream is a temporary that closes at the end of its statement, so the
  // file is complete before a dictionary list opens it.
  auto write = [](const char* file, const TextLib::ZtdWriter& writer) {
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(writer.Write(&image, nullptr));
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  };
  // Key 0x70 is held three times, 0x30 twice and 0x50 once, which makes two clashes. 0x70 is added
  // before 0x30, yet the rows below expect 0x30 first.
  TextLib::ZtdWriter menu;
  menu.AddRecord(0x70u, {u"seven"});
  menu.AddRecord(0x70u, {u"seven again"});
  menu.AddRecord(0x70u, {u"seven once more"});
  menu.AddRecord(0x30u, {u"three"});
  menu.AddRecord(0x30u, {u"three again"});
  menu.AddRecord(0x50u, {u"five"});
  write("Menu.ztd", menu);
  TextLib::ZtdWriter race;
  race.AddRecord(0x70u, {u"seven of the race"});
  write("Race.ztd", race);
  {
    CZL_ZTextDictionaryList list;
    list.AddDictionary("Race.ztd");
    // The manager keeps working on this list, so the dictionary added further down is seen without
    // making a new manager.
    DefaultTextsManager manager(&list);
    TextLib::SetTextsManager(&manager);
    pagetest::PagePtr quiet = Open();
    ASSERT_NE(quiet, nullptr);
    pagetest::Act(*quiet, "VIEW_DISPLAYED");
    EXPECT_EQ(sink.labels, pagetest::Labels{"PROCEED"}) << "one key in two dictionaries is no clash";
    sink.labels.clear();

    list.AddDictionary("Menu.ztd");
    pagetest::PagePtr page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "ErrorsCount"), 2u);
    // A row names the dictionary file and the key as eight hexadecimal digits, so 0x30 is shown as
    // 0x00000030.
    EXPECT_EQ(CheckRowText(view, 0), u"Menu.ztd 0x00000030: conflict detected");
    EXPECT_EQ(CheckRowText(view, 1), u"Menu.ztd 0x00000070: conflict detected");
    EXPECT_EQ(CheckRowText(view, 2), u"");
    pagetest::Act(*page, "VIEW_DISPLAYED");
    EXPECT_TRUE(sink.labels.empty());
    // The fixture's texts go back in before the block ends, because the local manager and its list
    // are destroyed there.
    TextLib::SetTextsManager(&texts);
  }
  fs::current_path(previous);
  // With an error code remove_all reports a failure instead of throwing, so a clean-up problem
  // does not fail the test.
  std::error_code ec;
  fs::remove_all(pattern, ec);
}

}  // namespace
