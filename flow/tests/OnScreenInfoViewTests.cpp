// The testers' information view over its page: the numbered labels it finds are its lines, the
// numbered boxes its code boxes; writes past them, and kinds it does not know, change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/worlds/OnScreenInfoView.h"
#include "widgets/controls/Box.h"
#include "widgets/controls/Label.h"
#include "widgets/views/View.h"

namespace on_screen_info_view_tests {

std::u16string Shown(Widgets::Label* label) {
  const char16_t* text = label->GetText().GetText(nullptr);
  return text != nullptr ? text : u"";
}

// Labels "TXT_info_00" to "TXT_info_03" and "TXT_info_05" (after a gap), a box "QA_code_00" holding
// its label, and a box "QA_code_01" of the wrong class.
struct InfoPage {
  InfoPage() {
    for (const char* name : {"TXT_info_00", "TXT_info_01", "TXT_info_02", "TXT_info_03", "TXT_info_05"}) {
      auto* label = new Widgets::Label(name, page);
      page->AddChild(label);
      labels.push_back(label);
    }
    box = new Widgets::Box("QA_code_00", page);
    page->AddChild(box);
    boxText = new Widgets::Label("TXT_code", page);
    box->AddChild(boxText);
    page->AddChild(new Widgets::Label("QA_code_01", page));
  }
  Widgets::View* page = new Widgets::View(nullptr, "ScreenInfo", nullptr);
  std::vector<Widgets::Label*> labels;
  Widgets::Box* box = nullptr;
  Widgets::Label* boxText = nullptr;
};

TEST(OnScreenInfoView, FourNumberedLabelsGiveFourLinesAndTheFifthWriteDoesNothing) {
  InfoPage p;
  OnScreenInfoView info(p.page);  // the view's now
  EXPECT_EQ(info.Count(IScreenInfo::kInfoLine), 4u) << "the lines stop at the first missing number";
  EXPECT_EQ(info.Count(IScreenInfo::kCodeBox), 1u) << "a label is no code box";
  EXPECT_EQ(info.Count(7), 0u);
  EXPECT_FALSE(p.box->IsVisible()) << "boxes start hidden";

  info.SetLine(u"fps 60", 3, IScreenInfo::kInfoLine);
  info.SetLine(u"lost", 4, IScreenInfo::kInfoLine);
  info.SetLine(u"other kind", 0, 5);
  EXPECT_EQ(Shown(p.labels[3]), u"fps 60");
  EXPECT_EQ(Shown(p.labels[4]), u"") << "\"TXT_info_05\" is not a line";
  EXPECT_EQ(Shown(p.labels[0]), u"");

  info.SetLine(u"CODE 7", 0, IScreenInfo::kCodeBox);
  EXPECT_TRUE(p.box->IsVisible());
  EXPECT_EQ(Shown(p.boxText), u"CODE 7");
  info.SetLine(nullptr, 0, IScreenInfo::kCodeBox);
  EXPECT_FALSE(p.box->IsVisible()) << "no text hides the box";
  info.SetLine(u"past", 1, IScreenInfo::kCodeBox);
}

TEST(OnScreenInfoView, WithoutAPageThereAreNoLines) {
  OnScreenInfoView info(nullptr);
  EXPECT_EQ(info.Count(IScreenInfo::kInfoLine), 0u);
  info.SetLine(u"nowhere", 0, IScreenInfo::kInfoLine);
}

}  // namespace on_screen_info_view_tests
