#pragma once
// Shared fixture of the file-layer tests: a temporary game folder as the working folder, fixture
// archives made by tools/mixpack, and a clean file layer before and after every test (the layer's
// state is process-wide).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "genericlib/files/EnFile.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "genericlib/files/RamDrive.h"
#include "kiv/files/PCFileSystem.h"
#include "kiv/tests/TempFolderTest.h"

#ifndef ZEPH_MIXPACK_PATH
#error "the file-layer tests need the path of the mixpack tool (tools/mixpack/CMakeLists.txt sets it)"
#endif

namespace filetest {

namespace fs = std::filesystem;

// What the I/O error reporter was told, in order.
inline std::vector<std::string>& ReportedErrors() {
  static std::vector<std::string> reported;
  return reported;
}
inline void RecordIOError(const char* text) { ReportedErrors().push_back(text); }

inline void ResetFileLayer() {
  CloseAllArchives();
  ReleasePendingArchives();
  ClearValidLibs();
  ClearArchiveDigests();
  SetPatchRoot("");
  SetLocalisationFolder("");
  SetDefaultFileDevice(kFileDeviceFolders);
  SetThreadDefaultDevice(kFileDeviceDefault);
  SetThreadReadCallback(nullptr);
  SetThreadReadCallbackEnabled(false);
  SetIOErrorCallback(RecordIOError);
  SetArchiveVerifyFailedCallback(nullptr);
  if (CZL_RamDrive* drive = CZL_RamDrive::GetInstance()) drive->ReleaseAll();
  if (KIV::g_pPCFileSystem != nullptr) KIV::g_pPCFileSystem->UnmapDrive("PATCH:");
  MainDataArchiveModified = false;
  ReportedErrors().clear();
}

class FileLayerTest : public kivtest::TempFolderTest {
 public:
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    ResetFileLayer();
    EnterTempFolder("/tmp/zeph_files_XXXXXX");
  }

  void TearDown() override {
    ResetFileLayer();
    // Nothing a test did may keep a reader or an entry record.
    EXPECT_EQ(CEnFile::CountFreeReaders(), CEnFile::kReaderPoolSize);
    EXPECT_EQ(GetOpenArchiveCount(), 0);
    EXPECT_EQ(GetPendingArchiveCount(), 0);
    EXPECT_EQ(FilePool::Instance().GetFreeRecordCount(), FilePool::kRecords);
    EXPECT_EQ(FilePool::Instance().GetFreeHeadCount(), FilePool::kListHeads);
    LeaveTempFolder();
  }

  // Runs the archive tool in the game folder; true when it succeeded. With `errors`, what it wrote to
  // its standard error.
  static bool Mixpack(const std::vector<std::string>& args, std::string* errors = nullptr) {
    std::vector<char*> argv;
    std::string tool = ZEPH_MIXPACK_PATH;
    argv.push_back(tool.data());
    std::vector<std::string> copies(args);
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string errorFile = "mixpack.stderr";
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (errors != nullptr && std::freopen(errorFile.c_str(), "w", stderr) == nullptr) ::_exit(126);
      ::execv(tool.c_str(), argv.data());
      ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return false;
    if (errors != nullptr) {
      std::ifstream in(errorFile);
      errors->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      std::error_code ec;
      fs::remove(errorFile, ec);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // Reads a whole open file through CEnFile::Read in pieces of `piece` bytes.
  static std::string ReadAll(CEnFile& file, int piece = 4096) {
    std::string out;
    std::vector<char> buffer(static_cast<size_t>(piece));
    int got;
    while ((got = file.Read(buffer.data(), 1, piece)) > 0) out.append(buffer.data(), static_cast<size_t>(got));
    return out;
  }

  // Opens a name with a fresh file object and returns its contents ("<none>" when it does not open).
  static std::string Contents(const char* name, int device = kFileDeviceDefault) {
    CEnFile file;
    if (!file.Open(name, "rb", device, false)) return "<none>";
    std::string out = ReadAll(file);
    file.Close();
    return out;
  }
};

// Bytes that deflate cannot shrink.
inline std::string NoiseBytes(size_t n, unsigned seed) {
  std::string out(n, '\0');
  unsigned x = seed * 2654435761u + 1;
  for (char& c : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return out;
}

// Text that deflate shrinks well.
inline std::string TextBytes(size_t n, unsigned seed) {
  std::string out;
  out.reserve(n);
  for (unsigned i = 0; out.size() < n; ++i) out += "line " + std::to_string(i * 7 + seed) + " of the sample text\n";
  out.resize(n);
  return out;
}

}  // namespace filetest
