// The content-load report page: the packages the game found, split into loaded and damaged ones,
// their counts and the overall outcome.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/macro/MacroController.h"
#include "modules/game/DLCInfoModule.h"
#include "screens/results/ContentReportController.h"
#include "screens/tests/PageTestSupport.h"

namespace {

// One package of a test case. SetReport turns each into an entry of a DLCNameList, so a case can
// be written as a braced list; the name is a borrowed pointer, and the tests pass string literals,
// which outlive it.
struct ReportPackage {
  const char16_t* name;
  bool damaged;
};

// The module's copy of a loading's report.
void SetReport(DLCInfoModule& module, const std::vector<ReportPackage>& packages) {
  // Entries are appended at names.count, so the list has to start with a count of 0 and zeroed
  // names.
  DLCNameList names;
  for (const ReportPackage& package : packages) {
    std::u16string text(package.name);
    // copy() writes no terminator itself. Stopping at kNameLength - 1 characters leaves the last
    // element as it was, so even an overlong name is cut and still ends inside its array.
    text.copy(names.entries[names.count].name, DLCNameList::kNameLength - 1);
    names.entries[names.count].damaged = package.damaged ? 1 : 0;
    ++names.count;
  }
  module.SetLoadReport(names);
}

// An entry without its own text reads as an empty string, so a missing name fails the comparison
// and no null pointer is followed.
std::u16string ReportNameAt(Widgets::DataView::IModel* view, const std::string& path) {
  const TextLib::TextEntry text = pagetest::ValueAt<TextLib::TextEntry>(view, path.c_str());
  return text.GetOwnText() != nullptr ? std::u16string(text.GetOwnText()->c_str()) : std::u16string();
}

class ContentReportPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = views.Add(DLCResultController::kDataView,
                     "CorruptedDLC:[text],LoadedDLC:[text],TotCorrupted:uint,TotLoaded:uint,LoadingResult:id");
    // Two rows per list are fewer than the three loaded packages of one case below, which is how
    // the tests tell the counts apart from what the lists can show.
    Screens::FindArrayChild(view, "CorruptedDLC")->Resize(2);
    Screens::FindArrayChild(view, "LoadedDLC")->Resize(2);
    macro.AddModule(&info);
  }
  void TearDown() override {
    macro.RemoveModule(&info);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
  }
  // The page lives only until the end of this call; the tests read what it left in the view, which
  // belongs to the fixture.
  void Open() {
    pagetest::PagePtr page = pagetest::MakePage("DLCResultController", &macro, &sink);
    ASSERT_NE(page, nullptr);
    page->OnEnter();
  }

  // Declared before macro and so destroyed after it, because the controller is handed only this
  // module's address.
  DLCInfoModule info;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::DataViews views;
  Widgets::DataView::IModel* view = nullptr;
};

TEST_F(ContentReportPageTest, TheCountsAndTheOutcomeFollowTheReport) {
  const struct {
    const char* name;
    std::vector<ReportPackage> entries;
    unsigned damaged;
    unsigned loaded;
    const char* outcome;
  } cases[] = {
      {"one of three damaged", {{u"Tracks", false}, {u"Bikes", true}, {u"Riders", false}}, 1, 2, "DualRep"},
      {"every package loaded", {{u"Tracks", false}}, 0, 1, "AllLoaded"},
      {"every package damaged", {{u"Tracks", true}, {u"Bikes", true}}, 2, 0, "AllCorrupted"},
      {"no package at all", {}, 0, 0, "AllCorrupted"},
      // More loaded packages than the list shows: all are counted.
      {"past the list's end", {{u"A", false}, {u"B", false}, {u"C", false}}, 0, 3, "AllLoaded"},
  };
  // The cases share one module and one view, so each opening must overwrite the previous result:
  // the fourth case has to bring TotCorrupted from 2 back to 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetReport(info, c.entries);
    Open();
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "TotCorrupted"), c.damaged);
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "TotLoaded"), c.loaded);
    EXPECT_EQ(pagetest::ValueAt<CObjectId>(view, "LoadingResult"), CObjectId(c.outcome));
  }
}

TEST_F(ContentReportPageTest, NamesAreListedInReportOrderUnderTheirKind) {
  SetReport(info, {{u"Tracks", false}, {u"Bikes", true}, {u"Riders", false}});
  Open();
  EXPECT_EQ(ReportNameAt(view, "LoadedDLC/0"), u"Tracks");
  EXPECT_EQ(ReportNameAt(view, "LoadedDLC/1"), u"Riders");
  EXPECT_EQ(ReportNameAt(view, "CorruptedDLC/0"), u"Bikes");
  EXPECT_EQ(Screens::FindArrayChild(view, "LoadedDLC")->GetCount(), 2u) << "the lists keep their size";
}

TEST_F(ContentReportPageTest, WithoutTheModuleNothingIsWritten) {
  macro.RemoveModule(&info);
  Open();
  EXPECT_EQ(pagetest::ValueAt<CObjectId>(view, "LoadingResult"), CObjectId());
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "TotLoaded"), 0u);
  // Put back so that TearDown removes a module that is registered.
  macro.AddModule(&info);
}

// The module keeps its own copy, cut to its sixteen entries, and every name ends within its room.
TEST(DLCInfoModuleReport, ACopyIsKeptCutToItsRoom) {
  DLCInfoModule module;
  auto names = std::make_unique<DLCNameList>();
  names->count = 40;
  // Fills the whole array and leaves no terminator, so the length of 255 read below shows that the
  // module's copy ends the name itself.
  for (char16_t& c : names->entries[3].name) c = u'x';
  names->entries[3].damaged = 1;
  module.SetLoadReport(*names);
  // Changed after the call: the module must still hold 1, which proves that it copied the entries.
  names->entries[3].damaged = 0;
  EXPECT_EQ(module.GetLoadReport().count, 16u);
  EXPECT_EQ(module.GetLoadReport().entries[3].damaged, 1);
  EXPECT_EQ(std::u16string(module.GetLoadReport().entries[3].name).size(), 255u);
}

}  // namespace
