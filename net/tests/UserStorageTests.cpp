// Platform tasks, the task queue and the PC's title storage with its enciphered "local.dat".
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "gamelibs/util/Xtea.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/Hash.h"
#include "net/PC_TMSTask.h"
#include "net/PC_TUSTask.h"
#include "net/PC_TitleStorage.h"
#include "net/PlatformTaskQueue.h"

namespace {

namespace fs = std::filesystem;

// The tests write and read files through PC_TitleStorage, whose requests run as tasks on a queue
// that RunQueue pumps by hand, and compare the results and the raw bytes of local.dat. A
// TUSFileResult takes the buffer and write length in and brings the outcome back. The fixture must
// lay out the folders and the ini file before it builds the storage, which needs the key words.
// The last test drives the queue alone, with tasks that finish on command.
const uint64_t kStats = KIV::Hash64("playerstats.dat");
const uint64_t kOther = KIV::Hash64("other.dat");

struct Observer : IObject {
  void OnNotify(IObject*, int a, int b) override { told.push_back({a, b}); }
  std::vector<std::pair<int, int>> told;
};

struct Callback : KIV::GFunctor {
  void operator()() override { ++calls; }
  int calls = 0;
};

// A game folder with "Data/BackEnd.ini" (the key words) as the working folder, and a user-storage
// folder beside it.
class UserStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    m_old = fs::current_path();
    // The process id keeps test programs running side by side apart. Tests within one process
    // share the name, so TearDown has to remove the folder.
    m_dir = fs::temp_directory_path() / ("zeph_userstorage_" + std::to_string(::getpid()));
    fs::create_directories(m_dir / "Data");
    fs::create_directories(m_dir / "user");
    fs::current_path(m_dir);
    std::ofstream(m_dir / "Data" / "BackEnd.ini") << "[BACKEND]\nUSER_STORAGE_KEY_1 = Sorrel\nUSER_STORAGE_KEY_2 = Gantry\n";
    SetUserStorageFolder((m_dir / "user").c_str());
    // The storage keeps working with this queue, and both files must be registered before use: a
    // write to an unknown id is refused.
    m_storage = std::make_unique<PC_TitleStorage>(&m_queue, nullptr);
    m_storage->RegisterFile(kStats, u"playerstats.dat");
    m_storage->RegisterFile(kOther, u"other.dat");
  }
  void TearDown() override {
    m_storage.reset();
    SetUserStorageFolder("");
    // The working folder is still m_dir here, so the old one is restored before the tree is
    // removed.
    fs::current_path(m_old);
    fs::remove_all(m_dir);
  }
  // The result only borrows the buffer, so the vector must outlive the request and must not be
  // reallocated while it runs. It has the full kBufferBytes even for a short write; writeLength
  // says how much of it counts, and reads leave that at 0.
  std::shared_ptr<TUSFileResult> Result(std::vector<uint8_t>& buffer, uint32_t writeLength = 0) {
    buffer.resize(TUSFileResult::kBufferBytes);
    auto result = std::make_shared<TUSFileResult>();
    result->m_data = buffer.data();
    result->m_writeLength = writeLength;
    return result;
  }
  // Ten updates at most, so a task that never ends makes the checks after it fail instead of
  // hanging the test.
  void RunQueue() {
    for (int i = 0; i < 10 && (m_queue.GetQueuedCount() > 0 || m_queue.GetCurrentTask() != nullptr); ++i) {
      m_queue.Update();
    }
  }
  std::string FileBytes() {
    std::ifstream in(m_dir / "user" / "local.dat", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Builds the key the storage is expected to use: the hash of the first word fills bytes 0 to 7
  // and that of the second bytes 8 to 15, lowest byte first. With i = 1, for instance, bits 8 to
  // 15 of each hash go to key[1] and key[9].
  static void Key(uint8_t key[16]) {
    const uint64_t a = KIV::Hash64("Sorrel"), b = KIV::Hash64("Gantry");
    for (int i = 0; i < 8; ++i) {
      key[i] = uint8_t(a >> (8 * i));
      key[8 + i] = uint8_t(b >> (8 * i));
    }
  }
  fs::path m_old, m_dir;
  PlatformTaskQueue m_queue;
  std::unique_ptr<PC_TitleStorage> m_storage;
};

TEST_F(UserStorage, WriteThenReadGivesTheDataBackAndTheFileIsEnciphered) {
  ASSERT_TRUE(m_storage->HasKey());
  std::vector<uint8_t> out;
  auto write = Result(out, 10);
  std::memcpy(out.data(), "0123456789", 10);
  Observer observer;
  Callback callback;
  write->AddObserver(&observer);
  write->m_callback = &callback;
  m_storage->WriteUserFile(kStats, write);
  // The id is there as soon as the call returns, before the queue has run anything.
  EXPECT_EQ(write->m_taskId, 2u) << "the first id after the queue's start value 1";
  RunQueue();
  EXPECT_EQ(write->m_done, 1u);
  EXPECT_EQ(write->m_error, 0);
  EXPECT_EQ(callback.calls, 1);
  ASSERT_EQ(observer.told.size(), 1u);
  EXPECT_EQ(observer.told[0], std::make_pair(0, 2));
  write->RemoveObserver(&observer);

  // A 10-byte write is a 16-byte file: the data zero-padded and enciphered with key stepping.
  const std::string file = FileBytes();
  ASSERT_EQ(file.size(), 16u);
  uint8_t key[16];
  Key(key);
  uint8_t* expected = nullptr;
  uint8_t plain[10];
  std::memcpy(plain, "0123456789", 10);
  // The fourth argument switches key stepping on. The function allocates the output itself, so the
  // caller has to give it back with FreeAligned.
  ASSERT_EQ(XteaEncipherBuffer(plain, 10, key, 1, &expected), 16u);
  EXPECT_EQ(file, std::string(reinterpret_cast<char*>(expected), 16));
  KIV::IAllocator::Instance()->FreeAligned(expected, "", 0, "", KIV::kAllocAligned);

  std::vector<uint8_t> in;
  auto read = Result(in);
  m_storage->ReadUserFile(kStats, read);
  RunQueue();
  EXPECT_EQ(read->m_done, 1u);
  EXPECT_EQ(read->m_valid, 1);
  // The file does not record that 10 bytes were written, so a reader gets the padded length and
  // must cope with the zeros at the end.
  EXPECT_EQ(read->m_lengthRead, 16u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(in.data()), 16), std::string("0123456789\0\0\0\0\0\0", 16));
}

TEST_F(UserStorage, AFileWhoseFirstWordIsNineIsReadWithoutKeyStepping) {
  uint8_t key[16];
  Key(key);
  // The first four bytes are the number 9 as a little-endian word.
  uint8_t plain[16] = {9, 0, 0, 0, 'o', 'l', 'd', '!', 1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t* sealed = nullptr;
  // Sealed with stepping off, unlike an ordinary write. The read below is told nothing about this
  // and has to find it out from the content.
  ASSERT_EQ(XteaEncipherBuffer(plain, 16, key, 0, &sealed), 16u);
  std::ofstream(m_dir / "user" / "local.dat", std::ios::binary).write(reinterpret_cast<char*>(sealed), 16);
  KIV::IAllocator::Instance()->FreeAligned(sealed, "", 0, "", KIV::kAllocAligned);
  std::vector<uint8_t> in;
  auto read = Result(in);
  m_storage->ReadUserFile(kStats, read);
  RunQueue();
  EXPECT_EQ(read->m_valid, 1);
  EXPECT_EQ(std::memcmp(in.data(), plain, 16), 0);
}

TEST_F(UserStorage, TwoFilesShareLocalDatTheLastWriteWins) {
  std::vector<uint8_t> a, b, in;
  auto first = Result(a, 4);
  std::memcpy(a.data(), "AAAA", 4);
  auto second = Result(b, 4);
  std::memcpy(b.data(), "BBBB", 4);
  // The ids differ but the file on disk is the same. The queue runs the writes in the order they
  // were pushed, so reading the first id returns the second one's data.
  m_storage->WriteUserFile(kStats, first);
  m_storage->WriteUserFile(kOther, second);
  RunQueue();
  auto read = Result(in);
  m_storage->ReadUserFile(kStats, read);
  RunQueue();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(in.data()), 4), "BBBB");
}

TEST_F(UserStorage, MissingFileUnknownIdAndEmptyWrite) {
  std::vector<uint8_t> in;
  auto read = Result(in);
  // Set beforehand, so the check below proves that the read clears the flag and does not merely
  // find its default.
  read->m_valid = 1;
  m_storage->ReadUserFile(kStats, read);
  RunQueue();
  EXPECT_EQ(read->m_done, 1u);
  EXPECT_EQ(read->m_error, 0);
  EXPECT_EQ(read->m_valid, 0) << "no file yet: success without data";

  auto unknown = Result(in);
  m_storage->WriteUserFile(KIV::Hash64("unregistered.dat"), unknown);
  // Error 1 is set during the call itself; no RunQueue is needed to see it.
  EXPECT_EQ(unknown->m_error, 1);
  EXPECT_EQ(m_queue.GetQueuedCount(), 0u) << "no task for an unregistered file";

  // A write of nothing succeeds and leaves the stored file as it is.
  std::vector<uint8_t> data;
  auto write = Result(data, 3);
  std::memcpy(data.data(), "abc", 3);
  m_storage->WriteUserFile(kStats, write);
  RunQueue();
  auto empty = Result(data, 0);
  m_storage->WriteUserFile(kStats, empty);
  RunQueue();
  EXPECT_EQ(empty->m_done, 1u);
  EXPECT_EQ(empty->m_error, 0);
  // The three bytes of the earlier write were padded to one block of 8. An empty write that
  // truncated the file would give 0 here.
  EXPECT_EQ(FileBytes().size(), 8u);
}

// A cut or foreign "local.dat" (not whole blocks, longer than any write) fails the read: the
// caller's buffer keeps its bytes, nothing is valid, and the file stays for the player to see. An
// empty file is no data.
TEST_F(UserStorage, ADamagedFileFailsTheReadAndLeavesBufferAndFileAlone) {
  // The first three are not multiples of 8. The last two are whole blocks, 129 and 512 of them, so
  // only their length can make them fail.
  const size_t lengths[] = {5, 17, 1023, 1032, 4096};
  for (const size_t length : lengths) {
    const std::string damaged(length, '\x5A');
    std::ofstream(m_dir / "user" / "local.dat", std::ios::binary | std::ios::trunc) << damaged;
    std::vector<uint8_t> in;
    auto read = Result(in);
    // The fill makes a stray write visible anywhere in the buffer, including one made before the
    // read gave up.
    std::memset(in.data(), 0xEE, in.size());
    m_storage->ReadUserFile(kStats, read);
    RunQueue();
    EXPECT_EQ(read->m_done, 1u) << length;
    EXPECT_EQ(read->m_error, 2) << length;
    EXPECT_EQ(read->m_valid, 0) << length;
    EXPECT_EQ(read->m_lengthRead, 0u) << length;
    EXPECT_EQ(in, std::vector<uint8_t>(TUSFileResult::kBufferBytes, 0xEE)) << length;
    EXPECT_EQ(FileBytes(), damaged) << length;
  }
  // Opening with trunc and closing at once leaves a file of zero bytes, which counts as success
  // without data, not as damage.
  std::ofstream(m_dir / "user" / "local.dat", std::ios::binary | std::ios::trunc);
  std::vector<uint8_t> in;
  auto read = Result(in);
  read->m_valid = 1;
  m_storage->ReadUserFile(kStats, read);
  RunQueue();
  EXPECT_EQ(read->m_error, 0);
  EXPECT_EQ(read->m_valid, 0);
}

TEST_F(UserStorage, WithoutKeyWordsNothingIsWrittenAndTheObserversAreTold) {
  // The second key word is now missing. The stream is a temporary, so the file is complete on disk
  // before the next line builds a storage from it.
  std::ofstream(m_dir / "Data" / "BackEnd.ini") << "[BACKEND]\nUSER_STORAGE_KEY_1 = Sorrel\n";
  PC_TitleStorage storage(&m_queue, nullptr);
  EXPECT_FALSE(storage.HasKey());
  storage.RegisterFile(kStats, u"playerstats.dat");
  std::vector<uint8_t> data;
  auto write = Result(data, 4);
  Observer observer;
  write->AddObserver(&observer);
  storage.WriteUserFile(kStats, write);
  RunQueue();
  EXPECT_EQ(write->m_done, 1u);
  // A write without a key ends as done with error 2, where an unregistered file gave error 1.
  EXPECT_EQ(write->m_error, 2);
  EXPECT_EQ(observer.told.size(), 1u);
  EXPECT_FALSE(fs::exists(m_dir / "user" / "local.dat"));
  write->RemoveObserver(&observer);
}

TEST_F(UserStorage, TitleFileReadsFailAtOnce) {
  auto result = std::make_shared<TMSFileResult>();
  // Both fields start with non-zero values to show that the read resets them. There is no error:
  // the task succeeds and simply has no data.
  result->m_valid = 1;
  result->m_lengthRead = 5;
  m_storage->ReadTitleFile(kStats, result);
  RunQueue();
  EXPECT_EQ(result->m_done, 1u);
  EXPECT_EQ(result->m_error, 0);
  EXPECT_EQ(result->m_valid, 0);
  EXPECT_EQ(result->m_lengthRead, 0u);
}

TEST_F(UserStorage, RegisteringAnIdAgainRenamesIt) {
  m_storage->RegisterFile(kStats, u"renamed.dat");
  // The fixture registered two ids, and a repeated one replaces its entry, so the count stays at
  // 2.
  EXPECT_EQ(m_storage->GetRegisteredCount(), 2u);
}

// A task that stays running until told otherwise, counting its notifications.
struct SlowTask : PlatformTask {
  int Start() override { return Execute(); }
  // The task ends only through Poll, in the first update after a test sets finish.
  int Poll() override { return finish ? kFinished : kRunning; }
  int Execute() override { return kRunning; }
  void OnSucceeded() override { ++told; }
  void OnFailed(int32_t) override { ++told; }
  bool finish = false;
  // Success and failure both count here, so 0 after a cancel means that neither was called.
  int told = 0;
};

TEST(PlatformTaskQueue, RunsOneTaskAtATimeAndCancelsQueuedOrRunningOnes) {
  PlatformTaskQueue queue;
  auto a = std::make_shared<SlowTask>(), b = std::make_shared<SlowTask>(), c = std::make_shared<SlowTask>();
  const uint32_t ida = queue.Push(a), idb = queue.Push(b), idc = queue.Push(c);
  EXPECT_EQ(ida, 2u);
  EXPECT_EQ(idc, 4u);
  // One update starts only the first task; the other two stay queued.
  queue.Update();
  EXPECT_EQ(queue.GetCurrentTask(), a.get());
  queue.CancelTask(idb);  // queued: taken out
  EXPECT_EQ(queue.GetQueuedCount(), 1u);
  queue.CancelTask(ida);  // running: dropped without a notification
  EXPECT_EQ(queue.GetCurrentTask(), nullptr);
  // The test holds its own shared pointer, so the task can still be read after the queue has
  // dropped it.
  EXPECT_EQ(a->told, 0);
  queue.Update();
  EXPECT_EQ(queue.GetCurrentTask(), c.get());
  c->finish = true;
  // The update that sees the task finish also clears it as the current one.
  queue.Update();
  EXPECT_EQ(queue.GetCurrentTask(), nullptr);

  queue.SetLastTaskId(0xFFFFFFFEu);
  EXPECT_EQ(queue.Push(std::make_shared<SlowTask>()), 0xFFFFFFFFu);
  // Adding one would wrap to 0, and the queue skips that value.
  EXPECT_EQ(queue.Push(std::make_shared<SlowTask>()), 1u) << "after 0xFFFFFFFF comes 1";
}

}  // namespace
