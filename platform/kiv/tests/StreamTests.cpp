// File streams and the byte-order wrappers: values round-trip little-endian, short files fail.
#include <gtest/gtest.h>

#include "kiv/files/FileSystem.h"
#include "kiv/files/Streams.h"
#include "TempFolderTest.h"

namespace {

class StreamTest : public kivtest::TempFolderTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
    EnterTempFolder("/tmp/kiv_streams_XXXXXX");
  }
  void TearDown() override { LeaveTempFolder(); }
};

TEST_F(StreamTest, TypedValuesAreWrittenLittleEndianAndReadBack) {
  {
    KIV::FileOutputStream file("Values.bin");
    ASSERT_TRUE(file.IsOpen());
    KIV::ByteSwapOutputStream out(file, 8);
    EXPECT_TRUE(out.WriteUInt32(0x04030201u));
    EXPECT_TRUE(out.WriteUInt16(0xBEEF));
    EXPECT_TRUE(out.WriteUInt8(0x7F));
    EXPECT_TRUE(out.WriteBool(true));
    EXPECT_TRUE(out.WriteFloat(1.0f));
    EXPECT_TRUE(out.WriteInt32(-2));
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(out.WriteUInt8(1));  // closed
  }
  const std::string bytes = ReadHost("Values.bin");
  const std::string expected("\x01\x02\x03\x04\xEF\xBE\x7F\x01\x00\x00\x80\x3F\xFE\xFF\xFF\xFF", 16);
  EXPECT_EQ(bytes, expected);

  KIV::FileInputStream file("Values.bin");
  ASSERT_TRUE(file.IsOpen());
  KIV::ByteSwapInputStream in(file, 8);
  EXPECT_EQ(in.ReadUInt32(), 0x04030201u);
  EXPECT_EQ(in.ReadUInt16(), 0xBEEF);
  EXPECT_EQ(in.ReadUInt8(), 0x7F);
  EXPECT_TRUE(in.ReadBool());
  EXPECT_EQ(in.ReadFloat(), 1.0f);
  EXPECT_EQ(in.ReadInt32(), -2);
  EXPECT_TRUE(in.IsOk());
  // Past the end: zero, and the stream stays failed.
  EXPECT_EQ(in.ReadUInt32(), 0u);
  EXPECT_FALSE(in.IsOk());
}

TEST_F(StreamTest, ShortAndMissingFilesFail) {
  Write("Short.bin", std::string("\x01\x02\x03", 3));
  KIV::FileInputStream file("Short.bin");
  KIV::ByteSwapInputStream in(file, 8);
  EXPECT_EQ(in.ReadUInt16(), 0x0201);
  EXPECT_EQ(in.ReadUInt32(), 0u);  // one byte left: the value reads 0
  EXPECT_FALSE(in.IsOk());
  EXPECT_EQ(in.ReadUInt8(), 0);  // failed for good

  KIV::FileInputStream missing("Missing.bin");
  EXPECT_FALSE(missing.IsOpen());
  KIV::ByteSwapInputStream none(missing, 8);
  EXPECT_EQ(none.ReadUInt32(), 0u);
  EXPECT_FALSE(none.IsOk());

  KIV::FileOutputStream nowhere("no/such/folder/x.bin");
  KIV::ByteSwapOutputStream out(nowhere, 8);
  EXPECT_FALSE(out.WriteUInt32(1));
  EXPECT_FALSE(nowhere.Close());
}

}  // namespace
