#pragma once
// A search for sessions on the online service, as the match-maker's search and quick-join tasks
// run it: started once, then updated every frame until it hands its host list over or fails.
#include <cstdint>

namespace NET {

class CNetHostListBase;
class CNetSessionQueryFormatBase;

class NetSessionSearch {
 public:
  enum EResult { kFinished = 0, kRunning = 1, kFailed = 2 };

  virtual ~NetSessionSearch() = default;
  virtual int Update() = 0;
  virtual int Cancel() = 0;
  virtual void Reset() = 0;
  virtual int GetLastError() const = 0;
  virtual int Search(void* owner, const CNetSessionQueryFormatBase* queryFormat, uint32_t wantedCount,
                     CNetHostListBase** resultDestination, void* callerData) = 0;
};

}  // namespace NET
