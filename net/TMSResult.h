#pragma once
// The outcome of a title-storage read, shared by the requester and the task; its observers are told
// when the task ends, with (error, task id).
#include <cstdint>

#include "genericlib/IObject.h"
#include "kiv/core/Functor.h"

class TMSResult : public IObject {
 public:
  virtual void Reset() {
    m_done = 0;
    m_error = 0;
    m_taskId = 0;
  }
  uint32_t m_done = 0;
  int32_t m_error = 0;
  uint32_t m_taskId = 0;
};

class TMSFileResult : public TMSResult {
 public:
  void Reset() override {
    TMSResult::Reset();
    m_writeLength = 0;
  }
  KIV::GFunctor* m_callback = nullptr;
  uint32_t m_writeLength = 0;
  uint8_t* m_data = nullptr;
  uint32_t m_lengthRead = 0;
  uint8_t m_valid = 0;
};
