// The engine's asynchronous file calls: operations carried out in order, completions delivered at
// the synchronisation point (or on demand), statuses, closing with work outstanding.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kiv/files/AsyncFile.h"
#include "kiv/files/PCFileSystem.h"
#include "kiv/threads/ThreadManager.h"

namespace {

namespace fs = std::filesystem;
using KIV::CAsyncFileService;

// One delivered completion as the handler saw it. The status is captured during the call because
// it belongs to the operation being reported, and a later operation on the same handle replaces
// it. The thread id lets the worker test show where handlers run.
struct AsyncEvent {
  int operation;
  KIV::int64 value;
  int statusInHandler;
  std::thread::id thread;
};

struct AsyncRecorder {
  std::vector<AsyncEvent> events;
  // Optional action taken from inside the handler.
  void (*onEvent)(AsyncRecorder& self, KIV::GFileA* file, int operation) = nullptr;
  KIV::GFileA* file = nullptr;
  // Target for reads issued from inside a handler or by the test body. It lives in the recorder
  // because the hooks are captureless lambdas that reach state through self, and because a queued
  // read needs its target to outlive the call that queued it.
  char buffer[64] = {};
};

// Completion handler shared by these tests; user is the AsyncRecorder given to fopenA, so the
// recorder must stay alive while completions can still be delivered.
void AsyncRecord(KIV::GFileA* file, int operation, KIV::int64 value, void* user) {
  auto* r = static_cast<AsyncRecorder*>(user);
  r->events.push_back({operation, value, KIV::fstatusA(file), std::this_thread::get_id()});
  // Runs last because the hook may close the file, after which the handle must not be queried. The
  // event is already stored by then.
  if (r->onEvent != nullptr) r->onEvent(*r, file, operation);
}

class AsyncFiles : public ::testing::Test {
 protected:
  // The service is one instance shared by the whole process, so each test starts from a known mode
  // and counts open handles relative to a baseline. In on-demand mode work advances through
  // explicit calls such as RunPending, CompleteAll or fsyncA, which makes the intermediate states
  // testable.
  void SetUp() override {
    char pattern[] = "/tmp/kiv_async_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
    CAsyncFileService::Instance().SetMode(CAsyncFileService::kModeOnDemand);
    m_openBefore = CAsyncFileService::Instance().GetOpenHandleCount();
  }
  void TearDown() override {
    CAsyncFileService& service = CAsyncFileService::Instance();
    // The checks come before the reset below, so they see the state the test itself left behind.
    EXPECT_EQ(service.GetOpenHandleCount(), m_openBefore) << "a test left a handle open";
    EXPECT_EQ(service.GetQueuedCount(), 0);
    EXPECT_EQ(service.GetWaitingCompletionCount(), 0);
    // An observer can hold a pointer to a local of the finished test, as the write test's vector
    // is, so it must not survive into the next one.
    service.SetRequestObserver(nullptr, nullptr);
    service.AttachThreadManager(nullptr);
    service.SetMode(CAsyncFileService::kModeWorker);
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }
  // The temporary stream is destroyed at the end of its statement, so the content is flushed and
  // the file closed before the path is returned and opened again.
  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = m_root + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::string m_root;
  KIV::CPCFileSystem m_fs;
  int m_openBefore = 0;
};

TEST_F(AsyncFiles, NothingHappensUntilAskedThenCompletionsComeInOrder) {
  const std::string path = Write("a.bin", "0123456789abcdef");
  AsyncRecorder r;
  KIV::GFileA* f = KIV::fopenA(&m_fs, path.c_str(), KIV::kFileRead, AsyncRecord, &r);
  ASSERT_NE(f, nullptr);
  char head[10] = {}, tail[32] = {};
  // Zero means the request was queued; the number of bytes read arrives later as the completion's
  // value.
  ASSERT_EQ(KIV::freadA(head, 1, 10, f), 0);
  ASSERT_EQ(KIV::freadA(tail, 2, 16, f), 0) << "asks 32 bytes, 6 are left";
  ASSERT_EQ(KIV::fseekA(f, 4, 0), 0);

  CAsyncFileService& service = CAsyncFileService::Instance();
  EXPECT_EQ(KIV::fstatusA(f), KIV::kAsyncStatusPending);
  EXPECT_EQ(service.DeliverCompletions(), 0) << "nothing was carried out yet";
  EXPECT_EQ(service.RunPending(2), 2);
  EXPECT_TRUE(r.events.empty()) << "carried out is not delivered";
  EXPECT_EQ(KIV::fstatusA(f), KIV::kAsyncStatusPending);
  // Four are delivered: the open and first read already carried out, plus the second read and the
  // seek that this call carries out itself.
  EXPECT_EQ(service.CompleteAll(), 4);
  ASSERT_EQ(r.events.size(), 4u);
  EXPECT_EQ(r.events[0].operation, KIV::kAsyncOpOpen);
  // A successful open for reading reports the file size, here 16 bytes.
  EXPECT_EQ(r.events[0].value, 16);
  EXPECT_EQ(r.events[1].operation, KIV::kAsyncOpRead);
  EXPECT_EQ(r.events[1].value, 10);
  // A read that runs short gets its own operation code. The first read took 10 of 16 bytes, so 6
  // remain of the 32 asked; the value counts bytes, not the 2-byte elements.
  EXPECT_EQ(r.events[2].operation, KIV::kAsyncOpReadAtEnd);
  EXPECT_EQ(r.events[2].value, 6);
  EXPECT_EQ(r.events[3].operation, KIV::kAsyncOpSeek);
  EXPECT_EQ(r.events[3].value, 4);
  for (const AsyncEvent& e : r.events) EXPECT_EQ(e.statusInHandler, KIV::kAsyncStatusDone);
  EXPECT_EQ(std::string(head, 10), "0123456789");
  EXPECT_EQ(std::string(tail, 6), "abcdef");

  EXPECT_EQ(KIV::fstatusA(f), KIV::kAsyncStatusDone);
  KIV::int64 position = -1;
  EXPECT_EQ(KIV::fgetposA(f, &position), 0);
  EXPECT_EQ(position, 4);
  EXPECT_EQ(KIV::fsizeA(f), 16);
  // The short read had reached the end, but the seek moved back to 4 of 16, so the end state no
  // longer holds.
  EXPECT_FALSE(KIV::_feofA(f));
  EXPECT_EQ(KIV::fcloseA(f), 0);
}

TEST_F(AsyncFiles, AFailedOperationShowsStatusFourInItsHandler) {
  const std::string path = Write("a.bin", "0123456789");
  AsyncRecorder r;
  KIV::GFileA* f = KIV::fopenA(&m_fs, path.c_str(), KIV::kFileRead, AsyncRecord, &r);
  ASSERT_NE(f, nullptr);
  // The negative target is accepted when queued; the failure shows up in the completion, as value
  // -1 and a failed status.
  ASSERT_EQ(KIV::fseekA(f, -5, 0), 0);
  char c;
  ASSERT_EQ(KIV::freadA(&c, 1, 1, f), 0);
  CAsyncFileService::Instance().CompleteAll();
  ASSERT_EQ(r.events.size(), 3u);
  EXPECT_EQ(r.events[1].operation, KIV::kAsyncOpSeek);
  EXPECT_EQ(r.events[1].value, -1);
  EXPECT_EQ(r.events[1].statusInHandler, KIV::kAsyncStatusFailed);
  EXPECT_EQ(r.events[2].statusInHandler, KIV::kAsyncStatusDone) << "the next operation is judged by itself";
  // The failed seek left the position at 0, so the read gets the first byte.
  EXPECT_EQ(c, '0');
  EXPECT_EQ(KIV::fcloseA(f), 0);
}

// Refusals are reported by the return value at the call, null from fopenA and -1 from the others,
// and never reach the handler.
TEST_F(AsyncFiles, RequestsThatCannotBeMadeAreRefused) {
  const std::string path = Write("a.bin", "x");
  AsyncRecorder r;
  EXPECT_EQ(KIV::fopenA(&m_fs, (m_root + "/missing.bin").c_str(), KIV::kFileRead, AsyncRecord, &r), nullptr);
  EXPECT_EQ(KIV::fopenA(&m_fs, path.c_str(), KIV::kFileRead, nullptr, &r), nullptr) << "no handler";
  EXPECT_EQ(KIV::fopenA(&m_fs, nullptr, KIV::kFileRead, AsyncRecord, &r), nullptr);
  char c;
  EXPECT_EQ(KIV::freadA(&c, 1, 1, nullptr), -1);
  EXPECT_EQ(KIV::fseekA(nullptr, 0, 0), -1);
  EXPECT_EQ(KIV::fcloseA(nullptr), -1);
  EXPECT_EQ(KIV::fsizeA(nullptr), -1);
  // A null handle counts as at its end, so a loop that reads until the end stops.
  EXPECT_TRUE(KIV::_feofA(nullptr));

  KIV::GFileA* f = KIV::fopenA(&m_fs, path.c_str(), KIV::kFileRead, AsyncRecord, &r);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(KIV::fseekA(f, 0, 3), -1) << "origins are 0 to 2";
  EXPECT_EQ(KIV::freadA(nullptr, 1, 4, f), -1);
  // The product is 2 to the 80th, which wraps to 0 in a 64-bit size_t; unchecked, it would pass
  // for an empty read.
  EXPECT_EQ(KIV::freadA(&c, static_cast<size_t>(1) << 40, static_cast<size_t>(1) << 40, f), -1) << "size overflows";
  EXPECT_EQ(KIV::fcloseA(f), 0);
  EXPECT_TRUE(r.events.empty()) << "a handle closed before delivery reports nothing";
}

TEST_F(AsyncFiles, ClosingDropsQueuedWorkAndAHandlerMayCloseItsOwnHandle) {
  const std::string path = Write("a.bin", "0123456789");
  CAsyncFileService& service = CAsyncFileService::Instance();
  AsyncRecorder first;
  KIV::GFileA* f = KIV::fopenA(&m_fs, path.c_str(), KIV::kFileRead, AsyncRecord, &first);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(KIV::freadA(first.buffer, 1, 4, f), 0);
  ASSERT_EQ(KIV::freadA(first.buffer, 1, 4, f), 0);
  service.RunPending(2);  // the open and one read carried out, one read still queued
  EXPECT_EQ(KIV::fcloseA(f), 0);
  EXPECT_EQ(service.GetQueuedCount(), 0);
  // Closing discards results already carried out as well: two were waiting here besides the one
  // queued read.
  EXPECT_EQ(service.GetWaitingCompletionCount(), 0);
  service.CompleteAll();
  EXPECT_TRUE(first.events.empty());

  // Closing from the open's handler: the read queued behind it is never carried out or reported.
  AsyncRecorder second;
  second.onEvent = [](AsyncRecorder&, KIV::GFileA* file, int operation) {
    if (operation == KIV::kAsyncOpOpen) {
      EXPECT_EQ(KIV::fcloseA(file), 0);
    }
  };
  KIV::GFileA* g = KIV::fopenA(&m_fs, path.c_str(), KIV::kFileRead, AsyncRecord, &second);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(KIV::freadA(second.buffer, 1, 4, g), 0);
  // Carrying out just the open keeps the read queued, so the handler closes the handle with work
  // outstanding. The test does not close g again, as the handler already has.
  service.RunPending(1);
  EXPECT_EQ(service.DeliverCompletions(), 1);
  service.CompleteAll();
  ASSERT_EQ(second.events.size(), 1u);
  EXPECT_EQ(second.events[0].operation, KIV::kAsyncOpOpen);
}

TEST_F(AsyncFiles, HandlersChainOperationsAndFsyncCompletesOneHandle) {
  const std::string path = Write("a.bin", "0123456789");
  CAsyncFileService& service = CAsyncFileService::Instance();
  // Each completion issues the next step, as the game's file objects do.
  AsyncRecorder chained;
  chained.onEvent = [](AsyncRecorder& self, KIV::GFileA* file, int operation) {
    if (operation == KIV::kAsyncOpOpen) KIV::fseekA(file, 6, 0);
    if (operation == KIV::kAsyncOpSeek) KIV::freadA(self.buffer, 1, 4, file);
  };
  AsyncRecorder other;
  KIV::GFileA* f = KIV::fopenA(&m_fs, path.c_str(), KIV::kFileRead, AsyncRecord, &chained);
  KIV::GFileA* g = KIV::fopenA(&m_fs, path.c_str(), KIV::kFileRead, AsyncRecord, &other);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(g, nullptr);

  // Each call completes what was queued when it began, not what the handler adds. The three calls
  // therefore deliver the open, the seek to 6 and the read of 4 bytes, and the third finds nothing
  // further queued.
  EXPECT_EQ(KIV::fsyncA(f, true), KIV::kAsyncStatusPending) << "the open's handler issued a seek";
  EXPECT_EQ(KIV::fsyncA(f, true), KIV::kAsyncStatusPending);
  EXPECT_EQ(KIV::fsyncA(f, true), KIV::kAsyncStatusDone);
  ASSERT_EQ(chained.events.size(), 3u);
  EXPECT_EQ(std::string(chained.buffer, 4), "6789");
  EXPECT_TRUE(other.events.empty()) << "fsyncA of one handle leaves the others alone";
  // The remaining entry is the open of g.
  EXPECT_EQ(service.GetQueuedCount(), 1);
  service.CompleteAll();
  EXPECT_EQ(other.events.size(), 1u);
  KIV::fcloseA(f);
  KIV::fcloseA(g);
}

TEST_F(AsyncFiles, WritesReportTheirBytesAndAnOpenForWritingReports102) {
  CAsyncFileService& service = CAsyncFileService::Instance();
  std::vector<std::pair<int, KIV::int64>> seen;
  // The observer is a plain function pointer, so the vector travels through the user argument.
  service.SetRequestObserver(
      [](const KIV::GFileA*, int operation, KIV::int64 position, KIV::int64, void* user) {
        static_cast<std::vector<std::pair<int, KIV::int64>>*>(user)->push_back({operation, position});
      },
      &seen);
  AsyncRecorder r;
  const std::string path = m_root + "/out.bin";
  KIV::GFileA* f = KIV::fopenA(&m_fs, path.c_str(), KIV::kFileWrite, AsyncRecord, &r);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(KIV::fwriteA("hello world", 1, 11, f), 0);
  service.CompleteAll();
  ASSERT_EQ(r.events.size(), 2u);
  // Opening for writing reports a different code from opening for reading, so a handler that waits
  // for kAsyncOpOpen alone would miss it.
  EXPECT_EQ(r.events[0].operation, KIV::kAsyncOpOpenCreated);
  EXPECT_EQ(r.events[1].operation, KIV::kAsyncOpWrite);
  EXPECT_EQ(r.events[1].value, 11);
  EXPECT_EQ(KIV::fsizeA(f), 11);
  // After the write the position equals the size, 11, and that is enough to count as the end
  // without a read.
  EXPECT_TRUE(KIV::_feofA(f));
  EXPECT_EQ(KIV::fcloseA(f), 0);
  // Reading back through a standard stream after the close checks the file itself rather than the
  // service's view of it.
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "hello world");
  ASSERT_EQ(seen.size(), 2u);
  // The observed position is where the write starts, 0, not where it ends.
  EXPECT_EQ(seen[1], std::make_pair(static_cast<int>(KIV::kAsyncOpWrite), KIV::int64{0}));
}

TEST_F(AsyncFiles, TheWorkerCarriesOutAndTheSynchronisationPointDelivers) {
  CAsyncFileService& service = CAsyncFileService::Instance();
  service.SetMode(CAsyncFileService::kModeWorker);
  KIV::CThreadManager manager;
  ASSERT_TRUE(service.AttachThreadManager(&manager));
  EXPECT_EQ(service.GetThreadManager(), &manager);

  const std::string path = Write("a.bin", std::string(100000, 'z'));
  AsyncRecorder r;
  // The worker fills this from another thread, so it must stay alive and untouched until WaitIdle
  // succeeds.
  std::vector<char> big(100000);
  KIV::GFileA* f = KIV::fopenA(&m_fs, path.c_str(), KIV::kFileRead, AsyncRecord, &r);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(KIV::freadA(big.data(), 1, big.size(), f), 0);
  ASSERT_TRUE(service.WaitIdle(10000));
  EXPECT_TRUE(r.events.empty()) << "completions wait for the synchronisation point";
  EXPECT_EQ(service.GetWaitingCompletionCount(), 2);
  // Handlers run inside this call, on the thread that makes it, which is why the recorder needs no
  // lock.
  manager.RunSyncPoint();
  ASSERT_EQ(r.events.size(), 2u);
  for (const AsyncEvent& e : r.events) EXPECT_EQ(e.thread, std::this_thread::get_id());
  EXPECT_EQ(r.events[1].value, 100000);
  EXPECT_EQ(big[99999], 'z');
  EXPECT_EQ(KIV::fcloseA(f), 0);

  // Detaching also removes the service's registration from the manager, as the zero count below
  // shows.
  EXPECT_TRUE(service.AttachThreadManager(nullptr));
  EXPECT_EQ(manager.GetSyncCount(), 0);
}

TEST_F(AsyncFiles, DeliveryStopsWhenTheManagerGoes) {
  CAsyncFileService& service = CAsyncFileService::Instance();
  {
    // The inner scope destroys the manager while it is still attached; the service has to drop its
    // pointer then, or it would be left dangling.
    KIV::CThreadManager manager;
    ASSERT_TRUE(service.AttachThreadManager(&manager));
  }
  EXPECT_EQ(service.GetThreadManager(), nullptr);
}

}  // namespace
