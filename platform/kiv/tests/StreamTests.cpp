// File streams and the byte-order wrappers: values round-trip little-endian, short files fail.
#include <gtest/gtest.h>

#include <vector>

#include "kiv/files/AsyncFile.h"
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

// The asynchronous streams in the on-demand mode of the file service: nothing reaches the file until
// the service carries it out, whole buffers go at once, and a stream waits only when it needs a buffer.
class AsyncStreamTest : public StreamTest {
 protected:
  struct Seen {
    int operation;
    KIV::int64 position;
    KIV::int64 bytes;
  };
  void SetUp() override {
    StreamTest::SetUp();
    KIV::CAsyncFileService& service = KIV::CAsyncFileService::Instance();
    service.SetMode(KIV::CAsyncFileService::kModeOnDemand);
    service.SetRequestObserver(
        [](const KIV::GFileA*, int operation, KIV::int64 position, KIV::int64 bytes, void* user) {
          static_cast<std::vector<Seen>*>(user)->push_back(Seen{operation, position, bytes});
        },
        &m_seen);
  }
  void TearDown() override {
    KIV::CAsyncFileService& service = KIV::CAsyncFileService::Instance();
    EXPECT_EQ(service.GetQueuedCount(), 0);
    service.SetRequestObserver(nullptr, nullptr);
    service.SetMode(KIV::CAsyncFileService::kModeWorker);
    StreamTest::TearDown();
  }
  int Count(int operation) const {
    int n = 0;
    for (const Seen& seen : m_seen) n += seen.operation == operation ? 1 : 0;
    return n;
  }
  std::vector<Seen> m_seen;
};

TEST_F(AsyncStreamTest, FullBuffersGoToTheWorkerAndStopWaitsForAll) {
  Write("Stream.bin", std::string(64, '.'));
  std::string expected;
  for (int i = 0; i < 40; ++i) expected += static_cast<char>('A' + i % 26);
  {
    KIV::AsyncOutputStream out("Stream.bin", KIV::kFileUpdate, 16);
    ASSERT_TRUE(out.IsOpen());
    EXPECT_FALSE(out.Write("x", 1));  // not started: the stream fails for good
    EXPECT_FALSE(out.Start());
  }
  KIV::AsyncOutputStream out("Stream.bin", KIV::kFileUpdate, 16);
  ASSERT_TRUE(out.Start());
  EXPECT_TRUE(out.Write(expected.data(), 20));
  // The first buffer is queued, not carried out: the file is untouched.
  EXPECT_EQ(Count(KIV::kAsyncOpWrite), 0);
  EXPECT_EQ(KIV::CAsyncFileService::Instance().GetQueuedCount(), 2);  // the open and the write
  EXPECT_EQ(ReadHost("Stream.bin"), std::string(64, '.'));
  // Filling the second buffer needs the first one's write done: the stream waits for it then.
  EXPECT_TRUE(out.Write(expected.data() + 20, 20));
  ASSERT_EQ(Count(KIV::kAsyncOpWrite), 1);
  EXPECT_TRUE(out.Seek(48, KIV::AsyncOutputStream::kSeekFromStart));
  EXPECT_FALSE(out.Seek(0, 0));  // only the engine's origin 1
  EXPECT_TRUE(out.Write("END", 3));
  EXPECT_TRUE(out.Stop());
  EXPECT_EQ(KIV::CAsyncFileService::Instance().GetQueuedCount(), 0);
  // Whole buffers, in order: 16, 16, the 8 left before the seek, then the 3 after it.
  std::vector<KIV::int64> writes;
  for (const Seen& seen : m_seen) {
    if (seen.operation == KIV::kAsyncOpWrite) writes.push_back(seen.bytes);
  }
  EXPECT_EQ(writes, (std::vector<KIV::int64>{16, 16, 8, 3}));
  EXPECT_FALSE(out.Write("x", 1));  // stopped
  const std::string bytes = ReadHost("Stream.bin");
  EXPECT_EQ(bytes.substr(0, 40), expected);
  EXPECT_EQ(bytes.substr(40, 8), std::string(8, '.'));
  EXPECT_EQ(bytes.substr(48, 3), "END");
}

TEST_F(AsyncStreamTest, ReadsComeAheadOfTheReaderAndSeeksDropWhatWasBuffered) {
  std::string content;
  for (int i = 0; i < 50; ++i) content += static_cast<char>('a' + i % 26);
  Write("Read.bin", content);
  KIV::AsyncInputStream in("Read.bin", 16);
  ASSERT_TRUE(in.IsOpen());
  ASSERT_TRUE(in.Start());
  char got[64] = {};
  ASSERT_TRUE(in.Read(got, 20));  // across the first two parts
  EXPECT_EQ(std::string(got, 20), content.substr(0, 20));
  // While the second part is served, the third is already asked for.
  EXPECT_EQ(KIV::CAsyncFileService::Instance().GetQueuedCount(), 1);
  EXPECT_EQ(Count(KIV::kAsyncOpRead), 2);

  ASSERT_TRUE(in.Seek(45, KIV::AsyncInputStream::kSeekFromStart));
  ASSERT_TRUE(in.Read(got, 5));
  EXPECT_EQ(std::string(got, 5), content.substr(45, 5));
  got[0] = 'z';
  EXPECT_FALSE(in.Read(got, 1));  // the end of the file
  EXPECT_EQ(got[0], 0);
  EXPECT_FALSE(in.IsOk());
  // A seek makes the stream usable again.
  ASSERT_TRUE(in.Seek(10, KIV::AsyncInputStream::kSeekFromStart));
  ASSERT_TRUE(in.Read(got, 30));
  EXPECT_EQ(std::string(got, 30), content.substr(10, 30));
  EXPECT_TRUE(in.Stop());
}

TEST_F(AsyncStreamTest, MissingFilesAndEmptyBuffersAreRefused) {
  KIV::AsyncInputStream missing("Missing.bin", 16);
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_FALSE(missing.Start());
  char byte = 0;
  EXPECT_FALSE(missing.Read(&byte, 1));

  KIV::AsyncOutputStream nowhere("no/such/folder/x.bin", KIV::kFileUpdate, 16);
  EXPECT_FALSE(nowhere.IsOpen());
  EXPECT_FALSE(nowhere.Start());

  Write("Empty.bin", "abc");
  KIV::AsyncInputStream noBuffer("Empty.bin", 0);
  EXPECT_FALSE(noBuffer.Start());
}

}  // namespace
