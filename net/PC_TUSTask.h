#pragma once
// Reads or writes the player's user file: every registered user file lives in the one file
// "local.dat" of the user-storage folder, enciphered in 8-byte blocks. At most 1024 bytes are read.
#include <cstdint>
#include <memory>
#include <string>

#include "kiv/core/TString.h"
#include "net/PC_Task.h"
#include "net/TUSResult.h"

// The folder of "local.dat" (empty until the application sets it at start-up to the player's
// application-data folder) and the file's name.
extern KIV::TString<char> g_UserStorageFolder;
extern const KIV::TString<char> g_UserStorageFileName;
void SetUserStorageFolder(const char* path);
const char* GetUserStorageFolder();

class PC_TUSTask : public PC_Task {
 public:
  enum EMode : int32_t { kWrite = 0, kRead = 1, kNone = 2 };

  // key: the 128-bit key of the file's cipher; null when none could be had (every run fails).
  PC_TUSTask(std::u16string fileName, int32_t mode, std::shared_ptr<TUSFileResult> result, int32_t userIndex,
             const uint8_t* key);

  int Execute() override;
  void OnSucceeded() override;
  void OnFailed(int32_t code) override;

  int32_t GetMode() const { return m_mode; }
  const std::u16string& GetFileName() const { return m_fileName; }
  int32_t GetUserIndex() const { return m_userIndex; }
  // The host path of "local.dat".
  static std::string FilePath();

 private:
  int Write();
  int Read();

  std::u16string m_fileName;
  std::string m_text;
  int32_t m_mode = kNone;
  std::shared_ptr<TUSFileResult> m_result;
  int32_t m_userIndex = 0;
  uint8_t m_key[16] = {};
  bool m_hasKey = false;
};
