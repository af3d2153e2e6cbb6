#pragma once
// Reads a file of the title's storage: the PC has none, so every read fails at once with no data.
#include <cstdint>
#include <memory>
#include <string>

#include "net/PC_Task.h"
#include "net/TMSResult.h"

class PC_TMSTask : public PC_Task {
 public:
  // The status of a read still under way (no PC read ever is).
  static constexpr int32_t kStatusPending = 997;

  PC_TMSTask(std::u16string fileName, std::shared_ptr<TMSFileResult> result, int32_t userIndex);

  int Execute() override;
  void OnSucceeded() override;
  void OnFailed(int32_t code) override;

 private:
  std::u16string m_fileName;
  std::string m_text;
  std::shared_ptr<TMSFileResult> m_result;
  int32_t m_userIndex = 0;
};
