#pragma once
// The outcome of a user-storage request (TUSFileResult: of a user file's read or write), shared by the
// requester and the task; its observers are told when the task ends, with (error, task id).
#include <cstdint>

#include "genericlib/IObject.h"
#include "kiv/core/Functor.h"

class TUSResult : public IObject {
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

class TUSFileResult : public TUSResult {
 public:
  static constexpr uint32_t kBufferBytes = 1024;

  void Reset() override {
    TUSResult::Reset();
    m_writeLength = 0;
  }
  KIV::GFunctor* m_callback = nullptr;  // called when the task succeeds; may be null
  uint32_t m_writeLength = 0;
  uint8_t* m_data = nullptr;  // the caller's buffer of kBufferBytes
  uint32_t m_lengthRead = 0;
  uint8_t m_valid = 0;
};

// A file result that carries its own buffer, for requesters that may go before their request ends.
class TUSBufferedFileResult : public TUSFileResult {
 public:
  TUSBufferedFileResult() { m_data = m_bytes; }
  TUSBufferedFileResult(const TUSBufferedFileResult&) = delete;
  TUSBufferedFileResult& operator=(const TUSBufferedFileResult&) = delete;
  // Reset, with the whole buffer zero.
  void Clear() {
    Reset();
    m_data = m_bytes;
    for (uint8_t& byte : m_bytes) byte = 0;
  }

 private:
  uint8_t m_bytes[kBufferBytes] = {};
};
