// The browsing window over a long list: what it requests and releases as the current index moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/browsing/BrowsingWindow.h"
#include "widgets/IBrowserContentManagement.h"

namespace {

// Records every call as "L<index>" (with "s" for a synchronous load) or "R<index>".
class RecordingContent : public IBrowserContentManagement {
 public:
  void Load(unsigned int first, unsigned int count, bool async) override {
    calls.push_back("L" + std::to_string(first) + (async ? "" : "s"));
    counts.push_back(count);
  }
  void Unload(unsigned int first, unsigned int count) override {
    calls.push_back("R" + std::to_string(first));
    counts.push_back(count);
  }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }
  std::vector<std::string> calls;
  std::vector<unsigned int> counts;
};

using Calls = std::vector<std::string>;
using Items = std::vector<KIV::uint32>;

struct BrowsingWindowFixture : ::testing::Test {
  RecordingContent content;
  BrowsingWindow window{&content};
  void Configure10(bool circular) {
    window.SetItemCount(10);
    window.SetCircular(circular);
    window.Configure(3, 1, 1, 1);
  }
};

TEST_F(BrowsingWindowFixture, FirstMoveRequestsWindowAndBuffersThenSlidesByOneStep) {
  Configure10(false);
  ASSERT_TRUE(window.MoveTo(0, false, true));
  EXPECT_EQ(window.GetWindow(), (Items{0, 1, 2}));
  EXPECT_EQ(window.GetBackward(), Items{});  // {0} lies in the window
  EXPECT_EQ(window.GetForward(), Items{3});
  // Buffers first unless the window goes before them.
  EXPECT_EQ(content.Take(), (Calls{"L3", "L0", "L1", "L2"}));

  ASSERT_TRUE(window.MoveTo(3, false, true));
  EXPECT_EQ(window.GetOffset(), 1);
  EXPECT_EQ(window.GetWindow(), (Items{1, 2, 3}));
  EXPECT_EQ(window.GetBackward(), Items{0});
  EXPECT_EQ(window.GetForward(), Items{4});
  EXPECT_EQ(content.Take(), Calls{"L4"});  // 0 stays, as the backward buffer

  // Back to the start: 4 leaves all three lists.
  ASSERT_TRUE(window.MoveTo(0, false, true));
  EXPECT_EQ(window.GetWindow(), (Items{0, 1, 2}));
  EXPECT_EQ(content.Take(), Calls{"R4"});
  for (unsigned int count : content.counts) EXPECT_EQ(count, 1u);
}

TEST_F(BrowsingWindowFixture, CircularListBuffersWrapAround) {
  Configure10(true);
  ASSERT_TRUE(window.MoveTo(0, false, true));
  EXPECT_EQ(window.GetBackward(), Items{9});
  EXPECT_EQ(content.Take(), (Calls{"L9", "L3", "L0", "L1", "L2"}));
  // An index above the offset is reached forward, step by step: the window ends at {7,8,9} with 0
  // as its forward buffer, so 0 stays loaded and 9 moves from the buffer into the window.
  ASSERT_TRUE(window.MoveTo(9, false, false));
  EXPECT_EQ(window.GetOffset(), 7);
  EXPECT_EQ(window.GetWindow(), (Items{7, 8, 9}));
  EXPECT_EQ(window.GetBackward(), Items{6});
  EXPECT_EQ(window.GetForward(), Items{0});
  EXPECT_EQ(content.Take(), (Calls{"R3", "R1", "R2", "L6", "L7s", "L8s"}));
}

TEST_F(BrowsingWindowFixture, OrderFlagsDecideWhatGoesFirst) {
  Configure10(false);
  window.SetWindowBeforeBuffers(true);
  window.SetReleasesAfterLoads(true);
  ASSERT_TRUE(window.MoveTo(0, false, false));
  // The caller's flag for the window, always the asynchronous kind for buffers.
  EXPECT_EQ(content.Take(), (Calls{"L0s", "L1s", "L2s", "L3"}));
  ASSERT_TRUE(window.MoveTo(6, false, true));
  EXPECT_EQ(window.GetWindow(), (Items{4, 5, 6}));
  EXPECT_EQ(content.Take(), (Calls{"L4", "L5", "L6", "L7", "R0", "R1", "R2"}));  // 3 stays, as the backward buffer);
}

TEST_F(BrowsingWindowFixture, VisibleMoveWithoutRefreshChangesNothing) {
  Configure10(false);
  ASSERT_TRUE(window.MoveTo(0, false, true));
  content.Take();
  ASSERT_TRUE(window.MoveTo(2, false, true));
  EXPECT_EQ(window.GetCurrentIndex(), 2);
  EXPECT_TRUE(content.Take().empty());
  // A refresh recomputes, but the lists are the same: still nothing to do.
  ASSERT_TRUE(window.MoveTo(1, true, true));
  EXPECT_TRUE(content.Take().empty());
}

TEST_F(BrowsingWindowFixture, InvalidWindowsAndIndexesRefuseEveryMove) {
  // No items.
  window.Configure(3, 1, 1, 1);
  EXPECT_FALSE(window.MoveTo(0, false, true));
  window.SetItemCount(10);
  EXPECT_FALSE(window.MoveTo(10, false, true));
  EXPECT_FALSE(window.MoveTo(-1, false, true));
  // An empty window.
  window.Configure(0, 0, 1, 1);
  EXPECT_FALSE(window.MoveTo(0, false, true));
  EXPECT_TRUE(content.calls.empty());
}

TEST(BrowsingWindowConfigure, StepIsOneForZeroAndAtMostTheWindow) {
  BrowsingWindow window(nullptr);
  struct Case {
    KIV::uint32 window, step, stored;
  } cases[] = {{2, 3, 2}, {3, 0, 1}, {4, 2, 2}};
  for (const Case& c : cases) {
    window.Configure(c.window, c.step, 0, 0);
    EXPECT_EQ(window.GetStepSize(), c.stored) << c.window << "/" << c.step;
    EXPECT_EQ(window.GetCurrentIndex(), -1);
  }
}

TEST_F(BrowsingWindowFixture, ReleaseAllGoesBackwardForwardWindowAndHugeSizesStayBounded) {
  Configure10(false);
  ASSERT_TRUE(window.MoveTo(4, false, true));
  content.Take();
  window.ReleaseAll();
  EXPECT_EQ(content.Take(), (Calls{"R1", "R5", "R2", "R3", "R4"}));
  EXPECT_TRUE(window.GetWindow().empty());
  // Sizes from page data far beyond the list: every item once, no endless lists.
  window.Configure(4000000000u, 1, 4000000000u, 4000000000u);
  ASSERT_TRUE(window.MoveTo(0, false, true));
  EXPECT_EQ(window.GetWindow().size(), 10u);
  EXPECT_EQ(content.Take().size(), 10u);
}

}  // namespace

// ---- the texture browser plug-in over its browsing window
#include "flow/browsing/TextureBrowser.h"
#include "ui/textures/TextureManager.h"
#include "ui/textures/TextureManagerBrowser.h"
#include "kiv/render/RenderDevice.h"
#include "widgets/dataview/WrappedArray.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// Six small pictures in a temporary game folder.
struct TextureBrowserFixture : xmltest::XmlFolderTest {
  UI::TextureManager manager{nullptr, "BrowserTest", nullptr};
  Widgets::DataView::WrappedArrayProperty<const char*> images;
  Widgets::TextureBrowser browser{"Strip", nullptr};
  static void WritePicture(const std::string& name) {
    KIV::DdsInfo info;
    info.width = 4;
    info.height = 4;
    std::vector<KIV::uint8> bytes;
    KIV::WriteDds(info, bytes, 0);
    Write(name, std::string(bytes.begin(), bytes.end()));
  }
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    for (const char* name : {"P0.dds", "P1.dds", "P2.dds", "P3.dds", "P4.dds", "P5.dds", "Solo.dds"}) WritePicture(name);
    images.Resize(6);
    const char* names[] = {"P0.dds", "P1.dds", "P2.dds", "P3.dds", "P4.dds", "P5.dds"};
    for (unsigned i = 0; i < 6; ++i) images.Item(i)->SetFromString(names[i]);
    browser.SetTextureManager(&manager);
    browser.SetCircularList(false);
  }
  void Geometry(unsigned window, unsigned step, unsigned backward, unsigned forward) {
    browser.SetWindowSize(window);
    browser.SetStepSize(step);
    browser.SetBackwardBuffer(backward);
    browser.SetForwardBuffer(forward);
  }
  std::string Loaded() const {
    std::string out;
    const UI::TextureManagerBrowser* content = browser.GetContent();
    for (unsigned i = 0; i < 6; ++i) out += content != nullptr && content->IsLoaded(i) ? '1' : '0';
    return out;
  }
};

TEST_F(TextureBrowserFixture, LoadsTheWindowAroundTheCurrentImageAndFollowsIt) {
  Geometry(2, 1, 0, 1);
  browser.SetImagesSource(&images);
  ASSERT_EQ(browser.GetImageNames().size(), 6u);
  EXPECT_EQ(Loaded(), "111000");
  browser.SetCurrentIndex(4);
  EXPECT_EQ(Loaded(), "000111");
  EXPECT_EQ(browser.GetWindow().GetWindow(), (std::vector<KIV::uint32>{3, 4}));
}

// The geometry set while waiting is the one the first index loads with.
TEST_F(TextureBrowserFixture, WaitingForTheFirstIndexLoadsNothingUntilItArrives) {
  browser.SetWaitFirstSetOfIndex(true);
  Geometry(2, 1, 0, 0);
  browser.SetImagesSource(&images);
  EXPECT_FALSE(browser.IsLoadingAllowed());
  EXPECT_EQ(Loaded(), "000000");
  browser.SetCurrentIndex(3);
  EXPECT_TRUE(browser.IsLoadingAllowed());
  EXPECT_EQ(Loaded(), "001100");  // the window slid from {0,1} to {2,3}
}

TEST_F(TextureBrowserFixture, AZeroWindowNeverLoadsAndTheBrowserFreesItsImagesWhenItGoes) {
  Geometry(0, 1, 1, 1);
  browser.SetImagesSource(&images);
  browser.SetCurrentIndex(2);
  EXPECT_EQ(Loaded(), "000000");
  {
    Widgets::TextureBrowser strip("Strip2", nullptr);
    strip.SetTextureManager(&manager);
    strip.SetSynchronousAtFirstRefresh(true);
    strip.SetWindowSize(1);
    strip.SetStepSize(1);
    strip.SetImagesSource(&images);
    EXPECT_EQ(manager.GetCount(CObjectId("P0.dds")), 1);
  }
  EXPECT_EQ(manager.GetCount(CObjectId("P0.dds")), 0);
}

TEST_F(TextureBrowserFixture, ASingleTextSourceIsOneImageAndNewGeometryFreesTheOldWindow) {
  Widgets::DataView::WrappedProperty<const char*> one("Solo.dds");
  browser.SetSynchronousAtFirstRefresh(true);
  Geometry(1, 1, 0, 0);
  browser.SetImagesSource(&one);
  ASSERT_EQ(browser.GetImageNames(), std::vector<std::string>{"Solo.dds"});
  EXPECT_EQ(manager.GetCount(CObjectId("Solo.dds")), 1);
  browser.SetImagesSource(&images);
  browser.SetWindowSize(3);
  EXPECT_EQ(manager.GetCount(CObjectId("Solo.dds")), 0);
  EXPECT_EQ(Loaded(), "111000");
}

}  // namespace
