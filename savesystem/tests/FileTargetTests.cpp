// The file target over the game's file system: a file saved whole, and a loaded file written back
// without the tail of a longer older file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "savesystem/targets/Targets.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using namespace SaveSystem;

class FileTargetTest : public xmltest::XmlFolderTest {};

TEST_F(FileTargetTest, SavesTheFileAndLoadsOverALongerOne) {
  Write("slot.sav", std::string(100, 'o'));
  FileElementTarget save;
  save.SetPath("slot.sav");
  ASSERT_TRUE(save.IsBound());
  ASSERT_TRUE(save.Prepare());
  EXPECT_EQ(save.GetSize(), 100u);
  KIV::uint8* buffer = nullptr;
  ASSERT_EQ(save.Open(ElementTarget::kModeSave, &buffer), SUCCESS);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer[99], 'o');
  EXPECT_EQ(save.Close(), SUCCESS);
  EXPECT_EQ(save.Close(), FAILED);  // nothing open

  FileElementTarget load;
  load.SetPath("slot.sav");
  load.SetLoadSize(10);
  ASSERT_EQ(load.Open(ElementTarget::kModeLoad, &buffer), SUCCESS);
  std::memcpy(buffer, "0123456789", 10);
  EXPECT_EQ(load.Close(), SUCCESS);
  EXPECT_EQ(std::filesystem::file_size("slot.sav"), 10u);

  // An external buffer smaller than the stored block.
  KIV::uint8 small[4];
  FileElementTarget tooSmall;
  tooSmall.SetPath("slot.sav");
  tooSmall.SetLoadSize(10);
  tooSmall.SetExternalBuffer(small, sizeof(small));
  EXPECT_EQ(tooSmall.Open(ElementTarget::kModeLoad, &buffer), BUFFER_TOO_SMALL);
  EXPECT_EQ(tooSmall.Close(), FAILED);
  EXPECT_EQ(std::filesystem::file_size("slot.sav"), 10u);

  FileElementTarget missing;
  missing.SetPath("none/missing.sav");
  EXPECT_FALSE(missing.Prepare());
  EXPECT_EQ(missing.Open(ElementTarget::kModeSave, &buffer), FAILED);
}

}  // namespace
