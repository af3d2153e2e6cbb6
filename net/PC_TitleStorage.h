#pragma once
// The PC's title storage: user files in one enciphered local file ("local.dat" in the user-storage
// folder), and no title files (every read of one fails at once).
//
// The cipher's 128-bit key is the engine's 64-bit name hashes of two words, the settings
// USER_STORAGE_KEY_1 and USER_STORAGE_KEY_2 of section BACKEND of "Data\BackEnd.ini". Without them
// user files can be neither written nor read (logged).
#include <cstdint>
#include <string>
#include <vector>

#include "net/TitleStorage.h"

class PlatformTaskQueue;

// What the storage asks of the profile manager that owns it.
class ITitleStorageOwner {
 public:
  virtual ~ITitleStorageOwner() = default;
  // The index of the signed-in online user.
  virtual int32_t GetOnlineUser() const = 0;
};

class PC_TitleStorage : public TitleStorage {
 public:
  PC_TitleStorage(PlatformTaskQueue* queue, ITitleStorageOwner* owner);

  void Initialize() override {}
  void Shutdown() override {}
  int GetUserFileCount() const override { return 0; }
  int GetTitleFileCount() const override { return 0; }
  void Update() override {}
  void ReadUserFile(uint64_t fileId, std::shared_ptr<TUSFileResult> result) override;
  void WriteUserFile(uint64_t fileId, std::shared_ptr<TUSFileResult> result) override;
  void ReadTitleFile(uint64_t fileId, std::shared_ptr<TMSFileResult> result) override;
  void CancelUserFileRead(const TUSResult& result) override { CancelTask(result.m_taskId); }
  void CancelUserFileWrite(const TUSResult& result) override { CancelTask(result.m_taskId); }
  void CancelTitleFileRead(const TMSResult& result) override { CancelTask(result.m_taskId); }

  // Registers the file under its id, or renames the file of that id.
  void RegisterFile(uint64_t fileId, const std::u16string& name);
  size_t GetRegisteredCount() const { return m_files.size(); }
  bool HasKey() const { return m_hasKey; }

  // The key from the settings; false (logged, key cleared) when a word is missing.
  static bool LoadKey(uint8_t key[16]);

 private:
  struct File {
    uint64_t id;
    std::u16string name;
  };
  const File* Find(uint64_t fileId) const;
  void QueueUserTask(uint64_t fileId, int32_t mode, std::shared_ptr<TUSFileResult> result);
  void CancelTask(uint32_t taskId);
  int32_t OnlineUser() const { return m_owner != nullptr ? m_owner->GetOnlineUser() : 0; }

  PlatformTaskQueue* m_queue;
  ITitleStorageOwner* m_owner;
  std::vector<File> m_files;  // sorted by id
  uint8_t m_key[16] = {};
  bool m_hasKey = false;
};
