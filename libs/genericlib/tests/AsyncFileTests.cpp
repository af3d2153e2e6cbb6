// Asynchronous game files: sector-aligned archive reads, the buffered sector, compressed entries
// decoded with the archive's codec, plain files handed to the engine, and the reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "FileTestSupport.h"
#include "genericlib/files/EnAsyncFile.h"
#include "genericlib/files/MixFormat.h"
#include "genericlib/files/MixWriter.h"
#include "kiv/files/AsyncFile.h"
#include "kiv/threads/ThreadManager.h"

namespace {

using filetest::NoiseBytes;
using filetest::TextBytes;

struct AsyncReport {
  // Fields stand in the order in which Record brace-initialises them, so a reordering here has to
  // be matched there. The detail is held as a string, which keeps the text readable after the
  // callback has returned.
  int64_t value;
  int count;
  uint32_t operation;
  std::string detail;
};

struct AsyncProbe {
  std::vector<AsyncReport> reports;
  // A static member can be given as a plain callback, and the probe comes back through the user
  // pointer. The probe must therefore stay alive as long as the file can still report to it. A
  // null detail is stored as an empty string.
  static void Record(CEnAsyncFile*, int64_t value, int count, uint32_t operation, void* user, const char*,
                     const char* detail) {
    static_cast<AsyncProbe*>(user)->reports.push_back({value, count, operation, detail != nullptr ? detail : ""});
  }
  // Needs at least one report, since back() on an empty vector is undefined. Tests read it after
  // OpenAndComplete or after checking the report count.
  const AsyncReport& Last() const { return reports.back(); }
};

// What the engine was asked to do with the archive file.
struct EngineRequest {
  // The values of one observer call, kept in call order, so a test can check how a read was split
  // as well as which bytes it returned.
  int operation;
  int64_t position;
  int64_t bytes;
};

class AsyncGameFiles : public filetest::FileLayerTest {
 public:
  void SetUp() override {
    FileLayerTest::SetUp();
    // The sector size is fixed at 512 because the offsets and request sizes expected in the tests
    // are worked out from it.
    CEnAsyncFile::SetBlockReadSize(512);
    KIV::CAsyncFileService& service = KIV::CAsyncFileService::Instance();
    // In this mode completions wait until CompleteAll runs, so a test can look at the state
    // between issuing an operation and its report. The worker test switches the mode back itself.
    service.SetMode(KIV::CAsyncFileService::kModeOnDemand);
    // The observer gets this fixture as its user pointer and appends to m_requests. Tests clear
    // that vector before the step whose engine traffic they want to see.
    service.SetRequestObserver(
        [](const KIV::GFileA*, int operation, int64_t position, int64_t bytes, void* user) {
          static_cast<AsyncGameFiles*>(user)->m_requests.push_back({operation, position, bytes});
        },
        this);
  }
  void TearDown() override {
    KIV::CAsyncFileService& service = KIV::CAsyncFileService::Instance();
    // The order matters: pending operations finish while the observer and m_requests still exist,
    // then the observer lets go of the fixture pointer, and then the shared service returns to
    // worker mode for whatever test runs next.
    service.CompleteAll();
    service.SetRequestObserver(nullptr, nullptr);
    service.SetMode(KIV::CAsyncFileService::kModeWorker);
    FileLayerTest::TearDown();
  }

  static void Complete() { KIV::CAsyncFileService::Instance().CompleteAll(); }

  // Writes Data.mix with the entries given (name, contents, storage), in that order.
  static void MakeArchive(const std::vector<std::tuple<std::string, std::string, MixArchiveWriter::Storage>>& entries) {
    // Entries are laid end to end from offset 16, which the sector arithmetic of the tests depends
    // on: after a stored entry of 700 bytes the next one starts at 716. A failing ASSERT leaves
    // only this helper, and the calling test goes on.
    MixArchiveWriter writer;
    std::string error;
    for (const auto& [name, contents, storage] : entries)
      ASSERT_TRUE(writer.Add(name, std::vector<uint8_t>(contents.begin(), contents.end()), storage, error)) << error;
    ASSERT_TRUE(writer.Write("Data.mix", false, error)) << error;
  }

  // Opens a name and completes the open; the open's report must say success.
  void OpenAndComplete(CEnAsyncFile& file, AsyncProbe& probe, const char* name, int device) {
    // The callback is set before Open so that the open's own report reaches the probe. The
    // comparison with the bare operation code also rejects a failed open, because failure adds
    // kAsyncFileOpFailed to the code.
    file.SetCallback(&AsyncProbe::Record, &probe);
    ASSERT_TRUE(file.Open(name, "rb", device));
    Complete();
    ASSERT_FALSE(probe.reports.empty());
    ASSERT_EQ(probe.Last().operation, eASYNCFILEOP_OPEN) << probe.Last().detail;
  }

  // Reads n bytes through the file and completes the read.
  static std::string ReadBytes(CEnAsyncFile& file, AsyncProbe& probe, int n) {
    // Reads elements of size 1, so the reported value is the number of bytes delivered. The string
    // is cut to that value: asking for 100 bytes with 10 left gives 10 characters, and a read at
    // the end gives an empty string. Exactly one report is expected per read, even for zero bytes.
    // Read's return value is ignored because it differs between stored and decoded entries.
    std::string out(static_cast<size_t>(n), '\0');
    const size_t before = probe.reports.size();
    file.Read(out.data(), 1, n);
    Complete();
    EXPECT_EQ(probe.reports.size(), before + 1);
    if (probe.reports.size() != before + 1) return "<no report>";
    EXPECT_EQ(probe.Last().operation, eASYNCFILEOP_READ) << probe.Last().detail;
    out.resize(static_cast<size_t>(probe.Last().value));
    return out;
  }

  std::vector<EngineRequest> m_requests;
};

TEST_F(AsyncGameFiles, LargeReadsGoStraightIntoTheCallersMemoryAndTheRestThroughTheSector) {
  const std::string content = NoiseBytes(20000, 3);
  // With the data at offset 16, the first 512-byte sector holds 512 - 16 = 496 entry bytes. The
  // reads of 100 and 396 below add up to exactly that, which leaves the position on a sector
  // boundary with nothing buffered.
  MakeArchive({{"Data\\big.bin", content, MixArchiveWriter::Storage::kStored}});
  CEnAsyncFile file;
  AsyncProbe probe;
  OpenAndComplete(file, probe, "Data\\big.bin", kFileDeviceArchives);
  EXPECT_EQ(probe.Last().value, 20000) << "the open reports the entry's size";
  // The entry starts at offset 16: its first sector is read whole at the open.
  ASSERT_EQ(m_requests.size(), 3u);
  EXPECT_EQ(m_requests[1].operation, KIV::kAsyncOpSeek);
  EXPECT_EQ(m_requests[1].bytes, 0) << "seek to the sector holding the data offset";
  EXPECT_EQ(m_requests[2].operation, KIV::kAsyncOpRead);
  EXPECT_EQ(m_requests[2].bytes, 512);

  // Less than what is left in the buffered sector: at once, without the engine.
  m_requests.clear();
  std::string head(100, '\0');
  // A stored entry's Read returns 0 even when the buffered sector serves it; the byte count
  // arrives through the report. An entry decoded into memory returns its element count instead.
  EXPECT_EQ(file.Read(head.data(), 1, 100), 0);
  EXPECT_EQ(probe.Last().operation, eASYNCFILEOP_READ) << "reported before any completion is delivered";
  EXPECT_EQ(probe.Last().value, 100);
  EXPECT_TRUE(m_requests.empty());
  EXPECT_EQ(head, content.substr(0, 100));
  EXPECT_EQ(ReadBytes(file, probe, 396), content.substr(100, 396)) << "uses the sector up";
  EXPECT_TRUE(m_requests.empty());
  EXPECT_EQ(file.Tell(), 496);

  // Sector-aligned, nothing buffered: 10,000 bytes are 19 whole sectors read directly and 272 bytes
  // through the sector buffer.
  EXPECT_EQ(ReadBytes(file, probe, 10000), content.substr(496, 10000));
  ASSERT_EQ(m_requests.size(), 2u);
  EXPECT_EQ(m_requests[0].operation, KIV::kAsyncOpRead);
  EXPECT_EQ(m_requests[0].position, 512);
  EXPECT_EQ(m_requests[0].bytes, 9728);
  EXPECT_EQ(m_requests[1].operation, KIV::kAsyncOpRead);
  EXPECT_EQ(m_requests[1].position, 512 + 9728);
  EXPECT_EQ(m_requests[1].bytes, 512);
  EXPECT_EQ(probe.Last().count, 10000);
  EXPECT_EQ(file.Tell(), 10496);

  // The rest of that sector is served from memory.
  m_requests.clear();
  // The last sector read supplied 272 bytes to the previous call, so 512 - 272 = 240 are left, and
  // this read takes all of them without a new request.
  EXPECT_EQ(ReadBytes(file, probe, 240), content.substr(10496, 240));
  EXPECT_TRUE(m_requests.empty());
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(probe.Last().operation, eASYNCFILEOP_CLOSE);
  EXPECT_EQ(probe.Last().value, 20000);
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(AsyncGameFiles, SeeksInsideTheBufferedSectorCompleteAtOnceOthersReadTheTargetsSector) {
  const std::string content = NoiseBytes(5000, 4);
  MakeArchive({{"Data\\pad.bin", std::string(700, 'p'), MixArchiveWriter::Storage::kStored},
               {"Data\\entry.bin", content, MixArchiveWriter::Storage::kStored}});
  CEnAsyncFile file;
  AsyncProbe probe;
  OpenAndComplete(file, probe, "Data\\entry.bin", kFileDeviceArchives);
  // Data offset 716: the buffered sector is 512..1023, entry bytes 0..307 of it.
  m_requests.clear();
  // Entry byte 200 lies at archive offset 716 + 200 = 916, within the buffered 512..1023, so the
  // seek only moves the position and reports before it returns.
  ASSERT_TRUE(file.Seek(200, 0));
  EXPECT_EQ(probe.Last().operation, eASYNCFILEOP_SEEK);
  EXPECT_EQ(probe.Last().value, 200);
  EXPECT_TRUE(m_requests.empty()) << "inside the buffered sector";
  EXPECT_EQ(ReadBytes(file, probe, 50), content.substr(200, 50));

  const size_t before = probe.reports.size();
  ASSERT_TRUE(file.Seek(3000, 0));
  EXPECT_EQ(probe.reports.size(), before) << "reported once the target's sector arrived";
  Complete();
  ASSERT_EQ(probe.reports.size(), before + 1);
  EXPECT_EQ(probe.Last().operation, eASYNCFILEOP_SEEK);
  EXPECT_EQ(probe.Last().value, 3000);
  ASSERT_EQ(m_requests.size(), 2u);
  EXPECT_EQ(m_requests[0].operation, KIV::kAsyncOpSeek);
  // Offset 3716 falls in sector 7, so the read starts at 7 * 512 = 3584. The engine only ever gets
  // sector starts here, and the remaining 132 bytes are skipped inside the buffer.
  EXPECT_EQ(m_requests[1].position, (716 + 3000) / 512 * 512);
  EXPECT_EQ(ReadBytes(file, probe, 10), content.substr(3000, 10));

  struct SeekCase {
    int offset, origin;
    int expected;
  };
  // The cases form a chain, each starting where the one before ended. The previous read left the
  // position at 3010, so -100 gives 2910. Origin 2 subtracts the offset from the size: 10 gives
  // 5000 - 10 = 4990 and 6000 would give -1000, which is clamped to 0. Reordering the rows changes
  // the results of the origin 1 cases.
  const SeekCase cases[] = {
      {-100, 1, 2910},  // back from the position
      {10, 2, 4990},    // from the end
      {-50, 0, 0},      // before the entry: its start
      {900, 1, 900},
      {6000, 1, 5000},  // past the end: the end
      {6000, 2, 0},     // before the start, from the end
  };
  for (const SeekCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
    ASSERT_TRUE(file.Seek(c.offset, c.origin));
    // A seek whose target is already buffered has reported by now, while another one reports only
    // here. Completing in both cases lets the loop ignore which kind it got.
    Complete();
    EXPECT_EQ(probe.Last().operation, eASYNCFILEOP_SEEK);
    EXPECT_EQ(probe.Last().value, c.expected);
    EXPECT_EQ(file.Tell(), c.expected);
  }
  ASSERT_TRUE(file.Seek(4990, 0));
  Complete();
  EXPECT_EQ(ReadBytes(file, probe, 100), content.substr(4990)) << "reads stop at the entry's end";
  EXPECT_TRUE(file.IsEOF());
  EXPECT_EQ(ReadBytes(file, probe, 100), "");

  // An unknown origin is refused at once: Seek returns false and the failed report is already
  // there without a call to Complete.
  EXPECT_FALSE(file.Seek(0, 7));
  EXPECT_EQ(probe.Last().operation, eASYNCFILEOP_SEEK | kAsyncFileOpFailed);
  EXPECT_EQ(probe.Last().detail, "Others origins not yet supported");
  file.Close();
}

TEST_F(AsyncGameFiles, MixedReadsAndSeeksGiveTheBytesOfASynchronousRead) {
  const std::string stored = NoiseBytes(30000, 5);
  const std::string packed = TextBytes(60000, 6);
  MakeArchive({{"Data\\stored.bin", stored, MixArchiveWriter::Storage::kStored},
               {"Data\\packed.txt", packed, MixArchiveWriter::Storage::kCompressed}});
  for (const char* name : {"Data\\stored.bin", "Data\\packed.txt"}) {
    SCOPED_TRACE(name);
    // The synchronous file serves as the reference: both readers get the same operations, and
    // after each step either their positions or their bytes must agree. The stored entry goes
    // through the sector buffer and the packed one through decoded memory, so both paths are
    // covered.
    CEnFile sync;
    ASSERT_TRUE(sync.Open(name, "rb", kFileDeviceArchives));
    CEnAsyncFile file;
    AsyncProbe probe;
    OpenAndComplete(file, probe, name, kFileDeviceArchives);
    EXPECT_EQ(file.GetSize(), sync.GetSize());
    // The generator restarts for each entry and its unsigned arithmetic wraps, so the steps repeat
    // on every run and a reported step number can be reproduced. The first value is 3554416254:
    // its top four bits are 13, giving kind 1, and the amount is 438, so step 0 reads 438 bytes.
    unsigned x = 12345;
    for (int step = 0; step < 200; ++step) {
      x = x * 1103515245u + 12345u;
      const int kind = static_cast<int>(x >> 28) % 4;
      const int amount = static_cast<int>((x >> 8) % 3000);
      if (kind == 0) {
        // Amounts run from 0 to 2999, so offsets run from -2000 to 30989. That reaches before the
        // start and past the end of the stored entry, which exercises clamping as well as ordinary
        // seeks.
        const int offset = amount * 11 - 2000;
        const int origin = static_cast<int>(x & 3) % 3;
        sync.Seek(offset, origin);
        ASSERT_TRUE(file.Seek(offset, origin));
        Complete();
        ASSERT_EQ(file.Tell(), sync.Tell()) << "step " << step;
      } else {
        std::string expected(static_cast<size_t>(amount), '\0');
        expected.resize(static_cast<size_t>(sync.Read(expected.data(), 1, amount)));
        ASSERT_EQ(ReadBytes(file, probe, amount), expected) << "step " << step;
      }
    }
    sync.Close();
    file.Close();
  }
}

TEST_F(AsyncGameFiles, CompressedEntriesAreDecodedAtOpenWithTheArchivesCodec) {
  const std::string text = TextBytes(40000, 7);
  MakeArchive({{"Data\\text.txt", text, MixArchiveWriter::Storage::kCompressed}});
  CEnAsyncFile file;
  AsyncProbe probe;
  OpenAndComplete(file, probe, "Data\\text.txt", kFileDeviceArchives);
  EXPECT_EQ(probe.Last().value, 40000);
  EXPECT_EQ(file.GetNativeHandle(), nullptr) << "the archive file is closed once the entry is in memory";
  EXPECT_TRUE(file.IsOpen());
  ASSERT_GE(m_requests.size(), 3u);
  EXPECT_EQ(m_requests.back().operation, KIV::kAsyncOpRead);
  EXPECT_EQ(m_requests.back().bytes % 512, 0) << "whole sectors";

  // Reads from memory complete at once and return their element count.
  std::vector<char> buffer(50000);
  m_requests.clear();
  // The element size is 1000, so 39 elements take 39000 of the 40000 bytes. The next call asks for
  // five and gets the single whole element left, and the one after it gets none.
  EXPECT_EQ(file.Read(buffer.data(), 1000, 39), 39);
  EXPECT_EQ(probe.Last().count, 39);
  EXPECT_EQ(std::string(buffer.data(), 39000), text.substr(0, 39000));
  EXPECT_EQ(file.Read(buffer.data(), 1000, 5), 1) << "whole elements that are left";
  EXPECT_EQ(file.Read(buffer.data(), 1000, 5), 0) << "past the end";
  EXPECT_EQ(file.Read(buffer.data(), 0, 5), 0) << "element size 0";
  EXPECT_EQ(probe.Last().operation, eASYNCFILEOP_READ);
  EXPECT_TRUE(m_requests.empty());
  // Origin 2 counts back from the end here too: 40000 - 100 = 39900, while going back 50000 is
  // clamped to 0. No call to Complete is needed because the data is in memory.
  ASSERT_TRUE(file.Seek(100, 2));
  EXPECT_EQ(file.Tell(), 39900);
  ASSERT_TRUE(file.Seek(50000, 2));
  EXPECT_EQ(file.Tell(), 0);
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(probe.Last().operation, eASYNCFILEOP_CLOSE);
}

TEST_F(AsyncGameFiles, ADamagedCompressedEntryFailsItsOpen) {
  MakeArchive({{"Data\\text.txt", TextBytes(5000, 8), MixArchiveWriter::Storage::kCompressed}});
  std::string bytes = ReadHost("Data.mix");
  // The entry's packed data starts at offset 16, so these 24 bytes are spoiled while the directory
  // stays intact. Open therefore still finds the name and returns true, and the failure shows only
  // in the report once the data is decoded.
  for (int i = 16; i < 40; ++i) bytes[static_cast<size_t>(i)] = '\xFF';
  Write("Data.mix", bytes);
  CEnAsyncFile file;
  AsyncProbe probe;
  file.SetCallback(&AsyncProbe::Record, &probe);
  ASSERT_TRUE(file.Open("Data\\text.txt", "rb", kFileDeviceArchives));
  Complete();
  ASSERT_EQ(probe.reports.size(), 1u);
  EXPECT_EQ(probe.Last().operation, eASYNCFILEOP_OPEN | kAsyncFileOpFailed);
  EXPECT_FALSE(file.IsOpen());
  char c;
  // Reading from a file whose open failed returns 0 and still produces a report, marked as failed.
  EXPECT_EQ(file.Read(&c, 1, 1), 0);
  EXPECT_EQ(probe.Last().operation, eASYNCFILEOP_READ | kAsyncFileOpFailed);
}

// A damaged directory can give a compressed entry any size: one its stored bytes cannot inflate to
// fails the open before a block of that size is asked for.
TEST_F(AsyncGameFiles, ACompressedEntryLargerThanItsDataCanGiveFailsItsOpen) {
  MakeArchive({{"Data\\text.txt", TextBytes(5000, 9), MixArchiveWriter::Storage::kCompressed}});
  std::string bytes = ReadHost("Data.mix");
  // The header holds the directory's offset at byte 8. The directory begins with a 32-bit length
  // and that many bytes, so the first entry's numeric fields start at directory + 4 + length, and
  // the entry's size is the 32-bit value 8 bytes into them.
  const uint32_t directory = MixFormat::GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + 8);
  const uint32_t fields = directory + 4 + MixFormat::GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + directory);
  MixFormat::PutU32(reinterpret_cast<uint8_t*>(bytes.data()) + fields + 8, 0xFF000000u);
  Write("Data.mix", bytes);
  CEnAsyncFile file;
  AsyncProbe probe;
  file.SetCallback(&AsyncProbe::Record, &probe);
  ASSERT_TRUE(file.Open("Data\\text.txt", "rb", kFileDeviceArchives));
  Complete();
  ASSERT_EQ(probe.reports.size(), 1u);
  EXPECT_EQ(probe.Last().operation, eASYNCFILEOP_OPEN | kAsyncFileOpFailed);
  EXPECT_EQ(probe.Last().detail, "the entry's size does not fit its compressed data");
  EXPECT_FALSE(file.IsOpen());
  // For 10 stored bytes a size of 10320 is accepted and one of 11345 is refused.
  EXPECT_TRUE(MixEntrySizeFitsStored(10, 10 * 1032));
  EXPECT_FALSE(MixEntrySizeFitsStored(10, 10 * 1032 + 1025));
}

TEST_F(AsyncGameFiles, PlainFilesHandTheirRequestsToTheEngine) {
  Write("Data/plain.txt", "the plain file's text");
  Write("Data/PC_KIV/variant.txt", "platform variant");
  SetDefaultFileDevice(kFileDeviceFolders);
  // Device 0 is the process-wide default, whatever the thread's says.
  SetThreadDefaultDevice(kFileDeviceArchives);
  CEnAsyncFile file;
  AsyncProbe probe;
  OpenAndComplete(file, probe, "data\\PLAIN.txt", kFileDeviceDefault);
  EXPECT_STREQ(file.GetName(), "data\\PLAIN.txt");
  EXPECT_EQ(file.GetSize(), 21);
  char text[9] = {};
  // Two elements of 4 bytes fill text[0..7], and the zeroed ninth byte ends the string for the
  // comparison below. The report gives both measures: value is the 8 bytes, count the 2 elements.
  EXPECT_EQ(file.Read(text, 4, 2), 0);
  EXPECT_EQ(probe.Last().operation, eASYNCFILEOP_OPEN) << "the read is the engine's until it completes";
  EXPECT_TRUE(file.IsBusy());
  // The refused seek reports its failure at once and leaves the pending read alone, which still
  // completes with its 8 bytes.
  EXPECT_FALSE(file.Seek(0, 0)) << "one operation at a time";
  EXPECT_EQ(probe.Last().operation, eASYNCFILEOP_SEEK | kAsyncFileOpFailed);
  Complete();
  EXPECT_EQ(probe.Last().operation, eASYNCFILEOP_READ);
  EXPECT_EQ(probe.Last().value, 8);
  EXPECT_EQ(probe.Last().count, 2);
  EXPECT_STREQ(text, "the plai");
  ASSERT_TRUE(file.Seek(4, 2));
  Complete();
  EXPECT_EQ(probe.Last().operation, eASYNCFILEOP_SEEK);
  EXPECT_EQ(probe.Last().value, 17);
  EXPECT_EQ(file.Tell(), 17);
  file.Close();

  CEnAsyncFile variant;
  AsyncProbe second;
  // The file exists only in the PC_KIV subfolder, so opening it by the plain path shows that the
  // platform folder is searched. Its 16 bytes are the length of the text written above.
  OpenAndComplete(variant, second, "Data\\variant.txt", kFileDeviceFolders);
  EXPECT_EQ(variant.GetSize(), 16);
  variant.Close();
}

TEST_F(AsyncGameFiles, ANameNoDeviceHoldsIsRefusedAndTheArchiveIsReleasedAtClose) {
  MakeArchive({{"Data\\a.bin", "abc", MixArchiveWriter::Storage::kStored}});
  CEnAsyncFile file;
  AsyncProbe probe;
  file.SetCallback(&AsyncProbe::Record, &probe);
  // A name that is not found is refused by Open itself, with no report and an empty name, unlike a
  // damaged entry, whose Open returns true and reports the failure later. The same object can then
  // be opened again.
  EXPECT_FALSE(file.Open("Data\\missing.bin", "rb", kFileDeviceArchivesThenFolders));
  EXPECT_STREQ(file.GetName(), "");
  EXPECT_TRUE(probe.reports.empty());

  OpenAndComplete(file, probe, "Data\\a.bin", kFileDeviceFoldersThenArchives);
  CMixerRTLib* archive = GetOpenArchive(0);
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archive->GetUseCount(), 1) << "held while the file is open";
  EXPECT_EQ(ReadBytes(file, probe, 10), "abc");
  file.Close();
  EXPECT_EQ(archive->GetUseCount(), 0);

  // A file object destroyed while its open is pending takes its handle with it.
  {
    CEnAsyncFile pending;
    pending.SetCallback(&AsyncProbe::Record, &probe);
    ASSERT_TRUE(pending.Open("Data\\a.bin", "rb", kFileDeviceArchives));
  }
  // Counted after the object is gone, so the check is that completing the abandoned open calls
  // nothing back. The archive's use count must also have returned to 0.
  const size_t before = probe.reports.size();
  Complete();
  EXPECT_EQ(probe.reports.size(), before);
  EXPECT_EQ(archive->GetUseCount(), 0);
}

TEST_F(AsyncGameFiles, WithTheWorkerReportsComeAtTheSynchronisationPoint) {
  const std::string content = NoiseBytes(50000, 9);
  MakeArchive({{"Data\\big.bin", content, MixArchiveWriter::Storage::kStored}});
  KIV::CAsyncFileService& service = KIV::CAsyncFileService::Instance();
  service.SetMode(KIV::CAsyncFileService::kModeWorker);
  KIV::CThreadManager manager;
  // The service outlives this local manager, so it is detached again at the end of the test, after
  // the file has closed.
  ASSERT_TRUE(service.AttachThreadManager(&manager));
  CEnAsyncFile file;
  AsyncProbe probe;
  file.SetCallback(&AsyncProbe::Record, &probe);
  // Frames until the file reports `count` times.
  auto runFrames = [&](size_t count) {
    for (int frame = 0; frame < 1000 && probe.reports.size() < count; ++frame) {
      // Each frame first lets the worker finish its requests and then delivers the reports at the
      // synchronisation point. The limit of 1000 frames ends the wait if a report never comes, and
      // the final equality also rejects surplus reports.
      service.WaitIdle(1000);
      manager.RunSyncPoint();
    }
    return probe.reports.size() == count;
  };
  ASSERT_TRUE(file.Open("Data\\big.bin", "rb", kFileDeviceArchives));
  ASSERT_TRUE(runFrames(1));
  EXPECT_EQ(probe.Last().operation, eASYNCFILEOP_OPEN);
  std::string out(30000, '\0');
  // Read is called directly because ReadBytes would complete the request itself through
  // CompleteAll. The string must keep its storage until the second report, since the request
  // writes into it in the meantime.
  file.Read(out.data(), 1, 30000);
  ASSERT_TRUE(runFrames(2));
  EXPECT_EQ(probe.Last().operation, eASYNCFILEOP_READ);
  EXPECT_EQ(out, content.substr(0, 30000));
  file.Close();
  service.AttachThreadManager(nullptr);
}

}  // namespace
