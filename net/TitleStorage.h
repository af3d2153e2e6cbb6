#pragma once
// Storage of a title's read-only files (title-managed storage) and of the player's own files (title
// user storage), as platforms offer them. Requests are queued as platform tasks; their results tell
// their observers when they end.
#include <cstdint>
#include <memory>

#include "net/TMSResult.h"
#include "net/TUSResult.h"

class TitleStorage {
 public:
  virtual ~TitleStorage() = default;
  virtual void Initialize() = 0;
  virtual void Shutdown() = 0;
  virtual int GetUserFileCount() const = 0;
  virtual int GetTitleFileCount() const = 0;
  virtual void Update() = 0;
  virtual void ReadUserFile(uint64_t fileId, std::shared_ptr<TUSFileResult> result) = 0;
  virtual void WriteUserFile(uint64_t fileId, std::shared_ptr<TUSFileResult> result) = 0;
  virtual void ReadTitleFile(uint64_t fileId, std::shared_ptr<TMSFileResult> result) = 0;
  virtual void CancelUserFileRead(const TUSResult& result) = 0;
  virtual void CancelUserFileWrite(const TUSResult& result) = 0;
  virtual void CancelTitleFileRead(const TMSResult& result) = 0;
};
