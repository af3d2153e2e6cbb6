/*
 * Maps file ids to names and turns each accepted read or write request into a task on the platform
 * queue. The cipher key is loaded once, in the constructor, and every user task gets either that
 * key or null. A request returns before its task has run: the id that Push answers is kept in the
 * result, and cancelling hands that id back to the queue.
 */
#include "net/PC_TitleStorage.h"

#include <algorithm>
#include <cstring>

#include "genericlib/ini/ZL_IniFile.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "net/PC_TMSTask.h"
#include "net/PC_TUSTask.h"
#include "net/PlatformTaskQueue.h"

namespace {

const KIV::LogContext& TitleStorageLog() {
  static const KIV::LogContext log("/LIBS/NETWORK");
  return log;
}

// Least significant byte first whatever the host's byte order, so that the same hash gives the
// same key bytes: 0x0102 is stored as 02 01 and six zero bytes.
void StoreWords(uint8_t* out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

PC_TitleStorage::PC_TitleStorage(PlatformTaskQueue* queue, ITitleStorageOwner* owner)
    : m_queue(queue), m_owner(owner) {
  m_hasKey = LoadKey(m_key);
}

bool PC_TitleStorage::LoadKey(uint8_t key[16]) {
  std::memset(key, 0, 16);
  CZL_IniFile settings;
  char first[64] = "";
  char second[64] = "";
  const bool loaded = settings.Load("Data\\BackEnd.ini");
  // A setting that is present but empty counts as missing.
  const bool ok = loaded && settings.GetString("BACKEND", "USER_STORAGE_KEY_1", first, sizeof first) &&
                  settings.GetString("BACKEND", "USER_STORAGE_KEY_2", second, sizeof second) && first[0] != '\0' &&
                  second[0] != '\0';
  if (ok) {
    StoreWords(key, KIV::Hash64(first));
    StoreWords(key + 8, KIV::Hash64(second));
  } else {
    TitleStorageLog().Error("USER_STORAGE_KEY_1 or USER_STORAGE_KEY_2 of Data\\BackEnd.ini is missing: user files are "
                       "neither written nor read");
  }
  std::memset(first, 0, sizeof first);
  std::memset(second, 0, sizeof second);
  settings.Clear();
  return ok;
}

// Inserting at the first id that is not smaller keeps m_files sorted, which the binary search in
// Find relies on: with 3 and 7 registered, 5 goes in before 7.
void PC_TitleStorage::RegisterFile(uint64_t fileId, const std::u16string& name) {
  auto at = std::lower_bound(m_files.begin(), m_files.end(), fileId,
                             [](const File& f, uint64_t id) { return f.id < id; });
  if (at != m_files.end() && at->id == fileId) {
    at->name = name;
  } else {
    m_files.insert(at, File{fileId, name});
  }
}

// The pointer leads into m_files, so it holds only until the next RegisterFile.
const PC_TitleStorage::File* PC_TitleStorage::Find(uint64_t fileId) const {
  auto at = std::lower_bound(m_files.begin(), m_files.end(), fileId,
                             [](const File& f, uint64_t id) { return f.id < id; });
  return at != m_files.end() && at->id == fileId ? &*at : nullptr;
}

void PC_TitleStorage::QueueUserTask(uint64_t fileId, int32_t mode, std::shared_ptr<TUSFileResult> result) {
  if (result == nullptr) return;
  const File* file = Find(fileId);
  if (file == nullptr || m_queue == nullptr) {
    // A refused request is marked here directly: no task exists, so Notify is not called.
    result->m_error = 1;
    return;
  }
  // The task holds its own copies of name and key, so renaming the file later does not touch a
  // queued task. The result is shared, not moved, because its m_taskId is still to be set.
  auto task = std::make_shared<PC_TUSTask>(file->name, mode, result, OnlineUser(), m_hasKey ? m_key : nullptr);
  result->m_taskId = m_queue->Push(std::move(task));
}

void PC_TitleStorage::ReadUserFile(uint64_t fileId, std::shared_ptr<TUSFileResult> result) {
  QueueUserTask(fileId, PC_TUSTask::kRead, std::move(result));
}

void PC_TitleStorage::WriteUserFile(uint64_t fileId, std::shared_ptr<TUSFileResult> result) {
  QueueUserTask(fileId, PC_TUSTask::kWrite, std::move(result));
}

void PC_TitleStorage::ReadTitleFile(uint64_t fileId, std::shared_ptr<TMSFileResult> result) {
  if (result == nullptr) return;
  const File* file = Find(fileId);
  if (file == nullptr || m_queue == nullptr) {
    result->m_error = 1;
    return;
  }
  auto task = std::make_shared<PC_TMSTask>(file->name, result, OnlineUser());
  result->m_taskId = m_queue->Push(std::move(task));
}

void PC_TitleStorage::CancelTask(uint32_t taskId) {
  if (m_queue != nullptr) m_queue->CancelTask(taskId);
}
