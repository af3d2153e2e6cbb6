// The content-load report page: the packages the game found, split into loaded and damaged ones,
// their counts and the overall outcome.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/macro/MacroController.h"
#include "screens/results/ContentReportController.h"
#include "screens/tests/PageTestSupport.h"

namespace {

class FixedReport : public IDLCReportSource {
 public:
  bool GetLoadReport(std::vector<DLCReportEntry>& out) override {
    out = entries;
    return true;
  }
  std::vector<DLCReportEntry> entries;
};

DLCReportEntry ReportPackage(const char16_t* name, bool damaged) {
  DLCReportEntry entry;
  entry.name.Assign(name);
  entry.damaged = damaged;
  return entry;
}

std::u16string ReportNameAt(Widgets::DataView::IModel* view, const std::string& path) {
  const TextLib::TextEntry text = pagetest::ValueAt<TextLib::TextEntry>(view, path.c_str());
  return text.GetOwnText() != nullptr ? std::u16string(text.GetOwnText()->c_str()) : std::u16string();
}

class ContentReportPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = views.Add(DLCResultController::kDataView,
                     "CorruptedDLC:[text],LoadedDLC:[text],TotCorrupted:uint,TotLoaded:uint,LoadingResult:id");
    Screens::FindArrayChild(view, "CorruptedDLC")->Resize(2);
    Screens::FindArrayChild(view, "LoadedDLC")->Resize(2);
    DLCResultController::SetReportSource(&report);
  }
  void TearDown() override {
    DLCResultController::SetReportSource(nullptr);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
  }
  void Open() {
    pagetest::PagePtr page = pagetest::MakePage("DLCResultController", &macro, &sink);
    ASSERT_NE(page, nullptr);
    page->OnEnter();
  }

  FixedReport report;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::DataViews views;
  Widgets::DataView::IModel* view = nullptr;
};

TEST_F(ContentReportPageTest, TheCountsAndTheOutcomeFollowTheReport) {
  const struct {
    const char* name;
    std::vector<DLCReportEntry> entries;
    unsigned damaged;
    unsigned loaded;
    const char* outcome;
  } cases[] = {
      {"one of three damaged", {ReportPackage(u"Tracks", false), ReportPackage(u"Bikes", true), ReportPackage(u"Riders", false)}, 1, 2, "DualRep"},
      {"every package loaded", {ReportPackage(u"Tracks", false)}, 0, 1, "AllLoaded"},
      {"every package damaged", {ReportPackage(u"Tracks", true), ReportPackage(u"Bikes", true)}, 2, 0, "AllCorrupted"},
      {"no package at all", {}, 0, 0, "AllCorrupted"},
      // More loaded packages than the list shows: all are counted.
      {"past the list's end", {ReportPackage(u"A", false), ReportPackage(u"B", false), ReportPackage(u"C", false)}, 0, 3, "AllLoaded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    report.entries = c.entries;
    Open();
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "TotCorrupted"), c.damaged);
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "TotLoaded"), c.loaded);
    EXPECT_EQ(pagetest::ValueAt<CObjectId>(view, "LoadingResult"), CObjectId(c.outcome));
  }
}

TEST_F(ContentReportPageTest, NamesAreListedInReportOrderUnderTheirKind) {
  report.entries = {ReportPackage(u"Tracks", false), ReportPackage(u"Bikes", true), ReportPackage(u"Riders", false)};
  Open();
  EXPECT_EQ(ReportNameAt(view, "LoadedDLC/0"), u"Tracks");
  EXPECT_EQ(ReportNameAt(view, "LoadedDLC/1"), u"Riders");
  EXPECT_EQ(ReportNameAt(view, "CorruptedDLC/0"), u"Bikes");
  EXPECT_EQ(Screens::FindArrayChild(view, "LoadedDLC")->GetCount(), 2u) << "the lists keep their size";
}

TEST_F(ContentReportPageTest, WithoutAReportNothingIsWritten) {
  DLCResultController::SetReportSource(nullptr);
  Open();
  EXPECT_EQ(pagetest::ValueAt<CObjectId>(view, "LoadingResult"), CObjectId());
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "TotLoaded"), 0u);
}

}  // namespace
