// The content browser on the game folder: its configuration read from the shipped image, the disc
// source listing the shipped pictures, and no downloadable content in the shipped folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "savesystem/content/ContentBrowser.h"
#include "savesystem/content/ContentCategory.h"
#include "savesystem/content/ContentItem.h"
#include "savesystem/content/ContentOperation.h"
#include "savesystem/content/DiscContentSource.h"
#include "savesystem/content/SaveContentSource.h"
#include "savesystem/dlc/ContentHelper.h"
#include "tests/startup/tests/StartupTestSupport.h"

namespace contentbrowserstartuptest {

// Stands in for a real content operation: it keeps what a source adds, in the order added, and
// ignores the other callbacks. The items belong to it from AddItem on.
class ListingOperation : public ContentOperation {
 public:
  // Frees each item with MemDelete, so a pointer taken from items must not be used once the
  // operation has gone out of scope.
  ~ListingOperation() override {
    for (ContentItem* item : items) MemDelete(item);
  }
  void SetResult(const CObjectId&) override {}
  void AddItem(KIV::uint32, ContentItem* item) override { items.push_back(item); }
  void MarkReady(KIV::uint32) override {}
  void ReadHeader(ContentItem*, const HeaderFieldList&) override {}
  void ReceiveBuffer(ContentItem*, const KIV::uint8*, KIV::uint64) override {}
  std::vector<ContentItem*> items;
};

class ContentBrowserStartupTest : public startuptest::GameImagesTest {
 protected:
  // The browser singleton outlives a test unless it is destroyed here; the next GetInstance then
  // starts with no sources from an earlier configuration.
  void TearDown() override {
    KIV::TSingleton<ContentBrowser>::DestroyInstance();
    startuptest::GameImagesTest::TearDown();
  }
};

TEST_F(ContentBrowserStartupTest, TheShippedConfigurationListsTheShippedPhotos) {
  ContentBrowser* browser = ContentBrowser::GetInstance();
  ASSERT_TRUE(browser->LoadSources(nullptr, ContentBrowser::kConfigFile));
  ContentSource* disc = browser->GetSource(DiscContentSource::s_ClassID.GetId());
  ContentSource* save = browser->GetSource(SaveContentSource::s_ClassID.GetId());
  ASSERT_NE(disc, nullptr);
  ASSERT_NE(save, nullptr);
  // The cast is unchecked and relies on the save source's categories being SaveCategory objects;
  // the null check below only covers a missing category.
  const auto* photos = static_cast<const SaveCategory*>(save->FindCategory(CObjectId("SavedPhotos")));
  ASSERT_NE(photos, nullptr);
  EXPECT_EQ(photos->m_PackageId, CObjectId("Photos"));
  EXPECT_EQ(photos->m_EnumFlow, CObjectId("EnumPhotos"));
  ListingOperation operation;
  disc->Populate(CObjectId("Screenshots"), {}, &operation);
  std::vector<std::string> names;
  for (ContentItem* item : operation.items) names.push_back(item->GetName());
  // Compares the whole vector, so the number of pictures, their order and their spelling all
  // count: one backslash after Pictures, then a forward slash before the file name.
  EXPECT_EQ(names, (std::vector<std::string>{"Pictures\\Photos/Photo_01.dds", "Pictures\\Photos/Photo_02.dds"}));
}

TEST_F(ContentBrowserStartupTest, TheShippedFolderHasNoDownloadableContent) {
  PCContentHelper helper;
  ASSERT_TRUE(helper.Init(nullptr));
  EXPECT_EQ(helper.ScanFolders(), 0);
}

}  // namespace contentbrowserstartuptest
