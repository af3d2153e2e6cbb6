#include "net/PC_TUSTask.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "gamelibs/util/Xtea.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"

namespace {

const KIV::LogContext& UserFileLog() {
  static const KIV::LogContext log("/LIBS/NETWORK");
  return log;
}

// The first deciphered word of a file written without key stepping.
constexpr KIV::uint32 kUnsteppedMark = 9;

void FreeCipherBuffer(uint8_t* buffer) {
  if (buffer != nullptr) KIV::IAllocator::Instance()->FreeAligned(buffer, "", 0, "", KIV::kAllocAligned);
}

}  // namespace

KIV::TString<char> g_UserStorageFolder;
const KIV::TString<char> g_UserStorageFileName("local.dat");

void SetUserStorageFolder(const char* path) { g_UserStorageFolder = path != nullptr ? path : ""; }
const char* GetUserStorageFolder() { return g_UserStorageFolder.c_str(); }

PC_TUSTask::PC_TUSTask(std::u16string fileName, int32_t mode, std::shared_ptr<TUSFileResult> result,
                       int32_t userIndex, const uint8_t* key)
    : m_fileName(std::move(fileName)), m_mode(mode), m_result(std::move(result)), m_userIndex(userIndex) {
  if (key != nullptr) {
    std::memcpy(m_key, key, sizeof m_key);
    m_hasKey = true;
  }
}

std::string PC_TUSTask::FilePath() {
  std::string path = g_UserStorageFolder.c_str();
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  return path + g_UserStorageFileName.c_str();
}

int PC_TUSTask::Execute() {
  if (m_result == nullptr) {
    m_status = 2;
    return kFailed;
  }
  if (m_mode == kWrite) return Write();
  if (m_mode == kRead) return Read();
  m_status = 2;
  return kFailed;
}

int PC_TUSTask::Write() {
  const std::string path = FilePath();
  if (!m_hasKey) {
    UserFileLog().Error("%s is not written: the user storage has no key", path.c_str());
    m_status = 2;
    return kFailed;
  }
  // Nothing to write leaves the stored file as it is.
  if (m_result->m_data == nullptr || m_result->m_writeLength == 0) return kFinished;
  const uint32_t length = std::min(m_result->m_writeLength, TUSFileResult::kBufferBytes);
  uint8_t* enciphered = nullptr;
  const uint32_t padded = XteaEncipherBuffer(m_result->m_data, length, m_key, 1, &enciphered);
  if (enciphered == nullptr) {
    m_status = 2;
    return kFailed;
  }
  // A new file beside the old one replaces it whole, so that a failed write never leaves a torn file.
  const std::string temporary = path + ".new";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  bool written = file != nullptr && std::fwrite(enciphered, 1, padded, file) == padded;
  if (file != nullptr) written = std::fclose(file) == 0 && written;
  FreeCipherBuffer(enciphered);
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    UserFileLog().Error("%s cannot be written", path.c_str());
    std::remove(temporary.c_str());
    m_status = 2;
    return kFailed;
  }
  return kFinished;
}

int PC_TUSTask::Read() {
  const std::string path = FilePath();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    m_result->m_valid = 0;  // no file yet: success without data
    return kFinished;
  }
  // One byte more than a write makes, to tell a longer file.
  uint8_t bytes[TUSFileResult::kBufferBytes + 1];
  const size_t n = std::fread(bytes, 1, sizeof bytes, file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    UserFileLog().Error("%s cannot be read", path.c_str());
    return kFinished;  // the result is left as it was
  }
  // Every write is whole 8-byte blocks of at most the buffer's size: anything else is a cut or
  // foreign file, whose deciphered bytes would be handed on as the player's data.
  if (n > TUSFileResult::kBufferBytes || n % 8 != 0) {
    UserFileLog().Error("%s: damaged user storage: its length (%s%zu bytes) is not whole 8-byte blocks of at most %u",
                        path.c_str(), n > TUSFileResult::kBufferBytes ? "over " : "",
                        std::min(n, static_cast<size_t>(TUSFileResult::kBufferBytes)), TUSFileResult::kBufferBytes);
    m_status = 2;
    return kFailed;
  }
  if (n == 0) {
    m_result->m_valid = 0;  // an empty file holds no data
    m_status = 0;
    return kFinished;
  }
  if (!m_hasKey) {
    UserFileLog().Error("%s is not read: the user storage has no key", path.c_str());
    m_status = 2;
    return kFailed;
  }
  const uint32_t length = static_cast<uint32_t>(n);
  uint8_t* plain = nullptr;
  XteaDecipherBuffer(bytes, length, m_key, 0, &plain);
  if (plain == nullptr) {
    m_status = 2;
    return kFailed;
  }
  const NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(plain, length);
  if (stream.ReadUInt32() != kUnsteppedMark) {
    FreeCipherBuffer(plain);
    XteaDecipherBuffer(bytes, length, m_key, 1, &plain);
    if (plain == nullptr) {
      m_status = 2;
      return kFailed;
    }
  }
  if (m_result->m_data != nullptr) {
    std::memcpy(m_result->m_data, plain, length);
    m_result->m_lengthRead = length;
    m_result->m_valid = 1;
  }
  FreeCipherBuffer(plain);
  m_status = 0;
  return kFinished;
}

void PC_TUSTask::OnSucceeded() {
  if (m_result == nullptr) return;
  m_result->m_error = 0;
  m_result->m_done = 1;
  if (m_result->m_callback != nullptr) (*m_result->m_callback)();
  m_result->Notify(0, static_cast<int>(m_taskId));
}

void PC_TUSTask::OnFailed(int32_t code) {
  if (m_result == nullptr) return;
  m_result->m_lengthRead = 0;
  m_result->m_done = 1;
  m_result->m_error = code;
  if (code == 0) m_result->m_valid = 0;
  m_result->Notify(code, static_cast<int>(m_taskId));
}
