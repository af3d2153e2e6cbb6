// The game folder made by the data build: the sample data opens from its archives through the game's
// file system, as the game opens it.
#include <gtest/gtest.h>

#include <filesystem>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

#ifdef ZEPH_GAME_DIR

class GameFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(ZEPH_GAME_DIR);
  }
  void TearDown() override {
    UnmountGameArchives();
    std::filesystem::current_path(m_previous);
  }
  std::filesystem::path m_previous;
};

TEST_F(GameFolderTest, SampleDataOpensFromTheArchives) {
  ASSERT_TRUE(std::filesystem::exists("mixfiles.lst"));
  ASSERT_TRUE(std::filesystem::exists("Data.mix"));
  EXPECT_FALSE(std::filesystem::exists("Data")) << "the data is in the archive, not in a folder";
  ASSERT_TRUE(MountGameArchives(nullptr));
  CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = mng->OpenDocument("Data\\FSM\\FSMDescriptorList.xml", true);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(mng->ReadOrWrite(doc, true));
  CZL_XmlElement* root = doc->GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(std::u16string(root->GetNameW()), u"DescriptorList");
  CZL_XmlElement* descriptor = root->FindChild(u"Descriptor");
  ASSERT_NE(descriptor, nullptr);
  const std::u16string file = descriptor->GetAttributeW(u"file");
  EXPECT_EQ(file, u"Data\\FSM\\InitPhaseFSM.xml");
  mng->Close(doc);

  // The file the list names opens the same way.
  const std::string named(file.begin(), file.end());
  CZL_XmlDoc* fsm = mng->OpenDocument(named.c_str(), true);
  ASSERT_TRUE(mng->ReadOrWrite(fsm, true));
  EXPECT_NE(fsm->GetRoot()->FindChild(u"FSM"), nullptr);
  mng->Close(fsm);
}

#endif

}  // namespace
