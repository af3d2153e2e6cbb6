#pragma once
// The synchroniser's neighbour in the match-maker: how many bytes the transport may send in a given
// frame time. With nothing installed the allowance is 0 and nothing is sent.
#include "kiv/core/Types.h"

namespace SyncServices {

class ISyncTransportAccess {
 public:
  virtual ~ISyncTransportAccess() = default;
  // The sending allowance, in bytes, for that many seconds.
  virtual KIV::int32 GetSendAllowance(float seconds) = 0;
};

ISyncTransportAccess* GetSyncTransportAccess();
void SetSyncTransportAccess(ISyncTransportAccess* access);

}  // namespace SyncServices
